/*
 * Parses products from JSON texts and checks their values, the fare rates that a surge changes,
 * and the developer switches that fake a surge or override what the server sent. The fixture
 * installs the application's hooks before each test, because the surge made during a parse has to
 * be the rider's own type for the checks to reach its fields. Rates run from the parsed fare and
 * from the parsed or faked surge into a proxy, which answers each one from the surge where it can
 * and else from the fare. Switches are set first and the product parsed after them. Random changes
 * draw from a queue that the test fills itself.
 */
#include "rider/Models/RQVehicleViewRider.h"

#include "platform/foundation/Json.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQFareRateProxy.h"
#include "rider/Models/RQWebView.h"
#include "rider/Models/Request/RQFareRate.h"
#include "rider/Models/Request/RQSurgeRider.h"
#include "rider/Models/Request/RQVehicleViewTagline.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

using namespace tavo::test;
using namespace rider;
using platform::Json;

namespace {

class RQVehicleViewRiderTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // Needed before the first parse: surgeOf() casts to RQSurgeRider and would give null for a
        // surge of another type.
        RQInstallRiderApplicationHooks();
        auto& hooks = RQDeveloper::hooks();
        hooks.signedInRiderIsAdmin = [] { return true; };
        // Hands out the queued numbers in order. Calling front() on an empty deque is undefined,
        // so a test that causes a draw must fill the queue first. The hook captures the fixture
        // and is usable only while that lives.
        hooks.randomNumber = [this] {
            auto next = randomNumbers.front();
            randomNumbers.pop_front();
            return next;
        };
    }

    static std::shared_ptr<RQVehicleViewRider> parsed(const std::string& text)
    {
        auto view = std::make_shared<RQVehicleViewRider>();
        update(*view, text);
        return view;
    }
    // Parses into a view that may already hold values, for tests on what a second parse keeps or
    // clears.
    static void update(RQVehicleViewRider& view, const std::string& text)
    {
        const auto json = Json::parse(text);
        view.updateWithPingResponse(&json);
    }
    // Null both when there is no surge and when the surge has another type, so a single
    // ASSERT_TRUE on the result covers the two.
    static std::shared_ptr<RQSurgeRider> surgeOf(const RQVehicleViewRider& view)
    {
        return std::dynamic_pointer_cast<RQSurgeRider>(view.surge());
    }
    static std::shared_ptr<RQDeveloperRider> developer() { return RQSharedDeveloperRider(); }

    std::deque<std::uint32_t> randomNumbers;
};

TEST_F(RQVehicleViewRiderTest, TheApplicationsHooksMakeTheRidersProductAndSurge)
{
    EXPECT_TRUE(std::dynamic_pointer_cast<RQVehicleViewRider>(RQVehicleViewRiderCreate()));
    EXPECT_TRUE(std::dynamic_pointer_cast<RQSurgeRider>(RQSurgeRiderCreate()));

    // Checks the hook by way of a parse too, not only by calling the create functions: the fare ID
    // is read through the cast to the rider's surge.
    auto view = parsed(R"({"id": 8, "surge": {"multiplier": 1.5, "fareId": 7}})");
    ASSERT_TRUE(surgeOf(*view));
    EXPECT_EQ(surgeOf(*view)->fareID(), 7);
}

