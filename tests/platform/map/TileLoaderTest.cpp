/*
 * Runs the tile loader against a sandbox server that counts requests and can fail them or hold
 * them back. A test asks for a tile, which starts a load and gives null, then runs pending work
 * until the tile's state leaves Loading; the fixture's handlers record arrivals and failures
 * meanwhile. Loaders made in one test share a disk cache directory, and the test clock drives
 * ageing, retry and fading. The later tests take URL templates, tile keys, the disk cache and
 * decoding by themselves, without the server.
 */
#include "support/PlatformTest.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/Image.h"
#include "platform/map/TileDiskCache.h"
#include "platform/map/TileKey.h"
#include "platform/map/TileDecoding.h"
#include "platform/map/MapView.h"
#include "platform/map/TileLoader.h"
#include "platform/map/TileUrlTemplate.h"
#include "platform/ui/Screen.h"
#include "sandbox/Sandbox.h"
#include "support/SourceDir.h"

#include <fstream>
#include <optional>
#include <string>
#include <vector>

using namespace tavo::test;
using platform::map::TileKey;
using platform::map::TileLoader;
using platform::map::TileLoaderOptions;
using platform::map::TileUrlTemplate;
using tavo::sandbox::Fault;
using tavo::sandbox::FaultKind;
using TileState = TileLoader::TileState;

namespace {

Fault faultOf(FaultKind kind)
{
    Fault fault;
    fault.kind = kind;
    return fault;
}

// Must match the path that the template in options() produces, since faults are set and requests
// counted under this string. Tile { 3, 4, 2 } gives "/tiles/3/4/2.png".
std::string tilePath(const TileKey& key)
{
    return "/tiles/" + key.description() + ".png";
}

} // namespace

class TileLoaderTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        m_sandbox.start();
    }
    // Undoes SetUp in reverse, so the sandbox runs only while the base fixture is set up.
    void TearDown() override
    {
        m_sandbox.stop();
        PlatformTest::TearDown();
    }

    // The disk directory is the same at each call within a test. A second loader built from these
    // options therefore finds the tiles that an earlier one stored.
    TileLoaderOptions options() const
    {
        TileLoaderOptions options;
        options.urlTemplate = m_sandbox.baseUrl() + "/tiles/{z}/{x}/{y}.png";
        options.attribution = "Sandbox streets";
        options.diskCacheDirectory = cacheDir() / "tiles";
        return options;
    }

    // The options must hold a valid template, because create() gives null for a bad one and the
    // handlers are set on its result directly. Both handlers write into the fixture, so all the
    // loaders of a test add to the same counter and list.
    std::shared_ptr<TileLoader> makeLoader(TileLoaderOptions options)
    {
        auto loader = TileLoader::create(std::move(options));
        loader->setTileArrivedHandler([this] { ++m_arrivals; });
        loader->setTileFailedHandler([this](const TileKey& key, const platform::Error& error) {
            m_failures.push_back({ key, error });
        });
        return loader;
    }
    std::shared_ptr<TileLoader> makeLoader() { return makeLoader(options()); }

    // Asks for the tile and waits until it has arrived or failed.
    std::shared_ptr<const platform::Image> load(TileLoader& loader, const TileKey& key)
    {
        if (auto image = loader.tileImage(key))
            return image;
        // Asking above has started the load, and this runs the work that finishes it. A tile that
        // failed also ends the wait; the second ask below then gives null, because the retry delay
        // keeps it from starting another load.
        EXPECT_TRUE(runUntil([&] { return loader.tileState(key) != TileState::Loading; }));
        return loader.tileImage(key);
    }

    struct Failure {
        TileKey key;
        platform::Error error;
    };

    tavo::sandbox::Sandbox m_sandbox;
    int m_arrivals { 0 };
    std::vector<Failure> m_failures;
};

