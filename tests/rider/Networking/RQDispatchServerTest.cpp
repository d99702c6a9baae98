/*
 * Drives the dispatch server against a local HTTP server and checks the life of a request: its
 * message, retries, redirections, cancellation and the ping timer. Reliable requests and pings
 * normally share one slot, while fire-and-forget requests run beside it. An answer passes from the
 * delegate's ping result to its veto, then to the re-armed timer, the caller's success or failure
 * block and last the cleanup. The fixture records these steps in one list of events, each with the
 * timer's state, so the order can be compared as text. The clock is manual, whereas delayed
 * answers and transport time-outs take real time.
 */
#include "support/LocalHttpServer.h"
#include "support/PlatformTest.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "rider/Developer/RQDeveloper.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQFakePingControllerProtocol.h"
#include "rider/Networking/RQJSONRequestOperation.h"
#include "rider/Networking/RQLogs.h"
#include "rider/Networking/RQPingResponseDelegate.h"

#include <sstream>

using namespace tavo::test;
using platform::Json;
using rider::RQDispatchMode;
constexpr RQDispatchMode kReliable = RQDispatchMode::Reliable;
constexpr RQDispatchMode kPing = RQDispatchMode::Ping;
constexpr RQDispatchMode kFireAndForget = RQDispatchMode::FireAndForget;
using rider::RQDispatchResponse;
using rider::RQDispatchServer;
using Answer = tavo::test::LocalHttpServer::Answer;

namespace {

// The clock's start in milliseconds, which is what a message's epoch holds until a test advances
// the clock.
const std::int64_t kServerStartMs = static_cast<std::int64_t>(platform::ManualClock::kStartSecondsSince1970 * 1000);
const char* kOK = R"({"messageType":"OK","client":{"status":1}})";

// The blocks one send received.
struct Outcome {
    int cleanups { 0 };
    int successes { 0 };
    int failures { 0 };
    RQDispatchResponse cleanupResponse;
    RQDispatchResponse successResponse;
    RQDispatchResponse failureResponse;
    // The cleanup is the last block of a request, and it also runs for one that is vetoed, refused
    // or cancelled, so it is the sign that nothing more is to come.
    bool done() const { return cleanups > 0; }
};

// Records what the dispatch server tells its delegate into the test's one list of events.
class RecordingDelegate final : public platform::Object, public rider::RQPingResponseDelegate {
public:
    explicit RecordingDelegate(std::function<void(std::string)> record)
        : m_record(std::move(record))
    {
    }
    void handlePingResponse(const std::shared_ptr<const Json>& response) override
    {
        pingResponses.push_back(response);
        m_record("pingResult");
    }
    // Errors go into their own list and not into the list of events, because every failed attempt
    // is reported here, also those that are followed by a retry.
    void handlePingError(const platform::Error& error) override
    {
        errors.push_back(error);
        if (onError)
            onError();
    }
    // nullopt states no wish, and the caller's block then runs. An explicit false holds it back.
    // The status is recorded so that an event also tells which answer the delegate was asked
    // about.
    std::optional<bool> continueIndividualSuccessCallbackAfterGlobalDispatchServerSuccessCallback(
        const std::shared_ptr<const Json>&, int status) override
    {
        m_record("successVeto " + std::to_string(status));
        return successVeto;
    }
    std::optional<bool> continueIndividualFailureCallbackAfterGlobalDispatchServerFailureCallback(
        const std::shared_ptr<const Json>&, int status) override
    {
        m_record("failureVeto " + std::to_string(status));
        return failureVeto;
    }

    std::optional<bool> successVeto;
    std::optional<bool> failureVeto;
    // Kept apart from the events, so a test can look at the answer itself, also one that isn't an
    // object.
    std::vector<std::shared_ptr<const Json>> pingResponses;
    std::vector<platform::Error> errors;
    std::function<void()> onError; // Runs at each error, after it is recorded.

private:
    std::function<void(std::string)> m_record;
};

// An employee fake-ping source that answers when told to and keeps what it was asked.
class FakePingController final : public platform::Object, public rider::RQFakePingControllerProtocol {
public:
    // Returning true takes the ping over: the server then sends nothing. The question is noted
    // before that decision, so a declined ping appears in the list as well.
    bool didHandleFakePingWithDelegate(const std::weak_ptr<rider::RQPingResponseDelegate>&,
        bool expectsPingResult, const Json& parameters, const platform::HttpHeaders& headers,
        const std::optional<rider::RQDispatchLocation>&, const std::optional<std::string>& token,
        rider::RQDispatchBlock cleanup, rider::RQDispatchBlock success, rider::RQDispatchBlock) override
    {
        asked.push_back({ expectsPingResult, parameters, headers, token });
        if (!answers)
            return false;
        // The answer is posted to the main queue, so the blocks run after the send has returned,
        // and in the server's own order of success before cleanup.
        platform::dispatchAsyncMain([cleanup, success] {
            RQDispatchResponse response;
            response.json = std::make_shared<const Json>(Json::parse(R"({"messageType":"OK","fake":true})"));
            response.statusCode = 200;
            success(response);
            cleanup(response);
        });
        return true;
    }

    struct Asked {
        bool expectsPingResult;
        Json parameters;
        platform::HttpHeaders headers;
        std::optional<std::string> token;
    };
    bool answers { true };
    std::vector<Asked> asked;
};

Json bodyOf(const LocalHttpServer::Request& request)
{
    return Json::parse(request.body);
}

} // namespace

class RQDispatchServerTest : public PlatformTest {
protected:
    // The base class comes first, then the start time against which timer dates are measured. The
    // local server's address is stored before the dispatch server is made, so that no message can
    // go to production.
    void SetUp() override
    {
        PlatformTest::SetUp();
        m_start = clock().now();
        // Answers every request for which a test has scripted nothing; scripted answers are used
        // up before it.
        m_http.setDefault(Answer::json(200, kOK));
        rider::RQBaseURL::sharedInstance()->setBaseURL(m_http.baseUrl());
        m_server = RQDispatchServer::create();
        // The source reads the member each time it is asked, so a test can flip the flag between
        // two sends.
        m_server->setDelaySuspendForPingSource([this] { return m_delaySuspendForPing; });
        // A veto also notes the ping timer, so that the order of veto and re-arming shows.
        m_delegate = std::make_shared<RecordingDelegate>([this](std::string event) {
            record(event.find("Veto") != std::string::npos ? event + " " + timerText() : event);
        });
        m_server->setDelegate(m_delegate);
        // The empty name and null sender subscribe to everything, and the callback sorts by name.
        // Captive state changes must name this server as their sender, the timer's firing none.
        m_observer = platform::NotificationCenter::defaultCenter().addObserver(
            "", nullptr, [this](const platform::Notification& n) {
                if (n.name() == rider::kRQServiceCaptiveStateChangedNotification) {
                    EXPECT_EQ(n.sender(), m_server);
                    ++m_captiveNotifications;
                } else if (n.name() == rider::kRQServicePingTimerDidFireNotification) {
                    EXPECT_FALSE(n.sender());
                    ++m_pingTimerFirings;
                }
            });
    }

    void TearDown() override
    {
        // The observer's callback uses this fixture, so it goes before the base class takes the
        // environment down.
        m_observer.reset();
        PlatformTest::TearDown();
    }

    // Blocks and delegate events pass through here, which makes the rule that they run on the main
    // thread a check of every test.
    void record(std::string event)
    {
        EXPECT_TRUE(platform::isMainThread()) << event;
        m_events.push_back(std::move(event));
    }

    // Sends `parameters` and records its blocks under its message type (or `label`).
    std::shared_ptr<Outcome> send(RQDispatchMode mode, Json parameters, bool expectsPingResult = false,
        std::optional<std::string> token = std::string("t0k"), platform::HttpHeaders headers = {},
        std::optional<rider::RQDispatchLocation> location = std::nullopt)
    {
        // Shared with the blocks, which may run long after this function has returned and even
        // after the test has dropped the server.
        auto outcome = std::make_shared<Outcome>();
        const auto* type = parameters.is_object() ? platform::jsonFind(parameters, "messageType") : nullptr;
        // Copied out before the parameters are moved into the send, since the pointer leads into
        // them.
        std::string tag = type && type->is_string() ? type->get<std::string>() : "?";
        // The result is null when no operation was started: for a refused ping, or one that the
        // fake source took over.
        m_lastOperation = m_server->sendWithMode(
            mode, expectsPingResult, std::move(parameters), std::move(headers), location, std::move(token),
            [this, outcome, tag](const RQDispatchResponse& r) {
                ++outcome->cleanups;
                outcome->cleanupResponse = r;
                record(tag + ":cleanup");
            },
            [this, outcome, tag](const RQDispatchResponse& r) {
                ++outcome->successes;
                outcome->successResponse = r;
                record(tag + ":success " + timerText());
            },
            [this, outcome, tag](const RQDispatchResponse& r) {
                ++outcome->failures;
                outcome->failureResponse = r;
                record(tag + ":failure " + timerText());
            });
        return outcome;
    }

