/*
 * Exercises the older style of alert, which reports to a delegate by button index instead of
 * running a block per button. A recording delegate notes each callback together with the state of
 * the alert at that moment, so the tests can pin down when a callback comes as well as whether it
 * does. Other tests check how the box is measured from its title, message and buttons, and how it
 * makes room for the keyboard. As showing and hiding are animated, a test moves the clock before
 * it reads a final position or the closing callback.
 */
#include "rider/UI/RQAlertView.h"

#include "platform/ui/UITest.h"
#include "support/Snapshots.h"
#include "MissingPictures.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQKeyboardVisibilityProviderSeam.h"
#include "support/SourceDir.h"

#include <cmath>
#include <string>
#include <vector>

using namespace rider;
using platform::Rect;

namespace {

// Writes each callback into one list, so their order can be compared. A suffix records what was
// true during the call and would be lost afterwards: whether the fade had begun, and whether the
// alert was still in a window.
class Recorder final : public RQAlertViewDelegate {
public:
    // The answer to the question whether a tap may close the alert. Set it to false before the tap
    // to keep the alert open.
    bool hides { true };
    std::vector<std::string> calls;

    bool alertViewShouldHideAfterTouchUpInsideOfButton(RQAlertView&, int index) override
    {
        calls.push_back("should hide " + std::to_string(index));
        return hides;
    }
    void alertViewClickedButtonAtIndex(RQAlertView& alert, int index) override
    {
        // An alpha below 1 means the exit has already started, which gives "clicked 0 fading".
        // When the delegate keeps the alert open, the entry is just "clicked 1".
        calls.push_back("clicked " + std::to_string(index) + (alert.alpha() < 1 ? " fading" : ""));
    }
    void alertViewDidDismissWithButtonIndex(RQAlertView& alert, int index) override
    {
        calls.push_back("dismissed " + std::to_string(index) + (alert.window() ? " on screen" : ""));
    }
};

// Drives the alert by moving the clock and touching the window, with one recorder ready for the
// tests that need a delegate.
class RQAlertViewTest : public tavo::test::UITest {
protected:
    void finishAnimations()
    {
        clock().advance(RQAlertView::kAnimationDuration);
        runPending();
        platform::Window::layoutVisibleWindows();
    }

    // A finger on the button, as the rider taps it.
    void tap(const RQAlertViewButton& button)
    {
        platform::Window::layoutVisibleWindows();
        window().tap(button.convertPoint(button.bounds().center(), nullptr));
    }

    // Joins each title with the button's tag, as in "First@1". The tag is the index that callbacks
    // are checked against, so a button that moved without being renumbered would show up here.
    // Every button must have a title for the normal state, as the result is dereferenced
    // unchecked.
    static std::vector<std::string> titles(const RQAlertView& alert)
    {
        std::vector<std::string> result;
        for (const auto& button : alert.buttons())
            result.push_back(*button->titleForState(platform::ControlState::Normal) + "@" + std::to_string(button->tag()));
        return result;
    }

    // Held by the fixture for the whole test, so the calls can still be read after the alert has
    // left the window.
    std::shared_ptr<Recorder> m_delegate = std::make_shared<Recorder>();
};

// A single button built by the short factory is the cancel button, at index 0. The label shows the
// title in upper case, while title() gives back the text as it was passed in.
TEST_F(RQAlertViewTest, OkAlertHasOneCancelButtonThatCloses)
{
    auto alert = RQAlertView::alertViewWithTitle("Saved", "Your place was saved.");
    const auto ok = RQSharedLocalizationRider()->localizationForStringKey("ok");
    EXPECT_EQ(titles(*alert), std::vector<std::string> { ok + "@0" });
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_TRUE(alert->buttons()[0]->isCancelButton());
    EXPECT_EQ(alert->titleLabel()->text(), "SAVED");
    EXPECT_EQ(alert->title(), "Saved");

    alert->setDelegate(m_delegate);
    alert->show();
    EXPECT_EQ(alert->window(), windowPtr());
    finishAnimations();
    tap(*alert->buttons()[0]);
    // By the time the tap returns, the delegate has been asked and told, and the fade is running.
    // The third callback has to wait for the end of the animation.
    EXPECT_EQ(m_delegate->calls, (std::vector<std::string> { "should hide 0", "clicked 0 fading" }));
    finishAnimations();
    EXPECT_EQ(m_delegate->calls.back(), "dismissed 0 on screen") << "told just before it leaves";
    EXPECT_FALSE(alert->window());
    const auto posted = platform::Accessibility::postedNotifications();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back().notification, platform::AccessibilityNotification::ScreenChanged);
    // The closing notification names no element, as the box it could have pointed at is leaving.
    EXPECT_FALSE(posted.back().element.lock());
}

