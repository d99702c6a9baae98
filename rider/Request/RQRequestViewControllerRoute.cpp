// The request screen's route: the dropoff pin and the route to it before the trip (asked of the
// routing service, at most once for the same ends), the travel time on the pin and its flips, the
// trip's own route and dropoff pin, the legs of a shared trip with the other riders' pins, and the
// taps on the driver, pickup and fare quote pins.

#include "rider/Request/RQRequestViewController.h"

#include "rider/Map/RQMapKitRouting.h"
#include "rider/Models/Messages/RQMessage.h"
#include "rider/Models/Messages/RQMessages.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQDisplayEntity.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/Models/Trip/RQLeg.h"
#include "rider/Models/Trip/RQLegAction.h"
#include "rider/UI/RQInfoView.h"
#include "rider/UI/RQUserDefaultsRiderSeam.h"

#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rider {

namespace {

// A route end that moved less than this keeps the route already asked for.
constexpr double kRouteEndTolerance = 30;
// How long each face of the destination pin shows before it flips.
constexpr platform::Duration kEtaPinFlipTime = std::chrono::seconds(4);
// How many flips a rider sees in all.
constexpr std::uint64_t kEtaPinFlipLimit = 2;
// Route line options of a product: no route before the trip while waiting, none on the trip.
constexpr std::uint64_t kRouteHiddenWhileWaiting = 1;
// The options are single bits tested with a mask, so a product may carry either one, both (value
// 3) or neither.
constexpr std::uint64_t kRouteHiddenOnTrip = 2;
// Path styles of the route lines.
constexpr int kPathStyleLegRiding = 0;
constexpr int kPathStyleLegNotRiding = 1;
constexpr int kPathStyleOnTrip = 2;
constexpr int kPathStyleBeforeTrip = 4;

// An invalid coordinate on either side counts as moved, so it can't hold back a new route request.
// With two valid points the distance must exceed the tolerance: exactly 30 still counts as
// unmoved.
bool routeEndMoved(platform::Coordinate2D from, platform::Coordinate2D to)
{
    if (!platform::isValidCoordinate(from) || !platform::isValidCoordinate(to))
        return true;
    return platform::greatCircleDistance(from, to) > kRouteEndTolerance;
}

RQRoutePathStyle routePathStyle(int style)
{
    return static_cast<RQRoutePathStyle>(style);
}

// Reads the stored count defensively: a missing, non-numeric, negative or NaN value gives 0, the
// last because the test is written as a negated comparison. The value is clamped while still a
// double, since casting an out-of-range double to an integer is undefined. So 1.5 becomes 1 and
// 1e30 becomes 2.
std::uint64_t seenPinFlipCount()
{
    const auto stored = RQUserDefaultsRiderSeam::shared().objectForKey(RQRequestViewController::kSeenPinFlipCountKey);
    if (!stored || !stored->is_number() || !(stored->get<double>() >= 0))
        return 0;
    // Anything beyond the limit counts as the limit reached.
    return static_cast<std::uint64_t>(std::min(stored->get<double>(), static_cast<double>(kEtaPinFlipLimit)));
}

} // namespace

// Rounds to whole minutes through the format, not by truncation: 100 seconds is 1.67 and gives
// "2", while 20 seconds gives "0". The bounded print cuts off an absurdly large number instead of
// overrunning the buffer.
std::string RQDestinationEtaText(double travelTimeSeconds)
{
    char minutes[32];
    std::snprintf(minutes, sizeof minutes, "%.0f", travelTimeSeconds / 60);
    return std::string(minutes) + " " + localized("min");
}

