// The rider's ping controller against a real dispatch server that talks to a local HTTP server over
// loopback, on the manual clock: the location gate, the initial ping and its retry, the steady
// cycle, the processing of answers, the push token, log out and the cloud account identifier.

#include "rider/Networking/RQPingControllerRider.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/location/LocationSource.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/ImageLoader.h"
#include "platform/net/URLCache.h"
#include "rider/App/RQNetworkConnectionErrorDialogView.h"
#include "rider/App/RQWindow.h"
#include "rider/Models/Location/RQCoordinateSystems.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQAppConfig.h"
#include "rider/Models/RQCity.h"
#include "rider/Models/RQNearbyVehicleViews.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQSession.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Networking/RQAnalyticsSeam.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQCloudKitUtilitySeam.h"
#include "rider/Networking/RQCrashReporterLogSink.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQEmployeeUpgradeCheckSeam.h"
#include "rider/Networking/RQFakePingControllerProtocol.h"
#include "rider/Networking/RQLocalNotificationHelperSeam.h"
#include "rider/Networking/RQLogs.h"
#include "rider/Networking/RQPushNotificationsSeam.h"
#include "rider/Networking/RQRealTimeAnnotationSeam.h"
#include "rider/Networking/RQRootContainerSeam.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/UI/RQButton.h"
#include "support/LocalHttpServer.h"
#include "support/PingAnswerModels.h"
#include "support/PlatformTest.h"
#include "support/SourceDir.h"
#include "support/Taps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQPingControllerRider;
using rider::RQSignOutReason;
using Answer = LocalHttpServer::Answer;

constexpr const char* kToken = "7f3c9a2e5b1d4f80a6c2e9b7d3f1a508"; // The recorded answers' token.
// The two places differ in latitude, so comparing latitudes is enough to tell which fix a ping
// carried.
const platform::Coordinate2D kHere { 52.52, 13.405 };
const platform::Coordinate2D kThere { 52.50, 13.37 };

Json fixture(const std::string& name)
{
    return Json::parse(readFixture(TAVO_FIXTURES_DIR, "pings/" + name));
}

std::string text(const Json& json)
{
    return json.dump();
}

// Every message the dispatch server is asked to send, recorded as it is asked (before it goes out
// over HTTP, which it then does).
class RecordingFakePingController final : public platform::Object,
                                          public rider::RQFakePingControllerProtocol {
public:
    // Returning false declines to handle the message, so the dispatch server goes on to send it
    // over HTTP. Returning true here would leave the tests that wait for answers without any. None
    // of the three blocks is called.
    bool didHandleFakePingWithDelegate(const std::weak_ptr<rider::RQPingResponseDelegate>&, bool,
        const Json& parameters, const platform::HttpHeaders&,
        const std::optional<rider::RQDispatchLocation>& location, const std::optional<std::string>& token,
        rider::RQDispatchBlock, rider::RQDispatchBlock, rider::RQDispatchBlock) override
    {
        // A message without a messageType is recorded under an empty type instead of throwing, so
        // sentOf finds it only when asked for "".
        sent.push_back({ parameters.value("messageType", ""), parameters, location, token });
        return false;
    }
    struct Sent {
        std::string messageType;
        Json parameters;
        std::optional<rider::RQDispatchLocation> location;
        std::optional<std::string> token;
    };
    std::vector<Sent> sent;
};

// The real connection error dialog, laid over the test's window, with each call the controller
// makes of it written down. The rider taps the dialog's own buttons; the dialog tells this view,
// which passes the choice on to the controller as coming from the view the controller holds.
class RecordingErrorView final : public rider::RQNetworkConnectionErrorView,
                                 public rider::RQNetworkConnectionErrorViewDelegate {
public:
    // Holds a reference to the fixture's event list, so view calls land in the same sequence as
    // notifications, analytics and delegate calls.
    explicit RecordingErrorView(std::vector<std::string>& events)
        : m_events(events)
    {
    }
    void setDelegate(std::weak_ptr<rider::RQNetworkConnectionErrorViewDelegate> delegate) override
    {
        // Held weakly: the controller owns this view, and a strong pointer back to its delegate
        // could keep both alive.
        m_delegate = std::move(delegate);
    }
    void show() override
    {
        m_events.push_back("view show");
        dialog->show();
    }
    void dismissWithCompletion(std::function<void()> completion) override
    {
        m_events.push_back("view dismiss");
        dialog->dismissWithCompletion(std::move(completion));
    }
    void removeFromSuperview() override
    {
        m_events.push_back("view remove");
        dialog->removeFromSuperview();
    }
    void startAnimatingSpinner() override
    {
        m_events.push_back("view spinner start");
        dialog->startAnimatingSpinner();
    }
    void stopAnimatingSpinner() override
    {
        m_events.push_back("view spinner stop");
        dialog->stopAnimatingSpinner();
    }

    // RQNetworkConnectionErrorViewDelegate, told by the dialog of the rider's taps.
    void networkConnectionErrorViewDidSelectRetry(rider::RQNetworkConnectionErrorView&) override
    {
        // Passes *this, not the dialog the argument refers to, because the controller knows this
        // view as its own. If the delegate is gone, the tap is dropped.
        if (auto delegate = m_delegate.lock())
            delegate->networkConnectionErrorViewDidSelectRetry(*this);
    }
    void networkConnectionErrorViewDidSelectSignOut(rider::RQNetworkConnectionErrorView&) override
    {
        if (auto delegate = m_delegate.lock())
            delegate->networkConnectionErrorViewDidSelectSignOut(*this);
    }

    // Its delegate cannot be set in the constructor, since a weak pointer to this view needs an
    // existing shared owner. The fixture's create hook does it right after make_shared.
    const std::shared_ptr<rider::RQNetworkConnectionErrorDialogView> dialog
        = rider::RQNetworkConnectionErrorDialogView::create();

private:
    std::vector<std::string>& m_events;
    std::weak_ptr<rider::RQNetworkConnectionErrorViewDelegate> m_delegate;
};

class RecordingDelegate final : public rider::RQPingControllerDelegate {
public:
    explicit RecordingDelegate(std::vector<std::string>& events)
        : m_events(events)
    {
    }
    // Keeps the answer and writes a line such as "delegate changed=1 old=0", where the bool prints
    // as 1 or 0. The number of kept answers is what processed() returns, so waiting for an answer
    // means waiting for this call.
    void pingControllerProcessedPingResponse(RQPingControllerRider&,
        const std::shared_ptr<const Json>& response, bool statusChanged, std::int32_t oldStatus) override
    {
        responses.push_back(response);
        m_events.push_back(
            "delegate changed=" + std::to_string(statusChanged) + " old=" + std::to_string(oldStatus));
    }
    std::vector<std::shared_ptr<const Json>> responses;

private:
    std::vector<std::string>& m_events;
};

class RecordingCrashSink final : public rider::RQCrashReporterLogSink {
public:
    void logLine(const std::string&) override { }
    // Stores the last identifier given, nullopt included, so a cleared user would also show.
    void setUserIdentifier(const std::optional<std::string>& identifier) override
    {
        userIdentifier = identifier;
    }
    std::optional<std::string> userIdentifier;
};

