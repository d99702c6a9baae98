// What the rider sees when the service does not answer, in the application the program runs
// against the in-process sandbox on the manual clock: a service that stalls brings the window's
// network banner down within a ping and the time a ping may wait, the pings go on meanwhile
// rather than wait behind the stalled ones, and the screen is in step again within two pings of
// the service's return; a ride request the service turns down as unavailable says so.

#include "HeadlessApplicationFixture.h"

#include "rider/Networking/RQDispatchServer.h"
#include "sandbox/DispatchService.h"

namespace tavo::test {
namespace {

using sandbox::FaultKind;
using sandbox::RideState;

class ServiceOutageScreenTest : public HeadlessApplicationFixture {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        launch();
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 1s"), std::nullopt);
    }

    // The callout, then the confirm step's request button, as a rider taps them.
    static constexpr const char* kRequestTaps
        = "tap \"set pickup location button\"\nadvance 1s\nwait-tap \"confirm.request\" 5s\ntap \"confirm.request\"";

    std::size_t countOf(const std::string& messageType) const
    {
        const auto messages = sandbox.messages();
        return static_cast<std::size_t>(
            std::ranges::count_if(messages, [&](const auto& m) { return m.messageType == messageType; }));
    }
};

TEST_F(ServiceOutageScreenTest, AStalledServiceShowsTheBannerAndTheScreenCatchesUpWithinTwoPingsOfItsReturn)
{
    ASSERT_EQ(run(std::string(kRequestTaps) + "\nwait-status Dispatching 30s\nadvance 1s"), std::nullopt)
        << ::testing::PrintToString(lines());

    // The service stops answering pings; meanwhile a driver accepts.
    sandbox::Fault stall;
    stall.kind = FaultKind::Stall;
    stall.times = 3;
    sandbox.failNext("PingClient", stall);
    ASSERT_TRUE(sandbox.advanceTo(kToken, RideState::Accepted));

    // Within a ping and the time one may wait, the rider is told.
    const auto waitLimit = rider::RQDispatchServer::kDefaultPingUpdateInterval + rider::RQDispatchServer::kPingAnswerTimeout
        + std::chrono::seconds(1);
    const auto seconds = std::to_string(std::chrono::duration_cast<std::chrono::seconds>(waitLimit).count());
    ASSERT_EQ(run("wait \"No network connection\" " + seconds + "s\nread \"No network connection\""), std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_TRUE(wrote("read \"No network connection\": No network connection")) << ::testing::PrintToString(lines());
    EXPECT_TRUE(wrote("presented RQErrorView \"No network connection\""));

    // The pings go on while the service stalls: three of them wait there at once, none behind
    // another.
    ASSERT_EQ(waitFor("three stalled pings at the service", [&] { return sandbox.waitingCount("PingClient") >= 3; },
                  3 * waitLimit),
        std::nullopt);

    // Back: within two pings the screen shows the driver on the way.
    sandbox.release("PingClient");
    ASSERT_EQ(run("wait-status WaitingForPickup 9s\nwait \"driverCard.tripActions\" 1s"), std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_EQ(sandbox.ridesCreated(kToken), 1);
    EXPECT_EQ(countOf("Pickup"), 1u);
}

// The request refused as unavailable (a 5xx status): the rider sees the service's words, is looking again
// with no ride, and the next tap on the request goes through.
TEST_F(ServiceOutageScreenTest, ARequestRefusedAsUnavailableSaysSo)
{
    struct Case {
        FaultKind kind;
        int status;
    };
    for (const Case c : { Case { FaultKind::Unavailable, 503 }, Case { FaultKind::ServerError, 502 } }) {
        SCOPED_TRACE(c.status);
        // Every attempt of the request, its retries too, is refused.
        sandbox::Fault refusal;
        refusal.kind = c.kind;
        refusal.status = c.status;
        refusal.times = static_cast<int>(rider::RQDispatchServer::kMaximumRetries) + 1;
        sandbox.failNext("Pickup", refusal);
        const auto from = lines().size();
        ASSERT_EQ(run(std::string(kRequestTaps) + "\nwait \"The service is unavailable.\" 10s\n"
                                                  "read \"The service is unavailable.\""),
            std::nullopt)
            << ::testing::PrintToString(lines());
        const auto written = lines();
        EXPECT_TRUE(std::ranges::count(written, "read \"The service is unavailable.\": The service is unavailable."))
            << ::testing::PrintToString(written);
        EXPECT_EQ(sandbox.ridesCreated(kToken), 0);
        EXPECT_EQ(std::count(written.begin() + static_cast<std::ptrdiff_t>(from), written.end(),
                      "presented RQErrorView \"No network connection\""),
            0)
            << "the service answered: no lost network to speak of";

        ASSERT_EQ(run("wait-tap \"OK\" 5s\ntap \"OK\"\nadvance 2s\nwait-tap \"set pickup location button\" 10s"), std::nullopt)
            << ::testing::PrintToString(lines());
    }

    ASSERT_EQ(run(std::string(kRequestTaps) + "\nwait-status Dispatching 30s"), std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_EQ(sandbox.ridesCreated(kToken), 1);
}

} // namespace
} // namespace tavo::test
