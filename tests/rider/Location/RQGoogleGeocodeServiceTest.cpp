/*
 * Runs the web geocode service against the sandbox and checks what it sends, which results it
 * keeps and which callback it calls. The request() helper starts a lookup and returns counters
 * that the callbacks raise later, so a test has to run the loop until done() before it reads the
 * service's locations. Faults queued in the sandbox hold, refuse or break an answer to bring out
 * the order of overlapping requests. The last tests cover the choice of geocoder from the
 * configuration and the device geocoder's empty answer.
 */
#include "rider/Location/RQGoogleGeocodeService.h"

#include "LocationSandboxFixture.h"
#include "rider/Location/RQGeocoder.h"
#include "rider/Models/RQAddress.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Networking/RQJSONRequestOperation.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using rider::RQAddress;
using rider::RQGoogleGeocodeService;

constexpr const char* kGeocodePath = "/maps/api/geocode/json";
constexpr platform::Coordinate2D kMarketStreet { 37.7750, -122.4194 };

class RQGoogleGeocodeServiceTest : public LocationSandboxFixture {
protected:
    void SetUp() override
    {
        // Starts the sandbox, whose port the host setting below needs.
        LocationSandboxFixture::SetUp();
        RQGoogleGeocodeService::setServiceScheme("http");
        RQGoogleGeocodeService::setServiceHost("127.0.0.1:" + std::to_string(sandbox.port()));
    }
    void TearDown() override
    {
        RQGoogleGeocodeService::setServiceScheme("https");
        LocationSandboxFixture::TearDown();
    }

    // Counts instead of flags, so a callback that runs twice, or both kinds running for one
    // request, shows up in the checks.
    struct Outcome {
        int completions { 0 };
        int failures { 0 };
        bool done() const { return completions + failures > 0; }
    };
    // Returns before any answer has come. The callbacks share ownership of the counters, so they
    // stay valid however long a request lives.
    std::shared_ptr<Outcome> request(RQGoogleGeocodeService& service, std::optional<std::string> address,
        const std::vector<std::string>& filter, platform::Coordinate2D where = kMarketStreet)
    {
        auto outcome = std::make_shared<Outcome>();
        service.requestAddressWithIncompleteAddress(address, filter, where, [outcome] { ++outcome->completions; },
            [outcome] { ++outcome->failures; });
        return outcome;
    }
    static std::vector<std::string> addresses(const RQGoogleGeocodeService& service)
    {
        std::vector<std::string> texts;
        // Having no locations reads as an empty list here. Tests that care about the difference
        // check has_value() separately.
        for (const auto& place : service.locations().value_or(RQGoogleGeocodeService::Locations {}))
            texts.push_back(place->address()->formattedCode().value_or(""));
        return texts;
    }
};

TEST_F(RQGoogleGeocodeServiceTest, TheServiceIsReachedOverHttpsUnlessToldOtherwise)
{
    // SetUp switched the scheme to plain HTTP for the sandbox, so it is put back before the
    // request is built.
    RQGoogleGeocodeService::setServiceScheme("https");
    auto service = RQGoogleGeocodeService::create();
    request(*service, "market", {});
    ASSERT_TRUE(service->requestOperation());
    EXPECT_TRUE(service->requestOperation()->request().url.starts_with("https://"));
    // The host is still the sandbox, which speaks plain HTTP, so no useful answer can come and the
    // request is dropped.
    service->cancelRequestOperation();
}

