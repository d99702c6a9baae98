// The sandbox's Paytm wallets on their own: linking makes an inactive profile and a one-time
// code, the code endpoints activate it or refuse a wrong, expired or replaced code, and the
// control endpoints offer Paytm and read the code.

#include "sandbox/SandboxFixture.h"
#include "sandbox/WalletService.h"

namespace tavo::sandbox::test {

namespace {

// Wallets are linked through the client's ApiCommand message, while codes go to HTTP endpoints of
// their own, so the helpers take two different routes into the same sandbox.
class SandboxWalletLinkTest : public SandboxFixture {
protected:
    // Links a wallet for the rider and answers its uuid.
    std::string linkWallet()
    {
        // token_data is a string that itself holds JSON, hence the dump() of the account below.
        const Json account { { "paytm_email", "ann@sandbox.example" }, { "paytm_mobile", "919876543210" } };
        Json answer = send(message("ApiCommand",
            { { "apiMethod", "POST" }, { "apiUrl", "/payment_profiles" },
                { "apiParameters", { { "token_type", "paytm" }, { "token_data", account.dump() } } } }));
        EXPECT_FALSE(answer["apiResponse"].contains("error")) << answer.dump();
        // Falls back to an empty string when the answer has no uuid, which a caller has to check
        // before using it in a path.
        return answer["apiResponse"]["data"].value("uuid", "");
    }
    // The action is "validate" or "send". An empty token leaves the header out entirely, which is
    // how the tests ask without a token; the default is the fixture's rider.
    httplib::Result codeRequest(const std::string& uuid, const char* action, const std::string& body,
        const std::string& token = kToken)
    {
        httplib::Headers headers;
        if (!token.empty())
            headers.emplace("x-tavo-token", token);
        return m_client->Post("/rt/payment/payment_profiles/" + uuid + "/validation_code/" + action, headers,
            body, "application/json");
    }
    static std::string codeBody(const std::string& code) { return Json { { "code", code } }.dump(); }
};

TEST_F(SandboxWalletLinkTest, ALinkedWalletWaitsInactiveUntilItsCodeActivatesIt)
{
    const std::string uuid = linkWallet();
    ASSERT_FALSE(uuid.empty());
    Json client = send(message("PingClient"))["client"];
    ASSERT_EQ(client["inactivePaymentProfiles"].size(), 1u);
    EXPECT_EQ(client["inactivePaymentProfiles"][0]["cardType"], "Paytm");
    // The waiting wallet is listed apart and does not count among the usable profiles yet.
    EXPECT_EQ(client["paymentProfiles"].size(), 1u);

    auto code = m_sandbox.walletLinks().walletCode(kToken);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->size(), 6u);
    // Reading the code through the control endpoint does not use it up: it still activates the
    // wallet below.
    auto read = m_client->Get("/sandbox/wallet/code?token=" + std::string(kToken) + "&uuid=" + uuid);
    ASSERT_TRUE(read);
    EXPECT_EQ(Json::parse(read->body)["code"], *code);

    auto accepted = codeRequest(uuid, "validate", codeBody(*code));
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->status, 200);
    client = send(message("PingClient"))["client"];
    // With no wallet waiting the key is gone, rather than holding an empty list.
    EXPECT_FALSE(client.contains("inactivePaymentProfiles"));
    ASSERT_EQ(client["paymentProfiles"].size(), 2u);
    // The activated wallet keeps the uuid it was linked with and comes after the profile that was
    // there before.
    EXPECT_EQ(client["paymentProfiles"][1]["uuid"], uuid);
    // Used once: the same code no longer opens anything.
    EXPECT_EQ(codeRequest(uuid, "validate", codeBody(*code))->status, 404);
}