TEST_F(TileLoaderTest, FetchesATileFromTheServerAndKeepsItInMemory)
{
    auto loader = makeLoader();
    const TileKey key { 3, 4, 2 };
    // The first ask cannot answer at once: it gives null and leaves the tile Loading.
    EXPECT_EQ(loader->tileImage(key), nullptr);
    EXPECT_EQ(loader->tileState(key), TileState::Loading);

    auto image = load(*loader, key);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), 256);
    EXPECT_EQ(image->pixelHeight(), 256);
    EXPECT_EQ(loader->tileState(key), TileState::Loaded);
    EXPECT_EQ(m_arrivals, 1);
    EXPECT_EQ(loader->attribution(), "Sandbox streets");

    // The map view asks through its tile source.
    std::shared_ptr<platform::map::TileSource> source = loader;
    EXPECT_EQ(source->tileImage(key.z, key.x, key.y), image);

    EXPECT_EQ(loader->tileImage(key), image);
    // Lets queued work run before the count, so that a second request set off by the repeated asks
    // would show up in it.
    runPending();
    EXPECT_EQ(m_sandbox.tileRequestCount(), 1u);
    EXPECT_EQ(m_sandbox.mapRequests(), std::vector<std::string> { tilePath(key) });
}

TEST_F(TileLoaderTest, ATileOnDiskServesANewLoaderWithoutTheNetworkUntilItIsStale)
{
    const TileKey key { 5, 17, 11 };
    // This loader is a temporary that goes at the end of the statement and takes its memory cache
    // along. Only the file on disk can then spare the next loader a request.
    ASSERT_NE(load(*makeLoader(), key), nullptr);
    EXPECT_TRUE(std::filesystem::exists(cacheDir() / "tiles" / "5" / "17" / "11.tile"));

    auto second = makeLoader();
    ASSERT_NE(load(*second, key), nullptr);
    EXPECT_EQ(m_sandbox.tileRequestCount(tilePath(key)), 1u);

    // One second past the limit, so the file is stale whichever way an age of exactly maxAge
    // counts.
    clock().advance(options().maxAge + std::chrono::seconds(1));
    ASSERT_NE(load(*makeLoader(), key), nullptr);
    EXPECT_EQ(m_sandbox.tileRequestCount(tilePath(key)), 2u);
}

TEST_F(TileLoaderTest, DefaultDiskCacheIsPerSourceUnderTheCacheDirectory)
{
    auto defaults = options();
    defaults.diskCacheDirectory.clear();
    auto loader = makeLoader(defaults);
    auto other = defaults;
    // The two templates differ in the query alone, yet they must not share a directory, or one
    // style would be served the other's tiles.
    other.urlTemplate = m_sandbox.baseUrl() + "/tiles/{z}/{x}/{y}.png?style=night";
    EXPECT_EQ(loader->diskCacheDirectory().parent_path(), platform::cacheDirectory() / "tiles");
    EXPECT_NE(loader->diskCacheDirectory(), makeLoader(other)->diskCacheDirectory());
}

