// The application's delegates: the launch in its order, one "foreground" event per activation,
// the return after a long absence, the push registration and the notifications, with the outside
// components and the rider analytics recorded.

#include "rider/Account/RQFacebookZero.h"
#include "rider/Developer/RQSpovanAuth.h"
#include "rider/App/RQAppDelegateRider.h"

#include "rider/Analytics/RQAnalyticsEventComponents.h"
#include "rider/App/RQApplicationRider.h"
#include "rider/App/RQForceUpgradeViewController.h"
#include "rider/App/RQNotificationServices.h"
#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQPushNotifications.h"
#include "rider/App/RQRemoteNotificationHandler.h"
#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/App/RQSplashViewController.h"
#include "rider/App/RQURLCache.h"
#include "rider/App/RQWindow.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQDeviceUtilitiesRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQFakePingControllerProtocol.h"
#include "rider/Networking/RQLogs.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/UI/RQKeyboardVisibilityProviderSeam.h"
#include "support/LocalHttpServer.h"
#include "support/PlatformTest.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/URLCache.h"
#include "platform/ui/Keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using namespace std::chrono_literals;
using platform::Application;
using rider::RQAppDelegateRider;

// Sets a delegate up against a local server and gathers two sources in one list: the journal of
// the launch components and the analytics callbacks. Since both append to the same vector, a test
// can check the order between them. Some tests call TearDown and SetUp themselves between cases,
// so the pair has to stay repeatable within one test.
class AppDelegateRiderTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        server = std::make_unique<LocalHttpServer>();
        // Any request without an answer of its own gets an empty JSON object, so background
        // traffic does not need scripting in each test.
        server->setDefault(LocalHttpServer::Answer::json(200, "{}"));
        rider::RQInstallRiderApplicationHooks();
        rider::RQAppConfig::setSharedInstanceProvider([] { return rider::RQSharedAppConfigRider(); });
        // The address is known only once the server exists, and it has to be in place before the
        // delegate is created and launched, so that requests built on it go to the local server.
        rider::RQBaseURL::sharedInstance()->setBaseURL(server->baseUrl());
        rider::RQInstallServiceRider();
        rider::RQLaunchComponentsJournal::shared().setObserver(
            [this](const std::string& entry) { events.push_back(entry); });
        delegate = RQAppDelegateRider::create(recordingAnalytics());
    }
    void TearDown() override
    {
        // Released by hand so that the delegate goes before the server and before the base class
        // tears down. Left to the members' own destruction, it would outlive both steps.
        delegate.reset();
        server.reset();
        PlatformTest::TearDown();
    }

    rider::RQAppDelegateAnalytics recordingAnalytics()
    {
        rider::RQAppDelegateAnalytics analytics;
        // A referrer is joined to the name with a space: the event "foreground" with the referrer
        // "push" is recorded as "foreground push", and without one as "foreground" alone. An event
        // without a name shows up as "?".
        analytics.registerEvent = [this](const std::shared_ptr<rider::RQAnalyticsEventComponents>& components) {
            const auto& referrer = components->referrer();
            events.push_back(components->name().value_or("?") + (referrer ? " " + *referrer : ""));
        };
        analytics.trackSessionStart = [this] { events.push_back("trackSessionStart"); };
        // The length is cut to whole seconds, which keeps the recorded text free of decimals.
        analytics.logSessionLength = [this](double seconds) { events.push_back("logSessionLength " + std::to_string(int(seconds))); };
        analytics.trackPushPermissionAccepted = [this] { events.push_back("trackPushPermissionAccepted"); };
        analytics.trackPushPermissionRejected = [this] { events.push_back("trackPushPermissionRejected"); };
        analytics.trackPushRegistrationSuccess = [this] { events.push_back("trackPushRegistrationSuccess"); };
        analytics.trackPushRegistrationFailure
            = [this](const std::optional<std::string>& error) { events.push_back("trackPushRegistrationFailure " + error.value_or("")); };
        return analytics;
    }

    // Launches with a rider signed in. The token has to be set first, because a launch without one
    // ends at the welcome screen instead of the splash. Pending work is run before returning, so
    // callers see the state after the launch has settled.
    void launchSignedIn(const platform::Json* options = nullptr)
    {
        rider::RQSharedRider()->setToken("rider-token");
        delegate->applicationDidFinishLaunchingWithOptions(options);
        runPending();
    }

    std::unique_ptr<LocalHttpServer> server;
    std::vector<std::string> events;
    std::shared_ptr<RQAppDelegateRider> delegate;
};

