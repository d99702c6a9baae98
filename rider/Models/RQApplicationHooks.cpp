/*
 * Connects shared model code to the rider application's classes through a table of functions.
 * Installation fills the table with lambdas that look up or create objects only when called. The
 * creating wrappers throw without their hook, while the location wrapper answers none. The
 * installed hooks for experiments and payment profiles go through existingRider(), so they see the
 * person present at the time of the call.
 */
#include "rider/Models/RQApplicationHooks.h"

#include "platform/foundation/SharedInstances.h"
#include "rider/Models/RQSurge.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/Request/RQSurgeRider.h"

#include <stdexcept>

namespace rider {

std::shared_ptr<RQVehicleView> RQVehicleViewRiderCreate()
{
    const auto& create = RQApplicationHooks::shared().vehicleViewRiderCreate;
    // Tested first so that a forgotten installation fails with a message naming the hook.
    if (!create)
        throw std::logic_error("RQVehicleViewRiderCreate: the application has set no vehicle view hook");
    return create();
}

std::optional<platform::Location> RQCurrentUserLocation()
{
    const auto& location = RQApplicationHooks::shared().currentLocation;
    // Two cases give none: no hook is set, or the hook itself has no position yet.
    return location ? location() : std::nullopt;
}

std::shared_ptr<RQSurge> RQSurgeRiderCreate()
{
    const auto& create = RQApplicationHooks::shared().surgeRiderCreate;
    if (!create)
        throw std::logic_error("RQSurgeRiderCreate: the application has set no surge hook");
    return create();
}

namespace {

// The signed-in rider if one has been made: asking never makes one.
std::shared_ptr<RQRider> existingRider()
{
    // The cast gives null both when no person exists and when the person is not an RQRider, so
    // callers have one null test to make.
    return std::dynamic_pointer_cast<RQRider>(RQPersonWithCredentials::existingSharedInstance());
}

} // namespace

void RQInstallRiderApplicationHooks()
{
    auto& hooks = RQApplicationHooks::shared();
    hooks.vehicleViewRiderCreate = [] { return std::make_shared<RQVehicleViewRider>(); };
    hooks.surgeRiderCreate = [] { return std::make_shared<RQSurgeRider>(); };
    hooks.sharedCity = [] { return RQCityRider::sharedInstance(); };
    hooks.sharedTrip = [] { return RQTripRider::sharedInstance(); };
    hooks.activeExperiments = []() -> std::optional<RQActiveExperiments> {
        auto rider = existingRider();
        // Without a rider the answer is none, not an empty map.
        return rider ? rider->activeExperiments() : std::nullopt;
    };

    // The factory decides the class of the signed-in person. existingRider() depends on this,
    // since its cast finds nothing in a person of another class.
    RQPersonWithCredentials::setSharedInstanceFactory([] { return RQRider::create(); });
    auto& profileHooks = RQPaymentProfile::riderHooks();
    profileHooks.paymentProfileForUUID = [](const std::string& uuid) -> std::shared_ptr<RQPaymentProfile> {
        auto rider = existingRider();
        return rider ? rider->paymentProfileForUUID(uuid) : nullptr;
    };
    // Without a rider this answers false, the same as for a rider with a single account.
    profileHooks.hasMultiplePayPalAccounts = [] {
        auto rider = existingRider();
        return rider && rider->hasMultiplePayPalAccounts();
    };
    profileHooks.hasMultipleAlipayAccounts = [] {
        auto rider = existingRider();
        return rider && rider->hasMultipleAlipayAccounts();
    };
}

} // namespace rider
