#pragma once

// The sandbox's fare estimates: what "SetDestination" with "performFareEstimate" answers in the
// rider's "lastEstimatedTrip". The fare is the product's base, distance and time rates over the
// straight line between the places (at 24 km/h), never below its minimum, times its surge; the
// range runs from that fare to 30% above it, in whole currency units, except a trip so short that
// only the minimum applies, whose range is that one amount. Plain functions of plain values.
//
//   rider.lastEstimatedTrip = fareEstimateFor(product, pickup, destination);
//   // 3.2 km on tavoX: {"fareEstimateString": "$9-13", "fareEstimateRange": {"minFare": 9, "maxFare": 13}, ...}

#include "platform/foundation/Json.h"
#include "sandbox/SandboxModel.h"

namespace tavo::sandbox {

// Trips shorter than this cost the minimum alone.
inline constexpr double kMinimumFareTripKm = 0.5;

// Destinations farther than this from the pickup lie outside any city the service drives in.
inline constexpr double kFareServiceAreaKm = 150;

// The estimate of a ride on `product` between the two places; none ("fareEstimateString": null,
// as for a product the city does not have) beyond kFareServiceAreaKm.
platform::Json fareEstimateFor(const Product& product, Coordinate pickup, Coordinate destination);

// The amount of a rate text ("$1.50" is 1.5); 0 when it holds no number.
double fareAmountOf(const std::string& rate);

} // namespace tavo::sandbox
