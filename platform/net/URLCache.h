#pragma once

// The process's cache of responses, keyed by the request's URL: in memory first, then one file per
// response in "<cache directory>/URLCache". Both are bounded in bytes and give up the least
// recently used responses first. Only GET requests are cached.
//
//   auto cache = platform::URLCache::shared();
//   if (auto cached = cache->cachedResponseForRequest(request))
//       show(cached->data);
//   cache->storeCachedResponse(std::make_shared<const platform::CachedURLResponse>(
//       platform::CachedURLResponse::make(request.url, "image/png", png)), request);
//
// The shared instance can be replaced (the application installs a subclass that serves its own
// files for some URLs) and is destroyed with the other shared instances. Files are written
// atomically; a file that is cut short or damaged is a miss, and is removed (logged). Every member
// is thread-safe: responses are stored from the workers that receive them.

#include "platform/foundation/Object.h"
#include "platform/net/CachedURLResponse.h"
#include "platform/net/Forward.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace platform {

class URLCache : public Object {
public:
    static constexpr std::size_t kDefaultMemoryCapacity = 4 * 1024 * 1024;
    static constexpr std::size_t kDefaultDiskCapacity = 32 * 1024 * 1024;

    // The process's cache: made on first use with the default capacities, in the cache directory
    // in force then.
    static std::shared_ptr<URLCache> shared();
    static void setShared(std::shared_ptr<URLCache>);

    URLCache();
    // Capacities in bytes. A response larger than a capacity is not kept there.
    URLCache(std::size_t memoryCapacity, std::size_t diskCapacity, std::filesystem::path directory);
    ~URLCache() override;

    // The response kept for the request's URL, now the most recently used; nullptr when none is.
    virtual std::shared_ptr<const CachedURLResponse> cachedResponseForRequest(const HttpRequest&);
    // Keeps `response` for the request's URL, in memory and on disk, replacing what was kept.
    virtual void storeCachedResponse(std::shared_ptr<const CachedURLResponse>, const HttpRequest&);
    virtual void removeCachedResponseForRequest(const HttpRequest&);
    virtual void removeAllCachedResponses();

    std::size_t memoryCapacity() const { return m_memoryCapacity; }
    std::size_t diskCapacity() const { return m_diskCapacity; }
    std::size_t currentMemoryUsage() const;
    std::size_t currentDiskUsage() const;
    const std::filesystem::path& directory() const { return m_directory; }
    // The file that holds, or would hold, the response for `url`.
    std::filesystem::path pathForURL(std::string_view url) const;

private:
    struct Index;

    // The index is read from the folder lazily, so these change it from const readers too; all
    // are called with m_mutex held.
    // Reads the folder's entries into the disk index on first use.
    void loadDiskIndexLocked() const;
    // Drops the least recently used files until the disk usage fits.
    void trimDiskLocked() const;
    // Drops the file named `key` and its index entry.
    void removeLocked(const std::string& key) const;

    const std::size_t m_memoryCapacity;
    const std::size_t m_diskCapacity;
    const std::filesystem::path m_directory;
    mutable std::mutex m_mutex; // Guards m_index and m_generation.
    std::unique_ptr<Index> m_index;
    // Counts removals of everything, so that a file written meanwhile is not kept.
    std::uint64_t m_generation { 0 };
};

} // namespace platform
