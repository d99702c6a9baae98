/*
 * Parses short JSON texts into a rewards profile and checks what it then reports. Eligibility,
 * enrolment and the enabled flag depend on more than the parsed object: they also follow the
 * shared rider city's country and the preferred language at the moment of the call. The fixture
 * therefore sets both globals before a test parses anything, and single tests change them
 * afterwards to close the programme. The stored variants of the getters are compared with the
 * gated ones to tell what was sent from what is in force.
 */
#include "PaymentTestSupport.h"

#include "platform/foundation/Locale.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/Payment/RQRewardsProfile.h"

using namespace tavo::test;
using namespace rider;
using platform::Json;

namespace {

// A rider in English in a city of the United States unless a test says otherwise.
class RQRewardsProfileTest : public PaymentTest {
protected:
    void SetUp() override
    {
        PaymentTest::SetUp();
        // The expected texts use this locale's format: comma grouping and the dollar sign.
        platform::Locale::setCurrentForTesting("en_US");
        platform::Locale::setPreferredLanguagesForTesting(std::vector<std::string> { "en" });
        RQSharedCityRider()->setCountryISO2("US");
    }

    // A refused object comes back as a null pointer, so tests assert the pointer before reading
    // from it.
    static std::shared_ptr<RQRewardsProfile> rewards(const char* text)
    {
        return RQRewardsProfile::rewardsProfileFromJSONDictionary(Json::parse(text));
    }
};

TEST_F(RQRewardsProfileTest, ReadsTheWholeObject)
{
    auto profile = rewards(R"({"eligibleFor": "BE", "enrolled": true, "enabled": true, "balance": {"rewards_amount": 12345.9,
        "currency_amount": 123.45, "currency_code": "USD", "rewards_to_currency_ratio": 100}})");
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->eligibilityType(), kRQRewardsEligibilityBurnAndEarn);
    EXPECT_EQ(profile->enrollmentStatus(), kRQRewardsEnrollmentEnrolled);
    EXPECT_TRUE(profile->enabled());
    EXPECT_DOUBLE_EQ(profile->pointsBalance(), 12345.9);
    EXPECT_EQ(profile->currencyEquivalent(), 123.45);
    EXPECT_EQ(profile->currencyCode(), "USD");
    EXPECT_DOUBLE_EQ(profile->conversionRateInPointsPerCurrency(), 100);
    // The fraction is cut off, not rounded: 12345.9 points read as 12,345, and 123.45 dollars read
    // as $123 in the description below.
    EXPECT_EQ(profile->formattedPointsBalance(), "12,345");
    EXPECT_EQ(profile->balanceDescription(), "Balance 12,345 ($123 on Tavo)");
}

TEST_F(RQRewardsProfileTest, ANewProfileHasNoBalance)
{
    auto profile = rewards("{}");
    ASSERT_TRUE(profile);
    // -1 marks a balance that was never given, which keeps it apart from a real balance of 0
    // points.
    EXPECT_EQ(profile->pointsBalance(), -1);
    EXPECT_EQ(profile->eligibilityType(), kRQRewardsEligibilityNone);
    EXPECT_EQ(profile->balanceDescription(), "Balance currently unavailable");
    // The points amount decides whether there is a balance: with it null, the currency amount of 5
    // is not enough for a description.
    auto nullBalance = rewards(R"({"balance": {"rewards_amount": null, "currency_amount": 5, "currency_code": "USD"}})");
    EXPECT_EQ(nullBalance->pointsBalance(), -1);
    EXPECT_EQ(nullBalance->balanceDescription(), "Balance currently unavailable");
}