TEST_F(AppDelegateRiderTest, LaunchRunsItsStepsInOrder)
{
    launchSignedIn();
    // The full list is compared, so an extra event fails as surely as a missing or swapped one.
    // The foreground event comes before any component starts and the session start comes after
    // them all. The attribution tracker's log level is expected twice, 7 before the environment is
    // set and 5 after it.
    std::vector<std::string> expected {
        "foreground icon",
        std::string("crash reporter: start ") + rider::kRQCrashReporterAPIKey,
        std::string("tiled map: api key ") + rider::kRQTiledMapAPIKey,
        std::string("install tracker: advertiser ") + rider::kRQInstallTrackerAdvertiserID + " conversion key "
            + rider::kRQInstallTrackerConversionKey,
        std::string("install tracker: advertising identifier ") + rider::kRQNoAdvertisingIdentifier + " no tracking",
        "install tracker: user id " + rider::RQDeviceUtilitiesRider::tavoId().value_or(""),
        std::string("attribution tracker: start ") + rider::kRQAttributionTrackerAppToken,
        "attribution tracker: log level 7",
        "attribution tracker: environment production",
        "attribution tracker: log level 5",
        "trackSessionStart",
    };
    EXPECT_EQ(events, expected);
    // The social login and the music service leave no entry in the list above, so their
    // configuration is read from the shared instances.
    const auto facebook = rider::RQFacebookZero::sharedInstance();
    EXPECT_EQ(facebook->appID(), std::optional<std::string>(rider::kRQSocialLoginAppID));
    EXPECT_EQ(facebook->readPermissions(), (std::vector<std::string> { "public_profile", "email", "user_friends" }));
    const auto music = rider::RQSpovanAuth::sharedInstance();
    EXPECT_EQ(music->clientID(), rider::kRQSpovanClientID);
    EXPECT_EQ(music->redirectURL(), "tavo://spovan/auth");
    EXPECT_EQ(music->scopes(),
        (std::vector<std::string> { "user-read-private", "user-library-read", "playlist-read-private", "streaming" }));
    EXPECT_NE(rider::RQLogs::logs().find("initializing TavoClient version"), std::string::npos);
    // The cast gives null for any other kind of cache, so this proves that the launch has put the
    // application's own cache in place as the shared one.
    EXPECT_TRUE(std::dynamic_pointer_cast<rider::RQURLCache>(platform::URLCache::shared()));
    // An assertion that stops the test, because the lines below dereference the window.
    ASSERT_TRUE(delegate->mainWindow());
    EXPECT_EQ(delegate->mainWindow()->rootViewController(), delegate->rootContainerViewController());
    EXPECT_EQ(delegate->rootContainerViewController()->mainAppWindow(), delegate->mainWindow());
    EXPECT_TRUE(std::dynamic_pointer_cast<rider::RQSplashViewController>(delegate->rootViewController()));
    EXPECT_TRUE(delegate->reachability());
    EXPECT_TRUE(delegate->sessionStartDate());
}

TEST_F(AppDelegateRiderTest, LaunchWithoutTokenShowsTheWelcomeScreen)
{
    // Called directly, since launchSignedIn would set a token.
    delegate->applicationDidFinishLaunchingWithOptions(nullptr);
    runPending();
    // The first check alone would also pass with no controller at all, so the second one requires
    // that some screen is there.
    EXPECT_FALSE(std::dynamic_pointer_cast<rider::RQSplashViewController>(delegate->rootViewController()));
    EXPECT_TRUE(delegate->rootViewController());
}

