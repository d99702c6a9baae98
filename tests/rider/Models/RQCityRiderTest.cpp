/*
 * Checks what the rider's city adds to the base city: the default product, the order of the
 * products, the choice of the first one, and the page ids passed to the application after a parse.
 * feed() sends JSON through the shared city, which the tests then read through its getters, the
 * notification log and the application hooks. The city keeps its state between feeds, so tables of
 * cases also show that a new response replaces the old values. The rider's last choice comes from
 * the settings of the signed-in person, not from the response.
 */
#include "rider/Models/RQCityRider.h"

#include "ModelTestSupport.h"
#include "platform/foundation/Json.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQPersonUserDefaults.h"
#include "rider/Models/RQPersonWithCredentials.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Models/Request/RQHTMLCache.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQCityRider;

class RQCityRiderTest : public PlatformTest {
protected:
    // The application hooks are installed before the shared city is first asked for, and the log
    // is in place before any feed, so no announcement is missed.
    void SetUp() override
    {
        PlatformTest::SetUp();
        rider::RQInstallRiderApplicationHooks();
        log.emplace(std::vector<std::string> { rider::kCityPropChangedNotification });
        city = rider::RQSharedCityRider();
    }

    void feed(const std::string& json)
    {
        Json response = platform::parseJson(json).value();
        city->updateWithPingResponse(&response);
    }

    // The ids of the ordered products, as numbers.
    std::vector<Json> orderedIDs() const
    {
        std::vector<Json> ids;
        // A product without an id shows up as null instead of being left out, so a comparison with
        // the expected list would catch it.
        for (const auto& vehicleView : city->orderedVehicleViews())
            ids.push_back(vehicleView->identifier().value_or(Json()));
        return ids;
    }

    // A signed-in rider who chose the product `id` last (none: never chose one).
    static void signInHavingChosen(std::optional<Json> id)
    {
        // The uuid set on the person and the one the choice is stored under must match, or the
        // city would not find the choice. The setting is written even for nullopt, so that a
        // choice from an earlier case does not carry over.
        auto person = rider::RQPersonWithCredentials::sharedInstance();
        person->setUuid("rider-1");
        rider::RQPersonUserDefaults::setObject(id, rider::kRQVehicleViewIdRiderSetting, "rider-1", std::nullopt);
    }

    std::shared_ptr<RQCityRider> city;
    std::optional<NotificationLog> log; // Made after the fixture resets the notification centre.
};

// A fragment without outer braces, to be joined into a larger object. Product 8 has its id as text
// and the others as numbers, yet the tests expect the number 8, so the id is converted when it is
// parsed.
constexpr const char* kThreeProducts = R"("vehicleViews": {"3": {"id": 3}, "8": {"id": "8"}, "9": {"id": 9}})";

TEST_F(RQCityRiderTest, IsTheSharedCityAndMakesTheRidersProducts)
{
    EXPECT_EQ(rider::RQCity::sharedInstance(), city);
    EXPECT_EQ(RQCityRider::sharedInstance(), city);

    feed(std::string("{") + kThreeProducts + "}");

    ASSERT_TRUE(city->vehicleViews());
    // The cast succeeds only if the city made the rider's own product class and not just the
    // base's. The map is keyed by text, hence "8".
    EXPECT_TRUE(std::dynamic_pointer_cast<rider::RQVehicleViewRider>(city->vehicleViews()->at("8")));
}

