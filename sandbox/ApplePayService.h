#pragma once

// The sandbox's side of wallet payments: a ride requested with the wallet ("extraPaymentData" >
// "paymentType" "apple_pay") must carry the payment bundle of the desktop payment sheet, whose
// token the sandbox checks as a processor would (its version, its fields and its signature over
// them). Any thread; no state.

#include "platform/foundation/Json.h"

#include <optional>
#include <string>

namespace tavo::sandbox {

class ApplePayService {
public:
    // Why the ride request `message` cannot be paid, as the refusal's description; none when it
    // does not pay with the wallet or its payment bundle holds a good token.
    static std::optional<std::string> refusalOfRideRequest(const platform::Json& message);
    // Whether `paymentData` (the token's data, JSON text) is a token of the sandbox's test card.
    static bool acceptsTokenData(const std::string& paymentData);
};

} // namespace tavo::sandbox
