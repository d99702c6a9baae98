/*
 * Checks how the rider application's configuration turns the "appConfig" of a ping into settings.
 * A setting may come from the server's value, a default, an employee override, or the current
 * location and locale. The fixture's hooks read its own members, so a test changes the
 * surroundings first, then feeds an answer, then reads the getters. Most choices are made during
 * the parse and stay fixed until the next one, which is why tests feed again after changing an
 * override or a place. The notification log shows which changes are announced, and this depends on
 * whether the parse ran inside a ping's bulk update.
 */
#include "rider/Models/RQAppConfigRider.h"

#include "ModelTestSupport.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/model/PropertyValue.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "support/PlatformTest.h"
#include "support/TypeValidationReports.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;
using platform::Location;
using platform::PropertyValue;
using rider::RQAppConfigRider;

// Paris serves as the neutral place, outside both China and India, where the location changes no
// default. The other two switch on the rules for their country.
const Location kParis({ 48.85, 2.35 });
const Location kBeijing({ 39.9, 116.4 });
const Location kDelhi({ 28.6, 77.2 });

class RQAppConfigRiderTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // The hooks capture the fixture and read its members when called, so assigning to admin or
        // location in a test takes effect at the next question.
        rider::RQDeveloper::hooks().signedInRiderIsAdmin = [this] { return admin; };
        platform::Locale::setCurrentForTesting("en_US");
        rider::RQApplicationHooks::shared().currentLocation = [this] { return location; };
        recordTypeValidationReports(reports);
        // Creation comes after the hooks because a new configuration asks for the location at
        // once, for its request to the server.
        config = RQAppConfigRider::create();
        // The log starts last, so it records nothing from the setup itself.
        log.emplace(std::vector<std::string> { rider::kAppConfigRiderPropChangedNotification });
    }

    // Parses outside any ping, so the configuration announces its changes on its own.
    void feed(const std::string& json)
    {
        Json appConfig = platform::parseJson(json).value();
        config->updateWithPingResponse(&appConfig);
    }
    // As the ping controller parses an answer: inside the answer's bulk update.
    void feedAsPing(const std::string& json)
    {
        // This outer level holds the announcement back until the matching end call, so values set
        // late in the parse still join the same notification.
        rider::RQModel::beginBulkUpdates();
        feed(json);
        rider::RQModel::endBulkUpdates();
    }
    // The overrides live in one shared object, the same one the configuration consults.
    static std::shared_ptr<rider::RQDeveloperRider> developer() { return rider::RQSharedDeveloperRider(); }

    // Starts as true because overrides are ignored for anyone else.
    bool admin { true };
    std::optional<Location> location { kParis };
    std::shared_ptr<RQAppConfigRider> config;
    std::vector<std::string> reports;
    std::optional<NotificationLog> log;
};

// These are the values before any ping, and they are not the defaults of a parse. Trip legs and
// password change are off here but turn on with an empty answer, and the map engine has no value
// until the first parse chooses one.
TEST_F(RQAppConfigRiderTest, StartsWithApplePayAndGuestRidesOnAndEverythingElseOff)
{
    EXPECT_TRUE(config->enableRideNow());
    EXPECT_TRUE(config->enableApplePay());
    EXPECT_EQ(config->mapEngine(), std::nullopt);
    EXPECT_EQ(config->geocodeService(), std::nullopt);
    EXPECT_EQ(config->applePayMerchantIdentifier(), std::nullopt);
    EXPECT_EQ(config->addFundsDefaultValues(), std::nullopt);
    EXPECT_EQ(config->pingUpdateInterval(), 0);
    EXPECT_EQ(config->vehicleSliderStyle(), 0);
    EXPECT_FALSE(config->shouldUseTripLegs());
    EXPECT_FALSE(config->enableChangePassword());
    EXPECT_FALSE(config->disableNewSupportScreen());
    EXPECT_FALSE(config->enablePaytm());
    EXPECT_FALSE(config->enablePaytmSignup());
}

