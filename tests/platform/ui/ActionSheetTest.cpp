/*
 * Checks an action sheet from creation to dismissal: how its buttons are numbered, which delegate
 * calls arrive and in what order, and when it leaves the screen. A shared recorder turns the
 * delegate calls into strings, and a test drains that list between steps, so each comparison sees
 * just the calls made since the last drain. Tests move the clock by the sheet's own show and
 * dismiss durations, which separates the calls made at once from those that wait for an animation
 * to end.
 */
#include "UITest.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertWindow.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace tavo::test {

namespace {

class Recorder final : public ActionSheetDelegate {
public:
    std::vector<std::string> calls;

    void actionSheetClickedButtonAtIndex(ActionSheet&, int index) override
    {
        calls.push_back("clicked " + std::to_string(index));
    }
    void willPresentActionSheet(ActionSheet&) override { calls.push_back("willPresent"); }
    void didPresentActionSheet(ActionSheet&) override { calls.push_back("didPresent"); }
    void actionSheetWillDismissWithButtonIndex(ActionSheet&, int index) override
    {
        calls.push_back("willDismiss " + std::to_string(index));
    }
    void actionSheetDidDismissWithButtonIndex(ActionSheet& sheet, int index) override
    {
        // The suffix appears if the sheet still has a window when this call comes. The tests
        // expect the bare index, so reporting the dismissal before leaving the window would fail
        // them.
        calls.push_back("didDismiss " + std::to_string(index) + (sheet.window() ? " on screen" : ""));
    }
    std::vector<std::string> take() { return std::exchange(calls, {}); }
};

} // namespace

class ActionSheetTest : public UITest {
protected:
    void tapOnScreen(const std::string& label)
    {
        auto view = Accessibility::findOnScreen(label);
        // A failed assertion returns from this helper alone; the calling test carries on without
        // the tap.
        ASSERT_TRUE(view) << label;
        // Layout has to settle first, or the centre computed below could come from outdated
        // frames.
        Window::layoutVisibleWindows();
        view->window()->tap(view->convertPoint(view->bounds().center(), nullptr));
    }

    std::shared_ptr<Recorder> m_delegate = std::make_shared<Recorder>();
};

TEST_F(ActionSheetTest, DestructiveFirstOthersThenCancelLast)
{
    struct Case {
        const char* name;
        std::optional<std::string> cancel;
        std::optional<std::string> destructive;
        int cancelIndex;
        int destructiveIndex;
        int firstOther;
    };
    // With both special buttons, "remove" takes 0, the two others take 1 and 2, and "cancel" takes
    // 3. An index of -1 means that the sheet has no such button.
    const Case cases[] = {
        { "photo sheet", "cancel", std::nullopt, 2, -1, 0 },
        { "with destructive", "cancel", "remove", 3, 0, 1 },
        { "no cancel", std::nullopt, std::nullopt, -1, -1, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sheet = ActionSheet::create(
            std::nullopt, m_delegate, c.cancel, c.destructive, { "take_photo", "choose_from_library" });
        EXPECT_EQ(sheet->cancelButtonIndex(), c.cancelIndex);
        EXPECT_EQ(sheet->destructiveButtonIndex(), c.destructiveIndex);
        EXPECT_EQ(sheet->firstOtherButtonIndex(), c.firstOther);
        EXPECT_EQ(sheet->buttonTitleAtIndex(c.firstOther), "take_photo");
    }
    auto sheet = ActionSheet::create("edit_picture");
    // A title alone adds no buttons, so even index 0 is out of range for reading and for naming a
    // cancel button.
    EXPECT_EQ(sheet->numberOfButtons(), 0);
    EXPECT_THROW(sheet->buttonTitleAtIndex(0), std::out_of_range);
    EXPECT_THROW(sheet->setCancelButtonIndex(0), std::out_of_range);
}

TEST_F(ActionSheetTest, SlidesUpAndTellsTheDelegateOfTheTappedButton)
{
    auto screen = View::create(window().bounds());
    window().addSubview(screen);
    auto sheet = ActionSheet::create(
        "edit_picture", m_delegate, "cancel", std::nullopt, { "take_photo", "choose_from_library" });
    sheet->setActionSheetStyle(ActionSheetStyle::BlackTranslucent);
    sheet->showInView(*screen);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(AlertWindow::topPanel(), sheet);
    // There is no destructive button here, so the others hold 0 and 1 and cancel is 2.
    auto cancel = sheet->buttonAtIndex(2);
    // The cancel button sits at the bottom, below the others.
    EXPECT_GT(cancel->convertRect(cancel->bounds(), nullptr).y(),
        sheet->buttonAtIndex(1)->convertRect(sheet->buttonAtIndex(1)->bounds(), nullptr).y());
    EXPECT_LE(cancel->convertRect(cancel->bounds(), nullptr).maxY(), window().bounds().height());
    clock().advance(ActionSheet::kShowDuration);
    EXPECT_EQ(m_delegate->take(), (std::vector<std::string> { "willPresent", "didPresent" }));

    tapOnScreen("choose_from_library");
    // The click and the will-dismiss call arrive during the tap itself; the did-dismiss call waits
    // for the clock.
    EXPECT_EQ(m_delegate->take(), (std::vector<std::string> { "clicked 1", "willDismiss 1" }));
    clock().advance(ActionSheet::kDismissDuration);
    EXPECT_EQ(m_delegate->take(), std::vector<std::string> { "didDismiss 1" });
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(AlertWindow::topPanel(), nullptr);
}

TEST_F(ActionSheetTest, DismissingInCodeSkipsTheClickAndRunsOnce)
{
    auto sheet
        = ActionSheet::create(std::nullopt, m_delegate, "cancel", std::nullopt, { "personal", "business" });
    sheet->showInView(window());
    m_delegate->take();
    sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), Animated::Yes);
    // This second request comes while the first dismissal is still running. It must neither add
    // calls nor replace the index, so the list below shows 2 and not 0.
    sheet->dismissWithClickedButtonIndex(0, Animated::Yes);
    clock().advance(ActionSheet::kDismissDuration);
    EXPECT_EQ(m_delegate->take(), (std::vector<std::string> { "willDismiss 2", "didDismiss 2" }));
}

} // namespace tavo::test
