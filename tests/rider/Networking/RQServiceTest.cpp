/*
 * Checks a service end to end: it sends messages through a real dispatch server object to a local
 * HTTP stub, uploads photos and logs, and reports requests to monitoring. The base fixture wires
 * the stubs, the config, the monitoring hooks and the service together, then tests send with
 * recorder blocks and wait for the clean-up block. Caller blocks and the monitoring queue append
 * to one shared list of events, so a test can compare the order in which they ran. Log uploads go
 * to a second stub, which lets tests show that they bypass both dispatch and monitoring.
 */
#include "rider/Networking/RQService.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "rider/Models/DataAdditions.h"
#include "rider/Models/RQAppConfig.h"
#include "rider/Models/RQAppVersionRider.h"
#include "rider/Models/RQException.h"
#include "rider/Models/RQTypeValidationReporter.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQJSONRequestOperation.h"
#include "rider/Networking/RQLogs.h"
#include "rider/Networking/RQNetworkMonitoring.h"
#include "support/LocalHttpServer.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQDispatchResponse;
using rider::RQNetworkEventValues;
using rider::RQNetworkMonitoring;
using rider::RQService;
using Answer = LocalHttpServer::Answer;

// Body of the default dispatch answer. One test parses it again to compare it with the JSON that
// the success block receives.
const char* kOKAnswer = R"({"messageType":"OK"})";

// The application's service: it has its own ping and nothing else.
class SampleService final : public RQService {
public:
    // Counts calls so that a test can tell this override from the base method, which throws.
    void sendPing() override { ++pings; }
    int pings { 0 };
};

// A service that leaves the ping to the base.
class ServiceWithoutPing final : public RQService { };

// Adds nothing of its own; SetUp switches monitoring on through the inherited setter.
class ServiceAppConfig final : public rider::RQAppConfig { };

// Wraps the plain values in a platform::Object, the type the event queue accepts, so that they can
// be unpacked again on the other side.
class MonitoringEvent final : public platform::Object {
public:
    explicit MonitoringEvent(RQNetworkEventValues values)
        : values(std::move(values))
    {
    }
    RQNetworkEventValues values;
};

// Stands in for the real queue: it hands the values on at once, inside enqueueEvent, so the
// position of "monitored" among the events is the moment the service queued it.
class ServiceEventQueue final : public RQNetworkMonitoring::EventQueue {
public:
    explicit ServiceEventQueue(std::function<void(const RQNetworkEventValues&)> record)
        : m_record(std::move(record))
    {
    }
    void enqueueEvent(std::shared_ptr<platform::Object> event) override
    {
        // The cast is unchecked. It holds because the networkDataEventClass hook set in SetUp
        // makes MonitoringEvent objects; change both together.
        m_record(std::static_pointer_cast<MonitoringEvent>(event)->values);
    }

private:
    std::function<void(const RQNetworkEventValues&)> m_record;
};

// Shared fixture. The hooks, providers and recorder blocks capture `this`, so they are valid only
// while the fixture lives.
class RQServiceTest : public PlatformTest {
protected:
    // Order matters within the wiring: the config and hooks are in place before the service is
    // created, and the service has its dispatch server before a test can send.
    void SetUp() override
    {
        PlatformTest::SetUp();
        // Answers requests that a test does not script, so a test scripts only what should differ
        // from a plain success.
        http.setDefault(Answer::json(200, kOKAnswer));
        rider::RQBaseURL::sharedInstance()->setBaseURL(http.baseUrl());

        config = std::make_shared<ServiceAppConfig>();
        config->setEnableNetworkMonitoring(true);
        // The provider reads the member when called, so it hands out whatever `config` holds at
        // that time.
        rider::RQAppConfig::setSharedInstanceProvider([this] { return config; });
        auto& hooks = RQNetworkMonitoring::hooks();
        hooks.networkDataEventClass
            = [](const RQNetworkEventValues& values) { return std::make_shared<MonitoringEvent>(values); };
        // Monitoring writes to two places: the values go to `monitored` for inspection, and a
        // marker goes to `events` to show its order relative to the blocks.
        hooks.makeEventQueue = [this](const std::string&, RQNetworkMonitoring::LogMessageHandler) {
            return std::make_shared<ServiceEventQueue>([this](const RQNetworkEventValues& values) {
                monitored.push_back(values);
                events.push_back("monitored");
            });
        };

        service = std::make_shared<SampleService>();
        server = rider::RQDispatchServer::create();
        server->setDelaySuspendForPingSource([] { return false; });
        service->setDispatchServer(server);
        // A separate server from the dispatch one, so a request that went to the wrong place shows
        // up in the wrong list.
        service->setMobileLogsBaseURLForTesting(logs.baseUrl());
        RQService::setSharedInstanceProvider([this] { return service; });
    }

