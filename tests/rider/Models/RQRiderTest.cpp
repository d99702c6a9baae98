/*
 * Checks the signed-in rider, the shared person that each ping answer updates. Most tests parse a
 * "client" object into the rider and compare its properties, the one change notification sent per
 * answer, and what lands in the keychain and the user defaults. An answer replaces the earlier
 * values, so a key left out falls back to its default, but the token stays until a new one arrives
 * or clearToken is called. Others cover which payment profile is selected, guests without an
 * account, and developer settings. Destroying the shared instance stands for a new start of the
 * program.
 */
#include "rider/Models/RQRider.h"

#include "ModelTestSupport.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"
#include "rider/Developer/RQDeveloper.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Models/FareSplit/RQFareSplitRider.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQDeveloperOverrides.h"
#include "rider/Models/RQExperimentHelper.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/Payment/RQCreditBalance.h"
#include "rider/Models/Payment/RQExpenseInfo.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/Payment/RQRewardsProfile.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/Promotions/RQTripBalance.h"
#include "support/PlatformTest.h"
#include "support/TypeValidationReports.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;
using namespace rider;

// Plain fields behind the overrides interface. The provider installed in SetUp hands out this same
// object, so a test can change a field at any time and the rider sees it when it next asks.
class DeveloperSettings final : public RQModelDeveloperOverrides {
public:
    bool fakeCards { false };
    std::optional<std::int64_t> addressEntry;
    bool addTenFakeCreditCardsInfo() const override { return fakeCards; }
    std::optional<std::int64_t> addressEntryMode() const override { return addressEntry; }
};

class RQRiderTest : public PlatformTest {
protected:
    // The order matters. The base class prepares the platform first, and the hooks must be in
    // place before RQSharedRider(), because they make the shared person an RQRider. The log starts
    // before the rider is made, so an announcement during its creation would be counted too.
    void SetUp() override
    {
        PlatformTest::SetUp();
        RQInstallRiderApplicationHooks();
        recordTypeValidationReports(reports);
        settings = std::make_shared<DeveloperSettings>();
        // The provider captures this fixture and must not outlive it, so the earlier one is kept
        // for TearDown to put back.
        m_previousOverrides = RQSetDeveloperOverridesProvider([this] { return settings; });
        changes.emplace(std::vector<std::string> { kRiderPropChangedNotification });
        rider = RQSharedRider();
    }
    void TearDown() override
    {
        RQSetDeveloperOverridesProvider(std::move(m_previousOverrides));
        PlatformTest::TearDown();
    }

    void parse(const char* text) { parseJson(Json::parse(text)); }
    void parseJson(const Json& client) { rider->updateWithPingResponse(&client, nullptr); }

    // Replaces the function that answers whether the phone's wallet can pay. The new one ignores
    // the payment methods it is asked about and gives the same answer until the next call here.
    static void setApplePayAvailable(bool available)
    {
        RQApplePayPaymentProfile::paymentSheetAvailability()
            = [available](const std::vector<std::string>&) { return available; };
    }
    // Reads the stored flag itself. The rider's registrationStatus() is separate state, and the
    // tests show that the two can differ.
    static bool rideNowFlag() { return platform::UserDefaults::standard().boolForKey(kRiderIsRidingNowDefaultsKey); }
    static std::optional<std::string> keychainToken()
    {
        return platform::Keychain::shared().copy(kPersonKeychainService, kPersonKeychainAccount).data;
    }
    // A profile without an account name becomes "-", which keeps positions visible. No list and an
    // empty list both give an empty result, so tests that care about the difference look at
    // paymentProfiles() itself.
    std::vector<std::string> accountNames() const
    {
        std::vector<std::string> names;
        for (const auto& profile : rider->paymentProfiles().value_or(RQRider::PaymentProfiles {}))
            names.push_back(profile->accountName().value_or("-"));
        return names;
    }

    // The shared rider as it was at SetUp. After destroySharedInstance() this pointer still holds
    // the old object, so a test that goes on has to fetch the new one.
    std::shared_ptr<RQRider> rider;
    std::shared_ptr<DeveloperSettings> settings;
    std::vector<std::string> reports;
    // Optional so that it can be made in SetUp, after the base class has done its work, and not
    // together with the fixture.
    std::optional<NotificationLog> changes;

private:
    RQDeveloperOverridesProvider m_previousOverrides;
};

// An answer whose values differ from the fallbacks checked in the tests. Parsing it first fills
// the rider, so a test that then parses another answer can tell a property that was reset from one
// that was never set. hasToOptInSmsNotifications is false for the same reason: its fallback is
// none, not false.
constexpr const char* kFullClient = R"({
    "id": 17, "uuid": "r-1", "status": "Looking", "firstName": "Ada", "token": "tok-1",
    "email": "ada@example.com", "isAdmin": true,
    "creditBalances": [{"amountString": "$5.00", "displayName": "USD"}, {"amountString": "4,00 €", "displayName": "EUR"}],
    "tripBalances": [{"label": "Free ride", "detail": "until May", "count": 2}, {"label": "Another", "count": 1}],
    "paymentProfiles": [{"uuid": "p-visa", "cardType": "Visa", "cardNumber": "1234", "useCase": "personal"},
                        {"uuid": "p-paypal", "cardType": "PayPal", "accountName": "ada@pay.example"}],
    "inactivePaymentProfiles": [{"uuid": "p-old", "cardType": "MasterCard"}],
    "tripPendingRating": {"id": "t-9", "fareString": "$12.00"},
    "lastSelectedPaymentProfileUUID": "p-visa",
    "lastRequestNote": {"text": "gate 4"},
    "lastRequestMsg": "Ask for Ada",
    "hasConfirmedMobile": true, "hasToOptInSmsNotifications": false,
    "promotion": "SPRING",
    "recentFareSplitters": [{"uuid": "f-1", "name": "Bo"}],
    "fareSplitFeeString": "$1 fee",
    "lastExpenseInfo": {"code": "C1", "memo": "client visit", "expenseTrip": true},
    "activeExperiments": {"product_view": {"treatment_group_serial": 2}},
    "thirdPartyIdentities": {"concur": {"type": "concur"}}
})";

