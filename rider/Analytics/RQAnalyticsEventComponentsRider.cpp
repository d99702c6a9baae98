/*
 * Builds the data event that describes the rider app at one moment. load() registers a factory
 * that makes these components, and analyticsDataEvent() then takes the base class's event and adds
 * a rider block read from shared objects: the rider, the trip, its driver, the app version and the
 * selected product. Unknown statuses, empty identifiers and missing objects become absent
 * optionals or null pointers, so their keys are left out instead of being sent empty. The code
 * keeps no state of its own, so each event reflects the values found while it is built.
 */
#include "rider/Analytics/RQAnalyticsEventComponentsRider.h"

#include "rider/Analytics/RQAnalyticsDataEvent.h"
#include "rider/Models/RQAppVersionRider.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQDriver.h"
#include "rider/Models/RQNearbyVehicleViews.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQSurge.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/RQVehicleView.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/UI/RQUserDefaultsRiderSeam.h"

namespace rider {

namespace {

constexpr const char* kVehicleViewIdKey = "vehicle-view-id";

// A status outside these four gives no text, and analyticsDataEvent() then omits "rider_status".
std::optional<std::string> riderStatusText(std::int32_t status)
{
    switch (status) {
    case kRQRiderStatusLooking:
        return "looking";
    case kRQRiderStatusDispatching:
        return "dispatching";
    case kRQRiderStatusWaitingForPickup:
        return "waiting_for_pickup";
    case kRQRiderStatusOnTrip:
        return "on_trip";
    default:
        return std::nullopt;
    }
}

// The driver's DrivingClient status shares the text "on_trip" with the rider's status, so the two
// entries read alike during a ride.
std::optional<std::string> driverStatusText(std::int32_t status)
{
    switch (status) {
    case kRQDriverStatusAccepted:
        return "accepted";
    case kRQDriverStatusArrived:
        return "arrived";
    case kRQDriverStatusDrivingClient:
        return "on_trip";
    default:
        return std::nullopt;
    }
}

// The rider, when one is signed in.
std::shared_ptr<RQRider> signedInRider()
{
    try {
        return RQSharedRider();
    } catch (const std::logic_error&) {
        // RQSharedRider() reports a missing rider by throwing. Turning that into null lets the
        // event go out without the rider entries.
        return nullptr;
    }
}

} // namespace

std::optional<std::string> RQAnalyticsTripIdentifierText(const platform::Json& identifier)
{
    // Text is passed on as it stands, so "0" is kept although the number 0 counts as no
    // identifier.
    if (identifier.is_string()) {
        if (identifier.get_ref<const std::string&>().empty())
            return std::nullopt;
        return identifier.get<std::string>();
    }
    if (identifier.is_number() && !identifier.is_boolean()) {
        if (identifier.is_number_float()) {
            auto value = identifier.get<double>();
            if (value == 0)
                return std::nullopt;
            return platform::Json(value).dump();
        }
        // Unsigned values are read as such before the signed case, so an identifier above the
        // signed 64-bit maximum keeps its value.
        if (identifier.is_number_unsigned())
            return identifier.get<std::uint64_t>() == 0 ? std::nullopt : std::optional(std::to_string(identifier.get<std::uint64_t>()));
        auto value = identifier.get<std::int64_t>();
        return value == 0 ? std::nullopt : std::optional(std::to_string(value));
    }
    return std::nullopt;
}

void RQAnalyticsEventComponentsRider::load()
{
    // Each call of the block makes a new object. The lambda captures nothing, so it can outlive
    // this call.
    setEventComponentsFactoryBlock([] { return std::make_shared<RQAnalyticsEventComponentsRider>(); });
}

platform::Json RQAnalyticsEventComponentsRider::formattedDevice()
{
    auto block = RQDataEvent::formattedDevice();
    block["apple_pay_is_available"] = RQApplePayPaymentProfile::isAvailable();
    return block;
}

// Looks up the stored vehicle view id in two places: the city's table for the surge and the nearby
// vehicles for the ETA. Without a usable id the object stays empty, and analyticsDataEvent() then
// drops "current_product".
platform::Json RQAnalyticsEventComponentsRider::currentProductInfo()
{
    auto product = platform::Json::object();
    const auto& objectForKey = RQUserDefaultsRiderSeam::shared().objectForKey;
    if (!objectForKey)
        return product;
    auto stored = objectForKey(kVehicleViewIdKey);
    if (!stored)
        return product;
    // The stored id may be text or an integer, but both lookups need text, so 42 becomes "42".
    // Other kinds of value leave this unset.
    std::optional<std::string> vehicleViewId;
    if (stored->is_string())
        vehicleViewId = stored->get<std::string>();
    else if (stored->is_number_integer())
        vehicleViewId = std::to_string(stored->get<std::int64_t>());
    if (!vehicleViewId || vehicleViewId->empty())
        return product;
    product["id"] = *vehicleViewId;
    if (const auto& vehicleViews = RQSharedCityRider()->vehicleViews()) {
        // The id may be unknown to the current city or have a null view. Either way "id" is still
        // reported, only without "surge".
        if (auto it = vehicleViews->find(*vehicleViewId); it != vehicleViews->end() && it->second) {
            if (const auto& surge = it->second->surge(); surge && surge->multiplier())
                product["surge"] = *surge->multiplier();
        }
    }
    if (auto nearby = RQNearbyVehicleViews::sharedInstance()->nearbyVehicleView(*vehicleViewId); nearby && nearby->ETA())
        product["eta"] = *nearby->ETA();
    return product;
}

std::shared_ptr<RQAnalyticsDataEvent> RQAnalyticsEventComponentsRider::analyticsDataEvent() const
{
    auto event = RQAnalyticsEventComponents::analyticsDataEvent();

    auto block = platform::Json::object();
    if (auto device = formattedDevice(); !device.empty())
        block["device"] = std::move(device);
    if (auto rider = signedInRider()) {
        RQSetIfNotEmpty(block, "rider_id", rider->uuid());
        if (auto status = riderStatusText(rider->status()))
            block["rider_status"] = *status;
    }
    auto trip = RQTripRider::sharedInstance();
    if (trip->tripId()) {
        if (auto identifier = RQAnalyticsTripIdentifierText(*trip->tripId()))
            block["trip_id"] = *identifier;
    }
    if (const auto& driver = trip->driver()) {
        RQSetIfNotEmpty(block, "driver_id", driver->uuid());
        if (auto status = driverStatusText(driver->status()))
            block["driver_status"] = *status;
    }
    block["version"] = RQSharedAppVersionRider()->appVersion();
    if (auto product = currentProductInfo(); !product.empty())
        block["current_product"] = std::move(product);

    event->formattedPacket()["app_name"] = "rider_app";
    // The block is moved into the packet, so entries must be added before this step.
    event->formattedPacket()["rider_app"] = std::move(block);
    return event;
}

} // namespace rider
