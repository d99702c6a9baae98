/*
 * Shows annotations, route lines and the rider's position on a tiled map engine. Adding an
 * annotation pairs it with a view and a marker under its identifier; the view is not put on the
 * map but supplies the marker's flat icon, renewed whenever the view announces a new picture.
 * Calls that move the camera inform the base class, then the delegate, and the engine last.
 * Gestures end the tracking, and their end is reported once the camera rests as well. Instances
 * must come from create(), which makes the map view and the observers.
 */
#include "rider/Map/RQGoogleMapController.h"

#include "rider/Map/RQAnnotation.h"
#include "rider/Map/RQAnnotationView.h"
#include "rider/Map/RQMapTiles.h"
#include "rider/Models/Location/RQCoordinateSystems.h"
#include "rider/Models/Location/RQRegions.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/UI/LayerAdditions.h"
#include "rider/UI/RQAnalyticsRiderSeam.h"
#include "rider/UI/RQColor.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/map/Marker.h"
#include "platform/map/PolylineOverlay.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/Transaction.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rider {

namespace {

using platform::Coordinate2D;
using platform::CoordinateRegion;
using platform::Duration;
using platform::map::LineStyle;
using platform::map::StyleSpan;

// Lengths along a route are measured in a Mercator space two units wide, so that this factor turns
// metres at the equator into that space's units.
constexpr double kProjectedLengthPerMetre = 1.0 / (std::numbers::pi * 6371009.0);

platform::Color accentBlue(double alpha)
{
    return RQColor::tavoAccentBlue100().withAlpha(alpha);
}

// A negative duration counts as no animation too, so it leads to an immediate move.
bool isZero(Duration d)
{
    return d <= Duration::zero();
}

// Web Mercator scaled so that longitude runs from -1 to 1: 90 degrees east gives x = 0.5. The
// clamp keeps the logarithm finite at the poles, and at its limits y is 1 or -1, which makes the
// world a square.
platform::Point projected(Coordinate2D c)
{
    const double latitude = std::clamp(c.latitude, -85.0511287798, 85.0511287798) * std::numbers::pi / 180;
    return { c.longitude / 180, std::log(std::tan(std::numbers::pi / 4 + latitude / 2)) / std::numbers::pi };
}

// Needs i + 1 to be a valid index. The callers loop while i + 1 < size(), which also copes with an
// empty path, where size() - 1 would wrap round to a huge number.
double segmentLength(const std::vector<Coordinate2D>& path, std::size_t i)
{
    const auto a = projected(path[i]);
    const auto b = projected(path[i + 1]);
    return std::hypot(b.x - a.x, b.y - a.y);
}

double projectedLength(const std::vector<Coordinate2D>& path)
{
    double length = 0;
    for (std::size_t i = 0; i + 1 < path.size(); ++i)
        length += segmentLength(path, i);
    return length;
}

// How many segments, fractions included, a length covers from the path's start; the whole path
// when it is shorter.
float segmentsCoveringLength(const std::vector<Coordinate2D>& path, double length)
{
    if (length <= 0)
        return 0;
    // Whole segments are summed up to the one in which the length ends, and that one counts by its
    // share. With pieces of 3 and 5 and a length of 4, the first covers 3 and the second adds (4 -
    // 3) / 5, so the answer is 1.2.
    double covered = 0;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const double piece = segmentLength(path, i);
        if (covered + piece >= length)
            return static_cast<float>(static_cast<double>(i) + (piece > 0 ? (length - covered) / piece : 0));
        covered += piece;
    }
    // A path of one point or none has no segments, so the answer is 0.
    return static_cast<float>(path.size() > 1 ? path.size() - 1 : 0);
}

// Where the rider is; (0, 0) without a fix.
Coordinate2D riderCoordinate()
{
    const auto location = RQUserLocation::sharedInstance()->location();
    return location ? location->coordinate() : Coordinate2D { 0, 0 };
}

} // namespace

// The set-up stands here and not in the constructor because weakAs() needs a shared_ptr to own the
// controller already. The observers hold the controller weakly: it owns their tokens, so a strong
// capture would form a cycle and the destructor would not run.
std::shared_ptr<RQGoogleMapController> RQGoogleMapController::create(const platform::Rect& frame)
{
    auto controller = std::make_shared<RQGoogleMapController>();
    controller->m_mapView = RQGoogleMapView::create(frame);
    controller->m_mapView->setTileSource(RQMapTiles::sharedSource());
    controller->m_mapView->setGoogleDelegate(controller->weakAs<RQGoogleMapController>());
    auto weak = controller->weakAs<RQGoogleMapController>();
    auto& center = platform::NotificationCenter::defaultCenter();
    // No sender is named, so views of other maps can reach this controller as well;
    // annotationViewRenderedImageChanged() sorts them out.
    controller->m_renderedImageObserver
        = center.addObserver(kRQAnnotationViewRenderedImageChangedNotification, nullptr, [weak](const platform::Notification& note) {
              if (auto self = weak.lock())
                  self->annotationViewRenderedImageChanged(note);
          });
    controller->m_userLocationObserver
        = center.addObserver(kRQUserLocationChangedNotification, nullptr, [weak](const platform::Notification&) {
              if (auto self = weak.lock())
                  self->userLocationChanged();
          });
    return controller;
}

