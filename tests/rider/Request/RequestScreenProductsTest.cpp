// The request screen's answers to the product choice: a product chosen on the picker or on the
// experiment's product panel is visited once, and its ETA, its vehicles and the zoom to them
// follow it; the bands on top and the map's padding follow the panel the rider moves.

#include "ProductPanelTestSupport.h"
#include "RequestScreenMapFixture.h"

#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Map/RQRealTimeAnnotation.h"
#include "rider/Models/RQExperimentHelper.h"
#include "rider/Request/RQFareComparisonLabelView.h"
#include "rider/Request/RQFareComparisonModule.h"
#include "rider/Request/RQProductSliderView.h"
#include "rider/Request/RQProductSliderViewController.h"
#include "rider/Request/RQProductViewConfigurer.h"
#include "rider/UI/RQTitleBar.h"

#include "platform/ui/Accessibility.h"

#include <gmock/gmock.h>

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
        // The other product's vehicles have faded out by now.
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
    // 44 has an entry without a text or vehicles: the callout says none are near.
    EXPECT_TRUE(screen->pickupCalloutView()->shouldShowNoVehiclesMessage());
    EXPECT_TRUE(map().vehicleAnnotations().empty());
}

// The request screen with the product panel the application builds for it.
class RequestScreenRealProductPanelTest : public RequestScreenMapFixture {
public:
    void SetUp() override
    {
        RequestScreenMapFixture::SetUp();
        rider::RQRequestScreenSeam::shared().makeProductViewConfigurer = [this](const std::shared_ptr<platform::ViewController>& target) {
            panel = rider::RQProductViewConfigurer::create(target, 1);
            panel->setDelegate(std::dynamic_pointer_cast<rider::RQProductViewConfigurerDelegate>(target));
            return std::static_pointer_cast<rider::RQRequestScreenProductPanel>(panel);
        };
        auto answer = recorded("looking.json");
        answer["client"]["activeExperiments"]["product_view"]["treatment_group_serial"] = 1;
        ping(answer);
        load();
        ASSERT_TRUE(rider::RQExperimentHelper::useProductView());
        ASSERT_TRUE(panel);
        show();
        clock().advance(2s);
        runPending();
    }
    void TearDown() override
    {
        panel.reset();
        RequestScreenMapFixture::TearDown();
    }
    void settle()
    {
        clock().advance(2s);
        runPending();
    }
    // A ping answer, with the panel's experiment on, as the application hands it to the shown
    // screen: the models, then the screen's layout and its update; then the screen settles.
    void handToScreen(platform::Json answer)
    {
        answer["client"]["activeExperiments"]["product_view"]["treatment_group_serial"] = 1;
        ping(answer);
        screen->layoutForState(true);
        screen->didUpdateModelWithPing();
        settle();
    }
    // The bottom band as the screen computed it, before the map's own shift.
    double bottomBand() const { return controller->mapPadding().bottom - (controller->mapView()->frame().y() + 80); }
    // The rider drags the panel up by its slider, and it opens.
    testing::AssertionResult openPanel()
    {
        auto dragged = drag(*panel->productSliderViewController()->view(), { { 187, 20 }, { 187, -100 } },
            [this] { clock().advance(16ms); });
        settle();
        return dragged;
    }
    const platform::Slider& thumb() const { return *panel->productSliderViewController()->productSliderView()->slider(); }
    // The rider's finger lands on the panel's slider and moves it by `dy` in five steps, 16 ms
    // apart, and stays down; liftFromPanel() lifts it.
    testing::AssertionResult holdPanelMovedBy(double dy)
    {
        platform::Window::layoutVisibleWindows();
        const auto& slider = *panel->productSliderViewController()->view();
        const auto found = platform::Finger::touchPoint(slider);
        if (auto refusal = std::get_if<std::string>(&found))
            return testing::AssertionFailure() << "the touch was refused: " << *refusal;
        m_panelFrom = std::get<platform::Point>(found);
        platform::Window::sendScreenTouch(kFinger, platform::TouchPhase::Began, m_panelFrom);
        for (int step = 1; step <= 5; ++step) {
            clock().advance(16ms);
            m_panelAt = { m_panelFrom.x, m_panelFrom.y + dy * step / 5 };
            platform::Window::sendScreenTouch(kFinger, platform::TouchPhase::Moved, m_panelAt);
        }
        runPending();
        return testing::AssertionSuccess();
    }
    // The finger takes the panel back to where it started, holds still and lifts: the panel rests
    // where it was.
    void liftFromPanel()
    {
        for (int step = 1; step <= 5; ++step) {
            clock().advance(16ms);
            const platform::Point at { m_panelFrom.x, m_panelAt.y + (m_panelFrom.y - m_panelAt.y) * step / 5 };
            platform::Window::sendScreenTouch(kFinger, platform::TouchPhase::Moved, at);
        }
        m_panelAt = m_panelFrom;
        clock().advance(400ms);
        platform::Window::sendScreenTouch(kFinger, platform::TouchPhase::Moved, m_panelAt);
        platform::Window::sendScreenTouch(kFinger, platform::TouchPhase::Ended, m_panelAt);
        clock().advance(1s);
        runPending();
    }

