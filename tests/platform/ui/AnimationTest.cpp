/*
 * Exercises block animations, springs, keyframes, explicit layer animations and cross-dissolves by
 * moving a test clock and reading values at chosen moments. Most checks set the model value, which
 * a change updates at once, against the presentation value, which shows where the screen is at
 * that moment. Where a halfway value matters the curve is usually linear, so the expected number
 * is a plain share of the elapsed time. Completions receive true when an animation runs its course
 * and false when it is replaced or removed; the tests let pending work run before checking the
 * latter.
 */
#include "UITest.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/Control.h"
#include "platform/ui/KeyframeAnimation.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/SpringAnimation.h"
#include "platform/ui/TimingFunction.h"

#include <cmath>

using namespace platform;

namespace tavo::test {

class AnimationTest : public UITest {
protected:
    // The centre of this frame is (50, 50), the starting point of the position figures in the
    // tests below.
    std::shared_ptr<View> box() { return addView({ 0, 0, 100, 100 }); }

    static double shownOpacity(const View& view)
    {
        // std::get throws if the stored value is not a double, so a wrong type fails the test
        // instead of being converted.
        return std::get<double>(*view.layer()->presentationValueForKey("opacity"));
    }
    static Point shownCenter(const View& view)
    {
        return std::get<Point>(*view.layer()->presentationValueForKey("position"));
    }
    static AnimationOptions linear()
    {
        // With a linear curve, progress equals the elapsed share of the duration.
        AnimationOptions options;
        options.curve = AnimationCurve::Linear;
        return options;
    }
    static AnimationOptions dissolve()
    {
        AnimationOptions options = linear();
        options.transition = ViewTransition::CrossDissolve;
        return options;
    }
    // The picture a cross-dissolve lays over the view, if one is there.
    static std::shared_ptr<Layer> snapshotOver(const View& view)
    {
        auto& sublayers = view.layer()->sublayers();
        // Only the topmost sublayer is examined, and its name tells the transition's picture from
        // an ordinary sublayer.
        if (sublayers.empty() || sublayers.back()->name() != "transition snapshot")
            return nullptr;
        return sublayers.back();
    }
};

TEST_F(AnimationTest, TimingFunctionsFollowTheirCurves)
{
    struct Case {
        const char* name;
        TimingFunction function;
        double at25;
        double at50;
    };
    // Ease in and ease out mirror each other, so their halfway values add up to 1: 0.3153 +
    // 0.6847. Ease in-out is symmetric about its middle and therefore passes through 0.5 there.
    const Case cases[] = {
        { "linear", TimingFunction::linear(), 0.25, 0.5 },
        { "ease in", TimingFunction::easeIn(), 0.0935, 0.3153 },
        { "ease out", TimingFunction::easeOut(), 0.3781, 0.6847 },
        { "ease in-out", TimingFunction::easeInEaseOut(), 0.1291, 0.5 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.function.progress(0), 0, 1e-6);
        EXPECT_NEAR(c.function.progress(0.25), c.at25, 1e-3);
        EXPECT_NEAR(c.function.progress(0.5), c.at50, 1e-3);
        EXPECT_NEAR(c.function.progress(1), 1, 1e-6);
    }
    // Checks the mirror relation along the whole curve. At t = 0.5 it reads 0.6847 = 1 - 0.3153.
    for (double t = 0; t <= 1; t += 0.1)
        EXPECT_NEAR(
            TimingFunction::easeOut().progress(t), 1 - TimingFunction::easeIn().progress(1 - t), 1e-6);
    // The first control point has an x of 1.5. Outside 0 to 1 the curve could turn back in time
    // and give more than one progress for the same moment.
    EXPECT_THROW(TimingFunction(1.5, 0, 0, 1), std::invalid_argument);
}

TEST_F(AnimationTest, ABlockSetsFinalValuesAtOnceAndTheScreenCatchesUp)
{
    auto view = box();
    bool finished = false;
    int calls = 0;
    Animation::animate(
        1s, 0s, linear(), [&] { view->setAlpha(0); },
        [&](bool f) {
            finished = f;
            ++calls;
        });
    EXPECT_EQ(view->alpha(), 0);
    EXPECT_NEAR(shownOpacity(*view), 1, 1e-9);
    // A quarter of the second has passed, so opacity has gone a quarter of the way from 1 to 0 and
    // shows 0.75.
    clock().advance(250ms);
    EXPECT_NEAR(shownOpacity(*view), 0.75, 1e-9);
    // This brings the total to 999 ms, one short of the end, so the completion must not have run
    // yet.
    clock().advance(749ms);
    EXPECT_EQ(calls, 0);
    clock().advance(1ms);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(view->layer()->hasAnimations());
    EXPECT_NEAR(shownOpacity(*view), 0, 1e-9);
}

TEST_F(AnimationTest, AFrameChangeAnimatesSizeAndPosition)
{
    auto view = box();
    Animation::animate(1s, 0s, linear(), [&] { view->setFrame({ 100, 100, 200, 50 }); });
    EXPECT_EQ(view->frame(), Rect(100, 100, 200, 50));
    // Halfway, the centre has moved from (50, 50) towards (200, 125) and shows (125, 87.5), while
    // the size has gone from 100 by 100 towards 200 by 50 and shows 150 by 75. Taking half the
    // size from the centre puts the origin at (50, 50).
    clock().advance(500ms);
    auto shown = view->layer()->presentationLayer();
    EXPECT_EQ(shown->frame(), Rect(50, 50, 150, 75));
}

TEST_F(AnimationTest, AReplacedAnimationCompletesUnfinished)
{
    auto view = box();
    std::vector<bool> results;
    Animation::animate(
        1s, [&] { view->setAlpha(0); }, [&](bool f) { results.push_back(f); });
    clock().advance(500ms);
    // Animating the same property again takes the place of the running animation, whose completion
    // then gets false.
    Animation::animate(
        1s, [&] { view->setAlpha(1); }, [&](bool f) { results.push_back(f); });
    // The replaced block reports after pending work runs, without waiting for the rest of its
    // original second.
    runPending();
    EXPECT_EQ(results, std::vector<bool> { false });
    clock().advance(1s);
    EXPECT_EQ(results, (std::vector<bool> { false, true }));
}

TEST_F(AnimationTest, BeginFromCurrentStateStartsWhereTheScreenIs)
{
    auto view = box();
    Animation::animate(1s, 0s, linear(), [&] { view->setCenter({ 150, 50 }); });
    clock().advance(500ms);
    EXPECT_EQ(shownCenter(*view), Point(100, 50));

    AnimationOptions fromCurrent = linear();
    // The model value is already (150, 50), but the screen shows (100, 50). This option makes the
    // new animation start from the latter, so nothing jumps.
    fromCurrent.beginFromCurrentState = true;
    Animation::animate(1s, 0s, fromCurrent, [&] { view->setCenter({ 100, 150 }); });
    EXPECT_EQ(shownCenter(*view), Point(100, 50));
    // Halfway from (100, 50) to (100, 150), y is 100.
    clock().advance(500ms);
    EXPECT_EQ(shownCenter(*view), Point(100, 100));

    // Without the option the start is the model value (100, 150), although the screen was showing
    // (100, 100).
    Animation::animate(1s, 0s, linear(), [&] { view->setCenter({ 0, 0 }); });
    EXPECT_EQ(shownCenter(*view), Point(100, 150)) << "otherwise it starts from the old model value";
}

TEST_F(AnimationTest, ADelayedAnimationHoldsTheOldValueUntilItStarts)
{
    auto view = box();
    bool done = false;
    // The duration comes first and the delay second, so this runs from 2 s to 3 s.
    Animation::animate(
        1s, 2s, linear(), [&] { view->setAlpha(0); }, [&](bool) { done = true; });
    clock().advance(1s);
    EXPECT_NEAR(shownOpacity(*view), 1, 1e-9);
    // The clock now stands at 2.5 s, half a second into the run, so opacity is 0.5. The next
    // advance stops 1 ms short of the end.
    clock().advance(1500ms);
    EXPECT_NEAR(shownOpacity(*view), 0.5, 1e-9);
    clock().advance(499ms);
    EXPECT_FALSE(done);
    clock().advance(1ms);
    EXPECT_TRUE(done);
}

TEST_F(AnimationTest, WithAnimationsOffEverythingHappensBeforeTheCallReturns)
{
    auto view = box();
    Animation::setAnimationsEnabled(false);
    // An empty optional tells "not called yet" apart from "called with false", which a plain bool
    // could not.
    std::optional<bool> finished;
    Animation::animate(
        1s, [&] { view->setAlpha(0); }, [&](bool f) { finished = f; });
    EXPECT_EQ(finished, true);
    EXPECT_FALSE(view->layer()->hasAnimations());

    std::optional<bool> explicitFinished;
    auto fade = BasicAnimation::create("opacity", 1.0, 0.5);
    fade->setDuration(3s);
    fade->setCompletion([&](bool f) { explicitFinished = f; });
    // Explicit animations obey the switch too: this one completes with true and is never left on
    // the layer, despite its 3 s duration.
    view->layer()->addAnimation(fade, "fade");
    EXPECT_EQ(explicitFinished, true);
    EXPECT_FALSE(view->layer()->hasAnimations());
}

TEST_F(AnimationTest, PerformWithoutAnimationInsideABlockDoesNotAnimate)
{
    auto view = box();
    auto other = box();
    Animation::animate(1s, [&] {
        view->setAlpha(0.5);
        // The suppression covers only the inner block; the alpha change just above it still
        // animates.
        Animation::performWithoutAnimation([&] { other->setAlpha(0.5); });
    });
    EXPECT_TRUE(view->layer()->hasAnimations());
    EXPECT_FALSE(other->layer()->hasAnimations());
}

TEST_F(AnimationTest, ABlockWithNothingToAnimateCompletesOnTheNextTurn)
{
    auto view = box();
    std::optional<bool> finished;
    // The alpha is already 1, so there is no change to animate and no duration to wait for.
    Animation::animate(
        1s, [&] { view->setAlpha(1); }, [&](bool f) { finished = f; });
    // This tests that the optional is empty, meaning that the completion has not been called, not
    // that it reported false.
    EXPECT_FALSE(finished);
    runPending();
    EXPECT_EQ(finished, true);
}

TEST_F(AnimationTest, RemovingAViewsLayerAnimationsEndsTheBlockUnfinished)
{
    auto view = box();
    std::optional<bool> finished;
    Animation::animate(
        1s,
        [&] {
            view->setCenter({ 10, 10 });
        },
        [&](bool f) { finished = f; });
    // Removing the animations drops only the movement on screen. The model keeps the new centre,
    // as the last check shows.
    view->layer()->removeAllAnimations();
    runPending();
    EXPECT_EQ(finished, false);
    EXPECT_EQ(view->center(), Point(10, 10));
}

TEST_F(AnimationTest, KeyframesPlayAtTheirShareOfTheDuration)
{
    auto view = box();
    AnimationOptions options = linear();
    Animation::animateKeyframes(1s, 0s, options, [&] {
        // Start and length are fractions of the whole duration: this step covers 0 to 500 ms and
        // the next covers 500 ms to 1 s.
        Animation::addKeyframe(0, 0.5, [&] { view->setCenter({ 50, 150 }); });
        Animation::addKeyframe(0.5, 0.5, [&] { view->setCenter({ 150, 150 }); });
    });
    // The model holds the value of the last keyframe as soon as the call returns.
    EXPECT_EQ(view->center(), Point(150, 150));
    // Halfway through the first step, y has gone from 50 towards 150 and shows 100. Later, at 750
    // ms, x is halfway from 50 to 150 in the second step.
    clock().advance(250ms);
    EXPECT_EQ(shownCenter(*view), Point(50, 100));
    clock().advance(250ms);
    EXPECT_EQ(shownCenter(*view), Point(50, 150));
    clock().advance(250ms);
    EXPECT_EQ(shownCenter(*view), Point(100, 150));
}

TEST_F(AnimationTest, ASpringSettlesOnTheTargetAndOvershootsWhenLightlyDamped)
{
    auto view = box();
    Animation::animateWithSpring(1s, 0s, 0.3, 0, {}, [&] { view->setCenter({ 150, 50 }); });
    double furthest = 0;
    // A hundred steps of 10 ms cover the full second. Sampling along the way is needed because an
    // overshoot is gone again by the end.
    for (int i = 0; i < 100; ++i) {
        clock().advance(10ms);
        if (view->layer()->hasAnimations())
            furthest = std::max(furthest, shownCenter(*view).x);
    }
    EXPECT_GT(furthest, 150);
    EXPECT_EQ(shownCenter(*view), Point(150, 50));

    auto stiff = SpringAnimation::create("position.x", 0.0, 100.0);
    // A damping ratio of 1 is critical damping: the value approaches its target without passing
    // it, so no sample may exceed 100 beyond rounding error.
    stiff->setDampingRatio(1);
    for (double t = 0; t <= 1; t += 0.05)
        EXPECT_LE(std::get<double>(stiff->valueAt(t, 0.0)), 100 + 1e-9);
    // With no damping a spring would swing for ever and never settle.
    EXPECT_THROW(stiff->setDampingRatio(0), std::invalid_argument);
}

TEST_F(AnimationTest, ExplicitAnimationsRepeatReverseAndHoldTheirEnd)
{
    auto layer = box()->layer();
    auto pulse = BasicAnimation::create("opacity", 1.0, 0.0);
    pulse->setDuration(1s);
    pulse->setTimingFunction(TimingFunction::linear());
    pulse->setRepeatCount(2);
    pulse->setAutoreverses(true);
    pulse->setFillMode(FillMode::Forwards);
    // Together with the fill mode this keeps the animation in effect after its end; otherwise the
    // lookup by key at 4 s would find nothing.
    pulse->setRemovedOnCompletion(false);
    std::optional<bool> finished;
    pulse->setCompletion([&](bool f) { finished = f; });
    layer->addAnimation(pulse, "pulse");

    struct Step {
        std::chrono::milliseconds at;
        double opacity;
    };
    // One repeat is a second down and a second back, so two take 4 s. At 1500 ms the first return
    // is half done, giving 0.5; at 2750 ms the second descent is three quarters done, giving 0.25;
    // at 3750 ms the last return has reached 0.75.
    const Step steps[] = { { 250ms, 0.75 }, { 1500ms, 0.5 }, { 2750ms, 0.25 }, { 3750ms, 0.75 } };
    auto elapsed = 0ms;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.at.count());
        // The steps hold times from the start, so the clock moves only by the difference from the
        // previous step.
        clock().advance(step.at - elapsed);
        elapsed = step.at;
        EXPECT_NEAR(std::get<double>(*layer->presentationValueForKey("opacity")), step.opacity, 1e-9);
    }
    clock().advance(4s - elapsed);
    EXPECT_EQ(finished, true);
    ASSERT_NE(layer->animationForKey("pulse"), nullptr) << "kept after it ends";
    // A finished animation that stays attached can still be found by its key but no longer counts
    // as running.
    EXPECT_FALSE(layer->hasRunningAnimations());
    EXPECT_NEAR(std::get<double>(*layer->presentationValueForKey("opacity")), 1, 1e-9) << "reversed home";
}

