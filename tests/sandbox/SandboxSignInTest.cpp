// The sandbox's sign-in: accounts and the digest "Login" must bring, a sign-up's password that
// works at the next "Login", the social network's dialog and "AuthenticateThirdParty".

#include "SandboxFixture.h"

#include "sandbox/SandboxAccounts.h"
#include "sandbox/SandboxLogin.h"

#include "platform/foundation/Digest.h"

#include <map>
#include <regex>

namespace tavo::sandbox::test {
namespace {

class SandboxSignInTest : public SandboxFixture {
protected:
    Json login(const std::string& email, const std::string& digest)
    {
        Json message = SandboxFixture::message("Login", { { "email", email }, { "password", digest } });
        message.erase("token");
        return send(message);
    }

    Json authenticate(const std::string& accessToken, const std::string& type = "facebook")
    {
        Json message = SandboxFixture::message(
            "AuthenticateThirdParty", { { "credentials", { { "type", type }, { "accessToken", accessToken } } } });
        message.erase("token");
        return send(message);
    }

    // The dialog's page for the application 1234 with its own callback; the grant link's token.
    std::string grantedToken()
    {
        auto page = m_client->Get("/dialog/oauth?client_id=1234&redirect_uri=fb1234%3A%2F%2Fauthorize&response_type=token%2Csigned_request&scope=email");
        EXPECT_TRUE(page);
        if (!page)
            return {};
        EXPECT_EQ(page->status, 200);
        std::smatch match;
        const std::regex grant("href=\"fb1234://authorize#access_token=([^&\"]+)&");
        EXPECT_TRUE(std::regex_search(page->body, match, grant)) << page->body;
        return match.size() > 1 ? match[1].str() : std::string();
    }
};

// The digest of each UTF-16 unit's MD5s, as the client makes it: a character outside the basic
// plane is two units, each standing for U+FFFD.
TEST(SandboxPasswordDigestTest, IsTheDigestOfTheUnitsDigests)
{
    const auto md5 = [](const std::string& text) { return platform::md5Hex(text); };
    EXPECT_EQ(loginPasswordDigest("ab"), md5(md5("a") + md5("b")));
    EXPECT_EQ(loginPasswordDigest(""), md5(""));
    EXPECT_EQ(loginPasswordDigest("é"), md5(md5("é")));
    EXPECT_EQ(loginPasswordDigest("😀"), md5(md5("\xEF\xBF\xBD") + md5("\xEF\xBF\xBD")));
    EXPECT_EQ(loginPasswordDigest("a\xFF"), md5(md5("a") + md5("\xEF\xBF\xBD")));
    EXPECT_EQ(loginPasswordDigest("secret").size(), 32u);
}

TEST(SandboxAccountsTest, ChecksTheDigestOfEachAccount)
{
    SandboxAccounts accounts;
    EXPECT_FALSE(accounts.add("", "secret"));
    EXPECT_FALSE(accounts.add("bo@example.com", "four"));
    EXPECT_TRUE(accounts.add("Bo@Example.com", "secret"));
    EXPECT_EQ(accounts.check("bo@example.com", loginPasswordDigest("secret")), SandboxAccounts::Check::Accepted);
    EXPECT_EQ(accounts.check("bo@example.com", loginPasswordDigest("Secret")), SandboxAccounts::Check::WrongPassword);
    EXPECT_EQ(accounts.check("bo@example.com", "secret"), SandboxAccounts::Check::WrongPassword) << "only the digest";
    EXPECT_EQ(accounts.check("cy@example.com", loginPasswordDigest("secret")), SandboxAccounts::Check::UnknownAccount);
    EXPECT_EQ(accounts.emailAsAdded("BO@example.com"), std::optional<std::string>("Bo@Example.com"));
    EXPECT_TRUE(accounts.add("bo@example.com", "another"));
    EXPECT_EQ(accounts.check("bo@example.com", loginPasswordDigest("another")), SandboxAccounts::Check::Accepted);
    EXPECT_EQ(accounts.size(), 1u);
}

TEST_F(SandboxSignInTest, LoginNeedsTheAccountsPassword)
{
    ASSERT_TRUE(m_sandbox.addAccount("bo@example.com", "secret"));
    const struct {
        const char* email;
        std::string digest;
        bool signedIn;
    } cases[] = {
        { "bo@example.com", loginPasswordDigest("secret"), true },
        { "BO@example.com", loginPasswordDigest("secret"), true },
        { "bo@example.com", loginPasswordDigest("secreT"), false },
        { "bo@example.com", "secret", false },
        { "cy@example.com", loginPasswordDigest("secret"), false },
        { "", loginPasswordDigest("secret"), false },
    };
    std::optional<std::string> token;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.email) + " " + c.digest);
        Json answer = login(c.email, c.digest);
        if (!c.signedIn) {
            EXPECT_EQ(answer["messageType"], "Error");
            EXPECT_EQ(answer["description"], "Wrong e-mail or password.");
            EXPECT_FALSE(answer.contains("client"));
            continue;
        }
        ASSERT_EQ(answer["messageType"], "OK");
        EXPECT_EQ(answer["client"]["email"], "bo@example.com");
        if (token) {
            EXPECT_EQ(answer["client"]["token"], *token) << "the same rider each time";
        }
        token = answer["client"]["token"].get<std::string>();
    }
}