TEST_F(RQGoogleGeocodeServiceTest, SendsReverseOrForwardParameters)
{
    struct Case {
        std::optional<std::string> address;
        std::map<std::string, std::string> parameters;
    };
    // A missing or empty address asks by coordinate. A single space is not trimmed and counts as
    // text, so it is sent as an address with bounds 0.1 degrees either side of the position: for
    // 10,20 the corners are 9.9,19.9 and 10.1,20.1.
    const Case cases[] = {
        { std::nullopt, { { "latlng", "10.000000,20.000000" }, { "sensor", "true" } } },
        { "", { { "latlng", "10.000000,20.000000" }, { "sensor", "true" } } },
        { " ",
            { { "address", " " }, { "bounds", "9.900000,19.900000|10.100000,20.100000" }, { "sensor", "true" } } },
    };
    auto service = RQGoogleGeocodeService::create();
    std::size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.value_or("(none)"));
        auto outcome = request(*service, c.address, {}, { 10, 20 });
        ASSERT_TRUE(runUntil([&] { return outcome->done(); }));
        ++sent;
        // The total must grow by exactly one per case, which also ensures that back() below is
        // this case's request.
        ASSERT_EQ(requests().size(), sent);
        EXPECT_EQ(requests().back().path, kGeocodePath);
        EXPECT_EQ(requests().back().parameters, c.parameters);
    }
}

