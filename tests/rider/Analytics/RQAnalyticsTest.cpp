/*
 * Checks the shared analytics object from end to end, for its two kinds of traffic. Named events
 * are posted one by one to the legacy path, with position, session and device data, and those
 * still pending at termination are kept in a queue file for the next start. Event packets are
 * stamped with session, counter and previous user action, then collected in a queue and sent as a
 * batch. The tests control clock, hooks and collector, and play a new launch by destroying the
 * shared instance and asking for it again, which leaves the files and defaults of the earlier run
 * in place.
 */
#include "AnalyticsTestSupport.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/location/Location.h"
#include "rider/Analytics/RQAnalyticsDataEvent.h"
#include "rider/Analytics/RQAnalyticsLogs.h"
#include "rider/Analytics/RQAnalyticsSession.h"
#include "rider/Analytics/RQAnalyticsSessionManager.h"
#include "rider/Analytics/RQDataEventQueue.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Models/DateAdditions.h"
#include "rider/Models/RQAppVersionRider.h"
#include "rider/Models/RQDeviceUtilitiesRider.h"
#include "rider/Models/RQException.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQSession.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQAnalyticsParameters;

// Returns the keys in the order in which the object holds them, so that tests can pin the order in
// the posted body too.
std::vector<std::string> keysOf(const RQAnalyticsParameters& object)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}

// Shared ownership matters here: registerEvent stamps the packet in place, and the tests then read
// the stamps from the pointer they kept.
std::shared_ptr<rider::RQAnalyticsDataEvent> packet(const char* type, const char* name)
{
    return std::make_shared<rider::RQAnalyticsDataEvent>(type, name, std::nullopt, std::nullopt, std::nullopt);
}

class RQAnalyticsTest : public AnalyticsTest { };

TEST_F(RQAnalyticsTest, TheBaseHasNoInstanceOfItsOwn)
{
    // Caught by hand because the name and the reason of the exception are compared too. FAIL is
    // reached when nothing was thrown.
    try {
        rider::RQAnalytics::sharedInstance();
        FAIL();
    } catch (const rider::RQException& error) {
        EXPECT_EQ(error.name(), "NSObjectNotAvailableException");
        EXPECT_EQ(error.reason(), "+[RQAnalytics sharedInstance] isn't accessible since RQAnalytics is an abstract class");
    }
    EXPECT_THROW(rider::RQAnalytics::destroySharedInstance(), rider::RQException);
    EXPECT_EQ(rider::RQSharedAnalyticsRider(), rider::RQAnalyticsRider::sharedInstance());
}

TEST_F(RQAnalyticsTest, ANamedEventCarriesPositionCommonParametersNameParametersAndScreenReaderInThatOrder)
{
    // Latitude comes first in the coordinate, but the posted location is a pair with the longitude
    // first. After the altitude of 180.5 come the horizontal accuracy of 10 and the vertical
    // accuracy of 4.
    rider::RQAnalytics::hooks().userLocation = [] {
        return platform::Location({ 41.88, -87.63 }, 180.5, 10, 4, 0, 0, platform::Clock::current().secondsSince1970());
    };
    rider::RQAnalytics::hooks().isScreenReaderRunning = [] { return true; };
    rider::RQSession::sharedInstance()->updateWithPingResponse(nullptr);
    analytics()->logSignOutWithReason(rider::RQSignOutReason::NoToken);

    const auto body = lastBody(1);
    EXPECT_THAT(keysOf(body),
        testing::ElementsAre("location", "analyticsV2SessionId", "app", "device", "deviceId", "deviceIds", "deviceModel",
            "language", "deviceLanguage", "deviceOS", "epoch", "version", "eventName", "parameters", "voiceover"));
    EXPECT_EQ(body["location"], RQAnalyticsParameters({ -87.63, 41.88 }));
    EXPECT_EQ(body["analyticsV2SessionId"], analytics()->sessionManager()->currentSession()->sessionId());
    EXPECT_EQ(body["app"], rider::RQSharedAppVersionRider()->appType());
    EXPECT_EQ(body["device"], "iphone");
    EXPECT_EQ(body["deviceId"], rider::RQSharedDeviceUtilitiesRider()->deviceId());
    EXPECT_EQ(body["epoch"], rider::RQCurrentTimeMilliseconds());
    EXPECT_EQ(body["version"], rider::RQSharedAppVersionRider()->appVersion());
    EXPECT_EQ(body["eventName"], "SignOut");
    // The operation's own reason stands before the common entries. Floating-point values keep
    // their decimal in the text, so an accuracy of 4 reads 4.0.
    EXPECT_EQ(body["parameters"].dump(),
        R"({"reason":"noToken","locationAltitude":180.5,"locationVerticalAccuracy":4.0,"locationHorizontalAccuracy":10.0})");
    EXPECT_EQ(body["voiceover"], true);
    const auto request = collector->requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_THAT(request.header("Content-Type").value_or(""), testing::HasSubstr("application/json"));
}

