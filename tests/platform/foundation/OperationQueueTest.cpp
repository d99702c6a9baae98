/*
 * Tests the operation queue with real threads: how many operations run at once, in what order, and
 * what cancelling, suspending and destroying do to them. Nothing relies on sleeping. Operations
 * raise a Counter to say they have begun and wait at a Gate until the test lets them go, so a test
 * can look at the queue while its work is held in place. Waits on these helpers have a time limit,
 * and results are read after waiting for the operation or the queue to finish. The last tests
 * cover thread priorities and the shared global queues.
 */
#include "support/PlatformTest.h"

#include "platform/foundation/OperationQueue.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

using namespace tavo::test;
using platform::BlockOperation;
using platform::Operation;
using platform::OperationQueue;

namespace {

// A count that threads raise and tests wait on, with a real-time bound so a fault fails instead
// of hanging.
class Counter {
public:
    // The value changes under the lock, so a waiter cannot miss it between testing the condition
    // and going to sleep. Notifying after the unlock spares the woken thread from blocking on the
    // mutex again.
    void increment()
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_value;
        }
        m_changed.notify_all();
    }
    int value() const
    {
        std::lock_guard lock(m_mutex);
        return m_value;
    }
    // Returns false if the target is not reached in time. The condition is "at least", so
    // increments beyond the target do not make a late waiter miss it.
    bool waitFor(int target, std::chrono::seconds timeout = 10s) const
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_value >= target; });
    }

private:
    // Mutable so that the const readers can lock.
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    int m_value { 0 };
};

// Holds operations inside main() until the test opens it.
class Gate {
public:
    // Once open it stays open, so a thread that arrives later passes straight through.
    void open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    // Returns false on timeout. Operations here ignore the result and simply go on, so a forgotten
    // open() delays a test instead of blocking it forever.
    bool wait(std::chrono::seconds timeout = 10s)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open { false };
};

// Counts how many run at once and remembers the most.
struct ConcurrencyProbe {
    std::atomic<int> running { 0 };
    std::atomic<int> peak { 0 };

    void enter()
    {
        // Uses the value returned by the increment itself, since a separate read could already
        // include other threads.
        int now = ++running;
        int seen = peak.load();
        // Raises the peak without a lock. A failed exchange reloads `seen`: with now = 3, if
        // another thread has just stored 2 the loop tries again, and if it has stored 4 the loop
        // ends, because the peak is already higher.
        while (now > seen && !peak.compare_exchange_weak(seen, now)) { }
    }
    void leave() { --running; }
};

// Waits in main() until the gate opens or the operation is cancelled.
class GatedOperation final : public Operation {
public:
    // Keeps a reference, so the counter must outlive the operation.
    explicit GatedOperation(Counter& started)
        : m_started(started)
    {
    }
    // The base is called first so that the cancelled flag is already set when main() gets past the
    // gate. In the other order main() could read the flag too early.
    void cancel() override
    {
        Operation::cancel();
        m_gate.open();
    }
    void open() { m_gate.open(); }
    bool sawCancellation() const { return m_sawCancellation; }

protected:
    void main() override
    {
        // Raised before waiting, so a test that sees the count knows the operation is inside
        // main().
        m_started.increment();
        m_gate.wait();
        // Read after the gate, so it records whether the operation was cancelled by the time it
        // was let go.
        m_sawCancellation = isCancelled();
    }

private:
    Counter& m_started;
    Gate m_gate;
    std::atomic<bool> m_sawCancellation { false };
};

} // namespace

class OperationQueueTest : public PlatformTest { };

TEST_F(OperationQueueTest, SerialQueueRunsOneAtATimeInOrderAdded)
{
    auto queue = OperationQueue::create("serial");
    queue->setMaxConcurrentOperationCount(1);
    ConcurrencyProbe probe;
    std::mutex orderMutex;
    std::vector<int> order;
    for (int i = 0; i < 20; ++i) {
        // The index is captured by value because the loop changes it while earlier blocks may
        // still be waiting to run.
        queue->addOperation([&, i] {
            probe.enter();
            {
                // Guards the vector even if blocks were to overlap, so a broken queue shows up as
                // a failed check and not as a data race.
                std::lock_guard lock(orderMutex);
                order.push_back(i);
            }
            std::this_thread::yield(); // Give a second worker, were there one, its chance to overlap.
            probe.leave();
        });
    }
    queue->waitUntilAllOperationsAreFinished();

    std::vector<int> expected(20);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(probe.peak.load(), 1);
}

