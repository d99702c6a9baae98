// The whole ride in the application the program runs, against the in-process sandbox on the
// manual clock: the steps of the ride as a rider takes them (RideSteps.h), with the bodies of the
// messages they send; and every fault the sandbox can play, once at each message of that ride
// that the request screen's fault tests (RideRequestScreenTest.cpp: "Pickup" and
// "PickupCanceledClient") do not already take: the ping that brings the driver, the destination's
// "SetDestination", the trip's "SetDestination", "SetUseCredits" and "SelectPaymentProfile" and the
// receipt's "RatingDriver". Whatever the fault, the screen shows what the service has within two
// pings, and nothing the rider did is lost or done twice; a message whose answer stalls longer
// than a ping interval never stops the pings.

#include "FaultKinds.h"
#include "HeadlessApplicationFixture.h"
#include "RideSteps.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Screen.h"
#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/App/RQWindow.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQTripRatingSender.h"
#include "rider/Request/RQRequestViewController.h"
#include "rider/UI/RQAlertController.h"
#include "sandbox/DispatchService.h"

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>

namespace tavo::test {
namespace {

using rider::RQRequestViewController;
using sandbox::RideState;

class RideFaultMatrixTest : public HeadlessApplicationFixture {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        platform::Screen::main().setSize(platform::Screen::kSize375x667);
        organisationProfile = sandbox.addOrganisationProfile(kToken, kRideOrganisation).value_or("");
        ASSERT_FALSE(organisationProfile.empty());
    }

    static std::shared_ptr<RQRequestViewController> screen()
    {
        const auto panel = rider::RQSharedRootContainerRider()->panelNavigationViewController();
        return panel ? std::dynamic_pointer_cast<RQRequestViewController>(panel->requestViewController()) : nullptr;
    }

    // The bodies of the messages of `type` the sandbox received, in order.
    std::vector<platform::Json> bodiesOf(const std::string& type) const
    {
        std::vector<platform::Json> bodies;
        for (const auto& message : sandbox.messages()) {
            if (message.messageType == type)
                bodies.push_back(platform::Json::parse(message.body, nullptr, false));
        }
        return bodies;
    }
    std::size_t countOf(const std::string& type) const { return bodiesOf(type).size(); }
    // The messages other than pings received from the `from`th on.
    std::vector<std::string> commandsSince(std::size_t from) const
    {
        std::vector<std::string> types;
        const auto all = sandbox.messages();
        for (auto i = from; i < all.size(); ++i) {
            if (all[i].messageType != "PingClient")
                types.push_back(all[i].messageType);
        }
        return types;
    }
    int ratingsTaken()
    {
        const auto ratings = sandbox.service().ratings(kToken);
        return static_cast<int>(std::ranges::count_if(ratings, [](const platform::Json& r) { return r.value("taken", false); }));
    }

    std::optional<std::string> runSteps(std::string_view upTo)
    {
        for (const auto& step : kRideSteps) {
            if (step.name == upTo)
                return std::nullopt;
            if (auto error = run(step.script))
                return std::string(step.name) + ": " + *error;
        }
        return std::nullopt;
    }
    static const RideStep& step(std::string_view name)
    {
        return *std::ranges::find_if(kRideSteps, [&](const RideStep& s) { return s.name == name; });
    }

