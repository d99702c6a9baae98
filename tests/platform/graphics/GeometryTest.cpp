/*
 * Checks the value types for layout and drawing: rectangles, points, sizes, insets and affine
 * transforms, with pixel rounding and interpolation. Expected values are worked out by hand.
 * Results built from whole numbers or simple fractions are mostly compared exactly, while those
 * that pass through sines, cosines or an inverse go through the expectNear helpers. The y axis
 * points down, which decides the direction of a positive rotation.
 */
#include "platform/graphics/Geometry.h"

#include "support/PlatformTest.h"

#include <cmath>
#include <numbers>

namespace platform {
namespace {

class GeometryTest : public tavo::test::PlatformTest { };

// The tolerance is absolute, which suits the small coordinates used here; each failure prints the
// whole rectangle, not just the side that differs.
void expectNear(const Rect& actual, const Rect& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << actual;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << actual;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << actual;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << actual;
}

void expectNear(Point actual, Point expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << actual;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << actual;
}

TEST_F(GeometryTest, EdgesOfAStandardAndANegativeRect)
{
    struct Case {
        Rect rect;
        double minX, midX, maxX, minY, midY, maxY;
    };
    // A negative size extends back from the origin: x 10 with width -30 spans -20 to 10, so its
    // middle is -5. minX and maxX are ordered whatever the sign.
    const Case cases[] = {
        { { 10, 20, 30, 40 }, 10, 25, 40, 20, 40, 60 },
        { { 10, 20, -30, -40 }, -20, -5, 10, -20, 0, 20 },
        { {}, 0, 0, 0, 0, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.rect));
        EXPECT_EQ(c.rect.minX(), c.minX);
        EXPECT_EQ(c.rect.midX(), c.midX);
        EXPECT_EQ(c.rect.maxX(), c.maxX);
        EXPECT_EQ(c.rect.minY(), c.minY);
        EXPECT_EQ(c.rect.midY(), c.midY);
        EXPECT_EQ(c.rect.maxY(), c.maxY);
    }
    EXPECT_EQ(Rect(10, 20, -30, -40).standardized(), Rect(-20, -20, 30, 40));
}

TEST_F(GeometryTest, ContainsIsHalfOpenAndEmptyRectsHoldNothing)
{
    const Rect r { 0, 0, 10, 10 };
    struct Case {
        Point p;
        bool inside;
    };
    // The near edges belong to the rectangle and the far ones do not, so a point on the border
    // between two adjoining rectangles falls in just one of them.
    const Case cases[] = {
        { { 0, 0 }, true },
        { { 9.99, 9.99 }, true },
        { { 10, 5 }, false },
        { { 5, 10 }, false },
        { { -0.01, 5 }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.p));
        EXPECT_EQ(r.contains(c.p), c.inside);
    }
    EXPECT_FALSE(Rect(0, 0, 0, 10).contains(Point { 0, 0 }));
    // A rectangle may reach the far edge, unlike a point: 2 + 8 = 10 still fits, while 2 + 9 = 11
    // sticks out.
    EXPECT_TRUE(r.contains(Rect(2, 2, 8, 8)));
    EXPECT_FALSE(r.contains(Rect(2, 2, 9, 8)));
}

TEST_F(GeometryTest, IntersectionAndUnion)
{
    const Rect a { 0, 0, 10, 10 };
    EXPECT_EQ(a.intersection({ 5, 5, 10, 10 }), Rect(5, 5, 5, 5));
    EXPECT_EQ(a.intersection({ 10, 0, 5, 5 }), Rect::zero()); // Touching edges share no area.
    EXPECT_FALSE(a.intersects({ 10, 0, 5, 5 }));
    EXPECT_TRUE(a.intersects({ 9, 9, 5, 5 }));
    // The union spans x from 0 to 25 and y from -5 to 10, hence a height of 15.
    EXPECT_EQ(a.unionWith({ 20, -5, 5, 5 }), Rect(0, -5, 25, 15));
    EXPECT_EQ(a.unionWith({}), a); // An empty rect adds nothing.
    EXPECT_EQ(Rect().unionWith(a), a);
}

TEST_F(GeometryTest, InsetsOffsetsAndIntegral)
{
    const Rect r { 10, 20, 100, 50 };
    EXPECT_EQ(r.insetBy(5, 10), Rect(15, 30, 90, 30));
    // The insets are in the order top, left, bottom, right: x is 10 + 2, y is 20 + 1, the width
    // loses 2 + 4 and the height 1 + 3.
    EXPECT_EQ(r.inset({ 1, 2, 3, 4 }), Rect(12, 21, 94, 46));
    EXPECT_EQ(r.inset(EdgeInsets::all(-5)), Rect(5, 15, 110, 60));
    EXPECT_EQ(r.offsetBy(-10, 5), Rect(0, 25, 100, 50));
    // Edges move outwards, not the size: x runs from 0.2 to 10.3 and becomes 0 to 11. At scale 2
    // the grid is half a point, so the same edges give 0 to 10.5.
    EXPECT_EQ(Rect(0.2, 0.7, 10.1, 10).integral(), Rect(0, 0, 11, 11));
    EXPECT_EQ(Rect(0.2, 0.7, 10.1, 10).integral(2), Rect(0, 0.5, 10.5, 10.5));
    // Arithmetic noise must not grow a rect by a pixel.
    EXPECT_EQ(Rect(0.1 + 0.2 - 0.3, 0, 10.000000000001, 5).integral(), Rect(0, 0, 10, 5));
}

