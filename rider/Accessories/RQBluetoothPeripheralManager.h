#pragma once

// The peripheral role for one primary service: publishes the service with its characteristics
// (each readable, writable with and without response, and notifying) the first time advertising
// starts while the radio is on, advertises it, and answers every write by sending the written
// value back to the writer as a notification. It is the driver's end of the proximity exchange.
// Main thread only.

#include "platform/bluetooth/Bluetooth.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

class RQBluetoothPeripheralManager;

class RQBluetoothPeripheralManagerDelegate {
public:
    virtual ~RQBluetoothPeripheralManagerDelegate() = default;
    // A central wrote `value`; `characteristicUUID` in upper case with dashes.
    virtual void bluetoothPeripheralManagerDidWriteValue(RQBluetoothPeripheralManager&, const platform::BluetoothBytes&,
        const std::string& /*characteristicUUID*/, const std::shared_ptr<platform::BluetoothRemoteCentral>&) { }
};

class RQBluetoothPeripheralManager final : public platform::Object, public platform::BluetoothPeripheralManagerDelegate {
public:
    // Properties and permissions of every characteristic of the service.
    static constexpr unsigned kCharacteristicProperties = platform::kBluetoothPropertyRead
        | platform::kBluetoothPropertyWriteWithoutResponse | platform::kBluetoothPropertyWrite | platform::kBluetoothPropertyNotify;
    static constexpr unsigned kCharacteristicPermissions = platform::kBluetoothPermissionReadable | platform::kBluetoothPermissionWriteable;

    // A wrapper needs its UUIDs: raises NSObjectNotAvailableException.
    [[noreturn]] static std::shared_ptr<RQBluetoothPeripheralManager> create();
    // Raises NSObjectNotAvailableException without a service UUID.
    static std::shared_ptr<RQBluetoothPeripheralManager> create(const std::string& serviceUUID,
        const std::vector<std::string>& characteristicUUIDs, std::shared_ptr<platform::BluetoothPeripheralManager> peripheralManager);

    const std::shared_ptr<platform::BluetoothPeripheralManager>& peripheralManager() const { return m_peripheralManager; }
    const std::string& serviceUUID() const { return m_serviceUUID; }
    const std::vector<platform::BluetoothCharacteristic>& characteristics() const { return m_characteristics; }
    // Published on the first start of advertising while powered on.
    const std::optional<platform::BluetoothService>& service() const { return m_service; }
    bool shouldStartAdvertising() const { return m_shouldStartAdvertising; }
    void setDelegate(std::weak_ptr<RQBluetoothPeripheralManagerDelegate> delegate) { m_delegate = std::move(delegate); }

    void startAdvertising();
    void stopAdvertising();
    // Sends `value` as a notification of the first characteristic with that UUID, to `centrals`
    // or, when nullopt, to every subscriber.
    bool updateValue(const platform::BluetoothBytes& value, const std::string& characteristicUUID,
        const std::optional<std::vector<std::shared_ptr<platform::BluetoothRemoteCentral>>>& centrals);

    // platform::BluetoothPeripheralManagerDelegate
    void peripheralManagerDidUpdateState(platform::BluetoothPeripheralManager&) override;
    void peripheralManagerDidReceiveWriteRequests(platform::BluetoothPeripheralManager&,
        const std::vector<platform::BluetoothWriteRequest>&) override;

private:
    RQBluetoothPeripheralManager(std::string serviceUUID, std::vector<std::string> characteristicUUIDs,
        std::shared_ptr<platform::BluetoothPeripheralManager>);
    void advertise();

    std::shared_ptr<platform::BluetoothPeripheralManager> m_peripheralManager;
    std::string m_serviceUUID;
    std::vector<platform::BluetoothCharacteristic> m_characteristics;
    std::optional<platform::BluetoothService> m_service;
    bool m_shouldStartAdvertising { false };
    std::weak_ptr<RQBluetoothPeripheralManagerDelegate> m_delegate;
};

} // namespace rider