// One key of "appConfig": where it is, a value of the right kind and what it gives, a value of the
// wrong kind, and the default.
struct KeyRow {
    // The name given to valueForKey, which can differ from the key in the answer:
    // "pingUpdateInterval" is read from "pingUpdateIntervalMs".
    const char* property;
    const char* key;
    // True if the key is read from the nested "rider" object, false if it is read from the top
    // level.
    bool inRider;
    Json good;
    // What the good value turns into; an interval of 2500 in the answer is read back as 2.5.
    PropertyValue parsed;
    Json mistyped;
    PropertyValue fallback;
};

// Builds an answer with this one key. No value leaves the key out, while a JSON null writes it as
// null, so the two cases stay distinct. A rider's key that is left out still leaves an empty
// "rider" object around it.
std::string answerWith(const KeyRow& row, const std::optional<Json>& value)
{
    Json holder = Json::object();
    if (value)
        holder[row.key] = *value;
    Json answer = row.inRider ? Json { { "rider", holder } } : holder;
    return answer.dump();
}

TEST_F(RQAppConfigRiderTest, EveryKeyFallsBackToItsDefaultWhenMissingNullOrMistyped)
{
    // Each good value differs from the default, or the test couldn't tell reading from falling
    // back; switches that default to on are therefore given 0 or false. Numbers count as switches,
    // so 2 reads as true, but the texts "1" and "true" don't. For the named styles even the
    // property's own number, such as 3 for the slider, is a wrong type, because the server must
    // send the name.
    const KeyRow rows[] = {
        { "mapEngine", "mapEngine", false, "Apple", "Apple", 5, "Google" },
        { "geocodeService", "geocoder", false, "apple", "apple", true, "geocod" },
        { "pingUpdateInterval", "pingUpdateIntervalMs", false, 2500, 2.5, "2500", 0.0 },
        { "vehicleSliderStyle", "sliderStyle", true, "stacked_use_group", 3, 3, 0 },
        { "etaProvider", "etaProvider", true, "apple", 1, true, 0 },
        { "routeProvider", "routeProvider", true, "apple", 1, Json::array({ "apple" }), 0 },
        { "newConfirmationEnabled", "newConfirmation", true, 1, true, "yes", false },
        { "disableFacebookLinkAndUnlink", "disableFacebookLinkAndUnlink", false, true, true, "true", false },
        { "disableSpovanLinkAndUnlink", "disableSpovanLinkAndUnlink", false, 2, true, "1", false },
        { "useNewAddressEntry", "useNewAddressEntry", false, 0, false, "0", true },
        { "useTripLegs", "useTripLegs", false, false, false, Json::object(), true },
        { "vehicleViewTaglineEnabled", "vehicleViewTaglineEnabled", false, 0, false, "no", true },
        { "fareQuoteMessageViewEnabled", "fareQuoteMessageViewEnabled", false, 0, false, "no", true },
        { "tripStatusViewEnabled", "tripStatusViewEnabled", false, 0, false, "no", true },
        { "otherRiderPinsEnabled", "otherRiderPinsEnabled", false, 0, false, "no", true },
        { "locationSearchEndpoint", "locationSearch", true, "rtapi", 1, 1, 0 },
        { "locationSearchPresentationStyle", "locationSearchPresentationStyle", true, "highlightAfter", 2, 2, 0 },
        { "enableRideNow", "enableRideNow", false, 0, false, "0", true },
        { "enableApplePay", "enableApplePay", false, false, false, "false", true },
        { "enableRideNowVerification", "enableRideNowVerification", false, 1, true, "1", false },
        { "applePayMerchantIdentifier", "applePayMerchantId", false, "merchant.com.tavo.Merchant3",
            "merchant.com.tavo.Merchant3", 3, rider::kRQDefaultApplePayMerchantIdentifier },
        { "enableChangePassword", "enableChangePassword", false, 0, false, "0", true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        struct Case {
            const char* what;
            std::string answer;
            // Refers to the row's own value, which outlives the list of cases built for it.
            const PropertyValue& expected;
            bool reported;
        };
        std::vector<Case> cases {
            { "good", answerWith(row, row.good), row.parsed, false },
            { "missing", answerWith(row, std::nullopt), row.fallback, false },
            { "null", answerWith(row, Json(nullptr)), row.fallback, false },
            { "mistyped", answerWith(row, row.mistyped), row.fallback, true },
        };
        // Keys of the rider get two more cases, which show that the nesting matters and that a
        // wrong "rider" is reported itself.
        if (row.inRider) {
            // The key alone at the top is not the rider's.
            cases.push_back({ "at the top", Json { { row.key, row.good } }.dump(), row.fallback, false });
            cases.push_back({ "rider not a dictionary", R"({"rider": "yes"})", row.fallback, true });
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            feed(answerWith(row, row.good)); // Away from the default first.
            // Cleared after the preparing feed, so that only the answer under test can leave a
            // report.
            reports.clear();
            feed(c.answer);
            EXPECT_EQ(config->valueForKey(row.property), c.expected);
            // Each distinct report goes out once per run, so only the first mistyped read shows.
            if (!c.reported) {
                EXPECT_TRUE(reports.empty());
            }
        }
    }
}

TEST_F(RQAppConfigRiderTest, AMistypedValueIsReported)
{
    feed(R"({"useTripLegs": "no", "rider": {"sliderStyle": 2}})");
    // The list is compared in order: the rider's key is reported first although the answer names
    // it last.
    EXPECT_EQ(reports,
        (std::vector<std::string> {
            "TYPE VALIDATION ERROR: RQAppConfigRider returned NSNumber instead of NSString for key sliderStyle",
            "TYPE VALIDATION ERROR: RQAppConfigRider returned NSString instead of NSNumber for key useTripLegs",
        }));
}

// A null pointer and a list in place of the object both act like an empty answer. Switches go back
// to their defaults and don't keep the last known values.
TEST_F(RQAppConfigRiderTest, AnAnswerWithoutAppConfigSetsEverySwitchBackToItsDefault)
{
    const char* full = R"({"useTripLegs": 0, "enableChangePassword": 0, "pingUpdateIntervalMs": 4000,
        "rider": {"newConfirmation": 1, "sliderStyle": "stacked"}})";
    for (const char* absent : { "none", "a list" }) {
        SCOPED_TRACE(absent);
        // Repeated in each round, so the second absent form also starts from values that differ
        // from the defaults.
        feed(full);
        if (std::string(absent) == "none") {
            config->updateWithPingResponse(nullptr);
        } else {
            Json list = Json::array({ 1 });
            config->updateWithPingResponse(&list);
        }
        EXPECT_TRUE(config->shouldUseTripLegs());
        EXPECT_TRUE(config->enableChangePassword());
        EXPECT_FALSE(config->isNewConfirmationEnabled());
        EXPECT_EQ(config->pingUpdateInterval(), 0);
        EXPECT_EQ(config->vehicleSliderStyle(), 0);
        EXPECT_EQ(config->addFundsDefaultValues(), (std::vector<double> { 100, 500, 1000 }));
    }
}

