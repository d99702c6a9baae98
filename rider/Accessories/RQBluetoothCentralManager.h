#pragma once

// The central role for one service and its characteristics: scans for devices that advertise the
// service, connects to them, discovers the service and the wanted characteristics before calling
// a device connected, and keeps every device in at most one of three sets (discovered, connecting,
// connected). A device whose link drops with an error is connected again, with a growing pause
// between attempts and a limit, so that a flaky device near the rider cannot keep the radio busy.
// Main thread only.

#include "platform/bluetooth/Bluetooth.h"
#include "platform/foundation/Clock.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {
class DelayedBlock;
}

namespace rider {

using RQBluetoothPeripheral = std::shared_ptr<platform::BluetoothPeripheral>;

// The error domain of the proximity exchange, and its one code: a device without the service.
inline constexpr const char* kRQBluetoothErrorDomain = "com.tavo.bluetooth";
inline constexpr long kRQBluetoothErrorMissingService = 1;

class RQBluetoothCentralManager;

// Every operation is optional.
class RQBluetoothCentralManagerDelegate {
public:
    virtual ~RQBluetoothCentralManagerDelegate() = default;
    virtual void bluetoothCentralManagerDidDiscoverPeripheral(RQBluetoothCentralManager&, const RQBluetoothPeripheral&) { }
    virtual void bluetoothCentralManagerDidConnectToPeripheral(RQBluetoothCentralManager&, const RQBluetoothPeripheral&) { }
    virtual void bluetoothCentralManagerDidFailToConnectToPeripheral(RQBluetoothCentralManager&, const RQBluetoothPeripheral&,
        const platform::Error&) { }
    virtual void bluetoothCentralManagerDidDisconnectFromPeripheral(RQBluetoothCentralManager&, const RQBluetoothPeripheral&,
        const std::optional<platform::Error>&) { }
    // `characteristicUUID` in upper case with dashes.
    virtual void bluetoothCentralManagerDidUpdateValue(RQBluetoothCentralManager&, const platform::BluetoothBytes&,
        const std::string& /*characteristicUUID*/, const RQBluetoothPeripheral&) { }
    virtual void bluetoothCentralManagerDidReadRSSIForPeripheral(RQBluetoothCentralManager&, const RQBluetoothPeripheral&) { }
};

class RQBluetoothCentralManager final : public platform::Object,
                                        public platform::BluetoothCentralDelegate,
                                        public platform::BluetoothPeripheralDelegate {
public:
    // Pauses before reconnecting a device whose link dropped with an error, one per consecutive
    // drop; after the last one the device is forgotten. A link that stayed up for
    // kReconnectionResetAfter starts the count again.
    static const std::vector<platform::Duration>& reconnectionDelays();
    static constexpr platform::Duration kReconnectionResetAfter = std::chrono::seconds(30);

    // A wrapper needs its UUIDs: raises NSObjectNotAvailableException.
    [[noreturn]] static std::shared_ptr<RQBluetoothCentralManager> create();
    // On a new central of the application's back-end (platform::BluetoothCentral::create()) unless
    // one is given. Raises NSObjectNotAvailableException without a service UUID.
    static std::shared_ptr<RQBluetoothCentralManager> create(const std::string& serviceUUID,
        const std::vector<std::string>& characteristicUUIDs, std::shared_ptr<platform::BluetoothCentral> central = nullptr);
    ~RQBluetoothCentralManager() override;

    const std::shared_ptr<platform::BluetoothCentral>& centralManager() const { return m_centralManager; }
    const std::string& serviceUUID() const { return m_serviceUUID; }
    const std::vector<std::string>& characteristicUUIDs() const { return m_characteristicUUIDs; }
    bool shouldStartScanning() const { return m_shouldStartScanning; }
    const std::set<RQBluetoothPeripheral>& discoveredPeripherals() const { return m_discoveredPeripherals; }
    const std::set<RQBluetoothPeripheral>& connectingPeripherals() const { return m_connectingPeripherals; }
    const std::set<RQBluetoothPeripheral>& connectedPeripherals() const { return m_connectedPeripherals; }
    void setDelegate(std::weak_ptr<RQBluetoothCentralManagerDelegate> delegate) { m_delegate = std::move(delegate); }

    void startScanning();
    void stopScanning();
    void connectToPeripheral(const RQBluetoothPeripheral&);
    void disconnectPeripheral(const RQBluetoothPeripheral&);
    void disconnectAllPeripherals();
    void writeValue(const platform::BluetoothBytes&, const std::string& characteristicUUID, const RQBluetoothPeripheral&);
    void setNotifyUpdates(bool notify, const std::string& characteristicUUID, const RQBluetoothPeripheral&);
    void readRSSIForPeripheral(const RQBluetoothPeripheral&);

    // The first service (characteristic) with that UUID, or none.
    static const platform::BluetoothService* serviceForPeripheral(const platform::BluetoothPeripheral&, const std::string& uuid);
    static const platform::BluetoothCharacteristic* characteristicForService(const platform::BluetoothService&, const std::string& uuid);

    // platform::BluetoothCentralDelegate
    void centralDidUpdateState(platform::BluetoothCentral&) override;
    void centralDidDiscoverPeripheral(platform::BluetoothCentral&, const RQBluetoothPeripheral&, int rssi) override;
    void centralDidConnectPeripheral(platform::BluetoothCentral&, const RQBluetoothPeripheral&) override;
    void centralDidFailToConnectPeripheral(platform::BluetoothCentral&, const RQBluetoothPeripheral&, const platform::Error&) override;
    void centralDidDisconnectPeripheral(platform::BluetoothCentral&, const RQBluetoothPeripheral&,
        const std::optional<platform::Error>&) override;
    // platform::BluetoothPeripheralDelegate
    void peripheralDidDiscoverServices(platform::BluetoothPeripheral&, const std::optional<platform::Error>&) override;
    void peripheralDidDiscoverCharacteristics(platform::BluetoothPeripheral&, const std::string& serviceUUID,
        const std::optional<platform::Error>&) override;
    void peripheralDidUpdateValue(platform::BluetoothPeripheral&, const std::string& characteristicUUID,
        const platform::BluetoothBytes&, const std::optional<platform::Error>&) override;
    void peripheralDidReadRSSI(platform::BluetoothPeripheral&, int dBm, const std::optional<platform::Error>&) override;

private:
    enum class Container { Discovered = 0, Connecting = 1, Connected = 2, Forgotten = 3 };

    RQBluetoothCentralManager(std::string serviceUUID, std::vector<std::string> characteristicUUIDs,
        std::shared_ptr<platform::BluetoothCentral>);
    void updateContainerForPeripheral(const RQBluetoothPeripheral&, Container);
    // The shared object behind a reference the peripheral delegate hands over.
    RQBluetoothPeripheral known(platform::BluetoothPeripheral&) const;
    void failConnection(const RQBluetoothPeripheral&, const platform::Error&);
    void reconnectLater(const RQBluetoothPeripheral&);
    void cancelReconnection(const RQBluetoothPeripheral&);
    const platform::BluetoothCharacteristic* characteristicOf(const RQBluetoothPeripheral&, const std::string& uuid) const;
    std::shared_ptr<RQBluetoothCentralManagerDelegate> delegate() const { return m_delegate.lock(); }

    std::shared_ptr<platform::BluetoothCentral> m_centralManager;
    std::string m_serviceUUID;
    std::vector<std::string> m_characteristicUUIDs;
    bool m_shouldStartScanning { false };
    std::set<RQBluetoothPeripheral> m_discoveredPeripherals;
    std::set<RQBluetoothPeripheral> m_connectingPeripherals;
    std::set<RQBluetoothPeripheral> m_connectedPeripherals;
    std::weak_ptr<RQBluetoothCentralManagerDelegate> m_delegate;
    // Devices whose link is up, whatever set they are in (a failed discovery leaves the link up
    // with the device back among the discovered), so that letting go of all ends every link.
    std::set<RQBluetoothPeripheral> m_linkedPeripherals;

    // Reconnection after a lost link, per device: consecutive drops, when the link last came up,
    // and the pending attempt.
    struct Reconnection {
        std::size_t drops { 0 };
        std::optional<platform::TimePoint> connectedAt;
        std::shared_ptr<platform::DelayedBlock> pending;
    };
    std::map<RQBluetoothPeripheral, Reconnection> m_reconnections;
};

} // namespace rider