// Moving the cancel button shifts the others and renumbers all of them. From Cancel@0, First@1,
// Second@2, an index of 2 gives First@0, Second@1, Cancel@2.
TEST_F(RQAlertViewTest, CancelButtonMovesAndTakesItsNewIndex)
{
    auto alert = RQAlertView::create("Title", "Message", m_delegate, "Cancel", { "First", "Second" });
    alert->layoutIfNeeded();
    EXPECT_EQ(titles(*alert), (std::vector<std::string> { "Cancel@0", "First@1", "Second@2" }));

    alert->setCancelButtonIndex(2);
    EXPECT_EQ(titles(*alert), (std::vector<std::string> { "First@0", "Second@1", "Cancel@2" }));
    EXPECT_EQ(alert->cancelButtonIndex(), 2);

    // Outside the buttons: refused, nothing moves.
    for (int index : { -1, 3, 2147483647 }) {
        // With three buttons the valid indexes are 0 to 2, so the values tried lie just below,
        // just above and at the top of the int range. The earlier index must survive each of them.
        alert->setCancelButtonIndex(index);
        EXPECT_EQ(titles(*alert), (std::vector<std::string> { "First@0", "Second@1", "Cancel@2" })) << index;
        EXPECT_EQ(alert->cancelButtonIndex(), 2) << index;
    }

    alert->show();
    finishAnimations();
    // A tap after the move has to report the new index, not the one the button was created with.
    tap(*alert->buttons()[2]);
    EXPECT_EQ(m_delegate->calls, (std::vector<std::string> { "should hide 2", "clicked 2 fading" }));

    // Without a cancel button there is nothing to move; the index is only kept.
    auto plain = RQAlertView::create("Title", "Message", {}, std::nullopt, { "One", "Two" });
    plain->layoutIfNeeded();
    // -1 stands for no cancel button.
    EXPECT_EQ(plain->cancelButtonIndex(), -1);
    plain->setCancelButtonIndex(5);
    EXPECT_EQ(plain->cancelButtonIndex(), 5);
    EXPECT_EQ(titles(*plain), (std::vector<std::string> { "One@0", "Two@1" }));
}

// The container is 226 wide with 12 points at either side, which leaves 202 for the buttons and 5
// between neighbours. Two buttons get (202 - 5) / 2 = 98.5 each, the second at 12 + 98.5 + 5 =
// 115.5. Three get (202 - 10) / 3 = 64 each, at 12, 81 and 150.
TEST_F(RQAlertViewTest, ButtonsShareOneRow)
{
    struct Case {
        int count;
        std::vector<double> xs;
        double width;
    } cases[] {
        { 1, { 12 }, 202 },
        { 2, { 12, 115.5 }, 98.5 },
        { 3, { 12, 81, 150 }, 64 },
    };
    for (const auto& c : cases) {
        std::vector<std::string> others;
        // Starts at 1 because the cancel button already counts as the first of the row.
        for (int i = 1; i < c.count; ++i)
            others.push_back("Other " + std::to_string(i));
        auto alert = RQAlertView::create("Title", "Message", {}, "Cancel", others);
        alert->layoutIfNeeded();
        ASSERT_EQ(alert->containerView()->bounds().width(), 226);
        ASSERT_EQ(alert->buttons().size(), c.xs.size());
        for (std::size_t i = 0; i < c.xs.size(); ++i) {
            const Rect frame = alert->buttons()[i]->frame();
            EXPECT_EQ(frame.x(), c.xs[i]) << c.count << " buttons, #" << i;
            EXPECT_EQ(frame.width(), c.width) << c.count << " buttons, #" << i;
            EXPECT_EQ(frame.height(), 38);
            EXPECT_EQ(frame.y(), alert->contentView()->frame().maxY() + 14);
        }
        // The box ends 24 points below the buttons, plus its shadow margin.
        EXPECT_EQ(alert->shadowView()->bounds().height(), alert->buttons().back()->frame().maxY() + 36);
    }
}