RQGoogleMapController::RQGoogleMapController() = default;

RQGoogleMapController::~RQGoogleMapController()
{
    // The observers go first, so that no notification arrives at a controller half taken down.
    m_renderedImageObserver.reset();
    m_userLocationObserver.reset();
    if (m_pathAnimationLink)
        m_pathAnimationLink->invalidate();
    for (auto& [identifier, marker] : m_markers)
        marker->removeFromMap();
    // Views may live on in other hands, so they let go of their annotations here.
    for (auto& [identifier, view] : m_annotationViews)
        view->setAnnotation(nullptr);
}

std::shared_ptr<platform::View> RQGoogleMapController::mapView() const
{
    return m_mapView;
}

// MARK: - Camera

Coordinate2D RQGoogleMapController::untrustworthyCenterCoordinate() const
{
    return engine().camera().position().target;
}

void RQGoogleMapController::setCenterCoordinate(Coordinate2D center)
{
    setCenterCoordinate(center, kRQMapKeepZoomLevel, Duration::zero());
}

void RQGoogleMapController::setCenterCoordinate(Coordinate2D center, Duration duration)
{
    setCenterCoordinate(center, kRQMapKeepZoomLevel, duration);
}

void RQGoogleMapController::setCenterCoordinate(Coordinate2D center, RQMapZoomLevel zoomLevel, Duration duration)
{
    RQMapController::setCenterCoordinate(center, zoomLevel, duration);
    // The delegate hears of the change before the engine's camera moves; code that reads the
    // engine's camera from this call still finds the old position.
    if (auto d = delegate())
        d->mapControllerRegionDidChange(*this, !isZero(duration));
    auto& camera = engine().camera();
    // kRQMapKeepZoomLevel is a marker value and must not reach the camera as a zoom, so both the
    // immediate and the animated path test for it.
    const bool keepsZoom = zoomLevel == kRQMapKeepZoomLevel;
    if (isZero(duration)) {
        camera.moveTo({ center, keepsZoom ? camera.position().zoom : static_cast<double>(static_cast<float>(zoomLevel)) });
        return;
    }
    if (keepsZoom) {
        // The transaction's own duration: a plain recentre always takes the engine's default time.
        platform::Transaction::begin();
        platform::Transaction::setAnimationTimingFunction(platform::TimingFunction::easeInEaseOut());
        camera.animateTarget(center, platform::map::Camera::kDefaultAnimationDuration,
            platform::TimingFunction::easeInEaseOut());
        platform::Transaction::commit();
        return;
    }
    // The target arrives before the zoom settles.
    const auto targetDuration = std::chrono::duration_cast<Duration>(duration * 0.7);
    // With a duration of 1 s the target takes 0.7 s and the zoom the full second.
    camera.animateTarget(center, targetDuration, platform::TimingFunction(0.2, 0.0, 0.0, 1.0));
    camera.animateZoom(static_cast<float>(zoomLevel), duration, platform::TimingFunction(1.0, 0.0, 0.5, 1.0));
}

CoordinateRegion RQGoogleMapController::region() const
{
    const auto visible = engine().projection().visibleRegion();
    CoordinateRegion region;
    // The centre comes from centerCoordinate() and not from the corners. The spans are measured on
    // the visible area: the height along its left edge, the width along its bottom edge.
    region.center = centerCoordinate();
    region.span.latitudeDelta = std::abs(visible.farLeft.latitude - visible.nearLeft.latitude);
    region.span.longitudeDelta = std::abs(visible.nearRight.longitude - visible.nearLeft.longitude);
    return region;
}

void RQGoogleMapController::setRegion(const CoordinateRegion& region)
{
    setRegion(region, true, platform::EdgeInsets::all(kRegionPadding), Duration::zero());
}

void RQGoogleMapController::setRegion(const CoordinateRegion& region, Duration duration)
{
    setRegion(region, true, platform::EdgeInsets::all(kRegionPadding), duration);
}

