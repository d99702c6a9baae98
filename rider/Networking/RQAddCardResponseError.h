#pragma once

// The answers to the requests that add or change a card (the add-card screens, the card screen,
// the sign-up payment steps, the wallet): what went wrong, told to the rider in one alert, and
// whether a payment answer succeeded.
//
//   switch (RQHandleAddCardResponseError(*response.json)) {   // the alert is shown already
//   case RQAddCardErrorKind::None: ...                        // added
//   case RQAddCardErrorKind::ServerCode90001: ...             // close the add-card screen
//   ...
//   }
//   if (RQIsPaymentResponseSuccessful(answer)) flashSuccess();
//
// The alert goes through the kit's alert hook (RQAlertControllerHooks), style 0. Main thread.

#include "platform/foundation/Forward.h"

#include <cstdint>

namespace rider {

enum class RQAddCardErrorKind : std::uint32_t {
    None = 0,
    General = 1,
    BillingPostalCode = 2, // The billing postal code was refused.
    RateLimited = 3, // Status 420.
    ServerCode90001 = 4,
    ServerCode90002 = 5,
};

// The kind of a server's error code: 90001 and 90002 have kinds of their own, any other is general.
RQAddCardErrorKind RQAddCardErrorKindForCode(std::int64_t code);

// Looks at an add-card answer, shows the alert for an error (exactly one; none on success) and
// returns its kind:
// - "messageType" "Error": "add_card_error_title" with the answer's "description" (or
//   "add_card_error_message" when it is empty or missing); general.
// - no "apiResponse" > "error": none, without an alert.
// - status 406: the "data"'s "title", and its "subhead", else its "top_of_form", replace the
//   texts "add_card_error_title" and "add_card_error_message"; a "billing_zip" entry gives the
//   postal-code texts ("zip_error_title", "zip_error_message") and kind 2; an "errorCode" then
//   gives the kind of that code, the texts staying.
// - status 420: "rate_limit_error_message"; rate limited.
// - any other status, or none: the general texts; general.
RQAddCardErrorKind RQHandleAddCardResponseError(const platform::Json& answer);

// False when "messageType" is "Error" or "apiResponse" holds an "error"; true otherwise, also
// without "apiResponse".
bool RQIsPaymentResponseSuccessful(const platform::Json& answer);

// The general add-card alert ("add_card_error_title", "add_card_error_message"), for a card that
// could not be sent at all (no key to encrypt it with).
void RQShowAddCardErrorAlert();

} // namespace rider
