#pragma once

// The rider application's device utilities (RQDeviceUtilities.h): the one instance the shared
// code reaches through RQSharedDeviceUtilitiesRider(), adding the install identifier to the
// device identifiers.
//
//   auto ids = RQSharedDeviceUtilitiesRider()->deviceIds();   // "bluetoothMac", "tavoId"
//
// This system has no advertising identifier of its own: a random UUID kept in the keychain stands
// for it where the service requires one (the account validation), always with tracking off. The
// device identifiers never carry it ("advertiserId" and "advertiserTrackingEnabled" are not sent
// with every message). Main thread only.

#include "rider/Models/RQDeviceUtilities.h"

#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQDeviceIdentifierStore;

// The keychain item of the advertising identifier.
inline constexpr const char* kAdvertisingIdentifierKeychainService = "tavo-device-identifier";
inline constexpr const char* kAdvertisingIdentifierKeychainAccount = "advertising-id";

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
    // The advertising identifier as upper-case UUID text: the stored one, made on first use; all
    // zeros (what a device that limits tracking reports) when the keychain fails.
    std::string advertisingIdentifier() const;
    // Whether the rider allows tracking by the advertising identifier: never on this system.
    bool isAdvertisingTrackingEnabled() const { return false; }

private:
    RQDeviceUtilitiesRider();

    mutable std::unique_ptr<platform::Json> m_deviceIds;
    std::shared_ptr<RQDeviceIdentifierStore> m_advertisingIdentifierStore;
};

std::shared_ptr<RQDeviceUtilitiesRider> RQSharedDeviceUtilitiesRider();

} // namespace rider