TEST_F(SandboxSignInTest, ARiderWhoSignedUpLogsInWithThatPassword)
{
    Json signUp = message("SignUpClient", { { "email", "new@example.com" }, { "password", "hunter22" }, { "firstName", "Nia" } });
    signUp.erase("token");
    Json made = send(signUp);
    ASSERT_EQ(made["messageType"], "OK");
    Json again = login("new@example.com", loginPasswordDigest("hunter22"));
    ASSERT_EQ(again["messageType"], "OK");
    EXPECT_EQ(again["client"]["token"], made["client"]["token"]);
    EXPECT_EQ(login("new@example.com", loginPasswordDigest("hunter2"))["messageType"], "Error");
}

// A sign-up sent again, as a client does when the first answer was lost (the same message, its
// "epoch" the first attempt's), is answered as the first was: the same rider, no second one. A new
// sign-up for the address (another epoch), another password, or an account that no sign-up made,
// finds the address taken.
TEST_F(SandboxSignInTest, ASignUpSentAgainIsAnsweredAsTheFirstWas)
{
    Json signUp = message("SignUpClient", { { "email", "new@example.com" }, { "password", "hunter22" }, { "firstName", "Nia" } });
    signUp.erase("token");
    const Json made = send(signUp);
    ASSERT_EQ(made["messageType"], "OK");
    const Json again = send(signUp);
    ASSERT_EQ(again["messageType"], "OK") << again.dump();
    EXPECT_EQ(again["client"]["token"], made["client"]["token"]);

    Json later = signUp;
    later["epoch"] = signUp["epoch"].get<std::int64_t>() + 60000;
    EXPECT_EQ(send(later)["messageType"], "Error");
    Json otherPassword = signUp;
    otherPassword["password"] = "hunter23";
    EXPECT_EQ(send(otherPassword)["messageType"], "Error");
    // The fixture's rider, whose account was not made by a sign-up, with a password of its own.
    const std::string seeded = std::string(kToken) + "@sandbox.example";
    ASSERT_TRUE(m_sandbox.addAccount(seeded, "secret"));
    Json notSignedUp = signUp;
    notSignedUp["email"] = seeded;
    notSignedUp["password"] = "secret";
    EXPECT_EQ(send(notSignedUp)["messageType"], "Error");
}

// An account's e-mail is taken for a new sign-up even before anyone signed in with it: the
// validation says so, as the sign-up itself would.
TEST_F(SandboxSignInTest, TheValidationKnowsTheAccountsEmails)
{
    ASSERT_TRUE(m_sandbox.addAccount("bo@example.com", "secret"));
    for (const char* email : { "bo@example.com", "BO@example.com" }) {
        SCOPED_TRACE(email);
        Json validation = message("ApiCommand",
            { { "apiMethod", "GET" }, { "apiUrl", "/clients/validate" }, { "apiParameters", { { "email", email }, { "mobile", "4155550123" } } } });
        validation.erase("token");
        const Json answer = send(validation);
        EXPECT_EQ(answer["apiResponse"]["error"]["statusCode"], 406) << answer.dump();
        EXPECT_TRUE(answer["apiResponse"]["data"].contains("username")) << answer.dump();
    }
}

TEST_F(SandboxSignInTest, TheDialogGrantsAndRefusesToTheApplicationsOwnCallback)
{
    auto page = m_client->Get("/dialog/oauth?client_id=1234&redirect_uri=fb1234%3A%2F%2Fauthorize");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("href=\"fb1234://authorize#access_token="), std::string::npos) << page->body;
    EXPECT_NE(page->body.find("href=\"fb1234://authorize?error=access_denied"), std::string::npos);
    EXPECT_NE(page->body.find("Continue as Dee"), std::string::npos);
    // The network sends tokens only to the address the application registered.
    for (const char* query : { "client_id=1234&redirect_uri=https%3A%2F%2Fevil.example%2F",
             "client_id=1234&redirect_uri=fb9999%3A%2F%2Fauthorize", "redirect_uri=fb%3A%2F%2Fauthorize",
             "client_id=12%22%3E34&redirect_uri=fb12%22%3E34%3A%2F%2Fauthorize" }) {
        SCOPED_TRACE(query);
        auto refused = m_client->Get(std::string("/dialog/oauth?") + query);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 400);
        EXPECT_EQ(refused->body.find("access_token"), std::string::npos);
        EXPECT_EQ(refused->body.find("href="), std::string::npos);
    }
}

