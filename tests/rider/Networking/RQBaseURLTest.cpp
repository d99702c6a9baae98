/*
 * Checks the base URL that the rider's requests are built on: where it starts, what may replace
 * it, and how a path is joined to it. The value read back comes in layers: a chosen test server
 * wins, then a stored redirection, then the build's endpoint, with production as the start when
 * the build names none. The tests work on shared instances, so destroying the RQBaseURL instance
 * plays the part of a new run. Table tests then pin the rule for accepting a redirection and the
 * shapes of resolved URLs.
 */
#include "support/PlatformTest.h"

#include "rider/Developer/RQDeveloper.h"
#include "rider/Networking/RQBaseURL.h"

#include <thread>

using namespace tavo::test;
using rider::RQBaseURL;
using rider::RQDeveloper;

class RQBaseURLTest : public PlatformTest {
protected:
    // Both hooks are in place before the setting is stored: the first makes the rider an admin,
    // for whom developer settings count, and the no-op for the second keeps a requested exit from
    // ending the test process.
    void chooseTestServer(const std::string& server)
    {
        RQDeveloper::hooks().signedInRiderIsAdmin = [] { return true; };
        RQDeveloper::hooks().exitApplication = [](int) {};
        RQDeveloper::sharedInstance()->setTestServer(server);
    }
};

TEST_F(RQBaseURLTest, StartsAtTheProductionEndpointWithItsPortAndNoPath)
{
    auto base = RQBaseURL::sharedInstance()->baseURL();

    EXPECT_EQ(base, RQBaseURL::kProductionBaseURL);
    EXPECT_TRUE(base.starts_with("https://"));
    EXPECT_TRUE(base.ends_with(":443"));
    EXPECT_FALSE(RQBaseURL::sharedInstance()->isUsingTestServer());
}

TEST_F(RQBaseURLTest, ARedirectionHoldsForTheRestOfTheRunOnly)
{
    RQBaseURL::sharedInstance()->setBaseURL("https://dispatch-west.tavo.com");
    EXPECT_EQ(RQBaseURL::sharedInstance()->baseURL(), "https://dispatch-west.tavo.com");

    RQBaseURL::destroySharedInstance(); // The next run.
    // The redirection lived in the destroyed instance, so the new one has nothing stored and falls
    // back to its starting endpoint.
    EXPECT_EQ(RQBaseURL::sharedInstance()->baseURL(), RQBaseURL::kProductionBaseURL);
}

TEST_F(RQBaseURLTest, ABuildForAnotherEnvironmentStartsThereAndRedirectsAsProductionDoes)
{
    // This value belongs to the class and not to the instance, which is why it is still there
    // after destroySharedInstance below.
    RQBaseURL::setBuildBaseURL("http://127.0.0.1:8123");
    EXPECT_EQ(RQBaseURL::sharedInstance()->baseURL(), "http://127.0.0.1:8123");
    EXPECT_FALSE(RQBaseURL::sharedInstance()->isUsingTestServer()) << "no employee setting is involved";

    RQBaseURL::sharedInstance()->setBaseURL("http://127.0.0.1:8124");
    RQBaseURL::destroySharedInstance(); // The next run starts at the build's endpoint again.
    EXPECT_EQ(RQBaseURL::sharedInstance()->baseURL(), "http://127.0.0.1:8123");
}

TEST_F(RQBaseURLTest, TheChosenTestServerWinsOverARedirection)
{
    chooseTestServer("http://10.0.0.7:8080");
    RQBaseURL::sharedInstance()->setBaseURL("https://dispatch-west.tavo.com");

    EXPECT_EQ(RQBaseURL::sharedInstance()->baseURL(), "http://10.0.0.7:8080");
    EXPECT_TRUE(RQBaseURL::sharedInstance()->isUsingTestServer());
    // The test server hides the redirection without erasing it: the stored value can still be read
    // on its own.
    EXPECT_EQ(RQBaseURL::sharedInstance()->storedBaseURL(), "https://dispatch-west.tavo.com");
}

TEST_F(RQBaseURLTest, AWorkerThreadMayStoreARedirection)
{
    auto base = RQBaseURL::sharedInstance();
    std::thread worker([] { RQBaseURL::sharedInstance()->setBaseURL("https://moved.tavo.com"); });
    // Joining orders the worker's write before the read below, which goes through the pointer
    // taken earlier on the main thread, so both threads must have met the same instance.
    worker.join();

    EXPECT_EQ(base->baseURL(), "https://moved.tavo.com");
}

