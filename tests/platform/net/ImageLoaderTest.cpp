/*
 * Checks how a picture gets from its source to the callers that asked for it. The loader looks
 * among its decoded pictures, then in the shared URL cache, then on the network, and callers
 * asking for a URL already being fetched join that fetch. Results arrive through the main queue,
 * so a test starts loads with load() and has to run the queue with finish() before reading them.
 * The order of each caller's events, set against the server's request counts, tells which source
 * was used. The loader and the URL cache are shared instances, which some tests reset or replace.
 */
#include "support/LocalHttpServer.h"
#include "support/PlatformTest.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/ImageLoader.h"
#include "platform/net/URLCache.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace tavo::test;
using platform::CachedURLResponse;
using platform::Color;
using platform::Image;
using platform::ImageLoader;
using platform::ImageLoadResult;
using platform::URLCache;
using Answer = tavo::test::LocalHttpServer::Answer;
using LoadOutcome = ImageLoadResult::Outcome;

namespace {

// What one caller of load() saw, in order: "pre-download" and "done", each with the thread it ran on.
struct Caller {
    std::vector<std::string> events;
    // Each callback combines this with its own thread check, so a single call off the main thread
    // turns it false for good.
    bool onMainThread { true };
    // Empty until the completion block has run, which is what finish() waits for.
    std::optional<ImageLoadResult> result;
};

std::string pngOf(Color color, platform::Size size)
{
    // At scale 1 a point is a pixel, so a size of 6 by 4 gives a PNG of 6 by 4 pixels and the
    // tests can compare sizes directly.
    return Image::withColor(color, size, 1)->pngData();
}

platform::HttpRequest get(const std::string& url)
{
    platform::HttpRequest request;
    request.url = url;
    return request;
}

Answer picture(std::string bytes, std::string type = "image/png")
{
    return Answer::text(200, std::move(bytes)).withContentType(std::move(type));
}

} // namespace

class ImageLoaderTest : public PlatformTest {
protected:
    std::string url(const std::string& path) const { return m_server.baseUrl() + path; }

    // Starts a load by a new caller; its result comes once the main queue runs.
    std::shared_ptr<Caller> load(const std::string& url)
    {
        // Both blocks hold the caller by shared pointer, so a block that runs late still has
        // somewhere to write.
        auto caller = std::make_shared<Caller>();
        ImageLoader::shared()->load(
            url,
            [caller] {
                caller->events.push_back("pre-download");
                caller->onMainThread = caller->onMainThread && platform::isMainThread();
            },
            [caller](const ImageLoadResult& result) {
                caller->events.push_back("done");
                caller->onMainThread = caller->onMainThread && platform::isMainThread();
                caller->result = result;
            });
        return caller;
    }

    // Runs the main queue until every caller has its result, then checks each had it once, there.
    void finish(const std::vector<std::shared_ptr<Caller>>& callers)
    {
        // A failed assertion leaves only this function and not the test that called it, so code
        // after finish() can still meet a caller without a result.
        ASSERT_TRUE(runUntil([&] {
            for (const auto& caller : callers) {
                if (!caller->result)
                    return false;
            }
            return true;
        }));
        // Runs what is still queued after the last result, so that a second completion would be
        // recorded before the count below.
        runPending();
        for (const auto& caller : callers) {
            EXPECT_EQ(std::count(caller->events.begin(), caller->events.end(), "done"), 1);
            EXPECT_TRUE(caller->onMainThread);
        }
        // A finished load must also leave the loader's own books, or later callers for that URL
        // could join a fetch that is over.
        EXPECT_EQ(ImageLoader::shared()->loadsInFlight(), 0u);
    }

    ImageLoadResult loadNow(const std::string& url)
    {
        auto caller = load(url);
        finish({ caller });
        // Gives a default result if finish() gave up early, instead of reading an empty optional.
        return caller->result.value_or(ImageLoadResult {});
    }

    // Each test gets a new fixture and so a new server, and request counts start from zero.
    LocalHttpServer m_server;
};

