#pragma once

// The program's state of remote (push) notifications, kept in the standard user defaults: the
// device token of the last successful registration, the notification types enabled when it
// arrived, whether registration was ever attempted, and whether the system's permission question
// is open. Every write goes straight to the defaults and is synchronized. A token change posts
// kRQPushTokenChangedNotification (the ping controller sends the new token to the service).
//
//   auto push = rider::RQPushNotifications::sharedInstance();
//   push->setRegistrationForRemoteNotificationsAttempted(true);
//   push->setPushToken(deviceToken);   // posts "PushTokenChangedNotification" when it changed
//
// There is no push service on the desktop, so a registration never produces a token here:
// RQRemotePushRegistrationError() is the reason registration fails with. Main thread only.

#include "platform/foundation/Application.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"

#include <memory>
#include <optional>
#include <string>

namespace rider {

inline constexpr const char* kRQPushTokenUserDefaultsKey = "PushToken";
inline constexpr const char* kRQLastKnownEnabledRemoteNotificationTypesUserDefaultsKey
    = "LastKnownEnabledRemoteNotificationTypes";
inline constexpr const char* kRQRegistrationForUserNotificationsAttemptedUserDefaultsKey
    = "RegistrationForUserNotificationsAttempted";
inline constexpr const char* kRQPushRegistrationPendingUserDefaultsKey = "PushRegistrationPending";

class RQPushNotifications final : public platform::Object {
public:
    static std::shared_ptr<RQPushNotifications> sharedInstance();
    static void destroySharedInstance();

    // Reads the stored state.
    RQPushNotifications();

    // The device token's bytes; none when there is none.
    const std::optional<std::string>& pushToken() const { return m_pushToken; }
    // Unless a token equal to it is stored (none stored never counts as equal): stores it, writes
    // it (none removes the key), synchronizes and posts kRQPushTokenChangedNotification.
    void setPushToken(std::optional<std::string>);

    const std::optional<platform::RemoteNotificationTypes>& lastKnownEnabledRemoteNotificationTypes() const
    {
        return m_lastKnownEnabledRemoteNotificationTypes;
    }
    // The same rule as the token, without a notification.
    void setLastKnownEnabledRemoteNotificationTypes(std::optional<platform::RemoteNotificationTypes>);

    // The stored flag, or whether the application holds a push registration (never on the desktop).
    bool registrationForRemoteNotificationsAttempted() const;
    void setRegistrationForRemoteNotificationsAttempted(bool);

    bool pushRegistrationPending() const { return m_pushRegistrationPending; }
    void setPushRegistrationPending(bool);

    // Whether the application's enabled remote-notification types include alerts.
    bool alertPushNotificationsEnabled() const;

private:
    std::optional<std::string> m_pushToken;
    std::optional<platform::RemoteNotificationTypes> m_lastKnownEnabledRemoteNotificationTypes;
    bool m_registrationForRemoteNotificationsAttempted { false };
    bool m_pushRegistrationPending { false };
};

// Why a registration for remote notifications fails on this desktop.
platform::Error RQRemotePushRegistrationError();

} // namespace rider