// Stretches the side that is too short for the view's proportions. The work is done in points of
// the current projection and turned back into degrees at the end; the centre is passed through
// untouched.
CoordinateRegion RQGoogleMapController::regionThatFits(const CoordinateRegion& region) const
{
    const auto projection = engine().projection();
    const auto& span = region.span;
    const auto topLeft = projection.pointForCoordinate(
        { region.center.latitude + span.latitudeDelta / 2, region.center.longitude - span.longitudeDelta / 2 });
    const auto bottomRight = projection.pointForCoordinate(
        { region.center.latitude - span.latitudeDelta / 2, region.center.longitude + span.longitudeDelta / 2 });
    const double w = bottomRight.x - topLeft.x;
    const double h = bottomRight.y - topLeft.y;
    const auto size = engine().bounds().size;
    // An empty region or a view without a size has no proportions to compare, so the region goes
    // back as it came instead of leading to a division by zero.
    if (w == 0 || h == 0 || size.width <= 0 || size.height <= 0)
        return region;
    const double aspect = size.width / size.height;
    double sx = 1;
    double sy = 1;
    // In a view of 300 by 600 the aspect is 0.5. A region of 200 by 100 points is too wide, so sy
    // = 200 / (0.5 * 100) = 4 and its height becomes 400. One of 100 by 400 is too narrow, so sx =
    // 400 * 0.5 / 100 = 2 and its width becomes 200.
    if (w / h > aspect)
        sy = w / (aspect * h);
    else
        sx = h * aspect / w;
    // The scale applies to the whole rectangle, its origin included.
    const platform::Point scaledTopLeft { topLeft.x * sx, topLeft.y * sy };
    const platform::Point scaledBottomRight { bottomRight.x * sx, bottomRight.y * sy };
    const auto top = projection.coordinateForPoint(scaledTopLeft);
    const auto bottom = projection.coordinateForPoint(scaledBottomRight);
    CoordinateRegion fitted;
    fitted.center = region.center;
    fitted.span.latitudeDelta = top.latitude - bottom.latitude;
    fitted.span.longitudeDelta = bottom.longitude - top.longitude;
    return fitted;
}

double RQGoogleMapController::zoomLevelForRegion(const CoordinateRegion& region) const
{
    const auto& c = region.center;
    const auto& span = region.span;
    // Here the deltas are full spans, half on each side of the centre, unlike in the fitting
    // branch of setRegion(), which takes them from the centre to the edge.
    const double heightMetres = RQDistanceBetweenCoordinates(
        { c.latitude - span.latitudeDelta / 2, c.longitude }, { c.latitude + span.latitudeDelta / 2, c.longitude });
    const double widthMetres = RQDistanceBetweenCoordinates(
        { c.latitude, c.longitude - span.longitudeDelta / 2 }, { c.latitude, c.longitude + span.longitudeDelta / 2 });
    const auto size = engine().bounds().size;
    const double heightZoom = platform::map::zoomForMetersPerPoint(heightMetres / size.height, c.latitude);
    const double widthZoom = platform::map::zoomForMetersPerPoint(widthMetres / size.width, c.latitude);
    // The lower zoom shows more ground, so both sides fit: 15.2 for the height and 14.6 for the
    // width give 14.6.
    return std::min(heightZoom, widthZoom);
}

void RQGoogleMapController::setRegion(
    const CoordinateRegion& region, bool snapToZoomLevel, const platform::EdgeInsets& padding, Duration duration)
{
    RQMapController::setRegion(region, duration);
    if (snapToZoomLevel) {
        // Rounding down keeps the whole region in view: 14.6 becomes 14, where 15 would cut its
        // edges. The padding plays no part in this branch. setCenterCoordinate() informs the
        // delegate itself, so returning here avoids a second report.
        const double zoom = std::floor(zoomLevelForRegion(region));
        setCenterCoordinate(region.center, static_cast<RQMapZoomLevel>(std::max(0.0, zoom)), duration);
        return;
    }
    if (auto d = delegate())
        d->mapControllerRegionDidChange(*this, true);

    // The deltas reach from the centre to the edge: the far corner and its mirror through the
    // centre span the area to show.
    const auto projection = engine().projection();
    const Coordinate2D a { region.center.latitude + region.span.latitudeDelta,
        region.center.longitude + region.span.longitudeDelta };
    const auto aPoint = projection.pointForCoordinate(a);
    const auto centerPoint = projection.pointForCoordinate(region.center);
    // The mirror is taken in screen points, because equal steps of latitude are not equal heights
    // on a Mercator map and the centre would drift. With the centre at (200, 300) and the corner
    // at (260, 220), the mirror is (140, 380).
    const auto b = projection.coordinateForPoint(
        { centerPoint.x - (aPoint.x - centerPoint.x), centerPoint.y - (aPoint.y - centerPoint.y) });

    const auto additional = additionalCenteringPadding();
    const auto current = engine().camera().padding();
    // Only the top trades the camera's own padding for the map padding, as setMapPadding() derives
    // the camera's top from the bottom value. With a map padding of 100 above and 50 below, the
    // camera's top is 55, so a requested 70 becomes 70 + 100 - 55 = 115, less the additional
    // padding.
    const platform::EdgeInsets insets { padding.top + mapPadding().top - current.top - additional.top,
        padding.left - additional.left, padding.bottom - additional.bottom, padding.right - additional.right };
    auto& camera = engine().camera();
    if (isZero(duration))
        camera.fitBounds({ a, b }, insets);
    else
        camera.fitBounds({ a, b }, insets, duration, platform::TimingFunction(0.2, 0.0, 0.0, 1.0));
}

