/*
 * Checks how RQGoogleMapController turns map calls into camera moves, markers, polylines and a
 * location dot on the engine's map, and what it tells its delegate. A typical test calls the
 * controller or plays a gesture on the engine's view, advances the test clock, then compares the
 * engine's state and the delegate's list of event strings. Those lists are compared whole and in
 * order, so events left from setup must be cleared before the step under test. The analytics seam
 * and the user location are shared instances, not part of the fixture, so what a test puts there
 * is visible outside its own controller.
 */
#include "rider/Map/RQGoogleMapController.h"

#include "rider/Models/Location/RQCoordinateSystems.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Map/RQAnnotation.h"
#include "rider/Map/RQAnnotationView.h"
#include "rider/UI/RQAnalyticsRiderSeam.h"
#include "rider/UI/RQColor.h"

#include "platform/graphics/Image.h"
#include "platform/map/Marker.h"
#include "platform/map/PolylineOverlay.h"
#include "platform/ui/DisplayLink.h"

#include "RecordingMapControllerDelegate.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <cmath>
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

// Gives each test a fresh controller on a 320 by 480 view, resting at start with zoom 14, and a
// recording delegate with an empty list. The expected numbers below, such as the middle (160, 240)
// and the ratio 320 / 480, depend on that size.
class RQGoogleMapControllerTest : public tavo::test::PlatformTest {
protected:
    std::shared_ptr<RQGoogleMapController> controller;
    // Collects callbacks as strings in events. Tests that add annotations set its makeView first,
    // since the controller gets the annotation views from there.
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    const Coordinate2D start { 52.52, 13.405 };

    // The base class is set up before anything else, as settle() needs its clock. The delegate is
    // attached after the first camera move, and settle() then drops whatever that move still
    // reports, so tests begin with no events.
    void SetUp() override
    {
        PlatformTest::SetUp();
        controller = RQGoogleMapController::create({ 0, 0, 320, 480 });
        controller->setCenterCoordinate(start, 14, 0s);
        controller->setDelegate(delegate);
        settle();
    }
    platform::map::MapView& map() { return *controller->googleMapView(); }
    // What is on screen at this moment of an animation, as opposed to camera().position(), which
    // the gesture test reads for the camera's target.
    platform::map::CameraPosition shown() { return map().camera().presentationPosition(); }
    // Advances before clearing: callbacks that fire during the three seconds land in the list and
    // are dropped with the rest. In the other order they would show up in the next comparison.
    void settle()
    {
        clock().advance(3s);
        delegate->events.clear();
    }
    // The default 20 by 40 size matters to the marker tests: the ground anchor and the tap
    // position are worked out from it.
    std::shared_ptr<RQAnnotationView> viewWithImage(const std::shared_ptr<RQAnnotation>& a, std::string reuse,
        platform::Size size = { 20, 40 })
    {
        auto view = std::make_shared<RQAnnotationView>(a, std::move(reuse));
        view->setImage(platform::Image::withColor(platform::Color::black(), size));
        return view;
    }
};

TEST_F(RQGoogleMapControllerTest, ZoomedMovesLetTheTargetArriveBeforeTheZoomSettles)
{
    const Coordinate2D to { 52.53, 13.42 };
    const auto began = clock().now();
    // The start is reported during the call itself, so the list is compared before the clock
    // moves. The end may only appear once the slower of the two curves is done.
    controller->setCenterCoordinate(to, 16, 1s);
    EXPECT_EQ(delegate->events, std::vector<std::string> { "region animated" });
    // Both curves start at once: the target over 0.7 s with (0.2, 0, 0, 1), the zoom over the whole
    // second with (1, 0, 0.5, 1).
    const platform::TimingFunction targetCurve(0.2, 0, 0, 1), zoomCurve(1, 0, 0.5, 1);
    for (double seconds : { 0.2, 0.5, 0.7, 0.9 }) {
        SCOPED_TRACE(seconds);
        const auto at = began + std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(seconds));
        // Steps to an absolute moment counted from the start of the move, so the pauses between
        // samples (0.2, 0.3, 0.2 and 0.2 s) don't have to be kept in step with the list.
        clock().advance(at - clock().now());
        // The target has 0.7 s of the whole second, so its time share is seconds / 0.7: 0.2 s
        // gives about 0.286 and 0.5 s about 0.714. At 0.9 s the quotient would be 1.29, and the
        // limit of 1 expects the target to have arrived while the zoom still moves.
        const double targetShare = targetCurve.progress(std::min(1.0, seconds / 0.7));
        EXPECT_NEAR(shown().target.longitude, start.longitude + (to.longitude - start.longitude) * targetShare, 1e-6);
        EXPECT_NEAR(shown().zoom, 14 + 2 * zoomCurve.progress(seconds), 1e-6);
    }
    // Brings the time to 1.1 s, past the end of the zoom, so both values must be exact and the end
    // must have been reported once.
    clock().advance(200ms);
    EXPECT_EQ(shown().zoom, 16);
    EXPECT_EQ(controller->centerCoordinate(), to);
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "region animated", "region end animated" }));
}

