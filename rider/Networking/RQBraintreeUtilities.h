#pragma once

// The encryption of one card field for the card processor: the card number (without spaces), the
// security code, the expiry month and the expiry year each leave the device only as such a text,
// which only the holder of the processor's private key can read. The billing postal code, the
// country and the use case travel in plain text beside them.
//
//   RQBraintreeUtilities utilities;                       // a new one for each submission
//   auto number = utilities.encrypt(cardNumber.reveal());
//   if (!number) {
//       RQShowAddCardErrorAlert();                          // no key for this run: nothing is sent
//       return;
//   }
//   parameters["card_number"] = *number;
//
// An encrypted field reads "$bt4|ios_2_2_4$" + part 2 + "$" + part 3 + "$" + part 4, each part
// standard Base64 with padding:
//   2. the RSA encryption (PKCS #1 v1.5) of the Base64 text of 64 fresh random bytes: a 32-byte
//      AES key followed by a 32-byte HMAC key;
//   3. a fresh 16-byte initialisation vector followed by the AES-256-CBC encryption (PKCS #7
//      padding) of the field's bytes;
//   4. the HMAC-SHA-256 of part 3's bytes under the HMAC key.
// The keys never outlive the call: they are wiped before encrypt() returns.
//
// Which public key: a run that talks to a test server (an employee's chosen test server, or a
// service on this machine, as the program's own sandbox is, by the parsed host of the address the
// program was built or started for) encrypts with the sandbox key, whose private half only the
// sandbox holds. Any other run needs the processor's production key; this build has none, so
// such a run refuses to encrypt (and says so once in the log) rather than send card data under a
// key the processor cannot read. It never falls back to the sandbox key.
//
// Main thread (the key choice reads the developer settings); encrypt() itself keeps no state.

#include "platform/foundation/Result.h"

#include <memory>
#include <string>
#include <string_view>

struct evp_pkey_st;

namespace rider {

// Failures of the card-field encryption.
inline constexpr const char* kRQCardEncryptionErrorDomain = "RQCardEncryptionErrorDomain";
enum RQCardEncryptionErrorCode : long {
    kRQCardEncryptionErrorNoKey = 1, // This run has no key to encrypt with.
    kRQCardEncryptionErrorFailed = 2, // The cryptographic library failed.
};

class RQBraintreeUtilities final {
public:
    // The format marker that starts every encrypted field: "$bt4|ios_" and the version 2.2.4 with
    // "_" for ".".
    static constexpr std::string_view kEncryptedFieldMarker = "$bt4|ios_2_2_4";

    enum class Key {
        Production,
        Sandbox,
    };

    // Chooses the key for this run and reads it.
    RQBraintreeUtilities();
    ~RQBraintreeUtilities();
    RQBraintreeUtilities(RQBraintreeUtilities&&) noexcept;
    RQBraintreeUtilities& operator=(RQBraintreeUtilities&&) noexcept;
    // Encrypts under the given key (Base64 DER text, PKCS #1 or SubjectPublicKeyInfo) whatever the
    // run: for tests that check what another key gives.
    static RQBraintreeUtilities makeForTesting(std::string_view publicKeyBase64);

    // The key this run uses: the sandbox key when a test server is chosen or the build's endpoint
    // is not production, else the production key. Main thread.
    static Key keyForThisRun();
    // The Base64 text of the DER-encoded RSA public key (one line). The production key is empty
    // in this build: it comes with a processor account, which this build has none of.
    static std::string_view publicKey(Key);

    Key key() const { return m_keyKind; }
    // Whether encrypt() can succeed: the chosen key is present and readable.
    bool canEncrypt() const { return m_key != nullptr; }

    // The encrypted field for `text` (its UTF-8 bytes), with fresh keys and a fresh vector on
    // every call. Fails with kRQCardEncryptionErrorNoKey when the run has no key, and with
    // kRQCardEncryptionErrorFailed when the cryptographic library fails.
    platform::Result<std::string> encrypt(std::string_view text) const;

private:
    RQBraintreeUtilities(Key, std::string_view publicKeyBase64);

    struct KeyDeleter {
        void operator()(evp_pkey_st*) const;
    };

    Key m_keyKind;
    std::unique_ptr<evp_pkey_st, KeyDeleter> m_key;
};

} // namespace rider