TEST_F(AppDelegateRiderTest, LaunchFromARemoteNotificationRecordsPushAndProcessesThePayload)
{
    std::vector<std::string> handled;
    rider::RQRemoteNotificationHandler::hooks().trackAppOpenFromPushWithType
        = [&](const std::optional<std::string>& type) { handled.push_back("opened " + type.value_or("-")); };
    // The payload lies one level down, under the remote notification key of the launch options.
    // Its "t" is the type that reaches the hook, so "promo" is recorded as "opened promo".
    platform::Json options = { { rider::kRQLaunchOptionsRemoteNotificationKey, { { "t", "promo" } } } };
    launchSignedIn(&options);
    // Only the ends of the list are checked: the launch is credited to the push instead of the
    // icon, and the session start still comes last.
    EXPECT_EQ(events.front(), "foreground push");
    EXPECT_EQ(events.back(), "trackSessionStart");
    EXPECT_EQ(handled, std::vector<std::string> { "opened promo" });
}

// Each activation records exactly one "foreground", by whichever call comes first.
TEST_F(AppDelegateRiderTest, OneForegroundEventPerActivation)
{
    // The call in "first" arrives between leaving and becoming active. In the first case it does
    // nothing, so the activation itself has to record the event, with "icon" as the source.
    struct Case {
        const char* name;
        std::function<void(RQAppDelegateRider&)> first;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases {
        { "become active", [](RQAppDelegateRider&) { }, { "background", "foreground icon" } },
        { "url", [](RQAppDelegateRider& d) { d.applicationOpenURL("tavo://?action=launch", "org.example.mail"); },
            { "background", "foreground org.example.mail" } },
        { "url without source", [](RQAppDelegateRider& d) { d.applicationOpenURL("tavo://?action=launch", std::nullopt); },
            { "background", "foreground icon" } },
        { "remote notification", [](RQAppDelegateRider& d) { d.applicationDidReceiveRemoteNotification({ { "t", "x" } }); },
            { "background", "foreground push" } },
        { "local notification", [](RQAppDelegateRider& d) { d.applicationDidReceiveLocalNotification({}); },
            { "background", "foreground push" } },
    };
    // One launch serves all the cases, so each case also shows that the previous activation does
    // not suppress the next event.
    launchSignedIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        Application::shared().enterBackground();
        c.first(*delegate);
        // The activation follows in every case. Where "first" has already recorded the event, a
        // second "foreground" here would make the list too long and fail the comparison.
        Application::shared().becomeActive();
        runPending();
        std::vector<std::string> lifecycle;
        // Leaving and returning record other events too, such as the session length, so only the
        // two kinds under test are kept.
        for (const auto& event : events) {
            if (event.starts_with("foreground") || event.starts_with("background"))
                lifecycle.push_back(event);
        }
        EXPECT_EQ(lifecycle, c.expected);
        // Whichever call recorded the event, the flag has to be set once the activation is over.
        EXPECT_TRUE(delegate->isForegroundTriggerRegistered());
    }
}

TEST_F(AppDelegateRiderTest, LocalNotificationWhileActiveIsIgnored)
{
    launchSignedIn();
    events.clear();
    // The application has not been sent to the background here, so neither call marks a return.
    // The same two calls, made after enterBackground, record "foreground push" in the test above.
    delegate->applicationDidReceiveLocalNotification({});
    delegate->applicationDidReceiveRemoteNotification({ { "t", "x" } });
    EXPECT_TRUE(events.empty());
}

