#pragma once

// The sandbox's stand-in for the payment provider's future-payment consent page: our own HTML,
// laid out for a phone 375 points wide, with an "Agree" link that hands the client a fresh
// authorization code ("native://paypal_consent?code=sandbox-paypal-...") and a "Cancel" link
// ("native://paypal_consent_cancel"). The sandbox's payment service accepts codes with that prefix
// when a rider links PayPal. Served at kPayPalConsentPath.
//
//   res.set_content(payPalConsentPageHtml(newSandboxPayPalCode()), "text/html; charset=utf-8");
//
// Pure and thread-safe.

#include <string>

namespace tavo::sandbox {

inline constexpr const char* kPayPalConsentPath = "/paypal/consent";
inline constexpr const char* kSandboxPayPalCodePrefix = "sandbox-paypal-";

// "sandbox-paypal-" and 24 random hexadecimal digits: a new code for every page.
std::string newSandboxPayPalCode();
// The page whose "Agree" link carries `code`.
std::string payPalConsentPageHtml(const std::string& code);

} // namespace tavo::sandbox