// With a title, the label sits 20 points down and the message 5 points below it. Without one the
// label is hidden and has no height, and the message starts at 10, so the label's space is not
// left blank.
TEST_F(RQAlertViewTest, MessageStartsBelowTheTitleOrAtTheTop)
{
    auto titled = RQAlertView::create("Title", "Message", {}, "OK", {});
    titled->layoutIfNeeded();
    EXPECT_FALSE(titled->titleLabel()->isHidden());
    EXPECT_EQ(titled->titleLabel()->frame().y(), 20);
    EXPECT_EQ(titled->contentView()->frame().y(), titled->titleLabel()->frame().maxY() + 5);

    auto untitled = RQAlertView::create(std::nullopt, "Message", {}, "OK", {});
    untitled->layoutIfNeeded();
    EXPECT_TRUE(untitled->titleLabel()->isHidden());
    EXPECT_EQ(untitled->titleLabel()->frame().height(), 0);
    EXPECT_EQ(untitled->contentView()->frame().y(), 10);
    EXPECT_EQ(untitled->messageLabel()->frame().height(), untitled->contentView()->frame().height());
    EXPECT_GT(untitled->contentView()->frame().height(), 0);

    // A longer message grows the box around its centre.
    const double centerY = untitled->shadowView()->center().y;
    const double height = untitled->shadowView()->bounds().height();
    untitled->setMessage("A much longer message that wraps over several lines of the box, so that it grows.");
    // Lays out only what is marked as out of date, so setMessage() has to request a new layout or
    // the box would keep its old height.
    untitled->layoutIfNeeded();
    EXPECT_GT(untitled->shadowView()->bounds().height(), height);
    // Growing around the centre moves the top edge up as well as the bottom edge down. The half
    // point allowed here covers rounding of the frame.
    EXPECT_NEAR(untitled->shadowView()->center().y, centerY, 0.5);
}

// A refusal stops the closing but not the report: the click is still told, without " fading".
// Waiting out the animation time shows that no dismissal follows later.
TEST_F(RQAlertViewTest, DelegateCanKeepTheAlertOpen)
{
    m_delegate->hides = false;
    auto alert = RQAlertView::create("Title", "Message", m_delegate, "Cancel", { "Retry" });
    alert->show();
    finishAnimations();
    tap(*alert->buttons()[1]);
    finishAnimations();
    EXPECT_EQ(m_delegate->calls, (std::vector<std::string> { "should hide 1", "clicked 1" }));
    EXPECT_EQ(alert->window(), windowPtr());
    EXPECT_EQ(alert->alpha(), 1);
}

// Closing from code skips the question and the click and reports only the dismissal. Its index is
// 2147483647, the largest 32-bit int, which cannot be mistaken for a real button.
TEST_F(RQAlertViewTest, HideReportsNoButtonEvenDuringTheSpinner)
{
    auto alert = RQAlertView::create("Promo code", "Checking it", m_delegate, "Cancel", {});
    alert->setUserInfo(platform::Json { { "code", "SPRING" } });
    alert->show();
    finishAnimations();
    alert->showSpinner();
    finishAnimations();
    // The spinner replaces the box by crossfading: both views stay in the alert and only their
    // alphas swap.
    EXPECT_EQ(alert->containerView()->alpha(), 0);
    EXPECT_EQ(alert->spinnerContainerView()->alpha(), 1);

    tavo::test::expectLooksLike(*platform::Renderer::renderView(window()), TAVO_SOURCE_DIR "/tests/rider/UI/snapshots",
        "alert_view_spinner.png");

    alert->hide();
    finishAnimations();
    EXPECT_EQ(m_delegate->calls, std::vector<std::string> { "dismissed 2147483647 on screen" });
    // The caller's data stays readable after closing, so a delegate can still look it up once it
    // is told of the dismissal.
    EXPECT_EQ(alert->userInfo()["code"], "SPRING");
    EXPECT_FALSE(alert->window());
}

