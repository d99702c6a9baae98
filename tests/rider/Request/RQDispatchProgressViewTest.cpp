/*
 * Drives the dispatch progress view with synthetic touches and a hand-advanced clock, so delays,
 * fades and animations are checked at exact moments without real waiting. The fixture puts a view
 * in the test window and gives it a ProgressOwner as delegate. Touches on the cancel button
 * exercise the hole and the cancel callback; touches elsewhere exercise the dots and lines on the
 * grid. Tests that need a given size or fresh state take that view out of the window and make
 * another.
 */
#include "rider/Request/RQDispatchProgressView.h"

#include "rider/UI/RQButton.h"
#include "support/Snapshots.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/UITest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using rider::RQCancelHole;
using rider::RQDispatchProgressView;

// Counts the view's callbacks and answers a cancel by moving the view to the canceling state from
// inside the callback. Tests that hold a second time depend on that state change.
class ProgressOwner : public rider::RQDispatchProgressViewDelegate {
public:
    int cancels = 0;
    int notices = 0;
    std::optional<platform::TimePoint> noticeTime;

    void dispatchProgressViewDidCancel(RQDispatchProgressView& view) override
    {
        ++cancels;
        view.setState(RQDispatchProgressView::kStateCanceling);
    }
    void dispatchProgressViewDidNotifyUserOfCancel(RQDispatchProgressView&) override
    {
        ++notices;
        noticeTime = platform::Clock::current().now();
    }
};

class RQDispatchProgressViewTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        progress = makeView(window().bounds());
    }
    void TearDown() override
    {
        // The screen reader flag is set through a static call, not on the view, so it is cleared
        // here; left on, it would let a short tap cancel in a later test.
        platform::Accessibility::setScreenReaderRunning(false);
        UITest::TearDown();
    }

    std::shared_ptr<RQDispatchProgressView> makeView(const platform::Rect& frame)
    {
        auto view = RQDispatchProgressView::create(frame);
        view->setRequestingText("");
        view->setDelegate(owner);
        // A constant random number makes the place of a random pulse computable; the tap test
        // derives its expected dot from this 1000.
        view->setRandomSourceForTesting([] { return 1000u; });
        window().addSubview(view);
        return view;
    }
    platform::Point buttonCentre() const { return progress->cancelButton()->center(); }
    void hold(platform::Duration duration)
    {
        down(buttonCentre());
        clock().advance(duration);
        up(buttonCentre());
    }
    // The dots on the grid, oldest first.
    std::vector<std::shared_ptr<platform::View>> dots() const
    {
        std::vector<std::shared_ptr<platform::View>> found;
        for (const auto& v : progress->containerView()->subviews())
            if (std::dynamic_pointer_cast<platform::ImageView>(v))
                found.push_back(v);
        return found;
    }
    std::size_t dotCount() const { return dots().size(); }
    std::size_t lineCount() const
    {
        const auto& layers = progress->containerView()->layer()->sublayers();
        return static_cast<std::size_t>(std::count_if(layers.begin(), layers.end(),
            [](const auto& l) { return std::dynamic_pointer_cast<platform::ShapeLayer>(l) != nullptr; }));
    }
    // A finger down on a grid point that walks `steps` grid steps down, one new point each move,
    // and lifts a little off the last one.
    void stroke(int steps)
    {
        platform::Point at { 62, 14.5 };
        down(at);
        // The touch down gives the first point and each move one more, so n steps make n + 1
        // points joined by n segments; stroke(9) draws ten points and nine lines.
        for (int i = 0; i < steps; ++i) {
            clock().advance(10ms);
            at.y += RQDispatchProgressView::kGridSpacing;
            move(at);
        }
        up({ at.x + 4, at.y + 3 });
    }

    std::shared_ptr<ProgressOwner> owner = std::make_shared<ProgressOwner>();
    std::shared_ptr<RQDispatchProgressView> progress;
};

