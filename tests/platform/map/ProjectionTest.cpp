/*
 * Checks the map's arithmetic in two layers. The first tests take coordinates to world points or
 * view points and back, against Mercator values worked out in the tests themselves. The camera
 * tests then drive a camera with a 400 by 600 viewport by moving it, animating it or fitting it to
 * bounds. They set position(), where the camera is to end, against presentationPosition(), what
 * shows at the moment. Time passes by advancing the test clock, so an animation can be stopped at
 * an exact fraction of its length.
 */
#include "platform/map/Camera.h"
#include "platform/map/Projection.h"

#include "platform/location/MapPoint.h"
#include "support/PlatformTest.h"

#include <cmath>
#include <numbers>

namespace {

using platform::Coordinate2D;
using platform::EdgeInsets;
using platform::Point;
using namespace platform::map;
using namespace std::chrono_literals;

class ProjectionTest : public tavo::test::PlatformTest { };

// At zoom 21 the world is 2^29 points: its half-width O = 2^28 and the Mercator radius R = O/π.
TEST_F(ProjectionTest, WorldPointsAtZoom21FollowTheMercatorConstants)
{
    const double O = std::exp2(28), R = O / std::numbers::pi;
    struct Case {
        Coordinate2D coordinate;
    } cases[] = { { { 0, 0 } }, { { 52.52, 13.405 } }, { { -33.87, 151.21 } }, { { 80, -179.5 } }, { { -60, -70 } } };
    for (const auto& c : cases) {
        const double lat = c.coordinate.latitude * std::numbers::pi / 180, lng = c.coordinate.longitude * std::numbers::pi / 180;
        const Point world = worldPointForCoordinate(c.coordinate, 21);
        EXPECT_NEAR(world.x, O + R * lng, 1e-3) << c.coordinate.latitude;
        // World y grows southwards, so the logarithm is taken from O: at the equator it is log(0 +
        // 1) = 0 and y is O, while a northern latitude gives a smaller y.
        EXPECT_NEAR(world.y, O - R * std::log(std::tan(lat) + 1 / std::cos(lat)), 1e-3) << c.coordinate.latitude;
        const Coordinate2D back = coordinateForWorldPoint(world, 21);
        EXPECT_NEAR(back.latitude, c.coordinate.latitude, 1e-9);
        EXPECT_NEAR(back.longitude, c.coordinate.longitude, 1e-9);
    }
    EXPECT_DOUBLE_EQ(worldSize(0), 256);
    EXPECT_DOUBLE_EQ(worldSize(21), 2 * O);
}

// The target belongs at the centre of what the padding (top, left, bottom, right) leaves free. In
// the third case x = 10 + (375 - 10 - 30) / 2 = 177.5 and y = 64 + (667 - 64) / 2 = 365.5. The
// corners of the view must survive the trip to a coordinate and back, even where they lie under
// the padding.
TEST_F(ProjectionTest, ViewPointsRoundTripAndHonourPadding)
{
    const Coordinate2D berlin { 52.52, 13.405 };
    struct Case {
        double zoom;
        EdgeInsets padding;
        Point targetPoint;
    } cases[] = {
        { 15, {}, { 187.5, 333.5 } },
        { 3.5, { 0, 0, 200, 0 }, { 187.5, 233.5 } },
        { 18.25, { 64, 10, 0, 30 }, { 177.5, 365.5 } },
    };
    for (const auto& c : cases) {
        const Projection projection(berlin, c.zoom, { 375, 667 }, c.padding);
        const Point target = projection.pointForCoordinate(berlin);
        EXPECT_NEAR(target.x, c.targetPoint.x, 1e-6) << c.zoom;
        EXPECT_NEAR(target.y, c.targetPoint.y, 1e-6) << c.zoom;
        for (Point p : { Point { 0, 0 }, Point { 375, 667 }, Point { 12.5, 600 } }) {
            const Point back = projection.pointForCoordinate(projection.coordinateForPoint(p));
            EXPECT_NEAR(back.x, p.x, 1e-6) << c.zoom;
            EXPECT_NEAR(back.y, p.y, 1e-6) << c.zoom;
        }
    }
}

TEST_F(ProjectionTest, PointsAcrossTheAntimeridianStayNearTheTarget)
{
    const Projection projection({ 0, 179.99 }, 10, { 300, 300 });
    const Point east = projection.pointForCoordinate({ 0, -179.99 });
    // From 179.99 to -179.99 is 0.02 degrees eastwards, about 14.6 points at zoom 10. Taking the
    // plain difference of the longitudes would put the point nearly a whole world, 262144 points,
    // to the left.
    EXPECT_NEAR(east.x, 150 + 0.02 / 360 * worldSize(10), 1e-6);
    const Coordinate2D back = projection.coordinateForPoint(east);
    EXPECT_NEAR(back.longitude, -179.99, 1e-9);
}

TEST_F(ProjectionTest, VisibleRegionCornersAndMetresPerPoint)
{
    const Projection projection({ 0, 0 }, 2, { 512, 256 });
    const VisibleRegion region = projection.visibleRegion();
    // 1024 points of world at zoom 2: 512 points are half of it.
    EXPECT_NEAR(region.farLeft.longitude, -90, 1e-9);
    EXPECT_NEAR(region.farRight.longitude, 90, 1e-9);
    EXPECT_NEAR(region.nearLeft.longitude, -90, 1e-9);
    // With the target on the equator the top and bottom edges lie equally far from it, so their
    // latitudes differ in sign alone.
    EXPECT_DOUBLE_EQ(region.farLeft.latitude, -region.nearLeft.latitude);
    EXPECT_GT(region.farLeft.latitude, 0);

    struct Case {
        double latitude;
        double zoom;
        double metres;
    } cases[] = {
        { 0, 0, 2 * std::numbers::pi * kMercatorRadiusMetres / 256 },
        { 0, 21, 2 * std::numbers::pi * kMercatorRadiusMetres / std::exp2(29) },
        { 60, 10, std::numbers::pi * kMercatorRadiusMetres / std::exp2(18) },
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(metersPerPoint(c.latitude, c.zoom), c.metres, c.metres * 1e-12);
        EXPECT_NEAR(zoomForMetersPerPoint(c.metres, c.latitude), c.zoom, 1e-9);
    }
    EXPECT_DOUBLE_EQ(zoomForMetersPerPoint(1e-9, 0), kMaximumZoom);
    EXPECT_DOUBLE_EQ(zoomForMetersPerPoint(1e12, 0), kMinimumZoom);
    // Zero metres per point has no finite zoom, so it must end at the upper limit like any scale
    // too fine to show.
    EXPECT_DOUBLE_EQ(zoomForMetersPerPoint(0, 0), kMaximumZoom);
}

class CameraTest : public tavo::test::PlatformTest {
protected:
    Camera camera;
    void SetUp() override
    {
        PlatformTest::SetUp();
        camera.setViewport({ 400, 600 });
    }
};

TEST_F(CameraTest, TargetAndZoomAnimateOnTheirOwnCurves)
{
    camera.moveTo({ { 0, 0 }, 10 });
    const platform::TimingFunction targetCurve(0.2, 0, 0, 1), zoomCurve(1, 0, 0.5, 1);
    camera.animateTarget({ 0, 10 }, 700ms, targetCurve);
    camera.animateZoom(14, 1s, zoomCurve);
    // position() gives the destination as soon as an animation starts; the intermediate values
    // show in presentationPosition() alone.
    EXPECT_EQ(camera.position(), (CameraPosition { { 0, 10 }, 14 }));

    clock().advance(350ms);
    CameraPosition shown = camera.presentationPosition();
    // The same 350 ms is half of the target's 700 ms but 0.35 of the zoom's second, so each part
    // has to keep its own duration as well as its own curve.
    EXPECT_NEAR(shown.target.longitude, 10 * targetCurve.progress(0.5), 1e-9);
    EXPECT_NEAR(shown.zoom, 10 + 4 * zoomCurve.progress(0.35), 1e-9);
    EXPECT_TRUE(camera.isAnimating(platform::Clock::current().now()));

    clock().advance(350ms);
    shown = camera.presentationPosition();
    EXPECT_NEAR(shown.target.longitude, 10, 1e-9);
    EXPECT_LT(shown.zoom, 14);

    clock().advance(300ms);
    // Compared exactly, not nearly: a finished animation must land on the destination itself,
    // without a rounding remainder.
    EXPECT_EQ(camera.presentationPosition(), camera.position());
    EXPECT_FALSE(camera.isAnimating(platform::Clock::current().now()));
}

TEST_F(CameraTest, AnInterruptedAnimationContinuesFromWhatShows)
{
    camera.moveTo({ { 0, 0 }, 10 });
    camera.animateZoom(12, 1s, platform::TimingFunction::linear());
    clock().advance(500ms);
    // The second animation starts at the 11 that shows, not at the 12 the first was heading for.
    // Halfway it is therefore at 11 + (16 - 11) / 2 = 13.5; starting from 12 would give 14 and a
    // visible jump.
    camera.animateZoom(16, 1s, platform::TimingFunction::linear());
    EXPECT_NEAR(camera.presentationPosition().zoom, 11, 1e-9);
    clock().advance(500ms);
    EXPECT_NEAR(camera.presentationPosition().zoom, 13.5, 1e-9);
}

TEST_F(CameraTest, MovesAreClampedToTheWorld)
{
    camera.moveTo({ { 89, 530 }, 30 });
    EXPECT_NEAR(camera.position().target.latitude, platform::kMapMaximumLatitude, 1e-9);
    // Longitude wraps where latitude and zoom are clamped: 530 - 360 = 170.
    EXPECT_NEAR(camera.position().target.longitude, 170, 1e-9);
    EXPECT_EQ(camera.position().zoom, kMaximumZoom);
    // Comparisons with NaN are false, so a plain clamp could let it through; the camera has to end
    // on a real zoom.
    camera.moveTo({ { 0, 0 }, std::nan("") });
    EXPECT_EQ(camera.position().zoom, kMinimumZoom);
}

TEST_F(CameraTest, FitBoundsShowsEveryCoordinateWithinTheInsets)
{
    // The camera's own padding and the insets of the fit add up: the height left is 600 - 200 - 40
    // - 40 = 320 and the width 400 - 20 - 60 = 320.
    camera.setPadding({ 0, 0, 200, 0 });
    const std::vector<Coordinate2D> trip { { 52.50, 13.30 }, { 52.55, 13.45 }, { 52.52, 13.38 } };
    const EdgeInsets insets { 40, 20, 40, 60 };
    ASSERT_TRUE(camera.fitBounds(trip, insets));
    const Projection projection = camera.projection();
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (Coordinate2D c : trip) {
        const Point p = projection.pointForCoordinate(c);
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    // The room is 320 x 320 at (20, 40): the longer side fills it, both are centred in it.
    EXPECT_NEAR(maxX - minX, 320, 1e-6);
    // The width decides the zoom here: 0.15 degrees of longitude outweigh 0.05 of latitude, which
    // Mercator stretches at 52.5 degrees to the length of about 0.08 degrees of longitude.
    EXPECT_LE(maxY - minY, 320 + 1e-6);
    EXPECT_NEAR((minX + maxX) / 2, 180, 1e-6);
    EXPECT_NEAR((minY + maxY) / 2, 200, 1e-6);
}

TEST_F(CameraTest, FitBoundsWithNothingToFitLeavesTheCamera)
{
    camera.moveTo({ { 1, 2 }, 12 });
    EXPECT_FALSE(camera.fitBounds({}, {}));
    // Insets of 300 above and below use up the whole height of 600, so no zoom could fit and the
    // camera must stay as it was.
    EXPECT_FALSE(camera.fitBounds({ { 0, 0 }, { 1, 1 } }, { 300, 0, 300, 0 }));
    EXPECT_EQ(camera.position(), (CameraPosition { { 1, 2 }, 12 }));
    // One place: centred, at the zoom the camera had.
    EXPECT_TRUE(camera.fitBounds({ { 5, 6 } }, {}));
    EXPECT_NEAR(camera.position().target.latitude, 5, 1e-9);
    EXPECT_EQ(camera.position().zoom, 12);
}

TEST_F(CameraTest, AnimatedFitBoundsEndsWhereTheImmediateOneGoes)
{
    camera.moveTo({ { 0, 0 }, 3 });
    const std::vector<Coordinate2D> area { { 10, 10 }, { 11, 12 } };
    // Worked out without moving the camera, so the animation below still starts at zoom 3. The
    // area's 2 degrees across 400 points give a zoom of about 8.1, well above the start, which the
    // halfway checks rely on.
    const auto fitted = camera.positionFitting(area, {});
    ASSERT_TRUE(fitted);
    camera.fitBounds(area, {}, 400ms);
    clock().advance(200ms);
    EXPECT_GT(camera.presentationPosition().zoom, 3);
    EXPECT_LT(camera.presentationPosition().zoom, fitted->zoom);
    clock().advance(200ms);
    EXPECT_EQ(camera.presentationPosition(), *fitted);
}

} // namespace
