#pragma once

// A fresh RSA-2048 public key that the sandbox does not hold, as Base64 DER (SubjectPublicKeyInfo):
// what a card field encrypted for someone else is encrypted under.

#include "platform/foundation/Digest.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace tavo::test {

inline std::string publicKeyTheSandboxDoesNotHold()
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(2048), EVP_PKEY_free);
    unsigned char* der = nullptr;
    const int length = i2d_PUBKEY(key.get(), &der);
    std::string text = platform::base64Encode(std::string(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length)));
    OPENSSL_free(der);
    return text;
}

} // namespace tavo::test