TEST_F(GeometryTest, RoundToPixelRoundsHalfAwayFromZero)
{
    struct Case {
        double value, scale, expected;
    };
    // The value is rounded in pixels and converted back: -0.25 at scale 2 is -0.5 pixels, which
    // goes to -1 and so to -0.5. At scale 3, 7.3 is 21.9 pixels and goes to 22.
    const Case cases[] = {
        { 0.25, 2, 0.5 },
        { -0.25, 2, -0.5 },
        { 0.24, 2, 0.0 },
        { 1.5, 1, 2 },
        { -1.5, 1, -2 },
        { 7.3, 3, 22.0 / 3 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_DOUBLE_EQ(roundToPixel(c.value, c.scale), c.expected);
    }
}

TEST_F(GeometryTest, TransformStepsActInLocalSpace)
{
    // Rotate a quarter turn, then move 10 along the rotated x axis: that is straight down.
    auto t = AffineTransform::rotation(std::numbers::pi / 2).translated(10, 0);
    expectNear(t.apply(Point { 0, 0 }), { 0, 10 });
    expectNear(t.apply(Point { 1, 0 }), { 0, 11 });

    auto scaledThenMoved = AffineTransform::translation(5, 5).scaled(2, 3);
    // The step added last acts on the point first: (1, 1) scales to (2, 3), then moves by 5 to (7,
    // 8).
    expectNear(scaledThenMoved.apply(Point { 1, 1 }), { 7, 8 });

    // concatenating() applies the argument last.
    auto moveThenScale = AffineTransform::translation(5, 5).concatenating(AffineTransform::scale(2, 3));
    // Here the move comes first: (6, 6), then scaled to (12, 18).
    expectNear(moveThenScale.apply(Point { 1, 1 }), { 12, 18 });
}

TEST_F(GeometryTest, InverseUndoesATransformAndASingularOneIsKept)
{
    auto t = AffineTransform::rotation(0.7).scaled(2, 0.5).translated(3, -4);
    auto p = Point { 12.5, -3 };
    expectNear(t.inverted().apply(t.apply(p)), p);
    // after(t) applies t first, so this product should be the identity.
    auto back = t.inverted().after(t);
    EXPECT_NEAR(back.a, 1, 1e-12);
    EXPECT_NEAR(back.tx, 0, 1e-12);

    auto flat = AffineTransform::scale(0, 1);
    EXPECT_FALSE(flat.isInvertible());
    // A singular transform comes back unchanged, so callers that need a real inverse must ask
    // isInvertible() first.
    EXPECT_EQ(flat.inverted(), flat);
}

TEST_F(GeometryTest, ARectThroughARotationGivesItsBoundingBox)
{
    auto quarter = AffineTransform::rotation(std::numbers::pi / 2);
    // The corner (20, 0) goes to (0, 20) and (0, 10) to (-10, 0), so the box lies left of the
    // origin.
    expectNear(Rect(0, 0, 20, 10).applying(quarter), Rect(-10, 0, 10, 20));
    auto eighth = AffineTransform::rotation(std::numbers::pi / 4);
    // The square is centred on the origin, so after an eighth turn its box is as wide as its
    // diagonal, about 14.14.
    double side = 10 * std::sqrt(2.0);
    expectNear(Rect(-5, -5, 10, 10).applying(eighth), Rect(-side / 2, -side / 2, side, side));
    // A size has no position, so the translation is ignored; the sign of the scale is kept, giving
    // a negative height.
    EXPECT_EQ(Size(3, 4).applying(AffineTransform::scale(2, -1).translated(100, 100)), Size(6, -4));
}

TEST_F(GeometryTest, InterpolationGoesFromStartToEnd)
{
    const Rect from { 0, 0, 10, 10 };
    const Rect to { 100, 50, 20, 30 };
    // Both ends must be hit exactly, without rounding error.
    EXPECT_EQ(interpolate(from, to, 0), from);
    EXPECT_EQ(interpolate(from, to, 1), to);
    EXPECT_EQ(interpolate(from, to, 0.5), Rect(50, 25, 15, 20));
    EXPECT_EQ(interpolate(AffineTransform::identity(), AffineTransform::scale(3, 3), 0.5),
        AffineTransform::scale(2, 2));
}

} // namespace
} // namespace platform
