// The request screen's answers to the product choice: a product chosen on the picker is visited
// once, and its ETA, its vehicles and the zoom to them follow it.

#include "RequestScreenMapFixture.h"

#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Map/RQRealTimeAnnotation.h"
#include "rider/Models/RQExperimentHelper.h"
#include "rider/UI/RQTitleBar.h"

#include "platform/ui/Accessibility.h"

#include <functional>
#include <optional>
#include <string>

namespace tavo::test {
namespace {

class RequestScreenProductsTest : public RequestScreenMapFixture {
protected:
    void SetUp() override
    {
        RequestScreenMapFixture::SetUp();
        // The picker remembers the rider's choice.
        keepRiderSettings();
    }
    // The rider taps a stop of the picker at the bottom of the shown screen (a group of products,
    // named by the group's id), which chooses the group's first product and opens the row of its
    // others; or a product in that row. A stop's touch area reaches past the screen's edges: the
    // finger lands on the part that shows.
    void tapStop(int group)
    {
        showIfHidden();
        platform::Window::layoutVisibleWindows();
        const auto stop = platform::Accessibility::findOnScreen("vehicle button for car type with id " + std::to_string(group));
        ASSERT_TRUE(stop) << "no stop of group " << group;
        ASSERT_TRUE(tapAt(middleOfShownPart(*stop), stop.get()));
        settle();
    }
    void tapInSubGroup(int product)
    {
        showIfHidden();
        ASSERT_TRUE(tap("vehicle sub-group button for car type with id " + std::to_string(product)));
        settle();
    }
    void settle()
    {
        clock().advance(1s);
        runPending();
    }
};

TEST_F(RequestScreenProductsTest, ChosenProductIsVisitedOnceAndBringsItsEtaAndVehicles)
{
    load();
    auto& visited = rider::RQSharedAnalyticsRider()->visitedVehicleViewIds();
    visited.clear();
    struct Step {
        std::int32_t chosen;
        std::optional<int> stop;
        std::optional<int> inSubGroup;
        std::vector<platform::Json> visited;
        std::string eta;
    };
    // The stops are the groups: 1 Economy (tavoX, POOL, ASSIST), 2 Premium (BLACK, SUV), 3 More
    // (TAXI).
    const Step steps[] = {
        { 31, 3, std::nullopt, { 31 }, "8 MINUTES" },
        // SUV is in BLACK's row: BLACK, the stop's first product, is visited on the way.
        { 12, 2, 12, { 31, 3, 12 }, "2 MINUTES" },
        // The same product again is no new visit.
        { 12, std::nullopt, 12, { 31, 3, 12 }, "2 MINUTES" },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.chosen);
        if (step.stop)
            tapStop(*step.stop);
        if (step.inSubGroup)
            tapInSubGroup(*step.inSubGroup);
        EXPECT_EQ(screen->vehicleSelectionView()->selectedVehicleViewId(), step.chosen);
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
    // ASSIST is in the row of the Economy stop, open with tavoX chosen.
    tapInSubGroup(44);
    ASSERT_EQ(screen->vehicleSelectionView()->selectedVehicleViewId(), 44);
    controller->finishFades();
    // 44 has an entry without a text or vehicles: the callout says none are near.
    EXPECT_TRUE(screen->pickupCalloutView()->shouldShowNoVehiclesMessage());
    EXPECT_TRUE(map().vehicleAnnotations().empty());
}

// The product panel of the experiment, as far as the screen drives it.
class ProductPanel final : public rider::RQRequestScreenProductPanel {
public:
    void setProductViewState(int state, bool) override { states.push_back(state); }
    std::optional<std::int64_t> selectedVehicleViewID() const override { return selected; }
    void setSelectedVehicleViewID(std::int64_t id) override { selected = id; }
    void updateBottomPanelForVehicleViewsChanged() override { }
    int productViewState() const override { return states.empty() ? 0 : states.back(); }
    void setEtaDictionary(const std::map<std::string, double>& etas) override { etaDictionary = etas; }
    double mapBottomPadding() const override { return bottomPadding; }
    double bottomPanelHeight() const override { return 60; }