TEST_F(TileLoaderTest, AFailedTileIsReportedAndAskedForAgainOnlyAfterTheRetryDelay)
{
    struct Case {
        const char* name;
        FaultKind fault;
        std::size_t maxTileBytes;
        long code;
    };
    const Case cases[] = {
        { "server error", FaultKind::ServerError, 1024 * 1024, platform::kURLErrorBadServerResponse },
        { "half a picture", FaultKind::MalformedJson, 1024 * 1024, platform::kURLErrorCannotDecodeContentData },
        { "over the size cap", FaultKind::Hold, 200, platform::kURLErrorDataLengthExceedsMaximum },
        { "unavailable", FaultKind::Unavailable, 1024 * 1024, platform::kURLErrorBadServerResponse },
    };
    int z = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_failures.clear();
        auto tuned = options();
        tuned.maxTileBytes = c.maxTileBytes;
        auto loader = makeLoader(tuned);
        // Each case takes its own zoom level. The sandbox and the disk directory live on through
        // the loop, so a repeated key would mix up the request counts, and the check for the
        // level's directory relies on nothing else having made it.
        const TileKey key { z++, 3, 5 };
        if (c.fault != FaultKind::Hold)
            m_sandbox.failNext(tilePath(key), faultOf(c.fault));

        EXPECT_EQ(load(*loader, key), nullptr);
        EXPECT_EQ(loader->tileState(key), TileState::Failed);
        ASSERT_EQ(m_failures.size(), 1u);
        EXPECT_EQ(m_failures[0].key, key);
        EXPECT_EQ(m_failures[0].error.domain, platform::kURLErrorDomain);
        EXPECT_EQ(m_failures[0].error.code, c.code);
        EXPECT_EQ(loader->tileError(key), m_failures[0].error);
        // A failed answer must leave nothing on disk, or a later loader would serve the bad tile
        // without asking the server.
        EXPECT_FALSE(std::filesystem::exists(cacheDir() / "tiles" / std::to_string(key.z)));

        // Asking at once does not hammer the server.
        EXPECT_EQ(loader->tileImage(key), nullptr);
        EXPECT_EQ(loader->tileState(key), TileState::Failed);
        EXPECT_EQ(m_sandbox.tileRequestCount(tilePath(key)), 1u);

        // Exactly the delay is enough to allow the next attempt; no extra moment is needed.
        clock().advance(tuned.retryDelay);
        auto retried = load(*loader, key);
        EXPECT_EQ(m_sandbox.tileRequestCount(tilePath(key)), 2u);
        // An injected fault applies to one request, so the retry succeeds. The size cap still
        // holds for the retry, and that case can only show that a second request was made.
        if (c.maxTileBytes >= 1024 * 1024) {
            EXPECT_NE(retried, nullptr);
            EXPECT_EQ(loader->tileError(key), std::nullopt);
        }
    }
}

TEST_F(TileLoaderTest, ATileAskedForWhileLoadingIsFetchedOnce)
{
    auto loader = makeLoader();
    const TileKey key { 6, 33, 21 };
    m_sandbox.failNext(tilePath(key), faultOf(FaultKind::Hold));
    EXPECT_EQ(loader->tileImage(key), nullptr);
    // Waits until the request has reached the server and is held there, so the asks that follow
    // surely fall within the load.
    ASSERT_TRUE(m_sandbox.waitForWaiting(tilePath(key), 1));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(loader->tileImage(key), nullptr);
    EXPECT_EQ(loader->loadsInFlight(), 1u);

    m_sandbox.release();
    EXPECT_NE(load(*loader, key), nullptr);
    EXPECT_EQ(m_sandbox.tileRequestCount(tilePath(key)), 1u);
    EXPECT_EQ(m_arrivals, 1);
}

TEST_F(TileLoaderTest, ATileThatLeftTheViewStopsLoadingAndIsNeverReported)
{
    auto loader = makeLoader();
    const TileKey leaving { 7, 10, 10 };
    const TileKey staying { 7, 11, 10 };
    m_sandbox.failNext(tilePath(leaving), faultOf(FaultKind::Hold));
    m_sandbox.failNext(tilePath(staying), faultOf(FaultKind::Hold));
    loader->tileImage(leaving);
    loader->tileImage(staying);
    // The empty path counts held requests for any tile, here one for each of the two keys.
    ASSERT_TRUE(m_sandbox.waitForWaiting({}, 2));

    // The state changes at once, before the server has answered: the cancelled tile is Absent
    // rather than Failed, so no retry delay stands in its way when it comes back into view.
    loader->cancelAllExcept({ staying });
    EXPECT_EQ(loader->tileState(leaving), TileState::Absent);
    EXPECT_EQ(loader->loadsInFlight(), 1u);
    m_sandbox.release();
    ASSERT_TRUE(runUntil([&] { return loader->tileState(staying) == TileState::Loaded; }));
    // Gives a late answer for the cancelled tile its chance to arrive; the checks below would then
    // see a second arrival or a failure.
    runPending();
    EXPECT_EQ(m_arrivals, 1);
    EXPECT_TRUE(m_failures.empty());
    EXPECT_EQ(loader->tileState(leaving), TileState::Absent);

    // Back in view, it is asked for again.
    EXPECT_NE(load(*loader, leaving), nullptr);
    // The cancelled request had reached the server and counts as well, hence two.
    EXPECT_EQ(m_sandbox.tileRequestCount(tilePath(leaving)), 2u);
}

