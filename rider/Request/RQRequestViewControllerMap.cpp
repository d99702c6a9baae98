// The request screen's map: the padding that keeps the map's useful area clear of what is drawn
// over it, the pin in the middle of that area, what the camera follows in each state, and the
// map's centre button and gestures.

#include "rider/Request/RQRequestViewController.h"

#include "rider/Request/RQAddressEntryView.h"
#include "rider/Request/RQRequestMapLayout.h"
#include "rider/Request/RQRequestScreenSeam.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/RunLoop.h"
#include "platform/location/LocationManager.h"
#include "platform/location/LocationSource.h"
#include "rider/Map/RQMapTrackingOptions.h"
#include "rider/Models/Location/RQCoordinateSystems.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQBannerViewController.h"
#include "rider/UI/ViewAdditions.h"

namespace rider {

namespace {

// The zoom level of the camera following a vehicle or the pickup.
constexpr RQMapZoomLevel kFollowZoomLevel = 16;
// Centring on the device from this zoom level or farther out zooms in to kDeviceZoomLevel.
constexpr double kFarOutZoomLevel = 10;
constexpr RQMapZoomLevel kDeviceZoomLevel = 15;
// How long a double tap shows the map full screen.
constexpr platform::Duration kDoubleTapFullScreenTime = std::chrono::milliseconds(800);

// Each call builds a fresh options object, so callers can go on to set a zoom level, a centre or
// the continuous flag without touching options already handed to the controller. Whatever a caller
// does not set keeps the default of the class.
std::shared_ptr<RQMapTrackingOptions> trackingOptions(unsigned mode, std::shared_ptr<RQAnnotation> annotation,
    std::shared_ptr<RQAnnotation> second = nullptr)
{
    auto options = std::make_shared<RQMapTrackingOptions>();
    options->setMode(mode);
    options->setAnnotation(std::move(annotation));
    options->setSecondAnnotation(std::move(second));
    return options;
}

} // namespace

// The pin's frame is worked out afresh from the container's size and the offset, never by shifting
// the old frame, so repeated calls with the same offset do not drift. Nothing happens until both
// the pin and its container exist.
void RQRequestViewController::positionPickupPinWithOffset(double offset, bool alignToPixels)
{
    const auto& pin = m_views.pickupPinView;
    const auto& container = m_views.topContainerView;
    if (!pin || !container)
        return;
    pin->setFrame(RQRequestPickupPinFrame(container->bounds().size, offset));
    if (alignToPixels)
        alignFrame(*pin);
    // The callout hangs on the pin's final frame, so it is placed last: its top is read from the
    // pin after the frame has been set and, where asked for, aligned. Only its y changes here.
    if (const auto& callout = m_views.pickupCalloutView)
        setY(*callout, static_cast<float>(RQRequestPickupCalloutTop(pin->frame().y(), callout->frame().height())));
}

// Uses the pin's height as laid out. With no pin yet, or one whose frame still has no height,
// kPickupPinHeight stands in, so the map offset can be computed before the first layout.
double RQRequestViewController::pickupPinYOffset() const
{
    const auto& pin = m_views.pickupPinView;
    return RQRequestPickupPinYOffset(pin && pin->frame().height() > 0 ? pin->frame().height() : kPickupPinHeight);
}

namespace {

// An absent view counts as height 0, which lets the sources below be filled without a separate
// test for each view.
double viewHeight(const std::shared_ptr<platform::View>& view)
{
    return view ? view->frame().height() : 0;
}

} // namespace

// Nothing is cached: each call measures the views again. A change to a view's frame therefore has
// to be made before this is called, and the map only follows once updateMapPaddingAnimated runs.
platform::EdgeInsets RQRequestViewController::mapPadding() const
{
    return RQRequestMapPadding(mapPaddingSources());
}

platform::EdgeInsets RQRequestViewController::additionalMapControlPadding() const
{
    return RQRequestAdditionalMapControlPadding(mapPaddingSources());
}

// Gathers view measurements and rider state into one plain struct, so that the layout functions
// work on numbers alone. Both paddings are computed from this same set, and fields skipped for an
// absent view keep the struct's defaults.
RQRequestMapPaddingSources RQRequestViewController::mapPaddingSources() const
{
    RQRequestMapPaddingSources s;
    const auto rider = RQSharedRider();
    s.containerHeight = viewHeight(m_views.topContainerView);
    s.titleBarHeight = RQTitleBar::height();
    // The entry view wins over the overlay when both exist. Its height is the one its content asks
    // for, not that of its current frame.
    if (const auto& entry = m_views.addressEntryViewController)
        s.addressHeight = entry->view()->intrinsicContentSize().height;
    else if (const auto& overlay = m_views.addressOverlayView)
        s.addressHeight = overlay->contentHeight();

    s.riderHasTrip = rider->isOnTrip();
    // Without a driver card the top is put at the container's bottom edge. In a container 640 high
    // that gives 640, and 640 - 640 leaves nothing covered; a fallback of 0 would read as a card
    // covering the whole screen.
    s.driverCardTop = m_views.driverView ? m_views.driverView->view()->frame().y() : s.containerHeight;
    s.fareSplitBarHeight = m_views.fareSplitMapDrawerView ? m_views.fareSplitMapDrawerView->barHeight() : 0;
    // Asking for the view only if it is loaded keeps a mere measurement from loading the banner's
    // view. A banner not yet loaded counts as height 0.
    if (const auto& banner = m_banner.bannerViewController)
        s.bannerHeight = viewHeight(banner->viewIfLoaded());

    s.riderDispatching = rider->status() == kRQRiderStatusDispatching;
    s.requestHasDestination = m_tripRequestInfo && m_tripRequestInfo->destinationLocation();
    s.dispatchControlsHeight = m_views.dispatchOverlayView ? m_views.dispatchOverlayView->bottomControlsHeight() : 0;

    s.confirming = m_state.isConfirmingRequest;
    s.confirmControlsHeight = m_views.confirmViewController ? m_views.confirmViewController->bottomControlsHeight() : 0;
    // The flag is set together with the measurements, so a missing picker can be told from one
    // whose frame is still empty.
    if (const auto& picker = m_views.vehicleSelectionView) {
        s.hasProductPicker = true;
        s.pickerTop = picker->frame().y();
        s.pickerHeight = picker->frame().height();
        s.pickerPanelHeight = picker->panelHeight();
    }
    if (const auto& tagline = m_banner.vehicleTaglineView)
        s.taglineHeight = tagline->intrinsicContentSize().height;

    // The button takes up room only while it is meant to be shown. The state flag decides this,
    // not the view's own visibility.
    if (const auto& button = m_views.messageMapViewButton; button && !m_state.messageMapViewButtonHidden)
        s.messageButtonHeight = viewHeight(button->view());
    // Only the part of the panel's map padding that goes beyond its bottom panel is passed on. A
    // padding of 180 with a bottom panel of 150 gives 30; the result is not clamped, so a smaller
    // padding gives a negative number.
    if (const auto& panel = m_views.productViewConfigurer)
        s.productPanelExtra = panel->mapBottomPadding() - panel->bottomPanelHeight();
    return s;
}

void RQRequestViewController::updateMapPaddingAnimated(bool animated)
{
    const auto& map = m_views.requestMapView;
    const auto controller = map ? map->mapController() : nullptr;
    if (!controller)
        return;
    const auto padding = mapPadding();
    // In full screen the map keeps its place: the bands it makes room for are away.
    if (!m_state.isFullScreen)
        updateMapPaddingOffsetAnimated(animated, nullptr);
    // From here on the steps run in full screen too. The map view's y is read after the offset
    // update above, because the applied padding depends on where the map view sits, and the
    // additional padding goes both to the controller and into that calculation.
    const auto additional = additionalMapControlPadding();
    const auto mapView = controller->mapView();
    controller->setAdditionalCenteringPadding(additional);
    map->setMapPadding(RQRequestAppliedMapPadding(padding, mapView ? mapView->frame().y() : 0, additional), animated);
}

// Moves the map view and the pickup pin by one offset within the same animation, so that they
// travel together. The offset is computed before the animation starts. With no map view the pin is
// still placed, and the completion may be empty.
void RQRequestViewController::updateMapPaddingOffsetAnimated(bool animated, std::function<void(bool)> completion)
{
    const auto& map = m_views.requestMapView;
    const auto controller = map ? map->mapController() : nullptr;
    const auto mapView = controller ? controller->mapView() : nullptr;
    const double offset = RQRequestMapOffset(mapPadding(), pickupPinYOffset());
    animate(
        animated, defaultAnimationSpeed(),
        [this, mapView, offset] {
            // The map view starts kExtraMapHeight above the offset: offset 0 puts its y at
            // -kExtraMapHeight. Offsets up to that height keep y at or below zero.
            if (mapView)
                setY(*mapView, static_cast<float>(offset - kExtraMapHeight));
            positionPickupPinWithOffset(offset);
        },
        [completion = std::move(completion)](bool finished) {
            if (completion)
                completion(finished);
        });
}

// The order of the branches is the priority: a trip under way comes before the route overview, and
// that before dispatching and waiting for pickup. An overview without a dropoff falls through to
// the later branches. The pin's placement is recorded first, even when there is no map controller
// yet.
void RQRequestViewController::centerMap()
{
    m_pickup.pickupPinPositionedBy = kPinPlacedByScreen;
    const auto& map = m_views.requestMapView;
    const auto controller = map ? map->mapController() : nullptr;
    if (!controller)
        return;
    const auto riderStatus = RQSharedRider()->status();
    const auto trip = RQTripRider::sharedInstance();
    const auto& dropoff = map->dropoffAnnotation();
    const auto& pickup = map->pickupAnnotation();
    if (riderStatus == kRQRiderStatusOnTrip) {
        auto options = dropoff ? trackingOptions(kRQMapTrackingModeBothAnnotations, map->driverAnnotation(), dropoff)
                               : trackingOptions(kRQMapTrackingModeAnnotation, map->driverAnnotation());
        options->setZoomLevel(kFollowZoomLevel);
        controller->setTrackingOptions(options);
    } else if (m_state.showRouteOverview && dropoff) {
        auto options = trackingOptions(kRQMapTrackingModeBothAnnotations, pickup, dropoff);
        // Unlike the other branches, the overview turns continuous tracking off, and it sets no
        // zoom level of its own.
        options->setContinuous(false);
        controller->setTrackingOptions(options);
    } else if (riderStatus == kRQRiderStatusDispatching || m_state.status == kStatusDispatching) {
        // Either the rider's status or the screen's own status is enough to get here, so the
        // camera turns to the pickup even while the two differ.
        auto options = dropoff ? trackingOptions(kRQMapTrackingModeBothAnnotations, pickup, dropoff)
                               : trackingOptions(kRQMapTrackingModeAnnotation, pickup);
        options->setZoomLevel(kFollowZoomLevel);
        // A centre is given only when the pickup is the single annotation; with a dropoff the two
        // annotations define what is shown.
        if (!dropoff) {
            const auto& tripPickup = trip ? trip->pickupLocation() : nullptr;
            options->setCenterCoordinate(tripPickup ? tripPickup->locationCoordinate2D() : platform::Coordinate2D {});
        }
        controller->setTrackingOptions(options);
    } else if (riderStatus == kRQRiderStatusWaitingForPickup) {
        // Centred on where the rider waits, reaching out to the driver.
        if (const auto& tripPickup = trip ? trip->pickupLocation() : nullptr) {
            // Without a known trip pickup this step is skipped and the controller keeps the
            // tracking options it had.
            auto options = trackingOptions(kRQMapTrackingModeCenterAndAnnotation, map->driverAnnotation());
            options->setCenterCoordinate(tripPickup->locationCoordinate2D());
            controller->setTrackingOptions(options);
        }
    } else {
        centerMapOnDevice();
    }
    map->setUserTrackingEnabled(true);
}

// Needs a map with a controller: centerMap checks for both before calling, and they are not tested
// again here. Either the map is centred on the device or an alert tells the rider why not.
void RQRequestViewController::centerMapOnDevice()
{
    const auto& map = m_views.requestMapView;
    const auto& source = platform::LocationSource::shared();
    if (!source.locationServicesEnabled() || source.authorizationStatus() == platform::AuthorizationStatus::Denied) {
        auto alert = RQAlertController::alertControllerWithTitle(
            localized("location_services_disabled"), localized("location_services_message"), 0);
        // Where the system has a settings page for the application, the alert leads the rider to
        // it, where location services can be turned back on.
        if (platform::Application::shared().openSettingsURLString()) {
            alert->addAction(RQAlertAction::actionWithTitle(localized("ok"), 1, nullptr));
            alert->addAction(RQAlertAction::actionWithTitle(
                localized("fare_split_address_book_access_settings"), 2, [](RQAlertAction&) {
                    // The settings address is asked for again at the moment of the tap instead of
                    // being carried over from when the alert was built.
                    if (const auto& settings = platform::Application::shared().openSettingsURLString())
                        platform::Application::shared().openURL(*settings);
                    return true;
                }));
        }
        alert->show();
        return;
    }
    const auto device = RQShiftLocationIfNeeded(RQUserLocation::sharedInstance()->location());
    if (!device || !platform::isValidCoordinate(device->coordinate())) {
        RQAlertController::alertControllerWithTitle(localized("location_error_title"), localized("location_error_message"), 0)->show();
        return;
    }
    // mapGestureGoesFullScreen answers no while this flag is up, so centring by program is not
    // taken for a gesture by the rider. Both early returns come before it is raised, so it cannot
    // be left on by them.
    m_map.dontGoFullScreenOnMapChange = true;
    // At zoom level 12 only the coordinate is passed; at 8, or at exactly 10, level 15 goes with
    // it.
    if (map->mapController()->zoomLevel() > kFarOutZoomLevel)
        map->setCenterWithCoordinate(device->coordinate());
    else
        map->setCenterWithCoordinate(device->coordinate(), kDeviceZoomLevel);
    m_map.dontGoFullScreenOnMapChange = false;
}

// Ignored while the map is still changing. The pickup fields are set waiting before centerMap
// runs, since the map's centre must be compared with the device while it is still the old one.
void RQRequestViewController::didClickCenterButton(RQRequestMapView& map)
{
    if (m_map.isMapChanging)
        return;
    if (!RQSharedRider()->isOnTrip() && !m_state.showRouteOverview) {
        // The location goes through the same shift as in centerMapOnDevice, so the comparison uses
        // the very coordinate the map would be centred on. It is exact: any difference counts as a
        // move, and with none the fields keep their content.
        const auto device = RQShiftLocationIfNeeded(RQUserLocation::sharedInstance()->location());
        const auto center = map.mapController() ? map.mapController()->centerCoordinate() : platform::Coordinate2D {};
        // The pin is about to move to the device: the pickup fields wait for it.
        if (device && platform::isValidCoordinate(device->coordinate())
            && (device->coordinate().latitude != center.latitude || device->coordinate().longitude != center.longitude)) {
            if (const auto& entry = m_views.addressEntryViewController)
                entry->setPickupLocation(nullptr, true);
            if (const auto& overlay = m_views.addressOverlayView)
                overlay->setPickupLocationGoToPin(true);
        }
    }
    centerMap();
}

void RQRequestViewController::didTapMapView(RQRequestMapView&)
{
    if (!m_state.isConfirmingRequest)
        collapseProductPanel();
    if (const auto& callout = m_views.pickupCalloutView)
        callout->cancelCurrentTouch();
}

// Shared by the long press and the double tap. All three conditions must hold: no confirmation in
// progress, no centring by program, and a rider who is still looking.
bool RQRequestViewController::mapGestureGoesFullScreen() const
{
    return !m_state.isConfirmingRequest && !m_map.dontGoFullScreenOnMapChange
        && RQSharedRider()->status() == kRQRiderStatusLooking;
}

void RQRequestViewController::collapseProductPanel()
{
    if (const auto& panel = m_views.productViewConfigurer)
        panel->setProductViewState(RQRequestScreenProductPanel::kStateSelection, true);
}

// Null options end the following of annotations, so the camera does not pull the map back from
// where the rider's gesture puts it. In this file only centerMap sets new ones.
void RQRequestViewController::clearTrackingOptions()
{
    if (const auto& map = m_views.requestMapView)
        if (const auto& controller = map->mapController())
            controller->setTrackingOptions(nullptr);
}

void RQRequestViewController::didBeginLongPressMapView(RQRequestMapView&)
{
    if (!m_state.isConfirmingRequest)
        collapseProductPanel();
    if (mapGestureGoesFullScreen())
        setFullScreen(true, true);
    // Tracking stops even when the gesture was not allowed to go full screen.
    clearTrackingOptions();
}

void RQRequestViewController::didEndLongPressMapView(RQRequestMapView&)
{
    if (mapGestureGoesFullScreen())
        setFullScreen(false, true);
}

void RQRequestViewController::didDoubleTapMapView(RQRequestMapView&)
{
    if (!m_state.isConfirmingRequest)
        collapseProductPanel();
    if (mapGestureGoesFullScreen()) {
        setFullScreen(true, true);
        // A double tap has no end event as a long press has, so a timer leaves full screen. The
        // shared pointer held by the block keeps the screen alive until it runs.
        auto screen = sharedAs<RQRequestViewController>();
        platform::dispatchAfterMain(kDoubleTapFullScreenTime, [screen] { screen->setFullScreen(false, true); });
    }
    clearTrackingOptions();
}

// Region and zoom changes share one pair of handlers; the flag is true for a region change and
// false for a zoom.
void RQRequestViewController::mapRegionDidBeginChange(RQRequestMapView& map)
{
    mapDidBeginChange(map, true);
}

void RQRequestViewController::mapRegionDidEndChange(RQRequestMapView& map)
{
    mapDidEndChange(map, true);
}

void RQRequestViewController::mapZoomDidBeginChange(RQRequestMapView& map)
{
    mapDidBeginChange(map, false);
}

void RQRequestViewController::mapZoomDidEndChange(RQRequestMapView& map)
{
    mapDidEndChange(map, false);
}

} // namespace rider