TEST_F(RQBaseURLTest, OnlyHttpsOrTheCurrentSchemeAndHostMayBecomeTheBaseURL)
{
    struct Case {
        const char* location;
        const char* current;
        bool acceptable;
    };
    const Case cases[] = {
        { "https://dispatch-west.tavo.com/", "https://dispatch.tavo.com:443", true },
        { "https://elsewhere.example:8443/x", "https://dispatch.tavo.com:443", true },
        { "http://dispatch.tavo.com/", "https://dispatch.tavo.com:443", false }, // A downgrade.
        { "http://127.0.0.1:9000/", "http://127.0.0.1:8000", true }, // Same scheme and host.
        { "http://LOCALHOST:9000/", "http://localhost:8000", true },
        { "http://localhost:8000/", "http://127.0.0.1:8000", false }, // Another host.
        { "http://evil.example/", "http://127.0.0.1:8000", false },
        { "/relative", "http://127.0.0.1:8000", false }, // Never resolved here: not a URL.
        { "not a url", "https://dispatch.tavo.com:443", false },
        { "http://127.0.0.1:9000/", "not a url", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.location) + " from " + c.current);
        EXPECT_EQ(rider::RQIsRedirectAcceptableAsBaseURL(c.location, c.current), c.acceptable);
    }
}

// The path is appended below the base's own path, even when it starts with a slash: "/api" and
// "/rt/config" give "/api/rt/config", where ordinary reference resolution would drop "/api". One
// slash stands at the joint, the base's query is dropped, the path's query and fragment stay, and
// an empty path gives the base back.
TEST_F(RQBaseURLTest, ResolvesAPathBelowTheBaseWhateverItsShape)
{
    struct Case {
        const char* base;
        const char* path;
        const char* url;
    };
    const Case cases[] = {
        { "https://dispatch.tavo.com:443", "rt/config", "https://dispatch.tavo.com:443/rt/config" },
        { "https://dispatch.tavo.com:443", "/rt/config", "https://dispatch.tavo.com:443/rt/config" },
        { "https://dispatch.tavo.com/", "rt/config", "https://dispatch.tavo.com/rt/config" },
        { "https://dispatch.tavo.com/api", "/rt/config", "https://dispatch.tavo.com/api/rt/config" },
        { "https://dispatch.tavo.com/api/", "rt/config?a=1#b", "https://dispatch.tavo.com/api/rt/config?a=1#b" },
        { "http://127.0.0.1:8080/v1?x=2", "rt/config", "http://127.0.0.1:8080/v1/rt/config" },
        { "https://dispatch.tavo.com/api/", "", "https://dispatch.tavo.com/api/" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.path);
        RQBaseURL::sharedInstance()->setBaseURL(c.base);
        auto url = RQBaseURL::sharedInstance()->urlForPath(c.path);
        ASSERT_TRUE(url) << url.error().localizedDescription;
        EXPECT_EQ(*url, c.url);
    }
}

TEST_F(RQBaseURLTest, APathNeverLeavesTheBaseAndABrokenBaseIsAnError)
{
    struct Case {
        const char* base;
        const char* path;
    };
    const Case cases[] = {
        { "https://dispatch.tavo.com", "https://elsewhere.example/x" },
        { "https://dispatch.tavo.com", "//elsewhere.example/x" },
        { "https://dispatch.tavo.com", "javascript:alert(1)" },
        { "dispatch.tavo.com", "rt/config" },
        { "", "rt/config" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.path);
        // Storing a base doesn't judge it: a base without a scheme is taken here and shows up as a
        // malformed URL when a path is resolved.
        RQBaseURL::sharedInstance()->setBaseURL(c.base);
        auto url = RQBaseURL::sharedInstance()->urlForPath(c.path);
        ASSERT_FALSE(url);
        EXPECT_EQ(url.error().code, platform::kPlatformErrorMalformed);
    }
}

TEST_F(RQBaseURLTest, PathsResolveBelowTheChosenTestServer)
{
    // The redirection is stored first, so the result shows the test server winning in urlForPath
    // as well, with its own path "/dispatch" kept in front of the resolved one.
    RQBaseURL::sharedInstance()->setBaseURL("https://dispatch-west.tavo.com");
    chooseTestServer("http://127.0.0.1:9000/dispatch");
    auto url = RQBaseURL::sharedInstance()->urlForPath("rt/config");
    ASSERT_TRUE(url);
    EXPECT_EQ(*url, "http://127.0.0.1:9000/dispatch/rt/config");
}
