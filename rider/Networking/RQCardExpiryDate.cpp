/*
 * Refuses impossible months, then compares the card's month and year with today's date, worked out
 * from the application clock in the current time zone.
 */
#include "rider/Networking/RQCardExpiryDate.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/TimePoint.h"
#include "platform/foundation/TimeZone.h"

#include <chrono>

namespace rider {

bool RQIsCardExpiryDateValid(std::int64_t month, std::int64_t year)
{
    if (month < 1 || month > 12)
        return false;
    const auto now = platform::timePointFromSecondsSince1970<std::chrono::seconds>(
        platform::Clock::current().secondsSince1970());
    if (!now)
        return false;
    const auto today = platform::TimeZone::current().gregorianDate(*now);
    const auto currentYear = static_cast<std::int64_t>(static_cast<int>(today.year()));
    const auto currentMonth = static_cast<std::int64_t>(static_cast<unsigned>(today.month()));
    // A different year settles it without the months: in June 2025, 1/2026 passes and 12/2024
    // fails.
    if (year != currentYear)
        return year > currentYear;
    return month >= currentMonth;
}

} // namespace rider
