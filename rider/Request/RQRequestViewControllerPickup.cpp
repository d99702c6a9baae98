// The request screen's pickup: set from the map pin, the device location, the location search's
// snap, a search screen or a message; reported to the delegate with the reason of the change.

#include "rider/Request/RQRequestViewController.h"

#include "rider/Request/RQAddressEntryView.h"
#include "rider/Request/RQRequestScreenSeam.h"

#include "platform/foundation/SharedInstances.h"
#include "rider/Location/RQGoogleGeocodeService.h"
#include "rider/Location/RQLocationSearch.h"
#include "rider/Location/RQLocationSearchResult.h"
#include "rider/Models/Location/RQCoordinateSystems.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQAddress.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQDriver.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/ViewAdditions.h"

#include <algorithm>
#include <cmath>

namespace rider {

namespace {

// A search area stays while the pickup moves no farther than this from its centre.
constexpr double kLocationSearchAreaRadius = 1600;
// The device moving less than this from the pickup last geocoded leaves the map where it is.
constexpr double kUserLocationFollowDistance = 10;
// Two coordinates closer than this in both latitude and longitude are the same centre.
constexpr double kSameCenterTolerance = 1.192093e-7;
// The geocoders: the web service's the screen asks itself, and the device's.
constexpr const char* kWebGeocoder = "google";
// Held as fractional seconds and cast to the platform's duration type where setPickupLocation
// creates the geocoder.
constexpr double kWebGeocoderRateLimitSeconds = 1.0;
// The map centre that shows the surprise alert, and how near it must be.
constexpr platform::Coordinate2D kEasterEggCenter { 37.761368, -122.411916 };
// Degrees, checked separately for latitude and longitude. 2.5e-4 degrees of latitude is about 28
// m; a degree of longitude is shorter at this latitude, so that side is about 22 m.
constexpr double kEasterEggTolerance = 2.5e-4;

// Whether a map stop of this process has found neither a pickup nor a device location yet: the
// first such stop lets the map settle without a pickup.
struct FirstStopWithoutPlace {
    // Set by pinStoppedAtMapCenter and not cleared again here, so a second screen in the same
    // process gets no further free stop.
    bool passed { false };
};

// The location must not be null; setPickupLocation tests for that before it calls.
bool isPinType(const std::shared_ptr<RQLocation>& location)
{
    const auto& type = location->type();
    return type == "manual" || type == "external";
}

std::shared_ptr<RQLocation> copyOf(const std::shared_ptr<RQLocation>& location)
{
    return location ? std::static_pointer_cast<RQLocation>(location->copy()) : nullptr;
}

// An absent device location and one with an invalid coordinate both give nullopt, so callers need
// a single test before using the place.
std::optional<platform::Coordinate2D> shiftedDeviceCoordinate()
{
    const auto device = RQShiftLocationIfNeeded(RQUserLocation::sharedInstance()->location());
    if (!device || !platform::isValidCoordinate(device->coordinate()))
        return std::nullopt;
    return device->coordinate();
}

// The web geocoder's choice for a pickup: the first street address; in Korea, where results seldom
// carry that type, the first result; otherwise none.
std::shared_ptr<RQLocation> chosenWebGeocoderResult(const RQGoogleGeocodeService::Locations& results)
{
    // Result order decides between several street addresses. A null result, or one without an
    // address or types, is passed over, so for a route followed by a street address the second is
    // returned.
    for (const auto& result : results) {
        const auto& address = result ? result->address() : nullptr;
        const auto& types = address ? address->googleTypes() : std::nullopt;
        if (types && std::ranges::find(*types, "street_address") != types->end())
            return result;
    }
    // Reached only when no result is a street address. Only the first result's country is looked
    // at; a Korean result further down the list does not count.
    if (!results.empty() && results.front() && results.front()->address()
        && results.front()->address()->country() == "KR")
        return results.front();
    return nullptr;
}

} // namespace

// Null means either that there is no trip request or that it has no pickup yet; callers treat the
// two alike.
std::shared_ptr<RQLocation> RQRequestViewController::pickupLocation() const
{
    return m_tripRequestInfo ? m_tripRequestInfo->pickupLocation() : nullptr;
}

// Each view may be absent and is then skipped. Animation is governed by dontAnimateOnMapChange,
// which a caller has to set before it calls setPickupLocation and clear afterwards.
void RQRequestViewController::showPickupInViews(const std::shared_ptr<RQLocation>& location, bool includingMap)
{
    const bool animated = !m_map.dontAnimateOnMapChange;
    if (includingMap)
        if (const auto& map = m_views.requestMapView)
            map->setPickupLocation(location, animated);
    if (const auto& entry = m_views.addressEntryViewController)
        entry->setPickupLocation(location, animated);
    if (const auto& overlay = m_views.addressOverlayView)
        overlay->setPickupLocation(location, animated);
}

// Works in two ways, by the configured geocoder. With any other geocoder the pickup is stored,
// shown and remembered as the last one geocoded. With the web geocoder it is shown and stored at
// once, and a pin without an address is then looked up; the answer fills the address in and shows
// the same location again.
void RQRequestViewController::setPickupLocation(std::shared_ptr<RQLocation> location)
{
    if (!m_tripRequestInfo)
        return;
    if (RQAppConfigRider::sharedInstance()->geocodeService() != kWebGeocoder) {
        // Compares the objects, not the places: a new location at the same coordinate still goes
        // through as a change.
        if (location == m_tripRequestInfo->pickupLocation())
            return;
        m_tripRequestInfo->setPickupLocation(location);
        showPickupInViews(location, true);
        m_pickup.lastGeocodedLocation = copyOf(location);
        return;
    }

    showPickupInViews(location, true);
    m_tripRequestInfo->setPickupLocation(location);
    // A lookup for the previous pickup must end here, even when the new one needs none: its
    // callback holds the old location and would store it as the pickup again.
    if (const auto& service = m_services.googleGeocodeService)
        service->cancelRequestOperation();
    // Null, other types and locations that already have an address end here, and
    // lastGeocodedLocation keeps its earlier value.
    if (!location || !isPinType(location) || location->address())
        return;
    m_pickup.lastGeocodedLocation = copyOf(location);
    // A reference to the member, so the service created below stays with the screen and is used
    // again for later lookups.
    auto& service = m_services.googleGeocodeService;
    if (!service)
        service = RQGoogleGeocodeService::create(std::chrono::duration_cast<platform::Duration>(
            std::chrono::duration<double>(kWebGeocoderRateLimitSeconds)));
    // The screen owns the service and the service is handed the callback, so strong pointers to
    // either in the callback could keep both alive in a cycle. The location is captured strongly,
    // as the answer has to be written into it.
    std::weak_ptr<RQRequestViewController> weakScreen = sharedAs<RQRequestViewController>();
    std::weak_ptr<RQGoogleGeocodeService> weakService = service;
    service->requestAddressWithIncompleteAddress(
        std::nullopt, RQAddress::pickupFilterOutGoogleTypes(), location->locationCoordinate2D(),
        [weakScreen, weakService, location] {
            auto screen = weakScreen.lock();
            auto service = weakService.lock();
            if (!screen || !service || !service->locations())
                return;
            // No suitable result, or one whose short text is missing or empty, leaves the pickup
            // as it was, without an address.
            const auto result = chosenWebGeocoderResult(*service->locations());
            const auto shortText = result && result->address() ? result->address()->shortFormatted() : std::nullopt;
            if (!shortText || shortText->empty())
                return;
            location->setAddress(result->address());
            // Should the map begin a change while it takes the pickup, mapDidBeginChange collapses
            // the product panel instead of going full screen.
            screen->m_map.dontGoFullScreenOnMapChange = true;
            if (const auto& map = screen->m_views.requestMapView)
                map->setPickupLocation(location, true);
            screen->m_map.dontGoFullScreenOnMapChange = false;
            // Stored directly and not through setPickupLocation, which would cancel this service's
            // request and go through the whole change again.
            screen->m_tripRequestInfo->setPickupLocation(location);
            if (const auto& entry = screen->m_views.addressEntryViewController)
                entry->setPickupLocation(location, true);
            if (const auto& overlay = screen->m_views.addressOverlayView)
                overlay->setPickupLocation(location, true);
        },
        // The pickup keeps no address; the root container's reverse geocode may still fill it.
        [] {});
}

// The rider's status comes before the argument: on a trip the pin goes to the driver, while
// waiting it goes to the trip's pickup, and only otherwise does useDeviceLocation choose between
// the device and the map centre.
void RQRequestViewController::setPickupLocationFromMapPinLocation(bool useDeviceLocation)
{
    const auto rider = RQSharedRider();
    const auto trip = RQTripRider::sharedInstance();
    std::optional<platform::Coordinate2D> coordinate;
    if (rider->status() == kRQRiderStatusOnTrip) {
        // A driver without a known location leaves the coordinate empty; there is no falling back
        // to the map centre.
        const auto& driver = trip->driver();
        if (driver && driver->location())
            coordinate = driver->location()->locationCoordinate2D();
    } else if (rider->status() == kRQRiderStatusWaitingForPickup) {
        if (const auto pickup = trip->pickupLocation())
            coordinate = pickup->locationCoordinate2D();
    } else if (useDeviceLocation) {
        coordinate = shiftedDeviceCoordinate();
    } else if (const auto& map = m_views.requestMapView; map && map->mapController()) {
        coordinate = map->mapController()->centerCoordinate();
    }
    // No place to put the pin: the pickup stays as it is.
    if (!coordinate)
        return;

    if (!m_tripRequestInfo->locationSearch()) {
        // Must be set before the search is put in place, because replaceLocationSearch reports an
        // already known primary pickup at once, before it returns.
        m_pickup.snapLocationSearchPin = true;
        replaceLocationSearch(makeLocationSearch(*coordinate));
    }
    m_map.dontGoFullScreenOnMapChange = true;
    // A fresh "manual" location has no address, which is what makes setPickupLocation look one up
    // when the web geocoder is configured.
    setPickupLocation(RQLocation::create(*coordinate, "manual"));
    m_map.dontGoFullScreenOnMapChange = false;
}

// Only builds the search; replaceLocationSearch stores and observes it. The rider's token is read
// on each call, so a new search gets the one current at that moment.
std::shared_ptr<RQLocationSearch> RQRequestViewController::makeLocationSearch(platform::Coordinate2D coordinate) const
{
    return RQLocationSearch::create(
        coordinate, RQSharedRider()->token(), true, locationSearchEndpointForAppConfig());
}

void RQRequestViewController::setPickupLocationAndUpdateMapWithLocation(std::shared_ptr<RQLocation> location)
{
    if (!location)
        return;
    // With tracking left on, the next device update in userLocationChanged could move the map back
    // to the device and away from the chosen place.
    if (!location->isMyLocation())
        if (const auto& map = m_views.requestMapView)
            map->setUserTrackingEnabled(false);
    updateLocationSearchWithNewCoordinate(location->locationCoordinate2D());
    location->makeAppropriateForDispatch();
    // Both flags cover only what happens during the call below, so they are set right before it
    // and cleared right after.
    m_map.dontGoFullScreenOnMapChange = true;
    m_map.dontAnimateOnMapChange = true;
    setPickupLocation(location);
    m_map.dontGoFullScreenOnMapChange = false;
    m_map.dontAnimateOnMapChange = false;
    // Comes after setPickupLocation because the report reads the pickup back from the trip
    // request.
    tellDelegateNewPickup("locationChange");
    // A destination chosen for the old pickup does not follow it to a place picked elsewhere.
    if (m_tripRequestInfo->destinationLocation())
        setDestination(nullptr);
}

// Pickup, dropoff and vehicle are applied independently. Zero stands for not given: a coordinate
// pair is used only if both its numbers are nonzero, and a vehicle id of 0 leaves the selection
// alone.
void RQRequestViewController::setPickupLocationNickname(const std::optional<std::string>& pickupNickname,
    double pickupLatitude, double pickupLongitude, const std::optional<std::string>& dropoffNickname,
    double dropoffLatitude, double dropoffLongitude, double vehicleViewID, const std::optional<std::string>& analyticsReason)
{
    if (pickupLatitude != 0 && pickupLongitude != 0) {
        auto pickup = RQLocation::create({ pickupLatitude, pickupLongitude }, "manual");
        if (pickupNickname)
            pickup->setNickname(pickupNickname);
        if (const auto& map = m_views.requestMapView)
            map->setUserTrackingEnabled(false);
        setCenterCoordinate(pickupLatitude, pickupLongitude);
        setPickupLocation(pickup);
        tellDelegateNewPickup(analyticsReason);
    }
    if (dropoffLatitude != 0 && dropoffLongitude != 0) {
        auto dropoff = RQLocation::create({ dropoffLatitude, dropoffLongitude }, "manual");
        if (dropoffNickname)
            dropoff->setNickname(dropoffNickname);
        setDestination(dropoff);
    }
    if (vehicleViewID != 0) {
        // The id arrives as a double and any fraction is dropped. The picker takes it as 32 bits,
        // the panel as 64.
        if (const auto& picker = m_views.vehicleSelectionView)
            picker->setSelectedVehicleViewId(static_cast<std::int32_t>(vehicleViewID));
        if (const auto& panel = m_views.productViewConfigurer)
            panel->setSelectedVehicleViewID(static_cast<std::int64_t>(vehicleViewID));
    }
}


void RQRequestViewController::mapDidBeginChange(RQRequestMapView& map, bool regionChange)
{
    // Set ahead of the early returns, as mapDidEndChange clears it on every stop, including stops
    // after changes that are ignored here.
    m_map.isMapChanging = true;
    if (m_map.notChangingCenter || m_state.showRouteOverview)
        return;
    if (const auto& callout = m_views.pickupCalloutView)
        callout->cancelCurrentTouch();
    const auto rider = RQSharedRider();
    // A rider can still have the looking status while the screen is dispatching; the pin must not
    // change the pickup fields then.
    const bool looking = rider->status() == kRQRiderStatusLooking && m_state.status != kStatusDispatching;
    // Only the fields are emptied. The trip request keeps its pickup, and mapDidEndChange compares
    // the map centre with it to tell whether the pin really moved.
    if (regionChange && looking) {
        // The pin is moving: the pickup fields wait for where it stops.
        if (const auto& entry = m_views.addressEntryViewController)
            entry->setPickupLocation(nullptr, true);
        if (const auto& overlay = m_views.addressOverlayView)
            overlay->setPickupLocationGoToPin(true);
        // An address arriving now would refill the fields with the place the pin is leaving.
        if (const auto& service = m_services.googleGeocodeService)
            service->cancelRequestOperation();
    }
    if (rider->isOnTrip()) {
        // Hidden while the map moves; mapDidEndChange brings it back if the map has no tracking
        // options by then.
        map.setShowsCenterOnTripButton(false, true);
        if (const auto& panel = m_views.productViewConfigurer)
            panel->setProductViewState(RQRequestScreenProductPanel::kStateNoModule, true);
        return;
    }
    if (!looking)
        return;
    if (!m_state.isConfirmingRequest) {
        // A move made by the screen itself, marked by the flag, or one under an open menu only
        // collapses the panel; other moves give the map the full screen.
        if (m_map.dontGoFullScreenOnMapChange || isShowingMenu()) {
            collapseProductPanel();
        } else {
            setFullScreen(true, true);
            map.setShowsCenterOnTripButton(false, true);
        }
    }
    m_pickup.pickupPinPositionedBy = kPinMovedByRider;
    // Kept until the map stops, when pinStoppedAtMapCenter passes it to the delegate as the
    // reason.
    m_pickup.lastReasonForPing = "movePin";
}

void RQRequestViewController::mapDidEndChange(RQRequestMapView& map, bool regionChange)
{
    m_map.isMapChanging = false;
    const auto rider = RQSharedRider();
    if (rider->status() != kRQRiderStatusLooking) {
        if (rider->isOnTrip() && map.mapController() && !map.mapController()->trackingOptions())
            map.setShowsCenterOnTripButton(true, true);
        return;
    }
    if (!m_state.showRouteOverview && regionChange && map.mapController()) {
        const auto current = pickupLocation();
        const auto pickup = current ? current->locationCoordinate2D() : platform::Coordinate2D {};
        const auto center = map.mapController()->centerCoordinate();
        // A stop on the pickup itself is the screen centring the map there: nothing moved.
        const bool samePlace = std::abs(pickup.latitude - center.latitude) < kSameCenterTolerance
            && std::abs(pickup.longitude - center.longitude) < kSameCenterTolerance;
        // The tolerance is about 1.3 cm of latitude. Centres at 40.7000000 and 40.7000001 count as
        // the same place, while 40.7000010 is a move and sets a new pickup.
        if (!samePlace)
            pinStoppedAtMapCenter();
    }
    // Asks for the pickup again, since the stop handled above may just have set the first one. The
    // animation captures the callout by value, which keeps it alive until the block is released.
    if (!m_state.showRouteOverview && !m_state.isMapSunken && !m_state.isConfirmingRequest && pickupLocation())
        if (auto callout = m_views.pickupCalloutView)
            animate(true, defaultAnimationSpeed(), [callout] { callout->setAlpha(1); });
    if (!map.isUserTrackingEnabled())
        map.setShowsCenterOnTripButton(true, true);
    // Ends the full screen that mapDidBeginChange may have started, even when the pin did not
    // move.
    setFullScreen(false, true);
}

void RQRequestViewController::pinStoppedAtMapCenter()
{
    if (!m_state.isConfirmingRequest)
        if (const auto& callout = m_views.pickupCalloutView)
            callout->clearEta(false);
    // With neither pickup nor device location, the first stop only sets passed and returns below
    // without a pickup. The second stop takes the map centre as the pickup.
    auto& firstStop = *platform::SharedInstances::get<FirstStopWithoutPlace>();
    if (pickupLocation() || RQUserLocation::sharedInstance()->location())
        setPickupLocationFromMapPinLocation(false);
    else if (!firstStop.passed)
        firstStop.passed = true;
    else
        setPickupLocationFromMapPinLocation(false);
    // Still no pickup (the first stop without any place): no search area to move and nothing to
    // report; a report without a place would make the service ping from nowhere.
    const auto pickup = pickupLocation();
    if (!pickup)
        return;
    // The search area is brought up to date before the delegate hears of the pickup.
    updateLocationSearchWithNewCoordinate(pickup->locationCoordinate2D());
    tellDelegateNewPickup(m_pickup.lastReasonForPing);
}

// Distance is measured from where the current search was created, not from the last pickup, so
// small moves add up: two moves of 1000 m in one direction end 2000 m away, and the second
// replaces the search.
void RQRequestViewController::updateLocationSearchWithNewCoordinate(platform::Coordinate2D coordinate)
{
    const auto search = std::dynamic_pointer_cast<RQLocationSearch>(m_tripRequestInfo->locationSearch());
    const auto from = search ? search->coordinate() : platform::Coordinate2D {};
    if (platform::Location(from).distanceFrom(platform::Location(coordinate)) <= kLocationSearchAreaRadius)
        return;
    // A replaced area never pulls the pin to its primary result.
    m_pickup.snapLocationSearchPin = false;
    replaceLocationSearch(makeLocationSearch(coordinate));
}

void RQRequestViewController::replaceLocationSearch(std::shared_ptr<RQLocationSearch> search)
{
    // The old observation goes first, so the outgoing search can no longer report a primary pickup
    // to this screen. With a null search, none takes its place.
    m_pickup.primaryPickupObservation.reset();
    m_tripRequestInfo->setLocationSearch(search);
    if (!search)
        return;
    // The trip request holds the search and this screen holds the trip request, so the observer
    // keeps only a weak pointer to the screen.
    std::weak_ptr<RQRequestViewController> weak = weakAs<RQRequestViewController>();
    m_pickup.primaryPickupObservation
        = search->observePrimaryPickupResult([weak](const RQLocationSearch::Result& result) {
              if (auto self = weak.lock())
                  self->primaryPickupResultChanged(result ? result->locationValue() : nullptr);
          });
    // An area that already knows its primary pickup counts as a change to it.
    if (const auto& known = search->primaryPickupResult())
        primaryPickupResultChanged(known->locationValue());
}

// Moves the map, not the pickup: that follows when the map stops and mapDidEndChange finds its
// centre away from the current pickup.
void RQRequestViewController::userLocationChanged(const platform::Notification&)
{
    const auto& map = m_views.requestMapView;
    if (!map || !map->isUserTrackingEnabled() || !map->mapController())
        return;
    const auto device = shiftedDeviceCoordinate();
    if (!device)
        return;
    // Measured from the last geocoded pickup, not from the previous device location, so slow drift
    // counts: 6 m and another 6 m the same way make 12 m, and the map follows.
    const auto& last = m_pickup.lastGeocodedLocation;
    // Without a pickup geocoded yet, the device is as far as can be.
    if (last && platform::Location(*device).distanceFrom(last->location()) < kUserLocationFollowDistance)
        return;
    m_map.dontGoFullScreenOnMapChange = true;
    map->mapController()->setCenterCoordinate(*device, defaultAnimationSpeed());
    m_map.dontGoFullScreenOnMapChange = false;
}


void RQRequestViewController::easterEgg(const platform::Notification&)
{
    const auto& map = m_views.requestMapView;
    if (!map || !map->mapController())
        return;
    const auto center = map->mapController()->centerCoordinate();
    // Both differences must be below the tolerance. Latitude 37.7615 is 0.000132 off and passes;
    // 37.7617 is 0.000332 off and ends here.
    if (std::abs(center.latitude - kEasterEggCenter.latitude) >= kEasterEggTolerance
        || std::abs(center.longitude - kEasterEggCenter.longitude) >= kEasterEggTolerance)
        return;
    auto alert = RQAlertController::alertControllerWithTitle("Where the magic happened ...", "", 0);
    alert->addAction(RQAlertAction::actionWithTitle("So cool!", 2, nullptr));
    alert->show();
}

void RQRequestViewController::tellDelegateNewPickup(const std::optional<std::string>& analyticsReason)
{
    // The delegate is held weakly and may be gone; locking it keeps it alive through the call
    // below.
    const auto delegate = m_delegate.lock();
    const auto pickup = pickupLocation();
    // The owner pings from the place it is told of: never from none.
    if (!delegate || !pickup)
        return;
    // The vehicle selection is read at the time of the report and sent as text.
    delegate->requestViewControllerNewPickupLocation(*this, pickup, std::to_string(selectedVehicleViewId()), analyticsReason);
}

} // namespace rider