TEST_F(TileLoaderTest, ATileNoMapShowsAnyMoreStopsLoading)
{
    auto loader = makeLoader();
    // Their addresses tell the two maps apart, so they have to be separate variables; the values
    // play no part.
    const int first = 1, second = 2; // Two maps showing tiles of the one source.
    const TileKey onlyFirst { 7, 10, 10 }, both { 7, 11, 10 }, asked { 7, 12, 10 }, next { 7, 13, 10 };
    for (const auto& key : { onlyFirst, both, asked }) {
        m_sandbox.failNext(tilePath(key), faultOf(FaultKind::Hold));
        loader->tileImage(key);
    }
    ASSERT_TRUE(m_sandbox.waitForWaiting({}, 3));
    loader->setShownTiles(&first, { onlyFirst, both });
    // Level 7 has 2^7 = 128 columns, so column 139 is column 11 again and must count as the same
    // tile.
    loader->setShownTiles(&second, { { 7, 11 + 128, 10 } }); // `both`, a world further east.

    // Replaces the first map's earlier set. A tile that drops out of it is cancelled only if no
    // other map's set still holds it.
    loader->setShownTiles(&first, { next });
    EXPECT_EQ(loader->tileState(onlyFirst), TileState::Absent);
    EXPECT_EQ(loader->tileState(both), TileState::Loading); // The second map still shows it.
    EXPECT_EQ(loader->tileState(asked), TileState::Loading); // No map said it showed it.
    loader->setShownTiles(&second, {});
    EXPECT_EQ(loader->tileState(both), TileState::Absent);

    m_sandbox.release();
    ASSERT_TRUE(runUntil([&] { return loader->tileState(asked) == TileState::Loaded; }));
    runPending();
    EXPECT_EQ(loader->tileState(onlyFirst), TileState::Absent);
    EXPECT_EQ(loader->tileState(both), TileState::Absent);
    EXPECT_TRUE(m_failures.empty());
}

TEST_F(TileLoaderTest, AZoomPastALevelStillDrawsTheTilesOfTheViewItEndsOn)
{
    // At scale 1 a point is a pixel, which lets the positions below be read straight off the
    // tiles.
    platform::Screen::main().setScale(1);
    auto loader = makeLoader();
    auto map = platform::map::MapView::create({ 0, 0, 320, 480 });
    map->setTileSource(loader);
    // Zoom 2.2 shows the middle four of level 2; their answers wait.
    const std::vector<TileKey> passed { { 2, 1, 1 }, { 2, 1, 2 }, { 2, 2, 1 }, { 2, 2, 2 } };
    for (const auto& key : passed)
        m_sandbox.failNext(tilePath(key), faultOf(FaultKind::Hold));
    map->camera().moveTo({ { 0, 0 }, 2.2 });
    map->renderFrame();
    ASSERT_TRUE(m_sandbox.waitForWaiting({}, passed.size()));

    // At zoom 3 the view's top left is the world's pixel (864, 784): columns 3 and 4, rows 3 and 4.
    map->camera().moveTo({ { 0, 0 }, 3 });
    map->renderFrame();
    for (const auto& key : passed)
        EXPECT_EQ(loader->tileState(key), TileState::Absent) << key.description();
    // Exactly the four tiles of level 3: the held requests for level 2 no longer take up a place.
    EXPECT_EQ(loader->loadsInFlight(), 4u);

    m_sandbox.release();
    ASSERT_TRUE(runUntil([&] { return loader->loadsInFlight() == 0; }));
    // Lets the fade finish. A tile still partly transparent would mix with what lies beneath it,
    // and its colour in the snapshot would not match.
    clock().advance(loader->options().fadeDuration);
    map->renderFrame();
    for (int x = 3; x <= 4; ++x)
        for (int y = 3; y <= 4; ++y)
            EXPECT_EQ(loader->tileState({ 3, x, y }), TileState::Loaded) << x << "/" << y;
    // The point (170, 250) of the view is the pixel (10, 10) of tile 3/4/4.
    auto tile = loader->tileImage({ 3, 4, 4 });
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(map->snapshot()->pixelColor(170, 250), tile->pixelColor(10, 10));
    for (const auto& key : passed)
        EXPECT_EQ(loader->tileState(key), TileState::Absent) << key.description();
}

