/*
 * Covers the payment choice sent with a request: its JSON, its parsing from a trip, and the
 * expense details and credit balance that belong to paying. Writing tests set up an RQPaymentInfo
 * and compare its JSON dictionary. Parsing tests first add profiles to the fixture, because the
 * parser finds a profile by uuid through the hook that the shared set-up installs. Most input
 * comes from tables, with a fresh object for each row so that no setting carries over.
 */
#include "PaymentTestSupport.h"

#include "platform/foundation/Locale.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/Payment/RQCreditBalance.h"
#include "rider/Models/Payment/RQExpenseInfo.h"
#include "rider/Models/Payment/RQPaymentBundle.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Payment/RQRewardsProfile.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"

using namespace tavo::test;
using namespace rider;
using platform::Json;

namespace {

// A rider in English in a US city, so that card-issuer rewards apply.
class RQPaymentInfoTest : public PaymentTest {
protected:
    // The base set-up runs first, then the language and the country are fixed, so the reward tests
    // don't depend on the machine's settings.
    void SetUp() override
    {
        PaymentTest::SetUp();
        platform::Locale::setPreferredLanguagesForTesting(std::vector<std::string> { "en" });
        RQSharedCityRider()->setCountryISO2("US");
    }

    // A bundle with a token and no contacts, enough to see that the payment choice passes it on.
    static std::shared_ptr<RQPaymentBundle> sampleBundle()
    {
        RQAuthorizedPayment payment;
        payment.token = RQAuthorizedPayment::Token { "{\"v\":1}", "Visa 1234", "Visa", "txn-1" };
        return RQPaymentBundle::paymentBundleWithAuthorizedPayment(payment);
    }
};

TEST_F(RQPaymentInfoTest, Serialised)
{
    auto card = profile(R"({"uuid": "U", "cardType": "Visa"})");
    auto paypal = profile(R"({"uuid": "P", "cardType": "PayPal"})");
    // The source of the PayPal id is replaced before any row runs. The card rows expect no
    // payPalCorrelationId, so they also show that the id goes out for PayPal and not for a card.
    RQPaymentInfo::payPalApplicationCorrelationIDSource() = [] { return std::optional<std::string>("corr-1"); };

    struct Case {
        const char* name;
        std::function<void(RQPaymentInfo&)> setUp;
        const char* json;
    };
    // The rewards preference becomes a boolean: 1 gives useAmexReward true, 2 gives false, and a
    // row that sets none has no such key. A profile's uuid is written twice, at the top and inside
    // extraPaymentData. Apple Pay has null inside extraPaymentData and no key at the top, and its
    // paymentType changes from default to apple_pay.
    const Case cases[] = {
        { "empty", [](RQPaymentInfo&) {}, R"({"extraPaymentData": {"paymentType": "default"}})" },
        { "card", [&](RQPaymentInfo& i) { i.setPaymentProfile(card); },
            R"({"extraPaymentData": {"paymentProfileId": "U", "paymentType": "default"}, "paymentProfileId": "U"})" },
        { "use points", [&](RQPaymentInfo& i) { i.setPaymentProfile(card); i.setRewardsPreference(1); },
            R"({"extraPaymentData": {"paymentProfileId": "U", "paymentType": "default", "useAmexReward": true}, "paymentProfileId": "U"})" },
        { "earn points", [&](RQPaymentInfo& i) { i.setPaymentProfile(card); i.setRewardsPreference(2); },
            R"({"extraPaymentData": {"paymentProfileId": "U", "paymentType": "default", "useAmexReward": false}, "paymentProfileId": "U"})" },
        { "credits and expense", [&](RQPaymentInfo& i) {
             // A false choice has to be sent: the other rows, which never set it, expect no
             // useCredits key at all.
             i.setUseCredits(false);
             // The arguments are code, memo, whether the trip is expensed, and whether the fields
             // were skipped or saved. The missing code is written as null, and the last flag does
             // not reach the JSON.
             i.setExpenseInfo(std::make_shared<RQExpenseInfo>(std::nullopt, "Client visit", true, false));
         },
            R"({"extraPaymentData": {"paymentType": "default"}, "useCredits": false,
                "expenseInfo": {"code": null, "memo": "Client visit", "expenseTrip": true}})" },
        { "paypal", [&](RQPaymentInfo& i) { i.setPaymentProfile(paypal); },
            R"({"extraPaymentData": {"paymentProfileId": "P", "paymentType": "default", "payPalCorrelationId": "corr-1"}, "paymentProfileId": "P"})" },
        { "apple pay", [&](RQPaymentInfo& i) { i.setPaymentProfile(RQApplePayPaymentProfile::sharedInstance()); },
            R"({"extraPaymentData": {"paymentProfileId": null, "paymentType": "apple_pay"}})" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RQPaymentInfo info;
        c.setUp(info);
        EXPECT_EQ(info.JSONDictionary(), Json::parse(c.json));
    }
}

TEST_F(RQPaymentInfoTest, AnApplePayChoiceCarriesItsBundle)
{
    RQPaymentInfo info;
    info.setPaymentProfile(RQApplePayPaymentProfile::sharedInstance());
    auto bundle = sampleBundle();
    info.setApplePayPaymentData(bundle);
    const Json json = info.JSONDictionary();
    EXPECT_EQ(json["extraPaymentData"]["paymentType"], "apple_pay");
    // The bundle is nested as its own dictionary, so whatever the bundle writes is what the
    // payment choice carries.
    EXPECT_EQ(json["extraPaymentData"]["paymentBundle"], bundle->JSONDictionary());
    EXPECT_FALSE(json.contains("paymentProfileId"));
}

TEST_F(RQPaymentInfoTest, AProfileWithSpendablePointsStartsWithEarning)
{
    auto burn = profile(R"({"uuid": "A", "cardType": "American Express",
        "rewardInfo": {"eligibleFor": "B", "enrolled": true, "enabled": true}})");
    auto earnOnly = profile(R"({"uuid": "E", "cardType": "American Express",
        "rewardInfo": {"eligibleFor": "E", "enrolled": true, "enabled": true}})");
    auto plain = profile(R"({"uuid": "V", "cardType": "Visa"})");

    RQPaymentInfo info;
    // One object goes through all the steps, so their order matters. The earn-only profile leaves
    // the preference at none, and the profile with eligibility B then moves it to earning. Setting
    // B first would hide that the earn-only profile changes nothing.
    info.setPaymentProfile(earnOnly);
    EXPECT_EQ(info.rewardsPreference(), kRQRewardsPreferenceNone);
    info.setPaymentProfile(burn);
    EXPECT_EQ(info.rewardsPreference(), kRQRewardsPreferenceEarnPoints);
    // A later profile without rewards keeps the preference.
    info.setPaymentProfile(plain);
    EXPECT_EQ(info.rewardsPreference(), kRQRewardsPreferenceEarnPoints);
    info.setPaymentProfile(burn);
    // An explicit choice made after the profile replaces the default that the profile brought. In
    // the other order the profile could set its own default afterwards.
    info.setRewardsPreference(kRQRewardsPreferenceUsePoints);
    EXPECT_EQ(info.rewardsPreference(), kRQRewardsPreferenceUsePoints);
}