    std::optional<std::int64_t> selected { 8 };
    std::vector<int> states;
    std::map<std::string, double> etaDictionary;
    double bottomPadding { 160 };
};

class RequestScreenProductPanelTest : public RequestScreenMapFixture {
public:
    void SetUp() override
    {
        RequestScreenMapFixture::SetUp();
        rider::RQRequestScreenSeam::shared().makeProductViewConfigurer
            = [this](const std::shared_ptr<platform::ViewController>&) { return panel; };
        auto answer = recorded("looking.json");
        answer["client"]["activeExperiments"]["product_view"]["treatment_group_serial"] = 1;
        ping(answer);
        load();
        ASSERT_TRUE(rider::RQExperimentHelper::useProductView());
    }
    // The bottom band as the screen computed it, before the map's own shift.
    double bottomBand() const { return controller->mapPadding().bottom - (controller->mapView()->frame().y() + 80); }

    std::shared_ptr<ProductPanel> panel { std::make_shared<ProductPanel>() };
};

TEST_F(RequestScreenProductPanelTest, PanelGetsTheEtaNumbersAndItsBandIsKeptClearOnTheMap)
{
    pingRecorded("looking.json");
    EXPECT_EQ(panel->etaDictionary.at("8"), 3);
    EXPECT_EQ(panel->etaDictionary.at("31"), 8);
    const double before = bottomBand();
    panel->bottomPadding += 40;
    screen->productViewConfigurerNumberOfModulesShowingDidChange(*panel, 2);
    EXPECT_EQ(bottomBand(), before + 40);
}

TEST_F(RequestScreenProductPanelTest, ChoiceOnThePanelUpdatesThePaddingOnlyWhileLooking)
{
    struct Case {
        std::string answer;
        double bandGrowth;
    };
    const Case cases[] = { { "looking.json", 40 }, { "dispatching.json", 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        pingRecorded(c.answer);
        screen->layoutForState(true);
        const double before = bottomBand();
        panel->bottomPadding += 40;
        panel->selected = 31;
        screen->productViewConfigurerVehicleSelectionOptionDidChange(*panel);
        EXPECT_EQ(bottomBand(), before + c.bandGrowth);
        EXPECT_EQ(rider::RQSharedAnalyticsRider()->visitedVehicleViewIds().back(), 31);
        EXPECT_EQ(screen->pickupCalloutView()->etaString(), "8 MINUTES");
    }
}

TEST_F(RequestScreenProductPanelTest, DraggedPanelTakesTheTopBandsAlongUnlessFullScreen)
{
    show();
    struct Step {
        double height;
        bool fullScreen;
        double moved;
    };
    const Step steps[] = {
        // 0.9 of the panel's rise.
        { -40, false, -36 },
        { 0, false, 0 },
        // Below the resting place: nothing follows.
        { 30, false, 0 },
        // In full screen only the padding follows.
        { -40, true, 0 },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.height);
        if (step.fullScreen) {
            ASSERT_TRUE(longPressMap());
        }
        const double titleTop = screen->titleBar()->frame().y();
        const double overlayTop = screen->addressOverlayView()->frame().y();
        screen->productViewConfigurerDidChangeBottomPanelToHeight(*panel, step.height, 0, false);
        // The resting places are where a drag of 0 puts them.
        const double restingTitle = step.fullScreen || step.height > 0 ? titleTop : 0;
        const double restingOverlay = step.fullScreen || step.height > 0 ? overlayTop : rider::RQTitleBar::height();
        EXPECT_EQ(screen->titleBar()->frame().y(), restingTitle + step.moved);
        EXPECT_EQ(screen->addressOverlayView()->frame().y(), restingOverlay + step.moved);
        if (step.fullScreen)
            liftFromMap();
    }
}

TEST_F(RequestScreenProductPanelTest, MapGesturesCollapseThePanelUnlessConfirming)
{
    show();
    const std::function<testing::AssertionResult(RequestScreenProductPanelTest&)> gestures[] = {
        [](auto& t) { return t.tapMap(); },
        [](auto& t) { return t.longPressMap(); },
        [](auto& t) { return t.doubleTapMap(); },
    };
    for (const bool confirming : { false, true }) {
        if (confirming)
            confirmPickup();
        for (const auto& gesture : gestures) {
            SCOPED_TRACE(confirming);
            panel->states.clear();
            ASSERT_TRUE(gesture(*this));
            if (confirming) {
                EXPECT_TRUE(panel->states.empty());
            } else {
                ASSERT_FALSE(panel->states.empty());
                EXPECT_EQ(panel->states.front(), 1);
            }
            liftFromMap();
            clock().advance(1s);
            runPending();
        }
    }
}

} // namespace
} // namespace tavo::test