TEST_F(RQRiderTest, TheRidersHooksMakeTheSignedInPersonARider)
{
    EXPECT_EQ(RQPersonWithCredentials::sharedInstance(), rider);
    // Before the first answer the rider is not registered; an answer, even an empty one, changes
    // that.
    EXPECT_EQ(rider->registrationStatus(), kRQRegistrationStatusNone);
}

TEST_F(RQRiderTest, ParsesEveryKeyOfTheClient)
{
    parse(kFullClient);
    EXPECT_EQ(rider->uuid(), "r-1");
    EXPECT_EQ(rider->firstName(), "Ada");
    EXPECT_EQ(rider->status(), kRQRiderStatusLooking);
    EXPECT_EQ(rider->token(), "tok-1");
    EXPECT_EQ(rider->email(), "ada@example.com");
    EXPECT_TRUE(rider->isAdmin());
    ASSERT_TRUE(rider->creditBalances());
    ASSERT_EQ(rider->creditBalances()->size(), 2u);
    EXPECT_EQ(rider->creditBalances()->at(1)->displayName(), "EUR");
    ASSERT_TRUE(rider->tripBalances());
    EXPECT_EQ(rider->tripBalances()->at(0)->label(), "Free ride");
    // Sums the counts of the trip balances: 2 + 1 = 3.
    EXPECT_EQ(rider->tripBalanceTotalCount(), 3);
    // The Visa profile has a card number but no account name, hence the "-".
    EXPECT_EQ(accountNames(), (std::vector<std::string> { "-", "ada@pay.example" }));
    ASSERT_TRUE(rider->inactivePaymentProfiles());
    EXPECT_EQ(rider->inactivePaymentProfiles()->at(0)->uuid(), "p-old");
    ASSERT_TRUE(rider->tripPendingRating());
    EXPECT_EQ(rider->tripPendingRating()->fareString(), "$12.00");
    EXPECT_NE(rider->tripPendingRating(), RQTripRider::sharedInstance()) << "never the current trip";
    EXPECT_EQ(rider->lastSelectedPaymentProfileUUID(), "p-visa");
    EXPECT_EQ(rider->lastRequestNote(), Json::parse(R"({"text": "gate 4"})"));
    EXPECT_EQ(rider->lastRequestMessage(), "Ask for Ada");
    EXPECT_EQ(rider->hasConfirmedMobile(), true);
    EXPECT_EQ(rider->hasToOptInSMSNotifications(), false);
    EXPECT_EQ(rider->promotion(), "SPRING");
    ASSERT_TRUE(rider->recentFareSplitters());
    EXPECT_EQ(rider->recentFareSplitters()->at(0)->name(), "Bo");
    EXPECT_EQ(rider->fareSplitFeeString(), "$1 fee");
    ASSERT_TRUE(rider->lastExpenseInfo());
    EXPECT_EQ(rider->lastExpenseInfo()->code(), "C1");
    ASSERT_TRUE(rider->activeExperiments());
    EXPECT_EQ(rider->activeExperiments()->at("product_view")->treatmentGroup(), 2);
    EXPECT_TRUE(rider->isLinkedToConcur());
    EXPECT_EQ(rider->registrationStatus(), kRQRegistrationStatusRegistered);
    // Chosen by lastSelectedPaymentProfileUUID. Without it the last profile, "p-paypal", would be
    // selected.
    EXPECT_EQ(rider->selectedPaymentProfile()->uuid(), "p-visa");
    EXPECT_TRUE(reports.empty());
}

TEST_F(RQRiderTest, MissingNullAndMistypedKeysGiveTheirFallbacks)
{
    struct Case {
        const char* json;
        bool reported;
    };
    // Missing and null keys are silent, while wrong types give the same fallbacks but are reported
    // as well.
    const Case cases[] = {
        { R"({})", false },
        { R"({"email": null, "isAdmin": null, "creditBalances": null, "tripBalances": null, "paymentProfiles": null,
              "inactivePaymentProfiles": null, "tripPendingRating": null, "lastSelectedPaymentProfileUUID": null,
              "lastRequestNote": null, "lastRequestMsg": null, "hasConfirmedMobile": null, "promotion": null,
              "recentFareSplitters": null, "fareSplitFeeString": null, "lastExpenseInfo": null,
              "activeExperiments": null, "isRideNowRider": null})",
            false },
        { R"({"email": 3, "isAdmin": "yes", "creditBalances": {}, "tripBalances": "x", "paymentProfiles": {},
              "inactivePaymentProfiles": 1, "tripPendingRating": [], "lastSelectedPaymentProfileUUID": 4,
              "lastRequestMsg": [], "hasConfirmedMobile": "no", "hasToOptInSmsNotifications": {}, "promotion": 1,
              "recentFareSplitters": "x", "fareSplitFeeString": false, "lastExpenseInfo": "x",
              "activeExperiments": [], "isRideNowRider": "yes", "isApplePayAuthenticated": "yes"})",
            true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Fills the rider again for each case, so the fallbacks below are real resets. The reports
        // are cleared afterwards, so that only those of the case's own answer count.
        parse(kFullClient);
        reports.clear();
        parse(c.json);
        // A parse gives an empty email, not none. Only clearToken brings none back.
        EXPECT_EQ(rider->email(), "");
        EXPECT_FALSE(rider->isAdmin());
        EXPECT_EQ(rider->creditBalances(), std::nullopt);
        EXPECT_EQ(rider->tripBalances(), std::nullopt);
        EXPECT_EQ(rider->paymentProfiles(), std::nullopt);
        EXPECT_EQ(rider->inactivePaymentProfiles(), std::nullopt);
        EXPECT_EQ(rider->tripPendingRating(), nullptr);
        EXPECT_EQ(rider->lastSelectedPaymentProfileUUID(), std::nullopt);
        EXPECT_EQ(rider->lastRequestMessage(), std::nullopt);
        EXPECT_EQ(rider->hasConfirmedMobile(), std::nullopt);
        EXPECT_EQ(rider->hasToOptInSMSNotifications(), std::nullopt);
        EXPECT_EQ(rider->promotion(), std::nullopt);
        EXPECT_EQ(rider->recentFareSplitters(), std::nullopt);
        EXPECT_EQ(rider->fareSplitFeeString(), std::nullopt);
        EXPECT_EQ(rider->lastExpenseInfo(), nullptr);
        EXPECT_EQ(rider->activeExperiments(), std::nullopt);
        // The text "yes" is not taken as true for either flag, so the mistyped answer ends as a
        // plain registered rider as well.
        EXPECT_EQ(rider->registrationStatus(), kRQRegistrationStatusRegistered);
        EXPECT_EQ(rider->token(), "tok-1") << "an answer without a token keeps the stored one";
        EXPECT_EQ(!reports.empty(), c.reported);
    }
}