// The box moves up by 60 points when the keyboard is visible, except on the 320 x 568 screen,
// where it stays. With the keyboard hidden it stays too.
TEST_F(RQAlertViewTest, BoxRisesOverTheKeyboardExceptOnTallerSmallScreens)
{
    struct Case {
        platform::Size screen;
        bool keyboard;
        double lift;
    } cases[] {
        { platform::Screen::kSize320x480, false, 0 },
        { platform::Screen::kSize320x480, true, 60 },
        { platform::Screen::kSize320x568, true, 0 },
        { platform::Screen::kSize375x667, true, 60 },
    };
    for (const auto& c : cases) {
        // The size is set before the window and the alert are made, so both are measured for the
        // screen of this case.
        platform::Screen::main().setSize(c.screen);
        auto window = platform::Window::create();
        window->makeKeyAndVisible();
        bool visible = c.keyboard;
        // The seam decides what the alert believes about the keyboard, and no real keyboard is
        // opened. It has to be set before show(). The flag is captured by value because the lambda
        // outlives this pass of the loop.
        RQKeyboardVisibilityProviderSeam::shared().keyboardVisible = [visible] { return visible; };
        auto alert = RQAlertView::create("Title", "Message", {}, "OK", {});
        // The first position is 17.5 % of the screen height, rounded to half points: 568 x 0.175 =
        // 99.4 becomes 99.5, and 667 x 0.175 = 116.725 becomes 116.5.
        EXPECT_EQ(alert->shadowView()->frame().y(), std::round(c.screen.height * 0.175 * 2) / 2);
        alert->layoutIfNeeded();
        // Read after layout, because fitting the box to its text can move its top edge. The lift
        // is measured from there.
        const double restingY = alert->shadowView()->frame().y();
        alert->show();
        finishAnimations();
        EXPECT_EQ(alert->shadowView()->frame().y(), restingY - c.lift) << c.screen.height << " " << c.keyboard;
        // Taken out at once, without the exit animation, so that the next screen size starts
        // without this alert.
        alert->removeFromSuperview();
    }
}

// A pressed button changes from grey to near black. The highlight is taken off again before the
// picture is made, so the snapshot shows the buttons at rest.
TEST_F(RQAlertViewTest, LooksLikeADarkBoxOnAVignette)
{
    auto alert = RQAlertView::create("Leave the queue?", "Drivers near you will not see your request.", m_delegate,
        "Cancel", { "Leave", "Wait" });
    alert->show();
    finishAnimations();
    EXPECT_EQ(alert->buttons()[0]->backgroundColor(), RQColor::tavoGrey120());
    alert->buttons()[0]->setHighlighted(true);
    EXPECT_EQ(alert->buttons()[0]->backgroundColor(), RQColor::tavoBlack80());
    alert->buttons()[0]->setHighlighted(false);
    tavo::test::expectLooksLike(*platform::Renderer::renderView(window()), TAVO_SOURCE_DIR "/tests/rider/UI/snapshots",
        "alert_view_buttons.png");
}

// An alert has to stay usable when its pictures cannot be found: it shows, draws, takes the tap
// and closes. The folder is switched before the first alert is created, so no picture can have
// been loaded by then.
TEST_F(RQAlertViewTest, ShowsWithoutItsPictures)
{
    tavo::test::loseAllPictures(dataDir());
    auto alert = RQAlertView::create("No connection", "Try again in a moment.", m_delegate, "OK", {});
    alert->show();
    finishAnimations();
    EXPECT_TRUE(alert->window()) << "on screen";
    EXPECT_TRUE(platform::Renderer::renderView(window()));
    tap(*alert->buttons()[0]);
    finishAnimations();
    EXPECT_FALSE(alert->window()) << "and closed by its button";

    auto waiting = RQAlertView::create("Checking", std::nullopt, m_delegate, "Cancel", {});
    waiting->show();
    // Called while the entry animation is still running, so the two animations overlap here,
    // unlike in the spinner test above.
    waiting->showSpinner();
    finishAnimations();
    EXPECT_TRUE(platform::Renderer::renderView(window()));
    waiting->hide();
    finishAnimations();
    EXPECT_FALSE(waiting->window());
}

} // namespace