// Names are compared with regard to case, and an unknown one gives 0 like a missing one. "stacked"
// gives 1 but "Stacked" gives 0, and "apple" is a provider where "Apple" is not.
TEST_F(RQAppConfigRiderTest, NamedStylesAndProvidersMatchOnlyTheirExactText)
{
    struct Case {
        const char* rider;
        const char* property;
        int expected;
    };
    const Case cases[] = {
        { R"({"sliderStyle": "stacked"})", "vehicleSliderStyle", 1 },
        { R"({"sliderStyle": "stacked_use_parent"})", "vehicleSliderStyle", 2 },
        { R"({"sliderStyle": "stacked_use_group"})", "vehicleSliderStyle", 3 },
        { R"({"sliderStyle": "Stacked"})", "vehicleSliderStyle", 0 },
        { R"({"sliderStyle": "tiles"})", "vehicleSliderStyle", 0 },
        { R"({"etaProvider": "Apple"})", "etaProvider", 0 },
        { R"({"routeProvider": "google"})", "routeProvider", 0 },
        { R"({"locationSearchPresentationStyle": "highlightBefore"})", "locationSearchPresentationStyle", 1 },
        { R"({"locationSearchPresentationStyle": "HighlightAfter"})", "locationSearchPresentationStyle", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rider);
        feed(std::string(R"({"rider": )") + c.rider + "}");
        EXPECT_EQ(config->valueForKey(c.property), PropertyValue(c.expected));
    }
}

