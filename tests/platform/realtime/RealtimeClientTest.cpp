/*
 * Runs a RealtimeClient against a sandbox service and checks the whole life of a connection:
 * opening, signed subscription, events, pings, close codes and reconnection. The fixture owns the
 * service, the delegate that records what the client reports, and the clients themselves. A
 * subscription block signs each request with the service's own signature and answers on a later
 * main-queue turn, so tests must pump with runUntil before they look at results. Back-off and ping
 * timers follow a clock that the tests advance by hand, usually to 1 ms before a deadline and then
 * onto it. The endpoint and frame tests at the end call the parsing and writing functions
 * directly, without a service.
 */
#include "platform/foundation/RunLoop.h"
#include "platform/realtime/RealtimeChannel.h"
#include "platform/realtime/RealtimeClient.h"
#include "platform/realtime/RealtimeFrame.h"
#include "platform/realtime/WebSocketConnection.h"
#include "sandbox/SandboxRealtime.h"
#include "support/PlatformTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using platform::Json;
using platform::RealtimeChannel;
using platform::RealtimeClient;
using tavo::sandbox::SandboxRealtime;
using ::testing::Contains;
using ::testing::HasSubstr;

// Keeps the arguments of each callback in arrival order, so a test can pump the queue first and
// compare afterwards. The reason text of a disconnection is not kept; tests that need it read the
// log.
class RecordingDelegate final : public platform::RealtimeClientDelegate {
public:
    void realtimeClientDidConnect(RealtimeClient&, const std::string& socketId) override { socketIds.push_back(socketId); }
    void realtimeClientDidDisconnect(RealtimeClient&, int code, const std::string&) override { closeCodes.push_back(code); }
    void realtimeClientDidReceiveError(RealtimeClient&, const std::string& message, std::optional<int> code) override
    {
        errors.emplace_back(message, code);
    }
    std::vector<std::string> socketIds;
    std::vector<int> closeCodes;
    std::vector<std::pair<std::string, std::optional<int>>> errors;
};