TEST_F(RQCityRiderTest, AnnouncesItsKeysWithTheBasesInOneNotification)
{
    feed(R"({"cityName": "chicago", "countryIso2": "us", "defaultVehicleViewId": 8, "vehicleViewsOrder": [8, 3],
        "vehicleViews": {"8": {"id": 8}, "3": {"id": 3}}})");

    ASSERT_EQ(log->entries().size(), 1u);
    EXPECT_EQ(log->entries()[0].sender, nullptr);
    // The default product and the order belong to the rider's city, the rest to the base. Seeing
    // them in one entry shows that both levels share one round of updates.
    EXPECT_EQ(log->entries()[0].keys,
        (std::vector<std::string> {
            "cityName", "countryISO2", "defaultVehicleViewID", "vehicleViewOrder", "vehicleViews" }));
    EXPECT_EQ(city->defaultVehicleViewID(), 8);
    EXPECT_EQ(city->vehicleViewOrder(), (std::vector<Json> { 8, 3 }));

    log->clear();
    // Only the order differs from the first response. The products are sent again but compare
    // equal, so vehicleViews is not announced a second time.
    feed(R"({"cityName": "chicago", "countryIso2": "us", "defaultVehicleViewId": 8, "vehicleViewsOrder": [3, 8],
        "vehicleViews": {"8": {"id": 8}, "3": {"id": 3}}})");
    ASSERT_EQ(log->entries().size(), 1u);
    EXPECT_EQ(log->entries()[0].keys, std::vector<std::string> { "vehicleViewOrder" });
}

