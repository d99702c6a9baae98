/*
 * Runs the application from launch to background: it starts the outside components, builds the
 * window and the root container, watches the network, and passes URLs and notifications on to the
 * container. Most callbacks call the base class first, so the "foreground" and "background" events
 * are recorded before the rider's own work. Launch creates the root container, so it must come
 * before any URL or remote notification. The session start and background times carry over between
 * the foreground and background callbacks. The pending flag of the push registration is shared by
 * three callbacks, and the first to settle it clears it, so one question yields one acceptance or
 * refusal.
 */
#include "rider/App/RQAppDelegateRider.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "rider/App/RQApplicationRider.h"
#include "rider/App/RQLocalNotificationHelper.h"
#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQPushNotifications.h"
#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/App/RQSplashViewController.h"
#include "rider/App/RQURLCache.h"
#include "rider/App/RQWindow.h"
#include "rider/Account/RQFacebookWebDialogViewController.h"
#include "rider/Account/RQFacebookZero.h"
#include "rider/Analytics/RQAnalyticsEventComponents.h"
#include "rider/Developer/RQSpovan.h"
#include "rider/Developer/RQSpovanAuth.h"
#include "rider/Models/RQAppVersionRider.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQDeviceUtilitiesRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQLogs.h"
#include "rider/Networking/RQPingControllerRider.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/UI/RQKeyboardVisibilityProviderSeam.h"

#include <chrono>

namespace rider {

namespace {

// The rider status of a rider looking at the map for a ride.
constexpr std::int32_t kRiderStatusLooking = 1;

} // namespace

// Works in two steps because an object has no weak reference to itself until its shared_ptr
// exists, and the observers need one. A delegate made directly with make_shared hears none of the
// application's notifications.
std::shared_ptr<RQAppDelegateRider> RQAppDelegateRider::create(RQAppDelegateAnalytics analytics)
{
    auto delegate = std::make_shared<RQAppDelegateRider>(std::move(analytics));
    delegate->observeApplication();
    return delegate;
}

RQAppDelegateRider::RQAppDelegateRider(RQAppDelegateAnalytics analytics)
    : RQAppDelegate(std::move(analytics))
{
}

// The install tracker holds a plain pointer, which would dangle after this. It is cleared only if
// it still points here, so another delegate set meanwhile stays.
RQAppDelegateRider::~RQAppDelegateRider()
{
    if (RQInstallTracker::delegate() == this)
        RQInstallTracker::setDelegate(nullptr);
    platform::Application::shared().setRemoteNotificationRegistrar(nullptr);
    platform::Application::shared().setUserNotificationSettingsHandler(nullptr);
}

// The callbacks are held by objects that can outlive the delegate, so each captures it weakly and
// does nothing once it is gone.
void RQAppDelegateRider::observeApplication()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    auto weak = weakAs<RQAppDelegateRider>();
    m_becomeActiveObservation = center.addObserver(platform::kApplicationDidBecomeActiveNotification, nullptr,
        [weak](const platform::Notification&) {
            if (auto self = weak.lock())
                self->applicationDidBecomeActive();
        });
    m_enterForegroundObservation = center.addObserver(platform::kApplicationWillEnterForegroundNotification, nullptr,
        [weak](const platform::Notification&) {
            if (auto self = weak.lock())
                self->applicationWillEnterForeground();
        });
    m_enterBackgroundObservation = center.addObserver(platform::kApplicationDidEnterBackgroundNotification, nullptr,
        [weak](const platform::Notification&) {
            if (auto self = weak.lock())
                self->applicationDidEnterBackground();
        });
    // The desktop has no push service: every registration fails, on the main queue as a real
    // answer would arrive.
    platform::Application::shared().setRemoteNotificationRegistrar([weak](platform::RemoteNotificationTypes) {
        platform::dispatchAsyncMain([weak] {
            if (auto self = weak.lock())
                self->applicationDidFailToRegisterForRemoteNotificationsWithError(RQRemotePushRegistrationError());
        });
    });
    platform::Application::shared().setUserNotificationSettingsHandler([weak](platform::RemoteNotificationTypes enabled) {
        if (auto self = weak.lock())
            self->applicationDidRegisterUserNotificationSettings(enabled);
    });
    // The kit asks the application's delegate whether the keyboard is shown.
    RQKeyboardVisibilityProviderSeam::shared().keyboardVisible = [weak] {
        auto self = weak.lock();
        return self && self->keyboardVisible();
    };
}