TEST_F(RQPaymentInfoTest, ParsedFromATrip)
{
    auto burn = profile(R"({"uuid": "A", "cardType": "American Express",
        "rewardInfo": {"eligibleFor": "B", "enrolled": true, "enabled": true}})");
    // The profile has to be known before the trip is parsed, since the trip carries just the uuid
    // "A" to look it up by.
    addRiderProfile(burn);
    const Json trip = json(R"({"status": 3, "extraPaymentData": {"paymentProfileId": "A", "useAmexReward": true,
        "paymentBundle": {"token": {"id": "t"}, "client": {"first_name": "Ada"}, "isUserModified": true}},
        "useCredits": true, "expenseInfo": {"code": "C-1", "memo": "m", "expenseTrip": false}})");
    auto info = RQPaymentInfo::paymentInfoWithJSONDictionary(&trip);
    ASSERT_TRUE(info);
    // Compares pointers: the parsed choice must hold the rider's own profile object, not a copy
    // with the same uuid.
    EXPECT_EQ(info->paymentProfile(), burn);
    // The parsed preference wins over the profile's default.
    EXPECT_EQ(info->rewardsPreference(), kRQRewardsPreferenceUsePoints);
    EXPECT_EQ(info->useCredits(), true);
    ASSERT_TRUE(info->expenseInfo());
    EXPECT_EQ(info->expenseInfo()->code(), "C-1");
    ASSERT_TRUE(info->applePayPaymentData());
    EXPECT_TRUE(info->applePayPaymentData()->isUserModified());
    EXPECT_EQ(info->applePayPaymentData()->client()->firstName(), "Ada");
}

