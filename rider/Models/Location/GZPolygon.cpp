/*
 * Holds a ring of coordinates and tests whether a point lies in it, treating latitude and
 * longitude as plane coordinates. The test looks for an exact match with a vertex, then compares
 * with the bounding box, and only then counts edge crossings along the point's parallel.
 */
#include "rider/Models/Location/GZPolygon.h"

#include <algorithm>
#include <utility>

namespace rider {

GZPolygon GZPolygon::polygonWithCoordinates(const platform::Coordinate2D* coordinates, std::uint32_t count)
{
    return GZPolygon(coordinates, count);
}

// The caller must supply at least `count` readable elements; they are copied, so the array need
// not outlive the call.
GZPolygon::GZPolygon(const platform::Coordinate2D* coordinates, std::uint32_t count)
    : m_coordinates(coordinates, coordinates + count)
{
}

GZPolygon::GZPolygon(std::vector<platform::Coordinate2D> coordinates)
    : m_coordinates(std::move(coordinates))
{
}

bool GZPolygon::containsCoordinate(platform::Coordinate2D point) const
{
    if (m_coordinates.empty())
        return false;
    double minimumLatitude = 90;
    double maximumLatitude = -90;
    double minimumLongitude = 180;
    double maximumLongitude = -180;
    for (const auto& vertex : m_coordinates) {
        if (vertex.latitude == point.latitude && vertex.longitude == point.longitude)
            return true;
        minimumLatitude = std::min(minimumLatitude, vertex.latitude);
        maximumLatitude = std::max(maximumLatitude, vertex.latitude);
        minimumLongitude = std::min(minimumLongitude, vertex.longitude);
        maximumLongitude = std::max(maximumLongitude, vertex.longitude);
    }
    if (point.latitude < minimumLatitude || point.latitude > maximumLatitude
        || point.longitude < minimumLongitude || point.longitude > maximumLongitude)
        return false;

    // Crossings of the parallel through the point, counted on either side of it; a crossing at
    // the point itself counts on both, so that points on an edge are inside.
    unsigned right = 0;
    unsigned left = 0;
    // Starting from the last vertex adds the closing edge, so the ring need not repeat its first
    // vertex.
    const auto* previous = &m_coordinates.back();
    for (const auto& current : m_coordinates) {
        // The lower end of an edge counts and the upper does not, so a vertex shared by two rising
        // edges is counted once. An edge along the parallel is skipped, which also keeps the
        // divisor below from being zero.
        const bool counts = (previous->latitude <= point.latitude && point.latitude < current.latitude)
            || (current.latitude <= point.latitude && point.latitude < previous->latitude);
        if (counts) {
            // Linear interpolation along the edge: from latitude 0, longitude 0 to latitude 10,
            // longitude 20, a point at latitude 5 gives 0 + 5 * 20 / 10 = 10.
            const double crossing = previous->longitude
                + (point.latitude - previous->latitude) * (current.longitude - previous->longitude)
                    / (current.latitude - previous->latitude);
            if (point.longitude >= crossing)
                ++right;
            if (point.longitude <= crossing)
                ++left;
        }
        previous = &current;
    }
    return right % 2 == 1 || left % 2 == 1;
}

} // namespace rider
