/*
 * Checks how card fields are encrypted for the card processor: the text format, the fresh keys of
 * each field, and which public key a run uses. An encrypted field is taken apart by
 * splitEncryptedField and opened by openFieldWithSandboxKey with plain OpenSSL calls, so the
 * format is confirmed apart from the sandbox's own decryptCardField. The key follows from the
 * endpoint in RQBaseURL and the test server in RQDeveloper, so the tests set those up before they
 * make an RQBraintreeUtilities. Where the run counts as production there is no key, and encryption
 * must fail instead of using the sandbox's.
 */
#include "rider/Networking/RQBraintreeUtilities.h"

#include "platform/foundation/Digest.h"
#include "platform/foundation/SharedInstances.h"
#include "rider/Developer/RQDeveloper.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQLogs.h"
#include "sandbox/CardFieldCipher.h"
#include "support/ForeignCardKey.h"
#include "support/PlatformTest.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using rider::RQBraintreeUtilities;

// The four parts of an encrypted field, each Base64-decoded; nullopt when the text is not
// marker + three "$"-separated parts of strict Base64.
struct EncryptedFieldParts {
    // RSA ciphertext. Its plaintext is the Base64 text of the 64 key bytes, not the bytes
    // themselves.
    std::string wrappedKeys;
    std::string sealed; // Vector and ciphertext.
    // HMAC-SHA-256 over the whole of sealed, the vector included.
    std::string mac;
};

