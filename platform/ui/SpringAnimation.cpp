#include "platform/ui/SpringAnimation.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace platform {

std::shared_ptr<SpringAnimation> SpringAnimation::create(
    std::string keyPath, AnimationValue from, AnimationValue to)
{
    return std::make_shared<SpringAnimation>(std::move(keyPath), std::move(from), std::move(to));
}

SpringAnimation::SpringAnimation(std::string keyPath, AnimationValue from, AnimationValue to)
    : BasicAnimation(std::move(keyPath), std::move(from), std::move(to))
{
}

void SpringAnimation::setDampingRatio(double ratio)
{
    if (!(ratio > 0))
        throw std::invalid_argument("SpringAnimation::setDampingRatio: the ratio must be above 0");
    m_dampingRatio = ratio;
}

double SpringAnimation::progressAt(double t) const
{
    if (t >= 1)
        return 1;
    if (t <= 0)
        return 0;
    // A unit spring in time scaled to the duration, stiff enough that its swing has decayed to
    // about a thousandth when the duration is over (e^-6.9 ~ 0.001).
    double zeta = m_dampingRatio;
    double omega = 6.9 / zeta;
    if (zeta > 1)
        omega = 6.9 / (zeta - std::sqrt(zeta * zeta - 1)); // The slower of the two decays.
    omega = std::min(omega, 60.0);
    double v0 = m_initialVelocity * toSeconds(duration()); // In changes per unit of time.
    // x is the remaining distance to the target, starting at 1 and moving at -v0.
    double x;
    if (zeta < 1) {
        double wd = omega * std::sqrt(1 - zeta * zeta);
        double a = 1;
        double b = (zeta * omega * a - v0) / wd;
        x = std::exp(-zeta * omega * t) * (a * std::cos(wd * t) + b * std::sin(wd * t));
    } else if (zeta == 1) {
        x = std::exp(-omega * t) * (1 + (omega - v0) * t);
    } else {
        double root = omega * std::sqrt(zeta * zeta - 1);
        double r1 = -zeta * omega + root;
        double r2 = -zeta * omega - root;
        double c2 = (-v0 - r1) / (r2 - r1);
        double c1 = 1 - c2;
        x = c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t);
    }
    return 1 - x;
}

std::shared_ptr<LayerAnimation> SpringAnimation::copy() const
{
    auto result = std::make_shared<SpringAnimation>(keyPath(), fromValue(), toValue());
    copyValuesTo(*result);
    result->m_dampingRatio = m_dampingRatio;
    result->m_initialVelocity = m_initialVelocity;
    return result;
}

} // namespace platform