TEST_F(RQAnalyticsTest, WithoutAPositionTheEventIsAtZeroWithNoAccuracies)
{
    analytics()->trackSessionStart();

    const auto body = lastBody(1);
    // The location and altitude keys stay with zeros when the position is unknown, whereas the two
    // accuracies are left out. A receiver can tell a real position at zero from a missing one by
    // them.
    EXPECT_EQ(body["location"], RQAnalyticsParameters({ 0, 0 }));
    EXPECT_EQ(body["parameters"].dump(), R"({"locationAltitude":0.0})");
    EXPECT_EQ(body["voiceover"], false);
}

TEST_F(RQAnalyticsTest, TheRiderSessionHashAndUuidJoinEveryEvent)
{
    const Json session = { { "sessionHash", "hash-1" } };
    rider::RQSession::sharedInstance()->updateWithPingResponse(&session);
    rider::RQSharedRider()->setUuid("rider-uuid");
    analytics()->logMapPageView();

    // Hash and uuid go in front of the altitude. Both are absent from the events of the tests that
    // set neither.
    EXPECT_EQ(lastBody(1)["parameters"].dump(), R"({"sessionHash":"hash-1","clientUuid":"rider-uuid","locationAltitude":0.0})");
}

TEST_F(RQAnalyticsTest, WithADevelopersTestServerNamedEventsAreDropped)
{
    // The rider is made an admin before the test server is set, and the ASSERT below makes sure
    // that the server is really in use. Otherwise nothing would be dropped and the test would
    // check something else.
    rider::RQDeveloper::hooks().signedInRiderIsAdmin = [] { return true; };
    auto developer = rider::RQSharedDeveloperRider();
    // The test server is the collector itself, so an event sent by mistake would still arrive and
    // be counted.
    developer->setTestServer(collector->baseUrl());
    ASSERT_TRUE(rider::RQBaseURL::sharedInstance()->isUsingTestServer());
    analytics()->logMapPageView();
    developer->setTestServer(std::nullopt);
    // Serves as the marker: it is the first event to arrive, which shows that the one before was
    // dropped and not merely held back until the test server was gone.
    analytics()->logSignInPageView();

    EXPECT_EQ(lastBody(1)["eventName"], "SignInPageView");
    EXPECT_EQ(collector->requestCount(rider::kRQAnalyticsLegacyEventPath), 1u);
}

TEST_F(RQAnalyticsTest, AnEmployeeSeesThePageViewsInTheAnalyticsLog)
{
    // Without the developer setting no log is even created, so logs() is null and not an empty
    // log.
    analytics()->registerPageView("map", std::nullopt);
    EXPECT_FALSE(analytics()->logs());

    rider::RQDeveloper::hooks().signedInRiderIsAdmin = [] { return true; };
    rider::RQSharedDeveloperRider()->setEnableAnalyticsLogging(true);
    analytics()->registerPageView("map", std::nullopt);
    ASSERT_TRUE(analytics()->logs());
    const auto lines = analytics()->logs()->logs().value();
    // The clock has not moved since the log was created, so no heartbeat line has joined the one
    // for the page view.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], testing::EndsWith(R"x(registering page view: "map" with referrer: "(null)")x"));
}

