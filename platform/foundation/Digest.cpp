#include "platform/foundation/Digest.h"

#include <openssl/evp.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace platform {

namespace {

std::string digest(const EVP_MD* type, std::string_view bytes)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> out {};
    unsigned int length = 0;
    // Only an allocation failure inside OpenSSL can make this fail; there is no sound digest to
    // return then.
    if (EVP_Digest(bytes.data(), bytes.size(), out.data(), &length, type, nullptr) != 1)
        throw std::runtime_error("platform::digest: EVP_Digest failed");
    return std::string(reinterpret_cast<const char*>(out.data()), length);
}

// MD5 (RFC 1321), computed here rather than through the library: the library's first digest sets
// up its algorithm providers, which costs more than digesting a string table, and the table's
// digest stands on the way to the application's first message.
class Md5 {
public:
    std::string digest(std::string_view bytes)
    {
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        const std::size_t blocks = bytes.size() / 64;
        for (std::size_t i = 0; i < blocks; ++i)
            addBlock(data + i * 64);
        // The rest, a 1 bit, zeros, and the length in bits: one block, or two when the rest
        // leaves no room for the length.
        std::array<unsigned char, 128> tail {};
        const std::size_t rest = bytes.size() % 64;
        if (rest > 0)
            std::memcpy(tail.data(), data + blocks * 64, rest);
        tail[rest] = 0x80;
        const std::size_t tailSize = rest < 56 ? 64 : 128;
        const std::uint64_t bits = static_cast<std::uint64_t>(bytes.size()) * 8;
        for (int i = 0; i < 8; ++i)
            tail[tailSize - 8 + i] = static_cast<unsigned char>(bits >> (8 * i));
        addBlock(tail.data());
        if (tailSize == 128)
            addBlock(tail.data() + 64);

        std::string out(16, '\0');
        for (int word = 0; word < 4; ++word) {
            for (int i = 0; i < 4; ++i)
                out[word * 4 + i] = static_cast<char>(m_state[word] >> (8 * i));
        }
        return out;
    }

private:
    static constexpr std::array<std::uint32_t, 64> kSines {
        0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
        0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
        0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
        0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
        0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
        0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
        0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
    };
    static constexpr std::array<int, 16> kShifts { 7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21 };

    void addBlock(const unsigned char* block)
    {
        std::array<std::uint32_t, 16> words {};
        for (int i = 0; i < 16; ++i) {
            words[i] = std::uint32_t(block[i * 4]) | (std::uint32_t(block[i * 4 + 1]) << 8)
                | (std::uint32_t(block[i * 4 + 2]) << 16) | (std::uint32_t(block[i * 4 + 3]) << 24);
        }
        auto [a, b, c, d] = m_state;
        for (int i = 0; i < 64; ++i) {
            std::uint32_t mixed = 0;
            int word = 0;
            switch (i / 16) {
            case 0:
                mixed = (b & c) | (~b & d);
                word = i;
                break;
            case 1:
                mixed = (d & b) | (~d & c);
                word = (5 * i + 1) % 16;
                break;
            case 2:
                mixed = b ^ c ^ d;
                word = (3 * i + 5) % 16;
                break;
            default:
                mixed = c ^ (b | ~d);
                word = (7 * i) % 16;
                break;
            }
            mixed += a + kSines[i] + words[word];
            a = d;
            d = c;
            c = b;
            b += std::rotl(mixed, kShifts[(i / 16) * 4 + i % 4]);
        }
        m_state[0] += a;
        m_state[1] += b;
        m_state[2] += c;
        m_state[3] += d;
    }

    std::array<std::uint32_t, 4> m_state { 0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476 };
};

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
    return Md5().digest(bytes);
}
std::string md5Hex(std::string_view bytes)
{
    return hexEncode(md5(bytes));
}
std::string sha1(std::string_view bytes)
{
    return digest(EVP_sha1(), bytes);
}
std::string sha1Hex(std::string_view bytes)
{
    return hexEncode(sha1(bytes));
}
std::string sha256(std::string_view bytes)
{
    return digest(EVP_sha256(), bytes);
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
