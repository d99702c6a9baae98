#include "sandbox/CardFieldCipher.h"

#include "platform/foundation/Digest.h"
#include "platform/foundation/SecretText.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>

#include <array>
#include <memory>
#include <vector>

namespace tavo::sandbox {

namespace {

// The private half of the project's own sandbox key pair (RSA-2048), made for this sandbox with
//   openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048
// It is no card processor's key and protects no real card: the sandbox only checks that the
// client encrypts the way a processor expects. The public half is the client's sandbox key.
constexpr std::string_view kSandboxCardPrivateKeyPem =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIIEvQIBADANBgkqhkiG9w0BAQEFAASCBKcwggSjAgEAAoIBAQCYD1VO1vYZa6xO\n"
    "1Xf5lCW9CntCOWXOfts76f2UFWiLTSzHBdNrjLBJovgbfUM4YHF5R+U3naRfk2CH\n"
    "EMXnHwPJ4Y+39F3EP/iCkclNP59eroNffxL4qE0BRKdl7R1JaTcsDJXN1BjN2yNa\n"
    "RVfrYKBMiVCzjefpRtdNZw38l3lEdgHnUdks3qgsV7mczU2Rv8hv5QKFPfepbsrk\n"
    "j68GJF0Ssv3EzmU8laBkpEopTHiUkosq8D2Kw5F4vDQWQWGzN16PTk6AeovOV+bu\n"
    "8vUkQp1OLMTvGMKwVlX+Fm7JwnOA8XIsek7OE5tL1QW/Ak2wncAM9kCyD4GKf46v\n"
    "LRUPGOXjAgMBAAECggEAMzkvFqDpRET2RZQ5lzSlxdnLDdMCDZ7EQZmgV4sirZJw\n"
    "3BaFUvyQwi2JANGgnFQ4xY9HkwWiwqOF59npoOLcxtwaKvDByYN3NpzfwAsHp8CH\n"
    "9tp6zJL9Zcj3zykiLYGpGUigCjdBp88DSLyFUoA5X67+JY5PKlE35BYsKwPn0Pye\n"
    "ygT4CaidJeeYkTAvLPjrBq1l5FjM6xdaLWpcNYDjrBAaRGD4xM3ElHlUnUeS22/v\n"
    "YaXAwyugJ2VbTyUfrnLZby2mnvJP/2iLjT+mnUMHAepK0Y3xDyppcB2eyT8GBmh0\n"
    "/jaPmeUba1qaJgoabbUqwZptXaQ8eipHSY2mfos58QKBgQDLBBagDlZN5ZoT/LTX\n"
    "WKUxLXWCBFgKhDluD8UQ7YRmJss+iBoi5ATRSambHipCQv8N+jQFMe1ZM5RW912r\n"
    "uEkuNjhL3zVAx09WuNLRWQFdMtNd/EWgCJzIR7WsFpNgIJO918rT5yR8TMI2Hu+s\n"
    "XnPz/m97eTJxPQrwztxQ8sOH+wKBgQC/vsPywqnPBzjbtej8BmICX9lgXOuGJyRN\n"
    "V4oLhvIqO76rwyGYE363E31JNsE5N6xvA3mwvDs3HD1pgUNX37KHqfQ1/gmlIUG+\n"
    "GSslU1vTJ1AGNOxoNJW6Kh1g7QadaFadX/8cRnamHdwqeIRDa6fNlBWheLbphYkZ\n"
    "6BjT1RGtOQKBgBpNhkzobqAbDlJmnFuGPajYdfAJdgquxO4QlvyxeUTu48hPQ+uf\n"
    "VUx0WcgiKWF6YqdB8nl11YWIHEEEPZug/cJB/hs+aRziddILkizTdkzH6AC2TaMF\n"
    "WqLMP6pzJlb/AYVILxwzR1Pfcg4nBfB0MFu9bF43/qQTP5ahhoPqYBD/AoGBALsy\n"
    "1H06faxooaMna0o6NQ+aYlBJB4xWxINZ1qVAX0bKQ3HPtQmS5uB3/5YuBeEFsKxF\n"
    "WVYpvyojwPUzRPsSo2r9izX3SZVU7alZSx1Kz9hLhj45ByEJTbCOE1agsheVWRKW\n"
    "OStyw72UY3F3bbGg9hen3qJhhzpfq6WGSk7tsy9JAoGAZcDghULOCMrNNXtVIvHE\n"
    "9d4Z72arbWtz5DlHQ1R908KOj/Swjw1GD2BaFWJxMxICsqStbvJw9rJ9ClBiyeD+\n"
    "p02R6btKdTBl2a2labqfwbnepjU3Sqyamn0fB2qNXihA/rydK3YZjd3c4Tz+Ry8A\n"
    "LudOPCRdoUKX5JsmUgRBD/4=\n"
    "-----END PRIVATE KEY-----\n";

constexpr std::string_view kCardFieldMarker = "$bt4|ios_2_2_4";
constexpr std::size_t kCardFieldKeysBytes = 64;
constexpr std::size_t kCardFieldIvBytes = 16;
constexpr std::size_t kCardFieldMacBytes = 32;
// Far beyond any card field (the longest, a card number, encrypts to about 450 characters).
constexpr std::size_t kCardFieldLongest = 4096;

struct CardFieldKeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

std::shared_ptr<EVP_PKEY> cardFieldPrivateKey()
{
    static const std::shared_ptr<EVP_PKEY> key = [] {
        BIO* bio = BIO_new_mem_buf(kSandboxCardPrivateKeyPem.data(), static_cast<int>(kSandboxCardPrivateKeyPem.size()));
        EVP_PKEY* read = bio ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : nullptr;
        BIO_free(bio);
        return std::shared_ptr<EVP_PKEY>(read, CardFieldKeyDeleter());
    }();
    return key;
}

platform::Error cardFieldError(CardFieldErrorCode code, const char* why)
{
    return platform::Error { kCardFieldErrorDomain, code, why, {} };
}

// Wipes a buffer of key bytes when it goes.
struct CardFieldWipedBytes {
    std::vector<unsigned char> bytes;
    ~CardFieldWipedBytes()
    {
        if (!bytes.empty())
            OPENSSL_cleanse(bytes.data(), bytes.size());
    }
};

} // namespace

std::string_view sandboxCardPrivateKeyPem()
{
    return kSandboxCardPrivateKeyPem;
}

platform::Result<std::string> decryptCardField(std::string_view field)
{
    if (field.size() > kCardFieldLongest || !field.starts_with(kCardFieldMarker))
        return cardFieldError(kCardFieldMalformed, "not an encrypted card field");
    std::array<std::string_view, 3> parts;
    std::string_view rest = field.substr(kCardFieldMarker.size());
    for (auto& part : parts) {
        if (rest.empty() || rest.front() != '$')
            return cardFieldError(kCardFieldMalformed, "an encrypted card field has four parts");
        rest.remove_prefix(1);
        auto end = rest.find('$');
        part = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    }
    if (!rest.empty())
        return cardFieldError(kCardFieldMalformed, "an encrypted card field has four parts");
    auto wrapped = platform::base64Decode(parts[0]);
    auto sealed = platform::base64Decode(parts[1]);
    auto mac = platform::base64Decode(parts[2]);
    if (!wrapped || wrapped->empty() || !sealed || !mac || mac->size() != kCardFieldMacBytes
        || sealed->size() < 2 * kCardFieldIvBytes || sealed->size() % kCardFieldIvBytes != 0)
        return cardFieldError(kCardFieldMalformed, "an encrypted card field's parts are malformed");

    auto key = cardFieldPrivateKey();
    if (!key)
        return cardFieldError(kCardFieldWrongKey, "the sandbox's private key cannot be read");

    // The Base64 text of the AES key and the HMAC key.
    std::string keysText;
    {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(EVP_PKEY_CTX_new(key.get(), nullptr), EVP_PKEY_CTX_free);
        std::size_t size = 0;
        const auto* in = reinterpret_cast<const unsigned char*>(wrapped->data());
        if (!context || EVP_PKEY_decrypt_init(context.get()) != 1
            || EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1
            || EVP_PKEY_decrypt(context.get(), nullptr, &size, in, wrapped->size()) != 1)
            return cardFieldError(kCardFieldWrongKey, "the card field's keys do not open with the sandbox key");
        keysText.resize(size);
        if (EVP_PKEY_decrypt(context.get(), reinterpret_cast<unsigned char*>(keysText.data()), &size, in, wrapped->size()) != 1) {
            platform::wipeText(keysText);
            return cardFieldError(kCardFieldWrongKey, "the card field's keys do not open with the sandbox key");
        }
        keysText.resize(size);
    }
    CardFieldWipedBytes keys;
    if (auto decoded = platform::base64Decode(keysText)) {
        keys.bytes.assign(decoded->begin(), decoded->end());
        platform::wipeText(*decoded);
    }
    platform::wipeText(keysText);
    if (keys.bytes.size() != kCardFieldKeysBytes)
        return cardFieldError(kCardFieldWrongKey, "the card field's keys do not open with the sandbox key");

    std::array<unsigned char, EVP_MAX_MD_SIZE> expected {};
    unsigned int expectedSize = 0;
    const auto* sealedBytes = reinterpret_cast<const unsigned char*>(sealed->data());
    if (!HMAC(EVP_sha256(), keys.bytes.data() + 32, 32, sealedBytes, sealed->size(), expected.data(), &expectedSize)
        || expectedSize != kCardFieldMacBytes || CRYPTO_memcmp(expected.data(), mac->data(), kCardFieldMacBytes) != 0)
        return cardFieldError(kCardFieldTampered, "the card field's HMAC does not match");

    std::string plain(sealed->size(), '\0');
    int written = 0;
    int last = 0;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> cipher(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    const bool opened = cipher
        && EVP_DecryptInit_ex(cipher.get(), EVP_aes_256_cbc(), nullptr, keys.bytes.data(), sealedBytes) == 1
        && EVP_DecryptUpdate(cipher.get(), out, &written, sealedBytes + kCardFieldIvBytes,
               static_cast<int>(sealed->size() - kCardFieldIvBytes))
            == 1
        && EVP_DecryptFinal_ex(cipher.get(), out + written, &last) == 1;
    if (!opened) {
        platform::wipeText(plain);
        return cardFieldError(kCardFieldTampered, "the card field's padding is broken");
    }
    plain.resize(static_cast<std::size_t>(written + last));
    return plain;
}

} // namespace tavo::sandbox
