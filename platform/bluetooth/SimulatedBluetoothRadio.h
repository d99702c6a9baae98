#pragma once

// An in-process Bluetooth radio on which centrals and peripheral managers meet: each peripheral
// manager made here is one device within range, found by the centrals' scans while it advertises,
// with its published services, its signal strength and failure switches that a test scripts.
// Everything is delivered on the main queue (after the connection latency, for connections), so
// tests run it with the manual clock. Main thread only.
//
//   auto radio = platform::SimulatedBluetoothRadio::create();
//   auto device = radio->makePeripheralManager("driver");   // the other end, in the test
//   platform::BluetoothCentral::setFactory(radio->centralFactory());
//   radio->setFaults(*device, { .connectError = platform::bluetoothError(1, "refused") });

#include "platform/bluetooth/Bluetooth.h"
#include "platform/foundation/Clock.h"

#include <map>
#include <set>

namespace platform {

class SimulatedBluetoothRadio final : public Object {
public:
    // What a device does wrong, until changed.
    struct Faults {
        // A connection attempt fails with this error.
        std::optional<Error> connectError {};
        // Service discovery fails with this error.
        std::optional<Error> serviceDiscoveryError {};
        // Characteristic discovery fails with this error.
        std::optional<Error> characteristicDiscoveryError {};
        // The device advertises its services but its GATT table hides them.
        bool hidesServices { false };
        // Reading the device's signal strength fails with this error.
        std::optional<Error> rssiError {};
    };

    static std::shared_ptr<SimulatedBluetoothRadio> create();

    // The state every central and peripheral manager of this radio reports; PoweredOn at first.
    // Leaving PoweredOn ends every scan, advertisement and connection.
    BluetoothState state() const { return m_state; }
    void setState(BluetoothState);

    // How long a connection attempt takes (zero: the next turn of the main queue).
    void setConnectionLatency(Duration latency) { m_connectionLatency = latency; }

    std::shared_ptr<BluetoothCentral> makeCentral();
    BluetoothCentral::Factory centralFactory();
    // A device within range; `name` also makes its identifier unique ("name-1").
    std::shared_ptr<BluetoothPeripheralManager> makePeripheralManager(const std::string& name);

    // The identifier centrals see the device by.
    std::string identifierOf(const BluetoothPeripheralManager& device) const;
    void setFaults(const BluetoothPeripheralManager& device, Faults);
    void setRSSI(const BluetoothPeripheralManager& device, int dBm);
    // The device's link to every central drops, as when it goes out of range: the centrals hear
    // of a disconnection with `error`.
    void dropConnections(const BluetoothPeripheralManager& device, const Error& error);

    // How many centrals hold a connection to the device now, and how many attempts it has seen.
    std::size_t connectionCount(const BluetoothPeripheralManager& device) const;
    std::size_t connectionAttemptCount(const BluetoothPeripheralManager& device) const;
    // The answers the device gave to writes, in order.
    std::vector<BluetoothATTResult> writeResults(const BluetoothPeripheralManager& device) const;
    // A central writes `value` to `characteristicUUID` of the device whether or not it found such a
    // characteristic, as a misbehaving or older central would; the device answers as it answers
    // any write (see writeResults).
    void writeFromStrangerForTesting(const BluetoothPeripheralManager& device, const std::string& characteristicUUID,
        const BluetoothBytes& value);

private:
    class Central;
    class RemotePeripheral;
    class Device;
    friend class Central;
    friend class RemotePeripheral;
    friend class Device;

    SimulatedBluetoothRadio() = default;
    struct DeviceRecord;
    DeviceRecord* record(const std::string& deviceId);
    const DeviceRecord* record(const std::string& deviceId) const;
    DeviceRecord* record(const BluetoothPeripheralManager&);
    const DeviceRecord* record(const BluetoothPeripheralManager&) const;
    std::vector<std::shared_ptr<Central>> liveCentrals();
    void offerToScanners(const std::string& deviceId);
    void deliverWrite(const std::string& deviceId, const std::shared_ptr<BluetoothRemoteCentral>&,
        const std::string& characteristicUUID, const BluetoothBytes&);
    void notify(const std::string& deviceId, const std::string& characteristicUUID, const BluetoothBytes&,
        const std::optional<std::vector<std::shared_ptr<BluetoothRemoteCentral>>>& centrals);

    struct DeviceRecord {
        std::weak_ptr<Device> device;
        std::vector<BluetoothService> services;
        std::vector<std::string> advertisedUUIDs;
        bool advertising { false };
        Faults faults;
        int rssi { -60 };
        std::size_t connectionAttempts { 0 };
        // Centrals (by identifier) connected, and their subscriptions by characteristic UUID.
        std::set<std::string> connectedCentrals;
        std::map<std::string, std::set<std::string>> subscribers;
        std::vector<BluetoothATTResult> writeResults;
        std::set<std::uint64_t> answeredWrites;
    };

    BluetoothState m_state { BluetoothState::PoweredOn };
    Duration m_connectionLatency { Duration::zero() };
    std::map<std::string, DeviceRecord> m_devices;
    std::vector<std::weak_ptr<Central>> m_centrals;
    std::size_t m_nextIdentifier { 1 };
    std::uint64_t m_nextWrite { 1 };
};

} // namespace platform