TEST_F(RQGoogleMapControllerTest, PlainMovesKeepTheZoom)
{
    const Coordinate2D to { 52.53, 13.42 };
    // Without a duration the camera jumps: the new position is expected with no clock step in
    // between, and the zoom stays at 14.
    controller->setCenterCoordinate(to);
    EXPECT_EQ(shown(), (platform::map::CameraPosition { to, 14 }));
    // An animated recentre takes the engine's default time whatever duration it is given.
    controller->setCenterCoordinate(start, 5s);
    // Advances by the engine's default time only. Were the 5 s honoured, the camera would still be
    // on its way and the exact comparison would fail.
    clock().advance(platform::map::Camera::kDefaultAnimationDuration);
    EXPECT_EQ(shown(), (platform::map::CameraPosition { start, 14 }));
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "region", "region animated" }));
}

TEST_F(RQGoogleMapControllerTest, PaddingReachesTheEngineAsBottomOnlyWithAMargin)
{
    // The insets run top, left, bottom, right. The bottom of 200 plus a margin of 5 becomes 205 at
    // both top and bottom, and the sides get 5 alone; the asked top of 100 and sides of 10 don't
    // reach the engine. Equal insets on opposite sides keep the camera's target in the middle of
    // the view. The getter still returns what was set.
    controller->setMapPadding({ 100, 10, 200, 10 });
    EXPECT_EQ(controller->mapPadding(), (platform::EdgeInsets { 100, 10, 200, 10 }));
    EXPECT_EQ(map().camera().padding(), (platform::EdgeInsets { 205, 5, 205, 5 }));
}

TEST_F(RQGoogleMapControllerTest, SetRegionCentresAtTheWholeZoomThatFitsIt)
{
    const CoordinateRegion region { { 48.85, 2.35 }, { 0.05, 0.03 } };
    // The fitting zoom is fractional, and setRegion takes its floor. Rounding down can only show
    // more than was asked, which is why the visible spans below are compared with "at least" and
    // not for equality.
    const double fitting = controller->zoomLevelForRegion(region);
    controller->setRegion(region);
    EXPECT_EQ(shown(), (platform::map::CameraPosition { region.center, std::floor(fitting) }));
    // The zoom is the smaller of those that fit the height and the width.
    const double metresHigh = RQDistanceBetweenCoordinates({ 48.825, 2.35 }, { 48.875, 2.35 });
    // The ends lie half a span either side of the centre: 0.05 / 2 gives 48.85 ± 0.025 for the
    // height, 0.03 / 2 gives 2.35 ± 0.015 for the width. Dividing by 480 and 320 points turns the
    // distances into metres per point.
    const double metresWide = RQDistanceBetweenCoordinates({ 48.85, 2.335 }, { 48.85, 2.365 });
    EXPECT_NEAR(fitting,
        std::min(platform::map::zoomForMetersPerPoint(metresHigh / 480, 48.85),
            platform::map::zoomForMetersPerPoint(metresWide / 320, 48.85)),
        1e-9);
    // The visible region reads the far and near corners of what shows.
    const auto visible = controller->region();
    EXPECT_EQ(visible.center, region.center);
    EXPECT_GE(visible.span.latitudeDelta, region.span.latitudeDelta);
    EXPECT_GE(visible.span.longitudeDelta, region.span.longitudeDelta);
}

