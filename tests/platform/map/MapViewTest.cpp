/*
 * Drives a 320 x 480 map on a manual clock and checks what it shows, reports and redraws. One
 * fixture calls the map's gesture methods directly; a second puts the map in a window and sends
 * touches, so recognition and the screen's renderer take part too. Tests usually place things by
 * view point, turn that into a coordinate through the projection, advance the clock and compare
 * presentation values, delegate events or pixels. Animations, idle reports and long presses move
 * on with that clock, so the order of changes, clock steps and frames is part of each test. Tile
 * sources written here stand in for a server.
 */
#include "platform/map/MapView.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Transaction.h"
#include "platform/ui/Window.h"
#include "support/PlatformTest.h"
#include "support/Snapshots.h"
#include "support/SourceDir.h"

#include <array>
#include <cmath>

namespace {

using platform::Color;
using platform::Coordinate2D;
using platform::Point;
using platform::Rect;
using namespace platform::map;
using namespace std::chrono_literals;

// Keeps what the map reports as plain strings in the order received. Pan, pinch and two-finger tap
// reports go to a list of their own, so tests of camera events need not spell them out.
struct RecordingDelegate : MapViewDelegate {
    std::vector<std::string> events;
    bool handleMarkerTaps { true };
    void mapViewWillMove(MapView&, bool gesture) override { events.push_back(gesture ? "will-move gesture" : "will-move"); }
    void mapViewIdle(MapView&) override { events.push_back("idle"); }
    bool mapViewDidTapMarker(MapView&, Marker& marker) override
    {
        // The cast throws unless the user data holds a std::string, so a marker that gets tapped
        // in these tests must come from addMarker, which stores its name that way.
        events.push_back("marker " + std::any_cast<std::string>(marker.userData()));
        // True keeps the tap with the marker; false passes it on to the map, which then reports a
        // tap of its own.
        return handleMarkerTaps;
    }
    void mapViewDidTapAt(MapView&, Coordinate2D) override { events.push_back("tap"); }
    void mapViewDidLongPressAt(MapView&, Coordinate2D) override { events.push_back("long press"); }
    std::vector<std::string> gestures;
    void mapViewDidPan(MapView&, GesturePhase phase) override { gestures.push_back("pan " + name(phase)); }
    void mapViewDidPinch(MapView&, GesturePhase phase) override { gestures.push_back("pinch " + name(phase)); }
    void mapViewDidTwoFingerTap(MapView&) override { gestures.push_back("two-finger tap"); }
    static std::string name(GesturePhase phase)
    {
        const char* names[] = { "began", "changed", "ended", "cancelled" };
        // The phase is used as an index, so the names must stay in the order of the enum's values.
        return names[static_cast<int>(phase)];
    }
};

std::shared_ptr<platform::Image> square(double side, Color color)
{
    return platform::Image::withColor(color, { side, side }, 2);
}

class MapViewTest : public tavo::test::PlatformTest {
protected:
    std::shared_ptr<MapView> map;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    const Coordinate2D centre { 52.52, 13.405 };

