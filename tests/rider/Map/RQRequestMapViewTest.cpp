/*
 * Drives the request map view and checks what it asks of its map and what it tells its delegate.
 * The fixture puts a controller factory in place before a view is created, so the view gets either
 * a recording controller that notes its calls, one moved by simulated fingers, or, with the
 * factory set to null, a real engine. Delegate callbacks and log lines land in plain lists that
 * the tests compare with the expected order. Time is the test clock's: fades, debounces and
 * vehicle steps go forward when a test advances it, usually followed by running pending work. The
 * last two tests compare rendered pictures with stored ones, the second of them with tiles and a
 * route served over HTTP by a local sandbox.
 */
#include "rider/Map/RQRequestMapView.h"

#include "rider/Map/RQAnnotation.h"
#include "rider/Map/RQGoogleMapController.h"
#include "rider/Map/RQMapKitMapController.h"
#include "rider/Map/RQMapKitRouting.h"
#include "rider/Map/RQMapTiles.h"
#include "rider/Map/RQRealTimeAnnotationView.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQDriver.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQLogSink.h"
#include "rider/Models/RQVehiclePathPoint.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQEtaSpinnerView.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/map/MapView.h"
#include "platform/map/TileLoader.h"
#include "platform/ui/Control.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Touch.h"

#include "FingeredMapController.h"
#include "RecordingMapController.h"
#include "support/PlatformTest.h"
#include "support/Snapshots.h"
#include "support/Taps.h"
#include "sandbox/Sandbox.h"
#include "support/SourceDir.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace rider;
using namespace std::chrono_literals;
using platform::Coordinate2D;
using tavo::test::RecordingMapController;

namespace {

using tavo::test::tap;

// Global because the sink that fills it is a free function with no fixture to write to. SetUp
// empties it, so a test sees just its own lines.
std::vector<std::string> gLogLines;

void recordLine(std::string_view line)
{
    // Stored as an owned string, since a string_view does not keep its characters alive after the
    // call.
    gLogLines.emplace_back(line);
}

// A vehicle seen from above, drawn here: vehicle pictures come from the service.
constexpr std::string_view kVehicleSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="40" viewBox="0 0 20 40">
  <rect x="2" y="2" width="16" height="36" rx="6" fill="#09091a"/>
  <rect x="4" y="9" width="12" height="7" rx="2" fill="#8fa3bf"/>
  <rect x="4" y="28" width="12" height="5" rx="2" fill="#8fa3bf"/>
</svg>)";

// Turns each callback into a word in one shared list, so a test can check order, number and
// absence of reports with a single comparison. The annotation arguments are dropped; tests that
// care which pin is current ask the view itself.
class RecordingRequestMapDelegate final : public RQRequestMapViewDelegate {
public:
    void didClickCenterButton(RQRequestMapView&) override { events.push_back("centre"); }
    void mapRegionDidBeginChange(RQRequestMapView&) override { events.push_back("region-begin"); }
    void mapRegionDidEndChange(RQRequestMapView&) override { events.push_back("region-end"); }
    void mapZoomDidBeginChange(RQRequestMapView&) override { events.push_back("zoom-begin"); }
    void mapZoomDidEndChange(RQRequestMapView&) override { events.push_back("zoom-end"); }
    void requestMapViewDidSelectFareQuoteAnnotation(RQRequestMapView&, const std::shared_ptr<RQPickupLocationAnnotation>&) override
    {
        events.push_back("fare-quote");
    }
    void requestMapViewDidSelectPickupAnnotation(RQRequestMapView&, const std::shared_ptr<RQPickupLocationAnnotation>&) override
    {
        events.push_back("pickup");
    }
    void requestMapViewDidSelectDriverAnnotation(RQRequestMapView&, const std::shared_ptr<RQRealTimeAnnotation>&) override
    {
        events.push_back("driver");
    }
    // In order of arrival, from whichever views of the test share this delegate. Tests clear it
    // after their set-up, so that reports caused by the set-up do not count.
    std::vector<std::string> events;
};

// The course is fixed at 0, so that turning plays no part in these tests; the point differs from
// others by time and place alone.
std::shared_ptr<RQVehiclePathPoint> pathPointAt(std::int64_t epoch, Coordinate2D coordinate)
{
    auto point = std::make_shared<RQVehiclePathPoint>();
    point->setEpoch(epoch);
    point->setLocationCoordinate2D(coordinate);
    point->setCourse(0);
    return point;
}

// Builds a fresh annotation and a fresh location on each call. Two pins at equal coordinates are
// therefore different objects, which lets the tests tell an update in place from a replacement by
// comparing pointers.
std::shared_ptr<RQPickupLocationAnnotation> pin(std::int32_t type, Coordinate2D at, std::optional<std::string> eta = "4 min")
{
    auto annotation = std::make_shared<RQPickupLocationAnnotation>(RQLocation::create(at, std::nullopt));
    annotation->setType(type);
    annotation->setEtaString(std::move(eta));
    return annotation;
}

// Announces the keys without touching the settings themselves. A test that wants a real change
// must set the new value first and announce it afterwards; announcing alone stands for a setting
// that was sent again unchanged.
void announceConfigChange(std::vector<std::string> keys)
{
    platform::NotificationCenter::defaultCenter().post(
        kAppConfigRiderPropChangedNotification, nullptr, platform::Json { { kAppConfigRiderPropChangedKey, keys } });
}

