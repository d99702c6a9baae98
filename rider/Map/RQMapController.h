#pragma once

// The one interface every screen that shows a map talks to; the back-ends on the map engine derive
// from it. The screen puts mapView() into its view tree, becomes the delegate and moves the camera,
// the annotations and the route line through these operations. Coordinates are in the system the
// map draws in (shifted where the coordinate shift applies). Main thread only.
//
//   controller->setDelegate(requestMapView);
//   controller->setCenterCoordinate(pickup, 16, 300ms);
//   controller->displayRouteLineFromEncodedGMSPath(leg->encodedPolyline().value_or(""),
//       RQRoutePathStyle::Solid, vehiclePosition);
//
// The operations a back-end must provide raise the abstract-class RQException in this base. Every
// camera operation of a back-end passes through the base's first, which records the target as the
// trustworthy centre: centerCoordinate() answers it while the engine is still moving there.

#include "rider/Map/RQMapGeometry.h"
#include "rider/Map/RQMapTrackingOptions.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Object.h"
#include "platform/graphics/Geometry.h"
#include "platform/location/CoordinateRegion.h"
#include "platform/location/Location.h"
#include "platform/ui/Forward.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rider {

class RQAnnotation;
class RQAnnotationView;
class RQMapController;

using RQAnnotationList = std::vector<std::shared_ptr<RQAnnotation>>;
using RQAnnotationViewList = std::vector<std::shared_ptr<RQAnnotationView>>;

// What the map reports to the screen showing it. Every operation is optional.
class RQMapControllerDelegate {
public:
    virtual ~RQMapControllerDelegate() = default;

    // The camera starts or keeps moving.
    virtual void mapControllerRegionDidChange(RQMapController&, bool /*animated*/) { }
    // The camera came to rest.
    virtual void mapControllerRegionDidEndChange(RQMapController&, bool /*animated*/) { }
    // The user is zooming.
    virtual void mapControllerZoomDidChange(RQMapController&, bool /*animated*/) { }
    // The user's zoom came to rest.
    virtual void mapControllerZoomDidEndChange(RQMapController&, bool /*animated*/) { }
    virtual void mapControllerWillAddAnnotationViews(RQMapController&, const RQAnnotationViewList&) { }
    virtual void mapControllerDidAddAnnotationViews(RQMapController&, const RQAnnotationViewList&) { }
    virtual void mapControllerDidRemoveAnnotationViews(RQMapController&, const RQAnnotationViewList&) { }
    // The user tapped an annotation.
    virtual void mapControllerDidSelectAnnotationView(RQMapController&, const std::shared_ptr<RQAnnotationView>&) { }
    // The view to show for an annotation; none leaves the annotation without one.
    virtual std::shared_ptr<RQAnnotationView> mapControllerViewForAnnotation(
        RQMapController&, const std::shared_ptr<RQAnnotation>&)
    {
        return nullptr;
    }
};

class RQMapController : public platform::Object {
public:
    using FadeCompletion = std::function<void()>;

    // Starts with no trustworthy centre.
    RQMapController();
    ~RQMapController() override;

    // --- What each back-end supplies from its engine.

    // The engine's view, for the screen's view tree.
    virtual std::shared_ptr<platform::View> mapView() const = 0;
    // The visible region as the engine reports it.
    virtual platform::CoordinateRegion region() const = 0;
    virtual bool showsUserLocation() const = 0;
    virtual void setShowsUserLocation(bool) = 0;
    virtual RQAnnotationList annotations() const = 0;

    // --- The camera.

    // The centre the engine reports now, which lags behind a move in progress. Abstract.
    virtual platform::Coordinate2D untrustworthyCenterCoordinate() const;
    // The trustworthy centre while there is one, else untrustworthyCenterCoordinate().
    platform::Coordinate2D centerCoordinate() const;
    void invalidateTrustworthyCenterCoordinate();

    // Moves the camera to `center`, keeping the zoom: at once, or animated over `duration` (zero:
    // at once). The base records the centre.
    virtual void setCenterCoordinate(platform::Coordinate2D center);
    virtual void setCenterCoordinate(platform::Coordinate2D center, platform::Duration duration);
    // The same at `zoomLevel`; kRQMapKeepZoomLevel keeps the zoom.
    virtual void setCenterCoordinate(platform::Coordinate2D center, RQMapZoomLevel zoomLevel, platform::Duration duration);
    // Moves the camera to show `region`, at once or animated. The base records the region's centre.
    virtual void setRegion(const platform::CoordinateRegion& region);
    virtual void setRegion(const platform::CoordinateRegion& region, platform::Duration duration);

    // `region` changed to fit the aspect ratio of the map view. Abstract.
    virtual platform::CoordinateRegion regionThatFits(const platform::CoordinateRegion& region) const;
    // The region centred on `center` reaching `edge` (see RQRegionThatFitsCenterCoordinate).
    virtual platform::CoordinateRegion regionThatFitsCenterCoordinate(
        platform::Coordinate2D center, platform::Coordinate2D edge) const;
    // The region around both coordinates (see RQRegionThatFitsCoordinates).
    virtual platform::CoordinateRegion regionThatFitsFirstCoordinate(
        platform::Coordinate2D first, platform::Coordinate2D second) const;
    // The fractional zoom level at which the region's longitude span fills the map view's width.
    virtual double zoomLevelForRegion(const platform::CoordinateRegion& region) const;
    // zoomLevelForRegion() of the current region.
    double zoomLevel() const;