TEST_F(RQVehicleViewRiderTest, AnIdentifierTextBecomesTheNumberItStartsWith)
{
    struct Case {
        const char* json;
        Json identifier;
    };
    // Text is read up to the first character that does not fit: " 12ab" skips the space, takes 12
    // and stops at the "a". No digits at all give 0, as does a missing key. A number too large for
    // 64 bits stops at the maximum, 9223372036854775807, instead of wrapping round.
    const Case cases[] = {
        { R"({"id": "8"})", 8 },
        { R"({"id": 8})", 8 },
        { R"({"id": " 12ab"})", 12 },
        { R"({"id": "-3"})", -3 },
        { R"({"id": "abc"})", 0 },
        { R"({"id": "99999999999999999999"})", std::numeric_limits<std::int64_t>::max() },
        { "{}", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto view = parsed(c.json);
        ASSERT_TRUE(view->identifier());
        // The type is checked separately from the value, since an identifier left as text would be
        // unusable as a number.
        EXPECT_TRUE(platform::jsonIsNumber(*view->identifier()));
        EXPECT_EQ(view->identifier(), c.identifier);
        EXPECT_EQ(view->vehicleID(), c.identifier);
    }
}

TEST_F(RQVehicleViewRiderTest, ReadsTheGroupAndTheParent)
{
    struct Case {
        const char* json;
        std::optional<std::string> groupID;
        std::optional<Json> parent;
    };
    // The group always ends up as text, so 12 becomes "12" and 1.5 becomes "1.5", while the parent
    // keeps the JSON type it came with, a number or a string. Lists and dictionaries count as
    // missing for both.
    const Case cases[] = {
        { R"({"groupId": 12, "parentId": 3})", "12", Json(3) },
        { R"({"groupId": "suv", "parentId": "p-3"})", "suv", Json("p-3") },
        { R"({"groupId": 1.5})", "1.5", std::nullopt },
        { R"({"groupId": [12], "parentId": {}})", std::nullopt, std::nullopt },
        { "{}", std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto view = parsed(c.json);
        EXPECT_EQ(view->groupID(), c.groupID);
        EXPECT_EQ(view->parentVehicleViewIdentifier(), c.parent);
    }
}

TEST_F(RQVehicleViewRiderTest, AProductWithoutItsKeysAllowsEstimatesAndCreditsAndIsNotCashOnly)
{
    auto view = parsed(R"({"id": 8})");
    // Absence means yes for these two and no for cash only. Reading a missing key as false
    // throughout would take estimates and credits away from products that do not mention them.
    EXPECT_TRUE(view->allowFareEstimate());
    EXPECT_TRUE(view->allowCredits());
    EXPECT_FALSE(view->isCashOnly());
    EXPECT_EQ(view->confirmationType(), kRQConfirmationTypeDefault);
    EXPECT_EQ(view->fareType(), kRQFareTypeTimeOrDistance);
    // The group's display name falls back to an empty string, whereas the optional values below
    // stay unset.
    EXPECT_EQ(view->groupDisplayName(), "");
    EXPECT_FALSE(view->maxFareSplit());
    EXPECT_FALSE(view->permittedPaymentMethods());
    EXPECT_FALSE(view->tagline());
    EXPECT_FALSE(view->confirmWebView());
    ASSERT_TRUE(view->fareRate()); // Parsed from no fare at all.
    EXPECT_FALSE(view->fareRate()->perMinute());
}

TEST_F(RQVehicleViewRiderTest, ReadsTheRidersKeys)
{
    // Two values are odd on purpose: allowCredits is the number 0 instead of a boolean, and the
    // list of payment methods has a 7 among its names.
    auto view = parsed(R"({"id": 8, "description": "Car", "maxFareSplits": 4,
        "setPickupLocationString": "SET PICKUP", "requestPickupButtonString": "REQUEST",
        "pickupEtaString": "{eta} MIN", "requestingString": "REQUESTING", "surgeTitle": "High demand",
        "noneAvailableString": "NO CARS", "minFareTitle": "MINIMUM", "fareMessage": "Tolls extra",
        "fareDetailsUrl": "https://tavo.example/fares", "allowFareEstimate": false, "allowCredits": 0,
        "allowCreditsError": "No credits", "permittedPaymentMethods": ["PayPal", 7, "Card"],
        "permittedPaymentMethodsError": "Use PayPal", "addPermittedPaymentMethodButtonTitle": "Add PayPal",
        "paymentDisclosureString": "Charged later", "isCashOnly": true, "groupDisplayName": "Big",
        "confirmWebView": {"id": "c1", "html": "<p>ok</p>"}, "tagline": {"title": "**New**", "detail": "4 seats"},
        "fare": {"type": "timeAndDistance", "perMinute": "$0.30"}})");
    EXPECT_EQ(view->maxFareSplit(), 4);
    // Some getters are not named after their keys: this one reads setPickupLocationString, and
    // noneAvailable() and fareMessageString() differ from theirs as well.
    EXPECT_EQ(view->setPickupButtonString(), "SET PICKUP");
    EXPECT_EQ(view->requestPickupButtonString(), "REQUEST");
    // The placeholder is handed back as it came; the parse does not fill in a time.
    EXPECT_EQ(view->pickupETAString(), "{eta} MIN");
    EXPECT_EQ(view->requestingString(), "REQUESTING");
    EXPECT_EQ(view->surgeTitle(), "High demand");
    EXPECT_EQ(view->noneAvailable(), "NO CARS");
    EXPECT_EQ(view->minFareTitle(), "MINIMUM");
    EXPECT_EQ(view->fareMessageString(), "Tolls extra");
    EXPECT_EQ(view->fareDetailsURLString(), "https://tavo.example/fares");
    EXPECT_FALSE(view->allowFareEstimate());
    // The number 0 counts as false here, so it does not fall back to the default, which would be
    // true.
    EXPECT_FALSE(view->allowCredits());
    EXPECT_EQ(view->allowCreditsError(), "No credits");
    // The 7 is left out and does not spoil the list; the names around it keep their order.
    EXPECT_EQ(view->permittedPaymentMethods(), (std::vector<std::string> { "PayPal", "Card" }));
    EXPECT_EQ(view->permittedPaymentMethodsError(), "Use PayPal");
    EXPECT_EQ(view->addPermittedPaymentMethodButtonTitle(), "Add PayPal");
    EXPECT_EQ(view->paymentDisclosureString(), "Charged later");
    EXPECT_TRUE(view->isCashOnly());
    EXPECT_EQ(view->groupDisplayName(), "Big");
    ASSERT_TRUE(view->confirmWebView());
    EXPECT_EQ(view->confirmWebView()->identifier(), "c1");
    ASSERT_TRUE(view->tagline());
    EXPECT_EQ(view->tagline()->title(), "**New**");
    EXPECT_EQ(view->tagline()->detail(), "4 seats");
    // Both the type and the rate come from the nested fare dictionary, not from keys of the
    // product itself.
    EXPECT_EQ(view->fareType(), kRQFareTypeTimeAndDistance);
    EXPECT_EQ(view->fareRate()->perMinute(), "$0.30");
}

TEST_F(RQVehicleViewRiderTest, TheConfirmationPageStaysWhenAParseBringsNoneAndTheTaglineGoes)
{
    auto view = parsed(R"({"confirmWebView": {"id": "c1", "html": "<p>ok</p>"}, "tagline": {"title": "t"}})");
    auto page = view->confirmWebView();

    // The two keys follow different rules. The page is given as text, which is no dictionary, so
    // the earlier page object stays. The tagline is missing, and that clears it.
    update(*view, R"({"confirmWebView": "c2"})");

    EXPECT_EQ(view->confirmWebView(), page);
    EXPECT_FALSE(view->tagline());
}

TEST_F(RQVehicleViewRiderTest, OnlyTheExactConfirmationTypeNameCounts)
{
    struct Case {
        const char* json;
        std::uint32_t type;
    };
    // The comparison is sensitive to case: a small first letter is enough to get the default.
    // Unknown names and values that are not text get it too.
    const Case cases[] = {
        { R"({"confirmationType": "FareEstimateTagline"})", kRQConfirmationTypeFareEstimateTagline },
        { R"({"confirmationType": "fareEstimateTagline"})", kRQConfirmationTypeDefault },
        { R"({"confirmationType": "Other"})", kRQConfirmationTypeDefault },
        { R"({"confirmationType": 1})", kRQConfirmationTypeDefault },
        { "{}", kRQConfirmationTypeDefault },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(parsed(c.json)->confirmationType(), c.type);
    }
}

TEST_F(RQVehicleViewRiderTest, TheFareTypeIsTimeAndDistanceInAnyCase)
{
    struct Case {
        const char* json;
        std::int32_t type;
    };
    // Here case does not matter, unlike the confirmation type, but the letters must match as a
    // whole: "time and distance" with spaces is not recognised. Whatever is not recognised or not
    // there counts as time or distance.
    const Case cases[] = {
        { R"({"fare": {"type": "timeanddistance"}})", kRQFareTypeTimeAndDistance },
        { R"({"fare": {"type": "TIMEANDDISTANCE"}})", kRQFareTypeTimeAndDistance },
        { R"({"fare": {"type": "TimeAndDistance"}})", kRQFareTypeTimeAndDistance },
        { R"({"fare": {"type": "timeordistance"}})", kRQFareTypeTimeOrDistance },
        { R"({"fare": {"type": "time and distance"}})", kRQFareTypeTimeOrDistance },
        { R"({"fare": {}})", kRQFareTypeTimeOrDistance },
        { R"({"fare": "timeanddistance"})", kRQFareTypeTimeOrDistance },
        { "{}", kRQFareTypeTimeOrDistance },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto view = parsed(c.json);
        EXPECT_EQ(view->fareType(), c.type);
        // Holds for every row, even where the fare is missing or is plain text, so callers get a
        // rate object whose single rates may be unset.
        EXPECT_TRUE(view->fareRate());
    }
}

TEST_F(RQVehicleViewRiderTest, PermitsThePaymentMethodsItNames)
{
    struct Case {
        const char* json;
        const char* typeName;
        bool permitted;
    };
    // A missing list and an empty list both permit everything; a restriction begins with the first
    // name. Names are compared with their case, so "paypal" does not match "PayPal".
    const Case cases[] = {
        { "{}", "Card", true },
        { R"({"permittedPaymentMethods": []})", "Card", true },
        { R"({"permittedPaymentMethods": ["PayPal"]})", "PayPal", true },
        { R"({"permittedPaymentMethods": ["PayPal"]})", "Card", false },
        { R"({"permittedPaymentMethods": ["PayPal"]})", "paypal", false },
        { R"({"permittedPaymentMethods": ["PayPal", "Card"]})", "Card", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.json) + " " + c.typeName);
        EXPECT_EQ(parsed(c.json)->isPaymentMethodPermitted(c.typeName), c.permitted);
    }
}

