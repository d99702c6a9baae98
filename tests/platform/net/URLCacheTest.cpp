#include "support/PlatformTest.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/URLCache.h"

#include <fstream>
#include <memory>
#include <string>

using namespace tavo::test;
using platform::CachedURLResponse;
using platform::HttpRequest;
using platform::URLCache;

namespace {

HttpRequest get(const std::string& url)
{
    HttpRequest request;
    request.url = url;
    return request;
}

std::shared_ptr<const CachedURLResponse> response(const std::string& url, std::string data, std::string type = "image/png")
{
    return std::make_shared<const CachedURLResponse>(CachedURLResponse::make(url, std::move(type), std::move(data)));
}

// The size of an entry's file for `url` and `data` of image/png.
std::size_t fileSize(const std::string& url, const std::string& data)
{
    return platform::encodeCachedResponseFile(*response(url, data)).size();
}

} // namespace

class URLCacheTest : public PlatformTest {
protected:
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
    auto stored = std::make_shared<const CachedURLResponse>(CachedURLResponse {
        url + "&final", "image/png", "utf-8", 7, std::string("\x89PNG\0\x01\xFF", 7) });
    {
        auto cache = makeCache();
        EXPECT_FALSE(cache->cachedResponseForRequest(get(url)));
        cache->storeCachedResponse(stored, get(url));
        EXPECT_EQ(cache->cachedResponseForRequest(get(url)), stored); // The very same object.
        EXPECT_GT(cache->currentMemoryUsage(), 0u);
        EXPECT_TRUE(std::filesystem::is_regular_file(cache->pathForURL(url)));
        EXPECT_EQ(std::filesystem::status(cache->pathForURL(url)).permissions() & std::filesystem::perms::group_read,
            std::filesystem::perms::none);
    }
    auto nextRun = makeCache();
    auto read = nextRun->cachedResponseForRequest(get(url));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, *stored);
    EXPECT_FALSE(nextRun->cachedResponseForRequest(get("https://pictures.example/car.png")));
}

TEST_F(URLCacheTest, OnlyGetRequestsAreCached)
{
    auto cache = makeCache();
    HttpRequest post = get("https://api.example/upload");
    post.method = "POST";
    cache->storeCachedResponse(response(post.url, "answer"), post);
    EXPECT_FALSE(cache->cachedResponseForRequest(post));
    EXPECT_FALSE(cache->cachedResponseForRequest(get(post.url)));
    cache->storeCachedResponse(response(post.url, "answer"), get(post.url));
    EXPECT_FALSE(cache->cachedResponseForRequest(post));
}

TEST_F(URLCacheTest, RemovesOneResponseOrAll)
{
    auto cache = makeCache();
    for (const char* url : { "https://a.example/1", "https://a.example/2", "https://a.example/3" })
        cache->storeCachedResponse(response(url, url), get(url));

    cache->removeCachedResponseForRequest(get("https://a.example/2"));
    EXPECT_FALSE(cache->cachedResponseForRequest(get("https://a.example/2")));
    EXPECT_FALSE(std::filesystem::exists(cache->pathForURL("https://a.example/2")));
    EXPECT_TRUE(cache->cachedResponseForRequest(get("https://a.example/1")));

    cache->removeAllCachedResponses();
    EXPECT_EQ(cache->currentMemoryUsage(), 0u);
    EXPECT_EQ(cache->currentDiskUsage(), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(folder()));
    EXPECT_FALSE(makeCache()->cachedResponseForRequest(get("https://a.example/1")));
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
    flipped[flipped.size() / 2] ^= 0x20;
    std::string hugeLength = intact;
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
        std::filesystem::create_directories(folder());
        auto cache = makeCache();
        const auto path = cache->pathForURL(url);
        std::ofstream(path, std::ios::binary) << c.contents;
        auto before = loggedLines().size();

        EXPECT_FALSE(cache->cachedResponseForRequest(get(url)));

        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(cache->currentDiskUsage(), 0u);
        ASSERT_EQ(loggedLines().size(), before + 1);
        EXPECT_NE(loggedLines().back().find("damaged entry"), std::string::npos) << loggedLines().back();
        // The same URL can be cached again.
        cache->storeCachedResponse(response(url, "fresh"), get(url));
        EXPECT_EQ(makeCache()->cachedResponseForRequest(get(url))->data, "fresh");
        cache->removeAllCachedResponses();
    }
}

