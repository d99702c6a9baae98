/*
 * Keeps the rider's push state in memory and mirrors it in the standard user defaults. The
 * constructor loads the stored values, getters answer from memory, and setters update memory first
 * and then the defaults. Only a change of token is announced through the notification center.
 * Whether alerts are enabled is not part of this stored state but asked of the application each
 * time.
 */
#include "rider/App/RQPushNotifications.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"
#include "rider/Networking/RQPushNotificationsSeam.h"

namespace rider {

namespace {

platform::UserDefaults& defaults()
{
    return platform::UserDefaults::standard();
}

// A stored none never equals anything, so setting none over none writes (removes) again.
template <class T>
bool storedEquals(const std::optional<T>& stored, const std::optional<T>& value)
{
    return stored && value && *stored == *value;
}

} // namespace

std::shared_ptr<RQPushNotifications> RQPushNotifications::sharedInstance()
{
    return platform::SharedInstances::get<RQPushNotifications>();
}

void RQPushNotifications::destroySharedInstance()
{
    platform::SharedInstances::destroy<RQPushNotifications>();
}

// A token or type set that was never stored stays none, which the setters treat differently from
// any real value.
RQPushNotifications::RQPushNotifications()
    : m_pushToken(defaults().dataForKey(kRQPushTokenUserDefaultsKey))
    , m_registrationForRemoteNotificationsAttempted(
          defaults().boolForKey(kRQRegistrationForUserNotificationsAttemptedUserDefaultsKey))
    , m_pushRegistrationPending(defaults().boolForKey(kRQPushRegistrationPendingUserDefaultsKey))
{
    // Takes the stored types only if they are a non-negative integer; anything else under the key
    // is ignored and the member stays none.
    if (const auto types = defaults().objectForKey(kRQLastKnownEnabledRemoteNotificationTypesUserDefaultsKey);
        types && types->is_number_integer() && *types >= 0)
        m_lastKnownEnabledRemoteNotificationTypes = types->get<platform::RemoteNotificationTypes>();
}

void RQPushNotifications::setPushToken(std::optional<std::string> token)
{
    // Setting the token already held does nothing: no write and no notification. Clearing an
    // absent token still goes through and posts, as none never compares equal.
    if (storedEquals(m_pushToken, token))
        return;
    m_pushToken = std::move(token);
    if (m_pushToken)
        defaults().setData(*m_pushToken, kRQPushTokenUserDefaultsKey);
    else
        defaults().removeObjectForKey(kRQPushTokenUserDefaultsKey);
    defaults().synchronize();
    // Posted last, so observers find the new token both in memory and in the defaults.
    // shared_from_this() needs the object to be owned by a shared_ptr, as the shared instance is.
    platform::NotificationCenter::defaultCenter().post(kRQPushTokenChangedNotification, shared_from_this());
}

void RQPushNotifications::setLastKnownEnabledRemoteNotificationTypes(
    std::optional<platform::RemoteNotificationTypes> types)
{
    // Same rule as for the token, but a change here is only stored and nobody is notified.
    if (storedEquals(m_lastKnownEnabledRemoteNotificationTypes, types))
        return;
    m_lastKnownEnabledRemoteNotificationTypes = types;
    if (types)
        defaults().setInteger(*types, kRQLastKnownEnabledRemoteNotificationTypesUserDefaultsKey);
    else
        defaults().removeObjectForKey(kRQLastKnownEnabledRemoteNotificationTypesUserDefaultsKey);
    defaults().synchronize();
}

bool RQPushNotifications::registrationForRemoteNotificationsAttempted() const
{
    // The desktop has no push service, so the application never holds a registration of its own.
    return m_registrationForRemoteNotificationsAttempted;
}

void RQPushNotifications::setRegistrationForRemoteNotificationsAttempted(bool attempted)
{
    m_registrationForRemoteNotificationsAttempted = attempted;
    defaults().setBool(attempted, kRQRegistrationForUserNotificationsAttemptedUserDefaultsKey);
    // Set at launch for a rider handed over by token: lost in a crash, the worst that follows is
    // one explanation of notifications too many, so the write waits behind the first ping.
    defaults().synchronizeSoon();
}

void RQPushNotifications::setPushRegistrationPending(bool pending)
{
    // Written on each call, even if unchanged, and synchronized at once, unlike the attempted flag
    // above.
    m_pushRegistrationPending = pending;
    defaults().setBool(pending, kRQPushRegistrationPendingUserDefaultsKey);
    defaults().synchronize();
}

bool RQPushNotifications::alertPushNotificationsEnabled() const
{
    // Tests the alert bit alone: badge and sound without alerts give false. The last known types
    // are not consulted, so they may differ from this answer.
    return (platform::Application::shared().enabledRemoteNotificationTypes() & platform::kRemoteNotificationTypeAlert)
        != 0;
}

platform::Error RQRemotePushRegistrationError()
{
    return { "RQRemotePushErrorDomain", 3010,
        "Remote notifications are not supported here: this desktop has no push notification service.", {} };
}

} // namespace rider
