// What the request screen makes of the nearby vehicles of a ping: the ETA dictionaries for the
// pickers, the selected product's entry, the one zoom per selected product and where that zoom
// goes (capped between zoom levels 12 and 17, and sound when the panels leave the map no height).

#include "rider/Request/RQRequestEtaFeed.h"

#include "platform/foundation/Json.h"
#include "rider/Map/RQMapGeometry.h"
#include "rider/Models/RQNearbyVehicleViews.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <string>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQRequestEtaFeed;

class RequestScreenEtaFeedTest : public PlatformTest { };

Json path(double latitude, double longitude)
{
    return Json::array({ Json { { "latitude", latitude }, { "longitude", longitude }, { "course", 90 }, { "epoch", 1797066432000 } } });
}

TEST_F(RequestScreenEtaFeedTest, DictionariesHoldWhatEachProductHas)
{
    struct Case {
        std::string name;
        Json nearbyVehicles;
        std::int64_t selected;
        std::optional<std::map<std::string, std::string>> texts;
        std::map<std::string, double> numbers;
        bool anyProduct;
        std::optional<std::string> selectedText;
    };
    const Case cases[] = {
        { "no nearby information at all", nullptr, 8, std::nullopt, {}, false, std::nullopt },
        { "every product with both",
            { { "8", { { "minEta", 3 }, { "etaString", "3 MINUTES" }, { "vehiclePaths", { { "car-1", path(52.52, 13.40) } } } } },
                { "3", { { "minEta", 7 }, { "etaString", "7 MINUTES" } } } },
            8, std::map<std::string, std::string> { { "3", "7 MINUTES" }, { "8", "3 MINUTES" } },
            { { "3", 7 }, { "8", 3 } }, true, "3 MINUTES" },
        // A product without a text still has its number, and one without a number its text.
        { "a product without a text",
            { { "8", { { "minEta", 3 } } }, { "3", { { "minEta", 7 }, { "etaString", "7 MINUTES" } } } }, 3,
            std::map<std::string, std::string> { { "3", "7 MINUTES" } }, { { "3", 7 }, { "8", 3 } }, true, "7 MINUTES" },
        { "no product has a text", { { "8", { { "minEta", 3 } } }, { "3", { { "sorryMsg", "No cars" } } } }, 8, std::nullopt,
            { { "8", 3 } }, true, std::nullopt },
        { "a selected product without an entry", { { "8", { { "minEta", 3 }, { "etaString", "3 MINUTES" } } } }, 27,
            std::map<std::string, std::string> { { "8", "3 MINUTES" } }, { { "8", 3 } }, true, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto nearby = rider::RQNearbyVehicleViews::sharedInstance();
        nearby->updateWithPingResponse(c.nearbyVehicles.is_null() ? nullptr : &c.nearbyVehicles);
        const auto etas = RQRequestEtaFeed::etas(*nearby, c.selected);
        EXPECT_EQ(etas.texts, c.texts);
        EXPECT_EQ(etas.numbers, c.numbers);
        EXPECT_EQ(etas.anyProduct, c.anyProduct);
        if (c.selectedText) {
            ASSERT_TRUE(etas.selected);
        }
        EXPECT_EQ(etas.selected ? etas.selected->ETAString() : std::nullopt, c.selectedText);
    }
}

TEST_F(RequestScreenEtaFeedTest, ZoomsOncePerSelectedProductAndFollowsTheRiderOnlyAfterTheFirst)
{
    std::optional<std::int64_t> lastZoomed;
    bool shouldEnableUserTracking = true;
    struct Step {
        std::int64_t selected;
        std::optional<bool> zoomWithTracking;
    };
    const Step steps[] = {
        // The first update after load zooms and turns following on.
        { 8, true },
        { 8, std::nullopt },
        { 8, std::nullopt },
        // Another product zooms once; following is off from then on.
        { 3, false },
        { 3, std::nullopt },
        // Back to a product zoomed before: only the last one is remembered.
        { 8, false },
        // No product at all (id 0) is a product like any other.
        { 0, false },
        { 0, std::nullopt },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.selected);
        EXPECT_EQ(RQRequestEtaFeed::zoomForSelection(lastZoomed, shouldEnableUserTracking, step.selected), step.zoomWithTracking);
        EXPECT_EQ(lastZoomed, step.selected);
    }
    EXPECT_FALSE(shouldEnableUserTracking);
}

TEST_F(RequestScreenEtaFeedTest, VehicleZoomIsCappedBetweenTwelveAndSeventeen)
{
    const platform::Coordinate2D pickup { 52.5200, 13.4050 };
    // The zoom level of a region on a 375-point-wide map.
    const auto zoomLevel = [](const platform::CoordinateRegion& region) { return rider::RQMapZoomLevelForLongitudeDelta(region, 375); };
    const platform::EdgeInsets padding { 204, 0, 200, 0 };
    struct Case {
        std::string name;
        std::vector<platform::Coordinate2D> vehicles;
        std::optional<rider::RQMapZoomLevel> centredAt;
    };
    const Case cases[] = {
        { "every vehicle at the pickup", { pickup, pickup }, 17 },
        // 0.001 degrees each way would zoom to 17.9.
        { "vehicles a street away", { { 52.5210, 13.4060 } }, 17 },
        // 0.005 degrees: zoom 15.6, the region itself.
        { "vehicles in the neighbourhood", { { 52.5180, 13.4100 }, { 52.5190, 13.4010 } }, std::nullopt },
        // 0.2 degrees: zoom 10.3.
        { "vehicles far out", { { 52.5300, 13.6050 } }, 12 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto zoom = RQRequestEtaFeed::vehicleZoom(pickup, c.vehicles, 747, padding, zoomLevel);
        EXPECT_EQ(zoom.zoomLevel, c.centredAt);
        EXPECT_EQ(zoom.region.center, pickup);
    }
}

TEST_F(RequestScreenEtaFeedTest, VehicleRegionStretchesIntoTheFreeHeightAndStaysWhenThereIsNone)
{
    const platform::Coordinate2D pickup { 52.5200, 13.4050 };
    const std::vector<platform::Coordinate2D> vehicles { { 52.5240, 13.4030 }, { 52.5190, 13.4100 } };
    const auto zoomLevel = [](const platform::CoordinateRegion& region) { return rider::RQMapZoomLevelForLongitudeDelta(region, 375); };
    struct Case {
        std::string name;
        double mapHeight;
        platform::EdgeInsets padding;
        double latitudeStretch;
    };
    const Case cases[] = {
        // 747 points with 404 of them covered: 747 / 343.
        { "panels over part of the map", 747, { 204, 0, 200, 0 }, 747.0 / 343.0 },
        { "no panels", 747, {}, 1 },
        // Panels as tall as the map, or taller, or a map not laid out yet.
        { "panels covering the whole map", 747, { 404, 0, 343, 0 }, 1 },
        { "panels taller than the map", 747, { 404, 0, 500, 0 }, 1 },
        { "a map without height", 0, { 204, 0, 200, 0 }, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto zoom = RQRequestEtaFeed::vehicleZoom(pickup, vehicles, c.mapHeight, c.padding, zoomLevel);
        EXPECT_NEAR(zoom.region.span.latitudeDelta, 0.0040 * 2.1 * c.latitudeStretch, 1e-9);
        EXPECT_NEAR(zoom.region.span.longitudeDelta, 0.0050 * 2.1, 1e-9);
        EXPECT_TRUE(std::isfinite(zoom.region.span.latitudeDelta));
        EXPECT_GT(zoom.region.span.latitudeDelta, 0);
    }
}

} // namespace
} // namespace tavo::test