TEST_F(RQRewardsProfileTest, Tables)
{
    // The values are written as plain numbers, so renumbering the enumerators fails here. "B"
    // alone gives the same value as "BE" and "EB", while "E" alone has its own.
    const std::pair<const char*, std::uint32_t> eligibility[] = {
        { "null", 0 }, { R"("N")", 0 }, { R"("B")", 1 }, { R"("BE")", 1 }, { R"("EB")", 1 }, { R"("E")", 2 },
    };
    for (const auto& [text, value] : eligibility) {
        SCOPED_TRACE(text);
        // The text is spliced in as raw JSON, which is why the letters carry their own quotes and
        // null stays a JSON null.
        auto profile = rewards((std::string(R"({"eligibleFor": )") + text + "}").c_str());
        ASSERT_TRUE(profile);
        EXPECT_EQ(profile->eligibilityType(), value);
    }
    // Null and false must stay distinct: an unanswered rider can be asked on launch, one who
    // declined is not.
    const std::pair<const char*, std::uint32_t> enrolment[] = { { "null", 0 }, { "true", 1 }, { "false", 2 } };
    for (const auto& [text, value] : enrolment) {
        SCOPED_TRACE(text);
        auto profile = rewards((std::string(R"({"enrolled": )") + text + "}").c_str());
        ASSERT_TRUE(profile);
        EXPECT_EQ(profile->enrollmentStatus(), value);
    }
}

TEST_F(RQRewardsProfileTest, FlagsGivenAsNumbersReadAsBooleans)
{
    struct Case {
        const char* enrolledJSON;
        const char* enabledJSON;
        // False means the whole object is refused; the remaining fields of such a row are fillers
        // and are not compared.
        bool read;
        std::uint32_t enrollmentStatus;
        // The flag as sent. The field after it is what enabled() reports, which also needs an
        // enrolled rider: "enrolled" 0 with "enabled" 1 stores true but reports false.
        bool storedEnabled;
        bool enabled;
    };
    const Case cases[] = {
        { "1", "1", true, kRQRewardsEnrollmentEnrolled, true, true },
        { "true", "1", true, kRQRewardsEnrollmentEnrolled, true, true },
        { "1", "true", true, kRQRewardsEnrollmentEnrolled, true, true },
        { "1.0", "1.0", true, kRQRewardsEnrollmentEnrolled, true, true },
        { "1", "0", true, kRQRewardsEnrollmentEnrolled, false, false },
        { "0", "1", true, kRQRewardsEnrollmentDeclined, true, false },
        { "0", "0", true, kRQRewardsEnrollmentDeclined, false, false },
        { "false", "false", true, kRQRewardsEnrollmentDeclined, false, false },
        { "null", "1", true, kRQRewardsEnrollmentUnknown, true, false },
        // Any number but 0 is a true flag; "enrolled" has no third state beyond 0 and 1.
        { "1", "2", true, kRQRewardsEnrollmentEnrolled, true, true },
        { "2", "1", false, 0, false, false },
        { "-1", "1", false, 0, false, false },
        // Texts are never flags.
        { R"("1")", "1", false, 0, false, false },
        { "1", R"("1")", false, 0, false, false },
    };
    for (const auto& c : cases) {
        const std::string text = std::string(R"({"eligibleFor": "B", "enrolled": )") + c.enrolledJSON
            + R"(, "enabled": )" + c.enabledJSON + "}";
        SCOPED_TRACE(text);
        auto profile = rewards(text.c_str());
        ASSERT_EQ(profile != nullptr, c.read);
        if (!profile)
            continue;
        EXPECT_EQ(profile->storedEnrollmentStatus(), c.enrollmentStatus);
        // Both getters agree here because the fixture's country and language admit the programme.
        EXPECT_EQ(profile->enrollmentStatus(), c.enrollmentStatus);
        EXPECT_EQ(profile->storedEnabled(), c.storedEnabled);
        EXPECT_EQ(profile->enabled(), c.enabled);
    }
}

TEST_F(RQRewardsProfileTest, AValueOutsideItsTableRefusesTheWholeObject)
{
    // One bad field is enough for a refusal, though a missing one is accepted, as "{}" shows. Null
    // is refused for "enabled" but is a valid "enrolled".
    for (const char* text : { R"({"eligibleFor": "X"})", R"({"eligibleFor": 1})", R"({"enrolled": "yes"})",
             R"({"enabled": null})", R"({"enabled": "true"})", R"({"balance": {"rewards_amount": "12"}})",
             R"({"balance": {"currency_code": 840}})", "[]", "null" }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(rewards(text));
    }
}