    // Where the rider's finger lands on the map when the panel is open: above the panel, beside
    // the pin, below the fields.
    static constexpr platform::Point kBesideThePanel { 30, 260 };
    // The rider's gestures there, taken by whatever lies there: the map, or the opened panel's
    // clear cover over it. Each ends with the finger lifted and the screen settled.
    testing::AssertionResult tapOnTheMapsPlace()
    {
        auto touched = tapAt(kBesideThePanel);
        settle();
        return touched;
    }
    testing::AssertionResult doubleTapOnTheMapsPlace()
    {
        auto first = tapAt(kBesideThePanel);
        if (!first)
            return first;
        clock().advance(100ms);
        auto second = tapAt(kBesideThePanel);
        settle();
        return second;
    }
    testing::AssertionResult longPressOnTheMapsPlace()
    {
        if (!underTheFinger())
            return testing::AssertionFailure() << "nothing takes a touch on the map's place";
        platform::Window::sendScreenTouch(platform::Finger::kTouchIdentifier, platform::TouchPhase::Began, kBesideThePanel);
        clock().advance(300ms);
        runPending();
        platform::Window::sendScreenTouch(platform::Finger::kTouchIdentifier, platform::TouchPhase::Ended, kBesideThePanel);
        settle();
        return testing::AssertionSuccess();
    }
    // A gesture of `kind` made by `gesture` on whatever takes a touch beside the panel, one frame
    // of the clock a step.
    template <typename Gesture>
    testing::AssertionResult gestureOnTheMapsPlace(const char* kind, Gesture&& gesture)
    {
        const auto under = underTheFinger();
        if (!under)
            return testing::AssertionFailure() << "nothing takes a touch on the map's place";
        auto refusal = gesture(*under,
            [this] {
                clock().advance(16ms);
                runPending();
            },
            under->convertPointFrom(kBesideThePanel, nullptr));
        settle();
        if (refusal)
            return testing::AssertionFailure() << "the " << kind << " was refused: " << *refusal;
        return testing::AssertionSuccess();
    }
    testing::AssertionResult dragOnTheMapsPlace()
    {
        return gestureOnTheMapsPlace("drag", [](const platform::View& view, auto step, platform::Point at) {
            return platform::Finger::drag(view, { 0, 60 }, 8, step, at);
        });
    }
    testing::AssertionResult pinchOnTheMapsPlace()
    {
        return gestureOnTheMapsPlace("pinch", [](const platform::View& view, auto step, platform::Point at) {
            return platform::Finger::pinch(view, 2, 40, 8, step, at);
        });
    }
    std::shared_ptr<platform::View> underTheFinger() const
    {
        platform::Window::layoutVisibleWindows();
        return screenWindow->hitTest(kBesideThePanel, nullptr);
    }

    std::shared_ptr<rider::RQProductViewConfigurer> panel;

private:
    platform::Point m_panelFrom;
    platform::Point m_panelAt;
    static constexpr int kFinger = platform::Finger::kSecondTouchIdentifier;
};

// The bands on top follow the panel the rider drags up, never down; in full screen the panel is
// off the screen with them, out of the rider's reach.
TEST_F(RequestScreenRealProductPanelTest, DraggedPanelTakesTheTopBandsAlongOnlyUpwards)
{
    struct Step {
        double dy;
        double moved;
    };
    const Step steps[] = {
        // 0.9 of the panel's rise.
        { -40, -36 },
        { 0, 0 },
        // Below the resting place: nothing follows.
        { 30, 0 },
    };
    const double restingTitle = screen->titleBar()->frame().y();
    const double restingOverlay = screen->addressOverlayView()->frame().y();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.dy);
        ASSERT_TRUE(holdPanelMovedBy(step.dy));
        EXPECT_DOUBLE_EQ(screen->titleBar()->frame().y(), restingTitle + step.moved);
        EXPECT_DOUBLE_EQ(screen->addressOverlayView()->frame().y(), restingOverlay + step.moved);
        liftFromPanel();
        EXPECT_DOUBLE_EQ(screen->titleBar()->frame().y(), restingTitle) << "back at rest with the panel";
    }
    ASSERT_TRUE(longPressMap());
    EXPECT_FALSE(holdPanelMovedBy(-40)) << "in full screen the panel is out of reach";
    liftFromMap();
}

