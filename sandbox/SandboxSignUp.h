#pragma once

// The accounts service's side of sign-up: the validation of a new rider's details (GET
// "/clients/validate", tunnelled as "ApiCommand") and the judgement of "SignUpClient". Pure
// functions of the message and of what the dispatch service tells them; it applies the outcome to
// its riders under its mutex.
//
// Validation refuses with status 406 and "data" naming each field: "username" for an e-mail
// address that already has an account, "email" for one without "@", "mobile" for a number of
// fewer than 6 digits, "password" for one shorter than 5 characters. A clean answer for an e-mail
// address that begins with "invited" carries a promotion ("promotion_code" "FRIEND10",
// "promotion_value_string", "inviter" with "first_name" and "picture_url").
//
// "SignUpClient" is refused with "Error" and a "description" for a missing or taken e-mail
// address; with "apiResponse" status 420 for an e-mail address containing "+ratelimit"; and with
// status 406 and the card processor's "data" ("title", "subhead", "billing_zip", "errorCode") for
// a card that does not pass: the card fields are decrypted with the sandbox's key and checked as
// POST "/payment_profiles" checks them (90001 for a field that cannot be read), and the number
// 4000000000000002 is refused with 90002 (no new account with that card). A PayPal code must start
// with "sandbox-paypal-"; Alipay and Paytm need their two members. A message without any payment
// keeps the sandbox's default card.

#include "platform/foundation/Json.h"
#include "sandbox/SandboxModel.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tavo::sandbox {

inline constexpr const char* kSandboxDeclinedSignUpCard = "4000000000000002";

// The "apiResponse" of the validation: its "data" and, for a refusal, the status.
struct AccountValidation {
    platform::Json data = platform::Json::object();
    std::optional<int> errorStatus;
};
AccountValidation validateSignUpDetails(const platform::Json& parameters,
    const std::function<bool(const std::string& email)>& emailTaken, const std::string& baseUrl);

// What became of a sign-up.
struct SignUpJudgement {
    // A refusal: an "Error" answer with this description, or an "apiResponse" refusal.
    std::optional<std::string> errorDescription;
    std::optional<platform::Json> apiResponse;
    // Accepted: `rider` holds the new rider's details and payment profiles (its token and uuid are
    // the caller's to give), and the password to keep, when one was sent.
    std::optional<Rider> rider;
    std::optional<std::string> password;
};
// `prototype` is a new rider with the sandbox's default profile; `nowMs` judges card expiries.
SignUpJudgement judgeSignUp(const platform::Json& message, const std::function<bool(const std::string& email)>& emailTaken,
    Rider prototype, std::int64_t nowMs, int& profilesAdded);

// Whether the "picture_file" of POST "/user_pictures" is a picture: Base64 of a PNG.
bool isUploadedPicture(const std::string& base64);

} // namespace tavo::sandbox
