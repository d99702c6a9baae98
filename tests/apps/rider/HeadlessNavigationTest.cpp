/*
 * Runs short text scripts against a small app hosted in the test's own window and checks what
 * taps, typing and dragging leave behind. A list controller pushes an editor for the tapped row,
 * and the editor hands its text back through a callback that changes the list and reloads that
 * row. The fixture builds the window and navigation stack, records keyboard notifications, and
 * turns a script into either nothing or an error text. Screens live in the fixture and not in the
 * script host, so a later script in the same test starts from the screen the earlier one left.
 */
#include "support/PlatformTest.h"

#include "HeadlessHost.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/VisualFormat.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace tavo::app;

namespace tavo::test {

namespace {

// Names one saved place: a field laid out by constraints that takes the focus on appearing and
// hands its text back on return.
class PlaceNameController final : public platform::ViewController, public platform::TextFieldDelegate {
public:
    PlaceNameController(std::string name, std::function<void(const std::string&)> save)
        : m_name(std::move(name))
        , m_save(std::move(save))
    {
    }

    std::shared_ptr<platform::TextField> field() const { return m_field; }

    void viewDidLoad() override
    {
        ViewController::viewDidLoad();
        setTitle(m_name);
        view()->setBackgroundColor(platform::Color::white());
        m_field = platform::TextField::create();
        m_field->setAccessibilityIdentifier("place.name");
        m_field->setPlaceholder("Name this place");
        m_field->setText(m_name);
        m_field->setBorderStyle(platform::TextBorderStyle::RoundedRect);
        m_field->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
        m_field->setReturnKeyType(platform::ReturnKeyType::Done);
        // shared_from_this needs a shared_ptr that already owns the controller, which is why this
        // happens on loading and not in the constructor. The cast brings the base pointer back to
        // this class, so that it converts to the delegate interface.
        m_field->setDelegate(std::dynamic_pointer_cast<PlaceNameController>(shared_from_this()));
        view()->addSubview(m_field);
        // The constraints below alone decide the frame; constraints made from the autoresizing
        // mask as well would compete with them.
        m_field->setTranslatesAutoresizingMaskIntoConstraints(false);
        // The horizontal format leaves the standard margin on both sides, the vertical one fixes
        // the top at 80 and the height at 44. On a view 375 wide with margins of 20 that gives x
        // 20 and width 375 - 20 - 20 = 335, the frame the first test expects.
        for (const char* format : { "H:|-[field]-|", "V:|-80-[field(==44)]" }) {
            auto result = platform::VisualFormat::constraints(format, 0, {}, { { "field", m_field } });
            platform::LayoutConstraint::activate(result.value());
        }
    }

    void viewDidAppear(bool animated) override
    {
        ViewController::viewDidAppear(animated);
        m_field->becomeFirstResponder();
    }

    // Saves before popping, so the list already holds the new name when it comes back into view.
    // Outside a navigation stack the text is still saved and nothing is popped.
    bool textFieldShouldReturn(platform::TextField& field) override
    {
        m_save(field.text());
        if (auto navigation = navigationController())
            navigation->popViewControllerAnimated(platform::Animated::Yes);
        return true;
    }

private:
    std::string m_name;
    std::function<void(const std::string&)> m_save;
    std::shared_ptr<platform::TextField> m_field;
};

// The list of saved places; a tapped row opens its name for editing.
class PlacesController final : public platform::ViewController,
                               public platform::TableViewDataSource,
                               public platform::TableViewDelegate {
public:
    // A row's number is its index here. Whoever changes the number of entries from outside must
    // call reloadData on the table, as the drag test does, because cellForRow indexes without a
    // range check.
    std::vector<std::string> places { "Home", "Work", "Gym" };

    std::shared_ptr<platform::TableView> table() const { return m_table; }

    void viewDidLoad() override
    {
        ViewController::viewDidLoad();
        setTitle("Places");
        m_table = platform::TableView::create(view()->bounds());
        m_table->setAccessibilityIdentifier("places.table");
        // The table takes the view's bounds as they are at loading; the mask makes it follow later
        // size changes.
        m_table->setAutoresizingMask(
            platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
        m_table->registerCellClass<platform::TableViewCell>("Place");
        auto self = std::dynamic_pointer_cast<PlacesController>(shared_from_this());
        m_table->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
        m_table->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
        view()->addSubview(m_table);
    }

    int numberOfRowsInSection(platform::TableView&, int) override { return int(places.size()); }

    std::shared_ptr<platform::TableViewCell> cellForRow(
        platform::TableView& table, const platform::IndexPath& path) override
    {
        auto cell = table.dequeueReusableCell("Place", path);
        cell->textLabel()->setText(places[std::size_t(path.row())]);
        return cell;
    }

    void didSelectRow(platform::TableView& table, const platform::IndexPath& path) override
    {
        table.deselectRow(path, platform::Animated::Yes);
        auto row = std::size_t(path.row());
        // The editor's callback holds the list weakly, so an open editor doesn't keep the list
        // alive; a name saved after the list is gone is dropped.
        auto weak = weakAs<PlacesController>();
        auto editor
            = std::make_shared<PlaceNameController>(places[row], [weak, row](const std::string& name) {
                  if (auto self = weak.lock()) {
                      // The row was captured by number when the editor opened, so this relies on
                      // the entries not being removed or reordered while it is open.
                      self->places[row] = name;
                      // Reloading sends the table back to cellForRow, which puts the new name in
                      // the label. Without it the row would go on showing the old text.
                      self->m_table->reloadRows({ platform::IndexPath::forRow(int(row), 0) },
                          platform::TableViewRowAnimation::None);
                  }
              });
        lastEditor = editor;
        navigationController()->pushViewController(editor, platform::Animated::Yes);
    }

    // Lets a test reach the editor without keeping it alive. It is empty until a row has been
    // selected, and lock gives null once the editor has been destroyed.
    std::weak_ptr<PlaceNameController> lastEditor;

private:
    std::shared_ptr<platform::TableView> m_table;
};

} // namespace

class HeadlessNavigationTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        m_places = std::make_shared<PlacesController>();
        m_navigation = platform::NavigationController::create(m_places);
        m_window = platform::Window::create();
        m_window->setRootViewController(m_navigation);
        m_window->makeKeyAndVisible();
        // Just these two names are observed, so keyboardNews holds one entry for each time the
        // keyboard is about to show or has finished hiding, in the order they were posted.
        for (const char* name :
            { platform::kKeyboardWillShowNotification, platform::kKeyboardDidHideNotification }) {
            m_tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(name, nullptr,
                [this](const platform::Notification& n) { keyboardNews.push_back(n.name()); }));
        }
    }
    void TearDown() override
    {
        // The observers capture this fixture, so their tokens go first, before the window and the
        // controllers are released. The base class is torn down last, mirroring SetUp.
        m_tokens.clear();
        m_window.reset();
        m_navigation.reset();
        m_places.reset();
        PlatformTest::TearDown();
    }

    // Gives none when the whole script ran, else the text of the parse error or of the step that
    // failed. Each call has its own host and counts lines from 1 again.
    std::optional<std::string> run(const std::string& text)
    {
        auto parsed = HeadlessScript::parse(text, dataDir());
        if (auto error = std::get_if<std::string>(&parsed))
            return *error;
        HeadlessHost host;
        return host.run(std::get<HeadlessScript>(parsed));
    }

    std::vector<std::string> keyboardNews;
    std::shared_ptr<PlacesController> m_places;
    std::shared_ptr<platform::NavigationController> m_navigation;