TEST_F(RQRiderTest, EmptyListsAreNoneButAnEmptyProfileListStaysAList)
{
    parse(R"({"creditBalances": [], "tripBalances": [], "paymentProfiles": [], "inactivePaymentProfiles": [],
              "recentFareSplitters": [], "activeExperiments": {}})");
    EXPECT_EQ(rider->creditBalances(), std::nullopt);
    EXPECT_EQ(rider->tripBalances(), std::nullopt);
    EXPECT_EQ(rider->inactivePaymentProfiles(), std::nullopt);
    EXPECT_EQ(rider->recentFareSplitters(), std::nullopt);
    EXPECT_EQ(rider->activeExperiments(), std::nullopt);
    // The difference matters to the wallet profile: it is added to an empty list, but a missing
    // list stays none.
    ASSERT_TRUE(rider->paymentProfiles());
    EXPECT_TRUE(rider->paymentProfiles()->empty());
    EXPECT_EQ(rider->selectedPaymentProfile(), nullptr);
    EXPECT_EQ(rider->tripBalanceTotalCount(), 0);
}

TEST_F(RQRiderTest, ElementsThatCannotBeReadAreLeftOut)
{
    // One bad element does not spoil its list. A trip balance whose count is a text is dropped,
    // while {"count": 4} stays without a label. The profile that has only a token type is dropped
    // too, and an experiment may be an empty object but not a number.
    parse(R"({"creditBalances": [1, {"displayName": "USD"}], "tripBalances": [{"count": "two"}, {"count": 4}, 7],
              "paymentProfiles": ["x", {"tokenType": "apple_pay"}, {"uuid": "p1", "cardType": "Visa"}],
              "recentFareSplitters": [null, {"name": "Bo"}], "activeExperiments": {"a": 1, "b": {}}})");
    EXPECT_EQ(rider->creditBalances()->size(), 1u);
    ASSERT_EQ(rider->tripBalances()->size(), 1u);
    EXPECT_EQ(rider->tripBalanceTotalCount(), 4);
    ASSERT_EQ(rider->paymentProfiles()->size(), 1u);
    EXPECT_EQ(rider->paymentProfiles()->at(0)->uuid(), "p1");
    EXPECT_EQ(rider->recentFareSplitters()->size(), 1u);
    ASSERT_EQ(rider->activeExperiments()->size(), 1u);
    EXPECT_TRUE(rider->activeExperiments()->contains("b"));
}

TEST_F(RQRiderTest, KnownPaymentProfilesKeepTheirObjectsAcrossPings)
{
    // Screens may hold on to a profile object, so a ping updates known profiles in place. They are
    // matched by uuid, not by position.
    parse(R"({"paymentProfiles": [{"uuid": "p1", "cardType": "PayPal", "accountName": "old@pay.example"},
                                  {"uuid": "p2", "cardType": "Visa"}]})");
    const auto payPal = rider->paymentProfileForUUID(std::string("p1"));
    const auto card = rider->paymentProfileForUUID(std::string("p2"));
    ASSERT_TRUE(payPal && card);

    // p1 moves from the first place to the second and gets a new account name, p2 is left out and
    // p3 is new.
    parse(R"({"paymentProfiles": [{"uuid": "p3", "cardType": "Visa"},
                                  {"uuid": "p1", "cardType": "PayPal", "accountName": "new@pay.example"}]})");
    ASSERT_EQ(rider->paymentProfiles()->size(), 2u);
    EXPECT_EQ(rider->paymentProfiles()->at(1), payPal) << "the same object";
    EXPECT_EQ(payPal->accountName(), "new@pay.example") << "with the new values";
    EXPECT_EQ(rider->paymentProfileForUUID(std::string("p2")), nullptr) << "a profile the answer left out is gone";
    EXPECT_NE(rider->paymentProfiles()->at(0), card);

    // A profile whose kind changed is a new object; two elements with one uuid are two objects.
    parse(R"({"paymentProfiles": [{"uuid": "p1", "cardType": "Visa"}, {"uuid": "p3", "cardType": "Visa"},
                                  {"uuid": "p3", "cardType": "Visa", "accountName": "twin"}]})");
    EXPECT_NE(rider->paymentProfiles()->at(0), payPal);
    // The object known for p3 can serve only one of the two elements; sharing it would let the
    // second overwrite the values of the first.
    EXPECT_NE(rider->paymentProfiles()->at(1), rider->paymentProfiles()->at(2));
    EXPECT_EQ(accountNames(), (std::vector<std::string> { "-", "-", "twin" }));
}