    // The limit only stops a send that never ends: a TLS attempt loads the certificate store
    // afresh (about a second under the sanitizers), and a send with its retries takes several
    // times as long on a loaded or a 2-core machine.
    bool waitFor(const std::shared_ptr<Outcome>& outcome)
    {
        return runUntil([&] { return outcome->done(); }, std::chrono::seconds(60));
    }

    // When the ping timer fires, in milliseconds after the test began; "-" when none is pending.
    std::string timerText() const
    {
        // Tests that drop the server still receive blocks, and these ask for the timer, so a null
        // server reads as no timer.
        auto date = m_server ? m_server->pendingPingFireDateForTesting() : std::nullopt;
        if (!date)
            return "timer -";
        // Measured from m_start: with the default interval, a timer armed 1000 ms into a test
        // reads "timer 5000".
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(*date - m_start).count();
        return "timer " + std::to_string(ms);
    }

    std::vector<Json> bodies(const LocalHttpServer& http) const
    {
        std::vector<Json> result;
        for (const auto& r : http.requests())
            result.push_back(bodyOf(r));
        return result;
    }

    // Picks the lines that contain the text and cuts each one behind its first ": ", so tests
    // compare the message without what is logged in front of it.
    static std::vector<std::string> shortLogLines(const std::string& containing)
    {
        std::vector<std::string> lines;
        std::istringstream logs(rider::RQLogs::shortLogs());
        for (std::string line; std::getline(logs, line);) {
            if (line.find(containing) != std::string::npos)
                lines.push_back(line.substr(line.find(": ") + 2));
        }
        return lines;
    }

    // Leaves the error alone on purpose: a refused ping has none, while a cancelled or timed-out
    // request has one beside the same empty answer.
    static void expectEmpty(const RQDispatchResponse& r)
    {
        EXPECT_FALSE(r.json);
        EXPECT_FALSE(r.headers);
        EXPECT_EQ(r.statusCode, 0);
    }

    LocalHttpServer m_http;
    std::shared_ptr<RQDispatchServer> m_server;
    std::shared_ptr<RecordingDelegate> m_delegate;
    std::shared_ptr<rider::RQJSONRequestOperation> m_lastOperation;
    std::vector<std::string> m_events;
    int m_captiveNotifications { 0 };
    int m_pingTimerFirings { 0 };
    bool m_delaySuspendForPing { false };
    platform::TimePoint m_start;
    platform::ObserverToken m_observer;
};

