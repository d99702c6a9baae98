#include "support/PlatformTest.h"

#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/TimeZone.h"

#include <chrono>
#include <stdexcept>

using namespace tavo::test;
using namespace std::chrono;
using platform::TimeZone;

namespace {

class TimeZoneTest : public PlatformTest { };

constexpr sys_seconds kNewYearUTC { 1767225600s }; // 2026-01-01 00:00:00 UTC.

TEST_F(TimeZoneTest, TheDayOfAnInstantDependsOnTheZone)
{
    struct Case {
        const char* zone;
        sys_seconds instant;
        year_month_day day;
    };
    const Case cases[] = {
        { "UTC", kNewYearUTC, 2026y / January / 1 },
        { "UTC", kNewYearUTC - 1s, 2025y / December / 31 },
        { "America/New_York", kNewYearUTC, 2025y / December / 31 },
        { "America/New_York", kNewYearUTC + 5h, 2026y / January / 1 },
        { "America/New_York", kNewYearUTC + 5h - 1s, 2025y / December / 31 },
        { "Asia/Tokyo", kNewYearUTC - 9h, 2026y / January / 1 },
        { "Asia/Tokyo", kNewYearUTC - 9h - 1s, 2025y / December / 31 },
        { "Asia/Kolkata", kNewYearUTC - 5h - 30min, 2026y / January / 1 },
        { "Pacific/Kiritimati", kNewYearUTC - 14h, 2026y / January / 1 },
        // Daylight saving time: Paris is two hours ahead in July, one in January.
        { "Europe/Paris", sys_days(2026y / July / 14) - 2h, 2026y / July / 14 },
        { "Europe/Paris", sys_days(2026y / July / 14) - 2h - 1s, 2026y / July / 13 },
        { "Europe/Paris", sys_days(2026y / January / 14) - 1h, 2026y / January / 14 },
        { "Europe/Paris", sys_days(2026y / January / 14) - 1h - 1s, 2026y / January / 13 },
        { "Etc/GMT+12", kNewYearUTC + 11h, 2025y / December / 31 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.instant.time_since_epoch().count()));
        EXPECT_EQ(TimeZone(c.zone).gregorianDate(c.instant), c.day);
    }
}

TEST_F(TimeZoneTest, AnUnknownZoneIsTheProgramsMistake)
{
    for (const char* identifier : { "", "Mars/Olympus_Mons", "America/Gotham" }) {
        SCOPED_TRACE(identifier);
        EXPECT_THROW(TimeZone { identifier }, std::invalid_argument);
        EXPECT_THROW(TimeZone::setCurrentForTesting(identifier), std::invalid_argument);
    }
}

TEST_F(TimeZoneTest, TheCurrentZoneIsPinnedForATestAndFreedByTheReset)
{
    const TimeZone system = TimeZone::current();
    EXPECT_FALSE(system.identifier().empty());

    TimeZone::setCurrentForTesting("Asia/Tokyo");
    EXPECT_EQ(TimeZone::current().identifier(), "Asia/Tokyo");
    EXPECT_EQ(TimeZone::current().gregorianDate(kNewYearUTC - 1h), 2026y / January / 1);
    TimeZone::setCurrentForTesting(std::nullopt);
    EXPECT_EQ(TimeZone::current(), system);

    TimeZone::setCurrentForTesting("America/New_York");
    platform::SharedInstances::resetAll();
    EXPECT_EQ(TimeZone::current(), system);
}

} // namespace
