#pragma once

// Plain math for screen geometry. Single-precision arguments, as the drawing code keeps them, with
// the arithmetic done in double precision.

namespace rider {

// The straight-line distance between (x1, y1) and (x2, y2).
float RQDistanceBetweenPoints(float x1, float y1, float x2, float y2);
// Degrees to radians.
float RQDegreesToRadians(float degrees);
// -1 for a negative number, 0 for 0, 1 for a positive number.
int RQSign(long value);

} // namespace rider