TEST_F(RQRiderTest, PaymentProfileForUUIDTakesTextsOnly)
{
    // The argument can be any JSON value, but only a text is compared. The number 7 therefore does
    // not find the profile "7".
    parse(R"({"paymentProfiles": [{"uuid": "7", "cardType": "Visa"}]})");
    EXPECT_NE(rider->paymentProfileForUUID(Json("7")), nullptr);
    EXPECT_EQ(rider->paymentProfileForUUID(Json(7)), nullptr);
    EXPECT_EQ(rider->paymentProfileForUUID(Json(nullptr)), nullptr);
    EXPECT_EQ(rider->paymentProfileForUUID(Json("8")), nullptr);
}

TEST_F(RQRiderTest, ThePhonesWalletProfileComesLastWhenAvailableAndEnabled)
{
    struct Case {
        bool available;
        bool enabled;
        const char* client;
        std::size_t profiles; // SIZE_MAX: no list.
        bool selectedIsWallet;
    };
    // The wallet profile needs both switches and a list in the answer. It is appended last, and
    // the last profile is the default choice, so it is selected unless
    // lastSelectedPaymentProfileUUID names another one, as in the final case. With an empty list
    // it is the only profile, and without a list there is none.
    const Case cases[] = {
        { true, true, R"({"paymentProfiles": [{"uuid": "p1", "cardType": "Visa"}]})", 2, true },
        { true, false, R"({"paymentProfiles": [{"uuid": "p1", "cardType": "Visa"}]})", 1, false },
        { false, true, R"({"paymentProfiles": [{"uuid": "p1", "cardType": "Visa"}]})", 1, false },
        { true, true, R"({"paymentProfiles": []})", 1, true },
        { true, true, R"({})", SIZE_MAX, false },
        { true, true, R"({"paymentProfiles": [{"uuid": "p1", "cardType": "Visa"}], "lastSelectedPaymentProfileUUID": "p1"})", 2, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.client);
        // The cases share one rider and one configuration, so both switches are set anew each time
        // before the answer is parsed.
        setApplePayAvailable(c.available);
        RQSharedAppConfigRider()->setEnableApplePay(c.enabled);
        parse(c.client);
        if (c.profiles == SIZE_MAX) {
            EXPECT_EQ(rider->paymentProfiles(), std::nullopt);
        } else {
            ASSERT_TRUE(rider->paymentProfiles());
            EXPECT_EQ(rider->paymentProfiles()->size(), c.profiles);
        }
        const auto selected = rider->selectedPaymentProfile();
        // Compares the objects themselves, since the wallet profile is a single shared one. The
        // first half keeps a null selection from counting as a match.
        EXPECT_EQ(selected && selected == RQApplePayPaymentProfile::sharedInstance(), c.selectedIsWallet);
    }
}

TEST_F(RQRiderTest, PermittedPaymentMethodsPickTheProfile)
{
    struct Case {
        const char* client;
        std::vector<std::string> permitted;
        std::optional<std::string> expected;
    };
    // PayPal comes first and the selected Visa last, so the cases can tell the selected profile
    // from one that was found because it is permitted.
    const char* cardSelected = R"({"paymentProfiles": [{"uuid": "pp", "cardType": "PayPal"}, {"uuid": "v", "cardType": "Visa"}],
                                   "lastSelectedPaymentProfileUUID": "v"})";
    const char* cardOnly = R"({"paymentProfiles": [{"uuid": "v", "cardType": "Visa"}]})";
    // An empty list of methods permits everything. The selected profile wins if it is permitted;
    // otherwise another permitted one is taken, so with only PayPal allowed the answer changes
    // from "v" to "pp". If no profile fits, the result is none and not the selected profile.
    const Case cases[] = {
        { cardSelected, {}, "v" },
        { cardSelected, { "PayPal" }, "pp" },
        { cardSelected, { "Visa", "PayPal" }, "v" },
        { cardOnly, { "PayPal" }, std::nullopt },
        { cardOnly, {}, "v" },
        { R"({})", {}, std::nullopt },
        { R"({})", { "PayPal" }, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.client);
        parse(c.client);
        const auto profile = rider->selectedPaymentProfileWithPermittedPaymentMethods(c.permitted);
        EXPECT_EQ(profile ? profile->uuid() : std::nullopt, c.expected);
        // Both methods have to agree: a permitted method exists exactly when a profile is found.
        EXPECT_EQ(rider->hasPermittedPaymentMethod(c.permitted), c.expected.has_value());
    }
}

TEST_F(RQRiderTest, SelectedProfileFallsBackToTheLast)
{
    // No profile has the uuid "gone", as after a profile was deleted, and the last in the list
    // takes its place.
    parse(R"({"paymentProfiles": [{"uuid": "a", "cardType": "Visa"}, {"uuid": "b", "cardType": "Visa"}],
              "lastSelectedPaymentProfileUUID": "gone"})");
    EXPECT_EQ(rider->selectedPaymentProfile()->uuid(), "b");
}

TEST_F(RQRiderTest, SeveralPayPalOrAlipayAccountsAreCountedForTheProfiles)
{
    // One account of each kind: PayPal and Alipay are counted apart, so two profiles together do
    // not make several.
    parse(R"({"paymentProfiles": [{"uuid": "a", "cardType": "PayPal", "accountName": "a@pay.example"},
                                  {"uuid": "b", "cardType": "Alipay", "accountName": "b"}]})");
    EXPECT_FALSE(rider->hasMultiplePayPalAccounts());
    EXPECT_FALSE(rider->hasMultipleAlipayAccounts());
    // A single PayPal account needs no more than the name of the service. With a second one the
    // account name is shown, so the same profile answers differently depending on its neighbours.
    EXPECT_EQ(rider->paymentProfileForUUID(std::string("a"))->requestViewDescription(), "PAYPAL");

    parse(R"({"paymentProfiles": [{"uuid": "a", "cardType": "PayPal", "accountName": "a@pay.example"},
                                  {"uuid": "c", "cardType": "PayPal", "accountName": "c@pay.example"},
                                  {"uuid": "b", "cardType": "Alipay", "accountName": "b"}]})");
    EXPECT_TRUE(rider->hasMultiplePayPalAccounts());
    EXPECT_FALSE(rider->hasMultipleAlipayAccounts());
    // The profile asks the rider through its hook.
    EXPECT_EQ(rider->paymentProfileForUUID(std::string("a"))->requestViewDescription(), "a@pay.example");
}

