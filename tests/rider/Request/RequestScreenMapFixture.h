#pragma once

// The request screen on a 375 x 667 screen over a map without an engine, fed by recorded ping
// answers parsed into the real models, with the device at a fake location and a delegate that
// records every pickup the screen reports. The parts of the screen that later work brings answer
// none. Drags and pinches are the rider's fingers on the shown screen, through the window, which
// the map's recognisers and the engine's stand-in below take as they come.

#include "rider/Request/RQRequestViewController.h"

#include "platform/foundation/Json.h"
#include "platform/location/Location.h"
#include "platform/location/LocationManager.h"
#include "platform/location/LocationSource.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Event.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "rider/Map/RQRequestMapView.h"
#include "rider/Map/FingeredMapController.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQLocation.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Request/RQRequestScreenSeam.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQUserDefaultsRiderSeam.h"
#include "support/PingAnswerModels.h"
#include "support/PlatformTest.h"
#include "support/SourceDir.h"
#include "support/Taps.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavo::test {

// Records the zoom levels the camera is asked for, besides what the recording controller keeps;
// the rider's fingers move its camera as an engine's.
class ZoomRecordingMapController final : public FingeredMapController {
public:
    using RecordingMapController::setCenterCoordinate;
    void setCenterCoordinate(platform::Coordinate2D center, rider::RQMapZoomLevel zoomLevel, platform::Duration duration) override
    {
        zoomLevels.push_back(zoomLevel);
        RecordingMapController::setCenterCoordinate(center, zoomLevel, duration);
    }
    std::vector<rider::RQMapZoomLevel> zoomLevels;
};

class RecordingRequestScreenDelegate final : public rider::RQRequestViewControllerDelegate {
public:
    struct Report {
        std::shared_ptr<rider::RQLocation> location;
        std::optional<std::string> vehicleViewId;
        std::optional<std::string> reason;
    };
    void requestViewControllerNewPickupLocation(rider::RQRequestViewController&,
        const std::shared_ptr<rider::RQLocation>& location, const std::optional<std::string>& vehicleViewId,
        const std::optional<std::string>& reason) override
    {
        reports.push_back({ location, vehicleViewId, reason });
    }
    std::vector<Report> reports;
};

// Where the device is: the middle of the recorded answers' city.
inline constexpr platform::Coordinate2D kDevice { 52.5200, 13.4050 };

// The nearest point at least `metres` north of `from`, by the distance the screen measures.
inline platform::Coordinate2D north(platform::Coordinate2D from, double metres)
{
    double low = 0;
    double high = 1;
    for (int i = 0; i < 80; ++i) {
        const double middle = (low + high) / 2;
        const double distance = platform::Location(from).distanceFrom(platform::Location({ from.latitude + middle, from.longitude }));
        (distance < metres ? low : high) = middle;
    }
    return { from.latitude + high, from.longitude };
}

class RequestScreenMapFixture : public PlatformTest {
public:
    void SetUp() override
    {
        PlatformTest::SetUp();
        installRiderPingModels();
        platform::LocationSource::shared().setAuthorizationStatus(platform::AuthorizationStatus::AuthorizedWhenInUse);
        answerNoneForLaterParts();
        rider::RQRequestMapView::setMapControllerFactory([this](rider::RQMapEngine) {
            controller = std::make_shared<ZoomRecordingMapController>();
            return controller;
        });
        rider::RQUserLocation::sharedInstance()->setFakeLocation(platform::Location(kDevice));
        // No service to ask: the pickup's search areas find nothing, at once.
        rider::RQBaseURL::sharedInstance()->setBaseURL("");
        pingRecorded("looking.json");
    }
    void TearDown() override
    {
        // Animations and delayed steps still running hold the screen: they end first.
        clock().advance(5s);
        runPending();
        screenWindow.reset();
        screen.reset();
        rider::RQRequestMapView::setMapControllerFactory(nullptr);
        PlatformTest::TearDown();
    }

    // A recorded answer for the product picker (not the experiment's product panel) and the address
    // overlay (not the address entry).
    static platform::Json recorded(const std::string& name)
    {
        auto json = platform::Json::parse(readFixture(TAVO_SOURCE_DIR "/tests/fixtures", "pings/" + name));
        json["client"]["activeExperiments"]["product_view"]["treatment_group_serial"] = 0;
        json["appConfig"]["useNewAddressEntry"] = false;
        return json;
    }
    void pingRecorded(const std::string& name) { ping(recorded(name)); }
    void ping(const platform::Json& answer)
    {
        applyPingAnswer(answer);
        runPending();
    }