// Either sign is enough: a location in China, or a locale whose region is CN. Paris with a
// mainland locale therefore gives "Apple". The language alone doesn't count, as the Taiwan locale
// gives "Google".
TEST_F(RQAppConfigRiderTest, TheMapEngineDefaultsToAppleInChinaByLocationOrLocale)
{
    struct Case {
        const char* what;
        std::optional<Location> location;
        const char* locale;
        const char* expected;
    };
    const Case cases[] = {
        { "in Paris", kParis, "en_US", "Google" },
        { "in Beijing", kBeijing, "en_US", "Apple" },
        { "no fix, mainland locale", std::nullopt, "zh_Hans_CN", "Apple" },
        { "no fix, older mainland locale", std::nullopt, "zh_CN", "Apple" },
        { "in Paris, mainland locale", kParis, "zh_Hans_CN", "Apple" },
        { "no fix, Taiwan locale", std::nullopt, "zh_Hant_TW", "Google" },
        { "no fix, US locale", std::nullopt, "en_US", "Google" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        location = c.location;
        platform::Locale::setCurrentForTesting(c.locale);
        // The default is chosen during the parse, so the place and locale must be set before this
        // call.
        feed("{}");
        EXPECT_EQ(config->mapEngine(), c.expected);
    }

    // The server's choice wins over the default.
    location = kBeijing;
    feed(R"({"mapEngine": "Google"})");
    EXPECT_EQ(config->mapEngine(), "Google");
}

// Each override differs from what the server sends, so it is clear which of them won. Values of 0
// and false count as overrides too: forcing the presentation style to 0 beats the server's 2. The
// favourite places mode has no key in this answer, so its server value is 0.
TEST_F(RQAppConfigRiderTest, EmployeeOverridesWinOverTheServer)
{
    const char* server = R"({"mapEngine": "Google", "geocoder": "google", "enableRideNow": 1, "enableApplePay": 1,
        "enableRideNowVerification": 0, "rider": {"sliderStyle": "stacked",
        "locationSearchPresentationStyle": "highlightAfter"}})";
    struct Case {
        const char* property;
        // Holds the setter call, since each override has its own setter and argument type.
        std::function<void()> force;
        PropertyValue serverValue;
        PropertyValue forced;
    };
    const Case cases[] = {
        { "mapEngine", [] { developer()->setForceAppConfigMapEngine("Apple"); }, "Google", "Apple" },
        { "geocodeService", [] { developer()->setForceAppConfigGeocodeService("apple"); }, "google", "apple" },
        { "vehicleSliderStyle", [] { developer()->setForceVehicleSliderStyle(2); }, 1, 2 },
        { "locationSearchPresentationStyle", [] { developer()->setForceLocationSearchPresentationStyle(0); }, 2, 0 },
        { "favoritePlacesMode", [] { developer()->setForceFavoritePlacesMode(1); }, 0, 1 },
        { "enableRideNow", [] { developer()->setForceRideNowEnabled(false); }, true, false },
        { "enableApplePay", [] { developer()->setForceApplePayEnabled(false); }, true, false },
        { "enableRideNowVerification", [] { developer()->setForceRideNowVerifyScreenEnabled(true); }, false, true },
    };
    // All overrides are set before one single feed, which also shows that they don't disturb each
    // other.
    for (const auto& c : cases)
        c.force();
    feed(server);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.property);
        EXPECT_EQ(config->valueForKey(c.property), c.forced);
    }

    // They are read again at every ping, and apply only while an admin is signed in.
    admin = false;
    feed(server);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.property);
        EXPECT_EQ(config->valueForKey(c.property), c.serverValue);
    }
}

