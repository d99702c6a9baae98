/*
 * Drives the shared developer store through its typed accessors and by setting name, then looks at
 * the same values in the user defaults, in the file on disk and in the objects the rider's models
 * consult. Writes and reads depend on the admin member of the base fixture, which a hook reads on
 * each question, so a test changes the rider by assigning that member. City order and random
 * numbers also come from hooks fed by fixture members. The later tests cover what is built from
 * stored settings: fake surges, product values and model flags.
 */
#include "rider/Developer/RQDeveloperRider.h"

#include "DeveloperTestSupport.h"
#include "platform/foundation/NotificationCenter.h"
#include "rider/Models/RQCity.h"
#include "rider/Models/RQDeveloperOverrides.h"
#include "rider/Models/RQPersonUserDefaults.h"
#include "rider/Models/RQPersonWithCredentials.h"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQDeveloperRider;

// Adds the two inputs the store takes from outside for surges: the order of the city's products
// and a source of random numbers.
class RQDeveloperRiderTest : public DeveloperTest {
protected:
    // Both hooks capture the fixture and read its members when called, so a test can change
    // cityOrder or randomNumbers after the store exists and need not install a hook again.
    void SetUp() override
    {
        DeveloperTest::SetUp();
        auto& hooks = rider::RQDeveloper::hooks();
        hooks.cityVehicleViewOrder = [this] { return cityOrder; };
        // Taking the front of an empty deque is undefined behaviour, so a test has to queue a
        // number for each draw it causes.
        hooks.randomNumber = [this] {
            auto next = randomNumbers.front();
            randomNumbers.pop_front();
            return next;
        };
    }

    // A signed-in rider with a uuid, whose own settings the store uses.
    static void signIn(const std::string& uuid)
    {
        platform::UserDefaults::standard().setString(uuid, "id");
        rider::RQPersonWithCredentials::sharedInstance()->setToken("t-1");
        // The uuid went into the user defaults, not into a living object. Dropping the shared
        // instance makes the next call build a new one, and the check below proves that it picked
        // the uuid up.
        rider::RQPersonWithCredentials::destroySharedInstance();
        ASSERT_EQ(rider::RQPersonWithCredentials::sharedInstance()->uuid(), uuid);
    }

    // The tests look at the result straight after this call without running the main queue, so
    // they rely on the store reacting while the notification is being posted.
    static void cityChanged() { platform::NotificationCenter::defaultCenter().post(rider::kCityPropChangedNotification); }

    std::optional<Json> cityOrder;
    std::deque<std::uint32_t> randomNumbers;
};

TEST_F(RQDeveloperRiderTest, EachSettingIsStoredUnderItsOwnNameAndWrittenOut)
{
    developer()->setUseFakePing(true);
    EXPECT_EQ(defaultsOnDisk().value("useFakePing", Json()), Json(true));
    EXPECT_EQ(developer()->useFakePing(), true);

    // Setting nothing removes the key. A stored null or false would still count as contained in
    // the file, so the next check tells these cases apart.
    developer()->setUseFakePing(std::nullopt);
    EXPECT_FALSE(defaultsOnDisk().contains("useFakePing"));
    EXPECT_EQ(developer()->useFakePing(), std::nullopt);
}

