/*
 * Runs JSON request operations against a local HTTP server and checks what goes out and what is
 * reported back. A test scripts the server's answer for a method and path, builds an operation
 * through the fixture, and either inspects the prepared request or runs it on the queue. The
 * operation's success and failure blocks write into a shared outcome record, which the test reads
 * once the main thread has run them. That record is tied to an operation when the operation is
 * built, so a test that wants a fresh record must replace it first.
 */
#include "support/LocalHttpServer.h"
#include "support/PlatformTest.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/OperationQueue.h"
#include "rider/Models/RQAppVersionRider.h"
#include "rider/Networking/RQJSONRequestOperation.h"

using namespace tavo::test;
using platform::Json;
using rider::RQJSONRequestOperation;
using Answer = tavo::test::LocalHttpServer::Answer;

namespace {

// What the operation reported, in order.
struct RequestOutcome {
    int successes { 0 };
    int failures { 0 };
    // Starts true and is only ever and-ed with later observations, so a single report off the main
    // thread leaves it false.
    bool onMainThread { true };
    // Set by either block: the success block's argument, or what the operation holds as its
    // response when it fails. Null means there was no JSON.
    std::shared_ptr<const Json> json;
    std::optional<platform::Error> error;
    bool cancelledWhenReported { false };
};

} // namespace

class RQJSONRequestOperationTest : public PlatformTest {
protected:
    // Both blocks capture the current `m_outcome` pointer by value. Replacing `m_outcome` later
    // does not redirect an operation already built: it goes on writing to the old record, which
    // its blocks keep alive.
    std::shared_ptr<RQJSONRequestOperation> makeOperation(const std::string& path,
        const std::string& method = "POST", platform::HttpHeaders headers = {}, const Json* body = nullptr,
        std::optional<platform::Duration> timeout = std::nullopt)
    {
        auto op = RQJSONRequestOperation::create(
            m_server.baseUrl() + path, method, std::move(headers), body, timeout);
        op->setCompletionBlockWithSuccess(
            [outcome = m_outcome](const auto& op, const auto& json) {
                ++outcome->successes;
                outcome->onMainThread = outcome->onMainThread && platform::isMainThread();
                outcome->json = json;
                outcome->cancelledWhenReported = op->hasBeenCancelled();
            },
            [outcome = m_outcome](const auto& op, const platform::Error& error) {
                ++outcome->failures;
                outcome->onMainThread = outcome->onMainThread && platform::isMainThread();
                outcome->error = error;
                // The failure block receives only the error, so the parsed answer is fetched from
                // the operation. This is how the JSON of a 404 can be checked.
                outcome->json = op->responseJSON();
                outcome->cancelledWhenReported = op->hasBeenCancelled();
            });
        return op;
    }

    // Runs `op` to its outcome and checks that exactly one block ran, on the main thread.
    void run(const std::shared_ptr<RQJSONRequestOperation>& op)
    {
        m_queue->addOperation(op);
        // Either count ends the wait. A failed assertion here returns from this helper only, and
        // the calling test goes on.
        ASSERT_TRUE(runUntil([&] { return m_outcome->successes + m_outcome->failures > 0; }));
        // Finishing the operation and draining pending work gives a second, unwanted report the
        // chance to arrive before the count is checked.
        op->waitUntilFinished();
        runPending();
        EXPECT_EQ(m_outcome->successes + m_outcome->failures, 1);
        EXPECT_TRUE(m_outcome->onMainThread);
    }

    std::string userAgent() const
    {
        auto version = rider::RQSharedAppVersionRider();
        return version->appType() + "/iphone/" + version->appVersion();
    }

    LocalHttpServer m_server;
    std::shared_ptr<platform::OperationQueue> m_queue { platform::OperationQueue::create("json-test") };
    // Shared with the blocks of the operations built so far, so it may outlive a replacement made
    // by a test.
    std::shared_ptr<RequestOutcome> m_outcome { std::make_shared<RequestOutcome>() };
};

TEST_F(RQJSONRequestOperationTest, PostsTheBodyAsJsonWithTheApplicationsUserAgent)
{
    m_server.script("POST", "/message", Answer::json(200, R"({"messageType":"OK","n":1})"));
    Json body = { { "messageType", "PingClient" }, { "city", "Lisboa" } };

    run(makeOperation("/message", "POST", { { "X-Trace", "abc" } }, &body));

    auto request = m_server.requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("User-Agent"), userAgent());
    EXPECT_TRUE(userAgent().starts_with("client/iphone/"));
    EXPECT_EQ(request.header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(request.header("X-Trace"), "abc");
    // Compared as parsed JSON, so the order of keys and the spacing on the wire do not matter.
    EXPECT_EQ(Json::parse(request.body), body);
    ASSERT_EQ(m_outcome->successes, 1);
    EXPECT_EQ(*m_outcome->json, Json::parse(R"({"messageType":"OK","n":1})"));
}

