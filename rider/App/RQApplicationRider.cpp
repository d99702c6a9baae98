/*
 * Puts push registration and the enabled-types query in front of the process-wide application
 * object. Both registrations raise the attempted flag in the shared push notifications store
 * before they pass the requested types on, and the query reduces the application's answer to all
 * or nothing.
 */
#include "rider/App/RQApplicationRider.h"

#include "rider/App/RQPushNotifications.h"

namespace rider {

namespace {

constexpr platform::RemoteNotificationTypes kAllRemoteNotificationTypes = platform::kRemoteNotificationTypeBadge
    | platform::kRemoteNotificationTypeSound | platform::kRemoteNotificationTypeAlert;

} // namespace

void RQApplicationRider::registerForRemoteNotificationTypes(platform::RemoteNotificationTypes types)
{
    RQPushNotifications::sharedInstance()->setRegistrationForRemoteNotificationsAttempted(true);
    platform::Application::shared().registerForRemoteNotifications(types);
}

void RQApplicationRider::registerUserNotificationSettings(platform::RemoteNotificationTypes types)
{
    RQPushNotifications::sharedInstance()->setRegistrationForRemoteNotificationsAttempted(true);
    platform::Application::shared().registerUserNotificationSettings(types);
}

platform::RemoteNotificationTypes RQApplicationRider::remoteNotificationTypes()
{
    // A partial grant still reads as the full set: with just alerts enabled, the answer is badge,
    // sound and alert.
    return platform::Application::shared().enabledRemoteNotificationTypes() != platform::kRemoteNotificationTypeNone
        ? kAllRemoteNotificationTypes
        : platform::kRemoteNotificationTypeNone;
}

} // namespace rider