TEST_F(RQDispatchServerTest, PostsOneJsonMessageWithTheCommonEntriesTokenAndHeaders)
{
    rider::RQDispatchLocation here { 38.7139, -9.1394, 45.0, 5.0, -1, 90, 2 };
    // The caller's origin "android" must lose to the client's "ios", whereas an unknown header
    // such as X-Extra passes through.
    auto outcome = send(kReliable, { { "messageType", "Pickup" }, { "vehicleViewId", 7 } },
        false, std::string("t0k"), { { "X-Tavo-Origin", "android" }, { "X-Extra", "1" } }, here);
    ASSERT_TRUE(waitFor(outcome));

    ASSERT_EQ(m_http.requests().size(), 1u);
    auto request = m_http.requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/");
    EXPECT_EQ(request.header("X-Tavo-Origin"), "ios");
    EXPECT_EQ(request.header("X-Tavo-Token"), "t0k");
    EXPECT_EQ(request.header("X-Extra"), "1");
    EXPECT_EQ(request.header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_TRUE(request.header("User-Agent").value_or("").starts_with("client/iphone/"));
    auto body = bodyOf(request);
    EXPECT_EQ(body.at("messageType"), "Pickup");
    EXPECT_EQ(body.at("vehicleViewId"), 7);
    EXPECT_EQ(body.at("token"), "t0k");
    EXPECT_EQ(body.at("epoch"), kServerStartMs);
    EXPECT_EQ(body.at("latitude"), 38.7139);
    EXPECT_EQ(body.at("horizontalAccuracy"), 5.0);
    // The location does carry a speed, but sending it is off unless asked for.
    EXPECT_FALSE(body.contains("speed"));
    EXPECT_EQ(body.at("device"), "iphone");
    EXPECT_EQ(body.at("app"), "client");
    EXPECT_TRUE(body.at("deviceIds").is_object());
    EXPECT_EQ(body.at("localeFileMD5"), "");
    EXPECT_FALSE(body.contains("ignoreRedirect"));

    // The timer reads "-" throughout, because an answer arms it only once pings have been started.
    EXPECT_EQ(m_events,
        (std::vector<std::string> { "successVeto 200 timer -", "Pickup:success timer -", "Pickup:cleanup" }));
    EXPECT_EQ(*outcome->successResponse.json, Json::parse(kOK));
    EXPECT_EQ(outcome->successResponse.statusCode, 200);
    ASSERT_TRUE(outcome->successResponse.headers);
    EXPECT_EQ(
        platform::httpHeaderValue(*outcome->successResponse.headers, "Content-Type"), "application/json");
    EXPECT_FALSE(outcome->successResponse.error);
    EXPECT_EQ(*outcome->cleanupResponse.json, *outcome->successResponse.json);
}

TEST_F(RQDispatchServerTest, SendsAGivenTokenInTheBodyAndTheHeaderEvenWhenEmpty)
{
    const std::optional<std::string> tokens[] = { std::nullopt, std::string(), std::string("abc") };
    for (const auto& token : tokens) {
        SCOPED_TRACE(token ? "\"" + *token + "\"" : "none");
        // Requests pile up in the local server over the loop, so the count beforehand is the index
        // of this pass's request.
        auto before = m_http.requests().size();
        ASSERT_TRUE(
            waitFor(send(kReliable, { { "messageType", "PingClient" } }, false, token)));

        auto body = bodyOf(m_http.requests().at(before));
        // Compares optionals: without a token the header must be absent, while an empty token must
        // still be present as an empty header.
        EXPECT_EQ(m_lastOperation->request().header("X-Tavo-Token"), token);
        EXPECT_EQ(body.contains("token"), token.has_value());
        if (token) {
            EXPECT_EQ(body.at("token"), *token);
        }
    }
}

TEST_F(RQDispatchServerTest, AsksNotToBeRedirectedWhenTheEmployeeSaysSo)
{
    // The employee setting counts only for an admin, so the hook comes before the switch.
    rider::RQDeveloper::hooks().signedInRiderIsAdmin = [] { return true; };
    rider::RQDeveloper::sharedInstance()->setSendIgnoreRedirectMessagesToDispatch(true);

    ASSERT_TRUE(waitFor(send(kReliable, { { "messageType", "PingClient" } })));

    EXPECT_EQ(bodyOf(m_http.requests().at(0)).at("ignoreRedirect"), true);
}

TEST_F(RQDispatchServerTest, DeliversAnOutcomeInOrderOnTheMainThread)
{
    m_server->startPing(); // The timer fires at 4000 ms.
    clock().advance(1s);

    auto outcome = send(kPing, { { "messageType", "PingClient" } }, true);
    ASSERT_TRUE(waitFor(outcome));
    // Runs what is still queued, so a block delivered a second time would show up in the
    // comparison below.
    runPending();

    // The delegate sees the answer first; the timer is re-armed, one interval after the answer,
    // between the veto and the caller's block.
    EXPECT_EQ(m_events,
        (std::vector<std::string> { "pingResult", "successVeto 200 timer 4000",
            "PingClient:success timer 5000", "PingClient:cleanup" }));
    ASSERT_EQ(m_delegate->pingResponses.size(), 1u);
    EXPECT_EQ(*m_delegate->pingResponses.at(0), Json::parse(kOK));
    EXPECT_EQ(outcome->successes, 1);
    EXPECT_EQ(outcome->cleanups, 1);
}

TEST_F(RQDispatchServerTest, AnErrorAnswerIsASuccessForThePipeline)
{
    m_http.script(
        "POST", "/", Answer::json(200, R"({"messageType":"Error","description":"No cars nearby"})"));

    auto outcome = send(kReliable, { { "messageType", "Pickup" } }, true);
    ASSERT_TRUE(waitFor(outcome));

    // The HTTP status decides between success and failure. A status of 200 whose message says
    // "Error" goes to the success block, and reading the message type is left to the caller.
    EXPECT_EQ(outcome->failures, 0);
    ASSERT_EQ(outcome->successes, 1);
    EXPECT_EQ(outcome->successResponse.json->at("description"), "No cars nearby");
    EXPECT_EQ(m_delegate->pingResponses.size(), 1u);
}

TEST_F(RQDispatchServerTest, AnAnswerThatIsNoObjectReachesTheCallerAsNone)
{
    m_http.script("POST", "/", Answer::json(200, "[1,2]"));

    auto outcome = send(kPing, { { "messageType", "PingClient" } }, true);
    ASSERT_TRUE(waitFor(outcome));

    ASSERT_EQ(outcome->successes, 1);
    // The two receivers differ: the delegate gets the array as it came, whereas the caller's block
    // gets no JSON at all, only the status and headers.
    EXPECT_FALSE(outcome->successResponse.json);
    EXPECT_EQ(outcome->successResponse.statusCode, 200);
    ASSERT_EQ(m_delegate->pingResponses.size(), 1u);
    EXPECT_EQ(*m_delegate->pingResponses.at(0), Json::array({ 1, 2 }));
}

TEST_F(RQDispatchServerTest, AFireAndForgetAnswerNeverFeedsThePingResult)
{
    // The send asks for a ping result, but in this mode the request is ignored: no answer reaches
    // handlePingResponse.
    auto outcome = send(kFireAndForget, { { "messageType", "RegisterPushToken" } }, true);
    ASSERT_TRUE(waitFor(outcome));

    EXPECT_EQ(outcome->successes, 1);
    EXPECT_TRUE(m_delegate->pingResponses.empty());
}

TEST_F(RQDispatchServerTest, RetriesAServerErrorThreeTimesAtOnceWithTheSameMessage)
{
    // One answer for the first attempt and one for each of three retries. The numbers tell them
    // apart: the caller must see the last, status 500 with attempt 3, and not one of the 503s
    // before it.
    for (int i = 0; i < 4; ++i)
        m_http.script("POST", "/",
            Answer::json(
                i == 3 ? 500 : 503, R"({"messageType":"Error","attempt":)" + std::to_string(i) + "}"));

    auto outcome = send(kPing, { { "messageType", "PingClient" } }, true);
    clock().advance(1s); // Later attempts still carry the first attempt's time.
    ASSERT_TRUE(waitFor(outcome));

    auto sent = bodies(m_http);
    ASSERT_EQ(sent.size(), 4u);
    // All four bodies are equal, epoch included, although the clock moved on after the send: a
    // retry repeats the message and doesn't build a new one.
    for (const auto& body : sent)
        EXPECT_EQ(body, sent.at(0));
    EXPECT_EQ(sent.at(0).at("epoch"), kServerStartMs);
    auto retries = shortLogLines("but retrying");
    ASSERT_EQ(retries.size(), 3u);
    EXPECT_TRUE(
        retries[0].starts_with("failed 0x") && retries[0].ends_with(" but retrying ... 3 retries left"))
        << retries[0];
    EXPECT_TRUE(retries[1].ends_with("2 retries left"));
    EXPECT_TRUE(retries[2].ends_with("1 retries left"));

    EXPECT_EQ(outcome->successes, 0);
    ASSERT_EQ(outcome->failures, 1);
    EXPECT_EQ(outcome->failureResponse.statusCode, 500);
    EXPECT_EQ(outcome->failureResponse.json->at("attempt"), 3);
    EXPECT_TRUE(outcome->failureResponse.headers);
    EXPECT_EQ(outcome->failureResponse.error->code, platform::kURLErrorBadServerResponse);
    EXPECT_EQ(outcome->cleanups, 1);
    EXPECT_TRUE(m_delegate->pingResponses.empty());
    // The delegate hears of each failed attempt, but it is asked for its veto once, after the
    // last, and the caller's blocks run once too.
    EXPECT_EQ(m_delegate->errors.size(), 4u);
    EXPECT_EQ(m_events,
        (std::vector<std::string> {
            "failureVeto 500 timer -", "PingClient:failure timer -", "PingClient:cleanup" }));
}

TEST_F(RQDispatchServerTest, RetriesATimedOutRequest)
{
    // Four attempts of 200 ms each take about 0.8 seconds, far below the 30 seconds after which
    // the scripted answers would come.
    m_server->setTimeoutInterval(200ms); // The one place these tests wait real time: for time-outs.
    for (int i = 0; i < 4; ++i)
        m_http.script("POST", "/", Answer::json(200, kOK).after(30s));

    auto outcome = send(kReliable, { { "messageType", "Pickup" } });
    ASSERT_TRUE(waitFor(outcome));

    EXPECT_EQ(m_http.requests().size(), 4u);
    ASSERT_EQ(outcome->failures, 1);
    EXPECT_EQ(outcome->failureResponse.error->code, platform::kURLErrorTimedOut);
    // No answer came, so there is neither JSON nor headers nor a status; the error alone tells
    // what happened.
    expectEmpty(outcome->failureResponse);
}

// A ping the service holds is given up on the clock, not at the transport's own time-out: it
// fails as timed out at once, without retries that would only wait beside it, and the service
// counts as lost until the next answer of any status.
TEST_F(RQDispatchServerTest, APingWithoutAnAnswerInTimeIsGivenUpAndTheServiceCountsAsLost)
{
    int changes = 0;
    auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        rider::kRQServiceReachabilityChangedNotification, nullptr, [&](const platform::Notification& n) {
            EXPECT_EQ(n.sender(), m_server);
            ++changes;
        });
    m_server->startPing();
    m_http.script("POST", "/", Answer::json(200, kOK).after(30s));

    auto ping = send(kPing, { { "messageType", "PingClient" } }, true);
    // The clock moves only after the request has arrived, so the slow answer is known to belong to
    // this ping.
    ASSERT_TRUE(runUntil([&] { return m_http.requests().size() == 1; }));
    // One millisecond short of the limit the ping is still waiting and the service still counts as
    // reachable, which pins the exact moment together with the step below.
    clock().advance(RQDispatchServer::kPingAnswerTimeout - 1ms);
    runPending();
    EXPECT_FALSE(ping->done());
    EXPECT_TRUE(m_server->isServiceReachable());

    clock().advance(1ms);
    ASSERT_TRUE(waitFor(ping));
    ASSERT_EQ(ping->failures, 1);
    EXPECT_EQ(ping->failureResponse.error->code, platform::kURLErrorTimedOut);
    EXPECT_EQ(m_http.requests().size(), 1u) << "no retry joins the stalled ping";
    EXPECT_FALSE(m_server->isServiceReachable());
    // Counts changes and not failures: once for the loss here, and a second time when the service
    // answers again.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(m_server->pendingPingFireDateForTesting()) << "the next ping is its retry";

    // An error status is an answer: the service is there again.
    for (int i = 0; i <= static_cast<int>(RQDispatchServer::kMaximumRetries); ++i)
        m_http.script("POST", "/", Answer::json(503, R"({"messageType":"Error","description":"Busy"})"));
    // The loop above scripted one answer more than there are retries, so each attempt of this
    // message meets a 503 and none falls through to the default answer.
    auto refused = send(kReliable, { { "messageType", "Pickup" } });
    ASSERT_TRUE(waitFor(refused));
    EXPECT_EQ(refused->failureResponse.statusCode, 503);
    EXPECT_TRUE(m_server->isServiceReachable());
    EXPECT_EQ(changes, 2);
}

