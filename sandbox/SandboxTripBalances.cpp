/*
 * Supplies the trip balances a rider's client is sent: a sample list dated around a given time, a
 * shape check for a list that comes from outside, and the choice between a list set on the rider
 * and one derived from the rider's credits.
 */
#include "sandbox/SandboxTripBalances.h"

#include "sandbox/PaymentService.h"
#include "sandbox/SandboxModel.h"

#include "platform/foundation/DateFormatter.h"

namespace tavo::sandbox {

using platform::Json;

namespace {

constexpr double kTripBalanceDaySeconds = 24 * 60 * 60;

std::string tripBalanceDate(double secondsSince1970)
{
    return platform::DateFormatter::string(secondsSince1970, "yyyy-MM-dd HH:mm:ssZZZZ", "en_US_POSIX", "UTC");
}

} // namespace

Json sampleTripBalances(double now)
{
    // The second balance runs 2 * 366 = 732 days, so it outlasts two calendar years even when one
    // of them is a leap year.
    return Json::array({
        {
            { "label", "Welcome rides" },
            { "detail", "2 rides up to $15.00 off, ending soon" },
            { "count", 2 },
            { "amount", "$15.00" },
            { "currency", "USD" },
            { "startsAt", tripBalanceDate(now - 30 * kTripBalanceDaySeconds) },
            { "endsAt", tripBalanceDate(now + 10 * kTripBalanceDaySeconds) },
        },
        {
            { "label", "Referral ride" },
            { "detail", "1 ride up to $20.00 off" },
            { "count", 1 },
            { "amount", "$20.00" },
            { "currency", "USD" },
            { "startsAt", tripBalanceDate(now) },
            { "endsAt", tripBalanceDate(now + 2 * 366 * kTripBalanceDaySeconds) },
        },
    });
}

std::optional<std::string> tripBalancesRefusal(const Json& body)
{
    // Only the outer shape is checked; an empty array passes, and so does an object with unknown
    // members.
    if (!body.is_array())
        return "the body must be a JSON array of trip balances";
    for (const auto& balance : body) {
        if (!balance.is_object())
            return "every trip balance must be a JSON object";
    }
    return std::nullopt;
}

Json riderTripBalancesJson(const Rider& rider)
{
    // A list that was set wins even when it is empty.
    if (rider.tripBalances)
        return *rider.tripBalances;
    return tripBalancesJson(rider);
}

} // namespace tavo::sandbox