// Nothing is sent here; the checks read the request as prepared. A caller's value replaces the
// default one for both headers, while the body is still written as JSON.
TEST_F(RQJSONRequestOperationTest, CallersHeadersComeAfterTheUserAgentAndKeepTheirContentType)
{
    Json body = { { "a", 1 } };
    auto op = makeOperation(
        "/x", "PUT", { { "User-Agent", "probe/1" }, { "Content-Type", "text/plain" } }, &body);

    EXPECT_EQ(op->request().header("User-Agent"), "probe/1");
    EXPECT_EQ(op->request().header("Content-Type"), "text/plain");
    EXPECT_EQ(op->request().method, "PUT");
    EXPECT_EQ(op->request().body, R"({"a":1})");
}

TEST_F(RQJSONRequestOperationTest, QueryMethodsCarryTheBodyInTheUrl)
{
    m_server.script("GET", "/search", Answer::json(200, "{}"));
    Json body = { { "q", "Rua Augusta & 5" }, { "limit", 10 }, { "near", { { "lat", 38.7 } } },
        { "kinds", { "a", "b" } }, { "exact", true } };

    run(makeOperation("/search", "GET", {}, &body));

    auto request = m_server.requests().at(0);
    // The query is sorted by key, whatever order the body was written in. `true` becomes 1, a list
    // repeats its key with `[]`, and a nested dictionary puts its key in brackets, so `near` with
    // `lat` gives `near[lat]`, percent-encoded. The space and the "&" inside a value are escaped
    // as %20 and %26.
    EXPECT_EQ(request.query,
        "exact=1&kinds%5B%5D=a&kinds%5B%5D=b&limit=10&near%5Blat%5D=38.7&q=Rua%20Augusta%20%26%205");
    EXPECT_TRUE(request.body.empty());
    EXPECT_FALSE(request.header("Content-Type"));

    for (const char* method : { "HEAD", "DELETE" }) {
        SCOPED_TRACE(method);
        auto op = makeOperation("/r?x=1", method, {}, &body);
        // The URL already has a query, so the parameters are joined to it with "&" and not with a
        // second "?".
        EXPECT_TRUE(op->request().url.starts_with(m_server.baseUrl() + "/r?x=1&exact=1&"));
        EXPECT_TRUE(op->request().body.empty());
    }
}

TEST_F(RQJSONRequestOperationTest, TimesOutAfterFortyFiveSecondsUnlessGivenATimeOut)
{
    EXPECT_EQ(makeOperation("/x")->request().timeout, 45s);
    EXPECT_EQ(makeOperation("/x", "POST", {}, nullptr, 10s)->request().timeout, 10s);
    EXPECT_EQ(makeOperation("/x", "POST", {}, nullptr, 250ms)->request().timeout, 250ms);
}

// The error is thrown while the operation is being built, before anything is queued.
TEST_F(RQJSONRequestOperationTest, ABodyThatIsNoDictionaryIsAProgrammerError)
{
    Json list = Json::array({ 1, 2 });
    EXPECT_THROW(makeOperation("/x", "POST", {}, &list), std::invalid_argument);
}

