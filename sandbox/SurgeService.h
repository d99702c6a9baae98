#pragma once

// The surge of a product as the sandbox's pings carry it: the multiplier and the fare id the
// rider accepts it with, the rates raised by the multiplier, how long the rate holds (when it
// expires at all), the screen type, the offer to hear of a drop and, for a product offered on the
// service's page, that page with "native://" links.
//
//   view["surge"] = surgeOfProduct(product);     // only while product.surgeMultiplier > 1

#include "platform/foundation/Json.h"
#include "sandbox/SandboxModel.h"

#include <string>

namespace tavo::sandbox {

// How long the rider may wait to hear of a drop, in seconds.
inline constexpr int kSurgeDropNotificationSeconds = 600;

platform::Json surgeOfProduct(const Product&);

// A money text ("$0.90") multiplied ("$1.62"): the text before the first digit is kept, the amount
// gets two decimals. A text without digits stays as it is.
std::string surgedAmount(const std::string& amount, double multiplier);

} // namespace tavo::sandbox
