/*
 * Drives the product panel through taps, drags and direct calls, then checks its state, its
 * position and what it tells its delegate. The fixture puts a city into the shared rider model,
 * builds a configurer on a view controller shown in the test window, and hands it a recorder as
 * delegate. A test loads the city, makes the configurer and asks it to take up the products; after
 * that it selects or touches something and compares the result. Positions and module counts are
 * read mostly after `settle()`, because the panel gets there over time on the test clock.
 */
#include "rider/Request/RQProductViewConfigurer.h"

#include "ProductPanelTestSupport.h"
#include "ProductPickerTestSupport.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Request/RQCollapsableBottomPanel.h"
#include "rider/Request/RQFareComparisonGraphView.h"
#include "rider/Request/RQFareComparisonModule.h"
#include "rider/Request/RQProductSliderView.h"
#include "rider/Request/RQProductSliderViewController.h"
#include "rider/Request/RQProductViewPagingPanelModule.h"
#include "rider/Request/RQVehicleSelectionSubGroupContainerView.h"
#include "rider/Request/RQVehicleViewGroup.h"
#include "rider/UI/RQButton.h"

#include "support/Snapshots.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Slider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using rider::RQProductViewConfigurer;
using rider::RQRequestScreenProductPanel;

// Keeps what the delegate calls report, in the order they come, so that a test can check both the
// values and how often the panel spoke.
class ConfigurerRecorder : public rider::RQProductViewConfigurerDelegate {
public:
    void productViewConfigurerVehicleSelectionOptionDidChange(RQRequestScreenProductPanel& panel) override
    {
        // Reads the selection back from the panel at the moment of the call, so the list shows
        // what a delegate would see then. A -1 stands for a call made with nothing selected.
        selections.push_back(panel.selectedVehicleViewID().value_or(-1));
    }
    void productViewConfigurerDidChangeBottomPanelToHeight(RQRequestScreenProductPanel&, double height, double, bool) override
    {
        heights.push_back(height);
    }
    void productViewConfigurerNumberOfModulesShowingDidChange(RQRequestScreenProductPanel&, unsigned count) override
    {
        counts.push_back(count);
    }
    void productViewConfigurerDidAskForFareEstimate(RQRequestScreenProductPanel&) override { ++fareEstimates; }

    std::vector<std::int64_t> selections;
    std::vector<double> heights;
    std::vector<unsigned> counts;
    int fareEstimates { 0 };
};

// The city of the sandbox, shortened: tavoX with POOL under it, BLACK alone, all with fares.
const char* const kCity = R"({
    "vehicleViewsOrder": [8, 11, 3],
    "vehicleViews": {
        "8": {"id": 8, "description": "tavoX", "capacity": 4, "allowFareEstimate": true, "fare": {"minimum": "$5.00"}},
        "11": {"id": 11, "description": "POOL", "capacity": 2, "parentId": 8, "fare": {"minimum": "$3.50"}},
        "3": {"id": 3, "description": "BLACK", "capacity": 4, "fare": {"minimum": "$15.00"}}
    }
})";