TEST_F(RQPaymentInfoTest, ParsedValuesThatAreMissingNullOrMistyped)
{
    struct Case {
        const char* json;
        bool hasProfile;
        std::uint32_t preference;
        std::optional<bool> useCredits;
    };
    // A Visa without reward info, so the row that finds it keeps the preference at 0 and any other
    // value must come from useAmexReward.
    addRiderProfile(profile(R"({"uuid": "A", "cardType": "Visa"})"));
    // Bad values cost only their own field; each row still yields an info object. The string "yes"
    // leaves the preference at 0, while a real false gives 2. For useCredits the number 1 is read
    // as true, but null and the string "no" leave it unset. An unknown uuid such as "nobody" gives
    // no profile.
    const Case cases[] = {
        { R"({})", false, 0, std::nullopt },
        { R"({"extraPaymentData": {"useAmexReward": null}})", false, 0, std::nullopt },
        { R"({"extraPaymentData": {"useAmexReward": false}})", false, 2, std::nullopt },
        { R"({"extraPaymentData": {"useAmexReward": "yes"}})", false, 0, std::nullopt },
        { R"({"extraPaymentData": {"paymentProfileId": "nobody"}})", false, 0, std::nullopt },
        { R"({"extraPaymentData": {"paymentProfileId": 7}})", false, 0, std::nullopt },
        { R"({"extraPaymentData": "A"})", false, 0, std::nullopt },
        { R"({"extraPaymentData": {"paymentProfileId": "A"}, "useCredits": null})", true, 0, std::nullopt },
        { R"({"useCredits": 1})", false, 0, true },
        { R"({"useCredits": "no"})", false, 0, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const Json trip = json(c.json);
        auto info = RQPaymentInfo::paymentInfoWithJSONDictionary(&trip);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->paymentProfile() != nullptr, c.hasProfile);
        EXPECT_EQ(info->rewardsPreference(), c.preference);
        EXPECT_EQ(info->useCredits(), c.useCredits);
        EXPECT_FALSE(info->expenseInfo());
    }
    // A null pointer gives no object, unlike the empty dictionary in the first row, which gives
    // one with nothing set.
    EXPECT_FALSE(RQPaymentInfo::paymentInfoWithJSONDictionary(nullptr));
}

TEST_F(RQPaymentInfoTest, TheKeyPathRegistry)
{
    EXPECT_EQ(RQPaymentInfo::JSONKeyPathsByPropertyKey().at("applePayPaymentData"), "extraPaymentData.paymentBundle");
    // Passing no path takes the property out of the registry.
    RQPaymentInfo::registerJSONKeyPath(std::nullopt, "useCredits");
    RQPaymentInfo info;
    info.setUseCredits(true);
    // An unregistered property goes out under its own name.
    EXPECT_EQ(info.JSONDictionary()["useCredits"], true);
    // A dot in the path means nesting: the value now goes out as credits inside extraPaymentData.
    // The same object is serialised again, so the paths are looked up on each call and not fixed
    // when the object is made.
    RQPaymentInfo::registerJSONKeyPath("extraPaymentData.credits", "useCredits");
    EXPECT_EQ(info.JSONDictionary()["extraPaymentData"]["credits"], true);
}