TEST_F(RQGoogleGeocodeServiceTest, KeepsOnlyCompleteResultsOfWantedTypes)
{
    auto service = RQGoogleGeocodeService::create();
    struct Case {
        const char* name;
        std::optional<std::string> address;
        std::vector<std::string> filter;
        platform::Coordinate2D where;
        std::vector<std::string> kept;
    };
    // Around the market position the sandbox offers a route, a neighbourhood and a street address.
    // The pickup filter takes out the route and leaves the other two in their order. A result
    // without types is dropped even when the filter is empty.
    const Case cases[] = {
        { "pickup filter drops the route", std::nullopt, RQAddress::pickupFilterOutGoogleTypes(), kMarketStreet,
            { "Civic Center, San Francisco, CA, USA", "1455 Market St, San Francisco, CA 94103, USA" } },
        { "no filter keeps all typed results", std::nullopt, {}, kMarketStreet,
            { "Market St, San Francisco, CA, USA", "Civic Center, San Francisco, CA, USA",
                "1455 Market St, San Francisco, CA 94103, USA" } },
        { "a result without types is dropped", std::nullopt, {}, { 37.7410, -122.4160 }, {} },
        { "destination filter drops the state", "california", RQAddress::destinationFilterOutGoogleTypes(),
            kMarketStreet, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = request(*service, c.address, c.filter, c.where);
        ASSERT_TRUE(runUntil([&] { return outcome->done(); }));
        // An answer from which nothing is kept still counts as completed, not as failed.
        EXPECT_EQ(outcome->completions, 1);
        EXPECT_EQ(addresses(*service), c.kept);
        // Nothing kept means no list rather than an empty one. As the service is reused, this also
        // shows that the list from the case before is cleared.
        EXPECT_EQ(service->locations().has_value(), !c.kept.empty());
        EXPECT_FALSE(service->isLoading());
        if (service->locations()) {
            EXPECT_EQ(service->locations()->front()->type(), "google");
        }
    }
}

TEST_F(RQGoogleGeocodeServiceTest, AServerErrorCompletesWithoutResultsAndNoAnswerFails)
{
    auto service = RQGoogleGeocodeService::create();
    // An error status is still an answer, so the completion callback runs. A lost connection, as
    // below, runs the failure callback instead.
    sandbox.failNext(kGeocodePath, fault(sandbox::FaultKind::ServerError));
    auto answered = request(*service, std::nullopt, {});
    ASSERT_TRUE(runUntil([&] { return answered->done(); }));
    EXPECT_EQ(answered->completions, 1);
    EXPECT_FALSE(service->locations());

    // Refused more than once: a kept-alive connection that closes is tried again once.
    auto refused = fault(sandbox::FaultKind::Refuse);
    // Three refusals cover the first attempt and its repeat, so no attempt can get through.
    refused.times = 3;
    sandbox.failNext(kGeocodePath, refused);
    auto lost = request(*service, std::nullopt, {});
    ASSERT_TRUE(runUntil([&] { return lost->done(); }));
    EXPECT_EQ(lost->failures, 1);
    EXPECT_FALSE(service->locations());
}

TEST_F(RQGoogleGeocodeServiceTest, ANewRequestSilencesTheCurrentOne)
{
    auto service = RQGoogleGeocodeService::create();
    sandbox.failNext(kGeocodePath, fault(sandbox::FaultKind::Hold));
    auto first = request(*service, "market", {});
    // The first request must have reached the sandbox and used up the hold, or the second one
    // could be held in its place.
    ASSERT_TRUE(sandbox.waitForWaiting(kGeocodePath, 1));
    auto second = request(*service, "mission", {});
    ASSERT_TRUE(runUntil([&] { return second->done(); }));
    sandbox.release();
    // The condition is never true, so the loop runs for the full 200 ms and gives the released
    // answer time to arrive and be wrongly reported.
    runUntil([] { return false; }, 200ms);
    EXPECT_FALSE(first->done());
    EXPECT_EQ(addresses(*service), (std::vector<std::string> { "Mission District, San Francisco, CA, USA" }));
}

TEST_F(RQGoogleGeocodeServiceTest, RequestsAreSpacedOnTheClockAndCancelledOnesNeverSent)
{
    // With a limit of one second, the first request goes out at once and later ones wait for the
    // test clock.
    auto service = RQGoogleGeocodeService::create(1s);
    EXPECT_EQ(service->rateLimit(), platform::Duration(1s));
    sandbox.failNext(kGeocodePath, fault(sandbox::FaultKind::Hold));
    auto first = request(*service, "market", {});
    ASSERT_TRUE(sandbox.waitForWaiting(kGeocodePath, 1));
    auto second = request(*service, "embarcadero", {});
    // Replaces the second request while that one is still waiting for its turn.
    auto third = request(*service, "mission", {});
    // Lets the held answer go, so that it cannot be what keeps the third request back.
    sandbox.release();
    // Without the clock moving, nothing more goes out.
    runUntil([] { return false; }, 300ms);
    EXPECT_EQ(requests().size(), 1u);
    clock().advance(1s);
    ASSERT_TRUE(runUntil([&] { return third->done(); }));
    ASSERT_EQ(requests().size(), 2u);
    // The second request on the wire is "mission", so "embarcadero" was dropped without being
    // sent.
    EXPECT_EQ(requests()[1].parameters.at("address"), "mission");
    EXPECT_FALSE(first->done());
    EXPECT_FALSE(second->done());
}

TEST_F(RQGoogleGeocodeServiceTest, TheFactoryFollowsTheConfiguredGeocodeService)
{
    struct Case {
        std::optional<std::string> service;
        bool device;
    };
    // The match is exact and case-sensitive: "apple" picks the device geocoder, while "Apple" and
    // no value fall to the other one.
    for (const auto& c : { Case { "apple", true }, Case { "google", false }, Case { "Apple", false },
             Case { std::nullopt, false } }) {
        SCOPED_TRACE(c.service.value_or("(none)"));
        rider::RQAppConfigRider::sharedInstance()->setGeocodeService(c.service);
        auto geocoder = rider::RQGeocoder::geocoder();
        EXPECT_EQ(dynamic_cast<rider::RQAppleGeocoder*>(geocoder.get()) != nullptr, c.device);
        EXPECT_EQ(dynamic_cast<rider::RQPingGeocoder*>(geocoder.get()) != nullptr, !c.device);
    }
}

TEST_F(RQGoogleGeocodeServiceTest, TheDeviceGeocoderFindsNothingOnThisPlatform)
{
    bool answered = false;
    std::shared_ptr<rider::RQReverseGeocode> found;
    // The geocoder is a temporary that is gone before the callback runs, so the pending answer
    // must not depend on it.
    rider::RQAppleGeocoder().reverseGeocodeLocation(platform::Location(kMarketStreet), [&](auto geocode) {
        answered = true;
        found = geocode;
    });
    // The answer is delivered later through the loop, not inside the call, even though there is
    // nothing to look up.
    EXPECT_FALSE(answered);
    runPending();
    EXPECT_TRUE(answered);
    // The pointer starts out null, so this check has meaning only together with the answered flag
    // above.
    EXPECT_FALSE(found);
}

} // namespace
} // namespace tavo::test
