#pragma once

// The map's real-time annotations, which sit above the networking code: the delay by which the
// vehicles on the map run behind real time, as the service sets it. Unset, the value goes nowhere.
// Lives in a shared instance, so every test starts with none. Main thread only.

#include "platform/foundation/SharedInstances.h"

#include <cstdint>
#include <functional>

namespace rider {

struct RQRealTimeAnnotationSeam {
    // Milliseconds; 0 restores the default delay.
    std::function<void(std::int64_t delayMs)> setFixedRealTimeDelayInMs;

    static RQRealTimeAnnotationSeam& shared()
    {
        return *platform::SharedInstances::get<RQRealTimeAnnotationSeam>();
    }
};

} // namespace rider