TEST_F(TileLoaderTest, MemoryFollowsTheTilesTheMapsShowNow)
{
    auto tuned = options();
    tuned.memoryCapacityBytes = 2 * 256 * 256 * 2; // Two opaque tiles, at 16 bits a pixel.
    auto loader = makeLoader(tuned);
    const int map = 0;
    // Three opaque tiles need 393216 bytes and the capacity is 262144. All three stay because a
    // map shows them, which outranks the capacity.
    loader->setShownTiles(&map, { { 2, 0, 0 }, { 2, 1, 0 }, { 2, 2, 0 } });
    for (int x = 0; x < 3; ++x)
        ASSERT_NE(load(*loader, { 2, x, 0 }), nullptr);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(loader->tileState({ 2, x, 0 }), TileState::Loaded);

    // Zoomed in to one tile: the memory goes back to its own capacity, keeping the latest used.
    loader->setShownTiles(&map, { { 3, 4, 0 } });
    // With none of the three shown any longer, two fit again and the one used longest ago goes.
    EXPECT_EQ(loader->tileState({ 2, 0, 0 }), TileState::Absent);
    EXPECT_EQ(loader->tileState({ 2, 1, 0 }), TileState::Loaded);
    EXPECT_EQ(loader->tileState({ 2, 2, 0 }), TileState::Loaded);
}

TEST_F(TileLoaderTest, ALoaderGoneWhileTilesLoadReportsNothing)
{
    auto loader = makeLoader();
    const TileKey key { 2, 1, 1 };
    m_sandbox.failNext(tilePath(key), faultOf(FaultKind::Hold));
    // The load is held at the server, so the loader is destroyed with a transfer under way. Its
    // handlers must not run after that, even once the answer is released.
    loader->tileImage(key);
    ASSERT_TRUE(m_sandbox.waitForWaiting(tilePath(key), 1));
    loader.reset(); // Stops the transfer at once rather than waiting for the answer.
    m_sandbox.release();
    runPending();
    EXPECT_EQ(m_arrivals, 0);
    EXPECT_TRUE(m_failures.empty());
}

TEST_F(TileLoaderTest, ColumnsWrapAroundTheWorldAndTilesOffTheMapAreNeverAskedFor)
{
    auto tuned = options();
    tuned.maxZoom = 10;
    auto loader = makeLoader(tuned);
    // Level 2 has four columns, so -3 wraps to 1, and 5 below does too. The requests at the end
    // show that the server saw the wrapped column, once.
    EXPECT_NE(load(*loader, { 2, -3, 1 }), nullptr);
    EXPECT_EQ(loader->tileState({ 2, 1, 1 }), TileState::Loaded);
    EXPECT_EQ(loader->tileImage(2, 5, 1), loader->tileImage(2, 1, 1));

    // Rows do not wrap: level 2 ends at row 3, so 4 and -1 lie off the map. The last two keys fall
    // outside the zoom range, whose top is 10 here.
    for (TileKey off : { TileKey { 2, 0, 4 }, TileKey { 2, 0, -1 }, TileKey { 11, 0, 0 }, TileKey { -1, 0, 0 } }) {
        SCOPED_TRACE(off.description());
        EXPECT_EQ(loader->tileImage(off), nullptr);
    }
    EXPECT_EQ(loader->loadsInFlight(), 0u);
    EXPECT_EQ(m_sandbox.mapRequests(), std::vector<std::string> { "/tiles/2/1/1.png" });
}

