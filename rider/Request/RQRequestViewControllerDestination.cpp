// The request screen's destination: storing it, localizing its address, showing it in the address
// fields and on the map, telling the server ("SetDestination") and taking the fare estimate of its
// answer; the route overview that follows a change; and the destination prompt.

#include "rider/Request/RQRequestViewController.h"

#include "rider/Request/RQAddressEntryView.h"
#include "rider/Request/RQConfirmViewController.h"

#include "rider/Location/RQAddressLocalizationService.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQAddress.h"
#include "rider/Models/RQAppConfig.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQCancelableBlock.h"
#include "rider/Models/RQLocalization.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/Networking/RQDispatchResponse.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/UI/RQAlertController.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

namespace rider {

namespace {

// How long the map shows pickup and destination together after a change.
constexpr platform::Duration kRouteOverviewTime = std::chrono::seconds(4);
// Removing the destination with the new confirmation: the camera goes back to the pickup, and the
// pickup pin stands in the middle again a little before the camera arrives.
constexpr RQMapZoomLevel kPickupZoomAfterRemoval = 17;
constexpr platform::Duration kPickupCameraAfterRemoval = std::chrono::seconds(1);
constexpr platform::Duration kPickupPinBackAfterRemoval = std::chrono::milliseconds(800);

// Answer of a destination change that the server refused or never got.
platform::Error destinationError(long code, std::string description = {})
{
    return platform::Error { kRQDestinationErrorDomain, code, std::move(description), {} };
}

bool sameCoordinates(const RQLocation& a, const RQLocation& b)
{
    return a.latitude() == b.latitude() && a.longitude() == b.longitude();
}

std::optional<std::string> destinationAnswerText(const platform::Json& object, const char* key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? std::optional(found->get<std::string>()) : std::nullopt;
}

} // namespace

RQDestinationAnswer RQReadDestinationAnswer(const platform::Json* answer)
{
    RQDestinationAnswer read;
    if (!answer || !answer->is_object())
        return read;
    if (destinationAnswerText(*answer, "messageType") == "Error") {
        read.refused = true;
        read.description = destinationAnswerText(*answer, "description").value_or("");
        return read;
    }
    const auto client = answer->find("client");
    if (client == answer->end() || !client->is_object())
        return read;
    const auto estimate = client->find("lastEstimatedTrip");
    if (estimate == client->end() || !estimate->is_object())
        return read;
    read.hasEstimate = true;
    read.fareEstimate = destinationAnswerText(*estimate, "fareEstimateString");
    read.fareTagline = destinationAnswerText(*estimate, "fareEstimateTagline");
    return read;
}

void RQRequestViewController::setDestination(std::shared_ptr<RQLocation> destination)
{
    // A request or a trip needs the server told; before that the destination is the screen's own,
    // except that dispatching always tells the server, even before the rider's status says so.
    const auto rider = RQSharedRider();
    const bool riderLooking = !rider || rider->status() == kRQRiderStatusLooking;
    setDestination(std::move(destination), m_state.status == kStatusDispatching || !riderLooking, {});
}

void RQRequestViewController::setDestinationLocally(const std::shared_ptr<RQLocation>& destination, bool updateOnBackend)
{
    setDestination(destination, updateOnBackend, {});
}

void RQRequestViewController::setDestination(
    std::shared_ptr<RQLocation> destination, bool updateOnBackend, DestinationCompletion completion)
{
    m_map.notChangingCenter = true;
    const auto previous = m_tripRequestInfo->destinationLocation();
    const bool unchanged = previous && destination && sameCoordinates(*previous, *destination);

    if (!unchanged) {
        ++m_destination.shownSerial;
        m_tripRequestInfo->setDestinationLocation(destination);
        m_map.lastEndLocation = platform::kInvalidCoordinate;
        localizeDestinationAddress(destination);
        if (const auto& entry = m_views.addressEntryViewController)
            entry->setDropoffLocation(destination, true);
        if (const auto& overlay = m_views.addressOverlayView)
            overlay->setDropoffLocation(destination, true);
        updateMapPaddingAnimated(true);
    }

    const bool sendAnyway = drawDestinationChange(destination, !unchanged);
    if (!unchanged && (updateOnBackend || sendAnyway))
        sendDestination(destination, previous, std::move(completion));
    else if (completion)
        // Nothing to send: the destination asked for is the one already set, and a caller waiting
        // for the outcome must not wait for ever.
        completion(std::nullopt);
    m_map.notChangingCenter = false;
}

void RQRequestViewController::localizeDestinationAddress(const std::shared_ptr<RQLocation>& destination)
{
    if (RQAppConfig::sharedInstance()->disableAddressLocalization())
        return;
    const auto& entry = m_views.addressEntryViewController;
    const auto& overlay = m_views.addressOverlayView;
    auto showLoading = [entry, overlay](bool loading) {
        if (entry)
            entry->setDropoffDisplayState(loading ? 1 : 0, true);
        if (overlay)
            overlay->setDropoffLocationIsLoading(loading, true);
    };
    if (!destination || destination->isLocalized()) {
        showLoading(false);
        return;
    }
    showLoading(true);
    if (!m_services.addressLocalizationService) {
        const auto device = RQUserLocation::sharedInstance()->location();
        const auto rider = RQSharedRider();
        m_services.addressLocalizationService = RQAddressLocalizationService::create(
            device ? device->coordinate() : platform::kInvalidCoordinate, rider ? rider->token() : std::nullopt);
    }
    m_services.addressLocalizationService->setLocationSearchEndpoint(locationSearchEndpointForAppConfig());
    m_services.addressLocalizationService->localizedAddressForLocation(destination,
        [weak = weakAs<RQRequestViewController>(), destination, showLoading](
            std::shared_ptr<RQAddress> address, std::optional<platform::Error> error) {
            auto self = weak.lock();
            if (!self)
                return;
            // A newer destination took its place meanwhile: this address is not for it.
            const auto& current = self->m_tripRequestInfo->destinationLocation();
            if (!current || !current->isEqual(*destination))
                return;
            if (address && !error) {
                destination->setAddress(std::move(address));
                destination->setLanguage(RQPreferredLanguageCode());
            }
            showLoading(false);
        });
}

bool RQRequestViewController::drawDestinationChange(const std::shared_ptr<RQLocation>& destination, bool changed)
{
    // Before the view loads there is no map yet: its first layout draws what is set.
    if (!m_views.requestMapView)
        return false;
    auto& map = *m_views.requestMapView;
    if (m_state.status == kStatusOnTrip) {
        updateOnTripDropoffAnnotationAndRouteline();
        if (changed) {
            if (!destination)
                map.clearPins();
            centerMap();
        }
        return false;
    }
    if (!changed || RQSharedAppConfigRider()->routeProvider() == 0)
        return false;
    const auto pickup = pickupLocation();
    const auto start = pickup ? pickup->locationCoordinate2D() : platform::kInvalidCoordinate;

    // The new confirmation's fare pin belongs to the request being made; once the request is out,
    // a change is drawn as any other, or the map would keep showing the old place.
    const bool requestOut = m_state.status == kStatusDispatching || m_state.status == kStatusWaitingForPickup;
    if (!isNewConfirmationEnabled() || requestOut) {
        if (!destination) {
            // The removed destination's pin and route would still show a place the ride no longer
            // goes to.
            map.removeDropoffAnnotation();
            if (const auto& controller = map.mapController())
                controller->clearRouteLine();
            return false;
        }
        if (m_state.status == kStatusLooking)
            return false;
        updateDropoffAnnotationAndRoutelineToMapWithLocationType(kRQPickupLocationAnnotationTypeDropoff, start);
        m_state.showRouteOverview = true;
        centerMap();
        scheduleRouteOverviewEnd();
        return false;
    }

    // This change starts an overview of its own: the end of an earlier one must not take the
    // camera away from it.
    if (const auto& pending = m_services.recentlyChangedDestinationBlock)
        pending->cancel();
    updateDropoffAnnotationAndRoutelineToMapWithLocationType(kRQPickupLocationAnnotationTypeDropoffFareQuote, start);
    if (destination) {
        const auto dropoffPin = map.dropoffAnnotation();
        if (!dropoffPin)
            return false;
        m_state.showRouteOverview = true;
        map.clearDrivers();
        dropoffPin->setFareQuoteString(std::nullopt);
        dropoffPin->setFareTagline(std::nullopt);
        map.showDropoffAnnotation(dropoffPin);
        m_views.pickupPinView->setAlpha(0);
        if (pickup) {
            auto pickupPin = std::make_shared<RQPickupLocationAnnotation>(pickup);
            pickupPin->setType(kRQPickupLocationAnnotationTypePickup);
            map.showPickupAnnotation(pickupPin, false);
        }
        centerMap();
        // The fare of the pin comes from the server, whatever the caller asked.
        return true;
    }

    m_state.showRouteOverview = false;
    if (const auto& controller = map.mapController()) {
        controller->clearRouteLine();
        if (pickup)
            controller->setCenterCoordinate(pickup->locationCoordinate2D(), kPickupZoomAfterRemoval, kPickupCameraAfterRemoval);
    }
    platform::dispatchAfterMain(kPickupPinBackAfterRemoval, [weak = weakAs<RQRequestViewController>(), shown = m_destination.shownSerial] {
        auto self = weak.lock();
        // A destination shown again meanwhile has its own pins.
        if (!self || self->m_destination.shownSerial != shown)
            return;
        self->m_views.requestMapView->clearPins();
        self->m_views.pickupPinView->setAlpha(1);
    });
    return false;
}

void RQRequestViewController::scheduleRouteOverviewEnd()
{
    if (const auto& pending = m_services.recentlyChangedDestinationBlock)
        pending->cancel();
    m_services.recentlyChangedDestinationBlock
        = RQCancelableBlock::dispatchAfter(kRouteOverviewTime, [weak = weakAs<RQRequestViewController>()] {
              auto self = weak.lock();
              if (!self)
                  return;
              self->m_state.showRouteOverview = false;
              if (self->m_state.status == kStatusWaitingForPickup) {
                  if (const auto& controller = self->m_views.requestMapView->mapController())
                      controller->clearRouteLine();
              }
              self->centerMap();
          });
}

void RQRequestViewController::sendDestination(const std::shared_ptr<RQLocation>& destination,
    const std::shared_ptr<RQLocation>& previous, DestinationCompletion completion)
{
    const auto trip = RQTripRider::sharedInstance();
    std::optional<std::int64_t> vehicleViewId;
    std::shared_ptr<RQLocation> pickup;
    std::optional<std::int64_t> fareId;
    if (m_state.status == kStatusDispatching) {
        vehicleViewId = m_tripRequestInfo->vehicleViewID();
        pickup = m_tripRequestInfo->pickupLocation();
    } else if (m_state.status == kStatusLooking) {
        vehicleViewId = selectedVehicleViewId();
        pickup = m_tripRequestInfo->pickupLocation();
        if (const auto confirm = std::dynamic_pointer_cast<RQConfirmViewController>(m_views.confirmViewController))
            fareId = confirm->fareID();
    } else if (trip) {
        vehicleViewId = productIdOf(trip->vehicleViewId());
        pickup = trip->pickupLocation();
    }
    if (!vehicleViewId || !pickup) {
        if (completion)
            completion(destinationError(0, "no product or pickup to set the destination for"));
        return;
    }

    const auto rider = RQSharedRider();
    // Which change this is: an answer to an older one does not undo a newer one.
    const auto serial = ++m_destination.changeSerial;
    auto weak = weakAs<RQRequestViewController>();
    auto answered = std::make_shared<bool>(false);
    auto finish = std::make_shared<DestinationCompletion>(std::move(completion));
    auto report = [finish](const std::optional<platform::Error>& error) {
        if (auto done = std::exchange(*finish, nullptr))
            done(error);
    };
    RQServiceRider::sharedInstance()->setDestinationWithCurrentLocation(pickup->location(), *vehicleViewId, fareId,
        pickup->pingFormattedLocation(),
        destination ? std::optional(destination->pingFormattedLocation()) : std::nullopt,
        rider ? rider->token() : std::nullopt,
        [answered, report](const RQDispatchResponse&) {
            // A newer message took this one's place before it was answered.
            if (!*answered)
                report(destinationError(0, "the destination change was replaced before it was answered"));
        },
        [weak, answered, report, previous, serial](const RQDispatchResponse& response) {
            *answered = true;
            auto self = weak.lock();
            if (!self)
                return report(std::nullopt);
            self->destinationAnswered(response.json.get(), response.statusCode, previous, serial, report);
        },
        [weak, answered, report, previous, serial](const RQDispatchResponse& response) {
            *answered = true;
            auto error = destinationError(response.statusCode,
                response.error ? response.error->localizedDescription : std::string());
            if (auto self = weak.lock())
                self->destinationFailed(previous, serial);
            report(error);
        });
}

void RQRequestViewController::destinationAnswered(const platform::Json* answer, int statusCode,
    const std::shared_ptr<RQLocation>& previous, unsigned serial,
    const std::function<void(const std::optional<platform::Error>&)>& report)
{
    const auto read = RQReadDestinationAnswer(answer);
    if (read.refused) {
        RQAlertController::alertControllerWithTitle("", read.description.empty() ? localized("network_error") : read.description, 0)
            ->show();
        // The server keeps the destination it had: so does the screen during a ride.
        revertRefusedDestination(previous, serial);
        report(destinationError(statusCode, read.description));
        return;
    }
    const auto pin = m_views.requestMapView ? m_views.requestMapView->dropoffAnnotation() : nullptr;
    if (m_state.isConfirmingRequest && pin && read.hasEstimate) {
        pin->setFareQuoteString(read.fareEstimate);
        pin->setFareTagline(read.fareTagline);
        m_views.requestMapView->showDropoffAnnotation(pin);
    }
    report(std::nullopt);
}

void RQRequestViewController::destinationFailed(const std::shared_ptr<RQLocation>& previous, unsigned serial)
{
    // Before a ride nothing waits on the server; during one the rider must know the change did not
    // reach the driver.
    if (m_state.status == kStatusLooking || m_state.status == kStatusNone)
        return;
    RQAlertController::alertControllerWithTitle(localized("network_error"), "", 0)->show();
    revertRefusedDestination(previous, serial);
}

void RQRequestViewController::revertRefusedDestination(const std::shared_ptr<RQLocation>& previous, unsigned serial)
{
    if (m_state.status == kStatusLooking || m_state.status == kStatusNone || serial != m_destination.changeSerial)
        return;
    setDestination(previous, false, {});
}

void RQRequestViewController::resetRouteAndUpdateBackend(bool updateOnBackend)
{
    if (auto destination = m_tripRequestInfo->destinationLocation()) {
        m_tripRequestInfo->setDestinationLocation(nullptr);
        setDestination(std::move(destination), updateOnBackend, {});
    }
}

void RQRequestViewController::updateDestinationPromptForDefaultLookingState()
{
    if (!isNewConfirmationEnabled())
        return;
    const auto prompt = localized("destination_prompt-3");
    if (const auto& overlay = m_views.addressOverlayView)
        overlay->setDestinationDefaultPromptOverride(prompt);
    if (const auto& entry = m_views.addressEntryViewController)
        entry->setDropoffPlaceholderText(prompt);
}

} // namespace rider
