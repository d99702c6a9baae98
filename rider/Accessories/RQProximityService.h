#pragma once

// The search for the driver's device near a pickup, as the root container drives it: started
// with the trip id while the rider waits, stopped (and every device let go) otherwise. Main
// thread only.

#include "platform/foundation/Object.h"

#include <string>

namespace rider {

// The proximity service and the characteristics of the exchange with the driver's device, in the
// order the central is given them.
inline constexpr const char* kRQProximityServiceUUID = "35EE33EA-68C7-4FBD-8682-44EEB3DF13E2";
inline constexpr const char* kRQProximitySignalStrengthCharacteristicUUID = "453C7C3C-1DA3-4438-9649-CA047B849DE1";
inline constexpr const char* kRQProximityTripIdCharacteristicUUID = "71357A1F-9863-4AF6-8DE9-F59EFCF980B3";
inline constexpr const char* kRQProximityStatusCharacteristicUUID = "65D685F0-5E39-4963-B441-6FAA62128C7C";

class RQProximityService : public platform::Object {
public:
    // Whether this system can search at all. Every system this program runs on has the Bluetooth
    // layer; a machine without an adapter says so through the central's "unsupported" state.
    static bool supportsProximity() { return true; }

    virtual void startDiscoveringPeersWithTripId(const std::string& tripId) = 0;
    virtual void stopDiscoveringPeers() = 0;
    // Lets go of every device found, connecting or connected.
    virtual void disconnectAllPeers() = 0;
};

} // namespace rider