    void SetUp() override
    {
        // The base fixture is set up first, before the map is made. Advancing 100 ms lets the
        // reports of the first camera move arrive, and clearing them afterwards gives each test an
        // empty event list.
        PlatformTest::SetUp();
        map = MapView::create({ 0, 0, 320, 480 });
        map->camera().moveTo({ centre, 15 });
        map->setDelegate(delegate);
        clock().advance(100ms);
        delegate->events.clear();
    }
    // Adds a square icon of the given side in points. With the default anchor at the bottom
    // middle, a side of 20 at view point (100, 100) covers x 90..110 and y 80..100; the hit, frame
    // and damage figures below rest on this.
    std::shared_ptr<Marker> addMarker(Coordinate2D at, std::string name, double side = 20)
    {
        auto marker = Marker::create(at);
        marker->setIcon(square(side, Color::fromHex(0x333333)));
        marker->setUserData(std::move(name));
        map->addMarker(marker);
        return marker;
    }
    // Uses the camera as it is at the call, so a coordinate taken before a camera move belongs to
    // another view point afterwards.
    Coordinate2D at(Point p) const { return map->projection().coordinateForPoint(p); }
};

TEST_F(MapViewTest, MarkerPropertiesAnimateAndCompleteOnce)
{
    auto car = addMarker(at({ 100, 100 }), "car");
    std::vector<bool> completions;
    car->animatePosition(at({ 200, 100 }), 1s, platform::TimingFunction::linear(),
        [&](bool finished) { completions.push_back(finished); });
    car->animateRotation(350, 1s, platform::TimingFunction::linear());
    clock().advance(500ms);
    // Half of a linear second carries the car half of its 100 points, from x 100 to 150.
    EXPECT_NEAR(map->projection().pointForCoordinate(car->presentationPosition()).x, 150, 0.5);
    // From 0 to 350 the short way: -10 degrees.
    EXPECT_NEAR(car->presentationRotation(), -5, 1e-9);
    EXPECT_TRUE(completions.empty());
    // Now 1.1 s in, past the end of both animations.
    clock().advance(600ms);
    EXPECT_EQ(completions, std::vector<bool> { true });
    EXPECT_EQ(car->presentationPosition(), car->position());

    // A new change cuts a running one short.
    car->animateOpacity(0, 1s, platform::TimingFunction::linear(), [&](bool finished) { completions.push_back(finished); });
    clock().advance(250ms);
    // A quarter of the way from 1 to 0 leaves 0.75.
    EXPECT_NEAR(car->presentationOpacity(), 0.75, 1e-9);
    // Setting a value directly ends the running animation, and its completion is called with false
    // before the setter returns.
    car->setOpacity(1);
    EXPECT_EQ(completions, (std::vector<bool> { true, false }));
    // Runs past the moment the cut animation would have ended, to show that its completion is not
    // called a second time.
    clock().advance(2s);
    EXPECT_EQ(completions.size(), 2U);
}

TEST_F(MapViewTest, ATransactionMovesAMarkerAndTheCameraTogether)
{
    // Both coordinates are taken before the camera moves, as the projection gives other answers
    // once it does.
    const Coordinate2D start = at({ 100, 100 }), next = at({ 200, 100 });
    auto car = addMarker(start, "car");
    bool done = false;
    platform::Transaction::begin();
    platform::Transaction::setAnimationDuration(1s);
    platform::Transaction::setAnimationTimingFunction(platform::TimingFunction::linear());
    platform::Transaction::setCompletionBlock([&] { done = true; });
    // The plain setter animates because it runs inside the transaction; the camera call names no
    // duration and takes the transaction's second as well. The completion block waits for both.
    car->setPosition(next);
    map->camera().animateTarget(next);
    platform::Transaction::commit();

    clock().advance(500ms);
    // Half way for both.
    EXPECT_NEAR(car->presentationPosition().longitude, (start.longitude + next.longitude) / 2, 1e-9);
    EXPECT_NEAR(map->camera().presentationPosition().target.longitude, (centre.longitude + next.longitude) / 2, 1e-9);
    EXPECT_FALSE(done);
    clock().advance(600ms);
    EXPECT_TRUE(done);
    EXPECT_EQ(car->presentationPosition(), next);

    // Outside a transaction, or with its actions off, a change shows at once.
    car->setPosition(centre);
    EXPECT_EQ(car->presentationPosition(), centre);
    // Disabling actions makes the setter act at once even though a transaction is open.
    platform::Transaction::begin();
    platform::Transaction::setDisableActions(true);
    car->setRotation(90);
    platform::Transaction::commit();
    EXPECT_EQ(car->presentationRotation(), 90);
}

TEST_F(MapViewTest, PlacedViewsFollowTheCamera)
{
    auto pin = platform::View::create({ 0, 0, 20, 30 });
    const Coordinate2D spot = at({ 100, 100 });
    map->placeView(pin, spot, { 0, -15 });
    EXPECT_EQ(pin->superview(), map);
    // The offset is in points on the view, so the centre lies 15 above the spot: 100 - 15 = 85.
    EXPECT_EQ(pin->center(), (Point { 100, 85 }));
    // The view's middle is (160, 240). Aiming the camera at what shows at x 60 slides the content
    // 100 points to the right, so the pin goes from 100 through 150 to 200.
    map->camera().animateTarget(at({ 60, 240 }), 1s, platform::TimingFunction::linear());
    clock().advance(500ms);
    EXPECT_NEAR(pin->center().x, 150, 0.5);
    clock().advance(600ms);
    EXPECT_NEAR(pin->center().x, 200, 1e-6);
    // Removing a placed view also takes it out of the map's view tree.
    map->removePlacedView(*pin);
    EXPECT_FALSE(pin->superview());
}

TEST_F(MapViewTest, RegionsFitTheViewsShape)
{
    // 320 x 480: a square region fills the width and grows in height.
    const platform::CoordinateRegion square { { 0, 0 }, { 1, 1 } };
    const auto position = map->camera().positionForRegion(square);
    ASSERT_TRUE(position);
    // The world is 256 * 2^zoom points wide for 360 degrees. One degree across 320 points needs
    // 2^zoom = 320 / 256 * 360 = 450, a zoom of about 8.81.
    EXPECT_NEAR(position->zoom, std::log2(320.0 / 256 * 360), 1e-9);
    const auto fitted = map->camera().regionThatFits(square);
    ASSERT_TRUE(fitted);
    EXPECT_NEAR(fitted->span.longitudeDelta, 1, 1e-9);
    // The view is 480 / 320 = 1.5 times as tall as wide, so at the equator the height shows 1.5
    // degrees. The tolerance is looser than for longitude because Mercator stretches latitude
    // slightly.
    EXPECT_NEAR(fitted->span.latitudeDelta, 1.5, 1e-3);
    EXPECT_NEAR(fitted->center.latitude, 0, 1e-9);

    // A span of zero, a span that is not a number and a centre beyond the pole have no camera
    // position, and the answer is empty rather than a guess.
    for (const platform::CoordinateRegion& bad : { platform::CoordinateRegion { { 0, 0 }, { 0, 1 } },
             platform::CoordinateRegion { { 0, 0 }, { 1, NAN } }, platform::CoordinateRegion { { 91, 0 }, { 1, 1 } } })
        EXPECT_FALSE(map->camera().positionForRegion(bad));
}

TEST_F(MapViewTest, IconsAreRenderedFromViews)
{
    // At scale 2 the 30 x 12 badge is drawn as 60 x 24 pixels, so pixel (10, 10) is well inside
    // it, while the icon's size is still given in points.
    platform::Screen::main().setScale(2);
    auto badge = platform::View::create({ 0, 0, 30, 12 });
    badge->setBackgroundColor(Color::fromHex(0x00AA00));
    auto marker = addMarker(at({ 100, 100 }), "badge");
    marker->setIconFromView(*badge);
    EXPECT_EQ(marker->iconSize(), (platform::Size { 30, 12 }));
    EXPECT_EQ(marker->icon()->pixelColor(10, 10), Color::fromHex(0x00AA00));
    // Bottom middle at (100, 100): x starts at 100 - 15 = 85 and y at 100 - 12 = 88.
    EXPECT_EQ(map->frameOfMarker(*marker), (Rect { 85, 88, 30, 12 }));
}

TEST_F(MapViewTest, AnimationsOffTheMapEndAtOnceSoNothingWaitsForThem)
{
    auto car = addMarker(at({ 100, 100 }), "car");
    std::vector<bool> completions;
    car->animatePosition(centre, 1s, platform::TimingFunction::linear(), [&](bool f) { completions.push_back(f); });
    clock().advance(100ms);
    // Taking the marker off the map ends its animation unfinished, and the marker then shows the
    // value it was heading for.
    car->removeFromMap();
    EXPECT_EQ(completions, std::vector<bool> { false });
    EXPECT_EQ(car->presentationPosition(), centre);

    bool transactionDone = false;
    platform::Transaction::begin();
    platform::Transaction::setCompletionBlock([&] { transactionDone = true; });
    // The car is no longer on a map, so this animation cannot run. It must still report false and
    // let the transaction complete, or code waiting on either would wait for good.
    car->animateOpacity(0, 1s, platform::TimingFunction::linear(), [&](bool f) { completions.push_back(f); });
    platform::Transaction::commit();
    clock().advance(10ms);
    EXPECT_EQ(completions, (std::vector<bool> { false, false }));
    EXPECT_TRUE(transactionDone);
}

TEST_F(MapViewTest, HitTestingFindsTheFrontMostIconUnderTheTouch)
{
    // With sides of 40, back covers x 80..120 and front x 90..130, both at y 60..100. So x 100
    // lies in both icons and x 85 in back alone.
    auto back = addMarker(at({ 100, 100 }), "back", 40);
    auto front = addMarker(at({ 110, 100 }), "front", 40);
    auto behind = addMarker(at({ 200, 200 }), "behind", 40);
    behind->setZIndex(-1);
    addMarker(at({ 200, 200 }), "over", 40);
    struct Case {
        Point point;
        const char* expected;
    } cases[] = {
        { { 100, 95 }, "front" }, // both icons; the later one draws on top
        { { 85, 95 }, "back" },
        { { 100, 101 }, nullptr }, // below the ground anchor (bottom middle)
        { { 200, 190 }, "over" }, // z-index -1 stays behind
        { { 300, 400 }, nullptr },
    };
    for (const auto& c : cases) {
        auto hit = map->markerAt(c.point);
        if (!c.expected)
            EXPECT_FALSE(hit) << c.point.x;
        else
            EXPECT_EQ(hit ? std::any_cast<std::string>(hit->userData()) : "", c.expected) << c.point.x;
    }
    // Below back's z-index, front loses the shared point although it was added later.
    front->setZIndex(-2);
    EXPECT_EQ(map->markerAt({ 100, 95 }), back);
    // A fully transparent marker is passed over, so the touch reaches front behind it.
    back->setOpacity(0);
    EXPECT_EQ(map->markerAt({ 100, 95 }), front);
}

TEST_F(MapViewTest, TapsGoToTheMarkerFirstUnlessItLeavesThemToTheMap)
{
    addMarker(at({ 100, 100 }), "car");
    // The car's icon covers y 80..100, so y 90 hits it, while (250, 250) is bare map.
    map->tap({ 100, 90 });
    map->tap({ 250, 250 });
    // From here the delegate declines marker taps, and one tap gives two events: the marker first,
    // then the map.
    delegate->handleMarkerTaps = false;
    map->tap({ 100, 90 });
    map->longPress({ 10, 10 });
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "marker car", "tap", "marker car", "tap", "long press" }));
}