TEST_F(RQGoogleMapControllerTest, RegionsFitTheViewsShape)
{
    struct Case {
        const char* name;
        CoordinateRegion region;
        bool keepsLatitude;
    };
    // The side that is too long for the view is kept and the other one grows. At this latitude a
    // region 0.08 degrees wide needs a height of about 0.08 × 1.5 × cos(52.52°) = 0.073 degrees,
    // well over the 0.01 asked for.
    const Case cases[] = {
        { "wider than the view", { start, { 0.01, 0.08 } }, false },
        { "taller than the view", { start, { 0.08, 0.01 } }, true },
    };
    const auto projection = map().projection();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fitted = controller->regionThatFits(c.region);
        EXPECT_EQ(fitted.center, c.region.center);
        if (c.keepsLatitude)
            EXPECT_NEAR(fitted.span.latitudeDelta, c.region.span.latitudeDelta, 1e-9);
        else
            EXPECT_NEAR(fitted.span.longitudeDelta, c.region.span.longitudeDelta, 1e-9);
        // The fitted spans have the view's shape on screen.
        const auto corner = projection.pointForCoordinate({ c.region.center.latitude + fitted.span.latitudeDelta / 2,
            c.region.center.longitude - fitted.span.longitudeDelta / 2 });
        // Latitude falls as y grows, so the top left corner adds half the latitude span and
        // subtracts half the longitude span, and this one does the reverse. Both differences in
        // the ratio below are then positive.
        const auto opposite = projection.pointForCoordinate({ c.region.center.latitude - fitted.span.latitudeDelta / 2,
            c.region.center.longitude + fitted.span.longitudeDelta / 2 });
        EXPECT_NEAR((opposite.x - corner.x) / (opposite.y - corner.y), 320.0 / 480.0, 5e-3);
    }
}

TEST_F(RQGoogleMapControllerTest, TrackingFitsTheMirroredCornerWithinItsPadding)
{
    controller->setCenterCoordinate({ 0, 0 }, 14, 0s);
    auto vehicle = std::make_shared<PointAnnotation>(Coordinate2D { 0.001, 0.001 });
    delegate->makeView = [&](const auto& a) { return viewWithImage(a, "car"); };
    controller->addAnnotation(vehicle, false);
    controller->setAdditionalCenteringPadding({ 10, 0, 0, 0 });
    // Clears what the jump to (0, 0) and the added annotation reported, so the first event checked
    // below comes from setting the tracking options.
    settle();

    auto options = std::make_shared<RQMapTrackingOptions>();
    options->setMode(kRQMapTrackingModeCenterAndAnnotation);
    options->setAnnotation(vehicle);
    options->setCenterCoordinate({ 0, 0 });
    options->setContinuous(false);
    controller->setTrackingOptions(options);
    clock().advance(1s);
    EXPECT_EQ(delegate->events.front(), "region animated");

    // The area runs from (0.0015, 0.0015) to its mirror through the centre, (-0.0015, -0.0015),
    // and fits inside insets (70 - 10, 40, 30, 40): a corner touches the insets, both stay inside.
    const auto projection = map().projection();
    // The area reaches 1.5 times the vehicle's offset from the centre: 0.001 × 1.5 = 0.0015. This
    // corner has the greatest x and the smallest y, the mirrored one the opposite, so the two
    // together bound all four sides.
    const auto far = projection.pointForCoordinate({ 0.0015, 0.0015 });
    const auto near = projection.pointForCoordinate({ -0.0015, -0.0015 });
    EXPECT_GE(far.y, 60 - 1e-6);
    EXPECT_GE(near.x, 40 - 1e-6);
    EXPECT_LE(near.y, 480 - 30 + 1e-6);
    EXPECT_LE(far.x, 320 - 40 + 1e-6);
    // Staying inside the insets would also hold for a camera zoomed out too far; one side in
    // contact shows the fit is tight. The insets leave 240 by 390 points, and the area is as wide
    // as it is high in degrees at the equator, so the width is the limit here.
    const bool touches = std::abs(far.y - 60) < 1e-3 || std::abs(near.y - 450) < 1e-3 || std::abs(near.x - 40) < 1e-3
        || std::abs(far.x - 280) < 1e-3;
    EXPECT_TRUE(touches);

    // Without continuous tracking a move leaves the camera alone; with it the camera follows.
    const auto before = shown();
    controller->moveAnnotation(vehicle, { 0.01, 0.01 }, 500ms);
    clock().advance(1s);
    EXPECT_EQ(shown(), before);
    // Changes the same options object the controller was given. It takes effect on the next move
    // without calling setTrackingOptions again.
    options->setContinuous(true);
    controller->moveAnnotation(vehicle, { 0.02, 0.02 }, 500ms);
    clock().advance(1s);
    EXPECT_NE(shown(), before);
}