private:
    std::shared_ptr<platform::Window> m_window;
    std::vector<platform::ObserverToken> m_tokens;
};

TEST_F(HeadlessNavigationTest, RenamesAPlaceThroughTheStack)
{
    // The second of advance lets the push finish; the editor takes the focus in viewDidAppear, not
    // when it is pushed.
    ASSERT_EQ(run("tap \"Work\"\n"
                  "advance 1s\n"
                  "wait \"place.name\" 1s\n"),
        std::nullopt);
    ASSERT_EQ(m_navigation->viewControllers().size(), 2u);
    auto editor = m_places->lastEditor.lock();
    ASSERT_TRUE(editor);
    auto field = editor->field();
    EXPECT_TRUE(field->isEditing()) << "focused once it appeared";
    EXPECT_TRUE(platform::Keyboard::shared().isVisible());
    // Placed by its constraints inside the pushed screen.
    EXPECT_EQ(field->frame(), platform::Rect(20, 80, 335, 44));

    // Four backspaces erase the four letters of "Work", and the fifth turns "Offices" into
    // "Office". Return then saves and pops, and the wait finds the new name on the list.
    ASSERT_EQ(run("key backspace\nkey backspace\nkey backspace\nkey backspace\n"
                  "type \"Offices\"\n"
                  "key backspace\n"
                  "key return\n"
                  "advance 1s\n"
                  "wait \"Office\" 1s\n"),
        std::nullopt);
    EXPECT_EQ(m_places->places[1], "Office");
    EXPECT_EQ(m_navigation->viewControllers().size(), 1u);
    EXPECT_FALSE(platform::Keyboard::shared().isVisible());
    // Covers both scripts: focusing the field raised the keyboard once and leaving the editor
    // lowered it once. An extra show or hide in between would fail here.
    EXPECT_EQ(keyboardNews,
        (std::vector<std::string> {
            platform::kKeyboardWillShowNotification, platform::kKeyboardDidHideNotification }));
    EXPECT_TRUE(platform::Accessibility::findOnScreen("Office"));
    EXPECT_FALSE(platform::Accessibility::findOnScreen("Work"));
}

TEST_F(HeadlessNavigationTest, TypingWithoutAFocusedFieldIsReported)
{
    EXPECT_EQ(run("type \"x\""), "line 1: nothing takes typed text (no first responder)");
    // The same step succeeds once an editor has the focus. The typed character lands after the
    // existing text, and the editor is still on the stack, so locking lastEditor below yields it.
    EXPECT_EQ(run("tap \"Gym\"\nadvance 1s\ntype \"!\""), std::nullopt);
    EXPECT_EQ(m_places->lastEditor.lock()->field()->text(), "Gym!");
}

TEST_F(HeadlessNavigationTest, ADragScrollsTheListUnderTheFinger)
{
    // With the three initial places this makes 43 rows, enough to give the list room to scroll.
    for (int i = 0; i < 40; ++i)
        m_places->places.push_back("Place " + std::to_string(i));
    m_places->table()->reloadData();
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    EXPECT_EQ(m_places->table()->contentOffset().y, 0);
    ASSERT_EQ(run("drag 187 600 187 300\nadvance 2s"), std::nullopt);
    // The finger moves up by 600 - 300 = 300 points; asking for more than 200 leaves room for
    // travel that doesn't turn into scrolling.
    EXPECT_GT(m_places->table()->contentOffset().y, 200) << "it followed the finger up";
    EXPECT_EQ(m_navigation->viewControllers().size(), 1u) << "a drag is no tap";
    EXPECT_EQ(run("drag 5000 5000 10 10"), "line 1: nothing on screen at that point");
}

} // namespace tavo::test