    // Blocks that record their name into `events` and what they received into `responses`.
    rider::RQDispatchBlock recorder(std::string name)
    {
        // The name is copied into the block because the block runs after this function has
        // returned.
        return [this, name](const RQDispatchResponse& response) {
            events.push_back(name);
            responses.push_back(response);
        };
    }
    bool waitForEvent(const std::string& name)
    {
        // Returns at once if the name is already recorded. Tests that send more than once must
        // clear `events` or count the entries instead.
        return runUntil([&] { return std::ranges::find(events, name) != events.end(); });
    }
    // Sends with the token "t0k" and the three recorders. The result is null when the dispatch
    // server refuses the message, as it does for a ping sent while another request is under way.
    std::shared_ptr<rider::RQJSONRequestOperation> sendRecorded(
        Json parameters, rider::RQDispatchMode mode = rider::RQDispatchMode::Reliable)
    {
        return service->sendDispatchRequestWithMode(mode, false, std::move(parameters), std::nullopt, "t0k",
            recorder("cleanup"), recorder("success"), recorder("failure"));
    }
    static Json bodyOf(const LocalHttpServer::Request& request) { return Json::parse(request.body); }

    LocalHttpServer http; // The dispatch server.
    LocalHttpServer logs; // The mobile-logs endpoint.
    std::shared_ptr<ServiceAppConfig> config;
    // Kept as SampleService, not RQService, so that tests can read `pings`.
    std::shared_ptr<SampleService> service;
    std::shared_ptr<rider::RQDispatchServer> server;
    std::vector<std::string> events;
    // Filled by recorder blocks only. Its indices do not line up with `events`, which also holds
    // "monitored": for success, monitored, cleanup, the clean-up's response is at index 1.
    std::vector<RQDispatchResponse> responses;
    std::vector<RQNetworkEventValues> monitored;
};

