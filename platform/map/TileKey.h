#pragma once

// The address of one XYZ raster tile: zoom level, column (x, growing eastwards) and row (y,
// growing southwards), 2^z of each at level z. The world repeats east and west, so a column is
// wrapped; it does not repeat north and south, so a row is clamped, as is the zoom to what a source
// offers.
//
//   auto key = platform::map::normalizedTileKey(3, -1, 9, 0, 19); // { 3, 7, 7 }

#include <cstddef>
#include <functional>
#include <string>

namespace platform::map {

// Zoom levels beyond this would overflow a 32-bit column number.
inline constexpr int kMaxTileZoom = 30;

struct TileKey {
    int z { 0 };
    int x { 0 };
    int y { 0 };

    bool operator==(const TileKey&) const = default;
    // "z/x/y", for logs and cache paths.
    std::string description() const;
};

struct TileKeyHash {
    std::size_t operator()(const TileKey& key) const noexcept;
};

// How many columns (and rows) level `z` has: 2^z, for z clamped to [0, kMaxTileZoom].
long long tilesPerSide(int z);
// `z` clamped to [minZoom, maxZoom], both first clamped to [0, kMaxTileZoom].
int clampTileZoom(int z, int minZoom = 0, int maxZoom = kMaxTileZoom);
// Column `x` wrapped around the world at level `z`: -1 is the easternmost column.
int wrapTileX(long long x, int z);
// Row `y` clamped to the rows of level `z`.
int clampTileY(long long y, int z);
// The three together; the column and row are those of the clamped zoom.
TileKey normalizedTileKey(int z, long long x, long long y, int minZoom = 0, int maxZoom = kMaxTileZoom);
// Whether the key already is its own normalised form at [minZoom, maxZoom].
bool isValidTileKey(const TileKey&, int minZoom = 0, int maxZoom = kMaxTileZoom);

} // namespace platform::map
