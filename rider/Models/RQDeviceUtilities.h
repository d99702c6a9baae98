#pragma once

// What every request says about the device: the device dictionary merged into each dispatch
// message and the anonymous configuration request (deviceInfo), the device identifiers sent
// beside it (deviceIds), the SIM carrier's codes, the hardware model and fresh random GUIDs.
//
// An abstract base: its own shared-instance operations refuse, and the rider application's
// subclass (RQDeviceUtilitiesRider.h) is the one instance, reached through
// RQSharedDeviceUtilitiesRider().
//
//   auto device = RQSharedDeviceUtilitiesRider();
//   message.update(device->deviceInfo());      // "device", "deviceId", "deviceOS", ...
//
// On this system the hardware address is that of the first network interface by name that is not
// the loopback interface and has a non-zero six-byte address; the model is the machine name of
// uname; there is no SIM. The model, the address and the base's identifiers are worked out once
// per process. Main thread only.

#include "platform/foundation/Forward.h"
#include "platform/foundation/Object.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace rider {

// The SIM carrier's codes as the system's telephony service gives them; none without a SIM.
struct RQTelephonyNetworkInfo {
    std::optional<std::string> carrierMobileNetworkCode;
    std::optional<std::string> carrierMobileCountryCode;
};

class RQDeviceUtilities : public platform::Object {
public:
    ~RQDeviceUtilities() override;

    // Both throw RQException (NSObjectNotAvailableException): only the application's subclass
    // has an instance.
    [[noreturn]] static std::shared_ptr<RQDeviceUtilities> sharedInstance();
    [[noreturn]] static void destroySharedInstance();

    // The carrier's mobile network code and mobile country code; none without a SIM.
    std::optional<std::string> carrierMNC() const;
    std::optional<std::string> carrierMCC() const;
    // A new random UUID text at each call: 36 characters, upper-case hexadecimal with "-".
    std::string GUID() const;
    // The hardware machine name ("x86_64").
    std::string model() const;
    // The hardware address as "%02X:%02X:%02X:%02X:%02X:%02X", or "error" when there is none
    // (logged once: "error getting bluetoothMac: <why>").
    std::string deviceId() const;
    // {"bluetoothMac": deviceId()}; subclasses add their identifiers.
    virtual platform::Json deviceIds() const;
    // The seven entries every request carries: "device" ("iphone"), "deviceId", "deviceOS",
    // "deviceModel", "app" (the application type), "language" and "version" (the application's
    // version). Built anew at each call.
    platform::Json deviceInfo() const;

    const RQTelephonyNetworkInfo& telephonyNetworkInfo() const { return m_telephonyNetworkInfo; }
    void setTelephonyNetworkInfo(RQTelephonyNetworkInfo info) { m_telephonyNetworkInfo = std::move(info); }

    // Where the network interfaces are listed, in place of /sys/class/net; none restores it. Read
    // when the address is first worked out.
    static void setNetworkInterfacesDirectoryForTesting(std::optional<std::filesystem::path>);

protected:
    RQDeviceUtilities();

private:
    RQTelephonyNetworkInfo m_telephonyNetworkInfo;
};

// The hardware address of the first interface by name in `interfacesDirectory` (laid out as
// /sys/class/net: one folder per interface holding an "address" file), skipping "lo" and all-zero
// or malformed addresses, as "%02X:%02X:%02X:%02X:%02X:%02X". None with the reason in `failure`.
std::optional<std::string> RQHardwareAddressOfFirstInterface(
    const std::filesystem::path& interfacesDirectory, std::string& failure);

} // namespace rider