TEST_F(SandboxWalletLinkTest, TheCodeEndpointsRefuseWhatDoesNotFit)
{
    const std::string uuid = linkWallet();
    const std::string code = m_sandbox.walletLinks().walletCode(kToken).value_or("");
    // Picks a code sure to differ from the real one: "000000", or "111111" if the real one happens
    // to be "000000".
    const std::string wrong = code == "000000" ? "111111" : "000000";
    struct Case {
        const char* name;
        std::string uuid;
        std::string body;
        std::string token;
        int status;
    };
    // Each row spoils one thing. A code that is wrong, empty, absent or unreadable is 400, a
    // missing or unknown token 401, and an unknown profile 404 even with the right code.
    const Case cases[] = {
        { "wrong code", uuid, codeBody(wrong), kToken, 400 },
        { "empty code", uuid, codeBody(""), kToken, 400 },
        { "no code", uuid, "{}", kToken, 400 },
        { "not JSON", uuid, "code=1", kToken, 400 },
        { "no token", uuid, codeBody(code), "", 401 },
        { "unknown token", uuid, codeBody(code), "nobody", 401 },
        { "unknown profile", "pp-none", codeBody(code), kToken, 404 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = codeRequest(c.uuid, "validate", c.body, c.token);
        // The result is empty when the request itself failed, so it is asserted before its status
        // is read.
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
    }
    // Nothing refused above changed the wallet.
    EXPECT_EQ(codeRequest(uuid, "validate", codeBody(code))->status, 200);
}

TEST_F(SandboxWalletLinkTest, ACodeExpiresOnTheSandboxClockAndAResentCodeVoidsTheOldOne)
{
    const std::string uuid = linkWallet();
    const std::string first = m_sandbox.walletLinks().walletCode(kToken).value_or("");
    // Moves the sandbox's clock instead of waiting; after 601 seconds the code is too old.
    ASSERT_EQ(
        m_client->Post("/sandbox/wallet/clock?token=" + std::string(kToken) + "&seconds=601")->status, 200);
    // The right code, but too late: 410 tells this apart from the 400 of a wrong code.
    EXPECT_EQ(codeRequest(uuid, "validate", codeBody(first))->status, 410);

    // The clock stays moved on, so the new code must count its time from now to be accepted
    // further down.
    ASSERT_EQ(codeRequest(uuid, "send", "")->status, 200);
    const std::string second = m_sandbox.walletLinks().walletCode(kToken).value_or("");
    // Two codes can be equal by chance. Then the old one would be accepted here and used up, and
    // the last validation would fail.
    if (second != first) {
        EXPECT_EQ(codeRequest(uuid, "validate", codeBody(first))->status, 400);
    }
    // Refused without a token, and without replacing the code: the second one still works on the
    // next line.
    EXPECT_EQ(codeRequest(uuid, "send", "", "")->status, 401);
    EXPECT_EQ(codeRequest(uuid, "validate", codeBody(second))->status, 200);

    const auto requests = m_sandbox.walletLinks().requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().token, kToken);
}

TEST_F(SandboxWalletLinkTest, LinkingNeedsTheAccountsEmailAndMobileDigits)
{
    // An empty email, a mobile number with a plus sign and a space, and no mobile number at all.
    const Json accounts[] = {
        Json { { "paytm_email", "" }, { "paytm_mobile", "919876543210" } },
        Json { { "paytm_email", "ann@sandbox.example" }, { "paytm_mobile", "+91 98765" } },
        Json { { "paytm_email", "ann@sandbox.example" } },
    };
    for (const auto& account : accounts) {
        SCOPED_TRACE(account.dump());
        Json answer = send(message("ApiCommand",
            { { "apiMethod", "POST" }, { "apiUrl", "/payment_profiles" },
                { "apiParameters", { { "token_type", "paytm" }, { "token_data", account.dump() } } } }));
        // The refusal travels inside the message's apiResponse, so it is read from the JSON and
        // not from an HTTP status.
        EXPECT_EQ(answer["apiResponse"]["error"]["statusCode"], 406);
    }
    // A refused link leaves nothing behind, neither a waiting profile nor a code.
    EXPECT_FALSE(send(message("PingClient"))["client"].contains("inactivePaymentProfiles"));
    EXPECT_FALSE(m_sandbox.walletLinks().walletCode(kToken));
}

TEST_F(SandboxWalletLinkTest, TheControlEndpointOffersPaytmInTheRiderConfiguration)
{
    // The key is absent until Paytm is offered, and switching the offer off removes it again
    // instead of setting it to false.
    EXPECT_FALSE(send(message("PingClient"))["appConfig"]["rider"].contains("enablePayTM"));
    ASSERT_EQ(m_client->Post("/sandbox/wallet/offer?enabled=1")->status, 200);
    EXPECT_EQ(send(message("PingClient"))["appConfig"]["rider"]["enablePayTM"], true);
    ASSERT_EQ(m_client->Post("/sandbox/wallet/offer?enabled=0")->status, 200);
    EXPECT_FALSE(send(message("PingClient"))["appConfig"]["rider"].contains("enablePayTM"));
}

} // namespace

} // namespace tavo::sandbox::test