// The employee's switch can only add: it turns "default" or null into 1, but leaving it off
// doesn't undo the server's "rtapi".
TEST_F(RQAppConfigRiderTest, TheRtapiLocationSearchIsChosenByTheServerOrTheEmployee)
{
    struct Case {
        const char* locationSearch;
        bool employeeSwitch;
        int expected;
    };
    const Case cases[] = {
        { R"("rtapi")", false, 1 },
        { R"("rtapi")", true, 1 },
        { R"("default")", false, 0 },
        { R"("default")", true, 1 },
        { "null", true, 1 },
        { "null", false, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locationSearch) + (c.employeeSwitch ? " with the switch" : ""));
        developer()->setForceRTApiLocationSearch(c.employeeSwitch);
        feed(std::string(R"({"rider": {"locationSearch": )") + c.locationSearch + "}}");
        EXPECT_EQ(config->locationSearchEndpoint(), c.expected);
    }
}

// The identifier must be one of those supported, compared with regard to case: "Merchant5" is
// taken and "merchant5" is replaced by the default. The getter thus has a usable identifier after
// each of these answers.
TEST_F(RQAppConfigRiderTest, AnUnsupportedOrEmptyMerchantIdentifierGivesTheDefault)
{
    struct Case {
        const char* answer;
        const char* expected;
    };
    const Case cases[] = {
        { R"({"applePayMerchantId": "merchant.com.tavo.Merchant5"})", "merchant.com.tavo.Merchant5" },
        { R"({"applePayMerchantId": "merchant.com.tavo.Paymentech"})", "merchant.com.tavo.Paymentech" },
        { R"({"applePayMerchantId": "merchant.com.example.Shop"})", rider::kRQDefaultApplePayMerchantIdentifier },
        { R"({"applePayMerchantId": "merchant.com.tavo.merchant5"})", rider::kRQDefaultApplePayMerchantIdentifier },
        { R"({"applePayMerchantId": ""})", rider::kRQDefaultApplePayMerchantIdentifier },
        { R"({})", rider::kRQDefaultApplePayMerchantIdentifier },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        feed(c.answer);
        EXPECT_EQ(config->applePayMerchantIdentifier(), c.expected);
    }
}

// The three amounts fall back one by one, so {"denomination2": 200} gives 100, 200 and 1000. If
// the whole value isn't an object, all three defaults apply. The list therefore has three numbers
// after a parse in each of these cases, and numeric texts such as "250" are not converted.
TEST_F(RQAppConfigRiderTest, EachAddFundsAmountIsANumberOrItsOwnDefault)
{
    struct Case {
        const char* addFunds;
        std::vector<double> expected;
        bool reported;
    };
    const Case cases[] = {
        { R"({"denomination2": 200})", { 100, 200, 1000 }, false },
        { R"({"denomination1": 5, "denomination2": 12.5, "denomination3": 20})", { 5, 12.5, 20 }, false },
        { "null", { 100, 500, 1000 }, false },
        { R"({})", { 100, 500, 1000 }, false },
        { R"("100,500,1000")", { 100, 500, 1000 }, true },
        // A text or an object must not reach the wallet's arithmetic.
        { R"({"denomination1": "250", "denomination3": {"value": 9}})", { 100, 500, 1000 }, true },
        { R"({"denomination2": null, "denomination3": 2000})", { 100, 500, 2000 }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.addFunds);
        reports.clear();
        feed(std::string(R"({"rider": {"addFundsDefaultValues": )") + c.addFunds + "}}");
        EXPECT_EQ(config->addFundsDefaultValues(), c.expected);
        // Checked in both directions, which works because the two wrongly typed rows lead to
        // different messages.
        EXPECT_EQ(!reports.empty(), c.reported);
    }
    // The earlier rows had the key with some value; here it is missing altogether.
    feed(R"({"rider": {}})");
    EXPECT_EQ(config->addFundsDefaultValues(), (std::vector<double> { 100, 500, 1000 }));
}