TEST_F(RQDispatchServerTest, ClientErrorsAndOfflineFailuresAreNotRetried)
{
    struct Case {
        const char* name;
        Answer answer;
        std::string baseURL;
        int status;
        long errorCode;
    };
    const Case cases[] = {
        { "404 with an answer", Answer::json(404, R"({"messageType":"Error","description":"gone"})"),
            m_http.baseUrl(), 404, platform::kURLErrorBadServerResponse },
        { "400", Answer::json(400, "{}"), m_http.baseUrl(), 400, platform::kURLErrorBadServerResponse },
        // A TCP connection to a multicast address fails at once as the network being unreachable.
        { "offline", Answer::json(200, kOK), "http://224.0.0.1:9", 0,
            platform::kURLErrorNotConnectedToInternet },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto before = m_http.requests().size();
        // Attempts are counted in the log, because an offline attempt doesn't arrive at the local
        // server. One new line per row means no retry.
        auto operationsBefore = shortLogLines("REQUEST (").size();
        m_http.script("POST", "/", c.answer);
        rider::RQBaseURL::sharedInstance()->setBaseURL(c.baseURL);

        auto outcome = send(kReliable, { { "messageType", "Pickup" } });
        ASSERT_TRUE(waitFor(outcome));

        EXPECT_EQ(shortLogLines("REQUEST (").size(), operationsBefore + 1);
        // The offline row has status 0 and leaves the local server's count unchanged; the others
        // add one request each.
        EXPECT_EQ(m_http.requests().size(), before + (c.status ? 1 : 0));
        ASSERT_EQ(outcome->failures, 1);
        EXPECT_EQ(outcome->failureResponse.statusCode, c.status);
        EXPECT_EQ(outcome->failureResponse.error->code, c.errorCode);
        EXPECT_EQ(bool(outcome->failureResponse.headers), c.status != 0);
    }
    auto skipped = shortLogLines("skipping retry of");
    // Only the offline row writes this line. The 400 and 404 answers end without a retry and
    // without a note of one.
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_TRUE(skipped[0].ends_with(" because 'The Internet connection appears to be offline.'"))
        << skipped[0];
    EXPECT_TRUE(shortLogLines("but retrying").empty());
}

TEST_F(RQDispatchServerTest, ATlsFailureMeansACaptivePortalUntilTheNextAnswer)
{
    // TLS spoken to a plain HTTP server fails in the handshake.
    std::string plain = m_http.baseUrl();
    // Keeps the host and port and changes the scheme alone, so a TLS handshake meets a server that
    // speaks plain HTTP.
    rider::RQBaseURL::sharedInstance()->setBaseURL("https://" + plain.substr(plain.find("://") + 3));

    auto failed = send(kPing, { { "messageType", "PingClient" } });
    ASSERT_TRUE(waitFor(failed));

    ASSERT_EQ(failed->failures, 1);
    EXPECT_THAT(failed->failureResponse.error->code,
        testing::AnyOf(platform::kURLErrorSecureConnectionFailed,
            platform::kURLErrorServerCertificateHasBadDate, platform::kURLErrorServerCertificateUntrusted));
    EXPECT_EQ(m_delegate->errors.size(), 4u); // Every attempt, retries included.
    EXPECT_TRUE(m_server->isInCaptiveState());
    // Four attempts failed, but the notification is sent when the state changes, so there is one.
    EXPECT_EQ(m_captiveNotifications, 1);

    rider::RQBaseURL::sharedInstance()->setBaseURL(plain);
    m_http.script("POST", "/", Answer::json(404, "{}"));
    ASSERT_TRUE(waitFor(send(kReliable, { { "messageType", "Pickup" } })));
    EXPECT_TRUE(m_server->isInCaptiveState()); // Only an answer without an error ends it.
    EXPECT_EQ(m_captiveNotifications, 1);

    // A portal's empty page is no answer of the server, whatever its status.
    m_http.script("POST", "/", Answer::text(200, "").withHeader("Content-Type", "text/html"));
    auto portalPage = send(kFireAndForget, { { "messageType", "LocationSearch" } });
    ASSERT_TRUE(waitFor(portalPage));
    // The status is 200, yet the empty HTML page counts as a failure, so it can't end the captive
    // state.
    EXPECT_EQ(portalPage->successes, 0);
    EXPECT_EQ(portalPage->failures, 1);
    EXPECT_TRUE(m_server->isInCaptiveState());
    EXPECT_EQ(m_captiveNotifications, 1);

    // The default answer is a real one without an error. It clears the state, and clearing it is
    // the second change that is notified.
    ASSERT_TRUE(waitFor(send(kFireAndForget, { { "messageType", "LocationSearch" } })));
    EXPECT_FALSE(m_server->isInCaptiveState());
    EXPECT_EQ(m_captiveNotifications, 2);
}

TEST_F(RQDispatchServerTest, CaptiveStateFollowsTheCertificateErrors)
{
    struct Case {
        long code;
        bool captive;
    };
    const Case cases[] = { { platform::kURLErrorSecureConnectionFailed, true },
        { platform::kURLErrorServerCertificateHasBadDate, true },
        { platform::kURLErrorServerCertificateUntrusted, true }, { platform::kURLErrorTimedOut, false },
        { platform::kURLErrorNotConnectedToInternet, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Without an error the state is cleared, whatever the row before left behind. The counter
        // is reset afterwards, because this clearing may itself send a notification.
        m_server->processPingResponseNotifyingChangesInCaptiveStateWithError(std::nullopt);
        m_captiveNotifications = 0;

        m_server->processPingResponseNotifyingChangesInCaptiveStateWithError(platform::urlError(c.code));
        // A time-out says nothing about a portal: it must neither end a captive state nor begin
        // one, and a state that stays as it was isn't announced again.
        m_server->processPingResponseNotifyingChangesInCaptiveStateWithError(
            platform::urlError(platform::kURLErrorTimedOut));

        EXPECT_EQ(m_server->isInCaptiveState(), c.captive);
        EXPECT_EQ(m_captiveNotifications, c.captive ? 1 : 0);
    }
    // The same number in another error domain has a different meaning, so the domain has to match
    // too.
    platform::Error elsewhere { "OtherDomain", platform::kURLErrorServerCertificateUntrusted, "", {} };
    m_server->processPingResponseNotifyingChangesInCaptiveStateWithError(std::nullopt);
    m_server->processPingResponseNotifyingChangesInCaptiveStateWithError(elsewhere);
    EXPECT_FALSE(m_server->isInCaptiveState());
}

TEST(RQDispatchModeTest, AnyNumberButOneAndTwoIsReliable)
{
    // The value 1 << 32 | 1 is 4294967297, whose low 32 bits are 1. Narrowing it to a 32-bit
    // number before the comparison would turn it into a ping.
    const std::pair<std::int64_t, RQDispatchMode> cases[] = { { 0, kReliable }, { 1, kPing },
        { 2, kFireAndForget }, { 3, kReliable }, { -1, kReliable }, { 7, kReliable },
        { std::int64_t(1) << 32 | 1, kReliable }, { INT64_MIN, kReliable } };
    for (const auto& [value, mode] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(rider::RQDispatchModeFromValue(value), mode);
    }
}

TEST_F(RQDispatchServerTest, AReliableRequestReplacesTheOneInFlight)
{
    // The second mode comes from the unknown value 7, which must replace the request in flight
    // just as the named reliable mode does.
    for (RQDispatchMode mode : { kReliable, rider::RQDispatchModeFromValue(7) }) {
        SCOPED_TRACE(static_cast<int>(mode));
        m_events.clear();
        m_http.script("POST", "/", Answer::json(200, kOK).after(30s));
        auto arrived = m_http.requests().size() + 1;
        auto first = send(mode, { { "messageType", "RatingDriver" } });
        auto firstOperation = m_lastOperation;
        ASSERT_TRUE(m_http.waitForRequestCount("/", arrived)); // So the slow answer is its own.
        auto second = send(mode, { { "messageType", "SelectPaymentProfile" } });
        ASSERT_TRUE(waitFor(second));
        ASSERT_TRUE(waitFor(first));
        // Waits for the operation itself and then empties the main queue, so a late success or
        // failure of the replaced request would be counted below.
        firstOperation->waitUntilFinished();
        runPending();

        EXPECT_TRUE(firstOperation->hasBeenCancelled());
        EXPECT_EQ(first->cleanups, 1);
        // A replaced request gets its cleanup alone, with the cancelled error and an empty answer.
        // The delegate isn't asked for a veto about it either, as the events show.
        EXPECT_EQ(first->successes + first->failures, 0);
        expectEmpty(first->cleanupResponse);
        ASSERT_TRUE(first->cleanupResponse.error);
        EXPECT_EQ(first->cleanupResponse.error->code, platform::kURLErrorCancelled);
        EXPECT_EQ(second->successes, 1);
        EXPECT_EQ(m_events,
            (std::vector<std::string> { "RatingDriver:cleanup", "successVeto 200 timer -",
                "SelectPaymentProfile:success timer -", "SelectPaymentProfile:cleanup" }));
    }
    // One line for each pass of the loop: the replaced request is cancelled once and its failure
    // block skipped once.
    EXPECT_EQ(shortLogLines(") cancelled").size(), 2u);
    EXPECT_EQ(shortLogLines("failureCallback for (").size(), 2u);
}

TEST_F(RQDispatchServerTest, CancellingRunsOnlyTheCleanupOnceAndLeavesTheSlotFree)
{
    m_http.script("POST", "/", Answer::json(200, kOK).after(30s));
    auto cancelled = send(kPing, { { "messageType", "PingClient" } }, true);
    auto operation = m_lastOperation;
    ASSERT_TRUE(m_http.waitForRequestCount("/", 1));

    m_server->cancelRequestOperation();
    // The second call finds the slot empty, so it adds neither a log line nor another cleanup.
    m_server->cancelRequestOperation(); // Nothing left to cancel.
    ASSERT_TRUE(waitFor(cancelled));
    operation->waitUntilFinished();
    runPending();

    EXPECT_EQ(cancelled->cleanups, 1);
    EXPECT_EQ(cancelled->successes + cancelled->failures, 0);
    expectEmpty(cancelled->cleanupResponse);
    auto lines = shortLogLines("cancelled");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("Request (0x") && lines[0].ends_with(") cancelled")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("failureCallback for (0x")
        && lines[1].ends_with(") was skipped since operation was cancelled"))
        << lines[1];

    // The slot is free: a ping of another type goes out.
    ASSERT_TRUE(waitFor(send(kPing, { { "messageType", "PingRider" } })));
    EXPECT_EQ(m_http.requests().size(), 2u);
}

