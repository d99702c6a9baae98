/*
 * Checks the conversions between seconds and whole milliseconds since 1970, the elapsed time taken
 * from the test clock, and the dates a trip model accepts. Conversions stay within 64-bit limits
 * instead of overflowing. The model refuses an unusable number and keeps its earlier date.
 */
#include "support/PlatformTest.h"

#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "platform/model/PropertyValue.h"
#include "rider/Models/DateAdditions.h"
#include "rider/Models/RQTrip.h"

#include <chrono>
#include <stdexcept>

#include <cstdint>
#include <limits>

using namespace tavo::test;
using namespace rider;

namespace {

class DateAdditionsTest : public PlatformTest { };

// A trip the test can make (the rider application's trip class is elsewhere).
class SampleTrip final : public rider::RQTrip {
public:
    static const platform::ModelClass& staticModelClass()
    {
        static const auto cls = platform::ModelClassBuilder<SampleTrip, rider::RQTrip>("DateSampleTrip").build();
        return *cls;
    }
    const platform::ModelClass& modelClass() const override { return staticModelClass(); }
};

TEST_F(DateAdditionsTest, RoundsDatesToTheNearestMillisecond)
{
    // Half a millisecond rounds up: 0.0005 s is 0.5 ms and gives 1, while 0.4 ms gives 0. What is
    // not a number becomes 0, and a value too large stops at the integer maximum.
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
    // The clock stands 0.9 ms past the second: reading it drops the fraction, while the rounding
    // function goes up to 1.
    EXPECT_EQ(RQCurrentTimeMilliseconds(), 1767225600000);
    EXPECT_EQ(rqRoundedMillisecondsSince1970(1767225600.0009), 1767225600001);
}

TEST_F(DateAdditionsTest, MillisecondsSinceFollowsTheClock)
{
    std::int64_t start = RQCurrentTimeMilliseconds();
    EXPECT_EQ(RQMillisecondsSince(start), 0);
    clock().advance(2500ms);
    EXPECT_EQ(RQMillisecondsSince(start), 2500);
    // A start 4000 ms ahead of the original, with 2500 ms passed, gives 2500 - 4000 = -1500.
    EXPECT_EQ(RQMillisecondsSince(start + 4000), -1500);
}

TEST_F(DateAdditionsTest, MillisecondsSinceADistantTimeDoesNotOverflow)
{
    // Subtracting the smallest integer would exceed the range, so the result stays at the maximum.
    EXPECT_EQ(RQMillisecondsSince(std::numeric_limits<std::int64_t>::min()),
        std::numeric_limits<std::int64_t>::max());
}

TEST_F(DateAdditionsTest, ModelDatesRefuseNumbersThatAreNoDate)
{
    using Date = rider::RQTrip::Date;
    auto trip = std::make_shared<SampleTrip>();
    trip->setValueForKey("date", platform::Json(1445444940));
    const Date kept { std::chrono::seconds(1445444940) };
    ASSERT_EQ(trip->date(), kept);

    // The last number lies just past the seconds that a signed 64-bit count of nanoseconds can
    // hold, about 9223372036.85.
    const double refused[] = { 1e13, 1e300, -1e300, std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(), 9223372037.0 };
    for (double seconds : refused) {
        SCOPED_TRACE(seconds);
        EXPECT_THROW(trip->setValueForKey("date", platform::Json(seconds)), std::invalid_argument);
        EXPECT_EQ(trip->date(), kept);
        auto archive = trip->archivedValue();
        archive["date"] = seconds;
        // Setting a bad date throws, whereas reading it from an archive gives no model at all.
        EXPECT_EQ(platform::Model::unarchive(archive), nullptr);
    }
    EXPECT_NE(platform::Model::unarchive(trip->archivedValue()), nullptr); // The intact one reads.
    // Dates before 1970 and fractions of a second are valid.
    trip->setValueForKey("date", platform::Json(-1.5));
    EXPECT_EQ(trip->date(), Date(std::chrono::milliseconds(-1500)));
}

} // namespace
