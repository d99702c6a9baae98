/*
 * Turns a cached response into one self-checking byte string and back. The encoder writes a
 * 36-byte header, the four variable fields and a digest of everything before it; the decoder
 * accepts the bytes only when magic, lengths, total size and digest all agree. Both depend on the
 * same field order and offsets, so a layout change has to be made in both.
 */
#include "platform/net/CachedURLResponse.h"

#include "platform/foundation/Digest.h"

#include <stdexcept>

namespace platform {

namespace {

// "TVURLC" and the format's version (the NUL is part of it, hence the explicit length).
constexpr std::string_view kMagic { "TVURLC\x00\x01", 8 };
// Magic, three 32-bit field lengths, the signed 64-bit expected length and the 64-bit data length.
constexpr std::size_t kHeaderSize = 8 + 3 * 4 + 8 + 8;
constexpr std::size_t kDigestSize = 32;

// Writes the low `bytes` bytes, least significant first, whatever the machine's own byte order:
// 300 in 4 bytes is 2C 01 00 00. Higher bits are dropped, so the value must fit.
void appendNumber(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint64_t readNumber(std::string_view in, std::size_t at, int bytes)
{
    std::uint64_t value = 0;
    // Without the cast, a negative char would sign-extend and overwrite the higher bits.
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]);
    return value;
}

} // namespace

CachedURLResponse CachedURLResponse::make(std::string url, std::string mimeType, std::string data)
{
    CachedURLResponse response;
    response.url = std::move(url);
    response.mimeType = std::move(mimeType);
    // The size is taken before data is moved from on the next line.
    response.expectedContentLength = static_cast<std::int64_t>(data.size());
    response.data = std::move(data);
    return response;
}

std::string encodeCachedResponseFile(const CachedURLResponse& response)
{
    // These limits also guarantee that the three lengths written in 4 bytes fit.
    if (response.url.size() > kMaxCachedURLLength || response.mimeType.size() > kMaxCachedTypeLength
        || response.textEncodingName.size() > kMaxCachedTypeLength || response.data.size() > kMaxCachedDataLength)
        throw std::length_error("a cached response is too large for its file");
    std::string out;
    out.reserve(kHeaderSize + response.url.size() + response.mimeType.size() + response.textEncodingName.size()
        + response.data.size() + kDigestSize);
    out.append(kMagic);
    appendNumber(out, response.url.size(), 4);
    appendNumber(out, response.mimeType.size(), 4);
    appendNumber(out, response.textEncodingName.size(), 4);
    // An unknown length of -1 is stored as eight FF bytes, which the decoder casts back to -1.
    appendNumber(out, static_cast<std::uint64_t>(response.expectedContentLength), 8);
    appendNumber(out, response.data.size(), 8);
    out.append(response.url).append(response.mimeType).append(response.textEncodingName).append(response.data);
    // The digest is computed before append changes the string, so it covers the header and fields
    // but not itself.
    out.append(sha256(out));
    return out;
}

std::optional<CachedURLResponse> decodeCachedResponseFile(std::string_view bytes)
{
    // Requiring at least 36 + 32 = 68 bytes keeps the fixed-offset reads below in range.
    if (bytes.size() < kHeaderSize + kDigestSize || !bytes.starts_with(kMagic))
        return std::nullopt;
    const std::uint64_t urlLength = readNumber(bytes, 8, 4);
    const std::uint64_t typeLength = readNumber(bytes, 12, 4);
    const std::uint64_t encodingLength = readNumber(bytes, 16, 4);
    const auto expectedLength = static_cast<std::int64_t>(readNumber(bytes, 20, 8));
    const std::uint64_t dataLength = readNumber(bytes, 28, 8);
    // Each length is checked against its limit before any sum, so the sum cannot overflow.
    if (urlLength > kMaxCachedURLLength || typeLength > kMaxCachedTypeLength
        || encodingLength > kMaxCachedTypeLength || dataLength > kMaxCachedDataLength || expectedLength < -1)
        return std::nullopt;
    const std::uint64_t bodyEnd = kHeaderSize + urlLength + typeLength + encodingLength + dataLength;
    // Equality rejects trailing bytes as well as cut files. Lengths of 20, 9, 0 and 5 give a
    // bodyEnd of 70, so the file must have exactly 102 bytes.
    if (bytes.size() != bodyEnd + kDigestSize)
        return std::nullopt;
    if (sha256(bytes.substr(0, bodyEnd)) != bytes.substr(bodyEnd))
        return std::nullopt;
    CachedURLResponse response;
    std::size_t at = kHeaderSize;
    // Each call advances `at`, so the calls must follow the order in which the encoder appended
    // the fields.
    auto take = [&](std::uint64_t length) {
        std::string field(bytes.substr(at, length));
        at += length;
        return field;
    };
    response.url = take(urlLength);
    response.mimeType = take(typeLength);
    response.textEncodingName = take(encodingLength);
    response.expectedContentLength = expectedLength;
    response.data = take(dataLength);
    return response;
}

} // namespace platform