TEST_F(AnimationTest, AnAnimationThatRepeatsForEverNeverCompletes)
{
    auto layer = box()->layer();
    auto spin = BasicAnimation::create("transform.rotation.z", 0.0, 6.0);
    spin->setRepeatCount(LayerAnimation::kRepeatForever);
    std::optional<bool> finished;
    spin->setCompletion([&](bool f) { finished = f; });
    layer->addAnimation(spin, "spin");
    clock().advance(1h);
    // The optional is still empty after an hour. Only the removal below ends the animation, and it
    // then reports false.
    EXPECT_FALSE(finished);
    EXPECT_TRUE(layer->hasRunningAnimations());
    layer->removeAnimation("spin");
    runPending();
    EXPECT_EQ(finished, false);
}

TEST_F(AnimationTest, KeyframeAnimationsSupportDiscreteSteps)
{
    auto steps = KeyframeAnimation::create("opacity", { 0.0, 0.5, 1.0 });
    steps->setCalculationMode(KeyframeAnimation::Mode::Discrete);
    // Three values in discrete mode split the time into equal thirds, so 0.2 falls in the first,
    // 0.4 in the second and 0.9 in the third. The 9.0 differs from all three, so the results must
    // come from the keyframes.
    EXPECT_EQ(std::get<double>(steps->valueAt(0.2, 9.0)), 0.0);
    EXPECT_EQ(std::get<double>(steps->valueAt(0.4, 9.0)), 0.5);
    EXPECT_EQ(std::get<double>(steps->valueAt(0.9, 9.0)), 1.0);
    auto blend = KeyframeAnimation::create("opacity", { 0.0, 1.0, 0.0 });
    // The rise now takes the first quarter and the fall the remaining three. Both samples are
    // halfway through their part: 0.125 of 0.25, and (0.625 - 0.25) / 0.75 = 0.5.
    blend->setKeyTimes({ 0, 0.25, 1 });
    EXPECT_NEAR(std::get<double>(blend->valueAt(0.125, 9.0)), 0.5, 1e-9);
    EXPECT_NEAR(std::get<double>(blend->valueAt(0.625, 9.0)), 0.5, 1e-9);
    EXPECT_THROW(blend->setKeyTimes({ 0.5, 0.25 }), std::invalid_argument);
}