    // A new screen (the classic one unless `made` is given), loaded and laid out; the reports of
    // the load are kept.
    void load(std::shared_ptr<rider::RQRequestViewController> made = nullptr)
    {
        screen = made ? std::move(made) : rider::RQRequestViewController::create();
        screen->setDelegate(delegate);
        screen->view()->setFrame({ 0, 0, 375, 667 });
        screen->view()->layoutIfNeeded();
        runPending();
    }
    rider::RQRequestMapView& map() const { return *screen->requestMapView(); }
    // The engine under the screen's map, which the rider's fingers move.
    rider::RQMapController& mapEngine() const { return *map().mapController(); }
    // The screen as the application shows it, the root of a visible window, where a rider's taps
    // land.
    void show()
    {
        screenWindow = platform::Window::create(platform::Rect(0, 0, 375, 667));
        screenWindow->setRootViewController(screen);
        screenWindow->makeKeyAndVisible();
        runPending();
    }
    // The rider drags the map a little away, so that it no longer follows the rider or the trip and
    // the centre button fades in, then taps the button.
    void tapCenterButton()
    {
        dragMapTo(north(mapEngine().region().center, 100));
        clock().advance(std::chrono::seconds(1));
        runPending();
        ASSERT_TRUE(tap(*map().centerMapOnTripButton()));
        runPending();
    }

    // The rider taps a stop of the product picker at the bottom of the shown screen (a group of
    // products, named by the group's id), which chooses the group's first product and opens the row
    // of its others; a stop's touch area reaches past the screen's edges, so the finger lands on the
    // part that shows.
    void tapPickerStop(int group)
    {
        platform::Window::layoutVisibleWindows();
        const auto stop = platform::Accessibility::findOnScreen(
            "vehicle button for car type with id " + std::to_string(group));
        ASSERT_TRUE(stop) << "no stop of group " << group;
        ASSERT_TRUE(tapAt(middleOfShownPart(*stop), stop.get()));
        clock().advance(std::chrono::seconds(1));
        runPending();
    }
    // The rider taps a product in the open row of the picker's stop.
    void tapPickerProduct(int product)
    {
        ASSERT_TRUE(tap("vehicle sub-group button for car type with id " + std::to_string(product)));
        clock().advance(std::chrono::seconds(1));
        runPending();
    }

    // A rider's tap at `point` of the screen (tests/support/Taps.h).
    static testing::AssertionResult tapAt(platform::Point point, const platform::View* target = nullptr)
    {
        return tavo::test::tapAt(point, target);
    }
    // The middle of what shows of `view` on the screen.
    static platform::Point middleOfShownPart(const platform::View& view)
    {
        const auto rect = view.convertRect(view.bounds(), nullptr);
        return rect.intersection(view.window()->bounds()).center();
    }

    // Where the rider's finger lands on the map: beside the pin, clear of the fields, the callout
    // and the picker.
    static constexpr platform::Point kOnTheMap { 30, 420 };
    // The rider puts a finger on the map and holds it there; `liftFromMap` lifts it.
    testing::AssertionResult pressMap()
    {
        platform::Window::layoutVisibleWindows();
        const auto& mapView = *mapEngine().mapView();
        const auto shownIn = screen->view()->window();
        const auto hit = shownIn ? shownIn->hitTest(kOnTheMap, nullptr) : nullptr;
        if (!hit || (hit.get() != &mapView && !hit->isDescendantOf(mapView)))
            return testing::AssertionFailure() << "the touch was refused: the map is covered by "
                                               << (hit ? platform::Finger::describe(*hit) : std::string("nothing"));
        platform::Window::sendScreenTouch(platform::Finger::kTouchIdentifier, platform::TouchPhase::Began, kOnTheMap);
        return testing::AssertionSuccess();
    }
    void liftFromMap()
    {
        platform::Window::sendScreenTouch(platform::Finger::kTouchIdentifier, platform::TouchPhase::Ended, kOnTheMap);
        runPending();
    }
    // A tap on the map, which counts as a single tap once no second one follows.
    testing::AssertionResult tapMap()
    {
        auto touched = tapAt(kOnTheMap, mapEngine().mapView().get());
        clock().advance(1s);
        runPending();
        return touched;
    }
    testing::AssertionResult doubleTapMap()
    {
        auto first = tapAt(kOnTheMap, mapEngine().mapView().get());
        if (!first)
            return first;
        clock().advance(100ms);
        auto second = tapAt(kOnTheMap, mapEngine().mapView().get());
        runPending();
        return second;
    }
    // The rider holds a finger on the map just long enough for a long press (0.3 seconds); it
    // stays down.
    testing::AssertionResult longPressMap()
    {
        auto touched = pressMap();
        clock().advance(300ms);
        runPending();
        return touched;
    }

    // The rider's own settings, kept here, where a dismissed tutorial is remembered.
    void keepRiderSettings()
    {
        auto& defaults = rider::RQUserDefaultsRiderSeam::shared();
        defaults.objectForKey = [this](const std::string& key) -> std::optional<platform::Json> {
            auto found = riderSettings.find(key);
            return found == riderSettings.end() ? std::nullopt : std::optional(found->second);
        };
        defaults.setObjectForKey = [this](const platform::Json& value, const std::string& key) { riderSettings[key] = value; };
        defaults.synchronize = [] {};
    }
    // The destination tutorial lies over the dispatching screen: the rider taps it away, outside
    // the field it points at, once it has faded in.
    void tapDestinationTutorialAway()
    {
        clock().advance(1s);
        runPending();
        ASSERT_TRUE(tapAt(kOnTheMap));
        clock().advance(1s);
        runPending();
        EXPECT_TRUE(riderSettings.contains("seen-destination-tutorial"));
    }

