#pragma once

// A response kept by the URL cache: the URL that answered, its MIME type and text encoding, its
// expected length and its bytes. A plain value, shared read-only between the cache and its readers.
//
//   auto png = std::make_shared<const platform::CachedURLResponse>(
//       platform::CachedURLResponse::make(url, "image/png", image->pngData()));
//   platform::URLCache::shared()->storeCachedResponse(png, request);

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct CachedURLResponse {
    std::string url;
    std::string mimeType; // Empty when unknown.
    std::string textEncodingName; // Empty when none.
    std::int64_t expectedContentLength { -1 }; // -1 when unknown.
    std::string data; // Bytes.

    // A response for `url` whose expected length is the length of `data`, without text encoding.
    static CachedURLResponse make(std::string url, std::string mimeType, std::string data);

    bool operator==(const CachedURLResponse&) const = default;
};

// The longest fields a cache entry file may hold; a file claiming more is damaged.
inline constexpr std::size_t kMaxCachedURLLength = 64 * 1024;
inline constexpr std::size_t kMaxCachedTypeLength = 1024;
inline constexpr std::size_t kMaxCachedDataLength = 256 * 1024 * 1024;

// The file form of a cache entry: a fixed header naming the format and the length of every field,
// the fields, and a SHA-256 digest of all that, so that a cut or altered file is recognised.
// Fields over the limits above are a programmer error (std::length_error).
std::string encodeCachedResponseFile(const CachedURLResponse&);
// The entry a file holds; nullopt when it is not one whole, intact entry of this format.
std::optional<CachedURLResponse> decodeCachedResponseFile(std::string_view bytes);

} // namespace platform
