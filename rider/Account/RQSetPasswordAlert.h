#pragma once

// The alert in which a rider known to the service only through the wallet chooses a password and
// so becomes a full account holder. One secure field, "cancel" and "accept" (enabled from five
// characters; the return key accepts whatever was typed); accepting stores the password on the
// rider's account (PUT "/clients/{uuid}", sent as typed) while the alert waits, locked. The
// service's refusal, a failure to reach it, or an answer the alert cannot read unlock it with the
// reason in the field's title; a stored password closes it. The completion hears YES once the
// password is stored, NO when the rider cancels; at most once. Main thread only.
//
//   rider::showSetPasswordAlertController([weak](bool stored) {
//       if (stored) finishWithResult(2);
//   });

#include "platform/foundation/Forward.h"

#include <functional>
#include <optional>
#include <string>

namespace rider {

void showSetPasswordAlertController(std::function<void(bool stored)> completion);

// What the answer to the set-password call says.
struct RQSetPasswordAnswer {
    enum class Kind {
        Stored,     // "apiResponse" without "error".
        Refused,    // "apiResponse" with an "error".
        Unreadable, // No "apiResponse" object (a dispatch "Error", say): nothing was said.
    };
    Kind kind { Kind::Unreadable };
    // For a refusal: the service's explanation (the password's for status 406, the error's
    // message for 401); none where the rider is told only that it failed.
    std::optional<std::string> explanation;

    bool operator==(const RQSetPasswordAnswer&) const = default;
};

// Reads an answer of any shape; never throws. No answer at all is unreadable.
RQSetPasswordAnswer RQReadSetPasswordAnswer(const platform::Json* answer);

} // namespace rider