// Without the employee switch two things are needed: the server's flag, and India by location or
// by locale. Hindi and Tamil locales count, but English in India doesn't without a location there.
// The switch skips both conditions and works even when the server says 0 or sends no rider keys.
TEST_F(RQAppConfigRiderTest, PaytmNeedsTheServerAndIndiaUnlessTheEmployeeEnablesItEverywhere)
{
    struct Case {
        const char* what;
        const char* rider;
        std::optional<Location> location;
        const char* locale;
        bool everywhere;
        bool expected;
    };
    const Case cases[] = {
        { "in Delhi", R"({"enablePayTM": 1})", kDelhi, "en_US", false, true },
        { "in Paris", R"({"enablePayTM": true})", kParis, "en_US", false, false },
        { "in Paris, Hindi locale", R"({"enablePayTM": true})", kParis, "hi_IN", false, true },
        { "no fix, Tamil locale", R"({"enablePayTM": true})", std::nullopt, "ta_IN", false, true },
        { "no fix, English in India", R"({"enablePayTM": true})", std::nullopt, "en_IN", false, false },
        { "off in Delhi", R"({"enablePayTM": 0})", kDelhi, "en_US", false, false },
        { "mistyped in Delhi", R"({"enablePayTM": "1"})", kDelhi, "en_US", false, false },
        { "off, everywhere", R"({"enablePayTM": 0})", kParis, "en_US", true, true },
        { "no rider keys, everywhere", "null", kParis, "en_US", true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        location = c.location;
        platform::Locale::setCurrentForTesting(c.locale);
        // Off is passed as no value, which also clears a switch left on by an earlier row.
        developer()->setEnablePaytmEverywhere(c.everywhere ? std::optional<bool>(true) : std::nullopt);
        feed(std::string(R"({"rider": )") + c.rider + "}");
        EXPECT_EQ(config->enablePaytm(), c.expected);
    }
}

// The first getter returns a result stored by the last parse, while the signup getter combines its
// stored flag with the present location and switch at each call. After a move from Delhi to Paris
// they disagree until the next ping.
TEST_F(RQAppConfigRiderTest, PaytmIsDecidedAtTheParseAndPaytmSignupAtEachCall)
{
    location = kDelhi;
    feed(R"({"rider": {"enablePayTM": 1}})");
    config->setEnablePaytmSignup(true);
    EXPECT_TRUE(config->enablePaytm());
    EXPECT_TRUE(config->enablePaytmSignup());

    // No parse follows this move, so only the getter that asks for the location again notices it.
    location = kParis;
    EXPECT_TRUE(config->enablePaytm());
    EXPECT_FALSE(config->enablePaytmSignup());

    developer()->setEnablePaytmEverywhere(true);
    EXPECT_TRUE(config->enablePaytmSignup());
    // The switch wins over the stored flag, so clearing the flag has no visible effect until the
    // switch is withdrawn below.
    config->setEnablePaytmSignup(false);
    EXPECT_TRUE(config->enablePaytmSignup());
    developer()->setEnablePaytmEverywhere(std::nullopt);
    EXPECT_FALSE(config->enablePaytmSignup());
}

// The setting is negative: true hides the new screen. Without the switch it is true whatever the
// server says. With the switch, a missing or wrongly typed key counts as enabled, so only an
// explicit off such as 0 hides the screen again.
TEST_F(RQAppConfigRiderTest, TheNewSupportScreenNeedsTheEmployeeSwitchAndThenFollowsTheServer)
{
    struct Case {
        // No value and false must act alike, since an employee may never have touched the switch.
        std::optional<bool> employeeSwitch;
        const char* answer;
        bool disableNewSupportScreen;
    };
    const Case cases[] = {
        { std::nullopt, R"({})", true },
        { std::nullopt, R"({"enableNewSupportScreen": true})", true },
        { false, R"({"enableNewSupportScreen": true})", true },
        { true, R"({})", false },
        { true, R"({"enableNewSupportScreen": true})", false },
        { true, R"({"enableNewSupportScreen": 0})", true },
        { true, R"({"enableNewSupportScreen": "yes"})", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + (c.employeeSwitch.value_or(false) ? " with the switch" : ""));
        developer()->setEnableNewSupportScreen(c.employeeSwitch);
        feed(c.answer);
        EXPECT_EQ(config->disableNewSupportScreen(), c.disableNewSupportScreen);
    }
}

// One parse posts one notification with the names in alphabetical order. Only values that really
// changed are named: ride now is missing from the first list because it was on before and its
// default is on too.
TEST_F(RQAppConfigRiderTest, AnnouncesTheChangedNamesWithoutASender)
{
    feed("{}");
    ASSERT_EQ(log->entries().size(), 1u);
    EXPECT_EQ(log->entries()[0].sender, nullptr);
    EXPECT_EQ(log->entries()[0].keys,
        (std::vector<std::string> { "applePayMerchantIdentifier", "coordinateSystem", "enableChangePassword",
            "fareQuoteMessageViewEnabled", "geocodeService", "mapEngine", "otherRiderPinsEnabled",
            "tripStatusViewEnabled", "useNewAddressEntry", "useTripLegs", "vehicleViewTaglineEnabled" }));

    log->clear();
    feed(R"({"pingUpdateIntervalMs": 2500, "coordinateSystem": "GCJ02", "rider": {"sliderStyle": "stacked"}})");
    ASSERT_EQ(log->entries().size(), 1u);
    // The keys left out of this answer were already at their defaults, so just the three new
    // values are named.
    EXPECT_EQ(log->entries()[0].keys,
        (std::vector<std::string> { "coordinateSystem", "pingUpdateInterval", "vehicleSliderStyle" }));
}

// Changes are judged by comparing values, so an equal list of amounts built anew doesn't count.
// The first ping brings the values in; the same answer is then repeated both inside and outside a
// bulk update.
TEST_F(RQAppConfigRiderTest, AnAnswerThatChangesNothingPostsNothing)
{
    const char* answer = R"({"mapEngine": "Apple", "rider": {"enablePayTM": 1, "addFundsDefaultValues": {}}})";
    feedAsPing(answer);
    log->clear();
    feedAsPing(answer);
    feed(answer);
    EXPECT_TRUE(log->entries().empty());
}

// Amounts and Paytm are set after the configuration's own update level has ended. The ping's outer
// level is still open then, so they join the notification. The support screen's setting changes
// too but is left out, so listeners can't rely on hearing of it.
TEST_F(RQAppConfigRiderTest, WithinAPingTheAmountsAndPaytmAreAnnouncedWithTheOthersButNeverTheSupportScreen)
{
    location = kDelhi;
    // A first ping takes the defaults out of the way, leaving only the changes of the second to be
    // logged.
    feedAsPing("{}");
    log->clear();

    // Turning the switch on makes the setting go from true to false at the next ping, so there is
    // a real change that goes unannounced.
    developer()->setEnableNewSupportScreen(true);
    feedAsPing(R"({"geocoder": "apple", "rider": {"enablePayTM": 1,
        "addFundsDefaultValues": {"denomination1": 50}}})");

    EXPECT_FALSE(config->disableNewSupportScreen());
    ASSERT_EQ(log->entries().size(), 1u);
    EXPECT_EQ(log->entries()[0].keys, (std::vector<std::string> { "addFundsDefaultValues", "enablePaytm", "geocodeService" }));
}

