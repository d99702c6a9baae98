/*
 * Runs a host reachability notifier against a local HTTP server and checks the state it reports,
 * when it posts a change and when it probes again. Tests script the server's answers, start the
 * notifier, then wait until the main run loop holds exactly one timer, which marks the pause after
 * a finished probe. Pauses follow the test clock and end when a test advances it, while requests
 * cross a real socket. Each notification records the state at that moment, so one vector shows
 * both how many were posted and what they announced.
 */
#include "rider/Networking/RQHostReachability.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "support/LocalHttpServer.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace tavo::test {
namespace {

using rider::RQHostReachability;
using Answer = LocalHttpServer::Answer;

class RQHostReachabilityTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        reachability = RQHostReachability::sharedInstance();
        // The base ends in a slash and the path has none, so probes arrive at "/api/status", the
        // path that probeCount() counts.
        reachability->setBaseURL(server.baseUrl() + "/api/");
        reachability->setRelativePath("status");
        // Filtering on the sender keeps posts by other instances out of the vector. The block
        // reads the state during the post, so the notifier must update it before posting.
        m_observer = platform::NotificationCenter::defaultCenter().addObserver(
            rider::kRQHostReachabilityChangedNotification, reachability,
            [this](const platform::Notification&) { notifications.push_back(reachability->isReachable()); });
    }
    void TearDown() override
    {
        // The observer goes first because its block dereferences `reachability`, which the next
        // line empties.
        m_observer.reset();
        reachability.reset();
        PlatformTest::TearDown();
    }

    // Waits until the probe in flight has given its result and the pause before the next one runs.
    void waitForPause()
    {
        // The count must be exactly one: it is zero while the only probe is in flight, and two
        // would mean that a second chain of probes is running. A timer left over from an earlier
        // notifier would satisfy this too early.
        ASSERT_TRUE(runUntil([] { return platform::RunLoop::main().scheduledTimerCountForTesting() == 1; }));
    }
    // Lets a result that is on its way off the main thread arrive, whatever it is.
    void drainResults()
    {
        // Background work has to finish first, since it may still hand results to the main thread;
        // only then can running the pending main thread work pick them all up.
        platform::OperationQueue::global(platform::OperationQueue::Priority::Default)
            ->waitUntilAllOperationsAreFinished();
        runPending();
    }
    std::size_t probeCount() const { return server.requestCount("/api/status"); }

    LocalHttpServer server;
    std::shared_ptr<RQHostReachability> reachability;
    std::vector<bool> notifications; // The state at each notification.

private:
    platform::ObserverToken m_observer;
};

TEST_F(RQHostReachabilityTest, StartsIdleWithTenSecondDefaults)
{
    // SetUp() has already configured the shared instance, so the defaults are read from a new one.
    // It is never started, which is why it reports unreachable.
    auto fresh = std::make_shared<RQHostReachability>();
    EXPECT_FALSE(fresh->isReachable());
    EXPECT_EQ(fresh->timeoutInterval(), 10s);
    EXPECT_EQ(fresh->pingInterval(), 10s);
    EXPECT_EQ(RQHostReachability::sharedInstance(), reachability);
    EXPECT_EQ(platform::RunLoop::main().scheduledTimerCountForTesting(), 0u);
}

TEST_F(RQHostReachabilityTest, AHealthyHostPostsNothingAndIsProbedAgainAfterThePause)
{
    server.setDefault(Answer::text(200, "ok"));
    reachability->startNotifier();
    // Starting assumes a reachable host before any answer is in. A first 200 therefore changes
    // nothing and posts nothing.
    EXPECT_TRUE(reachability->isReachable());
    waitForPause();

    EXPECT_TRUE(notifications.empty());
    EXPECT_TRUE(reachability->isReachable());
    ASSERT_EQ(probeCount(), 1u);
    EXPECT_EQ(server.requests()[0].method, "GET");

    // 9999 ms is one short of the 10 s pause, so the next millisecond must bring the second probe.
    clock().advance(9999ms);
    EXPECT_EQ(probeCount(), 1u);
    clock().advance(1ms);
    // Seeing the second request first ensures that the pause awaited next follows that probe and
    // is not the earlier one.
    ASSERT_TRUE(server.waitForRequestCount("/api/status", 2));
    waitForPause();
    EXPECT_TRUE(notifications.empty());
}