class RQProductViewConfigurerTest : public ProductPickerTest {
protected:
    void SetUp() override
    {
        ProductPickerTest::SetUp();
        // The configurer is built on this controller, so its view must fill the window before
        // `make()`: the expected positions are worked out from a height of 667.
        target = std::make_shared<platform::ViewController>();
        target->view()->setFrame(window->bounds());
        target->view()->setBackgroundColor(platform::Color::rgb(0.8, 0.86, 0.9));
        window->addSubview(target->view());
        setSliderStyle(1);
    }
    void TearDown() override
    {
        // The configurer goes before the controller it was built on, and both go before the base
        // class takes its own set-up down.
        configurer.reset();
        target.reset();
        ProductPickerTest::TearDown();
    }
    // Changes only the shared model. The tests follow it with
    // `updateBottomPanelForVehicleViewsChanged()`, which is the step that brings the new products
    // to the panel.
    void setCity(const char* json)
    {
        const auto city = platform::Json::parse(json);
        rider::RQSharedCityRider()->updateWithPingResponse(&city);
    }
    // Style 1 is what most tests use; style 0 is passed by the tests of the fare-card pager. The
    // helpers below that read the panel or the slider dereference the configurer, so this has to
    // run first.
    void make(unsigned style = 1)
    {
        configurer = RQProductViewConfigurer::create(target, style);
        configurer->setDelegate(recorder);
    }
    // Two seconds on the test clock, then the pending work, let a movement of the panel finish.
    // Without it a position or a module count could be read half way.
    void settle()
    {
        clock().advance(std::chrono::seconds(2));
        runPending();
    }
    const rider::RQCollapsableBottomPanelViewController& panel() const { return *configurer->bottomViewController(); }
    // Measured from the top, so a panel that shows more has a smaller value: with 123 points
    // showing in a height of 667 it is 544.
    double panelTop() const { return configurer->bottomViewController()->view()->frame().y(); }
    rider::RQProductSliderView& slider() const { return *configurer->productSliderViewController()->productSliderView(); }
    // The rider's finger slides the thumb through `values` and lets it go at the last.
    testing::AssertionResult slideThumbThrough(const std::vector<double>& values)
    {
        return slideThumb(*slider().slider(), clock(), values);
    }
    // The rider's tap on the panel's own surface: the gap between the option row's buttons.
    testing::AssertionResult tapThePanel() { return tap(*configurer->optionModule()->view()); }
    // The rider's finger along `path` on `view`, 16 ms a move.
    testing::AssertionResult dragOn(const platform::View& view, const std::vector<platform::Point>& path)
    {
        return drag(view, path, [this] { clock().advance(std::chrono::milliseconds(16)); });
    }

    std::shared_ptr<platform::ViewController> target;
    std::shared_ptr<RQProductViewConfigurer> configurer;
    // Held by the fixture, which is new for each test, so the recorded lists start empty.
    std::shared_ptr<ConfigurerRecorder> recorder { std::make_shared<ConfigurerRecorder>() };
};

TEST_F(RQProductViewConfigurerTest, StartsFoldedAndTheFirstProductsBringItToTheSlider)
{
    setCity(kCity);
    make();
    // The city is already loaded here, yet nothing shows: the configurer waits to be told of the
    // products.
    EXPECT_EQ(configurer->productViewState(), RQRequestScreenProductPanel::kStateNoModule);
    EXPECT_EQ(panel().numberOfModulesShowing(), 0u);
    EXPECT_EQ(configurer->selectedVehicleViewID(), std::nullopt);

    configurer->updateBottomPanelForVehicleViewsChanged();
    EXPECT_EQ(configurer->productViewState(), RQRequestScreenProductPanel::kStateSelection);
    // 8 comes first in the city's `vehicleViewsOrder`.
    EXPECT_EQ(configurer->selectedVehicleViewID(), 8);
    EXPECT_TRUE(recorder->selections.empty()) << "the first selection is the panel's own";
    settle();
    // tavoX's stop holds POOL too: the row of buttons stands above the slider.
    EXPECT_EQ(panel().numberOfModulesShowing(), 2u);
    // The slider takes 80 points and the row of buttons 43, so the map gives up 123 and the
    // panel's top stands at 544.
    EXPECT_DOUBLE_EQ(configurer->mapBottomPadding(), 80 + 43);
    EXPECT_DOUBLE_EQ(panelTop(), 667 - 123);
    // At rest the view that catches touches beside the panel must be off, or the map behind it
    // would get none.
    EXPECT_FALSE(configurer->tapInterceptView()->isUserInteractionEnabled());
    EXPECT_TRUE(configurer->showsPanel());
}

TEST_F(RQProductViewConfigurerTest, ARowOfButtonsShowsOnlyForAStopOfSeveralProducts)
{
    setCity(kCity);
    make();
    configurer->updateBottomPanelForVehicleViewsChanged();
    settle();
    configurer->setSelectedVehicleViewID(3);
    settle();
    EXPECT_EQ(recorder->selections, std::vector<std::int64_t> { 3 });
    // The row's module is taken out altogether, not just hidden: the slider and the comparison
    // below it remain, and only the slider counts as showing.
    EXPECT_EQ(panel().panelModules().size(), 2u) << "BLACK stands alone";
    EXPECT_EQ(panel().numberOfModulesShowing(), 1u);
    EXPECT_DOUBLE_EQ(configurer->mapBottomPadding(), 80);
    EXPECT_DOUBLE_EQ(panelTop(), 667 - 80);
    // The slider's value is the index of the stop, not a product's id: tavoX and POOL share stop
    // 0, BLACK is stop 1.
    EXPECT_EQ(slider().slider()->value(), 1);

    // The same product again says nothing.
    configurer->setSelectedVehicleViewID(3);
    EXPECT_EQ(recorder->selections.size(), 1u);

    // POOL is a member of tavoX's stop, so choosing it brings the row back: three modules again,
    // two of them showing.
    configurer->setSelectedVehicleViewID(11);
    settle();
    EXPECT_EQ(panel().panelModules().size(), 3u);
    EXPECT_EQ(panel().numberOfModulesShowing(), 2u);
    EXPECT_EQ(configurer->optionModule()->selectedVehicleViewID(), platform::Json(11));
    EXPECT_DOUBLE_EQ(panelTop(), 667 - 123);
}

