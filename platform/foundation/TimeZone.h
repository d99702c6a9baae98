#pragma once

// A time zone by its Olson identifier ("Europe/Paris", "UTC"), with what the application reads
// from it: the calendar day an instant falls on there. A plain value; any thread.
//
//   auto zone = platform::TimeZone::current();                 // the user's zone
//   zone.gregorianDate(std::chrono::sys_seconds(1767225600s)); // 2026-01-01 in Paris,
//                                                              // 2025-12-31 in New York
//
// Dates a rider reads as days or months (a card's expiry month, "today") are judged in the
// user's zone, never in UTC. Tests pin the current zone with setCurrentForTesting, so that no test
// depends on the zone of the machine it runs on; the shared-instance reset clears it.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class TimeZone {
public:
    // Throws std::invalid_argument for an identifier that the time zone data does not know: the
    // identifiers come from the program, not from the user.
    explicit TimeZone(const std::string& identifier);

    // The test override, else the system's zone (TZ, else /etc/localtime); a system zone that
    // cannot be told behaves as UTC.
    static TimeZone current();

    // The identifier as the time zone data has it ("America/New_York").
    const std::string& identifier() const { return m_identifier; }

    // The day of the (proleptic) Gregorian calendar on which `instant` falls in this zone,
    // daylight saving time included.
    std::chrono::year_month_day gregorianDate(std::chrono::sys_seconds instant) const;
    // How far this zone's clock is ahead of GMT at `instant` (daylight saving included).
    std::chrono::seconds secondsFromGMT(std::chrono::sys_seconds instant) const;

    bool operator==(const TimeZone& other) const { return m_identifier == other.m_identifier; }

    // nullopt removes the override. Throws as the constructor does.
    static void setCurrentForTesting(const std::optional<std::string>& identifier);

private:
    struct Impl; // Holds the ICU zone, which is immutable and so shared between copies.
    explicit TimeZone(std::shared_ptr<const Impl>);

    std::shared_ptr<const Impl> m_impl;
    std::string m_identifier;
};

} // namespace platform