TEST_F(ImageLoaderTest, FetchesDecodesAndKeepsAPicture)
{
    m_server.script("GET", "/car.png", picture(pngOf(Color::red(), { 6, 4 })));

    auto caller = load(url("/car.png"));
    // The pre-download block runs inside load() itself, with no turn of the main queue in between.
    EXPECT_EQ(caller->events, std::vector<std::string> { "pre-download" }); // Before load() returns.
    finish({ caller });

    ASSERT_EQ(caller->result->outcome, LoadOutcome::Loaded);
    ASSERT_TRUE(caller->result->image);
    EXPECT_EQ(caller->result->image->scale(), 1);
    EXPECT_EQ(caller->result->image->size(), platform::Size(6, 4));
    EXPECT_EQ(caller->events, (std::vector<std::string> { "pre-download", "done" }));

    // Again: from memory, without the network and without the pre-download block.
    auto again = load(url("/car.png"));
    EXPECT_TRUE(again->events.empty()); // Never before load() returns, even from memory.
    finish({ again });
    // The same image object comes back, so the picture was not decoded a second time.
    EXPECT_EQ(again->result->image, caller->result->image);
    EXPECT_EQ(again->events, std::vector<std::string> { "done" });
    EXPECT_EQ(m_server.requestCount("/car.png"), 1u);
}

