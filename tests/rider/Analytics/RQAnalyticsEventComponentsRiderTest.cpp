/*
 * Checks the rider part of the analytics packets: the signed-in rider, the trip and its driver,
 * the chosen product and the device. The tests feed state to the shared rider, trip, city and
 * nearby-vehicle objects through their ping responses, then build a packet and look at its
 * rider_app block. State has to be fed before riderBlock is called, because the block shows what
 * was known when its packet was built. The chosen product comes from user defaults, which the
 * fixture replaces with a map of its own.
 */
#include "AnalyticsTestSupport.h"
#include "support/PlatformTest.h"

#include "rider/Analytics/RQAnalyticsDataEvent.h"
#include "rider/Analytics/RQAnalyticsEventComponentsRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQNearbyVehicleViews.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/UI/RQUserDefaultsRiderSeam.h"

#include <map>

using namespace tavo::test;
using namespace rider;
using platform::Json;

namespace {

class RQAnalyticsEventComponentsRiderTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        RQInstallRiderApplicationHooks();
        RQAnalyticsEventComponentsRider::load();
        // Lookups go to riderSettings instead of the stored defaults. A key that a test has not
        // set reads as nullopt, so no product is chosen until vehicle-view-id is written.
        RQUserDefaultsRiderSeam::shared().objectForKey = [this](const std::string& key) -> std::optional<Json> {
            auto it = riderSettings.find(key);
            return it == riderSettings.end() ? std::nullopt : std::optional(it->second);
        };
    }

    static void signIn(const char* status)
    {
        Json client { { "uuid", "r-1" }, { "status", status } };
        RQSharedRider()->updateWithPingResponse(&client, nullptr);
    }
    static void feedTrip(const Json& trip) { RQTripRider::sharedInstance()->updateWithPingResponse(&trip); }
    static Json riderBlock()
    {
        auto packet = RQAnalyticsEventComponents::tapEventWithName("go")->formattedPacket();
        EXPECT_EQ(packet["app_name"], "rider_app");
        return packet["rider_app"];
    }

    std::map<std::string, Json> riderSettings;
};

TEST_F(RQAnalyticsEventComponentsRiderTest, TapOfARiderWithoutATrip)
{
    signIn("Looking");
    auto block = riderBlock();
    // The full key list is compared, so a trip_id, driver_id or current_product showing up without
    // a trip or a chosen product fails here.
    EXPECT_EQ(keysOf(block), (std::vector<std::string> { "device", "rider_id", "rider_status", "version" }));
    EXPECT_EQ(block["rider_id"], "r-1");
    EXPECT_EQ(block["rider_status"], "looking");
    EXPECT_EQ(block["device"]["apple_pay_is_available"], false);
    EXPECT_EQ(block["device"]["os"], "ios");
}

TEST_F(RQAnalyticsEventComponentsRiderTest, TripDriverAndTheirStatuses)
{
    signIn("WaitingForPickup");
    feedTrip(Json::parse(R"({"id": "t-9", "driver": {"uuid": "d-1", "status": "Arrived"}})"));
    auto block = riderBlock();
    EXPECT_EQ(block["rider_status"], "waiting_for_pickup");
    EXPECT_EQ(block["trip_id"], "t-9");
    EXPECT_EQ(block["driver_id"], "d-1");
    EXPECT_EQ(block["driver_status"], "arrived");
}

TEST_F(RQAnalyticsEventComponentsRiderTest, StatusesOutsideTheTablesAreLeftOut)
{
    // The two statuses are missing for different reasons: the rider's text has no table entry, the
    // driver has no status at all. Neither costs the packet its driver_id.
    signIn("Unknown");
    feedTrip(Json::parse(R"({"id": "t-9", "driver": {"uuid": "d-1"}})"));
    auto block = riderBlock();
    EXPECT_FALSE(block.contains("rider_status"));
    EXPECT_FALSE(block.contains("driver_status"));
    EXPECT_EQ(block["driver_id"], "d-1");
}

TEST_F(RQAnalyticsEventComponentsRiderTest, TripIdentifierText)
{
    // A numeric zero means no trip, but the text "0" is an identifier. A true gives nothing, so it
    // does not pass as the number 1.
    const std::pair<Json, std::optional<std::string>> cases[] = {
        { 0, std::nullopt },
        { 0.0, std::nullopt },
        { 4711, "4711" },
        { -3, "-3" },
        { "abc", "abc" },
        { "0", "0" },
        { "", std::nullopt },
        { nullptr, std::nullopt },
        { true, std::nullopt },
    };
    for (const auto& [identifier, text] : cases)
        EXPECT_EQ(RQAnalyticsTripIdentifierText(identifier), text) << identifier.dump();
}

TEST_F(RQAnalyticsEventComponentsRiderTest, ProductBlockOfTheChosenProduct)
{
    EXPECT_TRUE(RQAnalyticsEventComponentsRider::currentProductInfo().empty());

    riderSettings["vehicle-view-id"] = 8;
    EXPECT_EQ(RQAnalyticsEventComponentsRider::currentProductInfo(), (Json { { "id", "8" } }));

    // Both objects are searched under the chosen id 8: the surge of 1.5 comes from the city, the
    // eta of 4 from minEta in the nearby vehicles.
    Json city = Json::parse(R"({"vehicleViews": {"8": {"id": 8, "surge": {"multiplier": 1.5}}, "3": {"id": 3}}})");
    RQSharedCityRider()->updateWithPingResponse(&city);
    Json nearby = Json::parse(R"({"8": {"minEta": 4}})");
    RQNearbyVehicleViews::sharedInstance()->updateWithPingResponse(&nearby);
    EXPECT_EQ(RQAnalyticsEventComponentsRider::currentProductInfo(), (Json { { "id", "8" }, { "surge", 1.5 }, { "eta", 4 } }));
    EXPECT_EQ(riderBlock()["current_product"]["id"], "8");

    riderSettings["vehicle-view-id"] = "3"; // No surge, no nearby vehicles.
    EXPECT_EQ(RQAnalyticsEventComponentsRider::currentProductInfo(), (Json { { "id", "3" } }));
}

TEST_F(RQAnalyticsEventComponentsRiderTest, ApplePayAvailabilityIsEvaluatedForEveryPacket)
{
    EXPECT_EQ(RQAnalyticsEventComponentsRider::formattedDevice()["apple_pay_is_available"], false);
    // The check is swapped between two calls with no new load(), so a value kept from the first
    // call would fail the second expectation.
    RQApplePayPaymentProfile::paymentSheetAvailability() = [](const std::vector<std::string>&) { return true; };
    EXPECT_EQ(RQAnalyticsEventComponentsRider::formattedDevice()["apple_pay_is_available"], true);
}

} // namespace
