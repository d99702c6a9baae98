#pragma once

// Country and region tests on coordinates: a fast bounding box first, so that coordinates far
// from a region never cost a file read, then the region's outline from the application's
// resources.
//
//   if (RQCoordinateIsInChina(coordinate)) ...

#include "platform/location/Location.h"

namespace rider {

bool RQCoordinateIsInChina(platform::Coordinate2D);

} // namespace rider
