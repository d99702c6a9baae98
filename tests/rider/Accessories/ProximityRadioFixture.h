#pragma once

// A simulated radio for each test, with the driver's devices on it.

#include "rider/Accessories/RQBluetoothCentralManager.h"

#include "support/PlatformTest.h"
#include "support/ProximityDriverDevice.h"

namespace tavo::test {

class ProximityRadioTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        radio = platform::SimulatedBluetoothRadio::create();
    }

    std::shared_ptr<ProximityDriverDevice> driverDevice(const std::string& name = "driver")
    {
        auto device = ProximityDriverDevice::make(*radio, name);
        runPending();
        return device;
    }

    // The central wrapper for the proximity service and its three characteristics, on a new
    // central of the radio.
    std::shared_ptr<rider::RQBluetoothCentralManager> proximityCentralManager()
    {
        return rider::RQBluetoothCentralManager::create(rider::kRQProximityServiceUUID,
            { rider::kRQProximitySignalStrengthCharacteristicUUID, rider::kRQProximityTripIdCharacteristicUUID,
                rider::kRQProximityStatusCharacteristicUUID },
            radio->makeCentral());
    }

    std::shared_ptr<platform::SimulatedBluetoothRadio> radio;
};

} // namespace tavo::test
