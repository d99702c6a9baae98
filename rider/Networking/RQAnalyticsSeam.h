#pragma once

// The analytics events the networking code records, reached through the application's analytics,
// which sits above it and fills the seam at start-up. Unset, nothing is recorded. Lives in a
// shared instance, so every test starts with none. Main thread only.

#include "platform/foundation/SharedInstances.h"
#include "rider/Networking/RQSignOutReason.h"

#include <functional>
#include <string>

namespace rider {

struct RQAnalyticsSeam {
    // The "SignOut" event with the reason's name.
    std::function<void(RQSignOutReason)> logSignOutWithReason;
    // The nearest-vehicle request event with its reason ("openApp", a screen's reason).
    std::function<void(const std::string& reason)> logNearestCabRequestWithReason;
    // "PushPermissionAccepted" and "PushPermissionRejected".
    std::function<void()> trackPushPermissionAccepted;
    std::function<void()> trackPushPermissionRejected;

    static RQAnalyticsSeam& shared() { return *platform::SharedInstances::get<RQAnalyticsSeam>(); }
};

} // namespace rider
