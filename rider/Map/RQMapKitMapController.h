#pragma once

// The map controller on the map engine in view mode: annotation views stand live on the map, and
// the controller mostly hands its operations to the map view and turns the map view's events into
// the delegate's. Tracking options are stored but not followed, route lines of every style look
// alike, and the map padding has no effect here. Main thread only.
//
//   auto controller = RQMapKitMapController::create();
//   controller->setDelegate(requestMapView);
//   controller->setCenterCoordinate(pickup, 16, 300ms);

#include "rider/Map/RQMapController.h"
#include "rider/Map/RQMapKitMapView.h"

namespace platform::map {
class PolylineOverlay;
}

namespace rider {

class RQMapKitMapController final : public RQMapController, public RQMapKitMapViewDelegate {
public:
    static std::shared_ptr<RQMapKitMapController> create(const platform::Rect& frame = { 0, 0, 320, 480 });
    RQMapKitMapController() = default;
    ~RQMapKitMapController() override;

    // Route lines are this wide, in points.
    static constexpr double kRouteLineWidth = 5;

    std::shared_ptr<platform::View> mapView() const override;
    const std::shared_ptr<RQMapKitMapView>& mapKitMapView() const { return m_mapView; }

    platform::Coordinate2D untrustworthyCenterCoordinate() const override;
    void setCenterCoordinate(platform::Coordinate2D center) override;
    void setCenterCoordinate(platform::Coordinate2D center, platform::Duration duration) override;
    void setCenterCoordinate(platform::Coordinate2D center, RQMapZoomLevel zoomLevel, platform::Duration duration) override;
    platform::CoordinateRegion region() const override;
    void setRegion(const platform::CoordinateRegion& region) override;
    void setRegion(const platform::CoordinateRegion& region, platform::Duration duration) override;
    platform::CoordinateRegion regionThatFits(const platform::CoordinateRegion& region) const override;

    bool showsUserLocation() const override;
    void setShowsUserLocation(bool) override;

    void deselectAnnotation(const std::shared_ptr<RQAnnotation>&, bool animated) override;
    RQAnnotationList annotations() const override;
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

    // The padding never reaches this map: the animated form does not even store it.
    void setMapPadding(const platform::EdgeInsets& padding) override { RQMapController::setMapPadding(padding); }
    void setMapPadding(const platform::EdgeInsets&, bool) override { }

    void clearRouteLine() override;
    void displayRouteLine(const std::vector<platform::Coordinate2D>& coordinates, RQRoutePathStyle style) override;
    using RQMapController::displayRouteLine;
    void appendRouteLine(const std::vector<platform::Coordinate2D>& coordinates, RQRoutePathStyle style) override;
    const std::vector<std::shared_ptr<platform::map::PolylineOverlay>>& routePolylines() const { return m_routePolylines; }

    // The map view's events.
    void mapViewRegionWillChange(RQMapKitMapView&, bool animated) override;
    void mapViewRegionDidChange(RQMapKitMapView&, bool animated) override;
    std::shared_ptr<RQAnnotationView> mapViewViewForAnnotation(RQMapKitMapView&, const std::shared_ptr<RQAnnotation>&) override;
    void mapViewDidAddAnnotationViews(RQMapKitMapView&, const std::vector<std::shared_ptr<RQAnnotationView>>&) override;
    void mapViewDidSelectAnnotationView(RQMapKitMapView&, const std::shared_ptr<RQAnnotationView>&) override;

private:
    void drawRouteLine(const std::vector<platform::Coordinate2D>& coordinates);

    std::shared_ptr<RQMapKitMapView> m_mapView;
    std::vector<std::shared_ptr<platform::map::PolylineOverlay>> m_routePolylines;
};

} // namespace rider
