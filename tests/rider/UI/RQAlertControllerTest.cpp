/*
 * Exercises the rider's modal alert end to end: alerts are built with factory calls, shown in the
 * test window, tapped through real window coordinates, then closed by moving the test clock.
 * Handlers, dismiss blocks and analytics events write to one shared log, so a test can compare
 * their order as well as their presence. Showing and closing are both animated, so a test moves
 * the clock before it checks what comes after a fade. Colours are also checked on cells built by
 * hand, and two layouts are compared with stored pictures.
 */
#include "rider/UI/RQAlertController.h"

#include "platform/ui/UITest.h"
#include "support/Snapshots.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Keyboard.h"
#include "platform/foundation/Locale.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "rider/UI/RQAnalyticsRiderSeam.h"
#include "rider/UI/RQColor.h"
#include "support/SourceDir.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

using namespace rider;
using platform::IndexPath;
using platform::Rect;

namespace {

// Adds an event log and tapping helpers to the UI fixture. The alerts reach analytics through a
// shared seam, so the fixture can listen without the alert knowing about it.
class RQAlertControllerTest : public tavo::test::UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        // The type is logged as its number, which gives entries such as "event 2 DeleteCardAlert".
        // The lambda holds a bare pointer to the fixture, so it must not be called once the test
        // object is gone.
        RQAnalyticsRiderSeam::shared().registerEvent = [this](RQAnalyticsEventType type, const std::string& name) {
            m_log.push_back("event " + std::to_string(static_cast<int>(type)) + " " + name);
        };
    }

    // Lets the entry or exit animation run to its end.
    void finishAnimations()
    {
        // The order matters: the clock first reaches the end of the animation, then the work
        // waiting on it runs, and only then are the windows laid out, so that a test reads frames
        // that already include what that work changed.
        clock().advance(RQAlertController::kAnimationDuration);
        runPending();
        platform::Window::layoutVisibleWindows();
    }

    // Lays out first, so the collection view has its cells before one is asked for. Items are
    // numbered in sorted display order, not in the order the actions were added. The cast is
    // unchecked and passes a null cell on as null, which tap() tests for.
    std::shared_ptr<RQAlertControllerCollectionViewCell> cell(RQAlertController& alert, int item)
    {
        platform::Window::layoutVisibleWindows();
        return std::static_pointer_cast<RQAlertControllerCollectionViewCell>(
            alert.collectionView()->cellForItem({ 0, item }));
    }

    // A finger on the button, as the rider taps it.
    void tap(RQAlertController& alert, int item)
    {
        auto button = cell(alert, item);
        // A fatal assertion leaves only this helper, not the calling test, which carries on after
        // the failure is recorded.
        ASSERT_TRUE(button) << "button " << item;
        // The centre is converted to window coordinates, so the touch has to find the button by
        // its position instead of calling its handler directly.
        window().tap(button->convertPoint(button->bounds().center(), nullptr));
    }

    // Reads the texts from the cells and not from the actions, so the result shows the order and
    // the upper case that the rider sees.
    std::vector<std::string> titles(RQAlertController& alert)
    {
        std::vector<std::string> result;
        for (int i = 0; i < alert.collectionView()->numberOfItemsInSection(0); ++i)
            result.push_back(cell(alert, i)->label()->text());
        return result;
    }

    // Makes an action that leaves a trace at each stage: "handler x" when tapped, "dismissed x"
    // once the alert has closed, and an analytics event named "xTapped". The value of closes is
    // the handler's answer: true lets the alert close, false keeps it open. The title is captured
    // by value because the blocks outlive this call.
    std::shared_ptr<RQAlertAction> loggingAction(const std::string& title, std::uint32_t style, bool closes = true)
    {
        auto action = RQAlertAction::actionWithTitle(
            title, style,
            [this, title, closes](RQAlertAction&) {
                m_log.push_back("handler " + title);
                return closes;
            },
            [this, title](RQAlertAction&) { m_log.push_back("dismissed " + title); });
        action->setAnalyticsTapEventName(title + "Tapped");
        return action;
    }

    // viewIfLoaded() comes first, so view() is asked for only when a view already exists. An alert
    // whose view sits in another window counts as off screen.
    bool isOnScreen(RQAlertController& alert) { return alert.viewIfLoaded() && alert.view()->window() == windowPtr(); }

    // One list for action blocks and analytics events alike. Separate lists could not show that
    // the dismiss block runs before the tap event.
    std::vector<std::string> m_log;
};

