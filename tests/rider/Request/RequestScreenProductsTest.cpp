// The request screen's answers to the product choice: a product chosen on the picker is visited
// once, and its ETA, its vehicles and the zoom to them follow it.

#include "RequestScreenMapFixture.h"

#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Map/RQRealTimeAnnotation.h"

namespace tavo::test {
namespace {

class RequestScreenProductsTest : public RequestScreenMapFixture { };

TEST_F(RequestScreenProductsTest, ChosenProductIsVisitedOnceAndBringsItsEtaAndVehicles)
{
    load();
    auto& picker = *screen->vehicleSelectionView();
    auto& visited = rider::RQSharedAnalyticsRider()->visitedVehicleViewIds();
    visited.clear();
    struct Step {
        std::int32_t chosen;
        std::vector<platform::Json> visited;
        std::string eta;
    };
    const Step steps[] = {
        { 31, { 31 }, "8 MINUTES" },
        // The same product again is no new visit.
        { 31, { 31 }, "8 MINUTES" },
        { 12, { 31, 12 }, "2 MINUTES" },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.chosen);
        picker.setSelectedVehicleViewId(step.chosen);
        screen->vehicleSelectionViewChanged(picker);
        EXPECT_EQ(visited, step.visited);
        EXPECT_EQ(screen->pickupCalloutView()->etaString(), step.eta);
        controller->finishFades();
        const auto vehicles = map().vehicleAnnotations();
        ASSERT_FALSE(vehicles.empty());
        for (const auto& vehicle : vehicles)
            EXPECT_EQ(vehicle->vehicleViewId(), step.chosen);
    }
}

TEST_F(RequestScreenProductsTest, ChosenProductWithoutVehiclesClearsTheCalloutAndTheMap)
{
    load();
    auto& picker = *screen->vehicleSelectionView();
    picker.setSelectedVehicleViewId(44);
    screen->vehicleSelectionViewChanged(picker);
    controller->finishFades();
    // 44 has an entry without a text or vehicles: the callout says none are near.
    EXPECT_TRUE(screen->pickupCalloutView()->shouldShowNoVehiclesMessage());
    EXPECT_TRUE(map().vehicleAnnotations().empty());
}

} // namespace
} // namespace tavo::test