// Owns everything a view under test needs around it: the delegate, the window and the controllers
// it was given. Holding them here keeps them available for checks after the view has swapped a
// controller out or has itself been destroyed.
class RQRequestMapViewTest : public tavo::test::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        gLogLines.clear();
        // The sink in force before the test is remembered, so that TearDown can put it back.
        m_previousSink = RQSetLogLineSink(recordLine);
        // Gives each test a known starting engine, whatever an earlier one left in the shared
        // configuration.
        RQAppConfigRider::sharedInstance()->setMapEngine("Google");
        // Must be installed before a view is created, because the view asks for its controller
        // then. One call adds one entry to each list, so the number of controllers shows how many
        // times an engine was really built. The lambda captures the fixture and must not outlive
        // it.
        RQRequestMapView::setMapControllerFactory([this](RQMapEngine engine) {
            engines.push_back(engine);
            auto controller = std::make_shared<RecordingMapController>();
            controllers.push_back(controller);
            return controller;
        });
    }
    void TearDown() override
    {
        // Removes the lambda that captures this fixture before the fixture is destroyed; a view
        // created later through it would write into a dead object.
        RQRequestMapView::setMapControllerFactory(nullptr);
        RQSetLogLineSink(m_previousSink);
        PlatformTest::TearDown();
    }

    // The view is 320 by 480 with a map padding of 20. The delegate is attached after creation, so
    // nothing reported while the view is being built reaches the event list.
    std::shared_ptr<RQRequestMapView> makeMapView()
    {
        auto view = RQRequestMapView::create({ 0, 0, 320, 480 }, 20);
        view->setDelegate(delegate);
        return view;
    }
    // The controller made last, which after a live swap is the new one. A reference taken before
    // the swap stays valid, since the list holds shared pointers and growing it does not move the
    // controllers. At least one must have been recorded: with the factory replaced or set to null
    // the list stays empty, and tests must go through the view's mapController() instead.
    RecordingMapController& controller() { return *controllers.back(); }
    // `shown` in a visible window, where a rider's taps land.
    void putOnScreen(const std::shared_ptr<platform::View>& shown)
    {
        // The window is kept in the fixture, so what is shown stays on screen after this helper
        // returns. A second call in the same test replaces the earlier window.
        window = platform::Window::create(platform::Rect(0, 0, 375, 667));
        window->makeKeyAndVisible();
        window->addSubview(shown);
    }

    // The map view on the device's own map engine, on screen and showing `region`: annotation
    // views stand on the map there, where a rider's tap selects them.
    std::shared_ptr<RQRequestMapView> makeMapViewOnTheDeviceMap(const platform::CoordinateRegion& region)
    {
        // Both the setting and the factory have to be changed before the view is made, since
        // creation is when the engine is chosen.
        RQAppConfigRider::sharedInstance()->setMapEngine("Apple");
        RQRequestMapView::setMapControllerFactory(nullptr);
        auto view = makeMapView();
        // Moved down by 40, so the map, which starts 20 above the view, begins 20 below the
        // window's top and lies wholly inside it.
        view->setFrame({ 0, 40, 320, 480 });
        putOnScreen(view);
        view->mapController()->setRegion(region);
        settle();
        return view;
    }
    // The map view over a map that the rider's fingers move as an engine's do, on screen.
    std::shared_ptr<RQRequestMapView> makeMapViewUnderFingers()
    {
        // The new controller is also stored in the fixture, so a test can still look at it once
        // the view is gone. The engine asked for is ignored.
        RQRequestMapView::setMapControllerFactory([this](RQMapEngine) {
            fingered = std::make_shared<tavo::test::FingeredMapController>();
            return fingered;
        });
        auto view = makeMapView();
        putOnScreen(view);
        return view;
    }
    // The rider drags the map by `by` from a point well inside it and lets go.
    void dragMap(RQRequestMapView& view, platform::Point by)
    {
        const auto& map = *view.mapController()->mapView();
        // A refused gesture is recorded as a failure without stopping the test, so the checks that
        // follow still run and show what the view did report.
        if (auto refusal = platform::Finger::drag(map, by, 8, {}, map.convertPointFrom({ 100, 300 }, nullptr)))
            ADD_FAILURE() << "the drag was refused: " << *refusal;
    }
    // The rider spreads two fingers on the map and lets go.
    void pinchMap(RQRequestMapView& view)
    {
        const auto& map = *view.mapController()->mapView();
        if (auto refusal = platform::Finger::pinch(map, 2, 40, 8, {}, map.convertPointFrom({ 100, 300 }, nullptr)))
            ADD_FAILURE() << "the pinch was refused: " << *refusal;
    }
    // A rider's tap on the view of `annotation` where the map shows it; the map takes it for a
    // single tap once no second one follows.
    testing::AssertionResult tapAnnotation(RQRequestMapView& view, const std::shared_ptr<RQAnnotation>& annotation)
    {
        // Looked up at the moment of the tap, through the view's current controller, because a
        // replaced pin or a swapped engine brings a new annotation view.
        const auto shown = view.mapController()->viewForAnnotation(annotation);
        if (!shown)
            return testing::AssertionFailure() << "the annotation has no view on the map";
        // The result is held while the clock runs on, so that when the caller checks it the tap
        // has already been delivered to the delegate.
        auto tapped = tap(*shown);
        settle();
        return tapped;
    }
    // A second is longer than the half-second wait before the end of a region change is reported,
    // so a settled view has no such report still due. Pending work is run after the clock has
    // moved, to carry out what became due.
    void settle()
    {
        clock().advance(1s);
        runPending();
    }

    // The engines asked for, in order of request, including those of a live swap.
    std::vector<RQMapEngine> engines;
    // Shared with the views, so a controller that a view has dropped can still be asked what it
    // was told.
    std::vector<std::shared_ptr<RecordingMapController>> controllers;
    // Null until makeMapViewUnderFingers() has created a view.
    std::shared_ptr<tavo::test::FingeredMapController> fingered;
    std::shared_ptr<RecordingRequestMapDelegate> delegate { std::make_shared<RecordingRequestMapDelegate>() };
    std::shared_ptr<platform::Window> window;

