/*
 * Drives a scroll view with simulated touches and a test clock, and checks its offset and the
 * order of its delegate calls. The fixture's recorder stores what the delegate hears, while tests
 * move the finger with down, move, up or drag and then let settle run the clock until deceleration
 * ends. Motion happens when the clock advances, so a test must advance it before it looks at a
 * moving offset. Tables of cases share one scroll view in places and reset its state on each
 * round.
 */
#include "UITest.h"

#include "platform/ui/Button.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ScrollView.h"

#include <cmath>

using namespace platform;

namespace tavo::test {

namespace {

// Records what the delegate hears, scrolls counted apart.
class ScrollRecorder : public ScrollViewDelegate {
public:
    std::vector<std::string> events;
    int scrolls { 0 };
    Point velocity;
    Point proposedTarget;
    // When set, this replaces the resting point that the scroll view proposes at the end of a
    // drag.
    std::optional<Point> replaceTarget;
    bool willDecelerate { false };

    void scrollViewDidScroll(ScrollView&) override { ++scrolls; }
    void scrollViewWillBeginDragging(ScrollView&) override { events.push_back("willBeginDragging"); }
    void scrollViewWillEndDragging(ScrollView&, Point v, Point& target) override
    {
        events.push_back("willEndDragging");
        velocity = v;
        // Saved before the overwrite below, so proposedTarget keeps the scroll view's own proposal
        // even when replaceTarget is set. The new value goes back through the reference.
        proposedTarget = target;
        if (replaceTarget)
            target = *replaceTarget;
    }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override
    {
        events.push_back("didEndDragging");
        willDecelerate = decelerate;
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { events.push_back("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ScrollView& s) override
    {
        events.push_back("didEndDecelerating");
        // Checked inside the callback: the state must already be cleared when the delegate is
        // told.
        EXPECT_FALSE(s.isDecelerating());
    }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override
    {
        events.push_back("didEndScrollingAnimation");
    }
    int count(const std::string& name) const { return int(std::count(events.begin(), events.end(), name)); }
};

// Remembers the touches that reach it.
class ScrollTouchLog : public View {
public:
    using View::View;
    std::vector<std::string> events;
    void touchesBegan(const TouchSet&, const Event&) override { events.push_back("began"); }
    void touchesEnded(const TouchSet&, const Event&) override { events.push_back("ended"); }
    void touchesCancelled(const TouchSet&, const Event&) override { events.push_back("cancelled"); }
};

// Lets a drag take the touch away from any content view, controls included.
class ButtonScroller : public ScrollView {
public:
    using ScrollView::ScrollView;
    bool touchesShouldCancelInContentView(View&) override { return true; }
};

} // namespace

class ScrollViewTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        m_scroll = addView<ScrollView>({ 0, 0, 300, 400 });
        // The view is 300 by 400, so this content scrolls vertically from 0 to 2000 - 400 = 1600
        // and not at all horizontally.
        m_scroll->setContentSize({ 300, 2000 });
        m_scroll->setDelegate(m_recorder);
    }

    ScrollView& scroll() { return *m_scroll; }
    ScrollRecorder& recorder() { return *m_recorder; }