TEST_F(RQRewardsProfileTest, EnrolmentQuestions)
{
    struct Case {
        const char* json;
        bool enabled;
        // True only for an eligible rider who has not answered yet. After adding, one who declined
        // is asked again, so the second row differs between the two questions.
        bool onLaunch;
        bool afterAdding;
    };
    const Case cases[] = {
        { R"({"eligibleFor": "E", "enrolled": null})", false, true, true },
        { R"({"eligibleFor": "E", "enrolled": false})", false, false, true },
        { R"({"eligibleFor": "B", "enrolled": true, "enabled": true})", true, false, false },
        { R"({"eligibleFor": "B", "enrolled": true, "enabled": false})", false, false, false },
        { R"({"eligibleFor": "N", "enrolled": null})", false, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto profile = rewards(c.json);
        ASSERT_TRUE(profile);
        EXPECT_EQ(profile->enabled(), c.enabled);
        EXPECT_EQ(profile->shouldRequestEnrollmentOnLaunch(), c.onLaunch);
        EXPECT_EQ(profile->shouldRequestEnrollmentAfterAdding(), c.afterAdding);
        // The default preference does not vary with the row: it is earning points even where
        // eligibility is "B" or "N".
        EXPECT_EQ(profile->defaultPreferenceType(), kRQRewardsPreferenceEarnPoints);
    }
}

TEST_F(RQRewardsProfileTest, OutsideTheProgrammeNothingIsOffered)
{
    auto profile = rewards(R"({"eligibleFor": "B", "enrolled": true, "enabled": true})");
    // The country changes after parsing, so the same profile must give new answers without being
    // read again.
    RQSharedCityRider()->setCountryISO2("CA");
    EXPECT_EQ(profile->eligibilityType(), kRQRewardsEligibilityNone);
    EXPECT_EQ(profile->enrollmentStatus(), kRQRewardsEnrollmentDeclined);
    EXPECT_FALSE(profile->enabled());
    EXPECT_FALSE(profile->shouldRequestEnrollmentOnLaunch());
    EXPECT_FALSE(profile->shouldRequestEnrollmentAfterAdding());
    // Going back restores the flag, which shows that the closed programme hid the stored values
    // and did not overwrite them.
    RQSharedCityRider()->setCountryISO2("US");
    EXPECT_TRUE(profile->enabled());

}

// The programme is offered only while the application's language is exactly "en".
class RQRewardsProfileLanguageTest : public RQRewardsProfileTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        // The base set-up must run first, because it sets the language to "en" and would otherwise
        // overwrite the parameter.
        RQRewardsProfileTest::SetUp();
        platform::Locale::setPreferredLanguagesForTesting(std::vector<std::string> { GetParam() });
    }
};

TEST_P(RQRewardsProfileLanguageTest, OtherLanguagesGetNoProgramme)
{
    // In "en" this rider would be asked both on launch and after adding, so the two false answers
    // below come from the language.
    auto profile = rewards(R"({"eligibleFor": "E", "enrolled": null, "enabled": true})");
    EXPECT_EQ(profile->eligibilityType(), kRQRewardsEligibilityNone);
    EXPECT_EQ(profile->enrollmentStatus(), kRQRewardsEnrollmentDeclined);
    EXPECT_FALSE(profile->enabled());
    EXPECT_FALSE(profile->shouldRequestEnrollmentOnLaunch());
    EXPECT_FALSE(profile->shouldRequestEnrollmentAfterAdding());
}

// "en-GB" is the edge case: a comparison by prefix would let it through, and "fr" alone would not
// reveal that.
INSTANTIATE_TEST_SUITE_P(Languages, RQRewardsProfileLanguageTest, ::testing::Values("fr", "en-GB"));

TEST_F(RQRewardsProfileTest, PointsAmounts)
{
    // Below a million the amount is grouped in full; from there it is scaled and cut to two
    // decimals. 999999999 / 1e6 is 999.999999 and gives "999.99m", where rounding would give
    // 1,000.00m. Nothing follows "t", so 5e15 / 1e12 stays a grouped 5,000.00.
    const std::pair<double, const char*> cases[] = {
        { 12345.9, "12,345" },
        { 999999, "999,999" },
        { 1000000, "1.00m" },
        { 1234567, "1.23m" },
        { 999999999, "999.99m" },
        { 1000000000, "1.00b" },
        { 2500000000, "2.50b" },
        { 3e12, "3.00t" },
        { 5e15, "5,000.00t" },
    };
    for (const auto& [amount, text] : cases) {
        SCOPED_TRACE(amount);
        EXPECT_EQ(RQRewardsProfile::formattedStringForPointsAmount(amount), text);
    }
}

} // namespace