TEST_F(MapViewTest, PanKeepsTheCoordinateUnderTheFinger)
{
    const Coordinate2D grabbed = at({ 100, 100 });
    map->pan(GesturePhase::Began, { 0, 0 });
    EXPECT_TRUE(map->gesturesInProgress());
    map->pan(GesturePhase::Changed, { 30, -40 });
    const Point now = map->projection().pointForCoordinate(grabbed);
    // The grabbed place moves with the finger: 100 + 30 across and 100 - 40 down.
    EXPECT_NEAR(now.x, 130, 1e-6);
    EXPECT_NEAR(now.y, 60, 1e-6);
    clock().advance(100ms);
    // The finger is still down, so 100 ms without movement brings no idle report; that comes after
    // the pan ends.
    EXPECT_EQ(delegate->events, std::vector<std::string> { "will-move gesture" });
    map->pan(GesturePhase::Ended, { 30, -40 });
    EXPECT_FALSE(map->gesturesInProgress());
    clock().advance(100ms);
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "will-move gesture", "idle" }));
    // A stray end after the pan is over is not reported.
    map->pan(GesturePhase::Ended, { 0, 0 });
    // Three phases from the one pan: the second end found no pan in progress and left no entry.
    EXPECT_EQ(delegate->gestures, (std::vector<std::string> { "pan began", "pan changed", "pan ended" }));
}

TEST_F(MapViewTest, ZoomGesturesKeepTheFocalCoordinateInPlace)
{
    const Point focal { 80, 300 };
    const Coordinate2D under = at(focal);
    // The steps run in order and each starts from the zoom the one before it left, so rows cannot
    // be moved or dropped alone.
    struct Step {
        const char* name;
        std::function<void()> gesture;
        double zoom;
    } steps[] = {
        { "pinch out", [&] { map->pinch(GesturePhase::Began, 1, focal), map->pinch(GesturePhase::Changed, 4, focal); }, 17 },
        { "pinch in", [&] { map->pinch(GesturePhase::Changed, 0.5, focal), map->pinch(GesturePhase::Ended, 0.5, focal); }, 14 },
        { "wheel", [&] { map->wheel(2, focal); }, 15 },
        { "double tap", [&] { map->doubleTap(focal), clock().advance(1s); }, 16 },
        { "two-finger tap", [&] { map->twoFingerTap(focal), clock().advance(1s); }, 15 },
    };
    for (const auto& step : steps) {
        step.gesture();
        EXPECT_NEAR(map->camera().presentationPosition().zoom, step.zoom, 1e-9) << step.name;
        // The coordinate first found under the focal point must still be there after each step, so
        // drift across the five gestures would add up and show.
        const Point p = map->projection().pointForCoordinate(under);
        EXPECT_NEAR(p.x, focal.x, 1e-6) << step.name;
        EXPECT_NEAR(p.y, focal.y, 1e-6) << step.name;
    }
    EXPECT_EQ(delegate->gestures,
        (std::vector<std::string> { "pinch began", "pinch changed", "pinch changed", "pinch ended", "two-finger tap" }));
    // The program zooms itself in view mode.
    map->setMode(MapMode::View);
    map->wheel(2, focal);
    map->doubleTap(focal);
    EXPECT_EQ(map->camera().position().zoom, 15);
}

// Puts the map in a visible window, so touches go through the window and its gesture recognition
// instead of straight to the map's gesture methods. Renderer tests use it too, as the screen's
// renderer draws what is in the window.
class MapTouchTest : public MapViewTest {
protected:
    std::shared_ptr<platform::Window> window;
    void SetUp() override
    {
        // The map must exist before it can be added to the window.
        MapViewTest::SetUp();
        window = platform::Window::create();
        window->makeKeyAndVisible();
        window->addSubview(map);
    }
    void TearDown() override
    {
        // The window is let go before the base fixture is torn down, the reverse of the order in
        // SetUp.
        window.reset();
        MapViewTest::TearDown();
    }
    void touch(platform::TouchPhase phase, Point p, int id = 0) { window->sendTouch(id, phase, p); }
    // Draws the screen, then again once what was just added has shown: the next frame draws only
    // what changes from here.
    void settle(platform::Renderer& renderer)
    {
        renderer.renderFrame();
        clock().advance(100ms);
        renderer.renderFrame();
    }
    // The pixels (every other one across and down) where the renderer's kept frame differs from a
    // fresh drawing of the screen.
    int pixelsDifferingFromTheScreen(const platform::Renderer& renderer)
    {
        auto kept = renderer.snapshot();
        // Drawn from nothing, so it serves as the truth: a place the renderer failed to repaint
        // shows up as a difference from it.
        auto fresh = platform::Renderer::renderScreen();
        int differing = 0;
        for (int y = 0; y < fresh->pixelHeight(); y += 2)
            for (int x = 0; x < fresh->pixelWidth(); x += 2)
                differing += kept->pixelColor(x, y) != fresh->pixelColor(x, y);
        return differing;
    }
    void tapAt(Point p)
    {
        touch(platform::TouchPhase::Began, p);
        // 50 ms is well short of a long press, which comes after between 250 and 310 ms.
        clock().advance(50ms);
        touch(platform::TouchPhase::Ended, p);
    }
};

