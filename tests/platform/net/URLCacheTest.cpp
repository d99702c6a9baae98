/*
 * Checks a response cache with two levels, memory and files, each with its own capacity and its
 * own order of use. Tests switch a level off by giving it a capacity of 0, so that a hit can only
 * come from the other. A second cache object on the same folder plays the next run of the program,
 * as it starts with nothing in memory and knows only the files. The last tests cover the shared
 * instance and use from several threads.
 */
#include "support/PlatformTest.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/URLCache.h"

#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace tavo::test;
using platform::CachedURLResponse;
using platform::HttpRequest;
using platform::URLCache;

namespace {

// The method stays at its default, GET, the only one the cache accepts.
HttpRequest getRequest(const std::string& url)
{
    HttpRequest request;
    request.url = url;
    return request;
}

std::shared_ptr<const CachedURLResponse> response(
    const std::string& url, std::string data, std::string type = "image/png")
{
    return std::make_shared<const CachedURLResponse>(
        CachedURLResponse::make(url, std::move(type), std::move(data)));
}

// The size of an entry's file for `url` and `data` of image/png.
std::size_t fileSize(const std::string& url, const std::string& data)
{
    // Asks the encoder for the size, so that capacities below can be exact multiples of an entry
    // and follow any change of the file format.
    return platform::encodeCachedResponseFile(*response(url, data)).size();
}

} // namespace

class URLCacheTest : public PlatformTest {
protected:
    // The same folder for every cache in a test, which is how one cache finds what an earlier one
    // left.
    std::filesystem::path folder() const { return cacheDir() / "cache-under-test"; }
    std::shared_ptr<URLCache> makeCache(std::size_t memory = URLCache::kDefaultMemoryCapacity,
        std::size_t disk = URLCache::kDefaultDiskCapacity)
    {
        return std::make_shared<URLCache>(memory, disk, folder());
    }
};

TEST_F(URLCacheTest, KeepsResponsesInMemoryAndOnDiskForTheNextRun)
{
    const std::string url = "https://pictures.example/car.png?size=2";
    // The response's own URL differs from the requested one, as after a redirection, and entries
    // have to be found by the requested one. The data holds a zero byte, so its length of 7 is
    // given outright; without it the string would end after "PNG".
    auto stored = std::make_shared<const CachedURLResponse>(
        CachedURLResponse { url + "&final", "image/png", "utf-8", 7, std::string("\x89PNG\0\x01\xFF", 7) });
    {
        // Lives only in this block, so the first cache is gone before the next run opens the
        // folder.
        auto cache = makeCache();
        EXPECT_FALSE(cache->cachedResponseForRequest(getRequest(url)));
        cache->storeCachedResponse(stored, getRequest(url));
        EXPECT_EQ(cache->cachedResponseForRequest(getRequest(url)), stored); // The very same object.
        EXPECT_GT(cache->currentMemoryUsage(), 0u);
        EXPECT_TRUE(std::filesystem::is_regular_file(cache->pathForURL(url)));
        // Cached responses are the user's own, so the file must not be readable by the group.
        EXPECT_EQ(std::filesystem::status(cache->pathForURL(url)).permissions()
                & std::filesystem::perms::group_read,
            std::filesystem::perms::none);
    }
    auto nextRun = makeCache();
    auto read = nextRun->cachedResponseForRequest(getRequest(url));
    ASSERT_TRUE(read);
    // Compares contents this time, since the response was rebuilt from its file.
    EXPECT_EQ(*read, *stored);
    // The query is part of the key: the same address without it is a different entry.
    EXPECT_FALSE(nextRun->cachedResponseForRequest(getRequest("https://pictures.example/car.png")));
}

TEST_F(URLCacheTest, OnlyGetRequestsAreCached)
{
    auto cache = makeCache();
    HttpRequest post = getRequest("https://api.example/upload");
    post.method = "POST";
    cache->storeCachedResponse(response(post.url, "answer"), post);
    EXPECT_FALSE(cache->cachedResponseForRequest(post));
    // The refused store left nothing behind that a GET for the same URL could find.
    EXPECT_FALSE(cache->cachedResponseForRequest(getRequest(post.url)));
    cache->storeCachedResponse(response(post.url, "answer"), getRequest(post.url));
    // An entry for this URL exists now, yet a POST still misses, so the method is checked on
    // reading as well as on storing.
    EXPECT_FALSE(cache->cachedResponseForRequest(post));
}