// Puts a controller between a local HTTP server and recording seams. Two kinds of time are in
// play: the clock moves only when a test advances it, while HTTP answers arrive in real time and
// are waited for. A test therefore waits for an answer or for the re-armed ping timer before it
// advances the clock; otherwise the timer it means to fire may not exist yet.
class RQPingControllerRiderTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // Pings without a scripted answer get this one, which puts the rider in the looking state.
        http.setDefault(Answer::json(200, text(fixture("looking.json"))));
        rider::RQBaseURL::sharedInstance()->setBaseURL(http.baseUrl());
        installRiderPingModels();
        rider::RQInstallServiceRider();
        // Permission is granted before the user location is first made, so that it starts out
        // allowed to receive fixes.
        source().setAuthorizationStatus(platform::AuthorizationStatus::AuthorizedWhenInUse);
        rider::RQUserLocation::sharedInstance();

        // Without a token, performInitialPing logs the rider out instead of pinging, so the
        // ordinary tests need one from the start.
        rider::RQSharedRider()->setToken(kToken);
        // The window the connection error dialog is laid over.
        window = rider::RQWindow::create();
        window->makeKeyAndVisible();
        auto& root = rider::RQRootContainerSeam::shared();
        root.logoutWithReason = [this](RQSignOutReason reason) {
            logouts.push_back(reason);
            events.push_back("root logout " + std::to_string(static_cast<int>(reason)));
        };
        // The controller gets its error view from here. Each creation is added to views, so the
        // size of that list tells a reused view from a new one.
        rider::RQNetworkConnectionErrorViewSeam::shared().create = [this] {
            auto view = std::make_shared<RecordingErrorView>(events);
            view->dialog->setDelegate(view);
            views.push_back(view);
            return view;
        };
        auto& analytics = rider::RQAnalyticsSeam::shared();
        analytics.logNearestCabRequestWithReason
            = [this](const std::string& reason) { events.push_back("analytics nearest " + reason); };
        analytics.logSignOutWithReason = [this](RQSignOutReason reason) {
            events.push_back(
                "analytics signOut " + rider::RQSignOutReasonAnalyticsName(reason).value_or("?"));
        };
        analytics.trackPushPermissionAccepted = [this] { events.push_back("analytics push accepted"); };
        analytics.trackPushPermissionRejected = [this] { events.push_back("analytics push rejected"); };
        rider::RQLocalNotificationHelperSeam::shared().statusChanged = [this](std::int32_t status) {
            events.push_back("local notifications " + std::to_string(status));
        };
        // The push getters and setters work on the fixture's own fields, so a test can set up a
        // state before a step and read afterwards what the controller stored or forgot.
        auto& push = rider::RQPushNotificationsSeam::shared();
        push.registrationForRemoteNotificationsAttempted = [this] { return pushAttempted; };
        push.pushToken = [this] { return pushToken; };
        push.setPushToken = [this](std::optional<std::string> token) { pushToken = std::move(token); };
        push.lastKnownEnabledRemoteNotificationTypes = [this] { return lastKnownTypes; };
        push.setLastKnownEnabledRemoteNotificationTypes
            = [this](std::optional<platform::RemoteNotificationTypes> types) { lastKnownTypes = types; };

        // These notifications go into events under their own names, which lets count() and
        // waitForEvent() take the notification constant directly.
        for (const char* name : { rider::kRQWillPerformInitialPingNotification,
                 rider::kRQInitialPingErrorNotification, rider::kRQLocationServicesUpdateNotification }) {
            observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [this](const platform::Notification& n) { events.push_back(n.name()); }));
        }

        // The employee upgrade check waits for its screen; until then nothing fills its seam.
        expectUnsetSeam("RQEmployeeUpgradeCheckSeam.performCheck");
        // Has to be installed before create(), which asks it for the recorder. A second controller
        // gets a recorder of its own, and fake then points to that newer one.
        RQPingControllerRider::setFakePingControllerFactory([this] {
            fake = std::make_shared<RecordingFakePingController>();
            return fake;
        });
        controller = RQPingControllerRider::create();
        controller->dispatchServer()->setDelaySuspendForPingSource([] { return false; });
        delegate = std::make_shared<RecordingDelegate>(events);
        controller->setDelegate(delegate);
    }

    // Lets the dialog's fade in or out finish.
    void letTheDialogMove()
    {
        // Advancing the clock makes the animation due; running the pending work afterwards lets
        // its completion take effect, such as the view being taken down.
        clock().advance(rider::RQNetworkConnectionErrorDialogView::kAnimationDuration);
        runPending();
    }
    // The rider taps TRY AGAIN or LOG OUT on the dialog on screen, once it has faded in.
    testing::AssertionResult tapOnTheDialog(const std::shared_ptr<rider::RQButton>& button)
    {
        // The tap comes after the fade because it goes to the button as shown on screen. Note that
        // this moves the clock by the animation's length, which also counts towards running
        // timers.
        letTheDialogMove();
        return tap(*button);
    }

    static platform::LocationSource& source() { return platform::LocationSource::shared(); }

    // A fix `ageSeconds` old at `where`, as the device reports it.
    void giveFix(double ageSeconds = 0, platform::Coordinate2D where = kHere)
    {
        // The timestamp is taken from the manual clock, so giveFix(600) is ten minutes old however
        // long the test really runs. The fix is delivered by the runPending below.
        source().pushLocation(platform::Location(
            where, 0, 5, -1, -1, -1, platform::Clock::current().secondsSince1970() - ageSeconds));
        runPending();
    }

    // Returns copies in the order of sending, so back() is the latest message of that type and the
    // result survives a later clear of the recorder.
    std::vector<RecordingFakePingController::Sent> sentOf(const std::string& type) const
    {
        std::vector<RecordingFakePingController::Sent> found;
        for (const auto& sent : fake->sent)
            if (sent.messageType == type)
                found.push_back(sent);
        return found;
    }
    std::size_t pingsSent() const { return sentOf("PingClient").size(); }
    std::size_t processed() const { return delegate->responses.size(); }
    std::size_t count(const std::string& event) const { return std::ranges::count(events, event); }
    // Counts from the last time events was cleared, not from the call. To wait for a second
    // occurrence, pass 2 rather than 1.
    bool waitForEvent(const std::string& event, std::size_t times = 1)
    {
        return runUntil([&] { return count(event) >= times; });
    }
    bool waitForProcessed(std::size_t answers)
    {
        return runUntil([&] { return processed() >= answers; });
    }
    // Waits until the server has the answer of the last ping handed out and it came back: the
    // dispatch server re-arms its timer at each delivery.
    bool waitForPingTimer()
    {
        // A pending fire date means that the cycle is armed. Advancing the clock before that would
        // fire nothing, and stopping the ping before it could let a late answer arm the timer
        // again.
        return runUntil(
            [&] { return controller->dispatchServer()->pendingPingFireDateForTesting().has_value(); });
    }
    // The initial ping of a started application, answered.
    void startPinging()
    {
        // The fix comes before the check, since without one the gate would hold and the assertion
        // fail. Waiting for one processed answer counts the delegate's whole list, so a test that
        // starts pinging twice must clear that list in between.
        giveFix();
        ASSERT_TRUE(controller->performLocationServicesCheck());
        controller->locationServicesCheckPassed();
        runPending();
        ASSERT_TRUE(waitForProcessed(1));
        ASSERT_TRUE(waitForPingTimer());
    }
    // The next periodic ping, answered with `answer`; waits until it is back.
    void nextPing(const std::optional<Answer>& answer = std::nullopt)
    {
        // A scripted answer serves a single request, after which the default applies again.
        // Without an argument the ping gets the default.
        if (answer)
            http.script("POST", "/", *answer);
        const auto before = http.requestCount("/");
        // Uses the server's current interval, which an earlier answer may have changed, so this
        // also works with a configured interval.
        clock().advance(controller->dispatchServer()->pingUpdateInterval());
        ASSERT_EQ(http.requestCount("/") >= before, true);
        ASSERT_TRUE(waitForPingTimer());
    }

    // Declared before the controller and therefore destroyed after it, so the controller does not
    // outlive the server it talks to.
    LocalHttpServer http;
    std::shared_ptr<rider::RQWindow> window;
    std::shared_ptr<RQPingControllerRider> controller;
    std::shared_ptr<RecordingFakePingController> fake;
    std::shared_ptr<RecordingDelegate> delegate;
    std::vector<std::shared_ptr<RecordingErrorView>> views;
    std::vector<RQSignOutReason> logouts;
    // One timeline for seams, notifications, view calls and the delegate. Tests compare positions
    // in it to prove an order, so a new double should write here too.
    std::vector<std::string> events;
    std::vector<platform::ObserverToken> observers;
    bool pushAttempted { false };
    std::optional<std::string> pushToken;
    std::optional<platform::RemoteNotificationTypes> lastKnownTypes;
};

// The location gate.

