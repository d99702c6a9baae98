// The sign-up record and the sign-up form: what a social identity fills, what a validation answer
// adds, and the entries of "SignUpClient" for each payment route, the card fields read back with
// the sandbox's private key.

#include "rider/Account/RQAccountInfo.h"
#include "rider/Account/RQSignUpForm.h"
#include "rider/Networking/RQBaseURL.h"
#include "sandbox/CardFieldCipher.h"

#include "support/PlatformTest.h"
#include "support/TypeValidationReports.h"

#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQAccountInfo;
namespace Form = rider::RQSignUpForm;

// Gives the tests a complete record, a card and a way to read encrypted entries back, and collects
// the type validation reports made while records are filled from JSON.
class SignUpRecordTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        recordTypeValidationReports(reports);
        // A build against a test server: the card fields are encrypted under the sandbox's key.
        rider::RQBaseURL::setBuildBaseURL("http://127.0.0.1:9");
    }

    // A person signing up by e-mail: contact details, names and a password, but no social identity
    // and no promotion. Tests that need those add them, so the absence of their entries can be
    // checked from this record as it is.
    static std::shared_ptr<RQAccountInfo> emailRoadRecord()
    {
        auto account = RQAccountInfo::create();
        account->setEmail("lena@example.com");
        account->setMobile("4155550123");
        account->setMobileCountryIso2("US");
        account->setPassword(platform::SecretText("hunter22"));
        account->setFirstName("Lena");
        account->setLastName("Ortiz");
        return account;
    }

    static rider::RQAddPaymentMethodRequest::CardEntry visa()
    {
        rider::RQAddPaymentMethodRequest::CardEntry card;
        card.number = platform::SecretText("4111111111111111");
        card.code = platform::SecretText("737");
        card.month = platform::SecretText("03");
        // Given in four digits on purpose: the form is expected to carry only the last two.
        card.year = platform::SecretText("2031");
        card.zip = "94103";
        card.countryIso2 = "US";
        return card;
    }

    // Decrypts one entry of the form with the sandbox's key. A failure is recorded under the
    // entry's name and an empty text returned, so the test goes on to check the other fields.
    static std::string decrypted(const Json& form, const char* key)
    {
        auto plain = tavo::sandbox::decryptCardField(form.at(key).get<std::string>());
        EXPECT_TRUE(plain) << key;
        return plain ? *plain : std::string();
    }

    // Filled by the recorder that SetUp installs; an empty list means no value had an unexpected
    // type.
    std::vector<std::string> reports;
};

TEST_F(SignUpRecordTest, SocialFieldsFillTheNamesEmailAndPictureOnly)
{
    auto account = RQAccountInfo::create();
    account->setMobile("4155550123");
    // The social fields use names such as "firstName". The extra "first_name" carries a wrong
    // value, so the first name check below fails if that spelling is ever read here.
    const Json fields = { { "email", "lena@example.com" }, { "firstName", "Lena" }, { "lastName", "Ortiz" },
        { "pictureUrl", "https://pictures.example/lena.png" }, { "first_name", "Wrong" } };
    account->updateWithPingResponse(&fields);
    EXPECT_EQ(account->email(), "lena@example.com");
    EXPECT_EQ(account->firstName(), "Lena");
    EXPECT_EQ(account->lastName(), "Ortiz");
    EXPECT_EQ(account->pictureURL(), "https://pictures.example/lena.png");
    // The fields hold no mobile number, so the one set beforehand must survive the update.
    EXPECT_EQ(account->mobile(), "4155550123");
    EXPECT_FALSE(account->password());
    EXPECT_TRUE(reports.empty());
}

