#pragma once

// How an animation's progress follows time: a cubic Bezier curve from (0, 0) to (1, 1) through
// two control points, as the phone platform's media timing functions are. A plain value.
//
//   auto ease = platform::TimingFunction::easeInEaseOut();
//   double shown = ease.progress(0.25);   // the share of the change shown a quarter of the way in

#include <ostream>

namespace platform {

class TimingFunction {
public:
    // Linear.
    TimingFunction() = default;
    TimingFunction(double c1x, double c1y, double c2x, double c2y);

    static TimingFunction linear() { return {}; }
    static TimingFunction easeIn() { return { 0.42, 0, 1, 1 }; }
    static TimingFunction easeOut() { return { 0, 0, 0.58, 1 }; }
    static TimingFunction easeInEaseOut() { return { 0.42, 0, 0.58, 1 }; }
    // What layer animations use when none is given.
    static TimingFunction defaultCurve() { return { 0.25, 0.1, 0.25, 1 }; }

    // The curve's value at time `t` (0..1; values outside are clamped).
    double progress(double t) const;

    double c1x() const { return m_c1x; }
    double c1y() const { return m_c1y; }
    double c2x() const { return m_c2x; }
    double c2y() const { return m_c2y; }
    bool operator==(const TimingFunction&) const = default;

private:
    double m_c1x { 0 };
    double m_c1y { 0 };
    double m_c2x { 1 };
    double m_c2y { 1 };
};

std::ostream& operator<<(std::ostream&, const TimingFunction&);

} // namespace platform
