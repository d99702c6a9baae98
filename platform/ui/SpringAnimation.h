#pragma once

// A basic animation that moves like a damped spring settling within its duration: a damping
// ratio of 1 arrives smoothly without overshoot, smaller ratios overshoot and swing back. The
// initial velocity is in whole changes per second (1 covers the full change in one second).

#include "platform/ui/BasicAnimation.h"

namespace platform {

class SpringAnimation final : public BasicAnimation {
public:
    static std::shared_ptr<SpringAnimation> create(
        std::string keyPath, AnimationValue from = {}, AnimationValue to = {});

    SpringAnimation(std::string keyPath, AnimationValue from, AnimationValue to);

    double dampingRatio() const { return m_dampingRatio; }
    // Above 0; values of 1 and more do not overshoot.
    void setDampingRatio(double);
    double initialVelocity() const { return m_initialVelocity; }
    void setInitialVelocity(double v) { m_initialVelocity = v; }

    // LayerAnimation
    std::shared_ptr<LayerAnimation> copy() const override;

protected:
    // BasicAnimation: the spring's position; the timing function is not used.
    double progressAt(double t) const override;

private:
    double m_dampingRatio { 1 };
    double m_initialVelocity { 0 };
};

} // namespace platform
