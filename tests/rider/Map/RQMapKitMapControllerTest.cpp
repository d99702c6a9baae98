/*
 * Checks how the map controller and its map view turn regions, zoom levels, gestures, annotations
 * and route lines into camera positions, views and delegate calls. The fixture connects a
 * controller to a delegate that records its calls as short strings, and the tests compare that
 * list word for word. Time moves when a test advances the clock, so an animation can be looked at
 * halfway and at its end. State set up early in a test carries on through its later steps, so the
 * order of those steps matters.
 */
#include "rider/Map/RQMapKitMapController.h"

#include "rider/Map/RQAnnotation.h"
#include "rider/Map/RQAnnotationView.h"
#include "rider/UI/RQColor.h"

#include "platform/map/PolylineOverlay.h"
#include "platform/ui/Layer.h"

#include "RecordingMapControllerDelegate.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace rider;
using namespace std::chrono_literals;
using platform::Coordinate2D;
using platform::CoordinateRegion;
using platform::map::GesturePhase;

namespace {

using tavo::test::PointAnnotation;
using RecordingDelegate = tavo::test::RecordingMapControllerDelegate;

class RQMapKitMapControllerTest : public tavo::test::PlatformTest {
protected:
    // Made anew in SetUp at 320 by 480 points. The 320 comes back below, where a zoom level is
    // worked out from a longitude span and the view's width.
    std::shared_ptr<RQMapKitMapController> controller;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();

