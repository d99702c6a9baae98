/*
 * Keeps target and zoom as two separately animated values and combines them with viewport and
 * padding into the projection for a given time. Positions are brought into range before they are
 * stored, and changes are announced through changed(). A completion is called either by
 * finishAnimations() once its animation is over, or with false when a later change to the same
 * value cuts it short. Fitting works in map points: at zoom 20 one map point is one view unit, and
 * each level below doubles the map points per view unit.
 */
#include "platform/map/Camera.h"

#include "platform/location/MapPoint.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::map {

namespace {

// Targets move in a straight line on the map, as the view pans.
Coordinate2D mixCoordinates(const Coordinate2D& from, const Coordinate2D& to, double progress)
{
    // Mixed as map points because latitude is not linear on the map: halfway from latitude 0 to 60
    // is about 35.3, not 30.
    const MapPoint a = mapPointForCoordinate(from);
    const MapPoint b = mapPointForCoordinate(to);
    return coordinateForMapPoint({ a.x + (b.x - a.x) * progress, a.y + (b.y - a.y) * progress });
}

Coordinate2D clampTarget(Coordinate2D target)
{
    target.latitude = std::clamp(target.latitude, -kMapMaximumLatitude, kMapMaximumLatitude);
    // Wraps into -180 to 180, so 190 becomes -170.
    target.longitude = std::remainder(target.longitude, 360.0);
    return target;
}

// NaN has no order for std::clamp to work with, so it is turned into the minimum first.
double clampZoom(double zoom) { return std::isnan(zoom) ? kMinimumZoom : std::clamp(zoom, kMinimumZoom, kMaximumZoom); }

} // namespace

Camera::Camera()
    : m_target(Coordinate2D { 0, 0 }, mixCoordinates)
    , m_zoom(kMinimumZoom, mixNumbers)
{
}

CameraPosition Camera::presentationPosition(TimePoint now) const
{
    return { m_target.presentation(now), m_zoom.presentation(now) };
}

bool Camera::isAnimating(TimePoint now) const { return m_target.isAnimating(now) || m_zoom.isAnimating(now); }

void Camera::setViewport(Size size)
{
    if (size == m_viewport)
        return;
    m_viewport = size;
    changed(false);
}

void Camera::setPadding(EdgeInsets padding)
{
    if (padding == m_padding)
        return;
    m_padding = padding;
    changed(false);
}

void Camera::setIgnoresPadding(bool ignores)
{
    m_ignoresPadding = ignores;
    changed(false);
}

namespace {

// A replaced completion must still be called: it may hold transaction groups entered by
// joinOpenTransactions, which are left only by that call.
void cutShort(AnimationCompletion completion)
{
    if (completion)
        completion(false);
}

} // namespace

void Camera::moveTo(CameraPosition position)
{
    // Both values are replaced before either completion runs, so a completion that reads
    // position() sees the new target together with the new zoom.
    AnimationCompletion cut[] = { m_target.set(clampTarget(position.target)), m_zoom.set(clampZoom(position.zoom)) };
    changed(false);
    for (auto& c : cut)
        cutShort(std::move(c));
}

void Camera::animateTarget(Coordinate2D target, Duration duration, TimingFunction timing)
{
    // The arguments are evaluated first, so the new animation enters the open groups before the
    // replaced one leaves them; a group shared by both is not emptied in between.
    cutShort(m_target.animate(clampTarget(target), Clock::current().now(), duration, timing, joinOpenTransactions({})));
    changed(duration > Duration::zero());
}

void Camera::animateTarget(Coordinate2D target)
{
    const auto animation = openTransactionAnimation();
    animateTarget(target, animation ? animation->duration : kDefaultAnimationDuration,
        animation ? animation->timing : TimingFunction::defaultCurve());
}

void Camera::animateZoom(double zoom, Duration duration, TimingFunction timing)
{
    cutShort(m_zoom.animate(clampZoom(zoom), Clock::current().now(), duration, timing, joinOpenTransactions({})));
    changed(duration > Duration::zero());
}

