#pragma once

// The shared push state (kept in the user defaults by the application's push notifications store,
// which sits above the networking code and fills the seam at start-up): whether registration was
// attempted, the device's push token and the notification types last seen enabled. The store
// posts kRQPushTokenChangedNotification when the token changes. Unset, registration was never
// attempted, there is no token and nothing is stored. Lives in a shared instance, so every test
// starts with none. Main thread only.

#include "platform/foundation/Application.h"
#include "platform/foundation/Seam.h"

#include <functional>
#include <optional>
#include <string>

namespace rider {

inline constexpr const char* kRQPushTokenChangedNotification = "PushTokenChangedNotification";

struct RQPushNotificationsSeam : platform::SeamHolder<RQPushNotificationsSeam> {
    platform::Seam<bool()> registrationForRemoteNotificationsAttempted { "RQPushNotificationsSeam.registrationForRemoteNotificationsAttempted" };
    // The device token's bytes; none when there is none.
    platform::Seam<std::optional<std::string>()> pushToken { "RQPushNotificationsSeam.pushToken" };
    // None removes it.
    platform::Seam<void(std::optional<std::string>)> setPushToken { "RQPushNotificationsSeam.setPushToken" };
    platform::Seam<std::optional<platform::RemoteNotificationTypes>()> lastKnownEnabledRemoteNotificationTypes { "RQPushNotificationsSeam.lastKnownEnabledRemoteNotificationTypes" };
    // None removes it.
    platform::Seam<void(std::optional<platform::RemoteNotificationTypes>)> setLastKnownEnabledRemoteNotificationTypes { "RQPushNotificationsSeam.setLastKnownEnabledRemoteNotificationTypes" };
};

} // namespace rider
