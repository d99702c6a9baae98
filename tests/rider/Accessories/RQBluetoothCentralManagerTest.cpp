/*
 * Drives the central wrapper against a simulated radio and a manually advanced clock, checking
 * where each device is kept and which delegate calls are heard. A test usually puts a driver's
 * device on the radio, starts a scanning manager with the recorder as its delegate, then injects
 * faults, drops or radio states. Results show up only after runPending or a clock advance has let
 * queued radio work run. The recorder decides whether a discovered device is connected, so its
 * flag must be set before the scan starts.
 */
#include "rider/Accessories/RQBluetoothCentralManager.h"
#include "rider/Models/RQException.h"

#include "ProximityRadioFixture.h"

namespace {

using namespace tavo::test;
using platform::BluetoothState;
using rider::RQBluetoothCentralManager;
using rider::RQBluetoothPeripheral;

// Connects every device found, and writes down what it hears, one line per call.
class RecordingCentralDelegate final : public rider::RQBluetoothCentralManagerDelegate {
public:
    void bluetoothCentralManagerDidDiscoverPeripheral(RQBluetoothCentralManager& manager, const RQBluetoothPeripheral& p) override
    {
        // Recorded before connecting, so "discover" stays ahead of whatever the connection attempt
        // reports.
        events.push_back("discover " + p->identifier());
        if (connectOnDiscovery)
            manager.connectToPeripheral(p);
    }
    void bluetoothCentralManagerDidConnectToPeripheral(RQBluetoothCentralManager&, const RQBluetoothPeripheral& p) override
    {
        events.push_back("connect " + p->identifier());
    }
    void bluetoothCentralManagerDidFailToConnectToPeripheral(
        RQBluetoothCentralManager&, const RQBluetoothPeripheral& p, const platform::Error& error) override
    {
        // Gives for example "fail <id> platform.bluetooth 4", the form the failure table is
        // compared with.
        events.push_back("fail " + p->identifier() + " " + error.domain + " " + std::to_string(error.code));
    }
    void bluetoothCentralManagerDidDisconnectFromPeripheral(
        RQBluetoothCentralManager&, const RQBluetoothPeripheral& p, const std::optional<platform::Error>& error) override
    {
        events.push_back("disconnect " + p->identifier() + (error ? " with error" : ""));
    }
    // When false, found devices stay in the discovered set, which the scan and power tests rely
    // on.
    bool connectOnDiscovery { true };
    std::vector<std::string> events;
};

class RQBluetoothCentralManagerTest : public ProximityRadioTest {
protected:
    std::shared_ptr<RQBluetoothCentralManager> scanningManager()
    {
        // The delegate is set before the scan starts, so that the first discovery is heard and can
        // lead to a connection.
        auto manager = proximityCentralManager();
        manager->setDelegate(recorder);
        manager->startScanning();
        runPending();
        return manager;
    }
    // Where the manager keeps the device: "discovered", "connecting", "connected" or "forgotten".
    static std::string containerOf(const RQBluetoothCentralManager& manager, const std::string& identifier)
    {
        // Holds pointers to the manager's own sets, so nothing is copied.
        const std::pair<const char*, const std::set<RQBluetoothPeripheral>*> sets[] = {
            { "discovered", &manager.discoveredPeripherals() },
            { "connecting", &manager.connectingPeripherals() },
            { "connected", &manager.connectedPeripherals() },
        };
        std::string found = "forgotten";
        // All three sets are searched even after a match. A device in two of them reads as
        // "discovered and connecting", so comparing with a single name also proves that it is in
        // no other set.
        for (const auto& [name, set] : sets)
            for (const auto& peripheral : *set)
                if (peripheral->identifier() == identifier)
                    found = found == "forgotten" ? name : found + " and " + name;
        return found;
    }
    std::string identifierOf(const ProximityDriverDevice& device) { return radio->identifierOf(*device.manager); }
    std::shared_ptr<ProximityDriverDevice> device(const std::string& name) { return driverDevice(name); }