TEST_F(RQDispatchServerTest, APingIsRefusedWhileAnotherKindOfRequestIsOut)
{
    // The timer is set for 4000. One second later the refusal moves it to 1000 + 4000 = 5000.
    m_server->startPing();
    clock().advance(1s);
    m_http.script("POST", "/", Answer::json(200, kOK).after(300ms));
    auto pickup = send(kReliable, { { "messageType", "Pickup" } }, true);
    auto pickupOperation = m_lastOperation;

    auto ping = send(kPing, { { "messageType", "PingClient" } }, true);
    // No operation exists for the refused ping. Its failure and cleanup arrive all the same,
    // without an error, which sets a refusal apart from a cancellation.
    EXPECT_FALSE(m_lastOperation);
    ASSERT_TRUE(waitFor(ping));
    ASSERT_TRUE(waitFor(pickup));

    EXPECT_EQ(ping->failures, 1);
    expectEmpty(ping->failureResponse);
    EXPECT_FALSE(ping->failureResponse.error);
    expectEmpty(ping->cleanupResponse);
    EXPECT_EQ(pickup->successes, 1);
    // The message keeps the slot and its answer is delivered in full; the refused ping didn't
    // disturb it.
    EXPECT_FALSE(pickupOperation->hasBeenCancelled());
    // The refusal re-arms the timer, an interval from now, as the answer it waits for would: the
    // pings go on whatever becomes of that answer.
    EXPECT_EQ(m_events,
        (std::vector<std::string> { "failureVeto 0 timer 5000", "PingClient:failure timer 5000",
            "PingClient:cleanup", "pingResult", "successVeto 200 timer 5000", "Pickup:success timer 5000",
            "Pickup:cleanup" }));
    ASSERT_EQ(m_http.requests().size(), 1u);
    EXPECT_EQ(bodyOf(m_http.requests().at(0)).at("messageType"), "Pickup");
    auto refusal = shortLogLines("was cancelled because");
    ASSERT_EQ(refusal.size(), 1u);
    EXPECT_TRUE(
        refusal[0].starts_with("request messageType=\"PingClient\" was cancelled because it would have "
                               "interrupted a request 0x"));
    EXPECT_TRUE(refusal[0].ends_with(" (Pickup) in progress")) << refusal[0];
}

// A message whose answer stalls holds the slot: the pings go on beside it once it has gone a
// whole interval unanswered, and a ping that stalls there too is given up in its time.
TEST_F(RQDispatchServerTest, AStalledMessageNeverStopsThePings)
{
    m_server->startPing();
    m_http.script("POST", "/", Answer::json(200, kOK).after(30s));
    auto destination = send(kReliable, { { "messageType", "SetDestination" } }, true);
    auto destinationOperation = m_lastOperation;
    ASSERT_TRUE(m_http.waitForRequestCount("/", 1));

    // Within the interval a ping is still refused, and the timer is armed again.
    clock().advance(3s);
    // The message has been out for 3 seconds, less than the interval of 4, so the ping is refused
    // and the timer moves to 3000 + 4000 = 7000.
    auto early = send(kPing, { { "messageType", "PingClient" } }, true);
    EXPECT_FALSE(m_lastOperation);
    ASSERT_TRUE(waitFor(early));
    EXPECT_EQ(early->failures, 1);
    EXPECT_EQ(timerText(), "timer 7000");

    // An interval later the ping goes out beside it, and its answer is the rider's state.
    clock().advance(4s);
    runPending();
    EXPECT_EQ(m_pingTimerFirings, 1);
    // At 7000 the message has been unanswered for longer than an interval, so this ping gets an
    // operation of its own. Its answer moves the timer to 7000 + 4000 = 11000.
    auto ping = send(kPing, { { "messageType", "PingClient" } }, true);
    ASSERT_TRUE(m_lastOperation);
    ASSERT_TRUE(waitFor(ping));
    EXPECT_EQ(ping->successes, 1);
    EXPECT_EQ(m_delegate->pingResponses.size(), 1u);
    EXPECT_EQ(timerText(), "timer 11000");
    EXPECT_FALSE(destination->done());
    EXPECT_FALSE(destinationOperation->hasBeenCancelled()) << "the stalled message still waits for its answer";
    const auto beside = shortLogLines("goes beside");
    ASSERT_EQ(beside.size(), 1u);
    EXPECT_TRUE(beside[0].ends_with(" (SetDestination), unanswered for 7 seconds")) << beside[0];

    // A ping beside it that stalls too is given up in its time, and the next is armed.
    m_http.script("POST", "/", Answer::json(200, kOK).after(30s));
    clock().advance(4s);
    auto stalled = send(kPing, { { "messageType", "PingClient" } }, true);
    ASSERT_TRUE(m_http.waitForRequestCount("/", 3));
    clock().advance(RQDispatchServer::kPingAnswerTimeout);
    ASSERT_TRUE(waitFor(stalled));
    ASSERT_EQ(stalled->failures, 1);
    EXPECT_EQ(stalled->failureResponse.error->code, platform::kURLErrorTimedOut);
    // The ping went out at 11000 and is given up after the answer time-out of 8 seconds, at 19000;
    // an interval of 4 seconds later makes 23000.
    EXPECT_EQ(timerText(), "timer 23000");
    EXPECT_EQ(m_http.requests().size(), 3u) << "no retry of a ping beside the slot";
    EXPECT_FALSE(destination->done());
}

TEST_F(RQDispatchServerTest, APingReplacesAnEarlierPing)
{
    m_http.script("POST", "/", Answer::json(200, kOK).after(30s));
    auto earlier = send(kPing, { { "messageType", "PingClient" } }, true);
    // The first ping has to arrive before the second is sent, otherwise the second might be served
    // the slow answer.
    ASSERT_TRUE(m_http.waitForRequestCount("/", 1));
    auto later = send(kPing, { { "messageType", "PingClient" } }, true);
    ASSERT_TRUE(waitFor(later));
    ASSERT_TRUE(waitFor(earlier));

    EXPECT_EQ(earlier->cleanups, 1);
    EXPECT_EQ(earlier->successes + earlier->failures, 0);
    expectEmpty(earlier->cleanupResponse);
    EXPECT_EQ(later->successes, 1);
    // Only the later ping feeds the delegate. The earlier one ends with its cleanup and no result.
    EXPECT_EQ(m_delegate->pingResponses.size(), 1u);
}