TEST_F(TileLoaderTest, ATileFadesInOverTheFadeDurationOnTheClock)
{
    auto loader = makeLoader();
    const TileKey key { 1, 0, 1 };
    EXPECT_EQ(loader->opacity(key), 0.0);
    ASSERT_NE(load(*loader, key), nullptr);
    // arrivedAt is empty for a tile that has not arrived, so it is checked before it is
    // dereferenced.
    ASSERT_TRUE(loader->arrivedAt(key));
    EXPECT_EQ(*loader->arrivedAt(key), clock().now());

    EXPECT_DOUBLE_EQ(loader->opacity(key), 0.0);
    clock().advance(std::chrono::milliseconds(100));
    // 100 ms of a 250 ms fade is 0.4. The opacity grows linearly from the arrival and stays at 1
    // however long the tile is kept.
    EXPECT_DOUBLE_EQ(loader->opacity(key), 0.4);
    clock().advance(std::chrono::milliseconds(150));
    EXPECT_DOUBLE_EQ(loader->opacity(key), 1.0);
    clock().advance(std::chrono::hours(1));
    EXPECT_DOUBLE_EQ(loader->opacity(key), 1.0);
}

TEST_F(TileLoaderTest, MemoryHoldsOnlyAsManyPixelsAsItMay)
{
    auto tuned = options();
    tuned.memoryCapacityBytes = 2 * 256 * 256 * 2; // Two opaque tiles, at 16 bits a pixel.
    auto loader = makeLoader(tuned);
    for (int x = 0; x < 3; ++x)
        ASSERT_NE(load(*loader, { 2, x, 0 }), nullptr);
    // No map has said that it shows these tiles, so the capacity holds strictly: the third arrival
    // pushes out the first.
    EXPECT_EQ(loader->tileState({ 2, 0, 0 }), TileState::Absent);
    EXPECT_EQ(loader->tileState({ 2, 2, 0 }), TileState::Loaded);
    // The dropped one comes back from disk, not the network.
    ASSERT_NE(load(*loader, { 2, 0, 0 }), nullptr);
    // Still the three first fetches: the reload above added none.
    EXPECT_EQ(m_sandbox.tileRequestCount(), 3u);
}

TEST_F(TileLoaderTest, AMapShowingMoreTilesThanTheCapacityKeepsThemAll)
{
    auto tuned = options();
    tuned.memoryCapacityBytes = 2 * 256 * 256 * 2; // Two opaque tiles, at 16 bits a pixel.
    auto loader = makeLoader(tuned);
    // Room for three tiles overrides a capacity of two. The largest reserve stands, so the call
    // for one tile does not shrink it.
    loader->reserveTiles(3);
    loader->reserveTiles(1); // A smaller map elsewhere takes nothing from the larger one.
    for (int x = 0; x < 3; ++x)
        ASSERT_NE(load(*loader, { 2, x, 0 }), nullptr);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(loader->tileState({ 2, x, 0 }), TileState::Loaded);
    // Beyond the reserve, the least recently used goes again.
    ASSERT_NE(load(*loader, { 2, 3, 0 }), nullptr);
    EXPECT_EQ(loader->tileState({ 2, 0, 0 }), TileState::Absent);
}

TEST_F(TileLoaderTest, AnInvalidTemplateMakesNoLoader)
{
    TileLoaderOptions bad;
    // The placeholders are all there; the ftp scheme alone makes the template invalid.
    bad.urlTemplate = "ftp://tiles.example/{z}/{x}/{y}.png";
    EXPECT_EQ(TileLoader::create(bad), nullptr);
}

