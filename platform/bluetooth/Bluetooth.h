#pragma once

// Bluetooth Low Energy as the proximity search uses it: the central role (scan for devices that
// advertise a service, connect, walk their GATT services and characteristics, turn on
// notifications, write without response, read the signal strength) and the peripheral role
// (publish one service, advertise it, answer writes, notify subscribers). Every callback arrives
// on the main queue, never inside the call that caused it; all calls are main-thread only.
//
//   auto central = platform::BluetoothCentral::create();   // the application's back-end
//   central->setDelegate(myDelegate);                       // hears the state first
//   central->scanForPeripherals({ kServiceUUID });          // once powered on
//
// Back-ends: BlueZ over D-Bus (BlueZCentral.h) for the central role on a desktop, and an
// in-process simulated radio (SimulatedBluetoothRadio.h) for both roles in tests. Without an
// installed back-end, a central reports BluetoothState::Unsupported and does nothing.
//
// UUIDs travel as text in upper case with dashes ("35EE33EA-68C7-4FBD-8682-44EEB3DF13E2");
// back-ends normalise what they read with normalizedBluetoothUUID().

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using BluetoothBytes = std::vector<std::uint8_t>;

enum class BluetoothState { Unknown, Resetting, Unsupported, Unauthorized, PoweredOff, PoweredOn };
// "unknown", "resetting", "unsupported", "unauthorized", "poweredOff", "poweredOn".
const char* bluetoothStateName(BluetoothState);

// Errors the back-ends report (a failed connection, a lost link, a refused GATT operation).
inline constexpr const char* kBluetoothErrorDomain = "platform.bluetooth";
enum BluetoothErrorCode : long {
    kBluetoothErrorUnknown = 0,
    kBluetoothErrorConnectionFailed = 1,
    kBluetoothErrorConnectionLost = 2,
    kBluetoothErrorNotConnected = 3,
    kBluetoothErrorOperationFailed = 4,
    kBluetoothErrorNotPoweredOn = 5,
};
Error bluetoothError(long code, std::string description);

// Upper case, surrounding spaces removed; a 16- or 32-bit short form stays as it is.
std::string normalizedBluetoothUUID(std::string_view);

// ATT result codes a peripheral answers a write with.
enum class BluetoothATTResult : std::uint8_t { Success = 0x00, WriteNotPermitted = 0x03, AttributeNotFound = 0x0A };

// Characteristic properties and attribute permissions, as bit masks.
enum BluetoothCharacteristicProperty : unsigned {
    kBluetoothPropertyRead = 0x02,
    kBluetoothPropertyWriteWithoutResponse = 0x04,
    kBluetoothPropertyWrite = 0x08,
    kBluetoothPropertyNotify = 0x10,
};
enum BluetoothAttributePermission : unsigned {
    kBluetoothPermissionReadable = 0x01,
    kBluetoothPermissionWriteable = 0x02,
};

struct BluetoothCharacteristic {
    std::string uuid;
    unsigned properties { 0 };
    bool operator==(const BluetoothCharacteristic&) const = default;
};

struct BluetoothService {
    std::string uuid;
    bool primary { true };
    // Those discovered so far (for a remote service) or published (for our own).
    std::vector<BluetoothCharacteristic> characteristics;
    // For a published characteristic; remote ones do not say.
    std::vector<unsigned> permissions;
    bool operator==(const BluetoothService&) const = default;
};

class BluetoothPeripheral;

// What a remote device tells its owner. Every operation is optional.
class BluetoothPeripheralDelegate {
public:
    virtual ~BluetoothPeripheralDelegate() = default;
    virtual void peripheralDidDiscoverServices(BluetoothPeripheral&, const std::optional<Error>&) { }
    virtual void peripheralDidDiscoverCharacteristics(BluetoothPeripheral&, const std::string& /*serviceUUID*/,
        const std::optional<Error>&) { }
    virtual void peripheralDidUpdateValue(BluetoothPeripheral&, const std::string& /*characteristicUUID*/,
        const BluetoothBytes&, const std::optional<Error>&) { }
    virtual void peripheralDidReadRSSI(BluetoothPeripheral&, int /*dBm*/, const std::optional<Error>&) { }
    virtual void peripheralDidModifyServices(BluetoothPeripheral&) { }
};

// A remote device as one central sees it: the same object every time that central reports it.
class BluetoothPeripheral : public Object {
public:
    virtual std::string identifier() const = 0;

    // The services found by discoverServices, each with the characteristics found by
    // discoverCharacteristics.
    const std::vector<BluetoothService>& services() const { return m_services; }
    // The signal strength of the last readRSSI, in dBm.
    std::optional<int> rssi() const { return m_rssi; }