TEST_F(SandboxSignInTest, AGrantedTokenSignsInOrAsksForASignUp)
{
    // An identity nobody has signed up with: the service asks for a sign-up with its fields.
    const std::string unknown = grantedToken();
    ASSERT_TRUE(unknown.ends_with("=")) << "the token keeps its padding: " << unknown;
    Json answer = authenticate(unknown);
    ASSERT_EQ(answer["messageType"], "OK");
    EXPECT_FALSE(answer.contains("client"));
    EXPECT_EQ(answer["signupRequired"]["fields"],
        (Json { { "email", "dee@example.com" }, { "firstName", "Dee" }, { "lastName", "Social" },
            { "pictureUrl", "https://graph.example/dee/picture" } }));

    // The identity of a rider with an account: signed in as that rider.
    ASSERT_TRUE(m_sandbox.addAccount("bo@example.com", "secret"));
    m_sandbox.setNextSocialIdentity({ "bo@example.com", "Bo", "Known", "https://graph.example/bo", {} });
    Json signedIn = authenticate(grantedToken());
    ASSERT_EQ(signedIn["messageType"], "OK");
    EXPECT_EQ(signedIn["client"]["email"], "bo@example.com");
    EXPECT_TRUE(signedIn["client"]["token"].is_string());
    EXPECT_FALSE(signedIn.contains("signupRequired"));

    // A token the dialog never gave, or another provider: refused with a description.
    for (const auto& [token, type] : std::map<std::string, std::string> { { "forged", "facebook" }, { unknown, "twitter" } }) {
        Json refused = authenticate(token, type);
        EXPECT_EQ(refused["messageType"], "Error");
        EXPECT_FALSE(refused["description"].get<std::string>().empty());
        EXPECT_FALSE(refused.contains("client"));
    }
}

TEST_F(SandboxSignInTest, TheControlInterfaceAddsAccountsAndIdentities)
{
    auto added = m_client->Post("/sandbox/accounts?email=ed%40example.com&password=sesame", "", "text/plain");
    ASSERT_TRUE(added);
    EXPECT_EQ(added->status, 200);
    EXPECT_EQ(login("ed@example.com", loginPasswordDigest("sesame"))["messageType"], "OK");
    auto tooShort = m_client->Post("/sandbox/accounts?email=ed%40example.com&password=four", "", "text/plain");
    ASSERT_TRUE(tooShort);
    EXPECT_EQ(tooShort->status, 400);

    auto identity = m_client->Post("/sandbox/social-identity?email=ed%40example.com&first=Ed&last=Known", "", "text/plain");
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->status, 200);
    Json answer = authenticate(grantedToken());
    EXPECT_EQ(answer["client"]["email"], "ed@example.com");
}

// "SignUpRedirect" answers with the address new riders are sent to: none (empty) until one is set
// through the control interface, the one set, and none again once it is cleared. The message needs
// no rider.
TEST_F(SandboxSignInTest, SignUpRedirectAnswersWithTheAddressSet)
{
    const auto redirect = [&] {
        Json message = SandboxFixture::message("SignUpRedirect", Json::object());
        message.erase("token");
        return send(message);
    };
    const auto setRedirect = [&](const std::string& query) {
        auto result = m_client->Post("/sandbox/sign-up-redirect" + query, "", "text/plain");
        return result && result->status == 200;
    };
    struct Case {
        const char* name;
        const char* query; // none: nothing set
        const char* redirectUrl;
    };
    const Case cases[] = {
        { "at the start", nullptr, "" },
        { "a web page", "?url=https%3A%2F%2Fjoin.example.org%2Fnew%3Fref%3Dapp", "https://join.example.org/new?ref=app" },
        { "another scheme, as a service might send", "?url=tavo%3A%2F%2F%3Fa%3Dl", "tavo://?a=l" },
        { "cleared", "?url=", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.query) {
            ASSERT_TRUE(setRedirect(c.query));
        }
        const auto answer = redirect();
        EXPECT_EQ(answer.value("messageType", ""), "OK");
        EXPECT_EQ(answer.value("redirectUrl", "<none>"), c.redirectUrl);
    }
}

} // namespace
} // namespace tavo::sandbox::test
