/*
 * Drives a self-ending background task with simulated application state changes and a test clock.
 * Creating the object registers a task with the application; entering the background starts its
 * countdown, and returning to the foreground cancels it. Timeout, system expiry and termination
 * run the handler, which counts into m_expirations, while a plain release ends the task silently.
 * The clock has to be advanced after the state change being tested, since time spent in the
 * foreground doesn't count.
 */
#include "support/PlatformTest.h"

#include "platform/foundation/Application.h"
#include "rider/Models/RQSelfEndingBackgroundTask.h"

using namespace tavo::test;
using namespace rider;

namespace {

class RQSelfEndingBackgroundTaskTest : public PlatformTest {
protected:
    platform::Application& app() { return platform::Application::shared(); }
    std::shared_ptr<RQSelfEndingBackgroundTask> makeTask(platform::Duration timeout)
    {
        // The handler captures the fixture by raw pointer, so it may run only while the fixture
        // exists.
        return RQSelfEndingBackgroundTask::create(timeout, [this] { ++m_expirations; });
    }

    int m_expirations { 0 };
};

TEST_F(RQSelfEndingBackgroundTaskTest, BeginsABackgroundTaskAtOnce)
{
    auto task = makeTask(10s);
    EXPECT_EQ(app().backgroundTaskCountForTesting(), 1u);
    EXPECT_TRUE(task->isBackgroundTaskRunningForTesting());
    EXPECT_EQ(task->timeout(), 10s);
}

TEST_F(RQSelfEndingBackgroundTaskTest, ReturningToTheForegroundRestartsTheFullCountdown)
{
    auto task = makeTask(10s);
    app().enterBackground();
    // Uses up 4 of the 10 seconds. If the countdown resumed with the remaining 6, it would fire
    // within the 9999 ms of the second stay and fail the zero check there.
    clock().advance(4s);
    app().enterForeground();
    clock().advance(20s); // No countdown in the foreground.
    EXPECT_EQ(m_expirations, 0);
    EXPECT_TRUE(task->isBackgroundTaskRunningForTesting());

    app().enterBackground();
    clock().advance(9999ms);
    EXPECT_EQ(m_expirations, 0);
    // Completes exactly 10 s since the second entry, which pins the expiry to the full timeout.
    clock().advance(1ms);
    EXPECT_EQ(m_expirations, 1);
    EXPECT_FALSE(task->isBackgroundTaskRunningForTesting());
    EXPECT_EQ(app().backgroundTaskCountForTesting(), 0u);

    // The handler runs once only.
    app().enterForeground();
    app().enterBackground();
    clock().advance(20s);
    EXPECT_EQ(m_expirations, 1);
}

TEST_F(RQSelfEndingBackgroundTaskTest, ReleasingEndsTheTaskWithoutTheHandler)
{
    auto task = makeTask(10s);
    // No countdown has started, so this drops the last reference, and destroying the object ends
    // its background task.
    task.reset();
    EXPECT_EQ(app().backgroundTaskCountForTesting(), 0u);
    app().enterBackground();
    clock().advance(20s);
    EXPECT_EQ(m_expirations, 0);
}

TEST_F(RQSelfEndingBackgroundTaskTest, RunningCountdownKeepsTheTaskUntilItFires)
{
    auto task = makeTask(10s);
    std::weak_ptr<RQSelfEndingBackgroundTask> weak = task;
    app().enterBackground();
    // The running countdown holds a strong reference of its own, so the object outlives its last
    // outside owner. That reference goes once the countdown has fired, which is why weak expires
    // only afterwards.
    task.reset();
    EXPECT_FALSE(weak.expired());
    clock().advance(10s);
    EXPECT_EQ(m_expirations, 1);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(app().backgroundTaskCountForTesting(), 0u);
}

TEST_F(RQSelfEndingBackgroundTaskTest, TerminationExpiresTheTask)
{
    auto task = makeTask(10s);
    // Expiry here needs neither a move to the background nor any elapsed time.
    app().terminate();
    EXPECT_EQ(m_expirations, 1);
    EXPECT_FALSE(task->isBackgroundTaskRunningForTesting());
}

TEST_F(RQSelfEndingBackgroundTaskTest, SystemExpiryExpiresTheTaskOnce)
{
    // A timeout longer than the system allows: the system's expiry comes first.
    auto task = makeTask(1000s);
    app().enterBackground();
    clock().advance(platform::kBackgroundTaskAllowance);
    EXPECT_EQ(m_expirations, 1);
    EXPECT_EQ(app().backgroundTaskCountForTesting(), 0u);
    // Goes past the object's own 1000 s timeout, to show that a system expiry also stops the
    // countdown and the handler isn't run a second time.
    clock().advance(1000s);
    EXPECT_EQ(m_expirations, 1);
}

TEST_F(RQSelfEndingBackgroundTaskTest, TaskMadeInTheBackgroundWaitsForTheNextEntry)
{
    app().enterBackground();
    auto task = makeTask(10s);
    // Three times the timeout passes without expiry: the countdown is started by the change to the
    // background, not by already being there.
    clock().advance(30s);
    EXPECT_EQ(m_expirations, 0);
    app().enterForeground();
    app().enterBackground();
    clock().advance(10s);
    EXPECT_EQ(m_expirations, 1);
}

TEST_F(RQSelfEndingBackgroundTaskTest, InvalidateStopsTheCountdownButKeepsTheTask)
{
    auto task = makeTask(10s);
    app().enterBackground();
    clock().advance(5s);
    task->invalidate();
    // Brings the background time to 15 s, past the 10 s timeout. The handler stays silent, yet the
    // task is still registered with the application.
    clock().advance(10s);
    EXPECT_EQ(m_expirations, 0);
    EXPECT_TRUE(task->isBackgroundTaskRunningForTesting());
}

TEST_F(RQSelfEndingBackgroundTaskTest, NewTimeoutAppliesFromTheNextEntry)
{
    auto task = makeTask(10s);
    task->setTimeout(3s);
    app().enterBackground();
    // Would be 7 s too early under the original timeout, so expiry here proves that the new value
    // is in use.
    clock().advance(3s);
    EXPECT_EQ(m_expirations, 1);
}

} // namespace
