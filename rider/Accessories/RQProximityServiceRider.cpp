/*
 * Drives the exchange as a chain of delegate callbacks from the central manager: a device found is
 * connected, a device connected is given the trip id, and the status it sends back decides what
 * happens next. Starting must come first, since it stores the trip id that the connect callback
 * writes.
 */
#include "rider/Accessories/RQProximityServiceRider.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"

namespace rider {

std::shared_ptr<RQProximityServiceRider> RQProximityServiceRider::create(std::shared_ptr<platform::BluetoothCentral> central)
{
    auto service = std::shared_ptr<RQProximityServiceRider>(new RQProximityServiceRider());
    service->m_bluetoothCentralManager = RQBluetoothCentralManager::create(kRQProximityServiceUUID,
        { kRQProximitySignalStrengthCharacteristicUUID, kRQProximityTripIdCharacteristicUUID, kRQProximityStatusCharacteristicUUID },
        std::move(central));
    // The service owns the manager, so the manager gets only a weak reference back; a strong one
    // would keep both alive.
    service->m_bluetoothCentralManager->setDelegate(service->weakAs<RQProximityServiceRider>());
    return service;
}

platform::BluetoothBytes RQProximityServiceRider::signalStrengthData(int dBm)
{
    // Going through unsigned 32 bits gives the two's complement pattern for the shifts to cut up:
    // -60 becomes 0xFFFFFFC4 and goes out as C4 FF FF FF.
    const auto bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(dBm));
    return { static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits >> 16),
        static_cast<std::uint8_t>(bits >> 24) };
}

void RQProximityServiceRider::startDiscoveringPeersWithTripId(const std::string& tripId)
{
    platform::assertMainThread();
    // Set before the scan, so that the first device to connect already gets this trip's id. The
    // bytes are the id's characters with no terminator, and stopping does not clear them.
    m_tripIdData.assign(tripId.begin(), tripId.end());
    m_bluetoothCentralManager->startScanning();
}

void RQProximityServiceRider::stopDiscoveringPeers()
{
    platform::assertMainThread();
    m_bluetoothCentralManager->stopScanning();
}

void RQProximityServiceRider::disconnectAllPeers()
{
    platform::assertMainThread();
    m_bluetoothCentralManager->disconnectAllPeripherals();
}

void RQProximityServiceRider::bluetoothCentralManagerDidDiscoverPeripheral(
    RQBluetoothCentralManager& manager, const RQBluetoothPeripheral& peripheral)
{
    manager.connectToPeripheral(peripheral);
}

void RQProximityServiceRider::bluetoothCentralManagerDidConnectToPeripheral(
    RQBluetoothCentralManager& manager, const RQBluetoothPeripheral& peripheral)
{
    // Notifications are asked for before the trip id is written, so that the status the device
    // sends in answer is not missed.
    manager.setNotifyUpdates(true, kRQProximityStatusCharacteristicUUID, peripheral);
    manager.writeValue(m_tripIdData, kRQProximityTripIdCharacteristicUUID, peripheral);
}

void RQProximityServiceRider::bluetoothCentralManagerDidUpdateValue(RQBluetoothCentralManager& manager,
    const platform::BluetoothBytes& value, const std::string& characteristicUUID, const RQBluetoothPeripheral& peripheral)
{
    if (characteristicUUID != kRQProximityStatusCharacteristicUUID)
        return;
    // Matched exactly, including case; any other text is ignored.
    const std::string status(value.begin(), value.end());
    if (status == "OK") {
        manager.stopScanning();
    } else if (status == "RequestRSSI") {
        manager.stopScanning();
        manager.readRSSIForPeripheral(peripheral);
    } else if (status == "Error") {
        // Unlike the two branches above, this one does not stop the scan, so the search can go on
        // with other devices.
        manager.disconnectPeripheral(peripheral);
    }
}

void RQProximityServiceRider::bluetoothCentralManagerDidReadRSSIForPeripheral(
    RQBluetoothCentralManager& manager, const RQBluetoothPeripheral& peripheral)
{
    const auto rssi = peripheral->rssi();
    // Without a reading nothing is written, and the request goes unanswered.
    if (!rssi)
        return;
    manager.writeValue(signalStrengthData(*rssi), kRQProximitySignalStrengthCharacteristicUUID, peripheral);
}

} // namespace rider