std::optional<EncryptedFieldParts> splitEncryptedField(const std::string& field)
{
    // The marker holds "$" signs of its own, so it is matched as a whole and the splitting starts
    // behind it.
    const std::string marker = "$bt4|ios_2_2_4$";
    if (!field.starts_with(marker))
        return std::nullopt;
    std::vector<std::string> texts;
    std::size_t start = marker.size();
    // Each pass takes the text up to the next "$", or the rest when there is none. "a$b$c" gives
    // three texts, and "a$b$" gives three as well, the last one empty. The last text is stored
    // before the loop ends, so the list has at least one entry.
    while (true) {
        auto end = field.find('$', start);
        texts.push_back(field.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // Too few separators and too many are both refused; nothing is joined back together.
    if (texts.size() != 3)
        return std::nullopt;
    EncryptedFieldParts parts;
    // The order of these targets is the order of the parts in the text, so the index of a text
    // picks the member it fills.
    std::string* outs[] = { &parts.wrappedKeys, &parts.sealed, &parts.mac };
    for (std::size_t i = 0; i < 3; ++i) {
        auto decoded = platform::base64Decode(texts[i]);
        // Standard alphabet with padding, no line breaks: encoding back gives the same text.
        if (!decoded || platform::base64Encode(*decoded) != texts[i])
            return std::nullopt;
        *outs[i] = *decoded;
    }
    return parts;
}

// What the holder of the sandbox's private key reads from a field, step by step, on its own
// (without the sandbox's decryption): the 64 key bytes, whether the HMAC matches, the text.
struct OpenedEncryptedField {
    // The first 32 bytes are the AES key, the last 32 the HMAC key.
    std::string keys;
    // A wrong HMAC is recorded here and doesn't stop the opening, so a test can tell a bad code
    // from a field that can't be decrypted.
    bool macMatches { false };
    std::string text;
};

// Undoes the encryption in the reverse order: RSA gives the Base64 text of the keys, the second
// key checks the HMAC, the first one decrypts. It returns nullopt when the PEM can't be read, RSA
// fails, the keys aren't 64 bytes, or the AES padding is wrong. The sealed part must be long
// enough to hold the 16-byte vector.
std::optional<OpenedEncryptedField> openFieldWithSandboxKey(const EncryptedFieldParts& parts)
{
    auto pem = tavo::sandbox::sandboxCardPrivateKeyPem();
    // The BIO reads from the PEM string's own memory without copying it, so the string has to live
    // until the key is read.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    if (!key)
        return std::nullopt;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(EVP_PKEY_CTX_new(key.get(), nullptr), EVP_PKEY_CTX_free);
    std::string keysText(512, '\0');
    // Goes in as the room in the buffer and comes back as the length of the plaintext. An RSA-2048
    // key yields less than 256 bytes, so 512 are enough.
    std::size_t size = keysText.size();
    const auto* in = reinterpret_cast<const unsigned char*>(parts.wrappedKeys.data());
    // The order matters: the padding can be set only on a context already initialised for
    // decryption, and the chain stops at the first step that fails.
    if (EVP_PKEY_decrypt_init(context.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1
        || EVP_PKEY_decrypt(context.get(), reinterpret_cast<unsigned char*>(keysText.data()), &size, in,
               parts.wrappedKeys.size())
            != 1)
        return std::nullopt;
    // The unused end of the buffer is cut off before the Base64 decoding. 64 key bytes make 88
    // characters, so 424 zero bytes would otherwise follow the text.
    keysText.resize(size);
    auto keys = platform::base64Decode(keysText);
    if (!keys || keys->size() != 64)
        return std::nullopt;

    OpenedEncryptedField opened;
    opened.keys = *keys;
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(keys->data());
    std::array<unsigned char, 32> mac {};
    unsigned int macSize = 0;
    // The key is the second half of the key bytes, and the input is the vector together with the
    // ciphertext, so a changed vector breaks the code too.
    HMAC(EVP_sha256(), keyBytes + 32, 32, reinterpret_cast<const unsigned char*>(parts.sealed.data()),
        parts.sealed.size(), mac.data(), &macSize);
    opened.macMatches = std::string(reinterpret_cast<const char*>(mac.data()), macSize) == parts.mac;

    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> cipher(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // As long as the vector and ciphertext together, which is 16 bytes more than the ciphertext:
    // the extra block that EVP_DecryptUpdate may ask for.
    std::string text(parts.sealed.size(), '\0');
    int written = 0;
    int last = 0;
    const auto* sealed = reinterpret_cast<const unsigned char*>(parts.sealed.data());
    auto* out = reinterpret_cast<unsigned char*>(text.data());
    // The vector is the first 16 bytes of the sealed part and the ciphertext begins right behind
    // it. The final call writes after what the update wrote, and fails when the padding isn't
    // valid PKCS #7.
    if (EVP_DecryptInit_ex(cipher.get(), EVP_aes_256_cbc(), nullptr, keyBytes, sealed) != 1
        || EVP_DecryptUpdate(cipher.get(), out, &written, sealed + 16, static_cast<int>(parts.sealed.size() - 16)) != 1
        || EVP_DecryptFinal_ex(cipher.get(), out + written, &last) != 1)
        return std::nullopt;
    // Drops the padding. For "1234" the ciphertext is one block: the update holds it back and
    // writes 0 bytes, the final call writes 4, and the text is cut to 4.
    text.resize(static_cast<std::size_t>(written + last));
    opened.text = text;
    return opened;
}

class RQBraintreeUtilitiesTest : public PlatformTest {
protected:
    // A run against the program's own sandbox: the build's endpoint is not production.
    static void runAgainstTheSandbox() { rider::RQBaseURL::setBuildBaseURL("http://127.0.0.1:8480"); }
};

TEST_F(RQBraintreeUtilitiesTest, TheFourCardFieldsEncryptInTheProcessorsFormatAndDecryptBackWithTheSandboxKey)
{
    runAgainstTheSandbox();
    RQBraintreeUtilities utilities;
    // Checked first, because every step below depends on the loopback endpoint having selected the
    // sandbox's key.
    ASSERT_EQ(utilities.key(), RQBraintreeUtilities::Key::Sandbox);
    ASSERT_TRUE(utilities.canEncrypt());
    // The card number without spaces, the security code, the expiry month and year; and an empty
    // field, which is one block of padding.
    for (const std::string field : { "4111111111111111", "1234", "09", "2031", "" }) {
        SCOPED_TRACE(field);
        auto encrypted = utilities.encrypt(field);
        ASSERT_TRUE(encrypted) << encrypted.error();
        EXPECT_EQ(encrypted->find('\n'), std::string::npos);
        auto parts = splitEncryptedField(*encrypted);
        ASSERT_TRUE(parts) << *encrypted;
        EXPECT_EQ(parts->wrappedKeys.size(), 256u); // RSA-2048.
        // Padding is added even to a full block. "1234" gives 16 + (0 + 1) * 16 = 32 bytes, and
        // the 16-digit number gives 16 + (1 + 1) * 16 = 48.
        EXPECT_EQ(parts->sealed.size(), 16 + (field.size() / 16 + 1) * 16); // Vector, PKCS #7 blocks.
        EXPECT_EQ(parts->mac.size(), 32u);

        auto opened = openFieldWithSandboxKey(*parts);
        ASSERT_TRUE(opened);
        EXPECT_TRUE(opened->macMatches);
        EXPECT_EQ(opened->text, field);

        // The sandbox's own decryption must agree with the step-by-step one above, so neither
        // reading can drift from the format alone.
        auto decrypted = tavo::sandbox::decryptCardField(*encrypted);
        ASSERT_TRUE(decrypted) << decrypted.error();
        EXPECT_EQ(*decrypted, field);
    }
    // No card field is kilobytes long.
    auto tooLong = utilities.encrypt(std::string(5000, '4'));
    // The oversized text is refused with the code for a failed encryption, which callers can tell
    // from the code for an absent key.
    ASSERT_FALSE(tooLong);
    EXPECT_TRUE(tooLong.error().is(rider::kRQCardEncryptionErrorDomain, rider::kRQCardEncryptionErrorFailed));
}

TEST_F(RQBraintreeUtilitiesTest, EveryFieldHasFreshKeysAndAFreshVector)
{
    runAgainstTheSandbox();
    RQBraintreeUtilities utilities;
    // The same object encrypts the same text twice, so any difference between the results comes
    // from the random parts of each field.
    auto first = utilities.encrypt("4111111111111111");
    auto second = utilities.encrypt("4111111111111111");
    ASSERT_TRUE(first && second);
    auto a = splitEncryptedField(*first);
    auto b = splitEncryptedField(*second);
    ASSERT_TRUE(a && b);
    auto openedA = openFieldWithSandboxKey(*a);
    auto openedB = openFieldWithSandboxKey(*b);
    ASSERT_TRUE(openedA && openedB);
    EXPECT_NE(openedA->keys.substr(0, 32), openedB->keys.substr(0, 32)); // AES keys.
    EXPECT_NE(openedA->keys.substr(32), openedB->keys.substr(32)); // HMAC keys.
    EXPECT_NE(a->sealed.substr(0, 16), b->sealed.substr(0, 16)); // Vectors.
    EXPECT_NE(a->sealed, b->sealed);
    EXPECT_NE(a->mac, b->mac);
}

// The sandbox key is chosen when an admin's test server is in force or when the build's endpoint
// is a loopback host, by address or by name. Everything else counts as production, also a staging
// host, a name that merely begins like a loopback address, and text that is no URL.
TEST_F(RQBraintreeUtilitiesTest, TheSandboxKeyServesRunsAgainstATestServerAndProductionHasNoKeyToFallBackFrom)
{
    struct Case {
        const char* name;
        std::optional<std::string> buildBaseURL;
        std::optional<std::string> developerTestServer;
        bool admin;
        RQBraintreeUtilities::Key key;
    };
    const Case cases[] = {
        { "production endpoint, no test server", std::nullopt, std::nullopt, true, RQBraintreeUtilities::Key::Production },
        { "an employee's test server", std::nullopt, "http://10.0.0.5:8080", true, RQBraintreeUtilities::Key::Sandbox },
        // The developer settings hold only for an admin: anyone else runs against production.
        { "a test server stored, rider no admin", std::nullopt, "http://10.0.0.5:8080", false,
            RQBraintreeUtilities::Key::Production },
        { "the program's own sandbox", "http://127.0.0.1:8480", std::nullopt, false, RQBraintreeUtilities::Key::Sandbox },
        { "a sandbox on another loopback address", "http://127.0.0.2:8480/", std::nullopt, false,
            RQBraintreeUtilities::Key::Sandbox },
        { "a sandbox by name", "http://LOCALHOST:8480", std::nullopt, false, RQBraintreeUtilities::Key::Sandbox },
        { "a sandbox on IPv6 loopback", "http://[::1]:8480", std::nullopt, false, RQBraintreeUtilities::Key::Sandbox },
        // Production written otherwise is still production.
        { "production with a trailing slash", "https://dispatch.tavo.com:443/", std::nullopt, false,
            RQBraintreeUtilities::Key::Production },
        { "production in capitals", "HTTPS://DISPATCH.TAVO.COM", std::nullopt, false, RQBraintreeUtilities::Key::Production },
        { "a staging service", "https://staging-dispatch.tavo.com", std::nullopt, false,
            RQBraintreeUtilities::Key::Production },
        { "a host named like loopback", "http://127.0.0.1.example.com:8480", std::nullopt, false,
            RQBraintreeUtilities::Key::Production },
        { "no URL at all", "127.0.0.1", std::nullopt, false, RQBraintreeUtilities::Key::Production },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from fresh shared instances, so no setting of the row before decides
        // this one. The utilities are made last, once the endpoint and the test server are in
        // place.
        platform::SharedInstances::resetAll();
        platform::Clock::useManualForTesting();
        // The flag is copied into the hook, which may be called after this pass of the loop is
        // over.
        rider::RQDeveloper::hooks().signedInRiderIsAdmin = [admin = c.admin] { return admin; };
        rider::RQDeveloper::hooks().exitApplication = [](int) {};
        if (c.buildBaseURL)
            rider::RQBaseURL::setBuildBaseURL(*c.buildBaseURL);
        if (c.developerTestServer)
            rider::RQDeveloper::sharedInstance()->setTestServer(*c.developerTestServer);

        RQBraintreeUtilities utilities;
        EXPECT_EQ(utilities.key(), c.key);
        auto encrypted = utilities.encrypt("4111111111111111");
        if (c.key == RQBraintreeUtilities::Key::Sandbox) {
            ASSERT_TRUE(encrypted);
            // valueOr turns a failed decryption into an ordinary mismatch, so the remaining rows
            // still run.
            EXPECT_EQ(tavo::sandbox::decryptCardField(*encrypted).valueOr(""), "4111111111111111");
        } else {
            // This build has no production key, and it never falls back to the sandbox key.
            EXPECT_TRUE(RQBraintreeUtilities::publicKey(RQBraintreeUtilities::Key::Production).empty());
            EXPECT_FALSE(utilities.canEncrypt());
            ASSERT_FALSE(encrypted);
            EXPECT_TRUE(encrypted.error().is(rider::kRQCardEncryptionErrorDomain, rider::kRQCardEncryptionErrorNoKey));
        }
    }
}

TEST_F(RQBraintreeUtilitiesTest, AMissingProductionKeyIsLoggedOncePerRun)
{
    // Each pass makes a new object, so the limit of one log line holds for the run and not for the
    // object. The fixture's default endpoint is production, where encryption fails for want of a
    // key.
    for (int submission = 0; submission < 3; ++submission)
        EXPECT_FALSE(RQBraintreeUtilities().encrypt("123"));
    const std::string logs = rider::RQLogs::logs();
    const std::string line = "card-field encryption: this build has no card processor key";
    auto first = logs.find(line);
    ASSERT_NE(first, std::string::npos);
    // Searching on from just behind the first match finds no second one.
    EXPECT_EQ(logs.find(line, first + 1), std::string::npos);
}

TEST_F(RQBraintreeUtilitiesTest, AFieldUnderAnotherKeyDoesNotOpenWithTheSandboxKey)
{
    auto utilities = RQBraintreeUtilities::makeForTesting(publicKeyTheSandboxDoesNotHold());
    ASSERT_TRUE(utilities.canEncrypt());
    auto encrypted = utilities.encrypt("4111111111111111");
    ASSERT_TRUE(encrypted);
    // The field is well formed, so the refusal below comes from the key and not from the text.
    ASSERT_TRUE(splitEncryptedField(*encrypted));
    auto decrypted = tavo::sandbox::decryptCardField(*encrypted);
    ASSERT_FALSE(decrypted);
    EXPECT_TRUE(decrypted.error().is(tavo::sandbox::kCardFieldErrorDomain, tavo::sandbox::kCardFieldWrongKey));
}

// A key text that yields no usable key behaves like an absent one: canEncrypt already says no, and
// encrypt fails with the same code, so callers have one case to handle.
TEST_F(RQBraintreeUtilitiesTest, AnUnreadableKeyRefusesToEncrypt)
{
    for (const char* key : { "bm90IGEga2V5", "%%%" }) {
        SCOPED_TRACE(key);
        auto utilities = RQBraintreeUtilities::makeForTesting(key);
        EXPECT_FALSE(utilities.canEncrypt());
        auto encrypted = utilities.encrypt("123");
        ASSERT_FALSE(encrypted);
        EXPECT_TRUE(encrypted.error().is(rider::kRQCardEncryptionErrorDomain, rider::kRQCardEncryptionErrorNoKey));
    }
}

} // namespace
} // namespace tavo::test
