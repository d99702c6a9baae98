/*
 * Checks where the address text for a place comes from: the place itself, the sandbox's prediction
 * details or a reverse geocode over the web. Each test builds a place, hands it to localize() and
 * compares the recorded Outcome, and some also look at the request paths the sandbox received. The
 * geocode service's scheme and host and the configuration provider are static, so the fixture has
 * to set them before a service is used.
 */
#include "rider/Location/RQAddressLocalizationService.h"

#include "LocationSandboxFixture.h"
#include "platform/foundation/Json.h"
#include "rider/Location/RQGoogleGeocodeService.h"
#include "rider/Models/RQAddress.h"
#include "rider/Models/RQAppConfig.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQLocalization.h"
#include "rider/Models/RQLocation.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using rider::RQAddressLocalizationService;
using rider::RQLocation;

class RQAddressLocalizationServiceTest : public LocationSandboxFixture {
protected:
    void SetUp() override
    {
        // The base setup starts the sandbox, so it must run before the port is read below.
        LocationSandboxFixture::SetUp();
        rider::RQAppConfig::setSharedInstanceProvider([] { return rider::RQAppConfigRider::sharedInstance(); });
        rider::RQGoogleGeocodeService::setServiceScheme("http");
        rider::RQGoogleGeocodeService::setServiceHost("127.0.0.1:" + std::to_string(sandbox.port()));
    }
    void TearDown() override
    {
        // Scheme and provider are process-wide and would otherwise carry over into tests that run
        // later.
        rider::RQGoogleGeocodeService::setServiceScheme("https");
        rider::RQAppConfig::setSharedInstanceProvider(nullptr);
        LocationSandboxFixture::TearDown();
    }

    // A place in another language than the application's, unless `localized`.
    static std::shared_ptr<RQLocation> place(platform::Coordinate2D where, std::optional<std::string> type,
        std::optional<std::string> reference = {}, std::optional<std::string> referenceType = {})
    {
        auto location = RQLocation::create(where, std::move(type), std::make_shared<rider::RQAddress>());
        // Prefixing the preferred code gives a language that cannot equal it, for example "xx_en"
        // against "en", so the place counts as not yet localized.
        location->setLanguage("xx_" + rider::RQPreferredLanguageCode());
        location->setReference(std::move(reference));
        location->setReferenceType(std::move(referenceType));
        return location;
    }

    struct Outcome {
        bool done { false };
        // True when the callback ran inside the call itself, which means that no network answer
        // was waited for.
        bool atOnce { false };
        std::optional<std::string> address;
        std::optional<platform::Error> error;
    };
    // Runs one lookup to its end. The outcome is shared with the callback, so a late answer after
    // a timed-out wait still writes to live memory.
    Outcome localize(RQAddressLocalizationService& service, const std::shared_ptr<RQLocation>& location)
    {
        auto outcome = std::make_shared<Outcome>();
        service.localizedAddressForLocation(location, [outcome](auto address, auto error) {
            // A second call of the callback for the same lookup fails here.
            EXPECT_FALSE(outcome->done);
            outcome->done = true;
            // The placeholder keeps an address without text apart from no address at all, which
            // stays nullopt.
            if (address)
                outcome->address = address->formatted().value_or("(no text)");
            outcome->error = error;
        });
        // Has to be read before the loop runs, because afterwards done is true for slow answers
        // too.
        outcome->atOnce = outcome->done;
        EXPECT_TRUE(runUntil([&] { return outcome->done; }));
        return *outcome;
    }
    static void switchLocalizationOff()
    {
        // Goes through the shared configuration, so the provider from SetUp must already be in
        // place.
        platform::Json config = { { "disableAddressLocalization", true } };
        rider::RQAppConfig::sharedInstance()->updateWithPingResponse(&config);
    }
};