TEST_F(RQVehicleViewRiderTest, WhileSurgingTheRatesAreTheSurgesWhereItHasThem)
{
    // The surge leaves out the minimum, the one rate that has to come from the fare. The distance
    // units differ, which shows whose unit is used.
    auto view = parsed(R"({"id": 8,
        "fare": {"perMinute": "$0.30", "minimum": "$5", "base": "$2", "distanceUnit": "mile"},
        "surge": {"multiplier": 1.5, "perMinute": "$0.45", "base": "$3", "distanceUnit": "km"}})");

    auto rates = view->surgeAdjustedFareRate();
    ASSERT_TRUE(rates);
    EXPECT_EQ(rates->perMinute(), "$0.45");
    EXPECT_EQ(rates->base(), "$3");
    EXPECT_EQ(rates->minimum(), "$5"); // The surge has none.
    EXPECT_EQ(rates->distanceUnit(), kRQFareRateDistanceUnitKilometers); // The surge's fare rate decides.
    ASSERT_TRUE(view->fareRateProxy());
    // The proxy refers to the view's own fare rate and the surge's own fare rate, not to copies of
    // them.
    EXPECT_EQ(view->fareRateProxy()->baseFareRate(), view->fareRate());
    EXPECT_EQ(view->fareRateProxy()->surgeFareRate(), surgeOf(*view)->fareRate());

    // A multiplier of 1.0 is no surge, even with a rate of its own: the "$0.45" must not show.
    for (const char* surge : { R"({"multiplier": 1.0, "perMinute": "$0.45"})", R"(null)" }) {
        SCOPED_TRACE(surge);
        auto calm = parsed(std::string(R"({"fare": {"perMinute": "$0.30"}, "surge": )") + surge + "}");
        // Without a surge the view's fare rate is returned as it is, with no proxy in between.
        EXPECT_EQ(calm->surgeAdjustedFareRate(), calm->fareRate());
    }
}