TEST_F(RQPingControllerRiderTest, GateDecidesAtOnceFromThePermissionTheSwitchAndTheFix)
{
    // The three expected flags show that passing and waiting are different things. Denied,
    // restricted and switched-off location pass without a position, as there is nothing to wait
    // for. An undecided permission holds the gate even with a fix, and an allowed one without a
    // fix waits for the location.
    struct Case {
        const char* name;
        platform::AuthorizationStatus status;
        bool servicesEnabled;
        bool hasFix;
        bool passes;
        bool waitingForDecision;
        bool waitingForLocation;
    };
    using S = platform::AuthorizationStatus;
    // The device keeps its last fix, so the cases without one come first.
    const Case cases[] = {
        { "allowed, no fix", S::AuthorizedWhenInUse, true, false, false, false, true },
        { "restricted", S::Restricted, true, false, true, false, false },
        { "denied", S::Denied, true, false, true, false, false },
        { "services off", S::AuthorizedWhenInUse, false, false, true, false, false },
        { "not determined", S::NotDetermined, true, true, false, true, false },
        { "allowed with a fix", S::AuthorizedWhenInUse, true, true, true, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins from a working, permitted device, so that the fix can be taken. The
        // status and switch under test are applied only after that, just before the check.
        source().setLocationServicesEnabled(true);
        source().setAuthorizationStatus(S::AuthorizedWhenInUse);
        // Drops the fix known to the previous instance. The new instance made below picks up
        // whatever the device then has.
        rider::RQUserLocation::destroySharedInstance();
        if (c.hasFix)
            giveFix();
        rider::RQUserLocation::sharedInstance();
        runPending();
        source().setAuthorizationStatus(c.status);
        source().setLocationServicesEnabled(c.servicesEnabled);
        const auto updates = count(rider::kRQLocationServicesUpdateNotification);
        EXPECT_EQ(controller->performLocationServicesCheck(), c.passes);
        EXPECT_EQ(controller->waitingForUserToDecideLocationServices(), c.waitingForDecision);
        EXPECT_EQ(controller->waitingForLocation(), c.waitingForLocation);
        // One update notification per check, whether the gate passes or holds. Comparing with the
        // count taken just before keeps out those posted by the set-up steps.
        EXPECT_EQ(count(rider::kRQLocationServicesUpdateNotification), updates + 1);
    }
    runPending();
    EXPECT_EQ(pingsSent(), 0u); // The gate decides; it never pings itself.
}

TEST_F(RQPingControllerRiderTest, UsersDecisionReleasesTheGateOnce)
{
    giveFix();
    // A fix is already there, so the missing decision is the only thing holding the gate.
    source().setAuthorizationStatus(platform::AuthorizationStatus::NotDetermined);
    EXPECT_FALSE(controller->performLocationServicesCheck());
    runPending();
    EXPECT_EQ(pingsSent(), 0u);

    // The change of permission alone releases the ping; the check is not called again.
    source().setAuthorizationStatus(platform::AuthorizationStatus::AuthorizedWhenInUse);
    runPending();
    EXPECT_EQ(pingsSent(), 1u);
    EXPECT_FALSE(controller->waitingForUserToDecideLocationServices());
    // Moving from one granting status to another is no new decision. With the waiting flag already
    // cleared, the count stays at 1.
    source().setAuthorizationStatus(platform::AuthorizationStatus::AuthorizedAlways);
    runPending();
    EXPECT_EQ(pingsSent(), 1u);
}

TEST_F(RQPingControllerRiderTest, FirstFixWithinFifteenSecondsReleasesTheGateAndEndsTheWait)
{
    EXPECT_FALSE(controller->performLocationServicesCheck());
    clock().advance(10s);
    EXPECT_EQ(pingsSent(), 0u);
    // The fix arrives 10 seconds into the 15-second wait and triggers the ping by itself.
    giveFix();
    ASSERT_EQ(pingsSent(), 1u);
    EXPECT_FALSE(controller->waitingForLocation());
    ASSERT_TRUE(fake->sent[0].location.has_value());
    EXPECT_EQ(fake->sent[0].location->latitude, kHere.latitude);

    // The answer must be back before the cycle is stopped, or its delivery would arm the ping
    // timer again.
    ASSERT_TRUE(waitForPingTimer());
    controller->dispatchServer()->stopPing(); // Only the location time-out could ping now.
    // Takes the wait to 20 seconds, past the 15 at which the time-out would have fired. An
    // unchanged count shows that the fix cancelled it.
    clock().advance(10s);
    EXPECT_EQ(pingsSent(), 1u);
}

TEST_F(RQPingControllerRiderTest, LocationTimeOutPingsAndTheLaterFixPingsOnceMore)
{
    EXPECT_FALSE(controller->performLocationServicesCheck());
    // Exactly the length of the location wait. The ping then goes out with no position, but the
    // controller goes on waiting, which is why the later fix still triggers one more.
    clock().advance(15s);
    runPending();
    ASSERT_EQ(pingsSent(), 1u);
    EXPECT_FALSE(fake->sent[0].location.has_value()); // Without a position.
    EXPECT_TRUE(controller->waitingForLocation());
    ASSERT_TRUE(waitForProcessed(1));

    giveFix();
    EXPECT_EQ(pingsSent(), 2u);
    EXPECT_FALSE(controller->waitingForLocation());
    // By now the wait is over, so another fix, though at a new place, does not ping by itself.
    giveFix(0, kThere);
    EXPECT_EQ(pingsSent(), 2u);
}

TEST_F(RQPingControllerRiderTest, InitialPingWaitsForAFreshFixOnlyWhenTheLastIsOlderThanFiveMinutes)
{
    struct Case {
        double ageSeconds;
        bool waits;
    };
    // The limit is exclusive: a fix of exactly 300 seconds is used at once, while one of 300.5
    // makes the ping wait up to 2 seconds for a newer one.
    const Case cases[] = { { 0, false }, { 300, false }, { 300.5, true }, { 3600, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ageSeconds);
        // Cleared so that the expected count for each case is simply 0 or 1.
        fake->sent.clear();
        giveFix(c.ageSeconds);
        controller->performInitialPing();
        runPending();
        EXPECT_EQ(pingsSent(), c.waits ? 0u : 1u);
        if (c.waits) {
            clock().advance(2s); // No fix came: the ping goes with what there is.
            EXPECT_EQ(pingsSent(), 1u);
        }
        // Ends the cycle between cases. A periodic ping from the previous case would otherwise be
        // counted in the next.
        ASSERT_TRUE(waitForPingTimer());
        controller->dispatchServer()->stopPing();
    }
}

TEST_F(RQPingControllerRiderTest, InitialPingUsesTheFreshFixThatArrivesWhileItWaits)
{
    // Ten minutes old, beyond the five-minute limit, so the initial ping waits.
    giveFix(600);
    controller->performInitialPing();
    clock().advance(1s);
    EXPECT_EQ(pingsSent(), 0u);
    // Comes one second into the wait and ends it. The latitude checked below shows that the ping
    // uses this position and not the stale one.
    giveFix(0, kThere);
    ASSERT_EQ(pingsSent(), 1u);
    EXPECT_EQ(fake->sent[0].location->latitude, kThere.latitude);
    // Reaches 3 seconds after the start, past the 2-second limit of the wait. No second ping means
    // that its timer was dropped.
    clock().advance(2s);
    EXPECT_EQ(pingsSent(), 1u);
}

// The initial ping.

TEST_F(RQPingControllerRiderTest, InitialPingFeedsTheModelsAndTellsTheDelegate)
{
    // One round trip from the gate to the delegate. What follows checks each station: the message,
    // the HTTP request, the models, the notification and analytics, and the re-armed cycle.
    startPinging();
    const auto pings = sentOf("PingClient");
    ASSERT_EQ(pings.size(), 1u);
    EXPECT_EQ(pings[0].token, std::optional<std::string>(kToken));
    EXPECT_EQ(http.requestCount("/"), 1u);
    EXPECT_EQ(rider::RQSharedRider()->status(), rider::kRQRiderStatusLooking);
    EXPECT_TRUE(rider::RQCity::sharedInstance()->cityName().has_value());
    EXPECT_EQ(count(rider::kRQWillPerformInitialPingNotification), 1u);
    EXPECT_EQ(count("analytics nearest openApp"), 1u);
    // The old status 0 is the unknown state before the first answer, so arriving at looking counts
    // as a change.
    EXPECT_EQ(count("delegate changed=1 old=0"), 1u);
    EXPECT_TRUE(views.empty());
    EXPECT_TRUE(controller->dispatchServer()->isPingActive());
}

// Follows one failure through its whole life: error view, the rider's own retry, the timed retry
// that succeeds, and a log out from a second view. Running both kinds of failure through the same
// steps shows that they differ only in the sign-out reason.
TEST_F(RQPingControllerRiderTest, FailedInitialPingRetriesEveryThreeSecondsBehindOneErrorView)
{
    const std::string looking = text(fixture("looking.json"));
    struct Case {
        const char* name;
        // A failure or recovery is a change of surroundings, not a single scripted answer, because
        // several attempts must meet the same condition.
        std::function<void()> fail; // Every ping from now on fails this way,
        std::function<void()> heal; // until this.
        RQSignOutReason reason;
    };
    // An answer of type Error and a connection that yields no answer give different reasons,
    // InitialPingError and InitialPingFailed. The second points the base URL at a loopback port
    // where no server of the test listens.
    const Case cases[] = {
        { "answered Error",
            [&] { http.setDefault(Answer::json(200, R"({"messageType":"Error","description":"down"})")); },
            [&] { http.setDefault(Answer::json(200, looking)); }, RQSignOutReason::InitialPingError },
        { "transport failure", [] { rider::RQBaseURL::sharedInstance()->setBaseURL("http://127.0.0.1:1"); },
            [&] { rider::RQBaseURL::sharedInstance()->setBaseURL(http.baseUrl()); },
            RQSignOutReason::InitialPingFailed },
    };
    giveFix();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists start empty per case because the counts below are exact totals: one view
        // shown, two attempts and then three.
        events.clear();
        views.clear();
        c.fail();
        controller->performInitialPing();
        ASSERT_TRUE(waitForEvent(rider::kRQInitialPingErrorNotification));
        EXPECT_EQ(controller->signOutReason(), c.reason);
        ASSERT_EQ(views.size(), 1u);

        // The rider retries from the view: the spinner turns until the answer, and the view stays.
        ASSERT_TRUE(tapOnTheDialog(views[0]->dialog->retryButton()));
        EXPECT_EQ(count("view spinner start"), 1u);
        // The second error belongs to the retry the rider tapped. Waiting for the total of 2 makes
        // sure it has been answered before the timer is examined.
        ASSERT_TRUE(waitForEvent(rider::kRQInitialPingErrorNotification, 2));
        EXPECT_EQ(views.size(), 1u);
        EXPECT_EQ(count("view show"), 1u);
        EXPECT_EQ(count("view spinner stop") >= 1u, true);

        // One retry timer, however many failures: the next attempt comes 3 seconds after the last.
        c.heal();
        // At 2.9 seconds there have been two attempts, the first and the tapped one. The remaining
        // 100 ms complete the 3 seconds and bring the third, which succeeds because the
        // surroundings were healed beforehand.
        clock().advance(2900ms);
        EXPECT_EQ(count(rider::kRQWillPerformInitialPingNotification), 2u);
        clock().advance(100ms);
        EXPECT_EQ(count(rider::kRQWillPerformInitialPingNotification), 3u);
        ASSERT_TRUE(waitForEvent("view dismiss"));
        // Dismissing fades the dialog out, and the controller lets go of its view only when that
        // has finished.
        letTheDialogMove();
        EXPECT_EQ(controller->networkConnectionErrorView(), nullptr);
        EXPECT_FALSE(views[0]->dialog->superview());
        ASSERT_TRUE(waitForPingTimer());
        // With the periodic cycle stopped, a retry timer left behind would be the only source of
        // another attempt. Ten seconds would have room for three of them.
        controller->dispatchServer()->stopPing();
        clock().advance(10s);
        EXPECT_EQ(count(rider::kRQWillPerformInitialPingNotification), 3u);
        EXPECT_EQ(count("view show"), 1u);

        // Log out from a new view gives the reason of the failure.
        c.fail();
        controller->performInitialPing();
        // Events were not cleared since the first view, so the new one is the second "view show"
        // of this case.
        ASSERT_TRUE(waitForEvent("view show", 2));
        // Keeps only the log out caused by the tap below, as the comparison is with a list of
        // exactly one reason.
        logouts.clear();
        ASSERT_TRUE(tapOnTheDialog(views.back()->dialog->signOutButton()));
        EXPECT_EQ(logouts, std::vector<RQSignOutReason>({ c.reason }));
        letTheDialogMove();
        EXPECT_EQ(controller->networkConnectionErrorView(), nullptr);
        c.heal();
        controller->logoutWithReason(c.reason); // As the root container goes on to do.
        // Logging out forgot the token, and the next case could not ping without one.
        rider::RQSharedRider()->setToken(kToken);
    }
}