// A rider who was looking and stayed away longer than the location age starts over at the splash.
TEST_F(AppDelegateRiderTest, ReturnAfterALongAbsence)
{
    struct Case {
        std::int32_t statusAtLeaving;
        platform::Duration away;
        bool backToSplash;
    };
    // The limit is exclusive: with status 1, an absence of 301 seconds goes back to the splash and
    // one of exactly 300 does not. The other statuses stay where they were, even after an hour.
    const Case cases[] = {
        { 1, 301s, true },
        { 1, 300s, false },
        { 2, 301s, false },
        { 0, 3600s, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << c.statusAtLeaving << " away " << c.away.count());
        // Each case needs a fresh delegate. The framework has already run SetUp once and will run
        // TearDown at the end, so tearing down first keeps the calls paired.
        TearDown();
        SetUp();
        launchSignedIn();
        delegate->rootContainerViewController()->showPanelNavigationViewController();
        // The change to the panel takes time on the test clock, so the clock is moved and the
        // pending work run before the root controller is read.
        clock().advance(1s);
        runPending();
        // Confirms the starting point: a case that never left the splash would make the result
        // below meaningless.
        ASSERT_TRUE(std::dynamic_pointer_cast<rider::RQPanelNavigationViewController>(delegate->rootViewController()));
        rider::RQSharedRider()->setStatus(c.statusAtLeaving);
        Application::shared().enterBackground();
        // The time of leaving is noted only with status 1. For the other statuses there is nothing
        // to measure the absence from, which is why its length makes no difference to them.
        EXPECT_EQ(delegate->backgroundTime().has_value(), c.statusAtLeaving == 1);
        clock().advance(c.away);
        Application::shared().becomeActive();
        clock().advance(1s);
        runPending();
        EXPECT_EQ(bool(std::dynamic_pointer_cast<rider::RQSplashViewController>(delegate->rootViewController())), c.backToSplash);
        // Going back to the splash also resets the status to 0, while a short absence leaves it as
        // it was.
        EXPECT_EQ(rider::RQSharedRider()->status(), c.backToSplash ? 0 : c.statusAtLeaving);
        // The noted time is cleared on either outcome, so one absence cannot be counted again at
        // the next return.
        EXPECT_FALSE(delegate->backgroundTime());
    }
}

TEST_F(AppDelegateRiderTest, ForcedUpgradeStaysOverTheSplashAfterALongAbsence)
{
    launchSignedIn();
    auto container = delegate->rootContainerViewController();
    container->showPanelNavigationViewController();
    clock().advance(1s);
    runPending();
    rider::RQSharedRider()->setStatus(1);
    // The response is handed straight to the container, as though a ping had just been answered,
    // so no server exchange is needed to raise the upgrade screen.
    container->pingControllerProcessedPingResponse(*container->pingController(),
        std::make_shared<const platform::Json>(platform::Json { { "forceUpgrade", true } }), false, 1);
    clock().advance(1s);
    runPending();
    const auto screen = container->forceUpgradeViewController();
    // Checked before leaving, because with a null screen the comparison further down could pass
    // with nothing presented at all.
    ASSERT_TRUE(screen && screen->presentingViewController());

    Application::shared().enterBackground();
    // One second over the 300 second limit and with status 1 set above, so the return replaces the
    // panel with the splash.
    clock().advance(301s);
    Application::shared().becomeActive();
    clock().advance(1s);
    runPending();

    ASSERT_TRUE(std::dynamic_pointer_cast<rider::RQSplashViewController>(delegate->rootViewController()));
    // The very same screen object has to be presented by the new root controller, and its view has
    // to sit in the main window. A screen left attached to the replaced panel would fail here.
    EXPECT_EQ(delegate->rootViewController()->presentedViewController(), screen);
    EXPECT_EQ(screen->view()->window(), delegate->mainWindow());
}

TEST_F(AppDelegateRiderTest, ReturnToTheSplashNeverAppliesTheAbsenceRule)
{
    launchSignedIn();
    // The controller itself is kept for comparison, because a splash that had been replaced by a
    // new splash would still pass a check of its type.
    auto splash = delegate->rootViewController();
    // Status 1 and an hour away would meet the rule if the panel were showing. Here the root is
    // still the splash, so nothing is replaced and the status is not reset.
    rider::RQSharedRider()->setStatus(1);
    Application::shared().enterBackground();
    clock().advance(3600s);
    Application::shared().becomeActive();
    runPending();
    EXPECT_EQ(delegate->rootViewController(), splash);
    EXPECT_EQ(rider::RQSharedRider()->status(), 1);
}

TEST_F(AppDelegateRiderTest, SessionLengthIsRecordedOnLeaving)
{
    launchSignedIn();
    // The session starts at the launch and only the test clock moves, so the length comes out as
    // exactly 42 without any waiting.
    clock().advance(42s);
    events.clear();
    Application::shared().enterBackground();
    EXPECT_EQ(events, (std::vector<std::string> { "background", "logSessionLength 42" }));
    // The start date goes with the recording, so the session that has ended is not measured a
    // second time.
    EXPECT_FALSE(delegate->sessionStartDate());
    EXPECT_NE(rider::RQLogs::logs().find("enter background"), std::string::npos);
}

