// The sandbox's side of sign-up: the validation's field marks and promotion, the judgement of a
// sign-up by route (its card read back with the sandbox's key), the passwords it keeps for the run
// and the pictures it takes.

#include "rider/Account/RQAccountInfo.h"
#include "rider/Account/RQSignUpForm.h"
#include "rider/Networking/RQBaseURL.h"
#include "sandbox/SandboxSignUp.h"

#include "support/PlatformTest.h"

#include "platform/foundation/Digest.h"
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using platform::Json;

// Calls the sandbox's sign-up functions directly, without starting a sandbox server, and compares
// their answers with tables of expected results. cardForm fills an account and a card, lets the
// client's own form builder produce the message, and judge passes that message to the sandbox, so
// client and sandbox must agree on the format. The taken callback stands in for the account lookup
// in both validation and judgement. GoogleTest builds a new fixture for each test, so the time and
// profile number start from the same values.
class SandboxSignUpTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        rider::RQBaseURL::setBuildBaseURL("http://127.0.0.1:9");
    }
    static bool taken(const std::string& email) { return email == "taken@example.com"; }
    static Json cardForm(const std::string& email, const std::string& number, const std::string& zip = "94103")
    {
        auto account = rider::RQAccountInfo::create();
        account->setEmail(email);
        account->setPassword(platform::SecretText("hunter22"));
        account->setFirstName("Lena");
        rider::RQAddPaymentMethodRequest::CardEntry card;
        card.number = platform::SecretText(number);
        card.code = platform::SecretText("737");
        card.month = platform::SecretText("05");
        card.year = platform::SecretText("2030");
        card.zip = zip;
        card.countryIso2 = "US";
        auto form = rider::RQSignUpForm::withCard(*account, card);
        EXPECT_TRUE(form);
        (*form)["messageType"] = "SignUpClient";
        return *form;
    }
    sandbox::SignUpJudgement judge(const Json& message)
    {
        return sandbox::judgeSignUp(message, taken, sandbox::Rider(), nowMs, profiles);
    }
    // A fixed time instead of the machine's clock keeps the results independent of the day the
    // tests run.
    std::int64_t nowMs { 1767225600000 };
    int profiles { 0 };
};