// The same late values as in a ping, but with no outer level open: they are stored and can be
// read, yet no notification names them. Whoever parses outside a ping has to read them without
// waiting for one.
TEST_F(RQAppConfigRiderTest, OutsideAPingTheValuesSetAfterTheLevelAreNotAnnounced)
{
    location = kDelhi;
    feed("{}");
    log->clear();

    feed(R"({"rider": {"enablePayTM": 1, "addFundsDefaultValues": {"denomination1": 50}}})");

    EXPECT_TRUE(config->enablePaytm());
    EXPECT_EQ(config->addFundsDefaultValues(), (std::vector<double> { 50, 500, 1000 }));
    EXPECT_TRUE(log->entries().empty());
}

TEST_F(RQAppConfigRiderTest, TheApplicationHasOneConfigurationThatTheSharedCodeReaches)
{
    auto shared = RQAppConfigRider::sharedInstance();
    EXPECT_EQ(rider::RQSharedAppConfigRider(), shared);
    // The provider looks up the shared object at each call, so shared code also reaches a
    // replacement made later.
    rider::RQAppConfig::setSharedInstanceProvider([] { return rider::RQSharedAppConfigRider(); });
    EXPECT_EQ(rider::RQAppConfig::sharedInstance(), shared);

    RQAppConfigRider::destroySharedInstance();
    // The old object is still held by the local pointer, so the new one can't reuse its address
    // and the comparison is reliable.
    EXPECT_NE(RQAppConfigRider::sharedInstance(), shared);
}