// However the rider moves among the products, the panel's count stays on what it shows.
TEST_F(RQProductViewConfigurerTest, SwitchingBackAndForthKeepsTheCountOnTheShownModules)
{
    setCity(kCity);
    make();
    configurer->updateBottomPanelForVehicleViewsChanged();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Three changes with no settling between them, so the row is asked to leave, return and
        // leave again before any of these movements has had time to end. The count must follow the
        // last choice, BLACK, which shows one module.
        configurer->setSelectedVehicleViewID(3);
        configurer->setSelectedVehicleViewID(8);
        configurer->setSelectedVehicleViewID(3);
        settle();
        EXPECT_EQ(panel().numberOfModulesShowing(), 1u);
        EXPECT_LE(panel().numberOfModulesShowing(), panel().panelModules().size());
        configurer->setSelectedVehicleViewID(8);
        settle();
        EXPECT_EQ(panel().numberOfModulesShowing(), 2u);
    }
}

TEST_F(RQProductViewConfigurerTest, SettlingTheSliderSelectsTheStopsFirstProductAndAlwaysTells)
{
    setCity(kCity);
    make();
    configurer->updateBottomPanelForVehicleViewsChanged();
    settle();
    // Let go at 1.4, the thumb goes to the nearest stop, 1, whose first product is BLACK.
    ASSERT_TRUE(slideThumbThrough({ 1.4 }));
    EXPECT_EQ(configurer->selectedVehicleViewID(), 3);
    EXPECT_EQ(recorder->selections, (std::vector<std::int64_t> { 3, 3 })) << "the change, then the settle";
    recorder->selections.clear();
    // Dragged away and back, settled on the stop it was on: one word still.
    settle();
    // The thumb passes 0.2, close to tavoX's stop, but is let go at 0.8, which is nearest to 1.
    // The single report shows that passing a stop selects nothing.
    ASSERT_TRUE(slideThumbThrough({ 0.2, 0.8 }));
    EXPECT_EQ(configurer->selectedVehicleViewID(), 3);
    EXPECT_EQ(recorder->selections, std::vector<std::int64_t> { 3 });
}

TEST_F(RQProductViewConfigurerTest, ATapOnThePanelOpensAndFoldsItAndATouchBesideItFolds)
{
    setCity(kCity);
    make();
    configurer->updateBottomPanelForVehicleViewsChanged();
    settle();
    ASSERT_TRUE(tapThePanel());
    EXPECT_EQ(configurer->productViewState(), RQRequestScreenProductPanel::kStateAllModules);
    settle();
    EXPECT_EQ(panel().numberOfModulesShowing(), 3u);
    EXPECT_TRUE(configurer->tapInterceptView()->isUserInteractionEnabled());
    ASSERT_FALSE(recorder->heights.empty());
    // Heights are told relative to the resting place, with negative values upwards: 213 is the
    // height of the comparison that has come into sight, and 0 means folded again.
    EXPECT_DOUBLE_EQ(recorder->heights.back(), -213) << "the lower module's height above the resting place";

    // Open, the panel's top is at 667 - 123 - 213 = 331, so a touch at 100 falls above it, on the
    // view that catches touches.
    window->tap({ 187, 100 });
    settle();
    EXPECT_EQ(configurer->productViewState(), RQRequestScreenProductPanel::kStateSelection);
    EXPECT_EQ(panel().numberOfModulesShowing(), 2u);
    EXPECT_FALSE(configurer->tapInterceptView()->isUserInteractionEnabled());
    EXPECT_DOUBLE_EQ(recorder->heights.back(), 0);
}