private:
    // Restored in TearDown, so later log lines do not end up in this test's list.
    RQLogLineSink m_previousSink { nullptr };
};

// MARK: The engine

TEST_F(RQRequestMapViewTest, UsesTheConfiguredEngineAndTheTiledMapForAnythingElse)
{
    struct Case {
        std::optional<std::string> setting;
        RQMapEngine engine;
        std::string line;
    };
    // The setting must match exactly, capital included: "apple" is unknown and falls back to
    // Google. The log line repeats the setting as it stands, so an empty one leaves nothing before
    // the comma and a missing one is written as (null).
    const Case cases[] = {
        { "Google", RQMapEngine::Google, "map engine is now Google Maps" },
        { "Apple", RQMapEngine::Apple, "map engine is now Apple MapKit Maps" },
        { "apple", RQMapEngine::Google, "unknown map engine apple, defaulting to Google Maps" },
        { "", RQMapEngine::Google, "unknown map engine , defaulting to Google Maps" },
        { std::nullopt, RQMapEngine::Google, "unknown map engine (null), defaulting to Google Maps" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting.value_or("(none)"));
        RQAppConfigRider::sharedInstance()->setMapEngine(c.setting);
        // Both lists are emptied for each case, because the checks below want exactly one engine
        // and one log line from the one view made here.
        engines.clear();
        gLogLines.clear();
        auto view = makeMapView();
        EXPECT_EQ(engines, std::vector<RQMapEngine> { c.engine });
        EXPECT_EQ(gLogLines, std::vector<std::string> { c.line });
        // The map reaches above the view by the padding and lies below everything else.
        const auto mapView = view->mapController()->mapView();
        // With a padding of 20 the map starts at 0 - 20 = -20 and is 480 + 20 = 500 high, so its
        // bottom edge still meets the view's.
        EXPECT_EQ(mapView->frame(), (platform::Rect { 0, -20, 320, 500 }));
        EXPECT_EQ(view->subviews().front(), mapView);
        EXPECT_TRUE(view->mapController()->showsUserLocation());
    }
}

TEST_F(RQRequestMapViewTest, SwapsTheEngineLiveCarryingTheMapContentOver)
{
    auto view = makeMapView();
    auto& first = controller();
    const auto pickup = pin(kRQPickupLocationAnnotationTypePickupEta, { 37.77, -122.42 });
    view->showPickupAnnotation(pickup);
    // A single vehicle, so that driverAnnotation() answers it; with two on the map it answers
    // null.
    view->applyVehiclePaths({ { "v1", { pathPointAt(platform::Clock::current().millisecondsSince1970(), { 37.78, -122.41 }) } } }, 8);
    auto vehicleView = std::dynamic_pointer_cast<RQRealTimeAnnotationView>(first.viewForAnnotation(view->driverAnnotation()));
    ASSERT_TRUE(vehicleView && vehicleView->isAnimating());
    // Location display starts out on, so switching it off here, along with an unusual padding and
    // region, tells values carried over from those a new controller would have by itself.
    first.setShowsUserLocation(false);
    first.setMapPadding({ 64, 0, 120, 0 });
    first.setRegion({ { 48.85, 2.35 }, { 0.1, 0.1 } }, {});
    // Held separately, so that after the swap the test can check that the old map has really left
    // the view.
    const auto firstMapView = first.mapView();

    // Another setting changed: nothing happens.
    announceConfigChange({ "geocodeService" });
    EXPECT_EQ(controllers.size(), 1u);
    EXPECT_TRUE(delegate->events.empty());
    // The engine setting announced but kept: no new controller, but the screen re-reads the camera.
    announceConfigChange({ "mapEngine" });
    EXPECT_EQ(controllers.size(), 1u);
    // The whole list is compared, so the report came exactly once, and at once: the clock has not
    // moved since the announcement.
    EXPECT_EQ(delegate->events, std::vector<std::string> { "region-end" });

    RQAppConfigRider::sharedInstance()->setMapEngine("Apple");
    // The engine's key stands second, after an unrelated one, so the view has to search the list
    // and not just look at its first entry.
    announceConfigChange({ "pingInterval", "mapEngine" });
    ASSERT_EQ(controllers.size(), 2u);
    EXPECT_EQ(engines.back(), RQMapEngine::Apple);
    // From here on controller() means the new one, while `first` still refers to the old one, kept
    // alive by the fixture.
    auto& second = controller();
    EXPECT_EQ(view->mapController().get(), &second);
    EXPECT_EQ(second.region(), (platform::CoordinateRegion { { 48.85, 2.35 }, { 0.1, 0.1 } }));
    EXPECT_FALSE(second.showsUserLocation());
    EXPECT_EQ(second.mapPadding(), (platform::EdgeInsets { 64, 0, 120, 0 }));
    EXPECT_FALSE(firstMapView->superview());
    EXPECT_EQ(view->subviews().front(), second.mapView());
    EXPECT_TRUE(first.annotations().empty());
    // The pickup pin and the vehicle, moved over as the same annotation objects with views made
    // anew.
    EXPECT_EQ(second.annotations().size(), 2u);
    // The vehicle now moves on the new map, with a new view; the old view was stopped.
    EXPECT_FALSE(vehicleView->isAnimating());
    auto movedView = std::dynamic_pointer_cast<RQRealTimeAnnotationView>(second.viewForAnnotation(view->driverAnnotation()));
    ASSERT_TRUE(movedView);
    // A vehicle view moves through the controller it holds. One still tied to the old controller
    // would send its steps to a map that is no longer shown.
    EXPECT_EQ(movedView->mapController().get(), &second);
    EXPECT_EQ(delegate->events.back(), "region-end");
}

