#pragma once

// Country and region tests on coordinates: a fast bounding box first, so that coordinates far
// from a region never cost a file read, then the region's outline from the application's
// resources.
//
//   if (RQCoordinateIsInChina(coordinate)) ...

#include "platform/location/Location.h"

#include <optional>

namespace rider {

bool RQCoordinateIsInChina(platform::Coordinate2D);

// Whether the rider is in the region: by the location when one is given and lies inside, else by
// the current locale, so that a rider without a fix (or abroad) still counts by the device's
// region setting.
bool RQLocationIsInChina(const std::optional<platform::Location>&);
bool RQLocationIsInIndia(const std::optional<platform::Location>&);

} // namespace rider