// Lower style numbers come first, and equal styles keep the order in which they were added. Here
// the styles arrive as 3, 0, 1, 2, 1 and end up as 0, 1, 1, 2, 3, with "first" still ahead of
// "second".
TEST_F(RQAlertControllerTest, ButtonsAreSortedByActionStyle)
{
    auto alert = RQAlertController::alertControllerWithTitle("Title", "Message", 0);
    for (auto [title, style] : std::vector<std::pair<std::string, std::uint32_t>> {
             { "cancel", 3 }, { "delete", 0 }, { "first", 1 }, { "save", 2 }, { "second", 1 } })
        alert->addAction(RQAlertAction::actionWithTitle(title, style, nullptr));
    alert->show();
    EXPECT_EQ(titles(*alert), (std::vector<std::string> { "DELETE", "FIRST", "SECOND", "SAVE", "CANCEL" }));
}

// In the flat styles, one or two buttons share a single 45 point row, while three or more get a
// row each: 3 x 45 = 135 and 4 x 45 = 180. Style 3 always stacks, with 60 points per button plus
// 5: two buttons take 2 x 60 + 5 = 125.
TEST_F(RQAlertControllerTest, ButtonRowsTakeTheirHeightFromStyleAndCount)
{
    struct Case {
        std::uint32_t style;
        int actions;
        double height;
    } cases[] {
        { 0, 1, 45 }, { 0, 2, 45 }, { 0, 3, 135 }, { 1, 2, 45 }, { 2, 2, 45 }, { 2, 4, 180 }, { 3, 1, 65 },
        { 3, 2, 125 }, { 3, 3, 185 },
    };
    for (const auto& c : cases) {
        auto alert = RQAlertController::alertControllerWithTitle("T", "M", c.style);
        for (int i = 0; i < c.actions; ++i)
            alert->addAction(RQAlertAction::actionWithTitle("a", 1, nullptr));
        alert->show();
        // The height is read straight after show(), so it has to be final before the entry
        // animation has run.
        EXPECT_EQ(alert->collectionView()->frame().height(), c.height) << "style " << c.style << ", " << c.actions;
        // Each alert is fully closed before the next one is made, so the cases do not pile up in
        // the active set or in the window.
        alert->dismiss();
        finishAnimations();
    }
}

// The 290 point box is split into halves of 145. Cells start one hairline below the top line, and
// the second also starts one hairline to the right of the middle line, so the lines stay
// uncovered.
TEST_F(RQAlertControllerTest, TwoFlatButtonsSitSideBySideWithPixelLines)
{
    auto alert = RQAlertController::alertControllerWithTitle("Remove card", "It cannot be undone.", 0);
    alert->addAction(RQAlertAction::actionWithTitle("Cancel", 3, nullptr));
    alert->addAction(RQAlertAction::actionWithTitle("Delete", 0, nullptr));
    alert->show();
    finishAnimations();

    EXPECT_EQ(alert->alertView()->frame().width(), 290);
    const double pixel = platform::Screen::main().hairlineWidth();
    // "Cancel" was added first, but its style 3 sorts behind the 0 of "Delete", so the destructive
    // button takes the left half.
    EXPECT_EQ(cell(*alert, 0)->label()->text(), "DELETE");
    EXPECT_EQ(cell(*alert, 0)->frame(), (Rect { 0, pixel, 145, 45 - pixel }));
    EXPECT_EQ(cell(*alert, 1)->frame(), (Rect { 145 + pixel, pixel, 145, 45 - pixel }));
    auto lines = alert->collectionView()->visibleDecorationViews("SeparatorDecoration");
    std::vector<Rect> frames;
    for (const auto& line : lines) {
        EXPECT_EQ(line->backgroundColor(), RQColor::tavoGrey80());
        frames.push_back(line->frame());
    }
    // Sorting by width makes the check independent of the order in which the views are returned:
    // the line across the top is 290 wide and comes first, the upright one is a single pixel wide.
    std::sort(frames.begin(), frames.end(), [](const Rect& a, const Rect& b) { return a.width() > b.width(); });
    EXPECT_EQ(frames, (std::vector<Rect> { { 0, 0, 290, pixel }, { 145, 0, pixel, 45 } }));

    tavo::test::expectLooksLike(*platform::Renderer::renderView(window()), TAVO_SOURCE_DIR "/tests/rider/UI/snapshots",
        "alert_controller_two_buttons.png");
}