TEST_F(AnimationTest, RotationAnimatesTheWholeTurn)
{
    auto layer = box()->layer();
    // A full turn ends on the same matrix it began with, so blending matrices would show no
    // movement. Blending the angle gives half a turn at 500 ms, which takes (1, 0) to (-1, 0).
    auto spin = BasicAnimation::create("transform.rotation.z", 0.0, 2 * std::numbers::pi);
    spin->setDuration(1s);
    spin->setTimingFunction(TimingFunction::linear());
    layer->addAnimation(spin, "spin");
    clock().advance(500ms);
    Point p = layer->presentationLayer()->transform().apply(Point { 1, 0 });
    EXPECT_NEAR(p.x, -1, 1e-9) << "half a turn, not a shrink through nothing";
    EXPECT_NEAR(p.y, 0, 1e-9);
}

TEST_F(AnimationTest, AnimatedViewsIgnoreTouchesUnlessAllowed)
{
    auto view = box();
    Animation::animate(1s, [&] { view->setAlpha(0.9); });
    // While the view animates, the touch passes through it and lands on the window behind.
    EXPECT_EQ(window().hitTest({ 50, 50 }, nullptr), windowPtr());
    clock().advance(1s);
    EXPECT_EQ(window().hitTest({ 50, 50 }, nullptr), view);

    AnimationOptions allow;
    allow.allowUserInteraction = true;
    Animation::animate(1s, 0s, allow, [&] { view->setAlpha(0.8); });
    EXPECT_EQ(window().hitTest({ 50, 50 }, nullptr), view);
}

