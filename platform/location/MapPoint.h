#pragma once

// Points on the flat Web-Mercator map of the whole world, as the phone platform's maps count them:
// the world is kMapWorldWidth units wide and as tall, x grows eastwards from longitude -180 and y
// southwards from the Mercator limit in the north. Straight lines between map points are what a
// map draws between coordinates. Plain values; any thread.
//
//   auto point = platform::mapPointForCoordinate({ 52.52, 13.405 });
//   double metres = platform::metersBetweenMapPoints(point, platform::mapPointForCoordinate(other));

#include "platform/location/Location.h"

namespace platform {

// The width and height of the world in map points (2^28, the zoom-level-0 world of 256-unit tiles
// counted at zoom level 20).
inline constexpr double kMapWorldWidth = 268435456.0;
// The latitude the square world ends at, north and south; coordinates beyond it map to its edge.
inline constexpr double kMapMaximumLatitude = 85.0511287798066;

struct MapPoint {
    double x { 0 };
    double y { 0 };

    bool operator==(const MapPoint&) const = default;
};

MapPoint mapPointForCoordinate(Coordinate2D);
Coordinate2D coordinateForMapPoint(MapPoint);
// The great-circle distance in metres between the coordinates of the two points.
double metersBetweenMapPoints(MapPoint, MapPoint);

} // namespace platform
