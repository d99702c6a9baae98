#pragma once

// The helper that schedules or cancels the local notifications belonging to a rider status; it
// sits above the networking code and fills the seam at start-up. Unset, nothing is scheduled.
// Lives in a shared instance, so every test starts with none. Main thread only.

#include "platform/foundation/Seam.h"

#include <cstdint>
#include <functional>

namespace rider {

struct RQLocalNotificationHelperSeam : platform::SeamHolder<RQLocalNotificationHelperSeam> {
    platform::Seam<void(std::int32_t newStatus)> statusChanged { "RQLocalNotificationHelperSeam.statusChanged" };
};

} // namespace rider
