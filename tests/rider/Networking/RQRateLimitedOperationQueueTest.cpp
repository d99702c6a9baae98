#include "rider/Networking/RQRateLimitedOperationQueue.h"

#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace tavo::test {
namespace {

using rider::RQRateLimitedOperationQueue;
using std::chrono::duration_cast;
using std::chrono::milliseconds;

class RQRateLimitedOperationQueueTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        m_origin = clock().now();
        queue = RQRateLimitedOperationQueue::create("rate-limited-test");
    }
    void TearDown() override
    {
        queue.reset();
        PlatformTest::TearDown();
    }

    // An operation that records, under `label`, the clock's time when its work starts.
    std::shared_ptr<platform::BlockOperation> recordingOperation(int label)
    {
        return platform::BlockOperation::create([this, label] {
            {
                std::lock_guard lock(m_mutex);
                m_starts.push_back(
                    { label, duration_cast<milliseconds>(platform::Clock::current().now() - m_origin) });
            }
            wakeMainThread();
        });
    }
    // runUntil() looks at its predicate when the main queue has work: news from a worker wakes it.
    static void wakeMainThread()
    {
        platform::dispatchAsyncMain([] {});
    }

    struct Start {
        int label;
        milliseconds at;
        bool operator==(const Start&) const = default;
    };
    std::vector<Start> starts() const
    {
        std::lock_guard lock(m_mutex);
        return m_starts;
    }
    std::size_t startCount() const { return starts().size(); }

    // Waits until the queue's thread is pausing on a timer of the main run loop.
    void waitForPause()
    {
        ASSERT_TRUE(runUntil([] { return platform::RunLoop::main().scheduledTimerCountForTesting() == 1; }));
    }

    std::shared_ptr<RQRateLimitedOperationQueue> queue;

private:
    platform::TimePoint m_origin;
    mutable std::mutex m_mutex; // Guards m_starts: operations record on the queue's thread.
    std::vector<Start> m_starts;
};

TEST_F(RQRateLimitedOperationQueueTest, StartsOperationsAtLeastTheIntervalApart)
{
    queue->setMinTimeInterval(1s);
    for (int label = 1; label <= 3; ++label)
        queue->addOperation(recordingOperation(label));

    ASSERT_TRUE(runUntil([&] { return startCount() == 1; }));
    waitForPause();
    clock().advance(999ms);
    runPending();
    EXPECT_EQ(startCount(), 1u);

    clock().advance(1ms);
    ASSERT_TRUE(runUntil([&] { return startCount() == 2; }));
    waitForPause();
    clock().advance(1s);
    ASSERT_TRUE(runUntil([&] { return startCount() == 3; }));

    EXPECT_EQ(starts(), (std::vector<Start> { { 1, 0ms }, { 2, 1000ms }, { 3, 2000ms } }));
}

TEST_F(RQRateLimitedOperationQueueTest, WithoutAnIntervalRunsOperationsBackToBack)
{
    for (int label = 1; label <= 3; ++label)
        queue->addOperation(recordingOperation(label));

    ASSERT_TRUE(runUntil([&] { return startCount() == 3; }));
    EXPECT_EQ(starts(), (std::vector<Start> { { 1, 0ms }, { 2, 0ms }, { 3, 0ms } }));
}

TEST_F(RQRateLimitedOperationQueueTest, SkipsACancelledOperationWithoutAPause)
{
    queue->setMinTimeInterval(1s);
    auto skipped = recordingOperation(2);
    std::atomic<bool> skippedFinished { false };
    skipped->setCompletionBlock([&] {
        skippedFinished = true;
        wakeMainThread();
    });
    queue->addOperation(recordingOperation(1));
    queue->addOperation(skipped);
    queue->addOperation(recordingOperation(3));

    ASSERT_TRUE(runUntil([&] { return startCount() == 1; }));
    skipped->cancel();
    waitForPause();
    clock().advance(1s);
    ASSERT_TRUE(runUntil([&] { return startCount() == 2; }));

    // The third starts one interval after the first: the skipped one took no turn of its own.
    EXPECT_EQ(starts(), (std::vector<Start> { { 1, 0ms }, { 3, 1000ms } }));
    // Its owner still hears that it ended.
    EXPECT_TRUE(skippedFinished);
    EXPECT_TRUE(skipped->isFinished());
}

TEST_F(RQRateLimitedOperationQueueTest, CountsAnOperationsOwnRunningTimeTowardTheInterval)
{
    queue->setMinTimeInterval(1s);
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<bool> firstRunning { false };
    queue->addOperation(platform::BlockOperation::create([&] {
        firstRunning = true;
        wakeMainThread();
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return release; });
    }));
    queue->addOperation(recordingOperation(2));

    ASSERT_TRUE(runUntil([&] { return firstRunning.load(); }));
    clock().advance(600ms); // The first operation's work takes 600 ms.
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    waitForPause();
    clock().advance(399ms);
    runPending();
    EXPECT_EQ(startCount(), 0u);
    clock().advance(1ms);
    ASSERT_TRUE(runUntil([&] { return startCount() == 1; }));

    EXPECT_EQ(starts(), (std::vector<Start> { { 2, 1000ms } }));
}

TEST_F(RQRateLimitedOperationQueueTest, CancelAllRunsNoWorkButFinishesEveryOperation)
{
    queue->setMinTimeInterval(1s);
    std::atomic<int> finished { 0 };
    for (int label = 1; label <= 3; ++label) {
        auto op = recordingOperation(label);
        op->setCompletionBlock([&] {
            ++finished;
            wakeMainThread();
        });
        queue->addOperation(op);
    }
    ASSERT_TRUE(runUntil([&] { return startCount() == 1; }));
    waitForPause();

    queue->cancelAllOperations();
    clock().advance(1s);
    ASSERT_TRUE(runUntil([&] { return finished == 3; }));

    EXPECT_EQ(starts(), (std::vector<Start> { { 1, 0ms } }));
}

TEST_F(RQRateLimitedOperationQueueTest, DestroyingTheQueueEndsAPauseAtOnce)
{
    queue->setMinTimeInterval(10s);
    auto second = recordingOperation(2);
    queue->addOperation(recordingOperation(1));
    queue->addOperation(second);
    ASSERT_TRUE(runUntil([&] { return startCount() == 1; }));
    waitForPause();

    queue.reset(); // Returns without the clock moving: nothing waits for the pause any more.

    EXPECT_EQ(startCount(), 1u);
    EXPECT_TRUE(second->isFinished());
}

TEST_F(RQRateLimitedOperationQueueTest, RefusesAnOperationThatAlreadyStarted)
{
    auto op = recordingOperation(1);
    op->start();
    EXPECT_THROW(queue->addOperation(op), std::logic_error);
    EXPECT_THROW(queue->addOperation(nullptr), std::invalid_argument);
}

} // namespace
} // namespace tavo::test
