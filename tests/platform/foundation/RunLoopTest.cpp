/*
 * Drives the main run loop and its timers with a manual clock, so that seconds of timer time pass
 * without waiting. clock().advance() fires what falls due on the way, runPending() runs what is
 * already queued, and runUntil() keeps the loop going until a condition holds or its timeout ends.
 * Blocks may be queued from other threads, but they run on the main thread, and timers may be
 * scheduled only there. The clock tests at the end cover wall time and the conversion of seconds.
 */
#include "support/PlatformTest.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstances.h"

#include <atomic>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using namespace tavo::test;
using platform::Timer;

class RunLoopTest : public PlatformTest {};

TEST_F(RunLoopTest, AdvancingFiresTimersAndDelayedBlocksInTimeOrder)
{
    std::vector<std::string> order;
    // Scheduled before the 1s and 2s timers although it is due after them, so the order seen below
    // comes from the due dates and not from the order of these calls.
    platform::dispatchAfterMain(3s, [&] { order.push_back("block 3s"); });
    auto t1 = Timer::scheduled(1s, Timer::Repeats::No, [&](Timer&) { order.push_back("timer 1s"); });
    auto t2 = Timer::scheduled(2s, Timer::Repeats::No, [&](Timer&) { order.push_back("timer 2s"); });
    // Same date as the block: scheduling order decides.
    auto t3 = Timer::scheduled(3s, Timer::Repeats::No, [&](Timer&) { order.push_back("timer 3s"); });

    clock().advance(2500ms);
    EXPECT_EQ(order, (std::vector<std::string> { "timer 1s", "timer 2s" }));
    clock().advance(500ms);
    EXPECT_EQ(order, (std::vector<std::string> { "timer 1s", "timer 2s", "block 3s", "timer 3s" }));
}

TEST_F(RunLoopTest, EachFiringSeesTheClockAtItsOwnDate)
{
    auto start = clock().now();
    std::vector<platform::Duration> seen;
    // During one advance of 10s the clock stops at each due date while the handler runs, so the
    // handler reads 4s and then 8s. The next date, 12s, lies beyond the advance, and the clock
    // still ends at 10s.
    auto timer = Timer::scheduled(4s, Timer::Repeats::Yes, [&](Timer&) { seen.push_back(clock().now() - start); });
    clock().advance(10s);
    EXPECT_EQ(seen, (std::vector<platform::Duration> { 4s, 8s }));
    EXPECT_EQ(clock().now() - start, 10s);
}

TEST_F(RunLoopTest, BlocksQueuedByATimerRunBeforeTheNextTimer)
{
    std::vector<std::string> order;
    auto a = Timer::scheduled(1s, Timer::Repeats::No, [&](Timer&) {
        // Queued while advance() is still under way. It has to run before the clock goes on to the
        // timer at 2s, not after the whole advance.
        platform::dispatchAsyncMain([&] { order.push_back("queued by 1s"); });
    });
    auto b = Timer::scheduled(2s, Timer::Repeats::No, [&](Timer&) { order.push_back("timer 2s"); });
    clock().advance(5s);
    EXPECT_EQ(order, (std::vector<std::string> { "queued by 1s", "timer 2s" }));
}

TEST_F(RunLoopTest, InvalidatedTimerNeverFiresAndReleasesItsHandler)
{
    auto owner = std::make_shared<int>(7);
    std::weak_ptr<int> weakOwner = owner;
    int fired = 0;
    // The handler's copy of owner becomes the one strong reference after the reset below. The
    // Timer object itself stays alive through the local variable, so the weak pointer can expire
    // only if invalidate() drops the handler.
    auto timer = Timer::scheduled(1s, Timer::Repeats::Yes, [&, owner](Timer&) { ++fired; });
    owner.reset();
    EXPECT_FALSE(weakOwner.expired()) << "a scheduled timer keeps what its handler holds";
    timer->invalidate();
    EXPECT_FALSE(timer->isValid());
    EXPECT_TRUE(weakOwner.expired());
    clock().advance(5s);
    EXPECT_EQ(fired, 0);
}

