/*
 * Sends requests through an HTTP client to a local server and checks which blocks run, in what
 * order and with which values. A finished request calls its success or failure block, then the
 * cleanup block, and then posts a notification. Tests therefore wait for a number of
 * notifications, after which the blocks of those requests have run. Blocks and observer write to
 * one shared event list, which makes their order visible, while separate vectors keep the values
 * each of them received.
 */
#include "rider/Networking/RQHttpClient.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/HttpRequest.h"
#include "rider/Networking/RQJSONRequestOperation.h"
#include "support/LocalHttpServer.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQHttpClient;
using rider::RQHttpClientResponse;
using rider::RQJSONRequestOperation;
using Answer = LocalHttpServer::Answer;

// `operations` and `responses` grow together, one entry per block call, so a request with recorded
// blocks adds two to each but only one to `notifications`. The vectors have no lock: the tests
// rely on blocks and notifications arriving on the thread that runs the test.
class RQHttpClientTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        client = RQHttpClient::create();
        // A null sender accepts notifications from whichever client posts them, so the sender is
        // stored for tests to check.
        m_observer = platform::NotificationCenter::defaultCenter().addObserver(
            rider::kRQHttpClientResponseReceivedNotification, nullptr,
            [this](const platform::Notification& n) {
                events.push_back("notification");
                notificationSenders.push_back(n.sender());
                // The user info is stored last. Once waitForNotifications() sees it, the matching
                // event and sender are there too.
                notifications.push_back(n.userInfo());
            });
    }
    void TearDown() override
    {
        m_observer.reset();
        PlatformTest::TearDown();
    }

    // Blocks that record their name into `events` and their values into `responses`.
    RQHttpClient::OperationBlock recorder(std::string name)
    {
        // The name is copied because the block runs after recorder() has returned. `this` is a
        // plain pointer, so requests should finish before the fixture goes away.
        return [this, name](
                   const std::shared_ptr<RQJSONRequestOperation>& op, const RQHttpClientResponse& response) {
            EXPECT_TRUE(op);
            events.push_back(name);
            operations.push_back(op);
            responses.push_back(response);
        };
    }
    // Null parameters send none. The blocks are passed as cleanup, success, failure, which is not
    // the order they run in. The returned operation lets a test cancel the request or recognise it
    // in `operations`.
    std::shared_ptr<RQJSONRequestOperation> sendRecorded(const std::string& method, const std::string& path,
        const Json* parameters = nullptr, platform::HttpHeaders headers = {})
    {
        return client->sendRequestWithMethod(method, server.baseUrl() + path, parameters, std::move(headers),
            recorder("cleanup"), recorder("success"), recorder("failure"));
    }
    // The count is the total since the test began, not the number of new arrivals, so a test with
    // several requests passes a growing number.
    bool waitForNotifications(std::size_t count)
    {
        return runUntil([&] { return notifications.size() >= count; });
    }

    LocalHttpServer server;
    std::shared_ptr<RQHttpClient> client;
    std::vector<std::string> events;
    std::vector<std::shared_ptr<RQJSONRequestOperation>> operations;
    std::vector<RQHttpClientResponse> responses;
    std::vector<std::shared_ptr<platform::Object>> notificationSenders;
    std::vector<Json> notifications;

private:
    platform::ObserverToken m_observer;
};

TEST_F(RQHttpClientTest, ASuccessReachesTheSuccessBlockThenTheCleanupThenTheNotification)
{
    server.script("GET", "/wallet", Answer::json(200, R"({"balance":12})").withHeader("X-Trace", "abc"));
    auto op = sendRecorded("GET", "/wallet");
    ASSERT_TRUE(waitForNotifications(1));

    EXPECT_EQ(events, (std::vector<std::string> { "success", "cleanup", "notification" }));
    // Only the two blocks add responses, and they come before the notification, so events[i] names
    // the block that received responses[i].
    for (std::size_t i = 0; i < responses.size(); ++i) {
        SCOPED_TRACE(events[i]);
        EXPECT_EQ(operations[i], op);
        ASSERT_TRUE(responses[i].json);
        EXPECT_EQ(*responses[i].json, Json::parse(R"({"balance":12})"));
        ASSERT_TRUE(responses[i].headers);
        // The lower case name finds "X-Trace", so this lookup ignores case. The notification's
        // JSON object is indexed with the spelling the server sent.
        EXPECT_EQ(platform::httpHeaderValue(*responses[i].headers, "x-trace"), "abc");
        EXPECT_EQ(responses[i].statusCode, 200);
        EXPECT_FALSE(responses[i].error);
    }
    EXPECT_EQ(notificationSenders[0], client);
    EXPECT_EQ(notifications[0][rider::kRQHttpClientResponseStatusCodeKey], 200);
    EXPECT_EQ(notifications[0][rider::kRQHttpClientResponseDictionaryKey], Json::parse(R"({"balance":12})"));
    EXPECT_EQ(notifications[0][rider::kRQHttpClientResponseHeadersKey]["X-Trace"], "abc");
}

