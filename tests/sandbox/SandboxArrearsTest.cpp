// The sandbox's arrears: the control endpoint that puts a rider in arrears or makes profiles
// unavailable, the ride request refused with 430 or 431 as the client reads it, and the bill paid
// through the tunnelled PUT "/client_bills/{id}" so that the next request goes through.

#include "sandbox/ArrearsService.h"
#include "sandbox/DispatchService.h"
#include "sandbox/SandboxFixture.h"
#include "sandbox/WalletTopUp.h"

namespace tavo::sandbox::test {

namespace {

// Puts a rider into debt through the control endpoint or the in-process service, then watches the
// outcome from the client's side as refused pickups and tunnelled payments. Pickups and payments
// travel as messages through the fixture's send, while arrears() reads the service directly, so a
// test can compare what the client was told with what the sandbox holds. A test arranges the debt
// first and then takes the bill ids from the service or from the refusal, because the sandbox
// assigns them.
class SandboxArrearsTest : public SandboxFixture {
protected:
    // Without a profile the key is left out altogether rather than sent as null or empty, which is
    // how a test reaches the rider's selected profile.
    Json pickup(const std::optional<std::string>& profile = std::nullopt)
    {
        Json entries { { "vehicleViewId", 8 }, { "pickupLocation", { { "latitude", 37.77 }, { "longitude", -122.42 } } } };
        if (profile)
            entries["paymentProfileId"] = *profile;
        return send(message("Pickup", entries));
    }
    // The id is text, so that a test can also send one that is no number, such as "(null)". A
    // missing profile leaves out payment_profile_id, and the outcome is read from "apiResponse" in
    // the answer.
    Json payBill(const std::string& id, const std::optional<std::string>& profile)
    {
        Json parameters { { "token", kToken } };
        if (profile)
            parameters["payment_profile_id"] = *profile;
        return send(message("ApiCommand", { { "apiMethod", "PUT" }, { "apiUrl", "/client_bills/" + id }, { "apiParameters", parameters } }));
    }
    // Takes the id from a ping, so the tests need not know how the rider was seeded. The ping must
    // list at least one profile.
    std::string cardOfRider()
    {
        const Json ping = send(message("PingClient"));
        return ping["client"]["paymentProfiles"][0].value("uuid", "");
    }
    Json arrears() { return m_sandbox.service().arrears(kToken); }
};

TEST_F(SandboxArrearsTest, TheControlEndpointSetsAndChecksArrears)
{
    const std::string token = kToken;
    struct Case {
        std::string query;
        int status;
    };
    // The order matters: the empty list is valid and clears the bills, and as the last accepted
    // row it sets the state that the refused rows after it must leave alone. Amounts may have one
    // or two decimals, but not three, nor a bare point, and must be above zero.
    const Case cases[] = {
        { "?token=" + token + "&bills=12.50,3&currency=INR", 200 },
        { "?token=" + token + "&bills=12.5", 200 },
        { "?token=" + token + "&bills=", 200 },
        { "?token=" + token + "&bills=0", 400 },
        { "?token=" + token + "&bills=-3", 400 },
        { "?token=" + token + "&bills=1.234", 400 },
        { "?token=" + token + "&bills=12.", 400 },
        { "?token=" + token + "&bills=lots", 400 },
        { "?token=" + token + "&bills=3&currency=dollars", 400 },
        { "?token=" + token + "&unavailable=pp-nobody", 400 },
        { "?token=nobody&bills=3", 404 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        auto result = m_client->Post("/sandbox/arrears" + c.query);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status) << result->body;
    }
    // The last good setting holds: no bills.
    EXPECT_EQ(arrears()["bills"], Json::array());

    ASSERT_EQ(m_client->Post("/sandbox/arrears?token=" + token + "&bills=12.5,3&currency=INR")->status, 200);
    const auto shown = Json::parse(m_client->Get("/sandbox/arrears?token=" + token)->body);
    ASSERT_EQ(shown["bills"].size(), 2u);
    // The amount sent as "12.5" comes back padded to two decimals, and the sign in front follows
    // the currency.
    EXPECT_EQ(shown["bills"][0]["client_transaction"], Json({ { "amount", "12.50" }, { "amount_string", "₹12.50" }, { "currency_code", "INR" } }));
    EXPECT_NE(shown["bills"][0]["id"], shown["bills"][1]["id"]);
}

TEST_F(SandboxArrearsTest, ARiderInArrearsIsRefusedUntilTheFirstBillsArePaid)
{
    const std::string card = cardOfRider();
    ASSERT_TRUE(m_sandbox.service().setUnpaidBills(kToken, { "12.50", "3" }, "USD"));

    const Json refused = pickup();
    EXPECT_EQ(refused.value("messageType", ""), "Error");
    EXPECT_EQ(refused.value("errorCode", 0), kArrearsErrorUnpaidBills);
    // The refusal lists the same bills, ids included, as the service holds, so the client can pay
    // straight from it.
    ASSERT_EQ(refused["errorObj"], arrears()["bills"]);
    EXPECT_EQ(refused["errorObj"][0]["client_transaction"].value("amount_string", ""), "$12.50");
    EXPECT_EQ(refused["client"].value("status", ""), "Looking") << "the answer also carries the rider";
    EXPECT_EQ(m_sandbox.ridesCreated(kToken), 0);

    // The ids are JSON numbers but go into the URL as text.
    const auto first = std::to_string(refused["errorObj"][0]["id"].get<std::int64_t>());
    const auto second = std::to_string(refused["errorObj"][1]["id"].get<std::int64_t>());
    struct Refusal {
        const char* name;
        std::string bill;
        std::optional<std::string> profile;
        int status;
    };
    // Each row has one thing wrong: the bad bills come with a good card and the bad profiles with
    // a real bill. A refused payment must leave both bills owed.
    const Refusal refusals[] = {
        { "an unknown bill", "999", card, 404 },
        { "the null bill", "(null)", card, 404 },
        { "no profile", first, std::nullopt, 406 },
        { "a profile of nobody", first, "pp-nobody", 406 },
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        const Json answer = payBill(r.bill, r.profile);
        EXPECT_EQ(answer["apiResponse"]["error"].value("statusCode", 0), r.status);
        EXPECT_FALSE(answer["apiResponse"]["error"].value("message", "").empty());
        EXPECT_EQ(arrears()["bills"].size(), 2u);
    }

    const Json paid = payBill(first, card);
    EXPECT_EQ(paid.value("messageType", ""), "OK");
    EXPECT_FALSE(paid["apiResponse"].contains("error"));
    EXPECT_EQ(paid["apiResponse"]["data"].value("status", ""), "paid");
    EXPECT_EQ(pickup().value("errorCode", 0), kArrearsErrorUnpaidBills) << "another bill is still owed";

    EXPECT_FALSE(payBill(second, card)["apiResponse"].contains("error"));
    EXPECT_EQ(payBill(second, card)["apiResponse"]["error"].value("statusCode", 0), 404) << "a bill is paid once";
    const Json taken = pickup();
    EXPECT_EQ(taken.value("messageType", ""), "OK");
    // Three pickups were sent, and the two refused ones created no ride.
    EXPECT_EQ(m_sandbox.ridesCreated(kToken), 1);
}

TEST_F(SandboxArrearsTest, ARideWithAnUnavailableProfileIsRefusedNamingThem)
{
    const std::string card = cardOfRider();
    ASSERT_TRUE(m_sandbox.service().setUnavailablePaymentProfiles(kToken, { card }));

    // Named in the request, or the rider's selected profile when the request names none.
    for (const auto& named : { std::optional<std::string>(card), std::optional<std::string>() }) {
        const Json refused = pickup(named);
        EXPECT_EQ(refused.value("errorCode", 0), kArrearsErrorUnavailablePaymentProfiles);
        EXPECT_EQ(refused["errorObj"], Json::array({ { { "id", card } } }));
    }
    // The card is still unavailable here, so the payment fails because of the profile although the
    // bill itself exists.
    ASSERT_TRUE(m_sandbox.service().setUnpaidBills(kToken, { "5" }, "USD"));
    const auto bill = std::to_string(arrears()["bills"][0]["id"].get<std::int64_t>());
    EXPECT_EQ(payBill(bill, card)["apiResponse"]["error"].value("message", ""), "That payment method cannot be used right now.");

    // An owed bill would refuse the ride as well, so the bills are cleared to leave the
    // unavailable card as the one obstacle.
    ASSERT_TRUE(m_sandbox.service().setUnpaidBills(kToken, {}, ""));
    EXPECT_EQ(pickup("pp-another").value("messageType", ""), "OK");
}

TEST_F(SandboxArrearsTest, AWalletPaysABillOnlyWithTheWholeRupeesItHolds)
{
    const auto wallet = m_sandbox.giveWallet(kToken, 100);
    ASSERT_TRUE(wallet);
    ASSERT_TRUE(m_sandbox.service().setUnpaidBills(kToken, { "120.40" }, "INR"));
    const auto bill = std::to_string(arrears()["bills"][0]["id"].get<std::int64_t>());

    const Json short_ = payBill(bill, *wallet);
    EXPECT_EQ(short_["apiResponse"]["error"].value("statusCode", 0), 402);
    EXPECT_FALSE(short_["apiResponse"]["error"].value("message", "").empty());
    // The wallet is not drained in part: 100 does not cover 120.40, so it keeps its 100.
    EXPECT_EQ(m_sandbox.wallets().balance(kToken, *wallet), std::optional<std::int64_t>(100));

    ASSERT_TRUE(m_sandbox.giveWallet(kToken, 200));
    EXPECT_FALSE(payBill(bill, *wallet)["apiResponse"].contains("error"));
    // The second giveWallet sets the balance to 200 rather than adding to the first 100. The bill
    // of 120.40 is charged as 121 whole rupees, and 200 - 121 leaves 79.
    EXPECT_EQ(m_sandbox.wallets().balance(kToken, *wallet), std::optional<std::int64_t>(79));
    EXPECT_TRUE(arrears()["bills"].empty());
}

} // namespace

} // namespace tavo::sandbox::test
