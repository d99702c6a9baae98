/*
 * Checks how a ping response becomes the switches of the rider's configuration, which of them
 * outlive a restart, and when employee overrides take their place. A small concrete subclass adds
 * the update level around the abstract base's parse; feed() pushes JSON text through it and the
 * getters are then compared. Values come from three sides: the last response, the switches kept in
 * UserDefaults, and the developer rider's overrides, which count while the admin hook answers
 * true. Order matters: the coordinate system, proximity and address overrides must be set before
 * feed(), while the analytics one acts when its getter is read.
 */
#include "rider/Models/RQAppConfig.h"

#include "ModelTestSupport.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Models/RQDeveloperOverrides.h"
#include "rider/Models/RQException.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQAppConfig;

constexpr const char* kConfigChangedNotification = "app-config-rider-prop-changed-notif";
constexpr const char* kConfigChangedKey = "app-config-rider-prop-changed-key";

// The application's configuration: its own update level around the base's parse.
class SampleAppConfig final : public platform::ModelBase<SampleAppConfig, RQAppConfig> {
public:
    static const platform::ModelClass& staticModelClass()
    {
        static const auto cls = classBuilder("SampleAppConfig").build();
        return *cls;
    }

    // The outer begin/end pair encloses the whole parse, so the changes made by the base reach one
    // change block at the end. That block carries the notification name the log in
    // AnnouncesOnlyTheCoordinateSystem listens for.
    void updateWithPingResponse(const Json* appConfig) override
    {
        beginUpdates();
        RQAppConfig::updateWithPingResponse(appConfig);
        endUpdates(standardChangeBlock(kConfigChangedNotification, kConfigChangedKey, NotificationSender::Model));
    }
};

class RQAppConfigTest : public PlatformTest {
protected:
    // The hook captures the fixture, not the value of admin, so a test can flip the member later
    // and the next call sees it.
    void SetUp() override
    {
        PlatformTest::SetUp();
        rider::RQDeveloper::hooks().signedInRiderIsAdmin = [this] { return admin; };
        config = std::make_shared<SampleAppConfig>();
    }

    // The response is a local passed by pointer and is gone when feed() returns, so the config has
    // to copy what it keeps.
    void feed(const char* json)
    {
        Json response = platform::parseJson(json).value();
        config->updateWithPingResponse(&response);
    }

    // A new start of the program on the same data directory.
    void restart()
    {
        // The old UserDefaults goes before the new config is made. If it stayed alive, the values
        // could come from its memory and the tests would not prove that they were written to disk.
        platform::SharedInstances::destroy<platform::UserDefaults>();
        config = std::make_shared<SampleAppConfig>();
    }

    static std::shared_ptr<rider::RQDeveloperRider> developer() { return rider::RQSharedDeveloperRider(); }

    bool admin { true };
    std::shared_ptr<SampleAppConfig> config;
};

TEST_F(RQAppConfigTest, FirstLaunchDelaysSuspendForPingAndLeavesTheOtherSwitchesOff)
{
    // Nothing has been fed yet. The coordinate system is nullopt at this point, not the WGS84 that
    // an empty response gives.
    EXPECT_FALSE(config->disableAnalyticsV2());
    EXPECT_FALSE(config->enableNetworkMonitoring());
    EXPECT_TRUE(config->delaySuspendForPing());
    EXPECT_EQ(config->coordinateSystem(), std::nullopt);
    EXPECT_FALSE(config->disableProximityDetection());
    EXPECT_FALSE(config->disableAddressLocalization());
}

TEST_F(RQAppConfigTest, ParsesEverySwitch)
{
    // The number 1 for enableNetworkMonitoring shows that a flag need not be a JSON boolean.
    feed(R"({"disableAnalyticsV2": true, "enableNetworkMonitoring": 1, "delaySuspendForPing": false,
        "coordinateSystem": "GCJ02", "disableProximityDetection": true, "disableAddressLocalization": true})");
    EXPECT_TRUE(config->disableAnalyticsV2());
    EXPECT_TRUE(config->enableNetworkMonitoring());
    EXPECT_FALSE(config->delaySuspendForPing());
    EXPECT_EQ(config->coordinateSystem(), "GCJ02");
    EXPECT_TRUE(config->disableProximityDetection());
    EXPECT_TRUE(config->disableAddressLocalization());

    // A response replaces the whole state and is no patch: a missing key sets its switch back to
    // the default. So delaySuspendForPing goes from false to true and the coordinate system from
    // GCJ02 to WGS84.
    feed("{}");
    EXPECT_FALSE(config->disableAnalyticsV2());
    EXPECT_FALSE(config->enableNetworkMonitoring());
    EXPECT_TRUE(config->delaySuspendForPing());
    EXPECT_EQ(config->coordinateSystem(), "WGS84");
    EXPECT_FALSE(config->disableProximityDetection());
    EXPECT_FALSE(config->disableAddressLocalization());
}

