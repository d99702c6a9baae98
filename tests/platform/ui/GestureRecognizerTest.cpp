/*
 * Drives tap, long press, pan and swipe recognisers with made-up touches and a clock that the test
 * moves by hand, then checks the states their actions saw. The fixture attaches them to one view
 * that logs its own touch callbacks, so a test sees both sides: what was recognised, and whether
 * the view kept its touches or had them cancelled. Further tests cover how recognisers wait for or
 * exclude each other, what a delegate can forbid, and how long a target stays attached. Time
 * passes only where a test advances the clock, so durations are exact.
 */
#include "UITest.h"

#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"

using namespace platform;
using State = GestureRecognizerState;

namespace tavo::test {

namespace {

// Records the touches it receives.
class TouchLog : public View {
public:
    using View::View;
    // One entry for each callback, whatever the number of touches in it, so a test can compare the
    // exact sequence.
    std::vector<std::string> events;
    void touchesBegan(const TouchSet&, const Event&) override { events.push_back("began"); }
    void touchesMoved(const TouchSet&, const Event&) override { events.push_back("moved"); }
    void touchesEnded(const TouchSet&, const Event&) override { events.push_back("ended"); }
    void touchesCancelled(const TouchSet&, const Event&) override { events.push_back("cancelled"); }
};

// Answers from plain flags read at each call, so a test can change its mind between two taps. The
// defaults allow beginning and receiving, but not recognising together with others.
class Delegate : public GestureRecognizerDelegate {
public:
    bool begin { true };
    bool receive { true };
    bool simultaneous { false };
    bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return begin; }
    bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch&) override { return receive; }
    bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override
    {
        return simultaneous;
    }
};

} // namespace

class GestureRecognizerTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        m_view = addView<TouchLog>({ 0, 0, 300, 300 });
    }

    // Attaches `recognizer` and records the states its actions see.
    template <class R> std::shared_ptr<R> attach(std::shared_ptr<R> recognizer, std::vector<State>& states)
    {
        recognizer->addTarget(nullptr, [&states](GestureRecognizer& g) { states.push_back(g.state()); });
        m_view->addGestureRecognizer(recognizer);
        return recognizer;
    }
    TouchLog& view() { return *m_view; }

private:
    std::shared_ptr<TouchLog> m_view;
};

TEST_F(GestureRecognizerTest, ATapIsRecognisedOnLift)
{
    std::vector<State> states;
    auto tap = attach(TapGestureRecognizer::create(), states);
    down({ 100, 100 });
    EXPECT_TRUE(states.empty());
    up({ 103, 101 });
    // Recognised is the one state the action sees. The recogniser then goes straight back to
    // Possible, but its location still answers with the lift point.
    EXPECT_EQ(states, std::vector<State> { State::Recognized });
    EXPECT_EQ(tap->state(), State::Possible) << "reset for the next tap";
    EXPECT_EQ(tap->locationInView(&view()), Point(103, 101));
    EXPECT_EQ(view().events, (std::vector<std::string> { "began", "cancelled" }))
        << "recognising cancels the view's touch";
}

TEST_F(GestureRecognizerTest, AnOwnerAwareTargetRunsWhileItsOwnerLives)
{
    struct Owner final : Object {
        void tapped(GestureRecognizer& g) { states.push_back(g.state()); }
        std::vector<State> states;
    };
    auto owner = std::make_shared<Owner>();
    auto tap = TapGestureRecognizer::create();
    tap->addTarget(owner.get(), &Owner::tapped);
    view().addGestureRecognizer(tap);
    // The count is still 1 after adding the target, so the recogniser does not keep its owner
    // alive.
    EXPECT_EQ(owner.use_count(), 1) << "held weakly";
    window().tap({ 100, 100 });
    EXPECT_EQ(owner->states, std::vector<State> { State::Recognized });

    std::weak_ptr<Owner> gone = owner;
    owner.reset();
    EXPECT_TRUE(gone.expired());
    clock().advance(std::chrono::seconds(1));
    // With the owner gone the action is skipped; the tap must still run its course and leave the
    // recogniser ready for the next one.
    window().tap({ 100, 100 });
    EXPECT_EQ(tap->state(), State::Possible) << "recognised again, with nobody left to tell";
}