    // Time passes until the map has come to rest where the screen last moved it (the engine reports
    // the rest itself), and the pickup callout shows.
    void settleMap()
    {
        runPending();
        clock().advance(1s);
        runPending();
    }
    // The rider taps the pickup callout (SET PICKUP LOCATION) once the map has come to rest: the
    // confirm step comes up.
    void confirmPickup()
    {
        if (!screen->view()->window())
            show();
        settleMap();
        ASSERT_TRUE(tap(*screen->pickupCalloutView()));
        clock().advance(2s);
        runPending();
        ASSERT_TRUE(screen->isConfirmingRequest());
    }
    // The rider backs out of the confirm step with CANCEL on the title bar.
    void cancelConfirmation()
    {
        ASSERT_TRUE(tap(*screen->titleBar()->leftButton()));
        clock().advance(1s);
        runPending();
        ASSERT_FALSE(screen->isConfirmingRequest());
    }
    // The rider drags the map, from beside the pin, until its centre is at `to`, then lets go; the
    // map reports the end of the move once it has rested. `whileDragging` runs after each move of
    // the finger.
    void dragMapTo(platform::Coordinate2D to, const std::function<void()>& whileDragging = {})
    {
        showIfHidden();
        const auto from = mapEngine().region().center;
        const platform::Point by { (from.longitude - to.longitude) / ZoomRecordingMapController::kDegreesPerPoint,
            (to.latitude - from.latitude) / ZoomRecordingMapController::kDegreesPerPoint };
        const auto& mapView = *mapEngine().mapView();
        if (auto refusal = platform::Finger::drag(mapView, by, 8, whileDragging, mapView.convertPointFrom(kOnTheMap, nullptr)))
            ADD_FAILURE() << "the drag was refused: " << *refusal;
        clock().advance(rider::RQRequestMapView::kChangeEndDelay);
        runPending();
    }
    // The rider spreads two fingers beside the pin (or brings them together, a `scale` below 1,
    // from `spread` points apart about `at`): the map zooms about them, its centre moving.
    void pinchMap(double scale = 2, double spread = 40, platform::Point at = kOnTheMap)
    {
        showIfHidden();
        const auto& mapView = *mapEngine().mapView();
        if (auto refusal = platform::Finger::pinch(mapView, scale, spread, 8, {}, mapView.convertPointFrom(at, nullptr)))
            ADD_FAILURE() << "the pinch was refused: " << *refusal;
        clock().advance(rider::RQRequestMapView::kChangeEndDelay);
        runPending();
    }
    // The screen the map belongs to shows, as it must for a rider to touch it.
    void showIfHidden()
    {
        if (!screen->view()->window())
            show();
    }
    std::optional<std::string> lastReason() const
    {
        return delegate->reports.empty() ? std::nullopt : delegate->reports.back().reason;
    }

    std::shared_ptr<RecordingRequestScreenDelegate> delegate { std::make_shared<RecordingRequestScreenDelegate>() };
    std::shared_ptr<ZoomRecordingMapController> controller;
    std::shared_ptr<rider::RQRequestViewController> screen;
    std::shared_ptr<platform::Window> screenWindow;
    std::map<std::string, platform::Json> riderSettings;

private:
    static void answerNoneForLaterParts()
    {
        auto& seam = rider::RQRequestScreenSeam::shared();
        seam.hideLoading = [] {};
        seam.makeDriverView = [](const platform::Rect&) { return std::shared_ptr<rider::RQRequestScreenDriverCard>(); };
        seam.makeTripActionsView = [](const platform::Rect&) { return std::shared_ptr<rider::RQRequestScreenTripActions>(); };
        seam.makeFareSplitMapDrawerView
            = [](const platform::Rect&) { return std::shared_ptr<rider::RQRequestScreenFareSplitDrawer>(); };
        seam.makeConfirmViewController = [] { return std::shared_ptr<rider::RQRequestScreenConfirmContent>(); };
        seam.makeMessageMapViewButton = [](const platform::Rect&) { return std::shared_ptr<rider::RQRequestScreenMessageButton>(); };
        seam.makeProductViewConfigurer
            = [](const std::shared_ptr<platform::ViewController>&) { return std::shared_ptr<rider::RQRequestScreenProductPanel>(); };
        seam.makeTripStatusView = [] { return std::shared_ptr<rider::RQRequestScreenTripStatus>(); };
        seam.makeShareController = [](const std::shared_ptr<platform::ViewController>&) { return std::shared_ptr<platform::Object>(); };
        seam.makeLaterScreen = [](const std::string&) { return std::shared_ptr<platform::ViewController>(); };
        seam.makePaymentSheet = [](auto, const auto&) { return std::shared_ptr<platform::ViewController>(); };
        seam.startPersonStatusSoundEffects = [] {};
        seam.stopPersonStatusSoundEffects = [] {};
    }
};

} // namespace tavo::test
