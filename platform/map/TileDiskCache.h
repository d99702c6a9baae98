#pragma once

// The tiles of one source kept on disk, one file per tile ("<directory>/z/x/y.tile"), so that the
// map shows at once after a restart and without the network. Each file is written atomically and
// dated with the clock's wall time when it was fetched; a tile older than the freshness age is a
// miss and is fetched again. The files together stay under a size in bytes: the longest-fetched
// go first. Thread-safe: workers read and write it.

#include "platform/foundation/Clock.h"
#include "platform/map/TileKey.h"

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace platform::map {

class TileDiskCache {
public:
    TileDiskCache(std::filesystem::path directory, std::size_t capacityBytes, Duration maxAge, std::size_t maxTileBytes);

    const std::filesystem::path& directory() const { return m_directory; }
    std::filesystem::path pathForTile(const TileKey&) const;

    // The tile's bytes when a fresh file holds them. A file that is stale, larger than a tile may
    // be or unreadable is a miss; a file that is too large is removed.
    std::optional<std::string> read(const TileKey&) const;
    // Stores the bytes, then drops the oldest files while the whole is over capacity. False (logged)
    // when the file could not be written.
    bool write(const TileKey&, std::string_view bytes);
    // Drops the tile's file (bytes that turned out not to be a picture).
    void remove(const TileKey&);

    // The bytes of all tile files, as last counted.
    std::size_t totalBytes() const;

private:
    void trimLocked();
    void countLocked() const;

    std::filesystem::path m_directory;
    std::size_t m_capacityBytes;
    Duration m_maxAge;
    std::size_t m_maxTileBytes;

    mutable std::mutex m_mutex; // Guards the two counters below and the trimming of the folder.
    mutable bool m_counted { false };
    mutable std::size_t m_totalBytes { 0 };
};

} // namespace platform::map
