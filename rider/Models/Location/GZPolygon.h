#pragma once

// A simple polygon on the globe: a ring of coordinates, implicitly closed (the last vertex
// connects to the first), with a point-in-polygon test. Latitude and longitude are treated as
// plane coordinates, which is all a region outline needs. An immutable value; any thread.
//
//   auto square = rider::GZPolygon::polygonWithCoordinates(corners, 4);
//   square.containsCoordinate({ 0.5, 0.5 });   // true

#include "platform/location/Location.h"

#include <cstdint>
#include <vector>

namespace rider {

class GZPolygon {
public:
    // Copies `count` coordinates from `coordinates`.
    static GZPolygon polygonWithCoordinates(const platform::Coordinate2D* coordinates, std::uint32_t count);
    GZPolygon(const platform::Coordinate2D* coordinates, std::uint32_t count);
    explicit GZPolygon(std::vector<platform::Coordinate2D> coordinates);

    const platform::Coordinate2D* coordinates() const { return m_coordinates.data(); }
    std::uint32_t coordinateCount() const { return static_cast<std::uint32_t>(m_coordinates.size()); }

    // True for a vertex, a point inside and a point on an edge, except on an edge along a parallel
    // with the inside south of it (the top edge of a square), which counts as outside.
    bool containsCoordinate(platform::Coordinate2D) const;

    bool operator==(const GZPolygon&) const = default;

private:
    std::vector<platform::Coordinate2D> m_coordinates;
};

} // namespace rider
