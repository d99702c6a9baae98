#pragma once

// The rider's analytics, as the kit's screens reach it: the application's analytics sits above the
// kit and fills the seam at start-up, building the event from its components and queueing it.
// Unset, nothing is recorded. Lives in a shared instance, so every test starts with none. Main
// thread only.

#include "platform/foundation/Seam.h"

#include <functional>
#include <string>

namespace rider {

// The types of event components; an impression is what a screen records when it comes on screen.
enum class RQAnalyticsEventType { Lifecycle = 0, Impression = 1, Tap = 2, Custom = 3, Unknown = 4 };

struct RQAnalyticsRiderSeam : platform::SeamHolder<RQAnalyticsRiderSeam> {
    // Builds the components of that type and name, takes their data event and registers it.
    platform::Seam<void(RQAnalyticsEventType, const std::string& name)> registerEvent { "RQAnalyticsRiderSeam.registerEvent" };
    // "MessageDrawerDismiss" with how the drawer was dismissed ("map", "headerTapArea", ...).
    platform::Seam<void(const std::string& dismissMethod)> logMessageDrawerDismissWithDismissMethod { "RQAnalyticsRiderSeam.logMessageDrawerDismissWithDismissMethod" };
};

} // namespace rider
