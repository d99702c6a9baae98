// The composed client's analytics against the sandbox: the named events that the networking code
// and the kit's screens record through their seams arrive at the collector over real HTTP, with
// the device's position.

#include "RiderIntegrationFixture.h"

#include "platform/foundation/Json.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Networking/RQAnalyticsSeam.h"
#include "rider/UI/RQAnalyticsRiderSeam.h"

namespace tavo::test {
namespace {

using AnalyticsIntegrationTest = RiderIntegrationFixture;

rider::RQAnalyticsParameters legacyEvent(const sandbox::Sandbox& sandbox, std::size_t index)
{
    EXPECT_TRUE(sandbox.waitForLegacyEvents(index + 1));
    return rider::RQAnalyticsParameters::parse(sandbox.legacyEvents().at(index));
}

TEST_F(AnalyticsIntegrationTest, TheInitialPingRecordsTheNearestVehicleRequestFromWhereTheDeviceIs)
{
    startPinging();

    const auto body = legacyEvent(sandbox, 0);
    EXPECT_EQ(body["eventName"], "NearestCabRequest");
    EXPECT_EQ(body["parameters"]["reason"], "openApp");
    EXPECT_EQ(body["location"], rider::RQAnalyticsParameters({ kHere.longitude, kHere.latitude }));
    EXPECT_EQ(body["device"], "iphone");
}

TEST_F(AnalyticsIntegrationTest, TheSeamsReachTheRiderAnalytics)
{
    rider::RQAnalyticsSeam::shared().logSignOutWithReason(rider::RQSignOutReason::InitialPingError);
    rider::RQAnalyticsSeam::shared().trackPushPermissionRejected();
    const auto signOut = legacyEvent(sandbox, 0);
    EXPECT_EQ(signOut["eventName"], "SignOut");
    EXPECT_EQ(signOut["parameters"]["reason"], "initialPingError");
    EXPECT_EQ(legacyEvent(sandbox, 1)["eventName"], "PushPermissionRejected");

    rider::RQAnalyticsRiderSeam::shared().registerEvent(rider::RQAnalyticsEventType::Tap, "go_to");
    EXPECT_EQ(rider::RQSharedAnalyticsRider()->lastUserAction(), "go_to");
}

} // namespace
} // namespace tavo::test
