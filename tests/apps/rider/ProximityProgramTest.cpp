// The search for the driver's device in the running application: the program composed as main.cpp
// composes it, against the sandbox, with the simulated radio in place of the desktop's BlueZ and
// the driver's phone on it. The rider's statuses come from the pings.

#include "HeadlessApplicationFixture.h"

#include "rider/Models/RQTripRider.h"
#include "support/ProximityDriverDevice.h"

namespace tavo::test {
namespace {

class ProximityProgramTest : public HeadlessApplicationFixture {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        radio = platform::SimulatedBluetoothRadio::create();
        platform::BluetoothCentral::setFactory(radio->centralFactory());
        driver = ProximityDriverDevice::make(*radio, "driver");
        driver->answerToTripId = "RequestRSSI";
        radio->setRSSI(*driver->manager, -58);
    }
    void TearDown() override
    {
        HeadlessApplicationFixture::TearDown();
        platform::BluetoothCentral::setFactory(nullptr);
    }

    std::shared_ptr<platform::SimulatedBluetoothRadio> radio;
    std::shared_ptr<ProximityDriverDevice> driver;
};

TEST_F(ProximityProgramTest, TheDriversPhoneHearsFromTheRiderOnlyWhileTheRiderWaitsForPickup)
{
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 1s"), std::nullopt);
    ASSERT_EQ(run("tap \"set pickup location button\"\nadvance 1s\nwait-tap \"confirm.request\" 5s"), std::nullopt);
    ASSERT_EQ(run("tap \"confirm.request\"\nwait-status Dispatching 30s\nadvance 1s"), std::nullopt);
    EXPECT_EQ(radio->connectionAttemptCount(*driver->manager), 0u);

    ASSERT_TRUE(sandbox.advance(kToken)); // The driver accepts.
    ASSERT_EQ(run("wait-status WaitingForPickup 30s\nadvance 2s"), std::nullopt);
    const auto tripId = rider::RQTripRider::sharedInstance()->tripId();
    ASSERT_TRUE(tripId && !tripId->empty());
    EXPECT_EQ(driver->tripIds, (std::vector<platform::BluetoothBytes> { proximityBytes(*tripId) }));
    EXPECT_EQ(driver->signalStrengths(), (std::vector { -58 }));
    EXPECT_EQ(radio->connectionCount(*driver->manager), 1u);

    // Later pings while waiting start nothing new; the device's requests keep being answered.
    ASSERT_EQ(run("advance 8s"), std::nullopt);
    driver->send("RequestRSSI");
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    EXPECT_EQ(driver->tripIds.size(), 1u);
    EXPECT_EQ(driver->signalStrengths(), (std::vector { -58, -58 }));

    ASSERT_TRUE(sandbox.advance(kToken)); // The driver arrives.
    ASSERT_TRUE(sandbox.advance(kToken)); // The trip starts.
    ASSERT_EQ(run("wait-status OnTrip 30s\nadvance 1s"), std::nullopt);
    EXPECT_EQ(radio->connectionCount(*driver->manager), 0u);
    const auto attempts = radio->connectionAttemptCount(*driver->manager);
    ASSERT_EQ(run("advance 12s"), std::nullopt);
    EXPECT_EQ(radio->connectionAttemptCount(*driver->manager), attempts);
}

} // namespace
} // namespace tavo::test