// The three members that a subclass or the application has to supply throw an RQException naming
// the member when reached on the base.
TEST_F(RQServiceTest, TheAbstractBaseRefusesItsSharedInstanceAndItsPing)
{
    struct Case {
        const char* reason;
        std::function<void()> call;
    };
    const Case cases[] = {
        { "+[RQService sharedInstance] isn't accessible since RQService is an abstract class",
            [] { RQService::sharedInstance(); } },
        { "+[RQService destroySharedInstance] isn't accessible since RQService is an abstract class",
            [] { RQService::destroySharedInstance(); } },
        { "-[RQService sendPing] isn't accessible since RQService is an abstract class",
            [] { std::make_shared<ServiceWithoutPing>()->sendPing(); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        try {
            c.call();
            // Reached only if the call returned normally. It records a failure without throwing,
            // so the remaining cases still run.
            ADD_FAILURE() << "no exception";
        } catch (const rider::RQException& e) {
            EXPECT_EQ(e.name(), rider::kObjectNotAvailableException);
            EXPECT_EQ(e.reason(), c.reason);
        }
    }
    // Counterpart to the cases above: with an override in place the same call succeeds.
    service->sendPing();
    EXPECT_EQ(service->pings, 1);
}

// The free function returns the very object the provider supplies, and throws std::logic_error
// once the provider is null.
TEST_F(RQServiceTest, TheHookGivesTheApplicationsService)
{
    expectUnsetSeam("RQService.sharedInstanceProvider");
    EXPECT_EQ(rider::RQServiceSharedInstance(), service);
    RQService::setSharedInstanceProvider(nullptr);
    EXPECT_THROW(rider::RQServiceSharedInstance(), std::logic_error);
}

TEST_F(RQServiceTest, FollowsTheDispatchServersCaptiveState)
{
    // The service takes its captive state from the dispatch server: an untrusted certificate error
    // processed there turns it on.
    EXPECT_FALSE(service->isInCaptiveState());
    server->processPingResponseNotifyingChangesInCaptiveStateWithError(
        platform::urlError(platform::kURLErrorServerCertificateUntrusted));
    EXPECT_TRUE(service->isInCaptiveState());

    // Without a dispatch server the state reads as false, even though it was true a moment ago,
    // while sending throws instead of dropping the message.
    service->setDispatchServer(nullptr);
    EXPECT_FALSE(service->isInCaptiveState());
    EXPECT_THROW(sendRecorded({ { "messageType", "Pickup" } }), std::logic_error);
}

TEST_F(RQServiceTest, EveryMessageCarriesTheLocaleFileMD5)
{
    sendRecorded({ { "messageType", "PingClient" } });
    // The first message must finish before the second goes out, because a newer message can
    // replace one still in flight.
    ASSERT_TRUE(waitForEvent("cleanup"));
    service->setLocaleFileMD5("9e107d9d372bb6826bd81d3542a419d6");
    sendRecorded({ { "messageType", "PingClient" } });
    // Waits by count, since the first "cleanup" is still in the list and waitForEvent would return
    // immediately.
    ASSERT_TRUE(runUntil([&] { return std::ranges::count(events, "cleanup") == 2; }));

    auto requests = http.requests();
    ASSERT_EQ(requests.size(), 2u);
    // Before an MD5 is set the key is sent with an empty string.
    EXPECT_EQ(bodyOf(requests[0])["localeFileMD5"], "");
    EXPECT_EQ(bodyOf(requests[1])["localeFileMD5"], "9e107d9d372bb6826bd81d3542a419d6");
}

TEST_F(RQServiceTest, RecordsEachDispatchRequestBeforeTheCallersCleanup)
{
    // Holding the answer back leaves time to move the test clock while the request is still open.
    http.script("POST", "/", Answer::json(200, kOKAnswer).after(200ms));
    auto operation = sendRecorded({ { "messageType", "PingClient" }, { "latitude", 1.0 } });
    // Advancing the clock before the message reached the server could put the 250 ms ahead of the
    // send time, where it would not count as response time.
    ASSERT_TRUE(http.waitForRequestCount("/", 1));
    clock().advance(250ms); // The answer arrives a quarter of a second after the message went out.
    ASSERT_TRUE(waitForEvent("cleanup"));

    EXPECT_EQ(events, (std::vector<std::string> { "success", "monitored", "cleanup" }));
    ASSERT_EQ(monitored.size(), 1u);
    // The expected duration comes from the operation's own two timestamps, so the test does not
    // depend on an exact number of milliseconds.
    auto analytics = operation->responseAnalytics();
    auto sent = analytics[rider::kRQConnectionDidSendBodyDataTimeKey].get<std::int64_t>();
    auto finished = analytics[rider::kRQConnectionDidFinishLoadingTimeKey].get<std::int64_t>();
    EXPECT_EQ(monitored[0],
        (RQNetworkEventValues {
            2, http.baseUrl(), "/", "PingClient", std::nullopt, 200, 1, finished - sent }));
    // The caller's blocks are the caller's own.
    ASSERT_TRUE(responses[0].json);
    EXPECT_EQ(*responses[0].json, Json::parse(kOKAnswer));
}

TEST_F(RQServiceTest, RecordsHowFarAFailedRequestGot)
{
    struct Case {
        const char* name;
        std::string baseURL;
        std::uint32_t responseType;
        int statusCode;
    };
    // Three depths of failure: a server that answers with an error, one that takes the request and
    // hangs up, and an address where no connection is made. Only the first has a status code; the
    // others record 0.
    const Case cases[] = {
        { "answered with 404", http.baseUrl(), rider::kRQNetworkResponseTypeResponse, 404 },
        { "sent, never answered", http.baseUrl() + "/closing", rider::kRQNetworkResponseTypeTimeout, 0 },
        { "never sent", "http://127.0.0.1:1", rider::kRQNetworkResponseTypeNoService, 0 },
    };
    http.script("POST", "/", Answer::json(404, R"({"error":"gone"})"));
    // Every attempt, the retries and the transfer library's own reconnections included.
    for (int attempt = 0; attempt < 16; ++attempt)
        http.script("POST", "/closing", Answer::closeConnection());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the "cleanup" of the previous case would satisfy the wait below before the
        // new request had finished.
        events.clear();
        monitored.clear();
        rider::RQBaseURL::sharedInstance()->setBaseURL(c.baseURL);
        sendRecorded({ { "messageType", "Pickup" } });
        ASSERT_TRUE(waitForEvent("cleanup"));

        EXPECT_EQ(events, (std::vector<std::string> { "failure", "monitored", "cleanup" }));
        ASSERT_EQ(monitored.size(), 1u);
        EXPECT_EQ(monitored[0].messageType, "Pickup");
        EXPECT_EQ(monitored[0].statusCode, c.statusCode);
        EXPECT_EQ(monitored[0].responseType, c.responseType);
        // A response time exists only where an answer came back, so the 404 has one and the other
        // two cases have none.
        EXPECT_EQ(
            monitored[0].responseTimeMs.has_value(), c.responseType == rider::kRQNetworkResponseTypeResponse);
    }
}

TEST_F(RQServiceTest, RecordsARefusedPingAsNeverSent)
{
    // Keeps the Pickup in flight for 300 ms, which is what makes the server refuse the ping that
    // follows.
    http.script("POST", "/", Answer::json(200, kOKAnswer).after(300ms));
    sendRecorded({ { "messageType", "Pickup" } });
    auto refused = sendRecorded({ { "messageType", "PingClient" } }, rider::RQDispatchMode::Ping);
    EXPECT_FALSE(refused);
    // A refused message has no operation, yet its clean-up still runs, so two are expected.
    ASSERT_TRUE(runUntil([&] { return std::ranges::count(events, "cleanup") == 2; }));

    ASSERT_EQ(monitored.size(), 2u);
    // The ping is recorded first although it was sent second: it is refused while the Pickup still
    // waits for its answer.
    EXPECT_EQ(monitored[0].messageType, "PingClient");
    EXPECT_EQ(monitored[0].responseType, rider::kRQNetworkResponseTypeNoService);
    EXPECT_EQ(monitored[0].statusCode, 0);
    EXPECT_EQ(monitored[1].messageType, "Pickup");
    EXPECT_EQ(monitored[1].responseType, rider::kRQNetworkResponseTypeResponse);
}

TEST_F(RQServiceTest, ReplacedRequestIsRecordedAndItsCleanupRunsOnce)
{
    // Far longer than the second exchange needs, so the Pickup is still open when SetDestination
    // replaces it. The second message gets the default answer.
    http.script("POST", "/", Answer::json(200, kOKAnswer).after(5s));
    sendRecorded({ { "messageType", "Pickup" } });
    // Makes sure the first request is really on the wire, so the test covers replacing a sent
    // request and not one still waiting to start.
    ASSERT_TRUE(http.waitForRequestCount("/", 1));
    sendRecorded({ { "messageType", "SetDestination" } });
    ASSERT_TRUE(runUntil([&] { return std::ranges::count(events, "cleanup") == 2; }));

    // Two clean-ups alone could both belong to the first request. One success and two monitored
    // entries show that each message ended once.
    EXPECT_EQ(std::ranges::count(events, "success"), 1);
    ASSERT_EQ(monitored.size(), 2u);
    EXPECT_EQ(monitored[0].messageType, "Pickup");
    // The replaced request never received an answer, so it is recorded with status 0.
    EXPECT_EQ(monitored[0].statusCode, 0);
    EXPECT_EQ(monitored[1].messageType, "SetDestination");
    EXPECT_EQ(monitored[1].statusCode, 200);
}

// Login is an ordinary dispatch message, so it is monitored like the others, but it carries no
// token in the body or in the header.
TEST_F(RQServiceTest, SignsInWithAPasswordDigestAndNoToken)
{
    service->signInWithUsername("ana@example.com", "secret", std::nullopt, recorder("cleanup"),
        recorder("success"), recorder("failure"));
    ASSERT_TRUE(waitForEvent("cleanup"));

    auto request = http.requests().at(0);
    auto body = bodyOf(request);
    EXPECT_EQ(body["messageType"], "Login");
    EXPECT_EQ(body["email"], "ana@example.com");
    EXPECT_EQ(body["password"], "24f7550071e041f6441e2f57e9fc205d");
    EXPECT_FALSE(body.contains("token"));
    EXPECT_FALSE(request.header("X-Tavo-Token"));
    // Searches the raw text and not just the password field, so the plain password may not turn up
    // under another key either.
    EXPECT_EQ(request.body.find("secret"), std::string::npos);
    EXPECT_EQ(events, (std::vector<std::string> { "success", "monitored", "cleanup" }));
    EXPECT_EQ(monitored[0].messageType, "Login");
}

TEST_F(RQServiceTest, DigestsThePasswordOneUTF16UnitAtATime)
{
    struct Case {
        const char* password;
        const char* digest;
    };
    // For "a" the digest of the single unit is digested again. The empty password has no units, so
    // only the outer digest runs, over empty text. The last password is one character in four
    // UTF-8 bytes but counts as two units.
    const Case cases[] = {
        { "", "d41d8cd98f00b204e9800998ecf8427e" }, // The digest of the empty text.
        { "a", "d7afde3e7059cd0a0fe09eec4b0008cd" }, // The digest of "0cc175b9c0f1b6a831c399e269772661".
        { "secret", "24f7550071e041f6441e2f57e9fc205d" }, { "pässwörd", "cbac71119e8adc96e671b3cb3567faad" },
        { "\xF0\x9F\x9A\x95", "08a90b0de4399d60e84df277face4671" }, // Two surrogate halves.
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        EXPECT_EQ(rider::RQLoginPasswordDigest(c.password), c.digest);
    }
}

// The photo travels as an ApiCommand dispatch message that names the REST method and path and
// nests the call's own parameters under apiParameters.
TEST_F(RQServiceTest, UploadsThePhotoAsATunnelledRESTCall)
{
    struct Case {
        const char* name;
        std::optional<std::string> uuid;
        std::optional<std::string> token;
    };
    const Case cases[] = {
        { "own photo", std::nullopt, "t0k" },
        { "for a user", "u-42", "t0k" },
        { "without a token", "u-42", std::nullopt },
    };
    auto image = platform::Image::withColor(platform::Color::fromHex(0x1FBAD6), { 2, 2 });
    // Indexed because the stub keeps its requests across cases: case i reads request i, which
    // relies on one request per case.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        events.clear();
        monitored.clear();
        rider::RQDispatchLocation location { 37.77, -122.42 };
        // Covers both overloads. The shorter one takes no user id, and its message must then carry
        // no user_id.
        if (c.uuid)
            service->uploadPhoto(
                *image, c.uuid, c.token, location, recorder("cleanup"), recorder("success"), nullptr);
        else
            service->uploadPhoto(
                *image, c.token, location, recorder("cleanup"), recorder("success"), nullptr);
        ASSERT_TRUE(waitForEvent("cleanup"));

        auto request = http.requests().at(i);
        auto body = bodyOf(request);
        EXPECT_EQ(body["messageType"], "ApiCommand");
        EXPECT_EQ(body["apiMethod"], "POST");
        EXPECT_EQ(body["apiUrl"], "/user_pictures");
        EXPECT_EQ(body["version"], rider::RQSharedAppVersionRider()->appVersion());
        EXPECT_EQ(body["latitude"], 37.77);
        const auto& api = body["apiParameters"];
        // A missing key reads as null here, so an absent token or user id is compared with null in
        // the cases that leave it out.
        EXPECT_EQ(api.value("token", Json()), c.token ? Json(*c.token) : Json());
        EXPECT_EQ(api.value("user_id", Json()), c.uuid ? Json(*c.uuid) : Json());
        // Decodes the field and compares it with the image's PNG bytes, so the check covers the
        // content and not the exact Base64 layout.
        EXPECT_EQ(
            rider::dataWithBase64EncodedString(api["picture_file"].get<std::string>()), image->pngData());
        EXPECT_EQ(request.header("X-Tavo-Token"), c.token);
        EXPECT_EQ(events, (std::vector<std::string> { "success", "monitored", "cleanup" }));
        // Monitoring records the tunnelled path here, since the HTTP path is the dispatch server's
        // own for these calls.
        EXPECT_EQ(monitored[0].apiCommandPath, "/user_pictures");
    }
}