TEST_F(URLCacheTest, DiskGivesUpTheLeastRecentlyUsedAcrossRuns)
{
    const std::string data(100, 'p');
    const std::size_t entry = fileSize("https://a.example/1", data);
    {
        auto cache = makeCache(0, 3 * entry); // Nothing in memory: every read goes to the disk.
        for (const char* url : { "https://a.example/1", "https://a.example/2", "https://a.example/3" }) {
            cache->storeCachedResponse(response(url, data), get(url));
            clock().advance(1s);
        }
        ASSERT_TRUE(cache->cachedResponseForRequest(get("https://a.example/1"))); // Now the most recent.
        clock().advance(1s);
        EXPECT_EQ(cache->currentDiskUsage(), 3 * entry);
    }
    // The next run knows the order of use from the files, and holds less.
    auto cache = makeCache(0, 2 * entry);
    EXPECT_EQ(cache->currentDiskUsage(), 2 * entry);
    EXPECT_FALSE(cache->cachedResponseForRequest(get("https://a.example/2")));
    EXPECT_FALSE(std::filesystem::exists(cache->pathForURL("https://a.example/2")));
    EXPECT_TRUE(cache->cachedResponseForRequest(get("https://a.example/1")));

    cache->storeCachedResponse(response("https://a.example/4", data), get("https://a.example/4"));
    EXPECT_FALSE(cache->cachedResponseForRequest(get("https://a.example/3")));
    EXPECT_TRUE(cache->cachedResponseForRequest(get("https://a.example/1")));
    EXPECT_TRUE(cache->cachedResponseForRequest(get("https://a.example/4")));
    EXPECT_EQ(cache->currentDiskUsage(), 2 * entry);

    // A response larger than the whole disk capacity is kept in memory only, if at all.
    cache->storeCachedResponse(response("https://a.example/big", std::string(3 * entry, 'b')), get("https://a.example/big"));
    EXPECT_FALSE(std::filesystem::exists(cache->pathForURL("https://a.example/big")));
    EXPECT_EQ(cache->currentDiskUsage(), 2 * entry);
}

TEST_F(URLCacheTest, MemoryGivesUpTheLeastRecentlyUsed)
{
    const std::string url1 = "https://a.example/1";
    const std::string url2 = "https://a.example/2";
    const std::string data(1000, 'm');
    const std::size_t cost = url1.size() + std::string("image/png").size() + data.size();
    auto cache = makeCache(2 * cost, 0); // Nothing on disk: every hit is a memory hit.
    cache->storeCachedResponse(response(url1, data), get(url1));
    cache->storeCachedResponse(response(url2, data), get(url2));
    ASSERT_TRUE(cache->cachedResponseForRequest(get(url1)));
    cache->storeCachedResponse(response("https://a.example/3", data), get("https://a.example/3"));

    EXPECT_TRUE(cache->cachedResponseForRequest(get(url1)));
    EXPECT_FALSE(cache->cachedResponseForRequest(get(url2)));
    EXPECT_EQ(cache->currentMemoryUsage(), 2 * cost);
    EXPECT_EQ(cache->currentDiskUsage(), 0u);
    // Too large for memory: not kept, and it drops what was kept for its URL.
    cache->storeCachedResponse(response(url1, std::string(3 * cost, 'x')), get(url1));
    EXPECT_FALSE(cache->cachedResponseForRequest(get(url1)));
}

TEST_F(URLCacheTest, StaleTemporariesOfAKilledWriteAreRemovedOnFirstUse)
{
    auto writer = makeCache();
    const auto entry = writer->pathForURL("https://a.example/1");
    std::filesystem::create_directories(folder());
    const auto stale = entry.string() + ".tmp.AbC123";
    std::ofstream(stale) << "half a file";

    auto cache = makeCache();
    EXPECT_EQ(cache->currentDiskUsage(), 0u);
    EXPECT_FALSE(std::filesystem::exists(stale));
}

TEST_F(URLCacheTest, SharedCacheLivesInTheCacheDirectoryAndCanBeReplaced)
{
    class ServingCache final : public URLCache {
    public:
        using URLCache::URLCache;
        std::shared_ptr<const CachedURLResponse> cachedResponseForRequest(const HttpRequest& request) override
        {
            if (request.url.ends_with("/served.png"))
                return response(request.url, "from the application");
            return URLCache::cachedResponseForRequest(request);
        }
    };

    auto shared = URLCache::shared();
    EXPECT_EQ(shared, URLCache::shared());
    EXPECT_EQ(shared->directory(), platform::cacheDirectory() / "URLCache");
    EXPECT_EQ(shared->directory().parent_path(), cacheDir());

    URLCache::setShared(std::make_shared<ServingCache>(1024, 1024, folder()));
    EXPECT_EQ(URLCache::shared()->cachedResponseForRequest(get("https://any.example/x/served.png"))->data,
        "from the application");
    EXPECT_FALSE(URLCache::shared()->cachedResponseForRequest(get("https://any.example/other.png")));

    platform::SharedInstances::resetAll();
    EXPECT_EQ(dynamic_cast<ServingCache*>(URLCache::shared().get()), nullptr) << "the replacement outlived the reset";
}