// Holds of 100 ms and 500 ms end too early and the hole closes again, each with its own animation,
// while 950 ms reaches the end and cancels once. That last case leaves its view canceling for the
// check after the loop, so the order of the cases matters.
TEST_F(RQDispatchProgressViewTest, CancelsOnlyWhenTheHoleHasCoveredTheView)
{
    struct Case {
        const char* name;
        platform::Duration hold;
        int cancels;
        const char* afterRelease;
    };
    const Case cases[] = {
        { "a quick tap", 100ms, 0, RQCancelHole::kBulgeKey },
        { "released during the growth", 500ms, 0, RQCancelHole::kShrinkKey },
        { "held to the end", 950ms, 1, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        owner->cancels = 0;
        progress->removeFromSuperview();
        progress = makeView(window().bounds());
        hold(c.hold);
        if (c.afterRelease) {
            EXPECT_TRUE(progress->holeLayer()->animationForKey(c.afterRelease));
        }
        clock().advance(3s);
        EXPECT_EQ(owner->cancels, c.cancels);
        if (c.afterRelease) {
            EXPECT_TRUE(progress->holeLayer()->path().isEmpty()) << "the hole closes for good";
        }
    }
    hold(2s);
    EXPECT_EQ(owner->cancels, 1) << "no hold cancels again while canceling";
}

// The 1.4 seconds run from the lift, not from the touch: at the check after the 1,390 ms step,
// 1,440 ms have passed since the touch and the label still shows. Twenty milliseconds later, 1,410
// ms after the lift, it is gone.
TEST_F(RQDispatchProgressViewTest, TheExplanationShowsAtTouchDownAndHidesOnePointFourSecondsAfterTheRelease)
{
    down(buttonCentre());
    EXPECT_EQ(progress->holdToCancelLabel()->alpha(), 1);
    clock().advance(50ms);
    up(buttonCentre());
    clock().advance(1390ms);
    EXPECT_EQ(progress->holdToCancelLabel()->alpha(), 1);
    clock().advance(20ms);
    EXPECT_EQ(progress->holdToCancelLabel()->alpha(), 0);
}

// Ten milliseconds are far too short for the hole to grow, so the cancel here comes from the lift
// itself. ProgressOwner has then moved the view to canceling, which is why the second tap adds
// nothing.
TEST_F(RQDispatchProgressViewTest, WithAScreenReaderAReleaseCancelsAtOnceAndOnlyOnce)
{
    platform::Accessibility::setScreenReaderRunning(true);
    hold(10ms);
    EXPECT_EQ(owner->cancels, 1);
    EXPECT_EQ(progress->darkCancelIndicator()->alpha(), 0);
    ASSERT_EQ(progress->state(), RQDispatchProgressView::kStateCanceling);
    hold(10ms);
    EXPECT_EQ(owner->cancels, 1) << "a second cancel would be sent while the first one is";
}

TEST_F(RQDispatchProgressViewTest, SnapsToTheNearestGridIntersectionInsideTheView)
{
    progress->removeFromSuperview();
    progress = makeView({ 0, 0, 320, 568 });
    struct Case {
        const char* name;
        platform::Point touch;
        platform::Point grid;
    };
    // The expected points fit intersections 24.5 apart counted from (13, 14.5). For x = 50 the
    // neighbours are 37.5 and 62, and 62 is nearer, 12 against 12.5. For x = 320 the nearest would
    // be 331.5, outside the view, so the result falls back to 307.
    const Case cases[] = {
        { "the top left corner", { 0, 0 }, { 13, 14.5 } },
        { "between intersections", { 50, 30 }, { 62, 39 } },
        { "the right edge, nearest beyond it", { 320, 100 }, { 307, 88 } },
        { "the bottom edge, nearest beyond it", { 100, 568 }, { 111, 553.5 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(progress->closestGridLocation(c.touch), c.grid);
    }
}

TEST_F(RQDispatchProgressViewTest, AStrokeErasesInSixtyMillisecondsAPointAtMostOnePointTwoSeconds)
{
    struct Case {
        int points;
        platform::Duration erase;
    };
    // The erase takes 60 ms times the number of points, capped at 1.2 s: 10 points give 600 ms, 20
    // reach the cap exactly, and 25 would give 1,500 ms but stay at 1,200.
    const Case cases[] = { { 10, 600ms }, { 20, 1200ms }, { 25, 1200ms } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        progress->removeFromSuperview();
        progress = makeView(window().bounds());
        stroke(c.points - 1);
        ASSERT_EQ(progress->activePaths().size(), 1u);
        // The end dot snaps after 0.4 s in 0.3 s, then the erasing begins 0.15 s later.
        clock().advance(700ms);
        EXPECT_EQ(lineCount(), static_cast<std::size_t>(c.points - 1)) << "every segment is drawn";
        EXPECT_TRUE(progress->activePaths().empty());
        // Stops 5 ms before the erase should end, and the next step goes 5 ms past it. For ten
        // points that is 745 ms and 755 ms after the snap, so an erase too quick or too slow fails
        // a check.
        clock().advance(150ms + c.erase - 5ms);
        EXPECT_GT(lineCount(), 0u);
        clock().advance(10ms);
        EXPECT_EQ(lineCount(), 0u) << "erased lines leave nothing behind";
        EXPECT_FALSE(progress->randomPulsesEnabled());
        clock().advance(1300ms);
        EXPECT_TRUE(progress->randomPulsesEnabled()) << "pulses come back once the end dot is gone";
        EXPECT_EQ(dotCount(), 0u);
    }
}

TEST_F(RQDispatchProgressViewTest, ATapPulsesOnceAndRandomPulsesResumeTwoAndAHalfSecondsLater)
{
    clock().advance(1s);
    ASSERT_EQ(dotCount(), 1u) << "the first random pulse, a second after the view came";
    clock().advance(5s);
    const auto before = dotCount();
    down({ 100, 100 });
    EXPECT_FALSE(progress->randomPulsesEnabled());
    up({ 100, 100 });
    EXPECT_TRUE(progress->activePaths().empty());
    // The two readings lie 2,490 ms and 2,510 ms after the lift, so the one dot gained between
    // them is the first random pulse after the pause.
    clock().advance(2490ms);
    const auto tapped = dotCount();
    clock().advance(20ms);
    EXPECT_EQ(dotCount(), tapped + 1);
    EXPECT_GE(before, 1u);
    // 1000 modulo the room left inside the margins, snapped to the grid.
    const auto expected = progress->closestGridLocation({ 40 + 1000 % (375 - 80), 40 + 1000 % (667 - 80) });
    // With 1000 as the random number, x is 40 + 1000 % 295 = 155 and y is 40 + 1000 % 587 = 453,
    // both before snapping.
    EXPECT_EQ(dots().back()->center(), expected);
}

// Margins of 40 on both sides need 80, and a view 60 wide leaves no room to take the random number
// modulo of, so the pulse goes to the middle, snapped to the grid.
TEST_F(RQDispatchProgressViewTest, AViewTooSmallForTheMarginsPulsesInItsMiddle)
{
    progress->removeFromSuperview();
    progress = makeView({ 0, 0, 60, 60 });
    clock().advance(1s);
    EXPECT_EQ(dotCount(), 1u);
    EXPECT_EQ(dots().back()->center(), progress->closestGridLocation({ 30, 30 }));
}

TEST_F(RQDispatchProgressViewTest, AMemoryWarningErasesEveryStrokeAtOnce)
{
    down({ 62, 14.5 }, 1);
    down({ 160, 14.5 }, 2);
    move({ 62, 39 }, 1);
    ASSERT_EQ(progress->activePaths().size(), 2u);
    platform::NotificationCenter::defaultCenter().post(platform::kApplicationDidReceiveMemoryWarningNotification, nullptr);
    EXPECT_TRUE(progress->activePaths().empty());
    // The fingers lift after their paths are gone, so a lift without a path must be accepted.
    up({ 62, 39 }, 1);
    up({ 160, 14.5 }, 2);
    clock().advance(5s);
    EXPECT_EQ(lineCount(), 0u) << "a line whose snap ended after the erase goes with its stroke";
}

TEST_F(RQDispatchProgressViewTest, TellsTheOwnerOfTheCanceledStateOneSecondAfterCancelingBegan)
{
    struct Case {
        const char* name;
        platform::Duration canceling;
        platform::Duration expectedDelay;
    };
    // The notice comes no sooner than one second after canceling began, so the delay is one second
    // less the time already spent, and not below zero: 200 ms leaves 800 ms, 1,500 ms leaves none.
    const Case cases[] = { { "right after", 0ms, 1s }, { "0.2 s after", 200ms, 800ms }, { "later", 1500ms, 0ms } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        owner->notices = 0;
        auto view = RQDispatchProgressView::create(window().bounds());
        view->setDelegate(owner);
        view->setState(RQDispatchProgressView::kStateCanceling);
        EXPECT_TRUE(view->containerView()->isHidden());
        EXPECT_EQ(view->blurredImageView()->layer()->mask(), nullptr);
        clock().advance(c.canceling);
        const auto canceledAt = clock().now();
        view->setState(RQDispatchProgressView::kStateCanceled);
        clock().advance(c.expectedDelay);
        // With no delay left the clock moves by nothing, so work already queued is run here before
        // the count is checked.
        runPending();
        EXPECT_EQ(owner->notices, 1);
        EXPECT_EQ(*owner->noticeTime - canceledAt, c.expectedDelay);
    }
}

TEST_F(RQDispatchProgressViewTest, BackToRequestingShowsTheHoldTextAloneInTheClosingHole)
{
    // Going to canceling and back must undo the change: the grid returns, the hole layer masks the
    // blurred image again and the two texts swap. The 700 ms waits let the fades settle first.
    progress->setState(RQDispatchProgressView::kStateCanceling);
    clock().advance(700ms);
    EXPECT_EQ(progress->inverseHoldToCancelLabel()->alpha(), 0);
    EXPECT_EQ(progress->cancelingLabel()->alpha(), 1);
    progress->setState(RQDispatchProgressView::kStateRequesting);
    clock().advance(700ms);
    EXPECT_FALSE(progress->containerView()->isHidden());
    EXPECT_EQ(progress->blurredImageView()->layer()->mask(), progress->holeLayer());
    EXPECT_EQ(progress->inverseHoldToCancelLabel()->alpha(), 1);
    EXPECT_EQ(progress->cancelingLabel()->alpha(), 0);
}

TEST_F(RQDispatchProgressViewTest, ShowsTheRequestingTextOrItsOwn)
{
    EXPECT_EQ(progress->dispatchingLabel()->text(), "REQUESTING");
    progress->setRequestingText("Finding your ride");
    EXPECT_EQ(progress->dispatchingLabel()->text(), "Finding your ride");
    EXPECT_EQ(progress->holdToCancelLabel()->text(), "TAP AND HOLD TO CANCEL");
    EXPECT_EQ(progress->cancelingLabel()->text(), "CANCELING REQUEST…");
}

// At rest and mid-hold, over the whole screen of each phone size: "NAME_375.png", "NAME_320.png".
TEST_F(RQDispatchProgressViewTest, LooksLikeItsSnapshots)
{
    struct Case {
        const char* name;
        std::optional<platform::Duration> held;
    };
    const Case cases[] = {
        { "dispatch_progress_rest", std::nullopt },
        { "dispatch_progress_mid_hold", 150ms + 350ms },
    };
    for (const auto size : { platform::Screen::kSize375x667, platform::Screen::kSize320x568 }) {
        const platform::Rect screen { { 0, 0 }, size };
        for (const auto& c : cases) {
            const auto name = std::string(c.name) + "_" + std::to_string(static_cast<int>(size.width)) + ".png";
            SCOPED_TRACE(name);
            progress->removeFromSuperview();
            // The screen behind: map-coloured ground with streets.
            auto behind = platform::View::create(screen);
            behind->setBackgroundColor(platform::Color::rgb(0.91, 0.90, 0.87));
            for (int i = 1; i < 6; ++i) {
                auto street = platform::View::create({ 0, i * size.height / 6, size.width, 10 });
                street->setBackgroundColor(platform::Color::white());
                behind->addSubview(street);
            }
            progress = makeView(screen);
            progress->setBlurView(*behind);
            clock().advance(1500ms); // The first random pulse is under way.
            if (c.held) {
                down(buttonCentre());
                clock().advance(*c.held);
            }
            // Rendered with the finger still down; lifting first would start closing the hole.
            expectLooksLike(*platform::Renderer::renderView(*progress), snapshotsBeside(__FILE__), name);
            if (c.held)
                up(buttonCentre());
        }
    }
}

} // namespace
} // namespace tavo::test