    // Runs the clock until the motion is over (or ten seconds).
    void settle()
    {
        // The limit on rounds keeps a motion that never ends from hanging the test. It waits for
        // deceleration, not for animated offsets.
        for (int i = 0; i < 1000 && (scroll().isDecelerating()); ++i)
            clock().advance(10ms);
    }

private:
    std::shared_ptr<ScrollView> m_scroll;
    // The fixture holds the recorder for the whole test, and it exists before SetUp hands it to
    // the scroll view.
    std::shared_ptr<ScrollRecorder> m_recorder { std::make_shared<ScrollRecorder>() };
};

TEST_F(ScrollViewTest, ContentOffsetIsTheBoundsOriginAndMovesSubviews)
{
    auto content = View::create({ 0, 150, 300, 40 });
    scroll().addSubview(content);
    scroll().setContentOffset({ 0, 100 });

    EXPECT_EQ(scroll().bounds().origin, (Point { 0, 100 }));
    // Content at y 150 under an offset of 100 shows at 150 - 100 = 50 in the window. The touch
    // point at y 60 below is y 160 in the content, inside the view's 150 to 190.
    EXPECT_EQ(content->convertPoint({ 0, 0 }, nullptr), (Point { 0, 50 }));
    EXPECT_EQ(window().hitTest({ 10, 60 }, nullptr), content);
    EXPECT_EQ(recorder().scrolls, 1);

    scroll().setContentOffset({ 0, 100 });
    EXPECT_EQ(recorder().scrolls, 1) << "no change, no scroll";
}

TEST_F(ScrollViewTest, OffsetRangeFollowsContentSizeAndInsets)
{
    struct Case {
        Size content;
        EdgeInsets inset;
        Point low;
        Point high;
    };
    // The low end is minus the top and left insets. The high end is content plus bottom or right
    // inset minus the view size, but no less than the low end. In the second case that is 2000 +
    // 50 - 400 = 1650. In the last, 100 - 300 = -200 is raised to -20, so the range is a single
    // point.
    const Case cases[] = {
        { { 300, 2000 }, {}, { 0, 0 }, { 0, 1600 } },
        { { 300, 2000 }, { 64, 0, 50, 0 }, { 0, -64 }, { 0, 1650 } },
        { { 900, 100 }, {}, { 0, 0 }, { 600, 0 } },
        { { 100, 100 }, { 10, 20, 0, 0 }, { -20, -10 }, { -20, -10 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.content << " " << c.inset);
        scroll().setContentSize(c.content);
        scroll().setContentInset(c.inset);
        EXPECT_EQ(scroll().minimumContentOffset(), c.low);
        EXPECT_EQ(scroll().maximumContentOffset(), c.high);
    }
}

TEST_F(ScrollViewTest, AnimatedOffsetMovesOnTheClockAndReportsTheEnd)
{
    scroll().setContentOffset({ 0, 600 }, Animated::Yes);
    // Starting the animation moves nothing by itself; the offset changes with the clock.
    EXPECT_EQ(scroll().contentOffset(), (Point { 0, 0 }));

    clock().advance(150ms);
    double halfway = scroll().contentOffset().y;
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 600);
    EXPECT_EQ(recorder().count("didEndScrollingAnimation"), 0);

    // By now 350 ms have passed in all, which must be enough for the animation to finish.
    clock().advance(200ms);
    EXPECT_EQ(scroll().contentOffset(), (Point { 0, 600 }));
    EXPECT_EQ(recorder().count("didEndScrollingAnimation"), 1);
    // The delegate hears of the steps on the way, not just of the arrival.
    EXPECT_GT(recorder().scrolls, 5);

    clock().advance(1s);
    EXPECT_EQ(recorder().count("didEndScrollingAnimation"), 1);
}

TEST_F(ScrollViewTest, AnimatedOffsetWithAnimationsOffArrivesAtOnce)
{
    // This switch is static and outlives the test, so it is turned on again right after the call
    // it is meant for.
    Animation::setAnimationsEnabled(false);
    scroll().setContentOffset({ 0, 600 }, Animated::Yes);
    Animation::setAnimationsEnabled(true);

    EXPECT_EQ(scroll().contentOffset(), (Point { 0, 600 }));
    // The end is reported even though nothing was animated, so a caller waiting for it is not left
    // hanging.
    EXPECT_EQ(recorder().count("didEndScrollingAnimation"), 1);
}

TEST_F(ScrollViewTest, SlowDragFollowsTheFingerAndStopsWithoutDeceleration)
{
    // 15 moves of 8 points: the pan begins after its hysteresis, then the content follows exactly.
    down({ 150, 300 });
    Point at { 150, 300 };
    for (int i = 0; i < 15; ++i) {
        clock().advance(10ms);
        at.y -= 8;
        move(at);
        if (i == 1) {
            EXPECT_TRUE(scroll().isDragging());
        }
    }
    EXPECT_TRUE(scroll().isTracking());
    double dragged = scroll().contentOffset().y;
    // The moves cover 15 * 8 = 120 points. The first two, 16 points, go into starting the pan,
    // which leaves 104 for the content.
    EXPECT_DOUBLE_EQ(dragged, 8 * 13) << "from the move that began the pan";

    clock().advance(500ms); // The finger rests, so no speed is left.
    up(at);

    EXPECT_FALSE(scroll().isDragging());
    EXPECT_FALSE(scroll().isTracking());
    EXPECT_FALSE(scroll().isDecelerating());
    EXPECT_EQ(recorder().events,
        (std::vector<std::string> { "willBeginDragging", "willEndDragging", "didEndDragging" }));
    EXPECT_FALSE(recorder().willDecelerate);
    EXPECT_EQ(scroll().contentOffset().y, dragged);
}

TEST_F(ScrollViewTest, FlickDeceleratesToTheProjectedTargetAndEndsOnce)
{
    drag({ 150, 350 }, { 0, -20 }, 10);

    EXPECT_TRUE(scroll().isDecelerating());
    // 20 points per 10 ms, content moving down the page: 2 points per millisecond.
    EXPECT_NEAR(recorder().velocity.y, 2, 1e-6);
    EXPECT_EQ(recorder().velocity.x, 0);
    // Deceleration keeps 0.998 of the speed per millisecond, so 2 points per millisecond run on
    // for 2 * 0.998 / 0.002 = 998 points. The drag covers at most 200 points, so the target stays
    // at or below 1198 and is not cut off at 1600.
    double expected = scroll().contentOffset().y + 2 * 0.998 / 0.002;
    EXPECT_NEAR(recorder().proposedTarget.y, expected, 1e-6);

    settle();
    EXPECT_FALSE(scroll().isDecelerating());
    EXPECT_DOUBLE_EQ(scroll().contentOffset().y, recorder().proposedTarget.y);
    EXPECT_EQ(recorder().events,
        (std::vector<std::string> { "willBeginDragging", "willEndDragging", "didEndDragging",
            "willBeginDecelerating", "didEndDecelerating" }));
    EXPECT_TRUE(recorder().willDecelerate);

    // Much later the end has still been reported just once.
    clock().advance(5s);
    EXPECT_EQ(recorder().count("didEndDecelerating"), 1);
}

TEST_F(ScrollViewTest, DelegateMovesTheResting)
{
    // Lies within the range of 0 to 1600, so the content can rest exactly there.
    recorder().replaceTarget = Point { 0, 500 };
    drag({ 150, 350 }, { 0, -20 }, 10);
    settle();
    EXPECT_EQ(scroll().contentOffset(), (Point { 0, 500 }));
    EXPECT_EQ(recorder().count("didEndDecelerating"), 1);
}

TEST_F(ScrollViewTest, FlickPastTheEndBouncesBackToIt)
{
    // Starts 100 points before the end at 1600, so a flick that would run on for 998 points must
    // pass it.
    scroll().setContentOffset({ 0, 1500 });
    drag({ 150, 350 }, { 0, -20 }, 10);
    EXPECT_DOUBLE_EQ(recorder().proposedTarget.y, 1600) << "the target lies within range";

    double furthest = 0;
    // Same loop as settle, but it notes the furthest offset, since the overshoot is gone once the
    // motion ends.
    for (int i = 0; i < 1000 && scroll().isDecelerating(); ++i) {
        clock().advance(10ms);
        furthest = std::max(furthest, scroll().contentOffset().y);
    }
    EXPECT_GT(furthest, 1600) << "overshoots";
    EXPECT_EQ(scroll().contentOffset().y, 1600);
    EXPECT_EQ(recorder().count("didEndDecelerating"), 1);
}

TEST_F(ScrollViewTest, DragPastTheTopStretchesAndSpringsBack)
{
    // The offset starts at 0, so pulling down leaves the range at once. Holding for 300 ms takes
    // away the speed.
    drag({ 150, 100 }, { 0, 10 }, 20, 300ms);
    // The finger moved 190 points after the pan began; the content shows less.
    EXPECT_EQ(recorder().velocity, (Point {}));
    // There is no speed left, yet the content must still move, because it lies outside its range
    // and has to return to 0.
    EXPECT_TRUE(scroll().isDecelerating());
    settle();
    EXPECT_EQ(scroll().contentOffset(), (Point {}));
    EXPECT_EQ(recorder().count("didEndDecelerating"), 1);
}

TEST_F(ScrollViewTest, DragPastTheTopShowsLessThanTheFinger)
{
    down({ 150, 100 });
    Point at { 150, 100 };
    for (int i = 0; i < 20; ++i) {
        clock().advance(10ms);
        at.y += 10;
        move(at);
    }
    double shown = -scroll().contentOffset().y;
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 190);

