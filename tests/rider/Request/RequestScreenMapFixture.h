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
#include "platform/ui/Layer.h"
#include "platform/ui/Event.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "rider/Map/RQRequestMapView.h"
#include "rider/Map/RecordingMapController.h"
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

// Records the zoom levels the camera is asked for, besides what the recording controller keeps,
// and takes the rider's fingers on the map as an engine does: one finger drags the camera with it
// (north up, kDegreesPerPoint a point), two fingers spread or pinch the span about their middle;
// the delegate hears of each move as it begins and of its end.
class ZoomRecordingMapController final : public RecordingMapController {
public:
    // A power of two: a drag aimed at a coordinate lands the centre on it exactly.
    static constexpr double kDegreesPerPoint = 1.0 / 65536;

    ZoomRecordingMapController()
        : m_surface(platform::View::create(platform::Rect(0, 0, 320, 480)))
        , m_fingers(std::make_shared<Fingers>())
    {
        m_fingers->owner = this;
        m_fingers->setDelegate(Fingers::alongsideOthers());
        m_surface->setMultipleTouchEnabled(true);
        m_surface->addGestureRecognizer(m_fingers);
    }
    ~ZoomRecordingMapController() override { m_fingers->owner = nullptr; }

    std::shared_ptr<platform::View> mapView() const override { return m_surface; }

    using RecordingMapController::setCenterCoordinate;
    void setCenterCoordinate(platform::Coordinate2D center, rider::RQMapZoomLevel zoomLevel, platform::Duration duration) override
    {
        zoomLevels.push_back(zoomLevel);
        RecordingMapController::setCenterCoordinate(center, zoomLevel, duration);
    }
    std::vector<rider::RQMapZoomLevel> zoomLevels;

private:
    // The engine's own recogniser of the fingers on the map, beside the screen's.
    class Fingers final : public platform::GestureRecognizer {
    public:
        ZoomRecordingMapController* owner { nullptr };
        static std::shared_ptr<platform::GestureRecognizerDelegate> alongsideOthers()
        {
            struct Alongside final : platform::GestureRecognizerDelegate {
                bool gestureRecognizerShouldRecognizeSimultaneously(platform::GestureRecognizer&, platform::GestureRecognizer&) override
                {
                    return true;
                }
            };
            static const auto shared = std::make_shared<Alongside>();
            return shared;
        }

    protected:
        void touchesBegan(const platform::TouchSet&, const platform::Event&) override { report(); }
        void touchesMoved(const platform::TouchSet&, const platform::Event&) override
        {
            setState(state() == State::Possible ? State::Began : State::Changed);
            report();
        }
        void touchesEnded(const platform::TouchSet&, const platform::Event&) override
        {
            report();
            if (activeTouchCount() == 0)
                setState(state() == State::Possible ? State::Failed : State::Ended);
        }
        void touchesCancelled(const platform::TouchSet& touches, const platform::Event& event) override
        {
            GestureRecognizer::touchesCancelled(touches, event);
            if (owner)
                owner->fingersAt({});
        }

    private:
        void report()
        {
            std::vector<platform::Point> down;
            for (const auto& touch : trackedTouches()) {
                if (touch->isActive())
                    down.push_back(touch->locationInWindow());
            }
            if (owner)
                owner->fingersAt(down);
        }
    };

    // The camera follows the fingers from where they were when their number last changed.
    void fingersAt(const std::vector<platform::Point>& down)
    {
        const auto d = delegate();
        if (down.size() != m_start.size()) {
            if (down.empty()) {
                if (m_zooming && d)
                    d->mapControllerZoomDidEndChange(*this, true);
                else if (m_panning && d)
                    d->mapControllerRegionDidEndChange(*this, true);
                m_zooming = m_panning = false;
            }
            m_start = down;
            m_startRegion = region();
            return;
        }
        auto moved = m_startRegion;
        if (down.size() == 1) {
            const auto by = down[0] - m_start[0];
            moved.center = { m_startRegion.center.latitude + by.y * kDegreesPerPoint,
                m_startRegion.center.longitude - by.x * kDegreesPerPoint };
            if (!m_panning && !m_zooming && d) {
                m_panning = true;
                d->mapControllerRegionDidChange(*this, true);
            }
        } else if (down.size() == 2) {
            const double before = m_start[0].distanceTo(m_start[1]);
            const double scale = before > 0 ? down[0].distanceTo(down[1]) / before : 1;
            // The point under the fingers' middle stays under it.
            const auto middle = (m_start[0] + m_start[1]) * 0.5;
            const auto centre = mapView()->convertPoint(mapView()->bounds().center(), nullptr);
            const auto off = (centre - middle) * (1 - 1 / scale);
            moved.center = { m_startRegion.center.latitude - off.y * kDegreesPerPoint,
                m_startRegion.center.longitude + off.x * kDegreesPerPoint };
            moved.span = { m_startRegion.span.latitudeDelta / scale, m_startRegion.span.longitudeDelta / scale };
            if (!m_zooming && d) {
                m_zooming = true;
                d->mapControllerZoomDidChange(*this, true);
            }
        }
        setRegion(moved);
    }