TEST_F(SignUpRecordTest, ASocialEmailThatIsNoTextIsLeftOutAndReported)
{
    auto account = RQAccountInfo::create();
    // The number under "email" is skipped without stopping the names after it from being read.
    const Json fields = { { "email", 42 }, { "firstName", "Lena" }, { "lastName", "Ortiz" } };
    account->updateWithPingResponse(&fields);
    EXPECT_FALSE(account->email());
    EXPECT_EQ(account->firstName(), "Lena");
    EXPECT_EQ(account->lastName(), "Ortiz");
    EXPECT_FALSE(account->pictureURL());
    // Just one report, for the e-mail. The picture is missing as well, but a missing entry is not
    // reported.
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(SignUpRecordTest, ValidationDataBringsThePromotionAndTheInviter)
{
    auto account = emailRoadRecord();
    // Data without a promotion leaves the record without one.
    account->updateWithValidationData(Json { { "unrelated", 1 } });
    EXPECT_FALSE(account->promoCode());

    // Validation answers spell their names with underscores, unlike the social fields, and nest
    // the inviter's name and picture in an object of their own.
    account->updateWithValidationData(Json { { "promotion_code", "FRIEND10" }, { "promotion_value_string", "$10" },
        { "inviter", { { "first_name", "Mia" }, { "picture_url", "https://pictures.example/mia.png" } } } });
    EXPECT_EQ(account->promoCode(), "FRIEND10");
    EXPECT_EQ(account->promoValueString(), "$10");
    EXPECT_EQ(account->promoInviterFirstName(), "Mia");
    EXPECT_EQ(account->promoInviterPictureURL(), "https://pictures.example/mia.png");

    // A later answer without a code leaves them.
    account->updateWithValidationData(Json::object());
    EXPECT_EQ(account->promoCode(), "FRIEND10");
}

// The starting record leaves the promotion, picture, image, start date and social identity unset,
// so they are filled first; otherwise their checks would pass without clear doing anything.
TEST_F(SignUpRecordTest, ClearEmptiesEveryProperty)
{
    auto account = emailRoadRecord();
    account->setPromoCode("FRIEND10");
    account->setPictureURL("https://pictures.example/lena.png");
    account->setProfileImage(platform::Image::withColor(platform::Color::white(), { 300, 300 }));
    account->setSignupStartDate(clock().now());
    account->setThirdPartyIdentityType("facebook");
    account->setThirdPartyAccessToken(platform::SecretText("social-token"));
    account->clear();
    // A single property left set makes the whole condition true and fails the test, so a property
    // added to the record needs a place both here and among the setters above.
    EXPECT_FALSE(account->email() || account->mobile() || account->mobileCountryIso2() || account->password()
        || account->firstName() || account->lastName() || account->promoCode() || account->pictureURL()
        || account->profileImage() || account->signupStartDate() || account->thirdPartyIdentityType()
        || account->thirdPartyAccessToken());
}

TEST_F(SignUpRecordTest, TheCardRouteEncryptsTheFourCardFieldsAndSendsTheRestPlain)
{
    auto account = emailRoadRecord();
    // The card route returns a result that can be empty, unlike the other routes here, so it is
    // checked before it is dereferenced.
    auto form = Form::withCard(*account, visa());
    ASSERT_TRUE(form);
    EXPECT_EQ(decrypted(*form, "cardNumber"), "4111111111111111");
    EXPECT_EQ(decrypted(*form, "cardCode"), "737");
    EXPECT_EQ(decrypted(*form, "cardExpirationMonth"), "03");
    // The year "2031" is shortened to "31" before it is encrypted, while the month keeps its
    // leading zero.
    EXPECT_EQ(decrypted(*form, "cardExpirationYear"), "31");
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // entry begins with this prefix.
    for (const char* key : { "cardNumber", "cardCode", "cardExpirationMonth", "cardExpirationYear" })
        EXPECT_EQ(form->at(key).get<std::string>().rfind("$bt4|ios_2_2_4$", 0), 0u) << key;
    // The encrypted entries were checked above by decrypting them. With them removed, the rest can
    // be compared as a whole, so an unexpected extra entry fails the test as much as a missing
    // one.
    form->erase("cardNumber");
    form->erase("cardCode");
    form->erase("cardExpirationMonth");
    form->erase("cardExpirationYear");
    EXPECT_EQ(*form,
        (Json { { "signupForm", "iphone" }, { "email", "lena@example.com" }, { "mobile", "4155550123" },
            { "mobileCountryIso2", "US" }, { "password", "hunter22" }, { "firstName", "Lena" }, { "lastName", "Ortiz" },
            { "billingZip", "94103" }, { "billingCountryIso2", "US" }, { "useCase", "personal" } }));
}

TEST_F(SignUpRecordTest, EachRouteCarriesItsOwnPaymentEntries)
{
    auto account = emailRoadRecord();
    auto payPal = Form::withPayPal(*account, "paypal-code");
    EXPECT_EQ(payPal.at("tokenType"), "paypal");
    EXPECT_EQ(payPal.at("tokenData"), "paypal-code");
    // Only the presence of this entry is checked, not its value.
    EXPECT_TRUE(payPal.contains("paypalApplicationCorrelationId"));
    EXPECT_FALSE(payPal.contains("cardNumber"));

    auto alipay = Form::withAlipay(*account, Json { { "alipay_id", "lena@alipay.example" }, { "alipay_mobile", "13800138000" } });
    // The "tokenData" entry is itself JSON text inside the form, so it is parsed again before
    // comparison with the wallet data passed in.
    EXPECT_EQ(alipay.at("tokenType"), "alipay");
    EXPECT_EQ(Json::parse(alipay.at("tokenData").get<std::string>()),
        (Json { { "alipay_id", "lena@alipay.example" }, { "alipay_mobile", "13800138000" } }));

    // Takes no payment argument: the wallet's e-mail and mobile come from the record, and the same
    // two values are also sent as the form's ordinary entries.
    auto paytm = Form::withPaytm(*account);
    EXPECT_EQ(paytm.at("tokenType"), "paytm");
    const auto wallet = Json::parse(paytm.at("tokenData").get<std::string>());
    EXPECT_EQ(wallet, (Json { { "paytm_email", "lena@example.com" }, { "paytm_mobile", "4155550123" } }));
    // None of the wallet's values contains a space, so one found here could only come from the
    // formatting of the JSON text.
    EXPECT_EQ(paytm.at("tokenData").get<std::string>().find(' '), std::string::npos); // compact
    EXPECT_EQ(paytm.at("email"), "lena@example.com");
    EXPECT_EQ(paytm.at("mobile"), "4155550123");
    // The card form sends "useCase"; this route leaves it out.
    EXPECT_FALSE(paytm.contains("cardNumber") || paytm.contains("useCase"));
}

TEST_F(SignUpRecordTest, OptionalEntriesFollowTheRecord)
{
    struct Case {
        const char* name;
        // Applied to a fresh record before the forms are built, so each case differs from the
        // plain e-mail record in just what it sets or removes.
        std::function<void(RQAccountInfo&)> change;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // Empty and missing are not treated alike everywhere. An empty password is left out just like
    // a missing one, but an empty promotion code is still sent. The identity type and the access
    // token go only as a pair: either one alone adds neither entry.
    const Case cases[] = {
        { "empty password", [](RQAccountInfo& a) { a.setPassword(platform::SecretText("")); }, {}, { "password" } },
        { "no password", [](RQAccountInfo& a) { a.setPassword(std::nullopt); }, {}, { "password" } },
        { "identity type alone", [](RQAccountInfo& a) { a.setThirdPartyIdentityType("facebook"); }, {},
            { "thirdPartyIdentityType", "thirdPartyAccessToken" } },
        { "access token alone", [](RQAccountInfo& a) { a.setThirdPartyAccessToken(platform::SecretText("t")); }, {},
            { "thirdPartyIdentityType", "thirdPartyAccessToken" } },
        { "both identity entries",
            [](RQAccountInfo& a) {
                a.setThirdPartyIdentityType("facebook");
                a.setThirdPartyAccessToken(platform::SecretText("t"));
            },
            { "thirdPartyIdentityType", "thirdPartyAccessToken" }, {} },
        { "empty promotion code", [](RQAccountInfo& a) { a.setPromoCode(""); }, { "promotionCode" }, {} },
        { "no promotion code", [](RQAccountInfo&) {}, {}, { "promotionCode" } },
        { "no country", [](RQAccountInfo& a) { a.setMobileCountryIso2(std::nullopt); }, {}, { "mobileCountryIso2" } },
    };
    for (const auto& c : cases) {
        auto account = emailRoadRecord();
        c.change(*account);
        // Both a card form and a Paytm form are checked, since these entries depend on the record
        // and not on the payment route.
        for (const auto& form : { *Form::withCard(*account, visa()), Form::withPaytm(*account) }) {
            for (const auto& key : c.present)
                EXPECT_TRUE(form.contains(key)) << c.name << ": " << key;
            for (const auto& key : c.absent)
                EXPECT_FALSE(form.contains(key)) << c.name << ": " << key;
        }
    }
    // The loop checks only that the entry is there; this checks that the empty code goes out as an
    // empty text.
    auto account = emailRoadRecord();
    account->setPromoCode("");
    EXPECT_EQ(Form::withPaytm(*account).at("promotionCode"), "");
}

// Unlike clear, forgetSecrets drops only the password and the social token. The e-mail stays
// readable, both directly and through the record's ping account info.
TEST_F(SignUpRecordTest, ForgettingSecretsWipesThePasswordAndTheSocialToken)
{
    auto account = emailRoadRecord();
    account->setThirdPartyAccessToken(platform::SecretText("social-token"));
    account->forgetSecrets();
    EXPECT_FALSE(account->password());
    EXPECT_FALSE(account->thirdPartyAccessToken());
    EXPECT_EQ(account->email(), "lena@example.com");
    EXPECT_EQ(account->pingAccountInfo().email, "lena@example.com");
}

} // namespace
} // namespace tavo::test