    // Switched off in the middle of a drag: the next move must bring the stretched content back to
    // its limit.
    scroll().setBounces(false);
    move({ 150, 320 });
    EXPECT_EQ(scroll().contentOffset().y, 0) << "without bounces the content stops at its end";
    up({ 150, 320 });
}

TEST_F(ScrollViewTest, PagingSettlesOnAPage)
{
    struct Case {
        const char* name;
        double startX;
        Point step;
        int steps;
        Duration hold;
        double page;
    };
    // Pages are 300 wide and start at 0, 300, 600 and 900. After a slow drag the nearer page wins:
    // at most 80 points fall short of half a page, 150, while 180 points, or 160 without the first
    // move, go past it. A flick of 60 points per 10 ms would run on for about 2994 points, yet it
    // turns a single page.
    const Case cases[] = {
        { "flick turns one page", 0, { -10, 0 }, 5, 0ms, 300 },
        { "slow short drag returns", 0, { -10, 0 }, 8, 300ms, 0 },
        { "slow long drag goes on", 0, { -20, 0 }, 9, 300ms, 300 },
        { "strong flick turns one page only", 0, { -60, 0 }, 4, 0ms, 300 },
        { "flick back", 600, { 20, 0 }, 5, 0ms, 300 },
        { "flick past the last page", 900, { -20, 0 }, 5, 0ms, 900 },
    };
    scroll().setPagingEnabled(true);
    scroll().setContentSize({ 1200, 400 });
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        scroll().setContentOffset({ c.startX, 0 });
        // Cleared so that the count at the end of the round covers this case alone.
        recorder().events.clear();
        drag({ 200, 200 }, c.step, c.steps, c.hold);
        settle();
        EXPECT_EQ(scroll().contentOffset(), (Point { c.page, 0 }));
        EXPECT_FALSE(scroll().isDecelerating());
        EXPECT_LE(recorder().count("didEndDecelerating"), 1);
    }
}

