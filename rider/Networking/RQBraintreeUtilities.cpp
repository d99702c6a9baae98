#include "rider/Networking/RQBraintreeUtilities.h"

#include "platform/foundation/Digest.h"
#include "platform/foundation/SecretText.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/Url.h"
#include "rider/Developer/RQDeveloper.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQLogs.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <vector>

namespace rider {

namespace {

// The project's own sandbox key: the public half of an RSA-2048 key pair that this project made
// for its sandbox service (sandbox/CardFieldCipher.cpp holds the private half). It belongs to no
// card processor, and nothing but the sandbox can read what it encrypts. PKCS #1 RSAPublicKey,
// DER, Base64.
constexpr std::string_view kBraintreeSandboxPublicKey
    = "MIIBCgKCAQEAmA9VTtb2GWusTtV3+ZQlvQp7Qjllzn7bO+n9lBVoi00sxwXTa4ywSaL4G31DOGBxeUflN52kX5NghxDF"
      "5x8DyeGPt/RdxD/4gpHJTT+fXq6DX38S+KhNAUSnZe0dSWk3LAyVzdQYzdsjWkVX62CgTIlQs43n6UbXTWcN/Jd5RHYB"
      "51HZLN6oLFe5nM1Nkb/Ib+UChT33qW7K5I+vBiRdErL9xM5lPJWgZKRKKUx4lJKLKvA9isOReLw0FkFhszdej05OgHqL"
      "zlfm7vL1JEKdTizE7xjCsFZV/hZuycJzgPFyLHpOzhObS9UFvwJNsJ3ADPZAsg+Bin+Ory0VDxjl4wIDAQAB";

// The processor's production key comes with a processor account; this build has none.
constexpr std::string_view kBraintreeProductionPublicKey = "";

constexpr std::size_t kBraintreeAesKeyBytes = 32;
constexpr std::size_t kBraintreeHmacKeyBytes = 32;
constexpr std::size_t kBraintreeIvBytes = 16;
// Far beyond any card field; keeps every length within what the cipher interface counts in.
constexpr std::size_t kBraintreeLongestField = 4096;

// Whether the missing production key was logged in this run (kept with the shared instances, so
// every test starts without).
struct BraintreeMissingKeyLogged {
    std::atomic<bool> logged { false };
};

platform::Error braintreeError(RQCardEncryptionErrorCode code, std::string description)
{
    return platform::Error { kRQCardEncryptionErrorDomain, code, std::move(description), {} };
}

// The RSA public key of Base64 DER text, as PKCS #1 RSAPublicKey or as SubjectPublicKeyInfo.
EVP_PKEY* braintreeReadPublicKey(std::string_view base64)
{
    auto der = platform::base64Decode(base64);
    if (!der || der->empty())
        return nullptr;
    const auto* bytes = reinterpret_cast<const unsigned char*>(der->data());
    const auto length = static_cast<long>(der->size());
    const unsigned char* cursor = bytes;
    EVP_PKEY* key = d2i_PublicKey(EVP_PKEY_RSA, nullptr, &cursor, length);
    if (!key) {
        cursor = bytes;
        key = d2i_PUBKEY(nullptr, &cursor, length);
    }
    if (key && EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) {
        EVP_PKEY_free(key);
        key = nullptr;
    }
    return key;
}

// Fills the array from the secure random source and wipes it when it goes.
template <std::size_t N>
struct BraintreeRandomBytes {
    std::array<unsigned char, N> bytes {};
    bool ok { RAND_priv_bytes(bytes.data(), static_cast<int>(N)) == 1 };
    ~BraintreeRandomBytes() { OPENSSL_cleanse(bytes.data(), N); }
};

std::string_view braintreeBytes(const unsigned char* data, std::size_t size)
{
    return { reinterpret_cast<const char*>(data), size };
}

// Whether `baseURL` is an absolute URL whose host is this machine: "localhost", an IPv4 address
// in 127.0.0.0/8 or the IPv6 loopback address, as written in any form the address parsers take.
bool braintreeIsLoopbackService(std::string_view baseURL)
{
    const auto url = platform::Url::parse(baseURL);
    if (!url)
        return false;
    std::string host = url->host();
    std::ranges::transform(host, host.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (host == "localhost")
        return true;
    in_addr v4 {};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    in6_addr v6 {};
    return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

} // namespace

void RQBraintreeUtilities::KeyDeleter::operator()(evp_pkey_st* key) const
{
    EVP_PKEY_free(key);
}

RQBraintreeUtilities::Key RQBraintreeUtilities::keyForThisRun()
{
    if (RQDeveloper::sharedInstance()->testServer())
        return Key::Sandbox;
    // A run against a service on this machine (the program's own sandbox) is a test run too. Any
    // other address is taken for a real service, however it is written: a text that only looks
    // different from the production endpoint ("/" at its end, capitals) must not turn a real
    // card's encryption over to the sandbox's key.
    if (braintreeIsLoopbackService(RQBaseURL::buildBaseURL()))
        return Key::Sandbox;
    return Key::Production;
}

std::string_view RQBraintreeUtilities::publicKey(Key key)
{
    return key == Key::Sandbox ? kBraintreeSandboxPublicKey : kBraintreeProductionPublicKey;
}

RQBraintreeUtilities::RQBraintreeUtilities()
    : RQBraintreeUtilities(keyForThisRun(), {})
{
}

RQBraintreeUtilities RQBraintreeUtilities::makeForTesting(std::string_view publicKeyBase64)
{
    return RQBraintreeUtilities(Key::Sandbox, publicKeyBase64);
}

RQBraintreeUtilities::RQBraintreeUtilities(Key key, std::string_view publicKeyBase64)
    : m_keyKind(key)
{
    auto text = publicKeyBase64.empty() ? publicKey(m_keyKind) : publicKeyBase64;
    if (!text.empty())
        m_key.reset(braintreeReadPublicKey(text));
    if (m_key)
        return;
    auto logged = platform::SharedInstances::get<BraintreeMissingKeyLogged>();
    if (!logged->logged.exchange(true))
        RQLogs::logString(m_keyKind == Key::Production
                ? "card-field encryption: this build has no card processor key for the production "
                  "service, so no card can be added"
                : "card-field encryption: the sandbox key cannot be read, so no card can be added");
}

RQBraintreeUtilities::~RQBraintreeUtilities() = default;
RQBraintreeUtilities::RQBraintreeUtilities(RQBraintreeUtilities&&) noexcept = default;
RQBraintreeUtilities& RQBraintreeUtilities::operator=(RQBraintreeUtilities&&) noexcept = default;

platform::Result<std::string> RQBraintreeUtilities::encrypt(std::string_view text) const
{
    if (!m_key)
        return braintreeError(kRQCardEncryptionErrorNoKey,
            m_keyKind == Key::Production ? "No card processor key for the production service."
                                         : "The sandbox card key cannot be read.");

    if (text.size() > kBraintreeLongestField)
        return braintreeError(kRQCardEncryptionErrorFailed, "The card field is too long.");

    BraintreeRandomBytes<kBraintreeAesKeyBytes + kBraintreeHmacKeyBytes> keys;
    BraintreeRandomBytes<kBraintreeIvBytes> iv;
    if (!keys.ok || !iv.ok)
        return braintreeError(kRQCardEncryptionErrorFailed, "The secure random source failed.");
    const unsigned char* aesKey = keys.bytes.data();
    const unsigned char* hmacKey = keys.bytes.data() + kBraintreeAesKeyBytes;

    // Part 2: the Base64 text of both keys under the RSA key.
    std::string keysText = platform::base64Encode(braintreeBytes(keys.bytes.data(), keys.bytes.size()));
    std::vector<unsigned char> wrapped;
    bool wrappedOk = false;
    if (auto* context = EVP_PKEY_CTX_new(m_key.get(), nullptr)) {
        std::size_t size = 0;
        const auto* in = reinterpret_cast<const unsigned char*>(keysText.data());
        if (EVP_PKEY_encrypt_init(context) == 1 && EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING) == 1
            && EVP_PKEY_encrypt(context, nullptr, &size, in, keysText.size()) == 1) {
            wrapped.resize(size);
            wrappedOk = EVP_PKEY_encrypt(context, wrapped.data(), &size, in, keysText.size()) == 1;
            wrapped.resize(size);
        }
        EVP_PKEY_CTX_free(context);
    }
    platform::wipeText(keysText);
    if (!wrappedOk)
        return braintreeError(kRQCardEncryptionErrorFailed, "The card key could not be wrapped.");

    // Part 3: the vector and the AES-256-CBC encryption of the text.
    std::vector<unsigned char> sealed(kBraintreeIvBytes + text.size() + kBraintreeIvBytes);
    std::copy(iv.bytes.begin(), iv.bytes.end(), sealed.begin());
    bool sealedOk = false;
    if (auto* context = EVP_CIPHER_CTX_new()) {
        int written = 0;
        int last = 0;
        unsigned char* out = sealed.data() + kBraintreeIvBytes;
        sealedOk = EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, aesKey, iv.bytes.data()) == 1
            && EVP_EncryptUpdate(context, out, &written, reinterpret_cast<const unsigned char*>(text.data()),
                   static_cast<int>(text.size()))
                == 1
            && EVP_EncryptFinal_ex(context, out + written, &last) == 1;
        sealed.resize(kBraintreeIvBytes + static_cast<std::size_t>(written + last));
        EVP_CIPHER_CTX_free(context);
    }
    if (!sealedOk)
        return braintreeError(kRQCardEncryptionErrorFailed, "The card field could not be encrypted.");

    // Part 4: the HMAC-SHA-256 of part 3.
    std::array<unsigned char, EVP_MAX_MD_SIZE> mac {};
    unsigned int macSize = 0;
    if (!HMAC(EVP_sha256(), hmacKey, static_cast<int>(kBraintreeHmacKeyBytes), sealed.data(), sealed.size(),
            mac.data(), &macSize))
        return braintreeError(kRQCardEncryptionErrorFailed, "The card field could not be signed.");

    return std::string(kEncryptedFieldMarker) + "$" + platform::base64Encode(braintreeBytes(wrapped.data(), wrapped.size()))
        + "$" + platform::base64Encode(braintreeBytes(sealed.data(), sealed.size())) + "$"
        + platform::base64Encode(braintreeBytes(mac.data(), macSize));
}

} // namespace rider
