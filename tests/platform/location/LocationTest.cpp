/*
 * Checks distance, bearing, default field values and range checks of the location types against
 * figures that can be worked out by hand. The distance and bearing tests walk tables of cases and
 * name the running row with SCOPED_TRACE, so a failure says which row broke. Time comes from the
 * fixture's manual clock, which makes the timestamp of a new fix an exact number instead of a
 * moving one.
 */
#include "platform/location/Location.h"

#include "support/PlatformTest.h"

#include <cmath>

namespace {

using namespace std::chrono_literals;

using platform::Coordinate2D;
using platform::Location;

class LocationTest : public tavo::test::PlatformTest {};

struct DistanceCase {
    const char* name;
    Coordinate2D from;
    Coordinate2D to;
    double metres;
    // Metres allowed either side: tight where the expected value is exact, 500 m for the city
    // pair, whose expected value is rounded.
    double tolerance;
};

// Quarter and half circles of the sphere are exact; the city pair is the textbook haversine value
// on the mean radius.
const DistanceCase kDistanceCases[] = {
    { "same point", { 52.52, 13.405 }, { 52.52, 13.405 }, 0.0, 1e-9 },
    { "one degree along the equator", { 0, 0 }, { 0, 1 }, platform::kEarthRadiusMetres * M_PI / 180, 1e-6 },
    { "equator to pole", { 0, 0 }, { 90, 0 }, platform::kEarthRadiusMetres * M_PI / 2, 1e-6 },
    { "antipodes", { 0, 0 }, { 0, 180 }, platform::kEarthRadiusMetres * M_PI, 1e-6 },
    { "near antipodes across the date line", { 10, 179.5 }, { -10, -0.5 }, platform::kEarthRadiusMetres * M_PI, 1e-3 },
    { "Berlin to Paris", { 52.5200, 13.4050 }, { 48.8566, 2.3522 }, 877464, 500 },
};

TEST_F(LocationTest, DistanceIsTheGreatCircleOnTheMeanSphere)
{
    for (const auto& c : kDistanceCases) {
        SCOPED_TRACE(c.name);
        double there = Location(c.from).distanceFrom(Location(c.to));
        double back = Location(c.to).distanceFrom(Location(c.from));
        EXPECT_NEAR(there, c.metres, c.tolerance);
        // Swapping the ends must give the same distance to within a few units in the last place,
        // far tighter than the row's own tolerance.
        EXPECT_DOUBLE_EQ(there, back);
        // Antipodes are the risky rows: an inverse sine or cosine handed a value rounded just past
        // 1 returns NaN.
        EXPECT_FALSE(std::isnan(there));
    }
}

TEST_F(LocationTest, InitialBearingIsClockwiseFromNorth)
{
    struct Case {
        const char* name;
        Coordinate2D from;
        Coordinate2D to;
        double degrees;
    };
    // From the equator to (1, 1) the bearing is atan(cos 1°), a little under 45 because the
    // meridians draw together. Two equal points have no direction, and 0 is the agreed answer.
    const Case cases[] = {
        { "north", { 0, 0 }, { 1, 0 }, 0 },
        { "east", { 0, 0 }, { 0, 1 }, 90 },
        { "south", { 1, 0 }, { 0, 0 }, 180 },
        { "west", { 0, 1 }, { 0, 0 }, 270 },
        { "east across the date line", { 0, 179.5 }, { 0, -179.5 }, 90 },
        { "north-east from the equator", { 0, 0 }, { 1, 1 }, 44.995636455344851 },
        { "same point", { 5, 5 }, { 5, 5 }, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double bearing = platform::initialBearing(c.from, c.to);
        EXPECT_NEAR(bearing, c.degrees, 1e-9);
        EXPECT_GE(bearing, 0);
        // The range is half open: west is 270 rather than -90, and north is 0, not 360.
        EXPECT_LT(bearing, 360);
    }
}

TEST_F(LocationTest, ShortFixIsStampedNowWithUnknownMotion)
{
    // Moving off the clock's start shows that the stamp is read when the fix is made.
    clock().advance(90s);
    Location fix({ 1, 2 });
    EXPECT_DOUBLE_EQ(fix.timestamp(), platform::ManualClock::kStartSecondsSince1970 + 90);
    // A negative value stands for unknown here, since 0 would be a real course or speed.
    EXPECT_LT(fix.course(), 0);
    EXPECT_LT(fix.speed(), 0);
    EXPECT_LT(fix.verticalAccuracy(), 0);
}

TEST_F(LocationTest, CoordinateValidity)
{
    struct Case {
        Coordinate2D coordinate;
        bool valid;
    };
    // The limits themselves are valid. NaN needs its own rows because comparisons with it are
    // false, so a test for "too large or too small" would let it pass.
    const Case cases[] = {
        { { 0, 0 }, true },
        { { 90, 180 }, true },
        { { -90, -180 }, true },
        { { 90.0001, 0 }, false },
        { { 0, -180.0001 }, false },
        { platform::kInvalidCoordinate, false },
        { { NAN, 0 }, false },
        { { 0, NAN }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.coordinate.latitude << ", " << c.coordinate.longitude);
        EXPECT_EQ(platform::isValidCoordinate(c.coordinate), c.valid);
    }
}

} // namespace