    // --- Annotations. All abstract.

    virtual void deselectAnnotation(const std::shared_ptr<RQAnnotation>&, bool animated);
    // `animated` asks for an appear animation.
    virtual void addAnnotation(const std::shared_ptr<RQAnnotation>&, bool animated);
    virtual void addAnnotations(const RQAnnotationList&, bool animated);
    virtual void removeAnnotation(const std::shared_ptr<RQAnnotation>&);
    virtual void removeAnnotations(const RQAnnotationList&);
    // The view of an annotation on the map, or none.
    virtual std::shared_ptr<RQAnnotationView> viewForAnnotation(const std::shared_ptr<RQAnnotation>&) const;
    // A view no longer in use that carries `identifier`, or none.
    virtual std::shared_ptr<RQAnnotationView> dequeueReusableAnnotationViewWithIdentifier(const std::string& identifier);
    // Moves, turns (angles in radians) and fades the annotation's drawing; the completion of a fade
    // runs once it ends and may be empty.
    virtual void moveAnnotation(const std::shared_ptr<RQAnnotation>&, platform::Coordinate2D to, platform::Duration duration);
    virtual void rotateAnnotation(const std::shared_ptr<RQAnnotation>&, float fromAngle, float toAngle, platform::Duration duration);
    virtual void rotateAnnotation(const std::shared_ptr<RQAnnotation>&, float toAngle);
    virtual void fadeAnnotation(
        const std::shared_ptr<RQAnnotation>&, float toOpacity, platform::Duration duration, FadeCompletion completion);

    // --- Padding.

    // The parts of the map view covered by other views (title bar, panels).
    virtual platform::EdgeInsets mapPadding() const { return m_mapPadding; }
    virtual void setMapPadding(const platform::EdgeInsets& padding) { m_mapPadding = padding; }
    // Nothing for the current padding; otherwise setMapPadding() at once or inside an animation of
    // 0.2 seconds.
    virtual void setMapPadding(const platform::EdgeInsets& padding, bool animated);
    // Insets that camera fitting takes off its padding.
    virtual platform::EdgeInsets additionalCenteringPadding() const { return m_additionalCenteringPadding; }
    virtual void setAdditionalCenteringPadding(const platform::EdgeInsets& insets) { m_additionalCenteringPadding = insets; }

    // --- Route lines.

    // Removes the current route line and draws a new one. Abstract.
    virtual void displayRouteLine(const std::vector<platform::Coordinate2D>& coordinates, RQRoutePathStyle style);
    // Draws one more piece of route line beside the current ones. Abstract.
    virtual void appendRouteLine(const std::vector<platform::Coordinate2D>& coordinates, RQRoutePathStyle style);
    // Removes every piece of route line. Abstract.
    virtual void clearRouteLine();
    // Displays the line from its point nearest `cut` on (see RQRouteLineCutFromCoordinate).
    void displayRouteLine(const std::vector<platform::Coordinate2D>& coordinates, RQRoutePathStyle style,
        platform::Coordinate2D cut);
    // Decodes an encoded polyline and displays it from its point nearest `cut` on; a path that
    // decodes to no points leaves the current route line as it is.
    void displayRouteLineFromEncodedGMSPath(std::string_view encodedPath, RQRoutePathStyle style, platform::Coordinate2D cut);
    // Decodes an encoded polyline and appends it uncut; a path without points appends nothing.
    void appendRouteLineFromEncodedGMSPath(std::string_view encodedPath, RQRoutePathStyle style);

    // --- Tracking and the delegate.

    // What the camera follows; none for nothing.
    virtual const std::shared_ptr<RQMapTrackingOptions>& trackingOptions() const { return m_trackingOptions; }
    virtual void setTrackingOptions(std::shared_ptr<RQMapTrackingOptions> options) { m_trackingOptions = std::move(options); }
    std::shared_ptr<RQMapControllerDelegate> delegate() const { return m_delegate.lock(); }
    virtual void setDelegate(std::weak_ptr<RQMapControllerDelegate> delegate) { m_delegate = std::move(delegate); }

private:
    void drawRouteLineFromEncodedGMSPath(
        std::string_view encodedPath, RQRoutePathStyle style, platform::Coordinate2D cut, bool appendPath);
    void drawRouteLine(const std::vector<platform::Coordinate2D>& coordinates, RQRoutePathStyle style,
        platform::Coordinate2D cut, bool appendPath);

    platform::Coordinate2D m_trustworthyCenterCoordinate { platform::kInvalidCoordinate };
    platform::EdgeInsets m_mapPadding;
    platform::EdgeInsets m_additionalCenteringPadding;
    std::shared_ptr<RQMapTrackingOptions> m_trackingOptions;
    std::weak_ptr<RQMapControllerDelegate> m_delegate;
};

} // namespace rider