TEST_F(MapTouchTest, DraggingPansTheMapUnderTheFinger)
{
    const Coordinate2D grabbed = at({ 100, 100 });
    touch(platform::TouchPhase::Began, { 100, 100 });
    for (int i = 1; i <= 5; ++i) {
        clock().advance(10ms);
        // Five moves of 8 across and 4 down end at (140, 120). The place first touched must be
        // there exactly, so no distance may be lost while the drag is being recognised.
        touch(platform::TouchPhase::Moved, { 100.0 + 8 * i, 100.0 + 4 * i });
    }
    const Point now = map->projection().pointForCoordinate(grabbed);
    EXPECT_NEAR(now.x, 140, 1e-6);
    EXPECT_NEAR(now.y, 120, 1e-6);
    touch(platform::TouchPhase::Ended, { 140, 120 });
    clock().advance(100ms);
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "will-move gesture", "idle" }));

    // With scrolling off the same kind of drag must leave the camera exactly as it was.
    map->setScrollGesturesEnabled(false);
    const auto before = map->camera().position();
    touch(platform::TouchPhase::Began, { 100, 100 });
    for (int i = 1; i <= 5; ++i) {
        clock().advance(10ms);
        touch(platform::TouchPhase::Moved, { 100.0 + 8 * i, 100.0 });
    }
    touch(platform::TouchPhase::Ended, { 140, 100 });
    EXPECT_EQ(map->camera().position(), before);
}

// A vehicle standing still is told its place, heading and opacity again at every step of its
// animation: a marker already resting there neither moves nor redraws, so an idle map draws no
// frame; a new place still glides there.
TEST_F(MapTouchTest, AMarkerToldWhereItRestsDrawsNoFrame)
{
    auto car = addMarker(at({ 100, 100 }), "car");
    car->setRotation(90);
    platform::Renderer renderer;
    renderer.renderFrame();
    clock().advance(100ms);
    renderer.renderFrame();
    // The starting point for the rest: with nothing moving the renderer draws no frame, so a frame
    // drawn later comes from the car.
    ASSERT_FALSE(renderer.renderFrame().drawn);

    // Sets place, heading and opacity in one transaction of a second, whether or not they differ
    // from what the car already has.
    auto tellInOneSecond = [&](Coordinate2D place, double degrees) {
        platform::Transaction::begin();
        platform::Transaction::setAnimationDuration(1s);
        car->setPosition(place);
        car->setRotation(degrees);
        car->setOpacity(1);
        platform::Transaction::commit();
    };
    for (int step = 0; step < 3; ++step) {
        // Told again every 500 ms while the transaction lasts a second, so each round starts
        // before the last one's time is up.
        tellInOneSecond(car->position(), 90);
        clock().advance(500ms);
        EXPECT_FALSE(renderer.renderFrame().drawn) << "step " << step;
    }

    const Coordinate2D next = at({ 140, 100 });
    tellInOneSecond(next, 90);
    clock().advance(500ms);
    EXPECT_TRUE(renderer.renderFrame().drawn);
    // Half way through its second the car has moved but not arrived, so the animation still works
    // for a place that is new.
    EXPECT_NE(car->presentationPosition(), next);
    clock().advance(600ms);
    EXPECT_EQ(car->presentationPosition(), next);
}

// Vehicles are told their next place every half second, each glide starting from where they show:
// the map draws nothing at the moment it is told, and then steps at the pace the motion needs.
TEST_F(MapTouchTest, AGlideRetoldEveryHalfSecondDrawsAtItsOwnPace)
{
    // The icon starts at rest and is settled first, so the frames counted below come from the
    // glides.
    auto car = addMarker(at({ 100, 100 }), "car");
    platform::Renderer renderer;
    settle(renderer);
    ASSERT_FALSE(renderer.renderFrame().drawn);

    int frames = 0;
    for (int step = 1; step <= 4; ++step) {
        // 6 points a second: 16 refreshes apart, each frame moves it less than 2 points.
        platform::Transaction::begin();
        platform::Transaction::setAnimationDuration(500ms);
        platform::Transaction::setAnimationTimingFunction(platform::TimingFunction::linear());
        // Each new place is 3 points further on, to be reached in 500 ms, so the speed stays the
        // same across the four glides.
        car->setPosition(at({ 100.0 + 3 * step, 100 }));
        platform::Transaction::commit();
        // The clock has not moved since the car was told, so it still shows where it was and there
        // is nothing to draw.
        EXPECT_FALSE(renderer.renderFrame().drawn) << "told at step " << step;
        const auto told = clock().now();
        while (clock().now() - told < 500ms) {
            clock().advance(platform::DisplayLink::refreshInterval());
            // Adds one for each refresh at which the renderer had something to draw, and nothing
            // for the others.
            frames += renderer.renderFrame().drawn;
        }
    }
    // Two seconds at one frame every 16 refreshes (about 267 ms), not one at every change.
    EXPECT_GE(frames, 6);
    // 2 s / 267 ms is about 7.5 frames; the bounds leave room for how the steps fall against the
    // four changes.
    EXPECT_LE(frames, 9);
    // Lets the last glide end and draws it, then compares with a fresh drawing: pacing may skip
    // frames but must not leave old pixels behind.
    clock().advance(1s);
    renderer.renderFrame();
    EXPECT_EQ(pixelsDifferingFromTheScreen(renderer), 0);
}

// A completion is called when it is due, on a timer of its own: the steps of a slow glide stay far
// apart instead of closing in on the moment it ends.
TEST_F(MapTouchTest, ACompletionIsCalledWhenDueBetweenPacedFrames)
{
    auto car = addMarker(at({ 100, 100 }), "car");
    platform::Renderer renderer;
    settle(renderer);

    const auto start = clock().now();
    std::vector<platform::TimePoint> completed;
    // 3 points in half a second is the slow pace of 6 points a second, where steps are many
    // refreshes apart.
    car->animatePosition(at({ 103, 100 }), 500ms, platform::TimingFunction::linear(),
        [&](bool finished) {
            EXPECT_TRUE(finished);
            // The time is noted inside the completion, so it is the moment of the call and not
            // that of the loop's next turn.
            completed.push_back(clock().now());
        });
    int frames = 0;
    while (clock().now() - start < 1s) {
        clock().advance(platform::DisplayLink::refreshInterval());
        frames += renderer.renderFrame().drawn;
    }
    // Comparing the whole list checks two things at once: the call came exactly on time, and it
    // came once.
    EXPECT_EQ(completed, std::vector { start + 500ms });
    // The glide's start, a step on its way and its end: at most one frame a step.
    EXPECT_LE(frames, 3);
    EXPECT_EQ(car->presentationPosition(), at({ 103, 100 }));
}

