/*
 * Stores tiles as files and judges their freshness by the modification time, which write sets from
 * Clock and read compares with that same clock. Reading takes no lock, while writing, removing and
 * totalling share one mutex that guards a running byte total. That total is first filled by
 * walking the folder, then adjusted by write and remove; when a write takes it past the capacity,
 * a second walk deletes the oldest files and replaces the total with what remains.
 */
#include "platform/map/TileDiskCache.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>
#include <vector>

namespace platform::map {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTileExtension = ".tile";

// The file clock may count from another epoch than 1970, so times pass through the system clock in
// both directions.
fs::file_time_type fileTimeAt(double secondsSince1970)
{
    auto sys = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(secondsSince1970)));
    return std::chrono::file_clock::from_sys(sys);
}

double secondsSince1970At(fs::file_time_type time)
{
    return std::chrono::duration<double>(std::chrono::file_clock::to_sys(time).time_since_epoch()).count();
}

} // namespace

TileDiskCache::TileDiskCache(fs::path directory, std::size_t capacityBytes, Duration maxAge, std::size_t maxTileBytes)
    : m_directory(std::move(directory))
    , m_capacityBytes(capacityBytes)
    , m_maxAge(maxAge)
    , m_maxTileBytes(maxTileBytes)
{
}

fs::path TileDiskCache::pathForTile(const TileKey& key) const
{
    return m_directory / std::to_string(key.z) / std::to_string(key.x) / (std::to_string(key.y) + kTileExtension);
}

std::optional<std::string> TileDiskCache::read(const TileKey& key) const
{
    const auto path = pathForTile(key);
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error)
        return std::nullopt;
    // Checked before reading, so that an oversized file need not be loaded; the size is tested
    // again afterwards because another thread may replace the file in between.
    if (size > m_maxTileBytes) {
        fs::remove(path, error);
        return std::nullopt;
    }
    const auto written = fs::last_write_time(path, error);
    if (error)
        return std::nullopt;
    // A file dated in the future (the clock was set back) is as doubtful as an old one.
    const double age = Clock::current().secondsSince1970() - secondsSince1970At(written);
    if (age < 0 || age > toSeconds(m_maxAge))
        return std::nullopt;
    auto bytes = readFile(path);
    if (!bytes || bytes->size() > m_maxTileBytes)
        return std::nullopt;
    return bytes;
}

bool TileDiskCache::write(const TileKey& key, std::string_view bytes)
{
    if (bytes.size() > m_maxTileBytes || bytes.size() > m_capacityBytes)
        return false;
    const auto path = pathForTile(key);
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error) {
        log("Tile cache: cannot create " + path.parent_path().string() + ": " + error.message());
        return false;
    }
    std::lock_guard lock(m_mutex);
    // Must come before the file is written: a first count made afterwards would already include
    // the new tile, and its bytes would then be added twice.
    countLocked();
    std::error_code sizeError;
    const auto previousSize = fs::file_size(path, sizeError);
    const std::size_t previous = sizeError ? 0 : static_cast<std::size_t>(previousSize);
    if (!writeFileAtomically(path, bytes))
        return false;
    fs::last_write_time(path, fileTimeAt(Clock::current().secondsSince1970()), error);
    if (error) {
        // Undated, it would look fresh or stale by accident.
        fs::remove(path, error);
        return false;
    }
    // Replacing a 300-byte tile with 500 bytes takes a total of 1000 to 1200; the min keeps the
    // unsigned subtraction from wrapping below zero.
    m_totalBytes = m_totalBytes - std::min(m_totalBytes, previous) + bytes.size();
    if (m_totalBytes > m_capacityBytes)
        trimLocked();
    return true;
}

void TileDiskCache::remove(const TileKey& key)
{
    std::lock_guard lock(m_mutex);
    std::error_code error;
    const auto path = pathForTile(key);
    const auto size = fs::file_size(path, error);
    // Before the first count there is nothing to subtract, as that count will walk a folder
    // without this file.
    if (!error && fs::remove(path, error) && m_counted)
        m_totalBytes -= std::min<std::size_t>(m_totalBytes, size);
}

std::size_t TileDiskCache::totalBytes() const
{
    std::lock_guard lock(m_mutex);
    countLocked();
    return m_totalBytes;
}

void TileDiskCache::countLocked() const
{
    if (m_counted)
        return;
    // Set before the walk, so a walk that fails is not repeated; a missing folder leaves the total
    // at 0.
    m_counted = true;
    m_totalBytes = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(m_directory, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error) && it->path().extension() == kTileExtension)
            m_totalBytes += it->file_size(error);
    }
}

void TileDiskCache::trimLocked()
{
    struct File {
        fs::path path;
        fs::file_time_type written;
        std::size_t size;
    };
    std::vector<File> files;
    std::size_t total = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(m_directory, error), end; !error && it != end; it.increment(error)) {
        // A separate error code per entry lets the walk go on past a file that cannot be queried.
        std::error_code entryError;
        if (!it->is_regular_file(entryError) || it->path().extension() != kTileExtension)
            continue;
        File file { it->path(), it->last_write_time(entryError), static_cast<std::size_t>(it->file_size(entryError)) };
        if (entryError)
            continue;
        total += file.size;
        files.push_back(std::move(file));
    }
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.written < b.written; });
    // Down to nine tenths, so that the next few tiles do not each walk the folder again.
    const std::size_t target = m_capacityBytes / 10 * 9;
    // With a capacity of 1000 and files of 400, 400 and 300 bytes, oldest first, the target is 900
    // and deleting the first leaves 700.
    for (const auto& file : files) {
        if (total <= target)
            break;
        std::error_code removeError;
        if (fs::remove(file.path, removeError))
            total -= file.size;
    }
    m_totalBytes = total;
}

} // namespace platform::map
