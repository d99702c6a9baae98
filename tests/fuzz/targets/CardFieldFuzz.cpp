#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQBraintreeUtilities.h"
#include "sandbox/CardFieldCipher.h"

#include <string>

namespace tavo::fuzz {

int fuzzCardField(const std::uint8_t* data, std::size_t size)
{
    startInput();
    ByteReader reader(data, size);
    const std::size_t mode = reader.below(3);
    const std::size_t at = reader.byte() * 256u + reader.byte();
    const std::uint8_t change = reader.byte();
    const std::string rest(asText(data, size).substr(std::min<std::size_t>(size, 4)));

    if (mode == 0) {
        // Any text at all.
        auto plain = sandbox::decryptCardField(rest);
        FUZZ_CHECK(plain || plain.error().domain == sandbox::kCardFieldErrorDomain, "an error of another domain");
        return 0;
    }
    if (mode == 1) {
        // Past the marker, into the parts.
        auto plain = sandbox::decryptCardField(std::string(rider::RQBraintreeUtilities::kEncryptedFieldMarker) + "$" + rest);
        FUZZ_CHECK(!plain, "a field of made-up parts decrypted");
        return 0;
    }

    // A field the client encrypted, then one byte of it changed: it decrypts to the text it was
    // made from, or not at all; never to another text.
    rider::RQBaseURL::setBuildBaseURL("http://127.0.0.1:1");
    auto field = rider::RQBraintreeUtilities().encrypt(rest);
    FUZZ_CHECK(field, "the sandbox key did not encrypt");
    auto plain = sandbox::decryptCardField(*field);
    FUZZ_CHECK(plain && *plain == rest, "a field did not decrypt back");
    std::string changed = *field;
    if (change != 0)
        changed[at % changed.size()] = static_cast<char>(changed[at % changed.size()] ^ change);
    auto again = sandbox::decryptCardField(changed);
    FUZZ_CHECK(!again || *again == rest, "a changed field decrypted to another text");
    return 0;
}

} // namespace tavo::fuzz
