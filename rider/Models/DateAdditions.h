#pragma once

// Millisecond times, as the service exchanges them: signed 64-bit counts of milliseconds since
// 1 January 1970. "Now" is the platform clock's, so tests control it. Any thread.

#include <cstdint>

namespace rider {

// A date (seconds since 1970) rounded to the nearest millisecond: the seconds times 1000, plus
// 0.5, rounded down. 0.0005 s gives 1.
std::int64_t rqRoundedMillisecondsSince1970(double secondsSince1970);

// Now, the seconds times 1000 cut toward zero (not rounded).
std::int64_t RQCurrentTimeMilliseconds();
// Milliseconds from `milliseconds` until now.
std::int64_t RQMillisecondsSince(std::int64_t milliseconds);

} // namespace rider
