#include "rider/Models/DateAdditions.h"

#include "platform/foundation/Clock.h"

#include <cmath>
#include <limits>

namespace rider {

namespace {

// Dates far outside any the service sends are held at the ends of the range rather than left to
// an undefined conversion.
std::int64_t toInt64(double milliseconds)
{
    if (std::isnan(milliseconds))
        return 0;
    constexpr double kLimit = 9.2233720368547748e18; // Just below 2^63, exactly representable.
    if (milliseconds >= kLimit)
        return std::numeric_limits<std::int64_t>::max();
    if (milliseconds <= -kLimit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(milliseconds);
}

} // namespace

std::int64_t rqRoundedMillisecondsSince1970(double secondsSince1970)
{
    return toInt64(std::floor(secondsSince1970 * 1000.0 + 0.5));
}

std::int64_t RQCurrentTimeMilliseconds()
{
    return toInt64(platform::Clock::current().secondsSince1970() * 1000.0);
}

std::int64_t RQMillisecondsSince(std::int64_t milliseconds)
{
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(RQCurrentTimeMilliseconds(), milliseconds, &difference))
        return milliseconds < 0 ? std::numeric_limits<std::int64_t>::max()
                                : std::numeric_limits<std::int64_t>::min();
    return difference;
}

} // namespace rider
