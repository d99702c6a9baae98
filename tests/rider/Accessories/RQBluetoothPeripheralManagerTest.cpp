/*
 * Tests the driver's side of the proximity link: publishing the service, advertising, answering
 * writes and sending updates. Simulated rider phones, each a scanning central that subscribes to
 * every characteristic, stand at the other end and keep what reaches them. The driver's device has
 * to be advertising before a rider phone is made, since making one waits a second for discovery,
 * connection and subscription to finish.
 */
#include "rider/Accessories/RQBluetoothCentralManager.h"
#include "rider/Accessories/RQBluetoothPeripheralManager.h"
#include "rider/Models/RQException.h"

#include "ProximityRadioFixture.h"

namespace {

using namespace tavo::test;
using platform::BluetoothATTResult;
using platform::BluetoothState;
using rider::RQBluetoothCentralManager;
using rider::RQBluetoothPeripheralManager;

// A central that subscribes to every characteristic of the device and keeps what it is sent.
class SubscribingCentral final : public rider::RQBluetoothCentralManagerDelegate {
public:
    void bluetoothCentralManagerDidDiscoverPeripheral(RQBluetoothCentralManager& manager, const rider::RQBluetoothPeripheral& p) override
    {
        manager.connectToPeripheral(p);
    }
    void bluetoothCentralManagerDidConnectToPeripheral(RQBluetoothCentralManager& manager, const rider::RQBluetoothPeripheral& p) override
    {
        // Kept so that a test can write to this device, and as the sign that the connection was
        // completed.
        peripheral = p;
        for (const auto& uuid : manager.characteristicUUIDs())
            manager.setNotifyUpdates(true, uuid, p);
    }
    void bluetoothCentralManagerDidUpdateValue(RQBluetoothCentralManager&, const platform::BluetoothBytes& value,
        const std::string& uuid, const rider::RQBluetoothPeripheral&) override
    {
        // One line per update, such as "<uuid> trip-4", so a test can check both the
        // characteristic and the bytes.
        received.push_back(uuid + " " + std::string(value.begin(), value.end()));
    }
    // Null until the device is connected, so tests assert it before using it.
    rider::RQBluetoothPeripheral peripheral;
    std::vector<std::string> received;
};

class RQBluetoothPeripheralManagerTest : public ProximityRadioTest {
protected:
    // Owns both the manager and its delegate, so both live as long as the test keeps the phone.
    struct Rider {
        std::shared_ptr<RQBluetoothCentralManager> manager;
        std::shared_ptr<SubscribingCentral> central = std::make_shared<SubscribingCentral>();
    };
    Rider riderPhone()
    {
        Rider made;
        made.manager = proximityCentralManager();
        made.manager->setDelegate(made.central);
        made.manager->startScanning();
        // Moves the shared clock, so phones made earlier in the test and the driver's device
        // advance by this second too.
        clock().advance(1s);
        return made;
    }
};

TEST_F(RQBluetoothPeripheralManagerTest, AWrapperNeedsItsUUIDs)
{
    // A working device is passed to the second maker, so the missing UUIDs are what makes it
    // throw.
    auto device = radio->makePeripheralManager("driver");
    const std::function<void()> makers[] = {
        [] { RQBluetoothPeripheralManager::create(); },
        [&] { RQBluetoothPeripheralManager::create(" ", {}, device); },
    };
    for (const auto& make : makers) {
        try {
            make();
            ADD_FAILURE() << "a wrapper was made without UUIDs";
        } catch (const rider::RQException& exception) {
            EXPECT_EQ(exception.name(), rider::kObjectNotAvailableException);
            EXPECT_EQ(exception.reason(),
                "RQBluetoothPeripheralManager must be initialized with UUIDs (via initWithServiceUUID:characteristicUUIDs:)");
        }
    }
}

TEST_F(RQBluetoothPeripheralManagerTest, PublishesTheServiceOnceWhenPoweredOnAndAdvertisesWhileWanted)
{
    // Powered off before the device exists, so the wish to advertise comes first and must wait for
    // power.
    radio->setState(BluetoothState::PoweredOff);
    auto driver = ProximityDriverDevice::make(*radio, "driver");
    runPending();
    EXPECT_TRUE(driver->wrapper->shouldStartAdvertising());
    EXPECT_FALSE(driver->manager->isAdvertising());
    // Nothing is published while the radio is off; the service appears only after power-on.
    EXPECT_FALSE(driver->wrapper->service());

    radio->setState(BluetoothState::PoweredOn);
    runPending();
    EXPECT_TRUE(driver->manager->isAdvertising());
    ASSERT_TRUE(driver->wrapper->service());
    const auto& service = *driver->wrapper->service();
    EXPECT_TRUE(service.primary);
    ASSERT_EQ(service.characteristics.size(), 3u);
    // Permissions are a list beside the characteristics, matched by index, so both must keep the
    // same order and length.
    for (std::size_t i = 0; i < service.characteristics.size(); ++i) {
        EXPECT_EQ(service.characteristics[i].properties, 30u);
        EXPECT_EQ(service.permissions[i], 3u);
    }

    driver->wrapper->stopAdvertising();
    EXPECT_FALSE(driver->manager->isAdvertising());
    // A second start with the service already published. A rider that then found two services
    // would show it had been added again.
    driver->wrapper->startAdvertising();
    auto rider = riderPhone();
    ASSERT_TRUE(rider.central->peripheral);
    EXPECT_EQ(rider.central->peripheral->services().size(), 1u); // Published once, advertised twice.
}

TEST_F(RQBluetoothPeripheralManagerTest, AWriteIsSentBackToTheWriterOnlyAndAnUnknownCharacteristicIsNotFound)
{
    auto driver = driverDevice("driver");
    auto writer = riderPhone();
    auto bystander = riderPhone();
    ASSERT_TRUE(writer.central->peripheral);
    ASSERT_TRUE(bystander.central->peripheral);

    writer.manager->writeValue(proximityBytes("trip-4"), rider::kRQProximityTripIdCharacteristicUUID, writer.central->peripheral);
    // Run twice: the write has to reach the driver, and the value sent back has to reach the
    // writer.
    runPending();
    runPending();
    // Comes from neither phone and names a characteristic the service lacks. It must be answered
    // with an error and leave tripIds alone.
    radio->writeFromStrangerForTesting(*driver->manager, "00000000-0000-0000-0000-000000000000", proximityBytes("hello"));
    runPending();

    EXPECT_EQ(driver->tripIds, (std::vector<platform::BluetoothBytes> { proximityBytes("trip-4") }));
    EXPECT_EQ(writer.central->received,
        (std::vector<std::string> { std::string(rider::kRQProximityTripIdCharacteristicUUID) + " trip-4" }));
    // The bystander subscribes to the same characteristic, so silence here shows that the value
    // went to the writer alone and not to all subscribers.
    EXPECT_TRUE(bystander.central->received.empty());
    // Results are in order of arrival: the trip id first, then the unknown characteristic.
    EXPECT_EQ(radio->writeResults(*driver->manager),
        (std::vector<BluetoothATTResult> { BluetoothATTResult::Success, BluetoothATTResult::AttributeNotFound }));
    // Pins the number itself, since 10 (0x0A) is the Attribute Not Found code of the Bluetooth ATT
    // protocol.
    EXPECT_EQ(static_cast<int>(BluetoothATTResult::AttributeNotFound), 10);
}

TEST_F(RQBluetoothPeripheralManagerTest, UpdatesGoToTheChosenSubscribersOrToAll)
{
    auto driver = driverDevice("driver");
    auto first = riderPhone();
    auto second = riderPhone();
    const std::string status = rider::kRQProximityStatusCharacteristicUUID;

    // With std::nullopt in place of chosen subscribers, the update goes to every subscribed phone.
    EXPECT_TRUE(driver->wrapper->updateValue(proximityBytes("OK"), status, std::nullopt));
    // The service's UUID is not one of its characteristics, so the update is refused. Each phone
    // must therefore end with one line, not two.
    EXPECT_FALSE(driver->wrapper->updateValue(proximityBytes("OK"), rider::kRQProximityServiceUUID, std::nullopt));
    runPending();

    EXPECT_EQ(first.central->received, (std::vector<std::string> { status + " OK" }));
    EXPECT_EQ(second.central->received, (std::vector<std::string> { status + " OK" }));
}

} // namespace