// Adds a log upload helper. Its success block receives a byte count instead of a response, so
// after a success the clean-up's response is at index 0, and after a failure it is at index 1.
class RQServiceLogUploadTest : public RQServiceTest {
protected:
    // Uploads and waits for the clean-up block; the success block's byte count lands in `uploaded`.
    void upload(std::optional<std::string> description, std::optional<std::string> uuid,
        std::optional<std::string> token)
    {
        service->uploadLogsWithDescription(
            std::move(description), std::move(uuid), std::move(token), recorder("cleanup"),
            [this](std::size_t bytes) {
                events.push_back("success");
                uploaded = bytes;
            },
            recorder("failure"));
        // A failed assertion leaves only this helper; the calling test carries on.
        ASSERT_TRUE(waitForEvent("cleanup"));
    }
    // Reads the first request the log server received, so it suits tests that upload once.
    Json uploadedBody() const { return Json::parse(logs.requests().at(0).body); }

    // Stays empty until the success block runs, which keeps "uploaded 0 bytes" apart from "did not
    // succeed".
    std::optional<std::size_t> uploaded;
};

TEST_F(RQServiceLogUploadTest, PostsTheWholeLogWithTheDeviceAndThePerson)
{
    logs.script("POST", "/mobile_logs", Answer::json(200, R"({"ok":true})"));
    // The dash and the accented letter take more than one byte in UTF-8, so a count of characters
    // would not match the byte count checked below.
    rider::RQLogs::logString("state change from 1 to 2 – à bientôt");
    // Taken before the upload; the message and the reported size must both match this snapshot.
    auto text = rider::RQLogs::logs();
    upload("shake", "u-7", "t0k");

    auto request = logs.requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/mobile_logs");
    EXPECT_EQ(request.header("Content-Type"), "application/json; charset=utf-8");
    auto body = uploadedBody();
    EXPECT_EQ(body["token"], "t0k");
    EXPECT_EQ(body["description"], "shake");
    EXPECT_EQ(body["clientID"], "u-7");
    EXPECT_EQ(body["device"], "iPhone");
    EXPECT_TRUE(body["deviceOS"].is_string());
    EXPECT_TRUE(body["deviceType"].is_string());
    EXPECT_EQ(body["version"], rider::RQSharedAppVersionRider()->appVersion());
    EXPECT_EQ(body["message"], text);
    // The eight keys are the ones checked above, so an extra field in the body fails the test.
    EXPECT_EQ(body.size(), 8u);

    EXPECT_EQ(events, (std::vector<std::string> { "success", "cleanup" }));
    EXPECT_EQ(uploaded, text.size());
    // The clean-up learns the status but not the content, although the server did answer with
    // JSON.
    EXPECT_FALSE(responses[0].json);
    EXPECT_FALSE(responses[0].headers);
    EXPECT_EQ(responses[0].statusCode, 200);
    // Not a dispatch message: nothing went to the dispatch server, nothing was monitored.
    EXPECT_TRUE(http.requests().empty());
    EXPECT_TRUE(monitored.empty());
}