TEST_F(RQJSONRequestOperationTest, AcceptsOnlyTwoHundredsWithAJsonContentType)
{
    struct Case {
        const char* name;
        Answer answer;
        bool succeeds;
        // Compared only for cases that fail; successful ones carry 0 as a filler.
        long errorCode;
        std::optional<Json> json;
    };
    // A 2xx status is not enough: an empty 204 without a content type fails, while an empty 200
    // marked as JSON succeeds with no JSON. The status takes precedence over the type, as the 500
    // in HTML reports a bad server response and not undecodable content. The 404 fails too, yet
    // its JSON stays readable.
    const Case cases[] = {
        { "application/json", Answer::json(200, R"({"a":1})"), true, 0, Json { { "a", 1 } } },
        { "text/json", Answer::text(201, "[1,2]").withContentType("text/json"), true, 0,
            Json::array({ 1, 2 }) },
        { "text/javascript", Answer::text(200, "7").withContentType("text/javascript"), true, 0, Json(7) },
        { "no body, JSON", Answer::text(200, "").withHeader("Content-Type", "application/json"), true, 0,
            std::nullopt },
        { "no body, no type", Answer::text(204, ""), false, rider::kRQURLErrorCannotDecodeContentData,
            std::nullopt },
        { "no body, HTML", Answer::text(200, "").withContentType("text/html"), false,
            rider::kRQURLErrorCannotDecodeContentData, std::nullopt },
        { "html", Answer::text(200, "<html/>").withContentType("text/html"), false,
            rider::kRQURLErrorCannotDecodeContentData, std::nullopt },
        { "malformed", Answer::json(200, "{\"a\":"), false, rider::kRQURLErrorCannotParseResponse,
            std::nullopt },
        { "404 with JSON", Answer::json(404, R"({"error":"gone"})"), false,
            platform::kURLErrorBadServerResponse, Json { { "error", "gone" } } },
        { "500 as HTML", Answer::text(500, "oops").withContentType("text/html"), false,
            platform::kURLErrorBadServerResponse, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before `makeOperation`, whose blocks capture the record. Otherwise the counts
        // of the previous case would add up with this one's.
        m_outcome = std::make_shared<RequestOutcome>();
        m_server.script("POST", "/answer", c.answer);

        run(makeOperation("/answer"));

        EXPECT_EQ(m_outcome->successes, c.succeeds ? 1 : 0);
        if (!c.succeeds) {
            ASSERT_TRUE(m_outcome->error);
            EXPECT_EQ(m_outcome->error->domain, platform::kURLErrorDomain);
            EXPECT_EQ(m_outcome->error->code, c.errorCode);
        }
        // Presence is compared first and ends the test on a mismatch, so the dereference below
        // cannot meet a null pointer.
        ASSERT_EQ(bool(m_outcome->json), bool(c.json));
        if (c.json) {
            EXPECT_EQ(*m_outcome->json, *c.json);
        }
    }
}

TEST_F(RQJSONRequestOperationTest, RecordsWhenTheBodyWentOutAndTheAnswerCameIn)
{
    m_server.script("POST", "/timed", Answer::json(200, "{}"));
    auto op = makeOperation("/timed");
    EXPECT_TRUE(op->responseAnalytics().empty());

    run(op);

    auto analytics = op->responseAnalytics();
    // The test never advances the manual clock, so both moments are expected at its start time,
    // converted from seconds to milliseconds.
    auto start = static_cast<std::int64_t>(platform::ManualClock::kStartSecondsSince1970 * 1000);
    EXPECT_EQ(analytics.at(rider::kRQConnectionDidSendBodyDataTimeKey), start);
    EXPECT_EQ(analytics.at(rider::kRQConnectionDidFinishLoadingTimeKey), start);
}

TEST_F(RQJSONRequestOperationTest, AnOwnersCancelIsToldApartFromAFailure)
{
    m_server.script("POST", "/slow", Answer::json(200, "{}").after(10s));
    auto cancelled = makeOperation("/slow");
    m_queue->addOperation(cancelled);
    // Cancelling only after the server has seen the request makes this a cancellation in flight.
    // The answer is held back for ten seconds so that it cannot win.
    ASSERT_TRUE(m_server.waitForRequestCount("/slow", 1));
    cancelled->cancel();
    ASSERT_TRUE(runUntil([&] { return m_outcome->failures > 0; }));
    EXPECT_TRUE(m_outcome->cancelledWhenReported);
    EXPECT_EQ(m_outcome->error->code, platform::kURLErrorCancelled);

    // The second half is the counterpart: an ordinary failure must leave the cancelled flag false.
    m_outcome = std::make_shared<RequestOutcome>();
    m_server.script("POST", "/missing", Answer::json(404, "{}"));
    run(makeOperation("/missing"));
    EXPECT_FALSE(m_outcome->cancelledWhenReported);
}

TEST_F(RQJSONRequestOperationTest, ReportsACancellationOnlyOnceWhateverArrivesLater)
{
    m_server.script("POST", "/slow", Answer::json(200, "{}").after(10s));
    auto op = makeOperation("/slow");
    m_queue->addOperation(op);
    op->cancel();
    op->reportCancellation();
    // Checked without running the main loop, so the report has to be made within the calls above.
    EXPECT_EQ(m_outcome->failures, 1);
    EXPECT_FALSE(op->failureBlock()); // Let go of once the outcome is out.

    // Lets anything the cancelled operation still had to deliver come out. Neither that nor one
    // more explicit report may raise the count.
    op->waitUntilFinished();
    runPending();
    op->reportCancellation();
    EXPECT_EQ(m_outcome->failures, 1);
    EXPECT_EQ(m_outcome->successes, 0);
}

TEST_F(RQJSONRequestOperationTest, KeepsItsBlocksReadableWhileTheyRun)
{
    m_server.script("POST", "/x", Answer::json(500, "{}"));
    bool sawBlocks = false;
    auto op = RQJSONRequestOperation::create(m_server.baseUrl() + "/x", "POST");
    // The blocks are set by hand because the check has to happen inside the failure block. It
    // still counts into `m_outcome`, since `run` waits for that count and expects exactly one.
    // Capturing `sawBlocks` by reference works because `run` returns only after the report.
    op->setCompletionBlockWithSuccess(nullptr, [&](const auto& op, const platform::Error&) {
        sawBlocks = bool(op->failureBlock());
        ++m_outcome->failures;
    });
    run(op);
    EXPECT_TRUE(sawBlocks);
}
