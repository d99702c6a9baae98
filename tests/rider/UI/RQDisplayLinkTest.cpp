/*
 * Checks a display link that passes its block the seconds since the last call and since the start,
 * with refreshes produced by advancing the test clock. Time counts from when the link joins the
 * run loop, not from its creation. From then on the run loop keeps the link alive, so a test ends
 * it with invalidate().
 */
#include "rider/UI/RQDisplayLink.h"

#include "support/PlatformTest.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/DisplayLink.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using platform::DisplayLink;
using rider::RQDisplayLink;

class RQDisplayLinkTest : public tavo::test::PlatformTest { };

TEST_F(RQDisplayLinkTest, ReportsTimeSinceTheLastCallAndSinceTheStart)
{
    auto link = RQDisplayLink::create();
    std::vector<std::pair<double, double>> calls;
    link->setLink([&](double sinceLast, double sinceStart) { calls.emplace_back(sinceLast, sinceStart); });
    clock().advance(std::chrono::seconds(5)); // Not on the run loop yet: nothing, and no start.
    EXPECT_TRUE(calls.empty());

    link->addToRunLoop(platform::RunLoop::main());
    // Converts the clock's interval to seconds as a double, the unit the block receives.
    const double refresh = std::chrono::duration<double>(DisplayLink::refreshInterval()).count();
    clock().advance(DisplayLink::refreshInterval() * 3);
    // The checks below index into the list, so a wrong count has to stop the test here.
    ASSERT_EQ(calls.size(), 3U);
    // The first call: as long since the start as since the last call.
    EXPECT_DOUBLE_EQ(calls[0].first, calls[0].second);
    EXPECT_NEAR(calls[0].first, refresh, 1e-6);
    EXPECT_NEAR(calls[2].first, refresh, 1e-6);
    EXPECT_NEAR(calls[2].second, 3 * refresh, 1e-6);
    EXPECT_NEAR(link->lastFireTime() - link->startTime(), 3 * refresh, 1e-6);

    link->setFrameInterval(2);
    // With an interval of 2, two refreshes give one call, the fourth, and its time since the last
    // call spans both.
    clock().advance(DisplayLink::refreshInterval() * 2);
    ASSERT_EQ(calls.size(), 4U);
    EXPECT_NEAR(calls[3].first, 2 * refresh, 1e-6);

    link->setPaused(true);
    EXPECT_TRUE(link->isPaused());
    clock().advance(DisplayLink::refreshInterval() * 4);
    EXPECT_EQ(calls.size(), 4U);
    // The block refers to the local list of calls, so the link must not fire again once this test
    // returns.
    link->invalidate();
}

TEST_F(RQDisplayLinkTest, WithoutABlockTheLastFireTimeStays)
{
    auto link = RQDisplayLink::create();
    link->addToRunLoop(platform::RunLoop::main());
    // Read after joining the run loop, so a later change could only come from a refresh.
    const double start = link->lastFireTime();
    clock().advance(DisplayLink::refreshInterval() * 3);
    EXPECT_EQ(link->lastFireTime(), start);
    link->invalidate();
}

TEST_F(RQDisplayLinkTest, TheRefreshTimerKeepsItAliveUntilInvalidated)
{
    int calls = 0;
    std::weak_ptr<RQDisplayLink> weak;
    {
        auto link = RQDisplayLink::create();
        link->setLink([&](double, double) { ++calls; });
        link->addToRunLoop(platform::RunLoop::main());
        weak = link;
    }
    // The only shared pointer held by the test is gone, so these two calls show that the run loop
    // owns the link.
    clock().advance(DisplayLink::refreshInterval() * 2);
    EXPECT_EQ(calls, 2);
    ASSERT_FALSE(weak.expired());

    // Stopping from inside its own block is safe.
    weak.lock()->setLink([&](double, double) {
        ++calls;
        // The block reaches the link through the weak pointer, so the link does not own itself
        // through its block. The temporary from lock() keeps it alive until invalidate() returns.
        weak.lock()->invalidate();
    });
    // Three refreshes pass, but the first one stops the link, so the count goes from 2 to 3 only.
    clock().advance(DisplayLink::refreshInterval() * 3);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(weak.expired());
}

} // namespace
