#pragma once

// The application as the rider program sees it: the process's application with the push
// registration marked as attempted before each registration, and the one answer every part of
// the program reads for the enabled remote-notification types. Main thread only.
//
//   rider::RQApplicationRider::registerUserNotificationSettings(platform::kRemoteNotificationTypeAlert);
//   if (rider::RQApplicationRider::remoteNotificationTypes() != 0) { ... }

#include "platform/foundation/Application.h"

namespace rider {

class RQApplicationRider final {
public:
    RQApplicationRider() = delete;

    // Both mark the attempt on the shared push notifications store, then register: for a device
    // token, or for the user's permission to show notifications (granted at once on the desktop).
    static void registerForRemoteNotificationTypes(platform::RemoteNotificationTypes types);
    static void registerUserNotificationSettings(platform::RemoteNotificationTypes types);
    // Badge, sound and alert (7) while the desktop lets the program show notifications, else none.
    static platform::RemoteNotificationTypes remoteNotificationTypes();
};

} // namespace rider
