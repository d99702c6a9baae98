/*
 * Checks the map's pure geometry functions, mostly with tables of named cases. Zoom levels and
 * regions are compared with Web-Mercator formulas worked out separately here, and then with each
 * other as inverses. Encoded route paths are decoded from known text and from text made by a test
 * encoder, and malformed text must give no points at all. The last test cuts decoded-style lines
 * at the point nearest to a given position.
 */
#include "rider/Map/RQMapGeometry.h"

#include "support/EncodedPolylineWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

using namespace rider;
using platform::Coordinate2D;
using platform::CoordinateRegion;

namespace {

constexpr double pi = std::numbers::pi;

// A region of `longitudeDelta` degrees wide around the equator.
CoordinateRegion wide(double longitudeDelta) { return { { 0, 0 }, { 1, longitudeDelta } }; }

// The latitude at world pixel row `y` of a Web-Mercator world `worldSize` pixels tall.
double latitudeAtRow(double y, double worldSize)
{
    // The inverse Mercator projection, with row 0 at the north edge. Row 0 gives about 85.05
    // degrees, the middle row gives 0 and the bottom row about -85.05.
    return std::atan(std::sinh(pi * (1 - 2 * y / worldSize))) * 180 / pi;
}


// Differing sizes end this helper before the loop can index past the shorter list. The calling
// test itself goes on.
void expectCoordinates(const std::vector<Coordinate2D>& actual, const std::vector<Coordinate2D>& expected, double tolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].latitude, expected[i].latitude, tolerance) << "point " << i;
        EXPECT_NEAR(actual[i].longitude, expected[i].longitude, tolerance) << "point " << i;
    }
}

} // namespace

