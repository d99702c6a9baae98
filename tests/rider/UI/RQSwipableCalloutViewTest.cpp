/*
 * Drives a callout card through showing, dragging, release, dismissal and its blurred backdrop, on
 * a clock that moves when a test says so. Touches go in through the window, so they reach whatever
 * lies under the finger, as a rider's would. A recorder keeps the delegate calls as text, which
 * lets a test compare both their order and their durations. Most tests first bring the card to
 * rest and empty that record, then act with press, slide and lift, and let time pass with settle.
 */
#include "rider/UI/RQSwipableCalloutView.h"

#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "support/PlatformTest.h"
#include "support/Snapshots.h"
#include "KitSnapshots.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

using platform::AffineTransform;
using platform::Point;
using platform::Rect;
using rider::RQSwipableCalloutView;

const std::filesystem::path kSwipableCalloutSnapshots = tavo::test::kitSnapshots();

// The card of most tests: 200 points high, resting mid-y 200, 100 points below the top.
constexpr Rect kCard { 20, 100, 335, 200 };
// This point lies 300 points below the card's middle at 200, and kPointAbove lies 150 above it.
// Those distances are the pointer lengths used in the scale checks.
constexpr Point kPointBelow { 300, 500 };
constexpr Point kPointAbove { 300, 50 };
// Where the rider's finger takes the card.
constexpr Point kGrip { 180, 200 };

// Keeps the calls in one list in the order they arrive, so comparing it with an expected list also
// catches missing, extra and swapped calls.
class Recorder : public rider::RQSwipableCalloutViewDelegate {
public:
    std::vector<std::string> calls;
    void swipableCalloutViewWillTakeScreenshotForBlur(RQSwipableCalloutView&) override { calls.push_back("willTakeScreenshot"); }
    void swipableCalloutViewControllerDidTakeScreenshotForBlur(RQSwipableCalloutView&) override
    {
        calls.push_back("didTakeScreenshot");
    }
    void swipableCalloutViewWillShow(RQSwipableCalloutView&, double duration) override
    {
        calls.push_back("willShow " + text(duration));
    }
    void swipableCalloutViewDidShow(RQSwipableCalloutView&) override { calls.push_back("didShow"); }
    void swipableCalloutViewWillDismiss(RQSwipableCalloutView&, double duration) override
    {
        calls.push_back("willDismiss " + text(duration));
    }
    void swipableCalloutViewDidDismissViaPan(RQSwipableCalloutView&, bool viaPan) override
    {
        calls.push_back(viaPan ? "didDismiss pan" : "didDismiss timed");
    }

private:
    // Default stream output has six significant digits and no trailing zeros, so 0.3 reads "0.3"
    // and 0.2785 stays whole. The expected strings rely on this.
    static std::string text(double seconds)
    {
        std::ostringstream out;
        out << seconds;
        return out.str();
    }
};