TEST_F(OperationQueueTest, RunsAtMostTheMaximumAtOnce)
{
    auto queue = OperationQueue::create();
    queue->setMaxConcurrentOperationCount(3);
    ConcurrencyProbe probe;
    Counter started;
    Gate gate;
    for (int i = 0; i < 8; ++i) {
        queue->addOperation([&] {
            // Entering the probe comes before raising the counter, so once three have started the
            // probe is sure to show three running.
            probe.enter();
            started.increment();
            gate.wait();
            probe.leave();
        });
    }

    ASSERT_TRUE(started.waitFor(3));
    EXPECT_EQ(probe.running.load(), 3);
    // Counts running and waiting operations alike: three held at the gate and five behind them.
    EXPECT_EQ(queue->operationCount(), 8u);
    gate.open();
    queue->waitUntilAllOperationsAreFinished();

    EXPECT_EQ(started.value(), 8);
    // Checked after all eight have run, so it also covers the moments when a finished operation
    // made room for the next.
    EXPECT_EQ(probe.peak.load(), 3);
    EXPECT_EQ(queue->operationCount(), 0u);
}

TEST_F(OperationQueueTest, DefaultMaximumRunsManyBlockingOperationsTogether)
{
    // Each waits until all have started: only a queue that runs them side by side finishes.
    constexpr int kCount = 12;
    auto queue = OperationQueue::create();
    EXPECT_EQ(queue->maxConcurrentOperationCount(), OperationQueue::kDefaultMaxConcurrentOperationCount);
    Counter arrived;
    std::atomic<int> sawAll { 0 };
    for (int i = 0; i < kCount; ++i) {
        // With a maximum below twelve, the first ones would hold every place while waiting for the
        // rest, run into the time limit and leave sawAll short.
        queue->addOperation([&] {
            arrived.increment();
            if (arrived.waitFor(kCount))
                ++sawAll;
        });
    }
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(sawAll.load(), kCount);
}

TEST_F(OperationQueueTest, RaisingTheMaximumStartsWaitingOperations)
{
    auto queue = OperationQueue::create();
    queue->setMaxConcurrentOperationCount(1);
    Counter started;
    Gate gate;
    for (int i = 0; i < 3; ++i) {
        queue->addOperation([&] {
            started.increment();
            gate.wait();
        });
    }
    ASSERT_TRUE(started.waitFor(1));
    // The first operation is still held at the gate, so the other two can start only because of
    // the new maximum, not because a place became free.
    queue->setMaxConcurrentOperationCount(3);
    EXPECT_TRUE(started.waitFor(3));
    gate.open();
    queue->waitUntilAllOperationsAreFinished();
}

TEST_F(OperationQueueTest, CancelledBeforeStartNeverRunsButStillCompletes)
{
    auto queue = OperationQueue::create();
    // Suspended so that all three are certain to be cancelled before any of them can start.
    queue->setSuspended(true);
    std::atomic<int> mains { 0 };
    std::vector<std::shared_ptr<BlockOperation>> ops;
    std::vector<std::unique_ptr<Counter>> completions;
    for (int i = 0; i < 3; ++i) {
        auto op = BlockOperation::create([&] { ++mains; });
        // Held by pointer because a Counter cannot be moved, and so that the address given to the
        // completion block stays valid when the vector grows.
        completions.push_back(std::make_unique<Counter>());
        op->setCompletionBlock([counter = completions.back().get()] { counter->increment(); });
        queue->addOperation(op);
        ops.push_back(op);
    }
    EXPECT_EQ(queue->operationCount(), 3u);

    queue->cancelAllOperations();
    // Resumed before the wait, so the cancelled operations can pass through the queue: their work
    // is skipped, but they finish and run their completion blocks once.
    queue->setSuspended(false);
    queue->waitUntilAllOperationsAreFinished();

    EXPECT_EQ(mains.load(), 0);
    for (std::size_t i = 0; i < ops.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(ops[i]->isCancelled());
        EXPECT_TRUE(ops[i]->isFinished());
        EXPECT_FALSE(ops[i]->isExecuting());
        EXPECT_EQ(completions[i]->value(), 1);
    }
    EXPECT_EQ(queue->operationCount(), 0u);
}

TEST_F(OperationQueueTest, CancellingARunningOperationIsSeenByItsWork)
{
    auto queue = OperationQueue::create();
    Counter started;
    auto op = std::make_shared<GatedOperation>(started);
    queue->addOperation(op);
    // Waits until the work is inside main(). Cancelled any earlier, the operation might never run
    // and could not notice it.
    ASSERT_TRUE(started.waitFor(1));
    EXPECT_TRUE(op->isExecuting());
    // Ready means waiting to be started, so a running operation no longer is.
    EXPECT_FALSE(op->isReady());

    // Opens the gate as well, through the override, so nothing else has to release the operation.
    op->cancel();
    op->waitUntilFinished();

    EXPECT_TRUE(op->sawCancellation());
    EXPECT_TRUE(op->isFinished());
}

