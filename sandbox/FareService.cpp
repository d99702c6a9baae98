/*
 * Turns a trip's two places and a product's rate texts into the JSON of a fare estimate. The
 * distance comes first, since it decides whether there is a fare at all, and the minutes follow
 * from it at a fixed speed. The larger of the minimum and the metered fare is then multiplied by
 * the surge and widened into a range of whole units. Nothing is kept between calls.
 */
#include "sandbox/FareService.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tavo::sandbox {

namespace {

// In km per minute, 0.4, so that a trip of 3.2 km counts as 8 minutes.
constexpr double kFareSpeedKmPerMinute = 24.0 / 60.0;
constexpr double kFareRangeSpread = 1.3;

double straightLineKm(Coordinate a, Coordinate b)
{
    constexpr double kEarthRadiusKm = 6371.0;
    constexpr double kRadians = M_PI / 180.0;
    const double dLat = (b.latitude - a.latitude) * kRadians;
    const double dLon = (b.longitude - a.longitude) * kRadians;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(a.latitude * kRadians) * std::cos(b.latitude * kRadians) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can lift the root just above 1 for places on opposite sides of the globe, where
    // asin would give NaN; hence the cap.
    return 2 * kEarthRadiusKm * std::asin(std::min(1.0, std::sqrt(h)));
}

// The currency sign the product's rates are written with ("$" of "$2.00").
std::string currencySignOf(const std::string& rate)
{
    const auto digit = rate.find_first_of("0123456789");
    return digit == std::string::npos ? rate : rate.substr(0, digit);
}

} // namespace

double fareAmountOf(const std::string& rate)
{
    const auto digit = rate.find_first_of("0123456789");
    return digit == std::string::npos ? 0 : std::strtod(rate.c_str() + digit, nullptr);
}

platform::Json fareEstimateFor(const Product& product, Coordinate pickup, Coordinate destination)
{
    const double km = straightLineKm(pickup, destination);
    // The search offers places of every city the sandbox knows, whatever the rider's: a ride to
    // another continent is not a fare of thousands, it is no ride at all.
    if (km > kFareServiceAreaKm)
        return platform::Json { { "fareEstimateString", nullptr } };
    const double minutes = km / kFareSpeedKmPerMinute;
    // A surge below 1 counts as 1, so it never lowers a fare.
    const double multiplier = std::max(1.0, product.surgeMultiplier);
    const double minimum = fareAmountOf(product.minimum);
    const double metered = fareAmountOf(product.base) + fareAmountOf(product.perDistanceUnit) * km + fareAmountOf(product.perMinute) * minutes;
    // The surge raises the minimum too: 5 at 2.0 gives 10. Both ends round outwards from the
    // unrounded fare: 9.6 gives 9, and 9.6 * 1.3 = 12.48 gives 13.
    const double low = std::floor(std::max(minimum, metered) * multiplier);
    const double high = km < kMinimumFareTripKm ? low : std::ceil(std::max(minimum, metered) * multiplier * kFareRangeSpread);

    const std::string sign = currencySignOf(product.base);
    // The cast drops the decimals that std::to_string would print for a double.
    auto amount = [&sign](double value) { return sign + std::to_string(static_cast<long long>(value)); };
    const std::string text = low == high ? amount(low) : amount(low) + "-" + std::to_string(static_cast<long long>(high));
    platform::Json estimate {
        { "vehicleViewId", product.id },
        { "fareEstimateString", text },
        { "fareEstimateRange", { { "minFare", low }, { "maxFare", high } } },
        { "fareEstimateTagline", "Estimated fare" },
    };
    if (multiplier > 1.0) {
        char factor[16];
        std::snprintf(factor, sizeof factor, "%.1fx", multiplier);
        estimate["fareEstimateTagline"] = std::string("Fares are **") + factor + "** higher";
        estimate["fareId"] = product.surgeFareId;
    }
    return estimate;
}

} // namespace tavo::sandbox
