/*
 * Exercises the whole product picker: the slider of stops, the row of products within a stop, the
 * rate card, and the lone knob used for a single product. Tests set the slider style first, build
 * a picker at the bottom of a 667 point screen, and then either select from code or touch it like
 * a rider. The difference between the two runs through the file: a rider's choice is saved,
 * synchronized, recorded as a tap and reported to the delegate, while a selection from code is
 * not.
 */
#include "rider/Request/RQVehicleSelectionView.h"

#include "ProductPickerTestSupport.h"
#include "support/Snapshots.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Request/RQVehicleSelectionSliderLabelView.h"
#include "rider/Request/RQVehicleSelectionSubGroupContainerView.h"
#include "rider/Request/RQVehicleViewGroup.h"
#include "rider/UI/RQButton.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::TouchPhase;
using rider::RQVehicleSelectionView;

// Reads the selected product inside the callback, so the picker must have its new selection in
// place before it reports a change.
class PickerRecorder : public rider::RQVehicleSelectionViewDelegate {
public:
    std::vector<std::int32_t> changes;
    int pressAndHolds { 0 };
    void vehicleSelectionViewPressAndHold(RQVehicleSelectionView&) override { ++pressAndHolds; }
    void vehicleSelectionViewChanged(RQVehicleSelectionView& picker) override { changes.push_back(picker.selectedVehicleViewId()); }
};

// Products of a city: Eco (1) with its child Eco Pool (2, parent 1), Lux (3) and Lux SUV (4) in
// group "lux", and Taxi (5) alone.
RQVehicleSelectionView::VehicleViews cityProducts(const std::string& extraForLux = {})
{
    // `extraForLux` is bare JSON members without a leading comma; the comma is added here, and
    // left out when there is nothing to follow it. The display name sits on Lux alone, the head of
    // its group.
    return { product(1, "Eco"), product(2, "Eco Pool", R"("parentId": 1)"),
        product(3, "Lux", R"("groupId": "lux", "groupDisplayName": "Luxury")" + (extraForLux.empty() ? "" : ", " + extraForLux)),
        product(4, "Lux SUV", R"("groupId": "lux")"), product(5, "Taxi") };
}

class RQVehicleSelectionViewTest : public ProductPickerTest {
protected:
    void SetUp() override
    {
        ProductPickerTest::SetUp();
    }
    void TearDown() override
    {
        if (picker)
            picker->removeFromSuperview();
        picker.reset();
        ProductPickerTest::TearDown();
    }

    void makePicker(const RQVehicleSelectionView::VehicleViews& views, double width = 375)
    {
        if (picker)
            picker->removeFromSuperview();
        // The height passed in is 0 because the picker works out its own: 449 with a slider, 369
        // without. The frame is then set again from that height, which puts a slider picker's top
        // at 667 - 449 = 218.
        picker = RQVehicleSelectionView::create({ 0, 0, width, 0 }, views, false);
        ASSERT_TRUE(picker);
        // The picker stands on the bottom of the screen.
        picker->setFrame({ 0, 667 - picker->frame().size.height, width, picker->frame().size.height });
        picker->setDelegate(recorder);
        window->addSubview(picker);
        window->layoutIfNeeded();
    }
    std::vector<std::string> stopNames() const
    {
        std::vector<std::string> names;
        // A picker for a single product has no slider, and the result is then an empty list.
        if (picker->vehicleSelectionSliderView())
            for (const auto& label : picker->vehicleSelectionSliderView()->vehicleLabels())
                names.push_back(label->text());
        return names;
    }
    void settle()
    {
        // One second in five steps: work that is run after one step can start something new, and
        // the later steps give that time to finish as well.
        for (int step = 0; step < 5; ++step) {
            clock().advance(200ms);
            runPending();
        }
    }
    platform::Point stopOnScreen(std::size_t i) const
    {
        const auto& strip = picker->vehicleSelectionSliderView();
        // Needs a picker with a slider. For one 449 high, the window y comes to 218 for the
        // picker, 369 for the strip and 48 for the stop line: 635.
        return strip->convertPoint({ strip->leftSliderPadding() + static_cast<double>(i) * strip->spaceBetweenSliders(), 48 }, nullptr);
    }
    void tapStop(std::size_t i)
    {
        window->tap(stopOnScreen(i));
        settle();
    }