TEST_F(RQVehicleViewRiderTest, TheProxyAnswersEachRateFromTheSurgeElseTheBase)
{
    auto base = std::make_shared<RQFareRate>();
    base->setDistanceUnit(kRQFareRateDistanceUnitMiles);
    base->setSpeedThreshold(4.0);
    base->setPerMinute("$0.30");
    base->setBase("$2");
    base->setPerDistanceUnit("$1.10");
    base->setMinimum("$5");
    base->setSafeRidesFee("$1");
    auto surge = std::make_shared<RQFareRate>();
    // Only two rates are set on the surge. The rest stay unset, so the proxy has to look for them
    // in the base.
    surge->setPerDistanceUnit("$1.65");
    surge->setSafeRidesFee("$1.50");

    auto proxy = RQFareRateProxy::proxyWithBaseFare(base, surge);
    // The unit does not follow the rule for the other rates. The base says miles and the surge was
    // never given a unit, yet the surge's default of kilometres wins, because the unit comes from
    // the surge whenever there is one.
    EXPECT_EQ(proxy->distanceUnit(), kRQFareRateDistanceUnitKilometers);
    EXPECT_EQ(proxy->speedThreshold(), 4.0);
    EXPECT_EQ(proxy->perMinute(), "$0.30");
    EXPECT_EQ(proxy->base(), "$2");
    EXPECT_EQ(proxy->perDistanceUnit(), "$1.65");
    EXPECT_EQ(proxy->minimum(), "$5");
    EXPECT_EQ(proxy->safeRidesFee(), "$1.50");

    // With no surge object the unit is the base's again, so the miles come through.
    auto withoutSurge = RQFareRateProxy::proxyWithBaseFare(base, nullptr);
    EXPECT_EQ(withoutSurge->distanceUnit(), kRQFareRateDistanceUnitMiles);
    EXPECT_EQ(withoutSurge->perDistanceUnit(), "$1.10");
    // Both sides may be null; a rate is then simply unset.
    auto empty = RQFareRateProxy::proxyWithBaseFare(nullptr, nullptr);
    EXPECT_FALSE(empty->minimum());
}

