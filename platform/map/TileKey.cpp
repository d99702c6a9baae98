#include "platform/map/TileKey.h"

#include <algorithm>

namespace platform::map {

std::string TileKey::description() const
{
    return std::to_string(z) + "/" + std::to_string(x) + "/" + std::to_string(y);
}

std::size_t TileKeyHash::operator()(const TileKey& key) const noexcept
{
    // Columns and rows stay below 2^30, so the three fit one 64-bit word without collisions.
    const auto packed = (static_cast<unsigned long long>(key.z & 0x1F) << 60)
        ^ (static_cast<unsigned long long>(static_cast<unsigned>(key.x)) << 30)
        ^ static_cast<unsigned long long>(static_cast<unsigned>(key.y));
    return std::hash<unsigned long long> {}(packed);
}

long long tilesPerSide(int z)
{
    return 1LL << std::clamp(z, 0, kMaxTileZoom);
}

int clampTileZoom(int z, int minZoom, int maxZoom)
{
    minZoom = std::clamp(minZoom, 0, kMaxTileZoom);
    maxZoom = std::clamp(maxZoom, minZoom, kMaxTileZoom);
    return std::clamp(z, minZoom, maxZoom);
}

int wrapTileX(long long x, int z)
{
    const long long n = tilesPerSide(z);
    long long wrapped = x % n;
    if (wrapped < 0)
        wrapped += n;
    return static_cast<int>(wrapped);
}

int clampTileY(long long y, int z)
{
    return static_cast<int>(std::clamp(y, 0LL, tilesPerSide(z) - 1));
}

TileKey normalizedTileKey(int z, long long x, long long y, int minZoom, int maxZoom)
{
    // First a tile of a level that exists, then the tile that covers the same place at the
    // allowed level: its parent's (x >> n) or its first child's (x << n).
    const int level = std::clamp(z, 0, kMaxTileZoom);
    long long column = wrapTileX(x, level);
    long long row = clampTileY(y, level);
    const int zoom = clampTileZoom(level, minZoom, maxZoom);
    if (zoom > level) {
        column <<= zoom - level;
        row <<= zoom - level;
    } else {
        column >>= level - zoom;
        row >>= level - zoom;
    }
    return { zoom, static_cast<int>(column), static_cast<int>(row) };
}

bool isValidTileKey(const TileKey& key, int minZoom, int maxZoom)
{
    return normalizedTileKey(key.z, key.x, key.y, minZoom, maxZoom) == key;
}

} // namespace platform::map
