/*
 * Projects each coordinate once, at construction, keeping points and coordinates matched by index.
 */
#include "platform/location/Polyline.h"

#include <utility>

namespace platform {

Polyline::Polyline(std::vector<Coordinate2D> coordinates)
    : m_coordinates(std::move(coordinates))
{
    // Reads the member, since the parameter has been moved from.
    m_points.reserve(m_coordinates.size());
    for (const auto& coordinate : m_coordinates)
        m_points.push_back(mapPointForCoordinate(coordinate));
}

} // namespace platform