TEST_F(GestureRecognizerTest, ATapFailsWhenTheFingerMovesOrTwoComeDown)
{
    std::vector<State> states;
    attach(TapGestureRecognizer::create(), states);
    down({ 100, 100 });
    // Twenty points are too far for a tap, so it fails and the view gets its touch to the end,
    // lift included.
    move({ 100, 120 });
    up({ 100, 120 });
    down({ 100, 100 }, 0);
    // A second finger makes the tap fail. The view has not turned on multiple touch, so it hears
    // of the first finger alone: the log gains one "began" and one "ended", not two.
    down({ 120, 100 }, 1);
    up({ 100, 100 }, 0);
    up({ 120, 100 }, 1);
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(view().events, (std::vector<std::string> { "began", "moved", "ended", "began", "ended" }));
}

TEST_F(GestureRecognizerTest, ASingleTapWaitsForADoubleTapToFail)
{
    std::vector<State> singles;
    std::vector<State> doubles;
    auto single = attach(TapGestureRecognizer::create(), singles);
    auto twice = TapGestureRecognizer::create();
    twice->setNumberOfTapsRequired(2);
    attach(twice, doubles);
    // The single tap can no longer be recognised on the lift. It is held until the double tap has
    // failed, which happens when the longest allowed interval passes without a second tap.
    single->requireToFail(twice);

    window().tap({ 100, 100 });
    EXPECT_TRUE(singles.empty()) << "waiting for a second tap";
    clock().advance(TapGestureRecognizer::kMaximumTapInterval);
    EXPECT_EQ(singles, std::vector<State> { State::Recognized });
    EXPECT_TRUE(doubles.empty());

    singles.clear();
    window().tap({ 100, 100 });
    clock().advance(100ms);
    // Close enough in time and place, at 100 ms and two points each way, to complete the double
    // tap.
    window().tap({ 102, 102 });
    EXPECT_EQ(doubles, std::vector<State> { State::Recognized });
    // Lets any waiting single tap run out, so the empty list shows that it was dropped and not
    // merely late.
    clock().advance(1s);
    EXPECT_TRUE(singles.empty()) << "the double tap won";
}

TEST_F(GestureRecognizerTest, ALongPressBeginsAfterItsDurationOnTheClock)
{
    std::vector<State> states;
    auto press = attach(LongPressGestureRecognizer::create(), states);
    down({ 100, 100 });
    // One millisecond short of the half second it takes by default; the next step completes it.
    clock().advance(499ms);
    EXPECT_TRUE(states.empty());
    clock().advance(1ms);
    EXPECT_EQ(states, std::vector<State> { State::Began });
    // Once the press has begun, even a move of 50 points each way no longer makes it fail; it is
    // reported as a change, and the lift as the end.
    move({ 150, 150 });
    up({ 150, 150 });
    EXPECT_EQ(states, (std::vector<State> { State::Began, State::Changed, State::Ended }));
    EXPECT_EQ(press->state(), State::Possible);
}

TEST_F(GestureRecognizerTest, ALongPressFailsWhenLiftedEarlyOrMovedTooFar)
{
    std::vector<State> states;
    auto press = attach(LongPressGestureRecognizer::create(), states);
    press->setAllowableMovement(5);
    down({ 100, 100 });
    clock().advance(300ms);
    up({ 100, 100 });
    // Takes the clock past the half second after the early lift, so a timer left running would
    // show up in `states`.
    clock().advance(1s);
    down({ 100, 100 });
    // Six points against an allowance of five: the press fails at the move, and the second that
    // follows with the finger still down does not bring it back.
    move({ 100, 106 });
    clock().advance(1s);
    up({ 100, 106 });
    EXPECT_TRUE(states.empty());
}

TEST_F(GestureRecognizerTest, APanReportsTranslationAndVelocity)
{
    std::vector<State> states;
    auto pan = attach(PanGestureRecognizer::create(), states);
    std::vector<Point> translations;
    pan->addTarget(
        nullptr, [&](GestureRecognizer&) { translations.push_back(pan->translationInView(&view())); });

    down({ 100, 100 });
    clock().advance(16ms);
    // Five points are not enough to begin, but they are not lost: the translation is counted from
    // where the finger came down, so it reads 40,10 at 140,110.
    move({ 105, 100 });
    EXPECT_TRUE(states.empty()) << "not yet past the hysteresis";
    clock().advance(16ms);
    move({ 120, 100 });
    clock().advance(16ms);
    move({ 140, 110 });
    EXPECT_EQ(states, (std::vector<State> { State::Began, State::Changed }));
    EXPECT_EQ(translations.back(), Point(40, 10));
    Point velocity = pan->velocityInView(&view());
    // The finger went 40 points in three steps of 16 ms, which makes about 833 points a second.
    EXPECT_NEAR(velocity.x, 40 / 0.048, 1e-6) << "over the moves of the last 100 ms";

    // Starts the count afresh from the finger's present place, so the next move from 140 to 150
    // reads as 10 and not 50.
    pan->setTranslation({}, &view());
    clock().advance(16ms);
    move({ 150, 110 });
    EXPECT_EQ(translations.back(), Point(10, 0));

    // Longer than the 100 ms over which speed is measured, so the earlier moves no longer count
    // and the lift ends the pan at rest.
    clock().advance(300ms);
    up({ 150, 110 });
    EXPECT_EQ(states.back(), State::Ended);
    EXPECT_NEAR(pan->velocityInView(&view()).x, 0, 1e-6) << "the finger rested before lifting";
}

