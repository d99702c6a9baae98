#include "platform/foundation/Digest.h"

#include <glib.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>

namespace platform {

namespace {

// GLib's checksums rather than the crypto library's: they keep no state of their own, so the
// program's workers (the picture loader keys its cache with them) may still hash while the process
// exits, after the crypto library's clean-up at exit has freed what its digests use.
std::string digest(GChecksumType type, std::string_view bytes)
{
    GChecksum* checksum = g_checksum_new(type);
    if (!checksum)
        throw std::runtime_error("platform::digest: no checksum of that type");
    // Fed in pieces that fit its signed length, however long the bytes.
    constexpr std::size_t kPiece = std::size_t { 1 } << 30;
    for (std::size_t offset = 0; offset < bytes.size(); offset += kPiece) {
        const std::size_t piece = std::min(kPiece, bytes.size() - offset);
        g_checksum_update(checksum, reinterpret_cast<const guchar*>(bytes.data() + offset), static_cast<gssize>(piece));
    }
    std::array<guint8, 64> out {};
    gsize length = out.size();
    g_checksum_get_digest(checksum, out.data(), &length);
    g_checksum_free(checksum);
    return std::string(reinterpret_cast<const char*>(out.data()), length);
}

// The value of a Base64 alphabet character, or -1.
int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

bool isBase64Space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

std::string md5(std::string_view bytes)
{
    return digest(G_CHECKSUM_MD5, bytes);
}
std::string md5Hex(std::string_view bytes)
{
    return hexEncode(md5(bytes));
}
std::string sha1(std::string_view bytes)
{
    return digest(G_CHECKSUM_SHA1, bytes);
}
std::string sha1Hex(std::string_view bytes)
{
    return hexEncode(sha1(bytes));
}
std::string sha256(std::string_view bytes)
{
    return digest(G_CHECKSUM_SHA256, bytes);
}
std::string sha256Hex(std::string_view bytes)
{
    return hexEncode(sha256(bytes));
}

std::string hexEncode(std::string_view bytes, bool upperCase)
{
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0F]);
    }
    return text;
}

std::string base64Encode(std::string_view bytes)
{
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    // EVP_EncodeBlock writes no line breaks (unlike the streaming encoder) but takes an int
    // length, so very large inputs go in whole groups of three bytes at a time. Each call ends
    // its output with a NUL, which the next chunk overwrites (the last lands on the string's own
    // terminator).
    constexpr std::size_t kChunk = 3 * (1 << 20);
    auto* out = reinterpret_cast<unsigned char*>(text.data());
    for (std::size_t offset = 0; offset < bytes.size(); offset += kChunk) {
        std::string_view chunk = bytes.substr(offset, kChunk);
        out += EVP_EncodeBlock(
            out, reinterpret_cast<const unsigned char*>(chunk.data()), static_cast<int>(chunk.size()));
    }
    return text;
}

std::optional<std::string> base64Decode(std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t accumulator = 0;
    int pending = 0; // Alphabet characters of the group in progress (0-3).
    int symbols = 0; // Alphabet characters in all.
    int padding = 0; // "=" seen; only white space may follow.
    for (char c : text) {
        if (isBase64Space(c))
            continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        int value = base64Value(c);
        if (value < 0 || padding > 0)
            return std::nullopt;
        accumulator = (accumulator << 6) | static_cast<std::uint32_t>(value);
        ++symbols;
        if (++pending == 4) {
            bytes.push_back(static_cast<char>((accumulator >> 16) & 0xFF));
            bytes.push_back(static_cast<char>((accumulator >> 8) & 0xFF));
            bytes.push_back(static_cast<char>(accumulator & 0xFF));
            accumulator = 0;
            pending = 0;
        }
    }
    // A single character carries only six bits: less than a byte, so the text was cut.
    if (pending == 1)
        return std::nullopt;
    // Padding, when present, must complete the last group exactly.
    if (padding > 0 && (pending == 0 || (symbols + padding) % 4 != 0))
        return std::nullopt;
    if (pending == 2) {
        bytes.push_back(static_cast<char>((accumulator >> 4) & 0xFF));
    } else if (pending == 3) {
        bytes.push_back(static_cast<char>((accumulator >> 10) & 0xFF));
        bytes.push_back(static_cast<char>((accumulator >> 2) & 0xFF));
    }
    return bytes;
}

} // namespace platform