TEST_F(RQVehicleViewRiderTest, ACopyKeepsTheSurgeAdjustedRates)
{
    auto view = parsed(R"({"fare": {"minimum": "$5"}, "surge": {"multiplier": 2, "perMinute": "$0.60"}})");

    auto copy = std::dynamic_pointer_cast<RQVehicleViewRider>(view->copy());

    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isEqual(*view));
    // The copy shares the proxy with its source instead of building a new one, so the adjusted
    // rates agree.
    EXPECT_EQ(copy->fareRateProxy(), view->fareRateProxy());
    EXPECT_EQ(copy->surgeAdjustedFareRate()->perMinute(), "$0.60");
    // The minimum is only in the fare and the rate per minute only in the surge, so the two checks
    // cover both sides of the shared proxy.
    EXPECT_EQ(copy->surgeAdjustedFareRate()->minimum(), "$5");
}

TEST_F(RQVehicleViewRiderTest, SpeaksTwoProductNamesInTheirOwnWay)
{
    struct Case {
        const char* description;
        const char* spoken;
    };
    // The whole name is compared without regard to case. "tavoXXL" merely begins like the two
    // special names and is therefore left as written.
    const Case cases[] = {
        { "tavoX", "Tavo Ex" },
        { "TAVOX", "Tavo Ex" },
        { "tavoxl", "Tavo Ex El" },
        { "tavoXXL", "tavoXXL" },
        { "Black Car", "Black Car" },
        { "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        // Built as a JSON value and dumped, so the quoting of the description is done by the
        // library.
        auto view = parsed(Json { { "description", c.description } }.dump());
        EXPECT_EQ(view->voiceOverDescription(), c.spoken);
    }
}

TEST_F(RQVehicleViewRiderTest, AFakeSurgeWithoutRandomChangesSurgesAtTheDefaultMultiplier)
{
    // The switch lists IDs as text and has to be set before the parse, since the surge is put in
    // while parsing.
    developer()->setFakeSurgeVehicleViewIDs(std::vector<std::string> { "8" });

    auto view = parsed(R"({"id": "8", "fare": {"minimum": "$5"}})");

    auto surge = surgeOf(*view);
    ASSERT_TRUE(surge);
    EXPECT_EQ(surge->multiplier(), 1.987);
    EXPECT_EQ(surge->fareID(), 12345);
    EXPECT_EQ(surge->expirationTime(), 120);
    EXPECT_EQ(surge->screenType(), "standard");
    // The web view and the drop notification have switches of their own, which are not set here,
    // so the fake surge comes without them.
    EXPECT_FALSE(surge->webView());
    EXPECT_FALSE(surge->dropNotificationEnabled());
    ASSERT_TRUE(surge->fareRate());
    EXPECT_EQ(surge->fareRate()->speedThreshold(), 5.0);
    EXPECT_EQ(surge->fareRate()->perMinute(), "$1.23");
    EXPECT_EQ(surge->fareRate()->base(), "$12");
    EXPECT_EQ(surge->fareRate()->perDistanceUnit(), "$4.56");
    EXPECT_EQ(surge->fareRate()->minimum(), "$23.45");
    EXPECT_TRUE(view->isSurging());
    // The fake surge's rates reach the adjusted fare like real ones: its "$23.45" takes the place
    // of the fare's "$5".
    EXPECT_EQ(view->surgeAdjustedFareRate()->minimum(), "$23.45");

    // An ID that is not on the list gets no fake surge, although the switch is still on.
    auto other = parsed(R"({"id": 9})");
    EXPECT_FALSE(other->surge());
}

TEST_F(RQVehicleViewRiderTest, AFakeSurgeTakesTheDevelopersChoicesAndKeepsTheServersSurgeObject)
{
    developer()->setFakeSurgeVehicleViewIDs(std::vector<std::string> { "8" });
    developer()->setFakeSurgeMultiplier(2.5);
    developer()->setFakeSurgeScreenType("sobriety");
    developer()->setFakeSurgeWebViewEnabled(true);
    developer()->setFakeSurgeShowDropNotification(true);
    developer()->setFakeSurgeForceFareEstimate(true);

    // The ID is a number here and the list holds the text "8", and they still have to match. The
    // server's multiplier of 1.2 and fare ID of 7 are there to be replaced.
    auto view = parsed(R"({"id": 8, "surge": {"multiplier": 1.2, "fareId": 7, "showRates": true}})");

    auto surge = surgeOf(*view);
    ASSERT_TRUE(surge);
    EXPECT_EQ(surge->multiplier(), 2.5);
    EXPECT_EQ(surge->fareID(), 12345);
    EXPECT_TRUE(surge->showCurrentRates()); // From the server's surge, which the fake one builds on.
    EXPECT_EQ(surge->screenType(), "sobriety");
    ASSERT_TRUE(surge->webView());
    EXPECT_EQ(surge->webView()->HTML(), "<h1><a href=\"native://accept_surge\">Accept Surge</a></h1>");
    EXPECT_TRUE(surge->dropNotificationEnabled());
    EXPECT_EQ(surge->dropNotificationExpirationTime(), 7380);
    EXPECT_TRUE(surge->forceFareEstimate());
}

TEST_F(RQVehicleViewRiderTest, AFakeSurgeWithRandomChangesDrawsItsMultiplierOrNoSurge)
{
    developer()->setFakeSurgeVehicleViewIDs(std::vector<std::string> { "8" });
    developer()->setFakeSurgeRandomChanges(true);
    struct Case {
        std::uint32_t random;
        std::optional<double> multiplier; // None: no surge at all.
    };
    // The rows fit the remainder after division by 4: 1 leaves 1 and gives 1.25, 6 leaves 2 and
    // gives 1.5, 0xFFFFFFFF leaves 3 and gives 1.75, and 4 leaves 0, which means no surge. The
    // largest value also calls for unsigned arithmetic, since as a signed 32-bit number it would
    // be -1.
    const Case cases[] = { { 1, 1.25 }, { 6, 1.5 }, { 0xFFFFFFFF, 1.75 }, { 4, std::nullopt } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.random);
        // Exactly one number is queued for each parse, so a parse may draw only once.
        randomNumbers = { c.random };
        auto view = parsed(R"({"id": 8, "surge": {"multiplier": 3}})");
        if (c.multiplier) {
            ASSERT_TRUE(view->surge());
            EXPECT_EQ(view->surge()->multiplier(), c.multiplier);
        } else {
            // A draw without a surge also removes the one the server sent with multiplier 3, and
            // the rates fall back to the plain fare.
            EXPECT_FALSE(view->surge());
            EXPECT_EQ(view->surgeAdjustedFareRate(), view->fareRate());
        }
    }
}

