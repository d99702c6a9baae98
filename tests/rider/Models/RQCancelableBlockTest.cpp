/*
 * Checks that a delayed block runs once when its time comes, and that its handle can stop it
 * before then. The fixture's clock moves only by advance(), so the tests step to either side of a
 * deadline without waiting, and m_runs counts the runs.
 */
#include "support/PlatformTest.h"

#include "rider/Models/RQCancelableBlock.h"

using namespace tavo::test;
using namespace rider;

namespace {

class RQCancelableBlockTest : public PlatformTest {
protected:
    int m_runs { 0 };
};

TEST_F(RQCancelableBlockTest, RunsOnceAfterTheDelay)
{
    auto handle = RQCancelableBlock::dispatchAfter(500ms, [this] { ++m_runs; });
    // 499 ms is one short of the deadline; the next step reaches exactly 500 ms, which already
    // counts as due.
    clock().advance(499ms);
    EXPECT_EQ(m_runs, 0);
    clock().advance(1ms);
    EXPECT_EQ(m_runs, 1);
    clock().advance(10s);
    EXPECT_EQ(m_runs, 1);
}

TEST_F(RQCancelableBlockTest, CancelledBeforeTheDelayNeverRuns)
{
    auto handle = RQCancelableBlock::dispatchAfter(500ms, [this] { ++m_runs; });
    clock().advance(200ms);
    handle->cancel();
    clock().advance(1s);
    EXPECT_EQ(m_runs, 0);
    handle->cancel(); // Twice: nothing.
    EXPECT_EQ(m_runs, 0);
}

TEST_F(RQCancelableBlockTest, CancellingAfterItRanDoesNothing)
{
    auto handle = RQCancelableBlock::dispatchAfter(500ms, [this] { ++m_runs; });
    clock().advance(1s);
    handle->cancel();
    EXPECT_EQ(m_runs, 1);
}

TEST_F(RQCancelableBlockTest, ReleasingTheHandleCancelsOnlyWithTheFlag)
{
    int withFlag = 0;
    int withoutFlag = 0;
    auto flagged = RQCancelableBlock::dispatchAfter(500ms, [&] { ++withFlag; });
    auto plain = RQCancelableBlock::dispatchAfter(500ms, [&] { ++withoutFlag; });
    // The flag is off by default, so releasing a handle normally leaves its block scheduled, as
    // the plain one shows.
    EXPECT_FALSE(flagged->cancelOnDealloc());
    flagged->setCancelOnDealloc(true);
    flagged.reset();
    plain.reset();
    clock().advance(1s);
    EXPECT_EQ(withFlag, 0);
    EXPECT_EQ(withoutFlag, 1);
}

TEST_F(RQCancelableBlockTest, BlockMayCancelItsOwnHandleWhileRunning)
{
    // Declared first and captured by reference, because the block needs the handle that
    // dispatchAfter has yet to return. The reset drops the test's handle in the middle of the run,
    // which the call must survive.
    std::shared_ptr<RQCancelableBlock> handle;
    handle = RQCancelableBlock::dispatchAfter(100ms, [&] {
        ++m_runs;
        handle->cancel();
        handle.reset();
    });
    clock().advance(1s);
    EXPECT_EQ(m_runs, 1);
}

TEST_F(RQCancelableBlockTest, NegativeDelayRunsAtTheNextTurn)
{
    auto a = RQCancelableBlock::dispatchAfter(-3s, [this] { ++m_runs; });
    clock().advance(0s);
    EXPECT_EQ(m_runs, 1);
}

TEST_F(RQCancelableBlockTest, AnEndlessDelayNeverRunsAndNeverOverflows)
{
    // Adding the largest duration to a current time would overflow, and a wrapped deadline could
    // look long past. A year of clock time shows that the block stays pending.
    auto handle = RQCancelableBlock::dispatchAfter(platform::Duration::max(), [this] { ++m_runs; });
    clock().advance(std::chrono::hours(24 * 365));
    EXPECT_EQ(m_runs, 0);
}

} // namespace