    std::string organisationProfile;
};

TEST_F(RideFaultMatrixTest, TheWholeRideTapByTapWithTheMessagesItSends)
{
    sandbox.setAutoAdvance(kRideAutoAdvancePings);
    launch();
    const std::map<std::string, std::vector<std::string>> sentBy {
        { "destination", { "SetDestination" } },
        { "request", { "Pickup" } },
        { "cancel", { "PickupCanceledClient" } },
        { "second request", { "Pickup" } },
        { "share", { "ShareYoRide" } },
        { "new destination", { "SetDestination" } },
        // Credits go off as the organisation pays.
        { "payment", { "SetUseCredits", "SelectPaymentProfile" } },
        { "rating", { "RatingDriver" } },
    };
    for (const auto& step : kRideSteps) {
        SCOPED_TRACE(step.name);
        const auto before = sandbox.messages().size();
        ASSERT_EQ(run(step.script), std::nullopt) << ::testing::PrintToString(lines());
        const auto expected = sentBy.contains(step.name) ? sentBy.at(step.name) : std::vector<std::string> {};
        EXPECT_EQ(commandsSince(before), expected);
        if (std::string_view(step.name) == "accepted") {
            // The driver arrives with no change of the rider's status: the screen notices.
            ASSERT_EQ(waitFor("the driver's arrival", [] { return screen()->hasDriverArrived(); }), std::nullopt);
        }
        if (std::string_view(step.name) == "on trip" || std::string_view(step.name) == "new destination") {
            // The destination field names where the trip goes, as its route and pin show.
            const auto& overlay = screen()->addressOverlayView();
            ASSERT_TRUE(overlay->dropoffLocation());
            EXPECT_EQ(platform::Accessibility::findOnScreen("address overlay destination")->accessibilityValue(),
                overlay->dropoffLocation()->displayName().value_or("?"));
        }
    }

    // What the screens sent, as the service read it.
    const auto estimate = bodiesOf("SetDestination").at(0);
    EXPECT_EQ(estimate.value("performFareEstimate", false), true);
    EXPECT_EQ(estimate.value("vehicleViewId", 0), kRideProductId);
    ASSERT_TRUE(estimate["destination"].is_object()) << estimate.dump();
    const auto requests = bodiesOf("Pickup");
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.value("vehicleViewId", 0), kRideProductId);
        EXPECT_TRUE(request["pickupLocation"].is_object());
        EXPECT_EQ(request["destination"], estimate["destination"]) << "the searched place is the ride's destination";
        EXPECT_FALSE(request.value("paymentProfileId", "").empty());
    }
    EXPECT_EQ(bodiesOf("SelectPaymentProfile").at(0).value("paymentProfileId", ""), organisationProfile);
    const auto rating = bodiesOf("RatingDriver").at(0);
    EXPECT_EQ(rating.value("rating", 0), 5);
    EXPECT_FALSE(rating.value("tripId", "").empty());

    // One ride for the second request, its rating taken, back to looking with the receipt gone.
    EXPECT_EQ(sandbox.ridesCreated(kToken), 2);
    EXPECT_EQ(ratingsTaken(), 1);
    EXPECT_EQ(sandbox.rideState(kToken), RideState::Looking);
    EXPECT_FALSE(platform::Accessibility::findOnScreen("receipt.star.5"));
    EXPECT_TRUE(rider::RQAlertController::activeAlertControllers().empty());
}

// The fault matrix: a case per message and fault kind. The ride goes straight to where the
// message is sent (the sandbox moves it there), the fault is played at it, released where it
// waits, and two pings later the screen and the service agree.
struct MatrixMessage {
    const char* type;
    const char* caseName;
};
constexpr MatrixMessage kMatrixMessages[] = {
    { "PingClient", "DriverAcceptsThroughAFaultyPing" },
    { "SetDestination", "DestinationSearched" },
    { "ShareYoRide", "RideShared" },
    { "SetDestination", "DestinationChangedOnTheTrip" },
    { "SetUseCredits", "CreditsChangedOnTheTrip" },
    { "SelectPaymentProfile", "PaymentChangedOnTheTrip" },
    { "RatingDriver", "ReceiptRated" },
};

