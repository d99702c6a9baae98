#pragma once

// An explicit animation of one layer property, named by key path. Adding it to a layer
// (Layer::addAnimation) copies it and starts the copy; the layer's model value does not change:
// the animation only changes what is shown (the presentation) while it runs. Main thread only.
//
//   auto spin = platform::BasicAnimation::create("transform.rotation.z", 0.0, 2 * std::numbers::pi);
//   spin->setDuration(1s);
//   spin->setRepeatCount(platform::LayerAnimation::kRepeatForever);
//   spinner->layer()->addAnimation(spin, "spin");
//
// Timing: the animation starts at beginTime (the moment it is added when unset) and runs for
// duration, repeated repeatCount times (doubled when it autoreverses). Before the start and after
// the end it shows nothing, unless the fill mode says to hold the first or last value. When it
// ends it is removed (unless removedOnCompletion is off) and its completion runs with
// finished == true; removed or replaced before then, the completion gets finished == false.

#include "platform/foundation/Clock.h"
#include "platform/foundation/Object.h"
#include "platform/ui/AnimationValue.h"
#include "platform/ui/TimingFunction.h"

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class CompletionGroup;
class LayerAnimation;

enum class FillMode { Removed, Forwards, Backwards, Both };

// Told when an animation added to a layer stops. Held weakly.
class AnimationDelegate {
public:
    virtual ~AnimationDelegate() = default;
    virtual void animationDidStop(const LayerAnimation&, bool finished) = 0;
};

class LayerAnimation : public Object {
public:
    using Completion = std::function<void(bool finished)>;
    static constexpr double kRepeatForever = std::numeric_limits<double>::infinity();
    static constexpr Duration kDefaultDuration = std::chrono::milliseconds(250);

    ~LayerAnimation() override;

    const std::string& keyPath() const { return m_keyPath; }
    void setKeyPath(std::string keyPath) { m_keyPath = std::move(keyPath); }
    Duration duration() const { return m_duration; }
    void setDuration(Duration);
    // On the clock; unset means "when added".
    std::optional<TimePoint> beginTime() const { return m_beginTime; }
    void setBeginTime(std::optional<TimePoint> t) { m_beginTime = t; }
    const TimingFunction& timingFunction() const { return m_timing; }
    void setTimingFunction(const TimingFunction& f) { m_timing = f; }
    // How many times the animation runs (fractions allowed); 0 means once.
    double repeatCount() const { return m_repeatCount; }
    void setRepeatCount(double);
    bool autoreverses() const { return m_autoreverses; }
    void setAutoreverses(bool a) { m_autoreverses = a; }
    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode f) { m_fillMode = f; }
    bool isRemovedOnCompletion() const { return m_removedOnCompletion; }
    void setRemovedOnCompletion(bool r) { m_removedOnCompletion = r; }
    // Whether touches reach the animated layer's view while this runs (block animations turn it
    // off unless asked).
    bool allowsUserInteraction() const { return m_allowsUserInteraction; }
    void setAllowsUserInteraction(bool a) { m_allowsUserInteraction = a; }

    // Runs once when the added copy stops (see above).
    void setCompletion(Completion c) { m_completion = std::move(c); }
    void setDelegate(std::weak_ptr<AnimationDelegate> d) { m_delegate = std::move(d); }

    // The time from the start to the end, repeats and reversal included; nullopt when it repeats
    // for ever.
    std::optional<Duration> activeDuration() const;
    // Where in one forward pass (0..1, before timing) the animation is `elapsed` after its start,
    // or nullopt when it shows nothing then (before the start or after the end, per fill mode).
    std::optional<double> unitTimeAt(Duration elapsed) const;
    // The value shown at unit time `t`; `model` is the layer's own value for the key path, which
    // fills in missing end values.
    virtual AnimationValue valueAt(double t, const AnimationValue& model) const = 0;

    // A copy with every setting, completion and delegate included.
    virtual std::shared_ptr<LayerAnimation> copy() const = 0;

protected:
    LayerAnimation() = default;
    explicit LayerAnimation(std::string keyPath);
    // Copies the settings shared by every kind of animation.
    void copySettingsTo(LayerAnimation&) const;

private:
    friend class Layer;
    friend class Animation;
    friend class Transaction;
    // Called once by the layer it runs on.
    void notifyStopped(bool finished);

    std::string m_keyPath;
    Duration m_duration { kDefaultDuration };
    std::optional<TimePoint> m_beginTime;
    TimingFunction m_timing { TimingFunction::defaultCurve() };
    double m_repeatCount { 0 };
    bool m_autoreverses { false };
    FillMode m_fillMode { FillMode::Removed };
    bool m_removedOnCompletion { true };
    bool m_allowsUserInteraction { true };
    Completion m_completion;
    std::weak_ptr<AnimationDelegate> m_delegate;
    // Blocks and transactions waiting for this animation (set on the running copy).
    std::vector<std::shared_ptr<CompletionGroup>> m_groups;
};

} // namespace platform