TEST_F(RQAnalyticsTest, EachNamedEventCarriesTheTimeAndSessionOfItsOwnMoment)
{
    analytics()->logMapPageView();
    // Read before the clock moves on, because currentSession replaces a session that has become
    // too old.
    const auto firstSession = analytics()->sessionManager()->currentSession()->sessionId();
    clock().advance(10s);
    analytics()->logMapPageView(); // Same session, later time.
    // The session is now 3610 seconds old, past its limit of 1800, so the third event must carry a
    // new one.
    clock().advance(std::chrono::hours(1));
    analytics()->logSignInPageView(); // The session has been renewed meanwhile.

    const auto sent = bodies(3);
    EXPECT_EQ(sent[0]["analyticsV2SessionId"], firstSession);
    EXPECT_EQ(sent[1]["analyticsV2SessionId"], firstSession);
    // The epoch is in milliseconds: 10 seconds give 10,000 and the hour gives 3,600,000.
    EXPECT_EQ(sent[1]["epoch"].get<std::int64_t>() - sent[0]["epoch"].get<std::int64_t>(), 10'000);
    EXPECT_EQ(sent[2]["epoch"].get<std::int64_t>() - sent[1]["epoch"].get<std::int64_t>(), 3'600'000);
    EXPECT_EQ(sent[2]["epoch"], rider::RQCurrentTimeMilliseconds());
    EXPECT_NE(sent[2]["analyticsV2SessionId"], firstSession);
    EXPECT_EQ(sent[2]["analyticsV2SessionId"], analytics()->sessionManager()->currentSession()->sessionId());
    // What does not change during a run stays, in its place among the keys.
    for (const char* key : { "app", "device", "deviceId", "deviceIds", "deviceModel", "language", "version" })
        EXPECT_EQ(sent[2][key], sent[0][key]) << key;
    // The time and session of later events must replace the earlier values in their places instead
    // of moving to the end.
    EXPECT_EQ(keysOf(sent[2]), keysOf(sent[0]));
}

TEST_F(RQAnalyticsTest, PendingEventsAreSavedAtTerminationAndSentAgainAtTheNextStart)
{
    // The collector holds the first post, so it and the two after it are pending.
    collector->script("POST", rider::kRQAnalyticsLegacyEventPath, LocalHttpServer::Answer::json(200, "{}").after(60s));
    analytics()->logMapPageView();
    // Waiting here makes sure that the first post is under way, so the saved file has to include
    // an event that was sent but not yet answered.
    ASSERT_TRUE(collector->waitForRequestCount(rider::kRQAnalyticsLegacyEventPath, 1));
    analytics()->logSignInPageView();
    analytics()->logSurgeDisplay(7, 8, std::nullopt); // A null is kept too.
    platform::NotificationCenter::defaultCenter().post(platform::kApplicationWillTerminateNotification);

    auto saved = rider::RQAnalytics::queueFileBodies(platform::readFile(rider::RQAnalytics::queueFilePath()).value());
    ASSERT_TRUE(saved);
    // All three are saved, the unanswered one included and in the order of logging. An event the
    // server has received but not answered is therefore posted again at the next start.
    ASSERT_EQ(saved->size(), 3u);
    EXPECT_EQ((*saved)[0]["eventName"], "MapPageView");
    EXPECT_EQ((*saved)[1]["eventName"], "SignInPageView");
    // The null must survive the file. A writer that dropped null entries would change the body
    // that is sent again.
    EXPECT_EQ((*saved)[2]["parameters"]["multiplier"], nullptr);
    EXPECT_EQ(keysOf((*saved)[2]).front(), "location");

    // The next run: a fresh instance on the same data directory.
    collector.reset();
    // The instance reads the queue file when it is created, so the old one has to go first and the
    // new collector has to listen before analytics() makes the next.
    rider::RQAnalyticsRider::destroySharedInstance();
    startCollector();
    analytics();
    const auto resent = bodies(3);
    // Compared as text: the bodies are posted as they were saved, with the time and session of
    // their own run and the same key order.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(resent[i].dump(), (*saved)[i].dump()) << i;
    // Sent once: a third run finds nothing to send again.
    EXPECT_FALSE(std::filesystem::exists(rider::RQAnalytics::queueFilePath()));
}

TEST_F(RQAnalyticsTest, TerminationBeforeAnyEventWritesNothing)
{
    analytics();
    platform::NotificationCenter::defaultCenter().post(platform::kApplicationWillTerminateNotification);
    // With nothing pending no file is made, not even one with an empty list.
    EXPECT_FALSE(std::filesystem::exists(rider::RQAnalytics::queueFilePath()));
}

TEST_F(RQAnalyticsTest, QueueFileTextsThatAreNoListOfBodies)
{
    struct Case {
        const char* text;
        std::size_t bodies; // Or npos: not a list of bodies.
    };
    // An empty list is valid and holds no bodies, which differs from a text that is no list. In
    // the last row the number, the text and the null are skipped and the one object remains, so a
    // stray element does not cost the other events.
    const Case cases[] = {
        { "", std::string::npos },
        { "{\"eventName\":\"x\"}", std::string::npos },
        { "[{\"eventName\":\"x\"", std::string::npos },
        { "[]", 0 },
        { "[1, \"x\", null, {\"eventName\":\"x\"}]", 1 },
    };
    for (const auto& c : cases) {
        auto bodies = rider::RQAnalytics::queueFileBodies(c.text);
        // npos stands for nullopt, which keeps "no list" apart from a count of zero.
        EXPECT_EQ(bodies ? bodies->size() : std::string::npos, c.bodies) << c.text;
    }
}

// The files beside the queue file that hold a damaged one.
std::vector<std::filesystem::path> setAsideQueueFiles()
{
    std::vector<std::filesystem::path> found;
    const auto path = rider::RQAnalytics::queueFilePath();
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
        // The text after the prefix is not fixed, so the files are found by their beginning.
        if (entry.path().filename().string().starts_with(path.filename().string() + ".damaged-"))
            found.push_back(entry.path());
    }
    return found;
}