TEST_F(AnimationTest, ACrossDissolveFadesTheOldContentOutOverTheNew)
{
    auto view = box();
    view->setBackgroundColor(Color::rgb(1, 0, 0));
    std::vector<bool> results;
    Animation::transition(
        *view, 1s, dissolve(), [&] { view->setBackgroundColor(Color::rgb(0, 0, 1)); },
        [&](bool finished) { results.push_back(finished); });

    EXPECT_EQ(view->backgroundColor(), Color::rgb(0, 0, 1)) << "the change itself applies at once";
    EXPECT_FALSE(view->layer()->hasAnimations()) << "and does not animate on its own";
    // The picture is taken from the view as it was before the change, and covers the view's whole
    // bounds while it fades.
    auto snapshot = snapshotOver(*view);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->frame(), view->bounds());
    ASSERT_TRUE(snapshot->contents());
    EXPECT_EQ(snapshot->contents()->pixelColor(10, 10), Color::rgb(1, 0, 0)) << "the old content";

    clock().advance(500ms);
    EXPECT_NEAR(std::get<double>(*snapshot->presentationValueForKey("opacity")), 0.5, 1e-9);
    // Half way the screen shows half of each.
    auto middle = Renderer::renderView(*view)->pixelColor(20, 20);
    // Red at half opacity over solid blue leaves half of each; the tolerance allows for rounding
    // in the rendered pixels.
    EXPECT_NEAR(middle.r, 0.5, 0.02);
    EXPECT_NEAR(middle.b, 0.5, 0.02);
    EXPECT_TRUE(results.empty());

    clock().advance(500ms);
    EXPECT_EQ(results, std::vector<bool> { true });
    // The local pointer still owns the layer, so the check looks among the view's sublayers to see
    // whether it was taken off.
    EXPECT_FALSE(snapshotOver(*view)) << "the picture goes when the fade ends";
    EXPECT_EQ(Renderer::renderView(*view)->pixelColor(20, 20), Color::rgb(0, 0, 1));
    clock().advance(2s);
    EXPECT_EQ(results.size(), 1U) << "the completion runs once";
}