class RQSwipableCalloutViewTest : public tavo::test::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        m_window = platform::Window::create();
        m_window->makeKeyAndVisible();
        callout = RQSwipableCalloutView::create(m_window->bounds());
        m_window->addSubview(callout);
        recorder = std::make_shared<Recorder>();
        callout->setDelegate(recorder);
        // Drops whatever the setup itself has posted, so a test sees notifications from its own
        // steps.
        platform::Accessibility::clearPostedNotifications();
    }
    void TearDown() override
    {
        // The callout and its window are released before the base fixture takes its own setup
        // down.
        callout.reset();
        m_window.reset();
        PlatformTest::TearDown();
    }

    // Shows the card of kCard pointing at `point` and lets it settle.
    void showSettled(Point point, Rect card = kCard)
    {
        // The frame and the point go in before showView, which works out the card's resting place
        // and the side it enters from.
        callout->setViewFrame(card);
        callout->setCalloutPoint(point);
        callout->showView();
        // Showing takes 0.3 seconds. Once it is over the record is emptied, so a test's expected
        // calls start with its own actions.
        settle(0.3);
        recorder->calls.clear();
    }
    void settle(double seconds)
    {
        // Moving the clock comes first, so that work which falls due in this span is run by the
        // next line.
        clock().advance(platform::fromSeconds(seconds));
        runPending();
    }
    // Reads the model value, which jumps to the end of an animation as soon as that starts. For
    // what is on screen midway, use the presentation layer.
    double cardTranslation() const { return callout->contentView()->transform().ty; }
    // Finds the animation by what it changes, since its key is not known here, and gives null when
    // the card is not moving. The pointer leads into the animation object, so use it before the
    // clock moves on.
    const platform::TimingFunction* cardCurve() const
    {
        auto layer = callout->contentView()->layer();
        for (const auto& key : layer->animationKeys())
            if (auto animation = layer->animationForKey(key); animation && animation->keyPath() == "transform")
                return &animation->timingFunction();
        return nullptr;
    }
    void touch(platform::TouchPhase phase, Point p) { m_window->sendTouch(0, phase, p); }

    // The rider's finger on the card, through the window on the manual clock: it lands on
    // `at`, slides to `translation` points below where it landed (above, when negative) in five
    // moves 16 ms apart, and lifts moving at `releaseSpeed` points a second: its last move covers
    // a 64th of that in a 64th of a second after a rest that leaves earlier moves out of the
    // speed. At 0 it rests before it lifts, so nothing is flung.
    void press(Point at = kGrip)
    {
        // The spot stays fixed until the next press; slide and lift work out the finger's place
        // from it.
        m_fingerStart = at;
        m_fingerTranslation = 0;
        touch(platform::TouchPhase::Began, at);
    }
    void slide(double translation)
    {
        // The target is measured from where the finger landed, not from where it is now. From 0 to
        // 40 the moves go to 8, 16, 24, 32 and 40; a further slide(60) would add 20.
        const double from = m_fingerTranslation;
        for (int step = 1; step <= 5; ++step) {
            clock().advance(std::chrono::milliseconds(16));
            m_fingerTranslation = from + (translation - from) * step / 5;
            touch(platform::TouchPhase::Moved, fingerAt());
        }
    }
    void lift(double releaseSpeed)
    {
        clock().advance(std::chrono::milliseconds(200));
        if (releaseSpeed > 0) {
            // The finger backs up a little and returns, so it lifts at the same place while moving
            // on in the direction of the drag. At 10 points and speed 800 it goes to 10 - 12.5 =
            // -2.5, and covers 12.5 points back in 1/64 second. At -80 the same happens upwards.
            const double direction = m_fingerTranslation < 0 ? -1 : 1;
            const double last = m_fingerTranslation;
            m_fingerTranslation = last - direction * releaseSpeed / 64;
            touch(platform::TouchPhase::Moved, fingerAt());
            clock().advance(std::chrono::microseconds(15625));
            m_fingerTranslation = last;
        }
        touch(platform::TouchPhase::Moved, fingerAt());
        touch(platform::TouchPhase::Ended, fingerAt());
    }
    Point fingerAt() const { return { m_fingerStart.x, m_fingerStart.y + m_fingerTranslation }; }

    std::shared_ptr<RQSwipableCalloutView> callout;
    std::shared_ptr<Recorder> recorder;

private:
    std::shared_ptr<platform::Window> m_window;
    Point m_fingerStart;
    // Points from the landing spot, negative above it. It carries over from slide to lift, and
    // press sets it back to 0.
    double m_fingerTranslation { 0 };
};

TEST_F(RQSwipableCalloutViewTest, StartsHiddenWithItsPartsInOrder)
{
    EXPECT_TRUE(callout->isHidden());
    // Subviews run from back to front: the backdrop button lies behind everything and the card on
    // top.
    std::vector<platform::View*> order;
    for (const auto& v : callout->subviews())
        order.push_back(v.get());
    EXPECT_EQ(order, (std::vector<platform::View*> { callout->backgroundButton().get(),
                         callout->bottomDissolveView().get(), callout->calloutSegment().get(),
                         callout->calloutSegmentHorizontal().get(), callout->middleSwipeViewContainer().get(),
                         callout->contentView().get() }));
    EXPECT_EQ(callout->calloutLineWidth(), 0.5F) << "one device pixel";
    EXPECT_EQ(callout->calloutColor(), rider::RQColor::blackColor());
    EXPECT_EQ(callout->viewFrame(), Rect {});
    // The gesture value is 0 with no finger on the card. Later tests see 1 when a finger lands and
    // 2 once it drags.
    EXPECT_EQ(callout->currentGesture(), 0);
    EXPECT_EQ(callout->backgroundButton()->alpha(), 0);
    EXPECT_FALSE(callout->backgroundButton()->isAccessibilityElement());

    auto close = callout->bottomDissolveView()->subviews().at(0);
    EXPECT_EQ(close->accessibilityLabel(), "Close");
    EXPECT_EQ(close->accessibilityActivationPoint().x, 0);

    auto& pan = *callout->panGestureRecognizer();
    EXPECT_EQ(pan.minimumNumberOfTouches(), 1);
    EXPECT_EQ(pan.maximumNumberOfTouches(), 1);
    EXPECT_EQ(pan.delegate().get(), callout.get());
}

