#pragma once

// The card fields of a card change, encrypted one by one for the card processor before they leave
// the device, and the expiry rule the card screens type against. Main thread only.

#include "platform/foundation/Json.h"
#include "platform/foundation/SecretText.h"

#include <optional>

namespace rider {

// {"card_code", "card_expiration_month", "card_expiration_year"}, each encrypted on its own; none
// when the encryption cannot be set up (then nothing may be sent).
std::optional<platform::Json> RQCreditCardEncryptedValues(const platform::SecretText& securityCode,
    const platform::SecretText& month, const platform::SecretText& year);

// Whether a card expiring in `month` (1-12) of `year` (four digits) may still be used: that month
// is the current one or later.
bool RQCreditCardExpiryIsValid(int month, int year);

} // namespace rider