TEST_F(AnimationTest, ACrossDissolveOfATranslucentViewPicturesItAtFullOpacity)
{
    auto view = box();
    view->setBackgroundColor(Color::rgb(1, 0, 0));
    view->setAlpha(0.5);
    Animation::transition(*view, 1s, dissolve(), [&] { view->setBackgroundColor(Color::white()); });
    auto snapshot = snapshotOver(*view);
    ASSERT_TRUE(snapshot);
    // The view's opacity applies to the picture on screen; baked in as well, it would count twice.
    EXPECT_EQ(snapshot->contents()->pixelColor(10, 10), Color::rgb(1, 0, 0));
    EXPECT_EQ(view->alpha(), 0.5);
}

TEST_F(AnimationTest, ACrossDissolveWithAnimationsOffOrWithoutDurationHappensAtOnce)
{
    struct Case {
        const char* name;
        bool enabled;
        Duration duration;
    };
    const Case cases[] = { { "animations off", false, 1s }, { "no duration", true, 0s } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting this on each pass turns animations back on for the second case, leaving the zero
        // duration as the sole reason to finish at once.
        Animation::setAnimationsEnabled(c.enabled);
        auto view = box();
        int calls = 0;
        Animation::transition(
            *view, c.duration, dissolve(), [&] { view->setAlpha(0.3); },
            [&](bool finished) {
                EXPECT_TRUE(finished);
                ++calls;
            });
        // Neither the clock nor pending work has run, so the completion must have been called
        // inside the transition.
        EXPECT_EQ(calls, 1) << "before the call returns";
        EXPECT_FALSE(snapshotOver(*view));
        EXPECT_FALSE(view->layer()->hasAnimations());
        EXPECT_EQ(view->alpha(), 0.3);
    }
}