    // One recorder serves every manager a test makes, so events pile up across managers unless
    // they are cleared.
    std::shared_ptr<RecordingCentralDelegate> recorder = std::make_shared<RecordingCentralDelegate>();
};

TEST_F(RQBluetoothCentralManagerTest, AWrapperNeedsItsUUIDs)
{
    const std::function<void()> makers[] = {
        [] { RQBluetoothCentralManager::create(); },
        [] { RQBluetoothCentralManager::create("", { rider::kRQProximityStatusCharacteristicUUID }); },
    };
    for (const auto& make : makers) {
        try {
            make();
            // Reached only if create returns normally. It marks the test as failed but lets the
            // loop try the next maker.
            ADD_FAILURE() << "a wrapper was made without UUIDs";
        } catch (const rider::RQException& exception) {
            EXPECT_EQ(exception.name(), rider::kObjectNotAvailableException);
            EXPECT_EQ(exception.reason(),
                "RQBluetoothCentralManager must be initialized with UUIDs (via initWithServiceUUID:characteristicUUIDs:)");
        }
    }
}

TEST_F(RQBluetoothCentralManagerTest, ADeviceIsConnectedOnlyOnceItsServiceAndCharacteristicsAreFound)
{
    // The latency holds the link back for a second, which makes the "connecting" state visible
    // before the clock moves.
    radio->setConnectionLatency(1s);
    auto driver = device("driver");
    auto manager = scanningManager();
    const auto id = identifierOf(*driver);
    EXPECT_EQ(recorder->events, (std::vector<std::string> { "discover " + id }));
    EXPECT_EQ(containerOf(*manager, id), "connecting");

    clock().advance(1s); // Linked, then its service and characteristics found.
    EXPECT_EQ(recorder->events, (std::vector<std::string> { "discover " + id, "connect " + id }));
    EXPECT_EQ(containerOf(*manager, id), "connected");
    const auto& peripheral = *manager->connectedPeripherals().begin();
    const auto* service = RQBluetoothCentralManager::serviceForPeripheral(*peripheral, "35ee33ea-68c7-4fbd-8682-44eeb3df13e2");
    ASSERT_TRUE(service);
    EXPECT_TRUE(RQBluetoothCentralManager::characteristicForService(*service, rider::kRQProximityTripIdCharacteristicUUID));
    // The service's own UUID names no characteristic in it, so the lookup must come back empty.
    EXPECT_FALSE(RQBluetoothCentralManager::characteristicForService(*service, rider::kRQProximityServiceUUID));
}

TEST_F(RQBluetoothCentralManagerTest, FailuresOfEachStepLeaveTheDeviceWhereItBelongs)
{
    const auto failure = platform::bluetoothError(platform::kBluetoothErrorOperationFailed, "refused");
    // One fault and what must follow from it: the error heard, the set that holds the device, and
    // the number of links still up on the driver's side.
    struct Case {
        const char* name;
        platform::SimulatedBluetoothRadio::Faults faults;
        std::string heard; // After the device's identifier.
        const char* container;
        std::size_t links;
    };
    // Each case sets one fault and leaves the others at their defaults. A failed discovery keeps
    // the link (1) and puts the device back among the discovered, while a failed connection never
    // had a link (0).
    const Case cases[] = {
        { "connect", { .connectError = failure }, "platform.bluetooth 4", "discovered", 0 },
        { "service discovery", { .serviceDiscoveryError = failure }, "platform.bluetooth 4", "discovered", 1 },
        { "characteristic discovery", { .characteristicDiscoveryError = failure }, "platform.bluetooth 4", "discovered", 1 },
        // Dropped, and its link with it.
        { "service missing", { .hidesServices = true }, "com.tavo.bluetooth 1", "forgotten", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->events.clear();
        auto driver = device(c.name);
        // The fault has to be in place before the manager scans, because the recorder connects as
        // soon as the device is found.
        radio->setFaults(*driver->manager, c.faults);
        auto manager = scanningManager();
        // Connecting, finding the service and finding the characteristics follow one another, so
        // the queue is run several times to reach the latest failure.
        for (int i = 0; i < 5; ++i)
            runPending();
        const auto id = identifierOf(*driver);
        // Stops the test before events[1] is read out of bounds. Entry 0 is the discovery and
        // entry 1 the failure.
        ASSERT_GE(recorder->events.size(), 2u);
        EXPECT_EQ(recorder->events[1], "fail " + id + " " + c.heard);
        EXPECT_EQ(containerOf(*manager, id), c.container);
        EXPECT_EQ(radio->connectionCount(*driver->manager), c.links);
        EXPECT_TRUE(driver->tripIds.empty());
        // Letting go of all ends the link a failed discovery left up.
        manager->stopScanning();
        manager->disconnectAllPeripherals();
        runPending();
        EXPECT_EQ(radio->connectionCount(*driver->manager), 0u);
        // A device still advertising would be found by the next case's scan too, and could take
        // the place of that case's own events.
        driver->wrapper->stopAdvertising();
    }
}

// Five drops in a row are each retried after the next delay in the list, and the sixth finds no
// delay left, so the device is let go.
TEST_F(RQBluetoothCentralManagerTest, ALinkThatKeepsDroppingIsRetriedLessOftenThenLetGo)
{
    auto driver = device("flaky");
    auto manager = scanningManager();
    clock().advance(1s);
    const auto id = identifierOf(*driver);
    ASSERT_EQ(containerOf(*manager, id), "connected");
    const auto lost = platform::bluetoothError(platform::kBluetoothErrorConnectionLost, "out of range");

    // Each drop: how long until the next attempt.
    const std::vector<platform::Duration> expected { 0s, 1s, 2s, 4s, 8s };
    ASSERT_EQ(RQBluetoothCentralManager::reconnectionDelays(), expected);
    for (std::size_t drop = 0; drop < expected.size(); ++drop) {
        SCOPED_TRACE(drop);
        // Counted before the drop, so that exactly one new attempt can be told from none or
        // several.
        const auto attempts = radio->connectionAttemptCount(*driver->manager);
        radio->dropConnections(*driver->manager, lost);
        runPending();
        // The first delay is zero, so that retry is already under way after runPending and there
        // is no waiting state to check. For drop 3 the delay is 4s: no attempt after 3999ms, one
        // after the last millisecond.
        if (expected[drop] > 0s) {
            EXPECT_EQ(containerOf(*manager, id), "discovered");
            clock().advance(expected[drop] - 1ms);
            EXPECT_EQ(radio->connectionAttemptCount(*driver->manager), attempts);
            clock().advance(1ms);
        }
        // Brings the device through linking and both discoveries without moving the clock. The new
        // link has therefore lasted no time when the next drop comes, and the delays keep growing.
        runPending();
        runPending();
        runPending();
        EXPECT_EQ(radio->connectionAttemptCount(*driver->manager), attempts + 1);
        EXPECT_EQ(containerOf(*manager, id), "connected");
    }

    const auto attempts = radio->connectionAttemptCount(*driver->manager);
    radio->dropConnections(*driver->manager, lost);
    // Far longer than the longest delay of 8s, so a retry that was merely late would show up in
    // the count.
    clock().advance(60s);
    EXPECT_EQ(radio->connectionAttemptCount(*driver->manager), attempts);
    EXPECT_EQ(containerOf(*manager, id), "forgotten");
    // With the disconnection as the last event, the scan that is still running has not reported
    // the device again either.
    EXPECT_EQ(recorder->events.back(), "disconnect " + id + " with error");
}

TEST_F(RQBluetoothCentralManagerTest, ALinkThatHeldAWhileStartsTheRetriesAfresh)
{
    auto driver = device("sometimes");
    auto manager = scanningManager();
    clock().advance(1s);
    const auto lost = platform::bluetoothError(platform::kBluetoothErrorConnectionLost, "out of range");
    for (int drop = 0; drop < 3; ++drop) {
        radio->dropConnections(*driver->manager, lost);
        runPending();
        // The retry came in runPending, so the new link stays up for this whole stretch, which is
        // what sets the delays back to the start.
        clock().advance(RQBluetoothCentralManager::kReconnectionResetAfter);
    }
    // Every retry came at once: none of the links was short-lived.
    const auto attempts = radio->connectionAttemptCount(*driver->manager);
    // The fourth drop. Had the earlier three still counted, this retry would wait 4s, and without
    // a clock advance the attempt count would not change.
    radio->dropConnections(*driver->manager, lost);
    runPending();
    EXPECT_EQ(radio->connectionAttemptCount(*driver->manager), attempts + 1);
}

TEST_F(RQBluetoothCentralManagerTest, ARequestedDisconnectionForgetsTheDeviceAndCancelsItsRetry)
{
    auto driver = device("driver");
    auto manager = scanningManager();
    clock().advance(1s);
    const auto id = identifierOf(*driver);
    radio->dropConnections(*driver->manager, platform::bluetoothError(platform::kBluetoothErrorConnectionLost, "gone"));
    runPending(); // Back at once.
    radio->dropConnections(*driver->manager, platform::bluetoothError(platform::kBluetoothErrorConnectionLost, "gone"));
    runPending(); // The next attempt waits a second.
    // Taken while the one-second retry is still pending, so if that retry fired later it would
    // raise the count.
    const auto attempts = radio->connectionAttemptCount(*driver->manager);

    manager->disconnectAllPeripherals();
    // Well past the pending second, and past every delay in the list.
    clock().advance(30s);

    EXPECT_EQ(radio->connectionAttemptCount(*driver->manager), attempts);
    EXPECT_EQ(radio->connectionCount(*driver->manager), 0u);
    // Rules out only a connected device; being among the discovered would pass as well.
    EXPECT_NE(containerOf(*manager, id), "connected");
}

TEST_F(RQBluetoothCentralManagerTest, TheScanRunsOnlyWhileTheRadioIsPoweredOn)
{
    struct Case {
        BluetoothState state;
        bool scanning;
    };
    // Powered on comes first, so the discovered set has a device in it when the radio goes off and
    // the check for emptiness means something.
    const Case cases[] = {
        { BluetoothState::PoweredOn, true },
        { BluetoothState::PoweredOff, false },
        { BluetoothState::Unauthorized, false },
        { BluetoothState::Resetting, false },
        { BluetoothState::Unsupported, false },
    };
    auto driver = device("driver");
    recorder->connectOnDiscovery = false;
    auto manager = scanningManager();
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::bluetoothStateName(c.state));
        radio->setState(c.state);
        runPending();
        EXPECT_EQ(manager->centralManager()->state(), c.state);
        EXPECT_EQ(manager->centralManager()->isScanning(), c.scanning);
        // The wish to scan outlives the radio state, which lets the scan resume without another
        // startScanning.
        EXPECT_TRUE(manager->shouldStartScanning());
        if (!c.scanning) {
            EXPECT_TRUE(manager->discoveredPeripherals().empty());
        }
    }
}

