#pragma once

// The one create-profile request of the add-card screens (the pushed screen and the modal), for a
// card, a PayPal authorization or an Alipay account: the parameters each sends, and the request
// itself with the window's loading panel, the add-card error alert and the failure flash. The
// screens decide what each answer's error kind leads to.
//
//   auto parameters = RQAddPaymentMethodRequest::cardParameters(entry);   // none: nothing is sent
//   RQAddPaymentMethodRequest::send(*parameters, entry.scanned, localized("loading"),
//       [weak](const RQAddPaymentMethodRequest::Answer& answer) { ... answer.kind ... });
//
// Card data passes through here only as secret text and as encrypted fields; every plaintext copy
// is wiped once encrypted. Main thread only.

#include "platform/foundation/Json.h"
#include "platform/foundation/SecretText.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace rider {

class RQCreditCardInputView;

namespace RQAddPaymentMethodRequest {

// A complete card as the rider entered or scanned it.
struct CardEntry {
    platform::SecretText number; // digits only
    platform::SecretText code;
    platform::SecretText month; // two digits
    platform::SecretText year; // four digits
    std::string zip; // "" when the country asks for none
    std::string countryIso2;
    bool scanned { false };
};

// What the card form holds: its number without the group spaces.
CardEntry cardEntryFromForm(const RQCreditCardInputView&);

// Whether the number may leave the device: its digits pass the Luhn check.
bool cardNumberMayBeSent(const CardEntry&);

// The card's parameters, its four card fields encrypted one by one; none when the encryption is
// refused (the rider is then told that the card could not be added, and nothing is sent).
std::optional<platform::Json> cardParameters(const CardEntry&);
// The consent's authorization {"response": {"code"}}: "token_type" "paypal", its code and the
// application's correlation id.
platform::Json payPalParameters(const platform::Json& authorization);
// The Alipay form's parameters as JSON text under "token_type" "alipay".
platform::Json alipayParameters(const platform::Json& formParameters);

struct Answer {
    // The add-card error kind (0 none ... 5), after its alert was shown; none when the request
    // failed in transport (the failure was flashed).
    std::optional<std::uint32_t> kind;
    // The answer; null after a transport failure.
    platform::Json json;
};

// Shows the loading panel with `loadingText`, sends the create-profile request with the rider's
// token and location, and hands the answer on once the panel is gone.
void send(platform::Json parameters, bool cardScanGuaranteed, const std::string& loadingText,
    std::function<void(const Answer&)> answered);

} // namespace RQAddPaymentMethodRequest

} // namespace rider