TEST_F(RQServiceLogUploadTest, SendsNoneForWhatIsMissing)
{
    logs.script("POST", "/mobile_logs", Answer::json(200, "{}"));
    upload(std::nullopt, std::nullopt, std::nullopt);

    auto body = uploadedBody();
    EXPECT_EQ(body["token"], "none");
    EXPECT_EQ(body["description"], "none");
    EXPECT_EQ(body["clientID"], "none");
    EXPECT_EQ(body["message"], "none"); // Nothing was logged yet.
    // The count covers the log text and not the placeholder: "none" was sent, but 0 bytes are
    // reported.
    EXPECT_EQ(uploaded, 0u);
}

TEST_F(RQServiceLogUploadTest, AFailureReachesTheFailureBlockThenTheCleanup)
{
    struct Case {
        const char* name;
        Answer answer;
        int statusCode;
    };
    const Case cases[] = {
        { "server error", Answer::json(500, R"({"error":"full"})"), 500 },
        { "connection closed", Answer::closeConnection(), 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists are reset because the checks below use fixed positions: index 0 is the
        // failure's response, index 1 the clean-up's.
        events.clear();
        responses.clear();
        // Also whatever reconnection the transfer library makes on its own.
        logs.setDefault(c.answer);
        upload("shake", "u-7", "t0k");

        EXPECT_EQ(events, (std::vector<std::string> { "failure", "cleanup" }));
        ASSERT_TRUE(responses[0].error);
        EXPECT_EQ(responses[0].statusCode, c.statusCode);
        // Only the failure block is given the error; the clean-up gets the status code alone,
        // which is 0 when no answer came.
        EXPECT_FALSE(responses[1].error);
        EXPECT_FALSE(responses[1].json);
        EXPECT_EQ(responses[1].statusCode, c.statusCode);
        EXPECT_FALSE(uploaded);
    }
}

TEST_F(RQServiceLogUploadTest, TheEndpointIsResolvedBelowItsBaseAndABrokenBaseFails)
{
    logs.setDefault(Answer::json(200, "{}"));
    // The base already has a path and ends in a slash; "mobile_logs" must be added below "/v2/"
    // and not replace it.
    service->setMobileLogsBaseURLForTesting(logs.baseUrl() + "/v2/");
    upload("shake", "u-7", "t0k");
    ASSERT_EQ(logs.requests().size(), 1u);
    EXPECT_EQ(logs.requests().at(0).path, "/v2/mobile_logs");

    events.clear();
    responses.clear();
    // Has no scheme or host, so no request can be built from it. The upload fails with a malformed
    // error, and the request count below stays at 1.
    service->setMobileLogsBaseURLForTesting("mobile-logs");
    upload("shake", "u-7", "t0k");
    EXPECT_EQ(events, (std::vector<std::string> { "failure", "cleanup" }));
    ASSERT_TRUE(responses[0].error);
    EXPECT_EQ(responses[0].error->code, platform::kPlatformErrorMalformed);
    EXPECT_EQ(logs.requests().size(), 1u);
}

TEST_F(RQServiceLogUploadTest, NeverRetries)
{
    // Set as the default and not scripted once, so a retry would get the same 503 and show up in
    // the count.
    logs.setDefault(Answer::json(503, "{}"));
    upload("shake", "u-7", "t0k");
    EXPECT_EQ(events, (std::vector<std::string> { "failure", "cleanup" }));
    EXPECT_EQ(logs.requestCount("/mobile_logs"), 1u);
}

TEST_F(RQServiceLogUploadTest, MistypedValueReportsUploadTheLogs)
{
    logs.script("POST", "/mobile_logs", Answer::json(200, "{}"));
    auto& reporter = rider::RQTypeValidationReporter::shared();
    // Both the credentials and the uploader must be set before the report, which uses them to
    // start the upload.
    reporter.setCredentialsSource([] {
        return rider::RQTypeValidationReporter::Credentials { "u-9", "t9k" };
    });
    reporter.setLogUploader(rider::RQServiceTypeValidationLogUploader());

    reporter.report("RQRider: \"rating\" is NSString, expected NSNumber");
    // The reporter starts this upload itself, so no recorder block runs and the test waits for the
    // request to reach the server.
    ASSERT_TRUE(logs.waitForRequestCount("/mobile_logs", 1));

    auto body = uploadedBody();
    // The report's text becomes the description, and the credentials supply the client id and the
    // token.
    EXPECT_EQ(body["description"], "RQRider: \"rating\" is NSString, expected NSNumber");
    EXPECT_EQ(body["clientID"], "u-9");
    EXPECT_EQ(body["token"], "t9k");
}

} // namespace
} // namespace tavo::test
