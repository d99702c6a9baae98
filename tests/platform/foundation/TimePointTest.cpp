#include "support/PlatformTest.h"

#include "platform/foundation/TimePoint.h"

#include <chrono>
#include <limits>
#include <optional>

using namespace tavo::test;
using platform::timePointFromSecondsSince1970;

namespace {

using Nanoseconds = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;
using Milliseconds = std::chrono::time_point<std::chrono::system_clock, std::chrono::milliseconds>;
using Seconds = std::chrono::time_point<std::chrono::system_clock, std::chrono::seconds>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

class TimePointTest : public PlatformTest { };

struct Case {
    double seconds;
    std::optional<long long> nanoseconds; // The count a nanosecond time point holds, if any.
    std::optional<long long> milliseconds;
    std::optional<long long> wholeSeconds;
};

// A nanosecond count ends at 2^63 ns, 2262-04-11T23:47:16.854775807Z; coarser counts reach the
// end of year 9999.
const Case kCases[] = {
    { 0, 0, 0, 0 },
    { 1445444940, 1445444940000000000, 1445444940000, 1445444940 },
    { 1445444940.75, 1445444940750000000, 1445444940750, 1445444940 }, // Cut toward zero.
    { -0.0015, -1500000, -1, 0 },
    { -1.5, -1500000000, -1500, -1 },
    { 9223372036.0, 9223372036000000000, 9223372036000, 9223372036 },
    { 9223372037.0, std::nullopt, 9223372037000, 9223372037 },
    { -9223372036.0, -9223372036000000000, -9223372036000, -9223372036 },
    { -9223372037.0, std::nullopt, -9223372037000, -9223372037 },
    { 1e10, std::nullopt, 10000000000000, 10000000000 }, // Milliseconds read as seconds.
    { 253402300799.0, std::nullopt, 253402300799000, 253402300799 },
    { 253402300800.0, std::nullopt, std::nullopt, std::nullopt },
    { -62135596800.0, std::nullopt, -62135596800000, -62135596800 },
    { -62135596801.0, std::nullopt, std::nullopt, std::nullopt },
    { 1e13, std::nullopt, std::nullopt, std::nullopt },
    { 1e300, std::nullopt, std::nullopt, std::nullopt },
    { -1e300, std::nullopt, std::nullopt, std::nullopt },
    { kNaN, std::nullopt, std::nullopt, std::nullopt },
    { kInfinity, std::nullopt, std::nullopt, std::nullopt },
    { -kInfinity, std::nullopt, std::nullopt, std::nullopt },
};

template <class TimePoint>
std::optional<long long> count(const std::optional<TimePoint>& date)
{
    return date ? std::optional<long long>(date->time_since_epoch().count()) : std::nullopt;
}

TEST_F(TimePointTest, ConvertsOnlyDatesTheCountCanHold)
{
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(count(timePointFromSecondsSince1970<Nanoseconds::duration>(c.seconds)), c.nanoseconds);
        EXPECT_EQ(count(timePointFromSecondsSince1970<Milliseconds::duration>(c.seconds)), c.milliseconds);
        EXPECT_EQ(count(timePointFromSecondsSince1970<Seconds::duration>(c.seconds)), c.wholeSeconds);
    }
}

} // namespace