    std::shared_ptr<platform::View> m_surface;
    std::shared_ptr<Fingers> m_fingers;
    std::vector<platform::Point> m_start;
    platform::CoordinateRegion m_startRegion;
    bool m_panning { false };
    bool m_zooming { false };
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
    // The screen as the application shows it, the root of a visible window, where a rider's taps
    // land.
    void show()
    {
        screenWindow = platform::Window::create(platform::Rect(0, 0, 375, 667));
        screenWindow->setRootViewController(screen);
        screenWindow->makeKeyAndVisible();
        runPending();
    }
    // The centre button shows, as it does once the map no longer follows the rider; the rider
    // taps it when it has faded in.
    void tapCenterButton()
    {
        map().setShowsCenterOnTripButton(true, true);
        clock().advance(std::chrono::seconds(1));
        runPending();
        ASSERT_TRUE(tap(*map().centerMapOnTripButton()));
        runPending();
    }

    // A rider's tap at `point` of the screen, through the window's hit-testing like any touch: for
    // a place that the middle of no single view stands for, such as the backdrop around a card or
    // the part of a stop's touch area that lies on the screen. Fails when nothing there takes the
    // touch, or when `target` is given and something else does.
    static testing::AssertionResult tapAt(platform::Point point, const platform::View* target = nullptr)
    {
        platform::Window::layoutVisibleWindows();
        const auto window = platform::Window::windowAtScreenPoint(point);
        if (!window)
            return testing::AssertionFailure() << "the tap was refused: no window there";
        const auto local = window->layer()->transformToSuperlayer().inverted().apply(point);
        const auto hit = window->hitTest(local, nullptr);
        if (!hit)
            return testing::AssertionFailure() << "the tap was refused: nothing takes a touch there";
        if (target && hit.get() != target && !hit->isDescendantOf(*target))
            return testing::AssertionFailure() << "the tap was refused: " << platform::Finger::describe(*target)
                                               << " is covered by " << platform::Finger::describe(*hit);
        platform::Window::sendScreenTouch(platform::Finger::kTouchIdentifier, platform::TouchPhase::Began, point);
        platform::Window::sendScreenTouch(platform::Finger::kTouchIdentifier, platform::TouchPhase::Ended, point);
        return testing::AssertionSuccess();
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
        const auto& mapView = *controller->mapView();
        const auto hit = screenWindow ? screenWindow->hitTest(kOnTheMap, nullptr) : nullptr;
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
        auto touched = tapAt(kOnTheMap, controller->mapView().get());
        clock().advance(1s);
        runPending();
        return touched;
    }
    testing::AssertionResult doubleTapMap()
    {
        auto first = tapAt(kOnTheMap, controller->mapView().get());
        if (!first)
            return first;
        clock().advance(100ms);
        auto second = tapAt(kOnTheMap, controller->mapView().get());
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

    // The map engine reports that its camera came to rest, as a real one does once it has
    // centred itself after the screen loads: the pickup callout shows then.
    void settleMap()
    {
        if (auto engine = controller->delegate()) {
            engine->mapControllerRegionDidChange(*controller, false);
            engine->mapControllerRegionDidEndChange(*controller, false);
        }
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
        const auto from = controller->region().center;
        const platform::Point by { (from.longitude - to.longitude) / ZoomRecordingMapController::kDegreesPerPoint,
            (to.latitude - from.latitude) / ZoomRecordingMapController::kDegreesPerPoint };
        const auto& mapView = *controller->mapView();
        if (auto refusal = platform::Finger::drag(mapView, by, 8, whileDragging, mapView.convertPointFrom(kOnTheMap, nullptr)))
            ADD_FAILURE() << "the drag was refused: " << *refusal;
        clock().advance(rider::RQRequestMapView::kChangeEndDelay);
        runPending();
    }
    // The rider spreads two fingers beside the pin: the map zooms in about them, its centre moving.
    void pinchMap()
    {
        showIfHidden();
        const auto& mapView = *controller->mapView();
        if (auto refusal = platform::Finger::pinch(mapView, 2, 40, 8, {}, mapView.convertPointFrom(kOnTheMap, nullptr)))
            ADD_FAILURE() << "the pinch was refused: " << *refusal;
        clock().advance(rider::RQRequestMapView::kChangeEndDelay);
        runPending();
    }
    // The screen the map belongs to shows, as it must for a rider to touch it.
    void showIfHidden()
    {
        if (!screenWindow || screenWindow->rootViewController() != screen)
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