TEST_F(RQHttpClientTest, AFailingStatusReachesTheFailureBlockWithTheAnswersJSON)
{
    server.script("POST", "/support", Answer::json(500, R"({"error":"down"})"));
    sendRecorded("POST", "/support");
    ASSERT_TRUE(waitForNotifications(1));

    EXPECT_EQ(events, (std::vector<std::string> { "failure", "cleanup", "notification" }));
    // Both blocks get the parsed body as well as the error, so a caller can read the server's
    // explanation of a failure.
    for (const auto& response : responses) {
        ASSERT_TRUE(response.json);
        EXPECT_EQ(*response.json, Json::parse(R"({"error":"down"})"));
        EXPECT_TRUE(response.headers);
        EXPECT_EQ(response.statusCode, 500);
        EXPECT_TRUE(response.error);
    }
    EXPECT_EQ(notifications[0][rider::kRQHttpClientResponseStatusCodeKey], 500);
    EXPECT_EQ(
        notifications[0][rider::kRQHttpClientResponseDictionaryKey], Json::parse(R"({"error":"down"})"));
}

TEST_F(RQHttpClientTest, ARequestWithoutAnHTTPAnswerHasOnlyStatusZero)
{
    server.script("GET", "/closed", Answer::closeConnection());
    sendRecorded("GET", "/closed");
    ASSERT_TRUE(waitForNotifications(1));

    EXPECT_EQ(events, (std::vector<std::string> { "failure", "cleanup", "notification" }));
    for (const auto& response : responses) {
        EXPECT_FALSE(response.json);
        EXPECT_FALSE(response.headers);
        EXPECT_EQ(response.statusCode, 0);
        ASSERT_TRUE(response.error);
        EXPECT_EQ(response.error->domain, platform::kURLErrorDomain);
    }
    // Comparing the whole object shows that the dictionary and headers keys are absent, not
    // present with null values.
    EXPECT_EQ(notifications[0], (Json { { rider::kRQHttpClientResponseStatusCodeKey, 0 } }));
}

TEST_F(RQHttpClientTest, AnAnswerThatIsNotJSONFailsWithItsStatus)
{
    // A 200 is not enough for success when the body isn't JSON. The status and headers are still
    // delivered because an HTTP answer did arrive.
    server.script("GET", "/page", Answer::text(200, "<html></html>").withContentType("text/html"));
    sendRecorded("GET", "/page");
    ASSERT_TRUE(waitForNotifications(1));

    EXPECT_EQ(events, (std::vector<std::string> { "failure", "cleanup", "notification" }));
    EXPECT_EQ(responses[0].statusCode, 200);
    EXPECT_FALSE(responses[0].json);
    EXPECT_TRUE(responses[0].error);
    EXPECT_FALSE(notifications[0].contains(rider::kRQHttpClientResponseDictionaryKey));
    EXPECT_TRUE(notifications[0].contains(rider::kRQHttpClientResponseHeadersKey));
}

TEST_F(RQHttpClientTest, SendsTheRequestThroughTheJSONRequestOperation)
{
    struct Case {
        const char* method;
        const char* expectedQuery;
        const char* expectedBody;
    };
    // GET and DELETE carry the parameters in the query, POST and PUT in a JSON body, and the
    // unused place must stay empty. A space becomes %20 in the query and not a plus sign.
    const Case cases[] = {
        { "GET", "lat=1.5&q=a%20b", "" },
        { "POST", "", R"({"lat":1.5,"q":"a b"})" },
        { "PUT", "", R"({"lat":1.5,"q":"a b"})" },
        { "DELETE", "lat=1.5&q=a%20b", "" },
    };
    // The keys are given as q, lat but expected as lat, q in both query and body, so the output
    // has to be sorted by key.
    const Json parameters { { "q", "a b" }, { "lat", 1.5 } };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.method);
        server.script(c.method, "/search", Answer::json(200, "{}"));
        sendRecorded(c.method, "/search", &parameters, { { "X-Partner", "music" } });
        // Notifications add up over the loop, so case i waits for i + 1. With one request at a
        // time, the last one the server saw belongs to this case.
        ASSERT_TRUE(waitForNotifications(i + 1));

        auto request = server.requests().back();
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.query, c.expectedQuery);
        EXPECT_EQ(request.body, c.expectedBody);
        EXPECT_EQ(request.header("X-Partner"), "music");
        EXPECT_TRUE(request.header("User-Agent")->starts_with("client/iphone/"));
    }
}

