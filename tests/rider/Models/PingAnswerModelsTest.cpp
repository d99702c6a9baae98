// A recorded ping answer fed to every model of its "appConfig", "city" and "nearbyVehicles" in one
// bulk update, as the ping controller feeds them: what is announced, when, by whom and with which
// changed keys, and what the screens then read. Then answers that change a few things, and one
// that changes nothing.

#include "ModelTestSupport.h"
#include "platform/foundation/Json.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQNearbyVehicleViews.h"
#include "rider/Models/RQSurge.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Models/Request/RQFareRate.h"
#include "rider/Models/Request/RQHTMLCache.h"
#include "rider/Models/Request/RQVehicleViewTagline.h"
#include "support/PingAnswerModels.h"
#include "support/PlatformTest.h"
#include "support/SourceDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;

const char* const kConfigChanged = rider::kAppConfigRiderPropChangedNotification;
const char* const kCityChanged = rider::kCityPropChangedNotification;
const char* const kNearbyChanged = rider::kNearbyVehicleViewNotification;
const char* const kTaglineChanged = rider::kVehicleViewTaglinePropChangedNotification;

class PingAnswerModelsTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        installRiderPingModels();
        log.emplace(std::vector<std::string> { kConfigChanged, kCityChanged, kNearbyChanged, kTaglineChanged });
        answer = platform::parseJson(readFixture(TAVO_FIXTURES_DIR, "pings/looking-berlin.json")).value();
    }

    // The next ping, a ping interval later.
    void ping(const Json& next)
    {
        clock().advance(4s);
        log->clear();
        applyPingAnswer(next);
    }

    static std::shared_ptr<rider::RQVehicleViewRider> product(const std::string& id)
    {
        const auto& products = rider::RQSharedCityRider()->vehicleViews();
        if (!products || !products->contains(id))
            return nullptr;
        return std::dynamic_pointer_cast<rider::RQVehicleViewRider>(products->at(id));
    }

    static std::vector<Json> orderedIDs()
    {
        std::vector<Json> ids;
        for (const auto& each : rider::RQSharedCityRider()->orderedVehicleViews())
            ids.push_back(each->identifier().value_or(Json()));
        return ids;
    }

    // The changed keys a notification lists, sorted, after checking it lists them under `changeKey`
    // and nothing else.
    static std::vector<std::string> changedKeys(const NotificationLog::Entry& entry, const std::string& changeKey)
    {
        EXPECT_TRUE(entry.userInfo.is_object() && entry.userInfo.size() == 1 && entry.userInfo.contains(changeKey))
            << entry.userInfo.dump();
        return entry.keys;
    }

    // The second answer: the pool product (27) is gone from the products, their order and the
    // nearby vehicles; the taxi's surge (31) has ended; the black car's confirmation page (3) comes
    // with its id only; the taglines are switched off.
    Json secondAnswer() const
    {
        Json next = answer;
        auto& city = next["city"];
        city["vehicleViews"].erase("27");
        city["vehicleViewsOrder"] = Json::array({ 8, 3, 12, 31, 44 });
        next["nearbyVehicles"].erase("27");
        city["vehicleViews"]["31"].erase("surge");
        city["vehicleViews"]["3"]["confirmWebView"].erase("html");
        next["appConfig"]["vehicleViewTaglineEnabled"] = false;
        return next;
    }

    Json answer;
    std::optional<NotificationLog> log; // Made after the fixture resets the notification centre.
};

TEST_F(PingAnswerModelsTest, AnnouncesTheFirstAnswerOnlyWhenTheBulkUpdateCloses)
{
    rider::RQModel::beginBulkUpdates();
    feedPingAnswerModels(answer);
    // The nearby table posts on every parse, from its change block: inside a bulk update that
    // block is held with the others.
    EXPECT_TRUE(log->entries().empty());
    rider::RQModel::endBulkUpdates();

    // Every product's tagline is a new model that opens its own update level while the city
    // parses, and announces its two texts from itself when the bulk update closes: after the
    // city, before the nearby table, in the order the products were parsed (by key text).
    ASSERT_EQ(log->names(),
        (std::vector<std::string> { kConfigChanged, kCityChanged, kTaglineChanged, kTaglineChanged, kTaglineChanged, kTaglineChanged, kTaglineChanged, kTaglineChanged,
            kNearbyChanged }));
    const std::vector<std::string> productsByKey { "12", "27", "3", "31", "44", "8" };
    for (std::size_t i = 0; i < productsByKey.size(); ++i) {
        SCOPED_TRACE(productsByKey[i]);
        const auto& tagline = log->entries()[2 + i];
        EXPECT_EQ(tagline.sender, product(productsByKey[i])->tagline());
        EXPECT_EQ(changedKeys(tagline, rider::kVehicleViewTaglinePropChangedKey),
            (std::vector<std::string> { "detail", "title" }));
    }
    const auto& config = log->entries()[0];
    EXPECT_EQ(config.sender, nullptr);
    // Every key the answer sets away from a new configuration's value, the wallet's amounts (set
    // after the level closes) among them. The shared switches but the coordinate system and the
    // support screen's switch are stored unannounced; the link switches, the providers, Apple Pay,
    // ride-now and its verification, the status view, the favourite places and Paytm keep the
    // values a new configuration has.
    EXPECT_EQ(changedKeys(config, rider::kAppConfigRiderPropChangedKey),
        (std::vector<std::string> { "addFundsDefaultValues", "applePayMerchantIdentifier", "coordinateSystem",
            "enableChangePassword", "fareQuoteMessageViewEnabled", "geocodeService", "locationSearchEndpoint",
            "locationSearchPresentationStyle", "mapEngine", "newConfirmationEnabled", "otherRiderPinsEnabled",
            "pingUpdateInterval", "useNewAddressEntry", "useTripLegs", "vehicleSliderStyle",
            "vehicleViewTaglineEnabled" }));

    const auto& city = log->entries()[1];
    EXPECT_EQ(city.sender, nullptr);
    EXPECT_EQ(changedKeys(city, rider::kCityPropChangedKey),
        (std::vector<std::string> { "cityName", "countryISO2", "currencyCode", "defaultVehicleViewID",
            "vehicleViewOrder", "vehicleViews" }));

    const auto& nearby = log->entries()[8];
    EXPECT_EQ(nearby.sender, rider::RQNearbyVehicleViews::sharedInstance());
    EXPECT_TRUE(nearby.userInfo.is_null()) << nearby.userInfo.dump();
}

