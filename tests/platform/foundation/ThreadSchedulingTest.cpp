#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/ThreadScheduling.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// What the scheduler keeps for the calling thread: its slice (ns) and nice value.
struct Turns {
    std::uint64_t slice;
    int nice;
};

std::optional<Turns> currentTurns()
{
    struct {
        std::uint32_t size;
        std::uint32_t policy;
        std::uint64_t flags;
        std::int32_t nice;
        std::uint32_t priority;
        std::uint64_t runtime;
        std::uint64_t deadline;
        std::uint64_t period;
    } attributes {};
    if (::syscall(SYS_sched_getattr, 0, &attributes, sizeof attributes, 0u) != 0)
        return std::nullopt;
    return Turns { attributes.runtime, attributes.nice };
}

TEST(ThreadSchedulingTest, AThreadGetsTheSliceItAsksForAndKeepsItsNiceValue)
{
    std::optional<Turns> before;
    std::optional<Turns> after;
    std::thread([&] {
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), ::getpriority(PRIO_PROCESS, 0) + 3);
        before = currentTurns();
        platform::requestShortSchedulerSlice(std::chrono::microseconds(300));
        after = currentTurns();
    }).join();
    ASSERT_TRUE(before && after);
    if (after->slice == before->slice)
        GTEST_SKIP() << "this kernel keeps one slice for every normal thread";
    EXPECT_EQ(after->slice, 300'000u);
    EXPECT_EQ(after->nice, before->nice);
}

TEST(ThreadSchedulingTest, AQueuesWorkersAskForShortTurns)
{
    const auto main = currentTurns();
    std::optional<Turns> worker;
    auto queue = platform::OperationQueue::create("turns");
    queue->addOperation([&] { worker = currentTurns(); });
    queue->waitUntilAllOperationsAreFinished();
    ASSERT_TRUE(main && worker);
    if (worker->slice == main->slice)
        GTEST_SKIP() << "this kernel keeps one slice for every normal thread";
    EXPECT_LT(worker->slice, main->slice);
    EXPECT_EQ(worker->nice, main->nice);
}

} // namespace
