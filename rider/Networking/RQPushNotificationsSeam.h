#pragma once

// The shared push state (kept in the user defaults by the application's push notifications store,
// which sits above the networking code and fills the seam at start-up): whether registration was
// attempted, the device's push token and the notification types last seen enabled. The store
// posts kRQPushTokenChangedNotification when the token changes. Unset, registration was never
// attempted, there is no token and nothing is stored. Lives in a shared instance, so every test
// starts with none. Main thread only.

#include "platform/foundation/Application.h"
#include "platform/foundation/SharedInstances.h"

#include <functional>
#include <optional>
#include <string>

namespace rider {

inline constexpr const char* kRQPushTokenChangedNotification = "PushTokenChangedNotification";

struct RQPushNotificationsSeam {
    std::function<bool()> registrationForRemoteNotificationsAttempted;
    // The device token's bytes; none when there is none.
    std::function<std::optional<std::string>()> pushToken;
    // None removes it.
    std::function<void(std::optional<std::string>)> setPushToken;
    std::function<std::optional<platform::RemoteNotificationTypes>()> lastKnownEnabledRemoteNotificationTypes;
    // None removes it.
    std::function<void(std::optional<platform::RemoteNotificationTypes>)>
        setLastKnownEnabledRemoteNotificationTypes;

    static RQPushNotificationsSeam& shared()
    {
        return *platform::SharedInstances::get<RQPushNotificationsSeam>();
    }
};

} // namespace rider