// MARK: - Tracking

void RQGoogleMapController::setTrackingOptions(std::shared_ptr<RQMapTrackingOptions> options)
{
    // The base class gets the options first, since applyTrackingOptions() asks trackingOptions()
    // for the annotation to follow. Null leaves the camera where it is.
    RQMapController::setTrackingOptions(options);
    if (options)
        applyTrackingOptions(*options, kTrackingAnimationDuration);
}

void RQGoogleMapController::applyTrackingOptions(const RQMapTrackingOptions& options, Duration duration)
{
    if (!options.annotation())
        return;
    // The options in force decide which marker is followed; those passed in serve when there are
    // none.
    const auto& tracked = trackingOptions() ? trackingOptions()->annotation() : options.annotation();
    const auto marker = markerForAnnotation(tracked);
    if (!marker)
        return;
    // The position is read from the marker, because moveAnnotation() moves the marker and leaves
    // the annotation's own coordinate alone.
    const Coordinate2D point = marker->presentationPosition();
    CoordinateRegion region;
    platform::EdgeInsets padding { 70, 40, 30, 40 };
    switch (options.mode()) {
    case kRQMapTrackingModeAnnotation:
        region = RQMapRegionForCenterAndZoomLevel(point, options.zoomLevel(), engine().bounds().size.width, 1);
        padding = platform::EdgeInsets::all(kRegionPadding);
        break;
    case kRQMapTrackingModeCenterAndAnnotation:
        region = regionThatFitsCenterCoordinate(options.centerCoordinate(), point);
        break;
    // This mode frames the annotations' own coordinates, yet it still needs the tracked
    // annotation's marker to get past the check above.
    case kRQMapTrackingModeBothAnnotations:
        if (!options.secondAnnotation())
            return;
        region = regionThatFitsFirstCoordinate(options.annotation()->coordinate(), options.secondAnnotation()->coordinate());
        break;
    default:
        return;
    }
    // No snapping here: a zoom rounded to whole levels would change in jumps while the camera
    // follows a moving marker.
    setRegion(region, false, padding, duration);
}

// MARK: - Padding and location

void RQGoogleMapController::setMapPadding(const platform::EdgeInsets& padding)
{
    RQMapController::setMapPadding(padding);
    // Top and bottom get equal insets, as do the sides, so the middle of the padded area stays the
    // middle of the view. setRegion() makes up for the difference at the top.
    engine().camera().setPadding({ padding.bottom + 5, 5, padding.bottom + 5, 5 });
}

bool RQGoogleMapController::riderIsInChina() const
{
    return RQCoordinateIsInChina(riderCoordinate());
}

bool RQGoogleMapController::showsUserLocation() const
{
    // Either dot counts, so callers get the same answer whichever of the two is drawn.
    return engine().showsUserLocation() || m_ownLocationDot;
}

void RQGoogleMapController::setShowsUserLocation(bool shows)
{
    // One dot shows at a time: in China it is a marker of the controller's own at the shifted
    // coordinate, elsewhere the engine draws it. Without a fix the test runs on (0, 0).
    if (riderIsInChina()) {
        setFakeBlueDotVisible(shows);
        engine().setShowsUserLocation(false);
    } else {
        setFakeBlueDotVisible(false);
        engine().setShowsUserLocation(shows);
    }
}

// Moves the controller's own dot and swaps the two kinds of dot when the rider crosses the border.
// If neither is showing nothing is touched, so a dot that was switched off stays off.
void RQGoogleMapController::userLocationChanged()
{
    const Coordinate2D coordinate = riderCoordinate();
    if (RQCoordinateIsInChina(coordinate)) {
        if (m_ownLocationDot) {
            platform::Transaction::begin();
            platform::Transaction::setAnimationDuration(kLocationDotAnimationDuration);
            m_ownLocationDot->setPosition(RQShiftCoordinateIfNeeded(coordinate));
            platform::Transaction::commit();
        } else if (engine().showsUserLocation()) {
            setFakeBlueDotVisible(true);
            engine().setShowsUserLocation(false);
        }
    } else if (m_ownLocationDot) {
        setFakeBlueDotVisible(false);
        engine().setShowsUserLocation(true);
    }
}

void RQGoogleMapController::setFakeBlueDotVisible(bool visible)
{
    if (!visible) {
        if (m_ownLocationDot)
            m_ownLocationDot->removeFromMap();
        m_ownLocationDot.reset();
        return;
    }
    // A repeated request keeps the marker there is; userLocationChanged() is what moves it.
    if (m_ownLocationDot)
        return;
    m_ownLocationDot = platform::map::Marker::create(
        RQShiftCoordinateIfNeeded(riderCoordinate()));
    m_ownLocationDot->setIcon(platform::Image::named(kLocationDotImageName));
    m_ownLocationDot->setGroundAnchor({ 0.5, 0.5 });
    engine().addMarker(m_ownLocationDot);
}