TEST_F(RQPingControllerRiderTest, NoTokenLogsOutWithoutPingingButARideNowGuestPingsWithAnEmptyToken)
{
    giveFix();
    // An absent token and an empty one are different here. The absent one leads to a log out with
    // reason NoToken, before the will-perform notification is posted.
    rider::RQSharedRider()->setToken(std::nullopt);
    controller->performInitialPing();
    runPending();
    EXPECT_EQ(logouts, std::vector<RQSignOutReason>({ RQSignOutReason::NoToken }));
    EXPECT_EQ(pingsSent(), 0u);
    EXPECT_EQ(count(rider::kRQWillPerformInitialPingNotification), 0u);

    // A ride-now guest may ping with an empty token. The log-out count stays at the 1 from the
    // first half, and the message says isRideNow.
    rider::RQSharedRider()->rideNow();
    rider::RQSharedRider()->setToken("");
    controller->performInitialPing();
    runPending();
    EXPECT_EQ(logouts.size(), 1u);
    const auto pings = sentOf("PingClient");
    ASSERT_EQ(pings.size(), 1u);
    EXPECT_EQ(pings[0].token, std::optional<std::string>(""));
    EXPECT_EQ(pings[0].parameters.value("isRideNow", false), true);
    ASSERT_TRUE(http.waitForRequestCount("/", 1));
    // The default "?" separates a body without a token from one with an empty token; only the
    // latter passes.
    EXPECT_EQ(Json::parse(http.requests()[0].body).value("token", "?"), "");
}

// The steady cycle.

TEST_F(RQPingControllerRiderTest, PingsOneIntervalAfterEachAnswer)
{
    // The interval is measured from the answer's arrival. Without configuration it is 4 seconds; a
    // pingUpdateIntervalMs of 10000 in the answer makes it 10.
    struct Case {
        const char* name;
        std::optional<double> pingUpdateIntervalMs; // From the answer's configuration.
        platform::Duration interval;
    };
    const Case cases[] = {
        { "default", std::nullopt, 4s },
        { "configured", 10000, 10s },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json answer = fixture("looking.json");
        if (c.pingUpdateIntervalMs)
            answer["appConfig"]["pingUpdateIntervalMs"] = *c.pingUpdateIntervalMs;
        http.setDefault(Answer::json(200, text(answer)));
        // The second case reuses the controller, so its old cycle is stopped first. The recorded
        // answers are cleared as well, or startPinging would take an old one for the new answer
        // and not wait.
        controller->dispatchServer()->stopPing();
        fake->sent.clear();
        delegate->responses.clear();
        startPinging();
        // The first answer carried the interval: it holds from the second on.
        nextPing();
        const auto sent = pingsSent();
        // Pins the interval to the millisecond: for the default, nothing at 3.999 seconds and one
        // ping at 4.
        clock().advance(c.interval - 1ms);
        EXPECT_EQ(pingsSent(), sent);
        clock().advance(1ms);
        EXPECT_EQ(pingsSent(), sent + 1);
        // Three answers since the clear: the initial ping, the one from nextPing and the one just
        // sent.
        ASSERT_TRUE(waitForProcessed(3));
        EXPECT_EQ(
            http.requests().back().body.find("\"messageType\":\"PingClient\"") != std::string::npos, true);
        ASSERT_TRUE(waitForPingTimer());
    }
}