// A drawing for a given moment shows the map's markers where they were then, as it shows layers at
// their presentation values for it: everything in one frame shows one moment.
TEST_F(MapTouchTest, TheMapDrawsTheMomentTheFrameShows)
{
    auto car = addMarker(at({ 100, 100 }), "car");
    // Centred on its place, the icon covers 10 points either side, which makes the pixels tested
    // below easy to work out.
    car->setGroundAnchor({ 0.5, 0.5 });
    const auto start = clock().now();
    car->animatePosition(at({ 200, 100 }), 1s, platform::TimingFunction::linear());
    clock().advance(500ms);
    const auto drawn = platform::Image::draw(map->bounds().size, 1, [&](platform::Context& context) {
        // The clock stands at 500 ms but the drawing is asked for 250 ms. The car then belongs at
        // x 125, covering 115..135; drawn by the clock it would cover 140..160. Pixels 125 and 150
        // each lie in one of the two ranges and not in the other.
        platform::Renderer::drawLayer(context, *map->layer(), start + 250ms);
    });
    // The map's frame holds 16 bits a pixel: the marker's ink comes back as near as 5 and 6 bits
    // of a channel hold it.
    const Color ink = Color::fromHex(0x333333);
    auto isInk = [&](const Color& c) {
        return std::abs(c.r - ink.r) < 1.0 / 32 && std::abs(c.g - ink.g) < 1.0 / 32 && std::abs(c.b - ink.b) < 1.0 / 32;
    };
    EXPECT_TRUE(isInk(drawn->pixelColor(125, 100))) << drawn->pixelColor(125, 100) << ": a quarter of the way";
    EXPECT_FALSE(isInk(drawn->pixelColor(150, 100))) << "not half way, where the clock has it";
}

// The screen's renderer redraws what the map redrew, not the whole map, and its kept frame shows
// the same as a fresh drawing of the screen.
TEST_F(MapTouchTest, TheScreensFrameRedrawsOnlyWhatMovedOnTheMap)
{
    // One marker will move and the other stays put, so damage that reached the parked one would
    // show in the rectangle below.
    auto car = addMarker(at({ 100, 100 }), "car");
    addMarker(at({ 250, 400 }), "parked");
    platform::Renderer renderer;
    renderer.renderFrame();
    clock().advance(100ms);
    renderer.renderFrame();
    EXPECT_FALSE(renderer.renderFrame().drawn) << "nothing moves";

    auto damaged = [](const platform::Renderer::Frame& frame) {
        // Starts from an empty rectangle, which adds nothing to the union, and grows to cover the
        // frame's damage.
        Rect all;
        for (const Rect& r : frame.damage)
            all = all.unionWith(r);
        return all;
    };
    auto expectFrameMatchesScreen = [&] { EXPECT_EQ(pixelsDifferingFromTheScreen(renderer), 0); };

    car->animatePosition(at({ 140, 100 }), 1s, platform::TimingFunction::linear());
    // A quarter of 40 points puts the car 10 further on, at x 110.
    clock().advance(250ms);
    auto frame = renderer.renderFrame();
    ASSERT_TRUE(frame.drawn);
    EXPECT_FALSE(frame.full);
    // In pixels: the car's old icon at x 90..110 and its new one at 100..120, a point to spare.
    EXPECT_EQ(damaged(frame), (Rect { 178, 158, 64, 44 }));
    expectFrameMatchesScreen();

    // Its last step, then nothing.
    clock().advance(1s);
    // The car's arrival is one more partial frame, after which nothing is left to draw.
    EXPECT_FALSE(renderer.renderFrame().full);
    EXPECT_FALSE(renderer.renderFrame().drawn);
    expectFrameMatchesScreen();

    // A camera move redraws the whole map.
    map->camera().moveTo({ centre, 15.5 });
    frame = renderer.renderFrame();
    // 320 x 480 points at scale 2 are 640 x 960 pixels.
    EXPECT_TRUE(damaged(frame).contains(Rect { 0, 0, 640, 960 }));
    expectFrameMatchesScreen();
}

TEST_F(MapTouchTest, TapsDoubleTapsAndLongPressesReachTheMap)
{
    tapAt({ 200, 200 });
    EXPECT_TRUE(delegate->events.empty()); // it might yet be a double tap
    clock().advance(400ms);
    EXPECT_EQ(delegate->events, std::vector<std::string> { "tap" });

    tapAt({ 200, 200 });
    // 100 ms between the taps is short enough to make them a double tap; the single tap above was
    // reported after 400 ms alone.
    clock().advance(100ms);
    tapAt({ 200, 200 });
    clock().advance(1s);
    EXPECT_EQ(map->camera().position().zoom, 16);
    // Neither half of the double tap is reported as a tap. What follows the first test's tap is
    // the zoom's own move and idle.
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "tap", "will-move gesture", "idle" }));

    delegate->events.clear();
    touch(platform::TouchPhase::Began, { 50, 50 });
    clock().advance(250ms);
    EXPECT_TRUE(delegate->events.empty());
    // 310 ms after the touch began. The long press is reported while the finger is still down, not
    // when it lifts.
    clock().advance(60ms);
    EXPECT_EQ(delegate->events, std::vector<std::string> { "long press" });
    touch(platform::TouchPhase::Ended, { 50, 50 });
}

TEST_F(MapViewTest, WillMoveThenIdleOnceForProgrammaticMoves)
{
    // Two camera animations of different lengths: each start is reported, but idle waits for the
    // longer one. At 600 ms the target has arrived and the zoom has not; at 900 ms both have.
    map->camera().animateTarget(at({ 200, 200 }), 500ms);
    map->camera().animateZoom(16, 800ms);
    clock().advance(600ms);
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "will-move", "will-move" }));
    clock().advance(300ms);
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "will-move", "will-move", "idle" }));
    map->camera().moveTo({ centre, 12 });
    clock().advance(100ms);
    EXPECT_EQ(delegate->events.back(), "idle");
    // Three events from the animations and two from the jump, which also reports a move and then
    // idle.
    EXPECT_EQ(delegate->events.size(), 5U);
}

TEST_F(MapViewTest, APinchHeldStillStaysOutOfIdle)
{
    // The fingers are down and the scale stays at 1, so nothing moves; the open gesture alone must
    // hold back idle for the two seconds.
    map->pinch(GesturePhase::Began, 1, { 10, 10 });
    clock().advance(2s);
    EXPECT_EQ(delegate->events, std::vector<std::string> { "will-move gesture" });
    // A cancelled pinch has to release the map just as an ended one does, or idle would not come.
    map->pinch(GesturePhase::Cancelled, 1, { 10, 10 });
    clock().advance(100ms);
    EXPECT_EQ(delegate->events.back(), "idle");
}