TEST_F(RQDispatchServerTest, FireAndForgetRunsBesideTheSlotAndNeverMakesAPingBeRefused)
{
    m_http.script("POST", "/", Answer::json(200, kOK).after(30s));
    auto earlier = send(kPing, { { "messageType", "PingClient" } }, true);
    auto earlierOperation = m_lastOperation;
    ASSERT_TRUE(m_http.waitForRequestCount("/", 1));
    auto search = send(kFireAndForget, { { "messageType", "LocationSearch" } });
    ASSERT_TRUE(waitFor(search));

    EXPECT_EQ(search->successes, 1);
    EXPECT_FALSE(earlierOperation->hasBeenCancelled());
    // The search has come and gone while the ping in the slot is still waiting, so the two don't
    // share a place.
    EXPECT_EQ(earlier->cleanups, 0);

    // The search did not become the type in the slot: the next ping replaces the earlier one.
    auto later = send(kPing, { { "messageType", "PingClient" } }, true);
    EXPECT_TRUE(m_lastOperation);
    ASSERT_TRUE(waitFor(later));
    ASSERT_TRUE(waitFor(earlier));
    EXPECT_EQ(later->successes, 1);
    EXPECT_EQ(earlier->successes + earlier->failures, 0);
    EXPECT_TRUE(shortLogLines("was cancelled because").empty());
}

TEST_F(RQDispatchServerTest, FollowsARedirectionAndMovesOnlyToATrustedPlace)
{
    LocalHttpServer moved;
    moved.setDefault(Answer::json(200, kOK));
    std::string port = std::to_string(moved.port());
    struct Case {
        const char* name;
        std::string location;
        std::optional<std::string> token;
        bool followed;
        bool becomesBase;
    };
    const Case cases[] = {
        { "same scheme and host", "http://127.0.0.1:" + port + "/", std::string("t0k"), true, true },
        { "another host, with the token", "http://localhost:" + port + "/", std::string("t0k"), false,
            false },
        // The message itself may be a secret (a sign-in carries a password digest).
        { "another host, without a token", "http://localhost:" + port + "/", std::nullopt, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rider::RQBaseURL::sharedInstance()->setBaseURL(m_http.baseUrl());
        auto firstBefore = m_http.requests().size();
        auto movedBefore = moved.requests().size();
        // Status 307 keeps the method and the body, so following it means handing the whole
        // message to the new place.
        m_http.script("POST", "/", Answer::redirect(307, c.location));

        auto outcome = send(kReliable, { { "messageType", "Pickup" } }, false, c.token);
        ASSERT_TRUE(waitFor(outcome));

        EXPECT_EQ(m_http.requests().size(), firstBefore + 1); // Never asked again.
        EXPECT_EQ(moved.requests().size(), movedBefore + (c.followed ? 1 : 0));
        EXPECT_EQ(outcome->successes, c.followed ? 1 : 0);
        if (!c.followed) {
            ASSERT_EQ(outcome->failures, 1);
            // A redirection that isn't followed ends as a failure with its own status, and the
            // base URL stays as it was.
            EXPECT_EQ(outcome->failureResponse.statusCode, 307);
        }
        auto stored = rider::RQBaseURL::sharedInstance()->baseURL();
        EXPECT_EQ(stored, c.becomesBase ? c.location : m_http.baseUrl());

        // Where the next message goes.
        ASSERT_TRUE(
            waitFor(send(kReliable, { { "messageType", "PingClient" } }, false, c.token)));
        // A followed redirection gives the second server two requests in all: the redirected
        // message and this one, which goes there straight away because the base URL has moved. In
        // the other rows it gets none.
        EXPECT_EQ(moved.requests().size(), movedBefore + (c.followed ? 1 : 0) + (c.becomesBase ? 1 : 0));
    }
}

TEST_F(RQDispatchServerTest, ARetryMeetsTheSameRedirectionRule)
{
    LocalHttpServer elsewhere;
    elsewhere.setDefault(Answer::json(200, kOK));
    // The first attempt gets a 503 and is retried; the redirection is the answer to that retry, so
    // the rule is tested away from the first attempt.
    m_http.script("POST", "/", Answer::json(503, "{}"));
    m_http.script("POST", "/", Answer::redirect(307, "http://localhost:" + std::to_string(elsewhere.port()) + "/"));

    // No token is sent, so the refusal to follow must come from the change of host and not from a
    // token to protect.
    auto login = send(kReliable, { { "messageType", "Login" }, { "password", "digest" } }, true, std::nullopt);
    ASSERT_TRUE(waitFor(login));

    EXPECT_TRUE(elsewhere.requests().empty());
    EXPECT_EQ(m_http.requests().size(), 2u); // A redirection met again would only lead there again.
    ASSERT_EQ(login->failures, 1);
    EXPECT_EQ(login->failureResponse.statusCode, 307);
    EXPECT_EQ(rider::RQBaseURL::sharedInstance()->baseURL(), m_http.baseUrl());
}

TEST_F(RQDispatchServerTest, ThePingTimerFiresOneIntervalAfterItsArmingAndNeverOnItsOwn)
{
    struct Case {
        std::optional<platform::Duration> interval;
        platform::Duration firesAfter;
    };
    // The default is 4 seconds and the shortest interval is 1 second: 500 ms and -3 seconds are
    // both raised to 1 second, while 2500 ms is kept.
    const Case cases[] = { { std::nullopt, 4s }, { 500ms, 1s }, { 1s, 1s }, { 2500ms, 2500ms }, { -3s, 1s } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interval ? std::to_string(c.interval->count()) : "default");
        // Stopping drops the previous row's timer, and the reset brings the default back for a row
        // that sets no interval.
        m_server->stopPing();
        m_server->resetPingUpdateIntervalToDefault();
        if (c.interval)
            m_server->setPingUpdateInterval(*c.interval);
        m_pingTimerFirings = 0;

        m_server->startPing();
        EXPECT_TRUE(m_server->isPingActive());
        // The check one millisecond early and the check on time together pin the firing to the
        // exact interval.
        clock().advance(c.firesAfter - 1ms);
        EXPECT_EQ(m_pingTimerFirings, 0);
        clock().advance(1ms);
        EXPECT_EQ(m_pingTimerFirings, 1);
        clock().advance(60s); // The ping controller's next ping re-arms it, not the firing.
        EXPECT_EQ(m_pingTimerFirings, 1);
    }
}

TEST_F(RQDispatchServerTest, StartingStoppingAndIntervalChangesTakeEffectAtTheNextArming)
{
    m_server->startPing();
    // The new interval is stored for later arming. If it moved the pending timer, that would fire
    // at 2000 and not at 4000.
    m_server->setPingUpdateInterval(2s); // The pending timer keeps its 4 seconds.
    clock().advance(1s);
    m_server->startPing(); // Already active: nothing is re-armed.
    clock().advance(3s);
    EXPECT_EQ(m_pingTimerFirings, 1);

    m_server->stopPing();
    EXPECT_FALSE(m_server->isPingActive());
    m_server->startPing();
    // Removes the pending timer but leaves pings active, so a later answer can still arm it again,
    // unlike after stopPing.
    m_server->deschedulePendingPing();
    EXPECT_TRUE(m_server->isPingActive());
    clock().advance(10s);
    EXPECT_EQ(m_pingTimerFirings, 1);

    ASSERT_TRUE(waitFor(send(kFireAndForget, { { "messageType", "LocationSearch" } })));
    clock().advance(2s); // Any answered request re-arms it, with the new interval.
    EXPECT_EQ(m_pingTimerFirings, 2);
}

TEST_F(RQDispatchServerTest, StoppingThePingLetsAPingInFlightFinishWithoutReArming)
{
    m_server->startPing();
    m_http.script("POST", "/", Answer::json(200, kOK).after(200ms));
    auto ping = send(kPing, { { "messageType", "PingClient" } }, true);
    // The ping is already out when pings are stopped. Stopping doesn't cancel it: its answer is
    // delivered as usual, but no timer is armed.
    m_server->stopPing();
    ASSERT_TRUE(waitFor(ping));

    EXPECT_EQ(ping->successes, 1);
    EXPECT_EQ(m_delegate->pingResponses.size(), 1u);
    EXPECT_FALSE(m_server->pendingPingFireDateForTesting());
}