TEST_F(RQRiderTest, TheTripsPaymentChoiceFindsTheRidersProfile)
{
    parse(R"({"paymentProfiles": [{"uuid": "p1", "cardType": "Visa"}]})");
    // The trip names only the uuid of the profile; the payment info finds the object in the
    // rider's list.
    const Json trip = Json::parse(R"({"id": "t1", "extraPaymentData": {"paymentProfileId": "p1"}, "useCredits": false})");
    auto current = RQTripRider::sharedInstance();
    current->updateWithPingResponse(&trip);
    ASSERT_TRUE(current->paymentInfo());
    // Has to be the rider's own object and not an equal copy, so later updates of the profile show
    // in the trip too.
    EXPECT_EQ(current->paymentInfo()->paymentProfile(), rider->paymentProfileForUUID(std::string("p1")));
    EXPECT_EQ(current->paymentInfo()->useCredits(), false);
}

TEST_F(RQRiderTest, RewardsEnrollmentPrefersAProfileThatMaySpendPoints)
{
    // Language, region and city are set here, so the cases do not depend on the machine that runs
    // them.
    platform::Locale::setCurrentForTesting("en_US");
    platform::Locale::setPreferredLanguagesForTesting(std::vector<std::string> { "en" });
    RQSharedCityRider()->setCountryISO2("US");
    struct Case {
        const char* profiles;
        std::optional<std::string> expected;
    };
    // A profile marked "B" wins wherever it stands, here in the middle. If all are marked "E", the
    // last one is taken. Profiles that are already enrolled or have no reward info are not
    // pending, so the third case gives none.
    const Case cases[] = {
        { R"([{"uuid": "earn1", "cardType": "American Express", "rewardInfo": {"eligibleFor": "E"}},
              {"uuid": "both", "cardType": "American Express", "rewardInfo": {"eligibleFor": "B"}},
              {"uuid": "earn2", "cardType": "American Express", "rewardInfo": {"eligibleFor": "E"}}])",
            "both" },
        { R"([{"uuid": "earn1", "cardType": "American Express", "rewardInfo": {"eligibleFor": "E"}},
              {"uuid": "earn2", "cardType": "American Express", "rewardInfo": {"eligibleFor": "E"}}])",
            "earn2" },
        { R"([{"uuid": "done", "cardType": "American Express", "rewardInfo": {"eligibleFor": "B", "enrolled": true}},
              {"uuid": "plain", "cardType": "Visa"}])",
            std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profiles);
        // The table holds only the list, which is wrapped into a client object here.
        parseJson(Json { { "paymentProfiles", Json::parse(c.profiles) } });
        const auto pending = rider->paymentProfilePendingRewardsEnrollment();
        EXPECT_EQ(pending ? pending->uuid() : std::nullopt, c.expected);
    }
}

TEST_F(RQRiderTest, CreditBalanceForCurrency)
{
    // Two balances share the currency USD, and the first one, "$5", is the answer. The balance
    // with an empty name must not be found by an empty currency.
    parse(R"({"creditBalances": [{"amountString": "blank", "displayName": ""}, {"amountString": "$5", "displayName": "USD"},
                                 {"amountString": "$6", "displayName": "USD"}]})");
    const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
        { "USD", "$5" },
        { "EUR", std::nullopt },
        { "", std::nullopt },
        { std::nullopt, std::nullopt },
    };
    for (const auto& [currency, expected] : cases) {
        SCOPED_TRACE(currency.value_or("(none)"));
        EXPECT_EQ(rider->creditBalanceForCurrency(currency), expected);
    }
    parse(R"({})");
    EXPECT_EQ(rider->creditBalanceForCurrency("USD"), std::nullopt);
}