TEST_F(ScrollViewTest, TouchStopsDecelerationAndLiftingSettlesOnAPage)
{
    scroll().setPagingEnabled(true);
    scroll().setContentSize({ 1200, 400 });
    drag({ 200, 200 }, { -10, 0 }, 5);
    clock().advance(100ms);
    ASSERT_TRUE(scroll().isDecelerating());

    down({ 100, 100 });
    double stoppedAt = scroll().contentOffset().x;
    // If the content stopped before 150, the nearest page would be 0 and the last part of the test
    // would prove nothing. These asserts therefore end the test early.
    ASSERT_GT(stoppedAt, 150) << "past half the page";
    ASSERT_LT(stoppedAt, 300);
    EXPECT_FALSE(scroll().isDecelerating());
    clock().advance(100ms);
    EXPECT_EQ(scroll().contentOffset().x, stoppedAt) << "held still by the finger";
    // The touch interrupts the deceleration without reporting its end. That report comes once,
    // after the lift has settled the content on page 300.
    EXPECT_EQ(recorder().count("didEndDecelerating"), 0);

    up({ 100, 100 });
    settle();
    EXPECT_EQ(scroll().contentOffset(), (Point { 300, 0 }));
    EXPECT_EQ(recorder().count("didEndDecelerating"), 1);
}

TEST_F(ScrollViewTest, PanBeginsOnlyAlongAnAxisThatScrolls)
{
    struct Case {
        const char* name;
        Size content;
        bool alwaysBounceVertical;
        Point step;
        bool drags;
    };
    // Content of 300 by 400 is exactly the view's size, so neither axis has a range. A vertical
    // pan then begins just because alwaysBounceVertical is set.
    const Case cases[] = {
        { "vertical content, vertical drag", { 300, 2000 }, false, { 0, -10 }, true },
        { "vertical content, horizontal drag", { 300, 2000 }, false, { -10, 0 }, false },
        { "content fits", { 300, 400 }, false, { 0, -10 }, false },
        { "content fits, always bounces", { 300, 400 }, true, { 0, -10 }, true },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        scroll().setContentSize(c.content);
        scroll().setAlwaysBounceVertical(c.alwaysBounceVertical);
        // Done after the new size is set, so each case starts from the top.
        scroll().setContentOffset({});
        recorder().events.clear();
        drag({ 150, 200 }, c.step, 4, 300ms);
        settle();
        EXPECT_EQ(recorder().count("willBeginDragging"), c.drags ? 1 : 0);
    }
}

