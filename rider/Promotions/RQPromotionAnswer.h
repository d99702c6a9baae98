#pragma once

// What the promotion screens read of the service's answers to applying or validating a code: a
// refusal with its text, or the accepted code's description, value and inviter; and the message of
// a failed request. Answers come from outside and are read defensively: a value of the wrong kind
// counts as absent. Pure; any thread.
//
//   const auto answer = RQPromotionAnswer::fromResponse(response.json.get());
//   if (answer.refused) flash(answer.errorText.value_or(localized("error")));

#include "platform/foundation/Json.h"

#include <optional>
#include <string>

namespace rider {

struct RQPromotionAnswer {
    // "apiResponse" > "data" > "error" is there (of any kind but null).
    bool refused { false };
    // That error when it is a non-empty string.
    std::optional<std::string> errorText;
    // The accepted code's texts, each only when a non-empty string.
    std::optional<std::string> description;
    std::optional<std::string> promotionValueString;
    std::optional<std::string> inviterFirstName;
    std::optional<std::string> inviterPictureURL;

    static RQPromotionAnswer fromResponse(const platform::Json* answer);

    // A failed request's reading: whether the answer carries an "apiResponse" dictionary at all,
    // and the non-empty "message" under its "error" (or, where the dispatch service refused the
    // command itself, its "description").
    struct Failure {
        bool hasApiResponse { false };
        std::optional<std::string> message;
    };
    static Failure failureFromResponse(const platform::Json* answer);
    // Whether an answer that came back still reports the tunnelled command as failed: its
    // "apiResponse" holds an "error" dictionary (the command's HTTP status and "message"), or the
    // dispatch service refused the command before it ran ("messageType" "Error", no "apiResponse"):
    // nothing was applied either way, so it must never read as a success.
    static bool isFailedCommand(const platform::Json* answer);
};

} // namespace rider
