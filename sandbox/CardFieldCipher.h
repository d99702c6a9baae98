#pragma once

// The sandbox's side of the card-field encryption: it holds the private half of the project's own
// sandbox key pair (the client ships the public half as its "sandbox key") and reads back what
// the client encrypted. A card processor does the same with its own key; this pair is ours and
// guards nothing real.
//
//   auto number = decryptCardField(parameters["card_number"]);
//   if (!number) return refuse(number.error());   // malformed, wrong key or tampered
//
// An encrypted field reads "$bt4|ios_2_2_4$<RSA-wrapped keys>$<vector and AES-256-CBC text>$<HMAC>"
// (rider/Networking/RQBraintreeUtilities.h). Any text may come in: whatever it holds, the answer is
// the plain field or a refusal, never a crash. Thread-safe.

#include "platform/foundation/Result.h"

#include <string>
#include <string_view>

namespace tavo::sandbox {

inline constexpr const char* kCardFieldErrorDomain = "SandboxCardFieldErrorDomain";
enum CardFieldErrorCode : long {
    kCardFieldMalformed = 1, // Not the format: marker, parts, Base64 or lengths.
    kCardFieldWrongKey = 2, // The wrapped keys do not open with the sandbox's private key.
    kCardFieldTampered = 3, // The HMAC does not match, or the padding is broken.
};

// The plain text of an encrypted card field.
platform::Result<std::string> decryptCardField(std::string_view field);

// The private half, PEM (PKCS #8), for tests that decrypt on their own.
std::string_view sandboxCardPrivateKeyPem();

} // namespace tavo::sandbox