    void SetUp() override
    {
        PlatformTest::SetUp();
        controller = RQMapKitMapController::create({ 0, 0, 320, 480 });
        controller->setDelegate(delegate);
        // The 20 by 20 frame gives a tap something to hit, and "pin" is the identifier under which
        // a removed view is later asked for again.
        delegate->makeView = [](const std::shared_ptr<RQAnnotation>& annotation) {
            auto view = std::make_shared<RQAnnotationView>(annotation, "pin");
            view->setFrame({ 0, 0, 20, 20 });
            return view;
        };
    }
    RQMapKitMapView& map() { return *controller->mapKitMapView(); }
    // Lets running animations end, then empties the event list, so that a test compares only what
    // its next steps cause. Call it after placing the map and before the step under test.
    void settle()
    {
        clock().advance(3s);
        delegate->events.clear();
    }
};

TEST_F(RQMapKitMapControllerTest, TheLogicalCentreSitsBelowTheMiddleOfTheView)
{
    const CoordinateRegion region { { 40, -74 }, { 0.02, 0.02 } };
    // The first region shows at once even when asked to animate.
    map().setRegion(region, true);
    // The camera aims north of the asked centre, which puts that centre below the middle of the
    // view. The shift is a fixed share of the latitude span: 0.00106622 of 0.02 is about 0.0533.
    EXPECT_NEAR(map().camera().presentationPosition().target.latitude, 40.00106622, 1e-8);
    EXPECT_NEAR(map().centerCoordinate().latitude, 40, 1e-12);
    EXPECT_EQ(controller->centerCoordinate().longitude, -74);

    // Later regions animate.
    map().setRegion({ { 41, -74 }, { 0.02, 0.02 } }, true);
    // A short step catches the camera still on its way to 41. The further second lets it arrive.
    clock().advance(50ms);
    EXPECT_LT(map().camera().presentationPosition().target.latitude, 41);
    clock().advance(1s);
    EXPECT_NEAR(map().centerCoordinate().latitude, 41, 1e-12);

    // A new centre keeps the zoom and takes the offset of what shows now.
    const double zoom = map().camera().position().zoom;
    // Must be read before the move, since the expected offset comes from the span on show when the
    // new centre is set.
    const double shownDelta = map().region().span.latitudeDelta;
    map().setCenterCoordinate({ 42, -73 }, false);
    EXPECT_EQ(map().camera().position().zoom, zoom);
    EXPECT_NEAR(map().camera().position().target.latitude - 42, RQMapKitMapView::kCenterOffsetFactor * shownDelta, 1e-9);
    EXPECT_EQ(map().centerCoordinate(), (Coordinate2D { 42, -73 }));
}

TEST_F(RQMapKitMapControllerTest, OwnZoomGesturesScaleAndClampTheSpans)
{
    struct Case {
        double latitudeDelta;
        double scale;
        double expectedDelta;
    };
    // The new span is the old one divided by the scale, kept within 0.001 and 100 degrees. 0.01 /
    // 2 gives 0.005; 50 / 0.00001 would be 5,000,000 and stops at 100; 0.002 / 10 would be 0.0002
    // and is raised to 0.001.
    const Case cases[] = {
        { 0.01, 2, 0.005 },
        { 50, 0.00001, 100 },
        { 0.002, 10, 0.001 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        const auto zoomed = RQMapKitMapView::zoomedRegionWithRegion({ { 10, 20 }, { c.latitudeDelta, c.latitudeDelta } }, c.scale);
        EXPECT_NEAR(zoomed.span.latitudeDelta, c.expectedDelta, 1e-12);
        EXPECT_NEAR(zoomed.span.longitudeDelta, c.expectedDelta, 1e-12);
        EXPECT_EQ(zoomed.center.longitude, 20);
        // The returned centre already holds the northward shift, taken from the clamped span and
        // not from the one passed in.
        EXPECT_NEAR(zoomed.center.latitude, 10 + RQMapKitMapView::kCenterOffsetFactor * c.expectedDelta, 1e-12);
    }

    // Through the map: the engine's zoom stays off, the view's own pinch scales the region it began
    // with, and a double tap halves what shows.
    map().setRegion({ { 40, -74 }, { 0.04, 0.04 } });
    settle();
    const double before = map().region().span.longitudeDelta;
    // Held as the base type, so that the gestures enter through the engine's own interface.
    platform::map::MapView& engine = map();
    engine.pinch(GesturePhase::Began, 1, { 160, 240 });
    engine.pinch(GesturePhase::Changed, 2, { 160, 240 });
    // The tolerance is a share of the starting span, because the span read back from the camera is
    // not exact to the last digit.
    EXPECT_NEAR(map().region().span.longitudeDelta, before / 2, before * 1e-4);
    // The scale counts from the start of the gesture, not from the last change. Ending at 4
    // therefore gives a quarter of the starting span; multiplying the steps 2 and 4 would give an
    // eighth.
    engine.pinch(GesturePhase::Ended, 4, { 160, 240 });
    EXPECT_NEAR(map().region().span.longitudeDelta, before / 4, before * 1e-4);
    // The offset has to shrink with the span, or the logical centre would drift on the screen
    // while zooming.
    EXPECT_NEAR(map().verticalOffset(), RQMapKitMapView::kCenterOffsetFactor * map().region().span.latitudeDelta, 1e-9);
    settle();
    engine.doubleTap({ 10, 10 });
    clock().advance(1s);
    // Half of the quarter left by the pinch, hence an eighth of the start.
    EXPECT_NEAR(map().region().span.longitudeDelta, before / 8, before * 1e-4);
    // The wheel is left to the engine, whose zoom is off, so the span stays at an eighth.
    engine.wheel(4, { 160, 240 });
    EXPECT_NEAR(map().region().span.longitudeDelta, before / 8, before * 1e-4);
}

TEST_F(RQMapKitMapControllerTest, ZoomedMovesShowTheAskedZoomLevel)
{
    controller->setCenterCoordinate({ 40, -74 }, 15, 0s);
    clock().advance(100ms);
    // Full spans reach the map: the camera shows zoom 15, not one level closer.
    // (The helper's regions stand on whole pixels of zoom 21, a hair off the exact level.)
    EXPECT_NEAR(map().camera().position().zoom, 15, 1e-3);
    EXPECT_NEAR(RQMapZoomLevelForLongitudeDelta(controller->region(), 320), 15, 1e-3);
    EXPECT_NEAR(controller->centerCoordinate().latitude, 40, 1e-9);
    // A duration of zero reports the plain events. With a duration, as further down, the same
    // three come marked as animated.
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "region", "region", "region end" }));

    // The same centre at the same whole zoom does nothing and tells nobody.
    delegate->events.clear();
    // Passes back the centre the controller itself reports, since that one agrees with (40, -74)
    // only to a tiny fraction. The second call asks to keep the zoom, which must count as no
    // change too.
    controller->setCenterCoordinate(controller->centerCoordinate(), 15, 1s);
    controller->setCenterCoordinate(controller->centerCoordinate(), kRQMapKeepZoomLevel, 1s);
    // Waits longer than the one second asked for, so that an animation started by mistake would
    // have left its events.
    clock().advance(2s);
    EXPECT_TRUE(delegate->events.empty());

    // A new zoom animates there.
    controller->setCenterCoordinate(controller->centerCoordinate(), 13, 1s);
    clock().advance(2s);
    EXPECT_NEAR(map().camera().position().zoom, 13, 1e-3);
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "region animated", "region animated", "region end animated" }));
}

