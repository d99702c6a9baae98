/*
 * Checks how a JSON entry becomes a payment profile of the right class, and what that profile then
 * says about itself: its fields, pictures, expiry, titles, balance and rewards. Most tests parse
 * through the fixture's profile(), which returns the base type, and cast where they need the
 * card's own methods. Side effects are read from two recorders of the fixture, modelLines() for
 * log lines and m_uploads for type reports. Answers that depend on the rider, such as having
 * several accounts, come through hooks that a test replaces before it asks.
 */
#include "PaymentTestSupport.h"

#include "platform/foundation/Locale.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/Payment/RQCreditCardPaymentProfile.h"
#include "rider/Models/Payment/RQRewardsProfile.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"

#include <chrono>

using namespace tavo::test;
using namespace rider;
using platform::Json;

namespace {

using RQPaymentProfileTest = PaymentTest;

// One entry and what its profile must report. The class name is compared as text, so a row can
// tell the exact class without a cast.
struct KindCase {
    const char* json;
    const char* className;
    const char* typeRemoteIdentifier;
    const char* smallImage;
    const char* largeImage;
};

TEST_F(RQPaymentProfileTest, TheJSONChoosesTheKind)
{
    // The type identifier and the pictures are chosen separately. JCB and Diners Club report
    // Discover as their type but keep pictures of their own, and Paytm has its own small picture
    // with the generic large one. Names match by exact case: "Visa" gives a card, "visa" a plain
    // profile. A null, mistyped or missing cardType gives a plain profile as well, with an empty
    // identifier.
    const KindCase cases[] = {
        { R"({"cardType": "Visa"})", "RQCreditCardPaymentProfile", "Visa", "credit_card_small_visa.png", "credit_card_large_visa.png" },
        { R"({"cardType": "MasterCard"})", "RQCreditCardPaymentProfile", "MasterCard", "credit_card_small_mastercard.png", "credit_card_large_mastercard.png" },
        { R"({"cardType": "American Express"})", "RQAmexPaymentProfile", "American Express", "credit_card_small_amex.png", "credit_card_large_amex.png" },
        { R"({"cardType": "Discover"})", "RQCreditCardPaymentProfile", "Discover", "credit_card_small_discover.png", "credit_card_large_discover.png" },
        { R"({"cardType": "JCB"})", "RQCreditCardPaymentProfile", "Discover", "credit_card_small_jcb.png", "credit_card_large_jcb.png" },
        { R"({"cardType": "Diners Club"})", "RQCreditCardPaymentProfile", "Discover", "credit_card_small_diners_club.png", "credit_card_large_diners_club.png" },
        { R"({"cardType": "OtherCreditCard"})", "RQCreditCardPaymentProfile", "OtherCreditCard", "credit_card_small_other.png", "credit_card_large_other.png" },
        { R"({"cardType": "PayPal"})", "RQPayPalPaymentProfile", "PayPal", "credit_card_small_paypal.png", "credit_card_large_paypal.png" },
        { R"({"cardType": "Paytm"})", "RQPaytmPaymentProfile", "Paytm", "credit_card_small_paytm.png", "credit_card_large_other.png" },
        { R"({"cardType": "Alipay"})", "RQAlipayPaymentProfile", "Alipay", "credit_card_small_alipay.png", "credit_card_large_alipay.png" },
        { R"({"cardType": "Delegate"})", "RQDelegatePaymentProfile", "Delegate", "credit_card_small_delegate.png", "credit_card_large_delegate.png" },
        // No kind of this client: a plain profile with the generic pictures.
        { R"({"cardType": "Maestro"})", "RQPaymentProfile", "", "credit_card_small_other.png", "credit_card_large_other.png" },
        { R"({"cardType": "visa"})", "RQPaymentProfile", "", "credit_card_small_other.png", "credit_card_large_other.png" },
        { R"({"cardType": null})", "RQPaymentProfile", "", "credit_card_small_other.png", "credit_card_large_other.png" },
        { R"({"cardType": 1})", "RQPaymentProfile", "", "credit_card_small_other.png", "credit_card_large_other.png" },
        { R"({"uuid": "p-1"})", "RQPaymentProfile", "", "credit_card_small_other.png", "credit_card_large_other.png" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto parsed = profile(c.json);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->className(), c.className);
        EXPECT_EQ(parsed->typeRemoteIdentifier(), c.typeRemoteIdentifier);
        EXPECT_EQ(parsed->smallProfileImage(), c.smallImage);
        EXPECT_EQ(parsed->largeProfileImage(), c.largeImage);
    }
}

TEST_F(RQPaymentProfileTest, CardTypesAndTheirNames)
{
    // The cast gives null for any other class, so the assertion after it also checks the kind
    // before cardType() is called.
    auto jcb = std::dynamic_pointer_cast<RQCreditCardPaymentProfile>(profile(R"({"cardType": "JCB"})"));
    ASSERT_TRUE(jcb);
    // JCB and Diners Club share the identifier Discover, so the card type is what tells them
    // apart.
    EXPECT_EQ(jcb->cardType(), kRQCreditCardTypeJCB);
    auto diners = std::dynamic_pointer_cast<RQCreditCardPaymentProfile>(profile(R"({"cardType": "Diners Club"})"));
    ASSERT_TRUE(diners);
    EXPECT_EQ(diners->cardType(), kRQCreditCardTypeDinersClub);
    // The numbers 0 and 8 stand for no card type: the name falls back to "Unknown", and the
    // pictures are absent, not generic.
    EXPECT_EQ(RQCreditCardPaymentProfile::typeRemoteIdentifierForCardType(0), "Unknown");
    EXPECT_EQ(RQCreditCardPaymentProfile::typeRemoteIdentifierForCardType(8), "Unknown");
    EXPECT_FALSE(RQCreditCardPaymentProfile::smallCardImageForType(0));
    EXPECT_FALSE(RQCreditCardPaymentProfile::largeCardImageForType(8));
}

TEST_F(RQPaymentProfileTest, AnApplePayEntryYieldsNoProfileAndTwoLines)
{
    // The token type outweighs the card type here: the same entry without tokenType would give a
    // Visa card.
    EXPECT_FALSE(profile(R"({"cardType": "Visa", "tokenType": "apple_pay", "uuid": "ap"})"));
    // The first line says that no kind matched, the second that no model could be made. An unknown
    // card type logs just the first, because it still ends as a plain profile.
    ASSERT_EQ(modelLines().size(), 2U);
    EXPECT_EQ(modelLines()[0],
        R"([RQPaymentProfile] No matching payment profile for the JSON dictionary '{"cardType":"Visa","tokenType":"apple_pay","uuid":"ap"}'.)");
    EXPECT_EQ(modelLines()[1].rfind("Error instantiating [RQPaymentProfile] model: [", 0), 0U);
}

TEST_F(RQPaymentProfileTest, AnApplePayEntryIsTakenOnlyByTheKindsChosenByTheirNameAlone)
{
    struct Case {
        const char* cardType;
        const char* className; // nullptr: no profile.
    };
    // The four wallet and delegate kinds are taken by cardType whatever the token type is. Cards
    // are refused, and so are names that would otherwise fall back to a plain profile. "paytm" in
    // lower case counts as such a name and is refused too.
    const Case cases[] = {
        { R"("PayPal")", "RQPayPalPaymentProfile" },
        { R"("Paytm")", "RQPaytmPaymentProfile" },
        { R"("Alipay")", "RQAlipayPaymentProfile" },
        { R"("Delegate")", "RQDelegatePaymentProfile" },
        { R"("American Express")", nullptr },
        { R"("OtherCreditCard")", nullptr },
        { R"("Maestro")", nullptr },
        { R"("paytm")", nullptr },
        { "null", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cardType);
        // The card type is put in as raw JSON, which is why the rows carry their own quotes: this
        // way null can be a real null and not the string "null".
        const std::string text = std::string(R"({"tokenType": "apple_pay", "cardType": )") + c.cardType + "}";
        auto parsed = profile(text.c_str());
        // "none" stands for a missing profile on both sides, so a null class name is never
        // compared as a string.
        EXPECT_EQ(parsed ? parsed->className() : "none", c.className ? c.className : "none");
    }
}

TEST_F(RQPaymentProfileTest, AnUnknownKindIsLoggedWithoutItsSecrets)
{
    auto parsed = profile(R"({"uuid": "p-9", "cardType": "Maestro", "accountName": "rider@example.com",
        "cardNumber": "4242", "billingZip": "94103"})");
    ASSERT_TRUE(parsed);
    // The profile itself keeps the account name; only the log line leaves it out.
    EXPECT_EQ(parsed->accountName(), "rider@example.com");
    ASSERT_EQ(modelLines().size(), 1U);
    // The whole line is compared, so any further field in it would fail the test. Of the five
    // fields given, just cardType and uuid appear, with the keys in sorted order although uuid was
    // written first.
    EXPECT_EQ(modelLines()[0],
        R"([RQPaymentProfile] No matching payment profile for the JSON dictionary '{"cardType":"Maestro","uuid":"p-9"}'.)");
}