std::optional<CameraPosition> Camera::positionFitting(
    const std::vector<Coordinate2D>& coordinates, EdgeInsets insets) const
{
    if (coordinates.empty())
        return std::nullopt;
    // Uses the same padding rule as projection(), so the fit matches what is shown.
    const EdgeInsets padding = m_ignoresPadding ? EdgeInsets {} : m_padding;
    const double width = m_viewport.width - padding.horizontal() - insets.horizontal();
    const double height = m_viewport.height - padding.vertical() - insets.vertical();
    // Written as negated comparisons so that a NaN size is refused as well.
    if (!(width > 0) || !(height > 0))
        return std::nullopt;
    // Starting from opposite infinities lets the first point set all four bounds.
    double minX = std::numeric_limits<double>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
    for (Coordinate2D c : coordinates) {
        const MapPoint p = mapPointForCoordinate(c);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    double zoom = m_zoom.model();
    const double spanX = maxX - minX, spanY = maxY - minY;
    // The tighter axis decides: a span of 1024 map points across 256 view units gives a fit of
    // 0.25, and 20 + log2(0.25) is zoom 18. An axis without span counts as infinite and so never
    // decides; with no span on either axis there is nothing to fit and the zoom stays.
    if (spanX > 0 || spanY > 0) {
        // Map points count the world at zoom 20.
        const double fit = std::min(spanX > 0 ? width / spanX : std::numeric_limits<double>::infinity(),
            spanY > 0 ? height / spanY : std::numeric_limits<double>::infinity());
        zoom = clampZoom(20 + std::log2(fit));
    }
    // The bounds' centre goes to the centre of the inset rectangle, which sits off the padded centre.
    const double toMapPoints = std::exp2(20 - zoom);
    // Half the inset difference, in map points. At zoom 18 a view unit is 4 map points, so a left
    // inset of 100 and none on the right moves the target 200 map points west, and the bounds
    // appear 50 units right of the padded centre.
    const double offsetX = (insets.left - insets.right) / 2 * toMapPoints;
    const double offsetY = (insets.top - insets.bottom) / 2 * toMapPoints;
    const Coordinate2D target
        = coordinateForMapPoint({ (minX + maxX) / 2 - offsetX, (minY + maxY) / 2 - offsetY });
    return CameraPosition { clampTarget(target), zoom };
}

bool Camera::fitBounds(const std::vector<Coordinate2D>& coordinates, EdgeInsets insets,
    std::optional<Duration> duration, TimingFunction timing)
{
    const auto position = positionFitting(coordinates, insets);
    if (!position)
        return false;
    if (!duration || *duration <= Duration::zero()) {
        moveTo(*position);
        return true;
    }
    // One reading of the clock for both, so target and zoom start and end together.
    const TimePoint now = Clock::current().now();
    cutShort(m_target.animate(position->target, now, *duration, timing, joinOpenTransactions({})));
    cutShort(m_zoom.animate(position->zoom, now, *duration, timing, joinOpenTransactions({})));
    changed(true);
    return true;
}

std::optional<CameraPosition> Camera::positionForRegion(const CoordinateRegion& region) const
{
    const CoordinateSpan span = region.span;
    if (!isValidCoordinate(region.center) || !(span.latitudeDelta > 0) || !(span.longitudeDelta > 0)
        || !(m_viewport.width > 0) || !(m_viewport.height > 0))
        return std::nullopt;
    const MapPoint centre = mapPointForCoordinate(region.center);
    // Latitudes past the Mercator limit are clamped in the conversion, so a region reaching over a
    // pole is measured to the map's edge.
    const MapPoint north = mapPointForCoordinate({ region.center.latitude + span.latitudeDelta / 2, region.center.longitude });
    const MapPoint south = mapPointForCoordinate({ region.center.latitude - span.latitudeDelta / 2, region.center.longitude });
    // Capped at one whole world. A span of 90 degrees is 67108864 map points; across 256 view
    // units that is a fit of 2^-18, or zoom 2 before clamping.
    const double width = std::min(span.longitudeDelta, 360.0) / 360.0 * kMapWorldWidth;
    const double height = south.y - north.y;
    // Map points count the world at zoom 20.
    double fit = m_viewport.width / width;
    // Zero when both edges were clamped to the same limit, as for a centre at 88 with a span of 2;
    // the width alone then decides.
    if (height > 0)
        fit = std::min(fit, m_viewport.height / height);
    return CameraPosition { clampTarget(coordinateForMapPoint(centre)), clampZoom(20 + std::log2(fit)) };
}

std::optional<CoordinateRegion> Camera::regionThatFits(const CoordinateRegion& region) const
{
    const auto position = positionForRegion(region);
    if (!position)
        return std::nullopt;
    // Built without padding, matching positionForRegion, which measures against the whole
    // viewport.
    return Projection(position->target, position->zoom, m_viewport).region();
}

Projection Camera::projection(TimePoint now) const
{
    const CameraPosition shown = presentationPosition(now);
    return Projection(shown.target, shown.zoom, m_viewport, m_ignoresPadding ? EdgeInsets {} : m_padding);
}

void Camera::finishAnimations(TimePoint now)
{
    // Both finished runs are taken out before either completion is called, so an animation started
    // from a completion is not touched by this pass.
    AnimationCompletion done[] = { m_target.finishIfDone(now), m_zoom.finishIfDone(now) };
    for (auto& completion : done)
        if (completion)
            completion(true);
}

void Camera::changed(bool animated)
{
    if (m_changed)
        m_changed(animated);
}

} // namespace platform::map
