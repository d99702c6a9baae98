#include "rider/Networking/RQCardExpiryDate.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/TimeZone.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

class RQCardExpiryDateTest : public PlatformTest {};

TEST_F(RQCardExpiryDateTest, ValidFromTheCurrentMonthOnForMonthsOneToTwelve)
{
    // 2026-06-15 12:00 UTC, in Berlin.
    clock().setSecondsSince1970(1781524800.0);
    platform::TimeZone::setCurrentForTesting("Europe/Berlin");
    struct Case {
        std::int64_t month;
        std::int64_t year;
        bool valid;
    };
    const Case cases[] = {
        { 6, 2026, true }, // This month.
        { 7, 2026, true },
        { 12, 2026, true },
        { 5, 2026, false }, // Last month.
        { 1, 2026, false },
        { 12, 2025, false }, // Last December.
        { 1, 2027, true },
        { 1, 2045, true }, // Any later year, also after 2039.
        { 12, 2099, true },
        { 13, 2030, false }, // Months above 12, whatever the year.
        { 13, 2026, false },
        { 99, 2099, false },
        { 0, 2030, false }, // Month 0 and negative months are no months.
        { 0, 2026, false },
        { -1, 2030, false },
        { 6, 26, false }, // Two digits are no year.
    };
    for (const auto& c : cases)
        EXPECT_EQ(rider::RQIsCardExpiryDateValid(c.month, c.year), c.valid) << c.month << "/" << c.year;
}

TEST_F(RQCardExpiryDateTest, TheCurrentMonthIsTheRidersInHisTimeZone)
{
    // 2026-01-01 00:30 UTC: still December 2025 in New York, already January 2026 in Berlin.
    clock().setSecondsSince1970(1767227400.0);
    platform::TimeZone::setCurrentForTesting("America/New_York");
    EXPECT_TRUE(rider::RQIsCardExpiryDateValid(12, 2025));
    platform::TimeZone::setCurrentForTesting("Europe/Berlin");
    EXPECT_FALSE(rider::RQIsCardExpiryDateValid(12, 2025));
    EXPECT_TRUE(rider::RQIsCardExpiryDateValid(1, 2026));
}

TEST_F(RQCardExpiryDateTest, TheMonthTurnsWithTheClock)
{
    platform::TimeZone::setCurrentForTesting("UTC");
    clock().setSecondsSince1970(1769903999.0); // 2026-01-31 23:59:59 UTC.
    EXPECT_TRUE(rider::RQIsCardExpiryDateValid(1, 2026));
    clock().advance(std::chrono::seconds(1));
    EXPECT_FALSE(rider::RQIsCardExpiryDateValid(1, 2026));
    EXPECT_TRUE(rider::RQIsCardExpiryDateValid(2, 2026));
}

} // namespace
} // namespace tavo::test