TEST_F(RQHostReachabilityTest, PostsOnlyWhenTheAnswerChanges)
{
    // Scripted answers are used up in order, one per probe. From the assumed true, the first 404
    // posts false, the second changes nothing, and the 200 posts true.
    server.script("GET", "/api/status", Answer::text(404, "missing"));
    server.script("GET", "/api/status", Answer::text(404, "missing"));
    server.script("GET", "/api/status", Answer::json(200, R"({"up":true})"));
    reachability->startNotifier();
    waitForPause();
    EXPECT_EQ(notifications, std::vector<bool> { false });
    EXPECT_FALSE(reachability->isReachable());

    clock().advance(10s);
    ASSERT_TRUE(server.waitForRequestCount("/api/status", 2));
    waitForPause();
    EXPECT_EQ(notifications, std::vector<bool> { false });

    clock().advance(10s);
    ASSERT_TRUE(server.waitForRequestCount("/api/status", 3));
    waitForPause();
    // The extra parentheses stop the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(notifications, (std::vector<bool> { false, true }));
    EXPECT_TRUE(reachability->isReachable());
}

TEST_F(RQHostReachabilityTest, TheJudgeDecidesOnASuccessfulAnswer)
{
    struct Case {
        const char* body;
        bool reachable;
    };
    // Both answers have status 200, so only the block's verdict on the body can make the results
    // differ. The empty body turns the assumed true into false and posts; "up" keeps true and
    // posts nothing.
    for (auto c : { Case { "", false }, Case { "up", true } }) {
        SCOPED_TRACE(c.body);
        auto probe = std::make_shared<RQHostReachability>();
        probe->setBaseURL(server.baseUrl());
        probe->setRelativePath("/judged");
        std::mutex mutex;
        std::vector<std::pair<std::string, int>> judged;
        // The lock lets the block run on another thread than the test. The block holds references
        // to locals of this iteration.
        probe->setReachabilityDidChangeBlock([&](const std::string& body, int status) {
            std::lock_guard lock(mutex);
            judged.emplace_back(body, status);
            return !body.empty();
        });
        server.script("GET", "/judged", Answer::text(200, c.body));
        bool posted = false;
        auto token = platform::NotificationCenter::defaultCenter().addObserver(
            rider::kRQHostReachabilityChangedNotification, probe,
            [&](const platform::Notification&) { posted = true; });

        probe->startNotifier();
        waitForPause();

        EXPECT_EQ(probe->isReachable(), c.reachable);
        EXPECT_EQ(posted, !c.reachable);
        std::lock_guard lock(mutex);
        EXPECT_EQ(judged, (std::vector<std::pair<std::string, int>> { { c.body, 200 } }));
        // Without the stop, this case's timer would make the next waitForPause() return while the
        // new probe is still in flight.
        probe->stopNotifier();
    }
}

TEST_F(RQHostReachabilityTest, TheJudgeIsNotAskedAboutAFailure)
{
    // The block returns true, so consulting it about the 500 could also make the host look
    // reachable. The flag is atomic because the block may run off the main thread.
    std::atomic<bool> asked { false };
    reachability->setReachabilityDidChangeBlock([&](const std::string&, int) {
        asked = true;
        return true;
    });
    server.setDefault(Answer::text(500, "down"));
    reachability->startNotifier();
    waitForPause();

    EXPECT_FALSE(asked);
    EXPECT_FALSE(reachability->isReachable());
    EXPECT_EQ(notifications, std::vector<bool> { false });
}

TEST_F(RQHostReachabilityTest, AHostThatCannotBeReachedCountsAsUnreachable)
{
    struct Case {
        const char* name;
        std::string baseURL;
        std::string path;
    };
    const Case cases[] = {
        { "connection closed", server.baseUrl(), "/closed" },
        { "unusable base URL", "not a url", "/status" },
    };
    server.script("GET", "/closed", Answer::closeConnection());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one notifier. Each start assumes reachable again, so the second case
        // posts its own false although the first one ended unreachable.
        notifications.clear();
        reachability->setBaseURL(c.baseURL);
        reachability->setRelativePath(c.path);
        reachability->startNotifier();
        waitForPause();
        EXPECT_FALSE(reachability->isReachable());
        EXPECT_EQ(notifications, std::vector<bool> { false });
        reachability->stopNotifier();
    }
}

TEST_F(RQHostReachabilityTest, AProbeThatTimesOutCountsAsUnreachable)
{
    // The answer would count as reachable if the probe waited 5 s for it, so an unreachable result
    // can only come from the 200 ms timeout.
    server.setDefault(Answer::text(200, "late").after(5s));
    reachability->setTimeoutInterval(200ms); // Real time: the socket must really time out.
    reachability->startNotifier();
    waitForPause();

    EXPECT_FALSE(reachability->isReachable());
    EXPECT_EQ(notifications, std::vector<bool> { false });
}