TEST_F(URLCacheTest, RemovesOneResponseOrAll)
{
    auto cache = makeCache();
    for (const char* url : { "https://a.example/1", "https://a.example/2", "https://a.example/3" })
        cache->storeCachedResponse(response(url, url), getRequest(url));

    cache->removeCachedResponseForRequest(getRequest("https://a.example/2"));
    EXPECT_FALSE(cache->cachedResponseForRequest(getRequest("https://a.example/2")));
    // Removal has to reach the file too, or the next run would bring the response back.
    EXPECT_FALSE(std::filesystem::exists(cache->pathForURL("https://a.example/2")));
    EXPECT_TRUE(cache->cachedResponseForRequest(getRequest("https://a.example/1")));

    cache->removeAllCachedResponses();
    EXPECT_EQ(cache->currentMemoryUsage(), 0u);
    EXPECT_EQ(cache->currentDiskUsage(), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(folder()));
    // Asks a new cache, whose memory is empty, so the miss shows that the files are gone for good.
    EXPECT_FALSE(makeCache()->cachedResponseForRequest(getRequest("https://a.example/1")));
}

TEST_F(URLCacheTest, DamagedOrCutFilesAreMissesAndAreRemoved)
{
    const std::string url = "https://pictures.example/pin.png";
    const std::string intact = platform::encodeCachedResponseFile(*response(url, "picture bytes"));
    struct Case {
        const char* name;
        std::string contents;
    };
    std::string flipped = intact;
    // Changes a single bit in the middle and leaves the file's size as it was, so a check of
    // lengths alone would not notice.
    flipped[flipped.size() / 2] ^= 0x20;
    std::string hugeLength = intact;
    // The length takes 8 bytes from offset 28, lowest byte first, so offset 35 is its top byte.
    // The value becomes enormous and must be refused before anything is read or allocated by it.
    hugeLength[28 + 7] = '\x7F'; // The data length's top byte.
    const Case cases[] = {
        { "empty", "" },
        { "cut short", intact.substr(0, intact.size() - 5) },
        { "cut in the header", intact.substr(0, 12) },
        { "one byte changed", flipped },
        { "a length beyond the file", hugeLength },
        { "longer than its entry", intact + "x" },
        { "another format", "GIF89a not an entry at all, long enough to hold a header and a digest" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An output stream does not create missing folders, so the folder has to exist before the
        // damaged file is written.
        std::filesystem::create_directories(folder());
        // A new cache for each case holds nothing in memory, so the lookup has to go to the
        // damaged file.
        auto cache = makeCache();
        const auto path = cache->pathForURL(url);
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before the cache looks.
        std::ofstream(path, std::ios::binary) << c.contents;
        auto before = loggedLines().size();

        EXPECT_FALSE(cache->cachedResponseForRequest(getRequest(url)));

        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(cache->currentDiskUsage(), 0u);
        // Exactly one line is logged for each damaged file, and asserting this makes sure that
        // back() is that line.
        ASSERT_EQ(loggedLines().size(), before + 1);
        EXPECT_NE(loggedLines().back().find("damaged entry"), std::string::npos) << loggedLines().back();
        // The same URL can be cached again.
        cache->storeCachedResponse(response(url, "fresh"), getRequest(url));
        // Read through another new cache, which shows that the fresh response reached the disk and
        // not just memory.
        EXPECT_EQ(makeCache()->cachedResponseForRequest(getRequest(url))->data, "fresh");
        cache->removeAllCachedResponses();
    }
}

TEST_F(URLCacheTest, DiskGivesUpTheLeastRecentlyUsedAcrossRuns)
{
    const std::string data(100, 'p');
    // The URLs numbered 1 to 4 have equal length, so this one size holds for all of their entries.
    const std::size_t entry = fileSize("https://a.example/1", data);
    {
        auto cache = makeCache(0, 3 * entry); // Nothing in memory: every read goes to the disk.
        for (const char* url : { "https://a.example/1", "https://a.example/2", "https://a.example/3" }) {
            cache->storeCachedResponse(response(url, data), getRequest(url));
            // Sets the times of use a second apart, so that the order of eviction never hangs on a
            // tie.
            clock().advance(1s);
        }
        // The order from oldest to newest is now 2, 3, 1, no longer the order of storing.
        ASSERT_TRUE(cache->cachedResponseForRequest(getRequest("https://a.example/1"))); // Now the most recent.
        clock().advance(1s);
        EXPECT_EQ(cache->currentDiskUsage(), 3 * entry);
    }
    // The next run knows the order of use from the files, and holds less.
    auto cache = makeCache(0, 2 * entry);
    // Three entries are found but only two fit, so the cache trims itself before any store, and
    // the oldest, 2, goes.
    EXPECT_EQ(cache->currentDiskUsage(), 2 * entry);
    EXPECT_FALSE(cache->cachedResponseForRequest(getRequest("https://a.example/2")));
    EXPECT_FALSE(std::filesystem::exists(cache->pathForURL("https://a.example/2")));
    // This read also renews entry 1, which leaves 3 as the oldest when 4 is stored next.
    EXPECT_TRUE(cache->cachedResponseForRequest(getRequest("https://a.example/1")));

    cache->storeCachedResponse(response("https://a.example/4", data), getRequest("https://a.example/4"));
    EXPECT_FALSE(cache->cachedResponseForRequest(getRequest("https://a.example/3")));
    EXPECT_TRUE(cache->cachedResponseForRequest(getRequest("https://a.example/1")));
    EXPECT_TRUE(cache->cachedResponseForRequest(getRequest("https://a.example/4")));
    EXPECT_EQ(cache->currentDiskUsage(), 2 * entry);

    // A response larger than the whole disk capacity is kept in memory only, if at all.
    cache->storeCachedResponse(
        response("https://a.example/big", std::string(3 * entry, 'b')), getRequest("https://a.example/big"));
    EXPECT_FALSE(std::filesystem::exists(cache->pathForURL("https://a.example/big")));
    // An entry that can never fit must not push out the others first: the two already kept are
    // still there.
    EXPECT_EQ(cache->currentDiskUsage(), 2 * entry);
}

TEST_F(URLCacheTest, MemoryGivesUpTheLeastRecentlyUsed)
{
    const std::string url1 = "https://a.example/1";
    const std::string url2 = "https://a.example/2";
    const std::string data(1000, 'm');
    // Memory is counted as URL, type and data: 19 + 9 + 1000 = 1028 bytes here. Two such entries
    // fill the cache exactly.
    const std::size_t cost = url1.size() + std::string("image/png").size() + data.size();
    auto cache = makeCache(2 * cost, 0); // Nothing on disk: every hit is a memory hit.
    cache->storeCachedResponse(response(url1, data), getRequest(url1));
    cache->storeCachedResponse(response(url2, data), getRequest(url2));
    // Renews entry 1, so that the third store evicts entry 2.
    ASSERT_TRUE(cache->cachedResponseForRequest(getRequest(url1)));
    cache->storeCachedResponse(response("https://a.example/3", data), getRequest("https://a.example/3"));

    EXPECT_TRUE(cache->cachedResponseForRequest(getRequest(url1)));
    EXPECT_FALSE(cache->cachedResponseForRequest(getRequest(url2)));
    // Usage may equal the capacity; only going beyond it evicts.
    EXPECT_EQ(cache->currentMemoryUsage(), 2 * cost);
    EXPECT_EQ(cache->currentDiskUsage(), 0u);
    // Too large for memory: not kept, and it drops what was kept for its URL.
    cache->storeCachedResponse(response(url1, std::string(3 * cost, 'x')), getRequest(url1));
    // With the disk off, the older response would show up here if it had stayed in memory.
    EXPECT_FALSE(cache->cachedResponseForRequest(getRequest(url1)));
}

TEST_F(URLCacheTest, StaleTemporariesOfAKilledWriteAreRemovedOnFirstUse)
{
    // Serves only to learn the entry's path, from which the name of the temporary is built.
    auto writer = makeCache();
    const auto entry = writer->pathForURL("https://a.example/1");
    std::filesystem::create_directories(folder());
    const auto stale = entry.string() + ".tmp.AbC123";
    std::ofstream(stale) << "half a file";

    auto cache = makeCache();
    // This call is the cache's first use and does the clearing, so it has to come before the check
    // that the file is gone. Temporaries do not count towards the usage.
    EXPECT_EQ(cache->currentDiskUsage(), 0u);
    EXPECT_FALSE(std::filesystem::exists(stale));
}

TEST_F(URLCacheTest, SharedCacheLivesInTheCacheDirectoryAndCanBeReplaced)
{
    class ServingCache final : public URLCache {
    public:
        using URLCache::URLCache;
        // Serves one file name on any host and passes the rest to the ordinary lookup.
        std::shared_ptr<const CachedURLResponse> cachedResponseForRequest(const HttpRequest& request) override
        {
            if (request.url.ends_with("/served.png"))
                return response(request.url, "from the application");
            return URLCache::cachedResponseForRequest(request);
        }
    };

    auto shared = URLCache::shared();
    // The shared cache is created once and then handed out again.
    EXPECT_EQ(shared, URLCache::shared());
    EXPECT_EQ(shared->directory(), platform::cacheDirectory() / "URLCache");
    EXPECT_EQ(shared->directory().parent_path(), cacheDir());

    URLCache::setShared(std::make_shared<ServingCache>(1024, 1024, folder()));
    EXPECT_EQ(URLCache::shared()->cachedResponseForRequest(getRequest("https://any.example/x/served.png"))->data,
        "from the application");
    EXPECT_FALSE(URLCache::shared()->cachedResponseForRequest(getRequest("https://any.example/other.png")));

    platform::SharedInstances::resetAll();
    // After the reset a new shared cache is made on demand, and the cast gives null because it is
    // no longer the test's own class.
    EXPECT_EQ(dynamic_cast<ServingCache*>(URLCache::shared().get()), nullptr)
        << "the replacement outlived the reset";
}

TEST_F(URLCacheTest, WorkersStoreWhileOthersReadAndRemove)
{
    const std::string data(200, 'w');
    // The workers' URLs end in two digits like this one, so every entry has this size.
    const std::size_t entry = fileSize("https://a.example/00", data);
    // Four workers with ten URLs each make 40 entries, while the disk has room for 8.
    auto cache = makeCache(8 * entry, 8 * entry); // Small enough that stores keep evicting.
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                // The first digit is the worker and the second cycles, so worker 2 at step 13 uses
                // "23". No two workers share a URL.
                const std::string url = "https://a.example/" + std::to_string(t) + std::to_string(i % 10);
                cache->storeCachedResponse(response(url, data), getRequest(url));
                // A miss is allowed, as another worker's store may have evicted the entry in
                // between; a hit has to be whole.
                if (auto read = cache->cachedResponseForRequest(getRequest(url))) {
                    EXPECT_EQ(read->data, data);
                }
                // True at steps 0, 17 and 34, so removals mix with the stores and evictions of the
                // other workers.
                if (i % 17 == 0)
                    cache->removeCachedResponseForRequest(getRequest(url));
            }
        });
    }
    // The workers use the cache and this test's locals by reference, so all must have ended before
    // the totals are read.
    for (auto& worker : workers)
        worker.join();

    // What is left is within bounds, and the disk holds exactly what the index counts.
    EXPECT_LE(cache->currentDiskUsage(), 8 * entry);
    EXPECT_LE(cache->currentMemoryUsage(), 8 * entry);
    // Adds up the files independently of the cache, so a file the index lost, or one it counts but
    // no longer has, shows as a difference.
    std::size_t onDisk = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder())) {
        onDisk += file.file_size();
        // Each file left must decode as a complete entry, so a half-written one would be caught.
        EXPECT_TRUE(platform::decodeCachedResponseFile(*platform::readFile(file.path()))) << file.path();
    }
    EXPECT_EQ(onDisk, cache->currentDiskUsage());
}
