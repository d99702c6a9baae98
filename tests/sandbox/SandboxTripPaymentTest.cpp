// The payment choice of a ride under way as the sandbox plays it: the ride request starts it, the
// trip payment messages change it, and every ping's "trip" carries it where the client reads it.

#include "sandbox/SandboxFixture.h"

#include <algorithm>

namespace tavo::sandbox::test {
namespace {

class SandboxTripPaymentTest : public SandboxFixture {
protected:
    // The rider's ride, driver on the way, requested with `choice` in its "Pickup".
    Json requestRide(Json choice = Json::object())
    {
        choice["vehicleViewId"] = 8;
        choice["pickupLocation"] = { { "latitude", 37.7749 }, { "longitude", -122.4194 } };
        EXPECT_EQ(send(message("Pickup", choice))["messageType"], "OK");
        EXPECT_TRUE(m_sandbox.advanceTo(kToken, RideState::Accepted));
        return send(message("PingClient"))["trip"];
    }
    std::string firstProfile() { return send(message("PingClient"))["client"]["paymentProfiles"][0]["uuid"]; }
};

// A ride starts with the request's choice, or with the account's profile and credits.
TEST_F(SandboxTripPaymentTest, ARideStartsWithTheRequestsChoice)
{
    const auto profile = firstProfile();
    const Json trip = requestRide({ { "extraPaymentData", { { "paymentProfileId", profile }, { "useAmexReward", true } } },
        { "useCredits", false }, { "expenseInfo", { { "code", "C" }, { "memo", "M" }, { "expenseTrip", true } } } });
    EXPECT_EQ(trip["extraPaymentData"]["paymentProfileId"], profile);
    EXPECT_EQ(trip["extraPaymentData"]["useAmexReward"], true);
    EXPECT_EQ(trip["useCredits"], false);
    EXPECT_EQ(trip["expenseInfo"]["code"], "C");
}

// Each trip payment message changes its part of the trip's choice, and the next ping shows it;
// a selection without points clears them, and one without expense details keeps the trip's.
TEST_F(SandboxTripPaymentTest, TripMessagesChangeTheTripsChoice)
{
    Json trip = requestRide();
    EXPECT_EQ(trip["useCredits"], true) << "the account's credits choice";
    const auto organisation = m_sandbox.addOrganisationProfile(kToken, "Acme");
    ASSERT_TRUE(organisation);

    send(message("SetUseCredits", { { "useCredits", false } }));
    send(message("SelectPaymentProfile", { { "extraPaymentData", { { "paymentProfileId", *organisation }, { "useAmexReward", false } } },
                                             { "paymentProfileId", *organisation },
                                             { "expenseInfo", { { "code", "" }, { "memo", "" }, { "expenseTrip", false } } } }));
    trip = send(message("PingClient"))["trip"];
    EXPECT_EQ(trip["extraPaymentData"]["paymentProfileId"], *organisation);
    EXPECT_EQ(trip["extraPaymentData"]["useAmexReward"], false);
    EXPECT_EQ(trip["useCredits"], false);
    EXPECT_EQ(trip["expenseInfo"]["code"], "");

    send(message("AddExpenseInfo", { { "code", "PRJ" }, { "memo", "Board" }, { "expenseTrip", true } }));
    trip = send(message("PingClient"))["trip"];
    EXPECT_EQ(trip["expenseInfo"], (Json { { "code", "PRJ" }, { "memo", "Board" }, { "expenseTrip", true } }));

    send(message("SelectPaymentProfile", { { "paymentProfileId", firstProfile() } }));
    trip = send(message("PingClient"))["trip"];
    EXPECT_TRUE(trip["extraPaymentData"]["useAmexReward"].is_null());
    EXPECT_EQ(trip["expenseInfo"], (Json { { "code", "PRJ" }, { "memo", "Board" }, { "expenseTrip", true } }))
        << "the card changed, the expense details stay";
    EXPECT_EQ(trip["useCredits"], false) << "credits stay as they were";
}

// The control endpoints: a linked expense service shows in the ping's client as the rider's
// identity, and an organisation's profile and an expired card join the rider's profiles; unknown
// riders are 404.
TEST_F(SandboxTripPaymentTest, TheControlsLinkTheExpenseServiceAndAddAnOrganisationAndAnExpiredCard)
{
    EXPECT_FALSE(send(message("PingClient"))["client"].contains("thirdPartyIdentities"));
    auto linked = post(std::string("/sandbox/expense-service?token=") + kToken, "");
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->status, 200);
    EXPECT_TRUE(send(message("PingClient"))["client"]["thirdPartyIdentities"].contains("concur"));

    auto added = post(std::string("/sandbox/organisation-profile?token=") + kToken + "&name=Acme", "");
    ASSERT_TRUE(added);
    ASSERT_EQ(added->status, 200);
    const auto uuid = Json::parse(added->body)["uuid"];
    const Json profiles = send(message("PingClient"))["client"]["paymentProfiles"];
    EXPECT_TRUE(std::any_of(profiles.begin(), profiles.end(),
        [&](const Json& p) { return p["uuid"] == uuid && p["cardType"] == "Delegate" && p["accountName"] == "Acme"; }));

    auto expired = post(std::string("/sandbox/expired-card?token=") + kToken, "");
    ASSERT_TRUE(expired);
    ASSERT_EQ(expired->status, 200);
    const auto expiredUuid = Json::parse(expired->body)["uuid"];
    const Json withCard = send(message("PingClient"))["client"]["paymentProfiles"];
    EXPECT_TRUE(std::any_of(withCard.begin(), withCard.end(), [&](const Json& p) {
        return p["uuid"] == expiredUuid && p["cardNumber"] == "5100" && p["cardExpirationEpoch"] == 978307200000;
    }));
    auto points = post(std::string("/sandbox/expired-card?token=") + kToken + "&points=true", "");
    ASSERT_TRUE(points);
    ASSERT_EQ(points->status, 200);
    const auto pointsUuid = Json::parse(points->body)["uuid"];
    const Json withPoints = send(message("PingClient"))["client"]["paymentProfiles"];
    EXPECT_TRUE(std::any_of(withPoints.begin(), withPoints.end(), [&](const Json& p) {
        return p["uuid"] == pointsUuid && p["cardType"] == "American Express" && p["cardExpirationEpoch"] == 978307200000
            && p["rewardInfo"]["enrolled"] == true;
    }));

    for (const char* path :
        { "/sandbox/expense-service?token=nobody", "/sandbox/organisation-profile?token=nobody", "/sandbox/expired-card?token=nobody" }) {
        auto refused = post(path, "");
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 404) << path;
    }
}

} // namespace
} // namespace tavo::sandbox::test