TEST_F(RQProductViewConfigurerTest, DragsOpenTheComparisonUpwardsAndNeverFoldBelowTheSlider)
{
    setCity(kCity);
    make();
    configurer->updateBottomPanelForVehicleViewsChanged();
    configurer->setSelectedVehicleViewID(3);
    settle();
    const double resting = panelTop();
    // BLACK shows the slider alone, so the panel rests at 587 and the finger starts at 607, on the
    // slider. Pulling down from there must leave the panel where it was.
    dragOnWindow(*window, clock(), { 187, resting + 20 }, { 0, 120 });
    settle();
    EXPECT_EQ(configurer->productViewState(), RQRequestScreenProductPanel::kStateSelection);
    EXPECT_DOUBLE_EQ(panelTop(), resting);
    // The finger goes up by 120 of the comparison's 213 points; settling carries the panel the
    // rest of the way, to 374.
    dragOnWindow(*window, clock(), { 187, resting + 20 }, { 0, -120 });
    settle();
    EXPECT_EQ(configurer->productViewState(), RQRequestScreenProductPanel::kStateAllModules);
    EXPECT_DOUBLE_EQ(panelTop(), 667 - 80 - 213);
}

TEST_F(RQProductViewConfigurerTest, WithoutProductsThePanelStaysAwayAndTheScreenKeepsItsTouches)
{
    make();
    configurer->updateBottomPanelForVehicleViewsChanged();
    // A direct request for the open state is refused while there are no products, and the state
    // stays as it was.
    configurer->setProductViewState(RQRequestScreenProductPanel::kStateAllModules, false);
    EXPECT_EQ(configurer->productViewState(), RQRequestScreenProductPanel::kStateNoModule);
    EXPECT_FALSE(configurer->showsPanel());
    // Put away (as while confirming), the panel leaves the map to the rider.
    EXPECT_FALSE(configurer->tapInterceptView()->isUserInteractionEnabled());
}

TEST_F(RQProductViewConfigurerTest, ShowsThePanelForTwoStopsOrOneStopOfTwo)
{
    struct Case {
        const char* city;
        bool shows;
    };
    const Case cases[] = {
        { R"({"vehicleViewsOrder": [8], "vehicleViews": {"8": {"id": 8, "description": "X"}}})", false },
        { R"({"vehicleViewsOrder": [8, 11], "vehicleViews": {"8": {"id": 8, "description": "X"},
             "11": {"id": 11, "description": "P", "parentId": 8}}})", true },
        { R"({"vehicleViewsOrder": [8, 3], "vehicleViews": {"8": {"id": 8, "description": "X"},
             "3": {"id": 3, "description": "B"}}})", true },
    };
    make();
    // One configurer goes through all the cities, so the answer must also change when the products
    // do, from false for a lone product to true for the others.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.city);
        setCity(c.city);
        configurer->updateBottomPanelForVehicleViewsChanged();
        EXPECT_EQ(configurer->showsPanel(), c.shows);
    }
}

TEST_F(RQProductViewConfigurerTest, AProductThatLeavesTheCityGivesWayToTheFirst)
{
    setCity(kCity);
    make();
    configurer->updateBottomPanelForVehicleViewsChanged();
    configurer->setSelectedVehicleViewID(3);
    // Drops the report of choosing BLACK, so that an empty list at the end proves the fall back to
    // tavoX was made without telling the delegate.
    recorder->selections.clear();
    setCity(R"({"vehicleViewsOrder": [8, 11], "vehicleViews": {"8": {"id": 8, "description": "tavoX"},
        "11": {"id": 11, "description": "POOL", "parentId": 8}}})");
    configurer->updateBottomPanelForVehicleViewsChanged();
    EXPECT_EQ(configurer->selectedVehicleViewID(), 8);
    EXPECT_TRUE(recorder->selections.empty());
}

TEST_F(RQProductViewConfigurerTest, FindsAGroupByItsIdentifier)
{
    setCity(kCity);
    make();
    configurer->updateBottomPanelForVehicleViewsChanged();
    const auto& groups = configurer->vehicleViewGroups();
    // A group is looked up by a string and found by its place in the list: BLACK's group is
    // second, hence 1. An unknown identifier and a missing one both give no index.
    EXPECT_EQ(RQProductViewConfigurer::indexForVehicleViewGroupID("3", groups), 1u);
    EXPECT_EQ(RQProductViewConfigurer::indexForVehicleViewGroupID("77", groups), std::nullopt);
    EXPECT_EQ(RQProductViewConfigurer::indexForVehicleViewGroupID(std::nullopt, groups), std::nullopt);
}

