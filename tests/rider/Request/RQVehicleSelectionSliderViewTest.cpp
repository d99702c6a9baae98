/*
 * Builds a slider strip, works it with touches sent through the window, and checks where the knob,
 * labels, track and tap areas end up and what the delegate hears. Touches are in window
 * coordinates while the strip's geometry is read in its own; the strip stands at x 0, so x agrees
 * and y differs by kStripTop. Time moves by hand, so a test that needs a slide finished advances
 * the clock and runs what is pending.
 */
#include "rider/Request/RQVehicleSelectionSliderView.h"

#include "ProductPickerTestSupport.h"
#include "rider/Request/RQVehicleSelectionSliderButton.h"
#include "rider/Request/RQVehicleSelectionSliderLabelView.h"
#include "rider/Request/RQVehicleViewGroup.h"
#include "rider/UI/RQColor.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tavo::test {
namespace {

using platform::TouchPhase;
using rider::RQVehicleSelectionSliderView;
using rider::RQVehicleViewGroup;

// Reads the slider's index inside the change callback, so these tests also require the slider to
// update its index before it calls the delegate.
class SliderRecorder : public rider::RQVehicleSelectionSliderViewDelegate {
public:
    std::vector<std::size_t> changes;
    int pressAndHolds { 0 };
    void vehicleSelectionSliderViewPressAndHold(RQVehicleSelectionSliderView&) override { ++pressAndHolds; }
    void vehicleSelectionSliderViewChanged(RQVehicleSelectionSliderView& slider) override
    {
        changes.push_back(slider.currentVehicleIndex());
    }
    bool vehicleSelectionSliderViewIsShowingDetails(RQVehicleSelectionSliderView&) override { return false; }
};

constexpr double kStripTop = 500;

class RQVehicleSelectionSliderViewTest : public ProductPickerTest {
protected:
    void TearDown() override
    {
        strip.reset();
        ProductPickerTest::TearDown();
    }

    // `count` stops, one product each (ids 1...), on a strip `width` wide.
    void makeStrip(std::size_t count, double width = 320, const std::string& extra = {})
    {
        RQVehicleViewGroup::VehicleViews views;
        for (std::size_t i = 0; i < count; ++i)
            views.push_back(product(static_cast<int>(i + 1), "P" + std::to_string(i + 1), extra));
        // Grouping style 0 gives each product a stop of its own, named by the product's id, so the
        // stop at index 1 has group id "2".
        strip = RQVehicleSelectionSliderView::create(
            { 0, kStripTop, width, 80 }, RQVehicleViewGroup::groupsFromOrderedVehicleViews(views, 0), false);
        strip->setDelegate(recorder);
        window->addSubview(strip);
        window->layoutIfNeeded();
    }

    // Valid as strip x and window x alike. With five stops on 320 points, stop 2 is at 30 + 2 * 65
    // = 160.
    double stopX(std::size_t i) const { return strip->leftSliderPadding() + static_cast<double>(i) * strip->spaceBetweenSliders(); }
    double knobCentreX() const { return strip->vehicleSelectionSliderButton()->center().x; }
    double labelY(std::size_t i) const { return strip->vehicleLabels()[i]->frame().origin.y; }

    // A finger on the knob's centre, moved to each x in turn along the stops' line.
    void dragKnob(const std::vector<double>& xs, TouchPhase end = TouchPhase::Ended)
    {
        // The touch goes down on the knob's own centre, so the knob follows without an offset and
        // the xs can be read as knob positions. Callers pass a first x that gets the drag going,
        // such as 45 with the knob at 30, then the positions that matter.
        const double y = kStripTop + RQVehicleSelectionSliderView::kStopY;
        window->sendTouch(0, TouchPhase::Began, { knobCentreX(), y });
        for (double x : xs) {
            clock().advance(16ms);
            window->sendTouch(0, TouchPhase::Moved, { x, y });
        }
        // Moved as the end leaves the finger down, so a test can look at the state in mid-drag.
        // Another end phase needs at least one x, since back() of an empty vector is undefined.
        if (end != TouchPhase::Moved)
            window->sendTouch(0, end, { xs.back(), y });
    }