TEST_F(RQPingControllerRiderTest, ReturningToTheForegroundReplacesThePendingPing)
{
    startPinging();
    auto& application = platform::Application::shared();
    // Traced with the default interval: the old ping is due at 4 s. Returning at 3 s pings at once
    // and moves the next to 7 s. The clock then reaches 4 s with no ping and 7 s with the third.
    clock().advance(3s);
    application.enterBackground();
    application.enterForeground();
    EXPECT_EQ(pingsSent(), 2u); // At once, not one second later.
    ASSERT_TRUE(waitForProcessed(2));
    ASSERT_TRUE(waitForPingTimer());
    clock().advance(1s); // When the replaced ping would have gone.
    EXPECT_EQ(pingsSent(), 2u);
    clock().advance(3s);
    EXPECT_EQ(pingsSent(), 3u);
}

TEST_F(RQPingControllerRiderTest, TokenChangeBecomesTheTokenOfTheNextPing)
{
    startPinging();
    rider::RQSharedRider()->setToken("n3w");
    // The saved token follows the rider's at once, but no ping is sent for it; the new value goes
    // out with the next periodic one.
    EXPECT_EQ(controller->riderService()->savedPingToken(), std::optional<std::string>("n3w"));
    clock().advance(4s);
    EXPECT_EQ(sentOf("PingClient").back().token, std::optional<std::string>("n3w"));
}

TEST_F(RQPingControllerRiderTest, NewPickupLocationClearsTheETAsAndPingsFromThere)
{
    startPinging();
    auto nearby = rider::RQNearbyVehicleViews::sharedInstance();
    const auto ids = nearby->nearbyVehicleViewIds();
    ASSERT_FALSE(ids.empty());
    // Proves that there is an ETA to clear. Without it, the check after the request could pass on
    // vehicles that never had one.
    ASSERT_TRUE(nearby->nearbyVehicleView(ids[0])->ETAString().has_value());
    std::vector<std::string> outcome;
    controller->requestNewPickupLocation(
        platform::Location(kThere), "1", "pinMoved",
        [&](const rider::RQDispatchResponse&) { outcome.push_back("success"); },
        [&](const rider::RQDispatchResponse&) { outcome.push_back("failure"); });
    // Checked before the answer is waited for: the stale ETAs go as soon as the request is made,
    // not when the new ones arrive.
    for (const auto& id : ids)
        EXPECT_FALSE(nearby->nearbyVehicleView(id)->ETAString().has_value());
    EXPECT_EQ(count("analytics nearest pinMoved"), 1u);
    ASSERT_EQ(pingsSent(), 2u);
    EXPECT_EQ(fake->sent.back().location->latitude, kThere.latitude);
    ASSERT_TRUE(runUntil([&] { return !outcome.empty(); }));
    EXPECT_EQ(outcome, std::vector<std::string>({ "success" }));
    EXPECT_EQ(processed(), 2u); // The models had the answer before the caller's block.
}

TEST_F(RQPingControllerRiderTest, ANewPickupInMainlandChinaIsReportedInTheWorldSystem)
{
    // Tiananmen Square in the world geodetic system; the map of mainland China shows it shifted.
    constexpr platform::Coordinate2D kBeijing { 39.9087, 116.3975 };
    constexpr double kUnshiftPrecisionDegrees = 5e-5; // The one-step inverse comes back within metres.
    startPinging();
    rider::RQAppConfig::sharedInstance()->setCoordinateSystem("GCJ02");
    // The caller passes what the map shows, so the test shifts the true position first and expects
    // the controller to undo that.
    const auto onMap = rider::RQShiftCoordinateIfNeeded(kBeijing);
    // Guards the test itself. A total shift above 1e-3 means at least 5e-4 on one axis, ten times
    // the tolerance below, so an unconverted position could not pass.
    ASSERT_GT(
        std::abs(onMap.latitude - kBeijing.latitude) + std::abs(onMap.longitude - kBeijing.longitude), 1e-3);

    const auto before = http.requestCount("/");
    controller->requestNewPickupLocation(platform::Location(onMap), "1", std::nullopt, nullptr, nullptr);
    ASSERT_EQ(pingsSent(), 2u);
    EXPECT_NEAR(fake->sent.back().location->latitude, kBeijing.latitude, kUnshiftPrecisionDegrees);
    EXPECT_NEAR(fake->sent.back().location->longitude, kBeijing.longitude, kUnshiftPrecisionDegrees);
    // And so over the wire.
    ASSERT_TRUE(http.waitForRequestCount("/", before + 1));
    const auto requests = http.requests();
    // Searches from the end for the newest ping, since other messages share the same path. Parsing
    // without exceptions lets a body that is not JSON be skipped instead of ending the test.
    const auto ping = std::ranges::find_if(requests.rbegin(), requests.rend(), [](const auto& request) {
        const Json body = Json::parse(request.body, nullptr, /*allow_exceptions=*/false);
        return body.is_object() && body.value("messageType", "") == "PingClient";
    });
    ASSERT_NE(ping, requests.rend());
    const Json sent = Json::parse(ping->body);
    EXPECT_NEAR(sent["latitude"].get<double>(), kBeijing.latitude, kUnshiftPrecisionDegrees);
    EXPECT_NEAR(sent["longitude"].get<double>(), kBeijing.longitude, kUnshiftPrecisionDegrees);
}

// Processing an answer.

TEST_F(RQPingControllerRiderTest, AnswerReachesTheScreensOnlyOnceEveryModelHasIt)
{
    std::vector<std::string> seen;
    // Adds an observer whose checks run at the moment of the announcement. Looking at the models
    // after the answer would find them filled in any order and prove nothing.
    auto observe = [&](const char* name) {
        observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            name, nullptr, [&, name](const platform::Notification&) {
                // Each announcement finds the last models of the answer already fed.
                EXPECT_FALSE(rider::RQNearbyVehicleViews::sharedInstance()->nearbyVehicleViewIds().empty())
                    << name;
                EXPECT_EQ(
                    rider::RQTripRider::sharedInstance()->accountUserUuid(), rider::RQSharedRider()->uuid());
                seen.push_back(name);
                events.push_back(std::string("model ") + name);
            }));
    };
    observe(rider::kRiderPropChangedNotification);
    observe(rider::kNearbyVehicleViewNotification);
    startPinging();
    // Two names are observed and each is announced once for the answer; a repeat would make the
    // total larger.
    EXPECT_EQ(seen.size(), 2u);
    // Every announcement goes out before the delegate hears of the answer.
    const auto delegateAt = std::ranges::find(events, "delegate changed=1 old=0");
    ASSERT_NE(delegateAt, events.end());
    // rfind with position 0 tests for a prefix. From the delegate's line to the end of the
    // timeline, no model announcement may appear.
    for (auto it = delegateAt; it != events.end(); ++it)
        EXPECT_EQ(it->rfind("model ", 0), std::string::npos) << *it;
}

TEST_F(RQPingControllerRiderTest, DelegateHearsEveryProcessedAnswerWithTheOldStatus)
{
    // A step lists what one answer must produce. The status runs 0, 1, 1, 2, 3, 3 over the five
    // answers: the second and last leave it as it was, yet the delegate is still told, with
    // changed=0.
    struct Step {
        const char* answer;
        const char* delegateLine;
        const char* stateLine; // In the request logs; none when the status stayed.
    };
    const Step steps[] = {
        { "looking.json", "delegate changed=1 old=0", "state change from Unknown to Looking" },
        { "looking.json", "delegate changed=0 old=1", nullptr },
        { "dispatching.json", "delegate changed=1 old=1", "state change from Looking to Dispatching" },
        { "waiting-accepted.json", "delegate changed=1 old=2",
            "state change from Dispatching to WaitingForPickup" },
        { "waiting-arrived.json", "delegate changed=0 old=3", nullptr },
    };
    giveFix();
    controller->performInitialPing();
    std::size_t answered = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.answer);
        if (answered > 0)
            nextPing(Answer::json(200, text(fixture(step.answer))));
        else
            http.script("POST", "/", Answer::json(200, text(fixture(step.answer))));
        ASSERT_TRUE(waitForProcessed(++answered));
        ASSERT_TRUE(waitForPingTimer());
        // Takes the last event of all, so this also requires that nothing is recorded after the
        // delegate has been told.
        EXPECT_EQ(events.back().rfind("delegate", 0) == 0 ? events.back() : "", step.delegateLine);
        EXPECT_EQ(*delegate->responses.back(), fixture(step.answer)); // The answer as received.
        if (step.stateLine) {
            EXPECT_NE(rider::RQLogs::logs().find(step.stateLine), std::string::npos);
        }
    }
    // The local notifications follow the three changes only.
    const std::vector<std::string> expected { "local notifications 1", "local notifications 2",
        "local notifications 3" };
    // Picks the local notification lines out of the shared timeline in their order. Five answers
    // with three changes give three lines.
    std::vector<std::string> local;
    std::ranges::copy_if(
        events, std::back_inserter(local), [](const std::string& e) { return e.starts_with("local"); });
    EXPECT_EQ(local, expected);
}