TEST_F(RQGoogleMapControllerTest, TrackingModesChooseTheirRegion)
{
    auto first = std::make_shared<PointAnnotation>(Coordinate2D { 40.0, -74.0 });
    auto second = std::make_shared<PointAnnotation>(Coordinate2D { 40.02, -73.96 });
    delegate->makeView = [&](const auto& a) { return viewWithImage(a, "car"); };
    controller->addAnnotations({ first, second }, false);
    struct Case {
        unsigned mode;
        Coordinate2D expectedCenter;
    };
    // The first mode centres on the annotation, the second on the asked centre, the third on the
    // midpoint of both annotations: (40.0 + 40.02) / 2 = 40.01 and (-74.0 - 73.96) / 2 = -73.98.
    const Case cases[] = {
        { kRQMapTrackingModeAnnotation, first->coordinate() },
        { kRQMapTrackingModeCenterAndAnnotation, { 40.01, -74.01 } },
        { kRQMapTrackingModeBothAnnotations, { 40.01, -73.98 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // The options are filled in the same way for each case, with both annotations and a
        // centre, so the mode alone decides which of them count.
        auto options = std::make_shared<RQMapTrackingOptions>();
        options->setMode(c.mode);
        options->setAnnotation(first);
        options->setSecondAnnotation(second);
        options->setCenterCoordinate({ 40.01, -74.01 });
        options->setZoomLevel(15);
        controller->setTrackingOptions(options);
        clock().advance(1s);
        // The area is symmetric about the asked centre, and padding of mode 1 is even on all sides.
        const auto projection = map().projection();
        const auto centre = projection.pointForCoordinate(c.expectedCenter);
        const auto middle = platform::Point { 160, 240 };
        if (c.mode == kRQMapTrackingModeAnnotation) {
            EXPECT_NEAR(centre.x, middle.x, 0.5);
            EXPECT_NEAR(centre.y, middle.y, 0.5);
        } else {
            // Padding (70, 40, 30, 40): the centre sits 20 points below the middle.
            EXPECT_NEAR(centre.x, middle.x, 0.5);
            // The padded area runs from y = 70 to 480 - 30 = 450, so its middle is 260, that is
            // 240 + 20. Left and right are both 40, which leaves x at 160.
            EXPECT_NEAR(centre.y, middle.y + 20, 0.5);
        }
    }
}

TEST_F(RQGoogleMapControllerTest, GesturesEndTrackingAndReportWhenTheCameraRests)
{
    RQAnalyticsEventType recordedType {};
    std::vector<std::string> recorded;
    // The hook writes to this test's locals by reference while the seam is a shared object, so it
    // must not stay registered once the test body is over.
    RQAnalyticsRiderSeam::shared().registerEvent = [&](RQAnalyticsEventType type, const std::string& name) {
        recordedType = type;
        recorded.push_back(name);
    };
    // Default options are enough, since the controller only has to be tracking for a gesture to
    // end it. Setting them reports nothing by itself, as the zoom list further down shows.
    controller->setTrackingOptions(std::make_shared<RQMapTrackingOptions>());

    map().pan(GesturePhase::Began, { 0, 0 });
    map().pan(GesturePhase::Changed, { 40, 0 });
    EXPECT_FALSE(controller->trackingOptions());
    EXPECT_TRUE(controller->googleMapView()->gesturesInProgress());
    // The camera's target is the centre now, until the next programmatic move.
    EXPECT_EQ(controller->centerCoordinate(), map().camera().position().target);
    EXPECT_NE(controller->centerCoordinate(), start);
    map().pan(GesturePhase::Ended, { 40, 0 });
    // The end callback waits for the camera to rest, not just for the fingers to lift, so the
    // clock has to move before the list is compared.
    clock().advance(100ms);
    EXPECT_EQ(delegate->events,
        (std::vector<std::string> { "region animated", "region animated", "region end animated" }));
    // The pan went through three phases but is recorded once, as one tap event for the whole
    // gesture.
    EXPECT_EQ(recorded, std::vector<std::string> { "pin_move" });
    EXPECT_EQ(recordedType, RQAnalyticsEventType::Tap);
    delegate->events.clear();

    // A zoom gesture ends with the zoom callbacks, once the camera rests.
    controller->setTrackingOptions(std::make_shared<RQMapTrackingOptions>());
    map().pinch(GesturePhase::Began, 1, { 160, 240 });
    map().pinch(GesturePhase::Changed, 2, { 160, 240 });
    EXPECT_FALSE(controller->trackingOptions());
    map().pinch(GesturePhase::Ended, 2, { 160, 240 });
    clock().advance(100ms);
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "zoom animated", "zoom animated", "zoom end animated" }));
    delegate->events.clear();

    // A two-finger tap while the camera rests ends at once as well as on the next rest.
    map().twoFingerTap({ 160, 240 });
    clock().advance(1s);
    // Guards the two indexed reads below. More than two events are allowed, because the next rest
    // of the camera may report the end again.
    ASSERT_GE(delegate->events.size(), 2U);
    EXPECT_EQ(delegate->events[0], "zoom animated");
    EXPECT_EQ(delegate->events[1], "zoom end animated");
    RQAnalyticsRiderSeam::shared().registerEvent = nullptr;
}

