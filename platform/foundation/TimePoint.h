#pragma once

// Numbers from outside (answers, files) turned into time points. A double of seconds since 1970
// converts to a std::chrono time point only when the result fits: a count of milliseconds read
// as seconds (1e10), 1e300, NaN or an infinity would otherwise overflow the tick count, which is
// undefined behaviour. Such a number is not a date; callers treat it as a malformed value.
//
//   if (auto date = platform::timePointFromSecondsSince1970(json.get<double>()))
//       trip.setDate(*date);

#include <chrono>
#include <cmath>
#include <optional>
#include <type_traits>

namespace platform {

// The dates accepted at all: 0001-01-01T00:00:00Z to 9999-12-31T23:59:59Z, the years a date
// formatter can write with four digits.
inline constexpr double kEarliestSecondsSince1970 = -62135596800.0;
inline constexpr double kLatestSecondsSince1970 = 253402300799.0;

// `seconds` since 1970 as a time point of system_clock counted in D, cut toward zero to D's
// precision; nullopt for NaN, infinities, dates outside the years above and dates that D's count
// cannot hold (a nanosecond count ends in 2262).
template <class D = std::chrono::system_clock::duration>
std::optional<std::chrono::time_point<std::chrono::system_clock, D>> timePointFromSecondsSince1970(double seconds)
{
    if (!std::isfinite(seconds) || seconds < kEarliestSecondsSince1970 || seconds > kLatestSecondsSince1970)
        return std::nullopt;
    using Rep = typename D::rep;
    constexpr auto kTicksPerSecond = D::period::den;
    static_assert(D::period::num == 1 && std::is_integral_v<Rep>, "a whole count of seconds or of a fraction of one");
    // Whole seconds and the fraction apart: a double holds the whole seconds of these years
    // exactly, but not their nanosecond count. Overflow is checked exactly, in integers.
    const double whole = std::trunc(seconds);
    const auto fraction = static_cast<Rep>((seconds - whole) * static_cast<double>(kTicksPerSecond));
    Rep ticks {};
    if (__builtin_mul_overflow(static_cast<Rep>(whole), static_cast<Rep>(kTicksPerSecond), &ticks)
        || __builtin_add_overflow(ticks, fraction, &ticks))
        return std::nullopt;
    return std::chrono::time_point<std::chrono::system_clock, D>(D(ticks));
}

} // namespace platform