TEST_F(OperationQueueTest, CompletionBlockRunsOnceAfterTheWorkHasFinished)
{
    auto queue = OperationQueue::create();
    std::atomic<bool> workDone { false };
    std::atomic<bool> finishedInCompletion { false };
    std::atomic<bool> workDoneInCompletion { false };
    Counter completions;
    auto op = BlockOperation::create([&] { workDone = true; });
    // Captures a raw pointer, because a shared one stored in the operation's own block would make
    // the operation keep itself alive. The test's `op` outlives the call.
    op->setCompletionBlock([&, raw = op.get()] {
        workDoneInCompletion = workDone.load();
        finishedInCompletion = raw->isFinished();
        completions.increment();
    });
    EXPECT_TRUE(op->isReady());
    queue->addOperation(op);
    op->waitUntilFinished(); // Returns after the completion block.

    EXPECT_EQ(completions.value(), 1);
    EXPECT_TRUE(workDoneInCompletion);
    EXPECT_TRUE(finishedInCompletion);
    op->cancel(); // Cancelling a finished operation changes nothing and runs nothing.
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(completions.value(), 1);
}

TEST_F(OperationQueueTest, StartRunsOnTheCallingThread)
{
    // A plain bool is enough, because start() runs the block on this thread before it returns.
    bool ran = false;
    auto op = BlockOperation::create([&] { ran = true; });
    op->start();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(op->isFinished());
}

TEST_F(OperationQueueTest, StartingOrQueueingTwiceIsAProgrammerError)
{
    auto queue = OperationQueue::create();
    auto started = BlockOperation::create([] {});
    started->start();
    EXPECT_THROW(started->start(), std::logic_error);
    // An operation runs once in its life, so one that has finished can be neither started nor
    // queued again.
    EXPECT_THROW(queue->addOperation(started), std::logic_error);

    // Suspended so that `queued` is still waiting when it is added and started a second time.
    queue->setSuspended(true);
    auto queued = BlockOperation::create([] {});
    queue->addOperation(queued);
    EXPECT_THROW(queue->addOperation(queued), std::logic_error);
    EXPECT_THROW(queued->start(), std::logic_error);
    // The null is given a type so that the call picks the overload taking an operation, not the
    // one taking a block.
    EXPECT_THROW(queue->addOperation(std::shared_ptr<Operation>()), std::invalid_argument);
    EXPECT_THROW(queue->setMaxConcurrentOperationCount(0), std::invalid_argument);
    queue->setSuspended(false);
    queue->waitUntilAllOperationsAreFinished();
}

TEST_F(OperationQueueTest, OperationsListsUnfinishedOnesInOrder)
{
    auto queue = OperationQueue::create("listed");
    EXPECT_EQ(queue->name(), "listed");
    queue->setSuspended(true);
    EXPECT_TRUE(queue->isSuspended());
    // Adding a block returns the operation made for it, which can then be compared with the listed
    // ones.
    auto first = queue->addOperation([] {});
    auto second = queue->addOperation([] {});
    auto listed = queue->operations();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0], first);
    EXPECT_EQ(listed[1], second);
    EXPECT_FALSE(first->isFinished()); // Suspended: nothing starts.

    queue->setSuspended(false);
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(queue->operations().empty());
}

TEST_F(OperationQueueTest, OperationsAddedByAnOperationAreWaitedFor)
{
    auto queue = OperationQueue::create();
    // With one place, the children cannot begin before their parent ends, so the wait has to
    // include operations added after it began.
    queue->setMaxConcurrentOperationCount(1);
    std::atomic<int> childRuns { 0 };
    // A strong reference in the block would let the queue's own work keep the queue alive.
    std::weak_ptr<OperationQueue> weakQueue = queue;
    queue->addOperation([&childRuns, weakQueue] {
        if (auto q = weakQueue.lock()) {
            for (int i = 0; i < 3; ++i)
                q->addOperation([&childRuns] { ++childRuns; });
        }
    });
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(childRuns.load(), 3);
}

