#pragma once

// The destination search for a pickup: recent places around the pickup, searched at once, with
// the destination's title and prompt, and the web geocoder's answers filtered for a destination.
// Main thread only.

#include "rider/Location/RQSearchViewController.h"

namespace rider {

class RQDestinationViewController : public RQSearchViewController {
public:
    static std::shared_ptr<RQDestinationViewController> create(
        const RQLocation& pickupLocation, std::optional<std::int64_t> vehicleViewId);
    RQDestinationViewController(const RQLocation& pickupLocation, std::optional<std::int64_t> vehicleViewId);
};

} // namespace rider