// MARK: - Gestures and camera rest

void RQGoogleMapController::didChangePanMapView(RQGoogleMapView&)
{
    m_lastGesture = Gesture::Pan;
    // A dragged map no longer stands at the centre last asked for, and tracking would pull it back
    // against the finger.
    invalidateTrustworthyCenterCoordinate();
    setTrackingOptions(nullptr);
    if (auto d = delegate())
        d->mapControllerRegionDidChange(*this, true);
}

void RQGoogleMapController::didEndPanMapView(RQGoogleMapView&)
{
    // A map still coasting reports its end through mapViewIdle(). One that already rests may get
    // no further idle call, so the report is made here.
    if (m_idle) {
        if (auto d = delegate())
            d->mapControllerRegionDidEndChange(*this, true);
    }
    // The hook may be unset, so it is tested before the call. The event goes out whether or not
    // the map has come to rest.
    if (const auto& registerEvent = RQAnalyticsRiderSeam::shared().registerEvent)
        registerEvent(RQAnalyticsEventType::Tap, "pin_move");
}

void RQGoogleMapController::didChangePinchMapView(RQGoogleMapView&)
{
    m_lastGesture = Gesture::Pinch;
    setTrackingOptions(nullptr);
    if (auto d = delegate())
        d->mapControllerZoomDidChange(*this, true);
}

void RQGoogleMapController::didEndPinchMapView(RQGoogleMapView&)
{
    // The same split as for the pan: a map still moving leaves the report to mapViewIdle().
    if (!m_idle)
        return;
    if (auto d = delegate())
        d->mapControllerZoomDidEndChange(*this, true);
}

void RQGoogleMapController::didEndTwoFingerTapMapView(RQGoogleMapView&)
{
    m_lastGesture = Gesture::TwoFingerTap;
    setTrackingOptions(nullptr);
    auto d = delegate();
    // This gesture has only an end handler, so the change is reported here too, followed by its
    // end if the map already rests.
    if (d)
        d->mapControllerZoomDidChange(*this, true);
    if (d && m_idle)
        d->mapControllerZoomDidEndChange(*this, true);
}

void RQGoogleMapController::mapViewWillMove(platform::map::MapView&, bool)
{
    // Cleared here and set in mapViewIdle(), so that the gesture handlers can tell a moving map
    // from a resting one.
    m_idle = false;
}

void RQGoogleMapController::mapViewIdle(platform::map::MapView&)
{
    m_idle = true;
    // With a gesture still in progress more movement may follow. The report is then left to that
    // gesture's end handler, which finds m_idle set.
    if (!m_mapView->gesturesInProgress()) {
        if (auto d = delegate()) {
            // A move made by code has no gesture and is reported as a region change, like a pan.
            if (m_lastGesture == Gesture::None || m_lastGesture == Gesture::Pan)
                d->mapControllerRegionDidEndChange(*this, true);
            else
                d->mapControllerZoomDidEndChange(*this, true);
        }
    }
    // Without the reset, a later move made by code would be reported as the end of an old pinch.
    m_lastGesture = Gesture::None;
}

bool RQGoogleMapController::mapViewDidTapMarker(platform::map::MapView&, platform::map::Marker& marker)
{
    // The pointer form of any_cast gives null for another type instead of throwing, which covers
    // markers without an annotation, such as the location dot.
    const auto* annotation = std::any_cast<std::shared_ptr<RQAnnotation>>(&marker.userData());
    if (annotation && *annotation) {
        if (auto view = viewForAnnotation(*annotation)) {
            if (auto d = delegate())
                d->mapControllerDidSelectAnnotationView(*this, view);
        }
    }
    return true;
}

// MARK: - Annotations

std::shared_ptr<platform::map::Marker> RQGoogleMapController::markerForAnnotation(
    const std::shared_ptr<RQAnnotation>& annotation) const
{
    if (!annotation)
        return nullptr;
    auto it = m_markers.find(annotation->uniqueIdentifier());
    return it == m_markers.end() ? nullptr : it->second;
}

std::shared_ptr<RQAnnotationView> RQGoogleMapController::viewForAnnotation(const std::shared_ptr<RQAnnotation>& annotation) const
{
    if (!annotation)
        return nullptr;
    auto it = m_annotationViews.find(annotation->uniqueIdentifier());
    return it == m_annotationViews.end() ? nullptr : it->second;
}

// Hands out the view recycled last and takes it from the pool. removeAnnotations() has cleared its
// annotation, so the caller must set the new one, or the view's image changes are ignored.
std::shared_ptr<RQAnnotationView> RQGoogleMapController::dequeueReusableAnnotationViewWithIdentifier(const std::string& identifier)
{
    auto it = m_recycledViews.find(identifier);
    if (it == m_recycledViews.end() || it->second.empty())
        return nullptr;
    auto view = it->second.back();
    it->second.pop_back();
    return view;
}

