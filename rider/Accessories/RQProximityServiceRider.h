#pragma once

// The rider's half of the proximity exchange with the driver's device: every device that
// advertises the proximity service is connected and told the trip id; its status notifications
// "OK" and "RequestRSSI" end the scan, and each "RequestRSSI" is answered with one fresh reading
// of the signal strength (4 bytes, signed, little-endian dBm); "Error" lets that device go. The
// driver's device decides what the readings mean. Main thread only.

#include "rider/Accessories/RQBluetoothCentralManager.h"
#include "rider/Accessories/RQProximityService.h"

namespace rider {

class RQProximityServiceRider final : public RQProximityService, public RQBluetoothCentralManagerDelegate {
public:
    // On a new central of the application's Bluetooth back-end unless one is given.
    static std::shared_ptr<RQProximityServiceRider> create(std::shared_ptr<platform::BluetoothCentral> central = nullptr);

    const std::shared_ptr<RQBluetoothCentralManager>& bluetoothCentralManager() const { return m_bluetoothCentralManager; }
    const platform::BluetoothBytes& tripIdData() const { return m_tripIdData; }

    // The signal strength as the driver's device reads it.
    static platform::BluetoothBytes signalStrengthData(int dBm);

    // RQProximityService
    void startDiscoveringPeersWithTripId(const std::string& tripId) override;
    void stopDiscoveringPeers() override;
    void disconnectAllPeers() override;

    // RQBluetoothCentralManagerDelegate
    void bluetoothCentralManagerDidDiscoverPeripheral(RQBluetoothCentralManager&, const RQBluetoothPeripheral&) override;
    void bluetoothCentralManagerDidConnectToPeripheral(RQBluetoothCentralManager&, const RQBluetoothPeripheral&) override;
    void bluetoothCentralManagerDidUpdateValue(RQBluetoothCentralManager&, const platform::BluetoothBytes&,
        const std::string& characteristicUUID, const RQBluetoothPeripheral&) override;
    void bluetoothCentralManagerDidReadRSSIForPeripheral(RQBluetoothCentralManager&, const RQBluetoothPeripheral&) override;

private:
    RQProximityServiceRider() = default;

    std::shared_ptr<RQBluetoothCentralManager> m_bluetoothCentralManager;
    platform::BluetoothBytes m_tripIdData;
};

} // namespace rider