TEST_F(RQHttpClientTest, SendGivesTheBlocksTheSameValuesWithoutTheOperation)
{
    // The body is a top level array, which shows that the JSON handed to the blocks need not be an
    // object.
    server.script("GET", "/codes", Answer::json(404, R"(["expired"])").withHeader("X-Reason", "gone"));
    std::vector<std::string> order;
    std::vector<RQHttpClientResponse> seen;
    auto record = [&](const char* name) {
        // The name is copied because it is a parameter of the outer lambda and is gone when the
        // block runs. The two vectors are held by reference and must outlive the request, which
        // the wait below ensures.
        return [&, name](const RQHttpClientResponse& response) {
            order.push_back(name);
            seen.push_back(response);
        };
    };
    client->send("GET", server.baseUrl() + "/codes", nullptr, {}, record("cleanup"), record("success"),
        record("failure"));
    ASSERT_TRUE(waitForNotifications(1));

    // The notification goes to the fixture's `events` and not to this list, so just the two blocks
    // appear here.
    EXPECT_EQ(order, (std::vector<std::string> { "failure", "cleanup" }));
    for (const auto& response : seen) {
        ASSERT_TRUE(response.json);
        EXPECT_EQ(*response.json, Json::parse(R"(["expired"])"));
        ASSERT_TRUE(response.headers);
        EXPECT_EQ(platform::httpHeaderValue(*response.headers, "X-Reason"), "gone");
        EXPECT_EQ(response.statusCode, 404);
    }
}

TEST_F(RQHttpClientTest, RunsWithoutAnyBlocks)
{
    server.script("GET", "/quiet", Answer::json(200, "{}"));
    // With all three blocks null, the notification is the only sign that the request has finished.
    client->send("GET", server.baseUrl() + "/quiet", nullptr, {}, nullptr, nullptr, nullptr);
    ASSERT_TRUE(waitForNotifications(1));
    EXPECT_EQ(notifications[0][rider::kRQHttpClientResponseStatusCodeKey], 200);
}

TEST_F(RQHttpClientTest, RunsRequestsSideBySide)
{
    server.script("GET", "/slow", Answer::json(200, "{}").after(5s));
    server.script("GET", "/fast", Answer::json(200, R"({"fast":true})"));
    auto slow = sendRecorded("GET", "/slow");
    // The slow request must have reached the server before the fast one is sent, or the test would
    // not show two requests under way at once.
    ASSERT_TRUE(server.waitForRequestCount("/slow", 1));
    auto fast = sendRecorded("GET", "/fast");
    ASSERT_TRUE(waitForNotifications(1));

    // The first recorded block belongs to the request sent second. If requests ran one after
    // another, the slow one would be here.
    EXPECT_EQ(operations[0], fast);
    slow->cancel(); // Not worth the wait.
    // A cancelled request still runs its blocks and posts, so the test waits for that while the
    // fixture's vectors exist.
    ASSERT_TRUE(waitForNotifications(2));
}

TEST_F(RQHttpClientTest, CancelsTheRequestsWhosePathMatches)
{
    server.setDefault(Answer::json(200, R"({"late":true})").after(5s));
    // The first two differ in method and query but share the path "/rt/places". The third only
    // begins with that path, so it shows that the whole path must match.
    auto first = sendRecorded("GET", "/rt/places?q=1");
    auto second = sendRecorded("POST", "/rt/places");
    auto other = sendRecorded("GET", "/rt/placesX");
    // Both matching requests count here, as the server's count leaves out the query. Cancelling
    // before they arrive would not test requests in flight.
    ASSERT_TRUE(server.waitForRequestCount("/rt/places", 2));

    // Host and query differ from those of the requests sent, so a match can rest on the path
    // alone.
    client->cancelRequestsWithUrl("https://elsewhere.example/rt/places?page=2");
    ASSERT_TRUE(waitForNotifications(2));

    // Each cancelled request completes its failure, cleanup and notification before the other
    // one's begin; the two sequences don't interleave.
    EXPECT_EQ(events,
        (std::vector<std::string> {
            "failure", "cleanup", "notification", "failure", "cleanup", "notification" }));
    EXPECT_TRUE(first->hasBeenCancelled());
    EXPECT_TRUE(second->hasBeenCancelled());
    EXPECT_FALSE(other->hasBeenCancelled());
    for (const auto& response : responses) {
        ASSERT_TRUE(response.error);
        EXPECT_EQ(response.error->code, platform::kURLErrorCancelled);
        EXPECT_EQ(response.statusCode, 0);
    }
    // The unmatched request is still waiting for its delayed answer. Cancelling it brings the
    // total to three notifications and leaves no request open at the end.
    other->cancel();
    ASSERT_TRUE(waitForNotifications(3));
}

} // namespace
} // namespace tavo::test