void RQAppDelegateRider::startOutsideComponents()
{
    RQCrashReporter::startWithAPIKey(kRQCrashReporterAPIKey);
    RQTiledMapServices::provideAPIKey(kRQTiledMapAPIKey);
    auto facebook = RQFacebookZero::sharedInstance();
    facebook->setAppID(kRQSocialLoginAppID);
    facebook->setReadPermissions(std::vector<std::string> { "public_profile", "email", "user_friends" });
    // The desktop has no account store and no application of the network: its dialog shows in
    // our web view, and a service on this machine (the sandbox) plays the network.
    RQFacebookWebDialogViewController::install();
    auto music = RQSpovanAuth::sharedInstance();
    music->setClientID(kRQSpovanClientID);
    music->setRedirectURL("tavo://" + RQSpovan::name() + "/auth");
    music->setScopes(RQSpovanAuth::launchScopes());
    // Without a local dialog address both services keep the addresses they had. With one, the
    // music page takes the dialog's address with only the path replaced, and is left alone if that
    // address cannot be parsed.
    if (auto dialog = RQFacebookZeroLoopbackDialogURL(RQBaseURL::sharedInstance()->baseURL())) {
        facebook->setDialogURL(*dialog);
        // The service on this machine plays the music partner too: its authorize page is beside the
        // social network's dialog.
        if (auto page = platform::Url::parse(*dialog); page && page->setPath("/authorize"))
            music->setAuthorizePageURLString(page->absoluteString());
    }
    RQInstallTracker::initWithAdvertiserID(kRQInstallTrackerAdvertiserID, kRQInstallTrackerConversionKey);
    RQInstallTracker::setDelegate(this);
    RQInstallTracker::setAdvertisingIdentifier(kRQNoAdvertisingIdentifier, false);
    RQInstallTracker::setUserID(RQDeviceUtilitiesRider::tavoId().value_or(""));
    RQAttributionTracker::startWithAppToken(kRQAttributionTrackerAppToken);
    RQAttributionTracker::setLogLevel(7);
    RQAttributionTracker::setEnvironment("production");
    RQAttributionTracker::setLogLevel(5);
}

// The base call comes first, so the "foreground" event carries the launch options before any
// screen exists. The window and container follow, then reachability, and only then the first
// screen and a push that may have opened the application.
bool RQAppDelegateRider::applicationDidFinishLaunchingWithOptions(const platform::Json* launchOptions)
{
    RQAppDelegate::applicationDidFinishLaunchingWithOptions(launchOptions);
    startOutsideComponents();
    RQLogs::logString("initializing TavoClient version " + RQSharedAppVersionRider()->appVersion());
    // Set before the first screens are built, so their loading already goes through this cache.
    platform::URLCache::setShared(std::make_shared<RQURLCache>());

    m_mainWindow = RQWindow::create(platform::Screen::main().bounds());
    m_rootContainerViewController = RQRootContainerViewControllerRider::sharedInstance();
    m_rootContainerViewController->setMainAppWindow(m_mainWindow);
    m_mainWindow->setRootViewController(m_rootContainerViewController);
    m_mainWindow->makeKeyAndVisible();
    m_sessionStartDate = platform::Clock::current().now();

    // If the base URL cannot be parsed, a fixed host name is watched instead.
    auto base = platform::Url::parse(RQBaseURL::sharedInstance()->baseURL());
    m_reachability = platform::Reachability::create(base ? base->host() : std::string("dispatch.tavo.com"));
    // A network that carries traffic says nothing of a service that does not answer: the rider
    // hears of a lost service as of a lost network.
    m_reachability->setProbe([host = m_reachability->hostName()] {
        // Only a dispatch server that exists and reports its service as lost overrides the route.
        // With no server yet, the route to the host decides.
        const auto& server = RQServiceRider::sharedInstance()->dispatchServer();
        if (server && !server->isServiceReachable())
            return platform::Reachability::Status::NotReachable;
        return platform::Reachability::routeStatus(host);
    });
    // Started after the probe is set, so the first answer already takes the service into account.
    m_reachability->startNotifier();

    auto& center = platform::NotificationCenter::defaultCenter();
    // A service that stops or resumes answering changes nothing on the network route, so the probe
    // has to be run again explicitly.
    m_serviceReachabilityObservation = center.addObserver(kRQServiceReachabilityChangedNotification, nullptr,
        [weak = weakAs<RQAppDelegateRider>()](const platform::Notification&) {
            if (auto self = weak.lock(); self && self->m_reachability)
                self->m_reachability->probeNow();
        });
    // The flag turns on when the keyboard has finished appearing and off when it starts to leave,
    // so it reads false during both animations.
    m_keyboardDidShowObservation = center.addObserver(platform::kKeyboardDidShowNotification, nullptr,
        [weak = weakAs<RQAppDelegateRider>()](const platform::Notification&) {
            if (auto self = weak.lock())
                self->setKeyboardVisible(true);
        });
    m_keyboardWillHideObservation = center.addObserver(platform::kKeyboardWillHideNotification, nullptr,
        [weak = weakAs<RQAppDelegateRider>()](const platform::Notification&) {
            if (auto self = weak.lock())
                self->setKeyboardVisible(false);
        });

    // A missing token and an empty one are treated alike: both lead to the welcome video.
    const auto& token = RQSharedRider()->token();
    if (token && !token->empty())
        m_rootContainerViewController->showSplashViewController();
    else
        m_rootContainerViewController->showWelcomeVideoViewController(true);
    m_rootContainerViewController->pingController()->reRegisterForPushNotifications();
    // The rider opened this push to start the application, so it is processed as one from the
    // background, whatever state the application reports by now. A payload that is not a JSON
    // object is ignored.
    if (launchOptions) {
        const auto* payload = platform::jsonFind(*launchOptions, kRQLaunchOptionsRemoteNotificationKey);
        if (payload && payload->is_object())
            m_rootContainerViewController->processRemoteNotificationWithApplicationState(
                platform::ApplicationState::Background, *payload);
    }
    if (analytics().trackSessionStart)
        analytics().trackSessionStart();
    return true;
}