TEST_F(ScrollViewTest, ScrollDisabledKeepsTheContentStill)
{
    scroll().setScrollEnabled(false);
    // The same flick as in the deceleration test, so the missing events are due to the switch.
    drag({ 150, 300 }, { 0, -20 }, 10);
    EXPECT_EQ(scroll().contentOffset(), (Point {}));
    EXPECT_TRUE(recorder().events.empty());
}

TEST_F(ScrollViewTest, DragCancelsTheTouchesOfContentViews)
{
    auto content = std::make_shared<ScrollTouchLog>(Rect { 0, 0, 300, 100 });
    scroll().addSubview(content);
    drag({ 150, 50 }, { 0, -10 }, 5, 300ms);
    // The view under the finger gets the touch first and loses it when the pan begins. It gets a
    // cancel in place of an end, so it must not treat the touch as a tap.
    EXPECT_EQ(content->events, (std::vector<std::string> { "began", "cancelled" }));
    EXPECT_EQ(recorder().count("willBeginDragging"), 1);
}

TEST_F(ScrollViewTest, ControlsKeepTheirTouchUnlessTheScrollViewSaysOtherwise)
{
    struct Case {
        const char* name;
        bool subclass;
        bool canCancel;
        bool scrolls;
    };
    // Two conditions must both hold for a drag to start on a button:
    // touchesShouldCancelInContentView agrees and canCancelContentTouches is on. The last case
    // shows that the subclass's answer does not help when cancelling is off.
    const Case cases[] = {
        { "control keeps its touch", false, true, false },
        { "subclass lets drags start on controls", true, true, true },
        { "no cancelling at all", true, false, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto scroller = c.subclass ? std::make_shared<ButtonScroller>(Rect { 0, 0, 300, 400 })
                                   : std::make_shared<ScrollView>(Rect { 0, 0, 300, 400 });
        // Has the same frame as the fixture's scroll view and lies over it, so it gets the
        // touches. It is removed at the end of the round to make way for the next one.
        window().addSubview(scroller);
        scroller->setContentSize({ 300, 2000 });
        scroller->setCanCancelContentTouches(c.canCancel);
        auto button = Button::create(Rect { 0, 0, 300, 100 });
        scroller->addSubview(button);
        drag({ 150, 50 }, { 0, -10 }, 5, 300ms);
        EXPECT_EQ(scroller->contentOffset().y != 0, c.scrolls);
        EXPECT_FALSE(button->isTracking());
        scroller->removeFromSuperview();
    }
}

TEST_F(ScrollViewTest, ScrollRectToVisibleMovesAsLittleAsNeeded)
{
    struct Case {
        Rect rect;
        Point offset;
    };
    // From offset 0 the view shows 0 to 400, so the first rect needs no move. The second ends at
    // 550, which gives 550 - 400 = 150. The third ends at 2100 and would give 1700, held to the
    // maximum of 1600. The fourth lies above the view and is brought to its top edge.
    const Case cases[] = {
        { { 0, 100, 300, 50 }, { 0, 0 } },
        { { 0, 500, 300, 50 }, { 0, 150 } },
        { { 0, 1900, 300, 200 }, { 0, 1600 } },
        { { 0, 20, 300, 50 }, { 0, 20 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect);
        scroll().setContentOffset({ 0, 0 });
        // This case needs the rect above the visible part, so it starts from 300 and must scroll
        // back to 20.
        if (c.rect.y() == 20)
            scroll().setContentOffset({ 0, 300 });
        scroll().scrollRectToVisible(c.rect, Animated::No);
        EXPECT_EQ(scroll().contentOffset(), c.offset);
    }
}

} // namespace tavo::test