TEST_F(AppDelegateRiderTest, ForegroundNotificationIsPostedAfterTheReturn)
{
    launchSignedIn();
    int posted = 0;
    auto observation = platform::NotificationCenter::defaultCenter().addObserver(
        rider::kRQAppWillEnterForegroundNotification, delegate, [&](const platform::Notification&) { ++posted; });
    Application::shared().enterBackground();
    Application::shared().becomeActive();
    // The notification is not posted during the activation call but queued on the main queue. It
    // arrives once pending work runs, so observers see an application that has already become
    // active.
    EXPECT_EQ(posted, 0);
    runPending();
    EXPECT_EQ(posted, 1);
    EXPECT_NE(rider::RQLogs::logs().find("enter foreground"), std::string::npos);
}

TEST_F(AppDelegateRiderTest, DeviceTokenAndPendingPermission)
{
    struct Case {
        bool pending;
        std::vector<std::string> expected;
    };
    // A token that arrives while the permission question is pending also answers the question, so
    // the acceptance is recorded first and the registration after it. With no question pending,
    // only the registration is recorded.
    const Case cases[] = {
        { true, { "trackPushPermissionAccepted", "trackPushRegistrationSuccess" } },
        { false, { "trackPushRegistrationSuccess" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pending);
        events.clear();
        auto push = rider::RQPushNotifications::sharedInstance();
        push->setPushRegistrationPending(c.pending);
        Application::shared().setEnabledRemoteNotificationTypes(platform::kRemoteNotificationTypeAlert);
        // The two cases use different tokens, so the second one cannot pass on the value left by
        // the first.
        delegate->applicationDidRegisterForRemoteNotificationsWithDeviceToken(c.pending ? "token-a" : "token-b");
        EXPECT_EQ(events, c.expected);
        EXPECT_FALSE(push->pushRegistrationPending());
        EXPECT_EQ(push->pushToken(), c.pending ? "token-a" : "token-b");
        EXPECT_EQ(push->lastKnownEnabledRemoteNotificationTypes(), rider::RQApplicationRider::remoteNotificationTypes());
    }
}

TEST_F(AppDelegateRiderTest, LeavingWithThePermissionQuestionOpenRecordsTheRejectionOnce)
{
    launchSignedIn();
    rider::RQPushNotifications::sharedInstance()->setPushRegistrationPending(true);
    events.clear();
    // Leaving with the question still open counts as a refusal and clears the pending flag. The
    // second departure then finds no open question, which keeps the count at one.
    Application::shared().enterBackground();
    Application::shared().becomeActive();
    Application::shared().enterBackground();
    EXPECT_EQ(std::count(events.begin(), events.end(), "trackPushPermissionRejected"), 1);
    EXPECT_FALSE(rider::RQPushNotifications::sharedInstance()->pushRegistrationPending());
}

// The desktop asks nobody: the permission is the answer at once, the rider's yes when it lets
// alerts through; a device token never follows (there is no push service), and says why.
TEST_F(AppDelegateRiderTest, ThePermissionIsGrantedAtOnceAndTheTokenRegistrationFailsOnTheDesktop)
{
    struct Case {
        bool pending;
        bool alertsOff;
        bool accepted;
    };
    // Acceptance needs both a pending question and alerts that are let through. The second case
    // has the question without the alerts, and the third has the alerts without a question, so
    // neither records it.
    const Case cases[] = { { true, false, true }, { true, true, false }, { false, false, false } };
    launchSignedIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "pending " << c.pending << " alerts off " << c.alertsOff);
        auto push = rider::RQPushNotifications::sharedInstance();
        push->setPushRegistrationPending(c.pending);
        // The value is copied into the callback, which the application keeps beyond this
        // statement, so the callback does not depend on the loop's case.
        Application::shared().setAlertNotificationsTurnedOff([off = c.alertsOff] { return off; });
        events.clear();
        rider::RQApplicationRider::registerUserNotificationSettings(platform::kRemoteNotificationTypeAlert);
        // The attempt is marked within the call itself, before any queued work has run.
        EXPECT_TRUE(push->registrationForRemoteNotificationsAttempted());
        runPending();
        auto description = rider::RQRemotePushRegistrationError().localizedDescription;
        std::vector<std::string> expected;
        if (c.accepted)
            expected.push_back("trackPushPermissionAccepted");
        // The failure is expected in every case, after the acceptance where there is one:
        // permission and token are reported separately.
        expected.push_back("trackPushRegistrationFailure " + description);
        EXPECT_EQ(events, expected);
        // A question that was not accepted stays pending. With alerts off, the flag therefore
        // remains set after the failed registration, and is not turned into a refusal here.
        EXPECT_EQ(push->pushRegistrationPending(), c.pending && !c.accepted);
        EXPECT_NE(rider::RQLogs::logs().find("Error registering for push: " + description), std::string::npos);
    }
}