TEST_F(RunLoopTest, RepeatingTimerCanInvalidateItselfWhileFiring)
{
    int fired = 0;
    auto timer = Timer::scheduled(1s, Timer::Repeats::Yes, [&](Timer& t) {
        if (++fired == 3)
            t.invalidate();
    });
    clock().advance(10s);
    EXPECT_EQ(fired, 3);
    // The timer fires at 1s, 2s and 3s and then stops itself. An empty schedule shows that it was
    // also removed, although the local pointer still holds it.
    EXPECT_EQ(platform::RunLoop::main().scheduledTimerCountForTesting(), 0u);
}

TEST_F(RunLoopTest, OneShotTimerIsHeldByTheRunLoopUntilItFires)
{
    bool fired = false;
    // Only a weak pointer is kept here, so the timer survives this statement just because the run
    // loop owns it. After the one firing the loop lets go and the pointer expires.
    std::weak_ptr<Timer> weak = Timer::scheduled(1s, Timer::Repeats::No, [&](Timer&) { fired = true; });
    EXPECT_FALSE(weak.expired());
    clock().advance(1s);
    EXPECT_TRUE(fired);
    EXPECT_TRUE(weak.expired());
}

TEST_F(RunLoopTest, MovingTheFireDateReschedules)
{
    int fired = 0;
    auto timer = Timer::scheduled(10s, Timer::Repeats::No, [&](Timer&) { ++fired; });
    // The date moves from 10s to 2s. The second advance reaches 12s, past the old date, to show
    // that the first schedule is gone.
    timer->setFireDate(clock().now() + 2s);
    clock().advance(2s);
    EXPECT_EQ(fired, 1);
    clock().advance(10s);
    EXPECT_EQ(fired, 1);
}

TEST_F(RunLoopTest, FiringByHandInvalidatesAOneShotTimer)
{
    int fired = 0;
    auto timer = Timer::scheduled(5s, Timer::Repeats::No, [&](Timer&) { ++fired; });
    timer->fire();
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer->isValid());
    clock().advance(5s);
    EXPECT_EQ(fired, 1);
}

TEST_F(RunLoopTest, CancelledDelayedBlockNeverRuns)
{
    int runs = 0;
    auto work = platform::dispatchAfterMain(500ms, [&] { ++runs; });
    clock().advance(200ms);
    work->cancel();
    clock().advance(1s);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(work->isCancelled());
}

TEST_F(RunLoopTest, CancellingAfterTheBlockRanChangesNothing)
{
    int runs = 0;
    auto work = platform::dispatchAfterMain(500ms, [&] { ++runs; });
    clock().advance(500ms);
    work->cancel();
    work->cancel();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(work->hasRun());
    EXPECT_FALSE(work->isCancelled());
}

TEST_F(RunLoopTest, ReleasingTheHandleLeavesTheBlockScheduled)
{
    int runs = 0;
    // Dropping the handle is not the same as cancel(): the block stays queued and still runs.
    platform::dispatchAfterMain(1s, [&] { ++runs; }).reset();
    clock().advance(1s);
    EXPECT_EQ(runs, 1);
}

TEST_F(RunLoopTest, ZeroDelayRunsOnTheNextTurnNotAtOnce)
{
    int runs = 0;
    platform::dispatchAfterMain(0s, [&] { ++runs; });
    EXPECT_EQ(runs, 0);
    runPending();
    EXPECT_EQ(runs, 1);
}

TEST_F(RunLoopTest, BlocksFromWorkerThreadsRunOnTheMainThreadInOrder)
{
    std::vector<int> order;
    std::atomic<int> offMain { 0 };
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            platform::dispatchAsyncMain([&, i] {
                if (!platform::isMainThread())
                    ++offMain;
                order.push_back(i);
            });
        }
    });
    // With the worker finished, all 100 blocks are queued before the loop runs, and order is
    // touched only by blocks on the main thread.
    worker.join();
    ASSERT_TRUE(runUntil([&] { return order.size() == 100; }));
    EXPECT_EQ(offMain, 0);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
}

