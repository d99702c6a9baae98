/*
 * Checks the sign, degree conversion and distance helpers against exact values, including the ends
 * of their ranges.
 */
#include "support/PlatformTest.h"

#include "rider/Models/MathFunctions.h"

#include <climits>
#include <numbers>

using namespace tavo::test;
using namespace rider;

namespace {

class MathFunctionsTest : public PlatformTest { };

TEST_F(MathFunctionsTest, SignOfIntegers)
{
    // The extremes catch a sign worked out by negating, which overflows for LONG_MIN, or by
    // narrowing the value to int first.
    const std::pair<long, int> cases[]
        = { { -7, -1 }, { 0, 0 }, { 5, 1 }, { LONG_MIN, -1 }, { LONG_MAX, 1 } };
    for (const auto& [value, sign] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(RQSign(value), sign);
    }
}

TEST_F(MathFunctionsTest, DegreesToRadiansInSinglePrecision)
{
    // Exact comparison works because the expected value is computed in double and rounded to float
    // once.
    EXPECT_EQ(RQDegreesToRadians(180), static_cast<float>(std::numbers::pi));
    EXPECT_EQ(RQDegreesToRadians(90), static_cast<float>(std::numbers::pi / 2));
    EXPECT_EQ(RQDegreesToRadians(0), 0.0f);
    EXPECT_EQ(RQDegreesToRadians(-360), static_cast<float>(-2 * std::numbers::pi));
}

TEST_F(MathFunctionsTest, DistanceBetweenPoints)
{
    // Differences of 3 and 4 give exactly 5, here and from (-1, -1) to (2, 3).
    EXPECT_EQ(RQDistanceBetweenPoints(0, 0, 3, 4), 5.0f);
    EXPECT_EQ(RQDistanceBetweenPoints(-1, -1, 2, 3), 5.0f);
    EXPECT_EQ(RQDistanceBetweenPoints(7.5f, 2, 7.5f, 2), 0.0f);
    // Summed in double precision: no overflow where float squares would overflow.
    EXPECT_FLOAT_EQ(RQDistanceBetweenPoints(0, 0, 3e20f, 4e20f), 5e20f);
}

} // namespace