TEST_F(RQDeveloperRiderTest, TypedAccessorsAndNamesMeetInTheSameKey)
{
    struct Case {
        const char* name;
        std::function<void(RQDeveloperRider&)> set;
        Json stored;
    };
    // One row for each kind of value: whole number, fraction, text, list, object and flag. The
    // value is set through the typed setter and compared in its stored form.
    const Case cases[] = {
        { "forceVehicleSliderStyle", [](RQDeveloperRider& d) { d.setForceVehicleSliderStyle(2); }, Json(2) },
        { "fakeSurgeMultiplier", [](RQDeveloperRider& d) { d.setFakeSurgeMultiplier(2.5); }, Json(2.5) },
        { "forceAppConfigMapEngine", [](RQDeveloperRider& d) { d.setForceAppConfigMapEngine("Google"); }, Json("Google") },
        { "fakeSurgeVehicleViewIDs", [](RQDeveloperRider& d) { d.setFakeSurgeVehicleViewIDs(std::vector<std::string> { "8", "3" }); },
            Json::array({ "8", "3" }) },
        { "fakeVehicleViewProperties", [](RQDeveloperRider& d) { d.setFakeVehicleViewProperties(Json { { "8", Json::object() } }); },
            Json { { "8", Json::object() } } },
        { "extraLongUIStrings", [](RQDeveloperRider& d) { d.setExtraLongUIStrings(true); }, Json(true) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(*developer());
        EXPECT_EQ(developer()->valueForSetting(c.name), c.stored);
        // Clearing by name has to remove the key the typed setter wrote. The check goes to the
        // user defaults directly, past the store's own getters.
        developer()->setValueForSetting(c.name, std::nullopt);
        EXPECT_FALSE(defaults().objectForKey(c.name));
    }
    EXPECT_EQ(developer()->forceVehicleSliderStyle(), std::nullopt);
}

TEST_F(RQDeveloperRiderTest, TypedReadsTakeStoredValuesOfAnotherKindAsTheUserDefaultsDo)
{
    // Each value is stored in a kind its typed getter does not expect: the text "YES" reads as
    // true, the text "2" as the number 2, and true as 1.0. Only the text getter refuses to
    // convert.
    developer()->setValueForSetting("useFakePing", Json("YES"));
    developer()->setValueForSetting("forceVehicleSliderStyle", Json("2"));
    developer()->setValueForSetting("fakeSurgeMultiplier", Json(true));
    developer()->setValueForSetting("forceAppConfigMapEngine", Json(7));
    EXPECT_EQ(developer()->useFakePing(), true);
    EXPECT_EQ(developer()->forceVehicleSliderStyle(), 2);
    EXPECT_EQ(developer()->fakeSurgeMultiplier(), 1.0);
    EXPECT_EQ(developer()->forceAppConfigMapEngine(), std::nullopt); // A number is no text.
}

TEST_F(RQDeveloperRiderTest, ANameThatIsNoSettingIsAProgrammingError)
{
    // Unknown names throw on writing and on reading alike. The second name is a key the store does
    // use, for its test server, yet it is not accepted as a setting name here.
    EXPECT_THROW(developer()->setValueForSetting("useFakePings", Json(true)), std::invalid_argument);
    EXPECT_THROW(developer()->valueForSetting("test-server-debug"), std::invalid_argument);
    EXPECT_TRUE(RQDeveloperRider::isSettingName("forceFavoritePlacesMode"));
}

TEST_F(RQDeveloperRiderTest, ARiderWhoIsNoAdminNeitherWritesNorSeesTheSettings)
{
    // One setting is true and the other false, so that the end of the test can tell a false that
    // came back from a value that is merely unset.
    developer()->setUseFakePing(true);
    developer()->setForceRideNowEnabled(false);

    admin = false;
    // Clearing counts as a write too, so for a rider who is no admin it must leave the stored true
    // in place.
    developer()->setUseFakePing(std::nullopt);
    developer()->setAddressEntryMode(1);
    EXPECT_EQ(defaults().objectForKey("useFakePing"), Json(true)); // The admin's value stays stored...
    EXPECT_FALSE(defaults().objectForKey("addressEntryMode"));
    EXPECT_EQ(developer()->useFakePing(), std::nullopt);             // ...but applies to nobody else.
    EXPECT_EQ(developer()->forceRideNowEnabled(), std::nullopt);

    admin = true;
    EXPECT_EQ(developer()->useFakePing(), true);
    EXPECT_EQ(developer()->forceRideNowEnabled(), false);
    // The write made without admin rights was dropped and not held back: it does not turn up once
    // an admin is signed in again.
    EXPECT_EQ(developer()->addressEntryMode(), std::nullopt);
}

TEST_F(RQDeveloperRiderTest, SettingsSurviveARestart)
{
    developer()->setFakeCachedLocalizedStrings("https://example.com/strings.json");
    developer()->setFakeSurgeVehicleViewIDs(std::vector<std::string> { "8" });
    // Both the store and the user defaults object are destroyed, so the values read next can only
    // have come from disk. The store is fetched anew on each call, since a pointer kept from
    // before would still lead to the old one.
    restart();
    EXPECT_EQ(developer()->fakeCachedLocalizedStrings(), "https://example.com/strings.json");
    EXPECT_EQ(developer()->fakeSurgeVehicleViewIDs(), (std::vector<std::string> { "8" }));
}

TEST_F(RQDeveloperRiderTest, TheLanguageCodeIsTheSinglePreferredLanguageOfAnAdmin)
{
    struct Case {
        const char* name;
        std::optional<Json> languages;
        bool admin;
        std::optional<std::string> code;
        bool usingCode;
    };
    // With two languages the code is still the first, "de", but usingLanguageCode() is false
    // because the list does not hold exactly one. Without admin rights even a single "fr" gives
    // neither.
    const Case cases[] = {
        { "one language", Json::array({ "fr" }), true, "fr", true },
        { "several", Json::array({ "de", "en" }), true, "de", false },
        { "none", std::nullopt, true, std::nullopt, false },
        { "no admin", Json::array({ "fr" }), false, std::nullopt, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        admin = c.admin;
        // The rows share one set of user defaults, so a row without languages must remove what the
        // row before it stored.
        if (c.languages)
            defaults().setObject(*c.languages, "AppleLanguages");
        else
            defaults().removeObjectForKey("AppleLanguages");
        EXPECT_EQ(developer()->languageCode(), c.code);
        EXPECT_EQ(developer()->usingLanguageCode(), c.usingCode);
    }
}

TEST_F(RQDeveloperRiderTest, ChoosingALanguageWritesItOutAndEndsTheProgramAtOnce)
{
    // The exit is recorded with no advance of the clock, unlike the choice of a test server, which
    // waits. The file must therefore be complete before the exit handler is called.
    developer()->setLanguageCode("pt-BR");
    EXPECT_EQ(defaultsOnDisk().value("AppleLanguages", Json()), Json::array({ "pt-BR" }));
    EXPECT_EQ(exits, std::vector<int> { 0 });

    // Going back to no chosen language also ends the program, which adds a second status to the
    // list.
    developer()->setLanguageCode(std::nullopt);
    EXPECT_FALSE(defaultsOnDisk().contains("AppleLanguages"));
    EXPECT_EQ(exits, (std::vector<int> { 0, 0 }));
}

TEST_F(RQDeveloperRiderTest, ARiderWhoIsNoAdminCannotChooseALanguage)
{
    admin = false;
    developer()->setLanguageCode("fr");
    EXPECT_FALSE(defaults().objectForKey("AppleLanguages"));
    EXPECT_TRUE(exits.empty());
}

TEST_F(RQDeveloperRiderTest, ANewOrderOfTheCityProductsClearsTheFakeSurges)
{
    // The order last seen is kept per rider under the uuid, which is why this test needs a known
    // one to look it up.
    signIn("u-1");
    developer(); // The store observes the city from its creation.
    cityOrder = Json::array({ 8, 3 });
    cityChanged(); // Nothing seen yet: a reset.
    EXPECT_EQ(rider::RQPersonUserDefaults::objectForKey(rider::kFakeSurgeVehicleViewIdsRiderSetting, "u-1", std::nullopt),
        Json::array({ 8, 3 }));

    // The order now remembered is [8, 3]. Posting it again changes nothing, while [21, 22] below
    // differs, so it clears the surges and takes the place of the remembered order.
    developer()->setFakeSurgeVehicleViewIDs(std::vector<std::string> { "8" });
    cityChanged(); // The same order: the fake surges stay.
    EXPECT_EQ(developer()->fakeSurgeVehicleViewIDs(), (std::vector<std::string> { "8" }));

    cityOrder = Json::array({ 21, 22 });
    cityChanged();
    EXPECT_EQ(developer()->fakeSurgeVehicleViewIDs(), std::nullopt);
    EXPECT_FALSE(defaultsOnDisk().contains("fakeSurgeVehicleViewIDs"));
    EXPECT_EQ(rider::RQPersonUserDefaults::objectForKey(rider::kFakeSurgeVehicleViewIdsRiderSetting, "u-1", std::nullopt),
        Json::array({ 21, 22 }));
}

TEST_F(RQDeveloperRiderTest, AResetClearsTheFakeSurgesWhoeverIsSignedIn)
{
    // Stored while still an admin, because the setter drops writes from other riders.
    developer()->setFakeSurgeVehicleViewIDs(std::vector<std::string> { "8" });
    admin = false;
    // No order has been seen in this test yet, so [8] counts as new and causes a reset. The
    // clearing has to work without the admin check that guards the setters.
    cityOrder = Json::array({ 8 });
    cityChanged();
    // Other riders read nothing in any case, so the check proves something only once an admin is
    // signed in again.
    admin = true;
    EXPECT_EQ(developer()->fakeSurgeVehicleViewIDs(), std::nullopt);
}

TEST_F(RQDeveloperRiderTest, TheStoreStopsObservingTheCityWhenItGoes)
{
    // The call is made for its effect: creating the store is what registers the observer.
    developer();
    EXPECT_EQ(platform::NotificationCenter::defaultCenter().observerCount(rider::kCityPropChangedNotification), 1u);
    RQDeveloperRider::destroySharedInstance();
    EXPECT_EQ(platform::NotificationCenter::defaultCenter().observerCount(rider::kCityPropChangedNotification), 0u);
}

TEST_F(RQDeveloperRiderTest, KnowsWhichProductsHaveAFakeSurge)
{
    EXPECT_FALSE(developer()->hasFakeSurgeForVehicleViewID("8"));
    developer()->setFakeSurgeVehicleViewIDs(std::vector<std::string> { "8", "3" });
    EXPECT_TRUE(developer()->hasFakeSurgeForVehicleViewID("3"));
    // "38" is made up of the two chosen IDs, so a search for parts of the text would find it. Only
    // a whole ID may match.
    EXPECT_FALSE(developer()->hasFakeSurgeForVehicleViewID("38"));
}

TEST_F(RQDeveloperRiderTest, AFakeSurgeHasFixedFaresAndTheChosenMultiplier)
{
    // With no setting at all there is still a complete surge, with 1.987 and "standard" as
    // defaults. Comparing the whole object also shows that the optional parts stay out until they
    // are switched on.
    auto values = developer()->fakeSurgeValues();
    ASSERT_TRUE(values);
    EXPECT_EQ(*values,
        (Json {
            { "multiplier", 1.987 },
            { "expirationTime", 120 },
            { "fareID", 12345 },
            { "fareRate",
                { { "speedThreshold", 5.0 }, { "perMinute", "$1.23" }, { "base", "$12" }, { "perDistanceUnit", "$4.56" },
                    { "minimum", "$23.45" } } },
            { "screenType", "standard" },
        }));

    developer()->setFakeSurgeMultiplier(3.5);
    developer()->setFakeSurgeScreenType("sobriety");
    values = developer()->fakeSurgeValues();
    EXPECT_EQ(values->at("multiplier"), 3.5);
    EXPECT_EQ(values->at("screenType"), "sobriety");
}

TEST_F(RQDeveloperRiderTest, AFakeSurgeAddsThePartsItsSettingsSwitchOn)
{
    // Each switch adds its own keys to the basic surge, and the drop notification adds two: the
    // flag and its expiration time.
    developer()->setFakeSurgeWebViewEnabled(true);
    developer()->setFakeSurgeShowDropNotification(true);
    developer()->setFakeSurgeForceFareEstimate(true);
    auto values = developer()->fakeSurgeValues();
    ASSERT_TRUE(values);
    EXPECT_EQ(values->at("webView"), (Json { { "HTML", "<h1><a href=\"native://accept_surge\">Accept Surge</a></h1>" } }));
    EXPECT_EQ(values->at("dropNotificationEnabled"), true);
    EXPECT_EQ(values->at("dropNotificationExpirationTime"), 7380);
    EXPECT_EQ(values->at("forceFareEstimate"), true);
}

TEST_F(RQDeveloperRiderTest, RandomFakeSurgesLeaveOneDrawInFourWithoutSurge)
{
    developer()->setFakeSurgeRandomChanges(true);
    developer()->setFakeSurgeMultiplier(3.5); // Not used with random changes.
    struct Case {
        std::uint32_t random;
        std::optional<double> multiplier;
    };
    // The remainder of the draw divided by four decides: 0 means no surge, otherwise the
    // multiplier is 1 plus a quarter of the remainder. So 4 gives none like 0, and 4294967295
    // leaves 3 and gives 1.75.
    const Case cases[] = { { 0, std::nullopt }, { 1, 1.25 }, { 2, 1.5 }, { 3, 1.75 }, { 4, std::nullopt },
        { 4294967295u, 1.75 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.random);
        // A single number is queued for each row, so fakeSurgeValues() may draw once per call and
        // no more.
        randomNumbers = { c.random };
        auto values = developer()->fakeSurgeValues();
        // Stops the test when one side has a value and the other has not, so that c.multiplier can
        // be dereferenced below whenever values is set.
        ASSERT_EQ(values.has_value(), c.multiplier.has_value());
        if (values) {
            EXPECT_EQ(values->at("multiplier"), *c.multiplier);
        }
    }
}

TEST_F(RQDeveloperRiderTest, FakeProductPropertiesBecomeTheProductValues)
{
    using namespace rider;
    // Product 8 sets everything, including both fare types at once. Product 3 sets a single
    // property, and product 5 has a message without the flag that enables it.
    developer()->setFakeVehicleViewProperties(Json {
        { "8",
            { { kFakeVehicleViewPropertiesForceTimeAndDistance, true }, { kFakeVehicleViewPropertiesForceTimeOrDistance, true },
                { kFakeVehicleViewPropertiesDisallowCredits, true }, { kFakeVehicleViewPropertiesRequirePayPal, true },
                { kFakeVehicleViewPropertiesMessageEnabled, true }, { kFakeVehicleViewPropertiesMessage, "Line 1\nLine 2" },
                { kFakeVehicleViewPropertiesURL, "https://example.com/fares" } } },
        { "3", { { kFakeVehicleViewPropertiesForceTimeAndDistance, true } } },
        { "5", { { kFakeVehicleViewPropertiesMessage, "not enabled" } } },
    });

    EXPECT_EQ(developer()->fakeVehicleViewPropertyValues("8"),
        (Json {
            { "fareType", 0 }, // Time or distance wins over time and distance.
            { "allowCredits", false },
            { "allowCreditsError", "Tavo credits can't be used." },
            { "permittedPaymentMethods", { "PayPal" } },
            { "permittedPaymentMethodsError", "You must use PayPal as your payment method." },
            { "addPermittedPaymentMethodButtonTitle", "Add PayPal" },
            { "fareMessageString", "Line 1\nLine 2" },
            { "fareDetailsURLString", "https://example.com/fares" },
        }));
    EXPECT_EQ(developer()->fakeVehicleViewPropertyValues("3"), (Json { { "fareType", 1 } }));
    // Product 5 has stored properties that lead to no value, and product 9 has none stored. Both
    // give no result instead of an empty object.
    EXPECT_EQ(developer()->fakeVehicleViewPropertyValues("5"), std::nullopt);
    EXPECT_EQ(developer()->fakeVehicleViewPropertyValues("9"), std::nullopt);
}

TEST_F(RQDeveloperRiderTest, TheModelsSeeTheFlagsAnAdminSwitchesOn)
{
    using Overrides = rider::RQModelDeveloperOverrides;
    // Each row pairs a setter of the store with the getter the models use, held as a member
    // pointer so that one loop can call them all.
    const struct {
        const char* setting;
        void (*switchOn)(RQDeveloperRider&);
        bool (Overrides::*read)() const;
    } flags[] = {
        { "fakeDriverCompany", [](RQDeveloperRider& d) { d.setFakeDriverCompany(true); }, &Overrides::fakeDriverCompany },
        { "fakeIsZeroToleranceRide", [](RQDeveloperRider& d) { d.setFakeIsZeroToleranceRide(true); },
            &Overrides::fakeIsZeroToleranceRide },
        { "fakeVehiclePicture", [](RQDeveloperRider& d) { d.setFakeVehiclePicture(true); },
            &Overrides::fakeVehiclePicture },
        { "enableAllCarTypesAndDisableSurge", [](RQDeveloperRider& d) { d.setEnableAllCarTypesAndDisableSurge(true); },
            &Overrides::enableAllCarTypesAndDisableSurge },
    };
    for (const auto& flag : flags) {
        SCOPED_TRACE(flag.setting);
        // Flags from earlier rows are still on here, so this also shows that none of them switches
        // on a later one.
        EXPECT_FALSE((*rider::RQDeveloperOverrides().*flag.read)());
        flag.switchOn(*developer());
        EXPECT_TRUE((*rider::RQDeveloperOverrides().*flag.read)());
        // The overrides follow the signed-in rider straight away: the flag is still set in the
        // store but reads false until admin is true again.
        admin = false;
        EXPECT_FALSE((*rider::RQDeveloperOverrides().*flag.read)());
        admin = true;
    }
}

} // namespace
} // namespace tavo::test