TEST_F(RQRequestMapViewTest, SwapsBetweenTheRealEngines)
{
    RQRequestMapView::setMapControllerFactory(nullptr);
    auto view = makeMapView();
    EXPECT_TRUE(std::dynamic_pointer_cast<RQGoogleMapController>(view->mapController()));
    view->showPickupAnnotation(pin(kRQPickupLocationAnnotationTypePickup, { 37.77, -122.42 }));
    view->mapController()->setRegion({ { 37.77, -122.42 }, { 0.05, 0.05 } });
    // Read back from the engine instead of using the numbers set above, since the engine adjusts
    // the region to its own view. The fitted span also gives the tolerance below: a span of 0.05
    // degrees would allow 0.005.
    const auto before = view->mapController()->region();

    RQAppConfigRider::sharedInstance()->setMapEngine("Apple");
    announceConfigChange({ "mapEngine" });
    EXPECT_TRUE(std::dynamic_pointer_cast<RQMapKitMapController>(view->mapController()));
    // Each engine fits the region to its own view and padding: the same place, within a tenth of it.
    EXPECT_NEAR(view->mapController()->region().center.latitude, before.center.latitude, before.span.latitudeDelta / 10);
    EXPECT_NEAR(view->mapController()->region().center.longitude, before.center.longitude, before.span.longitudeDelta / 10);
    ASSERT_EQ(view->mapController()->annotations().size(), 1u);
    EXPECT_EQ(view->mapController()->annotations().front(), view->pickupAnnotation());
    EXPECT_TRUE(view->mapController()->viewForAnnotation(view->pickupAnnotation()));
}

// MARK: Vehicles

TEST_F(RQRequestMapViewTest, ReconcilesVehiclesWithFades)
{
    auto view = makeMapView();
    const auto now = platform::Clock::current().millisecondsSince1970();
    // Nothing is on the map yet, so both vehicles are new. They are added without the map's own
    // animation, because the view does the fading in itself.
    view->applyVehiclePaths({ { "a", { pathPointAt(now, { 1, 1 }) } }, { "b", { pathPointAt(now, { 2, 2 }) } } }, 8);
    ASSERT_EQ(controller().annotations().size(), 2u);
    EXPECT_EQ(controller().addedAnimated, (std::vector<bool> { false, false }));
    // Each appears from transparent, at once, then fades in.
    ASSERT_EQ(controller().fades.size(), 4u);
    EXPECT_EQ(controller().fades[0].toOpacity, 0);
    EXPECT_EQ(controller().fades[0].duration, 0ms);
    EXPECT_EQ(controller().fades[1].toOpacity, 1);
    EXPECT_EQ(controller().fades[1].duration, 200ms);
    // With two vehicles listed neither counts as the driver's; once b is gone below, the one that
    // is left does.
    EXPECT_FALSE(view->driverAnnotation());
    // Emptied so that the next checks see only what the second update causes.
    controller().fades.clear();

    const auto a = view->vehicleAnnotations().front();
    // The list is the complete new state: a is known and gets the point added, b is missing and
    // has to go.
    view->applyVehiclePaths({ { "a", { pathPointAt(now + 1000, { 1.5, 1.5 }) } } }, 8);
    EXPECT_EQ(view->driverAnnotation(), a); // the same object, with the new point
    EXPECT_EQ(a->pathPoints().back()->epoch(), now + 1000);
    // b fades out over 0.2 s and only then leaves the map.
    ASSERT_EQ(controller().fades.size(), 1u);
    EXPECT_EQ(controller().fades[0].toOpacity, 0);
    EXPECT_EQ(controller().fades[0].duration, 200ms);
    EXPECT_EQ(controller().annotations().size(), 2u);
    // Completes the recorded fades. Until then b is still among the map's annotations, although
    // the view no longer counts it as one of its vehicles.
    controller().finishFades();
    EXPECT_EQ(controller().annotations(), (RQAnnotationList { a }));

    // Another product: every vehicle of the old one goes, the new ones come.
    view->applyVehiclePaths({ { "c", { pathPointAt(now, { 3, 3 }) } } }, 9);
    controller().finishFades();
    ASSERT_EQ(controller().annotations().size(), 1u);
    EXPECT_EQ(view->driverAnnotation()->vehicleUuid(), "c");
    EXPECT_EQ(view->driverAnnotation()->vehicleViewId(), 9);

    // None listed: all fade out.
    view->applyVehiclePaths({}, 9);
    controller().finishFades();
    EXPECT_TRUE(controller().annotations().empty());
    EXPECT_TRUE(view->vehicleAnnotations().empty());
}

TEST_F(RQRequestMapViewTest, AVehicleWithoutPositionIsNotShown)
{
    auto view = makeMapView();
    // An annotation without points answers the coordinate 0, 0, so showing it would put a vehicle
    // on the equator at the prime meridian. The view leaves it out altogether.
    view->applyVehiclePaths({ { "a", {} } }, 8);
    EXPECT_TRUE(controller().annotations().empty());
    EXPECT_TRUE(view->vehicleAnnotations().empty());
}

