#pragma once

// The map behind both request screens. It owns one map controller of the engine the application
// configuration names and swaps it live when that setting changes, carrying over the region, the
// user dot, the padding, the pins and the vehicles. On top of the controller it keeps the request
// screen's own content: the pickup and dropoff pins, the pool co-rider's pins, the markers of the
// nearby vehicles of one product (or of the assigned driver) and the centre-on-trip button. It
// turns the controller's region and zoom reports into debounced begin and end events (one end half
// a second after the last change) and taps, double taps and long presses into delegate calls. The
// request screen is its delegate and drives it. Main thread only.
//
//   auto map = RQRequestMapView::create(screenBounds, 20);
//   map->setDelegate(screen);
//   map->showPickupAnnotation(pickupPin);
//   map->applyVehiclePaths(pathsByVehicle, vehicleViewId);

#include "rider/Map/RQMapController.h"
#include "rider/Map/RQPickupLocationAnnotationView.h"
#include "rider/Map/RQRealTimeAnnotation.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Timer;
}

namespace rider {

class RQButton;
class RQDriver;
class RQLocation;
class RQPickupLocationAnnotation;
class RQRequestMapView;

// What the request map tells its screen. Every operation is optional.
class RQRequestMapViewDelegate {
public:
    virtual ~RQRequestMapViewDelegate() = default;
    virtual void didClickCenterButton(RQRequestMapView&) { }
    virtual void didTapMapView(RQRequestMapView&) { }
    virtual void didDoubleTapMapView(RQRequestMapView&) { }
    virtual void didBeginLongPressMapView(RQRequestMapView&) { }
    virtual void didEndLongPressMapView(RQRequestMapView&) { }
    // A region change caused by touch begins.
    virtual void mapRegionDidBeginChange(RQRequestMapView&) { }
    // Half a second after the last region change ended; also right after the engine changed.
    virtual void mapRegionDidEndChange(RQRequestMapView&) { }
    virtual void mapZoomDidBeginChange(RQRequestMapView&) { }
    virtual void mapZoomDidEndChange(RQRequestMapView&) { }
    // The assigned driver's vehicle was tapped.
    virtual void requestMapViewDidSelectDriverAnnotation(RQRequestMapView&, const std::shared_ptr<RQRealTimeAnnotation>&) { }
    // The pickup pin (with or without its ETA) was tapped.
    virtual void requestMapViewDidSelectPickupAnnotation(RQRequestMapView&, const std::shared_ptr<RQPickupLocationAnnotation>&) { }
    // The fare quote pin was tapped.
    virtual void requestMapViewDidSelectFareQuoteAnnotation(RQRequestMapView&, const std::shared_ptr<RQPickupLocationAnnotation>&) { }
};

// The map engines the configuration can name.
enum class RQMapEngine { Google, Apple };

class RQRequestMapView : public platform::View,
                         public RQPickupLocationAnnotationViewDelegate,
                         public RQMapControllerDelegate,
                         public platform::GestureRecognizerDelegate {
public:
    using MapControllerFactory = std::function<std::shared_ptr<RQMapController>(RQMapEngine)>;

    static constexpr platform::Duration kChangeEndDelay = std::chrono::milliseconds(500);
    static constexpr platform::Duration kFadeDuration = std::chrono::milliseconds(200);

    // The map view of the controller reaches `mapPadding` points above this view's top edge.
    static std::shared_ptr<RQRequestMapView> create(const platform::Rect& frame, float mapPadding);
    // Through create(): the controller and the button need the view to be shared first.
    RQRequestMapView(const platform::Rect& frame, float mapPadding);
    ~RQRequestMapView() override;

    // Where new controllers come from; none restores the engines' own controllers.
    static void setMapControllerFactory(MapControllerFactory factory);

    // --- Vehicles.

    // Shows the assigned driver's vehicle alone. Without path points, one point at the driver's
    // location, course 0, now; without a UUID, "0000".
    void updateWithDriver(const std::shared_ptr<RQDriver>& driver, const std::optional<RQVehiclePathPoints>& pathPoints,
        const std::optional<std::string>& vehicleUuid, std::int64_t vehicleViewId);
    // Reconciles the vehicle markers with `paths` (UUID to path): vehicles of another product or no
    // longer listed fade out and go; listed ones receive the new points; new ones appear. A vehicle
    // listed with no points is not shown: it has no position.
    void applyVehiclePaths(const std::map<std::string, RQVehiclePathPoints>& paths, std::int64_t vehicleViewId);
    // Removes every vehicle marker the controller shows.
    void clearDrivers();
    // The single vehicle shown, or none with zero or several.
    std::shared_ptr<RQRealTimeAnnotation> driverAnnotation() const;
    std::vector<std::shared_ptr<RQRealTimeAnnotation>> vehicleAnnotations() const;

    // --- Pins.

    // The same pickup location keeps the shown pin and updates its view in place.
    void showPickupAnnotation(const std::shared_ptr<RQPickupLocationAnnotation>& annotation, bool animated = true);
    // The same location and type keep the shown pin and update its view in place.
    void showDropoffAnnotation(const std::shared_ptr<RQPickupLocationAnnotation>& annotation);
    void showOtherRiderPickupAnnotation(const std::shared_ptr<RQPickupLocationAnnotation>& annotation);
    void showOtherRiderDropoffAnnotation(const std::shared_ptr<RQPickupLocationAnnotation>& annotation);
    void clearOtherRiderAnnotations();
    // Removes the dropoff pin alone.
    void removeDropoffAnnotation();
    // Removes every pin and the route line.
    void clearPins();
    const std::shared_ptr<RQPickupLocationAnnotation>& pickupAnnotation() const { return m_pickupAnnotation; }
    const std::shared_ptr<RQPickupLocationAnnotation>& dropoffAnnotation() const { return m_dropoffAnnotation; }
    const std::shared_ptr<RQPickupLocationAnnotation>& otherRiderPickupLocation() const { return m_otherRiderPickupLocation; }
    const std::shared_ptr<RQPickupLocationAnnotation>& otherRiderDropoffLocation() const { return m_otherRiderDropoffLocation; }

    // --- The camera.

    // Moves the camera over the default 0.2 s; not a move from touch.
    void setCenterWithCoordinate(platform::Coordinate2D coordinate, RQMapZoomLevel zoomLevel);
    void setCenterWithCoordinate(platform::Coordinate2D coordinate);
    // Keeps the location and centres on it unless the camera is exactly there already.
    void setPickupLocation(const std::shared_ptr<RQLocation>& location, bool animated = true);
    const std::shared_ptr<RQLocation>& pickupLocation() const { return m_pickupLocation; }
    // The controller's padding, and the centre-on-trip button above the bottom inset.
    void setMapPadding(const platform::EdgeInsets& insets, bool animated);
    // False only while this view moves the camera itself.
    bool locationWillChangeFromTouch() const { return m_locationWillChangeFromTouch; }
    bool forwardsAllRegionChanges() const { return m_forwardsAllRegionChanges; }
    // Every region or zoom report counts as a new beginning.
    void setForwardsAllRegionChanges(bool value) { m_forwardsAllRegionChanges = value; }

    // --- The centre-on-trip button and tracking.

    bool showsCenterOnTripButton() const { return m_showsCenterOnTripButton; }
    void setShowsCenterOnTripButton(bool shows, bool animated = false);
    // Puts the button's bottom edge `distance` points above this view's bottom edge.
    void setCenterButtonDistanceFromBottom(float distance);
    const std::shared_ptr<RQButton>& centerMapOnTripButton() const { return m_centerMapOnTripButton; }
    // Following the rider's location; any touch on the map ends it. Turning it off shows the
    // centre-on-trip button, turning it on hides it.
    bool isUserTrackingEnabled() const { return m_userTrackingEnabled; }
    void setUserTrackingEnabled(bool enabled);
    bool disableiOS5MapsHack() const { return m_disableiOS5MapsHack; }
    void setDisableiOS5MapsHack(bool value) { m_disableiOS5MapsHack = value; }

    const std::shared_ptr<RQMapController>& mapController() const { return m_mapController; }
    std::shared_ptr<RQRequestMapViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQRequestMapViewDelegate> delegate) { m_delegate = std::move(delegate); }