TEST_F(RQDispatchServerTest, RetriesAndCancellationsLeaveThePingTimerAlone)
{
    m_server->startPing(); // Fires at 4000.
    clock().advance(1s);

    // Each failed attempt is told to the delegate before its retry; time passes between them.
    std::vector<std::string> timerAtEachError;
    // Runs inside the report of each failed attempt, so the time it adds passes before the retry.
    // Two failures move the clock from 1000 to 2000, and the timer still says 4000 both times.
    m_delegate->onError = [&] {
        timerAtEachError.push_back(timerText());
        clock().advance(500ms);
    };
    for (int i = 0; i < 2; ++i)
        m_http.script("POST", "/", Answer::json(503, "{}"));
    auto retried = send(kPing, { { "messageType", "PingClient" } }, true);
    ASSERT_TRUE(waitFor(retried));
    EXPECT_EQ(retried->successes, 1);
    EXPECT_EQ(timerAtEachError, (std::vector<std::string> { "timer 4000", "timer 4000" }));
    EXPECT_EQ(timerText(), "timer 6000"); // Re-armed by the answer, at 2000.

    // A cancelled request and a replaced one re-arm nothing.
    m_delegate->onError = nullptr;
    auto arrived = m_http.requests().size();
    m_http.script("POST", "/", Answer::json(200, kOK).after(30s));
    auto cancelled = send(kPing, { { "messageType", "PingClient" } }, true);
    // Counts up from the requests already received, so the wait ends when this very ping has
    // arrived.
    ASSERT_TRUE(m_http.waitForRequestCount("/", ++arrived));
    clock().advance(1s);
    // The clock stands at 3000 here. Had the cancellation re-armed the timer it would read 7000
    // instead of 6000.
    m_server->cancelRequestOperation();
    ASSERT_TRUE(waitFor(cancelled));
    EXPECT_EQ(timerText(), "timer 6000");

    m_events.clear();
    m_http.script("POST", "/", Answer::json(200, kOK).after(30s));
    auto replaced = send(kPing, { { "messageType", "PingClient" } }, true);
    ASSERT_TRUE(m_http.waitForRequestCount("/", ++arrived));
    clock().advance(1s);
    auto replacing = send(kReliable, { { "messageType", "Pickup" } });
    ASSERT_TRUE(waitFor(replacing));
    ASSERT_TRUE(waitFor(replaced));
    EXPECT_EQ(cancelled->cleanups + replaced->cleanups, 2);
    // The cancelled ping and the replaced one both end with their cleanup and nothing else.
    EXPECT_EQ(cancelled->successes + cancelled->failures + replaced->successes + replaced->failures, 0);
    // The next answer finds the timer where the retried one left it, and moves it (to 4000 + 4000).
    EXPECT_EQ(m_events,
        (std::vector<std::string> { "PingClient:cleanup", "successVeto 200 timer 6000", "Pickup:success timer 8000",
            "Pickup:cleanup" }));
}