TEST_F(RunLoopTest, RunUntilWaitsForAWorkerAndGivesUpAtItsTimeout)
{
    bool done = false;
    // This empty block gives the loop work that does not make the condition true, so runUntil()
    // must carry on past it and wait for the second thread.
    std::thread worker([] { platform::dispatchAsyncMain([] {}); });
    worker.join();
    std::thread later([&] { platform::dispatchAsyncMain([&] { done = true; }); });
    EXPECT_TRUE(runUntil([&] { return done; }));
    later.join();
    EXPECT_FALSE(runUntil([] { return false; }, 20ms));
}

TEST_F(RunLoopTest, RunReturnsAfterStop)
{
    int runs = 0;
    platform::dispatchAsyncMain([&] { ++runs; });
    // Queued after the counting block, so the count is already 1 when the loop is told to stop.
    // Without this block run() would have nothing here to make it return.
    platform::dispatchAsyncMain([] { platform::RunLoop::main().stop(); });
    platform::RunLoop::main().run();
    EXPECT_EQ(runs, 1);
}

TEST_F(RunLoopTest, TimersRefuseOtherThreads)
{
    std::atomic<bool> threw { false };
    std::thread other([&] {
        // The exception has to be caught inside the thread, because one that leaves a thread's
        // function ends the process through std::terminate.
        try {
            Timer::scheduled(1s, Timer::Repeats::No, nullptr);
        } catch (const std::logic_error&) {
            threw = true;
        }
    });
    other.join();
    EXPECT_TRUE(threw);
}

TEST_F(RunLoopTest, ResetDropsPendingWork)
{
    int runs = 0;
    platform::dispatchAsyncMain([&] { ++runs; });
    auto timer = Timer::scheduled(1s, Timer::Repeats::No, [&](Timer&) { ++runs; });
    platform::RunLoop::main().resetForTesting();
    clock().advance(2s);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(timer->isValid());
}

class ClockTest : public PlatformTest {};

TEST_F(ClockTest, ManualWallTimeMovesWithTheClock)
{
    EXPECT_EQ(clock().secondsSince1970(), platform::ManualClock::kStartSecondsSince1970);
    clock().advance(1500ms);
    EXPECT_DOUBLE_EQ(clock().secondsSince1970(), platform::ManualClock::kStartSecondsSince1970 + 1.5);
    EXPECT_EQ(clock().millisecondsSince1970(), 1767225601500);
    // A fraction of .25 is exact in binary, so the expected 250 ms does not hang on rounding.
    clock().setSecondsSince1970(1596240000.25);
    EXPECT_EQ(clock().millisecondsSince1970(), 1596240000250);
}

TEST_F(ClockTest, FromSecondsCutsToWholeNanoseconds)
{
    EXPECT_EQ(platform::fromSeconds(0.5), 500ms);
    EXPECT_EQ(platform::fromSeconds(4), 4s);
    // Seconds from outside never overflow the tick count.
    const auto limit = platform::fromSeconds(platform::kMaxDurationSeconds);
    // Values too large for the tick count, infinity included, are held at the limit with their
    // sign kept, and NaN becomes zero.
    EXPECT_EQ(platform::fromSeconds(1e300), limit);
    EXPECT_EQ(platform::fromSeconds(std::numeric_limits<double>::infinity()), limit);
    EXPECT_EQ(platform::fromSeconds(-1e300), -limit);
    EXPECT_EQ(platform::fromSeconds(std::numeric_limits<double>::quiet_NaN()), 0s);
    EXPECT_DOUBLE_EQ(platform::toSeconds(1500ms), 1.5);
}

TEST_F(ClockTest, ResetReturnsToTheRealClock)
{
    EXPECT_TRUE(platform::Clock::current().isManual());
    platform::SharedInstances::resetAll();
    EXPECT_FALSE(platform::Clock::current().isManual());
}