// A tap on a marker stores no selection in this controller, so there is nothing to undo.
void RQGoogleMapController::deselectAnnotation(const std::shared_ptr<RQAnnotation>&, bool) { }

void RQGoogleMapController::addAnnotation(const std::shared_ptr<RQAnnotation>& annotation, bool animated)
{
    addAnnotations({ annotation }, animated);
}

void RQGoogleMapController::addAnnotations(const RQAnnotationList& annotations, bool animated)
{
    RQAnnotationViewList views;
    std::vector<std::shared_ptr<platform::map::Marker>> markers;
    auto d = delegate();
    for (const auto& annotation : annotations) {
        if (!annotation)
            continue;
        // An annotation added again keeps its view; the delegate is asked only where there is none
        // yet. If that gives no view either, the marker is still recorded but has no icon and
        // stays off the map.
        auto view = viewForAnnotation(annotation);
        if (!view && d)
            view = d->mapControllerViewForAnnotation(*this, annotation);
        if (view)
            views.push_back(view);
        auto marker = platform::map::Marker::create(annotation->coordinate());
        const auto& identifier = annotation->uniqueIdentifier();
        if (view)
            m_annotationViews[identifier] = view;
        // For a new identifier the [] lookup makes an empty entry, which the next statement fills.
        // For an annotation added again it finds the earlier marker, which has to leave the map
        // now, as nothing would refer to it afterwards.
        if (auto old = m_markers[identifier]; old && old != marker)
            old->removeFromMap();
        m_markers[identifier] = marker;
        // The view and the marker must both be recorded by now, since this call looks them up by
        // identifier.
        updateImageForAnnotation(annotation);
        // Kept as a shared_ptr<RQAnnotation>, the exact type mapViewDidTapMarker() casts back to.
        marker->setUserData(annotation);
        marker->setFlat(true);
        marker->setZIndex(view && view->showsBehindOtherAnnotations() ? -1 : 0);
        marker->setAppearAnimation(animated ? platform::map::MarkerAppearAnimation::Pop
                                            : platform::map::MarkerAppearAnimation::None);
        markers.push_back(marker);
        // An annotation added twice is listed twice; removeAnnotations() erases every entry of it
        // at once.
        m_annotations.push_back(annotation);
    }
    // The markers are finished but not yet on the map, so the delegate can still prepare the views
    // before anything new shows.
    if (d)
        d->mapControllerWillAddAnnotationViews(*this, views);
    // A marker without an icon waits for its view's image.
    for (const auto& marker : markers) {
        if (marker->icon())
            engine().addMarker(marker);
    }
    if (d)
        d->mapControllerDidAddAnnotationViews(*this, views);
}

void RQGoogleMapController::removeAnnotation(const std::shared_ptr<RQAnnotation>& annotation)
{
    removeAnnotations({ annotation });
}

void RQGoogleMapController::removeAnnotations(const RQAnnotationList& annotations)
{
    RQAnnotationViewList removed;
    for (const auto& annotation : annotations) {
        if (!annotation)
            continue;
        const auto& identifier = annotation->uniqueIdentifier();
        if (auto it = m_annotationViews.find(identifier); it != m_annotationViews.end()) {
            auto view = it->second;
            m_recycledViews[view->reuseIdentifier()].push_back(view);
            removed.push_back(view);
            // Cuts the recycled view off from its old annotation, so that a picture it announces
            // later changes no marker.
            view->setAnnotation(nullptr);
            m_annotationViews.erase(it);
        }
        // Looked up apart from the view, because an annotation can have a marker without a view.
        if (auto it = m_markers.find(identifier); it != m_markers.end()) {
            it->second->removeFromMap();
            m_markers.erase(it);
        }
        std::erase(m_annotations, annotation);
    }
    if (auto d = delegate())
        d->mapControllerDidRemoveAnnotationViews(*this, removed);
}

void RQGoogleMapController::updateImageForAnnotation(const std::shared_ptr<RQAnnotation>& annotation)
{
    auto marker = markerForAnnotation(annotation);
    auto view = viewForAnnotation(annotation);
    if (!marker || !view)
        return;
    auto icon = view->renderedImage();
    // Set even when null, so that a view whose picture was cleared does not leave its old icon on
    // the marker.
    marker->setIcon(icon);
    if (!icon)
        return;
    const auto size = marker->iconSize();
    if (size.width <= 0 || size.height <= 0)
        return;
    const auto offset = view->centerOffset();
    // The anchor is the point of the icon, as a fraction of its size, that sits on the coordinate.
    // For an icon of 40 by 60 with a centre offset of (0, -30) it is (0.5, 0.5 + 30 / 60) = (0.5,
    // 1): the middle of the lower edge, with the picture standing above the point.
    marker->setGroundAnchor({ 0.5 - offset.x / size.width, 0.5 - offset.y / size.height });
}

