/*
 * Drives a live map view for callers that know only the general map controller. Camera calls go to
 * the base class first and then to the map view, inside an animation block when they carry a
 * duration. The map view's events come back through the delegate methods at the end and are passed
 * on to this controller's own delegate, if it has one. Annotation animations work on the layer of
 * the view the map holds for an annotation, so move and rotate do nothing for an annotation
 * without a view. Route lines are recorded here as they are drawn, so that they can be taken off
 * again.
 */
#include "rider/Map/RQMapKitMapController.h"

#include "rider/Map/RQAnnotation.h"
#include "rider/Map/RQAnnotationView.h"
#include "rider/Map/RQMapTiles.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/map/PolylineOverlay.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/Layer.h"

#include <cmath>

namespace rider {

namespace {

using platform::Coordinate2D;
using platform::CoordinateRegion;
using platform::Duration;

// A region shown at level 16 may compute as 15.9995, which a plain cut would turn into 15; with
// the tolerance it is 16.0005 and stays 16.
constexpr double kWholeZoomTolerance = 1e-3;

bool isAnimated(Duration d)
{
    return d > Duration::zero();
}

// Slides a layer by an offset that shrinks to nothing, on top of wherever the layer stands, so
// the view keeps following the map while it glides.
class AdditivePositionAnimation final : public platform::BasicAnimation {
public:
    using platform::BasicAnimation::BasicAnimation;
    // The base class interpolates the offset against a zero point, and the result is added to the
    // layer's current position. With an offset running linearly from (-30, 0) to (0, 0), halfway
    // through a layer at (100, 50) is drawn at (85, 50). If either value is not a point, the
    // layer's own value stands.
    platform::AnimationValue valueAt(double t, const platform::AnimationValue& model) const override
    {
        const auto offset = platform::BasicAnimation::valueAt(t, platform::Point {});
        const auto* by = std::get_if<platform::Point>(&offset);
        const auto* at = std::get_if<platform::Point>(&model);
        if (!by || !at)
            return model;
        return platform::Point { at->x + by->x, at->y + by->y };
    }
    std::shared_ptr<platform::LayerAnimation> copy() const override
    {
        // The copy has to be of this class as well, because only this valueAt treats the values as
        // offsets rather than positions.
        auto other = std::make_shared<AdditivePositionAnimation>(keyPath(), fromValue(), toValue());
        copyValuesTo(*other);
        return other;
    }
};

} // namespace

// Controllers have to be made here: the constructor leaves m_mapView null, and the methods below
// use it unchecked. The map view gets a weak pointer to the controller, which exists only once a
// shared pointer owns it, and which keeps the two from owning each other.
std::shared_ptr<RQMapKitMapController> RQMapKitMapController::create(const platform::Rect& frame)
{
    auto controller = std::make_shared<RQMapKitMapController>();
    controller->m_mapView = RQMapKitMapView::create(frame);
    controller->m_mapView->setTileSource(RQMapTiles::sharedSource());
    controller->m_mapView->setMapKitDelegate(controller->weakAs<RQMapKitMapController>());
    return controller;
}

RQMapKitMapController::~RQMapKitMapController() = default;

std::shared_ptr<platform::View> RQMapKitMapController::mapView() const
{
    return m_mapView;
}

// MARK: - Camera

Coordinate2D RQMapKitMapController::untrustworthyCenterCoordinate() const
{
    return m_mapView->centerCoordinate();
}

void RQMapKitMapController::setCenterCoordinate(Coordinate2D center)
{
    setCenterCoordinate(center, Duration::zero());
}

void RQMapKitMapController::setCenterCoordinate(Coordinate2D center, Duration duration)
{
    RQMapController::setCenterCoordinate(center, duration);
    // The flag goes along with the duration so that a zero duration makes the map view jump
    // instead of animating with its default duration.
    animate(true, duration, [&] { m_mapView->setCenterCoordinate(center, isAnimated(duration)); });
}

void RQMapKitMapController::setCenterCoordinate(Coordinate2D center, RQMapZoomLevel zoomLevel, Duration duration)
{
    // Compared before the base class is handed the new centre, so that the answer still refers to
    // the old one.
    const bool sameCenter = RQCoordinatesEqual(center, centerCoordinate());
    RQMapController::setCenterCoordinate(center, zoomLevel, duration);
    const double width = m_mapView->bounds().size.width;
    const double height = m_mapView->bounds().size.height;
    // Cut to a whole level, forgiving the rounding of a region shown at exactly that level.
    const auto currentZoom
        = static_cast<RQMapZoomLevel>(RQMapZoomLevelForLongitudeDelta(m_mapView->region(), width) + kWholeZoomTolerance);
    const bool keepsZoom = zoomLevel == kRQMapKeepZoomLevel;
    // When neither centre nor zoom would change, the map is left alone and the delegate hears
    // nothing. The base class has already been given the request by then.
    if (sameCenter && (keepsZoom || zoomLevel == currentZoom))
        return;
    if (auto d = delegate())
        d->mapControllerRegionDidChange(*this, isAnimated(duration));
    // The keep marker must not reach the helper, so the current whole level stands in for it: a
    // map at zoom 15.6 is asked for level 15.
    auto region = RQMapRegionForCenterAndZoomLevel(center, keepsZoom ? currentZoom : zoomLevel, width, height);
    // The helper answers half extents; the map takes full spans, so doubling them shows the zoom
    // level asked for rather than one level closer.
    region.span.latitudeDelta *= 2;
    region.span.longitudeDelta *= 2;
    setRegion(region, duration);
}

CoordinateRegion RQMapKitMapController::region() const
{
    return m_mapView->region();
}

void RQMapKitMapController::setRegion(const CoordinateRegion& region)
{
    RQMapController::setRegion(region);
    m_mapView->setRegion(region);
}

void RQMapKitMapController::setRegion(const CoordinateRegion& region, Duration duration)
{
    RQMapController::setRegion(region, duration);
    animate(true, duration, [&] { m_mapView->setRegion(region, isAnimated(duration)); });
}

CoordinateRegion RQMapKitMapController::regionThatFits(const CoordinateRegion& region) const
{
    return m_mapView->regionThatFits(region);
}

bool RQMapKitMapController::showsUserLocation() const
{
    return m_mapView->showsUserLocation();
}

void RQMapKitMapController::setShowsUserLocation(bool shows)
{
    m_mapView->setShowsUserLocation(shows);
}

// MARK: - Annotations

RQAnnotationList RQMapKitMapController::annotations() const
{
    return m_mapView->annotations();
}

// The animated flag is ignored here and in the two add methods below.
void RQMapKitMapController::deselectAnnotation(const std::shared_ptr<RQAnnotation>& annotation, bool)
{
    m_mapView->deselectAnnotation(annotation);
}

void RQMapKitMapController::addAnnotation(const std::shared_ptr<RQAnnotation>& annotation, bool)
{
    m_mapView->addAnnotations({ annotation });
}

void RQMapKitMapController::addAnnotations(const RQAnnotationList& annotations, bool)
{
    m_mapView->addAnnotations(annotations);
}

void RQMapKitMapController::removeAnnotation(const std::shared_ptr<RQAnnotation>& annotation)
{
    // Looked up before the removal, because the map view forgets which view belonged to the
    // annotation once it is removed.
    auto view = m_mapView->viewForAnnotation(annotation);
    m_mapView->removeAnnotations({ annotation });
    if (!view)
        return;
    if (auto d = delegate())
        d->mapControllerDidRemoveAnnotationViews(*this, { view });
}

void RQMapKitMapController::removeAnnotations(const RQAnnotationList& annotations)
{
    // Collected before the removal for the same reason. Unlike the single form, this one calls the
    // delegate even when no view was found, so the list it receives can be empty.
    RQAnnotationViewList views;
    for (const auto& annotation : annotations) {
        if (auto view = m_mapView->viewForAnnotation(annotation))
            views.push_back(view);
    }
    m_mapView->removeAnnotations(annotations);
    if (auto d = delegate())
        d->mapControllerDidRemoveAnnotationViews(*this, views);
}

std::shared_ptr<RQAnnotationView> RQMapKitMapController::viewForAnnotation(const std::shared_ptr<RQAnnotation>& annotation) const
{
    return m_mapView->viewForAnnotation(annotation);
}

std::shared_ptr<RQAnnotationView> RQMapKitMapController::dequeueReusableAnnotationViewWithIdentifier(const std::string& identifier)
{
    return m_mapView->dequeueReusableAnnotationViewWithIdentifier(identifier);
}

void RQMapKitMapController::moveAnnotation(const std::shared_ptr<RQAnnotation>& annotation, Coordinate2D to, Duration duration)
{
    auto view = m_mapView->viewForAnnotation(annotation);
    if (!view)
        return;
    // Has to be read before the view is moved, since the slide starts from this point.
    const platform::Point from = view->center();
    // The view takes its final place at once and only the drawing lags behind: moving from x 100
    // to x 130 gives an offset of -30 that shrinks to 0. The annotation's own coordinate is not
    // written here.
    m_mapView->moveAnnotationView(*view, to);
    const platform::Point p = view->center();
    auto slide = std::make_shared<AdditivePositionAnimation>(
        "position", platform::Point { from.x - p.x, from.y - p.y }, platform::Point { 0, 0 });
    slide->setDuration(duration);
    slide->setTimingFunction(platform::TimingFunction::linear());
    slide->setFillMode(platform::FillMode::Forwards);
    view->layer()->addAnimation(slide, "positionAnimation");
    // Restores the order that addAnnotations sets up when it first places such a view.
    if (view->showsBehindOtherAnnotations()) {
        if (auto superview = view->superview())
            superview->sendSubviewToBack(*view);
    }
}

void RQMapKitMapController::rotateAnnotation(
    const std::shared_ptr<RQAnnotation>& annotation, float fromAngle, float toAngle, Duration duration)
{
    auto view = m_mapView->viewForAnnotation(annotation);
    if (!view)
        return;
    // The layer itself gets the final angle, so the view stands there once the turn has ended. The
    // turn runs straight from one angle to the other; the caller has to pick a pair that goes the
    // shorter way round.
    view->layer()->setValueForKey("transform.rotation.z", static_cast<double>(toAngle));
    auto turn = platform::BasicAnimation::create(
        "transform.rotation.z", static_cast<double>(fromAngle), static_cast<double>(toAngle));
    turn->setDuration(duration);
    turn->setTimingFunction(platform::TimingFunction::linear());
    view->layer()->addAnimation(turn, "transform.rotation.z");
}

void RQMapKitMapController::rotateAnnotation(const std::shared_ptr<RQAnnotation>& annotation, float toAngle)
{
    if (auto view = m_mapView->viewForAnnotation(annotation))
        view->layer()->setValueForKey("transform.rotation.z", static_cast<double>(toAngle));
}

void RQMapKitMapController::fadeAnnotation(
    const std::shared_ptr<RQAnnotation>& annotation, float toOpacity, Duration duration, FadeCompletion completion)
{
    auto view = m_mapView->viewForAnnotation(annotation);
    // Called even when the annotation has no view, so that the completion is still handed over.
    // The flag passed to the completion is ignored: it runs whether or not the fade finished.
    animate(
        isAnimated(duration), duration,
        [&] {
            if (view)
                view->setAlpha(toOpacity);
        },
        [completion = std::move(completion)](bool) {
            if (completion)
                completion();
        });
}

// MARK: - Route lines

void RQMapKitMapController::clearRouteLine()
{
    // The lines have to leave the map before the list is emptied, because this list is how the
    // controller finds them again.
    for (const auto& line : m_routePolylines)
        line->removeFromMap();
    m_routePolylines.clear();
}

void RQMapKitMapController::displayRouteLine(const std::vector<Coordinate2D>& coordinates, RQRoutePathStyle)
{
    // This is the only difference from appendRouteLine, which leaves the earlier lines in place.
    clearRouteLine();
    drawRouteLine(coordinates);
}

void RQMapKitMapController::appendRouteLine(const std::vector<Coordinate2D>& coordinates, RQRoutePathStyle)
{
    drawRouteLine(coordinates);
}

void RQMapKitMapController::drawRouteLine(const std::vector<Coordinate2D>& coordinates)
{
    auto line = platform::map::PolylineOverlay::create(platform::Polyline(coordinates));
    line->setStrokeColor(RQColor::tavoAccentBlue100());
    line->setWidth(kRouteLineWidth);
    m_mapView->addPolyline(line);
    // A line missing from this list would stay on the map after clearRouteLine.
    m_routePolylines.push_back(line);
}

// MARK: - The map view's events

void RQMapKitMapController::mapViewRegionWillChange(RQMapKitMapView&, bool animated)
{
    // Done before the delegate is told, so a delegate that reads the centre during the call finds
    // the stored one already invalidated. Note the shift in names: the map's "will change" is the
    // delegate's "did change", and the map's "did change" its "did end change".
    invalidateTrustworthyCenterCoordinate();
    if (auto d = delegate())
        d->mapControllerRegionDidChange(*this, animated);
}

void RQMapKitMapController::mapViewRegionDidChange(RQMapKitMapView&, bool animated)
{
    if (auto d = delegate())
        d->mapControllerRegionDidEndChange(*this, animated);
}

std::shared_ptr<RQAnnotationView> RQMapKitMapController::mapViewViewForAnnotation(
    RQMapKitMapView&, const std::shared_ptr<RQAnnotation>& annotation)
{
    auto d = delegate();
    if (!d)
        return nullptr;
    auto view = d->mapControllerViewForAnnotation(*this, annotation);
    // The map view places the view only after this method returns, so the delegate can still
    // prepare it. Without a delegate or a view the annotation stays on the map's list but shows
    // nothing.
    if (view)
        d->mapControllerWillAddAnnotationViews(*this, { view });
    return view;
}

void RQMapKitMapController::mapViewDidAddAnnotationViews(
    RQMapKitMapView&, const std::vector<std::shared_ptr<RQAnnotationView>>& views)
{
    if (auto d = delegate())
        d->mapControllerDidAddAnnotationViews(*this, views);
}

void RQMapKitMapController::mapViewDidSelectAnnotationView(RQMapKitMapView&, const std::shared_ptr<RQAnnotationView>& view)
{
    if (auto d = delegate())
        d->mapControllerDidSelectAnnotationView(*this, view);
}

} // namespace rider
