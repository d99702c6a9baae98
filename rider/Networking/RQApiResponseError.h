#pragma once

// What went wrong with a REST command tunnelled as "ApiCommand", read from its answer's
// "apiResponse", and the alert that tells the rider. The screens that edit cards and verify the
// mobile number call it after such a command:
//
//   switch (RQHandleApiResponseError(*response.json, true)) {
//   case RQApiResponseErrorKind::None: ...              // carried out
//   case RQApiResponseErrorKind::BadRequest: ...        // 400: the screen shows its own message
//   ...
//   }
//
// The alert is the UI kit's alert controller, which the kit hands over through
// RQAlertControllerHooks; without it nothing is shown. Main thread only.

#include "platform/foundation/Forward.h"
#include "platform/foundation/Seam.h"

#include <cstdint>
#include <functional>
#include <string>

namespace rider {

enum class RQApiResponseErrorKind : std::int32_t {
    None = 0, // No "apiResponse", or no "error" in it.
    General = 1, // Status 555, any status not named here, or none.
    BadRequest = 2, // 400
    NotAcceptable = 3, // 406
    Status418 = 4, // 418
    RateLimited = 5, // 420
};

// Where the UI kit's alert controller shows an alert (title, message, style); set by the kit at
// start-up. Kept with the shared instances, so every test starts without one.
struct RQAlertControllerHooks : platform::SeamHolder<RQAlertControllerHooks> {
    platform::Seam<void(const std::string& title, const std::string& message, std::int32_t style)> showAlert { "RQAlertControllerHooks.showAlert" };

};

// The kind of error an "ApiCommand" answer carries ("apiResponse" > "error" > "statusCode"). For
// the general, 406 and rate-limit kinds, when `showAlert` is set, an alert of style 0 is shown:
// titled "error" (or the answer's "data" > "title"), saying "service_error_message" (or the
// answer's "subhead", else its "top_of_form"), except that a rate limit always says
// "rate_limit_error_message". 400 and 418 are left to the caller's screen.
RQApiResponseErrorKind RQHandleApiResponseError(const platform::Json& answer, bool showAlert);

} // namespace rider
