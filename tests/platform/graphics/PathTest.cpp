/*
 * Checks path geometry through its results: which points a path contains, its bounds, its current
 * point, its elements and its hash. Shapes are built either by the ready-made makers or segment by
 * segment, then probed with points close to an edge or curve. Coordinates are y down, so a larger
 * y lies lower.
 */
#include "platform/graphics/Path.h"

#include "support/PlatformTest.h"

#include <numbers>

namespace platform {
namespace {

class PathTest : public tavo::test::PlatformTest { };

struct HitCase {
    Point point;
    bool inside;
};

// The trace puts the probed point into a failure message, as the loop would otherwise report the
// same line for all of them.
void expectHits(const Path& path, std::initializer_list<HitCase> cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.point));
        EXPECT_EQ(path.contains(c.point), c.inside);
    }
}

TEST_F(PathTest, RoundedRectLeavesItsCornersOut)
{
    auto path = Path::roundedRect({ 0, 0, 100, 50 }, 20);
    // The arc's centre is (20, 20): (2, 2) lies about 25.5 away, beyond the radius of 20, while
    // (6, 6) lies about 19.8 away.
    expectHits(path,
        {
            { { 50, 25 }, true },
            { { 2, 2 }, false }, // cut-off corner
            { { 6, 6 }, true }, // inside the corner's arc
            { { 98, 48 }, false },
            { { 99, 25 }, true },
            { { 101, 25 }, false },
        });
}

TEST_F(PathTest, PerCornerRadiiAreClampedToHalfTheShorterSide)
{
    // The second radius belongs to the top right corner. Half the shorter side is 20, so 100
    // becomes 20, and (99, 1), about 26.9 from the centre (80, 20), falls outside.
    auto path = Path::roundedRect({ 0, 0, 100, 40 }, CornerRadii { 0, 100, 0, 0 });
    expectHits(path, { { { 1, 1 }, true }, { { 99, 1 }, false }, { { 70, 20 }, true }, { { 1, 39 }, true } });
    EXPECT_EQ(path.bounds(), Rect(0, 0, 100, 40));
}

TEST_F(PathTest, EvenOddMakesAnInnerShapeAHole)
{
    Path ring;
    ring.addEllipse({ 0, 0, 100, 100 });
    ring.addEllipse({ 25, 25, 50, 50 });
    EXPECT_TRUE(ring.contains({ 50, 50 })); // Non-zero: both ellipses turn the same way.
    ring.setEvenOdd(true);
    expectHits(
        ring, { { { 50, 50 }, false }, { { 10, 50 }, true }, { { 90, 50 }, true }, { { 1, 1 }, false } });
}

TEST_F(PathTest, BoundsFollowCurvesNotTheirControlPoints)
{
    Path curve;
    curve.moveTo({ 0, 0 });
    // The height is 300·t·(1 − t), which peaks at t = 0.5 with 75.
    curve.curveTo({ 0, 100 }, { 100, 100 }, { 100, 0 });
    auto bounds = curve.bounds();
    EXPECT_NEAR(bounds.height(), 75, 1e-9); // The control points reach 100, the curve 75.
    EXPECT_NEAR(bounds.width(), 100, 1e-9);

    auto circle = Path::circle({ 50, 50 }, 10);
    EXPECT_NEAR(circle.bounds().x(), 40, 1e-9);
    EXPECT_NEAR(circle.bounds().maxY(), 60, 1e-9);
    EXPECT_EQ(Path().bounds(), Rect::zero());
}

TEST_F(PathTest, ArcsRunInTheDirectionAsked)
{
    const Point center { 50, 50 };
    Path clockwise;
    clockwise.addArc(center, 40, 0, std::numbers::pi, true); // Through the bottom (y down).
    // Closing adds the chord at y = 50, leaving a half disc.
    clockwise.close();
    Path counter;
    counter.addArc(center, 40, 0, std::numbers::pi, false); // Through the top.
    counter.close();
    EXPECT_TRUE(clockwise.contains({ 50, 80 }));
    EXPECT_FALSE(clockwise.contains({ 50, 20 }));
    EXPECT_TRUE(counter.contains({ 50, 20 }));
    EXPECT_FALSE(counter.contains({ 50, 80 }));
    ASSERT_TRUE(clockwise.currentPoint());
    EXPECT_NEAR(clockwise.bounds().maxY(), 90, 1e-3);

    Path full;
    // Start and end coincide here, yet the arc must go all the way round.
    full.addArc(center, 40, 0, 2 * std::numbers::pi, true);
    EXPECT_NEAR(full.bounds().width(), 80, 1e-3);
    EXPECT_NEAR(full.bounds().height(), 80, 1e-3);
}

TEST_F(PathTest, ALineFromNowhereStartsASubpathAndQuadCurvesBecomeCubics)
{
    Path path;
    path.lineTo({ 10, 10 });
    EXPECT_EQ(path.elements().front().type, Path::ElementType::MoveTo);
    // From y = 10 with the control at 30, the middle is 0.25·10 + 0.5·30 + 0.25·10 = 20.
    path.quadCurveTo({ 20, 30 }, { 30, 10 });
    EXPECT_EQ(path.elements().back().type, Path::ElementType::CurveTo);
    EXPECT_NEAR(path.bounds().maxY(), 20, 1e-9); // A quadratic peaks halfway to its control point.
    path.close();
    EXPECT_EQ(path.currentPoint(), Point(10, 10));
}

TEST_F(PathTest, TransformedPathsAndHashes)
{
    auto a = Path::roundedRect({ 0, 0, 40, 20 }, 5);
    auto moved = a.transformed(AffineTransform::translation(10, 10));
    EXPECT_EQ(moved.bounds(), Rect(10, 10, 40, 20));
    EXPECT_TRUE(moved.contains({ 30, 20 }));
    EXPECT_NE(a.hash(), moved.hash());
    EXPECT_EQ(moved.transformed(AffineTransform::translation(-10, -10)), a);
    EXPECT_EQ(moved.transformed(AffineTransform::translation(-10, -10)).hash(), a.hash());
    // The fill rule counts towards the hash, even with identical elements.
    auto evenOdd = a;
    evenOdd.setEvenOdd(true);
    EXPECT_NE(evenOdd.hash(), a.hash());
    EXPECT_FALSE(Path().contains({ 0, 0 }));
}

} // namespace
} // namespace platform
