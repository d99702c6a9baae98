/*
 * Asks RQPingGeocoder for the place at a coordinate and checks what it makes of the dispatch
 * server's ping answer. The fixture connects a dispatch server and a seeded rider to the shared
 * services, which the geocoder relies on since it is handed neither. The answer arrives by
 * callback as the loop turns.
 */
#include "rider/Location/RQGeocoder.h"

#include "LocationSandboxFixture.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQReverseGeocode.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQServiceRider.h"

#include "platform/location/Location.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

constexpr const char* kGeocoderToken = "geocoding-rider";

class RQPingGeocoderTest : public LocationSandboxFixture {
protected:
    // The base fixture comes first because the sandbox is used below. The rider is seeded there
    // before the shared rider takes the same token, so the server knows the token when a ping
    // carries it.
    void SetUp() override
    {
        LocationSandboxFixture::SetUp();
        rider::RQInstallRiderApplicationHooks();
        server = rider::RQDispatchServer::create();
        server->setDelaySuspendForPingSource([] { return false; });
        rider::RQServiceRider::sharedInstance()->setDispatchServer(server);
        sandbox.seedRider(kGeocoderToken);
        rider::RQSharedRider()->setToken(kGeocoderToken);
    }

    struct Outcome {
        bool done { false };
        std::shared_ptr<rider::RQReverseGeocode> geocode;
    };
    std::shared_ptr<Outcome> geocode(platform::Coordinate2D at)
    {
        auto outcome = std::make_shared<Outcome>();
        // The geocoder is a temporary that is gone after this statement, so the answer has to
        // arrive without it.
        rider::RQPingGeocoder {}.reverseGeocodeLocation(platform::Location(at), [outcome](auto found) {
            outcome->done = true;
            outcome->geocode = std::move(found);
        });
        return outcome;
    }

    std::shared_ptr<rider::RQDispatchServer> server;
};

TEST_F(RQPingGeocoderTest, NamesThePlaceThePingAnswerGives)
{
    auto outcome = geocode({ 37.7956, -122.3936 }); // beside the Ferry Building
    ASSERT_TRUE(runUntil([&] { return outcome->done; }));
    ASSERT_TRUE(outcome->geocode);
    EXPECT_EQ(outcome->geocode->identifier(), "103");
    // The latitude is the place's own and not the 37.7956 asked for. A missing one becomes 0 and
    // fails the comparison.
    EXPECT_DOUBLE_EQ(outcome->geocode->latitude().value_or(0), 37.7955);
    EXPECT_EQ(outcome->geocode->type(), "geocodmanual");
}

TEST_F(RQPingGeocoderTest, FindsNothingWhereThePingNamesNoPlace)
{
    auto nowhere = geocode({ 37.70, -122.30 }); // in the bay
    // Finding nothing still calls back, with a null geocode, so a caller is not left waiting.
    ASSERT_TRUE(runUntil([&] { return nowhere->done; }));
    EXPECT_FALSE(nowhere->geocode);
}

} // namespace
} // namespace tavo::test