class RideFaultMatrixCase : public RideFaultMatrixTest,
                            public ::testing::WithParamInterface<std::tuple<MatrixMessage, const char*>> {
protected:
    // Two pings, and a little for the answer of the second.
    static constexpr auto kTwoPings = std::chrono::seconds(9);

    const char* type() const { return std::get<0>(GetParam()).type; }
    std::string caseName() const { return std::get<0>(GetParam()).caseName; }
    std::string kind() const { return std::get<1>(GetParam()); }

    // The fault goes to the next message of the type; the taps in `script` send it. Once it has
    // arrived it is let go where it waits.
    void throughFault(const std::string& script)
    {
        // Only a refusal has words: a redirection's text would be its target, and "Not now" read as
        // an address leads back to the same host rather than to another.
        const auto fault = *sandbox::faultKindNamed(kind());
        sandbox.failNext(
            type(), { .kind = fault, .text = fault == sandbox::FaultKind::Error ? "Not now" : "" });
        const auto before = countOf(type());
        ASSERT_EQ(run(script), std::nullopt) << ::testing::PrintToString(lines());
        ASSERT_EQ(waitFor("the message under the fault", [&] { return countOf(type()) > before; }), std::nullopt);
        if (kind() == "hold" || kind() == "stall") {
            ASSERT_TRUE(sandbox.waitForWaiting(type(), 1));
        }
        if (kind() == "stall" && std::string_view(type()) != "PingClient") {
            // Held past the ping interval, twice over: the pings go on beside it meanwhile.
            const auto pings = countOf("PingClient");
            EXPECT_EQ(waitFor("two pings while the message stalls", [&] { return countOf("PingClient") >= pings + 2; },
                          kTwoPings + 2 * rider::RQDispatchServer::kDefaultPingUpdateInterval),
                std::nullopt);
            ASSERT_TRUE(sandbox.waitForWaiting(type(), 1)) << "the message still stalls";
        }
        sandbox.release(type());
    }
    // Within two pings after the fault, `inStep` holds.
    void expectInStepWithinTwoPings(const std::string& what, const std::function<bool()>& inStep)
    {
        EXPECT_EQ(waitFor(what, inStep, kTwoPings), std::nullopt) << ::testing::PrintToString(lines());
    }
};

