#pragma once

// Where the root container reaches the Bluetooth proximity search: whether the device can search,
// and a new search service on the application's Bluetooth back-end, which the composition chooses.
// Unset, the device cannot search. Lives in a shared instance, so every test starts with none.
// Main thread only.

#include "rider/Accessories/RQProximityService.h"

#include "platform/foundation/Seam.h"

#include <functional>
#include <memory>

namespace rider {

struct RQProximityServiceRiderSeam : platform::SeamHolder<RQProximityServiceRiderSeam> {
    platform::Seam<bool()> supportsProximity { "RQProximityServiceRiderSeam.supportsProximity" };
    platform::Seam<std::shared_ptr<RQProximityService>()> create { "RQProximityServiceRiderSeam.create" };
};

} // namespace rider
