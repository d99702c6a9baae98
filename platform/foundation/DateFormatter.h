#pragma once

// Dates as text and back through an ICU date pattern, in a fixed locale and time zone. One
// formatter may be used from several threads at once (the request logs format dates on worker
// threads); calls are serialised inside.
//
//   platform::DateFormatter log("yyyy-MM-dd HH:mm:ss ZZZZ", "en_US_POSIX", "UTC");
//   log.stringFromDate(1767225600);                   // "2026-01-01 00:00:00 GMT"
//   log.dateFromString("2026-01-01 01:00:00 GMT+01:00"); // 1767225600

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class DateFormatter {
public:
    // `pattern` is an ICU date pattern. The time zone is the local one when nullopt, else an
    // Olson identifier ("UTC", "America/New_York"). Throws std::invalid_argument for a time zone
    // that ICU does not know or a pattern it refuses (it takes most text as literal): both come
    // from the program, not from the user.
    explicit DateFormatter(std::string pattern, std::string localeIdentifier = "en_US_POSIX",
        std::optional<std::string> timeZoneIdentifier = std::nullopt);
    ~DateFormatter();
    DateFormatter(DateFormatter&&) noexcept;
    DateFormatter& operator=(DateFormatter&&) noexcept;

    const std::string& pattern() const;
    const std::string& localeIdentifier() const;
    // The zone in use ("Europe/Paris"), the local one resolved.
    std::string timeZoneIdentifier() const;

    // The date's text; empty for a date that is not a finite number or lies outside the years
    // 1-9999 (kEarliestSecondsSince1970 to kLatestSecondsSince1970).
    std::string stringFromDate(double secondsSince1970) const;
    // The date a whole text denotes, or nullopt when the text does not match the pattern (no
    // guessed fields, nothing left over, no leading white space; ICU does let extra white space
    // stand before a field inside the text).
    std::optional<double> dateFromString(std::string_view) const;

    // One date formatted once, for callers that do not keep a formatter.
    static std::string string(double secondsSince1970, std::string pattern,
        std::string localeIdentifier = "en_US_POSIX",
        std::optional<std::string> timeZoneIdentifier = std::nullopt);

    // The pattern of logTimestamp().
    static constexpr const char* kLogTimestampPattern = "yyyy-MM-dd HH:mm:ss ZZZZ";
    // The text DateFormatter(kLogTimestampPattern, "en_US_POSIX") gives for the date in the local
    // zone ("2026-01-01 00:00:00 GMT", "2026-07-01 02:00:00 GMT+02:00"), made from the C library's
    // local time for the dates of 1970 to 9999. A program logs from its first moment, and ICU's
    // formatter would load its locale, calendar and zone-name data (some 4 MB resident) before
    // anything else needs them. Other dates go through ICU. Any thread.
    static std::string logTimestamp(double secondsSince1970);

    // The locale's ICU pattern for a time without a date in the short style ("h:mm a" in en_US).
    static std::string shortTimePattern(const std::string& localeIdentifier);
    // The locale's ICU pattern for a date and a time in the given styles, either of them None to
    // leave it out ("MMMM d, y 'at' h:mm a" for long and short in en_US).
    enum class Style { None, Short, Medium, Long, Full };
    static std::string patternForStyles(Style dateStyle, Style timeStyle, const std::string& localeIdentifier);

private:
    struct Impl; // Owns the ICU formatter and the mutex that serialises its use.
    std::unique_ptr<Impl> m_impl;
};

// A date as a person reads it in a list of past events: the medium date and the short time of a
// locale ("Dec 3, 2026, 4:05 PM"), with the day named instead when it is yesterday, today or
// tomorrow ("Yesterday, 4:05 PM"). Which day is today comes from the clock given, so tests decide
// it. Main thread only.
//
//   platform::RelativeDateFormatter dates(platform::Locale::current().identifier());
//   title = dates.stringFromDate(trip.date, platform::Clock::current().secondsSince1970());
class RelativeDateFormatter {
public:
    // Whether the short time follows the day ("Dec 3, 2026, 4:05 PM") or the day stands alone
    // ("Dec 3, 2026", "Today").
    enum class TimeStyle { Short, None };

    // The time zone is the local one when nullopt, else an Olson identifier; an unknown one throws
    // std::invalid_argument.
    explicit RelativeDateFormatter(std::string localeIdentifier,
        std::optional<std::string> timeZoneIdentifier = std::nullopt, TimeStyle = TimeStyle::Short);
    ~RelativeDateFormatter();
    RelativeDateFormatter(RelativeDateFormatter&&) noexcept;
    RelativeDateFormatter& operator=(RelativeDateFormatter&&) noexcept;

    // Empty for a date that is not a finite number or lies outside the years 1-9999.
    std::string stringFromDate(double secondsSince1970, double nowSecondsSince1970) const;

private:
    struct Impl; // Owns the ICU formatters.
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
