/*
 * Runs posted blocks and timers on the main thread. Blocks may be posted from other threads: a
 * mutex guards the queue and the stop flag, and a condition variable wakes the waiting loop.
 * Timers have no lock, so scheduling and firing belong to the main thread. Each pass empties the
 * queue, then fires due timers one at a time, emptying the queue again after each. A manual clock
 * drives the same steps without real waiting, and delayed blocks are one-shot timers behind a
 * cancellable handle.
 */
#include "platform/foundation/RunLoop.h"

#include "platform/foundation/SharedInstances.h"

#include <stdexcept>

namespace platform {

// MARK: RunLoop

RunLoop::RunLoop()
{
    SharedInstances::addResetHook([this] { resetForTesting(); });
}

RunLoop& RunLoop::main()
{
    static RunLoop* loop = new RunLoop; // Never destroyed: worker threads may still post at exit.
    return *loop;
}

void RunLoop::dispatchAsync(std::function<void()> block)
{
    if (!block)
        return;
    {
        std::lock_guard lock(m_queueMutex);
        m_queue.push_back(std::move(block));
        // Under the lock: a host taking its handler away waits until no thread is in it.
        if (m_wakeHandler)
            m_wakeHandler();
    }
    m_queueChanged.notify_all();
}

// An empty handler turns waking off. The handler runs with m_queueMutex held, so it should be
// brief and not call back into the loop.
void RunLoop::setWakeHandler(std::function<void()> handler)
{
    std::lock_guard lock(m_queueMutex);
    m_wakeHandler = std::move(handler);
}

void RunLoop::drainQueue()
{
    for (;;) {
        std::function<void()> block;
        {
            std::lock_guard lock(m_queueMutex);
            if (m_queue.empty())
                return;
            // Taken off the queue before it runs, and run with the lock released, so a block may
            // post others; this same loop then runs those too.
            block = std::move(m_queue.front());
            m_queue.pop_front();
        }
        block();
    }
}

bool RunLoop::fireOneDueTimer()
{
    if (m_timers.empty())
        return false;
    // Keys are pairs of fire date and sequence number, so the first entry is the earliest, and
    // equal dates fire in the order they were scheduled.
    auto it = m_timers.begin();
    if (it->first.first > Clock::current().now())
        return false;
    auto timer = it->second;
    m_timers.erase(it);
    timer->m_key.reset();
    if (timer->repeats()) {
        // The next date follows the planned one, skipping dates that have already passed.
        auto next = timer->m_fireDate + timer->m_interval;
        auto now = Clock::current().now();
        if (timer->m_interval > Duration::zero() && next <= now) {
            // With an interval of 10, a planned date of 100 and now at 135, next is 110, missed is
            // 25 / 10 + 1 = 3, and the new date is 140. The + 1 keeps the date strictly after now:
            // at exactly 110 it becomes 120.
            auto missed = (now - next) / timer->m_interval + 1;
            next += missed * timer->m_interval;
        }
        timer->m_fireDate = next;
        // Back in the schedule before the handler runs, so an invalidate() or setFireDate() made
        // by the handler has the last word.
        schedule(timer);
        if (timer->m_handler) {
            auto handler = timer->m_handler; // The handler may invalidate the timer.
            handler(*timer);
        }
    } else {
        timer->fire();
    }
    return true;
}

void RunLoop::runDueWork()
{
    assertMainThread();
    drainQueue();
    while (fireOneDueTimer())
        drainQueue();
}

void RunLoop::runPending()
{
    runDueWork();
}

void RunLoop::run()
{
    assertMainThread();
    {
        std::lock_guard lock(m_queueMutex);
        // A stop() made before run() begins is forgotten; only one that arrives from here on ends
        // the loop.
        m_stopRequested = false;
    }
    for (;;) {
        runDueWork();
        std::unique_lock lock(m_queueMutex);
        if (m_stopRequested) {
            m_stopRequested = false;
            return;
        }
        // Checked under the lock that the wait releases, so a block posted after this check still
        // wakes the loop.
        if (!m_queue.empty())
            continue;
        auto next = nextFireDate();
        if (next && !Clock::current().isManual()) {
            auto wait = *next - Clock::current().now();
            m_queueChanged.wait_for(lock, wait);
        } else {
            // No timer, or time moves only when a test advances it: wait for queued work.
            m_queueChanged.wait_for(lock, std::chrono::milliseconds(100));
        }
    }
}

void RunLoop::stop()
{
    {
        std::lock_guard lock(m_queueMutex);
        m_stopRequested = true;
    }
    m_queueChanged.notify_all();
}

bool RunLoop::runUntil(const std::function<bool()>& predicate, Duration timeout)
{
    assertMainThread();
    // Measured in real time even under a manual clock, so the timeout still expires when nobody
    // advances that clock. The predicate is tested at least once, even with a zero timeout.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        runDueWork();
        if (predicate())
            return true;
        auto realNow = std::chrono::steady_clock::now();
        if (realNow >= deadline)
            return false;
        auto wait = deadline - realNow;
        // Sleeps until the deadline or the next timer, whichever is sooner: with 500 ms left and a
        // timer due in 20 ms, it waits 20 ms. An overdue timer gives zero, not a negative wait.
        if (auto next = nextFireDate(); next && !Clock::current().isManual())
            wait = std::min<std::chrono::steady_clock::duration>(wait, std::max<Duration>(*next - Clock::current().now(), Duration::zero()));
        std::unique_lock lock(m_queueMutex);
        if (m_queue.empty())
            m_queueChanged.wait_for(lock, wait);
    }
}

