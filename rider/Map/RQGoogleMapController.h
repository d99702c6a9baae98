#pragma once

// The map controller on the map engine in marker mode: every annotation's view stays off screen
// and its rendered image becomes the icon of a marker, refreshed whenever the view announces a new
// image. Route lines are styled polylines, the camera fits regions and tracked annotations with
// the controller's own arithmetic, gestures and camera rest go to the delegate, and inside
// mainland China the controller draws its own location dot at the shifted coordinate. Main thread
// only.
//
//   auto controller = RQGoogleMapController::create();
//   controller->setDelegate(requestMapView);
//   controller->setRegion(region, 300ms);

#include "rider/Map/RQGoogleMapView.h"
#include "rider/Map/RQMapController.h"

#include "platform/foundation/NotificationCenter.h"

#include <map>
#include <unordered_map>

namespace platform {
class DisplayLink;
struct Notification;
}

namespace platform::map {
class Marker;
class PolylineOverlay;
}

namespace rider {

class RQGoogleMapController final : public RQMapController,
                                    public RQGoogleMapViewDelegate {
public:
    // The controller with its map view (of `frame`), observing its notifications.
    static std::shared_ptr<RQGoogleMapController> create(const platform::Rect& frame = { 0, 0, 320, 480 });
    RQGoogleMapController();
    // Stops observing and removes every annotation.
    ~RQGoogleMapController() override;

    // What fitting leaves around a region and the padding the camera fits within.
    static constexpr double kRegionPadding = 32;
    // The growing route line's run.
    static constexpr platform::Duration kGrowingLineDuration = std::chrono::milliseconds(1250);
    // The default duration of view animations, which tracking options take when they are set.
    static constexpr platform::Duration kTrackingAnimationDuration = std::chrono::milliseconds(200);
    // How long the own location dot takes to follow the rider.
    static constexpr platform::Duration kLocationDotAnimationDuration = std::chrono::milliseconds(250);
    static constexpr const char* kLocationDotImageName = "my_location_dot.png";
    // Route lines are this wide, in points.
    static constexpr double kRouteLineWidth = 5;

    std::shared_ptr<platform::View> mapView() const override;
    const std::shared_ptr<RQGoogleMapView>& googleMapView() const { return m_mapView; }

    platform::Coordinate2D untrustworthyCenterCoordinate() const override;
    void setCenterCoordinate(platform::Coordinate2D center) override;
    void setCenterCoordinate(platform::Coordinate2D center, platform::Duration duration) override;
    void setCenterCoordinate(platform::Coordinate2D center, RQMapZoomLevel zoomLevel, platform::Duration duration) override;
    platform::CoordinateRegion region() const override;
    void setRegion(const platform::CoordinateRegion& region) override;
    void setRegion(const platform::CoordinateRegion& region, platform::Duration duration) override;
    platform::CoordinateRegion regionThatFits(const platform::CoordinateRegion& region) const override;
    double zoomLevelForRegion(const platform::CoordinateRegion& region) const override;

    bool showsUserLocation() const override;
    void setShowsUserLocation(bool) override;

    void deselectAnnotation(const std::shared_ptr<RQAnnotation>&, bool animated) override;
    RQAnnotationList annotations() const override { return m_annotations; }
    void addAnnotation(const std::shared_ptr<RQAnnotation>&, bool animated) override;
    void addAnnotations(const RQAnnotationList&, bool animated) override;
    void removeAnnotation(const std::shared_ptr<RQAnnotation>&) override;
    void removeAnnotations(const RQAnnotationList&) override;
    std::shared_ptr<RQAnnotationView> viewForAnnotation(const std::shared_ptr<RQAnnotation>&) const override;
    std::shared_ptr<RQAnnotationView> dequeueReusableAnnotationViewWithIdentifier(const std::string& identifier) override;
    void moveAnnotation(const std::shared_ptr<RQAnnotation>&, platform::Coordinate2D to, platform::Duration duration) override;
    void rotateAnnotation(const std::shared_ptr<RQAnnotation>&, float fromAngle, float toAngle, platform::Duration duration) override;
    void rotateAnnotation(const std::shared_ptr<RQAnnotation>&, float toAngle) override;
    void fadeAnnotation(const std::shared_ptr<RQAnnotation>&, float toOpacity, platform::Duration duration,
        FadeCompletion completion) override;

    // Stores the padding; the engine gets only its bottom, plus a margin of 5 points all round.
    void setMapPadding(const platform::EdgeInsets& padding) override;
    using RQMapController::setMapPadding;
    void setTrackingOptions(std::shared_ptr<RQMapTrackingOptions> options) override;

    void clearRouteLine() override;
    void displayRouteLine(const std::vector<platform::Coordinate2D>& coordinates, RQRoutePathStyle style) override;
    using RQMapController::displayRouteLine;
    void appendRouteLine(const std::vector<platform::Coordinate2D>& coordinates, RQRoutePathStyle style) override;
    // The pieces of the current route line, in drawing order.
    const std::vector<std::shared_ptr<platform::map::PolylineOverlay>>& routePolylines() const { return m_routePolylines; }
    // The marker of an annotation, or none.
    std::shared_ptr<platform::map::Marker> markerForAnnotation(const std::shared_ptr<RQAnnotation>&) const;
    // The controller's own location dot while it shows.
    const std::shared_ptr<platform::map::Marker>& ownLocationDot() const { return m_ownLocationDot; }
    bool isIdle() const { return m_idle; }

    // The gestures of the map view.
    void didChangePanMapView(RQGoogleMapView&) override;
    void didEndPanMapView(RQGoogleMapView&) override;
    void didChangePinchMapView(RQGoogleMapView&) override;
    void didEndPinchMapView(RQGoogleMapView&) override;
    void didEndTwoFingerTapMapView(RQGoogleMapView&) override;
    // The engine's camera and marker events.
    void mapViewWillMove(platform::map::MapView&, bool gesture) override;
    void mapViewIdle(platform::map::MapView&) override;
    bool mapViewDidTapMarker(platform::map::MapView&, platform::map::Marker&) override;

private:
    enum class Gesture { None = 0, Pan = 1, Pinch = 2, TwoFingerTap = 3 };

    void setRegion(const platform::CoordinateRegion&, bool snapToZoomLevel, const platform::EdgeInsets& padding,
        platform::Duration duration);
    void applyTrackingOptions(const RQMapTrackingOptions&, platform::Duration duration);
    void drawRouteLine(const std::vector<platform::Coordinate2D>& coordinates, RQRoutePathStyle style);
    void drawGradient(platform::map::PolylineOverlay&, bool fromStart);
    void stepGrowingLine(platform::map::PolylineOverlay&, double elapsedSeconds);
    void annotationViewRenderedImageChanged(const platform::Notification&);
    void userLocationChanged();
    void updateImageForAnnotation(const std::shared_ptr<RQAnnotation>&);
    void setFakeBlueDotVisible(bool visible);
    bool riderIsInChina() const;
    platform::map::MapView& engine() const { return *m_mapView; }

    std::shared_ptr<RQGoogleMapView> m_mapView;
    RQAnnotationList m_annotations;
    std::unordered_map<std::string, std::shared_ptr<RQAnnotationView>> m_annotationViews;
    std::unordered_map<std::string, std::shared_ptr<platform::map::Marker>> m_markers;
    std::unordered_map<std::string, std::vector<std::shared_ptr<RQAnnotationView>>> m_recycledViews;
    bool m_idle { true };
    std::shared_ptr<platform::DisplayLink> m_pathAnimationLink;
    Gesture m_lastGesture { Gesture::None };
    std::shared_ptr<platform::map::Marker> m_ownLocationDot;
    std::vector<std::shared_ptr<platform::map::PolylineOverlay>> m_routePolylines;
    platform::ObserverToken m_renderedImageObserver;
    platform::ObserverToken m_userLocationObserver;
};

} // namespace rider