    std::shared_ptr<RQVehicleSelectionSliderView> strip;
    std::shared_ptr<SliderRecorder> recorder = std::make_shared<SliderRecorder>();
};

TEST_F(RQVehicleSelectionSliderViewTest, SpacesTheStopsByTheirNumber)
{
    struct Case {
        std::size_t stops;
        double width;
        double padding;
        double space;
    };
    // The padding goes by the number of stops: 78 for two, 42 for three or four, 30 for five or
    // six, half the width for a lone one. With several stops, the space is the width between the
    // paddings divided by the gaps: four stops on 320 give (320 - 84) / 3 = 78.67.
    const Case cases[] = {
        { 1, 320, 160, 160 },
        { 2, 320, 78, 164 },
        { 3, 375, 42, 145.5 },
        { 4, 320, 42, 78 + 2.0 / 3.0 },
        { 5, 320, 30, 65 },
        { 6, 375, 30, 63 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stops);
        makeStrip(c.stops, c.width);
        EXPECT_DOUBLE_EQ(strip->leftSliderPadding(), c.padding);
        EXPECT_NEAR(strip->spaceBetweenSliders(), c.space, 1e-9);
        const auto track = strip->trackView()->frame();
        EXPECT_EQ(track, (platform::Rect { c.padding - 9, 40, c.width - 2 * c.padding + 18, 16 }));
        // A tap area is as wide as the space between stops, so neighbours meet without gap or
        // overlap: with five stops, area 1 runs from 62.5 to 127.5, where area 2 begins.
        for (std::size_t i = 0; i < c.stops; ++i) {
            const auto area = strip->nodeTapViews()[i]->frame();
            EXPECT_NEAR(area.origin.x + area.size.width / 2, stopX(i), 1e-9);
            EXPECT_DOUBLE_EQ(area.origin.y + area.size.height / 2, 48);
            EXPECT_NEAR(area.size.width, c.space, 1e-9);
        }
        EXPECT_EQ(strip->vehicleSelectionSliderButton()->frame(), (platform::Rect { c.padding - 24, 24, 48, 48 }));
        // makeStrip() does not take an earlier strip out of the window, so each case removes its
        // own.
        strip->removeFromSuperview();
    }
}

TEST_F(RQVehicleSelectionSliderViewTest, TwoStopsOnANarrowStripSitAt78And242)
{
    makeStrip(2);
    EXPECT_DOUBLE_EQ(stopX(0), 78);
    EXPECT_DOUBLE_EQ(stopX(1), 242);
}

TEST_F(RQVehicleSelectionSliderViewTest, TheNearestStopChangesWhileDraggingAndItsLabelRisesAsTheKnobNears)
{
    makeStrip(5);
    ASSERT_EQ(strip->selectedVehicleGroupId(), "1");
    EXPECT_DOUBLE_EQ(labelY(0), RQVehicleSelectionSliderView::kRaisedLabelY);

    // The stops are at 30, 95, 160 and so on. At 45 the first is still nearest and nothing is
    // reported; at 115 stop 1 is 20 away and stop 2 is 45 away, so the change comes with the
    // finger still down.
    dragKnob({ 45, stopX(1) + 20 }, TouchPhase::Moved);
    EXPECT_NEAR(knobCentreX(), stopX(1) + 20, 1e-9) << "the knob stays where the finger is until release";
    EXPECT_EQ(recorder->changes, std::vector<std::size_t> { 1 }) << "reported before release";
    EXPECT_EQ(strip->selectedVehicleGroupId(), "2");
    // The rise is a cosine of the knob's distance: the full 8 points at 0, none at 35. At 20 the
    // cosine is about -0.22, which gives 18 - 4 * 0.78 = 14.9. Stop 0, now 85 away, is back at 18.
    EXPECT_NEAR(labelY(1), 18 - 4 * (1 + std::cos(20 * std::numbers::pi / 35)), 0.01);
    EXPECT_NEAR(labelY(1), 14.9, 0.01);
    EXPECT_DOUBLE_EQ(labelY(0), 18);

    window->sendTouch(0, TouchPhase::Ended, { stopX(1) + 20, kStripTop + 48 });
    EXPECT_DOUBLE_EQ(knobCentreX(), stopX(1)) << "released, the knob snaps onto the stop";
    EXPECT_DOUBLE_EQ(labelY(1), RQVehicleSelectionSliderView::kRaisedLabelY);
    EXPECT_EQ(recorder->changes, std::vector<std::size_t> { 1 });
}

TEST_F(RQVehicleSelectionSliderViewTest, DraggingAcrossStopsReportsEachNewNearestStop)
{
    makeStrip(5);
    dragKnob({ 45, stopX(1), stopX(2), stopX(3) });
    EXPECT_EQ(recorder->changes, (std::vector<std::size_t> { 1, 2, 3 }));
    EXPECT_DOUBLE_EQ(knobCentreX(), stopX(3));
}

TEST_F(RQVehicleSelectionSliderViewTest, WhereTheKnobComesToRest)
{
    struct Case {
        const char* what;
        double fingerX; // relative to the first stop, in stops
        TouchPhase end;
        std::size_t stop;
    };
    // Midway between stops 1 and 2 is 30 + 1.5 * 65 = 127.5, which a double holds exactly, so the
    // tie is a real one and goes to the later stop. At 1.49 the finger is at 126.85 and the knob
    // returns to 95. Fingers at 615 and -165 end on the outer stops.
    const Case cases[] = {
        { "just short of midway", 1.49, TouchPhase::Ended, 1 },
        { "exactly midway goes on", 1.5, TouchPhase::Ended, 2 },
        { "past the last stop", 9, TouchPhase::Ended, 4 },
        { "before the first stop", -3, TouchPhase::Ended, 0 },
        // A drag the system cancels snaps like a finished one: the knob never rests between stops.
        { "a cancelled drag", 2.3, TouchPhase::Cancelled, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeStrip(5);
        dragKnob({ 45, stopX(0) + c.fingerX * strip->spaceBetweenSliders() }, c.end);
        EXPECT_DOUBLE_EQ(knobCentreX(), stopX(c.stop));
        EXPECT_EQ(strip->currentVehicleIndex(), c.stop);
        strip->removeFromSuperview();
    }
}

TEST_F(RQVehicleSelectionSliderViewTest, TheKnobStopsTenPointsBeyondTheEndStops)
{
    makeStrip(5);
    dragKnob({ 45, 400 }, TouchPhase::Moved);
    EXPECT_DOUBLE_EQ(knobCentreX(), stopX(4) + 10);
    window->sendTouch(0, TouchPhase::Ended, { 400, kStripTop + 48 });
    // Released at 300, the knob slides back to the last stop at 290. The second drag waits for
    // that, since dragKnob() puts the finger down at the knob's centre.
    clock().advance(300ms);
    runPending();
    dragKnob({ 200, -50 }, TouchPhase::Moved);
    EXPECT_DOUBLE_EQ(knobCentreX(), stopX(0) - 10);
}

TEST_F(RQVehicleSelectionSliderViewTest, TappingAStopMovesTheKnobThereAndTappingTheKnobIsAPress)
{
    makeStrip(3);
    window->tap({ stopX(2), kStripTop + 30 });
    EXPECT_EQ(recorder->changes, std::vector<std::size_t> { 2 });
    EXPECT_DOUBLE_EQ(knobCentreX(), stopX(2));

    clock().advance(300ms); // the knob's slide ends
    runPending();
    // The knob now covers this stop, so the tap hits the knob. A plain tap is enough for the
    // press-and-hold callback, and it sends no change.
    window->tap({ stopX(2), kStripTop + 48 });
    EXPECT_EQ(recorder->pressAndHolds, 1);
    EXPECT_EQ(recorder->changes.size(), 1u);
}

TEST_F(RQVehicleSelectionSliderViewTest, EachStopIsAButtonAScreenReaderFinds)
{
    setNearbyVehicles({ "1" });
    makeStrip(3, 320, R"("surge": {"multiplier": 2.1})");
    auto stop = platform::Accessibility::findByIdentifier(*window, "vehicle button for car type with id 2");
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->accessibilityLabel(), "P2, Surge pricing");
    // A stop without vehicles near is marked NotEnabled, yet it stays a button that can be found
    // by its identifier.
    EXPECT_EQ(stop->accessibilityTraits(), platform::AccessibilityTrait::Button | platform::AccessibilityTrait::NotEnabled);
    auto first = platform::Accessibility::findByIdentifier(*window, "vehicle button for car type with id 1");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->accessibilityTraits(), platform::AccessibilityTrait::Button | platform::AccessibilityTrait::Selected);

