// The request screen's map driven through the screen: the map's gestures, what the camera follows
// in each rider status when the map is centred, the centre button, the pin placed in the padded
// area, and the nearby vehicles and ETAs of the selected product.

#include "RequestScreenMapFixture.h"

#include "rider/Map/RQMapTrackingOptions.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Request/RQRequestMapLayout.h"

#include <functional>

namespace tavo::test {
namespace {

using platform::Coordinate2D;

class RequestScreenMapTest : public RequestScreenMapFixture {
public:
    // A ping answer handled as the application's root container handles one: the models, then the
    // screen's layout for the state it brings.
    void pingAndLayOut(const platform::Json& answer)
    {
        ping(answer);
        screen->layoutForState(true);
        screen->didUpdateModelWithPing();
        runPending();
    }
};

TEST_F(RequestScreenMapTest, GesturesShowTheMapFullScreenWhileLooking)
{
    struct Case {
        std::string name;
        std::function<testing::AssertionResult(RequestScreenMapTest&)> gesture;
        bool fullScreen;
        // Full screen after the double tap's 0.8 seconds.
        bool fullScreenLater;
    };
    const Case cases[] = {
        { "tap", [](auto& t) { return t.tapMap(); }, false, false },
        { "long press held", [](auto& t) { return t.longPressMap(); }, true, true },
        { "long press released",
            [](auto& t) {
                auto pressed = t.longPressMap();
                t.liftFromMap();
                return pressed;
            },
            false, false },
        { "double tap", [](auto& t) { return t.doubleTapMap(); }, true, false },
        // Confirming keeps the screen as it is.
        { "long press while confirming",
            [](auto& t) {
                t.confirmPickup();
                return t.longPressMap();
            },
            false, false },
        { "double tap while confirming",
            [](auto& t) {
                t.confirmPickup();
                return t.doubleTapMap();
            },
            false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load();
        show();
        // The rider's finger comes once the map has come to rest where the screen put it.
        settleMap();
        ASSERT_TRUE(c.gesture(*this));
        EXPECT_EQ(screen->isFullScreen(), c.fullScreen);
        clock().advance(799ms);
        runPending();
        EXPECT_EQ(screen->isFullScreen(), c.fullScreen);
        clock().advance(1ms);
        runPending();
        EXPECT_EQ(screen->isFullScreen(), c.fullScreenLater);
        liftFromMap();
    }
}

// While a request is out the camera follows the pickup; a long press or a double tap stops it
// following, a plain tap does not, and none of them takes the screen full screen.
TEST_F(RequestScreenMapTest, GesturesLeaveTheScreenAsItIsWhenTheRiderIsNotLooking)
{
    struct Case {
        std::string name;
        std::function<testing::AssertionResult(RequestScreenMapTest&)> gesture;
        bool trackingCleared;
    };
    const Case cases[] = {
        { "tap", [](auto& t) { return t.tapMap(); }, false },
        { "long press held", [](auto& t) { return t.longPressMap(); }, true },
        { "double tap", [](auto& t) { return t.doubleTapMap(); }, true },
    };
    keepRiderSettings();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rider has requested from the looking screen: the service dispatches.
        pingRecorded("looking.json");
        load();
        show();
        settleMap();
        pingAndLayOut(recorded("dispatching.json"));
        // A tutorial pointing at the destination field lies over the map: the rider taps it away.
        tapDestinationTutorialAway();
        // The screen has framed the pickup and follows it.
        clock().advance(2s);
        runPending();
        ASSERT_TRUE(controller->trackingOptions());
        ASSERT_TRUE(c.gesture(*this));
        EXPECT_FALSE(screen->isFullScreen());
        EXPECT_EQ(controller->trackingOptions() == nullptr, c.trackingCleared);
        clock().advance(800ms);
        runPending();
        EXPECT_FALSE(screen->isFullScreen());
        liftFromMap();
    }
}

TEST_F(RequestScreenMapTest, CentringFollowsWhatMattersInEachStatus)
{
    struct Case {
        std::string answer;
        unsigned mode;
        std::optional<rider::RQMapZoomLevel> zoomLevel;
        // The camera's fixed centre is the trip's pickup.
        bool centredOnTripPickup;
        // The rider recentres with the centre button; while dispatching the screen hides the
        // button (a drag does not bring it) and centres the map itself once the dispatch overlay
        // has come in, after the request leaves the looking screen.
        bool byCentreButton;
    };
    const Case cases[] = {
        // Without a destination the pickup is followed at 16, centred where the trip picks up.
        { "dispatching.json", rider::kRQMapTrackingModeAnnotation, 16, true, false },
        // Centred on where the rider waits, reaching out to the driver.
        { "waiting-accepted.json", rider::kRQMapTrackingModeCenterAndAnnotation, std::nullopt, true, true },
    };
    keepRiderSettings();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // Without a destination: no dropoff pin to fit beside the pickup.
        auto answer = recorded(c.answer);
        answer["trip"].erase("destination");
        if (c.byCentreButton) {
            ping(answer);
            load();
            show();
        } else {
            pingRecorded("looking.json");
            load();
            show();
            settleMap();
            pingAndLayOut(answer);
        }
        if (c.answer == "dispatching.json")
            tapDestinationTutorialAway();
        // The screen has framed the ride; then the rider drags the map away and taps the centre
        // button.
        clock().advance(2s);
        runPending();
        if (c.byCentreButton)
            tapCenterButton();
        const auto& options = controller->trackingOptions();
        ASSERT_TRUE(options);
        EXPECT_EQ(options->mode(), c.mode);
        if (c.zoomLevel) {
            EXPECT_EQ(options->zoomLevel(), *c.zoomLevel);
        }
        const auto tripPickup = rider::RQTripRider::sharedInstance()->pickupLocation();
        ASSERT_TRUE(tripPickup);
        EXPECT_EQ(options->centerCoordinate() == tripPickup->locationCoordinate2D(), c.centredOnTripPickup);
        EXPECT_EQ(screen->pickupPinPositionedBy(), rider::RQRequestViewController::kPinPlacedByScreen);
        // In every status the map follows the device again.
        EXPECT_TRUE(map().isUserTrackingEnabled());
    }
}

TEST_F(RequestScreenMapTest, CentringOnTheDeviceZoomsInOnlyFromFarOut)
{
    struct Case {
        std::string name;
        // Pinches the rider makes first, each bringing the fingers to a tenth of their spread.
        int pinchesOut;
        std::vector<rider::RQMapZoomLevel> zoomLevels;
    };
    const Case cases[] = {
        // About zoom 14: the zoom stays.
        { "a street map", 0, {} },
        // About zoom 8: zoomed in to 15.
        { "a country map", 2, { 15 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load();
        show();
        for (int i = 0; i < c.pinchesOut; ++i)
            pinchMap(0.1, 300, { 187, 420 });
        controller->zoomLevels.clear();
        tapCenterButton();
        EXPECT_EQ(controller->centerCoordinate(), kDevice);
        EXPECT_EQ(controller->zoomLevels, c.zoomLevels);
        EXPECT_TRUE(map().isUserTrackingEnabled());
    }
}

// A move of the map hides the centre button: the rider cannot tap it until the map rests.
TEST_F(RequestScreenMapTest, CentreButtonHidesWhileTheMapMoves)
{
    load();
    show();
    // A first drag: the map no longer follows the rider, and the centre button fades in.
    dragMapTo(north(controller->region().center, 100));
    clock().advance(1s);
    runPending();
    // The rider drags the map south and keeps the finger down.
    const auto before = controller->centerCoordinate();
    ASSERT_TRUE(pressMap());
    const platform::Point held = kOnTheMap + platform::Point { 0, 60 };
    platform::Window::sendScreenTouch(platform::Finger::kTouchIdentifier, platform::TouchPhase::Moved, held);
    clock().advance(1s);
    runPending();
    EXPECT_FALSE(tap(*map().centerMapOnTripButton()));
    EXPECT_GT(controller->centerCoordinate().latitude, before.latitude) << "the map moved with the finger";
    platform::Window::sendScreenTouch(platform::Finger::kTouchIdentifier, platform::TouchPhase::Ended, held);
    runPending();
}

TEST_F(RequestScreenMapTest, CentreButtonAwayFromTheDeviceLetsThePickupFieldWaitForThePin)
{
    load();
    show();
    dragMapTo({ 52.6, 13.5 });
    ASSERT_TRUE(screen->addressOverlayView()->pickupLocation());
    tapCenterButton();
    EXPECT_FALSE(screen->addressOverlayView()->pickupLocation());
    EXPECT_EQ(controller->centerCoordinate(), kDevice);
}

TEST_F(RequestScreenMapTest, PinStandsInTheMiddleOfThePaddedMap)
{
    load();
    // The bands over the map, from the screen's views: title bar and address overlay on top, the
    // picker's resting panel at the bottom.
    const auto& picker = *screen->vehicleSelectionView();
    const double containerHeight = screen->topContainerView()->bounds().height();
    const double top = rider::RQTitleBar::height() + 80 + screen->addressOverlayView()->contentHeight();
    const double bottom = (containerHeight - picker.frame().y()) - (picker.frame().height() - picker.panelHeight()) + 80;
    const double offset = std::floor((top - bottom) / 2) + 15;

    const auto mapView = controller->mapView();
    EXPECT_EQ(mapView->frame().y(), offset - 80);
    EXPECT_EQ(screen->pickupPinView()->frame(), rider::RQRequestPickupPinFrame(screen->topContainerView()->bounds().size, offset));
    // The map is told the bands as seen from its own top edge.
    EXPECT_EQ(controller->mapPadding(), (platform::EdgeInsets { top - offset, 0, bottom + offset, 0 }));
}

TEST_F(RequestScreenMapTest, NearbyVehiclesOfTheSelectedProductReachTheCalloutAndTheMap)
{
    load();
    const auto& callout = *screen->pickupCalloutView();
    EXPECT_FALSE(callout.isHidden());
    EXPECT_TRUE(callout.isEtaSet());
    EXPECT_EQ(callout.etaString(), "3 MINUTES");
    EXPECT_EQ(map().vehicleAnnotations().size(),
        recorded("looking.json")["nearbyVehicles"]["8"]["vehiclePaths"].size());

    // A product without nearby information: no ETA, and its vehicles leave the map.
    auto answer = recorded("looking.json");
    answer["nearbyVehicles"].erase("8");
    ping(answer);
    EXPECT_FALSE(callout.isEtaSet());
    controller->finishFades();
    EXPECT_TRUE(map().vehicleAnnotations().empty());
    EXPECT_FALSE(callout.isHidden());

    // No nearby information at all hides the callout.
    answer.erase("nearbyVehicles");
    ping(answer);
    EXPECT_TRUE(callout.isHidden());
}

TEST_F(RequestScreenMapTest, MapZoomsToTheVehiclesOncePerProductAndThenFollowsTheRider)
{
    load();
    EXPECT_FALSE(map().isUserTrackingEnabled());
    // The first nearby update after load zooms and turns following on.
    pingRecorded("looking.json");
    EXPECT_TRUE(map().isUserTrackingEnabled());
    const auto zoomed = controller->region();
    const auto pickup = screen->pickupLocation()->locationCoordinate2D();
    // The rider drags the map away; the same product again: the map stays where the rider put it.
    dragMapTo({ 52.6, 13.5 });
    pingRecorded("looking.json");
    EXPECT_EQ(controller->region().center, (Coordinate2D { 52.6, 13.5 }));
    EXPECT_FALSE(map().isUserTrackingEnabled());
    EXPECT_EQ(zoomed.center, pickup);
}

} // namespace
} // namespace tavo::test