TEST_F(RQPingControllerRiderTest, AnswersThatDoNotCarryTheRiderChangeNothing)
{
    struct Case {
        const char* name;
        std::string answer;
    };
    // A complete dispatching answer apart from the flag. If it were applied despite the flag, the
    // status would visibly move away from looking.
    Json loginRequired = fixture("dispatching.json");
    loginRequired["existingUserLoginRequired"] = true;
    const Case cases[] = {
        { "bare Error", R"({"messageType":"Error","description":"Unknown command"})" },
        { "existing user login required", text(loginRequired) },
        { "not an object", "[1,2]" },
    };
    startPinging();
    const auto riderBefore = rider::RQSharedRider()->status();
    const auto city = rider::RQCity::sharedInstance()->cityName();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nextPing(Answer::json(200, c.answer));
        // Stays at the 1 from startPinging: the delegate does not hear of these answers, although
        // the ping cycle itself goes on.
        EXPECT_EQ(processed(), 1u);
        EXPECT_EQ(rider::RQSharedRider()->token(), std::optional<std::string>(kToken));
        EXPECT_EQ(rider::RQSharedRider()->status(), riderBefore);
        EXPECT_EQ(rider::RQCity::sharedInstance()->cityName(), city);
        EXPECT_FALSE(rider::RQNearbyVehicleViews::sharedInstance()->nearbyVehicleViewIds().empty());
    }
}

TEST_F(RQPingControllerRiderTest, ClientWithoutATokenKeepsTheStoredOne)
{
    startPinging();
    Json answer = fixture("dispatching.json");
    // The rest of the client is left in place, so the new status below shows that the answer was
    // applied and not rejected as a whole.
    answer["client"].erase("token");
    nextPing(Answer::json(200, text(answer)));
    EXPECT_EQ(rider::RQSharedRider()->status(), rider::kRQRiderStatusDispatching);
    EXPECT_EQ(rider::RQSharedRider()->token(), std::optional<std::string>(kToken));
}

TEST_F(RQPingControllerRiderTest, AnswersAreAppliedWhateverTheApplicationsState)
{
    // The two answers lead to different statuses, so each case has a change of its own to show and
    // cannot pass on what the previous one left.
    struct Case {
        const char* name;
        std::function<void()> enter;
        const char* answer;
        std::int32_t status;
    };
    // Inactive first: returning from the background pings by itself.
    const Case cases[] = {
        { "inactive (a sheet or a call)", [] { platform::Application::shared().resignActive(); },
            "dispatching.json", rider::kRQRiderStatusDispatching },
        { "in the background", [] { platform::Application::shared().enterBackground(); },
            "waiting-accepted.json", rider::kRQRiderStatusWaitingForPickup },
    };
    startPinging();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answered = processed();
        c.enter();
        http.script("POST", "/", Answer::json(200, text(fixture(c.answer))));
        std::optional<std::int32_t> statusInBlock;
        // Pings through the service directly, without depending on whether the periodic timer runs
        // in this state.
        controller->riderService()->pingWithLocation(platform::Location(kHere), kToken, {},
            [&](const rider::RQDispatchResponse&) { statusInBlock = rider::RQSharedRider()->status(); }, {});
        ASSERT_TRUE(runUntil([&] { return statusInBlock.has_value(); }));
        EXPECT_EQ(*statusInBlock, c.status); // The caller's block sees the models of its answer.
        EXPECT_EQ(processed(), answered + 1);
    }
}

TEST_F(RQPingControllerRiderTest, OnlyRedirectsToTheServiceAreOpened)
{
    struct Case {
        const char* url;
        bool allowed;
    };
    const std::string ownHost = "https://127.0.0.1/welcome"; // The dispatch server's own host.
    // Allowed are https on the service's domain or a subdomain, whatever the letter case, the
    // app's own scheme, and https on the dispatch host. The refused ones probe near misses: plain
    // http, the domain as a mere prefix or as a suffix without a dot, user information before the
    // host, other schemes, a neighbouring address, and text that is no URL.
    const Case cases[] = {
        { "https://www.tavo.com/upgrade", true },
        { "https://tavo.com", true },
        { "https://HELP.TAVO.COM/a?b=c", true },
        { "tavo://open/promo", true },
        { ownHost.c_str(), true },
        { "http://www.tavo.com/upgrade", false },
        { "https://tavo.com.evil.example/", false },
        { "https://eviltavo.com/", false },
        { "https://www.tavo.com@evil.example/", false },
        { "https://user:pw@www.tavo.com/", false },
        { "javascript:alert(1)", false },
        { "file:///etc/passwd", false },
        { "https://127.0.0.2/", false },
        { "", false },
        { "not a url", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(RQPingControllerRider::isAllowedRedirectURL(c.url), c.allowed);
    }
}

TEST_F(RQPingControllerRiderTest, RedirectAppliesTheRiderAndStopsBeforeTheRest)
{
    struct Case {
        const char* url;
        bool opened;
    };
    const Case cases[] = { { "https://www.tavo.com/upgrade", true }, { "https://evil.example/x", false } };
    giveFix();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Emptied first, so that a missing city name afterwards means this answer did not feed it.
        rider::RQCity::sharedInstance()->clear();
        Json answer = fixture("looking.json");
        answer["redirectUrl"] = c.url;
        http.script("POST", "/", Answer::json(200, text(answer)));
        std::vector<std::string> outcome;
        controller->requestNewPickupLocation(platform::Location(kHere), std::nullopt, std::nullopt,
            [&](const rider::RQDispatchResponse&) { outcome.push_back("success"); }, {});
        ASSERT_TRUE(runUntil([&] { return !outcome.empty(); }));
        const auto& opened = platform::Application::shared().openedURLsForTesting();
        // A refused address is logged rather than opened, but the answer is cut short in the same
        // way: a redirect ends the processing after the rider, whether or not it is followed.
        EXPECT_EQ(std::ranges::count(opened, std::string(c.url)), c.opened ? 1 : 0);
        if (!c.opened) {
            EXPECT_NE(
                rider::RQLogs::logs().find(std::string("ignored redirectUrl \"") + c.url), std::string::npos);
        }
        EXPECT_EQ(rider::RQSharedRider()->status(), rider::kRQRiderStatusLooking); // The rider is applied,
        EXPECT_FALSE(rider::RQCity::sharedInstance()->cityName().has_value()); // the city is not,
        EXPECT_EQ(processed(), 0u); // and nobody is told.
    }
}

// Uses three pings: a scripted first, a default second and one from returning to the foreground.
// Each observed effect has its own rhythm over them.
TEST_F(RQPingControllerRiderTest,
    AnswerSetsTheCrashReportsUserTheMapDelayAndRunsTheEmployeeCheckOncePerForeground)
{
    auto sink = std::make_shared<RecordingCrashSink>();
    rider::RQCrashReporterLogSink::setShared(sink);
    std::vector<std::int64_t> delays;
    rider::RQRealTimeAnnotationSeam::shared().setFixedRealTimeDelayInMs
        = [&](std::int64_t ms) { delays.push_back(ms); };
    int checks = 0;
    // Setting the flag is part of the check's job: it is what keeps the second answer from running
    // it again. Returning to the foreground makes a further check possible, hence 2 at the end.
    rider::RQEmployeeUpgradeCheckSeam::shared().performCheck = [&](RQPingControllerRider& c) {
        ++checks;
        c.setHasDeterminedTavoEmployeeUpgradeStatusThisSession(true);
    };
    Json answer = fixture("looking.json");
    answer["mapFittingMobileAppDelayWindowMs"] = 2500;
    http.script("POST", "/", Answer::json(200, text(answer)));
    startPinging();
    nextPing();
    EXPECT_EQ(sink->userIdentifier, fixture("looking.json")["client"]["uuid"].get<std::string>());
    // The first answer carries 2500 and the second has no such field, which is passed on as 0, so
    // an earlier delay does not linger.
    EXPECT_EQ(delays, std::vector<std::int64_t>({ 2500, 0 }));
    EXPECT_EQ(checks, 1);

    platform::Application::shared().enterBackground();
    platform::Application::shared().enterForeground();
    ASSERT_TRUE(waitForProcessed(3));
    EXPECT_EQ(checks, 2);
}

