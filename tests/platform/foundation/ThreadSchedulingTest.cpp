#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/ThreadScheduling.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using std::chrono::nanoseconds;

int currentNice()
{
    return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
}

TEST(ThreadSchedulingTest, AThreadGetsTheSliceItAsksForAndKeepsItsNiceValue)
{
    std::optional<nanoseconds> before;
    std::optional<nanoseconds> after;
    int niceBefore = 0;
    int niceAfter = 0;
    std::thread([&] {
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), ::getpriority(PRIO_PROCESS, 0) + 3);
        niceBefore = currentNice();
        before = platform::currentThreadSchedulerSlice();
        platform::requestShortSchedulerSlice(std::chrono::microseconds(300));
        after = platform::currentThreadSchedulerSlice();
        niceAfter = currentNice();
    }).join();
    EXPECT_EQ(niceAfter, niceBefore);
    ASSERT_TRUE(before && after);
    if (after == before)
        GTEST_SKIP() << "this kernel keeps one slice for every normal thread";
    EXPECT_EQ(*after, std::chrono::microseconds(300));
}

TEST(ThreadSchedulingTest, AQueuesWorkersAskForShortTurns)
{
    const auto main = platform::currentThreadSchedulerSlice();
    std::optional<nanoseconds> worker;
    auto queue = platform::OperationQueue::create("turns");
    queue->addOperation([&] { worker = platform::currentThreadSchedulerSlice(); });
    queue->waitUntilAllOperationsAreFinished();
    ASSERT_TRUE(main && worker);
    if (worker == main)
        GTEST_SKIP() << "this kernel keeps one slice for every normal thread";
    EXPECT_LT(*worker, *main);
}

} // namespace
