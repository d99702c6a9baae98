/*
 * Turns a product's surge settings into the JSON object sent to the client. Each rate text is
 * multiplied separately, and the expiry and the web page are added only when the product has them.
 * The page is built from the same multiplier, fare id and expiry as the JSON, so the two agree.
 */
#include "sandbox/SurgeService.h"

#include "sandbox/SurgePages.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace tavo::sandbox {

using platform::Json;

namespace {

// The classic locale keeps the decimal separator a point, and default stream formatting drops
// trailing zeros: 1.8 gives "1.8" and 2.0 gives "2".
std::string surgeMultiplierText(double multiplier)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << multiplier;
    return text.str();
}

} // namespace

std::string surgedAmount(const std::string& amount, double multiplier)
{
    // For "$0.90" the first digit is at index 1, so "$" is kept as the prefix and 0.90 is parsed;
    // times 1.8 that gives "$1.62".
    const auto digit = amount.find_first_of("0123456789");
    if (digit == std::string::npos)
        return amount;
    double value = 0;
    try {
        value = std::stod(amount.substr(digit));
    } catch (const std::exception&) {
        // Parsing starts at a digit, so what can still throw is a number outside the range of a
        // double; the text is then returned unchanged.
        return amount;
    }
    char formatted[32];
    std::snprintf(formatted, sizeof formatted, "%.2f", std::round(value * multiplier * 100) / 100);
    return amount.substr(0, digit) + formatted;
}

Json surgeOfProduct(const Product& product)
{
    const double multiplier = product.surgeMultiplier;
    const auto& details = product.surge;
    Json surge { { "multiplier", multiplier }, { "fareId", product.surgeFareId },
        { "minimum", surgedAmount(product.minimum, multiplier) }, { "perMinute", surgedAmount(product.perMinute, multiplier) },
        { "perDistanceUnit", surgedAmount(product.perDistanceUnit, multiplier) },
        { "base", surgedAmount(product.base, multiplier) }, { "distanceUnit", "mile" }, { "showRates", true },
        { "screenType", details.screenType },
        { "dropNotification", { { "enabled", details.dropNotification }, { "defaultExpirationTime", kSurgeDropNotificationSeconds } } } };
    // Without an expiry the key is left out rather than set to null.
    if (details.expirationSeconds)
        surge["expirationTime"] = *details.expirationSeconds;
    if (details.webPage) {
        SurgePageValues page { .multiplier = surgeMultiplierText(multiplier), .fareId = std::to_string(product.surgeFareId),
            .expiresInSeconds = details.expirationSeconds, .sobrietyTest = details.screenType == "sobriety" };
        surge["webView"] = { { "id", "surge-" + std::to_string(product.surgeFareId) }, { "html", surgePageHtml(page) } };
    }
    return surge;
}

} // namespace tavo::sandbox