// Measures a session on every activation, also on those for which the base records no event.
void RQAppDelegateRider::applicationDidBecomeActive()
{
    RQAppDelegate::applicationDidBecomeActive();
    RQInstallTracker::measureSession();
}

// Starts a new session, then decides what the rider sees. On the splash screen the interrupted
// start-up resumes; on the panel screen a long absence starts over from the splash; otherwise the
// screen stays. The absence must exceed the maximum location age: if that were 60 seconds, 61
// would start over and 60 would not.
void RQAppDelegateRider::applicationWillEnterForeground()
{
    RQLogs::logString("enter foreground");
    auto now = platform::Clock::current().now();
    m_sessionStartDate = now;
    if (analytics().trackSessionStart)
        analytics().trackSessionStart();

    if (m_rootContainerViewController) {
        auto pingController = m_rootContainerViewController->pingController();
        auto root = m_rootContainerViewController->rootViewController();
        if (std::dynamic_pointer_cast<RQSplashViewController>(root)) {
            // The location permission may have changed while the application was away, so a
            // start-up that was waiting for it checks again and pings only if the check passes.
            if (pingController->waitingForUserToDecideLocationServices() || pingController->waitingForLocation()) {
                if (pingController->performLocationServicesCheck())
                    pingController->performInitialPing();
            } else {
                pingController->performInitialPing();
            }
        } else if (m_backgroundTime
            && std::chrono::duration<double>(now - *m_backgroundTime).count() > RQPingControllerRider::maximumLocationAge()
            && std::dynamic_pointer_cast<RQPanelNavigationViewController>(root)) {
            // The old status and city belong to a position that is now too old, so both are
            // dropped before the splash screen starts afresh.
            RQSharedRider()->setStatus(0);
            RQSharedCityRider()->clear();
            m_rootContainerViewController->showSplashViewController();
        }
    }

    // Posted on a later turn of the main queue, so observers run after this method has finished
    // its own updates.
    platform::dispatchAsyncMain([weak = weakAs<RQAppDelegateRider>()] {
        if (auto self = weak.lock())
            platform::NotificationCenter::defaultCenter().post(kRQAppWillEnterForegroundNotification, self);
    });
    // Without this, a later stay in the background that sets no time would be measured from this
    // older one.
    m_backgroundTime.reset();

    // The rider may have switched notification types while away; a difference from the last known
    // ones triggers a new registration.
    auto push = RQPushNotifications::sharedInstance();
    if (push->lastKnownEnabledRemoteNotificationTypes() != RQApplicationRider::remoteNotificationTypes()
        && m_rootContainerViewController)
        m_rootContainerViewController->pingController()->reRegisterForPushNotifications();
}