TEST_F(RQHostReachabilityTest, PingHostStartsNothingWhileAProbeIsInFlight)
{
    server.setDefault(Answer::text(200, "ok"));
    reachability->startNotifier();
    // An extra probe would show up as a second request or, once finished, as a second timer; both
    // counts are checked after late results have drained.
    reachability->pingHost();
    reachability->pingHost();
    waitForPause();
    drainResults();

    EXPECT_EQ(probeCount(), 1u);
    EXPECT_EQ(platform::RunLoop::main().scheduledTimerCountForTesting(), 1u);
}

TEST_F(RQHostReachabilityTest, StoppingDropsTheProbeInFlightAndThePauses)
{
    server.setDefault(Answer::text(404, "missing").after(5s));
    reachability->startNotifier();
    // The stop must hit a probe that is really under way. Its 404 would post false if it still
    // counted, so the state has to stay at the assumed true.
    ASSERT_TRUE(server.waitForRequestCount("/api/status", 1));

    reachability->stopNotifier();
    drainResults();

    EXPECT_TRUE(notifications.empty());
    EXPECT_TRUE(reachability->isReachable());
    EXPECT_EQ(platform::RunLoop::main().scheduledTimerCountForTesting(), 0u);
    // Sixty seconds would cover six pauses, so a surviving timer would show up as another request.
    clock().advance(60s);
    EXPECT_EQ(probeCount(), 1u);
}

TEST_F(RQHostReachabilityTest, StoppingDuringThePauseEndsTheProbing)
{
    server.setDefault(Answer::text(200, "ok"));
    reachability->startNotifier();
    waitForPause();

    // No probe is in flight here, so this stop has only the timer to remove.
    reachability->stopNotifier();
    clock().advance(60s);

    EXPECT_EQ(probeCount(), 1u);
    EXPECT_EQ(platform::RunLoop::main().scheduledTimerCountForTesting(), 0u);
}

TEST_F(RQHostReachabilityTest, ACancelledProbesLateResultChangesNothingAfterARestart)
{
    server.script("GET", "/api/status", Answer::text(200, "ok").after(5s));
    server.script("GET", "/api/status", Answer::text(404, "missing"));
    server.script("GET", "/api/status", Answer::text(404, "missing"));
    reachability->startNotifier();
    // The first probe must take the delayed 200 from the script before it is cancelled; otherwise
    // the restarted probe could receive that answer instead of a 404.
    ASSERT_TRUE(server.waitForRequestCount("/api/status", 1));

    reachability->stopNotifier();
    reachability->startNotifier();
    waitForPause();
    drainResults();

    // Only the new probe's answer counts, and the probing goes on from it.
    EXPECT_EQ(probeCount(), 2u);
    // The restart assumes reachable and its 404 posts one false. If the old 200 still counted, it
    // would set the state to true and add another entry or hide this one.
    EXPECT_EQ(notifications, std::vector<bool> { false });
    EXPECT_EQ(platform::RunLoop::main().scheduledTimerCountForTesting(), 1u);
    clock().advance(10s);
    ASSERT_TRUE(server.waitForRequestCount("/api/status", 3));
    waitForPause();
    EXPECT_EQ(notifications, std::vector<bool> { false });
}

TEST_F(RQHostReachabilityTest, AnObserverThatStopsTheNotifierEndsTheProbing)
{
    server.setDefault(Answer::text(503, "busy"));
    // This observer stops the notifier while the change is being posted. Whether a pause is set
    // before or after the post, none may remain afterwards.
    auto stopper = platform::NotificationCenter::defaultCenter().addObserver(
        rider::kRQHostReachabilityChangedNotification, nullptr,
        [this](const platform::Notification&) { reachability->stopNotifier(); });
    reachability->startNotifier();
    // waitForPause() can't serve here because no timer is expected to remain, so the recorded
    // notification marks the end of the probe.
    ASSERT_TRUE(runUntil([&] { return !notifications.empty(); }));
    drainResults();

    EXPECT_EQ(platform::RunLoop::main().scheduledTimerCountForTesting(), 0u);
    clock().advance(60s);
    EXPECT_EQ(probeCount(), 1u);
}

} // namespace
} // namespace tavo::test