TEST_F(RQAppConfigTest, PersistsTheServerSwitchesForTheNextLaunch)
{
    feed(R"({"disableAnalyticsV2": true, "enableNetworkMonitoring": true, "delaySuspendForPing": false,
        "coordinateSystem": "GCJ02", "disableProximityDetection": true})");
    // Written to disk at once: a new reader of the file sees them.
    auto onDisk = platform::UserDefaults::create();
    // onDisk is a separate object from the shared UserDefaults, so a value held only in the shared
    // one's memory would fail here.
    EXPECT_EQ(onDisk->objectForKey(rider::kAppConfigDisableAnalyticsV2Key), Json(true));
    EXPECT_EQ(onDisk->objectForKey(rider::kAppConfigEnableNetworkMonitoringKey), Json(true));
    EXPECT_EQ(onDisk->objectForKey(rider::kAppConfigDelaySuspendForPingKey), Json(false));

    restart();
    EXPECT_TRUE(config->disableAnalyticsV2());
    EXPECT_TRUE(config->enableNetworkMonitoring());
    EXPECT_FALSE(config->delaySuspendForPing());
    // The others are not kept: empty until the first ping.
    EXPECT_EQ(config->coordinateSystem(), std::nullopt);
    // True was fed before the restart, so false shows that the switch fell back to its default.
    EXPECT_FALSE(config->disableProximityDetection());
}

TEST_F(RQAppConfigTest, AnAnswerWithoutDelaySuspendForPingSetsItBackToTrueAndPersistsIt)
{
    // False is stored first, so the true seen later cannot be the first-launch default: the empty
    // answer has to overwrite it.
    feed(R"({"delaySuspendForPing": false})");
    feed(R"({})");
    EXPECT_TRUE(config->delaySuspendForPing());
    restart();
    EXPECT_TRUE(config->delaySuspendForPing());
    // The getter reads true for a stored true and for an absent key alike; only the raw object
    // tells them apart.
    EXPECT_EQ(platform::UserDefaults::standard().objectForKey(rider::kAppConfigDelaySuspendForPingKey), Json(true));
}

TEST_F(RQAppConfigTest, ReadsThePersistedSwitchesAtStartByTheirKind)
{
    // Each value is stored under both keys, whose defaults differ: false for analytics, true for
    // the delay. Json(0) gives false twice, so the delay switch did take the number; the list
    // gives false and true, which are just the defaults.
    struct Case {
        const char* name;
        Json stored;
        bool disableAnalyticsV2;
        bool delaySuspendForPing;
    };
    const Case cases[] = {
        { "booleans", Json(true), true, true },
        { "numbers", Json(0), false, false },
        { "texts", Json("YES"), false, true }, // A text is no number; it is still a flag value.
        { "lists", Json::array({ 1 }), false, true }, // No flag at all: as if absent.
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& defaults = platform::UserDefaults::standard();
        defaults.setObject(c.stored, rider::kAppConfigDisableAnalyticsV2Key);
        defaults.setObject(c.stored, rider::kAppConfigDelaySuspendForPingKey);
        // A new object is needed because the fixture's config was made before these values were
        // stored.
        auto started = std::make_shared<SampleAppConfig>();
        EXPECT_EQ(started->disableAnalyticsV2(), c.disableAnalyticsV2);
        EXPECT_EQ(started->delaySuspendForPing(), c.delaySuspendForPing);
    }
}

