#include "sandbox/FareService.h"

#include "sandbox/DispatchService.h"
#include "sandbox/PingContent.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using platform::Json;
using sandbox::Coordinate;

constexpr Coordinate kMarketStreet { 37.7749, -122.4194 };

// What the sandbox estimates for the default products: a range from the fare to 30% above it,
// one amount where only the minimum applies, and the surge's higher fare with its fare id.
TEST(FareServiceTest, EstimatesFollowTheProductsRatesTheTripAndTheSurge)
{
    const auto products = sandbox::defaultProducts();
    struct Case {
        int product;
        double surge;
        Coordinate to;
        const char* text;
        double minFare;
        double maxFare;
    };
    const Case cases[] = {
        { 8, 1.0, { 37.7751, -122.4194 }, "$5", 5, 5 },          // 20 m: the minimum alone
        { 8, 1.0, { 37.7955, -122.3937 }, "$9-13", 9, 13 },       // 3.2 km
        { 3, 1.0, { 37.7955, -122.3937 }, "$25-33", 25, 33 },
        { 8, 2.0, { 37.7955, -122.3937 }, "$18-25", 18, 25 },
    };
    for (const auto& c : cases) {
        auto product = products.at(c.product);
        product.surgeMultiplier = c.surge;
        product.surgeFareId = 42;
        const Json estimate = sandbox::fareEstimateFor(product, kMarketStreet, c.to);
        EXPECT_EQ(estimate["fareEstimateString"], c.text) << c.product << " x" << c.surge;
        EXPECT_EQ(estimate["fareEstimateRange"]["minFare"], c.minFare) << c.text;
        EXPECT_EQ(estimate["fareEstimateRange"]["maxFare"], c.maxFare) << c.text;
        EXPECT_EQ(estimate["vehicleViewId"], c.product);
        if (c.surge > 1) {
            EXPECT_EQ(estimate["fareEstimateTagline"], "Fares are **2.0x** higher");
            EXPECT_EQ(estimate["fareId"], 42);
        } else {
            EXPECT_FALSE(estimate.contains("fareId"));
        }
    }
    // From Berlin to the Ferry Building: outside the service area, so no estimate.
    const Json overseas = sandbox::fareEstimateFor(products.at(8), { 52.52, 13.405 }, { 37.7955, -122.3937 });
    EXPECT_TRUE(overseas["fareEstimateString"].is_null());
    EXPECT_FALSE(overseas.contains("fareEstimateRange"));
    EXPECT_EQ(sandbox::fareAmountOf("$1.50"), 1.5);
    EXPECT_EQ(sandbox::fareAmountOf("free"), 0);
}

// "SetDestination" keeps the estimate for the next pings; a product the city does not have gets
// none, and no destination takes it away.
TEST(FareServiceTest, SetDestinationKeepsTheEstimateForThePings)
{
    sandbox::DispatchService service;
    service.seedRider("T");
    auto send = [&](Json message) {
        message["token"] = "T";
        return service.handle(message.dump(), std::string("T"));
    };
    const Json here { { "latitude", kMarketStreet.latitude }, { "longitude", kMarketStreet.longitude } };
    const Json ferry { { "latitude", 37.7955 }, { "longitude", -122.3937 } };
    Json answer = send({ { "messageType", "SetDestination" }, { "vehicleViewId", 8 }, { "performFareEstimate", true },
        { "pickupLocation", here }, { "destination", ferry } });
    EXPECT_EQ(answer["client"]["lastEstimatedTrip"]["fareEstimateString"], "$9-13");
    EXPECT_EQ(send({ { "messageType", "PingClient" } })["client"]["lastEstimatedTrip"]["fareEstimateString"], "$9-13");

    answer = send({ { "messageType", "SetDestination" }, { "vehicleViewId", 404 }, { "pickupLocation", here }, { "destination", ferry } });
    EXPECT_TRUE(answer["client"]["lastEstimatedTrip"]["fareEstimateString"].is_null());

    answer = send({ { "messageType", "SetDestination" }, { "vehicleViewId", 8 }, { "destination", nullptr } });
    EXPECT_FALSE(answer["client"].contains("lastEstimatedTrip"));
}

} // namespace
} // namespace tavo::test
