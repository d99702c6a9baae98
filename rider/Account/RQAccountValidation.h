#pragma once

// Reading the service's answer to the validation of a new rider's details (GET
// "/clients/validate"), which the sign-up's first step and its completion screen send. Pure
// functions of the answer; any thread.
//
//   auto answer = RQAccountValidation::read(json);
//   switch (answer.kind) {
//   case RQAccountValidation::Kind::Clean: account->updateWithValidationData(answer.data); ...
//   case RQAccountValidation::Kind::FieldErrors: showBanner(RQAccountValidation::accountStepMessages(answer.data)); ...
//   }

#include "platform/foundation/Json.h"

#include <optional>
#include <string>
#include <vector>

namespace rider::RQAccountValidation {

enum class Kind {
    // No "apiResponse": nothing to act on.
    Nothing,
    // Accepted: "data" may carry a promotion.
    Clean,
    // Status 406 with "data": the fields the service refused, by name.
    FieldErrors,
    // Any other refusal: an "Error" answer, or an error of another status (or 406 without "data").
    Refused,
};

struct Answer {
    Kind kind { Kind::Nothing };
    // The "data" dictionary (empty when absent or not a dictionary).
    platform::Json data = platform::Json::object();
    // What to tell the rider of a refusal: the answer's "description" or the error's "message".
    std::optional<std::string> message;
};

Answer read(const platform::Json& answer);

// The banner's messages on the account step: "email" (else "username"), "mobile", "password",
// each when it is a non-empty text.
std::vector<std::string> accountStepMessages(const platform::Json& fields);
// The banner's messages on the completion screen: "email" and "mobile" in the dictionary's order.
std::vector<std::string> completionMessages(const platform::Json& fields);
// A non-empty "username" text: the e-mail address already has an account.
bool emailHasAccount(const platform::Json& fields);
// Whether `key` names a field the service refused (a non-empty text).
bool refuses(const platform::Json& fields, const char* key);

} // namespace rider::RQAccountValidation
