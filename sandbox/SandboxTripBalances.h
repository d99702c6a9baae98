#pragma once

// The trip balances (free rides) the service grants a rider, as the ping's client carries them in
// "tripBalances". A test or a person at the sandbox sets a rider's list outright, or asks for the
// sample list: a welcome allowance of 2 rides that ends in ten days (shown as expiring) and a
// referral allowance of 1 ride that ends in two years. Without a set list the rider's free rides
// given with the credits control (PaymentService.h) stand as one balance.
//
//   POST /sandbox/trip-balances?token=T&sample=1          the sample list
//   POST /sandbox/trip-balances?token=T   [ {...}, ... ]   a list of balance objects, as sent
//   POST /sandbox/trip-balances?token=T&clear=1           back to the free rides of the credits
//
//   rider.tripBalances = sampleTripBalances(now);
//   client["tripBalances"] = riderTripBalancesJson(rider);

#include "platform/foundation/Json.h"

#include <optional>
#include <string>

namespace tavo::sandbox {

struct Rider;

// The sample list, its end dates counted from `now` (seconds since 1970) and written as the
// service writes them ("2026-01-11 00:00:00GMT", UTC).
platform::Json sampleTripBalances(double now);

// `body` as a list of balances, or the reason it cannot be one: a JSON array of objects.
std::optional<std::string> tripBalancesRefusal(const platform::Json& body);

// What the rider's ping carries under the client's "tripBalances".
platform::Json riderTripBalancesJson(const Rider&);

} // namespace tavo::sandbox