    std::shared_ptr<RQVehicleSelectionView> picker;
    std::shared_ptr<PickerRecorder> recorder = std::make_shared<PickerRecorder>();
};

TEST_F(RQVehicleSelectionViewTest, GroupsTheProductsByTheConfiguredSliderStyle)
{
    struct Case {
        std::int32_t style;
        std::vector<std::string> stops;
    };
    // Style 0 gives each product a stop. Styles 1 and 2 fold a child into its parent's stop, so
    // Eco Pool disappears behind Eco. Style 3 goes by group id instead: Lux and Lux SUV become one
    // stop under their display name, and Eco Pool is on its own again.
    const Case cases[] = {
        { 0, { "Eco", "Eco Pool", "Lux", "Lux SUV", "Taxi" } },
        { 1, { "Eco", "Lux", "Lux SUV", "Taxi" } },
        { 2, { "Eco", "Lux", "Lux SUV", "Taxi" } },
        { 3, { "Eco", "Eco Pool", "Luxury", "Taxi" } },
        // A style this client does not know still shows every product.
        { 7, { "Eco", "Eco Pool", "Lux", "Lux SUV", "Taxi" } },
        { -1, { "Eco", "Eco Pool", "Lux", "Lux SUV", "Taxi" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        // The style is set before the picker is made, since the products are grouped at creation.
        setSliderStyle(c.style);
        makePicker(cityProducts());
        EXPECT_EQ(stopNames(), c.stops);
        EXPECT_EQ(picker->vehicleViewGroups().size(), c.stops.size());
    }
}

TEST_F(RQVehicleSelectionViewTest, TakesTheSliderLayoutForSeveralProductsAndTheLoneKnobForOne)
{
    struct Case {
        const char* what;
        RQVehicleSelectionView::VehicleViews products;
        std::int32_t style;
        double width;
        bool slider;
        double height;
        std::size_t stops;
    };
    // The layout goes by the number of products and not of stops: three products folded into one
    // stop still get the slider, because the row has to offer the other two. 449 is 369 plus the
    // 80 of the strip.
    const Case cases[] = {
        { "three products", { product(1, "A"), product(2, "B"), product(3, "C") }, 0, 375, true, 449, 3 },
        { "one stop of three products", { product(1, "A"), product(2, "B", R"("parentId": 1)"), product(3, "C", R"("parentId": 1)") },
            1, 320, true, 449, 1 },
        { "a single product", { product(1, "A") }, 0, 320, false, 369, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setSliderStyle(c.style);
        makePicker(c.products, c.width);
        EXPECT_EQ(picker->showsPanel(), c.slider);
        EXPECT_EQ(picker->frame().size.height, c.height);
        EXPECT_EQ(picker->dropShadow()->frame(), (platform::Rect { 0, 365, c.width, 4 }));
        if (c.slider) {
            EXPECT_EQ(picker->vehicleSelectionSliderView()->frame(), (platform::Rect { 0, 369, c.width, 80 }));
            EXPECT_EQ(picker->vehicleSelectionSliderView()->vehicleLabels().size(), c.stops);
            EXPECT_FALSE(picker->singleVehicleViewButton());
            EXPECT_EQ(picker->alignmentRectInsets().top, 369);
        } else {
            EXPECT_FALSE(picker->vehicleSelectionSliderView());
            EXPECT_EQ(picker->singleVehicleViewButton()->frame(), (platform::Rect { (c.width - 48) / 2, 309, 48, 48 }));
            EXPECT_EQ(picker->alignmentRectInsets().top, 369);
            EXPECT_TRUE(platform::Accessibility::findByIdentifier(*window, "vehicle button"));
            EXPECT_TRUE(picker->subGroupContainerView()->isHidden()) << "the row never opens for a lone product";
        }
        // Above the strip (or the lone knob) the map takes the touches.
        EXPECT_FALSE(picker->pointInside({ 10, 10 }, nullptr));
        // With a slider, touches count from y 369 down, so 300 falls through and 400 is taken. The
        // lone knob spans 309 to 357, so 300 is just above it and 330 is on it.
        EXPECT_FALSE(picker->pointInside({ 10, 300 }, nullptr));
        EXPECT_TRUE(picker->pointInside({ c.width / 2, c.slider ? 400.0 : 330.0 }, nullptr));
    }
    EXPECT_FALSE(RQVehicleSelectionView::create({ 0, 0, 375, 0 }, RQVehicleSelectionView::VehicleViews {}, false));
}

TEST_F(RQVehicleSelectionViewTest, TheHeightsItCoversFollowTheRowAndTheRateCard)
{
    setSliderStyle(1);
    makePicker(cityProducts());
    picker->setSelectedVehicleViewId(3);
    EXPECT_EQ(picker->panelHeight(), 80);
    EXPECT_EQ(picker->visibleHeightWithoutDropshadow(), 80);

    // The heights change at once, before the animation has run, so a caller can lay out against
    // the final values. The row adds its 43 points to the panel but 50 to the visible height,
    // which makes 123 and 130.
    picker->setSelectedVehicleViewId(2); // Eco Pool: its stop holds two products
    EXPECT_TRUE(picker->isShowingSubGroups());
    EXPECT_EQ(picker->panelHeight(), 80 + 43);
    EXPECT_EQ(picker->visibleHeightWithoutDropshadow(), 80 + 50);
    settle();
    // Opening moves the row up by its own height, from 369 to 326, and the 4 point shadow stays on
    // its top edge at 322.
    EXPECT_EQ(picker->subGroupContainerView()->frame().origin.y, 369 - 43);
    EXPECT_EQ(picker->dropShadow()->frame().origin.y, 369 - 43 - 4);

    picker->setShowingPricingDetails(true);
    settle();
    // The card adds 219 to whatever shows below it: 349 with the row open, and 299 once Taxi,
    // alone in its stop, closes the row.
    EXPECT_EQ(picker->visibleHeightWithoutDropshadow(), 219 + 80 + 50);

    picker->setSelectedVehicleViewId(5);
    settle();
    EXPECT_FALSE(picker->isShowingSubGroups());
    EXPECT_EQ(picker->subGroupContainerView()->frame().origin.y, 369);
    EXPECT_EQ(picker->visibleHeightWithoutDropshadow(), 219 + 80);

    makePicker({ product(1, "A") });
    EXPECT_EQ(picker->panelHeight(), 0);
    EXPECT_EQ(picker->visibleHeightWithoutDropshadow(), 0);
    // Without a slider the picker covers nothing until the card opens, and then 219 - 8 = 211.
    picker->setShowingPricingDetails(true);
    settle();
    EXPECT_EQ(picker->visibleHeightWithoutDropshadow(), 219 - 8);
    EXPECT_EQ(picker->singleVehicleViewButton()->alpha(), 0) << "the lone knob gives way to the card";
}

TEST_F(RQVehicleSelectionViewTest, OnlyTheRidersOwnChoicesAreSavedAndReported)
{
    setSliderStyle(0);
    makePicker(cityProducts());
    picker->setSelectedVehicleViewId(4);
    EXPECT_EQ(picker->selectedVehicleViewId(), 4);
    EXPECT_EQ(picker->vehicleSelectionSliderView()->currentVehicleIndex(), 3u);
    EXPECT_TRUE(settings.empty()) << "a selection from the screen is not the rider's choice";
    EXPECT_TRUE(recorder->changes.empty());
    EXPECT_TRUE(taps.empty());

    tapStop(1);
    EXPECT_EQ(picker->selectedVehicleViewId(), 2);
    EXPECT_EQ(settings[rider::kRQVehicleViewIdRiderSetting], platform::Json(2));
    EXPECT_EQ(synchronizations, 1);
    EXPECT_EQ(recorder->changes, std::vector<std::int32_t> { 2 });
    // The number in a tap record is a position counted from 0: the stop's for a parent choice, the
    // product's place in the row for a child choice. The middle text tells whether the card was
    // closed (product_map) or open (product_detail) when the product was chosen.
    EXPECT_EQ(taps, (std::vector<RecordedTap> { { "product_select_parent", "product_map", 1 } }));
}

TEST_F(RQVehicleSelectionViewTest, AnotherStopSelectsItsFirstProductAndTheRowItsOthers)
{
    setSliderStyle(3);
    makePicker(cityProducts());
    tapStop(2);
    EXPECT_EQ(picker->selectedVehicleViewId(), 3);
    EXPECT_TRUE(picker->isShowingSubGroups());
    ASSERT_EQ(picker->subGroupContainerView()->vehicleViewButtons().size(), 2u);

    // A stop named by a text group id is found by its head product's id.
    auto luxury = platform::Accessibility::findByIdentifier(*window, "vehicle button for car type with id 3");
    ASSERT_TRUE(luxury);
    EXPECT_EQ(luxury->accessibilityLabel(), "Luxury");
    auto suv = platform::Accessibility::findByIdentifier(*window, "vehicle sub-group button for car type with id 4");
    ASSERT_TRUE(suv);
    window->tap(suv->convertPoint({ 20, 10 }, nullptr));
    settle();
    EXPECT_EQ(picker->selectedVehicleViewId(), 4);
    EXPECT_EQ(settings[rider::kRQVehicleViewIdRiderSetting], platform::Json(4));
    EXPECT_EQ(recorder->changes, (std::vector<std::int32_t> { 3, 4 }));
    EXPECT_EQ(taps.back(), (RecordedTap { "product_select_child", "product_map", 1 }));

    // Product 4 was the last choice in this stop. Leaving and coming back must give product 3
    // again, so the picker may not remember a choice for each stop.
    tapStop(0);
    tapStop(2);
    EXPECT_EQ(picker->selectedVehicleViewId(), 3) << "the stop's first product, not the one last chosen in it";
}

TEST_F(RQVehicleSelectionViewTest, DraggingAcrossStopsChoosesEachOneOnTheWay)
{
    setSliderStyle(0);
    makePicker(cityProducts());
    picker->setSelectedVehicleViewId(1);
    const auto start = stopOnScreen(0);
    window->sendTouch(0, TouchPhase::Began, start);
    // These 15 points get the drag going while stop 0 is still the nearest, so no change is
    // reported for them. The three moves that follow land exactly on stops 1 to 3.
    window->sendTouch(0, TouchPhase::Moved, { start.x + 15, start.y }); // the drag begins
    for (std::size_t i = 1; i <= 3; ++i) {
        clock().advance(16ms);
        window->sendTouch(0, TouchPhase::Moved, { stopOnScreen(i).x, start.y });
    }
    // In style 0 the stop at index i holds product i + 1. Each stop passed is a full choice,
    // recorded and synchronized right away, and the release adds no fourth.
    EXPECT_EQ(recorder->changes, (std::vector<std::int32_t> { 2, 3, 4 })) << "before the release";
    EXPECT_EQ(taps.size(), 3u);
    EXPECT_EQ(synchronizations, 3);
    window->sendTouch(0, TouchPhase::Ended, { stopOnScreen(3).x, start.y });
    EXPECT_EQ(recorder->changes.size(), 3u);
}

TEST_F(RQVehicleSelectionViewTest, TheRateCardShowsTheSelectedProductWithItsEta)
{
    setSliderStyle(0);
    makePicker(cityProducts(R"("capacity": 6)"));
    // ETAs are keyed by product id as text. The card shows them in capitals, and "--" for a
    // product without an entry.
    picker->setEtaDictionary({ { "3", "5 min" }, { "1", "2 min" } });
    picker->setSelectedVehicleViewId(3);
    EXPECT_FALSE(picker->vehicleSelectionDetailsRatesView()) << "made on first use";

    picker->setShowingPricingDetails(true);
    settle();
    const auto& card = picker->vehicleSelectionDetailsRatesView();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->alpha(), 1);
    EXPECT_EQ(card->parts().etaLabel->text(), "5 MIN");
    EXPECT_EQ(card->parts().maximumSizeLabel->text(), "6 PEOPLE");

    tapStop(4);
    EXPECT_EQ(card->parts().etaLabel->text(), "--") << "Taxi has no ETA";
    // A new dictionary reaches the open card immediately, without a new selection or a settle().
    picker->setEtaDictionary({ { "5", "9 min" } });
    EXPECT_EQ(card->parts().etaLabel->text(), "9 MIN");

    picker->setShowingPricingDetails(false);
    settle();
    EXPECT_EQ(card->alpha(), 0);
}

TEST_F(RQVehicleSelectionViewTest, TheRateCardRecordsItsTogglesAndTheChoicesMadeWithItOpen)
{
    setSliderStyle(0);
    makePicker(cityProducts());
    picker->setSelectedVehicleViewId(1);
    picker->setShowingPricingDetails(true);
    picker->setShowingPricingDetails(true); // already open: nothing more
    settle();
    tapStop(2);
    picker->setSelectedVehicleViewId(3); // the current one: nothing
    picker->setShowingPricingDetails(false);

    // Choosing another product with the card open records "on" for the new product without an
    // "off" for the old one; closing then records "off" for the product current at that time. The
    // repeated open and the repeated selection leave no trace.
    EXPECT_EQ(namedEvents(3), (std::vector<std::string> { "RateCardView on 1", "RateCardView on 3", "RateCardView off 3" }));
    EXPECT_EQ(taps, (std::vector<RecordedTap> { { "product_select_parent", "show_detail", 0 },
                        { "product_select_parent", "product_detail", 2 }, { "product_select_parent", "hide_detail", 2 } }));
}

TEST_F(RQVehicleSelectionViewTest, TheKnobAndTheCardAskTheScreenToToggleTheDetails)
{
    makePicker({ product(1, "A") });
    window->tap(picker->singleVehicleViewButton()->convertPoint({ 24, 24 }, nullptr));
    EXPECT_EQ(recorder->pressAndHolds, 1);
    picker->setShowingPricingDetails(true);
    // The card is opened first because it does not exist before its first use. Cancelling it ends
    // in the same callback as pressing the knob.
    picker->vehicleSelectionDetailsRatesViewCanceled(*picker->vehicleSelectionDetailsRatesView());
    EXPECT_EQ(recorder->pressAndHolds, 2);
}

TEST_F(RQVehicleSelectionViewTest, ARefreshKeepsTheStopsAndTakesTheNewTexts)
{
    setSliderStyle(0);
    setNearbyVehicles({ "2" });
    makePicker({ product(1, "Eco"), product(2, "Lux") });
    picker->setSelectedVehicleViewId(2);
    // The number of stops is the same, so the picker takes the new name and surge in place; the
    // later update with three products is dropped whole.
    picker->updateWithOrderedVehicleViews(RQVehicleSelectionView::VehicleViews { product(1, "Eco"), product(2, "Luxe", R"("surge": {"multiplier": 1.9})") });
    EXPECT_EQ(stopNames(), (std::vector<std::string> { "Eco", "Luxe" }));
    EXPECT_TRUE(picker->vehicleSelectionSliderView()->vehicleLabels()[1]->isSurgeIconVisible());
    // The fresh stops know the vehicles near now, before the next nearby-vehicle change.
    EXPECT_TRUE(picker->vehicleViewGroups()[1]->isAvailable());
    EXPECT_FALSE(picker->vehicleViewGroups()[0]->isAvailable());

    picker->updateWithOrderedVehicleViews(RQVehicleSelectionView::VehicleViews { product(1, "A"), product(2, "B"), product(3, "C") });
    EXPECT_EQ(stopNames(), (std::vector<std::string> { "Eco", "Luxe" })) << "a new number of stops needs a new picker";
    EXPECT_EQ(picker->vehicleViewGroups().size(), 2u);
}

TEST_F(RQVehicleSelectionViewTest, AnswersTheMessageCalloutsQueries)
{
    setSliderStyle(0);
    makePicker({ product(1, "Eco"), product(2, "Lux") });
    picker->setSelectedVehicleViewId(2);
    EXPECT_TRUE(picker->containsVehicleViewId(2));
    EXPECT_FALSE(picker->containsVehicleViewId(9));
    const auto area = picker->vehicleTapAreaRectWithVehicleViewId(2);
    // The rect is in the picker's coordinates: the second of two stops is 78 from the right edge,
    // and its line is 48 below the strip's top at 369.
    EXPECT_DOUBLE_EQ(area.midX(), 375 - 78);
    EXPECT_DOUBLE_EQ(area.midY(), 369 + 48);
    EXPECT_EQ(picker->selectedVehicleViewLabelText(), "Lux");
    EXPECT_EQ(picker->vehicleButtonCenterWithVehicleViewId(2), platform::Point {});
}

TEST_F(RQVehicleSelectionViewTest, LooksRightOnALargeAndASmallScreen)
{
    setSliderStyle(3);
    // Eco Pool and Taxi are left without vehicles, so the pictures hold available and unavailable
    // stops side by side.
    setNearbyVehicles({ "1", "3", "4" });
    // Fare and surge data go to Lux, the product selected below, so that the rate card has values
    // to show.
    const std::string fare = R"("capacity": 4, "fare": {"perMinute": "$0.35", "perDistanceUnit": "$1.40", "base": "$2.50", "minimum": "$7.00", "safeRidesFee": "$1.35", "distanceUnit": "mile", "speedThresholdMps": 5.4}, "surge": {"multiplier": 1.6, "perMinute": "$0.56", "perDistanceUnit": "$2.24", "distanceUnit": "mile", "speedThresholdMps": 5.4})";
    for (const double width : { 375.0, 320.0 }) {
        SCOPED_TRACE(width);
        auto screen = platform::View::create({ 0, 0, width, 667 });
        screen->setBackgroundColor(platform::Color::fromHex(0xE9E5DC)); // where the map would be
        picker = RQVehicleSelectionView::create({ 0, 0, width, 0 }, cityProducts(fare), false);
        picker->setFrame({ 0, 667 - picker->frame().size.height, width, picker->frame().size.height });
        screen->addSubview(picker);
        picker->setEtaDictionary({ { "3", "4 min" } });
        picker->setSelectedVehicleViewId(3);
        settle();
        // Converted to int first, since to_string() of a double would put "375.000000" into the
        // file name.
        const auto name = std::to_string(static_cast<int>(width));
        expectLooksLike(*platform::Renderer::renderView(*screen), snapshotsBeside(__FILE__), "vehicle_picker_" + name + ".png");

        picker->setShowingPricingDetails(true);
        settle();
        expectLooksLike(*platform::Renderer::renderView(*screen), snapshotsBeside(__FILE__), "vehicle_rate_card_" + name + ".png");
        // This picker stands in the local screen view instead of the window, and the fixture lets
        // go of it before that view goes out of scope.
        picker.reset();
    }
}

} // namespace
} // namespace tavo::test
