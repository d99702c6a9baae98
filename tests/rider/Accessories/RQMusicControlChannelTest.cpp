/*
 * Drives the rider's music control channel against the sandbox's realtime service, end to end. A
 * test creates a channel for one trip, waits until it is subscribed, issues commands, and then
 * checks two sides: the frames that reached the service and the state the channel took from the
 * answers. The other side is either the sandbox's own vehicle player or a second client that the
 * fixture connects. Network answers arrive through the run loop, so a test waits for a condition
 * before it asserts, and lets the loop settle before it claims that nothing happened. The plain
 * tests at the end check the event name tables and the mapping of track data without any
 * connection.
 */
#include "platform/foundation/RunLoop.h"
#include "platform/model/JSONAdapter.h"
#include "platform/model/PropertyObserver.h"
#include "platform/net/Reachability.h"
#include "platform/realtime/RealtimeChannel.h"
#include "platform/realtime/RealtimeClient.h"
#include "rider/Accessories/RQMusicControlChannelRider.h"
#include "rider/Accessories/RQMusicTrack.h"
#include "rider/Accessories/RQRealtimeChannelEvents.h"
#include "rider/Developer/RQSpovan.h"
#include "rider/Networking/RQBaseURL.h"
#include "sandbox/Sandbox.h"
#include "sandbox/SandboxRealtime.h"
#include "support/PlatformTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQMusicControlChannel;
using rider::RQMusicControlChannelRider;
using rider::RQMusicTrack;
using ::testing::ElementsAre;

// SetUp seeds this token as a known rider; a channel created with another token is refused with
// status 401.
constexpr const char* kToken = "music-rider";
constexpr const char* kTripID = "T1";
// The channel's name is kTripID behind a fixed prefix, so the two constants must change together.
// Tests compare it with the name that the channel builds for itself.
constexpr const char* kChannelName = "private-trip-T1";

// Keeps the changed keys in the order they were reported, repeats included, so a test can count
// how often a property changed. It drops the model and the kind of change.
class KeyRecorder final : public platform::PropertyObserver {
public:
    void observeValueForKey(platform::Model&, std::string_view key, platform::PropertyChange) override { keys.emplace_back(key); }
    std::vector<std::string> keys;
};

class MusicControlChannelTest : public PlatformTest {
protected:
    // The sandbox starts first because the base URL and the realtime URL are both taken from it.
    // Should seeding fail, the assertion ends SetUp and the test body does not run.
    void SetUp() override
    {
        PlatformTest::SetUp();
        sandbox.start();
        ASSERT_TRUE(sandbox.seedRider(kToken));
        rider::RQBaseURL::sharedInstance()->setBaseURL(sandbox.baseUrl());
        RQMusicControlChannel::setRealtimeService(sandbox.realtime().serviceURL(), sandbox::SandboxRealtime::kApplicationKey);
    }
    // The observation goes before the channel it watches, and both clients go before the sandbox
    // stops. Work queued by those releases runs while the service is still there. The realtime
    // service setting is static, so the defaults are put back or later tests would still point at
    // the stopped sandbox.
    void TearDown() override
    {
        observation.reset();
        music.reset();
        vehicle.reset();
        runPending();
        sandbox.stop();
        RQMusicControlChannel::setRealtimeService(
            RQMusicControlChannel::kDefaultRealtimeServiceURL, RQMusicControlChannel::kDefaultRealtimeApplicationKey);
        PlatformTest::TearDown();
    }

    // Observation starts once the channel exists, so the recorder misses whatever changed during
    // creation. A test that passes its own token does so to be refused.
    void createRiderChannel(const std::string& token = kToken)
    {
        music = RQMusicControlChannelRider::create(kTripID, token);
        observation = music->addPropertyObserver(recorder);
    }

    bool subscribed() { return music->channel()->isSubscribed(); }

    // The frames the rider's client sent of an event, their data in order.
    std::vector<Json> sent(const std::string& event)
    {
        // Reads what the service received, so a match proves that the frame arrived and was not
        // merely handed to the client. Text that is not JSON is skipped. Whole frames are
        // returned, and callers pick out "data" themselves.
        std::vector<Json> found;
        for (const auto& text : sandbox.realtime().receivedFrames()) {
            auto frame = platform::parseJson(text);
            if (frame && (*frame)["event"] == event)
                found.push_back(*frame);
        }
        return found;
    }