// Brings ids of different JSON types to one integer, so that they can be compared: 12, 12.0 and
// "12" all give 12. Values such as 12.5, "12a", an empty string or a boolean give nothing, which
// callers must treat as no id.
std::optional<std::int64_t> RQRequestViewController::productIdOf(const std::optional<platform::Json>& value)
{
    if (!value)
        return std::nullopt;
    if (value->is_number_integer() || value->is_number_unsigned())
        return value->get<std::int64_t>();
    if (value->is_number_float()) {
        const double number = value->get<double>();
        // The range test comes first because the cast below is only defined for values that fit 64
        // signed bits, whose limit is about 9.22e18. Its negated form also turns away NaN.
        if (!(number >= -9.2e18 && number <= 9.2e18) || number != std::trunc(number))
            return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    if (value->is_string()) {
        const auto& text = value->get_ref<const std::string&>();
        char* end = nullptr;
        // strtoll reports overflow through errno but doesn't clear it on success, so an old error
        // would otherwise reject a good number.
        errno = 0;
        const long long number = std::strtoll(text.c_str(), &end, 10);
        // The whole text must be consumed, so trailing letters fail. Empty text needs its own
        // test: parsing stops at once on the terminator and would otherwise pass as 0.
        if (!text.empty() && end && *end == '\0' && errno == 0)
            return number;
    }
    return std::nullopt;
}

// Ends in one of three ways: a route request with the pin shown at once, a request for the travel
// time alone, or a plain pin with no request. The first two finish in callbacks that may come
// after the screen has gone. The request info must exist, as it is read without a check.
void RQRequestViewController::updateDropoffAnnotationAndRoutelineToMapWithLocationType(
    std::int32_t type, platform::Coordinate2D start)
{
    const auto destination = m_tripRequestInfo->destinationLocation();
    if (!destination || !m_views.requestMapView)
        return;
    auto& map = *m_views.requestMapView;
    const auto config = RQSharedAppConfigRider();
    const auto riderStatus = RQSharedRider() ? RQSharedRider()->status() : kRQRiderStatusUnknown;
    const auto product = selectedVehicleView();
    const bool routeHidden = product && (product->routeLineDisplayOptions() & kRouteHiddenWhileWaiting)
        && riderStatus == kRQRiderStatusWaitingForPickup;
    // The route depends on the screen's own state, while the hiding option and the time estimate
    // below look at the rider's status. The two are separate values, so don't swap one for the
    // other.
    const bool useRouting = config->routeProvider() == 1 && !routeHidden && m_state.status != kStatusOnTrip;
    const bool useEta = config->etaProvider() == 1 && riderStatus != kRQRiderStatusOnTrip;
    // The routing service is created on first need and then kept, so a configuration that uses
    // neither feature doesn't create it here.
    if ((useRouting || useEta) && !m_services.routingProvider)
        m_services.routingProvider = RQMapKitRouting::create();
    const auto& routing = m_services.routingProvider;

    const auto end = destination->locationCoordinate2D();
    // Both ends are measured against those of the last route request, not of the last call, so
    // small steps add up. A start that shifts 20 metres keeps the route; another 20 the same way
    // makes 40 and asks again.
    const bool moved = routeEndMoved(start, m_map.lastStartLocation) || routeEndMoved(end, m_map.lastEndLocation);
    auto weak = weakAs<RQRequestViewController>();

    // Unmoved ends skip this branch and go on to the time estimate or the plain pin below.
    if (useRouting && moved && routing && routing->isRoutingAvailable()) {
        // The pin goes up before the answer arrives, so the destination is visible even if the
        // request fails; its time is filled in later by showDestinationEta.
        auto pin = std::make_shared<RQPickupLocationAnnotation>(destination);
        pin->setType(type);
        map.showDropoffAnnotation(pin);
        const bool showsEta = type == kRQPickupLocationAnnotationTypeDropoffEta;
        // The ends are recorded before the request because the callback compares against them.
        // Recorded afterwards, an answer delivered at once would look outdated and be dropped.
        m_map.lastStartLocation = start;
        m_map.lastEndLocation = end;
        routing->calculateRouteLine(start, end,
            [weak, type, showsEta, start, end](const std::vector<platform::Coordinate2D>& coordinates,
                double travelTimeSeconds, const std::optional<platform::Error>& error) {
                // The callback holds the screen weakly, so a pending request doesn't keep it
                // alive.
                auto self = weak.lock();
                if (!self || error)
                    return;
                // The destination changed or went while the route was on its way.
                const auto& lastStart = self->m_map.lastStartLocation;
                const auto& lastEnd = self->m_map.lastEndLocation;
                // Exact comparison of doubles works here, since both sides are copies of the same
                // values unless the recorded ends have been replaced.
                if (lastStart.latitude != start.latitude || lastStart.longitude != start.longitude
                    || lastEnd.latitude != end.latitude || lastEnd.longitude != end.longitude)
                    return;
                if (const auto& controller = self->m_views.requestMapView->mapController()) {
                    // The style is chosen when the answer arrives, because the trip may have
                    // started since the request was made.
                    controller->displayRouteLine(coordinates,
                        routePathStyle(self->m_state.status == kStatusOnTrip ? kPathStyleOnTrip : kPathStyleBeforeTrip));
                }
                if (showsEta)
                    self->showDestinationEta(type, travelTimeSeconds, std::nullopt);
            });
        return;
    }
    // Here the pin isn't touched until the answer comes. Unlike the route callback, this one
    // passes an error on, so that the pin still appears, only without a time.
    if (useEta && routing && routing->isRoutingAvailable() && type == kRQPickupLocationAnnotationTypeDropoffEta) {
        routing->estimateTime(start, end, [weak, type](double travelTimeSeconds, const std::optional<platform::Error>& error) {
            if (auto self = weak.lock())
                self->showDestinationEta(type, travelTimeSeconds, error);
        });
        return;
    }
    auto pin = std::make_shared<RQPickupLocationAnnotation>(destination);
    // No time will arrive on this path, so the pin type that carries a time is replaced by the
    // plain dropoff type.
    pin->setType(type == kRQPickupLocationAnnotationTypeDropoffEta ? kRQPickupLocationAnnotationTypeDropoff : type);
    map.showDropoffAnnotation(pin);
}

// Reuses the dropoff pin already on the map and builds one only if there is none, which happens
// when the time was asked for without a route. It then starts the timed flips.
void RQRequestViewController::showDestinationEta(
    std::int32_t type, double travelTimeSeconds, const std::optional<platform::Error>& error)
{
    if (!m_views.requestMapView)
        return;
    auto& map = *m_views.requestMapView;
    auto pin = map.dropoffAnnotation();
    if (!pin) {
        const auto destination = m_tripRequestInfo->destinationLocation();
        if (!destination)
            return;
        pin = std::make_shared<RQPickupLocationAnnotation>(destination);
    }
    // An error clears the text, so a time from an earlier answer doesn't linger on a reused pin.
    pin->setEtaString(error ? std::nullopt : std::optional(RQDestinationEtaText(travelTimeSeconds)));
    pin->setType(type);
    map.showDropoffAnnotation(pin);
    platform::dispatchAfterMain(kEtaPinFlipTime, [weak = weakAs<RQRequestViewController>()] {
        if (auto self = weak.lock())
            self->flipDestinationEtaPin();
    });
}

// Each run flips the pin once, schedules the next run and stores the new count. From a stored 0, a
// single chain flips at 4 and 8 seconds, storing 1 and then 2; the run at 12 seconds finds the
// limit reached and stops. The count lives in the user defaults, so the limit spans screens.
void RQRequestViewController::flipDestinationEtaPin()
{
    const auto seen = seenPinFlipCount();
    const auto pin = m_views.requestMapView ? m_views.requestMapView->dropoffAnnotation() : nullptr;
    if (seen >= kEtaPinFlipLimit || !pin)
        return;
    pin->setShowingTime(!pin->isShowingTime());
    m_views.requestMapView->showDropoffAnnotation(pin);
    // Scheduled without looking at the limit, because the test at the top of the next run ends the
    // chain.
    platform::dispatchAfterMain(kEtaPinFlipTime, [weak = weakAs<RQRequestViewController>()] {
        if (auto self = weak.lock())
            self->flipDestinationEtaPin();
    });
    RQUserDefaultsRiderSeam::shared().setObjectForKey(platform::Json(seen + 1), kSeenPinFlipCountKey);
}

bool RQRequestViewController::isMultiLegRouteline() const
{
    const auto trip = RQTripRider::sharedInstance();
    return RQSharedAppConfigRider()->shouldUseTripLegs() && trip && trip->isMultiLegTrip();
}

// With no product selected the route is shown; only an explicit option hides it.
bool RQRequestViewController::shouldShowRouteLine() const
{
    const auto product = selectedVehicleView();
    return !product || !(product->routeLineDisplayOptions() & kRouteHiddenOnTrip);
}

void RQRequestViewController::updateOnTripDropoffAnnotationAndRouteline()
{
    const bool legs = isMultiLegRouteline();
    const auto destination = m_tripRequestInfo->destinationLocation();
    // A trip drawn by legs can go on without a destination, since its paths come from the legs.
    // The destination pin further down is then left out.
    if ((!destination && !legs) || !m_views.requestMapView)
        return;
    auto& map = *m_views.requestMapView;
    const auto trip = RQTripRider::sharedInstance();
    if (shouldShowRouteLine()) {
        if (legs) {
            updateMultiLegRouteline();
        } else if (const auto& route = trip ? trip->routeToDestination() : std::nullopt; route && map.mapController()) {
            // The driver's position goes along with the path; an invalid coordinate stands for no
            // driver pin on the map.
            const auto driver = map.driverAnnotation();
            map.mapController()->displayRouteLineFromEncodedGMSPath(
                *route, routePathStyle(kPathStyleOnTrip), driver ? driver->coordinate() : platform::kInvalidCoordinate);
        }
    }
    if (destination) {
        auto pin = std::make_shared<RQPickupLocationAnnotation>(destination);
        pin->setType(kRQPickupLocationAnnotationTypeDropoffEta);
        // The time comes from the trip itself, so no routing request is made and no flips are
        // started here.
        pin->setEtaString(trip ? trip->ETAToDestinationString() : std::nullopt);
        map.showDropoffAnnotation(pin);
    }
}

void RQRequestViewController::updateMultiLegRouteline()
{
    if (!m_views.requestMapView)
        return;
    auto& map = *m_views.requestMapView;
    const auto& controller = map.mapController();
    if (!controller)
        return;
    // Cleared before the legs are chosen, because the list may turn out empty and the loop would
    // then leave the old line in place.
    controller->clearRouteLine();
    const auto trip = RQTripRider::sharedInstance();
    const auto riderStatus = RQSharedRider() ? RQSharedRider()->status() : kRQRiderStatusUnknown;
    // On the trip all remaining legs are drawn, while waiting only those before the rider's own
    // pickup, and in other states none. The list is filled only when there is a trip, which is why
    // the loop uses the trip unchecked.
    RQTripRider::Legs legs;
    if (trip && riderStatus == kRQRiderStatusOnTrip)
        legs = trip->remainingLegs();
    else if (trip && riderStatus == kRQRiderStatusWaitingForPickup)
        legs = legsBetweenCurrentLegAndPickup();
    map.clearOtherRiderAnnotations();

    const auto driver = map.driverAnnotation();
    const auto cut = driver ? driver->coordinate() : platform::kInvalidCoordinate;
    const bool otherRiderPins = RQSharedAppConfigRider()->otherRiderPinsEnabled();
    // Only the first leg is given the driver's position; later ones are appended to it. Null legs
    // are skipped without using up the first place.
    bool first = true;
    for (const auto& leg : legs) {
        if (!leg)
            continue;
        const auto style = routePathStyle(trip->isAccountUserInVehicleForLeg(leg.get()) ? kPathStyleLegRiding : kPathStyleLegNotRiding);
        const auto path = leg->encodedPolyline().value_or("");
        if (first)
            controller->displayRouteLineFromEncodedGMSPath(path, style, cut);
        else
            controller->appendRouteLineFromEncodedGMSPath(path, style);
        first = false;
        if (otherRiderPins)
            updateOtherRiderAnnotationForLeg(*leg);
    }
}

std::vector<std::shared_ptr<RQLeg>> RQRequestViewController::legsBetweenCurrentLegAndPickup() const
{
    const auto trip = RQTripRider::sharedInstance();
    if (!trip)
        return {};
    const auto rider = RQSharedRider();
    const auto uuid = rider ? rider->uuid() : std::nullopt;
    // If the rider's dropoff already lies behind the current leg, there is no pickup ahead.
    // Without this exit the loop would find no leg with the rider aboard and return all that
    // remain.
    if (trip->hasActionTypeOccuredBeforeLeg(kRQLegActionTypeDropoff, trip->currentLeg().get(), uuid))
        return {};
    std::vector<std::shared_ptr<RQLeg>> legs;
    for (const auto& leg : trip->remainingLegs()) {
        // Stops at the first leg with the rider aboard. For remaining legs A and B without the
        // rider, then C with, the result is A and B.
        if (trip->isAccountUserInVehicleForLeg(leg.get()))
            break;
        legs.push_back(leg);
    }
    return legs;
}

void RQRequestViewController::updateOtherRiderAnnotationForLeg(const RQLeg& leg)
{
    const auto& action = leg.action();
    const auto& entity = action ? action->displayEntity() : nullptr;
    const auto uuid = entity ? entity->uuid() : std::nullopt;
    const auto rider = RQSharedRider();
    // Only somebody else's action gets a pin: a leg without a known person, with the account's own
    // rider or without an end location is passed over.
    if (!uuid || (rider && rider->uuid() == uuid) || !leg.endLocation())
        return;
    const auto trip = RQTripRider::sharedInstance();
    if (!m_views.requestMapView)
        return;
    auto pin = std::make_shared<RQPickupLocationAnnotation>(leg.endLocation());
    // Other riders' pickups are pinned whether or not the account's rider is aboard, their
    // dropoffs only for legs that the rider shares.
    if (action->type() == kRQLegActionTypePickup) {
        pin->setType(kRQPickupLocationAnnotationTypeOtherRiderPickup);
        m_views.requestMapView->showOtherRiderPickupAnnotation(pin);
    } else if (action->type() == kRQLegActionTypeDropoff && trip && trip->isAccountUserInVehicleForLeg(&leg)) {
        pin->setType(kRQPickupLocationAnnotationTypeOtherRiderDropoff);
        m_views.requestMapView->showOtherRiderDropoffAnnotation(pin);
    }
}

void RQRequestViewController::requestMapViewDidSelectDriverAnnotation(RQRequestMapView& map, const std::shared_ptr<RQRealTimeAnnotation>&)
{
    if (map.showsCenterOnTripButton())
        centerMap();
}

void RQRequestViewController::requestMapViewDidSelectPickupAnnotation(RQRequestMapView&, const std::shared_ptr<RQPickupLocationAnnotation>&)
{
    centerMap();
}

// Looks for the first loaded message tied to the selected product and falls back to the general
// fare text if there is none or the message view is switched off.
void RQRequestViewController::requestMapViewDidSelectFareQuoteAnnotation(
    RQRequestMapView&, const std::shared_ptr<RQPickupLocationAnnotation>&)
{
    const auto product = selectedVehicleView();
    const auto productId = product ? productIdOf(product->identifier()) : std::nullopt;

    std::optional<std::string> messageId;
    const auto messages = RQMessages::sharedInstance();
    if (messages && messages->allMessages() && productId) {
        for (const auto& message : *messages->allMessages()) {
            const auto& id = message ? message->identifier() : std::nullopt;
            const auto& forProduct = message ? message->showAsFareEstimateInfoForVehicleViewId() : std::nullopt;
            if (!id || !forProduct || !messages->messageWithIDIsLoaded(*id))
                continue;
            // Ids are compared after conversion, so "12" matches 12. The product's id is known to
            // be present here; otherwise two unreadable ids would compare equal.
            if (productIdOf(forProduct) == productId) {
                messageId = *id;
                break;
            }
        }
    }
    if (RQSharedAppConfigRider()->fareQuoteMessageViewEnabled() && messageId) {
        showMessageWithID(*messageId, true, true);
        return;
    }
    RQInfoView::infoViewWithTitle(localized("fare_estimate_title"), localized("fare_estimate_msg"))->show();
}

} // namespace rider
