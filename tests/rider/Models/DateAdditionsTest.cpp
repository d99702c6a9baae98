#include "support/PlatformTest.h"

#include "rider/Models/DateAdditions.h"

#include <cstdint>
#include <limits>

using namespace tavo::test;
using namespace rider;

namespace {

class DateAdditionsTest : public PlatformTest { };

TEST_F(DateAdditionsTest, RoundsDatesToTheNearestMillisecond)
{
    const std::pair<double, std::int64_t> cases[] = {
        { 0.0, 0 },
        { 0.0005, 1 },
        { 0.0004, 0 },
        { 1596240000.0, 1596240000000 },
        { 1596240000.1236, 1596240000124 },
        { -0.0004, 0 },
        { -0.002, -2 },
        { std::numeric_limits<double>::quiet_NaN(), 0 },
        { 1e300, std::numeric_limits<std::int64_t>::max() },
    };
    for (const auto& [seconds, expected] : cases) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(rqRoundedMillisecondsSince1970(seconds), expected);
    }
}

TEST_F(DateAdditionsTest, CurrentTimeCutsInsteadOfRounding)
{
    clock().setSecondsSince1970(1767225600.0009);
    EXPECT_EQ(RQCurrentTimeMilliseconds(), 1767225600000);
    EXPECT_EQ(rqRoundedMillisecondsSince1970(1767225600.0009), 1767225600001);
}

TEST_F(DateAdditionsTest, MillisecondsSinceFollowsTheClock)
{
    std::int64_t start = RQCurrentTimeMilliseconds();
    EXPECT_EQ(RQMillisecondsSince(start), 0);
    clock().advance(2500ms);
    EXPECT_EQ(RQMillisecondsSince(start), 2500);
    EXPECT_EQ(RQMillisecondsSince(start + 4000), -1500);
}

TEST_F(DateAdditionsTest, MillisecondsSinceADistantTimeDoesNotOverflow)
{
    EXPECT_EQ(RQMillisecondsSince(std::numeric_limits<std::int64_t>::min()),
        std::numeric_limits<std::int64_t>::max());
}

} // namespace