TEST_F(RQGoogleMapControllerTest, AnnotationsBecomeMarkersOnceTheirViewsHaveImages)
{
    auto pin = std::make_shared<PointAnnotation>(Coordinate2D { 52.521, 13.41 });
    auto waiting = std::make_shared<PointAnnotation>(Coordinate2D { 52.522, 13.41 });
    auto removed = std::make_shared<PointAnnotation>(Coordinate2D { 52.523, 13.41 });
    // Holds the views by annotation so the test can hand one its image later. It also keeps the
    // removed annotation's view alive for that late image.
    std::map<const RQAnnotation*, std::shared_ptr<RQAnnotationView>> views;
    delegate->makeView = [&](const std::shared_ptr<RQAnnotation>& a) {
        // Only the pin's view has an image from the start; the other two views come without one,
        // which keeps their markers off the map.
        auto view = a == pin ? viewWithImage(a, "pin") : std::make_shared<RQAnnotationView>(a, "pin");
        if (a == pin) {
            view->setCenterOffset({ 0, -20 });
            view->setShowsBehindOtherAnnotations(true);
        }
        views[a.get()] = view;
        return view;
    };
    controller->addAnnotations({ pin, waiting, removed }, true);
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "will add 3", "did add 3" }));

    auto marker = controller->markerForAnnotation(pin);
    ASSERT_TRUE(marker);
    EXPECT_TRUE(marker->map());
    // The view's centre sits 20 points above the coordinate in an image 40 points high, so the
    // coordinate falls at 0.5 + 20 / 40 = 1.0, the bottom edge. Horizontally there is no offset,
    // hence 0.5.
    EXPECT_EQ(marker->groundAnchor(), (platform::Point { 0.5, 1.0 }));
    EXPECT_EQ(marker->zIndex(), -1);
    EXPECT_TRUE(marker->isFlat());
    EXPECT_EQ(marker->appearAnimation(), platform::map::MarkerAppearAnimation::Pop);
    // The marker already exists while its view has no image; it just isn't on a map yet.
    EXPECT_FALSE(controller->markerForAnnotation(waiting)->map());

    // An image arriving later puts the marker on the map, unless its annotation left meanwhile.
    controller->removeAnnotation(removed);
    views[waiting.get()]->setImage(platform::Image::withColor(platform::Color::black(), { 10, 10 }));
    views[removed.get()]->setImage(platform::Image::withColor(platform::Color::black(), { 10, 10 }));
    EXPECT_TRUE(controller->markerForAnnotation(waiting)->map());
    EXPECT_FALSE(controller->markerForAnnotation(removed));
    EXPECT_EQ(map().markers().size(), 2U);
    EXPECT_EQ(controller->annotations(), (RQAnnotationList { pin, waiting }));

    // A tap on a marker selects its view.
    delegate->events.clear();
    const auto at = map().projection().pointForCoordinate(pin->coordinate());
    // The image stands on its coordinate, so 20 points up is the middle of its 40 points.
    map().tap({ at.x, at.y - 20 });
    EXPECT_EQ(delegate->events, std::vector<std::string> { "select pin" });
}