class RealtimeClientTest : public tavo::test::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        service.start();
    }
    void TearDown() override
    {
        // The fixture lets go of its clients while the service still runs, so stopping the service
        // does not show up as a dropped connection in a client held here.
        clients.clear();
        service.stop();
        PlatformTest::TearDown();
    }

    // A client whose private channels the service's own signature authorizes, as the dispatch
    // server would: on a later turn of the main queue, like an answer.
    std::shared_ptr<RealtimeClient> connectedClient(const std::string& channelName = "private-trip-7")
    {
        auto client = RealtimeClient::create(service.serviceURL(), SandboxRealtime::kApplicationKey, delegate);
        client->connect();
        // The client calls this block again for every new connection that has to be authorized,
        // not just once per subscribe. It captures the fixture, so it must not run after the
        // fixture is gone.
        lastChannel = client->subscribe(channelName, [this](const std::shared_ptr<RealtimeChannel>& channel) {
            ++authorizations;
            const Json parameters = channel->authenticationParameters();
            // value_or evaluates its argument even when a forged text is set, so the service's
            // signature is computed either way and then discarded. The signature covers both the
            // socket id and the channel name, which is why it cannot be reused on another
            // connection.
            std::string auth = forgedAuthorization.value_or(service.authorization(
                parameters["socket_id"].get<std::string>(), parameters["channel_name"].get<std::string>()));
            // The lambda holds the channel by shared_ptr, which keeps it alive until the later
            // turn runs.
            platform::dispatchAsyncMain([channel, auth] { channel->subscribeWithAuthentication({ { "auth", auth } }); });
        });
        clients.push_back(client);
        return client;
    }

    // Returns at once if the channel is already subscribed. After a forced drop, wait for the
    // closing first, or the old subscription may satisfy this.
    bool waitForSubscription(const std::shared_ptr<RealtimeChannel>& channel)
    {
        return runUntil([&] { return channel->isSubscribed(); });
    }

    // Searches every logged line for a part of its text, including lines from earlier in the test,
    // so a text that was already logged proves nothing new.
    bool logged(const std::string& text) const
    {
        for (const auto& line : loggedLines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    SandboxRealtime service;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::vector<std::shared_ptr<RealtimeClient>> clients;
    // The channel of the latest connectedClient call; each call replaces it.
    std::shared_ptr<RealtimeChannel> lastChannel;
    // Sent instead of the real signature when set. The block reads it when it runs, so a test sets
    // it before connecting.
    std::optional<std::string> forgedAuthorization;
    // Counts the runs of the subscription block: 1 after the first connection, 2 after one
    // reconnection.
    int authorizations { 0 };
};

TEST_F(RealtimeClientTest, ConnectsWithItsSocketIdAndSubscribesThroughTheAuthorization)
{
    auto client = connectedClient();
    EXPECT_EQ(client->connectionURL(),
        service.serviceURL() + "/app/" + SandboxRealtime::kApplicationKey + "?protocol=7&client=tavo-rider&version=1.0");
    ASSERT_TRUE(waitForSubscription(lastChannel));
    ASSERT_EQ(delegate->socketIds.size(), 1u);
    EXPECT_EQ(client->socketId(), delegate->socketIds.front());
    EXPECT_EQ(client->readyState(), RealtimeClient::ReadyState::Open);
    EXPECT_EQ(authorizations, 1);
    EXPECT_EQ(lastChannel->authenticationParameters(),
        (Json { { "channel_name", "private-trip-7" }, { "socket_id", *client->socketId() } }));
    // The subscription went out only once the socket id was known, with the signed authorization.
    auto frames = service.receivedFrames();
    // Looking at the very first frame shows that the client sent nothing ahead of the
    // subscription.
    ASSERT_FALSE(frames.empty());
    auto subscribe = platform::parseJson(frames.front());
    ASSERT_TRUE(subscribe);
    EXPECT_EQ((*subscribe)["event"], "pusher:subscribe");
    EXPECT_EQ((*subscribe)["data"]["channel"], "private-trip-7");
    EXPECT_EQ((*subscribe)["data"]["auth"], service.authorization(*client->socketId(), "private-trip-7"));
    EXPECT_EQ(service.subscriberCount("private-trip-7"), 1);
}

TEST_F(RealtimeClientTest, AWrongAuthorizationLeavesTheChannelUnsubscribed)
{
    // The key is the right one and only the signature part is wrong, so the refusal comes from the
    // signature check.
    forgedAuthorization = std::string(SandboxRealtime::kApplicationKey) + ":0000";
    auto client = connectedClient();
    // The error is awaited first because an unsubscribed channel alone would also be true before
    // the service had answered.
    ASSERT_TRUE(runUntil([&] { return !delegate->errors.empty(); }));
    EXPECT_FALSE(lastChannel->isSubscribed());
    EXPECT_EQ(delegate->errors.front().second, 4009);
    EXPECT_THAT(delegate->errors.front().first, HasSubstr("Invalid signature"));
    EXPECT_EQ(service.subscriberCount("private-trip-7"), 0);
    // The connection stays; client events stay off the channel.
    EXPECT_EQ(client->readyState(), RealtimeClient::ReadyState::Open);
}

TEST_F(RealtimeClientTest, AnAnswerWithoutAuthSubscribesNothing)
{
    auto client = RealtimeClient::create(service.serviceURL(), SandboxRealtime::kApplicationKey, delegate);
    clients.push_back(client);
    client->connect();
    auto channel = client->subscribe("private-trip-8", [](const std::shared_ptr<RealtimeChannel>& channel) {
        platform::dispatchAsyncMain([channel] { channel->subscribeWithAuthentication({ { "auth", "" } }); });
    });
    // The log line marks the moment the client has handled the answer. Checking the received
    // frames earlier would pass simply because nothing had happened yet.
    ASSERT_TRUE(runUntil([&] { return logged("no authorization for private-trip-8"); }));
    EXPECT_FALSE(channel->isSubscribed());
    for (const auto& frame : service.receivedFrames())
        EXPECT_THAT(frame, ::testing::Not(HasSubstr("pusher:subscribe")));
}

TEST_F(RealtimeClientTest, ChannelEventsReachTheirBlocksDecodedFromText)
{
    auto client = connectedClient();
    ASSERT_TRUE(waitForSubscription(lastChannel));
    // Data that arrives as JSON text is decoded, so the text {"value":true} is heard as an object.
    // An object is heard as it is, and text that is not JSON is heard as a plain string. The event
    // on private-trip-9 must not reach this block, which leaves three entries from four
    // publications.
    std::vector<Json> heard;
    lastChannel->bind("client-changedShuffle", [&](const Json& data) { heard.push_back(data); });
    service.publish("private-trip-7", "client-changedShuffle", "{\"value\":true}");
    service.publish("private-trip-7", "client-changedShuffle", { { "value", false } });
    service.publish("private-trip-7", "client-changedShuffle", "not json");
    service.publish("private-trip-9", "client-changedShuffle", { { "value", true } });
    ASSERT_TRUE(runUntil([&] { return heard.size() == 3; }));
    EXPECT_EQ(heard[0], (Json { { "value", true } }));
    EXPECT_EQ(heard[1], (Json { { "value", false } }));
    EXPECT_EQ(heard[2], Json("not json"));
}

TEST_F(RealtimeClientTest, AnswersThePingsOfTheService)
{
    auto client = connectedClient();
    ASSERT_TRUE(waitForSubscription(lastChannel));
    service.sendTextToAll(R"({"event":"pusher:ping","data":{}})");
    ASSERT_TRUE(runUntil([&] {
        for (const auto& frame : service.receivedFrames())
            if (frame.find("pusher:pong") != std::string::npos)
                return true;
        return false;
    }));
}

TEST_F(RealtimeClientTest, ADroppedConnectionComesBackWithANewAuthorization)
{
    auto client = connectedClient();
    ASSERT_TRUE(waitForSubscription(lastChannel));
    // Copied as a value, because the client's socket id changes with the next connection.
    const std::string firstSocket = *client->socketId();
    service.dropConnections();
    // Waiting for Closed makes sure the later wait for the subscription sees the new one and not
    // the one being dropped.
    ASSERT_TRUE(runUntil([&] { return client->readyState() == RealtimeClient::ReadyState::Closed; }));
    EXPECT_FALSE(lastChannel->isSubscribed());
    EXPECT_EQ(delegate->closeCodes, std::vector<int> { platform::kWebSocketCloseAbnormal });
    // Nothing before the back-off has passed.
    clock().advance(RealtimeClient::kFirstBackOff - 1ms);
    EXPECT_EQ(service.connectionsEstablished(), 1);
    clock().advance(1ms);
    ASSERT_TRUE(waitForSubscription(lastChannel));
    EXPECT_NE(*client->socketId(), firstSocket);
    // A new socket id needs a new signature, so the block has to run a second time.
    EXPECT_EQ(authorizations, 2);
    EXPECT_EQ(service.subscriberCount("private-trip-7"), 1);
}

TEST_F(RealtimeClientTest, SilencePastTheActivityTimeOutSendsAPingAndThenReconnects)
{
    // Set before the client connects, since the client takes its time-out from the service, as the
    // check for 30 s below shows.
    service.setActivityTimeout(30);
    auto client = connectedClient();
    ASSERT_TRUE(waitForSubscription(lastChannel));
    EXPECT_EQ(client->activityTimeout(), 30s);
    // Counts the pings among all frames received so far, so the number only grows. The service's
    // record covers every connection, not just the current one.
    auto pings = [&] {
        int count = 0;
        for (const auto& frame : service.receivedFrames())
            count += frame.find("pusher:ping") != std::string::npos ? 1 : 0;
        return count;
    };
    // A ping after 30 s of silence; its pong counts as activity, so the next one is due 30 s later.
    clock().advance(30s);
    ASSERT_TRUE(runUntil([&] { return pings() == 1; }));
    // A condition that is never true simply pumps the queue for 100 ms. This lets the pong arrive
    // and be handled before the clock moves on; otherwise the next advance would count towards an
    // unanswered ping.
    runUntil([] { return false; }, 100ms);
    // On the test clock the pong came at 30 s, so the next ping is due at 60 s. This advance
    // reaches 59 s, where the count must still be 1, and the later advance of 1 s brings the
    // second ping.
    clock().advance(29s);
    runUntil([] { return false; }, 50ms);
    EXPECT_EQ(pings(), 1);
    EXPECT_EQ(client->connectionCount(), 1);
    // An unanswered ping drops the connection after the pong time-out, and a new connection is
    // authorized again.
    service.setAnswersPings(false);
    clock().advance(1s);
    ASSERT_TRUE(runUntil([&] { return pings() == 2; }));
    clock().advance(RealtimeClient::kPongTimeout - 1ms);
    EXPECT_EQ(client->connectionCount(), 1);
    clock().advance(1ms);
    EXPECT_TRUE(logged("no answer to a ping within 30 s"));
    // The clock is not advanced here, so the reconnection after a missed pong must come without a
    // back-off.
    ASSERT_TRUE(runUntil([&] { return client->connectionCount() == 2 && lastChannel->isSubscribed(); }));
    EXPECT_EQ(authorizations, 2);
}

TEST_F(RealtimeClientTest, CloseCodesDecideTheReconnection)
{
    struct Case {
        int code;
        std::optional<platform::Duration> reconnectAfter; // None: never.
    };
    // The first and last code of each range: 4000 to 4099 never reconnect, 4100 to 4199 reconnect
    // after the first back-off, and 4200 to 4299 reconnect at once. The ordinary close code 1000
    // is treated like the middle range.
    const Case cases[] = {
        { 4000, std::nullopt },
        { 4099, std::nullopt },
        { 4100, RealtimeClient::kFirstBackOff },
        { 4199, RealtimeClient::kFirstBackOff },
        { 4200, platform::Duration::zero() },
        { 4299, platform::Duration::zero() },
        { 1000, RealtimeClient::kFirstBackOff },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Each case starts with a fresh client, so its back-off begins at kFirstBackOff again and
        // no earlier client adds connections to the count.
        clients.clear();
        delegate->closeCodes.clear();
        auto client = connectedClient("private-trip-" + std::to_string(c.code));
        ASSERT_TRUE(waitForSubscription(lastChannel));
        // The service lives through all cases, so its count is compared with this starting value
        // and not with a fixed number.
        const int established = service.connectionsEstablished();
        service.closeConnections(c.code, "closing");
        ASSERT_TRUE(runUntil([&] { return !delegate->closeCodes.empty(); }));
        EXPECT_EQ(delegate->closeCodes, std::vector<int> { c.code });
        if (!c.reconnectAfter) {
            // Twice the longest back-off is later than any retry could be due. The pumping that
            // follows gives a wrongly started connection time to show up in the count.
            clock().advance(RealtimeClient::kLongestBackOff * 2);
            runUntil([] { return false; }, 50ms);
            EXPECT_EQ(service.connectionsEstablished(), established);
            continue;
        }
        if (*c.reconnectAfter > platform::Duration::zero()) {
            clock().advance(*c.reconnectAfter - 1ms);
            runUntil([] { return false; }, 50ms);
            EXPECT_EQ(service.connectionsEstablished(), established);
        }
        // For 4100 the clock has already moved by the back-off less 1 ms, so 1 ms remains. For
        // 4200 it does not move at all, and the client must still come back.
        clock().advance(*c.reconnectAfter > platform::Duration::zero() ? 1ms : platform::Duration::zero());
        ASSERT_TRUE(waitForSubscription(lastChannel));
        EXPECT_EQ(service.connectionsEstablished(), established + 1);
    }
}

TEST_F(RealtimeClientTest, MalformedFramesAreLoggedAndTheConnectionGoesOn)
{
    auto client = connectedClient();
    ASSERT_TRUE(waitForSubscription(lastChannel));
    // Each frame fails at a different step: the JSON itself, the outer type, the event name and
    // the channel's type. Each has its own log text, so one case cannot pass on another's line.
    const std::pair<std::string, std::string> cases[] = {
        { "{not json", "malformed frame dropped" },
        { "[1,2]", "frame is NSArray, not an object" },
        { R"({"data":{}})", "frame has no event name" },
        { R"({"event":"x","channel":5})", "names no channel text" },
    };
    for (const auto& [frame, line] : cases) {
        SCOPED_TRACE(line);
        service.sendTextToAll(frame);
        // The name is captured by its own initializer because a structured binding cannot be
        // captured directly by a lambda before C++20.
        ASSERT_TRUE(runUntil([&, line = line] { return logged(line); }));
    }
    service.sendBinaryToAll("\x01\x02");
    ASSERT_TRUE(runUntil([&] { return logged("binary frame of 2 bytes dropped"); }));
    EXPECT_EQ(client->readyState(), RealtimeClient::ReadyState::Open);
    EXPECT_TRUE(lastChannel->isSubscribed());
    // A frame beyond the bound ends that connection (1009) and a new one follows.
    service.sendTextToAll(std::string(platform::kRealtimeMaxFrameBytes + 1024, 'x'));
    ASSERT_TRUE(runUntil([&] { return logged("connection ended with 1009"); }));
    clock().advance(RealtimeClient::kFirstBackOff);
    ASSERT_TRUE(waitForSubscription(lastChannel));
}

TEST_F(RealtimeClientTest, DisconnectEndsTheConnectionForGood)
{
    auto client = connectedClient();
    ASSERT_TRUE(waitForSubscription(lastChannel));
    client->disconnect();
    ASSERT_TRUE(runUntil([&] { return client->readyState() == RealtimeClient::ReadyState::Closed; }));
    // Moves past any possible retry, to show that a disconnection asked for by the caller
    // schedules none.
    clock().advance(RealtimeClient::kLongestBackOff * 2);
    runUntil([] { return false; }, 50ms);
    EXPECT_EQ(service.connectionsEstablished(), 1);
    EXPECT_FALSE(client->sendText("{}"));
    // Ending for good only rules out automatic reconnection. An explicit connect opens a second
    // connection, and the same channel object is subscribed again without another call to
    // subscribe.
    client->connect();
    ASSERT_TRUE(waitForSubscription(lastChannel));
    EXPECT_EQ(service.connectionsEstablished(), 2);
}

TEST_F(RealtimeClientTest, AWrongApplicationKeyIsRefusedForGood)
{
    auto client = RealtimeClient::create(service.serviceURL(), "00000000000000000000", delegate);
    clients.push_back(client);
    client->connect();
    ASSERT_TRUE(runUntil([&] { return !delegate->closeCodes.empty(); }));
    // 4001 lies in the range 4000 to 4099, whose codes stop reconnection, hence the log line
    // checked next.
    EXPECT_EQ(delegate->closeCodes.front(), 4001);
    EXPECT_TRUE(logged("not reconnecting"));
}

TEST(WebSocketEndpointTest, PlainWebSocketsOnlyOnLoopback)
{
    struct Case {
        const char* url;
        bool accepted;
        bool secure;
        const char* port;
        const char* target;
    };
    // A wss URL is accepted for any host here, while ws needs localhost, ::1 or an address
    // starting with 127. Without a port, wss gives 443 and ws gives 80. A missing path becomes
    // "/", and a query stays in the target.
    const Case cases[] = {
        { "wss://realtime.example/app/k?protocol=7", true, true, "443", "/app/k?protocol=7" },
        { "wss://realtime.example:8443", true, true, "8443", "/" },
        { "ws://127.0.0.1:9000/app/k", true, false, "9000", "/app/k" },
        { "ws://127.8.0.1/x", true, false, "80", "/x" },
        { "ws://localhost:1/x", true, false, "1", "/x" },
        { "ws://[::1]:5/x", true, false, "5", "/x" },
        { "ws://realtime.example/app/k", false, false, "", "" },
        { "ws://10.0.0.1/app/k", false, false, "", "" },
        { "https://realtime.example/", false, false, "", "" },
        { "not a url", false, false, "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto endpoint = platform::webSocketEndpointForURL(c.url);
        ASSERT_EQ(static_cast<bool>(endpoint), c.accepted);
        // A refused URL yields no endpoint, so there are no fields to read.
        if (!c.accepted)
            continue;
        EXPECT_EQ(endpoint->secure, c.secure);
        EXPECT_EQ(endpoint->port, c.port);
        EXPECT_EQ(endpoint->target, c.target);
    }
}

TEST_F(RealtimeClientTest, AnUnencryptedServiceOffThisMachineIsNeverContacted)
{
    auto client = RealtimeClient::create("ws://realtime.example", SandboxRealtime::kApplicationKey, delegate);
    client->connect();
    // Checked straight after connect, with no pumping: the refusal happens within the call itself.
    EXPECT_EQ(client->readyState(), RealtimeClient::ReadyState::Closed);
    EXPECT_TRUE(logged("unencrypted WebSocket refused"));
}

TEST_F(RealtimeClientTest, TlsIsRequiredOfAWssService)
{
    // The sandbox speaks plain WebSocket: a wss client must fail its TLS handshake, not fall back.
    auto client = RealtimeClient::create("wss://127.0.0.1:" + std::to_string(service.port()), SandboxRealtime::kApplicationKey, delegate);
    clients.push_back(client);
    client->connect();
    // The failed handshake is reported through the delegate as an abnormal closing, and the
    // service must not have counted a connection.
    ASSERT_TRUE(runUntil([&] { return !delegate->closeCodes.empty(); }));
    EXPECT_EQ(delegate->closeCodes.front(), platform::kWebSocketCloseAbnormal);
    EXPECT_EQ(service.connectionsEstablished(), 0);
}

TEST(RealtimeFrameTest, FramesReadAndWrite)
{
    // The data is itself JSON written as text, which the parser leaves for realtimeEventData to
    // decode into an object.
    auto frame = platform::parseRealtimeFrame(R"({"event":"client-x","channel":"private-a","data":"{\"value\":1}"})");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->event, "client-x");
    EXPECT_EQ(frame->channel, "private-a");
    EXPECT_EQ(platform::realtimeEventData(frame->data), (Json { { "value", 1 } }));
    EXPECT_EQ(platform::parseJson(platform::realtimeFrameText("pusher:ping", std::nullopt, Json::object())).value(),
        (Json { { "event", "pusher:ping" }, { "data", Json::object() } }));
    // One byte over the bound is enough for the frame to be refused.
    EXPECT_FALSE(platform::parseRealtimeFrame(std::string(platform::kRealtimeMaxFrameBytes + 1, ' ')));
}

// Frames are written as text directly; they must read exactly as the JSON serialiser writes them,
// escapes and broken UTF-8 included.
TEST(RealtimeFrameTest, WrittenFramesAreTheSerialisersText)
{
    struct Case {
        const char* name;
        std::string event;
        std::optional<std::string> channel;
        Json data;
    };
    // Explicit lengths matter in two rows. The control-character text has 13 characters, so a
    // length of 14 takes in the closing NUL as well. The broken UTF-8 is a lead byte followed by
    // "(" and then a lone continuation byte.
    const Case cases[] = {
        { "plain text data", "client-setPlaying", "private-trip-1", Json(R"({"value":true})") },
        { "no channel, object data", "pusher:ping", std::nullopt, Json::object() },
        { "quotes and backslashes", "client-\"x\"", "private-a\\b", Json("say \"hi\"\\") },
        { "control characters", "client-x", "private-a", Json(std::string("tab\there\nand\x01", 14)) },
        { "non-ASCII text", "client-changedTrack", "private-trip-\xC3\xA9", Json("Caf\xC3\xA9 \xE2\x98\x95") },
        { "broken UTF-8 and DEL", "client-\x7F", "private-\xFF", Json(std::string("\xC3(\x80", 3)) },
        { "empty texts", "", "", Json("") },
        { "every ASCII byte", "client-x", "private-a", Json([] {
             // Built in a loop from 0 to 127 because a plain C string would end at the first byte,
             // which is NUL.
             std::string every;
             for (int c = 0; c < 0x80; ++c)
                 every += static_cast<char>(c);
             return every;
         }()) },
        { "number, array and null data", "client-x", "private-a", Json::array({ 1, 2.5, nullptr, "z" }) },
        { "null data", "client-x", std::nullopt, Json() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json expected = { { "event", c.event } };
        if (c.channel)
            expected["channel"] = *c.channel;
        expected["data"] = c.data;
        // Compares the texts and not the parsed values, so a difference in escaping, spacing or
        // key order fails too.
        EXPECT_EQ(platform::realtimeFrameText(c.event, c.channel, c.data), platform::jsonCompact(expected));
    }
}

} // namespace