    // A surging stop without vehicles: greyed text, faint surge icon.
    const auto& label = *strip->vehicleLabels()[1];
    EXPECT_EQ(label.label()->textColor(), rider::RQColor::tavoGrey80());
    EXPECT_TRUE(label.isSurgeIconVisible());
    EXPECT_NEAR(label.surgeIcon()->alpha(), 44.0 / 255.0, 1e-9);
    EXPECT_EQ(strip->vehicleLabels()[0]->label()->textColor(), rider::RQColor::tavoBlack80());
}

TEST_F(RQVehicleSelectionSliderViewTest, AvailabilityFollowsTheNearbyVehiclesUnlessAllAreForced)
{
    makeStrip(2);
    EXPECT_FALSE(strip->vehicleLabels()[1]->isAvailable());
    setNearbyVehicles({ "2" });
    EXPECT_TRUE(strip->vehicleLabels()[1]->isAvailable());
    EXPECT_FALSE(strip->vehicleLabels()[0]->isAvailable());

    strip->setForceAllCarsAvailable(true);
    setNearbyVehicles({});
    EXPECT_TRUE(strip->vehicleLabels()[0]->isAvailable());
    EXPECT_TRUE(strip->vehicleLabels()[1]->isAvailable());
}

TEST_F(RQVehicleSelectionSliderViewTest, NewGroupsRenameTheStopsOnlyWhenTheirNumberHolds)
{
    makeStrip(2);
    strip->updateWithVehicleViewGroups(RQVehicleViewGroup::groupsFromOrderedVehicleViews({ product(1, "Eco"), product(2, "Lux") }, 0));
    EXPECT_EQ(strip->vehicleLabels()[1]->text(), "Lux");
    // Three groups do not fit two stops, so the whole update is dropped: the name stays "Lux"
    // instead of turning into "B".
    strip->updateWithVehicleViewGroups(
        RQVehicleViewGroup::groupsFromOrderedVehicleViews({ product(1, "A"), product(2, "B"), product(3, "C") }, 0));
    EXPECT_EQ(strip->vehicleLabels()[1]->text(), "Lux");
    EXPECT_EQ(strip->vehicleViewGroups().size(), 2u);
}