// The request is sent from create(), so the sender hook and the location must be in place before
// it. The configuration made in the setup isn't counted, because this hook wasn't set yet.
TEST_F(RQAppConfigRiderTest, AsksTheServerOnceAtCreationAndStoresTheAnswerWithoutAnnouncingIt)
{
    std::vector<std::string> paths;
    std::function<void(const Json&)> answer;
    // The hook is a factory: it returns the sender, which here notes the path and keeps the
    // success callback so the test can answer when it likes.
    rider::RQApplicationHooks::shared().anonymousRequestSenderCreate = [&] {
        return [&](const std::string& path, std::function<void(const Json&)> success) {
            paths.push_back(path);
            answer = std::move(success);
        };
    };
    location = kDelhi;
    config = RQAppConfigRider::create();

    EXPECT_EQ(paths,
        std::vector<std::string> {
            "/rt/config/app-config?app=client&device=iphone&device_os=8.1&latitude=28.600000&longitude=77.200000" });
    ASSERT_TRUE(answer);
    // The reply is stored as the signup flag. The getter then gives true because the location is
    // Delhi; the same reply in Paris would give false.
    answer(Json::parse(R"({"payTMSignupEnabled": 1})"));
    EXPECT_TRUE(config->enablePaytmSignup());
    // A reply without the key turns the flag off and doesn't leave the earlier value.
    answer(Json::parse(R"({"other": true})"));
    EXPECT_FALSE(config->enablePaytmSignup());
    EXPECT_TRUE(log->entries().empty());

    // An answer for a configuration already gone is dropped.
    config.reset();
    answer(Json::parse(R"({"payTMSignupEnabled": 1})"));
}

// Each text is percent-encoded so that it stays one parameter: without this, "client&admin=1"
// would add a second one. A space becomes %20, and β becomes the two UTF-8 bytes %CE%B2. With no
// location both coordinates are sent as zero.
TEST_F(RQAppConfigRiderTest, TheAnonymousQueryEscapesTheDeviceTexts)
{
    EXPECT_EQ(rider::RQAnonymousAppConfigPath("client&admin=1", "i phone", "8.1/β", std::nullopt),
        "/rt/config/app-config?app=client%26admin%3D1&device=i%20phone&device_os=8.1%2F%CE%B2"
        "&latitude=0.000000&longitude=0.000000");
    // Coordinates are written with six decimals and keep their sign, so -33.8688 becomes
    // -33.868800.
    EXPECT_EQ(rider::RQAnonymousAppConfigPath("client", "iphone", "8.1", Location({ -33.8688, 151.2093 })),
        "/rt/config/app-config?app=client&device=iphone&device_os=8.1&latitude=-33.868800&longitude=151.209300");
}

} // namespace
} // namespace tavo::test
