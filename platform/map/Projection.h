#pragma once

// Web-Mercator geometry of the map engine: world pixels at a zoom level (256-point tiles, so the
// world is 256·2^zoom points wide), the units the camera works in, and a Projection that turns
// coordinates into view points and back for one camera state. Plain values; any thread.
//
//   platform::map::Projection projection({ 52.52, 13.405 }, 15, { 375, 667 }, { 0, 0, 200, 0 });
//   platform::Point pin = projection.pointForCoordinate({ 52.521, 13.41 });
//   double metres = projection.metersPerPoint();

#include "platform/graphics/Geometry.h"
#include "platform/location/CoordinateRegion.h"
#include "platform/location/Location.h"

namespace platform::map {

inline constexpr double kTileSize = 256;
inline constexpr double kMinimumZoom = 0;
inline constexpr double kMaximumZoom = 21;
// The sphere the Mercator scale is measured on (the equatorial radius of the usual ellipsoid).
inline constexpr double kMercatorRadiusMetres = 6378137.0;

// The position of a coordinate on the world of the given zoom level, in points from its top-left
// corner (longitude -180, the northern Mercator limit).
Point worldPointForCoordinate(Coordinate2D, double zoom);
Coordinate2D coordinateForWorldPoint(Point, double zoom);
// The world's width (and height) in points at the zoom level.
double worldSize(double zoom);

// Ground metres that one point covers at the latitude and zoom level.
double metersPerPoint(double latitude, double zoom);
// The zoom level at which one point covers `metres` at the latitude (clamped to the engine's range).
double zoomForMetersPerPoint(double metres, double latitude);

// The four corners of what the view shows; a rectangle on the map, since the camera never tilts.
struct VisibleRegion {
    Coordinate2D nearLeft;
    Coordinate2D nearRight;
    Coordinate2D farLeft;
    Coordinate2D farRight;
};

class Projection {
public:
    Projection() = default;
    // The target shows at the centre of the viewport less the padding.
    Projection(Coordinate2D target, double zoom, Size viewport, EdgeInsets padding = {});

    Point pointForCoordinate(Coordinate2D) const;
    Coordinate2D coordinateForPoint(Point) const;
    VisibleRegion visibleRegion() const;
    // At the target's latitude.
    double metersPerPoint() const;
    // What the whole view shows as a centre (the view's middle) and full spans.
    CoordinateRegion region() const;

    Coordinate2D target() const { return m_target; }
    double zoom() const { return m_zoom; }
    Size viewport() const { return m_viewport; }
    // Where the target shows in the view.
    Point targetPoint() const { return m_targetPoint; }

private:
    Coordinate2D m_target;
    double m_zoom { 0 };
    Size m_viewport;
    Point m_targetPoint;
    Point m_targetWorld;
};

} // namespace platform::map