TEST_F(RQRequestMapViewTest, ShowsTheAssignedDriverAlone)
{
    auto view = makeMapView();
    const auto now = platform::Clock::current().millisecondsSince1970();
    view->applyVehiclePaths({ { "a", { pathPointAt(now, { 1, 1 }) } }, { "b", { pathPointAt(now, { 2, 2 }) } } }, 8);
    auto driver = std::make_shared<RQDriver>();
    driver->setLocation(RQLocation::create({ 37.5, -122.5 }, std::nullopt));
    // The driver is passed through the same vehicle display under the fixed id "0000". Neither a
    // nor b has that id, so both fade out and the driver is left alone.
    view->updateWithDriver(driver, std::nullopt, std::nullopt, 8);
    controller().finishFades();

    const auto shown = view->driverAnnotation();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->vehicleUuid(), "0000");
    ASSERT_EQ(shown->pathPoints().size(), 1u);
    EXPECT_EQ(shown->pathPoints()[0]->locationCoordinate2D(), (Coordinate2D { 37.5, -122.5 }));
    EXPECT_EQ(shown->pathPoints()[0]->course(), 0);
    // Equal to the millisecond because the clock is not advanced in this test. With a single point
    // the vehicle stands at that place for whatever time is asked.
    EXPECT_EQ(shown->pathPoints()[0]->epoch(), now);
    EXPECT_EQ(controller().annotations(), (RQAnnotationList { shown }));
    // The driver's vehicle is drawn below the pins.
    EXPECT_TRUE(controller().viewForAnnotation(shown)->showsBehindOtherAnnotations());

    view->clearDrivers();
    // No fades are finished here: clearing removes the vehicle at once, unlike an update that
    // leaves it out.
    EXPECT_TRUE(controller().annotations().empty());
    EXPECT_FALSE(view->driverAnnotation());
}

// MARK: Pins

TEST_F(RQRequestMapViewTest, APickupPinAtTheSameLocationUpdatesInPlace)
{
    auto view = makeMapView();
    const auto first = pin(kRQPickupLocationAnnotationTypePickupEta, { 37.77, -122.42 }, "4 min");
    view->showPickupAnnotation(first);
    const auto pinView = std::dynamic_pointer_cast<RQPickupLocationAnnotationView>(controller().viewForAnnotation(first));
    ASSERT_TRUE(pinView);

    // A new object at the same coordinates and of the same type. The view keeps the annotation it
    // has and takes over the text, so the pin on the map does not blink out and in.
    view->showPickupAnnotation(pin(kRQPickupLocationAnnotationTypePickupEta, { 37.77, -122.42 }, "6 min"));
    EXPECT_EQ(view->pickupAnnotation(), first);
    EXPECT_EQ(first->etaString(), "6 min");
    EXPECT_EQ(pinView->etaSpinnerView()->eta(), "6 min");
    EXPECT_EQ(controller().annotations().size(), 1u);

    const auto moved = pin(kRQPickupLocationAnnotationTypePickupEta, { 37.78, -122.42 });
    view->showPickupAnnotation(moved, false);
    EXPECT_EQ(view->pickupAnnotation(), moved);
    EXPECT_EQ(controller().annotations(), (RQAnnotationList { moved }));
    // Two additions for three calls: the first pin with animation, which is the default, and the
    // moved one without, as asked. The update in between added nothing.
    EXPECT_EQ(controller().addedAnimated, (std::vector<bool> { true, false }));
}

TEST_F(RQRequestMapViewTest, ADropoffPinChangingTypeInPlaceIsReplacedWithoutAnimation)
{
    auto view = makeMapView();
    const auto first = pin(kRQPickupLocationAnnotationTypeDropoff, { 37.7, -122.4 });
    view->showDropoffAnnotation(first);
    const auto fare = pin(kRQPickupLocationAnnotationTypeDropoffFareQuote, { 37.7, -122.4 });
    view->showDropoffAnnotation(fare);
    EXPECT_EQ(view->dropoffAnnotation(), fare);
    // The second call did not ask for it, yet the new pin is added without animation, since it
    // takes over a place where a pin already stands.
    EXPECT_EQ(controller().addedAnimated, (std::vector<bool> { true, false }));
    const auto pinView = std::dynamic_pointer_cast<RQPickupLocationAnnotationView>(controller().viewForAnnotation(fare));
    ASSERT_TRUE(pinView);
    // The annotation view's kind follows from the pin's type, which is why a change of type needs
    // a new annotation view even where the place is the same.
    EXPECT_EQ(pinView->reuseIdentifier(), "dropoff_annotation_view_fare_quote");

    view->clearPins();
    EXPECT_TRUE(controller().annotations().empty());
    EXPECT_FALSE(view->dropoffAnnotation());
    // The route line goes together with the pins, and is cleared once.
    EXPECT_EQ(controller().routeLineClears, 1);
}

TEST_F(RQRequestMapViewTest, TappingAnEtaPinTogglesMinutesAndClockTime)
{
    auto view = makeMapView();
    const auto pickup = pin(kRQPickupLocationAnnotationTypePickupEta, { 37.77, -122.42 }, "4 min");
    view->showPickupAnnotation(pickup);
    const auto pinView = std::dynamic_pointer_cast<RQPickupLocationAnnotationView>(controller().viewForAnnotation(pickup));
    ASSERT_TRUE(pinView && pinView->button());
    // The recording map draws no pins: the pin goes where the map would draw it.
    pinView->setCenter({ 160, 240 });
    putOnScreen(pinView);

    ASSERT_TRUE(tap(*pinView->button()));
    EXPECT_TRUE(pickup->isShowingTime());
    // Only the change is checked, not the text of the clock time.
    EXPECT_NE(pinView->etaSpinnerView()->eta(), "4 min");
    ASSERT_TRUE(tap(*pinView->button()));
    EXPECT_FALSE(pickup->isShowingTime());
    EXPECT_EQ(pinView->etaSpinnerView()->eta(), "4 min");
    EXPECT_EQ(view->pickupAnnotation(), pickup);
    // Deselected at once, and once more half a second later.
    EXPECT_EQ(controller().deselected.size(), 2u);
    clock().advance(500ms);
    // Two taps with two deselections each: 2 at once and 2 more when the half second is over make
    // 4.
    EXPECT_EQ(controller().deselected.size(), 4u);
}