TEST(TileUrlTemplateTest, FillsInTheTileAndASubdomainOfItsOwn)
{
    auto source = TileUrlTemplate::parse("https://{s}.tiles.example/{z}/{x}/{y}.png");
    ASSERT_TRUE(source);
    EXPECT_EQ(source->urlForTile({ 3, 4, 2 }), "https://a.tiles.example/3/4/2.png");
    EXPECT_EQ(source->urlForTile({ 3, 4, 3 }), "https://b.tiles.example/3/4/3.png");
    // The same tile must give the same address each time, or a cache keyed by address would miss
    // what it already holds.
    EXPECT_EQ(source->urlForTile({ 3, 4, 3 }), source->urlForTile({ 3, 4, 3 }));

    struct Case {
        const char* text;
        std::vector<std::string> subdomains;
        bool valid;
    };
    const Case cases[] = {
        { "http://127.0.0.1:8080/tiles/{z}/{x}/{y}.png", {}, true },
        { "https://tiles.example/{z}/{x}.png", { "a" }, false },
        { "tiles.example/{z}/{x}/{y}.png", { "a" }, false },
        { "https://{s}.tiles.example/{z}/{x}/{y}.png", {}, false },
        { "https://{s}.tiles.example/{z}/{x}/{y}.png", { "evil.example/", "" }, false },
        { "https://{s}.tiles.example/{z}/{x}/{y}.png", { "t1", "t2" }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TileUrlTemplate::parse(c.text, c.subdomains).has_value(), c.valid);
    }
}

// Columns wrap and rows clamp: level 3 has columns 0 to 7, so column -1 becomes 7, and row 9
// becomes 7 as well. Beyond the zoom limits the key moves to a parent or first child, two levels
// meaning a factor of 4: 1048577 / 4 gives 262144, and column 3 becomes 12.
TEST(TileKeyTest, WrapsColumnsAndClampsRowsAndZoom)
{
    struct Case {
        int z;
        long long x, y;
        int minZoom, maxZoom;
        TileKey expected;
    };
    const Case cases[] = {
        { 3, -1, 9, 0, 19, { 3, 7, 7 } },
        { 3, 8, -2, 0, 19, { 3, 0, 0 } },
        { 0, 5, 5, 0, 19, { 0, 0, 0 } },
        { 21, 1048577, 3, 0, 19, { 19, 262144, 0 } }, // The parent two levels up.
        { 2, 3, 1, 4, 19, { 4, 12, 4 } },             // The first child two levels down.
        { 40, 0, 0, 0, 40, { 30, 0, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.z) + "/" + std::to_string(c.x) + "/" + std::to_string(c.y));
        EXPECT_EQ(platform::map::normalizedTileKey(c.z, c.x, c.y, c.minZoom, c.maxZoom), c.expected);
    }
    EXPECT_TRUE(platform::map::isValidTileKey({ 3, 7, 7 }));
    EXPECT_FALSE(platform::map::isValidTileKey({ 3, 8, 0 }));
}

class TileDiskCacheTest : public PlatformTest {};

TEST_F(TileDiskCacheTest, StaysUnderItsCapacityDroppingTheLongestFetchedFirst)
{
    // Room for 3000 bytes in all and 1000 in one tile. Five tiles of 900 bytes make 4500, and at
    // most three of them fit.
    platform::map::TileDiskCache disk(cacheDir() / "disk", 3000, std::chrono::hours(1), 1000);
    for (int x = 0; x < 5; ++x) {
        ASSERT_TRUE(disk.write({ 4, x, 0 }, std::string(900, 'a' + x)));
        // Gives each tile its own fetch time; with equal times it would be open which is the
        // oldest.
        clock().advance(std::chrono::seconds(1));
    }
    EXPECT_LE(disk.totalBytes(), 3000u);
    EXPECT_FALSE(disk.read({ 4, 0, 0 }));
    EXPECT_EQ(disk.read({ 4, 4, 0 }), std::string(900, 'e'));

    EXPECT_FALSE(disk.write({ 4, 5, 0 }, std::string(1001, 'x')));
    std::filesystem::create_directories(disk.pathForTile({ 4, 6, 0 }).parent_path());
    ASSERT_TRUE(disk.write({ 4, 6, 0 }, "small"));
    // A file grown past what a tile may be (written by something else) is dropped, not read.
    std::ofstream(disk.pathForTile({ 4, 6, 0 })) << std::string(2000, 'z');
    EXPECT_FALSE(disk.read({ 4, 6, 0 }));
    EXPECT_FALSE(std::filesystem::exists(disk.pathForTile({ 4, 6, 0 })));
}

