/*
 * Converts between coordinates and points by way of Mercator map points, scaled by a power of two
 * to the wanted zoom. A Projection fixes one camera state: its constructor places the target in
 * the view and in the world, and both directions of conversion then measure offsets from that
 * pair.
 */
#include "platform/map/Projection.h"

#include "platform/location/MapPoint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::map {

namespace {

// Map points count the world at zoom level 20.
constexpr double kMapPointZoom = 20;

double mapPointScale(double zoom) { return std::exp2(zoom - kMapPointZoom); }

} // namespace

double worldSize(double zoom) { return kTileSize * std::exp2(zoom); }

Point worldPointForCoordinate(Coordinate2D coordinate, double zoom)
{
    const MapPoint point = mapPointForCoordinate(coordinate);
    const double scale = mapPointScale(zoom);
    return { point.x * scale, point.y * scale };
}

Coordinate2D coordinateForWorldPoint(Point point, double zoom)
{
    const double scale = mapPointScale(zoom);
    return coordinateForMapPoint({ point.x / scale, point.y / scale });
}

double metersPerPoint(double latitude, double zoom)
{
    return std::cos(latitude * std::numbers::pi / 180.0) * 2 * std::numbers::pi * kMercatorRadiusMetres
        / worldSize(zoom);
}

double zoomForMetersPerPoint(double metres, double latitude)
{
    // Written as a negation so that NaN lands here too, along with zero and negatives, which have
    // no usable logarithm.
    if (!(metres > 0))
        return kMaximumZoom;
    const double zoom = std::log2(std::cos(latitude * std::numbers::pi / 180.0) * 2 * std::numbers::pi
        * kMercatorRadiusMetres / (kTileSize * metres));
    return std::clamp(zoom, kMinimumZoom, kMaximumZoom);
}

Projection::Projection(Coordinate2D target, double zoom, Size viewport, EdgeInsets padding)
    : m_target(target)
    , m_zoom(zoom)
    , m_viewport(viewport)
    , m_targetPoint { padding.left + (viewport.width - padding.horizontal()) / 2,
        padding.top + (viewport.height - padding.vertical()) / 2 }
    , m_targetWorld(worldPointForCoordinate(target, zoom))
{
}

Point Projection::pointForCoordinate(Coordinate2D coordinate) const
{
    const Point world = worldPointForCoordinate(coordinate, m_zoom);
    // The copy of the world nearest the target, so points across the antimeridian stay close.
    const double width = worldSize(m_zoom);
    double dx = world.x - m_targetWorld.x;
    // At zoom 0 the world is 256 wide: a target at x 250 and a point at x 5 give dx -245, which
    // rounds to -1 world and becomes 11.
    dx -= width * std::round(dx / width);
    return { m_targetPoint.x + dx, m_targetPoint.y + world.y - m_targetWorld.y };
}

Coordinate2D Projection::coordinateForPoint(Point point) const
{
    const double width = worldSize(m_zoom);
    Point world { m_targetWorld.x + point.x - m_targetPoint.x, m_targetWorld.y + point.y - m_targetPoint.y };
    // Brings x back into one world, so -6 at zoom 0 becomes 250; y stays as it is, since the map
    // does not repeat north and south.
    world.x -= width * std::floor(world.x / width);
    return coordinateForWorldPoint(world, m_zoom);
}

VisibleRegion Projection::visibleRegion() const
{
    return { coordinateForPoint({ 0, m_viewport.height }), coordinateForPoint({ m_viewport.width, m_viewport.height }),
        coordinateForPoint({ 0, 0 }), coordinateForPoint({ m_viewport.width, 0 }) };
}

CoordinateRegion Projection::region() const
{
    // Latitude is not linear down the map, so its span is read at the top and bottom edges;
    // longitude is, so the view's share of the world's width gives its span.
    const Coordinate2D top = coordinateForPoint({ m_viewport.width / 2, 0 });
    const Coordinate2D bottom = coordinateForPoint({ m_viewport.width / 2, m_viewport.height });
    return { coordinateForPoint({ m_viewport.width / 2, m_viewport.height / 2 }),
        { top.latitude - bottom.latitude, m_viewport.width / worldSize(m_zoom) * 360.0 } };
}

double Projection::metersPerPoint() const { return map::metersPerPoint(m_target.latitude, m_zoom); }

} // namespace platform::map