TEST_F(RQAddressLocalizationServiceTest, DecidesWhereTheLocalizedAddressComesFrom)
{
    constexpr platform::Coordinate2D kMarket { 37.7750, -122.4194 };
    constexpr platform::Coordinate2D kEmbarcadero { 37.7990, -122.3970 };
    constexpr platform::Coordinate2D kMission { 37.7599, -122.4148 };
    // Created without the foreign language that place() sets, so its own text is expected back at
    // once.
    auto localized = RQLocation::create(kMarket, "cache", std::make_shared<rider::RQAddress>());
    localized->address()->setFormattedCode("Own text");

    struct Case {
        const char* name;
        std::shared_ptr<RQLocation> location;
        bool allowWeb;
        bool atOnce;
        std::optional<std::string> address;
        std::optional<long> errorCode;
    };
    // Error code 0 is expected when no source can be asked, and 1 when the web answered without a
    // usable address. With the web off, "ref-coit" plus a reference type leads to the details,
    // while the same reference without its type ends at once with code 0. A missing place gives
    // neither address nor error.
    const Case cases[] = {
        { "no place", nullptr, true, true, std::nullopt, std::nullopt },
        { "already localized", localized, true, true, "Own text", std::nullopt },
        { "backfill asks the details", place(kMarket, "backfill", "ref-coit", "sandbox"), false, false,
            "1 Telegraph Hill Blvd, San Francisco, CA", std::nullopt },
        { "backfill without reference type, no web", place(kMarket, "backfill", "ref-coit"), false, true, std::nullopt,
            0 },
        { "web prefers the street address", place(kMarket, "google"), true, false,
            "1455 Market St, San Francisco, CA 94103, USA", std::nullopt },
        { "web without a street address takes the first kept", place(kMission, "google"), true, false,
            "Mission District, San Francisco, CA, USA", std::nullopt },
        { "web finds only a route", place(kEmbarcadero, "google"), true, false, std::nullopt, 1 },
    };
    auto service = RQAddressLocalizationService::create(kMarket, "token");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One service is reused for all cases, so the switch is set again each time.
        service->setAllowsGoogleReverseGeocode(c.allowWeb);
        auto outcome = localize(*service, c.location);
        EXPECT_EQ(outcome.atOnce, c.atOnce);
        EXPECT_EQ(outcome.address, c.address);
        EXPECT_EQ(outcome.error.has_value(), c.errorCode.has_value());
        if (outcome.error && c.errorCode) {
            EXPECT_EQ(outcome.error->domain, rider::kRQAddressLocalizationErrorDomain);
            EXPECT_EQ(outcome.error->code, *c.errorCode);
        }
    }
}

TEST_F(RQAddressLocalizationServiceTest, DetailsErrorsPassThroughAndTheFamilyFollowsTheService)
{
    auto service = RQAddressLocalizationService::create({ 37.7750, -122.4194 }, "token");
    // The value selects the endpoint family: 1 gives the "/rt/locations" path and 0, set further
    // down, the "/locations/search/v1" path.
    service->setLocationSearchService(1);
    auto outcome = localize(*service, place({ 1, 1 }, "backfill", "ref-none", "sandbox"));
    ASSERT_TRUE(outcome.error);
    // Domain and code are those of the failed details request, not the localization service's own
    // domain.
    EXPECT_EQ(outcome.error->domain, "com.tavo.locationSearch");
    EXPECT_EQ(outcome.error->code, 404);
    EXPECT_EQ(requests().back().path, "/rt/locations/prediction/details");

    service->setLocationSearchService(0);
    localize(*service, place({ 1, 1 }, "backfill", "ref-coit", "sandbox"));
    EXPECT_EQ(requests().back().path, "/locations/search/v1/prediction/details");
}

TEST_F(RQAddressLocalizationServiceTest, WithLocalizationOffABackfillPlaceSkipsTheDetails)
{
    switchLocalizationOff();
    auto service = RQAddressLocalizationService::create({ 37.7750, -122.4194 }, "token");
    auto outcome = localize(*service, place({ 1, 1 }, "backfill", "ref-coit", "sandbox"));
    EXPECT_TRUE(outcome.atOnce);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, 0);
    // The place has both reference and type, which would lead to a details request if localization
    // were on, so an empty request list shows that the switch is looked at first.
    EXPECT_TRUE(requests().empty());
}

} // namespace
} // namespace tavo::test