// Flat rows follow each other every 45 points, each with a line on top. Cards follow every 60
// points: 50 for the button and 10 between two of them, starting 5 points down, so the second card
// begins at 5 + 50 + 10 = 65.
TEST_F(RQAlertControllerTest, ThreeFlatButtonsAndCardButtonsStack)
{
    auto flat = RQAlertController::alertControllerWithTitle("Share", "", 2);
    for (const char* title : { "a", "b", "c" })
        flat->addAction(RQAlertAction::actionWithTitle(title, 1, nullptr));
    flat->show();
    finishAnimations();
    const double pixel = platform::Screen::main().hairlineWidth();
    const double width = platform::Screen::main().size().width;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cell(*flat, i)->frame(), (Rect { 0, 45.0 * i + pixel, width, 45 - pixel })) << i;
    EXPECT_EQ(flat->collectionView()->visibleDecorationViews("SeparatorDecoration").size(), 3U);
    // The first alert has to be gone before the sheet is drawn, since the snapshot takes the whole
    // window.
    flat->dismiss();
    finishAnimations();

    auto sheet = RQAlertController::alertControllerWithTitle("Split fare", "Ask your friends to pay their part.", 3);
    sheet->addAction(RQAlertAction::actionWithTitle("Cancel", 3, nullptr));
    sheet->addAction(RQAlertAction::actionWithTitle("Send", 2, nullptr));
    sheet->show();
    finishAnimations();
    // A style 3 alert is a sheet: it spans the screen and its lower edge rests on the bottom of
    // the screen.
    EXPECT_EQ(sheet->alertView()->frame().maxY(), platform::Screen::main().size().height);
    EXPECT_EQ(sheet->alertView()->frame().width(), width);
    EXPECT_EQ(cell(*sheet, 0)->frame(), (Rect { 10, 5, width - 20, 50 }));
    EXPECT_EQ(cell(*sheet, 1)->frame(), (Rect { 10, 65, width - 20, 50 }));
    // Item 0 is "Send", because style 2 sorts before the 3 of "Cancel", although "Cancel" was
    // added first.
    EXPECT_EQ(cell(*sheet, 0)->backgroundColor(), RQColor::tavoAccentBlue100());
    EXPECT_EQ(cell(*sheet, 1)->backgroundColor(), RQColor::whiteColor());
    EXPECT_TRUE(sheet->collectionView()->visibleDecorationViews("SeparatorDecoration").empty());

    tavo::test::expectLooksLike(*platform::Renderer::renderView(window()), TAVO_SOURCE_DIR "/tests/rider/UI/snapshots",
        "alert_controller_card_sheet.png");
}

// show() fills in the missing action itself, with style 1 and no handler. A null handler does not
// keep the alert open: a tap on that button closes it.
TEST_F(RQAlertControllerTest, AnAlertWithoutActionsGetsOneOkButtonThatClosesIt)
{
    auto alert = RQAlertController::alertControllerWithTitle("Oops", "Try again later.", 0);
    alert->show();
    ASSERT_EQ(alert->actions().size(), 1U);
    EXPECT_EQ(alert->actions()[0]->style(), 1U);
    EXPECT_FALSE(alert->actions()[0]->handler());
    EXPECT_EQ(RQAlertController::activeAlertControllers().count(alert), 1U);
    EXPECT_TRUE(isOnScreen(*alert));
    finishAnimations();

    // From here on the test holds only a weak pointer, so the alert lives through the active set
    // alone. It must stay there until the fade is over and be released afterwards.
    std::weak_ptr<RQAlertController> weak = alert;
    alert.reset();
    ASSERT_FALSE(weak.expired()) << "the active set keeps a shown alert alive";
    // The temporary shared pointer from lock() lasts until the end of the full statement, which
    // keeps the alert alive for the whole tap.
    tap(*weak.lock(), 0);
    EXPECT_TRUE(isOnScreen(*weak.lock())) << "still fading out";
    finishAnimations();
    EXPECT_TRUE(RQAlertController::activeAlertControllers().empty());
    EXPECT_TRUE(weak.expired());
}

