/*
 * Blends between two stored endpoint values: valueAt picks the endpoints, asks progressAt for the
 * share and hands all three to interpolateValues.
 */
#include "platform/ui/BasicAnimation.h"

namespace platform {

std::shared_ptr<BasicAnimation> BasicAnimation::create(
    std::string keyPath, AnimationValue from, AnimationValue to)
{
    return std::make_shared<BasicAnimation>(std::move(keyPath), std::move(from), std::move(to));
}

BasicAnimation::BasicAnimation(std::string keyPath, AnimationValue from, AnimationValue to)
    : LayerAnimation(std::move(keyPath))
    , m_from(std::move(from))
    , m_to(std::move(to))
{
}

double BasicAnimation::progressAt(double t) const
{
    return timingFunction().progress(t);
}

AnimationValue BasicAnimation::valueAt(double t, const AnimationValue& model) const
{
    // An empty endpoint is resolved on each call, so it follows the model: with no from-value, a
    // to-value of 1.0, a model of 0.0 and progress 0.25, the result is 0.25.
    const auto& from = std::holds_alternative<std::monostate>(m_from) ? model : m_from;
    const auto& to = std::holds_alternative<std::monostate>(m_to) ? model : m_to;
    return interpolateValues(from, to, progressAt(t));
}

void BasicAnimation::copyValuesTo(BasicAnimation& other) const
{
    copySettingsTo(other);
    other.m_from = m_from;
    other.m_to = m_to;
}

std::shared_ptr<LayerAnimation> BasicAnimation::copy() const
{
    auto result = std::make_shared<BasicAnimation>(keyPath(), m_from, m_to);
    // Also brings over the settings that the constructor does not take.
    copyValuesTo(*result);
    return result;
}

} // namespace platform
