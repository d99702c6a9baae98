#pragma once

// The map's real-time annotations, which sit above the networking code: the delay by which the
// vehicles on the map run behind real time, as the service sets it. Unset, the value goes nowhere.
// Lives in a shared instance, so every test starts with none. Main thread only.

#include "platform/foundation/Seam.h"

#include <cstdint>
#include <functional>

namespace rider {

struct RQRealTimeAnnotationSeam : platform::SeamHolder<RQRealTimeAnnotationSeam> {
    // Milliseconds; 0 restores the default delay.
    platform::Seam<void(std::int64_t delayMs)> setFixedRealTimeDelayInMs { "RQRealTimeAnnotationSeam.setFixedRealTimeDelayInMs" };
};

} // namespace rider
