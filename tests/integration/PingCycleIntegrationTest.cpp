// The ping controller of the composed client against the sandbox: the location gate, the initial
// ping and its retry behind the error view, the steady cycle at the configuration's interval and
// the reliable slot that keeps periodic pings back while a ride request is out.

#include "RiderIntegrationFixture.h"

#include "platform/foundation/Json.h"
#include "platform/location/LocationSource.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQServiceRider.h"

namespace tavo::test {
namespace {

using rider::RQSignOutReason;
using sandbox::FaultKind;

using PingCycleTest = RiderIntegrationFixture;

platform::LocationSource& source()
{
    return platform::LocationSource::shared();
}

platform::Json bodyOf(const sandbox::LoggedMessage& message)
{
    return platform::Json::parse(message.body);
}

TEST_F(PingCycleTest, NothingReachesTheServiceUntilTheUserDecidesThenOneInitialPing)
{
    // With the fix already there, the undecided authorization is the one thing left to hold the
    // ping back.
    giveFix();
    source().setAuthorizationStatus(platform::AuthorizationStatus::NotDetermined);
    EXPECT_FALSE(controller->performLocationServicesCheck());
    // Twenty seconds is longer than the fifteen after which a ping goes out without a fix, so this
    // shows that the timeout does not bypass an undecided user.
    clock().advance(20s);
    runPending();
    EXPECT_TRUE(received().empty());

    // The change of status starts the ping by itself; the test does not repeat the location check.
    source().setAuthorizationStatus(platform::AuthorizationStatus::AuthorizedWhenInUse);
    ASSERT_TRUE(waitForProcessed(1));
    ASSERT_TRUE(waitForPingTimer());
    // A second change of mind starts nothing more.
    source().setAuthorizationStatus(platform::AuthorizationStatus::AuthorizedAlways);
    runPending();
    EXPECT_EQ(receivedCount("PingClient"), 1u);
    // Counting messages of every type shows that the second change of status sent nothing else
    // either.
    EXPECT_EQ(received().size(), 1u);
    EXPECT_EQ(riderStatusText(), "Looking");
}

TEST_F(PingCycleTest, TheFirstFixStartsTheInitialPingFromWhereTheDeviceIs)
{
    EXPECT_FALSE(controller->performLocationServicesCheck());
    EXPECT_TRUE(controller->waitingForLocation());
    // Ten seconds stays inside the fifteen-second wait for a fix, so a ping seen after the fix
    // cannot come from the timeout.
    clock().advance(10s);
    runPending();
    EXPECT_TRUE(received().empty());

    giveFix({ 37.78, -122.41 });
    ASSERT_TRUE(waitForProcessed(1));
    auto pings = received("PingClient");
    ASSERT_EQ(pings.size(), 1u);
    EXPECT_DOUBLE_EQ(bodyOf(pings[0])["latitude"].get<double>(), 37.78);
    EXPECT_DOUBLE_EQ(bodyOf(pings[0])["longitude"].get<double>(), -122.41);
    EXPECT_FALSE(controller->waitingForLocation());
}

TEST_F(PingCycleTest, WithoutAFixTheInitialPingGoesAfterFifteenSeconds)
{
    EXPECT_FALSE(controller->performLocationServicesCheck());
    // 14,900 ms and then 100 ms make exactly 15 seconds, which pins the limit from both sides.
    clock().advance(14900ms);
    runPending();
    EXPECT_TRUE(received().empty());

    clock().advance(100ms);
    ASSERT_TRUE(waitForProcessed(1));
    EXPECT_EQ(receivedCount("PingClient"), 1u);
    EXPECT_EQ(riderStatusText(), "Looking");
}

// One way for the initial ping to fail, with the number of requests it costs before the error view
// appears and the sign-out reason the controller then holds.
struct InitialPingFailure {
    const char* name;
    sandbox::Fault fault;
    std::size_t attempts; // The dispatch server retries a transport failure three times at once.
    RQSignOutReason reason;
};

class InitialPingRetryTest : public RiderIntegrationFixture,
                             public ::testing::WithParamInterface<InitialPingFailure> {
};

TEST_P(InitialPingRetryTest, ShowsTheErrorViewAndTheRetryThreeSecondsLaterSucceedsAndDismissesIt)
{
    const auto& c = GetParam();
    // The fault must cover every immediate attempt and no more. A transport failure uses four, the
    // first try and three retries, so four faults are used up when the view shows and the delayed
    // retry succeeds. An error answer is not retried at once, so one fault is enough.
    sandbox.failNext("PingClient", c.fault);
    giveFix();
    ASSERT_TRUE(controller->performLocationServicesCheck());
    // The check returned true, so the test makes the follow-up call that starts pinging. In the
    // tests where it returns false, a fix, a change of status or the timeout starts it instead.
    controller->locationServicesCheckPassed();
    ASSERT_TRUE(runUntil([&] { return !viewEvents.empty(); }));
    EXPECT_EQ(viewEvents, std::vector<std::string> { "show" });
    EXPECT_EQ(receivedCount("PingClient"), c.attempts);
    EXPECT_EQ(controller->signOutReason(), c.reason);

    // 2,900 ms and then 100 ms pin the retry at three seconds after the view is shown.
    clock().advance(2900ms);
    runPending();
    EXPECT_EQ(receivedCount("PingClient"), c.attempts);
    clock().advance(100ms);
    ASSERT_TRUE(runUntil([&] { return viewEvents.size() == 2; }));
    EXPECT_EQ(viewEvents, (std::vector<std::string> { "show", "dismiss" }));
    // Exactly one more request: 2 in all for the error answer, 5 for the transport failures.
    EXPECT_EQ(receivedCount("PingClient"), c.attempts + 1);
    // The same view is shown and dismissed; no second one is made for the retry.
    EXPECT_EQ(viewsMade, 1u);
    EXPECT_EQ(riderStatusText(), "Looking");
    EXPECT_TRUE(logouts.empty());
}

// The case names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores and wants each name to be unique.
INSTANTIATE_TEST_SUITE_P(Faults, InitialPingRetryTest,
    ::testing::Values(
        InitialPingFailure { "Error", faultOf(FaultKind::Error, 1, "Down for maintenance"), 1,
            RQSignOutReason::InitialPingError },
        InitialPingFailure { "Unavailable4Times", faultOf(FaultKind::Unavailable, 4), 4,
            RQSignOutReason::InitialPingFailed },
        InitialPingFailure { "Refused4Times", faultOf(FaultKind::Refuse, 4), 4, RQSignOutReason::InitialPingFailed }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PingCycleTest, PingsEveryFourSecondsThenAtTheIntervalTheConfigurationSets)
{
    startPinging();
    // The interval each answer sets for the next ping, the last one given by the previous answer.
    struct Step {
        std::chrono::milliseconds configured;
        platform::Duration expected;
    };
    // A new interval takes effect one ping late. In the third step the waiting ping still fires
    // after 4 s, and its answer carries 2,500 ms for the one after; the repeated values check that
    // an interval holds once set.
    const Step steps[] = {
        { 4000ms, 4s },
        { 4000ms, 4s },
        { 2500ms, 2500ms },
        { 2500ms, 2500ms },
        { 7000ms, 7s },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.configured.count());
        ASSERT_TRUE(sandbox.setPingInterval(step.configured));
        const auto pings = receivedCount("PingClient");
        const auto answers = processed();
        auto fireDate = controller->dispatchServer()->pendingPingFireDateForTesting();
        ASSERT_TRUE(fireDate.has_value());
        // Stops one millisecond short of the planned time to show that nothing goes out early; the
        // last millisecond then fires the ping.
        clock().advance(*fireDate - platform::Clock::current().now() - 1ms);
        runPending();
        EXPECT_EQ(receivedCount("PingClient"), pings);
        clock().advance(1ms);
        ASSERT_TRUE(waitForProcessed(answers + 1));
        ASSERT_TRUE(waitForPingTimer());
        EXPECT_EQ(receivedCount("PingClient"), pings + 1);
        EXPECT_EQ(*controller->dispatchServer()->pendingPingFireDateForTesting() - platform::Clock::current().now(),
            step.expected);
    }
}

TEST_F(PingCycleTest, TheCycleResumesAfterARideRequestHeldLongerThanAPingInterval)
{
    startPinging();
    sandbox.failNext("Pickup", faultOf(FaultKind::Hold));
    auto pickup = requestRide();
    ASSERT_TRUE(sandbox.waitForWaiting("Pickup", 1));
    // Three steps of 4 s take the clock through the moments, at 4, 8 and 12 seconds, when periodic
    // pings would fall due while the request is held.
    for (int second = 4; second <= 12; second += 4) {
        SCOPED_TRACE(second);
        clock().advance(4s);
        runPending();
    }
    EXPECT_FALSE(pickup->done());

    sandbox.release("Pickup");
    ASSERT_TRUE(waitFor(pickup));
    EXPECT_TRUE(pickup->succeeded);
    EXPECT_EQ(riderStatusText(), "Dispatching");
    // The timer is set again after the held answer has been processed, so the next ping is due a
    // full interval from then: 3,900 ms bring nothing and 100 ms more bring one ping.
    ASSERT_TRUE(waitForPingTimer());
    const auto pings = receivedCount("PingClient");

    clock().advance(3900ms);
    runPending();
    EXPECT_EQ(receivedCount("PingClient"), pings);
    const auto answers = processed();
    clock().advance(100ms);
    ASSERT_TRUE(waitForProcessed(answers + 1));
    EXPECT_EQ(receivedCount("PingClient"), pings + 1);
    // The long wait must not make the client send the request again, since a repeat could create a
    // second ride.
    EXPECT_EQ(receivedCount("Pickup"), 1u);
    EXPECT_EQ(sandbox.ridesCreated(kToken), 1);
}

} // namespace
} // namespace tavo::test