void RQAppDelegateRider::applicationDidEnterBackground()
{
    RQAppDelegate::applicationDidEnterBackground();
    RQLogs::logString("enter background");
    auto now = platform::Clock::current().now();
    // A session started at 12:00:00 and left at 12:01:30 logs 90 seconds. Clearing the start keeps
    // a second background callback from logging it again.
    if (m_sessionStartDate) {
        if (analytics().logSessionLength)
            analytics().logSessionLength(std::chrono::duration<double>(now - *m_sessionStartDate).count());
        m_sessionStartDate.reset();
    }
    // The time is noted only for a rider looking for a ride, so a rider in any other status is not
    // sent back to the splash screen, however long the absence.
    if (RQSharedRider()->status() == kRiderStatusLooking)
        m_backgroundTime = now;
    // A question still open when the application leaves counts as refused. With the flag cleared,
    // a later answer is not recorded as an acceptance.
    auto push = RQPushNotifications::sharedInstance();
    if (push->pushRegistrationPending()) {
        push->setPushRegistrationPending(false);
        if (analytics().trackPushPermissionRejected)
            analytics().trackPushPermissionRejected();
    }
}

// The base is called only to record the event; its false is dropped and the container's answer is
// returned.
bool RQAppDelegateRider::applicationOpenURL(const std::string& url, const std::optional<std::string>& sourceApplication)
{
    RQAppDelegate::applicationOpenURL(url, sourceApplication);
    return m_rootContainerViewController->handleDeepLinkWithURL(url, sourceApplication);
}

void RQAppDelegateRider::applicationDidRegisterUserNotificationSettings(platform::RemoteNotificationTypes enabled)
{
    // The desktop's answer is the rider's: no device token will follow it (there is no push
    // service), so alerts let through are the acceptance that the token would otherwise stand for.
    auto push = RQPushNotifications::sharedInstance();
    // Only alerts count as acceptance. With just sounds and badges enabled the flag stays set, and
    // the next move to the background records a refusal.
    if (push->pushRegistrationPending() && (enabled & platform::kRemoteNotificationTypeAlert) != 0) {
        push->setPushRegistrationPending(false);
        if (analytics().trackPushPermissionAccepted)
            analytics().trackPushPermissionAccepted();
    }
    // Asked for whatever the rider answered; the registrar set in observeApplication then reports
    // the failure.
    platform::Application::shared().registerForRemoteNotifications(RQApplicationRider::remoteNotificationTypes());
}

// The acceptance is skipped if the settings callback has already recorded it, while the success is
// recorded for each token.
void RQAppDelegateRider::applicationDidRegisterForRemoteNotificationsWithDeviceToken(const std::string& deviceToken)
{
    auto push = RQPushNotifications::sharedInstance();
    if (push->pushRegistrationPending()) {
        push->setPushRegistrationPending(false);
        if (analytics().trackPushPermissionAccepted)
            analytics().trackPushPermissionAccepted();
    }
    if (analytics().trackPushRegistrationSuccess)
        analytics().trackPushRegistrationSuccess();
    // applicationWillEnterForeground compares against this value to decide whether to register
    // again.
    push->setLastKnownEnabledRemoteNotificationTypes(RQApplicationRider::remoteNotificationTypes());
    push->setPushToken(deviceToken);
}

// Leaves the pending flag alone, since a failed registration does not tell whether the rider
// allowed notifications.
void RQAppDelegateRider::applicationDidFailToRegisterForRemoteNotificationsWithError(const platform::Error& error)
{
    if (analytics().trackPushRegistrationFailure)
        analytics().trackPushRegistrationFailure(error.localizedDescription);
    RQLogs::logString("Error registering for push: " + error.localizedDescription);
}

// The container gets every push along with the current application state, which lets it tell an
// opened push from one that arrived during use.
void RQAppDelegateRider::applicationDidReceiveRemoteNotification(const platform::Json& userInfo)
{
    RQAppDelegate::applicationDidReceiveRemoteNotification(userInfo);
    m_rootContainerViewController->processRemoteNotificationWithApplicationState(
        platform::Application::shared().applicationState(), userInfo);
}

// Only a notification that brings the application forward reaches the helper; one that fires
// during use stops here.
void RQAppDelegateRider::applicationDidReceiveLocalNotification(const platform::LocalNotification& notification)
{
    RQAppDelegate::applicationDidReceiveLocalNotification(notification);
    if (applicationIsInactiveOrInBackground())
        RQLocalNotificationHelper::receivedLocalNotification(notification);
}

void RQAppDelegateRider::installTrackerDidFailWithError(const std::string& error)
{
    RQLogs::logString("install tracker failed: " + error);
}

// Gives the screen inside the container, not the container itself, and null before launch.
std::shared_ptr<platform::ViewController> RQAppDelegateRider::rootViewController() const
{
    return m_rootContainerViewController ? m_rootContainerViewController->rootViewController() : nullptr;
}

} // namespace rider