TEST_F(MapViewTest, AFrameRedrawsOnlyWhatMoved)
{
    auto car = addMarker(at({ 100, 100 }), "car");
    auto parked = addMarker(at({ 250, 400 }), "parked");
    auto route = PolylineOverlay::create(platform::Polyline({ at({ 20, 300 }), at({ 150, 320 }), at({ 300, 460 }) }));
    map->addPolyline(route);
    // The first drawing has no earlier frame to build on and is full. Later damage is measured
    // from the frame before, so the order of the renderFrame calls below matters.
    EXPECT_TRUE(map->renderFrame().full);

    car->animatePosition(at({ 140, 100 }), 1s, platform::TimingFunction::linear());
    // A quarter of the 40 points, so the icon has moved 10 to the right.
    clock().advance(250ms);
    auto frame = map->renderFrame();
    EXPECT_FALSE(frame.full);
    // The old icon at x 90..110 and the new at 100..120, as one rectangle with a point to spare.
    ASSERT_EQ(frame.damage.size(), 1U);
    EXPECT_EQ(frame.damage[0], (Rect { 89, 79, 32, 22 }));

    // New spans redraw the line's rectangle only.
    route->setSpans({ { LineStyle::solid(Color::fromHex(0xFF0000)), 1.5 } });
    // The clock has not moved since the last frame, so the car adds no damage and the line's
    // rectangle stands alone. Its corners run from (20, 300) to (300, 460).
    frame = map->renderFrame();
    ASSERT_FALSE(frame.full);
    ASSERT_EQ(frame.damage.size(), 1U);
    EXPECT_TRUE(frame.damage[0].contains(Rect { 20, 300, 280, 160 }));

    clock().advance(100ms);
    EXPECT_EQ(map->renderFrame().damage.size(), 1U); // the car alone
    clock().advance(1s);
    // Draws the car's last step, so that the next frame can show that no damage is left over.
    map->renderFrame();
    EXPECT_TRUE(map->renderFrame().damage.empty());

    // A marker that is gone must still have its old place repainted: 20 points wide and standing
    // on (250, 400), it covered x 240..260 and y 380..400.
    parked->removeFromMap();
    frame = map->renderFrame();
    ASSERT_EQ(frame.damage.size(), 1U);
    EXPECT_TRUE(frame.damage[0].contains(Rect { 240, 380, 20, 20 }));

    map->camera().moveTo({ centre, 15.5 });
    // Moving the camera shifts the whole picture, so partial damage is of no use.
    EXPECT_TRUE(map->renderFrame().full);
}

TEST_F(MapViewTest, LineSpansCoverSegmentsInOrder)
{
    const Color red = Color::fromHex(0xFF0000), blue = Color::fromHex(0x0000FF), grey = Color::fromHex(0x808080);
    // Four points make three segments. Spans and pieces are measured in segments, so positions on
    // this line run from 0 to 3 and may fall inside a segment.
    auto line = PolylineOverlay::create(platform::Polyline({ { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 3 } }));
    // The stroke colour fills whatever length the spans leave uncovered, which is why grey closes
    // several of the cases.
    line->setStrokeColor(grey);
    using Piece = PolylineOverlay::Piece;
    // Spans are lengths laid end to end, while pieces are stretches with a start and an end. Red
    // 0.5 and red 1 join into 0..1.5, blue 1 follows to 2.5 and grey takes the rest. A gradient of
    // 2 starting at 2 would run to 4; cut at 3, it stops at the colour half way between its ends.
    struct Case {
        const char* name;
        std::vector<StyleSpan> spans;
        std::vector<Piece> pieces;
    } cases[] = {
        { "none", {}, { { 0, 3, grey, grey } } },
        { "solid runs merge", { { LineStyle::solid(red), 0.5 }, { LineStyle::solid(red), 1 }, { LineStyle::solid(blue), 1 } },
            { { 0, 1.5, red, red }, { 1.5, 2.5, blue, blue }, { 2.5, 3, grey, grey } } },
        { "gradient cut at the end", { { LineStyle::solid(red), 2 }, { LineStyle::gradient(red, blue), 2 } },
            { { 0, 2, red, red }, { 2, 3, red, platform::interpolate(red, blue, 0.5) } } },
        { "empty and bad counts skipped", { { LineStyle::solid(red), 0 }, { LineStyle::solid(blue), -1 }, { LineStyle::solid(blue), NAN }, { LineStyle::solid(red), 1 } },
            { { 0, 1, red, red }, { 1, 3, grey, grey } } },
    };
    for (const auto& c : cases) {
        // The same line is used for the whole table, so this also shows that new spans replace the
        // old ones.
        line->setSpans(c.spans);
        EXPECT_EQ(line->pieces(), c.pieces) << c.name;
    }
}

TEST_F(MapViewTest, PatternsAlternateByGroundLength)
{
    const Color a = Color::fromHex(0x111111), b = Color::fromHex(0xEEEEEE);
    // Two segments along the equator, each about 111 km long.
    const platform::Polyline path({ { 0, 0 }, { 0, 1 }, { 0, 2 } });
    const double segment = platform::greatCircleDistance({ 0, 0 }, { 0, 1 });
    // Pattern lengths are in metres and the spans come back in segments. The line is 2 segments
    // long: 0.75 of a, 0.5 of b, and the remaining 0.75 goes to a again.
    auto spans = PolylineOverlay::spansForPattern(path, { LineStyle::solid(a), LineStyle::solid(b), segment * 0.75, segment * 0.5 });
    ASSERT_EQ(spans.size(), 3U);
    EXPECT_EQ(spans[0].style.from, a);
    EXPECT_NEAR(spans[0].segments, 0.75, 1e-9);
    EXPECT_EQ(spans[1].style.from, b);
    EXPECT_NEAR(spans[1].segments, 0.5, 1e-9);
    EXPECT_NEAR(spans[2].segments, 0.75, 1e-9);

    // A stripe of zero length gives no pattern at all, even though the other length is usable.
    EXPECT_TRUE(PolylineOverlay::spansForPattern(path, { LineStyle::solid(a), LineStyle::solid(b), 0, 10 }).empty());
    // A pattern far finer than the line stops at the cap instead of running on.
    EXPECT_EQ(PolylineOverlay::spansForPattern(path, { LineStyle::solid(a), LineStyle::solid(b), 1e-3, 1e-3 }).size(),
        PolylineOverlay::kMaximumPatternSpans);
}

