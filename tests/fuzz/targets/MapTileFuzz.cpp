#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/graphics/Image.h"
#include "platform/map/TileDiskCache.h"
#include "platform/map/TileDecoding.h"
#include "platform/map/TileLoader.h"

#include <chrono>

namespace tavo::fuzz {

namespace {

constexpr std::size_t kMaxTileBytes = 256 * 1024;

} // namespace

int fuzzMapTile(const std::uint8_t* data, std::size_t size)
{
    const auto& directory = startInput();
    const std::string_view bytes = asText(data, size);

    // A body is a tile of a sensible size, or a failure with a reason; never anything between.
    const auto decoded = platform::map::decodeTile(bytes, kMaxTileBytes);
    FUZZ_CHECK(static_cast<bool>(decoded.image) == decoded.failure.empty(), "a tile both decoded and failed");
    if (decoded.image) {
        const int width = decoded.image->pixelWidth();
        const int height = decoded.image->pixelHeight();
        FUZZ_CHECK(width > 0 && height > 0 && width <= platform::map::kMaxTileEdgePixels
                && height <= platform::map::kMaxTileEdgePixels,
            "a tile of " + std::to_string(width) + "x" + std::to_string(height) + " pixels decoded");
    }

    // Kept on disk, the body reads back byte for byte while it is fresh, and decodes the same.
    platform::map::TileDiskCache disk(directory / "tiles", 4 * kMaxTileBytes, std::chrono::hours(1), kMaxTileBytes);
    const platform::map::TileKey key { 3, 2, 1 };
    const bool stored = disk.write(key, bytes);
    FUZZ_CHECK(stored == (size <= kMaxTileBytes), "a tile under the cap was not stored, or one over it was");
    const auto read = disk.read(key);
    FUZZ_CHECK(static_cast<bool>(read) == stored, "a stored tile did not read back");
    if (read) {
        FUZZ_CHECK(*read == bytes, "a stored tile read back changed");
        const auto again = platform::map::decodeTile(*read, kMaxTileBytes);
        FUZZ_CHECK(again.failure == decoded.failure, "a tile read back from disk decoded otherwise");
    }
    return 0;
}

} // namespace tavo::fuzz