TEST_F(RQPaymentInfoTest, ExpenseInfoValidity)
{
    struct Case {
        std::optional<std::string> code;
        std::optional<std::string> memo;
        bool skipped;
        bool valid;
    };
    // Skipped details are valid with no code and no memo. When they aren't skipped, an absent memo
    // differs from an empty one: C-1 with no memo fails, C-1 with an empty memo passes. Two empty
    // strings fail, because one of them must hold text.
    const Case cases[] = {
        { std::nullopt, std::nullopt, true, true },
        { "", "", false, false },
        { "C-1", std::nullopt, false, false },
        { "C-1", "", false, true },
        { "", "memo", false, true },
    };
    for (const auto& c : cases) {
        RQExpenseInfo info(c.code, c.memo, std::nullopt, c.skipped);
        EXPECT_EQ(info.hasValidExpenseInfoValues(), c.valid) << c.code.value_or("(none)") << "/" << c.memo.value_or("(none)");
    }
}

TEST_F(RQPaymentInfoTest, ExpenseInfoJSON)
{
    RQExpenseInfo memoOnly(std::nullopt, "lunch", std::nullopt, true);
    EXPECT_EQ(memoOnly.JSONDictionary(), json(R"({"code": null, "memo": "lunch", "expenseTrip": null})"));

    // Null and a number are accepted here: the null memo reads as no memo and the 1 reads as true.
    const Json good = json(R"({"code": "C", "memo": null, "expenseTrip": 1})");
    auto parsed = RQExpenseInfo::modelWithJSONDictionary(&good);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->code(), "C");
    EXPECT_FALSE(parsed->memo());
    EXPECT_EQ(parsed->isExpensingTrip(), true);
    EXPECT_FALSE(parsed->hasSkippedOrSavedExpenseInfoFields());
    EXPECT_FALSE(RQExpenseInfo::modelWithJSONDictionary(nullptr));
    // Neither the good dictionary nor the null pointer may log an error, so a missing dictionary
    // is not treated as a malformed one.
    EXPECT_TRUE(modelLines().empty());

    // One mistyped field refuses the whole model, unlike RQPaymentInfo, which drops just the
    // field. An array in place of the object is refused in the same way.
    for (const char* text : { R"({"code": 5})", R"({"memo": {}})", R"({"expenseTrip": "yes"})", "[]" }) {
        SCOPED_TRACE(text);
        // Cleared for each text, so that the count of one line below belongs to this text alone.
        modelLines().clear();
        const Json bad = json(text);
        EXPECT_FALSE(RQExpenseInfo::modelWithJSONDictionary(&bad));
        ASSERT_EQ(modelLines().size(), 1U);
        // A result of 0 from rfind with start 0 means that the line begins with this prefix; the
        // reason after the bracket is left open.
        EXPECT_EQ(modelLines()[0].rfind("Error instantiating [RQExpenseInfo] model: [", 0), 0U);
    }
}

TEST_F(RQPaymentInfoTest, CreditBalance)
{
    struct Case {
        const char* json;
        std::optional<std::string> amount;
        std::optional<std::string> name;
    };
    // The amount is text made for display. The number 12.5 is not turned into a string but leaves
    // the amount unset, just as a null name or a missing key does.
    const Case cases[] = {
        { R"({"amountString": "$12.50", "displayName": "USD"})", "$12.50", "USD" },
        { R"({"amountString": 12.5, "displayName": null})", std::nullopt, std::nullopt },
        { R"({})", std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        RQCreditBalance balance;
        const Json j = json(c.json);
        balance.updateWithPingResponse(&j);
        EXPECT_EQ(balance.balanceAmount(), c.amount);
        EXPECT_EQ(balance.displayName(), c.name);
    }
}

} // namespace
