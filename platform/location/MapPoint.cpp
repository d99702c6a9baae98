/*
 * Converts between coordinates and points on the square Web-Mercator world, and measures distance
 * by going back to coordinates, because map units stretch towards the poles.
 */
#include "platform/location/MapPoint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

MapPoint mapPointForCoordinate(Coordinate2D coordinate)
{
    // At a pole the sine reaches 1 or -1 and the logarithm below becomes infinite.
    const double latitude = std::clamp(coordinate.latitude, -kMapMaximumLatitude, kMapMaximumLatitude);
    const double sine = std::sin(latitude * std::numbers::pi / 180.0);
    const double x = (coordinate.longitude + 180.0) / 360.0 * kMapWorldWidth;
    // The equator has sine 0 and logarithm 0, giving y = 134217728, half the world.
    const double y
        = (0.5 - std::log((1.0 + sine) / (1.0 - sine)) / (4.0 * std::numbers::pi)) * kMapWorldWidth;
    return { x, y };
}

Coordinate2D coordinateForMapPoint(MapPoint point)
{
    const double longitude = point.x / kMapWorldWidth * 360.0 - 180.0;
    const double latitude = std::atan(std::sinh(std::numbers::pi * (1.0 - 2.0 * point.y / kMapWorldWidth)));
    return { latitude * 180.0 / std::numbers::pi, longitude };
}

double metersBetweenMapPoints(MapPoint from, MapPoint to)
{
    return greatCircleDistance(coordinateForMapPoint(from), coordinateForMapPoint(to));
}

} // namespace platform