TEST(RQMapGeometryTest, ZoomLevelForLongitudeDelta)
{
    // The expected level is log2(width / 256 * 360 / longitudeDelta). 512 points over a 1024th of
    // the world give log2(2 * 1024) = 11, and the street gives log2(1.25 * 36000), about 15.46. A
    // span of 720 degrees would give -1 and is held at 0, and a width of 0 also gives 0 instead of
    // the logarithm of zero.
    struct Case {
        const char* name;
        double longitudeDelta;
        double width;
        double zoom;
    } cases[] = {
        { "the whole world over one tile", 360, 256, 0 },
        { "wider than the world", 720, 256, 0 },
        { "a 1024th of the world over one tile", 360.0 / 1024, 256, 10 },
        { "the same over two tiles", 360.0 / 1024, 512, 11 },
        { "a fraction of a level", 360.0 / 1024 * std::sqrt(2.0), 256, 9.5 },
        { "a street on a phone", 0.01, 320, 21 - std::log2(0.01 * kRQMapPixelRadiusAtZoom21 * pi / (180 * 320)) },
        { "no width", 1, 0, 0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(RQMapZoomLevelForLongitudeDelta(wide(c.longitudeDelta), c.width), c.zoom, 1e-9) << c.name;
}

TEST(RQMapGeometryTest, RegionForCenterAndZoomLevelGivesHalfTheViewsExtent)
{
    struct Case {
        const char* name;
        Coordinate2D center;
        RQMapZoomLevel zoom;
        double width;
        double height;
    } cases[] = {
        { "one pixel either side at the equator", { 0, 0 }, 21, 2, 2 },
        { "the whole world", { 0, 0 }, 0, 256, 256 },
        { "a phone over a city", { 48.8566, 2.3522 }, 14, 320, 568 },
        { "a phone far south", { -54.8, -68.3 }, 10, 375, 667 },
        { "a tablet at a street", { 37.7749, -122.4194 }, 18, 1024, 768 },
    };
    for (const auto& c : cases) {
        const auto region = RQMapRegionForCenterAndZoomLevel(c.center, c.zoom, c.width, c.height);
        EXPECT_EQ(region.center, c.center) << c.name;

        // Web-Mercator world pixels at the zoom level, with 256-pixel tiles.
        const double world = 256 * std::exp2(c.zoom);
        // The delta is half of what the view shows. For 320 points at zoom 14 the world is 4194304
        // pixels wide, so the delta is 320 / 4194304 * 180, about 0.01373 degrees.
        EXPECT_NEAR(region.span.longitudeDelta, c.width / world * 360 / 2, 1e-9) << c.name;
        const double s = std::sin(c.center.latitude * pi / 180);
        // Projects the centre's latitude to a pixel row. The equator lands at half the world's
        // height, and rows grow southwards.
        const double row = (0.5 - std::log((1 + s) / (1 - s)) / (4 * pi)) * world;
        // Row numbers grow to the south, so the smaller row is the northern edge. Mercator
        // stretches the two halves of the view differently away from the equator, so the delta is
        // half the full extent and not the distance from the centre to one edge.
        const double latitudeDelta
            = (latitudeAtRow(row - c.height / 2, world) - latitudeAtRow(row + c.height / 2, world)) / 2;
        EXPECT_NEAR(region.span.latitudeDelta, latitudeDelta, 1e-6) << c.name;
    }
    // Two pixels at zoom 21 are 2 / 536870912 of the world, and half of that extent is 180 /
    // 268435456 degrees. The tolerance is tiny because the value itself is below a millionth.
    EXPECT_NEAR(RQMapRegionForCenterAndZoomLevel({ 0, 0 }, 21, 2, 2).span.longitudeDelta, 180.0 / 268435456.0, 1e-18);
    // At zoom 0 a view 256 high covers the whole projection, from about 85.05 north to 85.05
    // south, and half of that is the delta.
    EXPECT_NEAR(RQMapRegionForCenterAndZoomLevel({ 0, 0 }, 0, 256, 256).span.latitudeDelta, 85.0511287798066, 1e-9);
}

TEST(RQMapGeometryTest, ZoomAndSpanAreInverse)
{
    for (RQMapZoomLevel zoom : { 3u, 10u, 16u, 20u }) {
        const auto region = RQMapRegionForCenterAndZoomLevel({ 40, -74 }, zoom, 320, 568);
        // The region's deltas are half extents: the full width is twice the longitude delta.
        CoordinateRegion full = region;
        full.span.longitudeDelta *= 2;
        // Passing the half extent undoubled would give a result one level too high, since halving
        // the span adds one to the zoom.
        EXPECT_NEAR(RQMapZoomLevelForLongitudeDelta(full, 320), zoom, 1e-6) << zoom;
    }
}

TEST(RQMapGeometryTest, RegionsThatFitCoordinates)
{
    // Centring on the first coordinate needs the full difference as the delta, while centring
    // between both needs only half. The minimum of 0.0015 applies to each axis by itself: the
    // narrow edge raises 0.0001 to 0.0015 but keeps 1, and the close pair raises its halves of
    // 0.0005.
    struct Case {
        const char* name;
        Coordinate2D first;
        Coordinate2D second;
        bool aroundBoth; // Else centred on the first, reaching the second.
        CoordinateRegion region;
    } cases[] = {
        { "equal coordinates", { 10, 20 }, { 10, 20 }, false, { { 10, 20 }, { 0.0015, 0.0015 } } },
        { "an edge to the south-west", { 10, 20 }, { 9.99, 19.996 }, false, { { 10, 20 }, { 0.01, 0.004 } } },
        { "a narrow edge", { 10, 20 }, { 10.0001, 21 }, false, { { 10, 20 }, { 0.0015, 1 } } },
        { "two coordinates", { 10, 20 }, { 10.01, 20.004 }, true, { { 10.005, 20.002 }, { 0.005, 0.002 } } },
        { "two coordinates in any order", { 10.01, 20.004 }, { 10, 20 }, true, { { 10.005, 20.002 }, { 0.005, 0.002 } } },
        { "two close coordinates", { 10, 20 }, { 10.001, 20.001 }, true, { { 10.0005, 20.0005 }, { 0.0015, 0.0015 } } },
    };
    for (const auto& c : cases) {
        const auto region = c.aroundBoth ? RQRegionThatFitsCoordinates(c.first, c.second)
                                         : RQRegionThatFitsCenterCoordinate(c.first, c.second);
        EXPECT_NEAR(region.center.latitude, c.region.center.latitude, 1e-12) << c.name;
        EXPECT_NEAR(region.center.longitude, c.region.center.longitude, 1e-12) << c.name;
        EXPECT_NEAR(region.span.latitudeDelta, c.region.span.latitudeDelta, 1e-12) << c.name;
        EXPECT_NEAR(region.span.longitudeDelta, c.region.span.longitudeDelta, 1e-12) << c.name;
    }
}

TEST(RQMapGeometryTest, CoordinatesEqualAndDistance)
{
    // The limit for equality lies above 1e-7 and no higher than 1e-6 degrees, and it is tried on
    // both axes.
    struct Case {
        Coordinate2D a;
        Coordinate2D b;
        bool equal;
    } cases[] = {
        { { 10, 20 }, { 10, 20 }, true },
        { { 10, 20 }, { 10 + 1e-7, 20 - 1e-7 }, true },
        { { 10, 20 }, { 10 + 1e-6, 20 }, false },
        { { 10, 20 }, { 10, 20 + 1e-6 }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(RQCoordinatesEqual(c.a, c.b), c.equal) << c.b.latitude << "," << c.b.longitude;

    // Compared exactly, because identical points must give zero and no rounding remainder.
    EXPECT_EQ(RQDistanceBetweenCoordinates({ 52.52, 13.405 }, { 52.52, 13.405 }), 0);
    // One degree of a meridian on the mean-radius sphere.
    EXPECT_NEAR(RQDistanceBetweenCoordinates({ 0, 0 }, { 1, 0 }), platform::kEarthRadiusMetres * pi / 180, 1e-6);
}

TEST(RQMapGeometryTest, DecodesEncodedPolylines)
{
    expectCoordinates(RQDecodeEncodedPolyline("_p~iF~ps|U_ulLnnqC_mqNvxq`@"),
        { { 38.5, -120.2 }, { 40.7, -120.95 }, { 43.252, -126.453 } }, 1e-9);
    EXPECT_TRUE(RQDecodeEncodedPolyline("").empty());

    // The format stores differences in units of 0.00001 degrees. Going from the first corner to
    // the second takes nearly the largest steps there are, -17999998 and -35999998 units, and the
    // last point takes the smallest, +1 and -1.
    const std::vector<Coordinate2D> corners { { 89.99999, 179.99999 }, { -89.99999, -179.99999 }, { 0, 0 },
        { 0.00001, -0.00001 } };
    expectCoordinates(RQDecodeEncodedPolyline(tavo::test::encodePolyline(corners)), corners, 1e-9);
}

TEST(RQMapGeometryTest, MalformedEncodedPolylinesDecodeToNothing)
{
    struct Case {
        const char* name;
        // A std::string with an explicit length of 11 is needed for the last case, since a plain C
        // string would end at the NUL.
        std::string text;
    } cases[] = {
        { "cut inside a value", "_p~iF~ps|" },
        { "a latitude without its longitude", "_p~iF~ps|U_ulL" },
        { "a character below the format", "_p~iF~ps|U " },
        { "a character above the format", "_p~iF~ps|U\x7f?" },
        { "a byte outside ASCII", "_p~iF~ps|U\xc3\xa9" },
        { "a value longer than any coordinate", std::string(40, '~') + "??" },
        { "a latitude off the globe", tavo::test::encodePolyline({ { 91, 0 } }) },
        { "a longitude off the globe", tavo::test::encodePolyline({ { 0, 179 }, { 0, 180.5 } }) },
        { "a NUL inside", std::string("_p~iF\0~ps|U", 11) },
    };
    // Several cases begin with a complete, valid point such as "_p~iF~ps|U". The result must still
    // be empty, so a caller never gets the part of a route that came before the error.
    for (const auto& c : cases)
        EXPECT_TRUE(RQDecodeEncodedPolyline(c.text).empty()) << c.name;
}

TEST(RQMapGeometryTest, CutsRouteLinesAtTheNearestPoint)
{
    const std::vector<Coordinate2D> east { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 3 }, { 0, 4 } };
    const std::vector<Coordinate2D> corner { { 0, 0 }, { 0, 1 }, { 1, 1 } };
    // The result starts at the nearest point on the line, followed by the points after that
    // segment. At { 0.001, 2.5 } that is { 0, 2.5 }, then 3 and 4. Past the end the nearest point
    // is the last one, which appears twice, so there are still two points to draw. A cut exactly
    // on point 1 counts as the end of the earlier segment and repeats that point too. An invalid
    // position leaves the line whole.
    struct Case {
        const char* name;
        std::vector<Coordinate2D> line;
        Coordinate2D cut;
        std::vector<Coordinate2D> expected;
    } cases[] = {
        { "two points stay whole", { { 0, 0 }, { 0, 1 } }, { 0, 0.5 }, { { 0, 0 }, { 0, 1 } } },
        { "cut between points 2 and 3", east, { 0.001, 2.5 }, { { 0, 2.5 }, { 0, 3 }, { 0, 4 } } },
        { "cut before the start", east, { 0, -1 }, east },
        { "cut past the end", east, { 0, 5 }, { { 0, 4 }, { 0, 4 } } },
        { "cut on a point", east, { 0, 1 }, { { 0, 1 }, { 0, 1 }, { 0, 2 }, { 0, 3 }, { 0, 4 } } },
        { "cut after a corner", corner, { 0.5, 1.2 }, { { 0.5, 1 }, { 1, 1 } } },
        { "no position to cut at", east, platform::kInvalidCoordinate, east },
    };
    // The tolerance allows for rounding when a position is projected onto a segment.
    for (const auto& c : cases)
        expectCoordinates(RQRouteLineCutFromCoordinate(c.line, c.cut), c.expected, 1e-6);
}
