/*
 * Holds the part of a map back-end that does not depend on the engine: it remembers the last
 * camera target, derives regions and zoom levels, and boils the route line calls down to two
 * primitives. The camera setters move nothing; they only record a centre, which centerCoordinate()
 * prefers to the engine's own until it is invalidated. Route lines given as points or as an
 * encoded path meet in two private helpers, which end in the virtual displayRouteLine() or
 * appendRouteLine() of the back-end. Operations that need an engine raise an exception here, so an
 * override must replace them without calling up, whereas a camera override has to call up for its
 * target to be recorded.
 */
#include "rider/Map/RQMapController.h"

#include "rider/Models/RQException.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/Animation.h"
#include "platform/ui/View.h"

namespace rider {

namespace {

constexpr const char* kClassName = "RQMapController";

// Being noreturn lets the value-returning operations below end without a return statement. The
// exception names this base class, whichever back-end lacks the override.
[[noreturn]] void raiseAbstract(const char* selector)
{
    RQException::raiseAbstractClassExceptionForObject(kClassName, selector);
}

constexpr platform::Duration kMapPaddingAnimationDuration = std::chrono::milliseconds(200);

} // namespace

RQMapController::RQMapController() = default;

RQMapController::~RQMapController() = default;

platform::Coordinate2D RQMapController::untrustworthyCenterCoordinate() const
{
    raiseAbstract("untrustworthyCenterCoordinate");
}

// The recorded centre has no expiry: after a move to A this answers A until another camera call
// records B or the centre is invalidated. A back-end therefore has to invalidate it once the
// camera can be elsewhere, for example after the user drags the map.
platform::Coordinate2D RQMapController::centerCoordinate() const
{
    if (platform::isValidCoordinate(m_trustworthyCenterCoordinate))
        return m_trustworthyCenterCoordinate;
    return untrustworthyCenterCoordinate();
}

void RQMapController::invalidateTrustworthyCenterCoordinate()
{
    m_trustworthyCenterCoordinate = platform::kInvalidCoordinate;
}

void RQMapController::setCenterCoordinate(platform::Coordinate2D center)
{
    // Recording an invalid coordinate has the same effect as invalidating, because validity is the
    // only mark of a recorded centre.
    m_trustworthyCenterCoordinate = center;
}

void RQMapController::setCenterCoordinate(platform::Coordinate2D center, platform::Duration)
{
    m_trustworthyCenterCoordinate = center;
}

void RQMapController::setCenterCoordinate(platform::Coordinate2D center, RQMapZoomLevel, platform::Duration)
{
    m_trustworthyCenterCoordinate = center;
}

void RQMapController::setRegion(const platform::CoordinateRegion& region)
{
    // Keeps the centre that was asked for, even if the back-end then shows a region adjusted to
    // its view.
    m_trustworthyCenterCoordinate = region.center;
}

void RQMapController::setRegion(const platform::CoordinateRegion& region, platform::Duration)
{
    m_trustworthyCenterCoordinate = region.center;
}

platform::CoordinateRegion RQMapController::regionThatFits(const platform::CoordinateRegion&) const
{
    raiseAbstract("regionThatFits:");
}

platform::CoordinateRegion RQMapController::regionThatFitsCenterCoordinate(
    platform::Coordinate2D center, platform::Coordinate2D edge) const
{
    return RQRegionThatFitsCenterCoordinate(center, edge);
}

platform::CoordinateRegion RQMapController::regionThatFitsFirstCoordinate(
    platform::Coordinate2D first, platform::Coordinate2D second) const
{
    return RQRegionThatFitsCoordinates(first, second);
}

double RQMapController::zoomLevelForRegion(const platform::CoordinateRegion& region) const
{
    // The width is read at each call, so the level follows the view's current size; without a view
    // it is passed as 0.
    const auto view = mapView();
    return RQMapZoomLevelForLongitudeDelta(region, view ? view->frame().size.width : 0);
}

double RQMapController::zoomLevel() const { return zoomLevelForRegion(region()); }

void RQMapController::deselectAnnotation(const std::shared_ptr<RQAnnotation>&, bool)
{
    raiseAbstract("deselectAnnotation:animated:");
}

void RQMapController::addAnnotation(const std::shared_ptr<RQAnnotation>&, bool)
{
    raiseAbstract("addAnnotation:animated:");
}

void RQMapController::addAnnotations(const RQAnnotationList&, bool) { raiseAbstract("addAnnotations:animated:"); }

void RQMapController::removeAnnotation(const std::shared_ptr<RQAnnotation>&) { raiseAbstract("removeAnnotation:"); }

void RQMapController::removeAnnotations(const RQAnnotationList&) { raiseAbstract("removeAnnotations:"); }

std::shared_ptr<RQAnnotationView> RQMapController::viewForAnnotation(const std::shared_ptr<RQAnnotation>&) const
{
    raiseAbstract("viewForAnnotation:");
}

std::shared_ptr<RQAnnotationView> RQMapController::dequeueReusableAnnotationViewWithIdentifier(const std::string&)
{
    raiseAbstract("dequeueReusableAnnotationViewWithIdentifier:");
}

void RQMapController::moveAnnotation(const std::shared_ptr<RQAnnotation>&, platform::Coordinate2D, platform::Duration)
{
    raiseAbstract("moveAnnotation:toCoordinate:duration:");
}

void RQMapController::rotateAnnotation(const std::shared_ptr<RQAnnotation>&, float, float, platform::Duration)
{
    raiseAbstract("rotateAnnotation:fromAngle:toAngle:duration:");
}

void RQMapController::rotateAnnotation(const std::shared_ptr<RQAnnotation>&, float)
{
    raiseAbstract("rotateAnnotation:toAngle:");
}

void RQMapController::fadeAnnotation(const std::shared_ptr<RQAnnotation>&, float, platform::Duration, FadeCompletion)
{
    raiseAbstract("fadeAnnotation:toOpacity:duration:completion:");
}

void RQMapController::setMapPadding(const platform::EdgeInsets& padding, bool animated)
{
    // Compares through the virtual getter, so a back-end that keeps its own padding must override
    // that too. Equal padding starts no animation either.
    if (padding == mapPadding())
        return;
    if (!animated) {
        setMapPadding(padding);
        return;
    }
    // The block holds the padding by reference, so it may run only while this call lasts.
    platform::Animation::animate(kMapPaddingAnimationDuration, [&] { setMapPadding(padding); });
}

void RQMapController::displayRouteLine(const std::vector<platform::Coordinate2D>&, RQRoutePathStyle)
{
    raiseAbstract("displayRouteLineWithCoordinates:pointCount:pathStyle:");
}

void RQMapController::appendRouteLine(const std::vector<platform::Coordinate2D>&, RQRoutePathStyle)
{
    raiseAbstract("appendRouteLineWithCoordinates:pointCount:pathStyle:");
}

void RQMapController::clearRouteLine() { raiseAbstract("clearRouteLine"); }

void RQMapController::displayRouteLine(
    const std::vector<platform::Coordinate2D>& coordinates, RQRoutePathStyle style, platform::Coordinate2D cut)
{
    drawRouteLine(coordinates, style, cut, false);
}

void RQMapController::displayRouteLineFromEncodedGMSPath(
    std::string_view encodedPath, RQRoutePathStyle style, platform::Coordinate2D cut)
{
    drawRouteLineFromEncodedGMSPath(encodedPath, style, cut, false);
}

void RQMapController::appendRouteLineFromEncodedGMSPath(std::string_view encodedPath, RQRoutePathStyle style)
{
    // The append branch never reads the cut, so the invalid coordinate merely fills the parameter.
    drawRouteLineFromEncodedGMSPath(encodedPath, style, platform::kInvalidCoordinate, true);
}

void RQMapController::drawRouteLineFromEncodedGMSPath(
    std::string_view encodedPath, RQRoutePathStyle style, platform::Coordinate2D cut, bool appendPath)
{
    const auto coordinates = RQDecodeEncodedPolyline(encodedPath);
    // Has to come before the drawing calls, since displaying removes the old line first.
    if (coordinates.empty())
        return;
    if (appendPath)
        appendRouteLine(coordinates, style);
    else
        drawRouteLine(coordinates, style, cut, false);
}

void RQMapController::drawRouteLine(const std::vector<platform::Coordinate2D>& coordinates, RQRoutePathStyle style,
    platform::Coordinate2D cut, bool appendPath)
{
    if (appendPath) {
        appendRouteLine(coordinates, style);
        return;
    }
    // Must reach the two-argument overload: the one taking a cut calls this helper again and would
    // recurse without end.
    displayRouteLine(RQRouteLineCutFromCoordinate(coordinates, cut), style);
}

} // namespace rider