TEST_F(RQRequestMapViewTest, TappingAFareQuoteOnlyReachesTheDelegate)
{
    auto view = makeMapViewOnTheDeviceMap({ { 37.77, -122.42 }, { 0.05, 0.05 } });
    const auto fare = pin(kRQPickupLocationAnnotationTypeDropoffFareQuote, { 37.775, -122.415 });
    view->showDropoffAnnotation(fare);
    settle();
    // Compared after the tap, to show that the view neither replaces the fare quote pin nor adds
    // anything to the map by itself.
    const auto annotationsBefore = view->mapController()->annotations();
    ASSERT_TRUE(tapAnnotation(*view, fare));
    EXPECT_EQ(delegate->events, std::vector<std::string> { "fare-quote" });
    EXPECT_EQ(view->mapController()->annotations(), annotationsBefore);
    EXPECT_EQ(view->dropoffAnnotation(), fare);

    // A screen that does not handle the fare quote is simply not told.
    view->setDelegate(std::make_shared<RQRequestMapViewDelegate>());
    ASSERT_TRUE(tapAnnotation(*view, fare));
    EXPECT_EQ(view->dropoffAnnotation(), fare);
}

// The screen hears of taps on the rider's pickup pin and on the assigned driver; another rider's
// pin only turns its face and never takes the pickup pin's place.
TEST_F(RQRequestMapViewTest, TapsOnThePickupPinAndTheDriverReachTheDelegate)
{
    auto view = makeMapViewOnTheDeviceMap({ { 37.77, -122.42 }, { 0.05, 0.05 } });
    const auto pickup = pin(kRQPickupLocationAnnotationTypePickupEta, { 37.77, -122.42 });
    view->showPickupAnnotation(pickup);
    const auto otherRider = pin(kRQPickupLocationAnnotationTypeOtherRiderPickup, { 37.78, -122.43 });
    view->showOtherRiderPickupAnnotation(otherRider);
    auto driver = std::make_shared<RQDriver>();
    driver->setLocation(RQLocation::create({ 37.76, -122.41 }, std::nullopt));
    view->updateWithDriver(driver, std::nullopt, std::nullopt, 8);
    ASSERT_TRUE(view->driverAnnotation());
    // The vehicle's picture, as the service sends it.
    view->mapController()->viewForAnnotation(view->driverAnnotation())->setImage(platform::Image::fromData(kVehicleSvg, 2));
    settle();

    struct Case {
        const char* name;
        std::shared_ptr<RQAnnotation> tapped;
        std::vector<std::string> events;
        bool showingTime;
    };
    // The cases run on one view, and each annotation is tapped once, so both pins go from minutes
    // to clock time. The driver has no such face; its last value is not used.
    const Case cases[] = {
        { "pickup pin", pickup, { "pickup" }, true },
        { "another rider's pickup", otherRider, {}, true },
        { "the driver", view->driverAnnotation(), { "driver" }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that an empty expectation really means that this tap told the
        // delegate nothing.
        delegate->events.clear();
        ASSERT_TRUE(tapAnnotation(*view, c.tapped));
        EXPECT_EQ(delegate->events, c.events);
        EXPECT_EQ(view->pickupAnnotation(), pickup);
        EXPECT_EQ(view->otherRiderPickupLocation(), otherRider);
        // The driver's annotation is not a pin, so the cast gives null and the check of the face
        // is left out.
        if (auto tappedPin = std::dynamic_pointer_cast<RQPickupLocationAnnotation>(c.tapped)) {
            EXPECT_EQ(tappedPin->isShowingTime(), c.showingTime) << "one tap turns the face once";
        }
    }
}

// MARK: Camera reports

TEST_F(RQRequestMapViewTest, DebouncesTheEndOfDragsAndPinches)
{
    auto view = makeMapViewUnderFingers();
    dragMap(*view, { 0, 40 });
    clock().advance(300ms);
    runPending();
    dragMap(*view, { 40, 0 });
    // The first drag's half second ran out long ago, since 300 + 499 = 799 ms have passed since it
    // ended. That no end has come shows that the second drag started the wait again; one more
    // millisecond completes its own 500.
    clock().advance(499ms);
    runPending();
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "region-begin", "region-begin" }));
    clock().advance(1ms);
    runPending();
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "region-begin", "region-begin", "region-end" }));

    delegate->events.clear();
    // A pinch has reports of its own: it neither begins nor ends a region change for the delegate.
    pinchMap(*view);
    clock().advance(1s);
    runPending();
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "zoom-begin", "zoom-end" }));
}

// An engine that reports every step of a drag as a change: each becomes a beginning only when the
// screen asks for all of them.
TEST_F(RQRequestMapViewTest, ForwardsEveryChangeOfADragAsABeginningWhenAsked)
{
    RQRequestMapView::setMapControllerFactory(nullptr);
    for (const bool forwards : { false, true }) {
        SCOPED_TRACE(forwards ? "forwarding" : "not forwarding");
        delegate->events.clear();
        auto view = makeMapView();
        ASSERT_TRUE(std::dynamic_pointer_cast<RQGoogleMapController>(view->mapController()));
        view->setForwardsAllRegionChanges(forwards);
        putOnScreen(view);
        view->mapController()->setRegion({ { 37.77, -122.42 }, { 0.05, 0.05 } });
        settle();
        // Setting the region and settling may have been reported too; only the drag is to be
        // counted.
        delegate->events.clear();
        dragMap(*view, { 0, 80 });
        // The drag is delivered in several steps. Not forwarding, they count as one beginning;
        // forwarding, there must be more than one, but the exact number is left to the engine.
        const auto begins = std::ranges::count(delegate->events, std::string("region-begin"));
        if (forwards)
            EXPECT_GT(begins, 1);
        else
            EXPECT_EQ(begins, 1);
        settle();
        EXPECT_EQ(delegate->events.back(), "region-end");
    }
}