TEST_F(RQAnalyticsTest, ADamagedQueueFileIsSetAsideAndLoggedAndRestoresNothing)
{
    struct Case {
        const char* name;
        std::optional<std::string> text; // None: a directory in the file's place.
    };
    const Case cases[] = {
        { "not JSON", "garbage" },
        { "empty", "" },
        { "cut short", "[{\"eventName\":\"Restored\"" },
        { "an object", "{\"eventName\":\"Restored\"}" },
        { "a directory", std::nullopt },
    };
    const auto path = rider::RQAnalytics::queueFilePath();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case left behind, so the count of one below belongs to this
        // case alone.
        for (const auto& aside : setAsideQueueFiles())
            std::filesystem::remove_all(aside);
        // The instance must be gone before the damaged file is written, since the file is looked
        // at when the next one is created by analytics() below.
        rider::RQAnalyticsRider::destroySharedInstance();
        // The directory gets a child, so the check below can tell that it was moved whole and not
        // removed and made anew.
        if (c.text)
            ASSERT_TRUE(platform::writeFileAtomically(path, *c.text));
        else
            std::filesystem::create_directories(path / "inside");

        analytics();

        // The name must be free again, or the next termination could not save its events there.
        EXPECT_FALSE(std::filesystem::exists(path));
        const auto aside = setAsideQueueFiles();
        ASSERT_EQ(aside.size(), 1u);
        if (c.text)
            EXPECT_EQ(platform::readFile(aside.front()), *c.text);
        else
            EXPECT_TRUE(std::filesystem::is_directory(aside.front() / "inside"));
        // The log line has to name the very path the file was moved to, so that someone reading
        // the log can find it.
        const auto lines = loggedLines();
        EXPECT_TRUE(std::ranges::any_of(lines, [&](const std::string& line) {
            return line.find("moved aside to " + aside.front().string()) != std::string::npos;
        }));
    }
    // Nothing was posted again, and the next termination saves the pending events as usual.
    collector->script("POST", rider::kRQAnalyticsLegacyEventPath, LocalHttpServer::Answer::json(200, "{}").after(60s));
    analytics()->logMapPageView();
    ASSERT_TRUE(collector->waitForRequestCount(rider::kRQAnalyticsLegacyEventPath, 1));
    // Two of the damaged texts contain an event called Restored. The first body to arrive being
    // the new one shows that neither was sent.
    EXPECT_EQ(lastBody(1)["eventName"], "MapPageView");
    platform::NotificationCenter::defaultCenter().post(platform::kApplicationWillTerminateNotification);
    auto saved = rider::RQAnalytics::queueFileBodies(platform::readFile(path).value_or(""));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->size(), 1u);
}

