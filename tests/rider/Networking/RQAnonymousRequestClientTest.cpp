/*
 * Runs the rider's app configuration against a local HTTP server and checks both the request it
 * sends and what it keeps of the answer. Creating an RQAppConfigRider is what sends the request,
 * through the sender hook that install() puts in place. The answer comes in later, so tests wait
 * until the fixture has counted enough response notifications before they look at the flag or at
 * the server's record. A second observer counts configuration changes, which these tests expect to
 * stay at zero.
 */
#include "rider/Networking/RQAnonymousRequestClient.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/NotificationCenter.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQHttpClient.h"
#include "support/LocalHttpServer.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQAppConfigRider;
using Answer = LocalHttpServer::Answer;

constexpr const char* kPath = "/rt/config/app-config";
const platform::Location kDelhi({ 28.6, 77.2 });

// The rider's configuration asking the dispatch server over real HTTP.
class RQAnonymousRequestClientTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        platform::Locale::setCurrentForTesting("en_US");
        // Base URL, position hook and sender all have to be in place before a test creates a
        // configuration, since creation already sends the request.
        rider::RQBaseURL::sharedInstance()->setBaseURL(server.baseUrl());
        rider::RQApplicationHooks::shared().currentLocation = [this] { return location; };
        rider::RQAnonymousRequestClient::install();
        auto& center = platform::NotificationCenter::defaultCenter();
        m_responseObserver = center.addObserver(
            rider::kRQHttpClientResponseReceivedNotification, nullptr, [this](const platform::Notification&) { ++responses; });
        m_configObserver = center.addObserver(rider::kAppConfigRiderPropChangedNotification, nullptr,
            [this](const platform::Notification&) { ++configNotifications; });
    }
    void TearDown() override
    {
        // Lets go of both observers before the base class tears down, as their callbacks write to
        // counters in this fixture.
        m_configObserver.reset();
        m_responseObserver.reset();
        PlatformTest::TearDown();
    }

    // The count is the total since the test began, because responses is not reset. A test that
    // sends several requests must pass a growing number.
    bool waitForResponses(int count)
    {
        return runUntil([&] { return responses >= count; });
    }

    LocalHttpServer server;
    // Read by the position hook at the time of the call, so a test can change or reset it after
    // SetUp.
    std::optional<platform::Location> location { kDelhi };
    int responses { 0 };
    int configNotifications { 0 };

private:
    platform::ObserverToken m_responseObserver;
    platform::ObserverToken m_configObserver;
};

TEST_F(RQAnonymousRequestClientTest, AsksForTheConfigurationWithTheDeviceAndPositionButNoToken)
{
    server.script("GET", kPath, Answer::json(200, R"({"payTMSignupEnabled": true})"));
    auto config = RQAppConfigRider::create();
    ASSERT_TRUE(waitForResponses(1));

    auto requests = server.requests();
    // Must hold before requests[0] is read below.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, kPath);
    // Coordinates are written with six decimals, so 28.6 is sent as 28.600000.
    EXPECT_EQ(requests[0].query, "app=client&device=iphone&device_os=8.1&latitude=28.600000&longitude=77.200000");
    EXPECT_EQ(requests[0].header("X-Tavo-Token"), std::nullopt);
    EXPECT_TRUE(config->enablePaytmSignup());
    // The flag has just gone from off to on, yet no change notification is sent for it.
    EXPECT_EQ(configNotifications, 0);
}

TEST_F(RQAnonymousRequestClientTest, StoresPaytmSignupOnlyFromASuccessfulAnswerThatSaysSo)
{
    struct Case {
        const char* what;
        Answer answer;
        bool enablePaytmSignup;
    };
    // The value must be a JSON boolean or a number: 1 turns the flag on, the text "true" does not.
    // The object must be the top level of the answer, and a 500 is ignored although its body says
    // true.
    const Case cases[] = {
        { "true", Answer::json(200, R"({"payTMSignupEnabled": true})"), true },
        { "a number", Answer::json(200, R"({"payTMSignupEnabled": 1})"), true },
        { "false", Answer::json(200, R"({"payTMSignupEnabled": false})"), false },
        { "missing", Answer::json(200, R"({"payTMEnabled": true})"), false },
        { "a text", Answer::json(200, R"({"payTMSignupEnabled": "true"})"), false },
        { "a list", Answer::json(200, R"([{"payTMSignupEnabled": true}])"), false },
        { "a failing status", Answer::json(500, R"({"payTMSignupEnabled": true})"), false },
        { "no JSON", Answer::text(200, "payTMSignupEnabled"), false },
    };
    int sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.script("GET", kPath, c.answer);
        auto config = RQAppConfigRider::create();
        // The third case waits for a total of three responses. Waiting for one each time would
        // return at once from the second case on, before its answer had arrived.
        ASSERT_TRUE(waitForResponses(++sent));
        EXPECT_EQ(config->enablePaytmSignup(), c.enablePaytmSignup);
    }
    // One request each: nothing is retried, and nothing is announced.
    runPending();
    EXPECT_EQ(server.requestCount(kPath), std::size(cases));
    EXPECT_EQ(configNotifications, 0);
}

TEST_F(RQAnonymousRequestClientTest, ARequestWithoutAnswerLeavesTheFlagOffAndIsNotRetried)
{
    // The first request loses its connection, while the default would answer a second one with
    // true. A retry would therefore show up twice, in the request count and in the flag. The lost
    // connection still counts as a response, which is why waiting for one works.
    server.script("GET", kPath, Answer::closeConnection());
    server.setDefault(Answer::json(200, R"({"payTMSignupEnabled": true})"));
    auto config = RQAppConfigRider::create();
    ASSERT_TRUE(waitForResponses(1));
    runPending();

    EXPECT_EQ(server.requestCount(kPath), 1u);
    EXPECT_FALSE(config->enablePaytmSignup());
    EXPECT_EQ(configNotifications, 0);
}

TEST_F(RQAnonymousRequestClientTest, ThePathReplacesAnyPathOfTheBaseURL)
{
    // The path "/api/v1/" must vanish from the request, which goes to kPath alone and not to the
    // two joined together.
    rider::RQBaseURL::sharedInstance()->setBaseURL(server.baseUrl() + "/api/v1/");
    // With no position known, both coordinates are still sent, as zero.
    location.reset();
    auto config = RQAppConfigRider::create();
    ASSERT_TRUE(waitForResponses(1));

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, kPath);
    EXPECT_EQ(requests[0].query, "app=client&device=iphone&device_os=8.1&latitude=0.000000&longitude=0.000000");
}

TEST_F(RQAnonymousRequestClientTest, WithoutTheApplicationsHookNothingIsSent)
{
    // The first configuration is created while no sender exists, the second after install() has
    // put one back. Waiting for the second one's answer gives a request from the first the time to
    // show up, so a count of one proves that the first sent nothing.
    rider::RQApplicationHooks::shared().anonymousRequestSenderCreate = nullptr;
    auto silent = RQAppConfigRider::create();
    rider::RQAnonymousRequestClient::install();
    auto asking = RQAppConfigRider::create();
    ASSERT_TRUE(waitForResponses(1));
    runPending();

    EXPECT_EQ(server.requestCount(kPath), 1u);
    EXPECT_FALSE(silent->enablePaytmSignup());
}

} // namespace
} // namespace tavo::test