TEST_F(MapViewTest, GeodesicLinesFollowTheGreatCircle)
{
    // The ends lie on opposite meridians at 45 degrees north, so the shortest way between them
    // goes over the pole.
    auto line = PolylineOverlay::create(platform::Polyline({ { 45, -90 }, { 45, 90 } }));
    // Before the line is made geodesic it is drawn straight, and its two ends are enough.
    EXPECT_EQ(line->coordinatesBetween(0, 1).size(), 2U);
    line->setGeodesic(true);
    const auto points = line->coordinatesBetween(0, 1);
    // 90 degrees of arc over the pole, a point every degree.
    EXPECT_EQ(points.size(), 91U);
    EXPECT_NEAR(line->coordinateAt(0.5).latitude, 90, 1e-9);
    // A quarter of the 90 degree arc is 22.5 degrees, climbing from 45 to 67.5.
    EXPECT_NEAR(line->coordinateAt(0.25).latitude, 67.5, 1e-6);
    EXPECT_NEAR(points.front().longitude, -90, 1e-9);
    EXPECT_NEAR(points.back().longitude, 90, 1e-9);
    // A stretch starts and ends exactly at its positions.
    const auto part = line->coordinatesBetween(0.105, 0.2);
    EXPECT_NEAR(part.front().latitude, line->coordinateAt(0.105).latitude, 1e-12);
    // 0.105 * 90 = 9.45 and 0.2 * 90 = 18, so the whole degrees strictly between are 10 to 17,
    // eight of them, and the two ends make ten.
    EXPECT_EQ(part.size(), 2U + 8U); // the degrees from 10 to 17 inside it
}

// A tile source under the test's control. It notes each tile asked for as zoom, x and y, and hands
// out one green image once ready is set. It also keeps what the map tells it: the arrival handler,
// the number of tiles to reserve and the tiles on show.
struct RecordingTiles : TileSource {
    std::vector<std::array<int, 3>> asked;
    std::shared_ptr<const platform::Image> image = square(256, Color::fromHex(0x00FF00));
    bool ready { false };
    std::function<void()> arrived;
    std::shared_ptr<const platform::Image> tileImage(int z, int x, int y) override
    {
        asked.push_back({ z, x, y });
        // A null image means the tile has not come yet; the map goes on drawing without it.
        return ready ? image : nullptr;
    }
    void setTileArrivedHandler(std::function<void()> handler) override { arrived = std::move(handler); }
    std::size_t reserved { 0 };
    void reserveTiles(std::size_t count) override { reserved = count; }
    std::vector<std::array<int, 3>> shown;
    // Kept to compare with the map's address, not to be read through.
    const void* viewer { nullptr };
    void setShownTiles(const void* map, std::vector<TileKey> keys) override
    {
        viewer = map;
        // The list replaces the one before it, so an empty list means this map shows none of the
        // source's tiles.
        shown.clear();
        for (const auto& key : keys)
            shown.push_back({ key.z, key.x, key.y });
    }
};

TEST_F(MapViewTest, TheMapTellsItsSourceWhichTilesItShows)
{
    platform::Screen::main().setScale(1);
    auto tiles = std::make_shared<RecordingTiles>();
    map->setTileSource(tiles);
    for (double zoom : { 2.2, 3.49, 3.0 }) {
        SCOPED_TRACE(zoom);
        map->camera().moveTo({ { 0, 0 }, zoom });
        // Forgets earlier requests, so that the list holds those of this one frame.
        tiles->asked.clear();
        map->renderFrame();
        std::sort(tiles->asked.begin(), tiles->asked.end());
        // Sorted as a copy: the test compares which tiles are shown and asked for, not in what
        // order.
        auto shown = tiles->shown;
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, tiles->asked);
        EXPECT_EQ(tiles->viewer, map.get());
    }
    // A map that moves on to another source shows the first one nothing more.
    map->setTileSource(std::make_shared<RecordingTiles>());
    EXPECT_TRUE(tiles->shown.empty());
}

TEST_F(MapViewTest, TheMapReservesAsManyTilesAsOneFrameDraws)
{
    platform::Screen::main().setScale(1);
    // Zooms on both sides of a tile level, where tiles are drawn larger or smaller than their own
    // size and the number in view changes.
    for (double zoom : { 2.2, 2.5, 3.0, 3.49 }) {
        SCOPED_TRACE(zoom);
        map->camera().moveTo({ { 10, 20 }, zoom });
        // A new source for each zoom, so its requests and its reservation belong to this camera
        // alone.
        auto tiles = std::make_shared<RecordingTiles>();
        map->setTileSource(tiles);
        map->invalidate();
        map->renderFrame();
        std::sort(tiles->asked.begin(), tiles->asked.end());
        // Counts a tile asked for twice as one. Removing repeats this way works on a sorted list,
        // hence the sort before it.
        tiles->asked.erase(std::unique(tiles->asked.begin(), tiles->asked.end()), tiles->asked.end());
        EXPECT_EQ(tiles->reserved, tiles->asked.size());
    }
}

TEST_F(MapViewTest, TilesOfTheNearestLevelCoverTheViewAndRedrawWhenTheyArrive)
{
    platform::Screen::main().setScale(1);
    // The nearest whole level to 2.2 is 2, where tiles show at 256 * 2^0.2, about 294 points. From
    // the centre the view reaches 160 across and 240 down, less than one tile each way, so four
    // tiles meeting in the middle cover it.
    map->camera().moveTo({ { 0, 0 }, 2.2 });
    auto tiles = std::make_shared<RecordingTiles>();
    map->setTileSource(tiles);
    map->renderFrame();
    // Zoom 2: four by four tiles, each shown 294 points wide; the view holds the middle four.
    std::sort(tiles->asked.begin(), tiles->asked.end());
    EXPECT_EQ(tiles->asked, (std::vector<std::array<int, 3>> { { 2, 1, 1 }, { 2, 1, 2 }, { 2, 2, 1 }, { 2, 2, 2 } }));
    // The source has answered with null so far, so the tile's green must not show.
    EXPECT_NE(map->snapshot()->pixelColor(160, 240), Color::fromHex(0x00FF00));

    tiles->ready = true;
    // Stops here if the map has set no handler, as calling an empty std::function throws.
    ASSERT_TRUE(tiles->arrived);
    // The news of an arrival is enough to make the next frame a full one, without a camera move.
    tiles->arrived();
    EXPECT_TRUE(map->renderFrame().full);
    EXPECT_EQ(map->snapshot()->pixelColor(160, 240), Color::fromHex(0x00FF00));
}

// Tiles that arrive when told, fading in over a second, with a credit.
struct FadingTiles : TileSource {
    std::shared_ptr<const platform::Image> image = square(256, Color::fromHex(0x00FF00));
    std::optional<platform::TimePoint> arrivedAt;
    std::string credit;
    std::function<void()> arrived;
    std::shared_ptr<const platform::Image> tileImage(int, int, int) override { return arrivedAt ? image : nullptr; }
    void setTileArrivedHandler(std::function<void()> handler) override { arrived = std::move(handler); }
    double opacity(int, int, int, platform::TimePoint now) const override
    {
        // The time since arrival in seconds, held between 0 and 1: half a second gives 0.5, and
        // from one second on the tile is opaque. A tile that has not arrived counts as 0.
        return arrivedAt ? std::clamp(platform::toSeconds(now - *arrivedAt), 0.0, 1.0) : 0;
    }
    std::string attribution() const override { return credit; }
};

