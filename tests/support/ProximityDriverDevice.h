#pragma once

// The driver's phone on a simulated radio: our own peripheral wrapper publishing the proximity
// service, with a small script that plays the driver's side (it takes the trip id, answers it
// with a status, keeps the signal strengths it is sent). Tests that use it link the rider.

#include "rider/Accessories/RQBluetoothPeripheralManager.h"
#include "rider/Accessories/RQProximityService.h"

#include "platform/bluetooth/SimulatedBluetoothRadio.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tavo::test {

inline platform::BluetoothBytes proximityBytes(std::string_view text)
{
    return platform::BluetoothBytes(text.begin(), text.end());
}

class ProximityDriverDevice final : public rider::RQBluetoothPeripheralManagerDelegate {
public:
    static std::shared_ptr<ProximityDriverDevice> make(platform::SimulatedBluetoothRadio& radio, const std::string& name)
    {
        auto device = std::make_shared<ProximityDriverDevice>();
        device->manager = radio.makePeripheralManager(name);
        device->wrapper = rider::RQBluetoothPeripheralManager::create(rider::kRQProximityServiceUUID,
            { rider::kRQProximitySignalStrengthCharacteristicUUID, rider::kRQProximityTripIdCharacteristicUUID,
                rider::kRQProximityStatusCharacteristicUUID },
            device->manager);
        device->wrapper->setDelegate(device);
        device->wrapper->startAdvertising();
        return device;
    }

    // Sends `status` to the rider's phone that told it the trip id.
    void send(const std::string& status)
    {
        ASSERT_TRUE(rider) << "no rider's phone has written to the device";
        wrapper->updateValue(proximityBytes(status), rider::kRQProximityStatusCharacteristicUUID, std::vector { rider });
    }

    // The signal strengths received, as the driver's side decodes them.
    std::vector<int> signalStrengths() const
    {
        std::vector<int> values;
        for (const auto& bytes : signalStrengthData) {
            EXPECT_EQ(bytes.size(), 4u);
            std::uint32_t bits = 0;
            for (std::size_t i = 0; i < bytes.size() && i < 4; ++i)
                bits |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
            values.push_back(static_cast<std::int32_t>(bits));
        }
        return values;
    }

    void bluetoothPeripheralManagerDidWriteValue(rider::RQBluetoothPeripheralManager&, const platform::BluetoothBytes& value,
        const std::string& characteristicUUID, const std::shared_ptr<platform::BluetoothRemoteCentral>& central) override
    {
        if (characteristicUUID == rider::kRQProximityTripIdCharacteristicUUID) {
            tripIds.push_back(value);
            rider = central;
            if (!answerToTripId.empty())
                send(answerToTripId);
        } else if (characteristicUUID == rider::kRQProximitySignalStrengthCharacteristicUUID) {
            signalStrengthData.push_back(value);
        }
    }

    std::shared_ptr<platform::BluetoothPeripheralManager> manager;
    std::shared_ptr<rider::RQBluetoothPeripheralManager> wrapper;
    std::shared_ptr<platform::BluetoothRemoteCentral> rider;
    // What the device says when it has been told a trip id; nothing when empty.
    std::string answerToTripId;
    std::vector<platform::BluetoothBytes> tripIds;
    std::vector<platform::BluetoothBytes> signalStrengthData;
};

} // namespace tavo::test
