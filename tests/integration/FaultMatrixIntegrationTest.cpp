// Every way the sandbox can spoil an answer, once, at each message of a ride (the request, its
// cancellation, the periodic ping, the payment chosen, a fare split offered and a new destination
// on the trip, the rating, a share of another rider's fare accepted) and at the account's messages
// (the profile changed, a promotion applied, the mobile code asked for and given, an account's
// details and a promotion code checked as sign-up does, a log-in, a sign-up): the composed client
// never crashes or hangs, its rider status equals the sandbox's ride state within two pings of the
// fault clearing, no ride is ever requested twice and no account made twice.

#include "RiderIntegrationFixture.h"

#include "support/FaultOutcomes.h"

#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Networking/RQSupportServer.h"
#include "rider/Models/RQPersonWithCredentials.h"
#include "sandbox/DispatchService.h"
#include "sandbox/SandboxMobileConfirmation.h"
#include "sandbox/SupportService.h"

#include <cctype>
#include <string_view>
#include <tuple>

namespace tavo::test {
namespace {

using sandbox::FaultKind;
using sandbox::RideState;

const FaultKind kKinds[] = { FaultKind::Refuse, FaultKind::Stall, FaultKind::ResetMidBody, FaultKind::Truncate,
    FaultKind::Unavailable, FaultKind::ServerError, FaultKind::MalformedJson, FaultKind::Error,
    FaultKind::SlowDrip, FaultKind::Redirect, FaultKind::Hold };
// A help ticket goes to the support service, whose faults the sandbox names by path.
constexpr const char* kTicketPath = "/support/tickets";
// An API command goes by its route, as the sandbox's faults name it.
const char* const kMessages[] = { "PingClient", "Pickup", "PickupCanceledClient", "SelectPaymentProfile",
    "FareSplitInvite", "SetDestination", "RatingDriver", "FareSplitAccept", "ApiCommand PUT /clients/{id}",
    "ApiCommand POST /clients_promotions", "ApiCommand PUT /clients/{id}/request_mobile_confirmation",
    "ApiCommand PUT /clients/{id}/confirm_mobile", "ApiCommand GET /clients/validate",
    "ApiCommand GET /validate/promotion", "Login", "SignUpClient", kTicketPath };
constexpr std::string_view kApiCommand = "ApiCommand ";
// Another rider, on a trip, who offers this rider a share of the fare.
constexpr const char* kInviter = "matrix-inviter";
constexpr const char* kRiderNumber = "+14155550101";
// The rider's account, as a log-in gives it.
constexpr const char* kPassword = "matrix-password-1";
std::string riderEmail()
{
    return std::string(kToken) + "@sandbox.example";
}
// A new account's, as sign-up sends it.
constexpr const char* kNewEmail = "matrix.new@example.com";
// The messages given on the trip.
bool isTripMessage(const std::string& messageType)
{
    return messageType == "SelectPaymentProfile" || messageType == "FareSplitInvite" || messageType == "SetDestination";
}

class FaultMatrixTest : public RiderIntegrationFixture,
                        public ::testing::WithParamInterface<std::tuple<FaultKind, const char*>> {
protected:
    // Brings the ride to where the message is given: a ride asked for before a cancellation or a
    // periodic ping (whose answer then brings the driver's acceptance), a trip waiting for its
    // rating before the rating.
    void prepare(const std::string& messageType)
    {
        startPinging();
        if (messageType == "Pickup" || messageType.starts_with(kApiCommand) || messageType == kTicketPath)
            return;
        if (messageType == "Login") {
            ASSERT_TRUE(sandbox.addAccount(riderEmail(), kPassword));
            return;
        }
        if (messageType == "SignUpClient")
            return;
        if (messageType == "FareSplitAccept") {
            ASSERT_TRUE(sandbox.seedRider(kInviter));
            sandbox::MobileSetting number;
            number.number = kRiderNumber;
            number.countryIso2 = "US";
            number.confirmed = true;
            ASSERT_TRUE(sandbox.mobileConfirmation().set(kToken, number));
            ASSERT_TRUE(sandbox.advanceTo(kInviter, RideState::OnTrip));
            const platform::Json invite { { "messageType", "FareSplitInvite" }, { "token", kInviter },
                { "invitees", { kRiderNumber } } };
            ASSERT_EQ(sandbox.service().handle(invite.dump(), std::string(kInviter)).value("messageType", ""), "OK");
            nextPingProcessed();
            return;
        }
        auto pickup = requestRide();
        ASSERT_TRUE(waitFor(pickup));
        ASSERT_EQ(riderStatusText(), "Dispatching");
        if (messageType == "PingClient") {
            sandbox.advance(kToken);
        } else if (isTripMessage(messageType)) {
            sandbox.advanceTo(kToken, RideState::OnTrip);
            nextPingProcessed();
            ASSERT_EQ(riderStatusText(), "OnTrip");
        } else if (messageType == "RatingDriver") {
            sandbox.advanceTo(kToken, RideState::Rating);
            nextPingProcessed();
            ASSERT_TRUE(rider::RQSharedRider()->tripPendingRating());
        }
    }

    // The payment chosen again, a split offered to one number, or a new destination, as the trip's
    // screens send them.
    std::shared_ptr<CommandOutcome> giveOnTrip(const std::string& messageType)
    {
        auto outcome = std::make_shared<CommandOutcome>();
        auto signedIn = rider::RQSharedRider();
        auto service = rider::RQServiceRider::sharedInstance();
        auto here = rider::RQUserLocation::sharedInstance()->location();
        if (messageType == "SelectPaymentProfile") {
            rider::RQPaymentInfo payment;
            payment.setPaymentProfile(signedIn->selectedPaymentProfile());
            service->selectPaymentInfo(payment, here, signedIn->token(), {}, succeededInto(outcome), failedInto(outcome));
        } else if (messageType == "FareSplitInvite") {
            service->fareSplitInviteWithMobileNumbers(
                { "+14155550123" }, signedIn->token(), here, {}, succeededInto(outcome), failedInto(outcome));
        } else {
            const auto trip = rider::RQTripRider::sharedInstance();
            const auto pickup = trip ? trip->pickupLocation() : nullptr;
            const auto vehicleViewId = trip && trip->vehicleViewId() && trip->vehicleViewId()->is_number_integer()
                ? trip->vehicleViewId()->get<std::int64_t>()
                : rider::RQSharedCityRider()->defaultVehicleViewID().value_or(0);
            if (!pickup) {
                ADD_FAILURE() << "no trip pickup to set a destination for";
                outcome->failed = true;
                return outcome;
            }
            const auto destination
                = rider::RQLocation::create(platform::Coordinate2D { 37.7793, -122.4193 }, std::string("manual"));
            service->setDestinationWithCurrentLocation(pickup->location(), vehicleViewId, std::nullopt,
                pickup->pingFormattedLocation(), destination->pingFormattedLocation(), signedIn->token(), {},
                succeededInto(outcome), failedInto(outcome));
        }
        return outcome;
    }

    // The account's command of that route, as its screens send it.
    std::shared_ptr<CommandOutcome> giveCommand(const std::string& route)
    {
        auto outcome = std::make_shared<CommandOutcome>();
        auto signedIn = rider::RQSharedRider();
        auto service = rider::RQServiceRider::sharedInstance();
        auto here = rider::RQUserLocation::sharedInstance()->location();
        const std::string uuid = signedIn->uuid().value_or("");
        EXPECT_FALSE(uuid.empty());
        if (route.ends_with("/clients/validate"))
            service->validateAccountWithEmail(std::string("new.rider@example.com"), std::string("4155550199"),
                std::string("US"), std::string("never-written-9431"), here, {}, succeededInto(outcome), failedInto(outcome));
        else if (route.ends_with("/validate/promotion"))
            service->validatePromo(std::string("SPRING"), here, std::nullopt, {}, succeededInto(outcome), failedInto(outcome));
        else if (route.ends_with("/confirm_mobile"))
            service->confirmMobile(uuid, "1234", here, signedIn->token(), {}, succeededInto(outcome), failedInto(outcome));
        else if (route.ends_with("/request_mobile_confirmation"))
            service->requestMobileConfirmation(uuid, here, signedIn->token(), {}, succeededInto(outcome), failedInto(outcome));
        else if (route.ends_with("/clients_promotions"))
            service->applyPromo(std::string("SPRING"), here, std::nullopt, signedIn->token(), {}, succeededInto(outcome),
                failedInto(outcome));
        else
            service->updateClientInfo(uuid, platform::Json { { "firstName", "Ann" } }, here, signedIn->token(), {},
                succeededInto(outcome), failedInto(outcome));
        return outcome;
    }

    // How often the sandbox received the message: an API command counts only on its route.
    std::size_t sentCount(const std::string& messageType) const
    {
        if (messageType == kTicketPath)
            return ticketRequests();
        if (!messageType.starts_with(kApiCommand))
            return receivedCount(messageType);
        const std::string_view route = std::string_view(messageType).substr(kApiCommand.size());
        const auto space = route.find(' ');
        std::size_t count = 0;
        for (const auto& message : received("ApiCommand")) {
            const auto body = platform::Json::parse(message.body, nullptr, false);
            const std::string url = body.is_object() ? body.value("apiUrl", "") : "";
            std::string id;
            count += body.is_object() && body.value("apiMethod", "") == route.substr(0, space)
                && sandbox::apiRouteMatches(route.substr(space + 1), url.substr(0, url.find('?')), id);
        }
        return count;
    }
    // A help ticket about the rider's trips, as the help form files it (without photos).
    std::shared_ptr<CommandOutcome> fileTicket()
    {
        auto outcome = std::make_shared<CommandOutcome>();
        auto server = std::make_shared<rider::RQSupportServerRider>(
            rider::RQPersonWithCredentials::sharedInstance(), rider::RQUserLocation::sharedInstance()->location());
        server->uploadTicketWithProblemId("prob-fare-review", std::nullopt,
            platform::Json { { "fk-details", "Charged twice" } }, platform::Json::object(),
            [outcome, server](std::optional<std::string>, rider::RQSupportServer::Error error) {
                (error ? outcome->failed : outcome->succeeded) = true;
            });
        return outcome;
    }
    // How often the ticket reached the support service, filed or not.
    std::size_t ticketRequests() const
    {
        const auto requests = sandbox.supportRequests();
        return static_cast<std::size_t>(std::ranges::count_if(requests, [](const auto& request) {
            return request.method == "POST" && request.path == kTicketPath;
        }));
    }

    // What the sandbox holds an answer under: the message's type.
    static std::string waiterKey(const std::string& messageType)
    {
        return messageType.starts_with(kApiCommand) ? std::string("ApiCommand") : messageType;
    }

    // Gives the message; none for the periodic ping, which the clock sends.
    std::shared_ptr<CommandOutcome> give(const std::string& messageType)
    {
        if (messageType == "Pickup")
            return requestRide();
        if (messageType == "PickupCanceledClient")
            return cancelRide();
        if (messageType == "RatingDriver")
            return rateTrip(5);
        if (isTripMessage(messageType))
            return giveOnTrip(messageType);
        if (messageType == "SignUpClient") {
            auto outcome = std::make_shared<CommandOutcome>();
            const platform::Json form { { "email", kNewEmail }, { "password", kPassword }, { "firstName", "Nia" },
                { "lastName", "Matrix" }, { "mobile", "4155550177" }, { "mobileCountryIso2", "US" },
                { "signupForm", "iphone" } };
            rider::RQServiceRider::sharedInstance()->signUpWithValues(form,
                rider::RQUserLocation::sharedInstance()->location(), false, false, std::nullopt, {},
                succeededInto(outcome), failedInto(outcome));
            return outcome;
        }
        if (messageType == "Login") {
            auto outcome = std::make_shared<CommandOutcome>();
            rider::RQServiceRider::sharedInstance()->safeSignInWithUsername(riderEmail(), kPassword,
                rider::RQUserLocation::sharedInstance()->location(), {}, succeededInto(outcome), failedInto(outcome));
            return outcome;
        }
        if (messageType == "FareSplitAccept") {
            auto outcome = std::make_shared<CommandOutcome>();
            auto signedIn = rider::RQSharedRider();
            rider::RQPaymentInfo payment;
            payment.setPaymentProfile(signedIn->selectedPaymentProfile());
            rider::RQServiceRider::sharedInstance()->fareSplitAcceptInvitationWithPaymentInfo(payment, signedIn->token(),
                rider::RQUserLocation::sharedInstance()->location(), {}, succeededInto(outcome), failedInto(outcome));
            return outcome;
        }
        if (messageType.starts_with(kApiCommand))
            return giveCommand(messageType);
        if (messageType == kTicketPath)
            return fileTicket();
        auto fireDate = controller->dispatchServer()->pendingPingFireDateForTesting();
        EXPECT_TRUE(fireDate.has_value());
        if (fireDate)
            clock().advance(*fireDate - platform::Clock::current().now());
        return nullptr;
    }
};

TEST_P(FaultMatrixTest, TheClientComesBackInStepWithTheServiceWithoutASecondRide)
{
    const auto [kind, messageType] = GetParam();
    prepare(messageType);
    if (HasFatalFailure())
        return;

    auto fault = faultOf(kind);
    fault.drip = std::chrono::milliseconds(2);
    sandbox.failNext(messageType, fault);
    const auto sent = sentCount(messageType);
    const auto answers = processed();
    auto outcome = give(messageType);
    if (kind == FaultKind::Stall || kind == FaultKind::Hold) {
        ASSERT_TRUE(sandbox.waitForWaiting(waiterKey(messageType), 1));
        sandbox.release(waiterKey(messageType));
    }
    // The fault clears: the message comes back one way or the other, and the cycle goes on.
    if (outcome) {
        ASSERT_TRUE(waitFor(outcome));
    }
    ASSERT_TRUE(waitForPingTimer());

    const auto [attempts, answered]
        = messageType == std::string(kTicketPath) ? expectedTicketFaultOutcome(kind) : expectedFaultOutcome(kind);
    EXPECT_EQ(sentCount(messageType) - sent, attempts);
    if (outcome) {
        EXPECT_EQ(outcome->succeeded, answered);
    } else {
        EXPECT_EQ(processed() > answers, answered);
    }

    for (int ping = 1; ping <= 2; ++ping)
        nextPing();
    EXPECT_EQ(riderStatusText(), sandboxStatusText());
    EXPECT_LE(sandbox.ridesCreated(kToken), 1);
    if (messageType == std::string("SignUpClient")) {
        // One account at most, and the client signed in as it whenever the service made it, also
        // when the first answer was lost and the sign-up went again.
        const auto made = sandbox.service().riderTokenWithEmail(kNewEmail);
        EXPECT_EQ(rider::RQSharedRider()->token().value_or(""), made.value_or(kToken));
        EXPECT_EQ(made.has_value(), answered && kind != FaultKind::Error);
    }
    if (messageType == std::string("Login"))
        EXPECT_EQ(rider::RQSharedRider()->token().value_or(""), kToken) << "the same rider, signed in once";
    if (messageType == std::string("FareSplitAccept")) {
        const auto split = sandbox.fareSplit(kInviter);
        ASSERT_TRUE(split.is_object() && split["invitees"].is_array() && split["invitees"].size() == 1u) << split.dump();
        // An "Error" answer is the service's refusal: it took nothing.
        EXPECT_EQ(split["invitees"][0].value("status", ""), answered && kind != FaultKind::Error ? "Accepted" : "Pending")
            << split.dump();
    }
    if (messageType == std::string(kTicketPath)) {
        // One ticket at most, and filed whenever the rider was told it was.
        const auto filed = sandbox.support().filedTickets().size();
        EXPECT_LE(filed, 1u);
        if (outcome && outcome->succeeded)
            EXPECT_EQ(filed, 1u);
    }
    if (messageType == std::string("FareSplitInvite")) {
        const auto split = sandbox.fareSplit(kToken);
        const std::size_t invited = split.is_object() && split["invitees"].is_array() ? split["invitees"].size() : 0;
        EXPECT_LE(invited, 1u) << "the number invited once: " << split.dump();
    }
    EXPECT_TRUE(logouts.empty());
}

INSTANTIATE_TEST_SUITE_P(EveryKindAtEveryMessage, FaultMatrixTest,
    ::testing::Combine(::testing::ValuesIn(kKinds), ::testing::ValuesIn(kMessages)), [](const auto& info) {
        std::string name = std::string(sandbox::faultKindName(std::get<0>(info.param))) + "_"
            + std::get<1>(info.param);
        std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)) && c != '_'; });
        return name;
    });

} // namespace
} // namespace tavo::test