    // --- What the controller reports.

    void mapControllerRegionDidChange(RQMapController&, bool animated) override;
    void mapControllerRegionDidEndChange(RQMapController&, bool animated) override;
    void mapControllerZoomDidChange(RQMapController&, bool animated) override;
    void mapControllerZoomDidEndChange(RQMapController&, bool animated) override;
    void mapControllerWillAddAnnotationViews(RQMapController&, const RQAnnotationViewList&) override;
    void mapControllerDidAddAnnotationViews(RQMapController&, const RQAnnotationViewList&) override;
    void mapControllerDidRemoveAnnotationViews(RQMapController&, const RQAnnotationViewList&) override;
    void mapControllerDidSelectAnnotationView(RQMapController&, const std::shared_ptr<RQAnnotationView>&) override;
    std::shared_ptr<RQAnnotationView> mapControllerViewForAnnotation(
        RQMapController&, const std::shared_ptr<RQAnnotation>&) override;
    void didTapPickupLocationAnnotationView(const std::shared_ptr<RQPickupLocationAnnotationView>&) override;

    // Any touch on the map ends user tracking, leaving the button as it is.
    bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer&, const platform::Touch&) override;
    bool gestureRecognizerShouldRecognizeSimultaneously(platform::GestureRecognizer&, platform::GestureRecognizer&) override;

    // The reuse identifier of the view of a pin of `type`; "" for a type without a look.
    static std::string reuseIdentifierForPinType(std::int32_t type);

