/*
 * Checks how dates, given as seconds since 1970 in UTC, become text and are read back. Most tests
 * build a formatter from a pattern, a locale and a zone and compare its output with fixed text;
 * the log timestamp is instead compared with a formatter given the same pattern and zone. That
 * comparison depends on the process-wide TZ variable, which a scoped object changes and restores.
 * The last tests cover the wording for days near a given "now".
 */
#include "support/PlatformTest.h"

#include "platform/foundation/DateFormatter.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace tavo::test;
using platform::DateFormatter;

namespace {
constexpr const char* kLogPattern = "yyyy-MM-dd HH:mm:ss ZZZZ";
constexpr double kNewYear2026 = 1767225600.0; // 2026-01-01 00:00:00 UTC, a Thursday.
} // namespace

class DateFormatterTest : public PlatformTest { };

TEST_F(DateFormatterTest, FormatsTheLogPatternInFixedZones)
{
    struct Case {
        const char* zone;
        double date;
        const char* text;
    };
    // The same instant moves across days and offsets: 181 days after New Year is 1 July 00:00 UTC,
    // which New York, on summer time, shows as 30 June 20:00. The 0.999 case shows that a fraction
    // is dropped, not rounded up.
    const Case cases[] = {
        { "UTC", kNewYear2026, "2026-01-01 00:00:00 GMT" },
        { "Europe/Paris", kNewYear2026, "2026-01-01 01:00:00 GMT+01:00" },
        { "America/New_York", kNewYear2026, "2025-12-31 19:00:00 GMT-05:00" },
        { "America/New_York", kNewYear2026 + 181 * 86400.0, "2026-06-30 20:00:00 GMT-04:00" },
        { "Asia/Kolkata", kNewYear2026, "2026-01-01 05:30:00 GMT+05:30" },
        { "UTC", kNewYear2026 + 0.999, "2026-01-01 00:00:00 GMT" },
        { "UTC", -86400.0, "1969-12-31 00:00:00 GMT" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DateFormatter formatter(kLogPattern, "en_US_POSIX", c.zone);
        EXPECT_EQ(formatter.stringFromDate(c.date), c.text);
        EXPECT_EQ(DateFormatter::string(c.date, kLogPattern, "en_US_POSIX", c.zone), c.text);
    }
}

namespace {

// The C library's local zone set for one test, as the TZ variable sets it for a whole run.
class LocalZone {
public:
    explicit LocalZone(const char* zone)
    {
        // The old value is copied into a string before setenv, which may invalidate the pointer
        // that getenv returned.
        if (const char* before = std::getenv("TZ"))
            m_before = before;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~LocalZone()
    {
        if (m_before)
            ::setenv("TZ", m_before->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Empty when TZ was not set at all, which differs from set to an empty text; the destructor
    // then removes the variable.
    std::optional<std::string> m_before;
};

} // namespace

TEST_F(DateFormatterTest, LogTimestampReadsAsTheLogPatternDoesInTheLocalZone)
{
    // Zones of whole hours, of half and quarter hours, west and east, with and without summer
    // time; dates on both sides of a change of offset, at whole seconds and just before them.
    const char* zones[] = { "UTC", "Europe/Paris", "America/New_York", "Asia/Kolkata", "America/St_Johns",
        "Asia/Kathmandu", "Pacific/Chatham", "Australia/Lord_Howe", "Pacific/Kiritimati" };
    // 1774746000 and 1792890000 are 01:00 UTC on 29 March and 25 October 2026, when Paris changes
    // its offset. The others include 29 February 2000, the first second past a signed 32-bit
    // count, and the last second of 9999 in UTC.
    const double dates[] = { 0, 0.999, kNewYear2026, kNewYear2026 + 0.5, kNewYear2026 - 0.001,
        1774746000.0 - 1, 1774746000.0, 1792890000.0 - 0.25, 1792890000.0, 951782400.0, 2147483648.0,
        4102444800.0, 253402300799.0 };
    for (const char* zone : zones) {
        LocalZone local(zone);
        for (double date : dates) {
            SCOPED_TRACE(std::string(zone) + " " + std::to_string(date));
            EXPECT_EQ(DateFormatter::logTimestamp(date),
                DateFormatter(DateFormatter::kLogTimestampPattern, "en_US_POSIX", zone).stringFromDate(date));
        }
    }
}

TEST_F(DateFormatterTest, LogTimestampOfADateBeyondItsRangeIsTheFormattersText)
{
    LocalZone local("UTC");
    EXPECT_EQ(DateFormatter::logTimestamp(-86400.0), "1969-12-31 00:00:00 GMT");
    // Half a second before 1970 belongs to the second that began at 23:59:59, so the value is
    // rounded down; cutting towards zero would give 00:00:00 of the next day.
    EXPECT_EQ(DateFormatter::logTimestamp(-0.5), "1969-12-31 23:59:59 GMT");
    EXPECT_EQ(DateFormatter::logTimestamp(std::numeric_limits<double>::quiet_NaN()), "");
    EXPECT_EQ(DateFormatter::logTimestamp(1e300), "");
}

TEST_F(DateFormatterTest, UsesTheLocaleForNames)
{
    const char* pattern = "EEEE d MMMM yyyy";
    EXPECT_EQ(
        DateFormatter(pattern, "en_US_POSIX", "UTC").stringFromDate(kNewYear2026), "Thursday 1 January 2026");
    EXPECT_EQ(DateFormatter(pattern, "fr_FR", "UTC").stringFromDate(kNewYear2026), "jeudi 1 janvier 2026");
    EXPECT_EQ(DateFormatter(pattern, "cs_CZ", "UTC").stringFromDate(kNewYear2026), "čtvrtek 1 ledna 2026");
}

TEST_F(DateFormatterTest, FormatsFractionsOfASecond)
{
    DateFormatter iso("yyyy-MM-dd'T'HH:mm:ss.SSSXXX", "en_US_POSIX", "UTC");
    EXPECT_EQ(iso.stringFromDate(kNewYear2026 + 0.25), "2026-01-01T00:00:00.250Z");
    // Exact comparison works because 0.25 has an exact binary form and three fraction digits hold
    // it in full.
    EXPECT_EQ(iso.dateFromString("2026-01-01T00:00:00.250Z"), kNewYear2026 + 0.25);
    EXPECT_EQ(iso.dateFromString("2026-01-01T02:00:00.000+02:00"), kNewYear2026);
}

TEST_F(DateFormatterTest, ParsesWhatItFormats)
{
    for (const char* zone : { "UTC", "Europe/Paris", "America/New_York" }) {
        SCOPED_TRACE(zone);
        DateFormatter formatter(kLogPattern, "en_US_POSIX", zone);
        // The dates are whole seconds, since the pattern writes no fraction and one would be lost
        // on the way back.
        for (double date : { kNewYear2026, kNewYear2026 + 181 * 86400.0 + 17, -86400.0 }) {
            auto text = formatter.stringFromDate(date);
            SCOPED_TRACE(text);
            EXPECT_EQ(formatter.dateFromString(text), date);
        }
    }
    // The zone written in the text decides, whatever the formatter's own zone.
    DateFormatter utc(kLogPattern, "en_US_POSIX", "UTC");
    EXPECT_EQ(utc.dateFromString("2026-01-01 01:00:00 GMT+01:00"), kNewYear2026);
}

TEST_F(DateFormatterTest, RejectsTextThatDoesNotMatchExactly)
{
    DateFormatter formatter(kLogPattern, "en_US_POSIX", "UTC");
    // Fields out of range must fail rather than roll over, as 30 February would into March, and
    // the whole text must be used up, without even a leading space.
    const char* rejected[] = {
        "",
        "yesterday",
        "2026-01-01 00:00:00", // no zone
        "2026-01-01 00:00:00 GMT later", // text left over
        "2026-13-01 00:00:00 GMT", // no thirteenth month
        "2026-02-30 00:00:00 GMT", // no such day
        "2026-01-01 24:00:00 GMT",
        "2026/01/01 00:00:00 GMT", // other separators
        " 2026-01-01 00:00:00 GMT",
    };
    for (const char* text : rejected) {
        SCOPED_TRACE(text);
        EXPECT_EQ(formatter.dateFromString(text), std::nullopt);
    }
}

TEST_F(DateFormatterTest, GivesNoTextForADateThatIsNotANumber)
{
    DateFormatter formatter(kLogPattern, "en_US_POSIX", "UTC");
    EXPECT_EQ(formatter.stringFromDate(std::numeric_limits<double>::quiet_NaN()), "");
    EXPECT_EQ(formatter.stringFromDate(std::numeric_limits<double>::infinity()), "");
}

TEST_F(DateFormatterTest, WritesOnlyDatesOfFourDigitYears)
{
    DateFormatter formatter(kLogPattern, "en_US_POSIX", "UTC");
    struct Case {
        double seconds;
        const char* text;
    };
    // Both ends of the range are pinned: the first second of year 1 and the last of 9999 give
    // text, while half a second before or one second after gives none.
    const Case cases[] = {
        { -62135596800.0, "0001-01-03 00:00:00 GMT" }, // The Julian calendar before 1582.
        { -62135596800.5, "" },
        { 253402300799.0, "9999-12-31 23:59:59 GMT" },
        { 253402300800.0, "" },
        { 1e10, "2286-11-20 17:46:40 GMT" }, // Milliseconds read as seconds: odd, yet a date.
        { 1e13, "" },
        { 1e300, "" },
        { -1e300, "" },
        { std::numeric_limits<double>::max(), "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(formatter.stringFromDate(c.seconds), c.text);
    }
}

TEST_F(DateFormatterTest, RejectsAnUnknownTimeZone)
{
    EXPECT_THROW(DateFormatter(kLogPattern, "en_US_POSIX", "Mars/Olympus_Mons"), std::invalid_argument);
    // An empty zone name is an error, unlike leaving the zone out, which gives the formatter a
    // non-empty one of its own.
    EXPECT_THROW(DateFormatter(kLogPattern, "en_US_POSIX", ""), std::invalid_argument);
}

TEST_F(DateFormatterTest, ReportsItsSettings)
{
    DateFormatter formatter(kLogPattern, "fr_FR", "Europe/Paris");
    EXPECT_EQ(formatter.pattern(), kLogPattern);
    EXPECT_EQ(formatter.localeIdentifier(), "fr_FR");
    EXPECT_EQ(formatter.timeZoneIdentifier(), "Europe/Paris");
    EXPECT_FALSE(DateFormatter(kLogPattern).timeZoneIdentifier().empty());
}

TEST_F(DateFormatterTest, IsSafeToShareBetweenThreads)
{
    DateFormatter formatter(kLogPattern, "en_US_POSIX", "Europe/Paris");
    std::vector<std::string> expected;
    // The expected texts are made before the threads start and only read afterwards. Each step
    // adds a day and a second, so every text differs: day 3 is 2026-01-04 01:00:03 in Paris.
    for (int day = 0; day < 50; ++day)
        expected.push_back(formatter.stringFromDate(kNewYear2026 + day * 86400.0 + day));

    // Each thread counts in its own element, so no lock is needed; the total is read only after
    // the joins.
    std::vector<int> faults(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The index is captured by value because the loop changes it while the threads run.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 100; ++round) {
                for (int day = 0; day < 50; ++day) {
                    double date = kNewYear2026 + day * 86400.0 + day;
                    if (formatter.stringFromDate(date) != expected[day])
                        ++faults[t];
                    if (formatter.dateFromString(expected[day]) != date)
                        ++faults[t];
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(faults, std::vector<int>(4, 0));
}

TEST_F(DateFormatterTest, GivesTheLocalesPatternForADateAndATimeInStyles)
{
    struct Case {
        DateFormatter::Style date;
        DateFormatter::Style time;
        const char* locale;
        const char* text; // of kNewYear2026 in UTC
    };
    using Style = DateFormatter::Style;
    const Case cases[] = {
        { Style::Long, Style::Short, "en", "January 1, 2026 at 12:00\u202FAM" },
        { Style::Long, Style::None, "en", "January 1, 2026" },
        { Style::None, Style::Short, "en", "12:00\u202FAM" },
        { Style::Long, Style::Short, "de", "1. Januar 2026 um 00:00" },
        { Style::Medium, Style::None, "fr", "1 janv. 2026" },
    };
    for (const auto& c : cases) {
        const std::string pattern = DateFormatter::patternForStyles(c.date, c.time, c.locale);
        EXPECT_EQ(DateFormatter(pattern, c.locale, "UTC").stringFromDate(kNewYear2026), c.text) << pattern;
    }
}

TEST(RelativeDateFormatterTest, NamesYesterdayTodayAndTomorrowAndDatesTheRest)
{
    constexpr double kNow = 1767225600; // 2026-01-01 00:00 UTC
    platform::RelativeDateFormatter dates("en_US", "UTC");
    // The time part is produced by the formatter itself, so these cases test the day's name
    // without fixing how the locale writes a time.
    const auto time = [](double seconds) {
        return DateFormatter::string(seconds, DateFormatter::shortTimePattern("en_US"), "en_US", "UTC");
    };
    struct Case {
        double date;
        std::string expected;
    };
    // Calendar days count, not hours elapsed: 30 hours ahead is 2 January 06:00 and still
    // "Tomorrow", while 66 hours back is 29 December 06:00, three days away, and gets a date.
    const Case cases[] = {
        { kNow + 15.5 * 3600, "Today, " + time(kNow + 15.5 * 3600) },
        { kNow + 23.99 * 3600, "Today, " + time(kNow + 23.99 * 3600) },
        { kNow - 5.5 * 3600, "Yesterday, " + time(kNow - 5.5 * 3600) },
        { kNow + 30 * 3600, "Tomorrow, " + time(kNow + 30 * 3600) },
        { kNow - 66 * 3600, "Dec 29, 2025, " + time(kNow - 66 * 3600) },
        { std::nan(""), "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(dates.stringFromDate(c.date, kNow), c.expected);
    }
}

TEST(RelativeDateFormatterTest, TakesTheDayInItsOwnTimeZone)
{
    constexpr double kNow = 1767225600; // 2026-01-01 00:00 UTC, still Dec 31 in New York
    platform::RelativeDateFormatter dates("en_US", "America/New_York");
    // In New York now is 31 December 19:00, so an hour earlier is today and six hours later,
    // 01:00, is tomorrow. In UTC they would be yesterday and today. rfind with position 0 tests
    // the prefix only.
    EXPECT_EQ(dates.stringFromDate(kNow - 3600, kNow).rfind("Today, ", 0), 0u);
    EXPECT_EQ(dates.stringFromDate(kNow + 6 * 3600, kNow).rfind("Tomorrow, ", 0), 0u);
    EXPECT_THROW(platform::RelativeDateFormatter("en_US", "Mars/Olympus"), std::invalid_argument);
}
