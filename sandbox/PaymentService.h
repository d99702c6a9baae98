#pragma once

// The sandbox's payment profiles: the REST commands that create, change and delete a rider's
// profiles (tunnelled as "ApiCommand"), and the credits and free rides the ping's client part
// carries. Pure functions of the rider they are given; the dispatch service that owns the riders
// guards them with its mutex.
//
//   auto answer = createPaymentProfile(rider, parameters, nowMs, world.profilesAdded);
//   apiResponse = { { "data", answer.data } };            // the new profile, or the refusal's texts
//   if (answer.errorStatus) apiResponse["error"] = { { "statusCode", *answer.errorStatus } };
//
// Creating a card decrypts the four encrypted fields with the sandbox's private key
// (CardFieldCipher.h) and checks them as a card processor would. A refusal is status 406 with
// "data" as the client's add-card answer check reads it: "title" and "subhead"; "billing_zip" for
// a refused postal code; "errorCode" 90001 when a field cannot be read (the client's encryption
// is broken, so the form cannot mend it) and 90002 for a card already on the account. Only the
// last four digits, the brand and the expiry are kept: never the number or the security code.

#include "sandbox/SandboxModel.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tavo::sandbox {

// The "apiResponse" of a payment command: its "data", and the status of a refusal.
struct PaymentAnswer {
    platform::Json data = platform::Json::object();
    std::optional<int> errorStatus;
};

// The codes of refusals that the client handles on their own.
inline constexpr int kPaymentErrorUnreadableCard = 90001;
inline constexpr int kPaymentErrorDuplicateCard = 90002;

// POST "/payment_profiles": a card ("card_number", "card_code", "card_expiration_month",
// "card_expiration_year" encrypted; "billing_zip", "billing_country_iso2", "use_case",
// "cardscan" plain), a PayPal account ("token_type" "paypal", "token_data" a consent code that
// starts with "sandbox-paypal-") or an Alipay account ("token_type" "alipay", "token_data" JSON
// text with "alipay_id" and "alipay_mobile"). Expiries are judged at `nowMs` (milliseconds since
// 1970, the client's clock) where the month ends last (UTC-12): the device judges in its own zone. `profilesAdded` numbers the new profile.
PaymentAnswer createPaymentProfile(Rider&, const platform::Json& parameters, std::int64_t nowMs, int& profilesAdded);
// PUT "/payment_profiles/{id}": the encrypted "card_code", "card_expiration_month" and
// "card_expiration_year", checked as on creation, and "billing_zip", "billing_country_iso2",
// "use_case" ("personal" or "business").
PaymentAnswer updatePaymentProfile(Rider&, const std::string& uuid, const platform::Json& parameters, std::int64_t nowMs);
// DELETE "/payment_profiles/{id}": refused for the rider's only profile and for the one that pays
// for the ride under way; the selection moves to the first profile left when it named this one.
PaymentAnswer deletePaymentProfile(Rider&, const std::string& uuid);

// The ping client's "creditBalances" (one balance while the rider has credit) and "tripBalances"
// (one allowance while free rides are left).
platform::Json creditBalancesJson(const Rider&);
platform::Json tripBalancesJson(const Rider&);

// Whether `number` (digits only) passes the Luhn check.
bool paymentNumberPassesLuhn(const std::string& number);

} // namespace tavo::sandbox
