#include "platform/ui/TimingFunction.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace platform {

namespace {

// One coordinate of the cubic Bezier with end points 0 and 1.
double bezier(double t, double p1, double p2)
{
    double u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

double bezierSlope(double t, double p1, double p2)
{
    double u = 1 - t;
    return 3 * u * u * p1 + 6 * u * t * (p2 - p1) + 3 * t * t * (1 - p2);
}

} // namespace

TimingFunction::TimingFunction(double c1x, double c1y, double c2x, double c2y)
    : m_c1x(c1x)
    , m_c1y(c1y)
    , m_c2x(c2x)
    , m_c2y(c2y)
{
    // x must grow with time for the curve to be a function of it.
    if (c1x < 0 || c1x > 1 || c2x < 0 || c2x > 1)
        throw std::invalid_argument("TimingFunction: control point x values must lie in 0..1");
}

double TimingFunction::progress(double x) const
{
    x = std::clamp(x, 0.0, 1.0);
    if (m_c1x == m_c1y && m_c2x == m_c2y)
        return x;
    // Solve bezier_x(t) = x: Newton's method from a good start, bisection when the slope is flat.
    double t = x;
    for (int i = 0; i < 8; ++i) {
        double error = bezier(t, m_c1x, m_c2x) - x;
        if (std::abs(error) < 1e-7)
            return bezier(t, m_c1y, m_c2y);
        double slope = bezierSlope(t, m_c1x, m_c2x);
        if (std::abs(slope) < 1e-6)
            break;
        t -= error / slope;
    }
    double lo = 0;
    double hi = 1;
    t = x;
    for (int i = 0; i < 60; ++i) {
        double value = bezier(t, m_c1x, m_c2x);
        if (std::abs(value - x) < 1e-7)
            break;
        if (value < x)
            lo = t;
        else
            hi = t;
        t = (lo + hi) / 2;
    }
    return bezier(t, m_c1y, m_c2y);
}

std::ostream& operator<<(std::ostream& out, const TimingFunction& f)
{
    return out << "TimingFunction(" << f.c1x() << ", " << f.c1y() << ", " << f.c2x() << ", " << f.c2y()
               << ")";
}

} // namespace platform