TEST_F(RQAppConfigTest, AnnouncesOnlyTheCoordinateSystem)
{
    // The log has to exist before the feed. All six values differ from their first-launch state,
    // yet a single key is announced.
    NotificationLog log({ kConfigChangedNotification });
    feed(R"({"disableAnalyticsV2": true, "enableNetworkMonitoring": true, "delaySuspendForPing": false,
        "coordinateSystem": "GCJ02", "disableProximityDetection": true, "disableAddressLocalization": true})");
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].keys, (std::vector<std::string> { "coordinateSystem" }));

    log.clear();
    // GCJ02 again is no change, so nothing is posted, although disableAnalyticsV2 goes from true
    // to false.
    feed(R"({"disableAnalyticsV2": false, "coordinateSystem": "GCJ02"})");
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(RQAppConfigTest, TheEmployeeAnalyticsOverrideWinsOverTheStoredSwitch)
{
    // The override comes after the response and still wins, and removing it with nullopt brings
    // back the server's true without a new feed. The stored value is therefore left alone. An
    // override of false differs from having none.
    feed(R"({"disableAnalyticsV2": true})");
    developer()->setForceDisableAnalyticsV2Support(false);
    EXPECT_FALSE(config->disableAnalyticsV2());
    developer()->setForceDisableAnalyticsV2Support(std::nullopt);
    EXPECT_TRUE(config->disableAnalyticsV2());
}

TEST_F(RQAppConfigTest, EmployeeOverridesReplaceTheServerValuesInTheParse)
{
    // The force switches for proximity and address have the opposite sense to the config's:
    // forcing detection on turns the server's disableProximityDetection from true to false.
    developer()->setForceAppConfigCoordinateSystem("GCJ02");
    developer()->setForceProximityDetection(true);
    developer()->setForceAddressLocalization(true);
    feed(R"({"coordinateSystem": "WGS84", "disableProximityDetection": true, "disableAddressLocalization": true})");

    EXPECT_EQ(config->coordinateSystem(), "GCJ02");
    EXPECT_FALSE(config->disableProximityDetection());
    EXPECT_FALSE(config->disableAddressLocalization());
}

TEST_F(RQAppConfigTest, EmployeeOverridesDoNotApplyForARiderWhoIsNoAdmin)
{
    developer()->setForceDisableAnalyticsV2Support(false);
    developer()->setForceAppConfigCoordinateSystem("GCJ02");
    developer()->setForceProximityDetection(true);
    // Flipped before the feed, because the coordinate system and proximity values are settled
    // during the parse.
    admin = false;
    feed(R"({"disableAnalyticsV2": true, "coordinateSystem": "WGS84", "disableProximityDetection": true})");

    EXPECT_TRUE(config->disableAnalyticsV2());
    EXPECT_EQ(config->coordinateSystem(), "WGS84");
    EXPECT_TRUE(config->disableProximityDetection());
}

TEST_F(RQAppConfigTest, WithoutTheDeveloperStoreNothingIsOverridden)
{
    developer()->setForceAppConfigCoordinateSystem("GCJ02");
    developer()->setForceDisableAnalyticsV2Support(false);
    // The setter returns the provider it replaces, which is kept so that it can be put back below.
    auto installed = rider::RQSetDeveloperOverridesProvider(nullptr);
    feed(R"({"disableAnalyticsV2": true, "coordinateSystem": "WGS84"})");
    EXPECT_TRUE(config->disableAnalyticsV2());
    EXPECT_EQ(config->coordinateSystem(), "WGS84");

    // The analytics override works again at once, with no new response, since it is looked up when
    // the getter is read.
    rider::RQSetDeveloperOverridesProvider(std::move(installed));
    EXPECT_FALSE(config->disableAnalyticsV2());
}

TEST_F(RQAppConfigTest, TheAbstractBaseHasNoSharedInstanceOfItsOwn)
{
    // FAIL() leaves the test body at once, so a call that does not throw ends the test here.
    try {
        RQAppConfig::sharedInstance();
        FAIL() << "no exception";
    } catch (const rider::RQException& e) {
        EXPECT_EQ(e.name(), "NSObjectNotAvailableException");
        EXPECT_EQ(e.reason(), "+[RQAppConfig sharedInstance] isn't accessible since RQAppConfig is an abstract class");
    }
    try {
        RQAppConfig::destroySharedInstance();
        FAIL() << "no exception";
    } catch (const rider::RQException& e) {
        EXPECT_EQ(e.reason(), "+[RQAppConfig destroySharedInstance] isn't accessible since RQAppConfig is an abstract class");
    }

    // With a provider set, the same call that threw above returns the application's object. The
    // lambda captures the fixture, so it may run only while the fixture lives.
    RQAppConfig::setSharedInstanceProvider([this] { return config; });
    EXPECT_EQ(RQAppConfig::sharedInstance(), config);
}

} // namespace
} // namespace tavo::test
