/*
 * Drives a request overlay with simulated touches and a hand-moved clock, and checks what it shows
 * and what it tells its delegate. A touch on the cancel button opens a hole in a mask over a grid
 * image; a hold long enough for the hole to cover the screen reports a cancel, and an earlier
 * release closes it again. The delegate then moves the overlay to canceling, which blocks a
 * further cancel, and the canceled state brings a delayed notice. Time moves only through
 * clock().advance, so the checks can sit a millisecond to either side of a deadline. Further tests
 * cover hit testing, the progress sweep, the tutorial and snapshots.
 */
#include "rider/Request/RQDispatchOverlayView.h"

#include "rider/Models/RQApplicationHooks.h"
#include "rider/UI/RQButton.h"
#include "support/Snapshots.h"
#include "MapGround.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/UITest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace tavo::test {
namespace {

using rider::RQDispatchOverlayView;

// Plays the request screen: a completed hold moves the overlay to canceling, as the screen does
// before it sends the cancel.
class OverlayOwner : public rider::RQDispatchOverlayViewDelegate {
public:
    int cancels = 0;
    int notices = 0;
    // Empty until the first notice; a later notice overwrites it.
    std::optional<platform::TimePoint> noticeTime;
    // When false, the overlay stays in requesting after a report, so a missing second report is
    // the overlay's own doing.
    bool setsCanceling = true;

    void dispatchOverlayViewDidCancel(RQDispatchOverlayView& overlay) override
    {
        ++cancels;
        // The state changes inside the callback, so the overlay is already canceling when the
        // touch or clock step that caused the report returns.
        if (setsCanceling)
            overlay.setState(RQDispatchOverlayView::kStateCanceling);
    }
    void dispatchOverlayViewDidNotifyUserOfCancel(RQDispatchOverlayView&) override
    {
        ++notices;
        noticeTime = platform::Clock::current().now();
    }
};

class RQDispatchOverlayViewTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        map = platform::View::create(window().bounds());
        // The map goes in before the overlay and so lies beneath it; a touch reaches it when the
        // overlay and its subviews decline the point.
        window().addSubview(map);
        overlay = RQDispatchOverlayView::create(window().bounds());
        overlay->setDelegate(owner);
        window().addSubview(overlay);
    }
    void TearDown() override
    {
        // The flag is static and outlives the fixture. Left on, it would make a short release
        // cancel in the tests that follow.
        platform::Accessibility::setScreenReaderRunning(false);
        UITest::TearDown();
    }

    // The centre is in the coordinates of the button's superview. Using it as a window point
    // relies on the overlay filling the window from its origin.
    platform::Point buttonCentre() const { return overlay->cancelButton()->center(); }
    void press() { down(buttonCentre()); }
    void release() { up(buttonCentre()); }
    void hold(platform::Duration duration)
    {
        press();
        // The clock moves while the finger is down, so whatever falls due during the hold happens
        // before the release.
        clock().advance(duration);
        release();
    }
    // The radius of the hole as it shows now (0 when there is no hole).
    double shownHoleRadius() const
    {
        // The presentation value is the path part way through an animation; the layer's own path
        // would already be the final one.
        auto value = overlay->holeMaskLayer()->presentationValueForKey("path");
        // A missing value, or one that holds something other than a path, ends as a null pointer
        // and counts as no hole.
        const auto* path = value ? std::get_if<platform::Path>(&*value) : nullptr;
        if (!path || path->isEmpty())
            return 0;
        // The hole is a circle, so its bounding box is one diameter wide: a width of 100 gives a
        // radius of 50.
        return path->bounds().width() / 2;
    }
    double coveringRadius() const
    {
        const auto c = buttonCentre();
        // A circle reaching the farthest corner covers the whole screen. A centre at (180, 600),
        // for example, would need a radius of about 626.4.
        return std::hypot(c.x, c.y); // The top left corner is the farthest from a bottom centre.
    }

    std::shared_ptr<platform::View> map;
    std::shared_ptr<RQDispatchOverlayView> overlay;
    std::shared_ptr<OverlayOwner> owner = std::make_shared<OverlayOwner>();
};

