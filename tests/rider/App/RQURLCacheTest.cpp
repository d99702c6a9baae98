/*
 * Checks a cache that answers requests for files shipped with the application from the bundle and
 * leaves other names to ordinary caching. The file is chosen by the last part of the URL's path,
 * so host, folders and scheme do not matter. A served response is kept and handed out again until
 * the cache is emptied, after which the file is served anew.
 */
#include "rider/App/RQURLCache.h"

#include "platform/foundation/Bundle.h"
#include "platform/net/CachedURLResponse.h"
#include "platform/net/HttpRequest.h"
#include "tests/support/PlatformTest.h"

#include <gtest/gtest.h>

namespace {

platform::HttpRequest get(std::string url)
{
    platform::HttpRequest request;
    request.url = std::move(url);
    return request;
}

class RQURLCacheTest : public tavo::test::PlatformTest {};

TEST_F(RQURLCacheTest, ServesEveryShippedAssetWhateverTheHost)
{
    rider::RQURLCache cache;
    // The first count is of the names the cache claims to serve, the second of the responses it
    // holds before a request is made. Adding or dropping an asset means changing both numbers.
    EXPECT_EQ(rider::RQURLCache::servedFileNames().size(), 33u);
    EXPECT_EQ(cache.cachedObjects().size(), 33u) << "every asset ships with the application";

    struct Case {
        const char* url;
        const char* mimeType;
        const char* resource; // In the "web" folder; none for a font.
    };
    const std::vector<Case> cases {
        { "https://pages.example/surge/jquery-1.6.4.min.js", "application/javascript", "jquery-1.6.4.min.js" },
        { "http://cdn.example/a/b/close_blue@2x.png?v=3#top", "image/png", "close_blue@2x.png" },
        { "https://x.example/close_blue%402x.png", "image/png", "close_blue@2x.png" },
        { "https://x.example/img/map-tavox.png", "image/png", "map-tavox.png" },
        { "https://x.example/callout@2x.png", "image/png", "callout@2x.png" },
        { "file:///somewhere/fonts/TavoBrand-News.otf", "font/opentype", nullptr },
        { "not a url/TavoBrandTwo-WideBook.otf?x", "font/opentype", nullptr },
    };
    for (const auto& c : cases) {
        auto response = cache.cachedResponseForRequest(get(c.url));
        ASSERT_NE(response, nullptr) << c.url;
        EXPECT_EQ(response->mimeType, c.mimeType) << c.url;
        EXPECT_EQ(response->textEncodingName, "");
        EXPECT_EQ(response->expectedContentLength, static_cast<std::int64_t>(response->data.size()));
        EXPECT_FALSE(response->data.empty()) << c.url;
        // The font rows name no file to compare with, so for them it is enough that the data is
        // not empty.
        if (c.resource) {
            EXPECT_EQ(response->data, platform::Bundle::main().readResource(c.resource, "", "web")) << c.url;
        }
    }
}

TEST_F(RQURLCacheTest, KeepsTheResponseUntilEverythingIsRemoved)
{
    rider::RQURLCache cache;
    auto first = cache.cachedResponseForRequest(get("https://a.example/TavoBrand-News.otf"));
    ASSERT_NE(first, nullptr);
    // Compares pointers: another host and folder must give the very same response object, not an
    // equal one.
    EXPECT_EQ(cache.cachedResponseForRequest(get("https://b.example/other/TavoBrand-News.otf")), first);

    cache.removeAllCachedResponses();
    // Emptying the cache does not stop a shipped file from being served. As first is still held,
    // its address cannot be reused, so the different pointer really means a new object with the
    // same bytes.
    auto again = cache.cachedResponseForRequest(get("https://b.example/TavoBrand-News.otf"));
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first);
    EXPECT_EQ(again->data, first->data);
}

TEST_F(RQURLCacheTest, OtherNamesGoToTheOrdinaryCache)
{
    rider::RQURLCache cache;
    EXPECT_EQ(cache.cachedResponseForRequest(get("https://a.example/logo.png")), nullptr);
    // A slash after the name, or a name that stands in the query, does not make a match.
    EXPECT_EQ(cache.cachedResponseForRequest(get("https://a.example/close_blue.png/")), nullptr);
    EXPECT_EQ(cache.cachedResponseForRequest(get("https://a.example/?file=close_blue.png")), nullptr);

    auto logo = std::make_shared<const platform::CachedURLResponse>(
        platform::CachedURLResponse::make("https://a.example/logo.png", "image/png", "bytes"));
    // This name had no answer above; once stored, it comes back with the bytes given here and not
    // with a shipped file.
    cache.storeCachedResponse(logo, get("https://a.example/logo.png"));
    auto stored = cache.cachedResponseForRequest(get("https://a.example/logo.png"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->data, "bytes");
}

} // namespace
