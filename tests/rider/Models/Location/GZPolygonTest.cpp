/*
 * Checks which points GZPolygon counts as inside, for a square, a concave ring and a ring of no
 * corners, and that it holds its own corners. Points are given as latitude, then longitude.
 */
#include "rider/Models/Location/GZPolygon.h"

#include "support/PlatformTest.h"

#include <string>

namespace {

using platform::Coordinate2D;
using rider::GZPolygon;

class GZPolygonTest : public tavo::test::PlatformTest { };

// The first corner is not repeated at the end; the polygon closes the ring itself.
constexpr Coordinate2D kSquare[] = { { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } };

struct PointCase {
    const char* name;
    Coordinate2D point;
    bool inside;
};

// Points exactly on the boundary are the delicate ones: (1, 0.5) on the upper edge is outside, yet
// the corners (1, 0) and (1, 1) at its ends are inside.
const PointCase kSquareCases[] = {
    { "corner (0, 0)", { 0, 0 }, true },
    { "corner (0, 1)", { 0, 1 }, true },
    { "corner (1, 1)", { 1, 1 }, true },
    { "corner (1, 0)", { 1, 0 }, true },
    { "middle", { 0.5, 0.5 }, true },
    { "lower edge", { 0, 0.5 }, true },
    { "western edge", { 0.5, 0 }, true },
    { "eastern edge", { 0.5, 1 }, true },
    { "upper edge", { 1, 0.5 }, false },
    { "south", { -0.1, 0.5 }, false },
    { "north", { 1.1, 0.5 }, false },
    { "west", { 0.5, -0.1 }, false },
    { "east", { 0.5, 1.1 }, false },
    { "diagonally out", { 2, 2 }, false },
};

TEST_F(GZPolygonTest, ContainsItsInsideItsCornersAndAllButItsUpperEdge)
{
    const auto square = GZPolygon::polygonWithCoordinates(kSquare, 4);
    for (const auto& c : kSquareCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(square.containsCoordinate(c.point), c.inside);
    }
}

TEST_F(GZPolygonTest, KeepsItsOwnCopyOfTheCoordinates)
{
    Coordinate2D corners[] = { { 0, 0 }, { 0, 1 }, { 1, 1 } };
    const GZPolygon triangle(corners, 3);
    // Changing the source after construction would show through if the polygon had kept a pointer
    // to it.
    corners[1] = { 50, 50 };
    ASSERT_EQ(triangle.coordinateCount(), 3u);
    EXPECT_EQ(triangle.coordinates()[1], (Coordinate2D { 0, 1 }));
}

TEST_F(GZPolygonTest, AConcaveRingLeavesItsNotchOut)
{
    // A "U" open to the north: the notch between longitudes 1 and 2 is outside.
    const GZPolygon u(std::vector<Coordinate2D> {
        { 0, 0 }, { 0, 3 }, { 3, 3 }, { 3, 2 }, { 1, 2 }, { 1, 1 }, { 3, 1 }, { 3, 0 } });
    // This point lies in the base, below latitude 1. At latitude 2 the same longitude falls in the
    // notch, with an arm on either side at longitudes 0.5 and 2.5.
    EXPECT_TRUE(u.containsCoordinate({ 0.5, 1.5 }));
    EXPECT_FALSE(u.containsCoordinate({ 2, 1.5 }));
    EXPECT_TRUE(u.containsCoordinate({ 2, 0.5 }));
    EXPECT_TRUE(u.containsCoordinate({ 2, 2.5 }));
}

TEST_F(GZPolygonTest, AnEmptyPolygonContainsNothing)
{
    const GZPolygon empty(std::vector<Coordinate2D> {});
    EXPECT_EQ(empty.coordinateCount(), 0u);
    EXPECT_FALSE(empty.containsCoordinate({ 0, 0 }));
    EXPECT_FALSE(empty.containsCoordinate({ 90, 180 }));
}

} // namespace