TEST_F(ImageLoaderTest, CallersAskingWhileTheFetchRunsShareOneRequest)
{
    m_server.script("GET", "/pin.svg",
        picture(R"(<svg xmlns="http://www.w3.org/2000/svg" width="5" height="3"/>)", "image/svg+xml"));
    m_server.script("GET", "/other.png", picture(pngOf(Color::blue(), { 2, 2 })));

    // The results come through the main queue, so the second and third callers ask while the first
    // fetch is still open, however fast the server is.
    auto first = load(url("/pin.svg"));
    auto second = load(url("/pin.svg"));
    auto other = load(url("/other.png"));
    auto third = load(url("/pin.svg"));
    // Four calls but two URLs: the three for /pin.svg count as one load and /other.png as the
    // second.
    EXPECT_EQ(ImageLoader::shared()->loadsInFlight(), 2u);
    finish({ first, second, third, other });

    EXPECT_EQ(m_server.requestCount("/pin.svg"), 1u);
    EXPECT_EQ(m_server.requestCount("/other.png"), 1u);
    for (const auto& caller : { first, second, third }) {
        // Callers that join a running fetch are still told about the download, each through its
        // own block.
        EXPECT_EQ(caller->events, (std::vector<std::string> { "pre-download", "done" }));
        ASSERT_EQ(caller->result->outcome, LoadOutcome::Loaded);
        // The fetch is decoded once and its one image handed to all three.
        EXPECT_EQ(caller->result->image, first->result->image);
        EXPECT_EQ(caller->result->image->size(), platform::Size(5, 3));
    }
    EXPECT_EQ(other->result->image->size(), platform::Size(2, 2));
}

// A response kept in the URL cache is used as it is: the picture is not asked for again, not even
// to revalidate it, so a later run shows it at once and without the network.
TEST_F(ImageLoaderTest, ACachedResponseIsUsedWithoutTheNetworkInTheNextRun)
{
    m_server.script("GET", "/car.png", picture(pngOf(Color::green(), { 4, 4 })));
    ASSERT_EQ(loadNow(url("/car.png")).outcome, LoadOutcome::Loaded);
    // The response has to be in the URL cache by the time the load has finished, because the reset
    // below drops everything held in memory.
    auto stored = URLCache::shared()->cachedResponseForRequest(get(url("/car.png")));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->mimeType, "image/png");
    EXPECT_EQ(stored->url, url("/car.png"));

    platform::SharedInstances::resetAll(); // A new run: only the files remain.
    auto caller = load(url("/car.png"));
    // Finding a cached response rules out a download for now, so the pre-download block is held
    // back.
    EXPECT_TRUE(caller->events.empty());
    finish({ caller });

    EXPECT_EQ(caller->events, std::vector<std::string> { "done" });
    ASSERT_EQ(caller->result->outcome, LoadOutcome::Loaded);
    // Compares a pixel, since the picture was decoded anew from the stored bytes and is a
    // different object from the first run's.
    EXPECT_EQ(caller->result->image->pixelColor(2, 2), Color::green());
    // The server belongs to the fixture and survives the reset, so a count of 1 covers both runs.
    EXPECT_EQ(m_server.requestCount("/car.png"), 1u);
}

TEST_F(ImageLoaderTest, TheSharedUrlCacheDecidesWhatIsCached)
{
    // The application's own cache serves some pictures from its files.
    class ServingCache final : public URLCache {
    public:
        using URLCache::URLCache;
        // Answers for one file name on any host and leaves every other request to the ordinary
        // cache.
        std::shared_ptr<const CachedURLResponse> cachedResponseForRequest(
            const platform::HttpRequest& request) override
        {
            if (!request.url.ends_with("/map-car.png"))
                return URLCache::cachedResponseForRequest(request);
            return std::make_shared<const CachedURLResponse>(
                CachedURLResponse::make(request.url, "image/png", pngOf(Color::blue(), { 3, 3 })));
        }
    };
    // Has to be in place before the load starts, since the loader asks whichever cache is shared.
    URLCache::setShared(std::make_shared<ServingCache>(1024, 0, cacheDir() / "served"));

    // The .example domain is reserved and has no such host, so a loaded picture can only have come
    // from the cache.
    auto caller = load("https://assets.example/anything/map-car.png");
    finish({ caller });

    EXPECT_EQ(caller->events, std::vector<std::string> { "done" });
    ASSERT_EQ(caller->result->outcome, LoadOutcome::Loaded);
    EXPECT_EQ(caller->result->image->size(), platform::Size(3, 3));
}

TEST_F(ImageLoaderTest, CachedBytesThatAreNoPictureAreFetchedAgain)
{
    // The entry is well formed and typed image/png; only decoding its bytes shows that they are no
    // picture.
    URLCache::shared()->storeCachedResponse(std::make_shared<const CachedURLResponse>(CachedURLResponse::make(
                                                url("/car.png"), "image/png", "garbage")),
        get(url("/car.png")));
    m_server.script("GET", "/car.png", picture(pngOf(Color::red(), { 2, 2 })));

    auto caller = load(url("/car.png"));
    EXPECT_TRUE(caller->events.empty()); // The cached response looked usable.
    finish({ caller });

    // The pre-download block comes late here: it runs once decoding has failed and the fetch
    // begins, after load() has returned.
    EXPECT_EQ(caller->events, (std::vector<std::string> { "pre-download", "done" }));
    ASSERT_EQ(caller->result->outcome, LoadOutcome::Loaded);
    EXPECT_EQ(m_server.requestCount("/car.png"), 1u);
    // The fetched response has taken the place of the unusable one under the same URL.
    EXPECT_NE(URLCache::shared()->cachedResponseForRequest(get(url("/car.png")))->data, "garbage");
}

TEST_F(ImageLoaderTest, AnswersThatHoldNoPictureFailOrAreEmptyAndAreNotCached)
{
    struct Case {
        const char* name;
        Answer answer;
        LoadOutcome outcome;
        // Compared only when there is an error, so the 0 in the Empty rows is never checked.
        long errorCode; // When it fails.
    };
    // The status is judged before the content, so a valid picture sent with a 500 still fails. The
    // cut picture keeps 40 bytes: PNG's 8-byte signature and 25-byte IHDR chunk make 33, so its
    // size can be read but its pixels cannot. No bytes and zero width are Empty, which carries no
    // error.
    const Case cases[] = {
        { "not found", Answer::text(404, "no such picture"), LoadOutcome::Failed,
            platform::kURLErrorBadServerResponse },
        { "server error with a picture",
            Answer::text(500, pngOf(Color::red(), { 2, 2 })).withContentType("image/png"), LoadOutcome::Failed,
            platform::kURLErrorBadServerResponse },
        { "a web page",
            Answer::text(200, "<html><body>Sign in to the Wi-Fi</body></html>").withContentType("text/html"),
            LoadOutcome::Failed, platform::kURLErrorCannotDecodeContentData },
        { "a cut picture", picture(pngOf(Color::red(), { 8, 8 }).substr(0, 40)), LoadOutcome::Failed,
            platform::kURLErrorCannotDecodeContentData },
        { "no bytes", picture(""), LoadOutcome::Empty, 0 },
        { "zero width",
            picture(R"(<svg xmlns="http://www.w3.org/2000/svg" width="0" height="3"/>)", "image/svg+xml"),
            LoadOutcome::Empty, 0 },
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A path for each case keeps request counts and cache entries apart. The first case gets
        // /picture-0, which is asked for again after the loop.
        const std::string path = "/picture-" + std::to_string(index++);
        // Scripted once for each of the two loads below.
        m_server.script("GET", path, c.answer);
        m_server.script("GET", path, c.answer);

        auto result = loadNow(url(path));

        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(static_cast<bool>(result.image), c.outcome == LoadOutcome::Loaded);
        // Failed and Empty differ in this: only a failure carries an error, and neither has an
        // image.
        ASSERT_EQ(static_cast<bool>(result.error), c.outcome == LoadOutcome::Failed);
        if (result.error) {
            EXPECT_EQ(result.error->domain, platform::kURLErrorDomain);
            EXPECT_EQ(result.error->code, c.errorCode);
            EXPECT_EQ(result.error->userInfo.at(platform::kURLErrorFailingURLStringKey), url(path));
        }
        // Nothing was kept: asking again asks the server again.
        EXPECT_FALSE(URLCache::shared()->cachedResponseForRequest(get(url(path))));
        EXPECT_EQ(loadNow(url(path)).outcome, c.outcome);
        EXPECT_EQ(m_server.requestCount(path), 2u);
    }
    // The 404 was never cached, so this load fails afresh and its message can be checked for the
    // status code.
    const auto notFound = loadNow(url("/picture-0"));
    EXPECT_EQ(notFound.error->localizedDescription, "Request failed: unacceptable status code (404)");
}

TEST_F(ImageLoaderTest, ATransferErrorIsTheRequestsError)
{
    // The connection closes without an answer, so there is no status to judge and the transfer's
    // own error has to reach the caller.
    m_server.script("GET", "/car.png", Answer::closeConnection());

    auto result = loadNow(url("/car.png"));

    ASSERT_EQ(result.outcome, LoadOutcome::Failed);
    EXPECT_EQ(result.error->domain, platform::kURLErrorDomain);
    EXPECT_EQ(result.error->code, platform::kURLErrorNetworkConnectionLost);
}

TEST_F(ImageLoaderTest, KeptPicturesAreBoundedAndCanBeSetByHand)
{
    // The limit is 800 bytes at 4 bytes a pixel. Each 10 by 10 picture costs 400, so two fit
    // exactly and a third pushes one out.
    auto loader = std::make_shared<ImageLoader>(2 * 10 * 10 * 4); // Two 10x10 pictures of pixels.
    // Makes this small loader the shared one, which the fixture's load() uses.
    platform::SharedInstances::set<ImageLoader>(loader);
    auto picture = [] { return Image::withColor(Color::red(), { 10, 10 }, 1); };
    const auto first = picture();
    loader->cacheImage(first, "https://a.example/1");
    loader->cacheImage(picture(), "https://a.example/2");
    // This lookup counts as a use and makes the first picture more recent than the second. Without
    // it the first would be the one to go when the third arrives.
    ASSERT_EQ(loader->cachedImage("https://a.example/1"), first);
    loader->cacheImage(picture(), "https://a.example/3");

    EXPECT_EQ(loader->cachedImage("https://a.example/1"), first);
    EXPECT_FALSE(loader->cachedImage("https://a.example/2"));
    EXPECT_TRUE(loader->cachedImage("https://a.example/3"));
    // At 20 * 20 * 4 = 1600 bytes it exceeds the whole limit. It is not kept, and the older
    // picture under that URL goes too, so no outdated one is served.
    loader->cacheImage(Image::withColor(Color::red(), { 20, 20 }, 1), "https://a.example/3"); // Too large.
    EXPECT_FALSE(loader->cachedImage("https://a.example/3"));

    // A picture set by hand is what a load gives.
    auto caller = load("https://a.example/1");
    finish({ caller });
    EXPECT_EQ(caller->result->image, first);
}

TEST_F(ImageLoaderTest, ALoaderThatGoesAwayCallsNobodyBack)
{
    m_server.script("GET", "/car.png", picture(pngOf(Color::red(), { 2, 2 })).after(std::chrono::seconds(5)));
    auto caller = load(url("/car.png"));
    // Waits until the request has reached the server, so that the loader is destroyed with its
    // transfer open; the answer is held back for five seconds.
    ASSERT_TRUE(m_server.waitForRequestCount("/car.png", 1));

    platform::SharedInstances::destroy<ImageLoader>(); // Cancels the transfer and waits for its worker.
    // Gives any completion left in the queue its chance to run, and none may. finish() cannot be
    // used here, as no result ever comes.
    runPending();

    EXPECT_EQ(caller->events, std::vector<std::string> { "pre-download" });
}