TEST_F(RQVehicleSelectionSliderViewTest, LocatesAStopsLabelTextAndTapArea)
{
    makeStrip(2);
    const auto area = strip->vehicleTapAreaRectWithVehicleGroupId("2");
    EXPECT_NEAR(area.origin.x + area.size.width / 2, 242, 1e-9);
    const auto text = strip->vehicleLabelRectWithVehicleGroupId("2");
    EXPECT_NEAR(text.origin.x + text.size.width / 2, 242, 0.5);
    EXPECT_GT(text.size.width, 0);
    // No id, or an id that no stop has, gives a zero rect, which a caller has to tell from a real
    // position.
    EXPECT_EQ(strip->vehicleLabelRectWithVehicleGroupId(std::nullopt), platform::Rect {});
    EXPECT_EQ(strip->vehicleTapAreaRectWithVehicleGroupId("9"), platform::Rect {});
}

// The share of the square where the knob shows its picture that is drawn dark, as a tinted
// picture is.
double darkShareOfPictureArea(rider::RQVehicleSelectionSliderButton& knob)
{
    // Rendered pixels are examined because a block would show there whatever the views report. On
    // a 48 point knob the centred square runs from 11 to 37, at a scale of 2 pixels 22 to 73.
    const auto image = platform::Renderer::renderView(knob);
    const double scale = image->scale();
    const auto size = knob.bounds().size;
    constexpr double kSide = 26;
    int dark = 0;
    int all = 0;
    for (int y = static_cast<int>((size.height - kSide) / 2 * scale);
         y < static_cast<int>((size.height + kSide) / 2 * scale); ++y) {
        for (int x = static_cast<int>((size.width - kSide) / 2 * scale);
             x < static_cast<int>((size.width + kSide) / 2 * scale); ++x) {
            const auto colour = image->pixelColor(x, y);
            // The comparison adds 1 for a dark pixel. Alpha is tested too, because a clear pixel
            // may have zero in its colour channels and would pass for black.
            dark += colour.a > 0.5 && colour.r < 0.25 && colour.g < 0.25 && colour.b < 0.25;
            ++all;
        }
    }
    return all ? double(dark) / all : 0;
}