TEST_F(RQGoogleMapControllerTest, RemovedViewsComeBackLastInFirstOut)
{
    auto a = std::make_shared<PointAnnotation>(start);
    auto b = std::make_shared<PointAnnotation>(start);
    delegate->makeView = [&](const auto& annotation) { return viewWithImage(annotation, "car"); };
    controller->addAnnotations({ a, b }, false);
    // Taken before the removal, so the views handed back later can be compared with these by
    // identity.
    auto viewA = controller->viewForAnnotation(a);
    auto viewB = controller->viewForAnnotation(b);
    delegate->events.clear();
    controller->removeAnnotations({ a, b });
    EXPECT_EQ(delegate->events, std::vector<std::string> { "did remove 2" });
    EXPECT_FALSE(viewA->annotation());
    EXPECT_TRUE(map().markers().empty());
    // The annotations were removed as a, then b, so b's view is on top. Two views went in under
    // "car"; the third request finds none, and "pin" has none of its own.
    EXPECT_EQ(controller->dequeueReusableAnnotationViewWithIdentifier("car"), viewB);
    EXPECT_EQ(controller->dequeueReusableAnnotationViewWithIdentifier("car"), viewA);
    EXPECT_FALSE(controller->dequeueReusableAnnotationViewWithIdentifier("car"));
    EXPECT_FALSE(controller->dequeueReusableAnnotationViewWithIdentifier("pin"));
}

TEST_F(RQGoogleMapControllerTest, MarkerChangesAnimateTogether)
{
    auto car = std::make_shared<PointAnnotation>(start);
    delegate->makeView = [&](const auto& annotation) { return viewWithImage(annotation, "car"); };
    controller->addAnnotation(car, false);
    auto marker = controller->markerForAnnotation(car);
    // Only the latitude differs from the start, so comparing latitudes is enough to see the marker
    // under way.
    const Coordinate2D to { 52.53, 13.405 };
    controller->moveAnnotation(car, to, 1s);
    // Angles go in as radians and come out of the marker as degrees: pi / 2 is read back as 90.
    controller->rotateAnnotation(car, 0, static_cast<float>(M_PI / 2), 1s);
    bool faded = false;
    controller->fadeAnnotation(car, 0.5f, 1s, [&] { faded = true; });
    clock().advance(500ms);
    EXPECT_GT(marker->presentationPosition().latitude, start.latitude);
    EXPECT_LT(marker->presentationPosition().latitude, to.latitude);
    EXPECT_GT(marker->presentationRotation(), 0);
    EXPECT_FALSE(faded);
    // 500 + 600 ms is past the second all three changes were given, so each must be at its end
    // value and the completion must have run.
    clock().advance(600ms);
    EXPECT_EQ(marker->presentationPosition(), to);
    EXPECT_NEAR(marker->presentationRotation(), 90, 1e-4);
    EXPECT_EQ(marker->presentationOpacity(), 0.5);
    EXPECT_TRUE(faded);
    // Without a duration the rotation shows at once; no clock step follows before it is read.
    controller->rotateAnnotation(car, static_cast<float>(M_PI));
    EXPECT_NEAR(marker->presentationRotation(), 180, 1e-4);
}

