#include "rider/Models/Scrambling.h"

#include "platform/foundation/Digest.h"
#include "rider/Models/DataAdditions.h"
#include "rider/Models/StringAdditions.h"

namespace rider {

namespace {

// The key's characters are used as bytes (their ASCII codes, 64 of them), not as the 32 bytes the
// digits would denote.
constexpr std::string_view kScramblingKey
    = "70ddeef52fc00374bd4a2583d420288a8b7d9ac8a6ae927d1afcda72c735ff6d";
static_assert(kScramblingKey.size() == 64);

} // namespace

void RQScrambleBytes(std::span<char> bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ kScramblingKey[i % kScramblingKey.size()]);
}

std::string RQScrambleString(std::string_view plain)
{
    std::string bytes(plain);
    RQScrambleBytes(bytes);
    return base64EncodedString(bytes);
}

std::optional<std::string> RQUnscrambleString(std::string_view scrambled)
{
    auto bytes = dataWithBase64EncodedString(scrambled);
    if (!bytes)
        return std::nullopt;
    RQScrambleBytes(*bytes);
    if (!RQIsValidUTF8(*bytes))
        return std::nullopt;
    return bytes;
}

std::string RQMD5HexString(std::string_view text)
{
    // The digest has always been taken of the text as a C string; a zero ends it.
    auto end = text.find('\0');
    if (end != std::string_view::npos)
        text = text.substr(0, end);
    return platform::hexEncode(platform::md5(text), /*upperCase=*/true);
}

} // namespace rider