private:
    void setUp();
    void recreateMapControllerIfNeeded();
    void appConfigRiderPropertiesChanged(const platform::Notification&);
    void attachGestureRecognizers(platform::View& mapView);
    void updateWithPickupDropOffNewAnnotation(
        const std::shared_ptr<RQPickupLocationAnnotation>& newAnnotation, const std::shared_ptr<RQPickupLocationAnnotation>& oldAnnotation);
    void setUserTrackingEnabled(bool enabled, bool updateCenterButton);
    void mapRegionDidEndChangeTimerExpired();
    void mapZoomDidEndChangeTimerExpired();
    void deleteMapRegionDidChangeTimer();
    void deleteMapZoomDidChangeTimer();
    void centerOnTripMapButtonAction();
    void gestureRecognizerDidTap(platform::GestureRecognizer&);
    void gestureRecognizerDidDoubleTap(platform::GestureRecognizer&);
    void gestureRecognizerDidLongPress(platform::GestureRecognizer&);
    void stopVehicleAnimations(RQMapController&);

    float m_mapPadding { 0 };
    bool m_mapViewRegionIsChanging { false };
    bool m_mapViewZoomIsChanging { false };
    std::shared_ptr<RQLocation> m_pickupLocation;
    bool m_locationWillChangeFromTouch { true };
    std::map<std::string, std::shared_ptr<RQRealTimeAnnotation>> m_vehicleAnnotations;
    std::shared_ptr<platform::Timer> m_mapRegionDidEndChangeTimer;
    std::shared_ptr<platform::Timer> m_mapZoomDidEndChangeTimer;
    bool m_disableiOS5MapsHack { false };
    bool m_showsCenterOnTripButton { false };
    bool m_forwardsAllRegionChanges { false };
    bool m_userTrackingEnabled { false };
    std::optional<RQMapEngine> m_mapEngine;
    std::shared_ptr<RQMapController> m_mapController;
    std::shared_ptr<RQButton> m_centerMapOnTripButton;
    std::weak_ptr<RQRequestMapViewDelegate> m_delegate;
    std::shared_ptr<RQPickupLocationAnnotation> m_pickupAnnotation;
    std::shared_ptr<RQPickupLocationAnnotation> m_dropoffAnnotation;
    std::shared_ptr<RQPickupLocationAnnotation> m_otherRiderPickupLocation;
    std::shared_ptr<RQPickupLocationAnnotation> m_otherRiderDropoffLocation;
    platform::ObserverToken m_configObserver;
};

// The layer the request screens lay over the map to dim it; reports a tap.
class RQMapGrayoutView;

class RQMapGrayoutViewDelegate {
public:
    virtual ~RQMapGrayoutViewDelegate() = default;
    virtual void mapGrayoutViewTap(RQMapGrayoutView&) { }
};

class RQMapGrayoutView : public platform::View {
public:
    static std::shared_ptr<RQMapGrayoutView> create(const platform::Rect& frame);
    // Through create(): the tap recogniser needs the view to be shared first.
    explicit RQMapGrayoutView(const platform::Rect& frame);
    ~RQMapGrayoutView() override;

    std::shared_ptr<RQMapGrayoutViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQMapGrayoutViewDelegate> delegate) { m_delegate = std::move(delegate); }

private:
    std::weak_ptr<RQMapGrayoutViewDelegate> m_delegate;
};

} // namespace rider