TEST_F(RQRiderTest, StatusTextsAndWhatTheyMean)
{
    struct Case {
        const char* status;
        std::int32_t expected;
        bool valid;
        bool onTrip;
    };
    // Only the exact texts map to a number. An unknown text, null and even the number 4 all end as
    // 0, which is the one invalid status. 3 and 4 count as being on a trip, so waiting for the
    // pickup is already part of it.
    const Case cases[] = {
        { R"("Unknown")", 0, false, false },
        { R"("Looking")", 1, true, false },
        { R"("Dispatching")", 2, true, false },
        { R"("WaitingForPickup")", 3, true, true },
        { R"("OnTrip")", 4, true, true },
        { R"("Flying")", 0, false, false },
        { R"(null)", 0, false, false },
        { R"(4)", 0, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        parseJson(Json { { "status", Json::parse(c.status) } });
        EXPECT_EQ(rider->status(), c.expected);
        EXPECT_EQ(rider->isStatusValid(), c.valid);
        EXPECT_EQ(rider->isOnTrip(), c.onTrip);
    }
    // The way back from number to text covers 0 to 4; a number just outside either end gives none,
    // not "Unknown".
    EXPECT_EQ(RQRiderStatusString(0), "Unknown");
    EXPECT_EQ(RQRiderStatusString(3), "WaitingForPickup");
    EXPECT_EQ(RQRiderStatusString(4), "OnTrip");
    EXPECT_EQ(RQRiderStatusString(5), std::nullopt);
    EXPECT_EQ(RQRiderStatusString(-1), std::nullopt);
}

TEST_F(RQRiderTest, ChangesAreAnnouncedWithTheChangedProperties)
{
    parse(kFullClient);
    // One answer sends one notification, however many properties it changes.
    ASSERT_EQ(changes->entries().size(), 1u);
    EXPECT_EQ(changes->entries()[0].sender, rider);
    changes->clear();

    // tripPendingRating is a new object after each parse, so this also shows that a rebuilt trip
    // alone does not count as a change.
    parse(kFullClient);
    EXPECT_TRUE(changes->entries().empty()) << "an identical answer announces nothing";

    auto changed = Json::parse(kFullClient);
    changed["email"] = "new@example.com";
    changed["isAdmin"] = false;
    // Null removes the promotion, which is a change like a new value.
    changed["promotion"] = nullptr;
    changed["token"] = "tok-2";
    parseJson(changed);
    ASSERT_EQ(changes->entries().size(), 1u);
    // The names are those of the properties and not of the JSON keys, so "isAdmin" shows up as
    // "admin".
    EXPECT_EQ(changes->entries()[0].keys, (std::vector<std::string> { "admin", "email", "promotion", "token" }));
    changes->clear();

    // A renamed profile keeps its object: the list is the same.
    changed["paymentProfiles"][1]["accountName"] = "other@pay.example";
    // There is no property of this name. The flag goes into registrationStatus, which changes from
    // registered to guest and is the only name announced.
    changed["isRideNowRider"] = true;
    parseJson(changed);
    ASSERT_EQ(changes->entries().size(), 1u);
    EXPECT_EQ(changes->entries()[0].keys, (std::vector<std::string> { "registrationStatus" }));
}

TEST_F(RQRiderTest, OnlyATokenTextReplacesTheStoredToken)
{
    parse(R"({"token": "tok-1"})");
    ASSERT_EQ(keychainToken(), "tok-1");
    // None of these is a usable token. An answer may leave the token out or send it empty, and
    // treating that as a sign-out would lose the rider's session.
    const char* keeping[] = { R"({})", R"({"token": ""})", R"({"token": null})", R"({"token": 5})", R"({"token": {}})" };
    for (const char* client : keeping) {
        SCOPED_TRACE(client);
        parse(client);
        EXPECT_EQ(rider->token(), "tok-1");
        EXPECT_EQ(keychainToken(), "tok-1");
    }
    // An answer without "client" at all.
    rider->updateWithPingResponse(nullptr);
    EXPECT_EQ(rider->token(), "tok-1");
    EXPECT_EQ(keychainToken(), "tok-1");

    parse(R"({"token": "tok-2"})");
    EXPECT_EQ(rider->token(), "tok-2");
    EXPECT_EQ(keychainToken(), "tok-2");

    // Only this call removes the token, both from the rider and from the keychain.
    rider->clearToken();
    EXPECT_EQ(rider->token(), std::nullopt);
    EXPECT_EQ(keychainToken(), std::nullopt);
}

TEST_F(RQRiderTest, ClearTokenForgetsTheRiderAndAnnouncesEveryChange)
{
    parse(kFullClient);
    changes->clear();
    rider->clearToken();
    EXPECT_EQ(rider->uuid(), std::nullopt);
    EXPECT_EQ(rider->email(), std::nullopt) << "none, not the parse's empty text";
    EXPECT_EQ(rider->paymentProfiles(), std::nullopt);
    EXPECT_EQ(rider->activeExperiments(), std::nullopt);
    EXPECT_EQ(rider->registrationStatus(), kRQRegistrationStatusNone);
    // All resets are gathered into one notification, as for an answer, and not announced property
    // by property.
    ASSERT_EQ(changes->entries().size(), 1u);
    const auto& keys = changes->entries()[0].keys;
    // Checks only that these names are among the announced ones, because clearing the full answer
    // changes more properties than these.
    for (const char* key : { "token", "uuid", "email", "paymentProfiles", "registrationStatus", "activeExperiments" })
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
}

TEST_F(RQRiderTest, RegistrationStatusFollowsTheClient)
{
    struct Case {
        const char* client;
        std::uint32_t expected;
    };
    // The flags are tried in order: the guest flag beats the Apple Pay one when both are true, and
    // without either the rider is registered. The number 1 counts as true.
    const Case cases[] = {
        { R"({"isRideNowRider": true, "isApplePayAuthenticated": true})", kRQRegistrationStatusRideNow },
        { R"({"isRideNowRider": 1})", kRQRegistrationStatusRideNow },
        { R"({"isRideNowRider": false, "isApplePayAuthenticated": true})", kRQRegistrationStatusApplePayAuthenticated },
        { R"({"isRideNowRider": false, "isApplePayAuthenticated": false})", kRQRegistrationStatusRegistered },
        { R"({})", kRQRegistrationStatusRegistered },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.client);
        parse(c.client);
        EXPECT_EQ(rider->registrationStatus(), c.expected);
    }
}

TEST_F(RQRiderTest, TheRideNowFlagFollowsTheRegistrationStatus)
{
    // Makes the rider a guest without any answer from the server, and stores the flag for the next
    // start.
    rider->rideNow();
    EXPECT_TRUE(rideNowFlag());
    EXPECT_EQ(rider->registrationStatus(), kRQRegistrationStatusRideNow);

    // A new rider of the next start reads the flag, without announcing it.
    RQPersonWithCredentials::destroySharedInstance();
    changes->clear();
    // The member still points to the destroyed rider, whose status would prove nothing, so the new
    // one is fetched.
    rider = RQSharedRider();
    EXPECT_EQ(rider->registrationStatus(), kRQRegistrationStatusRideNow);
    EXPECT_TRUE(changes->entries().empty());

    parse(R"({"isRideNowRider": true})");
    EXPECT_TRUE(rideNowFlag()) << "staying a guest keeps the flag";
    // The answer has no guest flag, so the rider becomes Apple Pay authenticated. The stored flag
    // has to go with the old status, or the next start would begin as a guest again.
    parse(R"({"isApplePayAuthenticated": true})");
    EXPECT_EQ(rider->registrationStatus(), kRQRegistrationStatusApplePayAuthenticated);
    EXPECT_FALSE(rideNowFlag()) << "leaving the guest status clears the flag";

    // The no-account screen's "not me": a fresh guest.
    rider->clearToken();
    EXPECT_EQ(rider->registrationStatus(), kRQRegistrationStatusNone);
    rider->rideNow();
    EXPECT_EQ(rider->registrationStatus(), kRQRegistrationStatusRideNow);
    // Signing out clears the flag as well, which is why the rider made after it starts with no
    // registration.
    rider->clearToken();
    EXPECT_FALSE(rideNowFlag());
    RQPersonWithCredentials::destroySharedInstance();
    EXPECT_EQ(RQSharedRider()->registrationStatus(), kRQRegistrationStatusNone);
}

