#pragma once

// An animation of one key path from one value to another. A missing from-value starts at the
// layer's model value; a missing to-value ends there (so an animation with neither shows the
// model value changing under it).
//
//   auto fade = platform::BasicAnimation::create("opacity", 1.0, 0.0);
//   fade->setDuration(300ms);
//   layer->addAnimation(fade, "fade");

#include "platform/ui/LayerAnimation.h"

namespace platform {

class BasicAnimation : public LayerAnimation {
public:
    static std::shared_ptr<BasicAnimation> create(
        std::string keyPath, AnimationValue from = {}, AnimationValue to = {});

    BasicAnimation(std::string keyPath, AnimationValue from, AnimationValue to);

    const AnimationValue& fromValue() const { return m_from; }
    void setFromValue(AnimationValue v) { m_from = std::move(v); }
    const AnimationValue& toValue() const { return m_to; }
    void setToValue(AnimationValue v) { m_to = std::move(v); }

    // LayerAnimation
    AnimationValue valueAt(double t, const AnimationValue& model) const override;
    std::shared_ptr<LayerAnimation> copy() const override;

protected:
    // The share of the change shown at unit time `t`; the timing function by default.
    virtual double progressAt(double t) const;
    void copyValuesTo(BasicAnimation&) const;

private:
    AnimationValue m_from;
    AnimationValue m_to;
};

} // namespace platform