    void setDelegate(std::weak_ptr<BluetoothPeripheralDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<BluetoothPeripheralDelegate> delegate() const { return m_delegate.lock(); }

    // Finds the services with these UUIDs (all when empty); peripheralDidDiscoverServices follows.
    virtual void discoverServices(const std::vector<std::string>& serviceUUIDs) = 0;
    // Finds these characteristics of a discovered service; peripheralDidDiscoverCharacteristics follows.
    virtual void discoverCharacteristics(const std::vector<std::string>& characteristicUUIDs, const std::string& serviceUUID) = 0;
    // Values of the characteristic then arrive through peripheralDidUpdateValue.
    virtual void setNotifyValue(bool enabled, const std::string& serviceUUID, const std::string& characteristicUUID) = 0;
    virtual void writeValueWithoutResponse(const BluetoothBytes&, const std::string& serviceUUID,
        const std::string& characteristicUUID) = 0;
    // peripheralDidReadRSSI follows, after rssi() has taken the value.
    virtual void readRSSI() = 0;

protected:
    std::vector<BluetoothService> m_services;
    std::optional<int> m_rssi;

private:
    std::weak_ptr<BluetoothPeripheralDelegate> m_delegate;
};

class BluetoothCentral;

class BluetoothCentralDelegate {
public:
    virtual ~BluetoothCentralDelegate() = default;
    virtual void centralDidUpdateState(BluetoothCentral&) { }
    virtual void centralDidDiscoverPeripheral(BluetoothCentral&, const std::shared_ptr<BluetoothPeripheral>&, int /*rssi*/) { }
    virtual void centralDidConnectPeripheral(BluetoothCentral&, const std::shared_ptr<BluetoothPeripheral>&) { }
    virtual void centralDidFailToConnectPeripheral(BluetoothCentral&, const std::shared_ptr<BluetoothPeripheral>&, const Error&) { }
    // Without an error when the disconnection was asked for (cancelConnection).
    virtual void centralDidDisconnectPeripheral(BluetoothCentral&, const std::shared_ptr<BluetoothPeripheral>&,
        const std::optional<Error>&) { }
};

// The central role. The state starts Unknown and the delegate hears every change, the first one
// included. Scanning, connecting and GATT calls act only while PoweredOn; leaving PoweredOn ends
// the scan and every connection without further callbacks.
class BluetoothCentral : public Object {
public:
    using Factory = std::function<std::shared_ptr<BluetoothCentral>()>;

    virtual BluetoothState state() const = 0;
    void setDelegate(std::weak_ptr<BluetoothCentralDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<BluetoothCentralDelegate> delegate() const { return m_delegate.lock(); }

    // Reports each device that advertises one of these services once per scan.
    virtual void scanForPeripherals(const std::vector<std::string>& serviceUUIDs) = 0;
    virtual void stopScan() = 0;
    virtual bool isScanning() const = 0;
    // centralDidConnectPeripheral follows, also when the link is already up.
    virtual void connect(const std::shared_ptr<BluetoothPeripheral>&) = 0;
    // Ends a connection or a pending attempt; centralDidDisconnectPeripheral follows without error.
    virtual void cancelConnection(const std::shared_ptr<BluetoothPeripheral>&) = 0;

    // A new central of the application's back-end, or, without one, a central that reports
    // Unsupported (a device without Bluetooth).
    static std::shared_ptr<BluetoothCentral> create();
    // nullptr brings the unsupported central back. Main thread only.
    static void setFactory(Factory);

private:
    std::weak_ptr<BluetoothCentralDelegate> m_delegate;
};

// A central connected to our peripheral, as the peripheral role sees it.
class BluetoothRemoteCentral : public Object {
public:
    explicit BluetoothRemoteCentral(std::string identifier)
        : m_identifier(std::move(identifier))
    {
    }
    const std::string& identifier() const { return m_identifier; }

private:
    std::string m_identifier;
};

struct BluetoothWriteRequest {
    std::shared_ptr<BluetoothRemoteCentral> central;
    std::string characteristicUUID;
    BluetoothBytes value;
    std::uint64_t identifier { 0 };
};

class BluetoothPeripheralManager;

class BluetoothPeripheralManagerDelegate {
public:
    virtual ~BluetoothPeripheralManagerDelegate() = default;
    virtual void peripheralManagerDidUpdateState(BluetoothPeripheralManager&) { }
    virtual void peripheralManagerDidReceiveWriteRequests(BluetoothPeripheralManager&, const std::vector<BluetoothWriteRequest>&) { }
    virtual void peripheralManagerCentralDidSubscribe(BluetoothPeripheralManager&, const std::shared_ptr<BluetoothRemoteCentral>&,
        const std::string& /*characteristicUUID*/) { }
};

// The peripheral role: our own device publishing a service for centrals to find.
class BluetoothPeripheralManager : public Object {
public:
    virtual BluetoothState state() const = 0;
    void setDelegate(std::weak_ptr<BluetoothPeripheralManagerDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<BluetoothPeripheralManagerDelegate> delegate() const { return m_delegate.lock(); }

    virtual void addService(const BluetoothService&) = 0;
    virtual void startAdvertising(const std::vector<std::string>& serviceUUIDs) = 0;
    virtual void stopAdvertising() = 0;
    virtual bool isAdvertising() const = 0;
    // Answers one write request; a write without response takes no answer, and one answered
    // twice keeps the first.
    virtual void respond(const BluetoothWriteRequest&, BluetoothATTResult) = 0;
    // Notifies the subscribers of the first published characteristic with that UUID: those in
    // `centrals`, or all of them when it is nullopt. False when nothing could be sent.
    virtual bool updateValue(const BluetoothBytes&, const std::string& characteristicUUID,
        const std::optional<std::vector<std::shared_ptr<BluetoothRemoteCentral>>>& centrals) = 0;

private:
    std::weak_ptr<BluetoothPeripheralManagerDelegate> m_delegate;
};

} // namespace platform