TEST_F(RQRiderTest, TheAdminFlagIsKnownAtTheNextStartUntilSignOut)
{
    // Besides setting the property, the answer stores the admin flag, so that it can be read
    // before the first ping of the next start.
    parse(R"({"token": "t", "isAdmin": true})");
    ASSERT_TRUE(rider->isAdmin());

    // The next start knows it before any answer, without announcing it.
    RQPersonWithCredentials::destroySharedInstance();
    changes->clear();
    rider = RQSharedRider();
    EXPECT_TRUE(rider->isAdmin());
    EXPECT_TRUE(changes->entries().empty());

    parse(R"({"token": "t", "isAdmin": false})");
    RQPersonWithCredentials::destroySharedInstance();
    EXPECT_FALSE(RQSharedRider()->isAdmin()) << "the last answer wins";

    // The check above made a new shared rider, and the member has to follow it before the next
    // answer is parsed.
    rider = RQSharedRider();
    parse(R"({"token": "t", "isAdmin": true})");
    // Clears the stored flag together with the person; otherwise the true value of the last answer
    // would still be found at the next start.
    rider->clearToken();
    RQPersonWithCredentials::destroySharedInstance();
    EXPECT_FALSE(RQSharedRider()->isAdmin()) << "the next rider of this device is not taken for an admin";
}

TEST_F(RQRiderTest, RideNowNeedsThePhonesWallet)
{
    EXPECT_FALSE(rider->isRideNow());
    // Works without the wallet too: status and flag are set here, and the wallet is only looked at
    // when isRideNow() is asked.
    rider->rideNow();
    setApplePayAvailable(true);
    EXPECT_TRUE(rider->isRideNow());
    EXPECT_TRUE(rideNowFlag());
    setApplePayAvailable(false);
    // This question has a side effect: when the wallet is missing, it also clears the stored flag.
    // The check of the flag therefore has to come after it.
    EXPECT_FALSE(rider->isRideNow());
    EXPECT_FALSE(rideNowFlag()) << "a flag without the wallet is cleared";
    EXPECT_EQ(rider->registrationStatus(), kRQRegistrationStatusRideNow) << "the status stays";
    // The flag is already cleared at this point, so this shows that resetting it once more changes
    // nothing.
    rider->resetRideNow();
    EXPECT_FALSE(rideNowFlag());
}

TEST_F(RQRiderTest, AGuestIsKnownByTheCloudAccountOnly)
{
    parse(R"({"uuid": "r-1", "isRideNowRider": true})");
    EXPECT_EQ(rider->uuid(), std::nullopt) << "no cloud account known yet: no uuid";
    std::optional<std::string> cloudID = "";
    // The hook refers to the local variable, so the later change of cloudID reaches it without a
    // new hook. For the same reason it is taken out again at the end of the test.
    RQApplicationHooks::shared().cloudAccountIdentifier = [&cloudID] { return cloudID; };
    // An empty account identifier counts as none; otherwise all such guests would share the bare
    // prefix as their uuid.
    EXPECT_EQ(rider->uuid(), std::nullopt);
    cloudID = "icloud-7";
    EXPECT_EQ(rider->uuid(), "ApplePay-icloud-7");
    // Calls the base class directly, past the rider's own uuid(). The guest's uuid is worked out
    // on each call and does not overwrite the stored one.
    EXPECT_EQ(rider->RQPerson::uuid(), "r-1") << "what the server sent stays";

    parse(R"({"uuid": "r-1"})");
    // The answer without the guest flag makes the rider registered, and the server's uuid shows
    // again.
    EXPECT_EQ(rider->uuid(), "r-1");
    rider->clearToken();
    EXPECT_EQ(rider->uuid(), std::nullopt);
    RQApplicationHooks::shared().cloudAccountIdentifier = nullptr;
}

TEST_F(RQRiderTest, PendingRatingTripNeedsAFare)
{
    // The fare has to be a text that is not empty. Without one the whole trip is dropped, even
    // though it has an id; the number 9 is not turned into a text.
    const std::pair<const char*, bool> cases[] = {
        { R"({"tripPendingRating": {"id": "t1", "fareString": "$9"}})", true },
        { R"({"tripPendingRating": {"id": "t1", "fareString": ""}})", false },
        { R"({"tripPendingRating": {"id": "t1"}})", false },
        { R"({"tripPendingRating": {"id": "t1", "fareString": 9}})", false },
    };
    std::shared_ptr<RQTripRider> previous;
    for (const auto& [client, expected] : cases) {
        SCOPED_TRACE(client);
        parse(client);
        EXPECT_EQ(rider->tripPendingRating() != nullptr, expected);
        if (expected) {
            // Keeps the first trip alive during the second parse, so a new trip cannot happen to
            // get the same address.
            previous = rider->tripPendingRating();
            parse(client);
            EXPECT_NE(rider->tripPendingRating(), previous) << "a new trip object on every parse";
        }
    }
}

