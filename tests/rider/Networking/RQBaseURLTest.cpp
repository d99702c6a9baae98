#include "support/PlatformTest.h"

#include "rider/Developer/RQDeveloper.h"
#include "rider/Networking/RQBaseURL.h"

#include <thread>

using namespace tavo::test;
using rider::RQBaseURL;
using rider::RQDeveloper;

class RQBaseURLTest : public PlatformTest {
protected:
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
    EXPECT_EQ(RQBaseURL::sharedInstance()->baseURL(), RQBaseURL::kProductionBaseURL);
}

TEST_F(RQBaseURLTest, TheChosenTestServerWinsOverARedirection)
{
    chooseTestServer("http://10.0.0.7:8080");
    RQBaseURL::sharedInstance()->setBaseURL("https://dispatch-west.tavo.com");

    EXPECT_EQ(RQBaseURL::sharedInstance()->baseURL(), "http://10.0.0.7:8080");
    EXPECT_TRUE(RQBaseURL::sharedInstance()->isUsingTestServer());
    EXPECT_EQ(RQBaseURL::sharedInstance()->storedBaseURL(), "https://dispatch-west.tavo.com");
}

TEST_F(RQBaseURLTest, AWorkerThreadMayStoreARedirection)
{
    auto base = RQBaseURL::sharedInstance();
    std::thread worker([] { RQBaseURL::sharedInstance()->setBaseURL("https://moved.tavo.com"); });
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