// The callout passes client subviews, background and clipping on to the card's container and keeps
// its own background and clipping unchanged.
TEST_F(RQSwipableCalloutViewTest, ClientViewsAndLooksGoToTheCard)
{
    auto label = platform::Label::create();
    callout->addSubview(label);
    EXPECT_EQ(label->superview(), callout->contentContainer());

    callout->setBackgroundColor(rider::RQColor::whiteColor());
    EXPECT_EQ(callout->contentContainer()->backgroundColor(), rider::RQColor::whiteColor());
    EXPECT_NE(callout->backgroundColor(), rider::RQColor::whiteColor());

    callout->setClipsToBounds(true);
    EXPECT_TRUE(callout->contentContainer()->clipsToBounds());
    // The qualified call reads the callout's own flag, as a plain one could answer for the card.
    EXPECT_FALSE(callout->View::clipsToBounds());

    callout->setHideShadow(true);
    // The shadow is hidden by its colour, so its layer stays in place and can be shown again.
    EXPECT_EQ(callout->shadowLayer()->shadowColor(), rider::RQColor::clearColor());
    callout->setHideShadow(false);
    EXPECT_EQ(callout->shadowLayer()->shadowColor(), rider::RQColor::blackColor());

    callout->setHideCallout(true);
    EXPECT_TRUE(callout->calloutSegment()->isHidden());
    EXPECT_TRUE(callout->calloutSegmentHorizontal()->isHidden());
}

TEST_F(RQSwipableCalloutViewTest, ResizingTheCardAnimatesItsShadowPath)
{
    callout->setViewFrame({ 20, 100, 300, 120 }, 0.4);
    // The frame takes its new value at once, although the shadow takes 0.4 seconds to follow.
    EXPECT_EQ(callout->viewFrame(), (Rect { 20, 100, 300, 120 }));
    auto layer = callout->shadowLayer();
    auto keys = layer->animationKeys();
    // The key's name is not known here, so it is taken from the list, which must hold exactly one
    // entry.
    ASSERT_EQ(keys.size(), 1U);
    auto shadow = std::dynamic_pointer_cast<const platform::BasicAnimation>(layer->animationForKey(keys[0]));
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->keyPath(), "shadowPath");
    EXPECT_EQ(shadow->duration(), platform::fromSeconds(0.4));
    // The finished animation stays and holds its last value, so the shadow keeps the new path
    // after the 0.4 seconds.
    EXPECT_FALSE(shadow->isRemovedOnCompletion());
    EXPECT_EQ(shadow->fillMode(), platform::FillMode::Forwards);
    // The path is in the card's own coordinates, hence the origin 0, 0 instead of 20, 100.
    EXPECT_EQ(shadow->toValue(), platform::AnimationValue(platform::Path::rect({ 0, 0, 300, 120 })));
}