TEST_F(RQVehicleViewRiderTest, FakePropertiesOverrideTheServersValues)
{
    // Keyed by the product's ID as text, so the overrides hold for product 8 alone.
    developer()->setFakeVehicleViewProperties(Json {
        { "8",
            {
                { kFakeVehicleViewPropertiesForceTimeAndDistance, true },
                { kFakeVehicleViewPropertiesDisallowCredits, true },
                { kFakeVehicleViewPropertiesRequirePayPal, true },
                { kFakeVehicleViewPropertiesMessageEnabled, true },
                { kFakeVehicleViewPropertiesMessage, "Fake message" },
                { kFakeVehicleViewPropertiesURL, "https://tavo.example/fake" },
            } },
    });
    // The server's values contradict the overrides, so each check below can pass only if the
    // override won.
    const char* json = R"({"id": "8", "fare": {"type": "time"}, "allowCredits": true, "fareMessage": "Real"})";

    auto view = parsed(json);

    EXPECT_EQ(view->fareType(), kRQFareTypeTimeAndDistance);
    EXPECT_FALSE(view->allowCredits());
    // The server sent no error text. Forbidding credits and requiring PayPal each supply their
    // own, so the rider is not refused without a reason.
    EXPECT_EQ(view->allowCreditsError(), "Tavo credits can't be used.");
    EXPECT_EQ(view->permittedPaymentMethods(), std::vector<std::string> { "PayPal" });
    EXPECT_EQ(view->permittedPaymentMethodsError(), "You must use PayPal as your payment method.");
    EXPECT_EQ(view->addPermittedPaymentMethodButtonTitle(), "Add PayPal");
    // The forced list goes through the ordinary check for payment methods, so a card is now
    // refused.
    EXPECT_FALSE(view->isPaymentMethodPermitted("Card"));
    EXPECT_EQ(view->fareMessageString(), "Fake message");
    EXPECT_EQ(view->fareDetailsURLString(), "https://tavo.example/fake");

    // Parsed with the same switches still set. The type "time" on its own is not recognised and
    // reads as time or distance, which shows that the forced type above did not come from the
    // fare.
    auto other = parsed(R"({"id": 9, "fare": {"type": "time"}, "fareMessage": "Real"})");
    EXPECT_EQ(other->fareType(), kRQFareTypeTimeOrDistance);
    EXPECT_TRUE(other->allowCredits());
    EXPECT_EQ(other->fareMessageString(), "Real");
}

} // namespace