TEST_F(PingAnswerModelsTest, TheFirstAnswerReachesEveryModel)
{
    ping(answer);

    const auto config = rider::RQSharedAppConfigRider();
    EXPECT_EQ(config->coordinateSystem(), "WGS84");
    EXPECT_EQ(config->mapEngine(), "Google");
    EXPECT_DOUBLE_EQ(config->pingUpdateInterval(), 4.0);
    EXPECT_EQ(config->vehicleSliderStyle(), 3); // "stacked_use_group"
    EXPECT_EQ(config->locationSearchEndpoint(), 1); // "rtapi"
    EXPECT_TRUE(config->vehicleViewTaglineEnabled());
    EXPECT_FALSE(config->tripStatusViewEnabled());
    EXPECT_TRUE(config->enableNetworkMonitoring());
    // The recorded merchant is not one the client supports: the default takes its place.
    EXPECT_EQ(config->applePayMerchantIdentifier(), rider::kRQDefaultApplePayMerchantIdentifier);
    EXPECT_EQ(config->addFundsDefaultValues(), (std::vector<double> { 10, 25, 50 }));

    const auto city = rider::RQSharedCityRider();
    EXPECT_EQ(city->cityName(), "Berlin");
    EXPECT_EQ(city->countryISO2(), "DE");
    EXPECT_EQ(orderedIDs(), (std::vector<Json> { 8, 27, 3, 12, 31, 44 }));
    EXPECT_EQ(city->initialVehicleViewId(), Json(8));

    // Three products surge; each shows its surge's rates, and its normal booking fee where the
    // surge names none.
    struct Surging {
        std::string id;
        std::string multiplier;
        std::string base, perMinute, perDistanceUnit, minimum;
    };
    for (const Surging& each : { Surging { "3", "1.8", "€9.00", "€0.81", "€3.87", "€21.60" },
             Surging { "12", "1.8", "€12.60", "€0.99", "€4.68", "€30.60" },
             Surging { "31", "1.25", "€4.88", "€0.00", "€2.50", "€4.88" } }) {
        SCOPED_TRACE(each.id);
        const auto surging = product(each.id);
        ASSERT_TRUE(surging && surging->isSurging());
        EXPECT_EQ(surging->surge()->multiplierString(), each.multiplier);
        const auto rate = surging->surgeAdjustedFareRate();
        ASSERT_TRUE(rate);
        EXPECT_EQ(rate->base(), each.base);
        EXPECT_EQ(rate->perMinute(), each.perMinute);
        EXPECT_EQ(rate->perDistanceUnit(), each.perDistanceUnit);
        EXPECT_EQ(rate->minimum(), each.minimum);
        EXPECT_EQ(rate->safeRidesFee(), "€1.50");
    }
    for (const std::string id : { "8", "27", "44" }) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(product(id));
        EXPECT_FALSE(product(id)->isSurging());
        EXPECT_EQ(product(id)->surgeAdjustedFareRate(), product(id)->fareRate());
    }
    EXPECT_EQ(product("8")->surgeAdjustedFareRate()->base(), "€2.50");
    ASSERT_TRUE(product("3")->tagline());
    EXPECT_EQ(product("3")->tagline()->title(), "Premium rides");

    const auto pages = rider::RQHTMLCache::sharedInstance();
    EXPECT_EQ(pages->surgeWebViewIDDictionary(),
        Json({ { "3", "surge-black-180" }, { "12", "surge-suv-180" }, { "31", "surge-taxi-125" } }));
    EXPECT_EQ(pages->confirmWebViewIDDictionary(),
        Json({ { "8", "confirm-tavox-v3" }, { "27", "confirm-pool-v3" }, { "3", "confirm-black-v3" },
            { "12", "confirm-suv-v3" }, { "31", "confirm-taxi-v3" }, { "44", "confirm-assist-v3" } }));
    EXPECT_EQ(pages->htmlForSurgeWebViewId("surge-black-180"),
        answer["city"]["vehicleViews"]["3"]["surge"]["webView"]["html"].get<std::string>());

    const auto nearby = rider::RQNearbyVehicleViews::sharedInstance();
    EXPECT_EQ(nearby->nearbyVehicleViewIds(), (std::vector<std::string> { "12", "27", "3", "31", "44", "8" }));
    const auto tavoX = nearby->nearbyVehicleView("8");
    ASSERT_TRUE(tavoX);
    EXPECT_EQ(tavoX->ETA(), 3.0);
    EXPECT_EQ(tavoX->ETAString(), "3 MINUTES");
    EXPECT_EQ(tavoX->shortETAString(), "3 MIN");
    ASSERT_TRUE(tavoX->vehiclePaths());
    EXPECT_EQ(tavoX->vehiclePaths()->size(), 4u);
    for (const auto& [vehicle, path] : *tavoX->vehiclePaths())
        EXPECT_EQ(path.size(), 8u) << vehicle;
    // None of the assisted product is near: no ETA, an apology, no paths.
    const auto assist = nearby->nearbyVehicleView("44");
    ASSERT_TRUE(assist);
    EXPECT_EQ(assist->ETA(), std::nullopt);
    EXPECT_EQ(assist->ETAString(), std::nullopt);
    EXPECT_EQ(assist->sorryMessage(), "No ASSIST cars are available right now.");
    EXPECT_EQ(assist->vehiclePaths(), std::nullopt);
}

