#pragma once

// Where the root container reaches the Bluetooth proximity search that a later part of the
// application brings: whether the device can search, and a new search service. Unset, the device
// cannot search. Lives in a shared instance, so every test starts with none. Main thread only.

#include "platform/foundation/SharedInstances.h"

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

struct RQProximityServiceRiderSeam {
    std::function<bool()> supportsProximity;
    std::function<std::shared_ptr<RQProximityServiceRider>()> create;

    static RQProximityServiceRiderSeam& shared()
    {
        return *platform::SharedInstances::get<RQProximityServiceRiderSeam>();
    }
};

} // namespace rider
