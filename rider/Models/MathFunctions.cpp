/*
 * Stateless helpers for points, angles and signs.
 */
#include "rider/Models/MathFunctions.h"

#include <cmath>
#include <numbers>

namespace rider {

float RQDistanceBetweenPoints(float x1, float y1, float x2, float y2)
{
    // Widened before subtracting, so the squares cannot overflow; (0, 0) to (3, 4) gives 5.
    double dx = static_cast<double>(x2) - x1;
    double dy = static_cast<double>(y2) - y1;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

float RQDegreesToRadians(float degrees)
{
    return static_cast<float>(degrees * std::numbers::pi / 180.0);
}

int RQSign(long value)
{
    // Each comparison counts as 0 or 1: -7 gives 0 - 1 = -1.
    return (value > 0) - (value < 0);
}

} // namespace rider
