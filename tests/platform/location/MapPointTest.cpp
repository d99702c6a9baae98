/*
 * Checks the flat square map that coordinates are projected onto: where its corners and middle
 * lie, that projecting and unprojecting return the same place, and that distances between map
 * points are still ground metres. The last test ties the projection to Polyline, which keeps the
 * map points beside the coordinates they came from.
 */
#include "platform/location/MapPoint.h"

#include "platform/location/Polyline.h"
#include "support/PlatformTest.h"

#include <cmath>

namespace {

using platform::Coordinate2D;
using platform::MapPoint;

class MapPointTest : public tavo::test::PlatformTest { };

TEST_F(MapPointTest, TheWorldIsASquareOfTwoToTheTwentyEighthUnits)
{
    EXPECT_EQ(platform::mapPointForCoordinate({ 0, 0 }),
        (MapPoint { platform::kMapWorldWidth / 2, platform::kMapWorldWidth / 2 }));
    // The north-west corner is the origin: x grows to the east and y to the south, so the opposite
    // corner lies at the full width on both axes.
    const auto northWest = platform::mapPointForCoordinate({ platform::kMapMaximumLatitude, -180 });
    EXPECT_NEAR(northWest.x, 0, 1e-6);
    EXPECT_NEAR(northWest.y, 0, 1e-3);
    const auto southEast = platform::mapPointForCoordinate({ -platform::kMapMaximumLatitude, 180 });
    EXPECT_NEAR(southEast.x, platform::kMapWorldWidth, 1e-6);
    EXPECT_NEAR(southEast.y, platform::kMapWorldWidth, 1e-3);
    // Beyond the Mercator limit, the edge of the world.
    EXPECT_NEAR(platform::mapPointForCoordinate({ 90, 0 }).y, 0, 1e-3);
}

TEST_F(MapPointTest, CoordinatesComeBackFromTheirMapPoints)
{
    for (const Coordinate2D c : { Coordinate2D { 52.52, 13.405 }, Coordinate2D { -33.8688, 151.2093 },
             Coordinate2D { 34.0522, -118.2437 }, Coordinate2D { 0, 0 } }) {
        const auto back = platform::coordinateForMapPoint(platform::mapPointForCoordinate(c));
        // A billionth of a degree of latitude is about a tenth of a millimetre on the ground.
        EXPECT_NEAR(back.latitude, c.latitude, 1e-9);
        EXPECT_NEAR(back.longitude, c.longitude, 1e-9);
    }
}

TEST_F(MapPointTest, MetresBetweenMapPointsAreGreatCircleMetres)
{
    const Coordinate2D berlin { 52.52, 13.405 };
    const Coordinate2D paris { 48.8566, 2.3522 };
    // Map units stretch towards the poles, so the distance has to come from the places behind the
    // points; a plain length on the flat map would not agree to a millimetre.
    EXPECT_NEAR(platform::metersBetweenMapPoints(
                    platform::mapPointForCoordinate(berlin), platform::mapPointForCoordinate(paris)),
        platform::greatCircleDistance(berlin, paris), 1e-3);
}

TEST_F(MapPointTest, APolylineHoldsTheMapPointOfEachCoordinate)
{
    const platform::Polyline line({ { 0, 0 }, { 10, 20 } });
    // Stops the test here if the count is wrong, before index 1 is read.
    ASSERT_EQ(line.pointCount(), 2u);
    EXPECT_EQ(line.points()[1], platform::mapPointForCoordinate({ 10, 20 }));
    EXPECT_EQ(line.coordinates()[1], (Coordinate2D { 10, 20 }));
    EXPECT_EQ(platform::Polyline().pointCount(), 0u);
}

} // namespace