TEST_F(RQSwipableCalloutViewTest, ShowPlacesTheCardAndEntersFromTheCalloutSide)
{
    struct Case {
        Rect card;
        Point point;
        double restingY;
        double startTranslation;
        Point anchor;
    };
    // The callout is 667 points high. A card at 100 starts 667 - 100 = 567 down, just past the
    // bottom edge, or 100 + 200 = 300 up, just past the top. The centred one starts 667 - 233.5 =
    // 433.5 down. In the level case the card enters from below, yet its pointer is anchored at 0,
    // 0.
    const Case cases[] = {
        // Below the middle: in from the bottom edge, the pointer anchored at its lower end.
        { kCard, kPointBelow, 100, 567, { 1, 1 } },
        // Above: in from the top.
        { kCard, kPointAbove, 100, -300, { 0, 0 } },
        // y 0 is centred: (667 - 200) / 2.
        { { 20, 0, 335, 200 }, kPointBelow, 233.5, 433.5, { 1, 1 } },
        // Level with the resting middle counts as below.
        { kCard, { 300, 200 }, 100, 567, { 0, 0 } },
    };
    // The cases share one callout and nothing dismisses it in between, so this also covers showing
    // a card that is already up.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.card.y() << " " << c.point.y);
        recorder->calls.clear();
        callout->setViewFrame(c.card);
        callout->setCalloutPoint(c.point);
        callout->showView();
        EXPECT_FALSE(callout->isHidden());
        EXPECT_EQ(callout->calloutSegment()->layer()->anchorPoint(), c.anchor);
        auto onScreen = callout->contentView()->layer()->presentationLayer();
        EXPECT_NEAR(onScreen->transform().ty, c.startTranslation, 0.01);
        EXPECT_EQ(cardTranslation(), 0) << "the model is already at rest";
        EXPECT_EQ(recorder->calls, std::vector<std::string> { "willShow 0.3" });

        settle(0.3);
        EXPECT_EQ(recorder->calls, (std::vector<std::string> { "willShow 0.3", "didShow" }));
        // For the card given y 0, the centred position is written back into viewFrame, which then
        // reads 233.5.
        EXPECT_EQ(callout->viewFrame().y(), c.restingY);
        EXPECT_TRUE(callout->calloutSegment()->transform().isIdentity());
        EXPECT_EQ(callout->bottomDissolveView()->alpha(), 1);
    }
    auto posted = platform::Accessibility::postedNotifications();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back().notification, platform::AccessibilityNotification::LayoutChanged);
}

TEST_F(RQSwipableCalloutViewTest, TheMiddleAreaFollowsTheCardToItsEdge)
{
    showSettled(kPointBelow);
    // Below: the container starts at the card's top and its picture stays put.
    EXPECT_EQ(callout->middleSwipeViewContainer()->frame().y(), 100);
    // The picture's offset cancels the container's: 100 - 100 = 0 at rest and 140 - 140 = 0 after
    // the drag.
    EXPECT_EQ(callout->middleSwipeView()->frame().y(), -100);
    press();
    slide(40);
    EXPECT_EQ(callout->middleSwipeViewContainer()->frame().y(), 140);
    EXPECT_EQ(callout->middleSwipeView()->frame().y(), -140);
    EXPECT_EQ(callout->calloutSegmentHorizontal()->transform().ty, 40);
    // The pointer, 300 points long, shrinks as the card nears the point.
    EXPECT_NEAR(callout->calloutSegment()->transform().d, 1 - 40.0 / 300, 1e-9);

    lift(0);
    // The spring back has to finish before the card is shown again for the other side.
    settle(0.2);
    EXPECT_FALSE(callout->isHidden()) << "40 points, let go, spring back";
    showSettled(kPointAbove);
    // Above: the container runs from the top to the card's bottom.
    EXPECT_EQ(callout->middleSwipeViewContainer()->frame().y(), 0);
    // From the top to the card's bottom is 100 + 200 = 300, and dragging the card up by 40 leaves
    // 260. The pointer here is 150 long, so its scale becomes 1 - 40 / 150, about 0.733.
    EXPECT_EQ(callout->middleSwipeViewContainer()->frame().height(), 300);
    press();
    slide(-40);
    EXPECT_EQ(callout->middleSwipeViewContainer()->frame().height(), 260);
    EXPECT_NEAR(callout->calloutSegment()->transform().d, 1 - 40.0 / 150, 1e-9);
    lift(0);
}

