#pragma once

// An animation through a list of values at given times. Key times are fractions of the duration,
// one per value, rising from 0 to 1; without them the values are spread evenly. Linear mode
// blends between neighbours (each segment shaped by its own timing function when given);
// discrete mode shows each value until the next key time.
//
//   auto blink = platform::KeyframeAnimation::create("opacity", { 1.0, 0.0, 1.0 });
//   blink->setCalculationMode(platform::KeyframeAnimation::Mode::Discrete);

#include "platform/ui/LayerAnimation.h"

#include <vector>

namespace platform {

class KeyframeAnimation final : public LayerAnimation {
public:
    enum class Mode { Linear, Discrete };

    static std::shared_ptr<KeyframeAnimation> create(
        std::string keyPath, std::vector<AnimationValue> values = {});

    KeyframeAnimation(std::string keyPath, std::vector<AnimationValue> values);

    const std::vector<AnimationValue>& values() const { return m_values; }
    void setValues(std::vector<AnimationValue> v) { m_values = std::move(v); }
    const std::vector<double>& keyTimes() const { return m_keyTimes; }
    // Empty, or one per value, rising, from 0 to 1.
    void setKeyTimes(std::vector<double>);
    // One per segment (values - 1), or empty for linear segments.
    void setTimingFunctions(std::vector<TimingFunction> f) { m_segmentTiming = std::move(f); }
    const std::vector<TimingFunction>& timingFunctions() const { return m_segmentTiming; }
    Mode calculationMode() const { return m_mode; }
    void setCalculationMode(Mode m) { m_mode = m; }

    // LayerAnimation: the whole run first goes through timingFunction() (linear by default here).
    AnimationValue valueAt(double t, const AnimationValue& model) const override;
    std::shared_ptr<LayerAnimation> copy() const override;

private:
    double keyTime(std::size_t i) const;

    std::vector<AnimationValue> m_values;
    std::vector<double> m_keyTimes;
    std::vector<TimingFunction> m_segmentTiming;
    Mode m_mode { Mode::Linear };
};

} // namespace platform