void RQGoogleMapController::annotationViewRenderedImageChanged(const platform::Notification& note)
{
    auto view = std::dynamic_pointer_cast<RQAnnotationView>(note.sender());
    if (!view)
        return;
    auto annotation = view->annotation();
    // Passes over a view that belongs to another map or that is no longer the one recorded for its
    // annotation.
    if (!annotation || viewForAnnotation(annotation) != view)
        return;
    updateImageForAnnotation(annotation);
    auto marker = markerForAnnotation(annotation);
    // Completes an addition that was waiting for its picture: addAnnotations() keeps markers
    // without an icon off the map, and the first icon brings them in. A marker already on the map
    // has just received its new icon and needs nothing more.
    const bool stillAdded = std::find(m_annotations.begin(), m_annotations.end(), annotation) != m_annotations.end();
    if (marker && marker->icon() && !marker->map() && stillAdded)
        engine().addMarker(marker);
}

void RQGoogleMapController::moveAnnotation(const std::shared_ptr<RQAnnotation>& annotation, Coordinate2D to, Duration duration)
{
    auto marker = markerForAnnotation(annotation);
    if (!marker)
        return;
    // One transaction, so the camera's follow-up runs with the move.
    platform::Transaction::begin();
    platform::Transaction::setAnimationDuration(duration);
    marker->setPosition(to);
    // The camera follows only for continuous options, and after the marker has its new position;
    // other options leave the camera still during a move.
    if (const auto& options = trackingOptions(); options && options->continuous())
        applyTrackingOptions(*options, duration);
    platform::Transaction::commit();
}

// Angles arrive in radians and the marker takes degrees: pi / 2 becomes 90. The start angle is not
// used; the turn begins from the marker's present rotation.
void RQGoogleMapController::rotateAnnotation(
    const std::shared_ptr<RQAnnotation>& annotation, float, float toAngle, Duration duration)
{
    auto marker = markerForAnnotation(annotation);
    if (!marker)
        return;
    platform::Transaction::begin();
    platform::Transaction::setAnimationDuration(duration);
    marker->setRotation(toAngle * 180.0 / std::numbers::pi);
    platform::Transaction::commit();
}

void RQGoogleMapController::rotateAnnotation(const std::shared_ptr<RQAnnotation>& annotation, float toAngle)
{
    // This form has no duration, so implicit animation is switched off to make the turn immediate.
    if (auto marker = markerForAnnotation(annotation))
        withoutImplicitAnimation([&] { marker->setRotation(toAngle * 180.0 / std::numbers::pi); });
}

void RQGoogleMapController::fadeAnnotation(
    const std::shared_ptr<RQAnnotation>& annotation, float toOpacity, Duration duration, FadeCompletion completion)
{
    // A missing marker does not end the call early: the completion is still attached to a
    // transaction that gets committed, so the caller's next step does not hang on the marker being
    // there.
    auto marker = markerForAnnotation(annotation);
    platform::Transaction::begin();
    platform::Transaction::setAnimationDuration(duration);
    platform::Transaction::setAnimationTimingFunction(platform::TimingFunction::easeInEaseOut());
    if (completion)
        platform::Transaction::setCompletionBlock(std::move(completion));
    if (marker)
        marker->setOpacity(toOpacity);
    platform::Transaction::commit();
}

// MARK: - Route lines

void RQGoogleMapController::clearRouteLine()
{
    // The link goes before the lines, so that no animation step is left to run for a line already
    // removed.
    if (m_pathAnimationLink)
        m_pathAnimationLink->invalidate();
    m_pathAnimationLink.reset();
    for (const auto& line : m_routePolylines)
        line->removeFromMap();
    m_routePolylines.clear();
}

void RQGoogleMapController::displayRouteLine(const std::vector<Coordinate2D>& coordinates, RQRoutePathStyle style)
{
    clearRouteLine();
    drawRouteLine(coordinates, style);
}

// Keeps the lines already drawn, unlike displayRouteLine(), so a route can be put together from
// pieces in different styles.
void RQGoogleMapController::appendRouteLine(const std::vector<Coordinate2D>& coordinates, RQRoutePathStyle style)
{
    drawRouteLine(coordinates, style);
}

