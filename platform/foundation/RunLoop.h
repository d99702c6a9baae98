#pragma once

// The main thread's run loop: its timers and the main queue. All application code runs here.
//
//   platform::dispatchAsyncMain([] { ... });                 // from any thread
//   auto work = platform::dispatchAfterMain(2s, [] { ... }); // main thread; work->cancel() drops it
//   auto timer = platform::Timer::scheduled(4s, platform::Timer::Repeats::No, [](platform::Timer&) { ... });
//
// The program calls RunLoop::main().run(); tests advance the manual clock, or call
// runUntil(predicate, timeout) to wait for work that worker threads hand back to the main queue.

#include "platform/foundation/Clock.h"
#include "platform/foundation/Object.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace platform {

class Timer;

class RunLoop {
public:
    static RunLoop& main();

    // Queues `block` to run on the main thread after the blocks queued before it. Thread-safe.
    void dispatchAsync(std::function<void()> block);

    // Runs until stop(): the main queue, and timers as their fire dates pass on the clock.
    void run();
    // Thread-safe; run() returns after the block or timer in progress.
    void stop();
    // Runs the main queue and due timers until `predicate` holds (true) or `timeout` of real time
    // has passed (false). Checks the predicate first.
    bool runUntil(const std::function<bool()>& predicate, Duration timeout);
    // Runs what is due now without waiting: queued blocks, and timers whose date has come.
    void runPending();

    // Called after each block dispatchAsync queues, on the thread that queued it, for a host that
    // waits for events of its own rather than in run() (the desktop host waits for window events):
    // it ends that wait, so that the host need not wake now and then to look for work. Called with
    // the queue locked, so it must not queue work itself. None by default.
    void setWakeHandler(std::function<void()>);

    // The earliest fire date among the scheduled timers.
    std::optional<TimePoint> nextFireDate() const;
    std::size_t scheduledTimerCountForTesting() const;
    std::size_t queuedBlockCountForTesting() const;

    // Drops every queued block and timer (the shared-instance reset runs it between tests).
    void resetForTesting();

private:
    friend class Timer;
    friend class ManualClock;
    RunLoop();

    void schedule(const std::shared_ptr<Timer>&);
    void unschedule(Timer&);
    // Runs the queued blocks present at the start, then those they queued, until none are left.
    void drainQueue();
    // Fires the timers due at the clock's now, in date order; true when one fired.
    bool fireOneDueTimer();
    void runDueWork();

    mutable std::mutex m_queueMutex; // Guards m_queue, m_stopRequested and m_wakeHandler.
    std::condition_variable m_queueChanged;
    std::deque<std::function<void()>> m_queue;
    bool m_stopRequested { false };
    std::function<void()> m_wakeHandler;

    // Main thread only: timers ordered by fire date, then by scheduling order.
    std::map<std::pair<TimePoint, std::uint64_t>, std::shared_ptr<Timer>> m_timers;
    std::uint64_t m_nextTimerSequence { 0 };
};

// A timer on the main run loop. A scheduled timer is held by the run loop until it is invalidated
// or, when it does not repeat, until it has fired. Main thread only.
class Timer final : public Object {
public:
    enum class Repeats { No, Yes };
    using Handler = std::function<void(Timer&)>;

    // A timer that first fires `interval` from now.
    static std::shared_ptr<Timer> scheduled(Duration interval, Repeats, Handler);
    // A timer that first fires at `fireDate`, then every `interval` when it repeats.
    static std::shared_ptr<Timer> scheduledAt(TimePoint fireDate, Duration interval, Repeats, Handler);

    Duration timeInterval() const { return m_interval; }
    TimePoint fireDate() const { return m_fireDate; }
    // Moves the next firing of a valid timer.
    void setFireDate(TimePoint);
    bool isValid() const { return m_valid; }
    bool repeats() const { return m_repeats == Repeats::Yes; }

    // Runs the handler now; a timer that does not repeat is then invalidated.
    void fire();
    // Stops the timer for good and releases its handler.
    void invalidate();

    Timer(Duration interval, Repeats, Handler);

private:
    friend class RunLoop;
    std::optional<std::pair<TimePoint, std::uint64_t>> m_key; // Where the run loop holds us.
    Duration m_interval;
    Repeats m_repeats;
    Handler m_handler;
    TimePoint m_fireDate {};
    bool m_valid { true };
};

// A block queued with dispatchAfterMain; cancel() drops it unless it has already run. Releasing
// the handle leaves the block scheduled.
class DelayedBlock final : public Object {
public:
    void cancel();
    bool isCancelled() const { return m_cancelled; }
    bool hasRun() const { return m_ran; }

private:
    friend std::shared_ptr<DelayedBlock> dispatchAfterMain(Duration, std::function<void()>);
    std::weak_ptr<Timer> m_timer;
    bool m_cancelled { false };
    bool m_ran { false };
};

// Queues `block` on the main queue. Thread-safe.
void dispatchAsyncMain(std::function<void()> block);
// Runs `block` on the main queue after `delay` on the clock. Main thread only.
std::shared_ptr<DelayedBlock> dispatchAfterMain(Duration delay, std::function<void()> block);

} // namespace platform
