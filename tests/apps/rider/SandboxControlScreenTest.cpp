// The sandbox's controls that put a ride or a city where the screens show something of their own,
// driven over the sandbox's control interface as a tester does with curl, and what the running
// application then shows: a pool partner matched on a pool ride shows in the trip's status strip.

#include "HeadlessApplicationFixture.h"
#include "RideSteps.h"


#include <httplib.h>

#include <algorithm>
#include <string_view>

namespace tavo::test {
namespace {

class SandboxControlScreenTest : public HeadlessApplicationFixture {
protected:
    // Launches and waits for the request screen.
    void launchLooking()
    {
        launch();
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 1s"), std::nullopt);
    }

    // POSTs to the control interface; the status and the answer's body.
    std::pair<int, std::string> control(const std::string& pathAndQuery)
    {
        httplib::Client client(sandbox.baseUrl());
        auto result = client.Post(pathAndQuery, "", "text/plain");
        return result ? std::pair(result->status, result->body) : std::pair(0, std::string());
    }
};

TEST_F(SandboxControlScreenTest, APoolPartnerMatchedOverTheControlShowsInTheTripStatusStrip)
{
    launchLooking();
    const std::string pool = std::string("/sandbox/pool?token=") + kToken + "&partner=Mia&promo=20%25%20off";
    EXPECT_EQ(control(pool).first, 404) << "no ride to pool yet";

    // A POOL ride goes somewhere: past the pointer at the destination field, the destination
    // searched as the whole ride's steps search it, then the request.
    ASSERT_EQ(run("tap \"vehicle button for car type with id 11\"\nadvance 2s\nwait-tap \"set pickup location button\" 10s\n"
                  "tap \"set pickup location button\"\nwait \"WHERE ARE YOU GOING?\" 5s\nadvance 2s\ntap-at 187 600\nadvance 2s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    const auto destination = std::ranges::find_if(kRideSteps, [](const RideStep& step) { return std::string_view(step.name) == "destination"; });
    ASSERT_EQ(run(destination->script), std::nullopt) << ::testing::PrintToString(lines());
    ASSERT_EQ(run("tap \"confirm.request\"\nwait-status Dispatching 30s\nadvance 1s"), std::nullopt)
        << ::testing::PrintToString(lines());

    ASSERT_EQ(control(pool).first, 200);
    ASSERT_EQ(control(std::string("/sandbox/advance?token=") + kToken + "&to=ACCEPTED").first, 200);
    ASSERT_EQ(run("wait-status WaitingForPickup 30s\nwait \"tripStatus.line\" 10s\nadvance 2s\n"
                  "read \"tripStatus.line\"\nread \"tripStatus.discount\""),
        std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_TRUE(wrote("read \"tripStatus.line\": SHARING WITH MIA")) << ::testing::PrintToString(lines());
    EXPECT_TRUE(wrote("read \"tripStatus.discount\": 20")) << ::testing::PrintToString(lines());
}

} // namespace
} // namespace tavo::test
