#pragma once

// The analytics events the networking code records, reached through the application's analytics,
// which sits above it and fills the seam at start-up. Unset, nothing is recorded. Lives in a
// shared instance, so every test starts with none. Main thread only.

#include "platform/foundation/Seam.h"
#include "rider/Networking/RQSignOutReason.h"

#include <functional>
#include <string>

namespace rider {

struct RQAnalyticsSeam : platform::SeamHolder<RQAnalyticsSeam> {
    // The "SignOut" event with the reason's name.
    platform::Seam<void(RQSignOutReason)> logSignOutWithReason { "RQAnalyticsSeam.logSignOutWithReason" };
    // The nearest-vehicle request event with its reason ("openApp", a screen's reason).
    platform::Seam<void(const std::string& reason)> logNearestCabRequestWithReason { "RQAnalyticsSeam.logNearestCabRequestWithReason" };
    // "PushPermissionAccepted" and "PushPermissionRejected".
    platform::Seam<void()> trackPushPermissionAccepted { "RQAnalyticsSeam.trackPushPermissionAccepted" };
    platform::Seam<void()> trackPushPermissionRejected { "RQAnalyticsSeam.trackPushPermissionRejected" };
};

} // namespace rider
