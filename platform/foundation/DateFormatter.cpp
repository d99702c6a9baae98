/*
 * Turns seconds since 1970 into text and back with ICU, whose dates count milliseconds, hence the
 * factors of 1000. DateFormatter wraps one pattern, locale and time zone, locks its ICU format for
 * each use and parses strictly; its static helpers build a throwaway formatter or ask ICU for a
 * locale's pattern. logTimestamp writes its text with the C library and goes back to ICU for times
 * that path does not take. RelativeDateFormatter names yesterday, today and tomorrow in the
 * locale's words and writes other days as plain dates. Dates out of range give empty text.
 */
#include "platform/foundation/DateFormatter.h"

#include "platform/foundation/TimePoint.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <stdexcept>

namespace platform {

struct DateFormatter::Impl {
    std::string pattern;
    std::string localeIdentifier;
    std::unique_ptr<icu::SimpleDateFormat> format;
    // ICU formatters keep a calendar that each format and parse call writes to, so they are not
    // safe to share between threads; this guards `format`.
    mutable std::mutex mutex;
};

DateFormatter::DateFormatter(
    std::string pattern, std::string localeIdentifier, std::optional<std::string> timeZoneIdentifier)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->pattern = std::move(pattern);
    m_impl->localeIdentifier = std::move(localeIdentifier);

    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(
        icu::UnicodeString::fromUTF8(m_impl->pattern), icu::Locale(m_impl->localeIdentifier.c_str()), status);
    if (U_FAILURE(status))
        throw std::invalid_argument(
            "DateFormatter: bad pattern \"" + m_impl->pattern + "\": " + u_errorName(status));

    // Without an identifier the format keeps ICU's default time zone.
    if (timeZoneIdentifier) {
        std::unique_ptr<icu::TimeZone> zone(
            icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(*timeZoneIdentifier)));
        // ICU answers an unknown identifier with its "unknown" zone (behaving as GMT) rather
        // than an error, which would silently shift every date.
        if (!zone || *zone == icu::TimeZone::getUnknown())
            throw std::invalid_argument("DateFormatter: unknown time zone \"" + *timeZoneIdentifier + "\"");
        // adoptTimeZone takes ownership, so the pointer is released to it rather than freed here
        // as well.
        format->adoptTimeZone(zone.release());
    }

    // Strict parsing: the whole text must follow the pattern, with no guessing of fields, no
    // skipped white space and no half-matched literals.
    format->setLenient(false);
    format->setBooleanAttribute(UDAT_PARSE_ALLOW_WHITESPACE, false, status);
    format->setBooleanAttribute(UDAT_PARSE_ALLOW_NUMERIC, false, status);
    format->setBooleanAttribute(UDAT_PARSE_PARTIAL_LITERAL_MATCH, false, status);
    format->setBooleanAttribute(UDAT_PARSE_MULTIPLE_PATTERNS_FOR_MATCH, false, status);
    m_impl->format = std::move(format);
}

// Defined here, where Impl is complete, as unique_ptr needs. A moved-from formatter has no Impl
// and can just be destroyed or assigned to.
DateFormatter::~DateFormatter() = default;
DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;

const std::string& DateFormatter::pattern() const
{
    return m_impl->pattern;
}
const std::string& DateFormatter::localeIdentifier() const
{
    return m_impl->localeIdentifier;
}

std::string DateFormatter::timeZoneIdentifier() const
{
    icu::UnicodeString id;
    {
        std::lock_guard lock(m_impl->mutex);
        // Asked of the format rather than remembered, so it also names the default zone when the
        // constructor was given none.
        m_impl->format->getTimeZone().getID(id);
    }
    std::string text;
    id.toUTF8String(text);
    return text;
}

std::string DateFormatter::stringFromDate(double secondsSince1970) const
{
    // Beyond the four-digit years ICU's calendar arithmetic leaves its tested range (and a
    // millisecond count of 1e300 is no date at all).
    if (!std::isfinite(secondsSince1970) || secondsSince1970 < kEarliestSecondsSince1970
        || secondsSince1970 > kLatestSecondsSince1970)
        return {};
    icu::UnicodeString text;
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->format->format(secondsSince1970 * 1000.0, text);
    }
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::optional<double> DateFormatter::dateFromString(std::string_view text) const
{
    icu::UnicodeString input
        = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // An empty text is no date, and the test below needs a first character.
    if (input.isEmpty())
        return std::nullopt;
    // ICU skips white space before any field, even when strict; at least the text must not
    // start with some that the pattern does not.
    if (u_isUWhiteSpace(input.char32At(0))
        && (m_impl->pattern.empty() || !std::isspace(static_cast<unsigned char>(m_impl->pattern.front()))))
        return std::nullopt;
    icu::ParsePosition position(0);
    UDate date;
    {
        std::lock_guard lock(m_impl->mutex);
        date = m_impl->format->parse(input, position);
    }
    // The error index stays at -1 unless a field failed to match. A parse can also stop early
    // without an error: "2026-01-01x" under "yyyy-MM-dd" ends at index 10 of 11, and is refused.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
        return std::nullopt;
    return date / 1000.0;
}