// Push token.

TEST_F(RQPingControllerRiderTest, PushTokenGoesOutWhenAGuestBecomesRegistered)
{
    // Both cases end up registered through the same default answer. Only the move from ride-now
    // guest sends the device token; coming from no registration at all does not.
    struct Case {
        const char* name;
        bool guestBefore;
        std::size_t registrations;
    };
    const Case cases[] = {
        { "ride-now guest to registered", true, 1 },
        { "nobody to registered", false, 0 },
    };
    pushAttempted = true;
    // Raw bytes, with the length given explicitly. They go out as two upper-case hex digits per
    // byte: 01, AB, 20 gives "01AB20", leading zero included.
    pushToken = std::string("\x01\xab\x20", 3);
    giveFix();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake->sent.clear();
        if (c.guestBefore)
            rider::RQSharedRider()->rideNow();
        else
            rider::RQSharedRider()->setRegistrationStatus(rider::kRQRegistrationStatusNone);
        std::vector<std::string> outcome;
        controller->requestNewPickupLocation(platform::Location(kHere), std::nullopt, std::nullopt,
            [&](const rider::RQDispatchResponse&) { outcome.push_back("success"); }, {});
        ASSERT_TRUE(runUntil([&] { return !outcome.empty(); }));
        EXPECT_EQ(rider::RQSharedRider()->registrationStatus(), rider::kRQRegistrationStatusRegistered);
        const auto registrations = sentOf("RegisterPushToken");
        ASSERT_EQ(registrations.size(), c.registrations);
        if (c.registrations) {
            EXPECT_EQ(registrations[0].parameters.value("deviceToken", ""), "01AB20");
            // The registration is a message of its own with its own answer, so its success is
            // waited for separately from the ping's.
            ASSERT_TRUE(runUntil([] {
                return rider::RQLogs::logs().find("Push registration succeeded: ") != std::string::npos;
            }));
            EXPECT_NE(rider::RQLogs::logs().find("register token: 01AB20"), std::string::npos);
        }
    }
}

TEST_F(RQPingControllerRiderTest, PushTokenIsSentOnlyWithARiderTokenAndAnAttemptedRegistration)
{
    struct Case {
        const char* name;
        bool attempted;
        std::optional<std::string> riderToken;
        std::optional<std::string> deviceToken;
        std::size_t sent;
        const char* logLine;
    };
    // Sending needs all three: an attempted registration, a rider token that is not empty, and a
    // device token. Only a missing device token leaves a log line of its own among the refusals.
    const Case cases[] = {
        { "all there", true, "t0k", std::string("\xff", 1), 1, "register token: FF" },
        { "never attempted", false, "t0k", std::string("\xff", 1), 0, nullptr },
        { "no rider token", true, "", std::string("\xff", 1), 0, nullptr },
        { "no device token", true, "t0k", std::nullopt, 0, "No encoded push token" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pushAttempted = c.attempted;
        pushToken = c.deviceToken;
        rider::RQSharedRider()->setToken(c.riderToken); // Itself a reason to send it.
        // Cleared after the token was set, because that may already have sent a registration. What
        // is counted next comes from the notification alone.
        fake->sent.clear();
        platform::NotificationCenter::defaultCenter().post(rider::kRQPushTokenChangedNotification);
        EXPECT_EQ(sentOf("RegisterPushToken").size(), c.sent);
        if (c.logLine) {
            EXPECT_NE(rider::RQLogs::logs().find(c.logLine), std::string::npos);
        }
    }
}

TEST_F(RQPingControllerRiderTest, ReRegistrationFollowsWhatTheUserAllows)
{
    struct Case {
        const char* name;
        platform::RemoteNotificationTypes enabled;
        std::optional<platform::RemoteNotificationTypes> lastKnown;
        std::vector<std::string> analytics;
        std::size_t registrations;
        std::size_t unregistrations;
        bool forgetsToken;
    };
    // Analytics follow the transition, not the state: accepted when the last known types were 0
    // and some are now enabled, rejected when they go from some to 0. With some types enabled the
    // app registers again in either case. With none it forgets the token, and it tells the service
    // only if types were known before.
    const Case cases[] = {
        { "re-enabled", 7, 0, { "analytics push accepted" }, 1, 0, false },
        { "still enabled", 4, 7, {}, 1, 0, false },
        { "disabled", 0, 7, { "analytics push rejected" }, 0, 1, true },
        { "still disabled", 0, std::nullopt, {}, 0, 0, true },
    };
    pushAttempted = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        fake->sent.clear();
        pushToken = std::string("\x0f", 1);
        lastKnownTypes = c.lastKnown;
        auto& application = platform::Application::shared();
        application.setEnabledRemoteNotificationTypes(c.enabled);
        // The application's list grows over the cases, so the number for this case is the
        // difference from here.
        const auto registrationsBefore = application.remoteNotificationRegistrationsForTesting().size();
        controller->reRegisterForPushNotifications();
        runPending();
        std::vector<std::string> analytics;
        std::ranges::copy_if(events, std::back_inserter(analytics),
            [](const std::string& e) { return e.starts_with("analytics"); });
        EXPECT_EQ(analytics, c.analytics);
        const auto& registrations = application.remoteNotificationRegistrationsForTesting();
        EXPECT_EQ(registrations.size() - registrationsBefore, c.registrations);
        if (c.registrations) {
            EXPECT_EQ(registrations.back(), 7u); // Badge, sound and alert.
        }
        EXPECT_EQ(sentOf("UnregisterPushToken").size(), c.unregistrations);
        EXPECT_EQ(!pushToken.has_value(), c.forgetsToken);
        // The last known types end up absent when they are forgotten along with the token, or when
        // there were none to begin with.
        EXPECT_EQ(!lastKnownTypes.has_value(), c.forgetsToken || !c.lastKnown);
    }
}

// Log out.

TEST_F(RQPingControllerRiderTest, LogoutForgetsTheRiderTheTripWithItsDriverAndVehicleAndStopsPinging)
{
    pushAttempted = true;
    pushToken = std::string("\x42", 1);
    http.setDefault(Answer::json(200, text(fixture("on-trip.json"))));
    // The on-trip answer fills driver, vehicle and session. The assertions that follow make sure
    // they are there, so finding them gone later means something.
    startPinging();
    auto trip = rider::RQTripRider::sharedInstance();
    ASSERT_NE(trip->driver(), nullptr);
    ASSERT_NE(trip->vehicle(), nullptr);
    ASSERT_TRUE(rider::RQSession::sharedInstance()->sessionHash().has_value());

    controller->logoutWithReason(RQSignOutReason::UserInitiated);
    EXPECT_EQ(count("analytics signOut userInitiated"), 1u);
    const auto unregistrations = sentOf("UnregisterPushToken");
    ASSERT_EQ(unregistrations.size(), 1u);
    EXPECT_EQ(unregistrations[0].token, std::optional<std::string>(kToken)); // Sent before the token went.
    // Fetched again because the shared trip may be another object after the log out; the old
    // pointer could still show the former trip.
    trip = rider::RQTripRider::sharedInstance();
    EXPECT_EQ(trip->driver(), nullptr);
    EXPECT_EQ(trip->vehicle(), nullptr);
    EXPECT_EQ(trip->tripId().value_or(""), "");
    EXPECT_FALSE(rider::RQSharedRider()->token().has_value());
    EXPECT_EQ(rider::RQSharedRider()->status(), rider::kRQRiderStatusUnknown);
    EXPECT_FALSE(rider::RQCity::sharedInstance()->cityName().has_value());
    EXPECT_FALSE(rider::RQSession::sharedInstance()->sessionHash().has_value());
    EXPECT_FALSE(controller->dispatchServer()->isPingActive());
    EXPECT_FALSE(controller->riderService()->savedPingToken().has_value());
    const auto sent = pingsSent();
    // Long enough for several default intervals of 4 seconds and for the 3-second retry, so
    // neither timer survived the log out.
    clock().advance(30s);
    EXPECT_EQ(pingsSent(), sent);
}