TEST_F(RQBluetoothCentralManagerTest, PoweringOffEmptiesEverySetAndPoweringOnFindsTheDevicesAgain)
{
    auto connected = device("connected");
    auto manager = scanningManager();
    clock().advance(1s);
    ASSERT_EQ(manager->connectedPeripherals().size(), 1u);

    // Nobody asks for a disconnection here: losing power alone must clear all three sets, the
    // connected one included.
    radio->setState(BluetoothState::PoweredOff);
    runPending();
    EXPECT_TRUE(manager->discoveredPeripherals().empty());
    EXPECT_TRUE(manager->connectingPeripherals().empty());
    EXPECT_TRUE(manager->connectedPeripherals().empty());

    radio->setState(BluetoothState::PoweredOn);
    connected->wrapper->startAdvertising(); // The driver's phone powers on too.
    clock().advance(1s);
    // The scan was not started again by the test. The manager resumed it, and the recorder
    // connected the device it found.
    EXPECT_EQ(manager->connectedPeripherals().size(), 1u);
    EXPECT_EQ(connected->tripIds.size(), 0u); // No one here writes a trip id.
}

TEST_F(RQBluetoothCentralManagerTest, StoppingTheScanForgetsDevicesNotYetConnected)
{
    recorder->connectOnDiscovery = false;
    auto driver = device("driver");
    auto manager = scanningManager();
    // Makes sure there is a device to forget, or the empty set below would prove nothing.
    ASSERT_EQ(manager->discoveredPeripherals().size(), 1u);
    manager->stopScanning();
    // Checked without runPending: stopScanning clears the set before it returns.
    EXPECT_TRUE(manager->discoveredPeripherals().empty());
    EXPECT_FALSE(manager->shouldStartScanning());
    EXPECT_FALSE(manager->centralManager()->isScanning());
}

} // namespace