TEST_F(RQGoogleMapControllerTest, RouteLineStyles)
{
    const std::vector<Coordinate2D> line { { 0, 0 }, { 0, 0.01 }, { 0, 0.02 }, { 0, 0.03 } };
    const auto blue = RQColor::tavoAccentBlue100();
    const auto clearWhite = platform::Color::white().withAlpha(0);
    using platform::map::LineStyle;
    using platform::map::StyleSpan;

    controller->displayRouteLine(line, RQRoutePathStyle::Solid);
    ASSERT_EQ(controller->routePolylines().size(), 1U);
    auto solid = controller->routePolylines()[0];
    EXPECT_EQ(solid->strokeColor(), blue.withAlpha(0.8));
    EXPECT_EQ(solid->width(), 5);
    EXPECT_TRUE(solid->isGeodesic());
    // A solid line is drawn by its stroke colour alone. The other styles are told apart by their
    // spans, whose lengths count segments of the line and may be fractions.
    EXPECT_TRUE(solid->spans().empty());

    // A degree of longitude at the equator is about 111 km: 300 m covers 0.27 of the first segment
    // of 1.1 km, 600 m 0.54 of it.
    const double segmentMetres = RQDistanceBetweenCoordinates(line[0], line[1]);
    controller->displayRouteLine(line, RQRoutePathStyle::FadeIn);
    auto fadeIn = controller->routePolylines().at(0);
    ASSERT_EQ(fadeIn->spans().size(), 2U);
    EXPECT_EQ(fadeIn->spans()[0].style, LineStyle::gradient(blue.withAlpha(0), blue.withAlpha(0.8)));
    EXPECT_NEAR(fadeIn->spans()[0].segments, 300 / segmentMetres, 2e-3);
    EXPECT_EQ(fadeIn->spans()[1].style, LineStyle::solid(blue));
    EXPECT_FALSE(solid->map());

    // Displaying a line replaces the one before, which is why the solid polyline has just left the
    // map. Appending keeps the lines already there and puts the new one after them.
    controller->appendRouteLine(line, RQRoutePathStyle::FadeOut);
    ASSERT_EQ(controller->routePolylines().size(), 2U);
    auto fadeOut = controller->routePolylines()[1];
    EXPECT_EQ(fadeOut->spans()[0].style, LineStyle::gradient(blue.withAlpha(0.8), blue.withAlpha(0)));
    EXPECT_NEAR(fadeOut->spans()[0].segments, 600 / segmentMetres, 4e-3);
    EXPECT_EQ(fadeOut->spans()[1].style, LineStyle::solid(blue.withAlpha(0)));

    // Dashes of 800 / z metres at zoom 14: alternating blue and clear white.
    controller->displayRouteLine(line, RQRoutePathStyle::Dashed);
    auto dashed = controller->routePolylines().at(0);
    ASSERT_GE(dashed->spans().size(), 4U);
    EXPECT_EQ(dashed->spans()[0].style, LineStyle::solid(blue.withAlpha(0.8)));
    EXPECT_EQ(dashed->spans()[1].style, LineStyle::solid(clearWhite));
    // At zoom 14 a dash is 800 / 14, about 57 m, or roughly 0.05 of the first segment. Multiplying
    // by the segment's length turns the span back into metres.
    EXPECT_NEAR(dashed->spans()[0].segments * segmentMetres, 800 / controller->zoomLevel(), 2);

    controller->clearRouteLine();
    // Both lists must be empty: the controller's own record and what the engine still draws.
    EXPECT_TRUE(controller->routePolylines().empty());
    EXPECT_TRUE(map().polylines().empty());
}

