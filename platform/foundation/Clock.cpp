/*
 * Holds the process's two clocks, real and manual, and an atomic pointer to the one in force,
 * which any thread may load through Clock::current(). The manual clock keeps a monotonic and a
 * wall time behind a mutex and moves them together in setNow. Switching to it also arranges, once,
 * that resetting the shared instances brings the real clock back. The main-thread checks compare
 * against the thread that ran static initialisation.
 */
#include "platform/foundation/Clock.h"

#include "platform/foundation/SharedInstances.h"

#include <stdexcept>
#include <string>
#include <thread>

namespace platform {

namespace {

class RealClock final : public Clock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    double secondsSince1970() const override
    {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    }
};

// Never destroyed: a worker thread may still read the clock (an HTTP transfer stamping its
// answer) while the process exits and runs the static destructors.
template <class T> union Immortal {
    constexpr Immortal()
        : value()
    {
    }
    ~Immortal() { }
    T value;
};

constinit Immortal<RealClock> s_realClock;
constinit Immortal<ManualClock> s_manualClock;
std::atomic<Clock*> s_current { &s_realClock.value };

// Static initialisation runs on the thread that starts the process.
const std::thread::id s_mainThreadId = std::this_thread::get_id();

} // namespace

std::int64_t Clock::millisecondsSince1970() const
{
    return static_cast<std::int64_t>(secondsSince1970() * 1000.0);
}

Clock& Clock::current()
{
    return *s_current.load(std::memory_order_acquire);
}

ManualClock& Clock::useManualForTesting()
{
    static const bool hooked = [] {
        SharedInstances::addResetHook([] { Clock::useRealClock(); });
        return true;
    }();
    (void)hooked;
    // Wound back before it is published, so a thread that first meets the manual clock here does
    // not read the time of an earlier use.
    s_manualClock.value.resetToStart();
    s_current.store(&s_manualClock.value, std::memory_order_release);
    return s_manualClock.value;
}

void Clock::useRealClock()
{
    s_current.store(&s_realClock.value, std::memory_order_release);
}

TimePoint ManualClock::now() const
{
    std::lock_guard lock(m_mutex);
    return m_now;
}

double ManualClock::secondsSince1970() const
{
    std::lock_guard lock(m_mutex);
    return m_wallAtNow;
}

void ManualClock::setNow(TimePoint t)
{
    std::lock_guard lock(m_mutex);
    // Time does not run backwards here: an earlier or equal point leaves both times alone.
    if (t <= m_now)
        return;
    // The wall clock moves by the same step, from whatever setSecondsSince1970 last gave it: 100.0
    // with a step of 4 s becomes 104.0.
    m_wallAtNow += toSeconds(t - m_now);
    m_now = t;
}

void ManualClock::setSecondsSince1970(double seconds)
{
    std::lock_guard lock(m_mutex);
    m_wallAtNow = seconds;
}

void ManualClock::resetToStart()
{
    std::lock_guard lock(m_mutex);
    m_now = std::chrono::steady_clock::time_point(std::chrono::hours(1));
    m_wallAtNow = kStartSecondsSince1970;
}

bool isMainThread()
{
    return std::this_thread::get_id() == s_mainThreadId;
}

void assertMainThread(const char* where)
{
    if (!isMainThread())
        throw std::logic_error(std::string(where) + " must be called on the main thread");
}

} // namespace platform
