#pragma once

// The central role on the desktop's BlueZ, over D-Bus (GDBus): the first adapter's power gives
// the state (no BlueZ on the bus, or no adapter: Unsupported), scans use BlueZ's discovery with
// a filter on the wanted services over Low Energy, devices are reported when their advertised
// services match, and connections, GATT services, characteristics, notifications and writes
// without response go through BlueZ's device and GATT objects. The signal strength is the one
// BlueZ last saw for the device.
//
// D-Bus runs on a thread of the central's own with a GLib main context; every outcome is handed
// to the main queue, as the interface promises.

#include "platform/bluetooth/Bluetooth.h"

#include <map>

namespace platform {

class BlueZCentral final : public BluetoothCentral {
public:
    enum class Bus { System, Session };

    // The program uses the system bus, where BlueZ lives; tests use a private session bus with a
    // stand-in BlueZ on it.
    static Factory factory(Bus = Bus::System);
    static std::shared_ptr<BlueZCentral> create(Bus = Bus::System);
    ~BlueZCentral() override;

    BluetoothState state() const override { return m_state; }
    void scanForPeripherals(const std::vector<std::string>& serviceUUIDs) override;
    void stopScan() override;
    bool isScanning() const override { return m_scanning; }
    void connect(const std::shared_ptr<BluetoothPeripheral>&) override;
    void cancelConnection(const std::shared_ptr<BluetoothPeripheral>&) override;

private:
    struct Worker;
    class Peripheral;
    friend class Peripheral;
    explicit BlueZCentral(Bus);
    void start();
    std::shared_ptr<BluetoothPeripheral> peripheralFor(const std::string& path);
    // What the worker found, kept on the main thread's peripheral objects.
    static void setServices(BluetoothPeripheral&, std::vector<BluetoothService>);
    static void setCharacteristics(BluetoothPeripheral&, const std::string& serviceUUID, std::vector<BluetoothCharacteristic>);
    static void setRSSI(BluetoothPeripheral&, int dBm);

    // Main thread: what the worker last reported.
    BluetoothState m_state { BluetoothState::Unknown };
    bool m_scanning { false };
    std::map<std::string, std::shared_ptr<Peripheral>> m_peripherals;

    Bus m_bus;
    std::unique_ptr<Worker> m_worker;
};

} // namespace platform
