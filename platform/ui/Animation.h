#pragma once

// Block animations of views. Inside the block, setting an animatable property sets its final
// (model) value at once and records the change; when the block returns, each change becomes an
// animation from the old value to the new one on the layer, and the completion runs when they
// have all ended (finished == false if one was removed or replaced first). Main thread only.
//
//   platform::Animation::animate(300ms, [&] { card->setAlpha(0); },
//       platform::weakBlock(this, [](Panel& self, bool finished) { ... }));   // runs only if the panel lives
//
//   platform::Animation::animateKeyframes(1s, 0s, {}, [&] {
//       platform::Animation::addKeyframe(0, 0.5, [&] { pin->setCenter({ 100, 80 }); });
//       platform::Animation::addKeyframe(0.5, 0.5, [&] { pin->setCenter({ 100, 100 }); });
//   });
//
// A transition changes a view's content as a whole instead of property by property: with the
// cross-dissolve, the old picture of the view fades out over the new one.
//
//   platform::AnimationOptions dissolve;
//   dissolve.transition = platform::ViewTransition::CrossDissolve;
//   platform::Animation::transition(*button, 250ms, dissolve, [&] { button->setHighlighted(true); });
//
// With animations switched off (setAnimationsEnabled(false), or inside performWithoutAnimation)
// the changes apply with no animation and the completion runs before the call returns, with
// finished == true; explicit layer animations added then are over as soon as they are added.

#include "platform/foundation/Clock.h"
#include "platform/ui/AnimationValue.h"
#include "platform/ui/TimingFunction.h"

#include <functional>
#include <string_view>

namespace platform {

class Layer;
class View;

// For setters that may animate their change (setValue(v, Animated::Yes)).
enum class Animated { No, Yes };

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

// How Animation::transition() replaces a view's content.
enum class ViewTransition { None, CrossDissolve };

struct AnimationOptions {
    AnimationCurve curve { AnimationCurve::EaseInOut };
    // Start from what is on screen (an animation in flight) instead of the old model value.
    bool beginFromCurrentState { false };
    // Touches reach the animated views while they move (they do not by default).
    bool allowUserInteraction { false };
    // Repeat for ever; the completion then never runs unless the animation is removed.
    bool repeat { false };
    // Run forward then backward (each repetition when repeating).
    bool autoreverse { false };
    // Only for Animation::transition().
    ViewTransition transition { ViewTransition::None };
};

class Animation final {
public:
    using Changes = std::function<void()>;
    using Completion = std::function<void(bool finished)>;

    Animation() = delete;

    static void animate(Duration duration, const Changes&, Completion = {});
    static void animate(
        Duration duration, Duration delay, const AnimationOptions&, const Changes&, Completion = {});
    // A spring that settles within `duration`; see SpringAnimation for the two parameters.
    static void animateWithSpring(Duration duration, Duration delay, double dampingRatio,
        double initialVelocity, const AnimationOptions&, const Changes&, Completion = {});
    // Changes made in addKeyframe calls inside `changes` play at their share of the duration;
    // changes made outside any keyframe span the whole duration.
    static void animateKeyframes(
        Duration duration, Duration delay, const AnimationOptions&, const Changes&, Completion = {});
    // `relativeStart` and `relativeDuration` are fractions of the enclosing keyframe animation.
    // Outside animateKeyframes the changes simply apply.
    static void addKeyframe(double relativeStart, double relativeDuration, const Changes&);
    // Changes the content of `view`. With the cross-dissolve transition the changes apply at
    // once, unanimated, under a picture of the view as it was, which fades out over `duration` and
    // is then removed; the completion runs once, when the fade ends (finished == false if the
    // picture went first). Touches reach the view all the while. Without a transition the
    // changes animate as in animate().
    static void transition(
        View&, Duration duration, const AnimationOptions&, const Changes&, Completion = {});
    // Applies `changes` without animating them, even inside an animation block.
    static void performWithoutAnimation(const Changes&);

    // The process-wide switch (on by default; tests and the headless host may turn it off so
    // everything happens at once).
    static bool areAnimationsEnabled();
    static void setAnimationsEnabled(bool);

    static TimingFunction timingFunction(AnimationCurve);

    // Internal to Layer: whether changes are being recorded by a block, or kept from animating.
    static bool isRecordingChanges();
    static bool isSuppressed();
    static void recordChange(
        Layer&, std::string_view key, const AnimationValue& before, const AnimationValue& presented);
};

} // namespace platform