// Only the handler runs at the tap itself. The dismiss block and the tap event wait until the exit
// animation has ended. By style, "delete" is item 0 and "keep" is item 1, the reverse of the order
// in which they were added.
TEST_F(RQAlertControllerTest, TapRunsHandlerThenDismissBlockThenAnalytics)
{
    auto alert = RQAlertController::alertControllerWithTitle("Delete card", "Sure?", 0);
    alert->setAnalyticsImpressionEventName("DeleteCardAlert");
    auto keep = loggingAction("keep", 1, false);
    alert->addAction(keep);
    auto remove = loggingAction("delete", 0);
    alert->addAction(remove);
    alert->show();
    EXPECT_TRUE(m_log.empty()) << "the impression waits for the alert to appear";
    finishAnimations();
    EXPECT_EQ(m_log, std::vector<std::string> { "event 2 DeleteCardAlert" });
    m_log.clear();

    // A handler that answers false leaves the alert open, and runs again on the next tap.
    tap(*alert, 1);
    tap(*alert, 1);
    finishAnimations();
    EXPECT_EQ(m_log, (std::vector<std::string> { "handler keep", "handler keep" }));
    EXPECT_TRUE(isOnScreen(*alert));
    m_log.clear();

    tap(*alert, 0);
    EXPECT_EQ(m_log, std::vector<std::string> { "handler delete" });
    // Taps while the alert fades out are ignored: the destructive handler runs once.
    tap(*alert, 0);
    tap(*alert, 1);
    EXPECT_TRUE(alert->isDismissing());
    finishAnimations();
    EXPECT_EQ(m_log, (std::vector<std::string> { "handler delete", "dismissed delete", "event 2 deleteTapped" }));
    EXPECT_FALSE(isOnScreen(*alert));
    // Nothing of the alert can run again.
    EXPECT_FALSE(remove->handler());
    // Both blocks are dropped once the alert has closed, and so is the handler of "keep", the
    // button that did not close it. A caller who holds on to an action therefore does not keep
    // alive what its blocks captured.
    EXPECT_FALSE(remove->dismissBlock());
    EXPECT_FALSE(keep->handler());
}

// Closing from code is not a choice by the rider, so neither the handler, the dismiss block nor
// the tap event may run. No impression name was set, which is why the log stays empty after show()
// as well.
TEST_F(RQAlertControllerTest, DismissClosesWithoutDismissBlockOrEvent)
{
    auto alert = RQAlertController::alertControllerWithTitle("Title", "Message", 2);
    alert->addAction(loggingAction("ok", 1));
    alert->show();
    finishAnimations();
    alert->dismiss();
    // A second call during the fade must change nothing.
    alert->dismiss();
    finishAnimations();
    EXPECT_TRUE(m_log.empty());
    EXPECT_FALSE(isOnScreen(*alert));
    EXPECT_TRUE(RQAlertController::activeAlertControllers().empty());
}

// The flag is changed while the button is on screen, and nothing reloads the collection view. The
// cell therefore has to watch its action to change its colour.
TEST_F(RQAlertControllerTest, DisabledButtonIsGreyAndDeaf)
{
    auto alert = RQAlertController::alertControllerWithTitle("Title", "Message", 0);
    auto action = loggingAction("go", 2);
    action->setEnabled(false);
    alert->addAction(action);
    alert->show();
    finishAnimations();
    EXPECT_EQ(cell(*alert, 0)->label()->textColor(), RQColor::tavoGrey120());
    tap(*alert, 0);
    finishAnimations();
    EXPECT_TRUE(m_log.empty());
    EXPECT_TRUE(isOnScreen(*alert));

    action->setEnabled(true);
    EXPECT_EQ(cell(*alert, 0)->label()->textColor(), RQColor::tavoAccentBlue100());
    tap(*alert, 0);
    EXPECT_EQ(m_log, std::vector<std::string> { "handler go" });
}

