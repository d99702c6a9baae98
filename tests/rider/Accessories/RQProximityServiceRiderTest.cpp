/*
 * Runs the rider's proximity search against simulated driver devices on a simulated radio. The
 * service scans, connects to a device and writes the trip id to it; the device answers with a
 * status text, and that status decides whether the scan and the link go on and whether a signal
 * strength is measured and written back. A test sets up the radio and devices, starts the search,
 * sends statuses, and reads what the device recorded. Radio events are queued, so each step needs
 * runPending before its result can be checked, and connections with a latency also need the clock
 * moved.
 */
#include "rider/Accessories/RQProximityServiceRider.h"

#include "ProximityRadioFixture.h"

namespace {

using namespace tavo::test;
using platform::BluetoothState;
using rider::RQProximityServiceRider;

class RQProximityServiceRiderTest : public ProximityRadioTest {
protected:
    // The first runPending lets the new central report its state before the search begins. The
    // second carries the scan, the connection and the writing of the trip id, so on return a
    // device in range without latency has already been told. The caller must keep the returned
    // pointer for as long as the search should live.
    std::shared_ptr<RQProximityServiceRider> startSearch(const std::string& tripId)
    {
        auto service = RQProximityServiceRider::create(radio->makeCentral());
        runPending();
        service->startDiscoveringPeersWithTripId(tripId);
        runPending();
        return service;
    }
    bool scanning(const RQProximityServiceRider& service) { return service.bluetoothCentralManager()->centralManager()->isScanning(); }
};

TEST_F(RQProximityServiceRiderTest, TellsTheDeviceTheTripIdAndAnswersEachRequestWithAFreshSignalStrength)
{
    auto device = driverDevice();
    // The device sends this by itself as soon as it gets the trip id, so the first reading below
    // needs no explicit send.
    device->answerToTripId = "RequestRSSI";
    radio->setRSSI(*device->manager, -67);
    // Ends in a character of two UTF-8 bytes, which would show up if the id were cut to ASCII or
    // encoded otherwise.
    const std::string trip = "b3e91f42-6d0c-4a8e-9f17-5c2a7e0d4b68 \xC3\xA9";

    auto service = startSearch(trip);

    ASSERT_EQ(device->tripIds.size(), 1u);
    EXPECT_EQ(device->tripIds[0], proximityBytes(trip)); // UTF-8 bytes, no terminator.
    // -67 is 0xFFFFFFBD as a 32-bit number, and the lowest byte goes first: BD FF FF FF.
    EXPECT_EQ(device->signalStrengthData, (std::vector<platform::BluetoothBytes> { platform::BluetoothBytes { 0xBD, 0xFF, 0xFF, 0xFF } }));
    EXPECT_FALSE(scanning(*service));

    radio->setRSSI(*device->manager, -48);
    device->send("RequestRSSI");
    runPending();
    // A positive reading checks that the sign is carried and not assumed.
    radio->setRSSI(*device->manager, 3);
    device->send("RequestRSSI");
    runPending();

    EXPECT_EQ(device->signalStrengths(), (std::vector { -67, -48, 3 }));
    EXPECT_EQ(radio->connectionCount(*device->manager), 1u);
}

// The last case is no realistic reading, but its four bytes all differ, so any wrong byte order
// shows. For -127 the low byte is 256 - 127 = 129, or 0x81, and the sign fills the rest with FF.
TEST_F(RQProximityServiceRiderTest, SignalStrengthIsFourBytesLittleEndianSigned)
{
    struct Case {
        int dBm;
        platform::BluetoothBytes bytes;
    };
    const Case cases[] = {
        { 0, { 0, 0, 0, 0 } },
        { -1, { 0xFF, 0xFF, 0xFF, 0xFF } },
        { -127, { 0x81, 0xFF, 0xFF, 0xFF } },
        { 20, { 0x14, 0, 0, 0 } },
        { 0x12345678, { 0x78, 0x56, 0x34, 0x12 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dBm);
        EXPECT_EQ(RQProximityServiceRider::signalStrengthData(c.dBm), c.bytes);
    }
}

TEST_F(RQProximityServiceRiderTest, AFailedReadingSendsNothingAndTheNextRequestIsAnsweredAgain)
{
    auto device = driverDevice();
    device->answerToTripId = "RequestRSSI";
    radio->setRSSI(*device->manager, -70);
    auto service = startSearch("trip-2");
    ASSERT_EQ(device->signalStrengths(), (std::vector { -70 }));

    // The reading changes before the fault is set, so a service that sent either the old -70 or
    // the unread -40 would be caught.
    radio->setRSSI(*device->manager, -40);
    radio->setFaults(*device->manager, { .rssiError = platform::bluetoothError(platform::kBluetoothErrorOperationFailed, "busy") });
    device->send("RequestRSSI");
    runPending();
    EXPECT_EQ(device->signalStrengths(), (std::vector { -70 })); // The last reading is not sent again as new.
    EXPECT_EQ(radio->connectionCount(*device->manager), 1u);

    radio->setFaults(*device->manager, {});
    device->send("RequestRSSI");
    runPending();
    EXPECT_EQ(device->signalStrengths(), (std::vector { -70, -40 }));
}

// "OK" ends the scan and keeps the link, "RequestRSSI" does the same and adds a reading, and
// "Error" drops the link while the scan goes on. The lowercase "ok" shows that the match is exact.
TEST_F(RQProximityServiceRiderTest, StatusesOfTheDeviceDecideScanAndConnection)
{
    struct Case {
        const char* status;
        bool scanning;
        bool connected;
        std::size_t readings;
    };
    const Case cases[] = {
        { "OK", false, true, 0 },
        { "RequestRSSI", false, true, 1 },
        { "Error", true, false, 0 },
        { "ok", true, true, 0 }, // Anything else changes nothing.
        { "", true, true, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        auto device = driverDevice();
        auto service = startSearch("trip-1");
        ASSERT_EQ(device->tripIds.size(), 1u);
        device->send(c.status);
        runPending();
        EXPECT_EQ(scanning(*service), c.scanning);
        EXPECT_EQ(radio->connectionCount(*device->manager), c.connected ? 1u : 0u);
        EXPECT_EQ(device->signalStrengthData.size(), c.readings);
        // The device must stop advertising and the service must let go, or the next round's search
        // would find this round's device as well.
        service->stopDiscoveringPeers();
        service->disconnectAllPeers();
        device->wrapper->stopAdvertising();
        runPending();
    }
}

// Had either value been taken for a status, "Error" would have cut the link, and "RequestRSSI"
// would have stopped the scan and produced a reading.
TEST_F(RQProximityServiceRiderTest, OnlyTheStatusCharacteristicSpeaks)
{
    auto device = driverDevice();
    auto service = startSearch("trip-1");
    ASSERT_TRUE(device->rider);

    // The same words as a value of another characteristic: the rider's phone is not subscribed to
    // it, and would not read it as a status.
    device->wrapper->updateValue(proximityBytes("Error"), rider::kRQProximityTripIdCharacteristicUUID, std::nullopt);
    device->wrapper->updateValue(proximityBytes("RequestRSSI"), rider::kRQProximitySignalStrengthCharacteristicUUID, std::nullopt);
    runPending();

    EXPECT_EQ(radio->connectionCount(*device->manager), 1u);
    EXPECT_TRUE(device->signalStrengthData.empty());
    EXPECT_TRUE(scanning(*service));
}

// Until a device answers with a status the search keeps going, so the rider can be linked to
// several cars at once. Each status must act on its sender alone.
TEST_F(RQProximityServiceRiderTest, ErrorFromOneDeviceLetsOnlyThatOneGoAndTheSearchGoesOn)
{
    auto wrong = driverDevice("wrong-car");
    auto right = driverDevice("right-car");
    auto service = startSearch("trip-7");
    ASSERT_EQ(wrong->tripIds.size(), 1u);
    ASSERT_EQ(right->tripIds.size(), 1u);

    wrong->send("Error");
    runPending();
    EXPECT_EQ(radio->connectionCount(*wrong->manager), 0u);
    EXPECT_EQ(radio->connectionCount(*right->manager), 1u);
    EXPECT_TRUE(scanning(*service));
    EXPECT_EQ(service->bluetoothCentralManager()->connectedPeripherals().size(), 1u);

    // A device that comes into range later is still found and told.
    auto late = driverDevice("late-car");
    runPending();
    EXPECT_EQ(late->tripIds, (std::vector<platform::BluetoothBytes> { proximityBytes("trip-7") }));

    right->send("RequestRSSI");
    runPending();
    EXPECT_EQ(right->signalStrengthData.size(), 1u);
    EXPECT_TRUE(wrong->signalStrengthData.empty());
}

TEST_F(RQProximityServiceRiderTest, StoppingLetsEveryDeviceGoAndCancelsAConnectionUnderWay)
{
    // The latency lets the test hold one device connected and another halfway at the same moment.
    radio->setConnectionLatency(2s);
    auto connected = driverDevice("connected");
    auto service = startSearch("trip-3");
    clock().advance(2s);
    ASSERT_EQ(connected->tripIds.size(), 1u);
    // The clock is not moved after this device appears, so its connection stays under way.
    auto slow = driverDevice("slow");
    runPending();
    ASSERT_EQ(service->bluetoothCentralManager()->connectingPeripherals().size(), 1u);

    service->stopDiscoveringPeers();
    service->disconnectAllPeers();
    // Well past the two seconds of latency: a connection that was not cancelled would have
    // completed by now and the device would have been told the trip id.
    clock().advance(5s);

    EXPECT_EQ(radio->connectionCount(*connected->manager), 0u);
    EXPECT_EQ(radio->connectionCount(*slow->manager), 0u);
    EXPECT_TRUE(slow->tripIds.empty());
    EXPECT_FALSE(scanning(*service));
    const auto& manager = *service->bluetoothCentralManager();
    EXPECT_TRUE(manager.discoveredPeripherals().empty());
    EXPECT_TRUE(manager.connectingPeripherals().empty());
    EXPECT_TRUE(manager.connectedPeripherals().empty());
}

// The search is not started again after the loss. The service connects by itself and repeats the
// trip id, so the device ends up with two equal entries.
TEST_F(RQProximityServiceRiderTest, ALostLinkIsConnectedAgainAndToldTheTripIdAgain)
{
    auto device = driverDevice();
    auto service = startSearch("trip-9");
    ASSERT_EQ(device->tripIds.size(), 1u);

    radio->dropConnections(*device->manager, platform::bluetoothError(platform::kBluetoothErrorConnectionLost, "gone"));
    runPending();

    EXPECT_EQ(radio->connectionCount(*device->manager), 1u);
    EXPECT_EQ(device->tripIds, (std::vector(2, proximityBytes("trip-9"))));
    device->send("RequestRSSI");
    runPending();
    EXPECT_EQ(device->signalStrengthData.size(), 1u);
}

TEST_F(RQProximityServiceRiderTest, BluetoothOffWaitsWithoutAlertAndSearchesOncePoweredOn)
{
    // Bluetooth is off before the service exists, so the start request arrives while no scan is
    // possible.
    radio->setState(BluetoothState::PoweredOff);
    auto device = ProximityDriverDevice::make(*radio, "driver");
    auto service = startSearch("trip-5");
    EXPECT_FALSE(scanning(*service));
    EXPECT_TRUE(device->tripIds.empty());

    // No second start call follows, so the service must have kept the trip id from the first one.
    radio->setState(BluetoothState::PoweredOn);
    runPending();
    runPending();

    EXPECT_EQ(device->tripIds, (std::vector<platform::BluetoothBytes> { proximityBytes("trip-5") }));
}

TEST_F(RQProximityServiceRiderTest, WithoutAnAdapterTheSearchReportsUnsupportedAndDoesNothing)
{
    // With no factory, the create call below, which is given no central, has no adapter to work
    // with. The calls that follow must pass without effect.
    platform::BluetoothCentral::setFactory(nullptr);
    auto service = RQProximityServiceRider::create();
    runPending();
    service->startDiscoveringPeersWithTripId("trip-1");
    service->stopDiscoveringPeers();
    service->disconnectAllPeers();
    runPending();

    const auto& central = *service->bluetoothCentralManager()->centralManager();
    EXPECT_EQ(central.state(), BluetoothState::Unsupported);
    EXPECT_FALSE(central.isScanning());
    // This answer does not depend on an adapter being there: it is true even while the central
    // reports Unsupported.
    EXPECT_TRUE(RQProximityServiceRider::supportsProximity());
}

} // namespace
