/*
 * Checks the part of the developer store that is reached through its base class: one shared object
 * for both classes, settings kept on disk under fixed keys, settings held in memory, and the test
 * server. A table describes the stored settings once, and two tests run through it, one across a
 * restart and one across a change of rider. Choosing a test server ends the program through a
 * timer, so those tests advance the fixture's clock and count the recorded exits.
 */
#include "rider/Developer/RQDeveloper.h"

#include "DeveloperTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQDeveloper;

// Adds nothing to the shared fixture, but gives these tests a suite name of their own.
class RQDeveloperTest : public DeveloperTest {};

TEST_F(RQDeveloperTest, TheBaseAndTheApplicationShareOneStore)
{
    // Holding this pointer keeps the first store alive after it is destroyed as the shared
    // instance, so the second cannot land at the same address and the comparison below is
    // reliable.
    auto rider = rider::RQSharedDeveloperRider();
    EXPECT_EQ(RQDeveloper::sharedInstance(), rider);
    // A name in front of :: is looked up among namespaces and types only, so the local variable
    // rider does not hide the namespace.
    EXPECT_EQ(rider::RQDeveloperRider::sharedInstance(), rider);

    RQDeveloper::destroySharedInstance();
    auto again = RQDeveloper::sharedInstance();
    EXPECT_NE(again, rider);
    EXPECT_NE(std::dynamic_pointer_cast<rider::RQDeveloperRider>(again), nullptr); // Always the application's class.
}

// One setting with its key, a way to set it, the form it takes on disk, and two questions: whether
// the getter gives back the value set, and whether it reads as never set.
struct StoredSetting {
    const char* key;
    std::function<void(RQDeveloper&)> set;
    Json stored;
    std::function<bool(const RQDeveloper&)> readsBack;
    std::function<bool(const RQDeveloper&)> readsUnset;
};

// Where the getter returns an optional, a stored false differs from no value, which is why the row
// for V2 support stores false. The redirect switch is stored as the number 1 where the other
// switches store true.
const StoredSetting kStoredSettings[] = {
    { "test-failover-debug", [](RQDeveloper& d) { d.setTestFailoverStrategy(2); }, Json(2),
        [](const RQDeveloper& d) { return d.testFailoverStrategy() == 2; },
        [](const RQDeveloper& d) { return !d.testFailoverStrategy(); } },
    { "analytics-disable-V2-support", [](RQDeveloper& d) { d.setForceDisableAnalyticsV2Support(false); }, Json(false),
        [](const RQDeveloper& d) { return d.forceDisableAnalyticsV2Support() == false; },
        [](const RQDeveloper& d) { return !d.forceDisableAnalyticsV2Support(); } },
    { "analytics-logging-enable", [](RQDeveloper& d) { d.setEnableAnalyticsLogging(true); }, Json(true),
        [](const RQDeveloper& d) { return d.enableAnalyticsLogging(); },
        [](const RQDeveloper& d) { return !d.enableAnalyticsLogging(); } },
    { "network-logging-enable", [](RQDeveloper& d) { d.setEnableNetworkLogging(true); }, Json(true),
        [](const RQDeveloper& d) { return d.enableNetworkLogging(); },
        [](const RQDeveloper& d) { return !d.enableNetworkLogging(); } },
    { "force-proximity-detection", [](RQDeveloper& d) { d.setForceProximityDetection(true); }, Json(true),
        [](const RQDeveloper& d) { return d.forceProximityDetection(); },
        [](const RQDeveloper& d) { return !d.forceProximityDetection(); } },
    { "force-address-localization", [](RQDeveloper& d) { d.setForceAddressLocalization(true); }, Json(true),
        [](const RQDeveloper& d) { return d.forceAddressLocalization(); },
        [](const RQDeveloper& d) { return !d.forceAddressLocalization(); } },
    { "send-ignore-redirect-messages-to-dispatch", [](RQDeveloper& d) { d.setSendIgnoreRedirectMessagesToDispatch(true); },
        Json(1), [](const RQDeveloper& d) { return d.shouldSendIgnoreRedirectMessagesToDispatch(); },
        [](const RQDeveloper& d) { return !d.shouldSendIgnoreRedirectMessagesToDispatch(); } },
    { "enable-new-support-screen", [](RQDeveloper& d) { d.setEnableNewSupportScreen(true); }, Json(true),
        [](const RQDeveloper& d) { return d.enableNewSupportScreen() == true; },
        [](const RQDeveloper& d) { return !d.enableNewSupportScreen(); } },
};

TEST_F(RQDeveloperTest, KeepsEachSettingUnderItsKeyOnDiskAcrossARestart)
{
    for (const auto& setting : kStoredSettings) {
        SCOPED_TRACE(setting.key);
        // Earlier rows stay stored, so this also shows that no setting written before answers for
        // this one.
        EXPECT_TRUE(setting.readsUnset(*developer()));
        setting.set(*developer());
        EXPECT_EQ(defaultsOnDisk().value(setting.key, Json()), setting.stored); // Written out at once.
        // The disk check alone would not show that a new store finds the value again under the
        // same key.
        restart();
        EXPECT_TRUE(setting.readsBack(*developer()));
    }
}

