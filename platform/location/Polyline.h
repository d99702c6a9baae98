#pragma once

// A line through a list of coordinates, as a map draws it (straight between the map points of
// consecutive coordinates). A plain value; any thread.
//
//   platform::Polyline route({ { 52.52, 13.40 }, { 52.51, 13.39 } });
//   route.points()[1];   // the map point of the second coordinate

#include "platform/location/Location.h"
#include "platform/location/MapPoint.h"

#include <cstddef>
#include <vector>

namespace platform {

class Polyline {
public:
    Polyline() = default;
    explicit Polyline(std::vector<Coordinate2D> coordinates);

    const std::vector<Coordinate2D>& coordinates() const { return m_coordinates; }
    // The map point of each coordinate, in the same order.
    const std::vector<MapPoint>& points() const { return m_points; }
    std::size_t pointCount() const { return m_points.size(); }

    bool operator==(const Polyline& other) const { return m_coordinates == other.m_coordinates; }

private:
    std::vector<Coordinate2D> m_coordinates;
    std::vector<MapPoint> m_points;
};

} // namespace platform
