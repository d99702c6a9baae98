/*
 * Takes an updatable resource through its life against a local HTTP server. The first create reads
 * a shipped JSON file and keeps it in the user defaults with its MD5 hash, later creates read the
 * stored copy, and an announced hash that differs from the stored one starts a download.
 * Downloaded text replaces the resource only if it is a dictionary and matches the announced hash.
 * GreetingsResource finds its file and URL in the global gPlaces, which SetUp has to fill before a
 * create. Refusals are checked by the log text and by the stored hash staying as it was.
 */
#include "rider/Networking/RQUpdatableResource.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "rider/Models/RQException.h"
#include "rider/Models/Scrambling.h"
#include "rider/Networking/RQLogs.h"
#include "support/LocalHttpServer.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQMD5HexString;
using rider::RQUpdatableResource;
using Answer = LocalHttpServer::Answer;

constexpr const char* kShipped = R"({"greeting": "hello"})";
constexpr const char* kDownloaded = R"({"greeting": "bonjour"})";
constexpr const char* kResourcePath = "/resources/greetings.json";

// Where the test's resource finds its file and its download.
struct Places {
    std::filesystem::path file;
    std::string url;
};
// create<GreetingsResource>() is called without arguments, so the overrides read their places from
// here. SetUp assigns both members again for each test, because the server and its address belong
// to the fixture.
Places gPlaces;

class GreetingsResource final : public RQUpdatableResource {
public:
    std::string name() const override { return "greetings"; }
    std::filesystem::path localPath() const override { return gPlaces.file; }
    std::string remotePath() const override { return gPlaces.url; }
};

bool logsContain(const std::string& text) { return rider::RQLogs::logs().find(text) != std::string::npos; }

class RQUpdatableResourceTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        gPlaces = { dataDir() / "greetings.json", server.baseUrl() + kResourcePath };
        // Writes to gPlaces.file, so it has to follow the assignment above.
        ship(kShipped);
    }

    // Returns void because a fatal googletest assertion can only be used in a function that does.
    void ship(const std::string& text) { ASSERT_TRUE(platform::writeFileAtomically(gPlaces.file, text)); }

    // Announces `hash` and runs until the download it started (if any) has ended.
    void announce(RQUpdatableResource& resource, const std::string& hash)
    {
        resource.didReceiveHashForResource(hash);
        // If the hash equals the stored one, nothing was started and the wait ends at once.
        ASSERT_TRUE(runUntil([&] { return !resource.isDownloading(); }));
    }

    static std::optional<std::string> storedHash()
    {
        return platform::UserDefaults::standard().stringForKey("greetings-hash-key");
    }

    LocalHttpServer server;
};

TEST_F(RQUpdatableResourceTest, FirstLoadReadsTheShippedFileAndStoresIt)
{
    auto resource = RQUpdatableResource::create<GreetingsResource>();

    EXPECT_EQ(resource->resourceDictionary(), Json::parse(kShipped));
    auto& defaults = platform::UserDefaults::standard();
    EXPECT_EQ(defaults.dictionaryForKey("greetings-key"), Json::parse(kShipped));
    // The hash covers the file's exact text, not the parsed dictionary, so the same content with
    // other spacing would count as a different version.
    EXPECT_EQ(storedHash(), RQMD5HexString(kShipped));
    EXPECT_EQ(resource->persistentStorageKey(), "greetings-key");
    EXPECT_EQ(resource->hashKey(), "greetings-hash-key");
}

TEST_F(RQUpdatableResourceTest, TheStoredDictionaryWinsOverTheShippedFile)
{
    // The returned object is dropped at once. What the second create sees can come only from the
    // user defaults or from the changed file.
    RQUpdatableResource::create<GreetingsResource>();
    ship(R"({"greeting": "changed"})");

    EXPECT_EQ(RQUpdatableResource::create<GreetingsResource>()->resourceDictionary(), Json::parse(kShipped));
}