TEST_F(GestureRecognizerTest, APanThatNeverMovesFailsAndTheViewKeepsItsTouches)
{
    std::vector<State> states;
    attach(PanGestureRecognizer::create(), states);
    down({ 100, 100 });
    up({ 100, 100 });
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(view().events, (std::vector<std::string> { "began", "ended" }));
}

TEST_F(GestureRecognizerTest, TranslationIsInTheAskedViewsSpace)
{
    auto scaled = View::create({ 0, 0, 100, 100 });
    // A view drawn at twice its size covers the same stretch of window with half as many of its
    // own points, so a move of 40 is 20 in its space. With no view given the result is the plain
    // 40.
    scaled->setTransform(AffineTransform::scale(2, 2));
    view().addSubview(scaled);
    std::vector<State> states;
    auto pan = attach(PanGestureRecognizer::create(), states);
    down({ 50, 50 });
    move({ 90, 50 });
    EXPECT_EQ(pan->translationInView(nullptr), Point(40, 0));
    EXPECT_EQ(pan->translationInView(scaled.get()), Point(20, 0));
    up({ 90, 50 });
}

TEST_F(GestureRecognizerTest, SwipesNeedDistanceDirectionAndSpeed)
{
    struct Case {
        const char* name;
        // Directions combine as bits, so one recogniser can accept left and right at once.
        unsigned direction;
        Point to;
        std::chrono::milliseconds after;
        bool recognized;
    };
    // Each row that fails spoils one thing. Against the accepted 70 points across in 100 ms, it
    // goes 30 points, goes the other way, takes 600 ms, or goes as far down as across.
    const Case cases[] = {
        { "right", SwipeDirection::Right, { 170, 110 }, 100ms, true },
        { "too short", SwipeDirection::Right, { 130, 100 }, 100ms, false },
        { "wrong way", SwipeDirection::Right, { 30, 100 }, 100ms, false },
        { "left allowed", SwipeDirection::Left | SwipeDirection::Right, { 30, 100 }, 100ms, true },
        { "too slow", SwipeDirection::Right, { 170, 100 }, 600ms, false },
        { "too slanted", SwipeDirection::Right, { 170, 170 }, 100ms, false },
        { "down", SwipeDirection::Down, { 100, 180 }, 100ms, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<State> states;
        auto swipe = SwipeGestureRecognizer::create();
        swipe->setDirection(c.direction);
        attach(swipe, states);
        down({ 100, 100 });
        clock().advance(c.after);
        move(c.to);
        up(c.to);
        EXPECT_EQ(!states.empty(), c.recognized);
        // The fixture's view stays through the whole loop, while `states` ends with each round;
        // taking the recogniser off keeps it from writing to the old vector and from joining in
        // the next case.
        view().removeGestureRecognizer(*swipe);
    }
}

TEST_F(GestureRecognizerTest, TheDelegateDecidesBeginningAndReceiving)
{
    auto delegate = std::make_shared<Delegate>();
    std::vector<State> states;
    auto tap = attach(TapGestureRecognizer::create(), states);
    tap->setDelegate(delegate);

    // A recogniser that may not begin does not cancel the view's touch either, so the view sees
    // the whole tap.
    delegate->begin = false;
    window().tap({ 100, 100 });
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(view().events, (std::vector<std::string> { "began", "ended" }));

    delegate->begin = true;
    delegate->receive = false;
    window().tap({ 100, 100 });
    EXPECT_TRUE(states.empty());

    delegate->receive = true;
    window().tap({ 100, 100 });
    // Three taps were made and one was recognised: the list is not cleared in between, so a
    // forbidden tap would have raised the count.
    EXPECT_EQ(states.size(), 1u);
}

TEST_F(GestureRecognizerTest, RecognisersExcludeEachOtherUnlessSimultaneous)
{
    std::vector<State> pans;
    std::vector<State> longPresses;
    auto pan = attach(PanGestureRecognizer::create(), pans);
    auto press = attach(LongPressGestureRecognizer::create(), longPresses);
    // With this allowance the 50 points of the pan cannot make the press fail by themselves, so
    // its silence in the first half comes from the pan having begun.
    press->setAllowableMovement(1000);

    down({ 100, 100 });
    move({ 150, 100 });
    clock().advance(1s);
    up({ 150, 100 });
    EXPECT_EQ(pans.front(), State::Began);
    EXPECT_TRUE(longPresses.empty()) << "the pan began first";

    pans.clear();
    auto delegate = std::make_shared<Delegate>();
    delegate->simultaneous = true;
    // Consent from one side is enough: the pan has no delegate, and both gestures still run to
    // their ends.
    press->setDelegate(delegate);
    down({ 100, 100 });
    move({ 150, 100 });
    clock().advance(1s);
    up({ 150, 100 });
    EXPECT_EQ(longPresses.front(), State::Began);
    EXPECT_EQ(pans.back(), State::Ended);
}

TEST_F(GestureRecognizerTest, WithoutCancellingTheViewSeesEveryTouch)
{
    std::vector<State> states;
    auto tap = attach(TapGestureRecognizer::create(), states);
    tap->setCancelsTouchesInView(false);
    window().tap({ 100, 100 });
    EXPECT_EQ(states.size(), 1u);
    EXPECT_EQ(view().events, (std::vector<std::string> { "began", "ended" }));
}

TEST_F(GestureRecognizerTest, RecognisersOfAncestorsSeeTouchesOfSubviews)
{
    auto child = View::create({ 10, 10, 50, 50 });
    view().addSubview(child);
    std::vector<State> states;
    attach(TapGestureRecognizer::create(), states);
    // The touch lands on the child, whose frame covers 10 to 60, and the recogniser on its parent
    // still sees it.
    window().tap({ 20, 20 });
    EXPECT_EQ(states.size(), 1u);
}

TEST_F(GestureRecognizerTest, DisablingMidGestureCancelsIt)
{
    std::vector<State> states;
    auto pan = attach(PanGestureRecognizer::create(), states);
    down({ 100, 100 });
    move({ 150, 100 });
    // The action hears of the cancellation once. The move and the lift that follow add nothing,
    // and the recogniser is back at Possible.
    pan->setEnabled(false);
    move({ 160, 100 });
    up({ 160, 100 });
    EXPECT_EQ(states, (std::vector<State> { State::Began, State::Cancelled }));
    EXPECT_EQ(pan->state(), State::Possible);
}

TEST_F(GestureRecognizerTest, TargetsEndWithTheirOwner)
{
    auto tap = TapGestureRecognizer::create();
    view().addGestureRecognizer(tap);
    int calls = 0;
    auto owner = std::make_shared<Object>();
    tap->addTarget(owner, [&](GestureRecognizer&) { ++calls; });
    window().tap({ 100, 100 });
    // The closure was added with an owner and holds nothing of it, so the recogniser itself must
    // notice that the owner has gone; the second tap leaves the count at 1.
    owner.reset();
    window().tap({ 200, 200 });
    EXPECT_EQ(calls, 1);
}

TEST_F(GestureRecognizerTest, SecondTapCountsAsADoubleTapForTheView)
{
    std::vector<int> counts;
    class Counter : public View {
    public:
        using View::View;
        // Must be set before the first touch, since touchesBegan() writes through it without a
        // check.
        std::vector<int>* counts { nullptr };
        void touchesBegan(const TouchSet& touches, const Event&) override
        {
            counts->push_back(touches.front()->tapCount());
        }
    };
    auto counter = std::make_shared<Counter>(Rect { 0, 0, 50, 50 });
    counter->counts = &counts;
    view().addSubview(counter);
    window().tap({ 10, 10 });
    // Within 200 ms and two points the second tap counts as 2; after a whole second the third, at
    // the same place, starts again from 1.
    clock().advance(200ms);
    window().tap({ 12, 10 });
    clock().advance(1s);
    window().tap({ 12, 10 });
    EXPECT_EQ(counts, (std::vector<int> { 1, 2, 1 }));
}

} // namespace tavo::test
