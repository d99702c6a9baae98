// The sandbox's fare split over HTTP: riders known by their numbers, the invitation sorted into
// the statuses the client lists, the split in every participant's ping, and the answers to
// accepting (arrears, the error switch), declining and taking an invitee out.

#include "sandbox/DispatchService.h"
#include "sandbox/SandboxFareSplit.h"
#include "sandbox/SandboxFixture.h"

#include <map>

namespace tavo::sandbox::test {

namespace {

constexpr const char* kBob = "token-bob";
constexpr const char* kCat = "token-cat";
constexpr const char* kAnnNumber = "+14155550101";
constexpr const char* kBobNumber = "+14155550102";
constexpr const char* kCatNumber = "+14155550103";

class SandboxFareSplitTest : public SandboxFixture {
protected:
    void SetUp() override
    {
        SandboxFixture::SetUp();
        m_sandbox.seedRider(kBob);
        m_sandbox.seedRider(kCat);
        giveNumber(kToken, kAnnNumber);
        giveNumber(kBob, kBobNumber);
        giveNumber(kCat, kCatNumber);
        ASSERT_TRUE(m_sandbox.advanceTo(kToken, RideState::OnTrip));
    }
    void giveNumber(const std::string& token, const std::string& number)
    {
        auto result = m_client->Post("/sandbox/mobile?token=" + token + "&number=%2B" + number.substr(1) + "&country=US");
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, 200) << result->body;
    }
    Json invite(const Json& numbers, const std::string& token = kToken)
    {
        return send(message("FareSplitInvite", { { "invitees", numbers } }, token));
    }
    Json ping(const std::string& token) { return send(message("PingClient", Json::object(), token)); }
    // "status" of each participant of the rider's ping, by digits ("" for none).
    static std::map<std::string, std::string> statuses(const Json& answer)
    {
        std::map<std::string, std::string> found;
        if (!answer.contains("fareSplit"))
            return found;
        for (const auto& client : answer["fareSplit"]["clients"])
            found[client.value("mobileDigits", "")] = client.value("status", "");
        return found;
    }
    std::string statusOfBob() { return statuses(ping(kToken))["14155550102"]; }
};

TEST_F(SandboxFareSplitTest, AnInvitationSortsEachNumberAsTheClientListsIt)
{
    const Json answer = invite({ kBobNumber, "4155550103", "+1 (415) 555-0199", "123", kAnnNumber });
    ASSERT_EQ(answer.value("messageType", ""), "OK") << answer.dump();
    const Json& clients = answer["fareSplit"]["clients"];
    ASSERT_EQ(clients.size(), 6u);
    // The initiator first, as the signed-in rider of its own ping.
    EXPECT_EQ(clients[0]["mobileDigits"], "14155550101");
    EXPECT_EQ(clients[0]["isInitiator"], true);
    EXPECT_EQ(clients[0]["isSelf"], true);
    EXPECT_EQ(clients[0]["status"], "Accepted");
    struct Case {
        std::size_t index;
        const char* digits;
        const char* status;
    };
    const Case cases[] = {
        { 1, "14155550102", "Pending" },    // A rider's number.
        { 2, "14155550103", "Pending" },    // A national number ending a rider's.
        { 3, "14155550199", "NoAccount" },  // Formatting characters are left out.
        { 4, "123", "InvalidNumber" },
        { 5, "14155550101", "InviteFailed" }, // The inviter's own.
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        EXPECT_EQ(clients[c.index]["mobileDigits"], c.digits);
        EXPECT_EQ(clients[c.index]["status"], c.status);
        EXPECT_EQ(clients[c.index]["isInitiator"], false);
        EXPECT_EQ(clients[c.index]["isSelf"], false);
        EXPECT_EQ(clients[c.index]["feeString"], kFareSplitFeeText);
    }
    EXPECT_EQ(clients[1]["fullName"], "Ann Sandbox");
    EXPECT_EQ(clients[3]["mobileCountryIso2"], "US");

    // The invitee's own ping carries the split, its entry Pending and its own.
    const Json bob = ping(kBob);
    ASSERT_TRUE(bob.contains("fareSplit")) << bob.dump();
    const Json& seen = bob["fareSplit"]["clients"];
    EXPECT_EQ(seen[0]["isSelf"], false);
    EXPECT_EQ(seen[1]["isSelf"], true);
    EXPECT_EQ(seen[1]["status"], "Pending");
    // A rider nobody invited sees no split.
    m_sandbox.seedRider("token-dan");
    EXPECT_FALSE(ping("token-dan").contains("fareSplit"));

    // The log keeps the message as it came.
    bool logged = false;
    for (const auto& m : m_sandbox.messages())
        logged = logged || (m.messageType == "FareSplitInvite" && Json::parse(m.body)["invitees"][0] == kBobNumber);
    EXPECT_TRUE(logged);
}

TEST_F(SandboxFareSplitTest, SeatsEndAtTheProductsMaximumAndInvitingAgainKeepsTheSeatHolders)
{
    // tavoX splits among four: the initiator and three friends. Invalid numbers take no seat.
    const Json answer = invite({ kBobNumber, "999", "+14155550111", "+14155550112", kCatNumber });
    EXPECT_EQ(statuses(answer), (std::map<std::string, std::string> { { "14155550101", "Accepted" },
                                    { "14155550102", "Pending" }, { "999", "InvalidNumber" },
                                    { "14155550111", "NoAccount" }, { "14155550112", "NoAccount" },
                                    { "14155550103", "InviteFailed" } }));
    // A seat holder invited again stays; the failed number is tried anew, still without a seat.
    const Json again = invite({ kBobNumber, kCatNumber });
    EXPECT_EQ(again["fareSplit"]["clients"].size(), 6u);
    EXPECT_EQ(statuses(again)["14155550103"], "InviteFailed");
    // Taking a friend out frees the seat.
    ASSERT_EQ(send(message("FareSplitUninvite", { { "invitee", "14155550111" } })).value("messageType", ""), "OK");
    EXPECT_EQ(statuses(invite({ kCatNumber }))["14155550103"], "Pending");
}

TEST_F(SandboxFareSplitTest, InvitationsAreRefusedOffATripAndFromAnInvitee)
{
    ASSERT_EQ(invite({ kBobNumber }).value("messageType", ""), "OK");
    struct Case {
        const char* name;
        Json numbers;
        std::string token;
    };
    const Case cases[] = {
        { "no number", Json::array(), kToken },
        { "no list", Json("14155550103"), kToken },
        { "an invitee", Json::array({ kCatNumber }), kBob },
        { "a rider on no trip", Json::array({ kCatNumber }), kCat },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Json answer = invite(c.numbers, c.token);
        EXPECT_EQ(answer.value("messageType", ""), "Error");
        EXPECT_FALSE(answer.value("description", "").empty());
        // Refused, the answer is still the rider's ping.
        EXPECT_TRUE(answer.contains("client"));
    }
    // A rider in one split cannot be invited into a second.
    ASSERT_TRUE(m_sandbox.advanceTo(kCat, RideState::OnTrip));
    EXPECT_EQ(statuses(invite({ kBobNumber }, kCat))["14155550102"], "InviteFailed");
}

TEST_F(SandboxFareSplitTest, AcceptingMeetsArrearsAndTheErrorSwitchBeforeTheSeatIsTaken)
{
    ASSERT_EQ(invite({ kBobNumber }).value("messageType", ""), "OK");
    const std::string card = ping(kBob)["client"]["paymentProfiles"][0].value("uuid", "");
    const Json accept = message("FareSplitAccept",
        { { "paymentProfileId", card }, { "useCredits", true }, { "paymentType", "card" } }, kBob);

    ASSERT_EQ(m_client->Post("/sandbox/arrears?token=" + std::string(kBob) + "&bills=12.50")->status, 200);
    Json answer = send(accept);
    EXPECT_EQ(answer.value("errorCode", 0), 430);
    EXPECT_EQ(answer["errorObj"].size(), 1u);
    EXPECT_EQ(statusOfBob(), "Pending");

    ASSERT_EQ(m_client->Post("/sandbox/arrears?token=" + std::string(kBob) + "&bills=&unavailable=" + card)->status, 200);
    answer = send(accept);
    EXPECT_EQ(answer.value("errorCode", 0), 431);
    EXPECT_EQ(statusOfBob(), "Pending");

    ASSERT_EQ(m_client->Post("/sandbox/arrears?token=" + std::string(kBob) + "&unavailable=")->status, 200);
    ASSERT_EQ(m_client->Post("/sandbox/fare-split/accept-error?description=Splitting%20is%20closed")->status, 200);
    answer = send(accept);
    EXPECT_EQ(answer.value("messageType", ""), "Error");
    EXPECT_EQ(answer.value("description", ""), "Splitting is closed");
    EXPECT_FALSE(answer.contains("errorCode"));
    EXPECT_EQ(statusOfBob(), "Pending");

    ASSERT_EQ(m_client->Post("/sandbox/fare-split/accept-error")->status, 200);
    answer = send(accept);
    EXPECT_EQ(answer.value("messageType", ""), "OK") << answer.dump();
    EXPECT_EQ(statuses(answer)["14155550102"], "Accepted");
    EXPECT_EQ(statusOfBob(), "Accepted");
    const auto shown = m_client->Get("/sandbox/fare-split?token=" + std::string(kBob));
    ASSERT_EQ(shown->status, 200);
    EXPECT_EQ(Json::parse(shown->body)["invitees"][0]["paymentProfileId"], card);
    // Nothing left to accept.
    EXPECT_EQ(send(accept).value("messageType", ""), "Error");
}

TEST_F(SandboxFareSplitTest, DecliningLeavingAndUninvitingReachBothSides)
{
    ASSERT_EQ(invite({ kBobNumber, kCatNumber }).value("messageType", ""), "OK");
    ASSERT_EQ(send(message("FareSplitAccept", Json::object(), kCat)).value("messageType", ""), "OK");

    // Declining: the inviter sees it; the invitee no longer sees the split.
    EXPECT_EQ(send(message("FareSplitDecline", Json::object(), kBob)).value("messageType", ""), "OK");
    EXPECT_EQ(statusOfBob(), "Declined");
    EXPECT_FALSE(ping(kBob).contains("fareSplit"));
    // A participant who accepted leaves with the same message.
    EXPECT_EQ(send(message("FareSplitDecline", Json::object(), kCat)).value("messageType", ""), "OK");
    EXPECT_EQ(statuses(ping(kToken))["14155550103"], "Canceled");

    // Invited again, the rider is asked anew; taken out, it leaves both pings.
    EXPECT_EQ(statuses(invite({ kCatNumber }))["14155550103"], "Pending");
    EXPECT_EQ(statuses(ping(kCat))["14155550103"], "Pending");
    EXPECT_EQ(send(message("FareSplitUninvite", { { "invitee", "14155550103" } })).value("messageType", ""), "OK");
    EXPECT_EQ(statuses(ping(kToken)).count("14155550103"), 0u);
    EXPECT_FALSE(ping(kCat).contains("fareSplit"));

    struct Refusal {
        const char* name;
        Json message;
    };
    const Refusal refusals[] = {
        { "the initiator declining", message("FareSplitDecline") },
        { "uninviting a number not in the split", message("FareSplitUninvite", { { "invitee", "14155550177" } }) },
        { "uninviting without a number", message("FareSplitUninvite") },
        { "an invitee uninviting", message("FareSplitUninvite", { { "invitee", "14155550101" } }, kBob) },
        { "declining without an invitation", message("FareSplitDecline", Json::object(), kBob) },
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(send(r.message).value("messageType", ""), "Error");
    }
}

TEST_F(SandboxFareSplitTest, TheSplitEndsWithTheInitiatorsRide)
{
    ASSERT_EQ(invite({ kBobNumber }).value("messageType", ""), "OK");
    ASSERT_TRUE(ping(kBob).contains("fareSplit"));
    ASSERT_TRUE(m_sandbox.advanceTo(kToken, RideState::Rating));
    EXPECT_FALSE(ping(kToken).contains("fareSplit"));
    EXPECT_FALSE(ping(kBob).contains("fareSplit"));
    EXPECT_EQ(m_client->Get("/sandbox/fare-split?token=" + std::string(kBob))->status, 404);
    // The products tell the client how many may split: none for a pooled ride.
    const Json city = ping(kToken)["city"]["vehicleViews"];
    EXPECT_EQ(city["8"]["maxFareSplits"], 4);
    EXPECT_EQ(city["11"]["maxFareSplits"], 0);
}

} // namespace

} // namespace tavo::sandbox::test