void RQGoogleMapController::drawRouteLine(const std::vector<Coordinate2D>& coordinates, RQRoutePathStyle style)
{
    auto line = platform::map::PolylineOverlay::create(platform::Polyline(coordinates));
    line->setWidth(kRouteLineWidth);
    line->setGeodesic(true);
    engine().addPolyline(line);
    m_routePolylines.push_back(line);
    switch (style) {
    case RQRoutePathStyle::Solid:
        line->setStrokeColor(accentBlue(0.8));
        break;
    case RQRoutePathStyle::Dashed: {
        // Dashes and gaps are equally long and shrink as the zoom grows: at zoom 16 each is 800 /
        // 16 = 50 metres. The length is worked out once, when the line is drawn. The lower bound
        // of 1 avoids a division by zero at zoom 0.
        const double metres = 800.0 / std::max(1.0, zoomLevel());
        line->setSpans(platform::map::PolylineOverlay::spansForPattern(line->path(),
            { LineStyle::solid(accentBlue(0.8)), LineStyle::solid(platform::Color::white().withAlpha(0)), metres,
                metres }));
        break;
    }
    case RQRoutePathStyle::FadeIn:
        drawGradient(*line, true);
        break;
    case RQRoutePathStyle::FadeOut:
        drawGradient(*line, false);
        break;
    case RQRoutePathStyle::Growing: {
        // The controller has a single link, so a new growing line ends the animation of the one
        // before, which keeps the spans of its last step.
        if (m_pathAnimationLink)
            m_pathAnimationLink->invalidate();
        // The callback holds the line and the controller weakly, so the animation keeps neither of
        // them alive.
        std::weak_ptr<platform::map::PolylineOverlay> weakLine = line;
        auto weak = weakAs<RQGoogleMapController>();
        const auto start = platform::Clock::current().now();
        m_pathAnimationLink = platform::DisplayLink::create([weak, weakLine, start](platform::DisplayLink&) {
            auto self = weak.lock();
            auto line = weakLine.lock();
            if (self && line)
                self->stepGrowingLine(*line, platform::toSeconds(platform::Clock::current().now() - start));
        });
        m_pathAnimationLink->addToRunLoop(platform::RunLoop::main());
        // Sets the spans for time 0, all transparent, right away; otherwise the line could show in
        // full until the first tick.
        stepGrowingLine(*line, 0);
        break;
    }
    }
}

// Spans are counted in segments, so the length of the fade is converted first. On a path shorter
// than the fade, n is the whole path and the second span gets length 0. The conversion is exact at
// the equator: at 60 degrees of latitude, where Mercator doubles lengths, 300 covers about 150
// metres of ground.
void RQGoogleMapController::drawGradient(platform::map::PolylineOverlay& line, bool fromStart)
{
    const auto& path = line.path().coordinates();
    const double segments = path.size() > 1 ? static_cast<double>(path.size() - 1) : 0;
    if (fromStart) {
        const double n = segmentsCoveringLength(path, 300 * kProjectedLengthPerMetre);
        line.setSpans({ { LineStyle::gradient(accentBlue(0), accentBlue(0.8)), n },
            { LineStyle::solid(accentBlue(1)), std::max(0.0, segments - n) } });
    } else {
        const double n = segmentsCoveringLength(path, 600 * kProjectedLengthPerMetre);
        line.setSpans({ { LineStyle::gradient(accentBlue(0.8), accentBlue(0)), n },
            { LineStyle::solid(accentBlue(0)), std::max(0.0, segments - n) } });
    }
}

void RQGoogleMapController::stepGrowingLine(platform::map::PolylineOverlay& line, double t)
{
    constexpr double kRun = 1.25;
    // b is where the head of the gradient stands, in path lengths. It goes from 0 to 1.5, slowing
    // towards the end, and the tail follows half a length behind. It has to run past 1 so that the
    // tail reaches the end of the path too.
    const double b = t < kRun ? 1.5 * std::sin(t / kRun * std::numbers::pi / 2) : 1.5;
    const auto& path = line.path().coordinates();
    const double length = projectedLength(path);
    // On a path of ten equal segments with b = 0.8, the tail is at 3 and the head at 8: three
    // segments are solid, five carry the gradient and the last two stay transparent. Values below
    // 0 or beyond the path are cut to its ends by segmentsCoveringLength().
    const double s1 = segmentsCoveringLength(path, (b - 0.5) * length);
    const double s2 = segmentsCoveringLength(path, b * length);
    const double segments = path.size() > 1 ? static_cast<double>(path.size() - 1) : 0;
    std::vector<StyleSpan> spans;
    // Spans without length are left out, so at time 0 only the transparent one remains and at the
    // end only the solid one.
    if (s1 > 0)
        spans.push_back({ LineStyle::solid(accentBlue(0.8)), s1 });
    if (s2 - s1 > 0)
        spans.push_back({ LineStyle::gradient(accentBlue(0.8), accentBlue(1)), s2 - s1 });
    const double rest = segments - std::max({ 0.0, s1, s2 });
    if (rest > 0)
        spans.push_back({ LineStyle::solid(platform::Color::white().withAlpha(0)), rest });
    line.setSpans(std::move(spans));
    // Tested after the spans are set, so the last step still leaves the whole line solid before
    // the link is dropped.
    if (t >= kRun) {
        if (m_pathAnimationLink)
            m_pathAnimationLink->invalidate();
        m_pathAnimationLink.reset();
    }
}

} // namespace rider
