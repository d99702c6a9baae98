#pragma once

// The geometry that the map back-ends and the request screens share: zoom levels and spans in the
// Mercator pixel space of zoom level 21, coordinate equality and distance, the regions that fit
// coordinates, route lines decoded from the encoded polyline format and cut at a coordinate.
// Plain functions; any thread.
//
//   double zoom = RQMapZoomLevelForLongitudeDelta(region, mapView->frame().size.width);
//   auto line = RQDecodeEncodedPolyline(leg.encodedPolyline().value_or(""));
//   auto ahead = RQRouteLineCutFromCoordinate(line, vehicle);

#include "platform/location/CoordinateRegion.h"
#include "platform/location/Location.h"

#include <limits>
#include <string_view>
#include <vector>

namespace rider {

// A zoom level as the map engines count it: a larger number shows a smaller area.
using RQMapZoomLevel = unsigned int;
// The zoom level (all bits set) that asks the camera to keep its current zoom.
inline constexpr RQMapZoomLevel kRQMapKeepZoomLevel = std::numeric_limits<RQMapZoomLevel>::max();

// The Mercator radius in pixels at zoom level 21 (2^28 / pi) and the offset of the world's centre
// in those pixels (2^28).
inline constexpr double kRQMapPixelRadiusAtZoom21 = 85445659.44705395;
inline constexpr double kRQMapPixelOffsetAtZoom21 = 268435456.0;

// The smallest half span, in degrees, of a region fitted around coordinates.
inline constexpr double kRQMapMinimumFittedDelta = 0.0015;

// How a route line is drawn.
enum class RQRoutePathStyle : int {
    Solid = 0,   // solid accent-blue line
    Dashed = 1,  // dashed accent-blue line
    FadeIn = 2,  // fades in from its start over its first stretch, then solid
    FadeOut = 3, // visible only near its start, fading out
    Growing = 4, // solid, growing from its start in an animation of 1.25 seconds
};

// The fractional zoom level at which the region's longitude span fills `width` points; never
// below 0, not rounded.
double RQMapZoomLevelForLongitudeDelta(const platform::CoordinateRegion& region, double width);

// The region around `center` that a view of `width` by `height` points shows at `zoomLevel`. Its
// deltas are HALF the extent of that view.
platform::CoordinateRegion RQMapRegionForCenterAndZoomLevel(
    platform::Coordinate2D center, RQMapZoomLevel zoomLevel, double width, double height);

// Whether the two coordinates agree within 2^-23 degrees in latitude and in longitude.
bool RQCoordinatesEqual(platform::Coordinate2D a, platform::Coordinate2D b);

// The great-circle distance in metres between the two coordinates.
double RQDistanceBetweenCoordinates(platform::Coordinate2D a, platform::Coordinate2D b);

// The region centred on `center` whose deltas reach `edge`: the absolute differences of the
// latitudes and of the longitudes (not doubled), each at least kRQMapMinimumFittedDelta.
platform::CoordinateRegion RQRegionThatFitsCenterCoordinate(platform::Coordinate2D center, platform::Coordinate2D edge);

// The region centred between the two coordinates that reaches both: each delta is half their
// difference, at least kRQMapMinimumFittedDelta.
platform::CoordinateRegion RQRegionThatFitsCoordinates(platform::Coordinate2D first, platform::Coordinate2D second);

// The coordinates of a path in the encoded polyline format (five decimals). A text that is not a
// whole, well-formed path (a value cut off, a character outside the format, a coordinate off the
// globe) decodes to no coordinates at all, so a damaged route is never drawn half.
std::vector<platform::Coordinate2D> RQDecodeEncodedPolyline(std::string_view encoded);

// The part of the route line from the point nearest `cut` to its end: that point followed by the
// points after the segment it lies on. A line of fewer than 3 points, and an invalid `cut`,
// answer the line unchanged.
std::vector<platform::Coordinate2D> RQRouteLineCutFromCoordinate(
    const std::vector<platform::Coordinate2D>& line, platform::Coordinate2D cut);

} // namespace rider
