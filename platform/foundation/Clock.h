#pragma once

// Every "now", timer, delay and animation time goes through the current Clock. The program runs
// on the real clock; tests switch to the manual clock and advance it, which fires the main run
// loop's due timers and delayed blocks in time order, with no real waiting:
//
//   auto& clock = platform::Clock::useManualForTesting();
//   platform::dispatchAfterMain(4s, [&] { fired = true; });
//   clock.advance(4s);                  // runs the block, then anything it queued on main
//
// now() and secondsSince1970() may be read from any thread; advance() is main-thread only.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace platform {

using Duration = std::chrono::nanoseconds;
using TimePoint = std::chrono::steady_clock::time_point;

// A Duration from seconds as a double, cut to whole nanoseconds. Seconds often come from outside
// (answers, settings), so NaN counts as zero and a value beyond about 31 years saturates there:
// far longer than any delay means, and still safe to add to any clock's now.
inline constexpr double kMaxDurationSeconds = 1e9;
inline Duration fromSeconds(double seconds)
{
    if (seconds != seconds)
        return Duration::zero();
    if (seconds > kMaxDurationSeconds)
        seconds = kMaxDurationSeconds;
    else if (seconds < -kMaxDurationSeconds)
        seconds = -kMaxDurationSeconds;
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds));
}
inline double toSeconds(Duration d) { return std::chrono::duration<double>(d).count(); }

class ManualClock;

class Clock {
public:
    virtual ~Clock() = default;

    // Monotonic time, for timers and intervals.
    virtual TimePoint now() const = 0;
    // Wall-clock time in seconds since 1970, for dates and "epoch" fields.
    virtual double secondsSince1970() const = 0;
    // Milliseconds since 1970, cut to a whole number.
    std::int64_t millisecondsSince1970() const;

    virtual bool isManual() const { return false; }

    // The clock in force.
    static Clock& current();
    // Switches to the manual clock (set back to its starting time) and returns it; resetAll() of
    // the shared instances switches back to the real clock.
    static ManualClock& useManualForTesting();
    static void useRealClock();
};

class ManualClock final : public Clock {
public:
    // The wall time a fresh manual clock shows: 2026-01-01 00:00:00 UTC.
    static constexpr double kStartSecondsSince1970 = 1767225600.0;

    TimePoint now() const override;
    double secondsSince1970() const override;
    bool isManual() const override { return true; }

    // Moves time forward by `d`, stopping at each due timer or delayed block of the main run
    // loop to fire it (and to run what it queued on the main queue) in time order.
    void advance(Duration d);
    void setSecondsSince1970(double);
    void resetToStart();

private:
    friend class RunLoop;
    void setNow(TimePoint);

    mutable std::mutex m_mutex; // Guards the two times below; readers may be worker threads.
    TimePoint m_now { std::chrono::steady_clock::time_point(std::chrono::hours(1)) };
    double m_wallAtNow { kStartSecondsSince1970 };
};

// The main thread is the one that started the process.
bool isMainThread();
// Programmer error when called elsewhere: throws std::logic_error naming the caller.
void assertMainThread(const char* where = __builtin_FUNCTION());

} // namespace platform