TEST_F(RQMapKitMapControllerTest, AnnotationViewsStandLiveOnTheMap)
{
    map().setRegion({ { 40, -74 }, { 0.04, 0.04 } });
    settle();
    auto pin = std::make_shared<PointAnnotation>(Coordinate2D { 40, -74 });
    auto bare = std::make_shared<PointAnnotation>(Coordinate2D { 40.01, -74 });
    controller->addAnnotation(pin, false);
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "will add 1", "did add 1" }));
    auto view = controller->viewForAnnotation(pin);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->superview().get(), &map());
    // Kept for later: the tap goes to this point, and the slide is measured from it.
    const auto at = map().projection().pointForCoordinate(pin->coordinate());
    EXPECT_EQ(view->center(), at);

    // Without a factory the delegate has no view to offer. The annotation is still listed, in the
    // order of adding, but has no view.
    delegate->makeView = nullptr;
    controller->addAnnotations({ bare }, true);
    EXPECT_EQ(controller->annotations(), (RQAnnotationList { pin, bare }));
    EXPECT_FALSE(controller->viewForAnnotation(bare));

    // Tapping the view selects it.
    delegate->events.clear();
    map().tap(at);
    EXPECT_EQ(delegate->events, std::vector<std::string> { "select pin" });

    // Moving slides the view from where it was.
    controller->moveAnnotation(pin, { 40.005, -74 }, 1s);
    const auto to = map().projection().pointForCoordinate({ 40.005, -74 });
    // The view's own centre jumps to the goal at once; only its presentation layer travels. Code
    // that asks for the centre during a move therefore gets the end point.
    EXPECT_EQ(view->center(), to);
    clock().advance(500ms);
    const auto halfway = view->layer()->presentationLayer()->position();
    // Allows 30 percent of the way to either side of the middle, as the timing curve need not be
    // linear.
    EXPECT_NEAR(halfway.y, (at.y + to.y) / 2, std::abs(at.y - to.y) * 0.3);
    clock().advance(600ms);

    controller->rotateAnnotation(pin, 0, 1, 1s);
    EXPECT_TRUE(view->layer()->animationForKey("transform.rotation.z"));

    // Removing tells the delegate of the views that went, none for annotations without one.
    delegate->events.clear();
    // Three removals leave two events: of the two calls that name the bare annotation, one reports
    // zero views and the other is silent.
    controller->removeAnnotation(bare);
    controller->removeAnnotations({ bare });
    controller->removeAnnotations({ pin });
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "did remove 0", "did remove 1" }));
    EXPECT_FALSE(view->superview());
    // A removed view is kept for reuse under its identifier, and the very same object comes back.
    EXPECT_EQ(controller->dequeueReusableAnnotationViewWithIdentifier("pin"), view);
}

TEST_F(RQMapKitMapControllerTest, RouteLinesLookAlikeAndPaddingStaysOut)
{
    const std::vector<Coordinate2D> line { { 40, -74 }, { 40.01, -74 } };
    for (auto style : { RQRoutePathStyle::Solid, RQRoutePathStyle::Dashed, RQRoutePathStyle::FadeIn,
             RQRoutePathStyle::FadeOut, RQRoutePathStyle::Growing })
        controller->appendRouteLine(line, style);
    ASSERT_EQ(controller->routePolylines().size(), 5U);
    for (const auto& polyline : controller->routePolylines()) {
        // The style leaves no trace in the line: the five styles share colour and width and have
        // no spans of their own.
        EXPECT_EQ(polyline->strokeColor(), RQColor::tavoAccentBlue100());
        EXPECT_EQ(polyline->width(), 5);
        EXPECT_TRUE(polyline->spans().empty());
    }
    controller->displayRouteLine(line, RQRoutePathStyle::Solid);
    // Showing a line replaces what was there. The five appended lines are gone and one is left.
    EXPECT_EQ(map().polylines().size(), 1U);
    controller->clearRouteLine();
    EXPECT_TRUE(map().polylines().empty());

    controller->setMapPadding({ 10, 10, 10, 10 }, true);
    // With the second argument true the padding is not taken over. Without it the controller
    // remembers the value, yet the camera's padding stays zero in both cases.
    EXPECT_EQ(controller->mapPadding(), platform::EdgeInsets {});
    controller->setMapPadding({ 10, 10, 10, 10 });
    EXPECT_EQ(controller->mapPadding(), (platform::EdgeInsets { 10, 10, 10, 10 }));
    EXPECT_EQ(map().camera().padding(), platform::EdgeInsets {});

    // Tracking options are kept and not followed.
    const auto camera = map().camera().position();
    auto options = std::make_shared<RQMapTrackingOptions>();
    options->setMode(kRQMapTrackingModeAnnotation);
    // A far-off annotation gives tracking a place to go, so an unchanged camera position shows
    // that the options are only stored.
    options->setAnnotation(std::make_shared<PointAnnotation>(Coordinate2D { 1, 1 }));
    controller->setTrackingOptions(options);
    EXPECT_EQ(controller->trackingOptions(), options);
    EXPECT_EQ(map().camera().position(), camera);
}

} // namespace