std::optional<TimePoint> RunLoop::nextFireDate() const
{
    if (m_timers.empty())
        return std::nullopt;
    return m_timers.begin()->first.first;
}

std::size_t RunLoop::scheduledTimerCountForTesting() const
{
    return m_timers.size();
}

std::size_t RunLoop::queuedBlockCountForTesting() const
{
    std::lock_guard lock(m_queueMutex);
    return m_queue.size();
}

void RunLoop::resetForTesting()
{
    std::deque<std::function<void()>> queue;
    {
        std::lock_guard lock(m_queueMutex);
        queue.swap(m_queue);
        m_stopRequested = false;
    }
    auto timers = std::move(m_timers);
    m_timers.clear();
    for (auto& [key, timer] : timers) {
        timer->m_key.reset();
        // Code that still holds one of these timers can call fire(), setFireDate() or invalidate()
        // on it, and nothing happens.
        timer->m_valid = false;
        timer->m_handler = nullptr;
    }
    // `queue` and `timers` are destroyed here, outside the lock.
}

void RunLoop::schedule(const std::shared_ptr<Timer>& timer)
{
    assertMainThread();
    // Drops the old entry first, so a timer is in the map at most once. The fresh sequence number
    // places it behind timers already set for the same date.
    unschedule(*timer);
    std::pair key { timer->m_fireDate, m_nextTimerSequence++ };
    timer->m_key = key;
    m_timers.emplace(key, timer);
}

void RunLoop::unschedule(Timer& timer)
{
    if (!timer.m_key)
        return;
    auto key = *timer.m_key;
    timer.m_key.reset();
    auto node = m_timers.extract(key); // May hold the last reference: released after this line.
}

// MARK: ManualClock

void ManualClock::advance(Duration d)
{
    assertMainThread();
    auto& loop = RunLoop::main();
    auto target = now() + d;
    loop.drainQueue();
    for (;;) {
        auto next = loop.nextFireDate();
        if (!next || *next > target)
            break;
        // Time moves from one fire date to the next, so handlers see the date they were due. From
        // 0, advance(25) fires a repeating timer of interval 10 at 10 and 20 and ends at 25; a
        // single jump would fire it once and skip the rest.
        setNow(*next);
        while (loop.fireOneDueTimer())
            loop.drainQueue();
    }
    setNow(target);
    loop.runDueWork();
}

// MARK: Timer

Timer::Timer(Duration interval, Repeats repeats, Handler handler)
    : m_interval(std::max(interval, Duration::zero()))
    , m_repeats(repeats)
    , m_handler(std::move(handler))
{
}

std::shared_ptr<Timer> Timer::scheduled(Duration interval, Repeats repeats, Handler handler)
{
    return scheduledAt(Clock::current().now() + std::max(interval, Duration::zero()), interval, repeats, std::move(handler));
}

std::shared_ptr<Timer> Timer::scheduledAt(TimePoint fireDate, Duration interval, Repeats repeats, Handler handler)
{
    auto timer = std::make_shared<Timer>(interval, repeats, std::move(handler));
    timer->m_fireDate = fireDate;
    // The loop's map now shares ownership, so the timer still fires if the caller drops the
    // returned pointer.
    RunLoop::main().schedule(timer);
    return timer;
}

void Timer::setFireDate(TimePoint date)
{
    assertMainThread();
    if (!m_valid)
        return;
    // A repeating timer counts its later dates from this one.
    m_fireDate = date;
    RunLoop::main().schedule(std::static_pointer_cast<Timer>(shared_from_this()));
}

void Timer::fire()
{
    assertMainThread();
    if (!m_valid)
        return;
    auto protector = shared_from_this(); // The run loop may have just released us.
    // Copied because invalidate() clears m_handler. A one-shot timer is already invalid when its
    // handler runs, so calling fire() from inside it does nothing.
    auto handler = m_handler;
    if (!repeats())
        invalidate();
    if (handler)
        handler(*this);
}

void Timer::invalidate()
{
    if (!m_valid)
        return;
    m_valid = false;
    auto handler = std::move(m_handler); // Released after we leave the run loop.
    m_handler = nullptr;
    RunLoop::main().unschedule(*this);
}

// MARK: Dispatch

void DelayedBlock::cancel()
{
    if (m_cancelled || m_ran)
        return;
    m_cancelled = true;
    if (auto timer = m_timer.lock())
        timer->invalidate();
}

void dispatchAsyncMain(std::function<void()> block)
{
    RunLoop::main().dispatchAsync(std::move(block));
}

std::shared_ptr<DelayedBlock> dispatchAfterMain(Duration delay, std::function<void()> block)
{
    assertMainThread();
    auto handle = std::make_shared<DelayedBlock>();
    // The timer holds the handle weakly, so dropping the handle does not cancel the block. m_ran
    // is set before the block starts, which makes a cancel() from inside it do nothing.
    auto timer = Timer::scheduled(delay, Timer::Repeats::No,
        [weakHandle = std::weak_ptr<DelayedBlock>(handle), block = std::move(block)](Timer&) {
            if (auto h = weakHandle.lock())
                h->m_ran = true;
            if (block)
                block();
        });
    handle->m_timer = timer;
    return handle;
}

} // namespace platform
