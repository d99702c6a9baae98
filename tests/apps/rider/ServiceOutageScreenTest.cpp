// What the rider sees when the service does not answer, in the application the program runs
// against the in-process sandbox on the manual clock: a service that stalls brings the window's
// network banner down within a ping and the time a ping may wait, the pings go on meanwhile
// rather than wait behind the stalled ones, and the screen is in step again within two pings of
// the service's return.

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

} // namespace
} // namespace tavo::test