TEST_F(RQAnalyticsTest, TheQueueFileIsReadableByItsOwnerOnly)
{
    // The event has to be pending when the termination is posted, as no file is written otherwise.
    analytics()->logMapPageView();
    platform::NotificationCenter::defaultCenter().post(platform::kApplicationWillTerminateNotification);
    const auto path = rider::RQAnalytics::queueFilePath();
    ASSERT_TRUE(std::filesystem::exists(path));
    // The whole set of permission bits is compared, so rights for group or others would fail, and
    // so would an execute right for the owner.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// Event packets.

struct Stamp {
    const char* type;
    const char* name;
    // For this and the next field nullopt means that the key must be absent from the packet, not
    // that it is null.
    std::optional<std::int64_t> counter;
    std::optional<std::string> lastUserAction;
};

TEST_F(RQAnalyticsTest, PacketsCarryTheCounterAndThePreviousUserAction)
{
    // The first packet finds no stored counter, goes without one and stores 0. Each later packet
    // carries the stored number and stores the next. Taps and lifecycle packets become the last
    // user action after they are stamped, so go_to still names foreground and the custom packet
    // behind it names go_to.
    const Stamp stamps[] = {
        { "impression", "splash", std::nullopt, std::nullopt }, // First after installation: no counter.
        { "lifecycle", "foreground", 0, std::nullopt },
        { "impression", "sign_in", 1, "foreground" }, // An impression is no user action...
        { "tap", "go_to", 2, "foreground" },
        { "custom", "x", 3, "go_to" }, // ...nor is a custom packet.
        { "lifecycle", "background", 4, "go_to" },
        { "tap", "menu", 5, "background" },
    };
    for (const auto& stamp : stamps) {
        auto event = packet(stamp.type, stamp.name);
        analytics()->registerEvent(event);
        const Json& sent = event->formattedPacket();
        EXPECT_EQ(sent.contains("counter") ? std::optional(sent["counter"].get<std::int64_t>()) : std::nullopt, stamp.counter)
            << stamp.name;
        EXPECT_EQ(sent.contains("last_user_action") ? std::optional(sent["last_user_action"].get<std::string>()) : std::nullopt,
            stamp.lastUserAction)
            << stamp.name;
    }
    // What is stored is the number for the next packet: the last one carried 5, so 6 is waiting.
    EXPECT_EQ(platform::UserDefaults::standard().objectForKey(rider::kRQAnalyticsCounterKey), Json(6));
    // The packets reach the queue in pending work and not within registerEvent, so that work has
    // to run before they can be counted.
    runPending();
    EXPECT_EQ(analytics()->eventQueue()->pendingEventCountForTesting(), std::size(stamps));
}

// A tap registers its event before its action runs: the counter's file is written once the turn
// is over, once for all the events of the turn, so that the action does not wait for the disk.
TEST_F(RQAnalyticsTest, TheCounterReachesItsFileAtTheEndOfTheTurn)
{
    auto& defaults = platform::UserDefaults::standard();
    // Brings the file up to date first, so a later difference can come from the counter alone.
    ASSERT_TRUE(defaults.synchronize());
    // Reads the file itself and not the defaults object, which already knows the new value. A
    // missing or unreadable file, or one without the key, gives a null.
    const auto filed = [] {
        const auto text = platform::readFile(platform::dataDirectory() / "UserDefaults.json");
        const auto json = Json::parse(text.value_or("{}"), nullptr, false);
        return json.is_object() && json.contains(rider::kRQAnalyticsCounterKey) ? json[rider::kRQAnalyticsCounterKey] : Json();
    };
    const Json before = filed();
    analytics()->registerEvent(packet("tap", "go_to"));
    analytics()->registerEvent(packet("tap", "menu"));
    const auto counter = defaults.objectForKey(rider::kRQAnalyticsCounterKey);
    ASSERT_TRUE(counter);
    // In memory the counter has moved on at once, so a second event in the same turn gets its own
    // number, while the file still holds the old state.
    EXPECT_NE(*counter, before);
    EXPECT_EQ(filed(), before);

    // Running the pending work ends the turn. The file then gets the final value after both
    // events.
    runPending();
    EXPECT_EQ(filed(), *counter);
}

TEST_F(RQAnalyticsTest, APacketWithItsOwnCounterKeepsItAndAStoredValueThatIsNoCountStartsAgain)
{
    auto& defaults = platform::UserDefaults::standard();
    defaults.setObject(Json(41), rider::kRQAnalyticsCounterKey);
    auto own = packet("tap", "go_to");
    // A counter set in advance is neither overwritten nor counted: the stored 41 stays for the
    // next packet that has none.
    own->formattedPacket()["counter"] = 7;
    analytics()->registerEvent(own);
    EXPECT_EQ(own->formattedPacket()["counter"], 7);
    EXPECT_EQ(defaults.objectForKey(rider::kRQAnalyticsCounterKey), Json(41));

    // A text, a negative number, a fraction and an object are each treated like a missing counter.
    // The packet goes without one and 0 is stored, as after installation.
    for (const Json& stored : { Json("forty-one"), Json(-3), Json(2.5), Json::object() }) {
        defaults.setObject(stored, rider::kRQAnalyticsCounterKey);
        auto next = packet("tap", "menu");
        analytics()->registerEvent(next);
        EXPECT_FALSE(next->formattedPacket().contains("counter")) << stored.dump();
        EXPECT_EQ(defaults.objectForKey(rider::kRQAnalyticsCounterKey), Json(0)) << stored.dump();
    }
}

TEST_F(RQAnalyticsTest, PacketsNameTheSessionAndAForegroundPacketStampsItsTime)
{
    auto before = packet("impression", "splash");
    analytics()->registerEvent(before);
    auto session = analytics()->sessionManager()->currentSession();
    EXPECT_EQ(before->formattedPacket()["session_id"], session->sessionId());
    // Unlike the counter, the foreground time is present from the start, with 0 for a session that
    // was never foregrounded.
    EXPECT_EQ(before->formattedPacket()["foreground_start_time_ms"], 0);
    EXPECT_EQ(before->formattedPacket()["session_start_time_ms"], rider::rqRoundedMillisecondsSince1970(session->startDate()));

    clock().advance(2s);
    auto foreground = packet("lifecycle", "foreground");
    // Registering this packet foregrounds the session before the stamps are made, so the packet
    // already carries its own moment. The session itself stays the same.
    analytics()->registerEvent(foreground);
    EXPECT_EQ(foreground->formattedPacket()["foreground_start_time_ms"], rider::RQCurrentTimeMilliseconds());
    EXPECT_EQ(foreground->formattedPacket()["session_id"], session->sessionId());
}

TEST_F(RQAnalyticsTest, ASessionContinuedBeforeItWasForegroundedStillHasNoForegroundTime)
{
    auto first = packet("impression", "splash");
    analytics()->registerEvent(first);
    const auto sessionId = first->formattedPacket()["session_id"];

    // The next run, a minute later, continues the stored session.
    rider::RQAnalyticsRider::destroySharedInstance();
    // One minute is well within the 30 that a session lasts. The archive holds 0 for the absent
    // foreground date, and if that were read as a date, the packet would show the reference date
    // of 2001 where 0 is expected below.
    clock().advance(1min);
    auto next = packet("impression", "splash");
    analytics()->registerEvent(next);
    EXPECT_EQ(next->formattedPacket()["session_id"], sessionId);
    EXPECT_EQ(next->formattedPacket()["foreground_start_time_ms"], 0);
}

TEST_F(RQAnalyticsTest, WithTheSecondVersionOffPacketsAreStampedButNotSent)
{
    // Set before the first packet. The setting stops the sending, not the stamping, so the session
    // and the counter go on as usual.
    config().setDisableAnalyticsV2(true);
    auto event = packet("tap", "go_to");
    analytics()->registerEvent(event);
    analytics()->registerEvent(packet("tap", "menu"));
    analytics()->registerPageView("map", "menu");

    runPending();
    EXPECT_EQ(analytics()->eventQueue()->pendingEventCountForTesting(), 0u);
    EXPECT_TRUE(event->formattedPacket().contains("session_id"));
    // The first packet stored 0 and the second raised it to 1. The page view takes no number.
    EXPECT_EQ(platform::UserDefaults::standard().objectForKey(rider::kRQAnalyticsCounterKey), Json(1));
}

TEST_F(RQAnalyticsTest, APageViewPacketHasTheSessionAndReferrerButNoCounterOrUserAction)
{
    // A tap goes first, so there is a counter and a last user action that the page views could
    // wrongly pick up or change.
    analytics()->registerEvent(packet("tap", "go_to"));
    runPending();
    ASSERT_EQ(analytics()->eventQueue()->pendingEventCountForTesting(), 1u);
    // A view with neither name nor referrer is ignored, so the queue stays at one. Either of the
    // two is enough, as the view without a name shows below.
    analytics()->registerPageView(std::nullopt, std::nullopt);
    runPending();
    ASSERT_EQ(analytics()->eventQueue()->pendingEventCountForTesting(), 1u);

    const auto counter = platform::UserDefaults::standard().objectForKey(rider::kRQAnalyticsCounterKey);
    analytics()->registerPageView("map", "menu");
    analytics()->registerPageView(std::nullopt, "menu");
    runPending();
    EXPECT_EQ(analytics()->eventQueue()->pendingEventCountForTesting(), 3u);
    EXPECT_EQ(platform::UserDefaults::standard().objectForKey(rider::kRQAnalyticsCounterKey), counter);
    EXPECT_EQ(analytics()->lastUserAction(), "go_to");

    // The batch goes out with the page views as they were built.
    clock().advance(5s);
    // Five seconds on the clock make the batch due, but the post itself takes real time, so the
    // test runs until the collector has it.
    ASSERT_TRUE(runUntil([&] { return collector->requestCount("/event/user/") == 1; }));
    const auto events = Json::parse(collector->requests().back().body)["events"];
    ASSERT_EQ(events.size(), 3u);
    const auto session = analytics()->sessionManager()->currentSession();
    // Index 0 is the tap. The second view was registered without a name, and the null Json stands
    // for that.
    for (const auto& [index, name, referrer] : { std::tuple { 1, Json("map"), Json("menu") }, std::tuple { 2, Json(), Json("menu") } }) {
        const Json& view = events[static_cast<std::size_t>(index)];
        EXPECT_EQ(view["type"], "page_view");
        EXPECT_EQ(view.contains("name") ? view["name"] : Json(), name);
        EXPECT_EQ(view["referrer"], referrer);
        EXPECT_EQ(view["session_id"], session->sessionId());
        EXPECT_EQ(view["session_start_time_ms"], rider::rqRoundedMillisecondsSince1970(session->startDate()));
        EXPECT_TRUE(view.contains("foreground_start_time_ms"));
        EXPECT_FALSE(view.contains("counter"));
        EXPECT_FALSE(view.contains("last_user_action"));
    }
}

} // namespace
} // namespace tavo::test