TEST_F(RQProductViewConfigurerTest, TheComparisonShowsTheSelectionAndItsButtonAsksTheScreen)
{
    setCity(kCity);
    make();
    configurer->updateBottomPanelForVehicleViewsChanged();
    configurer->setEtaDictionary({ { "8", 3 }, { "3", 6 } });
    configurer->setSelectedVehicleViewID(3);
    const auto& comparison = *configurer->priceComparisonModule();
    EXPECT_NEAR(comparison.graphView()->value(), 1.0, 1e-9) << "the dearest product of the city";
    configurer->setSelectedVehicleViewID(8);
    // The graph shows the minimum fare as a share of the city's highest one: $5.00 of $15.00 is a
    // third, while BLACK's own $15.00 gives 1.
    EXPECT_NEAR(comparison.graphView()->value(), 5.0 / 15.0, 1e-9);
    settle();
    EXPECT_FALSE(tap(*comparison.fareEstimateButton())) << "folded away under the screen's edge";
    ASSERT_TRUE(tapThePanel());
    settle();
    ASSERT_TRUE(tap(*comparison.fareEstimateButton()));
    EXPECT_EQ(recorder->fareEstimates, 1);
}

TEST_F(RQProductViewConfigurerTest, LooksLikeAPanelFoldedAndOpen)
{
    setCity(kCity);
    make();
    configurer->updateBottomPanelForVehicleViewsChanged();
    configurer->setEtaDictionary({ { "8", 3 }, { "11", 5 }, { "3", 6 } });
    // The picture is taken only after the panel has come to rest, since a frame from the middle of
    // a movement would not match the stored one.
    settle();
    expectLooksLike(*platform::Renderer::renderView(*target->view()), snapshotsBeside(__FILE__), "product_panel_collapsed.png");
    configurer->setProductViewState(RQRequestScreenProductPanel::kStateAllModules, false);
    settle();
    expectLooksLike(*platform::Renderer::renderView(*target->view()), snapshotsBeside(__FILE__), "product_panel_expanded.png");
}

TEST_F(RQProductViewConfigurerTest, TheRowIsRebuiltOnlyForAnotherStop)
{
    setCity(kCity);
    make();
    configurer->updateBottomPanelForVehicleViewsChanged();
    auto& module = *configurer->optionModule();
    const auto& group = configurer->vehicleViewGroups().front();
    // A copy of the list taken before the next call; comparing it later shows whether the row
    // still holds the very same buttons.
    const auto buttons = module.optionView()->vehicleViewButtons();
    ASSERT_EQ(buttons.size(), 2u);
    // The same stop with another member chosen: the row keeps its buttons and its own choice.
    module.setVehicleViewGroup(group, group->vehicleViews()[1]);
    EXPECT_EQ(module.optionView()->vehicleViewButtons(), buttons);
    EXPECT_EQ(module.selectedVehicleViewID(), platform::Json(8));
    // A tap on a button selects its product.
    settle();
    ASSERT_TRUE(tap(*buttons[1]));
    EXPECT_EQ(configurer->selectedVehicleViewID(), 11);
    EXPECT_EQ(recorder->selections.back(), 11);
}