TEST_F(RQSwipableCalloutViewTest, ReleaseSpringsBackOrLeavesThroughTheCalloutSide)
{
    // For this 200-point card the distance rule gives 0.1 seconds plus a thousandth for each point
    // left: from 75 to 567 is 492, so 0.592. Above 800 points a second towards the edge, time is
    // distance over speed: 557 / 1000 = 0.557, and 557 / 2000 = 0.2785 at the cap. From 100 up to
    // -300 is 400 points, so 0.5.
    struct Case {
        const char* name;
        Point point;
        float translation;
        // A size without a sign: lift moves the finger on in the direction of the drag, so with
        // -80 it is going up.
        float velocity;
        // Empty for a spring back.
        std::string willDismiss;
        // Where the card is when the follow-through ends.
        double afterFollowThrough;
        // True where the card was dragged away from the edge it leaves through, so it has to turn
        // round.
        bool easeIn;
    };
    // Below: the exit edge puts the card at 567; above, at -300. Card height 200.
    const Case cases[] = {
        { "just short and slow", kPointBelow, 74.9F, 799, "", 0, false },
        { "just short, back up", kPointBelow, -74.9F, 799, "", 0, false },
        { "75 points", kPointBelow, 75, 0, "willDismiss 0.592", 75, false },
        { "800 per second takes the distance rule", kPointBelow, 10, 800, "willDismiss 0.657", 10, false },
        { "faster goes by speed", kPointBelow, 10, 1000, "willDismiss 0.557", 10, false },
        { "speed capped at 2000", kPointBelow, 10, 5000, "willDismiss 0.2785", 10, false },
        { "away from the edge, slowly", kPointBelow, -80, 400, "willDismiss 0.747", -80, true },
        { "away fast carries on first", kPointBelow, -80, 1000, "willDismiss 0.747", -180, true },
        { "away faster than the cap", kPointBelow, -80, 3000, "willDismiss 0.4235", -280, true },
        { "above, dragged down", kPointAbove, 100, 0, "willDismiss 0.5", 100, true },
        { "above, dragged up", kPointAbove, -100, 0, "willDismiss 0.3", -100, false },
    };
    // The limit of 75 points holds in both directions, as 74.9 and -74.9 both spring back. A fast
    // fling away from the edge first carries on for a tenth of a second: at 1000 from -80 to -180,
    // and at 3000, capped to 2000, to -280. The way out is then counted from there: (567 + 280) /
    // 2000 = 0.4235.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showSettled(c.point);
        press();
        slide(c.translation);
        lift(c.velocity);
        EXPECT_EQ(callout->currentGesture(), 0);
        if (c.willDismiss.empty()) {
            settle(0.2);
            EXPECT_EQ(cardTranslation(), 0);
            EXPECT_TRUE(callout->calloutSegment()->transform().isIdentity());
            EXPECT_FALSE(callout->isHidden());
            EXPECT_TRUE(recorder->calls.empty());
            continue;
        }
        // Read before the clock moves: the model already holds the end of the follow-through, not
        // yet the exit position.
        EXPECT_NEAR(cardTranslation(), c.afterFollowThrough, 1e-3);
        // Lets a follow-through end, after which the delegate has heard of the dismissal and the
        // exit is under way. The shortest exit, 0.2785 seconds, is still running, so its curve can
        // be read.
        settle(0.1);
        EXPECT_EQ(recorder->calls, std::vector<std::string> { c.willDismiss });
        ASSERT_NE(cardCurve(), nullptr);
        EXPECT_EQ(*cardCurve(),
            c.easeIn ? platform::TimingFunction::easeIn() : platform::TimingFunction::easeInEaseOut());
        EXPECT_EQ(cardTranslation(), c.point.y > 200 ? 567 : -300);
        // One second outlasts the longest exit, 0.747 seconds.
        settle(1);
        EXPECT_EQ(recorder->calls, (std::vector<std::string> { c.willDismiss, "didDismiss pan" }));
        EXPECT_TRUE(callout->isHidden());
        EXPECT_TRUE(callout->calloutSegment()->transform().isIdentity());
        EXPECT_TRUE(callout->calloutSegmentHorizontal()->transform().isIdentity());
    }
}