TEST_P(RideFaultMatrixCase, TheScreenIsInStepWithinTwoPingsAndNothingIsLostOrDoubled)
{
    const std::string message = type();
    launch();
    ASSERT_EQ(run(step("looking").script), std::nullopt);
    // The trip as the service has it, read as its next ping answer would carry it.
    const auto serviceTrip = [&] {
        return sandbox.service().handle(platform::Json { { "messageType", "PingClient" }, { "token", kToken } }.dump(), std::nullopt)
            .value("trip", platform::Json::object());
    };
    const auto onTrip = [&] {
        ASSERT_TRUE(sandbox.advanceTo(kToken, RideState::OnTrip));
        // The trip goes somewhere already: a new destination is confirmed before it is sent.
        ASSERT_TRUE(sandbox.setRideDestination(kToken, 37.7955, -122.3937, kRideDestinationName));
        ASSERT_EQ(run("wait-status OnTrip 30s\nadvance 5s"), std::nullopt) << ::testing::PrintToString(lines());
    };

    if (caseName() == "DestinationChangedOnTheTrip") {
        onTrip();
        if (HasFatalFailure())
            return;
        throughFault(step("new destination").script);
        // The destination field names the place the trip goes to as the service has it, and the
        // screen takes taps again.
        const auto shown = [] {
            const auto field = platform::Accessibility::findOnScreen("address overlay destination");
            return field ? field->accessibilityValue() : std::string("?");
        };
        const auto tripGoesTo = [] { return rider::RQTripRider::sharedInstance()->destinationLocation(); };
        expectInStepWithinTwoPings("the trip's destination on the screen", [&] {
            const auto& onScreen = screen()->addressOverlayView()->dropoffLocation();
            return onScreen && tripGoesTo() && onScreen->isEqual(*tripGoesTo())
                && shown() == onScreen->displayName().value_or("?") && !rider::RQWindow::mainAppWindow()->loadingView();
        });
        ASSERT_TRUE(tripGoesTo());
        const double latitude = serviceTrip()["destination"].value("latitude", 0.0);
        if (kind() == "hold" || kind() == "drip") {
            EXPECT_NE(latitude, 37.7955) << "the answer came, late: the new place";
        }
        if (kind() == "error") {
            EXPECT_EQ(latitude, 37.7955) << "refused: the trip goes where it went";
        }
    } else if (caseName() == "CreditsChangedOnTheTrip") {
        onTrip();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(run("tap \"driverCard.tripActions\"\nwait \"tripActions.changePayment\" 5s\nadvance 1s\n"
                      "tap \"tripActions.changePayment\"\nwait \"cardList.profile.1\" 10s\nadvance 1s"),
            std::nullopt);
        // The organisation pays: credits go off, then its expense memo is asked for; a refusal of
        // the credits change ends the change there.
        const bool refused = kind() == "error";
        // A change that failed for good (a redirection) flashes its failure over the memo first:
        // the save is tapped once the flash has gone.
        throughFault(refused ? "tap \"cardList.profile.1\"\nadvance 1s"
                             : "tap \"cardList.profile.1\"\nwait \"expenseMemo.save\" 5s\nadvance 1s\n"
                               "wait-tap \"expenseMemo.save\" 5s\ntap \"expenseMemo.save\"");
        const auto credits = [] {
            const auto info = rider::RQTripRider::sharedInstance()->paymentInfo();
            return info ? info->useCredits() : std::nullopt;
        };
        expectInStepWithinTwoPings("the trip's credits as the service has them", [&] {
            const auto service = serviceTrip();
            return service.contains("useCredits") && credits() == std::optional<bool>(service.value("useCredits", true))
                && !rider::RQWindow::mainAppWindow()->loadingView();
        });
        if (kind() == "hold" || kind() == "drip") {
            EXPECT_EQ(credits(), std::optional<bool>(false)) << "the answer came, late";
        }
        if (refused) {
            EXPECT_EQ(credits(), std::optional<bool>(true)) << "refused: the credits stay on";
        } else {
            ASSERT_EQ(run("wait-tap \"tripPayment.close\" 10s\ntap \"tripPayment.close\"\nadvance 2s"), std::nullopt)
                << ::testing::PrintToString(lines());
        }
    } else if (message == "PingClient") {
        ASSERT_EQ(run(step("confirming").script), std::nullopt);
        ASSERT_EQ(run(step("request").script), std::nullopt);
        ASSERT_TRUE(sandbox.advanceTo(kToken, RideState::Accepted));
        throughFault("advance 100ms");
        // The acceptance reaches the screen: the overlay gone, the driver card up.
        expectInStepWithinTwoPings("the driver's acceptance on the screen", [] {
            return screen()->status() == RQRequestViewController::kStatusWaitingForPickup && !screen()->dispatchOverlayView()
                && platform::Accessibility::findOnScreen("driverCard.tripActions");
        });
        EXPECT_EQ(sandbox.ridesCreated(kToken), 1);
        EXPECT_EQ(countOf("Pickup"), 1u);
    } else if (message == "SetDestination") {
        ASSERT_EQ(run(step("confirming").script), std::nullopt);
        throughFault("tap \"fare estimate button\"\nadvance 1s\ntype \"Ferry\"\nwait \"Ferry Building\" 10s\n"
                     "tap \"Ferry Building\"\nadvance 1s");
        // The place chosen stays the request's destination whatever became of its estimate; the
        // quote closes back to the confirm step and the request carries it, once.
        ASSERT_TRUE(screen()->tripRequestInfo()->destinationLocation());
        ASSERT_EQ(run("wait \"fare quote close button\" 9s\nadvance 1s\ntap \"fare quote close button\"\nadvance 1s\n"
                      "wait \"confirm.request\" 5s\ntap \"confirm.request\"\nwait-status Dispatching 30s"),
            std::nullopt)
            << ::testing::PrintToString(lines());
        const auto requests = bodiesOf("Pickup");
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_TRUE(requests[0]["destination"].is_object());
        EXPECT_EQ(sandbox.ridesCreated(kToken), 1);
    } else if (message == "ShareYoRide") {
        ASSERT_TRUE(sandbox.advanceTo(kToken, RideState::Accepted));
        ASSERT_TRUE(sandbox.setRideDestination(kToken, 37.7955, -122.3937, kRideDestinationName));
        ASSERT_EQ(run("wait-status WaitingForPickup 30s\nadvance 5s\ntap \"driverCard.tripActions\"\n"
                      "wait-tap \"tripActions.shareYourRide\" 5s"),
            std::nullopt);
        throughFault("tap \"tripActions.shareYourRide\"");
        // The text to send comes up once the service has shared the ride, late or at once;
        // otherwise the panel says why: the service's own words, or the network's failure.
        const auto shown = [](const std::string& what) { return platform::Accessibility::findOnScreen(what) != nullptr; };
        expectInStepWithinTwoPings("the share's outcome in the panel", [&] {
            return shown("messageCompose.cancel") || shown("Not now") || shown(rider::localized("network_error"));
        });
        if (kind() == "error") {
            EXPECT_TRUE(shown("Not now"));
        }
        if (kind() == "hold" || kind() == "drip") {
            EXPECT_TRUE(shown("messageCompose.cancel")) << "the answer came, late";
        }
    } else if (message == "SelectPaymentProfile") {
        ASSERT_TRUE(sandbox.advanceTo(kToken, RideState::Accepted));
        ASSERT_EQ(run("wait-status WaitingForPickup 30s\nadvance 1s\n"
                      "tap \"driverCard.tripActions\"\nwait \"tripActions.changePayment\" 5s\nadvance 1s\n"
                      "tap \"tripActions.changePayment\"\nwait \"cardList.profile.1\" 10s\nadvance 1s"),
            std::nullopt);
        // The organisation asks for an expense memo first; saving it sends the change.
        throughFault("tap \"cardList.profile.1\"\nwait \"expenseMemo.save\" 5s\nadvance 1s\ntap \"expenseMemo.save\"");
        // The trip pays with what the service has, and the screen takes taps again.
        const auto paying = [] {
            const auto info = rider::RQTripRider::sharedInstance()->paymentInfo();
            return info && info->paymentProfile() ? info->paymentProfile()->uuid().value_or("") : std::string();
        };
        expectInStepWithinTwoPings("the trip's payment as the service has it", [&] {
            return paying() == sandbox.service().riderSummary(kToken).value("paymentProfileId", "")
                && !rider::RQWindow::mainAppWindow()->loadingView();
        });
        if (kind() == "hold" || kind() == "drip") {
            EXPECT_EQ(paying(), organisationProfile) << "the answer came, late";
        }
        if (kind() == "error") {
            EXPECT_NE(paying(), organisationProfile) << "refused";
        }
        ASSERT_EQ(run("tap \"tripPayment.close\"\nadvance 2s"), std::nullopt) << ::testing::PrintToString(lines());
    } else if (message == "RatingDriver") {
        ASSERT_EQ(run(step("confirming").script), std::nullopt);
        ASSERT_EQ(run(step("request").script), std::nullopt);
        ASSERT_TRUE(sandbox.advanceTo(kToken, RideState::Rating));
        ASSERT_EQ(run(step("receipt").script), std::nullopt);
        throughFault("rate 5");
        // The receipt closes on the rider's stars and stays closed; a rating the service did not
        // take is kept and sent again after a ping, so that it is never lost.
        const auto receiptShown = [] { return platform::Accessibility::findOnScreen("receipt.star.5") != nullptr; };
        expectInStepWithinTwoPings("the receipt closed", [&] { return !receiptShown(); });
        EXPECT_EQ(waitFor("the rating taken", [&] { return sandbox.rideState(kToken) == RideState::Looking; },
                      rider::RQTripRatingSender::kResendDelay + kTwoPings),
            std::nullopt);
        EXPECT_FALSE(receiptShown());
        // Taken once: a rating sent again after its answer was lost finds the trip rated, and
        // every one the service received is the rider's five stars for that trip.
        EXPECT_EQ(sandbox.rideState(kToken), RideState::Looking);
        const auto ratings = sandbox.service().ratings(kToken);
        ASSERT_FALSE(ratings.empty());
        for (const auto& rating : ratings) {
            EXPECT_EQ(rating["tripId"], ratings[0]["tripId"]);
            EXPECT_EQ(rating["rating"], 5);
        }
    }
}

std::string matrixCaseName(const ::testing::TestParamInfo<std::tuple<MatrixMessage, const char*>>& info)
{
    return std::string(std::get<0>(info.param).caseName) + "_"
        + faultCaseName({ std::get<1>(info.param), info.index });
}

INSTANTIATE_TEST_SUITE_P(Matrix, RideFaultMatrixCase,
    ::testing::Combine(::testing::ValuesIn(kMatrixMessages), ::testing::ValuesIn(kFaultKinds)), matrixCaseName);

} // namespace
} // namespace tavo::test
