/*
 * Serves responses from memory, then from files, using an index that mirrors the folder so that
 * lookups and trimming need not list it. The index is read from the folder once, ordered by
 * modification time, which is why each use of a file is stamped onto it. One mutex guards both
 * levels, and the functions whose names end in Locked expect it held. A store takes it twice,
 * around an unlocked write, and compares a generation counter to learn whether a removal came in
 * between.
 */
#include "platform/net/URLCache.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/graphics/LruCache.h"
#include "platform/net/HttpRequest.h"

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <list>
#include <set>
#include <sys/stat.h>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

constexpr const char* kFolderName = "URLCache";
// Entry files are named by the SHA-256 of the URL, in hexadecimal.
constexpr std::size_t kFileNameLength = 64;

bool isEntryFileName(std::string_view name)
{
    // Keeps temporaries and unrelated files in the folder out of the index, and so out of trimming
    // and removal.
    return name.size() == kFileNameLength
        && std::all_of(name.begin(), name.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string keyForURL(std::string_view url)
{
    return sha256Hex(url);
}

bool isCacheable(const HttpRequest& request)
{
    return request.method == "GET" && !request.url.empty();
}

std::size_t memoryCost(const CachedURLResponse& response)
{
    return response.url.size() + response.mimeType.size() + response.textEncodingName.size() + response.data.size();
}

// Marks a file as used now on the clock: the order of use survives into the next run.
void markUsed(const std::filesystem::path& path)
{
    const double seconds = Clock::current().secondsSince1970();
    timespec times[2];
    times[0].tv_sec = 0;
    // Leaves the access time as it is; only the modification time carries the order of use.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(std::floor(seconds));
    // 1700000000.25 becomes 1700000000 s and 250000000 ns. Rounding down keeps the nanoseconds
    // non-negative before 1970 too: -0.25 becomes -1 s and 750000000 ns.
    times[1].tv_nsec = static_cast<long>((seconds - std::floor(seconds)) * 1e9);
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

} // namespace

// The bookkeeping for both levels; it touches no files itself. `diskOrder` and `disk` hold the
// same keys, and `diskTotal` is the sum of the entries' sizes, so the three must change together.
struct URLCache::Index {
    explicit Index(std::size_t memoryCapacity)
        : memory(memoryCapacity)
    {
    }

    LruCache<std::string, std::shared_ptr<const CachedURLResponse>> memory; // By URL.

    struct DiskEntry {
        std::size_t size;
        // Stays valid while other entries come and go and when splice() moves the node, so moving
        // an entry to the front takes constant time.
        std::list<std::string>::iterator position;
    };
    bool diskLoaded { false };
    std::list<std::string> diskOrder; // File names, most recently used first.
    std::unordered_map<std::string, DiskEntry> disk; // By file name.
    std::size_t diskTotal { 0 };

    void touch(const std::string& key)
    {
        // Throws for an unknown key, so callers check that the key is indexed first.
        auto& entry = disk.at(key);
        diskOrder.splice(diskOrder.begin(), diskOrder, entry.position);
    }
    void put(const std::string& key, std::size_t size)
    {
        if (auto it = disk.find(key); it != disk.end()) {
            // Replacing swaps the old size for the new: with a total of 100, an entry going from
            // 30 to 50 gives 70, then 120.
            diskTotal -= it->second.size;
            it->second.size = size;
            diskTotal += size;
            touch(key);
            return;
        }
        diskOrder.push_front(key);
        disk.emplace(key, DiskEntry { size, diskOrder.begin() });
        diskTotal += size;
    }
    void forget(const std::string& key)
    {
        auto it = disk.find(key);
        if (it == disk.end())
            return;
        diskTotal -= it->second.size;
        // `key` may refer to the very list element erased here, as it does when trimDiskLocked()
        // passes the last one. The map entry therefore goes by iterator, and `key` is not read
        // after this line.
        diskOrder.erase(it->second.position);
        disk.erase(it);
    }
};

std::shared_ptr<URLCache> URLCache::shared()
{
    return SharedInstances::get<URLCache>();
}

void URLCache::setShared(std::shared_ptr<URLCache> cache)
{
    SharedInstances::set<URLCache>(std::move(cache));
}

URLCache::URLCache()
    : URLCache(kDefaultMemoryCapacity, kDefaultDiskCapacity, cacheDirectory() / kFolderName)
{
}

URLCache::URLCache(std::size_t memoryCapacity, std::size_t diskCapacity, std::filesystem::path directory)
    : m_memoryCapacity(memoryCapacity)
    , m_diskCapacity(diskCapacity)
    , m_directory(std::move(directory))
    , m_index(std::make_unique<Index>(memoryCapacity))
{
}

URLCache::~URLCache() = default;

std::filesystem::path URLCache::pathForURL(std::string_view url) const
{
    return m_directory / keyForURL(url);
}

std::shared_ptr<const CachedURLResponse> URLCache::cachedResponseForRequest(const HttpRequest& request)
{
    if (!isCacheable(request))
        return nullptr;
    std::lock_guard lock(m_mutex);
    if (auto* found = m_index->memory.find(request.url))
        return *found;
    loadDiskIndexLocked();
    const std::string key = keyForURL(request.url);
    // The index decides: a file it does not list is a miss, and the disk is not asked.
    if (!m_index->disk.contains(key))
        return nullptr;
    const auto path = m_directory / key;
    auto bytes = readFile(path);
    auto decoded = bytes ? decodeCachedResponseFile(*bytes) : std::nullopt;
    if (!decoded) {
        // A cache holds nothing that cannot be fetched again: a damaged entry is simply dropped.
        if (bytes)
            log("URLCache: removed the damaged entry " + path.string());
        // Also reached when the file could not be read, for instance because something else
        // deleted it; the index must stop counting it.
        removeLocked(key);
        return nullptr;
    }
    m_index->touch(key);
    markUsed(path);
    auto response = std::make_shared<const CachedURLResponse>(std::move(*decoded));
    // A response too large for memory is still returned, and is read from its file again next
    // time.
    if (auto cost = memoryCost(*response); cost <= m_memoryCapacity)
        m_index->memory.insert(request.url, response, cost);
    return response;
}

void URLCache::storeCachedResponse(std::shared_ptr<const CachedURLResponse> response, const HttpRequest& request)
{
    if (!response || !isCacheable(request))
        return;
    const std::string key = keyForURL(request.url);
    const bool fitsFile = response->url.size() <= kMaxCachedURLLength
        && response->mimeType.size() <= kMaxCachedTypeLength
        && response->textEncodingName.size() <= kMaxCachedTypeLength
        && response->data.size() <= kMaxCachedDataLength;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(m_mutex);
        // When the new response does not fit, the old one is erased too, or memory would go on
        // answering with it.
        if (auto cost = memoryCost(*response); cost <= m_memoryCapacity)
            m_index->memory.insert(request.url, response, cost);
        else
            m_index->memory.erase(request.url);
        // Loading also creates the folder that the file goes into.
        loadDiskIndexLocked();
        // Read under the lock before the write, to be compared after it: if this is 4 and a
        // removal makes it 5 meanwhile, the file just written is deleted again.
        generation = m_generation;
    }
    // Encoded and written without the lock: readers on the main thread need not wait for the disk.
    std::string file = fitsFile ? encodeCachedResponseFile(*response) : std::string();
    const auto path = m_directory / key;
    if (!fitsFile || file.size() > m_diskCapacity) {
        std::lock_guard lock(m_mutex);
        removeLocked(key); // What the file holds is no longer the response for this URL.
        return;
    }
    if (!writeFileAtomically(path, file, 0600))
        return; // Logged; the response stays in memory.
    // Replaces the file system's time with the one from Clock, so that all entries sort by the
    // same clock in the next run.
    markUsed(path);
    std::lock_guard lock(m_mutex);
    // One counter serves all URLs, so removing a different URL during the write also discards this
    // file; the copy in memory is not touched here.
    if (generation != m_generation) {
        // Everything, or this URL, was removed while the file was written.
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        m_index->forget(key);
        return;
    }
    m_index->put(key, file.size());
    // The new entry is at the front and no larger than the capacity, so trimming ends before
    // reaching it. With a capacity of 100, files of 60 and 30 (the older) plus a new one of 40
    // make 130; dropping the 30 leaves 100, which fits.
    trimDiskLocked();
}

void URLCache::removeCachedResponseForRequest(const HttpRequest& request)
{
    std::lock_guard lock(m_mutex);
    m_index->memory.erase(request.url);
    loadDiskIndexLocked();
    removeLocked(keyForURL(request.url));
    // Raised under the same lock as the removal, so a store that is still writing its file cannot
    // bring the response back on disk.
    ++m_generation;
}

void URLCache::removeAllCachedResponses()
{
    std::lock_guard lock(m_mutex);
    m_index->memory.clear();
    // The keys come from the index, so without loading it first the files of earlier runs would be
    // left behind.
    loadDiskIndexLocked();
    // Copied because removeLocked() erases from `diskOrder`, which would invalidate a loop over
    // it.
    std::vector<std::string> keys(m_index->diskOrder.begin(), m_index->diskOrder.end());
    for (const auto& key : keys)
        removeLocked(key);
    ++m_generation;
}

std::size_t URLCache::currentMemoryUsage() const
{
    std::lock_guard lock(m_mutex);
    return m_index->memory.totalCost();
}

std::size_t URLCache::currentDiskUsage() const
{
    std::lock_guard lock(m_mutex);
    // The first call may scan the folder, and even delete files to fit the capacity.
    loadDiskIndexLocked();
    return m_index->diskTotal;
}

void URLCache::loadDiskIndexLocked() const
{
    if (m_index->diskLoaded)
        return;
    // Set before the scan, so a folder that cannot be opened leaves an empty index and is not
    // tried again.
    m_index->diskLoaded = true;
    std::error_code error;
    std::filesystem::create_directories(m_directory, error);
    // (modified, name, size): the least recently used first.
    std::vector<std::tuple<std::filesystem::file_time_type, std::string, std::size_t>> found;
    std::set<std::string> temporaryOwners;
    for (const auto& entry : std::filesystem::directory_iterator(m_directory, error)) {
        const std::string name = entry.path().filename().string();
        std::error_code ignored;
        if (isEntryFileName(name) && entry.is_regular_file(ignored)) {
            auto size = entry.file_size(ignored);
            auto modified = entry.last_write_time(ignored);
            found.emplace_back(modified, name, static_cast<std::size_t>(size));
        } else if (auto at = name.find(".tmp."); at != std::string::npos && isEntryFileName(name.substr(0, at))) {
            // The part before ".tmp." names the entry being written; the set keeps an entry with
            // several temporaries from being cleaned up more than once.
            temporaryOwners.insert(name.substr(0, at));
        }
    }
    // put() adds at the front, so going from oldest to newest leaves the newest first: times 10,
    // 20, 30 end up as 30, 20, 10. Equal times fall back to the name.
    std::sort(found.begin(), found.end());
    for (const auto& [modified, name, size] : found)
        m_index->put(name, size);
    // Writes a killed run left half done.
    for (const auto& owner : temporaryOwners)
        removeStaleTemporaries(m_directory / owner);
    // The files found may exceed this cache's capacity, for instance when an earlier run had a
    // larger one.
    trimDiskLocked();
}

void URLCache::trimDiskLocked() const
{
    while (m_index->diskTotal > m_diskCapacity && !m_index->diskOrder.empty())
        removeLocked(m_index->diskOrder.back());
}

void URLCache::removeLocked(const std::string& key) const
{
    std::error_code ignored;
    // The file goes first, while `key` is still valid: forget() may destroy the string it refers
    // to.
    std::filesystem::remove(m_directory / key, ignored);
    m_index->forget(key);
}

} // namespace platform