TEST_F(RQUpdatableResourceTest, AMissingOrUnusableShippedFileLeavesTheResourceEmpty)
{
    struct Case {
        const char* what;
        std::optional<std::string> file;
        const char* logged;
    };
    // The cases stop at two different points. A file that is absent or holds the byte 0xFF, which
    // UTF-8 does not allow, fails while loading; an array or broken JSON loads as text and fails
    // as a dictionary.
    const Case cases[] = {
        { "no file", std::nullopt, "could not load greetings file" },
        { "not UTF-8", std::string("{\"a\": \"\xff\"}"), "could not load greetings file" },
        { "an array", std::string("[1, 2]"), "resource greetings wasn't a dictionary" },
        { "not JSON", std::string("{\"a\":"), "resource greetings wasn't a dictionary" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the file left by SetUp or by the previous case. For "no file" nothing is written
        // afterwards.
        std::filesystem::remove(gPlaces.file);
        if (c.file)
            ship(*c.file);
        auto resource = RQUpdatableResource::create<GreetingsResource>();
        EXPECT_EQ(resource->resourceDictionary(), Json::object());
        EXPECT_TRUE(logsContain(c.logged));
        // The loop depends on this too: had a case stored anything, the next create would read
        // that instead of its own file.
        EXPECT_EQ(storedHash(), std::nullopt);
    }
}

TEST_F(RQUpdatableResourceTest, ADictionaryTheSettingsCannotKeepIsReadFromItsFileAgain)
{
    // The settings read a dictionary of this shape back as bytes.
    const std::string shaped = R"({"$data": "AAEC"})";
    ship(shaped);
    EXPECT_EQ(RQUpdatableResource::create<GreetingsResource>()->resourceDictionary(), Json::parse(shaped));
    // The dictionary is usable in memory, but no hash is recorded for it. The second create
    // therefore goes back to the file and gets the same value.
    EXPECT_EQ(storedHash(), std::nullopt);

    EXPECT_EQ(RQUpdatableResource::create<GreetingsResource>()->resourceDictionary(), Json::parse(shaped));
}

TEST_F(RQUpdatableResourceTest, TheBaseClassRefusesAtOnce)
{
    try {
        // The reason caught below speaks of name, so create asks for the name before it touches
        // either path.
        RQUpdatableResource::create<RQUpdatableResource>();
        FAIL() << "no exception";
    } catch (const rider::RQException& e) {
        EXPECT_EQ(e.name(), "NSObjectNotAvailableException");
        EXPECT_EQ(e.reason(), "+[RQUpdatableResource name] isn't accessible since RQUpdatableResource is an abstract class");
    }
    // Constructing the base class directly does not throw; its accessors do when called.
    RQUpdatableResource base;
    EXPECT_THROW(base.localPath(), rider::RQException);
    EXPECT_THROW(base.remotePath(), rider::RQException);
}

TEST_F(RQUpdatableResourceTest, UpdatingFromText)
{
    auto resource = RQUpdatableResource::create<GreetingsResource>();

    EXPECT_FALSE(resource->updateResource(kShipped)); // Same text, same hash.
    // An update is logged with the old hash first, so the absence of this prefix shows that the
    // call ended without an update.
    EXPECT_FALSE(logsContain("update greetings resource " + RQMD5HexString(kShipped)));
    // Valid JSON, but an array. False thus covers both unchanged and unusable text, and in either
    // case the dictionary and the hash stay.
    EXPECT_FALSE(resource->updateResource("[\"bonjour\"]"));
    EXPECT_EQ(resource->resourceDictionary(), Json::parse(kShipped));
    EXPECT_EQ(storedHash(), RQMD5HexString(kShipped));

    EXPECT_TRUE(resource->updateResource(kDownloaded));
    EXPECT_TRUE(logsContain(
        "update greetings resource " + RQMD5HexString(kShipped) + " with " + RQMD5HexString(kDownloaded)));
    EXPECT_EQ(resource->resourceDictionary(), Json::parse(kDownloaded));
    EXPECT_EQ(storedHash(), RQMD5HexString(kDownloaded));
}

TEST_F(RQUpdatableResourceTest, ANewHashDownloadsAndStoresTheResource)
{
    server.script("GET", kResourcePath, Answer::json(200, kDownloaded));
    auto resource = RQUpdatableResource::create<GreetingsResource>();

    announce(*resource, RQMD5HexString(kDownloaded));

    ASSERT_EQ(server.requestCount(kResourcePath), 1u);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_TRUE(logsContain("downloaded greetings resource"));
    EXPECT_EQ(resource->resourceDictionary(), Json::parse(kDownloaded));
    EXPECT_EQ(storedHash(), RQMD5HexString(kDownloaded));
    // The file on disk still holds kShipped, so a new object can have this value only from the
    // user defaults.
    EXPECT_EQ(RQUpdatableResource::create<GreetingsResource>()->resourceDictionary(), Json::parse(kDownloaded));
}

TEST_F(RQUpdatableResourceTest, TheStoredHashDownloadsNothing)
{
    auto resource = RQUpdatableResource::create<GreetingsResource>();
    // Called without the announce helper, whose wait would hide a download that had started and
    // already ended from the isDownloading() check.
    resource->didReceiveHashForResource(RQMD5HexString(kShipped));

    EXPECT_FALSE(resource->isDownloading());
    EXPECT_EQ(server.requestCount(kResourcePath), 0u);
}

TEST_F(RQUpdatableResourceTest, ADownloadThatIsNotTheAnnouncedDictionaryIsNotStored)
{
    struct Case {
        const char* what;
        std::string body;
        std::string announced;
        const char* logged;
    };
    // The first two cases announce the hash of their own body, so the hash fits and only the
    // dictionary check can refuse them. The third body is a good dictionary under another text's
    // hash, so only the hash check can.
    const Case cases[] = {
        { "an array", "[1]", RQMD5HexString("[1]"), "resource greetings wasn't a dictionary" },
        { "cut short", R"({"greeting": "bon)", RQMD5HexString(R"({"greeting": "bon)"),
            "resource greetings wasn't a dictionary" },
        { "other text than announced", kDownloaded, RQMD5HexString(R"({"greeting": "hola"})"),
            "downloaded greetings resource doesn't match its hash" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.script("GET", kResourcePath, Answer::text(200, c.body));
        auto resource = RQUpdatableResource::create<GreetingsResource>();
        announce(*resource, c.announced);
        EXPECT_TRUE(logsContain(c.logged));
        EXPECT_EQ(resource->resourceDictionary(), Json::parse(kShipped));
        EXPECT_EQ(storedHash(), RQMD5HexString(kShipped));
    }
}

TEST_F(RQUpdatableResourceTest, AFailedDownloadIsLoggedAndTheNextAnnouncementTriesAgain)
{
    server.script("GET", kResourcePath, Answer::text(404, "missing"));
    auto resource = RQUpdatableResource::create<GreetingsResource>();
    auto hash = RQMD5HexString(kDownloaded);

    announce(*resource, hash);
    EXPECT_TRUE(logsContain("failed to download loc file, "));
    // Nothing of the 404 answer is kept. The stored hash still differs from the announced one,
    // which is why the same announcement can start a second request below.
    EXPECT_EQ(resource->resourceDictionary(), Json::parse(kShipped));

    server.script("GET", kResourcePath, Answer::json(200, kDownloaded));
    announce(*resource, hash);
    EXPECT_EQ(server.requestCount(kResourcePath), 2u);
    EXPECT_EQ(resource->resourceDictionary(), Json::parse(kDownloaded));
}

TEST_F(RQUpdatableResourceTest, AnAnnouncementDuringADownloadStartsNothing)
{
    // The delayed answer keeps the first download in flight while the second announcement arrives.
    server.script("GET", kResourcePath, Answer::json(200, kDownloaded).after(60s));
    auto resource = RQUpdatableResource::create<GreetingsResource>();

    resource->didReceiveHashForResource(RQMD5HexString(kDownloaded));
    ASSERT_TRUE(server.waitForRequestCount(kResourcePath, 1));
    // This hash differs from both the stored one and the one being downloaded, so only the running
    // download can hold it back.
    resource->didReceiveHashForResource(RQMD5HexString(R"({"greeting": "hola"})"));
    EXPECT_TRUE(resource->isDownloading());

    resource.reset(); // Cancels the download in flight.
    runPending();
    EXPECT_EQ(server.requestCount(kResourcePath), 1u);
    EXPECT_EQ(storedHash(), RQMD5HexString(kShipped));
}

} // namespace
} // namespace tavo::test