TEST_F(RQDispatchOverlayViewTest, ReportsTheCancelOnlyOnceTheGridHasCoveredTheScreen)
{
    struct Case {
        const char* name;
        platform::Duration hold;
        int cancels;
        // After the release: whether the grid shrinks back or the disc bulges.
        const char* afterRelease;
    };
    // The rows bracket two limits. Between 100 and 500 ms a release changes from a bulge to a
    // shrink, and between 940 and 950 ms the hold becomes a cancel. A null afterRelease skips the
    // animation and closing checks.
    const Case cases[] = {
        { "a quick tap", 100ms, 0, rider::RQCancelHole::kBulgeKey },
        { "released while the grid grows", 500ms, 0, rider::RQCancelHole::kShrinkKey },
        { "released just before the grid covers the screen", 940ms, 0, rider::RQCancelHole::kShrinkKey },
        { "held until the grid covers the screen", 950ms, 1, nullptr },
        { "held well beyond", 3s, 1, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The owner leaves the state alone here, so the count of one after three seconds of
        // holding does not depend on a move to canceling.
        owner->setsCanceling = false;
        // One owner serves every row, so its count starts again at zero.
        owner->cancels = 0;
        overlay = RQDispatchOverlayView::create(window().bounds());
        overlay->setDelegate(owner);
        window().addSubview(overlay);

        hold(c.hold);
        EXPECT_EQ(owner->cancels, c.cancels);
        if (c.afterRelease) {
            EXPECT_TRUE(overlay->holeMaskLayer()->animationForKey(c.afterRelease));
        }
        // Five seconds outlast the shrink, the pulse and the reset of the hint, so a late report
        // would show up in the next check.
        clock().advance(5s);
        EXPECT_EQ(owner->cancels, c.cancels) << "nothing more is reported later";
        if (c.afterRelease) {
            EXPECT_EQ(shownHoleRadius(), 0) << "the grid is gone once the hole has closed";
            EXPECT_TRUE(overlay->cancelGridImageView()->isHidden()) << "and costs no drawing";
        }
        overlay->removeFromSuperview();
    }
}

TEST_F(RQDispatchOverlayViewTest, AReleaseDuringTheGrowthShrinksTheGridBackFromWhereItWasInAQuarterSecond)
{
    EXPECT_TRUE(overlay->cancelGridImageView()->isHidden()) << "no hole: nothing of the grid to draw";
    press();
    EXPECT_DOUBLE_EQ(shownHoleRadius(), rider::RQCancelHole::kDiameter / 2) << "a small disc at touch down";
    EXPECT_FALSE(overlay->cancelGridImageView()->isHidden());
    // 550 ms lies between the 500 and 940 ms at which the table above still finds the grid
    // growing.
    clock().advance(150ms + 400ms);
    // Read before the release with the clock at rest, so the radius just after the release can be
    // compared with it directly.
    const double grown = shownHoleRadius();
    EXPECT_GT(grown, 100);
    EXPECT_LT(grown, coveringRadius());
    release();
    EXPECT_NEAR(shownHoleRadius(), grown, 0.5) << "the shrink starts from what was on screen";
    // The two steps bracket the quarter second: the hole is still open at 240 ms and closed at 260
    // ms.
    clock().advance(240ms);
    EXPECT_GT(shownHoleRadius(), 0);
    clock().advance(20ms);
    EXPECT_EQ(shownHoleRadius(), 0);
    EXPECT_EQ(owner->cancels, 0);
}

TEST_F(RQDispatchOverlayViewTest, AQuickTapPulsesTheDiscAndShowsTheHintUntilTwoSecondsAfterTheLastTap)
{
    // The resting place is taken before the touch, because the tap moves the fog up, towards
    // smaller y, and the last checks expect it back here.
    const double fogRestY = overlay->fogOfWarGradientView()->frame().minY();
    hold(50ms);
    EXPECT_EQ(overlay->holdToCancelHintLabel()->alpha(), 1);
    EXPECT_DOUBLE_EQ(overlay->fogOfWarGradientView()->frame().minY(), fogRestY - RQDispatchOverlayView::kFogRise);
    // The pulse starts from the resting disc, so the radius is sampled part way through, when it
    // must be larger than half the diameter.
    clock().advance(100ms);
    EXPECT_GT(shownHoleRadius(), rider::RQCancelHole::kDiameter / 2) << "the disc swells";

    clock().advance(1s);
    press();
    EXPECT_FALSE(overlay->holeMaskLayer()->animationForKey(rider::RQCancelHole::kBulgeKey))
        << "a second touch removes the running pulse";
    clock().advance(50ms);
    release();
    EXPECT_TRUE(overlay->holeMaskLayer()->animationForKey(rider::RQCancelHole::kBulgeKey));

    // The first release was 1150 ms ago, so after this step it is 3050 ms back and its two-second
    // reset would have hidden the hint. The second release is then 1900 ms back; the next 200 ms
    // bring it to 2100 and past its own reset.
    clock().advance(1900ms);
    EXPECT_EQ(overlay->holdToCancelHintLabel()->alpha(), 1) << "the first tap's reset was cancelled";
    clock().advance(200ms);
    EXPECT_EQ(overlay->holdToCancelHintLabel()->alpha(), 0);
    EXPECT_DOUBLE_EQ(overlay->fogOfWarGradientView()->frame().minY(), fogRestY);
    EXPECT_EQ(owner->cancels, 0);
}

TEST_F(RQDispatchOverlayViewTest, AHoldWhileACancelIsBeingSentReportsNoSecondCancel)
{
    // One second is beyond the 950 ms needed, and the owner answers the report by moving the
    // overlay to canceling.
    hold(1s);
    ASSERT_EQ(owner->cancels, 1);
    ASSERT_EQ(overlay->state(), RQDispatchOverlayView::kStateCanceling);
    hold(2s);
    EXPECT_EQ(owner->cancels, 1);
    // The second touch must not start the growth at all, rather than merely have its report
    // dropped.
    EXPECT_FALSE(overlay->holeMaskLayer()->animationForKey(rider::RQCancelHole::kGrowKey));
}

TEST_F(RQDispatchOverlayViewTest, WithAScreenReaderAReleaseCancelsAtOnceButOnlyWhileRequesting)
{
    platform::Accessibility::setScreenReaderRunning(true);
    struct Case {
        const char* name;
        int state;
        int cancels;
    };
    const Case cases[] = {
        { "requesting", RQDispatchOverlayView::kStateRequesting, 1 },
        { "canceling: a cancel is already being sent", RQDispatchOverlayView::kStateCanceling, 0 },
        { "canceled", RQDispatchOverlayView::kStateCanceled, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        owner->cancels = 0;
        overlay = RQDispatchOverlayView::create(window().bounds());
        overlay->setDelegate(owner);
        window().addSubview(overlay);
        // The canceled row passes through canceling first, so it reaches its state in the usual
        // order.
        if (c.state == RQDispatchOverlayView::kStateCanceled)
            overlay->setState(RQDispatchOverlayView::kStateCanceling);
        overlay->setState(c.state);

        // Ten milliseconds are far short of the 950 ms of an ordinary hold, so a cancel counted
        // here comes from the release itself.
        hold(10ms);
        EXPECT_EQ(owner->cancels, c.cancels);
        overlay->removeFromSuperview();
    }
}

TEST_F(RQDispatchOverlayViewTest, WithAScreenReaderTheSecondReleaseSendsNoSecondCancel)
{
    platform::Accessibility::setScreenReaderRunning(true);
    hold(10ms);
    EXPECT_EQ(owner->cancels, 1);
    // The clock has not moved since the release, so the hole must have jumped to full size without
    // a growth animation.
    EXPECT_DOUBLE_EQ(shownHoleRadius(), coveringRadius()) << "the grid covers the screen at once";
    // The owner moved the overlay to canceling on the first report, and that state turns this
    // release away.
    hold(10ms);
    EXPECT_EQ(owner->cancels, 1);
}

TEST_F(RQDispatchOverlayViewTest, TellsTheOwnerOfTheCanceledStateNoSoonerThanOneSecondAfterCancelingBegan)
{
    struct Case {
        const char* name;
        std::optional<platform::Duration> canceling; // Time in canceling before canceled; none: straight to canceled.
        platform::Duration expectedDelay;
    };
    // The expected delay is what remains of one second since canceling began, and not less than
    // zero: 1000 - 200 = 800 ms, while 1500 ms leaves nothing. With no canceling before it there
    // is no start to measure from, so the delay is zero.
    const Case cases[] = {
        { "canceled 0.2 s after canceling", 200ms, 800ms },
        { "canceled 1.5 s after canceling", 1500ms, 0ms },
        { "canceled exactly a second after", 1s, 0ms },
        { "canceled without canceling first", std::nullopt, 0ms },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        owner->notices = 0;
        overlay = RQDispatchOverlayView::create(window().bounds());
        overlay->setDelegate(owner);
        if (c.canceling) {
            overlay->setState(RQDispatchOverlayView::kStateCanceling);
            clock().advance(*c.canceling);
        }
        // Taken before setState, so the delay is measured from the change to canceled and not from
        // the start of canceling.
        const auto canceledAt = clock().now();
        overlay->setState(RQDispatchOverlayView::kStateCanceled);
        EXPECT_EQ(owner->notices, 0) << "the notice comes on the main queue, not inside setState";
        if (c.expectedDelay > 0ms) {
            // Stops one millisecond early: with 800 ms expected there must be no notice at 799,
            // and the step below then reaches 800.
            clock().advance(c.expectedDelay - 1ms);
            EXPECT_EQ(owner->notices, 0);
        }
        clock().advance(c.expectedDelay > 0ms ? 1ms : 0ms);
        // Drains the main queue, where the notice waits even when its delay is zero.
        runPending();
        EXPECT_EQ(owner->notices, 1);
        // An exact comparison works because the clock stands still between the steps.
        EXPECT_EQ(*owner->noticeTime - canceledAt, c.expectedDelay);
    }
}

TEST_F(RQDispatchOverlayViewTest, StateChangesSwapTheHoldAndCancelingTextsExceptFromCancelingToCanceled)
{
    using O = RQDispatchOverlayView;
    EXPECT_EQ(overlay->holdToCancelLabel()->alpha(), 1);
    EXPECT_EQ(overlay->cancelingLabel()->alpha(), 0);

    struct Step {
        int state;
        bool labelsAnimate;
        double holdAlpha;
        double cancelingAlpha;
        bool gridMasked;
    };
    // The steps run in order on one overlay, each starting from the state the last one left. The
    // mask is absent while canceling or canceled, so the whole grid shows, and it returns with
    // requesting.
    const Step steps[] = {
        { O::kStateCanceling, true, 0, 1, false },
        { O::kStateRequesting, true, 1, 0, true },
        { O::kStateCanceling, true, 0, 1, false },
        { O::kStateCanceled, false, 0, 1, false },
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.state);
        overlay->setState(s.state);
        // Asked before the clock moves, so a change just started is seen running. The last step
        // expects none, since both states share the same labels.
        EXPECT_EQ(overlay->holdToCancelLabel()->layer()->hasAnimations(), s.labelsAnimate);
        // Lets the fade finish, so the alphas are final and no animation is left over to be taken
        // for one of the next step's.
        clock().advance(700ms);
        EXPECT_EQ(overlay->holdToCancelLabel()->alpha(), s.holdAlpha);
        EXPECT_EQ(overlay->cancelingLabel()->alpha(), s.cancelingAlpha);
        EXPECT_EQ(overlay->cancelGridImageView()->layer()->mask() != nullptr, s.gridMasked);
    }
}

TEST_F(RQDispatchOverlayViewTest, BackToRequestingTheGridClosesFromTheWholeScreenIntoTheButton)
{
    overlay->setState(RQDispatchOverlayView::kStateCanceling);
    EXPECT_EQ(overlay->cancelingBeginTime(), clock().now());
    overlay->setState(RQDispatchOverlayView::kStateRequesting);
    // Read at the moment of the change: the mask is back and its hole still as large as the
    // screen, so the grid does not jump.
    EXPECT_NEAR(shownHoleRadius(), coveringRadius(), 0.01);
    // Just past the quarter second that a shrink takes.
    clock().advance(260ms);
    EXPECT_EQ(shownHoleRadius(), 0);
}

TEST_F(RQDispatchOverlayViewTest, EnteringCancelingMovesTheScreenReaderToTheCancelingText)
{
    // The list is shared, so earlier postings are dropped to leave those of the state change.
    platform::Accessibility::clearPostedNotifications();
    overlay->setState(RQDispatchOverlayView::kStateCanceling);
    const auto posted = platform::Accessibility::postedNotifications();
    // An assertion that stops the test, because the lines below read the first entry.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].notification, platform::AccessibilityNotification::LayoutChanged);
    EXPECT_EQ(posted[0].element.lock(), overlay->cancelingLabel());
}

TEST_F(RQDispatchOverlayViewTest, TouchesOutsideItsControlsReachTheMapBehind)
{
    overlay->setState(RQDispatchOverlayView::kStateCanceling); // The grid shows whole.
    const double w = window().bounds().width();
    const double h = window().bounds().height();
    struct Case {
        const char* name;
        platform::Point point;
        std::shared_ptr<platform::View> expected;
    };
    // Expecting the map means that the overlay and its visible grid, fog and label all declined
    // the point. The button, title bar and progress strip keep theirs.
    const Case cases[] = {
        { "an empty middle part", { w / 2, h / 2 }, map },
        { "the fog beside the button", { 20, h - 40 }, map },
        { "the hold label", { w / 2, h - 104 }, map },
        { "the cancel button", buttonCentre(), overlay->cancelButton() },
        { "the title bar", { 20, 30 }, overlay->navBackgroundView() },
        { "the progress strip", { 20, RQDispatchOverlayView::kBarHeight + 2 }, overlay->progressContainerView() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto hit = window().hitTest(c.point, nullptr);
        EXPECT_EQ(hit, c.expected);
    }
}

TEST_F(RQDispatchOverlayViewTest, ShowsItsTextsInCapitalsAndKeepsTheButtonRowClearOfTheMap)
{
    EXPECT_EQ(overlay->navTitleLabel()->text(), "REQUESTING");
    EXPECT_EQ(overlay->holdToCancelLabel()->text(), "TAP AND HOLD TO CANCEL");
    EXPECT_EQ(overlay->holdToCancelHintLabel()->text(), "TAP AND HOLD TO CANCEL");
    EXPECT_EQ(overlay->cancelingLabel()->text(), "CANCELING REQUEST…");
    EXPECT_EQ(overlay->bottomControlsHeight(), 82);
    EXPECT_EQ(platform::Accessibility::findByIdentifier(window(), "dispatch.cancel"), overlay->cancelButton());
}

TEST_F(RQDispatchOverlayViewTest, TheProgressSweepRepeatsEveryOnePointEightSecondsUntilHidden)
{
    auto sweeping = [&] { return overlay->progressView()->layer()->hasAnimations(); };
    overlay->setHidden(true);
    // A start while hidden is dropped and not remembered, so the test calls startAnimating again
    // after showing the overlay.
    overlay->startAnimating();
    EXPECT_FALSE(sweeping()) << "a hidden overlay does not start";
    overlay->setHidden(false);

    overlay->startAnimating();
    EXPECT_TRUE(sweeping());
    EXPECT_DOUBLE_EQ(overlay->progressView()->frame().width(), window().bounds().width());
    clock().advance(1800ms);
    // The next sweep is started from pending work after the first ends, so the queue is run before
    // the clock moves on.
    runPending();
    clock().advance(200ms);
    EXPECT_TRUE(sweeping()) << "the second sweep runs";

    // Hiding comes at 2000 ms, 200 ms into the second sweep, which ends at 3600. The check falls
    // at 4000, when a third sweep would be 400 ms along.
    overlay->setHidden(true);
    clock().advance(1800ms);
    runPending();
    clock().advance(200ms);
    EXPECT_FALSE(sweeping()) << "the running sweep ends and no other starts";
}

TEST_F(RQDispatchOverlayViewTest, PlaysTheTutorialWhenShownAndOnTheFirstStartOnly)
{
    rider::RQInstallRiderApplicationHooks();
    int plays = 0;
    auto tutorial = platform::View::create();
    overlay->showTutorialView(tutorial, [&] { ++plays; });
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(overlay->tutorialOverlay(), tutorial);
    EXPECT_EQ(tutorial->frame().minY(), RQDispatchOverlayView::kBarHeight + RQDispatchOverlayView::kProgressHeight);
    EXPECT_EQ(tutorial->frame().maxY(), window().bounds().height());
    const auto& subviews = overlay->subviews();
    // Finds a view's index among the subviews by address; a view that is not there gives the
    // number of subviews, which fails the comparison below.
    const auto at = [&](const platform::View& v) { return std::find_if(subviews.begin(), subviews.end(), [&](auto& s) { return s.get() == &v; }) - subviews.begin(); };
    EXPECT_EQ(at(*tutorial) + 1, at(*overlay->cancelGridImageView())) << "just below the grid";

    // Showing the tutorial played it once and the first start plays it again, giving two. The
    // second start adds nothing.
    overlay->startAnimating();
    overlay->startAnimating();
    EXPECT_EQ(plays, 2);
    EXPECT_TRUE(overlay->tutorialAnimationFired());
}

TEST_F(RQDispatchOverlayViewTest, LooksLikeItsSnapshotsAtRestAndMidHold)
{
    struct Case {
        const char* name;
        platform::Size size;
        std::optional<platform::Duration> held;
    };
    const Case cases[] = {
        { "dispatch_overlay_rest_375.png", { 375, 667 }, std::nullopt },
        { "dispatch_overlay_rest_320.png", { 320, 568 }, std::nullopt },
        { "dispatch_overlay_mid_hold_375.png", { 375, 667 }, 150ms + 350ms },
        { "dispatch_overlay_mid_hold_320.png", { 320, 568 }, 150ms + 350ms },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto ground = mapGround(c.size);
        auto shown = RQDispatchOverlayView::create(ground->bounds());
        ground->addSubview(shown);
        window().addSubview(ground);
        // The sweep starts for each row at a fixed clock step before rendering, so the bar stands
        // at the same place on every run.
        shown->startAnimating();
        clock().advance(450ms); // The blue bar is halfway out.
        if (c.held) {
            down(shown->cancelButton()->center());
            // 500 ms in total, which leaves the grid part way through its growth and well short of
            // a cancel.
            clock().advance(*c.held);
        }
        expectLooksLike(*platform::Renderer::renderView(*ground), snapshotsBeside(__FILE__), c.name);
        // The release follows the rendering, since it would start the shrink, and it leaves no
        // touch down for the next row.
        if (c.held)
            up(shown->cancelButton()->center());
        ground->removeFromSuperview();
    }
}

} // namespace
} // namespace tavo::test