// The fare-card pager of the first style follows the slider and selects the stop of each page.
TEST_F(RQProductViewConfigurerTest, TheCardPagerOfTheFirstStyleFollowsTheSelection)
{
    setCity(kCity);
    make(0);
    configurer->updateBottomPanelForVehicleViewsChanged();
    const auto& pager = *configurer->fareCardModule();
    // One page for a stop, not for a product: three products make two pages, because POOL shares
    // tavoX's.
    EXPECT_EQ(pager.pages().size(), 2u);
    configurer->setSelectedVehicleViewID(3);
    EXPECT_EQ(pager.currentPageNumber(), 1u);
    settle();
    // BLACK's stop shows the slider alone: the rider drags it up to the cards.
    ASSERT_TRUE(dragOn(slider(), { { 187, 20 }, { 187, -100 } }));
    settle();
    ASSERT_EQ(configurer->productViewState(), RQRequestScreenProductPanel::kStateAllModules);
    // A swipe to the right turns back to the first stop's card and selects its first product.
    ASSERT_TRUE(dragOn(*configurer->fareCardModule()->view(), { { 60, 100 }, { 300, 100 } }));
    settle();
    EXPECT_EQ(pager.currentPageNumber(), 0u);
    EXPECT_EQ(configurer->selectedVehicleViewID(), 8);
    // A swipe that falls back on the stop already selected keeps the member the rider chose in it.
    configurer->setSelectedVehicleViewID(11);
    settle();
    // The finger goes 100 points left and comes 60 back, a net 40, too little to turn the page.
    ASSERT_TRUE(dragOn(*configurer->fareCardModule()->view(), { { 300, 100 }, { 200, 100 }, { 260, 100 } }));
    settle();
    EXPECT_EQ(pager.currentPageNumber(), 0u);
    EXPECT_EQ(configurer->selectedVehicleViewID(), 11);
}

// The cards of the first style move with the slider's thumb under the rider's finger, not only
// once it settles, and rest on the page of the stop it settles on.
TEST_F(RQProductViewConfigurerTest, TheCardPagerFollowsTheSlidersThumb)
{
    setCity(kCity);
    make(0);
    configurer->updateBottomPanelForVehicleViewsChanged();
    settle();
    const auto& pager = *configurer->fareCardModule();
    ASSERT_EQ(pager.pages().size(), 2u);
    ASSERT_DOUBLE_EQ(pager.currentXOffset(), 0);
    const auto& thumb = *slider().slider();
    std::vector<double> offsets;
    ASSERT_TRUE(drag(thumb, { thumbCentreAt(thumb, 0), thumbCentreAt(thumb, 0.5), thumbCentreAt(thumb, 1) }, [&] {
        clock().advance(std::chrono::milliseconds(16));
        // Read between the moves of the finger, while it is still down, so the list holds the
        // cards' way across and not just where they end.
        offsets.push_back(pager.currentXOffset());
    }));
    // The offset runs from 0 down to -375, one page's width, so it must only fall; equal
    // neighbours are allowed.
    EXPECT_TRUE(std::ranges::is_sorted(offsets, std::greater<>())) << ::testing::PrintToString(offsets);
    // Half a page is -187.5; the range around it leaves room for the cards being sampled a little
    // before or after the middle.
    EXPECT_TRUE(std::ranges::any_of(offsets, [](double x) { return x < -100 && x > -275; }))
        << "half way along the track, the cards are half way: " << ::testing::PrintToString(offsets);
    settle();
    EXPECT_DOUBLE_EQ(pager.currentXOffset(), -375);
    EXPECT_EQ(pager.currentPageNumber(), 1u);
    EXPECT_EQ(configurer->selectedVehicleViewID(), 3);
}

// The cards under the rider's finger move as far as the finger does, from its first step: the
// slider they drag along does not push them once more.
TEST_F(RQProductViewConfigurerTest, TheCardsFollowTheFingerStepForStep)
{
    setCity(kCity);
    make(0);
    configurer->updateBottomPanelForVehicleViewsChanged();
    configurer->setSelectedVehicleViewID(3);
    settle();
    ASSERT_TRUE(dragOn(slider(), { { 187, 20 }, { 187, -100 } }));
    settle();
    auto& pager = *configurer->fareCardModule();
    ASSERT_DOUBLE_EQ(pager.currentXOffset(), -375);
    // Turned into window coordinates before the drag, because the pager's own view may move under
    // the finger.
    const auto from = pager.view()->convertPoint({ 100, 100 }, window.get());
    // Ending on `Moved` keeps the finger down, so the offset is read before letting go can send
    // the cards to a page.
    dragOnWindow(*window, clock(), from, { 60, 0 }, platform::TouchPhase::Moved);
    // The cards stand at -315, exactly the finger's 60 points from -375. Were the slider to push
    // them as well, the offset would differ.
    EXPECT_DOUBLE_EQ(pager.currentXOffset(), -375 + 60);
    // Lifts the finger where it stopped, so that the touch is over and the cards at rest before
    // the fixture is taken down.
    window->sendTouch(0, platform::TouchPhase::Ended, { from.x + 60, from.y });
    settle();
}

} // namespace
} // namespace tavo::test