TEST_F(OperationQueueTest, DestroyingAQueueCancelsAndFinishesWhatItHolds)
{
    auto queue = OperationQueue::create();
    queue->setMaxConcurrentOperationCount(1);
    Counter started;
    auto running = std::make_shared<GatedOperation>(started);
    // Takes the queue's only place, so the five added below are still waiting when the queue is
    // destroyed.
    queue->addOperation(running);
    std::atomic<int> mains { 0 };
    Counter completions;
    std::vector<std::shared_ptr<BlockOperation>> pending;
    for (int i = 0; i < 5; ++i) {
        auto op = BlockOperation::create([&] { ++mains; });
        op->setCompletionBlock([&] { completions.increment(); });
        queue->addOperation(op);
        pending.push_back(op);
    }
    // Without this wait the queue might cancel the first operation before it enters main(), and it
    // would then record no cancellation.
    ASSERT_TRUE(started.waitFor(1));

    queue.reset(); // Cancels, lets everything finish, joins the workers.

    EXPECT_TRUE(running->sawCancellation());
    EXPECT_TRUE(running->isFinished());
    EXPECT_EQ(mains.load(), 0);
    // The five never ran their work, yet each still calls its completion block.
    EXPECT_EQ(completions.value(), 5);
    for (auto& op : pending)
        EXPECT_TRUE(op->isFinished());
}

TEST_F(OperationQueueTest, QueueMayBeReleasedByItsOwnOperation)
{
    // The operation's block holds the last reference, so the queue is destroyed on its own worker.
    class LastReference {
    public:
        LastReference(std::shared_ptr<OperationQueue> queue, std::promise<void>& destroyed)
            : m_queue(std::move(queue))
            , m_destroyed(destroyed)
        {
        }
        ~LastReference()
        {
            // Releases the queue before fulfilling the promise, so the future becomes ready only
            // once the queue's destructor has returned.
            m_queue.reset();
            m_destroyed.set_value();
        }

    private:
        std::shared_ptr<OperationQueue> m_queue;
        std::promise<void>& m_destroyed;
    };
    std::promise<void> destroyed;
    auto future = destroyed.get_future();
    Gate gate;
    auto queue = OperationQueue::create();
    std::weak_ptr<OperationQueue> weak = queue;
    // The block takes a copy of this holder. When the test drops its own holder and queue pointer,
    // that copy is the last thing owning the queue, and the gate keeps the block from ending
    // before then.
    auto holder = std::make_shared<LastReference>(queue, destroyed);
    queue->addOperation([holder, &gate] { gate.wait(); });
    holder.reset();
    queue.reset();
    gate.open();

    // The wait is limited because a queue that tried to join the worker it is being destroyed on
    // would never get here.
    ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(weak.expired());
}

TEST_F(OperationQueueTest, AQueueOfAPriorityRunsItsWorkBehindTheRest)
{
    using Priority = OperationQueue::Priority;
    // The expected values build on this one, since the tests may themselves have been started with
    // a raised niceness.
    const int process = ::getpriority(PRIO_PROCESS, 0);
    struct Case {
        Priority priority;
        int niceness;
    };
    for (auto [priority, niceness] : { Case { Priority::High, 0 }, Case { Priority::Default, 0 },
             Case { Priority::Low, 5 }, Case { Priority::Background, 10 } }) {
        SCOPED_TRACE(static_cast<int>(priority));
        auto queue = OperationQueue::create("uploads", priority);
        // Lies outside the range of niceness values, so a block that never ran cannot pass by
        // accident.
        std::atomic<int> seen { -100 };
        // Linux keeps niceness per thread, so the worker asks about its own thread id rather than
        // the process.
        queue->addOperation([&] { seen = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())); })->waitUntilFinished();
        // Niceness ends at 19: from a base of 12, a background queue would reach 22 and is held at
        // 19.
        EXPECT_EQ(seen.load(), std::min(19, process + niceness));
    }
    EXPECT_EQ(::getpriority(PRIO_PROCESS, 0), process); // The caller's own thread is left alone.
}

TEST_F(OperationQueueTest, GlobalQueuesAreSharedPerPriorityAndRunWork)
{
    using Priority = OperationQueue::Priority;
    // Compares the pointers: the same priority gives the same queue, and different priorities give
    // different ones.
    EXPECT_EQ(OperationQueue::global(Priority::Default), OperationQueue::global(Priority::Default));
    EXPECT_NE(OperationQueue::global(Priority::High), OperationQueue::global(Priority::Background));

    for (auto priority : { Priority::High, Priority::Default, Priority::Low, Priority::Background }) {
        SCOPED_TRACE(static_cast<int>(priority));
        Counter ran;
        auto op = OperationQueue::global(priority)->addOperation([&] { ran.increment(); });
        // Waits for this one operation, because the queue is shared and lives on, while the block
        // refers to a counter that ends with this pass of the loop.
        op->waitUntilFinished();
        EXPECT_EQ(ran.value(), 1);
    }
}