// The push token between the device's push service and the dispatch service, composed as the
// program is: the push state behind the ping controller's seam, and every dispatch message the
// ping controller sends recorded instead of sent.
class PushRegistrationTest : public AppDelegateRiderTest {
protected:
    // Stands in for the dispatch service. Only messages whose type contains "PushToken" are
    // written down, but it returns true for the others as well, so those count as handled too.
    class RecordingFakePingController final : public platform::Object, public rider::RQFakePingControllerProtocol {
    public:
        explicit RecordingFakePingController(std::vector<std::string>& sent)
            : m_sent(sent)
        {
        }
        bool didHandleFakePingWithDelegate(const std::weak_ptr<rider::RQPingResponseDelegate>&, bool,
            const platform::Json& parameters, const platform::HttpHeaders&, const std::optional<rider::RQDispatchLocation>&,
            const std::optional<std::string>&, rider::RQDispatchBlock, rider::RQDispatchBlock, rider::RQDispatchBlock) override
        {
            // A message without a type reads as an empty string, which does not match and is not
            // recorded.
            const auto type = parameters.value("messageType", "");
            if (type.find("PushToken") != std::string::npos)
                m_sent.push_back(type + " " + parameters.value("deviceToken", ""));
            return true;
        }

    private:
        // Refers to the fixture's own list, so the fixture has to outlive the controllers made by
        // the factory, and their messages all end up in one place.
        std::vector<std::string>& m_sent;
    };

    void SetUp() override
    {
        AppDelegateRiderTest::SetUp();
        // The list is a member and keeps its contents when a test calls SetUp again between cases,
        // so it is emptied here.
        sent.clear();
        rider::RQInstallNotificationServices(nullptr);
        rider::RQPingControllerRider::setFakePingControllerFactory(
            [this] { return std::make_shared<RecordingFakePingController>(sent); });
    }
    static std::shared_ptr<rider::RQPushNotifications> push() { return rider::RQPushNotifications::sharedInstance(); }

    std::vector<std::string> sent; // "RegisterPushToken 0A0B", "UnregisterPushToken 42"
};

TEST_F(PushRegistrationTest, ATokenChangeIsSentOnceForASignedInRider)
{
    push()->setRegistrationForRemoteNotificationsAttempted(true);
    launchSignedIn();
    // Drops what the launch itself sent, so that only the token changes below are counted.
    sent.clear();

    // Tokens are raw bytes and are sent as upper case hexadecimal, two digits a byte: 01 and ab
    // become "01AB". The length is passed with the bytes, so the string does not rely on a
    // terminating zero.
    delegate->applicationDidRegisterForRemoteNotificationsWithDeviceToken(std::string("\x01\xab", 2));
    delegate->applicationDidRegisterForRemoteNotificationsWithDeviceToken(std::string("\x01\xab", 2)); // The same.
    delegate->applicationDidRegisterForRemoteNotificationsWithDeviceToken(std::string("\x02", 1));
    runPending();
    EXPECT_EQ(sent, (std::vector<std::string> { "RegisterPushToken 01AB", "RegisterPushToken 02" }));

    // Signed out, a new token waits for the next rider.
    rider::RQSharedRider()->setToken(std::nullopt);
    // Emptied after the sign-out, so a message sent by the sign-out itself would not be mistaken
    // for one caused by the new token.
    sent.clear();
    delegate->applicationDidRegisterForRemoteNotificationsWithDeviceToken(std::string("\x03", 1));
    runPending();
    EXPECT_TRUE(sent.empty());
    // The token is stored even though nothing was sent, so it is there when someone signs in.
    EXPECT_EQ(push()->pushToken(), std::string("\x03", 1));
}

