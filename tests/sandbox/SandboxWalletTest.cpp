// The sandbox's wallets: the control endpoint, the balance and deposit requests, the provider's
// pages with their handshakes, a deposit paid once, and the ride refused for a short wallet.

#include "SandboxFixture.h"

#include "sandbox/WalletTopUp.h"

namespace tavo::sandbox::test {
namespace {

// Rider-side helpers for the tests below. They only wrap the HTTP client and the page text, so
// what a test expects of a wallet stays in the test itself.
class SandboxWalletTest : public SandboxFixture {
protected:
    // Sends the rider's token unless told otherwise. Passing std::nullopt leaves the header out
    // altogether, which is a separate case from sending a token nobody has.
    httplib::Result get(const std::string& target, const std::optional<std::string>& token = std::string(kToken))
    {
        httplib::Headers headers;
        if (token)
            headers.emplace("x-tavo-token", *token);
        return m_client->Get(target, headers);
    }
    // Goes through the control endpoint and returns the wallet's uuid. The EXPECT does not stop
    // the test: with no answer at all the result is an empty string, so a test that needs the uuid
    // must notice that itself.
    std::string give(int rupees)
    {
        auto result = m_client->Post("/sandbox/wallet?token=" + std::string(kToken) + "&balance=" + std::to_string(rupees));
        EXPECT_TRUE(result && result->status == 200);
        return result ? Json::parse(result->body).value("uuid", "") : "";
    }
    // The link of the page's anchor titled `title`.
    static std::string link(const std::string& page, const std::string& title)
    {
        // Searches for the end of the anchor first and then backwards for the nearest href, so
        // links earlier in the page are not picked up. This needs href to be the anchor's last
        // attribute.
        const auto end = page.find("\">" + title + "</a>");
        const auto start = end == std::string::npos ? std::string::npos : page.rfind("href=\"", end);
        // The 6 is the length of href=" and its quote. With the anchor at the start of the page,
        // href at 3 and the closing quote at 10 give one character from position 9. A missing
        // title gives an empty string.
        return start == std::string::npos ? "" : page.substr(start + 6, end - start - 6);
    }
    // The path and query of a link to the sandbox.
    std::string local(const std::string& url) const { return url.substr(m_sandbox.baseUrl().size()); }
};

TEST_F(SandboxWalletTest, TheControlEndpointGivesAWalletThePingListsAndSelects)
{
    EXPECT_EQ(m_client->Post("/sandbox/wallet?token=nobody&balance=5")->status, 404);
    EXPECT_EQ(m_client->Post("/sandbox/wallet?token=" + std::string(kToken) + "&balance=-5")->status, 400);
    const std::string uuid = give(50);
    ASSERT_FALSE(uuid.empty());
    EXPECT_EQ(give(80), uuid) << "a rider keeps one wallet";

    const Json client = send(message("PingClient"))["client"];
    EXPECT_EQ(client["lastSelectedPaymentProfileUUID"], uuid);
    // Counts the entries rather than looking for one, because give() ran twice: a second wallet
    // made by the second call would show up as 2.
    std::size_t wallets = 0;
    for (const auto& profile : client["paymentProfiles"])
        wallets += profile.value("cardType", "") == "Paytm" && profile.value("uuid", "") == uuid;
    EXPECT_EQ(wallets, 1u);
}

TEST_F(SandboxWalletTest, TheBalanceAndDepositRequestsCheckTheRiderTheWalletAndTheAmount)
{
    const std::string uuid = give(50);
    const std::string base = "/rt/payment/payment_profiles/";
    auto balance = get(base + uuid + "/balance");
    ASSERT_TRUE(balance);
    EXPECT_EQ(balance->status, 200);
    // Compared as parsed JSON, so spacing and the way the rupee sign is escaped in the body do not
    // matter.
    EXPECT_EQ(Json::parse(balance->body), Json::parse(R"({"amount":50,"displayAmount":"₨50","currencyCode":"INR"})"));

    // Each refused row breaks one thing only, so its status tells which check answered: 401 for
    // the rider, 404 for the wallet, 400 for the amount or currency. A missing currency is refused
    // like a wrong one. Keep the valid request as the only row with 200, since the count after the
    // loop depends on it.
    const struct {
        std::string target;
        std::optional<std::string> token;
        int status;
    } cases[] = {
        { base + uuid + "/balance", std::nullopt, 401 },
        { base + uuid + "/balance", "nobody", 401 },
        { base + "paytm-other/balance", kToken, 404 },
        { base + uuid + "/deposit_request?amount=500&currency_code=INR", std::nullopt, 401 },
        { base + uuid + "/deposit_request?amount=0&currency_code=INR", kToken, 400 },
        { base + uuid + "/deposit_request?amount=10001&currency_code=INR", kToken, 400 },
        { base + uuid + "/deposit_request?amount=12.5&currency_code=INR", kToken, 400 },
        { base + uuid + "/deposit_request?amount=500&currency_code=USD", kToken, 400 },
        { base + uuid + "/deposit_request?amount=500", kToken, 400 },
        { base + "paytm-other/deposit_request?amount=500&currency_code=INR", kToken, 404 },
        { base + uuid + "/deposit_request?amount=500&currency_code=INR", kToken, 200 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        auto result = get(c.target, c.token);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
    }
    // The ten refused rows leave no deposit behind. The accepted one counts although nobody has
    // paid it yet.
    EXPECT_EQ(m_sandbox.wallets().depositsMade(), 1);
}

TEST_F(SandboxWalletTest, APaidDepositRaisesTheBalanceOnceAndADeclinedOneNever)
{
    const std::string uuid = give(50);
    // Walks the first two steps of a deposit: the request answers with a URL and a ready form, and
    // the form is posted to that URL unchanged. Returns the provider's page, from which the test
    // picks the Pay or Decline link.
    auto deposit = [&](int rupees) {
        auto answer = get("/rt/payment/payment_profiles/" + uuid + "/deposit_request?amount=" + std::to_string(rupees) + "&currency_code=INR");
        EXPECT_TRUE(answer && answer->status == 200);
        const Json json = Json::parse(answer->body);
        EXPECT_EQ(json.value("url", ""), m_sandbox.baseUrl() + kWalletProviderDepositPath);
        auto page = m_client->Post(local(json.value("url", "")), json.value("data", ""), "application/x-www-form-urlencoded");
        EXPECT_TRUE(page && page->status == 200);
        return page ? page->body : std::string();
    };

    const std::string page = deposit(500);
    EXPECT_NE(page.find("₨500"), std::string::npos);
    const std::string pay = link(page, "Pay");
    ASSERT_FALSE(pay.empty());
    // Opening the pay link again still reports success, as a reloaded page would, but must not pay
    // again: 50 + 500 is 550, and a second payment would make it 1050.
    for (int time = 0; time < 2; ++time) {
        auto paid = m_client->Get(local(pay));
        ASSERT_TRUE(paid);
        EXPECT_EQ(link(paid->body, "Continue"), kWalletHandshakeSuccessLink);
    }
    EXPECT_EQ(m_sandbox.wallets().balance(kToken, uuid), std::optional<std::int64_t>(550));

    const std::string declined = link(deposit(300), "Decline");
    auto answer = m_client->Get(local(declined));
    ASSERT_TRUE(answer);
    EXPECT_EQ(link(answer->body, "Continue"), kWalletHandshakeFailureLink);
    // The declined deposit's pay link, made up from it, pays nothing.
    std::string payDeclined = declined;
    // Only the path changes, so the link still names the deposit that was just declined.
    payDeclined.replace(payDeclined.find(kWalletProviderDeclinePath), std::string(kWalletProviderDeclinePath).size(), kWalletProviderPayPath);
    answer = m_client->Get(local(payDeclined));
    ASSERT_TRUE(answer);
    EXPECT_EQ(link(answer->body, "Continue"), kWalletHandshakeFailureLink);
    // Neither the decline nor the altered link added the 300, which would have made 850.
    EXPECT_EQ(m_sandbox.wallets().balance(kToken, uuid), std::optional<std::int64_t>(550));

    // A form changed on its way (another amount) is no deposit of the sandbox's.
    auto json = Json::parse(get("/rt/payment/payment_profiles/" + uuid + "/deposit_request?amount=100&currency_code=INR")->body);
    std::string form = json.value("data", "");
    // The 10 is the length of the text replaced. Everything else in the form stays as the sandbox
    // issued it, so the amount alone causes the refusal.
    form.replace(form.find("amount=100"), 10, "amount=900");
    auto forged = m_client->Post(kWalletProviderDepositPath, form, "application/x-www-form-urlencoded");
    ASSERT_TRUE(forged);
    EXPECT_EQ(link(forged->body, "Pay"), "");
    EXPECT_EQ(link(forged->body, "Continue"), kWalletHandshakeFailureLink);
}

TEST_F(SandboxWalletTest, ARidePaidByAShortWalletIsRefusedWithCode402)
{
    // One rupee short, so the refusal comes from comparing the balance with the fare and not from
    // an empty wallet.
    const std::string uuid = give(kWalletRideFareRupees - 1);
    Json answer = send(message("Pickup", { { "vehicleViewId", 8 }, { "paymentProfileId", uuid } }));
    EXPECT_EQ(answer["messageType"], "Error");
    EXPECT_EQ(answer["errorCode"], 402);
    // The refusal has to come before a ride is created, not after.
    EXPECT_EQ(m_sandbox.ridesCreated(kToken), 0);

    // The selected wallet pays when the request names none.
    answer = send(message("Pickup", { { "vehicleViewId", 8 } }));
    EXPECT_EQ(answer["errorCode"], 402);

    // The wallet keeps its uuid when it is given a new balance, so the request below can name the
    // same one.
    give(kWalletRideFareRupees);
    answer = send(message("Pickup", { { "vehicleViewId", 8 }, { "paymentProfileId", uuid } }));
    EXPECT_EQ(answer["messageType"], "OK");
    EXPECT_EQ(m_sandbox.ridesCreated(kToken), 1);
}

} // namespace
} // namespace tavo::sandbox::test