TEST_F(MapViewTest, ArrivingTilesFadeInOverTheGridOnTheClock)
{
    platform::Screen::main().setScale(1);
    auto tiles = std::make_shared<FadingTiles>();
    map->setTileSource(tiles);
    map->renderFrame();
    // Read before the tiles arrive, as the half-way colour is worked out from it.
    const Color background = map->snapshot()->pixelColor(5, 5);
    ASSERT_NE(background, Color::fromHex(0x00FF00));

    tiles->arrivedAt = clock().now();
    tiles->arrived();
    clock().advance(500ms);
    EXPECT_TRUE(map->renderFrame().full);
    // Half-way: half the tile's green over the background, and another frame is wanted.
    const Color half = map->snapshot()->pixelColor(5, 5);
    // Green is 1 in the tile's green channel and 0 in red, so at half opacity green becomes
    // (background + 1) / 2 and red half of the background.
    EXPECT_NEAR(half.g, (background.g + 1) / 2, 0.02);
    EXPECT_NEAR(half.r, background.r / 2, 0.02);
    // The clock has not moved, yet the frame is full again: an unfinished fade keeps asking for
    // frames.
    EXPECT_TRUE(map->renderFrame().full);

    // 1.1 s after arrival the opacity is held at 1. One more frame paints the finished tiles, and
    // the fade stops asking.
    clock().advance(600ms);
    map->renderFrame();
    EXPECT_EQ(map->snapshot()->pixelColor(5, 5), Color::fromHex(0x00FF00));
    // Once opaque the map is still: nothing more to redraw.
    EXPECT_FALSE(map->renderFrame().full);
}

TEST_F(MapViewTest, TheSourcesCreditShowsInTheBottomRightCorner)
{
    platform::Screen::main().setScale(1);
    auto tiles = std::make_shared<FadingTiles>();
    // Arrived five seconds ago, so the fade is long over and the first frame shows the tiles
    // opaque.
    tiles->arrivedAt = clock().now() - 5s;
    map->setTileSource(tiles);
    map->renderFrame();
    // No credit: tiles to the corner.
    EXPECT_EQ(map->snapshot()->pixelColor(318, 478), Color::fromHex(0x00FF00));

    tiles->credit = "Sandbox streets";
    // The source is handed over again once its credit has changed, before the frame that is to
    // show it.
    map->setTileSource(tiles);
    map->renderFrame();
    EXPECT_NE(map->snapshot()->pixelColor(318, 478), Color::fromHex(0x00FF00));
    // The far corner keeps the tile's colour, so the credit covers its own corner and not the
    // whole view.
    EXPECT_EQ(map->snapshot()->pixelColor(5, 5), Color::fromHex(0x00FF00));
    // The text itself: some dark pixels along the credit's line.
    int dark = 0;
    for (int x = 250; x < 320; ++x)
        dark += map->snapshot()->pixelColor(x, 472).r < 0.5;
    EXPECT_GT(dark, 0);
}

TEST_F(MapViewTest, DrawsThroughTheViewTree)
{
    platform::Screen::main().setScale(1);
    auto pin = Marker::create(centre);
    pin->setIcon(square(20, Color::fromHex(0x0000FF)));
    map->addMarker(pin);
    // Draws through the general view renderer at one pixel a point, without a call to the map's
    // own renderFrame first.
    auto image = platform::Renderer::renderView(*map, 1);
    // The marker stands on the view's middle (160, 240), and its icon covers x 150..170 and y
    // 220..240, so this pixel is the icon's centre.
    EXPECT_EQ(image->pixelColor(160, 230), Color::fromHex(0x0000FF));
    EXPECT_NE(image->pixelColor(10, 10), Color::fromHex(0x0000FF));
}

TEST_F(MapViewTest, GreatCircleInterpolationCarriesOnPastTheEnds)
{
    // Along the equator or a meridian equal fractions are equal degrees, so the answers are simple
    // sums: from 10 to 20, a fraction of 1.5 gives 25 and -1 gives 0. Two equal points set no
    // direction, and the result stays there whatever the fraction.
    struct Case {
        Coordinate2D from, to;
        double fraction;
        Coordinate2D expected;
    } cases[] = {
        { { 0, 10 }, { 0, 20 }, 0, { 0, 10 } },
        { { 0, 10 }, { 0, 20 }, 0.25, { 0, 12.5 } },
        { { 0, 10 }, { 0, 20 }, 1.5, { 0, 25 } },
        { { 0, 10 }, { 0, 20 }, -1, { 0, 0 } },
        { { 10, 0 }, { 20, 0 }, 2, { 30, 0 } },
        { { 5, 5 }, { 5, 5 }, 3, { 5, 5 } }, // no way to go
    };
    for (const auto& c : cases) {
        const Coordinate2D got = interpolateAlongGreatCircle(c.from, c.to, c.fraction);
        EXPECT_NEAR(got.latitude, c.expected.latitude, 1e-9) << c.fraction;
        EXPECT_NEAR(got.longitude, c.expected.longitude, 1e-9) << c.fraction;
    }
}

TEST_F(MapViewTest, LooksLikeAMapWithMarkersAndAStyledRoute)
{
    // Compared with a stored picture, so the scale is fixed first; at another scale the image
    // would have another size.
    platform::Screen::main().setScale(2);
    map->setUserLocation(at({ 60, 420 }));
    auto route = PolylineOverlay::create(
        platform::Polyline({ at({ 60, 420 }), at({ 120, 300 }), at({ 240, 260 }), at({ 260, 120 }) }));
    // One span for each of the route's three segments. The gradient begins and ends in the colours
    // of its neighbours, so the line changes colour without a step.
    route->setSpans({ { LineStyle::solid(Color::fromHex(0x7A7A7A)), 1 },
        { LineStyle::gradient(Color::fromHex(0x7A7A7A), Color::fromHex(0x1FBAD6)), 1 },
        { LineStyle::solid(Color::fromHex(0x1FBAD6)), 1 } });
    map->addPolyline(route);
    auto car = addMarker(at({ 120, 300 }), "car", 24);
    // The car is turned by 30 degrees about its middle, which sits on the route's second point.
    car->setGroundAnchor({ 0.5, 0.5 });
    car->setRotation(30);
    auto pin = addMarker(at({ 260, 120 }), "destination", 16);
    pin->setIcon(square(16, Color::fromHex(0xE0413A)));
    addMarker(at({ 200, 380 }), "faded")->setOpacity(0.4);
    // The snapshot shows the last frame drawn, so a frame has to be drawn after the changes above.
    map->renderFrame();
    tavo::test::expectLooksLike(*map->snapshot(), TAVO_SOURCE_DIR "/tests/platform/map/snapshots", "map.png");
}

} // namespace
