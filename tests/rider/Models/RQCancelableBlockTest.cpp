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
    auto handle = RQCancelableBlock::dispatchAfter(0.5, [this] { ++m_runs; });
    clock().advance(499ms);
    EXPECT_EQ(m_runs, 0);
    clock().advance(1ms);
    EXPECT_EQ(m_runs, 1);
    clock().advance(10s);
    EXPECT_EQ(m_runs, 1);
}

TEST_F(RQCancelableBlockTest, CancelledBeforeTheDelayNeverRuns)
{
    auto handle = RQCancelableBlock::dispatchAfter(0.5, [this] { ++m_runs; });
    clock().advance(200ms);
    handle->cancel();
    clock().advance(1s);
    EXPECT_EQ(m_runs, 0);
    handle->cancel(); // Twice: nothing.
    EXPECT_EQ(m_runs, 0);
}

TEST_F(RQCancelableBlockTest, CancellingAfterItRanDoesNothing)
{
    auto handle = RQCancelableBlock::dispatchAfter(0.5, [this] { ++m_runs; });
    clock().advance(1s);
    handle->cancel();
    EXPECT_EQ(m_runs, 1);
}

TEST_F(RQCancelableBlockTest, ReleasingTheHandleCancelsOnlyWithTheFlag)
{
    int withFlag = 0;
    int withoutFlag = 0;
    auto flagged = RQCancelableBlock::dispatchAfter(0.5, [&] { ++withFlag; });
    auto plain = RQCancelableBlock::dispatchAfter(0.5, [&] { ++withoutFlag; });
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
    std::shared_ptr<RQCancelableBlock> handle;
    handle = RQCancelableBlock::dispatchAfter(0.1, [&] {
        ++m_runs;
        handle->cancel();
        handle.reset();
    });
    clock().advance(1s);
    EXPECT_EQ(m_runs, 1);
}

TEST_F(RQCancelableBlockTest, NegativeOrNaNDelayRunsAtTheNextTurn)
{
    auto a = RQCancelableBlock::dispatchAfter(-3, [this] { ++m_runs; });
    auto b = RQCancelableBlock::dispatchAfter(std::nan(""), [this] { ++m_runs; });
    clock().advance(0s);
    EXPECT_EQ(m_runs, 2);
}

} // namespace
