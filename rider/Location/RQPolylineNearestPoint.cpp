/*
 * Finds the nearest point of a route by projecting the given point onto each segment in turn and
 * keeping the closest result. The projection works in flat map points, while the distances
 * compared are in metres. The coordinate lookup converts its input to a map point, asks for the
 * segment, then projects once more onto that segment.
 */
#include "rider/Location/RQPolylineNearestPoint.h"

#include "platform/location/Polyline.h"

#include <limits>

namespace rider {

platform::MapPoint RQClosestMapPointOnSegment(
    platform::MapPoint point, platform::MapPoint a, platform::MapPoint b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double along = (point.x - a.x) * dx + (point.y - a.y) * dy;
    // Also catches a segment of no length, where `along` is 0, so the division below never divides
    // by zero.
    if (along <= 0)
        return a;
    const double lengthSquared = dx * dx + dy * dy;
    if (along >= lengthSquared)
        return b;
    const double fraction = along / lengthSquared;
    // For a (0, 0), b (10, 0) and point (4, 3), `along` is 40 of 100, which gives (4, 0).
    return { a.x + dx * fraction, a.y + dy * fraction };
}

std::size_t RQPolylineClosestSegmentIndex(
    platform::MapPoint point, const platform::Polyline& polyline, double* distance)
{
    const auto& points = polyline.points();
    std::size_t closestIndex = 0;
    double closestDistance = std::numeric_limits<double>::max();
    // Written as i + 1 because size() - 1 would wrap round on an empty line.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const auto closest = RQClosestMapPointOnSegment(point, points[i], points[i + 1]);
        const double metres = platform::metersBetweenMapPoints(point, closest);
        if (metres < closestDistance) {
            closestDistance = metres;
            closestIndex = i;
        }
    }
    if (distance)
        *distance = closestDistance;
    return closestIndex;
}

platform::Coordinate2D RQPolylineClosestCoordinate(
    platform::Coordinate2D coordinate, const platform::Polyline& polyline, std::size_t* index)
{
    const auto point = platform::mapPointForCoordinate(coordinate);
    const std::size_t segment = RQPolylineClosestSegmentIndex(point, polyline);
    if (index)
        *index = segment;
    const auto& points = polyline.points();
    if (segment + 1 < points.size())
        return platform::coordinateForMapPoint(
            RQClosestMapPointOnSegment(point, points[segment], points[segment + 1]));
    if (!points.empty())
        return polyline.coordinates().front();
    return platform::kInvalidCoordinate;
}

} // namespace rider
