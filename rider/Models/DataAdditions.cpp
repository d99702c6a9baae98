/*
 * Turns bytes into hexadecimal and Base64 text through the platform's encoders, and reads Base64
 * back with a decoder of its own. The decoder looks each character up in a table built at compile
 * time, gathers six-bit values into groups of four, then settles the shorter last group.
 */
#include "rider/Models/DataAdditions.h"

#include "platform/foundation/Digest.h"

#include <array>
#include <cstdint>

namespace rider {

namespace {

// Both markers lie above 63, so they can't be mistaken for a six-bit value.
constexpr std::uint8_t kSkip = 0xFE;
constexpr std::uint8_t kInvalid = 0xFF;

constexpr std::array<std::uint8_t, 256> makeDecodeTable()
{
    std::array<std::uint8_t, 256> table {};
    for (auto& entry : table)
        entry = kInvalid;
    constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::uint8_t i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = i;
    for (unsigned char c : { ' ', '\t', '\n', '\r', '\v', '\f', '=' })
        table[c] = kSkip;
    return table;
}

constexpr auto kDecodeTable = makeDecodeTable();

} // namespace

std::string tavoHexString(std::string_view bytes)
{
    return platform::hexEncode(bytes, /*upperCase=*/true);
}

std::string base64EncodedString(std::string_view bytes)
{
    return platform::base64Encode(bytes);
}

std::optional<std::string> dataWithBase64EncodedString(std::string_view text)
{
    std::string bytes;
    // Full groups give three bytes each and the rest at most two, so appending never reallocates:
    // 7 characters reserve 5.
    bytes.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t group = 0;
    int groupLength = 0;
    for (char ch : text) {
        auto value = kDecodeTable[static_cast<unsigned char>(ch)];
        // Skipped before counting, so "=" doesn't close a group: "TQ==TQ==" reads as "TQTQ", three
        // bytes.
        if (value == kSkip)
            continue;
        if (value == kInvalid)
            return std::nullopt;
        group = (group << 6) | value;
        if (++groupLength == 4) {
            bytes += static_cast<char>((group >> 16) & 0xFF);
            bytes += static_cast<char>((group >> 8) & 0xFF);
            bytes += static_cast<char>(group & 0xFF);
            group = 0;
            groupLength = 0;
        }
    }
    switch (groupLength) {
    case 1:
        // Six bits make no byte.
        return std::nullopt;
    case 2:
        // Twelve bits hold one byte; the low four are dropped unchecked. "TQ" gives 1232, and 1232
        // >> 4 is 77, "M".
        bytes += static_cast<char>((group >> 4) & 0xFF);
        break;
    case 3:
        bytes += static_cast<char>((group >> 10) & 0xFF);
        bytes += static_cast<char>((group >> 2) & 0xFF);
        break;
    default:
        break;
    }
    return bytes;
}

} // namespace rider