// On alert styles 0 to 2 the action's colour goes to the title and the background stays clear. On
// style 3 it fills the background under a white title, except for action style 1, which has a dark
// title on white. A disabled flat button is grey whatever its action style.
TEST_F(RQAlertControllerTest, CellColoursFollowActionAndAlertStyle)
{
    struct Case {
        std::uint32_t alertStyle;
        std::uint32_t actionStyle;
        bool enabled;
        platform::Color title;
        platform::Color background;
    } cases[] {
        { 0, 0, true, RQColor::redColor(), platform::Color::clear() },
        { 1, 2, true, RQColor::tavoAccentBlue100(), platform::Color::clear() },
        { 2, 3, true, RQColor::tavoBlack60(), platform::Color::clear() },
        { 2, 0, false, RQColor::tavoGrey120(), platform::Color::clear() },
        { 3, 0, true, RQColor::whiteColor(), RQColor::redColor() },
        { 3, 2, true, RQColor::whiteColor(), RQColor::tavoAccentBlue100() },
        { 3, 1, true, RQColor::tavoBlack60(), RQColor::whiteColor() },
    };
    for (const auto& c : cases) {
        // The cell is built without an alert or a window, so the colours come from the two styles
        // and the enabled flag alone.
        auto cell = std::make_shared<RQAlertControllerCollectionViewCell>(Rect { 0, 0, 100, 45 });
        auto action = RQAlertAction::actionWithTitle("x", c.actionStyle, nullptr);
        action->setEnabled(c.enabled);
        cell->setStyle(c.alertStyle);
        cell->populateWithAlertAction(action);
        EXPECT_EQ(cell->label()->textColor(), c.title) << c.alertStyle << "/" << c.actionStyle;
        EXPECT_EQ(cell->backgroundColor(), c.background) << c.alertStyle << "/" << c.actionStyle;
    }
    // A disabled card keeps the background it had.
    auto cell = std::make_shared<RQAlertControllerCollectionViewCell>(Rect { 0, 0, 100, 60 });
    auto action = RQAlertAction::actionWithTitle("x", 0, nullptr);
    cell->setStyle(3);
    cell->populateWithAlertAction(action);
    action->setEnabled(false);
    EXPECT_EQ(cell->label()->textColor(), RQColor::tavoGrey120());
    EXPECT_EQ(cell->backgroundColor(), RQColor::redColor());
    // A cell given another action no longer follows the first one.
    cell->populateWithAlertAction(RQAlertAction::actionWithTitle("y", 1, nullptr));
    action->setEnabled(true);
    // Had the cell still followed the first action, enabling it would have turned the title white,
    // as in the { 3, 0 } case above.
    EXPECT_EQ(cell->label()->textColor(), RQColor::tavoBlack60());
}

// Tests both sides of the limit: 3 is the last style accepted and 4 the first refused. Both
// factories check it, so a bad style fails at creation and not when the alert is shown.
TEST_F(RQAlertControllerTest, StylesAboveThreeAreRefused)
{
    EXPECT_THROW(RQAlertController::alertControllerWithTitle("T", "M", 4), std::invalid_argument);
    EXPECT_THROW(RQAlertController::alertControllerWithView(platform::View::create(), 7), std::invalid_argument);
    EXPECT_NO_THROW(RQAlertController::alertControllerWithView(platform::View::create(), 3));
}