TEST_F(SandboxSignUpTest, ValidationMarksEachFieldItRefuses)
{
    struct Case {
        Json parameters;
        std::optional<int> status;
        // Compared as an ordered list, so names must stand in the order in which items() yields
        // the keys.
        std::vector<std::string> fields;
    };
    // A taken address is marked under "username", a malformed one under "email". Parameters left
    // out are not marked: the second case sends neither mobile nor password and expects one mark.
    const Case cases[] = {
        { { { "email", "new@example.com" }, { "mobile", "4155550123" }, { "password", "hunter22" } }, std::nullopt, {} },
        { { { "email", "taken@example.com" } }, 406, { "username" } },
        { { { "email", "no-at-sign" }, { "mobile", "12" } }, 406, { "email", "mobile" } },
        { { { "email", "new@example.com" }, { "password", "abcd" } }, 406, { "password" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameters.dump());
        const auto answer = sandbox::validateSignUpDetails(c.parameters, taken, "http://127.0.0.1:9");
        EXPECT_EQ(answer.errorStatus, c.status);
        std::vector<std::string> fields;
        // Keys count as field marks only in a refusal; an accepted answer can carry other data,
        // such as the promotion_code and inviter checked below.
        if (answer.errorStatus)
            for (const auto& [key, value] : answer.data.items())
                fields.push_back(key);
        EXPECT_EQ(fields, c.fields);
    }
    const auto invited = sandbox::validateSignUpDetails({ { "email", "invited@example.com" } }, taken, "http://h");
    EXPECT_EQ(invited.data.value("promotion_code", ""), "FRIEND10");
    EXPECT_EQ(invited.data["inviter"].value("picture_url", ""), "http://h/images/people/mia.png");
}

TEST_F(SandboxSignUpTest, ASignUpIsJudgedByItsRoute)
{
    struct Case {
        const char* name;
        Json message;
        bool accepted;
        // A refusal takes one of two shapes: a plain description, as for the taken e-mail, or an
        // apiResponse holding a status and perhaps an error code. The columns of the other shape
        // stay nullopt.
        std::optional<std::string> description;
        std::optional<int> status;
        std::optional<std::int64_t> errorCode;
    };
    Json plainCard = cardForm("plain@example.com", "4111111111111111");
    // The rest of the form stays valid, so the unencrypted number alone accounts for 90001 rather
    // than the 90002 of a refused card.
    plainCard["cardNumber"] = "4111111111111111"; // not encrypted
    // tokenData is JSON dumped to a string inside the message, not a nested object.
    Json paytm = { { "messageType", "SignUpClient" }, { "email", "wallet@example.com" }, { "tokenType", "paytm" },
        { "tokenData", Json { { "paytm_email", "wallet@example.com" }, { "paytm_mobile", "9876543210" } }.dump() } };
    const Case cases[] = {
        { "a good card", cardForm("new@example.com", "4111111111111111"), true, std::nullopt, std::nullopt, std::nullopt },
        { "a taken e-mail", cardForm("taken@example.com", "4111111111111111"), false, "That e-mail address is already registered.",
            std::nullopt, std::nullopt },
        { "rate limited", cardForm("a+ratelimit@example.com", "4111111111111111"), false, std::nullopt, 420, std::nullopt },
        { "a card not taken for new accounts", cardForm("new@example.com", "4000000000000002"), false, std::nullopt, 406, 90002 },
        { "a card number in plain text", plainCard, false, std::nullopt, 406, 90001 },
        { "the wallet", paytm, true, std::nullopt, std::nullopt, std::nullopt },
        { "no payment at all", Json { { "email", "bare@example.com" } }, true, std::nullopt, std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto judgement = judge(c.message);
        EXPECT_EQ(judgement.rider.has_value(), c.accepted);
        EXPECT_EQ(judgement.errorDescription, c.description);
        std::optional<int> status;
        std::optional<std::int64_t> code;
        if (judgement.apiResponse) {
            // A response without statusCode yields 0, which matches no row and so still fails the
            // comparison.
            status = (*judgement.apiResponse)["error"].value("statusCode", 0);
            // The rate-limited answer has a status but no errorCode; code then stays nullopt, as
            // its row expects.
            if ((*judgement.apiResponse)["data"].contains("errorCode"))
                code = (*judgement.apiResponse)["data"]["errorCode"].get<std::int64_t>();
        }
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(code, c.errorCode);
    }
    const auto good = judge(cardForm("kept@example.com", "4111111111111111"));
    // Must stop the test here, since the lines below dereference rider.
    ASSERT_TRUE(good.rider);
    EXPECT_EQ(good.password, "hunter22");
    ASSERT_EQ(good.rider->paymentProfiles.size(), 1u);
    EXPECT_EQ(good.rider->paymentProfiles[0].value("cardNumber", ""), "1111") << "only the last four are kept";
    // The one stored card is also the selected one, linked by its uuid.
    EXPECT_EQ(good.rider->selectedPaymentProfile, good.rider->paymentProfiles[0].value("uuid", ""));
}

TEST_F(SandboxSignUpTest, UploadedProfilePicturesMustBePictures)
{
    const auto png = platform::Image::withColor(platform::Color::white(), { 4, 4 })->pngData();
    EXPECT_TRUE(sandbox::isUploadedPicture(platform::base64Encode(png)));
    // This decodes as base64 but its bytes are no image, while the next input already fails as
    // base64.
    EXPECT_FALSE(sandbox::isUploadedPicture(platform::base64Encode("GIF89a not a png")));
    EXPECT_FALSE(sandbox::isUploadedPicture("%%% not base64"));
}

} // namespace
} // namespace tavo::test