TEST_F(RQCityRiderTest, ReadsTheDefaultProductAndTheOrderWithTheirFallbacks)
{
    // A default that is missing or written as text reads as 0, while nullopt is what clear()
    // leaves. For the order, a missing key or a wrong kind gives nullopt, but an empty list stays
    // an empty list.
    struct Case {
        const char* json;
        std::optional<std::int64_t> defaultID;
        std::optional<std::vector<Json>> order;
    };
    const Case cases[] = {
        { R"({"defaultVehicleViewId": 8, "vehicleViewsOrder": [8, 3]})", 8, std::vector<Json> { 8, 3 } },
        { R"({"cityName": "x"})", 0, std::nullopt },
        { R"({"defaultVehicleViewId": "8", "vehicleViewsOrder": {"8": 1}})", 0, std::nullopt },
        { R"({"vehicleViewsOrder": []})", 0, std::vector<Json> {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        feed(c.json);
        EXPECT_EQ(city->defaultVehicleViewID(), c.defaultID);
        EXPECT_EQ(city->vehicleViewOrder(), c.order);
    }
}

TEST_F(RQCityRiderTest, OrdersTheProductsAndSkipsIdsWithoutOne)
{
    // In [5, 9, 8] no product has the id 5, so it is dropped and 9 and 8 keep their places. An
    // empty order and a null one both give no products, even though three were sent.
    struct Case {
        const char* order;
        std::vector<Json> ids;
    };
    const Case cases[] = {
        { R"([8, 3])", { 8, 3 } },
        { R"([5, 9, 8])", { 9, 8 } },
        { R"([])", {} },
        { R"(null)", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        feed(std::string(R"({"vehicleViewsOrder": )") + c.order + ", " + kThreeProducts + "}");
        EXPECT_EQ(orderedIDs(), c.ids);
    }
}

TEST_F(RQCityRiderTest, ChoosesTheFirstProduct)
{
    // With several ordered products, the rider's choice wins if it is in the order, then the
    // default if it is in the order, then the order's first. Products count only if they exist:
    // the order [3, 5] without a product 5 leaves one, so the saved 9 is ignored and the default 3
    // is taken. Kinds must match too, so a saved "8" is not the number 8. Without an order the
    // default 4 is returned, although no product has that id.
    struct Case {
        const char* what;
        const char* city;
        std::optional<Json> saved; // The rider's last choice; none: never chose.
        bool signedIn;
        std::optional<Json> initial;
    };
    const Case cases[] = {
        { "one ordered product: the default, whatever the rider chose",
            R"({"defaultVehicleViewId": 3, "vehicleViewsOrder": [3, 5], "vehicleViews": {"3": {"id": 3}, "9": {"id": 9}}})",
            Json(9), true, Json(3) },
        { "three ordered products: the rider's choice among them",
            R"({"defaultVehicleViewId": 3, "vehicleViewsOrder": [3, 8, 9], )", Json(8), true, Json(8) },
        { "a choice no longer offered: the default",
            R"({"defaultVehicleViewId": 3, "vehicleViewsOrder": [3, 8, 9], )", Json(7), true, Json(3) },
        { "a choice written as text: the default",
            R"({"defaultVehicleViewId": 3, "vehicleViewsOrder": [3, 8, 9], )", Json("8"), true, Json(3) },
        { "nobody signed in: the default",
            R"({"defaultVehicleViewId": 3, "vehicleViewsOrder": [3, 8, 9], )", std::nullopt, false, Json(3) },
        { "a default outside the order: the order's first",
            R"({"defaultVehicleViewId": 4, "vehicleViewsOrder": [9, 3, 8], )", std::nullopt, true, Json(9) },
        { "a choice outside the order: the order's first",
            R"({"defaultVehicleViewId": 3, "vehicleViewsOrder": [9, 8], "vehicleViews": {"3": {"id": 3}, "8": {"id": 8}, "9": {"id": 9}}})",
            Json(3), true, Json(9) },
        { "no order: the default", R"({"defaultVehicleViewId": 4, )", Json(8), true, Json(4) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the person from the round before; otherwise the case with nobody signed in would
        // still find a rider.
        rider::RQPersonWithCredentials::destroySharedInstance();
        if (c.signedIn)
            signInHavingChosen(c.saved);
        // A case that ends in a space is an open object, to be completed with the three products
        // and the closing brace. The others bring their own products.
        std::string json = c.city;
        if (json.back() == ' ')
            json += std::string(kThreeProducts) + "}";
        feed(json);
        EXPECT_EQ(city->initialVehicleViewId(), c.initial);
    }
}

TEST_F(RQCityRiderTest, ClearAnnouncesNothingAndKeepsTheCountry)
{
    feed(R"({"countryIso2": "us", "currencyCode": "USD", "defaultVehicleViewId": 8, "vehicleViewsOrder": [8],
        "vehicleViews": {"8": {"id": 8}}})");
    // Drops the entry made by the feed, so that anything logged afterwards comes from clear().
    log->clear();

    city->clear();

    EXPECT_TRUE(log->entries().empty());
    // Fed as "us" and kept in upper case; it is the one value here that clear() leaves.
    EXPECT_EQ(city->countryISO2(), "US");
    EXPECT_FALSE(city->currencyCode());
    EXPECT_FALSE(city->vehicleViews());
    EXPECT_FALSE(city->defaultVehicleViewID());
    EXPECT_FALSE(city->vehicleViewOrder());
    EXPECT_FALSE(city->initialVehicleViewId());
    EXPECT_TRUE(city->orderedVehicleViews().empty());
}

TEST_F(RQCityRiderTest, EachParseRebuildsThePageCachesAndHandsOnTheirPingForms)
{
    std::vector<std::optional<Json>> surgeForms;
    std::vector<std::optional<Json>> confirmForms;
    auto& hooks = rider::RQApplicationHooks::shared();
    // Replaces two of the hooks from SetUp with recorders, which add one entry per call, so the
    // lists below also show that each parse calls each hook once.
    hooks.setSurgeWebViewIDDictionary = [&](const std::optional<Json>& form) { surgeForms.push_back(form); };
    hooks.setConfirmWebViewIDDictionary = [&](const std::optional<Json>& form) { confirmForms.push_back(form); };

    feed(R"({"vehicleViews": {"8": {"id": 8, "surge": {"multiplier": 2, "webView": {"id": "s1", "html": "<p>2x</p>"}},
        "confirmWebView": {"id": "c1", "html": "<p>Sure?</p>"}}}})");
    // The same product without its pages. The forms go from {"8": "s1"} and {"8": "c1"} to
    // nullopt, not to an empty object, which tells the application that no page is left.
    feed(R"({"vehicleViews": {"8": {"id": 8}}})");

    EXPECT_EQ(surgeForms, (std::vector<std::optional<Json>> { Json { { "8", "s1" } }, std::nullopt }));
    EXPECT_EQ(confirmForms, (std::vector<std::optional<Json>> { Json { { "8", "c1" } }, std::nullopt }));
    // The page from the first response is gone, so the cache is rebuilt on each parse and not
    // merged with the old one.
    EXPECT_FALSE(rider::RQHTMLCache::sharedInstance()->htmlForSurgeWebViewId("s1"));
}

} // namespace
} // namespace tavo::test