// The gap depends on the alert style, 10 points for style 0 and 15 for style 3, but it applies
// only between two texts that are both there. Otherwise an empty label would leave a strip of
// blank space.
TEST_F(RQAlertControllerTest, TitleMessageGapIsZeroWhenEitherIsEmpty)
{
    struct Case {
        std::string title;
        std::string message;
        std::uint32_t style;
        double gap;
    } cases[] {
        { "Title", "Message", 0, 10 },
        { "Title", "Message", 3, 15 },
        { "Title", "", 0, 0 },
        { "", "Message", 3, 0 },
    };
    for (const auto& c : cases) {
        auto alert = RQAlertController::alertControllerWithTitle(c.title, c.message, c.style);
        alert->show();
        auto content = alert->alertView()->subviews().front();
        const auto& labels = content->subviews();
        // Both labels exist even when a text is empty, so title and message can be found by
        // position. The assertion protects the two index accesses below.
        ASSERT_EQ(labels.size(), 2U);
        EXPECT_EQ(labels[1]->frame().y() - labels[0]->frame().maxY(), c.gap) << c.title << "/" << c.message;
        // The expected title goes through the current locale's upper-casing, so the check does not
        // depend on the language the tests run in.
        EXPECT_EQ(std::static_pointer_cast<platform::Label>(labels[0])->text(),
            platform::Locale::current().uppercaseString(c.title));
        alert->dismiss();
        finishAnimations();
    }
}

// Follows focus through a whole round: from a field in the window, to none, to a field inside the
// alert, and back to the first one after closing.
TEST_F(RQAlertControllerTest, FocusReturnsAfterTheAlertAndTheBoxRisesOverTheKeyboard)
{
    auto outside = platform::TextField::create({ 10, 40, 200, 30 });
    window().addSubview(outside);
    outside->becomeFirstResponder();

    auto box = platform::View::create({ 0, 0, 250, 60 });
    auto inside = platform::TextField::create({ 0, 0, 250, 30 });
    box->addSubview(inside);
    // The custom view brings its own height through a constraint, which gives the alert something
    // to size its box by.
    auto heightPin = platform::LayoutConstraint::create(box, platform::LayoutAttribute::Height, platform::LayoutRelation::Equal, 60);
    heightPin->setActive(true);
    auto alert = RQAlertController::alertControllerWithView(box, 0);
    alert->show();
    EXPECT_FALSE(outside->isFirstResponder()) << "the keyboard closes under the alert";
    finishAnimations();
    const double restingY = alert->alertView()->center().y;
    EXPECT_EQ(restingY, window().bounds().center().y);

    inside->becomeFirstResponder();
    // The keyboard runs on its own animation time, so finishAnimations(), which uses the alert's
    // duration, is not used here.
    clock().advance(platform::Keyboard::kAnimationDuration);
    platform::Window::layoutVisibleWindows();
    // Rising by half the keyboard height keeps the box centred in the space that is left: in a
    // window of height H with a keyboard of height K, the centre goes from H / 2 to (H - K) / 2.
    EXPECT_EQ(alert->alertView()->center().y, restingY - platform::Keyboard::kHeight / 2);
    inside->resignFirstResponder();
    clock().advance(platform::Keyboard::kAnimationDuration);
    platform::Window::layoutVisibleWindows();
    EXPECT_EQ(alert->alertView()->center().y, restingY);

    alert->dismiss();
    finishAnimations();
    EXPECT_TRUE(outside->isFirstResponder());
}

// Two alerts are open together, with the later one on top. Closing the lower one must leave the
// upper one and its entry in the active set alone.
TEST_F(RQAlertControllerTest, AlertsStackAndCloseOnTheirOwn)
{
    auto first = RQAlertController::alertControllerWithTitle("First", "", 0);
    auto second = RQAlertController::alertControllerWithTitle("Second", "", 1);
    first->show();
    second->show();
    finishAnimations();
    const auto& subviews = window().subviews();
    ASSERT_GE(subviews.size(), 2U);
    // Subviews are ordered from back to front, so the last one is the topmost.
    EXPECT_EQ(subviews[subviews.size() - 2], first->view());
    EXPECT_EQ(subviews.back(), second->view());
    const auto posted = platform::Accessibility::postedNotifications();
    ASSERT_FALSE(posted.empty());
    // The newest announcement points at the alert on top, which is where a screen reader should
    // go.
    EXPECT_EQ(posted.back().element.lock(), second->alertView());

    first->dismiss();
    finishAnimations();
    EXPECT_FALSE(isOnScreen(*first));
    EXPECT_TRUE(isOnScreen(*second));
    EXPECT_EQ(RQAlertController::activeAlertControllers().size(), 1U);
}

} // namespace