TEST_F(RQGoogleMapControllerTest, AGrowingLineRunsItsHeadPastTheEndThenStaysSolid)
{
    const std::vector<Coordinate2D> line { { 0, 0 }, { 0, 0.01 }, { 0, 0.02 }, { 0, 0.03 } };
    const auto blue = RQColor::tavoAccentBlue100();
    using platform::map::LineStyle;
    controller->displayRouteLine(line, RQRoutePathStyle::Growing);
    auto growing = controller->routePolylines().at(0);
    // At once: nothing solid, nothing bright yet, all clear.
    ASSERT_EQ(growing->spans().size(), 1U);
    EXPECT_EQ(growing->spans()[0].style, LineStyle::solid(platform::Color::white().withAlpha(0)));

    // Half way in time the head is at b = 1.5 sin(pi / 4) of the line: the solid tail is a
    // segment count of 3 (b - 0.5), the bright head reaches the end. (The last refresh may lie
    // one frame before.)
    clock().advance(625ms);
    // The solid tail ends half a line behind the head. At 0.625 s the head is at 1.5 × 0.707 =
    // 1.06, so the tail covers 3 × 0.56 = 1.68 segments. At time 0 the result is negative, which
    // means nothing solid yet; at 1.25 s it is exactly 3, the whole line.
    const auto tail = [](double t) { return 3 * (1.5 * std::sin(t / 1.25 * M_PI / 2) - 0.5); };
    ASSERT_GE(growing->spans().size(), 2U);
    EXPECT_EQ(growing->spans()[0].style, LineStyle::solid(blue.withAlpha(0.8)));
    // The tail only grows over this time, so its value one refresh interval earlier is the lower
    // bound and its value now the upper one.
    EXPECT_GE(growing->spans()[0].segments, tail(0.625 - platform::toSeconds(platform::DisplayLink::refreshInterval())) - 1e-4);
    EXPECT_LE(growing->spans()[0].segments, tail(0.625) + 1e-4);
    EXPECT_EQ(growing->spans()[1].style, LineStyle::gradient(blue.withAlpha(0.8), blue));

    // The total is now 1325 ms, past the 1.25 s the growth takes. One solid span over all three
    // segments must remain, with no bright head.
    clock().advance(700ms);
    ASSERT_EQ(growing->spans().size(), 1U);
    EXPECT_EQ(growing->spans()[0], (platform::map::StyleSpan { LineStyle::solid(blue.withAlpha(0.8)), 3 }));

    // Cleared early, a growing line stops at once.
    controller->displayRouteLine(line, RQRoutePathStyle::Growing);
    auto second = controller->routePolylines().at(0);
    // A copy of the spans at the moment of display. The test keeps the polyline itself alive too,
    // so any refresh after clearing would show as a difference.
    const auto before = second->spans();
    controller->clearRouteLine();
    clock().advance(1s);
    EXPECT_EQ(second->spans(), before);
}

TEST_F(RQGoogleMapControllerTest, InChinaTheControllerDrawsItsOwnLocationDot)
{
    const Coordinate2D beijing { 39.9042, 116.4074 };
    // Sets a place outside China before the dot is turned on, so the engine's own dot is the
    // expected starting point.
    RQUserLocation::sharedInstance()->setFakeLocation(platform::Location(start));
    EXPECT_FALSE(controller->showsUserLocation());
    controller->setShowsUserLocation(true);
    EXPECT_TRUE(map().showsUserLocation());
    EXPECT_FALSE(controller->ownLocationDot());
    EXPECT_TRUE(controller->showsUserLocation());

    // Moving into China swaps the engine's dot for the controller's own at the shifted point.
    RQUserLocation::sharedInstance()->setFakeLocation(platform::Location(beijing));
    ASSERT_TRUE(controller->ownLocationDot());
    EXPECT_FALSE(map().showsUserLocation());
    // The engine's flag is off here, yet the controller still answers true: it reports what was
    // asked for, whichever dot is drawn.
    EXPECT_TRUE(controller->showsUserLocation());
    EXPECT_EQ(controller->ownLocationDot()->groundAnchor(), (platform::Point { 0.5, 0.5 }));
    // The dot is expected at the converted coordinate, not at the raw one that was set.
    EXPECT_EQ(controller->ownLocationDot()->position(), RQShiftCoordinateIfNeeded(beijing));

    // Turning the location off and on while in China must remove and restore the controller's own
    // dot without another change of location.
    controller->setShowsUserLocation(false);
    EXPECT_FALSE(controller->ownLocationDot());
    EXPECT_FALSE(controller->showsUserLocation());
    controller->setShowsUserLocation(true);
    EXPECT_TRUE(controller->ownLocationDot());

    // Leaving China gives the engine's dot back.
    RQUserLocation::sharedInstance()->setFakeLocation(platform::Location(start));
    EXPECT_FALSE(controller->ownLocationDot());
    EXPECT_TRUE(map().showsUserLocation());
}

} // namespace