// The view's own move (to a pickup, say) is reported when it ends, but never as the rider's.
TEST_F(RQRequestMapViewTest, AMoveOfItsOwnReportsAnEndButNoBeginning)
{
    auto view = makeMapViewOnTheDeviceMap({ { 37.77, -122.42 }, { 0.05, 0.05 } });
    delegate->events.clear();
    view->setCenterWithCoordinate({ 37.78, -122.41 });
    // Already true when the call returns, before the move has settled and with no finger on the
    // map.
    EXPECT_TRUE(view->locationWillChangeFromTouch());
    settle();
    EXPECT_EQ(delegate->events, std::vector<std::string> { "region-end" });
}

TEST_F(RQRequestMapViewTest, APickupLocationAlreadyInTheCentreDoesNotMoveTheCamera)
{
    auto view = makeMapView();
    controller().setCenterCoordinate({ 37.77, -122.42 }, 0ms);
    // Centring the map above may itself count as a camera move, so the count is taken after it and
    // the checks look at the difference.
    const int moves = controller().cameraMoves;
    view->setPickupLocation(RQLocation::create({ 37.77, -122.42 }, std::nullopt));
    EXPECT_EQ(controller().cameraMoves, moves);
    // A change of 0.01 degrees in latitude is enough to move the camera, and it moves exactly
    // once.
    view->setPickupLocation(RQLocation::create({ 37.78, -122.42 }, std::nullopt));
    EXPECT_EQ(controller().cameraMoves, moves + 1);
    EXPECT_EQ(controller().centerCoordinate(), (Coordinate2D { 37.78, -122.42 }));
}

// A drag and a pinch let go just before the view leaves the screen and goes: their ends are
// never reported.
TEST_F(RQRequestMapViewTest, NoReportOutlivesTheView)
{
    auto view = makeMapViewUnderFingers();
    // The controller must outlive the view here, so that it can be asked below whether it still
    // has a delegate.
    auto controllerKept = fingered;
    dragMap(*view, { 0, 40 });
    pinchMap(*view);
    // The clock has not been advanced, so both gestures have begun for the delegate while the
    // reports of their ends are still waiting.
    ASSERT_EQ(delegate->events, (std::vector<std::string> { "region-begin", "zoom-begin" }));
    delegate->events.clear();
    // The window holds the view as well, so it has to come out of it before dropping the test's
    // own pointer can destroy it.
    view->removeFromSuperview();
    view.reset();
    // Twice the debounce time: an end still scheduled would come due now, for a view that no
    // longer exists.
    clock().advance(1s);
    runPending();
    EXPECT_TRUE(delegate->events.empty());
    EXPECT_FALSE(controllerKept->delegate());
}

// MARK: The centre-on-trip button and tracking

TEST_F(RQRequestMapViewTest, TheCentreButtonFollowsTrackingAndPadding)
{
    auto view = makeMapView();
    const auto& button = view->centerMapOnTripButton();
    EXPECT_EQ(button->alpha(), 0);
    // Against the right edge: 320 - 60 = 260.
    EXPECT_EQ(button->frame(), (platform::Rect { 260, 0, 60, 60 }));
    view->setCenterButtonDistanceFromBottom(0);
    EXPECT_EQ(button->frame().maxY(), view->bounds().maxY());
    view->setMapPadding({ 0, 0, 100, 0 }, false);
    EXPECT_EQ(controller().mapPadding().bottom, 100);
    // The button keeps its distance from the bottom of the unpadded part of the map, so a padding
    // of 100 lifts it by 100, to 380.
    EXPECT_EQ(button->frame().maxY(), 480 - 100);

    // Below the screen's top, where the map reaches up by its padding.
    view->setFrame({ 0, 40, 320, 480 });
    putOnScreen(view);
    view->setUserTrackingEnabled(true);
    EXPECT_FALSE(view->showsCenterOnTripButton());
    // A touch on the map ends tracking but leaves the button as it was.
    ASSERT_TRUE(tap(*view->mapController()->mapView()));
    EXPECT_FALSE(view->isUserTrackingEnabled());
    EXPECT_FALSE(view->showsCenterOnTripButton());

    // The touch has already ended tracking, so it is switched on again to make the next line a
    // real change. Ending it by this call brings up the button, where a touch does not.
    view->setUserTrackingEnabled(true);
    view->setUserTrackingEnabled(false);
    EXPECT_TRUE(view->showsCenterOnTripButton());
    clock().advance(1s);
    // The button counts as shown at once, but its opacity gets there by animation, hence the
    // second on the clock before this check.
    EXPECT_EQ(button->alpha(), 1);

    ASSERT_TRUE(tap(*button));
    EXPECT_EQ(delegate->events, std::vector<std::string> { "centre" });
}

} // namespace