TEST(TileDecodingTest, OnlyPngsAndJpegsOfTileSizeDecode)
{
    const auto jpeg = platform::readFile(std::filesystem::path(TAVO_SOURCE_DIR) / "tests/fixtures/map/tile.jpg");
    ASSERT_TRUE(jpeg);
    // Scale 1 makes the size in points the size in pixels.
    auto png = [](int w, int h) { return platform::Image::withColor(platform::Color::white(), { double(w), double(h) }, 1)->pngData(); };
    struct Case {
        const char* name;
        std::string bytes;
        bool decodes;
    };
    const Case cases[] = {
        { "a tile", png(256, 256), true },
        { "a large tile", png(512, 512), true },
        { "empty", "", false },
        { "not a picture", "<html>Not found</html>", false },
        { "cut short", png(256, 256).substr(0, 60), false },
        { "too wide", png(2048, 1), false },
        { "a JPEG tile", *jpeg, true },
        { "a JPEG header alone", jpeg->substr(0, 20), false },
        { "a JPEG claiming 4096 rows", jpeg->substr(0, 163) + '\x10' + jpeg->substr(164), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = platform::map::decodeTile(c.bytes, 1024 * 1024);
        EXPECT_EQ(decoded.image != nullptr, c.decodes);
        // A result has either an image or a reason for its failure, not both and not neither.
        EXPECT_EQ(decoded.failure.empty(), c.decodes);
    }
    // The JPEG's streets (white, every 64 pixels) and blocks come through.
    auto decoded = platform::map::decodeTile(*jpeg, 1024 * 1024).image;
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->pixelWidth(), 256);
    // JPEG is lossy, so white is checked with a margin. Column 2 lies in a street, and (30, 30)
    // lies inside a block between streets.
    EXPECT_GT(decoded->pixelColor(2, 30).r, 0.95);
    EXPECT_LT(decoded->pixelColor(30, 30).b, 0.9);
    // The PNG that decodes above is refused once the limit passed with it is 10.
    EXPECT_EQ(platform::map::decodeTile(png(256, 256), 10).image, nullptr);
}

// A map holds a screenful of tiles and more: opaque ones are kept at 16 bits a pixel, and a tile
// with see-through pixels (a transparent overlay's) keeps them.
TEST(TileDecodingTest, OpaqueTilesAreHeldInHalfTheMemory)
{
    const auto land = platform::Color::fromHex(0xF2EFE9);
    struct Case {
        const char* name;
        platform::Color colour;
        std::size_t bytesPerPixel;
    };
    const Case cases[] = {
        { "opaque", land, 2 },
        { "see-through", land.withAlpha(0.5), 4 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = platform::Image::withColor(c.colour, { 256, 256 }, 1)->pngData();
        const auto tile = platform::map::decodeTile(bytes, 1024 * 1024).image;
        ASSERT_NE(tile, nullptr);
        // 131072 bytes for the opaque tile and 262144 for the see-through one. The capacities in
        // the loader tests count on the smaller figure.
        EXPECT_EQ(tile->pixelBytes(), 256u * 256u * c.bytesPerPixel);
        const auto pixel = tile->pixelColor(100, 100);
        // Three channels sharing 16 bits leave some of them 5 bits, or 31 steps, so rounding can
        // shift a value by up to 1/62, about 0.016.
        EXPECT_NEAR(pixel.r, c.colour.r, 0.02);
        EXPECT_NEAR(pixel.g, c.colour.g, 0.02);
        EXPECT_NEAR(pixel.b, c.colour.b, 0.02);
        EXPECT_NEAR(pixel.a, c.colour.a, 0.01);
    }
}