// The fare comparison the rider opens shows the chosen product's ETA from the ping, and follows
// the stop the rider slides to.
TEST_F(RequestScreenRealProductPanelTest, TheOpenedPanelShowsTheChosenProductsEta)
{
    // The next ping brings the nearby products' ETAs to the panel.
    handToScreen(recorded("looking.json"));
    ASSERT_TRUE(openPanel());
    ASSERT_EQ(panel->productViewState(), rider::RQRequestScreenProductPanel::kStateAllModules);
    const auto& eta = *panel->priceComparisonModule()->leftLabel();
    EXPECT_THAT(read(eta), testing::HasSubstr("3"));
    ASSERT_TRUE(slideThumb(thumb(), clock(), { 2 }));
    settle();
    ASSERT_EQ(panel->selectedVehicleViewID(), 31);
    EXPECT_THAT(read(eta), testing::HasSubstr("8"));
}

// A stop chosen on the panel is visited and brings its ETA to the callout; while looking, the map
// keeps clear what the panel then covers: without the row of a stop of several products, less.
TEST_F(RequestScreenRealProductPanelTest, ChoiceOnThePanelUpdatesTheCalloutAndThePadding)
{
    const double before = bottomBand();
    const double row = panel->optionModule()->view()->frame().height();
    ASSERT_GT(row, 0);
    ASSERT_TRUE(slideThumb(thumb(), clock(), { 2 }));
    settle();
    ASSERT_EQ(panel->selectedVehicleViewID(), 31);
    EXPECT_DOUBLE_EQ(bottomBand(), before - row);
    EXPECT_EQ(rider::RQSharedAnalyticsRider()->visitedVehicleViewIds().back(), 31);
    EXPECT_EQ(screen->pickupCalloutView()->etaString(), "8 MINUTES");

    // Once the ride is being dispatched a choice is still visited, but the padding stays.
    handToScreen(recorded("dispatching.json"));
    const double whileDispatching = bottomBand();
    ASSERT_TRUE(slideThumb(thumb(), clock(), { 0 }));
    settle();
    ASSERT_EQ(panel->selectedVehicleViewID(), 8);
    EXPECT_EQ(rider::RQSharedAnalyticsRider()->visitedVehicleViewIds().back(), 8);
    EXPECT_DOUBLE_EQ(bottomBand(), whileDispatching);
}

// A gesture on the map folds the opened panel back to its stops: the panel's clear cover beside
// it takes that first touch, so the map stays where it was. While confirming the panel is put
// away, the map takes the gesture and the panel stays away.
TEST_F(RequestScreenRealProductPanelTest, MapGesturesFoldTheOpenPanelAndLeaveItAwayWhileConfirming)
{
    struct Gesture {
        const char* name;
        std::function<testing::AssertionResult(RequestScreenRealProductPanelTest&)> make;
        // Whether the map moves when it takes the gesture itself.
        bool movesTheMap;
    };
    const Gesture gestures[] = {
        { "tap", [](auto& t) { return t.tapOnTheMapsPlace(); }, false },
        { "long press", [](auto& t) { return t.longPressOnTheMapsPlace(); }, false },
        { "double tap", [](auto& t) { return t.doubleTapOnTheMapsPlace(); }, false },
        { "drag", [](auto& t) { return t.dragOnTheMapsPlace(); }, true },
        { "pinch", [](auto& t) { return t.pinchOnTheMapsPlace(); }, true },
    };
    const auto& stops = *panel->productSliderViewController()->view();
    const auto& comparison = *panel->priceComparisonModule()->view();
    for (const auto& gesture : gestures) {
        SCOPED_TRACE(gesture.name);
        ASSERT_TRUE(openPanel());
        ASSERT_NE(read(comparison), "") << "the opened panel shows its fare comparison";
        const auto before = mapEngine().region();
        ASSERT_TRUE(gesture.make(*this));
        EXPECT_EQ(read(comparison), "") << "folded";
        EXPECT_NE(read(stops), "");
        EXPECT_EQ(mapEngine().region(), before) << "the cover took the touch";
    }

    confirmPickup();
    for (const auto& gesture : gestures) {
        SCOPED_TRACE(gesture.name);
        ASSERT_EQ(read(stops), "") << "put away while confirming";
        const auto under = underTheFinger();
        ASSERT_TRUE(under && (under == mapEngine().mapView() || under->isDescendantOf(*mapEngine().mapView())))
            << "the finger lands on " << (under ? platform::Finger::describe(*under) : "nothing");
        const auto before = mapEngine().region();
        ASSERT_TRUE(gesture.make(*this));
        EXPECT_EQ(read(stops), "") << "still away";
        EXPECT_EQ(read(comparison), "");
        EXPECT_EQ(mapEngine().region() != before, gesture.movesTheMap) << "the map took the gesture";
        ASSERT_TRUE(screen->isConfirmingRequest());
    }
}

} // namespace
} // namespace tavo::test
