/*
 * Turns application callbacks into analytics events, using one flag that says whether the current
 * activation already has its "foreground". Launch, an opened URL and an opened notification know
 * why the application came forward and claim the flag with that reason; applicationDidBecomeActive
 * records a plain event only if nobody did. Entering the background clears the flag for the next
 * activation. Events leave through the functions in m_analytics.
 */
#include "rider/App/RQAppDelegate.h"

#include "rider/Analytics/RQAnalyticsDataEvent.h"
#include "rider/Analytics/RQAnalyticsEventComponents.h"
#include "rider/Analytics/RQAnalyticsRider.h"

namespace rider {

// Each function looks up the shared analytics when it is called, not when the struct is built.
RQAppDelegateAnalytics RQAppDelegateAnalytics::riderAnalytics()
{
    RQAppDelegateAnalytics analytics;
    analytics.registerEvent = [](const std::shared_ptr<RQAnalyticsEventComponents>& components) {
        RQSharedAnalyticsRider()->registerEvent(components->analyticsDataEvent());
    };
    analytics.trackSessionStart = [] { RQSharedAnalyticsRider()->trackSessionStart(); };
    analytics.logSessionLength = [](double seconds) { RQSharedAnalyticsRider()->logSessionLength(seconds); };
    analytics.trackPushPermissionAccepted = [] { RQSharedAnalyticsRider()->trackPushPermissionAccepted(); };
    analytics.trackPushPermissionRejected = [] { RQSharedAnalyticsRider()->trackPushPermissionRejected(); };
    analytics.trackPushRegistrationSuccess = [] { RQSharedAnalyticsRider()->trackPushRegistrationSuccess(); };
    analytics.trackPushRegistrationFailure = [](const std::optional<std::string>& error) {
        RQSharedAnalyticsRider()->trackPushRegistrationFailure(error);
    };
    return analytics;
}

RQAppDelegate::RQAppDelegate(RQAppDelegateAnalytics analytics)
    : m_analytics(std::move(analytics))
{
}

RQAppDelegate::~RQAppDelegate() = default;

bool RQAppDelegate::applicationIsInactiveOrInBackground()
{
    return platform::Application::shared().applicationState() != platform::ApplicationState::Active;
}

// Functions in the struct may be left empty: the event is then dropped, while the callers still
// update the flag.
void RQAppDelegate::recordLifecycleEvent(const std::shared_ptr<RQAnalyticsEventComponents>& components) const
{
    if (m_analytics.registerEvent)
        m_analytics.registerEvent(components);
}

// Records without looking at the flag, and sets it so that the activation following the launch
// adds no second event.
bool RQAppDelegate::applicationDidFinishLaunchingWithOptions(const platform::Json* launchOptions)
{
    m_isForegroundTriggerRegistered = true;
    recordLifecycleEvent(RQAnalyticsEventComponents::foregroundEventComponentsWithLaunchOptions(launchOptions));
    return true;
}

// After a return from the background by the icon the flag is clear, so this records. After a mere
// interruption, inactive and active again, it is still set and nothing is recorded.
void RQAppDelegate::applicationDidBecomeActive()
{
    if (m_isForegroundTriggerRegistered)
        return;
    recordLifecycleEvent(RQAnalyticsEventComponents::foregroundEventComponentsWithLaunchOptions(nullptr));
    m_isForegroundTriggerRegistered = true;
}

void RQAppDelegate::applicationDidEnterBackground()
{
    m_isForegroundTriggerRegistered = false;
    recordLifecycleEvent(RQAnalyticsEventComponents::backgroundEventComponents());
}

// A URL names its source only if it arrives before the activation has been counted; later ones
// leave the event as it was. A missing source application leaves its key out of the options.
bool RQAppDelegate::applicationOpenURL(const std::string& url, const std::optional<std::string>& sourceApplication)
{
    if (!m_isForegroundTriggerRegistered) {
        auto options = platform::Json::object();
        if (sourceApplication)
            options[kRQLaunchOptionsSourceApplicationKey] = *sourceApplication;
        options[kRQLaunchOptionsURLKey] = url;
        recordLifecycleEvent(RQAnalyticsEventComponents::foregroundEventComponentsWithLaunchOptions(&options));
        m_isForegroundTriggerRegistered = true;
    }
    return false;
}

// A push that arrives while the application is active was not what opened it, so it records
// nothing even with the flag clear.
void RQAppDelegate::applicationDidReceiveRemoteNotification(const platform::Json& userInfo)
{
    if (m_isForegroundTriggerRegistered || !applicationIsInactiveOrInBackground())
        return;
    // The payload goes in as the options' notification, so that an opening through a push counts
    // as one ("push") rather than as a start from the icon.
    platform::Json options = { { kRQLaunchOptionsRemoteNotificationKey, userInfo } };
    recordLifecycleEvent(RQAnalyticsEventComponents::foregroundEventComponentsWithLaunchOptions(&options));
    m_isForegroundTriggerRegistered = true;
}

void RQAppDelegate::applicationDidReceiveLocalNotification(const platform::LocalNotification& notification)
{
    if (m_isForegroundTriggerRegistered || !applicationIsInactiveOrInBackground())
        return;
    recordLifecycleEvent(RQAnalyticsEventComponents::foregroundEventComponentsWithLocalNotification(notification));
    m_isForegroundTriggerRegistered = true;
}

} // namespace rider
