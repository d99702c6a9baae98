#pragma once

// The point of a route line nearest to a coordinate, measured on the flat map the line is drawn
// on; the map controller cuts a route line there. Plain functions; any thread.
//
//   std::size_t segment = 0;
//   auto cut = RQPolylineClosestCoordinate(vehicle, route, &segment);

#include "platform/location/Forward.h"
#include "platform/location/Location.h"
#include "platform/location/MapPoint.h"

#include <cstddef>

namespace rider {

// The point of the segment from `a` to `b` nearest to `point`.
platform::MapPoint RQClosestMapPointOnSegment(
    platform::MapPoint point, platform::MapPoint a, platform::MapPoint b);

// The index of the first of the segments (point i to point i + 1) nearest to `point`, and, when
// `distance` is given, its distance in metres. A line of fewer than two points answers 0 and the
// largest distance.
std::size_t RQPolylineClosestSegmentIndex(
    platform::MapPoint point, const platform::Polyline& polyline, double* distance = nullptr);

// The coordinate on the line nearest to `coordinate`, and, when `index` is given, the index of the
// segment it lies on. A line of one point answers that point; an empty line kInvalidCoordinate.
platform::Coordinate2D RQPolylineClosestCoordinate(
    platform::Coordinate2D coordinate, const platform::Polyline& polyline, std::size_t* index = nullptr);

} // namespace rider
