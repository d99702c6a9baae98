#pragma once

// The rider application's device utilities (RQDeviceUtilities.h): the one instance the shared
// code reaches through RQSharedDeviceUtilitiesRider(), adding the install identifier to the
// device identifiers.
//
//   auto ids = RQSharedDeviceUtilitiesRider()->deviceIds();   // "bluetoothMac", "tavoId"
//
// This system has no advertising identifier, so "advertiserId" and "advertiserTrackingEnabled"
// are never sent. Main thread only.

#include "rider/Models/RQDeviceUtilities.h"

#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQDeviceUtilitiesRider final : public RQDeviceUtilities {
public:
    ~RQDeviceUtilitiesRider() override;

    // The one instance, made on first use.
    static std::shared_ptr<RQDeviceUtilitiesRider> sharedInstance();
    static void destroySharedInstance();

    // The base's identifiers with "tavoId", the install identifier; left out when the keychain
    // has none. Built once.
    platform::Json deviceIds() const override;
    // The install identifier (RQUUID::UUID()); none when the keychain failed.
    static std::optional<std::string> tavoId();

private:
    RQDeviceUtilitiesRider();

    mutable std::unique_ptr<platform::Json> m_deviceIds;
};

std::shared_ptr<RQDeviceUtilitiesRider> RQSharedDeviceUtilitiesRider();

} // namespace rider