TEST_F(RQDeveloperTest, NothingAppliesWhileTheSignedInRiderIsNoAdmin)
{
    for (const auto& setting : kStoredSettings)
        setting.set(*developer());
    developer()->setForceAppConfigCoordinateSystem("GCJ02");
    developer()->setEnableAllCarTypesAndDisableSurge(true);
    developer()->setFakeVehiclePicture(true);
    // This starts the timer that ends the program. The test leaves the clock alone, so no exit is
    // recorded.
    developer()->setTestServer("https://test.example.com");

    admin = false;
    for (const auto& setting : kStoredSettings) {
        SCOPED_TRACE(setting.key);
        EXPECT_TRUE(setting.readsUnset(*developer()));
        EXPECT_TRUE(defaults().objectForKey(setting.key)); // Kept for the next admin.
    }
    EXPECT_EQ(developer()->testServer(), std::nullopt);
    EXPECT_EQ(developer()->forceAppConfigCoordinateSystem(), std::nullopt);
    EXPECT_FALSE(developer()->enableAllCarTypesAndDisableSurge());
    EXPECT_FALSE(developer()->fakeVehiclePicture());

    // Nothing is written again here: the stored and the in-memory values were hidden from the
    // other rider, not lost.
    admin = true;
    EXPECT_EQ(developer()->testServer(), "https://test.example.com");
    EXPECT_EQ(developer()->forceAppConfigCoordinateSystem(), "GCJ02");
    EXPECT_TRUE(developer()->fakeVehiclePicture());
}

TEST_F(RQDeveloperTest, WithoutKnowingWhoIsSignedInNoOverrideApplies)
{
    developer()->setTestServer("https://test.example.com");
    // The admin member is still true, but without the hook nobody can ask for it, and an unknown
    // rider is treated as no admin. SetUp installs the hook again for the next test.
    RQDeveloper::hooks().signedInRiderIsAdmin = nullptr;
    EXPECT_FALSE(developer()->overridesApply());
    EXPECT_EQ(developer()->testServer(), std::nullopt);
}

TEST_F(RQDeveloperTest, ChoosingATestServerEndsTheProgramALittleLater)
{
    developer()->setTestServer("https://test.example.com");
    // The choice is on disk before the delay begins, so it does not depend on the exit happening.
    EXPECT_EQ(defaultsOnDisk().value("test-server-debug", ""), "https://test.example.com");
    EXPECT_TRUE(exits.empty());

    // 99 ms are still too early, and one more makes the full 100 ms.
    clock().advance(99ms);
    EXPECT_TRUE(exits.empty());
    clock().advance(1ms);
    EXPECT_EQ(exits, std::vector<int> { 0 });

    restart();
    EXPECT_EQ(developer()->testServer(), "https://test.example.com");
}

TEST_F(RQDeveloperTest, NoneOrAnEmptyTestServerMeansProduction)
{
    const std::optional<std::string> production[] = { std::nullopt, std::string() };
    for (const auto& server : production) {
        SCOPED_TRACE(server ? "empty" : "none");
        // A real server is stored first in each round, so that there is something for the empty
        // choice to remove.
        developer()->setTestServer("https://test.example.com");
        developer()->setTestServer(server);
        EXPECT_EQ(developer()->testServer(), std::nullopt);
        EXPECT_FALSE(defaultsOnDisk().contains("test-server-debug"));
    }
    // Two rounds with two choices each started four timers, and a later choice does not cancel an
    // earlier one.
    clock().advance(100ms);
    EXPECT_EQ(exits.size(), 4u); // Every choice ends the program.
}

TEST_F(RQDeveloperTest, InMemorySettingsStartOffAndAreLostAtTheNextStart)
{
    EXPECT_EQ(developer()->forceAppConfigCoordinateSystem(), std::nullopt);
    EXPECT_FALSE(developer()->enableAllCarTypesAndDisableSurge());
    EXPECT_FALSE(developer()->fakeVehiclePicture());

    developer()->setForceAppConfigCoordinateSystem("GCJ02");
    developer()->setEnableAllCarTypesAndDisableSurge(true);
    developer()->setFakeVehiclePicture(true);
    EXPECT_EQ(developer()->forceAppConfigCoordinateSystem(), "GCJ02");
    EXPECT_TRUE(developer()->enableAllCarTypesAndDisableSurge());
    EXPECT_TRUE(developer()->fakeVehiclePicture());
    // With no other setting made in this test, empty user defaults prove that none of the three
    // setters wrote anything there.
    EXPECT_EQ(defaults().dictionaryRepresentation(), Json::object());

    restart();
    EXPECT_EQ(developer()->forceAppConfigCoordinateSystem(), std::nullopt);
    EXPECT_FALSE(developer()->enableAllCarTypesAndDisableSurge());
    EXPECT_FALSE(developer()->fakeVehiclePicture());
}

TEST_F(RQDeveloperTest, FlagsReadAStoredTextAsTheUserDefaultsDo)
{
    // Written straight to the user defaults, past the typed setters, to put text where flags are
    // expected. "YES" reads as true, and "0" reads as false although it is a text that is not
    // empty.
    defaults().setString("YES", "network-logging-enable");
    defaults().setString("0", "force-proximity-detection");
    EXPECT_TRUE(developer()->enableNetworkLogging());
    EXPECT_FALSE(developer()->forceProximityDetection());
}

} // namespace
} // namespace tavo::test