// The error view beyond the initial ping.

TEST_F(RQPingControllerRiderTest, CaptivePortalShowsTheErrorViewUntilItEnds)
{
    auto server = controller->dispatchServer();
    const platform::Error certificate { platform::kURLErrorDomain, -1202, "untrusted", {} };
    // Feeds the certificate error straight to the server, without a ping. The server turns it into
    // a captive state and the controller shows the view; passing no error later ends that state.
    server->processPingResponseNotifyingChangesInCaptiveStateWithError(certificate);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(count("view show"), 1u);

    ASSERT_TRUE(tapOnTheDialog(views[0]->dialog->retryButton()));
    runPending();
    EXPECT_EQ(count("view spinner start"), 1u);
    EXPECT_EQ(pingsSent(), 0u); // Behind the portal the spinner turns until the state changes.

    server->processPingResponseNotifyingChangesInCaptiveStateWithError(std::nullopt);
    EXPECT_EQ(count("view dismiss"), 1u);
    letTheDialogMove();
    EXPECT_EQ(controller->networkConnectionErrorView(), nullptr);

    // The first view was let go after its dismissal, so a new captive state makes a second one
    // instead of showing the old again.
    server->processPingResponseNotifyingChangesInCaptiveStateWithError(certificate);
    ASSERT_EQ(views.size(), 2u);
    ASSERT_TRUE(tapOnTheDialog(views[1]->dialog->signOutButton()));
    // No initial ping has failed here, so the log out counts as the rider's own wish, unlike the
    // one from the view of a failed initial ping.
    EXPECT_EQ(logouts, std::vector<RQSignOutReason>({ RQSignOutReason::UserInitiated }));
    letTheDialogMove();
    EXPECT_EQ(controller->networkConnectionErrorView(), nullptr);
    EXPECT_FALSE(views[1]->dialog->superview());
}

TEST_F(RQPingControllerRiderTest, BackgroundRemovesTheErrorViewAndStopsRetrying)
{
    giveFix();
    // Only the first ping fails. A retry would get the healthy default answer, so what is counted
    // is the attempts, not the errors.
    http.script("POST", "/", Answer::json(200, R"({"messageType":"Error"})"));
    controller->performInitialPing();
    ASSERT_TRUE(waitForEvent(rider::kRQInitialPingErrorNotification));
    platform::Application::shared().enterBackground();
    EXPECT_EQ(count("view remove"), 1u);
    EXPECT_EQ(controller->networkConnectionErrorView(), nullptr);
    const auto attempts = count(rider::kRQWillPerformInitialPingNotification);
    // The moment at which the retry would be due, 3 seconds after the failure.
    clock().advance(3s);
    EXPECT_EQ(count(rider::kRQWillPerformInitialPingNotification), attempts);
}

// The rest of the rider's state.

TEST_F(RQPingControllerRiderTest, CloudAccountIdentifierGoesWithEveryMessage)
{
    auto server = controller->dispatchServer();
    // Looks for the key itself: until an identifier is known it is left out, not sent as an empty
    // value.
    EXPECT_EQ(platform::jsonFind(server->userIds(), "cloudKitId"), nullptr);
    rider::RQCloudKitUtilitySeam::shared().setCloudKitID("_abc123");
    EXPECT_EQ(server->userIds().value("cloudKitId", ""), "_abc123");
    startPinging();
    ASSERT_GE(http.requests().size(), 1u);
    EXPECT_EQ(Json::parse(http.requests()[0].body)["userIds"]["cloudKitId"], "_abc123");

    // An empty identifier takes the key out again, the same as not knowing one.
    rider::RQCloudKitUtilitySeam::shared().setCloudKitID("");
    EXPECT_EQ(platform::jsonFind(server->userIds(), "cloudKitId"), nullptr);
}

TEST_F(RQPingControllerRiderTest, KnownCloudAccountIdentifierIsSetAtCreation)
{
    // The old controller goes before the identifier is set, so the new one cannot learn it from a
    // change and has to read it while being created.
    controller.reset();
    rider::RQCloudKitUtilitySeam::shared().setCloudKitID("_known");
    controller = RQPingControllerRider::create();
    EXPECT_EQ(controller->dispatchServer()->userIds().value("cloudKitId", ""), "_known");
    // The second create() called the factory again, so this compares with the new recorder.
    EXPECT_EQ(controller->dispatchServer()->fakePingController().lock(), fake);
}

TEST_F(RQPingControllerRiderTest, SignUpRemembersTheUserNameAndCachesTheUploadedPicture)
{
    startPinging();
    // Neither square nor of the final size: 600 by 400 goes in and the cached picture is 300 by
    // 300, so the resizing is tested as well.
    auto picture
        = platform::Image::withColor(platform::Color { 0.2, 0.4, 0.6, 1 }, platform::Size { 600, 400 });
    controller->signUpWithAccountInfo({ "lena@tavo.example", picture, rider::ImageOrientation::Up });
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey("username"),
        std::optional<std::string>("lena@tavo.example"));
    const auto uploads = sentOf("ApiCommand");
    ASSERT_EQ(uploads.size(), 1u);
    const auto pictureURL = rider::RQSharedRider()->pictureURL().value();
    // The picture is cached only after the upload has been answered, so it has to be waited for.
    ASSERT_TRUE(
        runUntil([&] { return platform::ImageLoader::shared()->cachedImage(pictureURL) != nullptr; }));
    const auto cached = platform::ImageLoader::shared()->cachedImage(pictureURL);
    EXPECT_EQ(cached->size().width, 300);
    EXPECT_EQ(cached->size().height, 300);
    platform::HttpRequest request;
    request.url = pictureURL;
    // The picture is kept in two places under the same URL: decoded in the image loader and as an
    // HTTP response in the URL cache. The bytes of the second must be the PNG of the first.
    const auto response = platform::URLCache::shared()->cachedResponseForRequest(request);
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->mimeType, "image/png");
    EXPECT_EQ(response->data, cached->pngData());
}

TEST_F(RQPingControllerRiderTest, APictureTheServiceRefusedIsNotKeptAsTheRiders)
{
    startPinging();
    // Taken before the sign-up, since this is the address under which a refused picture would
    // wrongly turn up.
    const auto pictureURL = rider::RQSharedRider()->pictureURL().value();
    http.setDefault(Answer::json(200, R"({"messageType":"Error","description":"Not now"})"));
    controller->signUpWithAccountInfo(
        { "lena@tavo.example", platform::Image::withColor(platform::Color { 0.2, 0.4, 0.6, 1 }, platform::Size { 600, 400 }),
            rider::ImageOrientation::Up });
    const auto refusalLogged = [&] {
        const auto logged = loggedLines();
        return std::find(logged.begin(), logged.end(), "sign-up: the service did not take the picture") != logged.end();
    };
    // The answer handled: the refusal said, or the picture kept all the same.
    ASSERT_TRUE(runUntil(
        [&] { return refusalLogged() || platform::ImageLoader::shared()->cachedImage(pictureURL) != nullptr; }));
    // Lets work queued behind the logged refusal finish, so that a picture stored just afterwards
    // would still be caught by the checks below.
    runPending();
    EXPECT_TRUE(refusalLogged());
    EXPECT_EQ(platform::ImageLoader::shared()->cachedImage(pictureURL), nullptr);
    platform::HttpRequest request;
    request.url = pictureURL;
    EXPECT_EQ(platform::URLCache::shared()->cachedResponseForRequest(request), nullptr);
}

} // namespace
} // namespace tavo::test