TEST_F(PingAnswerModelsTest, ALaterAnswerAnnouncesExactlyWhatChanged)
{
    ping(answer);
    const std::string blackConfirmation
        = answer["city"]["vehicleViews"]["3"]["confirmWebView"]["html"].get<std::string>();

    const Json next = secondAnswer();
    ping(next);

    // The five products' new taglines announce themselves, as on every parse.
    ASSERT_EQ(log->names(),
        (std::vector<std::string> { kConfigChanged, kCityChanged, kTaglineChanged, kTaglineChanged, kTaglineChanged, kTaglineChanged, kTaglineChanged, kNearbyChanged }));
    EXPECT_EQ(changedKeys(log->entries()[0], rider::kAppConfigRiderPropChangedKey),
        (std::vector<std::string> { "vehicleViewTaglineEnabled" }));
    EXPECT_EQ(changedKeys(log->entries()[1], rider::kCityPropChangedKey),
        (std::vector<std::string> { "vehicleViewOrder", "vehicleViews" }));
    EXPECT_TRUE(log->entries()[7].userInfo.is_null());

    EXPECT_FALSE(rider::RQSharedAppConfigRider()->vehicleViewTaglineEnabled());
    // The pool product is gone everywhere.
    EXPECT_EQ(orderedIDs(), (std::vector<Json> { 8, 3, 12, 31, 44 }));
    EXPECT_EQ(product("27"), nullptr);
    EXPECT_EQ(rider::RQNearbyVehicleViews::sharedInstance()->nearbyVehicleView("27"), nullptr);
    const auto pages = rider::RQHTMLCache::sharedInstance();
    EXPECT_EQ(pages->htmlForConfirmWebViewId("confirm-pool-v3"), std::nullopt);
    // The taxi no longer surges: its normal rates, and its surge page is forgotten.
    ASSERT_TRUE(product("31"));
    EXPECT_FALSE(product("31")->isSurging());
    EXPECT_EQ(product("31")->surgeAdjustedFareRate()->base(), "€3.90");
    EXPECT_EQ(pages->surgeWebViewIDDictionary(), Json({ { "3", "surge-black-180" }, { "12", "surge-suv-180" } }));
    EXPECT_EQ(pages->htmlForSurgeWebViewId("surge-taxi-125"), std::nullopt);
    // The page sent with its id only is still shown from the cache.
    EXPECT_EQ(pages->confirmWebViewIDDictionary(),
        Json({ { "8", "confirm-tavox-v3" }, { "3", "confirm-black-v3" }, { "12", "confirm-suv-v3" },
            { "31", "confirm-taxi-v3" }, { "44", "confirm-assist-v3" } }));
    EXPECT_EQ(pages->htmlForConfirmWebViewId("confirm-black-v3"), blackConfirmation);

    // The same answer again changes neither the configuration nor the city: only the models that
    // announce every parse do (the products' new taglines and the nearby table).
    ping(next);
    EXPECT_EQ(log->names(),
        (std::vector<std::string> { kTaglineChanged, kTaglineChanged, kTaglineChanged, kTaglineChanged, kTaglineChanged, kNearbyChanged }));
    EXPECT_EQ(pages->htmlForConfirmWebViewId("confirm-black-v3"), blackConfirmation);
    EXPECT_EQ(orderedIDs(), (std::vector<Json> { 8, 3, 12, 31, 44 }));
}

} // namespace
} // namespace tavo::test