TEST_F(RQPaymentProfileTest, NoProfileFromAnythingButAnObject)
{
    // Each text is valid JSON, so the refusal comes from the kind of value and not from a parse
    // error.
    for (const char* text : { "[]", "null", R"("Visa")", "3" }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(profile(text));
    }
}

TEST_F(RQPaymentProfileTest, UseCase)
{
    // Null and a missing key mean no use case, but a value that is present and not understood
    // falls back to personal. That holds for the unknown word "family" and for the number 2, which
    // is not taken as a constant.
    const std::pair<const char*, std::uint32_t> cases[] = {
        { R"({"useCase": "business"})", kRQPaymentUseCaseBusiness },
        { R"({"useCase": "personal"})", kRQPaymentUseCasePersonal },
        { R"({"useCase": null})", kRQPaymentUseCaseNone },
        { R"({"useCase": "family"})", kRQPaymentUseCasePersonal },
        { R"({"useCase": 2})", kRQPaymentUseCasePersonal },
        { R"({})", kRQPaymentUseCaseNone },
    };
    for (const auto& [text, useCase] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(profile(text)->useCase(), useCase);
    }
    // A mistyped use case is not reported, unlike a mistyped account name.
    EXPECT_TRUE(m_uploads.empty());
}

TEST_F(RQPaymentProfileTest, AMistypedAccountNameIsEmptyAndReportedByItsKindOnly)
{
    auto parsed = profile(R"({"cardType": "PayPal", "accountName": 5551234})");
    EXPECT_EQ(parsed->accountName(), "");
    ASSERT_EQ(m_uploads.size(), 1U);
    // The report names the class that was made, the two types and the key. The number 5551234
    // itself must not appear.
    EXPECT_EQ(m_uploads[0], "TYPE VALIDATION ERROR: RQPayPalPaymentProfile returned NSNumber instead of NSString for key accountName");

    // Emptied so that the check at the end covers just the next two entries. A null name becomes
    // an empty string and a missing one stays absent; neither is reported.
    m_uploads.clear();
    EXPECT_EQ(profile(R"({"accountName": null})")->accountName(), "");
    EXPECT_FALSE(profile(R"({})")->accountName());
    EXPECT_TRUE(m_uploads.empty());
}

