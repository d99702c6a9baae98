// Every dispatch message and tunnelled REST command of the rider service, sent by the composed
// client to the sandbox: each arrives as the message it names and comes back with an answer the
// client takes (its success block runs), and the sandbox knows every one of them.

#include "RiderIntegrationFixture.h"

#include "platform/foundation/Json.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Models/Payment/RQExpenseInfo.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/Request/RQTripRequestInfo.h"

#include <functional>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQDispatchBlock;
using rider::RQServiceRider;

using ServiceMessagesTest = RiderIntegrationFixture;

// One rider and one sandbox serve the whole table, so state carries over from case to case and the
// order matters. The fare split and ride sharing messages go out between Pickup and its
// cancellation, and the third party identity is linked before it is unlinked. A failed ASSERT ends
// the run, and the cases after it are not sent.
TEST_F(ServiceMessagesTest, EveryMessageAndCommandReachesTheSandboxAndComesBackAccepted)
{
    // The rider model is read only after the initial ping has been processed. The uuid and the
    // selected payment profile are asserted before any case uses them, so an empty model fails
    // here and not in the middle of the table.
    startPinging();
    auto signedIn = rider::RQSharedRider();
    const std::string uuid = signedIn->uuid().value_or("");
    ASSERT_FALSE(uuid.empty());
    auto profile = signedIn->selectedPaymentProfile();
    ASSERT_TRUE(profile && profile->uuid());
    const std::string profileUUID = *profile->uuid();
    const platform::Location here { kHere };
    const Json pickup = rider::RQLocation::create(kHere, std::string("manual"))->pingFormattedLocation();
    const Json destination = rider::RQLocation::create({ 37.79, -122.40 }, std::string("google"))->pingFormattedLocation();
    rider::RQTripRequestInfo tripRequest;
    tripRequest.setPickupLocation(rider::RQLocation::create(kHere, std::string("manual")));
    // The same vehicle view id goes into the SetDestination and OptInNotification cases, so the
    // three speak of one product.
    tripRequest.setVehicleViewID(8);
    auto payment = std::make_shared<rider::RQPaymentInfo>();
    payment->setPaymentProfile(profile);
    tripRequest.setPaymentInfo(payment);
    rider::RQExpenseInfo expense("ACME-7", "client dinner", true, true);
    const std::string email = std::string(kToken) + "@sandbox.example";
    const std::string token = kToken;

    using Send = std::function<void(RQServiceRider&, RQDispatchBlock, RQDispatchBlock)>;
    // One row of the table. For a plain dispatch message apiCommand is null and only the message
    // type is compared. Every tunnelled command arrives as "ApiCommand", so there the method and
    // path tell which command it was.
    struct Case {
        const char* messageType;
        const char* apiCommand; // "METHOD /path" of a tunnelled command.
        // Takes the service, the success block and the failure block, in that order. The lambdas
        // capture the locals above by reference, which holds only because the table is used up
        // within this function.
        Send send;
    };
    // In the order a rider could give them; the sign-up, which makes another rider, comes last.
    const std::vector<Case> cases = {
        { "PingClient", nullptr, [&](auto& s, auto ok, auto ko) { s.pingWithLocation(here, token, {}, ok, ko); } },
        { "LocationSearch", nullptr,
            [&](auto& s, auto ok, auto ko) {
                // Json::array makes the one string a list, ["places"], and not a bare string.
                s.locationSearchWithQuery("Main", Json::array({ "places" }), here, token, {}, ok, ko);
            } },
        { "SetDestination", nullptr,
            [&](auto& s, auto ok, auto ko) {
                // Pickup and destination are passed in the form a ping uses, as Json made by
                // pingFormattedLocation, whereas the trip request takes the RQLocation itself.
                s.setDestinationWithCurrentLocation(here, 8, std::nullopt, pickup, destination, token, {}, ok, ko);
            } },
        { "SelectPaymentProfile", nullptr,
            [&](auto& s, auto ok, auto ko) { s.selectPaymentInfo(*payment, here, token, {}, ok, ko); } },
        { "PaymentRewardUpdate", nullptr,
            [&](auto& s, auto ok, auto ko) { s.updateRewardsStatus(*profile, 1, true, here, token, {}, ok, ko); } },
        { "SetUseCredits", nullptr, [&](auto& s, auto ok, auto ko) { s.updateUseCredits(false, here, token, {}, ok, ko); } },
        { "AddExpenseInfo", nullptr, [&](auto& s, auto ok, auto ko) { s.addExpenseInfo(expense, token, here, {}, ok, ko); } },
        { "OptInNotification", nullptr,
            [&](auto& s, auto ok, auto ko) {
                // The fare id 777 is not taken from an earlier answer; the case asks only that the
                // message is accepted.
                s.scheduleSurgeDropNotificationWithFareId(777, here, pickup, 8, token, {}, ok, ko);
            } },
        { "Pickup", nullptr,
            [&](auto& s, auto ok, auto ko) { s.requestTavoWithTripRequestInfo(tripRequest, true, here, token, {}, ok, ko); } },
        { "FareSplitInvite", nullptr,
            [&](auto& s, auto ok, auto ko) { s.fareSplitInviteWithMobileNumbers({ "+15550111" }, token, here, {}, ok, ko); } },
        { "FareSplitUninvite", nullptr,
            [&](auto& s, auto ok, auto ko) { s.fareSplitUninviteWithMobileNumber("+15550111", token, here, {}, ok, ko); } },
        { "FareSplitAccept", nullptr,
            [&](auto& s, auto ok, auto ko) { s.fareSplitAcceptInvitationWithPaymentInfo(*payment, token, here, {}, ok, ko); } },
        { "FareSplitDecline", nullptr,
            [&](auto& s, auto ok, auto ko) { s.fareSplitDeclineInvitationWithToken(token, here, {}, ok, ko); } },
        { "ShareYoRide", nullptr, [&](auto& s, auto ok, auto ko) { s.shareYourRideWithToken(token, here, {}, ok, ko); } },
        { "PickupCanceledClient", nullptr,
            [&](auto& s, auto ok, auto ko) { s.cancelTavoRequestWithLocation(here, std::nullopt, token, {}, ok, ko); } },
        { "RatingDriver", nullptr,
            [&](auto& s, auto ok, auto ko) {
                // The trip id does not come from the ride requested above, so this case shows that
                // the message is accepted, not that a rating is stored for a real trip.
                s.submitTripFeedback(here, "trip-unknown", pickup, 5, false, std::nullopt, std::nullopt, token, {}, ok, ko);
            } },
        { "SignUpRedirect", nullptr, [&](auto& s, auto ok, auto ko) { s.signUpRedirectWithCleanup({}, ok, ko); } },
        { "RegisterPushToken", nullptr, [&](auto& s, auto ok, auto ko) { s.registerPushToken("a1b2c3", token, {}, ok, ko); } },
        { "UnregisterPushToken", nullptr,
            [&](auto& s, auto ok, auto ko) { s.unregisterPushToken("a1b2c3", token, {}, ok, ko); } },
        { "AuthenticateThirdParty", nullptr,
            [&](auto& s, auto ok, auto ko) { s.authenticateThirdPartyWithType("spovan", "access", here, {}, ok, ko); } },
        { "ApiCommand", "GET /clients/validate",
            [&](auto& s, auto ok, auto ko) {
                // No token is passed, as the details being validated belong to an account that
                // does not exist yet. The email differs from the signed-in rider's.
                s.validateAccountWithEmail("new@example.com", std::nullopt, std::nullopt, "pw", here, {}, ok, ko);
            } },
        { "ApiCommand", "POST /clients_promotions",
            [&](auto& s, auto ok, auto ko) { s.applyPromo("WELCOME", here, std::nullopt, token, {}, ok, ko); } },
        { "ApiCommand", "GET /validate/promotion",
            [&](auto& s, auto ok, auto ko) { s.validatePromo("WELCOME", here, std::nullopt, {}, ok, ko); } },
        { "ApiCommand", "PUT /clients/",
            [&](auto& s, auto ok, auto ko) {
                // Three cases share the prefix "PUT /clients/": this one, the request for a mobile
                // confirmation and the confirmation itself. The check on the path cannot tell them
                // apart, so it would not notice if one were sent in place of another.
                s.updateClientInfo(uuid, { { "first_name", "Annie" } }, here, token, {}, ok, ko);
            } },
        { "ApiCommand", "POST /payment_profiles",
            [&](auto& s, auto ok, auto ko) {
                // Placed before the delete case, which names "pp-added-1" and not profileUUID, the
                // profile the rest of the table relies on.
                s.createCard({ { "card_number", "4111111111111111" } }, false, here, token, {}, ok, ko);
            } },
        { "ApiCommand", "PUT /payment_profiles/",
            [&](auto& s, auto ok, auto ko) {
                // Uses the selected profile's uuid, as does the bill payment that follows, so that
                // profile must still exist at this point.
                s.updateCardForUUID(profileUUID, { { "billing_zip", "10001" } }, here, token, {}, ok, ko);
            } },
        { "ApiCommand", "PUT /client_bills/",
            [&](auto& s, auto ok, auto ko) { s.payBill("77", here, profileUUID, token, {}, ok, ko); } },
        { "ApiCommand", "PUT /clients/",
            [&](auto& s, auto ok, auto ko) { s.requestMobileConfirmation(uuid, here, token, {}, ok, ko); } },
        { "ApiCommand", "PUT /clients/",
            [&](auto& s, auto ok, auto ko) { s.confirmMobile(uuid, "1234", here, token, {}, ok, ko); } },
        { "ApiCommand", "POST /account_invitations",
            [&](auto& s, auto ok, auto ko) {
                s.sendAccountInvitationWithContactsArray(Json::array({ "a@b.c" }), std::nullopt, true, token, here, {},
                    ok, ko);
            } },
        { "ApiCommand", "GET /upgrades/lookup_upgrade",
            [&](auto& s, auto ok, auto ko) { s.checkCurrentVersionWithToken(token, {}, ok, ko); } },
        { "ApiCommand", "POST /third_party_identities",
            [&](auto& s, auto ok, auto ko) {
                // Has to come before the unlink case, which names the same "spovan" type.
                s.linkThirdPartyIdentityWithType("spovan", "spovan_token", "access", token, here, {}, ok, ko);
            } },
        { "ApiCommand", "DELETE /third_party_identities/",
            [&](auto& s, auto ok, auto ko) { s.unlinkThirdPartyIdentityWithType("spovan", token, here, {}, ok, ko); } },
        { "ApiCommand", "DELETE /payment_profiles/",
            [&](auto& s, auto ok, auto ko) { s.deleteCardForUUID("pp-added-1", here, token, {}, ok, ko); } },
        { "Login", nullptr,
            [&](auto& s, auto ok, auto ko) {
                // Signs in by email and password, without a token, after the commands that need
                // the token have been sent.
                s.safeSignInWithUsername(email, "secret", here, {}, ok, ko);
            } },
        { "SignUpClient", nullptr,
            [&](auto& s, auto ok, auto ko) {
                // Signs up with an email of its own, different from the seeded rider's, and passes
                // no token.
                s.signUpWithValues({ { "email", "cy@example.com" }, { "firstName", "Cy" } }, here, false, false,
                    std::nullopt, {}, ok, ko);
            } },
    };
    auto service = RQServiceRider::sharedInstance();
    for (const auto& c : cases) {
        // Names the case in any failure below, such as "ApiCommand GET /clients/validate". Rows
        // with the same prefix give the same trace.
        SCOPED_TRACE(std::string(c.messageType) + (c.apiCommand ? std::string(" ") + c.apiCommand : ""));
        const auto before = received().size();
        // A fresh outcome for each case, so that flags set by the one before cannot satisfy the
        // wait.
        auto outcome = std::make_shared<CommandOutcome>();
        c.send(*service, succeededInto(outcome), failedInto(outcome));
        // Each command is answered before the next is sent. Going on without an answer could let a
        // late message upset the next case's count, so this one is an ASSERT.
        ASSERT_TRUE(waitFor(outcome));
        // Only an EXPECT, so that after a failure the checks below still run and can print the
        // answer.
        EXPECT_TRUE(outcome->succeeded);
        ASSERT_TRUE(outcome->json);
        const std::string answer = outcome->json->dump();
        // Searches the whole answer as text, so either phrase is found at whatever depth it
        // stands.
        EXPECT_EQ(answer.find("Unknown messageType"), std::string::npos) << answer;
        EXPECT_EQ(answer.find("no such command"), std::string::npos) << answer;

        auto messages = received();
        // Exactly one message per command: with 5 logged before, there must be 6 now. The clock is
        // not moved inside the loop, so no periodic ping falls due and adds one of its own. This
        // also makes the last entry the one just sent.
        ASSERT_EQ(messages.size(), before + 1);
        const auto& arrived = messages.back();
        EXPECT_EQ(arrived.messageType, c.messageType);
        if (c.apiCommand) {
            // The method and path travel inside the message body and are joined to the form used
            // in the table. A field that is missing or no string makes get throw, which fails the
            // test.
            auto body = Json::parse(arrived.body);
            const std::string command = body["apiMethod"].get<std::string>() + " " + body["apiUrl"].get<std::string>();
            // Only the start is compared, because some paths go on with an id: "DELETE
            // /payment_profiles/pp-added-1" matches the row "DELETE /payment_profiles/".
            EXPECT_TRUE(command.starts_with(c.apiCommand)) << command;
        }
    }
    // Read after the cancellation, so this counts rides made, not rides under way. A second ride
    // would mean that Pickup took effect twice or that another message created one.
    EXPECT_EQ(sandbox.ridesCreated(kToken), 1);
}

} // namespace
} // namespace tavo::test