TEST_F(RQDispatchServerTest, AFailedFireAndForgetRequestIsDeliveredOnceWithoutRetry)
{
    struct Case {
        const char* name;
        std::optional<bool> veto;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        { "delivered", std::nullopt,
            { "failureVeto 503 timer 4000", "LocationSearch:failure timer 5000", "LocationSearch:cleanup" } },
        { "vetoed", false, { "failureVeto 503 timer 4000", "LocationSearch:cleanup" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_server->stopPing();
        m_server->startPing();
        // Each row starts its own time line here, at the moment the timer is armed again, so both
        // can expect 4000 before the answer and 5000 after it.
        m_start = clock().now();
        clock().advance(1s);
        m_events.clear();
        m_delegate->failureVeto = c.veto;
        auto before = m_http.requests().size();
        auto errorsBefore = m_delegate->errors.size();
        m_http.script("POST", "/", Answer::json(503, R"({"messageType":"Error"})"));

        auto search = send(kFireAndForget, { { "messageType", "LocationSearch" } }, true);
        ASSERT_TRUE(waitFor(search));

        EXPECT_EQ(m_http.requests().size(), before + 1);
        // One attempt gives one error: the delegate is told of it, but no retry follows, although
        // a reliable request would retry a 503.
        EXPECT_EQ(m_delegate->errors.size(), errorsBefore + 1);
        EXPECT_EQ(m_events, c.events);
        // Holds for the vetoed row too: the veto takes away the caller's block, not the re-arming.
        EXPECT_EQ(timerText(), "timer 5000");
        EXPECT_EQ(search->cleanupResponse.statusCode, 503);
        ASSERT_TRUE(search->cleanupResponse.json);
        EXPECT_EQ(search->cleanupResponse.json->at("messageType"), "Error");
        EXPECT_TRUE(m_delegate->pingResponses.empty());
    }
    EXPECT_TRUE(shortLogLines("but retrying").empty());
}

TEST_F(RQDispatchServerTest, AVetoKeepsTheCallersBlockButNotTheTimerOrTheCleanup)
{
    m_server->startPing();
    // Both vetoes are set, so one test covers the answered ping and the failed message behind it.
    m_delegate->successVeto = false;
    m_delegate->failureVeto = false;
    clock().advance(1s);

    auto answered = send(kPing, { { "messageType", "PingClient" } }, true);
    ASSERT_TRUE(waitFor(answered));
    m_http.script("POST", "/", Answer::json(404, "{}"));
    auto failed = send(kReliable, { { "messageType", "Pickup" } });
    ASSERT_TRUE(waitFor(failed));

    EXPECT_EQ(answered->successes, 0);
    EXPECT_EQ(failed->failures, 0);
    EXPECT_EQ(m_events,
        (std::vector<std::string> { "pingResult", "successVeto 200 timer 4000", "PingClient:cleanup",
            "failureVeto 404 timer 5000", "Pickup:cleanup" }));
    // The first answer, at 1000, moved the timer to 5000. The clock hasn't moved since, so the
    // failure arms it for the same moment.
    EXPECT_EQ(timerText(), "timer 5000");
    EXPECT_EQ(failed->cleanupResponse.statusCode, 404);
}

TEST_F(RQDispatchServerTest, KeepsTheApplicationRunningUntilTheLastRequestIsAnswered)
{
    m_delaySuspendForPing = true;
    auto& application = platform::Application::shared();
    m_http.script("POST", "/", Answer::json(200, kOK).after(300ms));

    auto pickup = send(kReliable, { { "messageType", "Pickup" } });
    // The task is taken when the message is sent, before any answer. The search below joins it and
    // doesn't add a second one.
    EXPECT_EQ(application.backgroundTaskCountForTesting(), 1u);
    ASSERT_TRUE(m_http.waitForRequestCount("/", 1));
    auto search = send(kFireAndForget, { { "messageType", "LocationSearch" } });
    EXPECT_EQ(application.backgroundTaskCountForTesting(), 1u);
    ASSERT_TRUE(waitFor(search));
    // The search has ended but the message is still out, so the task must be held; it is released
    // with the last answer and not with the first.
    EXPECT_FALSE(pickup->done());
    EXPECT_EQ(application.backgroundTaskCountForTesting(), 1u);

    ASSERT_TRUE(waitFor(pickup));
    EXPECT_EQ(application.backgroundTaskCountForTesting(), 0u);

    // With the source saying no, the last send takes no task, or at least leaves none behind.
    m_delaySuspendForPing = false;
    ASSERT_TRUE(waitFor(send(kReliable, { { "messageType", "Pickup" } })));
    EXPECT_EQ(application.backgroundTaskCountForTesting(), 0u);
}

TEST_F(RQDispatchServerTest, TheBackgroundTaskEndsAfterItsTimeOutInTheBackground)
{
    m_delaySuspendForPing = true;
    m_server->setPingBackgroundTaskTimeout(10s);
    auto& application = platform::Application::shared();
    m_http.script("POST", "/", Answer::json(200, kOK).after(30s));
    auto pickup = send(kReliable, { { "messageType", "Pickup" } });
    ASSERT_TRUE(m_http.waitForRequestCount("/", 1));

    // The time-out is counted on the manual clock once the application is in the background. After
    // 10 seconds the task is gone, although the message has no answer yet.
    application.enterBackground();
    clock().advance(10s);
    EXPECT_EQ(application.backgroundTaskCountForTesting(), 0u);

    application.becomeActive();
    // This message also replaces the stalled one in the slot, so the wait at the end is over
    // quickly and doesn't last the scripted 30 seconds.
    send(kReliable, { { "messageType", "Pickup" } }); // Held again for the new one.
    EXPECT_EQ(application.backgroundTaskCountForTesting(), 1u);
    ASSERT_TRUE(waitFor(pickup));
}

TEST_F(RQDispatchServerTest, TheFakePingSourceIsAskedFirst)
{
    auto fake = std::make_shared<FakePingController>();
    m_server->setFakePingController(fake);
    m_server->startPing();
    clock().advance(1s);

    auto answered = send(kPing, { { "messageType", "PingClient" } }, true, std::string("t0k"),
        { { "X-A", "1" } });
    // The fake source took the ping, so the server made no operation and the local server sees no
    // request.
    EXPECT_FALSE(m_lastOperation);
    ASSERT_TRUE(waitFor(answered));

    EXPECT_TRUE(m_http.requests().empty());
    ASSERT_EQ(fake->asked.size(), 1u);
    EXPECT_TRUE(fake->asked[0].expectsPingResult);
    // The source gets the caller's parameters as they were, before the common entries and the
    // token are added to the message.
    EXPECT_EQ(fake->asked[0].parameters, Json({ { "messageType", "PingClient" } }));
    EXPECT_EQ(fake->asked[0].headers, (platform::HttpHeaders { { "X-A", "1" } }));
    EXPECT_EQ(fake->asked[0].token, "t0k");
    EXPECT_EQ(answered->successResponse.json->at("fake"), true);
    // The events show neither a ping result nor a veto: a fake answer goes straight to the
    // caller's blocks. The timer is still re-armed first, to 1000 + 4000.
    EXPECT_EQ(m_events, (std::vector<std::string> { "PingClient:success timer 5000", "PingClient:cleanup" }));

    // A source that declines lets the same kind of ping go out over HTTP.
    fake->answers = false;
    auto sent = send(kPing, { { "messageType", "PingClient" } });
    EXPECT_TRUE(m_lastOperation);
    ASSERT_TRUE(waitFor(sent));
    EXPECT_EQ(m_http.requests().size(), 1u);
}

TEST_F(RQDispatchServerTest, DroppingTheServerCancelsTheRequestInItsSlotAndLetsFireAndForgetRunOn)
{
    m_http.script("POST", "/", Answer::json(200, kOK).after(30s));
    auto pickup = send(kReliable, { { "messageType", "Pickup" } });
    auto pickupOperation = m_lastOperation;
    ASSERT_TRUE(m_http.waitForRequestCount("/", 1));
    auto search = send(kFireAndForget, { { "messageType", "LocationSearch" } });
    // A weak pointer watches the server after the fixture lets go of it. The fixture's pointer to
    // the last operation is dropped too, so it can't keep anything alive.
    std::weak_ptr<RQDispatchServer> weak = m_server;
    m_server.reset();
    m_lastOperation.reset();

    ASSERT_TRUE(waitFor(search));
    ASSERT_TRUE(waitFor(pickup));
    // Waits for the server to go instead of expecting it at once, since a fire-and-forget request
    // was out when it was dropped.
    EXPECT_TRUE(runUntil([&] { return weak.expired(); }));
    pickupOperation->waitUntilFinished();
    runPending();

    EXPECT_EQ(search->successes, 1);
    EXPECT_EQ(search->cleanups, 1);
    EXPECT_TRUE(pickupOperation->hasBeenCancelled());
    EXPECT_EQ(pickup->cleanups, 1);
    // The message in the slot ends like any cancelled one, with a cleanup that carries the
    // cancelled error and no answer.
    EXPECT_EQ(pickup->successes + pickup->failures, 0);
    expectEmpty(pickup->cleanupResponse);
    ASSERT_TRUE(pickup->cleanupResponse.error);
    EXPECT_EQ(pickup->cleanupResponse.error->code, platform::kURLErrorCancelled);
    EXPECT_EQ(shortLogLines(") cancelled").size(), 1u);
}

TEST_F(RQDispatchServerTest, DroppingAnIdleServerOrOneWithARequestOutEndsIt)
{
    // Nothing out: the server goes at once.
    std::weak_ptr<RQDispatchServer> weak = m_server;
    m_server.reset();
    EXPECT_TRUE(weak.expired());

    // A request in the slot does not keep its server.
    m_server = RQDispatchServer::create();
    // The new server was made outside SetUp and has none of the fixture's sources, so it is told
    // here not to hold the application running.
    m_server->setDelaySuspendForPingSource([] { return false; });
    m_http.script("POST", "/", Answer::json(200, kOK).after(30s));
    auto ping = send(kPing, { { "messageType", "PingClient" } }, true);
    weak = m_server;
    m_server.reset();
    m_lastOperation.reset();
    // Expires right at the reset, with the ping still out: the operation in the slot doesn't own
    // its server. The ping's cleanup has to arrive nonetheless.
    EXPECT_TRUE(weak.expired());
    ASSERT_TRUE(waitFor(ping));
    EXPECT_EQ(ping->cleanups, 1);
    EXPECT_EQ(ping->successes + ping->failures, 0);
}

TEST_F(RQDispatchServerTest, ReportsDriverPingTimingsWhenAskedTo)
{
    m_server->setShouldReportTimeouts(true);
    // Short enough that the first attempt times out in real time; the retry then gets the second
    // scripted answer with the server's headers.
    m_server->setTimeoutInterval(300ms);
    m_http.script("POST", "/", Answer::json(200, kOK).after(30s)); // The first attempt times out.
    m_http.script("POST", "/",
        Answer::json(200, kOK)
            .withHeader("X-ServerInfo-Shard", "7")
            .withHeader("x-serverinfo-zone", "b")
            .withHeader("X-Other", "no"));

    ASSERT_TRUE(waitFor(send(kPing, { { "messageType", "PingDriver" } })));
    ASSERT_TRUE(waitFor(send(kReliable, { { "messageType", "PingClient" } })));
    ASSERT_TRUE(waitFor(send(kPing, { { "messageType", "PingDriver" } })));

    auto requests = m_http.requests();
    ASSERT_EQ(requests.size(), 4u);
    // These are the timed-out attempt, its retry and the client ping. The first two were sent
    // before any timing was known, and the third is of a type that reports none.
    for (std::size_t i : { 0u, 1u, 2u }) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(requests[i].header("X-ClientInfo-lastRTT"));
        EXPECT_FALSE(requests[i].header("X-ServerInfo-Shard"));
    }
    // The second driver ping reports on the one before: one time-out, and the server's headers
    // sent back. They are recognised by the prefix X-ServerInfo- in any case of letters, and
    // X-Other is left out.
    const auto& reported = requests[3];
    EXPECT_EQ(reported.header("X-ClientInfo-NumberOfTimeouts"), "1");
    EXPECT_EQ(reported.header("X-ClientInfo-lastRTT"), "0"); // The manual clock stood still.
    EXPECT_EQ(reported.header("X-ClientInfo-lastTotalRequestTime"), "0");
    EXPECT_EQ(reported.header("X-ServerInfo-Shard"), "7");
    EXPECT_EQ(reported.header("x-serverinfo-zone"), "b");
    EXPECT_FALSE(reported.header("X-Other"));

    // Without the switch nothing is reported.
    m_server->setShouldReportTimeouts(false);
    ASSERT_TRUE(waitFor(send(kPing, { { "messageType", "PingDriver" } })));
    EXPECT_FALSE(m_http.requests().at(4).header("X-ClientInfo-lastRTT"));
}

TEST_F(RQDispatchServerTest, ParametersMustBeADictionary)
{
    // The helper looks for a message type only in an object, so the exception comes from the
    // server's own check. A null counts as no parameters and is sent.
    EXPECT_THROW(send(kReliable, Json::array({ 1 })), std::invalid_argument);
    ASSERT_TRUE(waitFor(send(kReliable, Json())));
    EXPECT_FALSE(bodyOf(m_http.requests().at(0)).contains("messageType"));
}