TEST_F(RQSwipableCalloutViewTest, CancelledPanSpringsBack)
{
    showSettled(kPointBelow);
    press();
    // 150 points is twice the distance that dismisses on release, so the spring back below is due
    // to the cancelled touch.
    slide(150);
    EXPECT_EQ(callout->currentGesture(), 2);
    // The system takes the touch away (a call comes in, say) before the finger lifts.
    touch(platform::TouchPhase::Cancelled, fingerAt());
    EXPECT_EQ(callout->currentGesture(), 0);
    settle(0.2);
    EXPECT_EQ(cardTranslation(), 0);
    EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(RQSwipableCalloutViewTest, TimedDismissalWaitsThenTellsAndCompletes)
{
    showSettled(kPointAbove);
    // Showing the card posts a notification too. It is cleared here so that the count of one below
    // belongs to the dismissal.
    platform::Accessibility::clearPostedNotifications();
    std::optional<bool> finished;
    callout->dismissViewAfterDelay(1, [&](bool f) { finished = f; });
    // The delegate is told at once, before the wait, and the duration it gets leaves out the delay
    // of one second.
    EXPECT_EQ(recorder->calls, std::vector<std::string> { "willDismiss 0.3" });
    // The delay is over and the exit has begun: the model is at its end, -300, but the callout
    // stays visible until the animation finishes.
    settle(1);
    EXPECT_FALSE(callout->isHidden());
    EXPECT_EQ(cardTranslation(), -300) << "leaving through the top";
    settle(0.3);
    EXPECT_EQ(recorder->calls, (std::vector<std::string> { "willDismiss 0.3", "didDismiss timed" }));
    EXPECT_EQ(finished, true);
    EXPECT_TRUE(callout->isHidden());
    EXPECT_EQ(cardTranslation(), 0) << "gone, the card rests where the owner lays it out";
    EXPECT_EQ(callout->middleSwipeViewContainer()->frame().height(), 0);
    auto posted = platform::Accessibility::postedNotifications();
    ASSERT_EQ(posted.size(), 1U);
    EXPECT_EQ(posted[0].notification, platform::AccessibilityNotification::LayoutChanged);

    // Shown again, everything starts from scratch.
    showSettled(kPointBelow);
    EXPECT_EQ(cardTranslation(), 0);
    EXPECT_FALSE(callout->isHidden());
}

TEST_F(RQSwipableCalloutViewTest, TapBesideTheCardDismissesAtOnce)
{
    // One spot is below the card, the other above it. Both lie outside the card, so the touch
    // reaches the backdrop.
    const Point spots[] = { { 10, 600 }, { 200, 40 } };
    for (Point spot : spots) {
        SCOPED_TRACE(spot.y);
        showSettled(kPointBelow);
        touch(platform::TouchPhase::Began, spot);
        touch(platform::TouchPhase::Ended, spot);
        EXPECT_EQ(recorder->calls, std::vector<std::string> { "willDismiss 0.3" });
        settle(0.3);
        // A tap counts as a timed dismissal, since no pan was involved.
        EXPECT_EQ(recorder->calls.back(), "didDismiss timed");
        EXPECT_TRUE(callout->isHidden());
    }
}

TEST_F(RQSwipableCalloutViewTest, DraggingTheCardByTouchDismissesIt)
{
    showSettled(kPointBelow);
    touch(platform::TouchPhase::Began, { 180, 200 });
    EXPECT_EQ(callout->currentGesture(), 1);
    // The finger moves 100 points in 80 ms and lifts without a rest, unlike with slide and lift,
    // so the card is flung.
    for (int step = 1; step <= 5; ++step) {
        clock().advance(std::chrono::milliseconds(16));
        touch(platform::TouchPhase::Moved, { 180, 200.0 + step * 20 });
    }
    EXPECT_EQ(callout->currentGesture(), 2);
    EXPECT_GT(cardTranslation(), 75);
    touch(platform::TouchPhase::Ended, { 180, 300 });
    EXPECT_EQ(callout->currentGesture(), 0);
    settle(0.1);
    ASSERT_EQ(recorder->calls.size(), 1U);
    // Compares the start of the text alone, because the duration depends on the speed measured
    // from these moves.
    EXPECT_EQ(recorder->calls[0].rfind("willDismiss", 0), 0U);
    settle(1);
    EXPECT_EQ(recorder->calls.back(), "didDismiss pan");
}

TEST_F(RQSwipableCalloutViewTest, WithoutGestureRecognisersTheCardStaysButTapsDismiss)
{
    showSettled(kPointBelow);
    // Takes the pan away, so the 150-point drag below, enough to dismiss otherwise, moves nothing.
    // Taps beside the card still work, as they don't depend on the recognisers.
    callout->removeGestureRecognizer();
    EXPECT_TRUE(callout->gestureRecognizers().empty());
    touch(platform::TouchPhase::Began, { 180, 200 });
    for (int step = 1; step <= 5; ++step)
        touch(platform::TouchPhase::Moved, { 180, 200.0 + step * 30 });
    touch(platform::TouchPhase::Ended, { 180, 350 });
    EXPECT_EQ(cardTranslation(), 0);
    EXPECT_TRUE(recorder->calls.empty());

    touch(platform::TouchPhase::Began, { 10, 600 });
    touch(platform::TouchPhase::Ended, { 10, 600 });
    settle(0.3);
    EXPECT_EQ(recorder->calls, (std::vector<std::string> { "willDismiss 0.3", "didDismiss timed" }));
}

TEST_F(RQSwipableCalloutViewTest, DegenerateGeometryStaysFinite)
{
    // The point level with the card's middle: a pointer of no length.
    showSettled({ 300, 200 });
    press();
    slide(30);
    // The pointer's length is 200 - 200 = 0, so a plain 1 - 30 / length would divide by zero.
    auto scale = callout->calloutSegment()->transform().d;
    EXPECT_TRUE(std::isfinite(scale));

    // A card of no height still leaves, and soon.
    lift(0);
    // 30 points at no speed springs back, and that has to end before the next card is shown.
    settle(0.2);
    showSettled(kPointBelow, { 20, 100, 335, 0 });
    press({ 180, 100 });
    slide(100);
    lift(0);
    runPending();
    // The distance part of the time is lost with the card's height, which leaves the fixed 0.1
    // seconds.
    EXPECT_EQ(recorder->calls, std::vector<std::string> { "willDismiss 0.1" });
    settle(0.1);
    EXPECT_TRUE(callout->isHidden());
}

// A backdrop with hard edges, on which blurring shows: white stripes 24 points high every 60
// points on blue, and a black square. The last stripe ends at 11 * 60 + 24 = 684, past the bottom
// at 667, and the square starts at 380, clear of the card, which ends at 300.
class BlurSource : public platform::View {
public:
    using View::View;
    void draw(platform::Context& context, const Rect& rect) override
    {
        context.fillRect(rect, rider::RQColor::tavoAccentBlue100());
        for (int row = 0; row < 12; ++row)
            context.fillRect({ 0, row * 60.0, rect.width(), 24 }, rider::RQColor::whiteColor());
        context.fillRect({ 40, 380, 120, 120 }, rider::RQColor::tavoBlack100());
    }
};

TEST_F(RQSwipableCalloutViewTest, BlursTheBackdropOffTheMainThreadAndFadesItIn)
{
    auto source = std::make_shared<BlurSource>(callout->bounds());
    // The source goes in behind the callout as its sibling, so the callout is not part of what it
    // blurs.
    callout->superview()->insertSubview(source, 0);
    callout->setViewToBlurForBackground(source);
    callout->setViewFrame(kCard);
    callout->setCalloutPoint(kPointBelow);
    callout->setCalloutColor(rider::RQColor::tavoBlack100());
    callout->setCalloutLineWidth(2);
    callout->setBackgroundColor(rider::RQColor::whiteColor());
    auto title = platform::Label::create({ 16, 16, 303, 30 });
    title->setText("Your driver is on the way");
    title->setFont(rider::RQFont::h3());
    title->setTextColor(rider::RQColor::tavoBlack100());
    callout->addSubview(title);

    callout->showView();
    // Both screenshot calls arrive within showView, before willShow. Only the blurring is left for
    // later.
    EXPECT_EQ(recorder->calls, (std::vector<std::string> { "willTakeScreenshot", "didTakeScreenshot", "willShow 0.3" }));
    // The blur runs on another thread, so moving the clock can't tell when it is done. The test
    // waits for the image itself, and stops if none comes, since the next lines read it.
    ASSERT_TRUE(runUntil([&] { return callout->backgroundButton()->imageForState(platform::ControlState::Normal) != nullptr; }));
    auto backdrop = callout->backgroundButton()->imageForState(platform::ControlState::Normal);
    // The backdrop image is half the callout's width and height.
    EXPECT_EQ(backdrop->size(), (platform::Size { callout->bounds().width() / 2, callout->bounds().height() / 2 }));
    settle(0.3);
    EXPECT_EQ(callout->backgroundButton()->alpha(), 1);

    // With the source gone, any stripes in the picture come from the blurred image.
    source->removeFromSuperview();
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*callout, 1), kSwipableCalloutSnapshots, "swipable_callout.png");
}

TEST_F(RQSwipableCalloutViewTest, WithoutAViewToBlurTheBackdropStaysClear)
{
    showSettled(kPointBelow);
    // Gives late work a chance to run, so the missing image is not just one that has yet to
    // arrive.
    runPending();
    EXPECT_EQ(callout->backgroundButton()->alpha(), 0);
    EXPECT_EQ(callout->backgroundButton()->imageForState(platform::ControlState::Normal), nullptr);
}

} // namespace