namespace {


TEST_F(RQRequestMapViewTest, LooksLikeAMapWithPinsVehiclesAndARoute)
{
    RQRequestMapView::setMapControllerFactory(nullptr);
    auto view = makeMapView();
    auto controller = view->mapController();
    controller->setCenterCoordinate({ 37.7749, -122.4194 }, 15, 0ms);
    view->showPickupAnnotation(pin(kRQPickupLocationAnnotationTypePickupEta, { 37.7760, -122.4215 }, "4 min"), false);
    view->showDropoffAnnotation(pin(kRQPickupLocationAnnotationTypeDropoff, { 37.7725, -122.4160 }));
    controller->displayRouteLine({ { 37.7760, -122.4215 }, { 37.7745, -122.4215 }, { 37.7745, -122.4160 }, { 37.7725, -122.4160 } },
        RQRoutePathStyle::Solid);
    // One point for each vehicle, so both stand still and the picture does not depend on how far
    // along a path they are.
    const auto now = platform::Clock::current().millisecondsSince1970();
    view->applyVehiclePaths({ { "a", { pathPointAt(now, { 37.7770, -122.4180 }) } }, { "b", { pathPointAt(now, { 37.7735, -122.4230 }) } } }, 8);
    const auto vehicleImage = platform::Image::fromData(kVehicleSvg, 2);
    for (const auto& vehicle : view->vehicleAnnotations())
        controller->viewForAnnotation(vehicle)->setImage(vehicleImage);
    view->setShowsCenterOnTripButton(true);
    // Lets the dropoff pin, the vehicles and the button finish appearing; a picture taken earlier
    // would catch them partly transparent.
    clock().advance(1s);
    view->layoutIfNeeded();
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*view), TAVO_SOURCE_DIR "/tests/rider/Map/snapshots", "request_map.png");
}

// The tiled engine as the program shows it: the sandbox's tiles and route over real HTTP.
TEST_F(RQRequestMapViewTest, LooksLikeAMapOnTheSandboxsTiles)
{
    tavo::sandbox::Sandbox sandbox;
    sandbox.start();
    RQMapTiles::setURLTemplate(sandbox.baseUrl() + "/tiles/{z}/{x}/{y}.png", "Sandbox streets");
    // Two seconds instead of the default 16, to fit the short paths below. It has to be set before
    // the time is advanced, since it decides where the vehicles are drawn.
    RQRealTimeAnnotation::setFixedRealTimeDelayInMs(2000);
    RQRequestMapView::setMapControllerFactory(nullptr);
    auto view = makeMapView();
    auto controller = view->mapController();
    controller->setCenterCoordinate({ 37.7749, -122.4194 }, 15, 0ms);

    const Coordinate2D pickup { 37.7760, -122.4215 }, dropoff { 37.7725, -122.4160 };
    std::vector<Coordinate2D> route;
    std::optional<platform::Error> routeError;
    bool routed = false;
    auto routing = std::make_shared<RQMapKitRouting>(sandbox.baseUrl());
    routing->calculateRouteLine(pickup, dropoff,
        [&](const std::vector<Coordinate2D>& line, double, const std::optional<platform::Error>& error) {
            route = line;
            routeError = error;
            routed = true;
        });
    // The answer comes over HTTP and is written into the locals above, so the test waits for it
    // before it reads them.
    ASSERT_TRUE(runUntil([&] { return routed; }));
    ASSERT_EQ(routeError, std::nullopt);
    ASSERT_GE(route.size(), 2u);
    controller->displayRouteLine(route, RQRoutePathStyle::Solid);
    view->showPickupAnnotation(pin(kRQPickupLocationAnnotationTypePickupEta, pickup, "4 min"), false);
    view->showDropoffAnnotation(pin(kRQPickupLocationAnnotationTypeDropoff, dropoff));

    // Each vehicle is shown two seconds behind the newest point: a second on, half-way along.
    const auto now = platform::Clock::current().millisecondsSince1970();
    // The newest point is 1000 ms old, which with the fixed 2000 gives a delay of 3000 ms, so each
    // vehicle starts at its first point. When the clock has moved a second, the display time is
    // now - 2000, halfway between now - 3000 and now - 1000: a is then near longitude -122.4180
    // and b near latitude 37.7720.
    view->applyVehiclePaths({ { "a", { pathPointAt(now - 3000, { 37.7780, -122.4200 }), pathPointAt(now - 1000, { 37.7780, -122.4160 }) } },
                                { "b", { pathPointAt(now - 3000, { 37.7735, -122.4230 }), pathPointAt(now - 1000, { 37.7705, -122.4230 }) } } },
        8);
    const auto vehicleImage = platform::Image::fromData(kVehicleSvg, 2);
    for (const auto& vehicle : view->vehicleAnnotations())
        controller->viewForAnnotation(vehicle)->setImage(vehicleImage);

    // Drawing asks for the tiles in view; they arrive from the sandbox and fade in.
    auto tiles = std::dynamic_pointer_cast<platform::map::TileLoader>(RQMapTiles::sharedSource());
    ASSERT_NE(tiles, nullptr);
    // Drawn for its side effect of requesting tiles; the picture itself is thrown away.
    platform::Renderer::renderView(*view);
    // Without this check the wait below would pass at once if no tile had been requested, and the
    // picture would be taken of an empty map.
    ASSERT_GT(tiles->loadsInFlight(), 0u);
    ASSERT_TRUE(runUntil([&] { return tiles->loadsInFlight() == 0; }));
    clock().advance(1s);
    view->layoutIfNeeded();
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*view), TAVO_SOURCE_DIR "/tests/rider/Map/snapshots", "request_map_tiles.png");

    // Zero stands for the default of 16 seconds. The delay is shared by all vehicles, so it would
    // otherwise carry over into later tests.
    RQRealTimeAnnotation::setFixedRealTimeDelayInMs(0);
    RQMapTiles::setURLTemplate("");
    sandbox.stop();
}

} // namespace