TEST_F(AnimationTest, ATransitionWithoutAnOptionAnimatesLikeABlock)
{
    auto view = box();
    // These options name no transition, so no picture is laid over the view and the alpha change
    // itself animates: 0.75 after a quarter of the time.
    Animation::transition(*view, 1s, linear(), [&] { view->setAlpha(0); });
    EXPECT_FALSE(snapshotOver(*view));
    clock().advance(250ms);
    EXPECT_NEAR(shownOpacity(*view), 0.75, 1e-9);
}

TEST_F(AnimationTest, ACrossDissolveWhoseViewGoesCompletesUnfinished)
{
    std::vector<bool> results;
    {
        auto view = box();
        Animation::transition(
            *view, 1s, dissolve(), [] {}, [&](bool finished) { results.push_back(finished); });
        // The view leaves the window before the clock moves at all, so the fade cannot have run
        // its course and its completion reports false.
        view->removeFromSuperview();
    }
    runPending();
    EXPECT_EQ(results, std::vector<bool> { false });
    // This goes past the original end of the fade, where a completion still scheduled would show
    // up as a second call.
    clock().advance(2s);
    EXPECT_EQ(results.size(), 1U);
}

TEST_F(AnimationTest, AControlTakesTouchesWhileItCrossDissolves)
{
    auto control = addView<Control>({ 0, 0, 100, 40 });
    int taps = 0;
    control->addTarget(nullptr, [&](Control&) { ++taps; }, ControlEvent::TouchUpInside);
    // The highlight that a finger going down brings fades in; the finger lifts half way.
    control->addTarget(
        nullptr,
        [&](Control& c) {
            // These options do not set the flag that allows user interaction, yet the finger
            // lifting during the fade must still count as a tap.
            Animation::transition(c, 250ms, dissolve(), [&] { c.setBackgroundColor(Color::rgb(0, 0, 1)); });
        },
        ControlEvent::TouchDown);
    down({ 50, 20 });
    // 100 ms is inside the 250 ms fade, and the assertion that follows makes sure that the picture
    // is still there when the finger lifts.
    clock().advance(100ms);
    ASSERT_TRUE(snapshotOver(*control));
    up({ 50, 20 });
    EXPECT_EQ(taps, 1);
}

} // namespace tavo::test