// The knob's picture comes over the network: until it arrives the knob spins and shows no
// picture, never a dark block where the picture will be; then it shows the picture's shape
// tinted, without the spinner. A picture that cannot be had leaves the knob plain.
TEST_F(RQVehicleSelectionSliderViewTest, TheKnobSpinsUntilItsPictureArrivesAndNeverShowsABlock)
{
    // A car from the side on clear, as the service draws its products.
    const auto car = platform::Image::draw({ 56, 28 }, 2, [](platform::Context& context) {
        // Body and roof overlap by 2 points and cover about 662 of the picture's 1568 square
        // points, some 42 percent, so clear parts remain around the shape. At a scale of 2 the
        // picture has the 112 by 56 pixels stated in the JSON.
        context.fill(platform::Path::roundedRect({ 4, 12, 48, 10 }, 4), platform::Color::black());
        context.fill(platform::Path::roundedRect({ 14, 5, 26, 9 }, 4), platform::Color::black());
    });
    struct Case {
        const char* picture;
        LocalHttpServer::Answer answer;
        bool shown;
    };
    const Case cases[] = {
        { "arrives",
            LocalHttpServer::Answer::text(200, car->pngData()).withContentType("image/png").after(10s),
            true },
        { "is missing", LocalHttpServer::Answer::text(404, "").after(10s), false },
    };
    // Available products take the dark tint.
    setNearbyVehicles({ "1", "2" });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        // Each case has its own path, because requests are counted by path and a shared one would
        // already hold the first case's request.
        const std::string path
            = std::string("/images/car-") + (c.shown ? "shown" : "missing") + "-mono@2x.png";
        collector->script("GET", path, c.answer);
        makeStrip(2, 320,
            R"("monoImages": [{"url": ")" + collector->baseUrl() + path
                + R"(", "width": 112, "height": 56}])");
        const auto knob = strip->vehicleSelectionSliderButton();
        EXPECT_TRUE(knob->isSpinnerVisible()) << "loading";
        EXPECT_FALSE(knob->iconView()->layer()->contents());
        EXPECT_LT(darkShareOfPictureArea(*knob), 0.02);

        // The loader asks from its own thread: the answer can only be hurried once it is being waited out.
        ASSERT_TRUE(collector->waitForRequestCount(path, 1));
        collector->releaseDelayedAnswers();
        // A failed load has to stop the spinner as well, so one wait serves both cases.
        ASSERT_TRUE(runUntil([&] { return !knob->isSpinnerVisible(); }));
        EXPECT_EQ(knob->iconView()->layer()->contents() != nullptr, c.shown);
        const double dark = darkShareOfPictureArea(*knob);
        if (c.shown) {
            EXPECT_GT(dark, 0.1) << "the car";
            EXPECT_LT(dark, 0.6) << "its shape, not a block";
            // Every answer sets the picture again: the same picture in the same tint is the same
            // contents, so nothing is redrawn; another tint is another picture.
            const auto tinted = knob->iconView()->layer()->contents();
            knob->setIcon(knob->iconImage(), true);
            EXPECT_EQ(knob->iconView()->layer()->contents(), tinted);
            knob->setHighlighted(true);
            EXPECT_NE(knob->iconView()->layer()->contents(), tinted);
        } else {
            EXPECT_LT(dark, 0.02);
        }
        strip->removeFromSuperview();
    }
}

} // namespace
} // namespace tavo::test