TEST_F(PushRegistrationTest, LaunchRegistersAgainAndThePanelSendsTheToken)
{
    // Separates what the launch sends from what the panel sends. The launch reports only a change:
    // a token that differs from the stored one, or notifications that have been turned off. The
    // panel sends the current token again even when it is unchanged, so 0A0B appears in both
    // columns of the first case, while 42 appears only in the second column of the next two.
    struct Case {
        const char* name;
        bool attempted;
        platform::RemoteNotificationTypes enabled;
        std::optional<std::string> tokenFromThePushService; // None: the registration fails.
        std::size_t registrationsAsked;
        std::vector<std::string> sentAtLaunch;
        std::vector<std::string> sentWithThePanel;
    };
    const std::string stored("\x42", 1);
    const Case cases[] = {
        { "allowed, a new token", true, platform::kRemoteNotificationTypeAlert, std::string("\x0a\x0b", 2), 1,
            { "RegisterPushToken 0A0B" }, { "RegisterPushToken 0A0B" } },
        { "allowed, the same token", true, platform::kRemoteNotificationTypeAlert, stored, 1, {},
            { "RegisterPushToken 42" } },
        { "allowed, the service unreachable", true, platform::kRemoteNotificationTypeAlert, std::nullopt, 1, {},
            { "RegisterPushToken 42" } },
        { "turned off since the last run", true, platform::kRemoteNotificationTypeNone, std::nullopt, 0,
            { "UnregisterPushToken 42" }, {} },
        { "never asked for", false, platform::kRemoteNotificationTypeAlert, std::nullopt, 0, {}, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // What the last run left.
        push()->setPushToken(stored);
        push()->setLastKnownEnabledRemoteNotificationTypes(platform::kRemoteNotificationTypeAlert);
        push()->setRegistrationForRemoteNotificationsAttempted(c.attempted);
        auto& application = Application::shared();
        // Set before the launch, which compares it with the types last known. In the fourth case
        // alert has become none, so no registration is asked for and the old token is withdrawn.
        application.setEnabledRemoteNotificationTypes(c.enabled);
        if (c.tokenFromThePushService) {
            // The answer goes through the main queue, so the token arrives after the registration
            // call has returned. In the cases without a token no registrar is installed, and a
            // registration then fails as it does on the desktop.
            application.setRemoteNotificationRegistrar([this, token = *c.tokenFromThePushService](platform::RemoteNotificationTypes) {
                platform::dispatchAsyncMain([this, token] { delegate->applicationDidRegisterForRemoteNotificationsWithDeviceToken(token); });
            });
        }
        // Registrations are counted from here, so requests made earlier do not distort the number.
        const auto registrationsBefore = application.remoteNotificationRegistrationsForTesting().size();

        launchSignedIn();
        runPending();
        EXPECT_EQ(application.remoteNotificationRegistrationsForTesting().size() - registrationsBefore, c.registrationsAsked);
        EXPECT_EQ(sent, c.sentAtLaunch);

        sent.clear();
        delegate->rootContainerViewController()->showPanelNavigationViewController();
        clock().advance(1s); // The panel dissolves in.
        runPending();
        EXPECT_EQ(sent, c.sentWithThePanel);
    }
}

TEST_F(AppDelegateRiderTest, KeyboardVisibilityFollowsTheKeyboard)
{
    launchSignedIn();
    auto& seam = rider::RQKeyboardVisibilityProviderSeam::shared();
    // The keyboard counts as visible from the moment it is fully up until it starts to leave,
    // which is why the two notifications are not a matching pair.
    platform::NotificationCenter::defaultCenter().post(platform::kKeyboardDidShowNotification);
    EXPECT_TRUE(seam.keyboardVisible());
    platform::NotificationCenter::defaultCenter().post(platform::kKeyboardWillHideNotification);
    EXPECT_FALSE(seam.keyboardVisible());
}

} // namespace
} // namespace tavo::test
