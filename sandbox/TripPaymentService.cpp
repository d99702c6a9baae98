#include "sandbox/TripPaymentService.h"

#include "platform/foundation/Json.h"

namespace tavo::sandbox {

namespace {

using Json = platform::Json;

const Json* tripPaymentEntry(const Json& object, const char* key)
{
    return object.is_object() ? platform::jsonFind(object, key) : nullptr;
}

} // namespace

void takeTripPaymentSelection(Ride& ride, const Json& message)
{
    const Json* extra = tripPaymentEntry(message, "extraPaymentData");
    const Json* profile = extra ? tripPaymentEntry(*extra, "paymentProfileId") : nullptr;
    if (!profile)
        profile = tripPaymentEntry(message, "paymentProfileId");
    const Json* reward = extra ? tripPaymentEntry(*extra, "useAmexReward") : nullptr;
    const Json* expense = tripPaymentEntry(message, "expenseInfo");
    Json& payment = ride.payment;
    payment["extraPaymentData"] = { { "paymentProfileId", profile && profile->is_string() ? *profile : Json(nullptr) },
        { "useAmexReward", reward && reward->is_boolean() ? *reward : Json(nullptr) } };
    // A change of card that carries no expense details leaves the trip's: the trip payment screen
    // sends a card without them when the trip already has some (it asks for them only while the
    // trip has none), and the rider's code and memo stay with the trip.
    if (expense)
        payment["expenseInfo"] = expense->is_object() ? *expense : Json(nullptr);
    else if (!payment.contains("expenseInfo"))
        payment["expenseInfo"] = nullptr;
    if (const Json* credits = tripPaymentEntry(message, "useCredits"); credits && credits->is_boolean())
        payment["useCredits"] = *credits;
}

void setTripUseCredits(Ride& ride, bool useCredits)
{
    ride.payment["useCredits"] = useCredits;
}

void setTripExpenseInfo(Ride& ride, const Json& expenseInfo)
{
    ride.payment["expenseInfo"] = expenseInfo;
}

void addTripPaymentChoice(const Rider& rider, Json& trip)
{
    if (!rider.ride)
        return;
    trip["useCredits"] = rider.useCredits;
    // Until the rider chooses for this ride, the profile selected on the account pays.
    if (!rider.selectedPaymentProfile.empty())
        trip["extraPaymentData"] = { { "paymentProfileId", rider.selectedPaymentProfile } };
    if (!rider.ride->payment.is_object())
        return;
    for (const auto& [key, value] : rider.ride->payment.items())
        trip[key] = value;
}

} // namespace tavo::sandbox