    // Lets the loopback answer what it will; no clock moves.
    void settle() { runUntil([] { return false; }, 150ms); }

    // Finds the text anywhere within a line. Some refusals leave no state behind to wait on, so
    // tests wait on the log instead.
    bool logged(const std::string& text) const
    {
        for (const auto& line : loggedLines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    // The vehicle's own client on the channel, authorized with the service's signature.
    void connectVehicle()
    {
        vehicle = platform::RealtimeClient::create(sandbox.realtime().serviceURL(), sandbox::SandboxRealtime::kApplicationKey);
        vehicle->connect();
        // The callback runs when the channel needs a signature. That signature is made from the
        // socket id and the channel name together, so it fits one connection and one channel.
        vehicleChannel = vehicle->subscribe(kChannelName, [this](const std::shared_ptr<platform::RealtimeChannel>& channel) {
            const Json parameters = channel->authenticationParameters();
            const std::string auth = sandbox.realtime().authorization(parameters["socket_id"], parameters["channel_name"]);
            // The signature is handed over on a later turn of the main thread, outside the
            // callback. The lambda copies the shared pointer and the string, so both are still
            // valid by then.
            platform::dispatchAsyncMain([channel, auth] { channel->subscribeWithAuthentication({ { "auth", auth } }); });
        });
    }

    sandbox::Sandbox sandbox;
    std::shared_ptr<RQMusicControlChannelRider> music;
    // Declared before the observation and therefore destroyed after it, so the observation does
    // not outlive the recorder it reports to.
    KeyRecorder recorder;
    platform::PropertyObservation observation;
    std::shared_ptr<platform::RealtimeClient> vehicle;
    std::shared_ptr<platform::RealtimeChannel> vehicleChannel;
};

// The sandbox's vehicle player answers here, so each command makes the full round trip: a frame
// out, an event back, and only then a changed property.
TEST_F(MusicControlChannelTest, CommandsReachTheVehicleAndOnlyItsAnswersChangeTheState)
{
    createRiderChannel();
    EXPECT_EQ(music->tripID(), kTripID);
    EXPECT_EQ(music->channel()->name(), kChannelName);
    ASSERT_TRUE(runUntil([&] { return subscribed(); }));
    EXPECT_EQ(sandbox.realtime().authorizationRequests(), 1);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_FALSE(music->isShuffling());
    EXPECT_EQ(music->currentTrack(), nullptr);

    music->skipNext();
    ASSERT_TRUE(runUntil([&] { return music->currentTrack() != nullptr; }));
    // A command without a value still carries "data", as an empty object rather than null or a
    // missing key.
    EXPECT_THAT(sent("client-skipNext"), ElementsAre(Json { { "event", "client-skipNext" }, { "channel", kChannelName }, { "data", Json::object() } }));
    EXPECT_EQ(music->currentTrack()->trackName(), "Northbound");
    EXPECT_EQ(music->currentTrack()->trackPlaybackIdentifier(), "sandbox-track-2");

    music->setPlaying(true);
    EXPECT_FALSE(music->isPlaying()); // Until the vehicle says so.
    ASSERT_TRUE(runUntil([&] { return music->isPlaying(); }));
    EXPECT_THAT(sent("client-setPlaying").back()["data"], Json({ { "value", true } }));
    music->setPlaying(true); // Already so: nothing goes out.
    music->setShuffling(true);
    ASSERT_TRUE(runUntil([&] { return music->isShuffling(); }));
    // Counted only after the later shuffle command was answered. A second setPlaying frame would
    // have gone out before that one and would be in the list by now.
    EXPECT_EQ(sent("client-setPlaying").size(), 1u);
    EXPECT_THAT(sent("client-setShuffle").back()["data"], Json({ { "value", true } }));

    music->skipPrevious();
    ASSERT_TRUE(runUntil([&] { return music->currentTrack()->trackName() == "Harbour Lights"; }));
    EXPECT_EQ(sent("client-skipPrev").size(), 1u);
    // No loop turn lies between these two commands, which is what makes the order check below
    // meaningful.
    music->setPlaying(false);
    music->playURI("spovan:playlist:road-trip");
    ASSERT_TRUE(runUntil([&] { return sandbox.realtime().vehiclePlayer(kChannelName)->playedURI == "spovan:playlist:road-trip"; }));
    EXPECT_THAT(sent("client-playURI").back()["data"], Json({ { "value", "spovan:playlist:road-trip" } }));
    // Sends made one after another on the main thread go out in that order.
    auto frames = sandbox.realtime().receivedFrames();
    // Guards the index below: with fewer than two frames the unsigned subtraction would wrap
    // around.
    ASSERT_GE(frames.size(), 2u);
    EXPECT_NE(frames[frames.size() - 2].find("client-setPlaying"), std::string::npos);
    EXPECT_NE(frames.back().find("client-playURI"), std::string::npos);
    ASSERT_TRUE(runUntil([&] { return music->isPlaying(); }));
    // Answers may report a key more than once, so only the presence of the three keys is checked,
    // not their number or order.
    EXPECT_THAT(recorder.keys, ::testing::IsSupersetOf({ "currentTrack", "playing", "shuffling" }));
}

// Two real clients share the channel here, one as the rider and one as the vehicle, and the
// service only passes events between them.
TEST_F(MusicControlChannelTest, TheVehiclesEventsAreRelayedBetweenTheClientsOfTheChannel)
{
    // With the sandbox's player switched off, every answer the rider hears must come from the
    // second client.
    sandbox.realtime().setVehiclePlayerEnabled(false);
    createRiderChannel();
    connectVehicle();
    std::vector<Json> heardByVehicle;
    // Bound before the subscription is complete, so the first relayed event cannot slip past.
    vehicleChannel->bind("client-skipNext", [&](const Json& data) { heardByVehicle.push_back(data); });
    // Both ends must be subscribed first, since a command sent before the rider's subscription is
    // dropped and a client that is not yet subscribed hears nothing.
    ASSERT_TRUE(runUntil([&] { return subscribed() && vehicleChannel->isSubscribed(); }));

    music->skipNext();
    ASSERT_TRUE(runUntil([&] { return !heardByVehicle.empty(); }));
    EXPECT_EQ(heardByVehicle.front(), Json::object());

    const Json track = { { "provider", nullptr }, { "track", { { "name", "A" }, { "id", "t1" }, { "duration", 200 } } },
        { "artist", { { "name", "B" } } }, { "album", { { "name", "C" } } } };
    // The event name is given without its prefix here and with it further down; the rider receives
    // both.
    rider::RQTriggerEventNamed(*vehicleChannel, "changedTrack", track);
    ASSERT_TRUE(runUntil([&] { return music->currentTrack() != nullptr; }));
    const auto& current = *music->currentTrack();
    EXPECT_EQ(current.provider(), RQMusicTrack::kRQMusicTrackProviderNone);
    EXPECT_EQ(current.trackName(), "A");
    EXPECT_EQ(current.trackPlaybackIdentifier(), "t1");
    EXPECT_EQ(current.trackDuration(), 200);
    EXPECT_EQ(current.artistName(), "B");
    EXPECT_EQ(current.albumName(), "C");

    // Data that is no dictionary, or lacks "value", or a track of another provider, changes nothing.
    auto before = music->currentTrack();
    rider::RQTriggerEventNamed(*vehicleChannel, "client-changedShuffle", Json::array({ true }));
    rider::RQTriggerEventNamed(*vehicleChannel, "client-changedPlaying", Json { { "other", true } });
    Json foreign = track;
    foreign["provider"] = "elsewhere";
    rider::RQTriggerEventNamed(*vehicleChannel, "client-changedTrack", foreign);
    // The valid event comes last as a marker. Events are relayed in order, so once shuffling turns
    // true the three before it have been handled, and the checks that they changed nothing are not
    // made too early.
    rider::RQTriggerEventNamed(*vehicleChannel, "client-changedShuffle", Json { { "value", true } });
    ASSERT_TRUE(runUntil([&] { return music->isShuffling(); }));
    EXPECT_FALSE(music->isPlaying());
    // Compares pointers: the very same track object must still be in place, not an equal copy.
    EXPECT_EQ(music->currentTrack(), before);
    // One report means that the list holding true was ignored; had it counted, the later event
    // would not have been the first change.
    EXPECT_EQ(std::count(recorder.keys.begin(), recorder.keys.end(), "shuffling"), 1);
}

TEST_F(MusicControlChannelTest, AnUnknownRiderGetsNoSubscriptionAndItsCommandsAreDropped)
{
    createRiderChannel("not-a-rider");
    // A refused channel changes no property, so the log line is the only sign that the
    // authorization has been answered.
    ASSERT_TRUE(runUntil([&] { return logged("the authorization of private-trip-T1 failed with status 401"); }));
    music->skipNext();
    // Gives a frame that should not exist time to arrive, or the check for its absence would prove
    // little.
    settle();
    EXPECT_FALSE(subscribed());
    EXPECT_TRUE(sent("client-skipNext").empty());
    EXPECT_EQ(sandbox.realtime().subscriberCount(kChannelName), 0);
}

// The service answers the request, but the client finds no usable signature in the answer. Looking
// for the subscribe frame shows that the client stopped by itself, rather than asking and being
// refused.
TEST_F(MusicControlChannelTest, AnEmptyAuthorizationSubscribesNothing)
{
    sandbox.realtime().setAuthorizationOverride(Json { { "auth", "" } });
    createRiderChannel();
    ASSERT_TRUE(runUntil([&] { return sandbox.realtime().authorizationRequests() == 1 && logged("carries no \"auth\""); }));
    settle();
    EXPECT_FALSE(subscribed());
    EXPECT_TRUE(sent("pusher:subscribe").empty());
}

// A signature belongs to one socket id, so the one from the first connection is of no use on the
// second. Two connections must therefore mean two authorization requests.
TEST_F(MusicControlChannelTest, EveryNewConnectionIsAuthorizedAgain)
{
    createRiderChannel();
    ASSERT_TRUE(runUntil([&] { return subscribed(); }));
    sandbox.realtime().dropConnections();
    ASSERT_TRUE(runUntil([&] { return !subscribed(); }));
    // A command while the connection is away is lost, not queued.
    music->skipNext();
    // The reconnect waits on the test clock, which waiting in the run loop does not move. Without
    // this step the client would stay disconnected.
    clock().advance(platform::RealtimeClient::kFirstBackOff);
    ASSERT_TRUE(runUntil([&] { return subscribed(); }));
    EXPECT_EQ(sandbox.realtime().authorizationRequests(), 2);
    EXPECT_EQ(sandbox.realtime().connectionsEstablished(), 2);
    settle();
    EXPECT_TRUE(sent("client-skipNext").empty());
    music->skipNext();
    // Exactly one frame: the command given now, with the lost one not trailing behind it.
    ASSERT_TRUE(runUntil([&] { return sent("client-skipNext").size() == 1; }));
}

// Covers three ways the connection changes: reachability going away closes it, a send opens it,
// and reachability coming back opens it again after an explicit disconnect.
TEST_F(MusicControlChannelTest, TheConnectionFollowsReachabilityAndSendingAsksToConnect)
{
    createRiderChannel();
    ASSERT_TRUE(runUntil([&] { return subscribed(); }));
    music->reachability()->setStatus(platform::Reachability::Status::NotReachable);
    // The service may drop its end before the client has read the close: both are waited for.
    ASSERT_TRUE(runUntil([&] {
        return sandbox.realtime().openConnections() == 0
            && music->client()->readyState() == platform::RealtimeClient::ReadyState::Closed;
    }));
    // The send asks to connect; the event itself is dropped.
    music->skipNext();
    // Reachability still says NotReachable, so a send connects whatever that status is. The state
    // is read before the loop runs, so it must change within the call itself.
    EXPECT_EQ(music->client()->readyState(), platform::RealtimeClient::ReadyState::Connecting);
    ASSERT_TRUE(runUntil([&] { return subscribed(); }));
    settle();
    EXPECT_TRUE(sent("client-skipNext").empty());
    music->client()->disconnect();
    ASSERT_TRUE(runUntil([&] {
        return sandbox.realtime().openConnections() == 0
            && music->client()->readyState() == platform::RealtimeClient::ReadyState::Closed;
    }));
    // The status was left at NotReachable above, so this is a real change and not a repeat.
    music->reachability()->setStatus(platform::Reachability::Status::ReachableViaWiFi);
    ASSERT_TRUE(runUntil([&] { return subscribed(); }));
}

TEST_F(MusicControlChannelTest, ReleasingTheChannelDisconnects)
{
    createRiderChannel();
    ASSERT_TRUE(runUntil([&] { return subscribed(); }));
    // The observation is let go as well, so that nothing in the fixture still refers to the
    // channel when its last pointer is reset.
    observation.reset();
    music.reset();
    ASSERT_TRUE(runUntil([&] { return sandbox.realtime().openConnections() == 0; }));
}

// The base class can subscribe and send by name, but a numbered event finds no name there and is
// logged instead of sent. The local channel is released before TearDown stops the sandbox.
TEST_F(MusicControlChannelTest, TheBaseChannelNamesNoEvents)
{
    auto channel = RQMusicControlChannel::create(kTripID, kToken);
    ASSERT_TRUE(runUntil([&] { return channel->channel()->isSubscribed(); }));
    channel->sendEvent(rider::RQMusicRiderEventSkipNext, std::nullopt);
    EXPECT_TRUE(logged("rider event 0 has no name; not sent"));
    // A name given directly still goes out, with its prefix.
    channel->sendEventName("skipNext", std::nullopt);
    ASSERT_TRUE(runUntil([&] { return sent("client-skipNext").size() == 1; }));
}

// The position in each list is the event's number. The last entry is the first number past the
// end, 5 for the rider and 3 for the driver, and must give no name rather than a wrong one.
TEST(MusicControlEventNamesTest, NumbersToNames)
{
    const std::vector<std::optional<std::string>> rider = { "client-skipNext", "client-skipPrev", "client-playURI",
        "client-setPlaying", "client-setShuffle", std::nullopt };
    for (std::uint64_t i = 0; i < rider.size(); ++i)
        EXPECT_EQ(RQMusicControlChannel::eventNameForRiderEvent(i), rider[i]) << i;
    const std::vector<std::optional<std::string>> driver = { "client-changedTrack", "client-changedPlaying",
        "client-changedShuffle", std::nullopt };
    for (std::uint64_t i = 0; i < driver.size(); ++i)
        EXPECT_EQ(RQMusicControlChannel::eventNameForDriverEvent(i), driver[i]) << i;
}

// Checks which values of "provider" yield a track and which number they map to. Null and a missing
// key both give 0, the partner gives 1, and an unknown provider or data that is a list gives no
// track at all.
TEST(MusicTrackTest, MapsTheVehiclesTrack)
{
    struct Case {
        const char* name;
        Json data;
        std::optional<std::uint64_t> provider; // None: no track.
    };
    const Json base = { { "track", { { "name", "A" }, { "id", "t1" }, { "duration", 200.5 } } }, { "artist", { { "name", "B" } } },
        { "album", { { "name", "C" } } } };
    // Works on a copy, so the base keeps lacking a provider and can serve as a case of its own.
    auto with = [&](Json provider) {
        Json data = base;
        data["provider"] = std::move(provider);
        return data;
    };
    const Case cases[] = {
        { "null provider", with(nullptr), 0 },
        { "the partner", with(rider::RQThirdPartyIdentityTypeSpovan()), 1 },
        { "no provider", base, 0 },
        { "another provider", with("elsewhere"), std::nullopt },
        { "a list", Json::array({ base }), std::nullopt },
        { "a text name", with(nullptr), 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto track = platform::JSONAdapter::modelOfClass<RQMusicTrack>(c.data);
        // Presence is compared before anything is dereferenced; cases that expect no track end
        // right after it.
        ASSERT_EQ(static_cast<bool>(track), c.provider.has_value());
        if (!track)
            continue;
        EXPECT_EQ((*track)->provider(), *c.provider);
        EXPECT_EQ((*track)->trackName(), "A");
        EXPECT_EQ((*track)->trackDuration(), 200.5);
    }
    // The constructor takes provider, name, id, duration, artist and album in that order; the
    // first and last are read back.
    RQMusicTrack made(1, "N", "id", 3, "Ar", "Al");
    EXPECT_EQ(made.provider(), 1u);
    EXPECT_EQ(made.albumName(), "Al");
}

} // namespace
} // namespace tavo::test