std::string DateFormatter::logTimestamp(double secondsSince1970)
{
    // The second ICU shows: that of the whole milliseconds, towards the past.
    const double second = std::floor(std::floor(secondsSince1970 * 1000.0) / 1000.0);
    // Written as a negation so that NaN, for which both comparisons are false, also goes to ICU's
    // path, where stringFromDate answers with empty text. Times before 1970 go there too: -0.0004
    // s is floored to -1 ms and then to second -1.
    if (!(second >= 0 && second <= kLatestSecondsSince1970))
        return string(secondsSince1970, kLogTimestampPattern);
    struct tm local {};
    const auto time = static_cast<std::time_t>(second);
    if (!localtime_r(&time, &local))
        return string(secondsSince1970, kLogTimestampPattern);
    // ICU's localized GMT format of English: "GMT" alone at a zero offset, else hours and
    // minutes, and seconds only where the offset has some.
    char offset[32] = "";
    // Worked out from the size of the offset, with the sign kept apart, so that division does not
    // yield negative parts: -12600 s gives '-', 3 hours and 210 % 60 = 30 minutes, or "-03:30".
    if (long gmtOffset = local.tm_gmtoff; gmtOffset != 0) {
        const char sign = gmtOffset < 0 ? '-' : '+';
        gmtOffset = gmtOffset < 0 ? -gmtOffset : gmtOffset;
        const long hours = gmtOffset / 3600;
        const long minutes = gmtOffset / 60 % 60;
        const long seconds = gmtOffset % 60;
        if (seconds)
            std::snprintf(offset, sizeof offset, "%c%02ld:%02ld:%02ld", sign, hours, minutes, seconds);
        else
            std::snprintf(offset, sizeof offset, "%c%02ld:%02ld", sign, hours, minutes);
    }
    char text[128];
    // tm counts years from 1900 and months from 0. The text is meant to match what
    // kLogTimestampPattern gives, as either path may serve the next log line.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d GMT%s", local.tm_year + 1900, local.tm_mon + 1,
        local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, offset);
    return text;
}

std::string DateFormatter::string(double secondsSince1970, std::string pattern, std::string localeIdentifier,
    std::optional<std::string> timeZoneIdentifier)
{
    // Builds a whole ICU formatter for this one call, so it costs far more than formatting with a
    // kept DateFormatter, and it throws for a bad pattern or time zone as the constructor does.
    return DateFormatter(std::move(pattern), std::move(localeIdentifier), std::move(timeZoneIdentifier))
        .stringFromDate(secondsSince1970);
}

namespace {

// The pattern of an ICU date format, or `fallback` when ICU made none of the simple kind.
std::string dateFormatterPatternOf(const std::unique_ptr<icu::DateFormat>& format, const char* fallback)
{
    // The cast also gives null for a null format, so a failed ICU creation ends in the fallback
    // too.
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get());
    if (!simple)
        return fallback;
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    std::string result;
    pattern.toUTF8String(result);
    return result;
}

icu::DateFormat::EStyle icuDateFormatStyle(DateFormatter::Style style)
{
    switch (style) {
    case DateFormatter::Style::None:
        return icu::DateFormat::kNone;
    case DateFormatter::Style::Short:
        return icu::DateFormat::kShort;
    case DateFormatter::Style::Medium:
        return icu::DateFormat::kMedium;
    case DateFormatter::Style::Long:
        return icu::DateFormat::kLong;
    case DateFormatter::Style::Full:
        return icu::DateFormat::kFull;
    }
    return icu::DateFormat::kNone;
}

} // namespace

std::string DateFormatter::shortTimePattern(const std::string& localeIdentifier)
{
    return dateFormatterPatternOf(std::unique_ptr<icu::DateFormat>(icu::DateFormat::createTimeInstance(
                                      icu::DateFormat::kShort, icu::Locale(localeIdentifier.c_str()))),
        "HH:mm");
}

std::string DateFormatter::patternForStyles(Style dateStyle, Style timeStyle, const std::string& localeIdentifier)
{
    return dateFormatterPatternOf(
        std::unique_ptr<icu::DateFormat>(icu::DateFormat::createDateTimeInstance(icuDateFormatStyle(dateStyle),
            icuDateFormatStyle(timeStyle), icu::Locale(localeIdentifier.c_str()))),
        "yyyy-MM-dd HH:mm");
}

struct RelativeDateFormatter::Impl {
    std::unique_ptr<icu::DateFormat> dateAndTime;
    std::unique_ptr<icu::DateFormat> time;
    // May stay null when ICU has no day names for the locale; stringFromDate then writes plain
    // dates.
    std::unique_ptr<icu::RelativeDateTimeFormatter> dayNames;
    std::unique_ptr<icu::Calendar> calendar;
    // How the locale joins a date and a time: "{1}, {0}" in English; "{1}" without a time.
    icu::UnicodeString glue;
};