TEST_F(RQRiderTest, ActiveExperimentsReachTheExperimentHelper)
{
    EXPECT_EQ(RQExperimentHelper::getTreatmentGroupForExperiment("product_view"), 0u) << "before the first ping";
    // The second experiment is present with group 0, which is the same answer as for an unknown
    // experiment and does not switch the feature on.
    parse(R"({"activeExperiments": {"product_view": {"treatment_group_serial": 2}, "new_surge_copy": {"treatment_group_serial": 0}}})");
    EXPECT_EQ(RQExperimentHelper::getTreatmentGroupForExperiment("product_view"), 2u);
    EXPECT_TRUE(RQExperimentHelper::useProductView());
    EXPECT_FALSE(RQExperimentHelper::useNewSurgeCopy());
    // An answer without experiments removes the earlier ones, so the group falls back from 2 to 0.
    parse(R"({})");
    EXPECT_EQ(RQExperimentHelper::getTreatmentGroupForExperiment("product_view"), 0u);
    // The member still holds the old rider, but the helper looks only at the shared instance. It
    // must not create one just to answer, as the next check shows.
    RQPersonWithCredentials::destroySharedInstance();
    EXPECT_EQ(RQExperimentHelper::getTreatmentGroupForExperiment("product_view"), 0u) << "without a rider";
    EXPECT_EQ(RQPersonWithCredentials::existingSharedInstance(), nullptr) << "asking makes no rider";
}

TEST_F(RQRiderTest, DeveloperSampleProfilesKeepTheirObjects)
{
    settings->fakeCards = true;
    // Without the samples this answer would leave the profiles as none; with them there is a list.
    // It has 12 entries, whatever the name of the setting says.
    parse(R"({})");
    ASSERT_TRUE(rider->paymentProfiles());
    ASSERT_EQ(rider->paymentProfiles()->size(), 12u);
    const auto first = rider->paymentProfiles()->at(0);
    EXPECT_EQ(first->typeRemoteIdentifier(), "Paytm");
    EXPECT_TRUE(first->uuid()->starts_with("testcard-"));
    EXPECT_TRUE(first->uuid()->ends_with("-0"));
    // The first uuid ends in one digit, so its size less 1 is the length of the part before the
    // number. Cutting that much off the last uuid leaves "11", the index of the twelfth sample.
    EXPECT_EQ(rider->paymentProfiles()->at(11)->uuid()->substr(first->uuid()->size() - 1), "11");

    parse(R"({"paymentProfiles": [{"uuid": "p1", "cardType": "Visa"}]})");
    // The server's profile comes first and the samples follow: 1 + 12 = 13.
    ASSERT_EQ(rider->paymentProfiles()->size(), 13u);
    EXPECT_EQ(rider->paymentProfiles()->at(0)->uuid(), "p1");
    EXPECT_EQ(rider->paymentProfiles()->at(1), first) << "the same sample object";

    rider->clearToken();
    // After sign-out the list would otherwise be none. The server's profile goes, while the
    // samples depend only on the setting.
    EXPECT_EQ(rider->paymentProfiles()->size(), 12u) << "the samples only";
}

// The developer's mode, which may be none, the server's configuration, and the choice that should
// result from the two.
struct AddressEntryCase {
    std::optional<std::int64_t> mode;
    bool configuration;
    bool expected;
};

class RQRiderAddressEntryTest : public RQRiderTest, public ::testing::WithParamInterface<AddressEntryCase> {};

// The first question fixes the answer for this rider, so that the address entry does not switch
// while the program runs.
TEST_P(RQRiderAddressEntryTest, IsDecidedOncePerRun)
{
    const auto& c = GetParam();
    settings->addressEntry = c.mode;
    RQSharedAppConfigRider()->setUseNewAddressEntry(c.configuration);
    EXPECT_EQ(rider->shouldUseNewAddressEntry(), c.expected);
    // Turns both inputs round, so a second decision would come out the other way. For an expected
    // true, mode 0 and configuration false would give false.
    settings->addressEntry = c.expected ? 0 : 1;
    RQSharedAppConfigRider()->setUseNewAddressEntry(!c.configuration);
    EXPECT_EQ(rider->shouldUseNewAddressEntry(), c.expected) << "kept until the next start";
}

// A mode wins over the configuration: 1 turns the new entry on although the configuration is
// false, and 0 and 2 turn it off although it is true. With no mode the configuration decides.
INSTANTIATE_TEST_SUITE_P(Settings, RQRiderAddressEntryTest,
    ::testing::Values(AddressEntryCase { 1, false, true }, AddressEntryCase { 0, true, false },
        AddressEntryCase { 2, true, false }, AddressEntryCase { std::nullopt, true, true },
        AddressEntryCase { std::nullopt, false, false }));

// The developer store's settings reach the rider through the models' seam.
class RQRiderDeveloperStoreTest : public PlatformTest {};

// Uses the plain platform fixture on purpose. RQRiderTest would put its own DeveloperSettings in
// front, and the store's values would not be what the rider sees.
TEST_F(RQRiderDeveloperStoreTest, TheStoresSettingsReachTheRider)
{
    RQInstallRiderApplicationHooks();
    // Answers for the admin question here, because this test has no answer that marks the rider as
    // one.
    RQDeveloper::hooks().signedInRiderIsAdmin = [] { return true; };
    RQSharedDeveloperRider()->setAddTenFakeCreditCardsInfo(true);
    RQSharedDeveloperRider()->setAddressEntryMode(1);
    RQSharedAppConfigRider()->setUseNewAddressEntry(false);
    auto rider = RQSharedRider();
    // An empty client, so the 12 profiles below can only be the samples.
    const Json client = Json::object();
    rider->updateWithPingResponse(&client);
    ASSERT_TRUE(rider->paymentProfiles());
    EXPECT_EQ(rider->paymentProfiles()->size(), 12u);
    // The configuration says false, so the true has to come from mode 1 in the store.
    EXPECT_TRUE(rider->shouldUseNewAddressEntry());
}

} // namespace
} // namespace tavo::test
