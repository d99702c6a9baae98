#pragma once

// Where the root container reaches the Bluetooth proximity search that a later part of the
// application brings: whether the device can search, and a new search service. Unset, the device
// cannot search. Lives in a shared instance, so every test starts with none. Main thread only.

#include "platform/foundation/Seam.h"

#include <functional>
#include <memory>
#include <string>

namespace rider {

// The search for the driver's device near a pickup.
class RQProximityServiceRider {
public:
    virtual ~RQProximityServiceRider() = default;
    virtual void startDiscoveringPeersWithTripId(const std::string& tripId) = 0;
    virtual void stopDiscoveringPeers() = 0;
    virtual void disconnectAllPeers() = 0;
};

struct RQProximityServiceRiderSeam : platform::SeamHolder<RQProximityServiceRiderSeam> {
    platform::Seam<bool()> supportsProximity { "RQProximityServiceRiderSeam.supportsProximity" };
    platform::Seam<std::shared_ptr<RQProximityServiceRider>()> create { "RQProximityServiceRiderSeam.create" };
};

} // namespace rider