RelativeDateFormatter::RelativeDateFormatter(
    std::string localeIdentifier, std::optional<std::string> timeZoneIdentifier, TimeStyle timeStyle)
    : m_impl(std::make_unique<Impl>())
{
    const icu::Locale locale(localeIdentifier.c_str());
    std::unique_ptr<icu::TimeZone> zone;
    if (timeZoneIdentifier) {
        zone.reset(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(*timeZoneIdentifier)));
        if (!zone || *zone == icu::TimeZone::getUnknown())
            throw std::invalid_argument("RelativeDateFormatter: unknown time zone \"" + *timeZoneIdentifier + "\"");
    } else {
        // The zone is made explicit even when none is given, so the calendar and both formats
        // agree on where a day begins.
        zone.reset(icu::TimeZone::createDefault());
    }

    UErrorCode status = U_ZERO_ERROR;
    m_impl->dateAndTime.reset(icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium,
        timeStyle == TimeStyle::None ? icu::DateFormat::kNone : icu::DateFormat::kShort, locale));
    m_impl->time.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
    // The calendar takes ownership of the zone it is given, hence the clone; setTimeZone below
    // copies from the original.
    m_impl->calendar.reset(icu::Calendar::createInstance(zone->clone(), locale, status));
    if (!m_impl->dateAndTime || !m_impl->time || U_FAILURE(status))
        throw std::runtime_error("RelativeDateFormatter: no date formats for \"" + localeIdentifier + "\"");
    m_impl->dateAndTime->setTimeZone(*zone);
    m_impl->time->setTimeZone(*zone);

    // From here on an ICU failure is not fatal: status starts afresh for each step, and a missing
    // part has a substitute.
    status = U_ZERO_ERROR;
    auto dayNames = std::make_unique<icu::RelativeDateTimeFormatter>(
        locale, nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_FOR_BEGINNING_OF_SENTENCE, status);
    if (U_SUCCESS(status))
        m_impl->dayNames = std::move(dayNames);

    status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
    m_impl->glue = U_SUCCESS(status) && generator ? generator->getDateTimeFormat() : icu::UnicodeString(u"{1}, {0}");
    // Without {0} the glue has no place for the time, so stringFromDate's second replacement finds
    // nothing and the day name stands alone.
    if (timeStyle == TimeStyle::None)
        m_impl->glue = icu::UnicodeString(u"{1}");
}

RelativeDateFormatter::~RelativeDateFormatter() = default;
RelativeDateFormatter::RelativeDateFormatter(RelativeDateFormatter&&) noexcept = default;
RelativeDateFormatter& RelativeDateFormatter::operator=(RelativeDateFormatter&&) noexcept = default;

std::string RelativeDateFormatter::stringFromDate(double secondsSince1970, double nowSecondsSince1970) const
{
    if (!std::isfinite(secondsSince1970) || secondsSince1970 < kEarliestSecondsSince1970
        || secondsSince1970 > kLatestSecondsSince1970)
        return {};
    // ICU's Julian day changes at midnight in the calendar's zone, so the difference counts
    // calendar days and not spans of 24 hours: 23:50 and 00:10 twenty minutes later are one day
    // apart.
    auto julianDay = [this](double seconds) {
        UErrorCode status = U_ZERO_ERROR;
        m_impl->calendar->setTime(seconds * 1000.0, status);
        const auto day = m_impl->calendar->get(UCAL_JULIAN_DAY, status);
        return U_SUCCESS(status) ? std::optional<int>(day) : std::nullopt;
    };
    const auto day = julianDay(secondsSince1970);
    // A now that is not finite leaves today unset, and the date is written in plain form.
    const auto today = std::isfinite(nowSecondsSince1970) ? julianDay(nowSecondsSince1970) : std::nullopt;

    icu::UnicodeString text;
    if (day && today && std::abs(*day - *today) <= 1 && m_impl->dayNames) {
        // Day 100 seen from day 101 is LAST (yesterday), the same day THIS, and day 102 NEXT
        // (tomorrow).
        const auto direction = *day < *today ? UDAT_DIRECTION_LAST : *day > *today ? UDAT_DIRECTION_NEXT : UDAT_DIRECTION_THIS;
        icu::UnicodeString dayName;
        icu::UnicodeString time;
        UErrorCode status = U_ZERO_ERROR;
        m_impl->dayNames->format(direction, UDAT_ABSOLUTE_DAY, dayName, status);
        m_impl->time->format(secondsSince1970 * 1000.0, time);
        if (U_SUCCESS(status)) {
            // With the glue "{1}, {0}", "Today" and "2:05 PM" become "Today, 2:05 PM".
            text = m_impl->glue;
            text.findAndReplace(u"{1}", dayName);
            text.findAndReplace(u"{0}", time);
        }
    }
    // Still empty when the day is further off, a day number is missing or ICU failed above, and
    // the ordinary medium date takes over.
    if (text.isEmpty())
        m_impl->dateAndTime->format(secondsSince1970 * 1000.0, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace platform