TEST_F(RQPaymentProfileTest, CardFields)
{
    auto card = std::dynamic_pointer_cast<RQCreditCardPaymentProfile>(profile(R"({"uuid": "c-1", "cardType": "Visa",
        "useCase": "personal", "accountName": "Work card", "cardNumber": "4242", "billingZip": "94103",
        "billingCountryIso2": "US", "cardExpirationEpoch": 1798761600000})"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->uuid(), "c-1");
    EXPECT_EQ(card->lastDigits(), "4242");
    EXPECT_EQ(card->billingZip(), "94103");
    EXPECT_EQ(card->billingCountryISO2(), "US");
    ASSERT_TRUE(card->expirationDate());
    // The JSON holds milliseconds: 1798761600000 becomes 1798761600 seconds since 1970.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(card->expirationDate()->time_since_epoch()).count(), 1798761600);
}

TEST_F(RQPaymentProfileTest, MistypedCardFieldsAreEmptyAndNeverReportTheirValue)
{
    // The null zip becomes an empty string without a report, so the single report expected below
    // is the one for the card number.
    auto card = std::dynamic_pointer_cast<RQCreditCardPaymentProfile>(
        profile(R"({"cardType": "Visa", "cardNumber": 4111111111111111, "billingZip": null})"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->lastDigits(), "");
    EXPECT_EQ(card->billingZip(), "");
    ASSERT_EQ(m_uploads.size(), 1U);
    EXPECT_EQ(m_uploads[0], "TYPE VALIDATION ERROR: RQCreditCardPaymentProfile returned NSNumber instead of NSString for key cardNumber");
    // Guards the digits separately from the exact text above, so the check stays in force if the
    // wording of the report changes.
    EXPECT_EQ(m_uploads[0].find("4111"), std::string::npos);
}

TEST_F(RQPaymentProfileTest, Expiry)
{
    // The manual clock shows 2026-01-01 00:00 UTC.
    struct Case {
        const char* epoch;
        bool hasDate;
        bool expired;
    };
    // Zero, a quoted number and null all give no date, and a card without a date does not count as
    // expired. 1767225599000 lies one second before the start of January, which puts it in
    // December and makes the card expired.
    const Case cases[] = {
        { "0", false, false },
        { R"("1798761600000")", false, false },
        { "null", false, false },
        { "1767225600000", true, false }, // This month.
        { "1769817600000", true, false }, // 2026-01-31.
        { "1767225599000", true, true }, // The last second of December.
        { "1765000000000", true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.epoch);
        // The value goes in without added quotes, so that a row can be a number, a string or null.
        const std::string text = std::string(R"({"cardType": "Visa", "cardExpirationEpoch": )") + c.epoch + "}";
        auto card = std::dynamic_pointer_cast<RQCreditCardPaymentProfile>(profile(text.c_str()));
        ASSERT_TRUE(card);
        EXPECT_EQ(card->expirationDate().has_value(), c.hasDate);
        EXPECT_EQ(card->isExpired(), c.expired);
    }
}

TEST_F(RQPaymentProfileTest, ExpiryIsJudgedInTheRidersTimeZone)
{
    constexpr double kNewYear = platform::ManualClock::kStartSecondsSince1970; // 2026-01-01 00:00 UTC.
    constexpr double kHour = 3600;
    struct Case {
        const char* zone;
        const char* expiry;
        double now;
        bool expired;
    };
    // Months are compared, not instants: the December date is the 15th, yet in UTC the card still
    // holds on the 31st. New York is five hours behind, so at kNewYear + 5 * kHour - 1 it is
    // 23:59:59 on December 31st there, and one second later the card has expired. In the last row
    // the expiry falls at 19:00 on December 31st in New York, so at midnight there the card is
    // over, while in UTC both times are in January.
    const Case cases[] = {
        // A card of December 2025 (mid-month in every zone) at midnight UTC on New Year's Day,
        // when New York still has the evening of December 31st.
        { "UTC", "1765800000000", kNewYear, true },
        { "America/New_York", "1765800000000", kNewYear, false },
        { "America/New_York", "1765800000000", kNewYear + 5 * kHour - 1, false },
        { "America/New_York", "1765800000000", kNewYear + 5 * kHour, true },
        // Tokyo reaches January nine hours before UTC does.
        { "UTC", "1765800000000", kNewYear - 9 * kHour, false },
        { "Asia/Tokyo", "1765800000000", kNewYear - 9 * kHour - 1, false },
        { "Asia/Tokyo", "1765800000000", kNewYear - 9 * kHour, true },
        // The expiry instant too falls in the rider's month: midnight UTC on January 1st is
        // still December in New York.
        { "UTC", "1767225600000", kNewYear + 5 * kHour, false },
        { "America/New_York", "1767225600000", kNewYear + 5 * kHour, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " at " + std::to_string(c.now) + ", expiring " + c.expiry);
        // The zone and the clock are set before the card is parsed and asked, and the zone
        // replaces the UTC that the fixture had set.
        platform::TimeZone::setCurrentForTesting(c.zone);
        clock().setSecondsSince1970(c.now);
        const std::string text
            = std::string(R"({"cardType": "Visa", "cardExpirationEpoch": )") + c.expiry + "}";
        auto card = profile(text.c_str());
        ASSERT_TRUE(card);
        EXPECT_EQ(card->isExpired(), c.expired);
    }
}

TEST_F(RQPaymentProfileTest, CardTitles)
{
    // The expected label is built from the same localised string and locale rules, so the test
    // does not depend on the wording of a translation.
    const std::string personal = platform::Locale::current().uppercaseString(
        RQSharedLocalizationRider()->localizationForStringKey("personal"));
    auto card = profile(R"({"cardType": "Visa", "useCase": "personal", "cardNumber": "4242"})");
    EXPECT_EQ(card->cellTitleDescription(), personal + "  \u2022\u2022\u2022\u2022 4242");
    EXPECT_EQ(card->requestViewDescription(), card->cellTitleDescription());
    auto noUseCase = profile(R"({"cardType": "Visa", "cardNumber": "4242"})");
    // The two spaces before the dots stay even when there is no use case to put in front of them.
    EXPECT_EQ(noUseCase->cellTitleDescription(), "  \u2022\u2022\u2022\u2022 4242");
}

TEST_F(RQPaymentProfileTest, PlainProfileDescriptions)
{
    auto plain = profile(R"({"accountName": "Acme corp", "useCase": "business"})");
    EXPECT_EQ(plain->cellTitleDescription(), "ACME CORP");
    EXPECT_EQ(plain->requestViewDescription(), "ACME CORP");
    // Titles are in upper case, but the accessibility text keeps the account name as written,
    // after the label of the use case.
    EXPECT_EQ(plain->accessibilityValue(), RQPaymentProfile::localizedUseCase(2) + " Acme corp");
    EXPECT_FALSE(plain->isExpired());
    EXPECT_FALSE(plain->requiresExpenseInfo());
    bool called = false;
    // A plain profile has no balance to ask for, so the block is not called at all, not even with
    // empty values. A caller can't rely on an answer.
    plain->checkBalanceWithBlock([&](auto, auto, auto) { called = true; });
    EXPECT_FALSE(called);
}

TEST_F(RQPaymentProfileTest, TitlesAreUpperCasedByTheRidersLanguage)
{
    struct Case {
        const char* locale;
        const char* accountName;
        const char* title;
    };
    const Case cases[] = {
        { "en_US", "josé müller", "JOSÉ MÜLLER" },
        { "fr_FR", "Société Générale", "SOCIÉTÉ GÉNÉRALE" },
        { "de_DE", "Straßenbahn GmbH", "STRASSENBAHN GMBH" },
        { "ru_RU", "ООО ромашка", "ООО РОМАШКА" },
        // The dotted capital I is Turkish only.
        { "tr_TR", "istanbul iş", "İSTANBUL İŞ" },
        { "en_US", "istanbul iş", "ISTANBUL IŞ" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.accountName);
        platform::Locale::setCurrentForTesting(c.locale);
        // Maestro gives a plain profile and Delegate a class of its own; both must follow the same
        // rule for titles.
        for (const char* kind : { "Maestro", "Delegate" }) {
            // The dictionary is built directly, so the names need no escaping as JSON text.
            auto parsed = RQPaymentProfile::paymentProfileFromJSONDictionary(
                Json { { "cardType", kind }, { "accountName", c.accountName } });
            ASSERT_TRUE(parsed);
            EXPECT_EQ(parsed->cellTitleDescription(), c.title);
            EXPECT_EQ(parsed->requestViewDescription(), c.title);
            // The change of case belongs to the titles: the stored name stays as it was sent.
            EXPECT_EQ(parsed->accountName(), c.accountName);
        }
    }
}

TEST_F(RQPaymentProfileTest, PayPalRequestLabelDependsOnTheRidersPayPalAccounts)
{
    auto paypal = profile(R"({"cardType": "PayPal", "accountName": "rider@example.com"})");
    bool multiple = false;
    // The answer is read from a variable that the test changes later. The same profile then gives
    // another label, which shows that the hook is asked on each call and the result is not kept.
    RQPaymentProfile::riderHooks().hasMultiplePayPalAccounts = [&] { return multiple; };
    EXPECT_EQ(paypal->requestViewDescription(), "PAYPAL");
    multiple = true;
    // With several accounts the label is the account name, to tell them apart, and it is not put
    // in upper case.
    EXPECT_EQ(paypal->requestViewDescription(), "rider@example.com");
}

TEST_F(RQPaymentProfileTest, AlipayRequestLabelDependsOnTheRidersAlipayAccounts)
{
    auto alipay = profile(R"({"cardType": "Alipay", "accountName": "138000"})");
    bool multiple = false;
    RQPaymentProfile::riderHooks().hasMultipleAlipayAccounts = [&] { return multiple; };
    // With one account the label is the localised name in the rider's upper case, built here by
    // the same two calls.
    EXPECT_EQ(alipay->requestViewDescription(),
        platform::Locale::current().uppercaseString(
            RQSharedLocalizationRider()->localizationForStringKey("alipay")));
    multiple = true;
    EXPECT_EQ(alipay->requestViewDescription(), "138000");
}

TEST_F(RQPaymentProfileTest, DelegatedProfilesAskForExpenseDetailsAndNoCredits)
{
    // A delegated profile needs expense details by its kind alone, with nothing in the JSON asking
    // for them. The PayPal profile below shows that other kinds don't.
    auto delegated = profile(R"({"cardType": "Delegate", "accountName": "Acme"})");
    EXPECT_TRUE(delegated->requiresExpenseInfo());
    EXPECT_TRUE(delegated->prefersCreditsOff());
    EXPECT_FALSE(profile(R"({"cardType": "PayPal"})")->requiresExpenseInfo());
}

TEST_F(RQPaymentProfileTest, PaytmAsksItsBalanceThroughTheFetcher)
{
    auto paytm = profile(R"({"cardType": "Paytm", "uuid": "w-1"})");
    std::string asked;
    // Stands in for the request and answers at once, so the amount is already there when
    // checkBalanceWithBlock returns. The uuid is noted to show which profile was asked about.
    RQPaytmPaymentProfile::balanceFetcher() = [&](const std::string& uuid, RQPaymentProfile::BalanceBlock block) {
        asked = uuid;
        block(Json(120), Json("₨120"), Json("INR"));
    };
    // Starts empty, so a block that is never called can be told from one that is called with a
    // JSON null.
    std::optional<Json> amount;
    paytm->checkBalanceWithBlock([&](auto a, auto, auto) { amount = a; });
    EXPECT_EQ(asked, "w-1");
    EXPECT_EQ(amount, Json(120));
    EXPECT_EQ(paytm->cellTitleDescription(), paytm->longDescription());
}

TEST_F(RQPaymentProfileTest, ApplePayProfile)
{
    auto applePay = RQApplePayPaymentProfile::sharedInstance();
    // Compares pointers: each call must give the same object, since no JSON entry describes this
    // profile.
    EXPECT_EQ(applePay, RQApplePayPaymentProfile::sharedInstance());
    // With no uuid the profile can't be named by one, which fits the null paymentProfileId that an
    // Apple Pay choice sends.
    EXPECT_FALSE(applePay->uuid());
    EXPECT_EQ(applePay->typeRemoteIdentifier(), "apple_pay");
    EXPECT_EQ(applePay->cellTitleDescription(), "APPLE PAY");
    EXPECT_EQ(RQApplePayPaymentProfile::supportedMerchantIDs().size(), 6U);
    EXPECT_TRUE(RQApplePayPaymentProfile::supportedMerchantIDs().contains("merchant.com.tavo.Paymentech"));

    // Before the test installs an availability check, Apple Pay counts as unavailable.
    EXPECT_FALSE(RQApplePayPaymentProfile::isAvailable());
    std::vector<std::string> asked;
    RQApplePayPaymentProfile::paymentSheetAvailability() = [&](const std::vector<std::string>& networks) {
        asked = networks;
        return true;
    };
    EXPECT_TRUE(RQApplePayPaymentProfile::isAvailable());
    // The networks are compared as a list, so their order counts as well as their names.
    EXPECT_EQ(asked, (std::vector<std::string> { "AmEx", "MasterCard", "Visa" }));
}

TEST_F(RQPaymentProfileTest, ExistingProfileFromAnAPIResponse)
{
    auto card = profile(R"({"uuid": "c-7", "cardType": "Visa"})");
    addRiderProfile(card);
    // The id is read from apiResponse.data.id and looked up among the rider's profiles, so the
    // result is the object added above and not a new one. An unknown id, or a missing level on the
    // way to it, gives no profile.
    EXPECT_EQ(RQPaymentProfile::existingPaymentProfileFromAPIResponse(json(R"({"apiResponse": {"data": {"id": "c-7"}}})")), card);
    EXPECT_FALSE(RQPaymentProfile::existingPaymentProfileFromAPIResponse(json(R"({"apiResponse": {"data": {"id": "c-8"}}})")));
    EXPECT_FALSE(RQPaymentProfile::existingPaymentProfileFromAPIResponse(json(R"({"apiResponse": {}})")));
    EXPECT_FALSE(RQPaymentProfile::existingPaymentProfileFromAPIResponse(json(R"({})")));
}

TEST_F(RQPaymentProfileTest, RewardInfoOfAProfile)
{
    // The letter B is stored as burn and earn, the eligibility with which a profile starts a
    // payment choice on earning.
    auto card = profile(R"({"cardType": "American Express", "rewardInfo": {"eligibleFor": "B", "enrolled": true, "enabled": true}})");
    ASSERT_TRUE(card->rewardsProfile());
    EXPECT_EQ(card->rewardsProfile()->storedEligibilityType(), kRQRewardsEligibilityBurnAndEarn);
    EXPECT_FALSE(profile(R"({"cardType": "Visa", "rewardInfo": null})")->rewardsProfile());
    // An eligibility letter that is not known gives no rewards profile, the same result as a null
    // rewardInfo.
    EXPECT_FALSE(profile(R"({"cardType": "Visa", "rewardInfo": {"eligibleFor": "X"}})")->rewardsProfile());
}

} // namespace
