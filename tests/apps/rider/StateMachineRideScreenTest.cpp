// A whole ride on the state-machine request screen of the application the program runs, against
// the in-process sandbox: an employee who chose the state machine taps the callout and confirms,
// cancels the dispatching and requests again, rides with the driver to the end of the trip, and
// rates it from the receipt. The screen's machine follows each step; review snapshots of a few
// states.

#include "DrawnMap.h"
#include "FaultKinds.h"
#include "HeadlessApplicationFixture.h"

#include "support/Snapshots.h"

#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpRequestOperation.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/Developer/RQDeveloper.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/Networking/RQLogs.h"
#include "rider/Request/RQAddressOverlayView.h"
#include "rider/Request/RQDispatchOverlayView.h"
#include "rider/Request/RQNewRequestViewController.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQTitleBar.h"
#include "support/ViewTexts.h"
#include "sandbox/DispatchService.h"
#include "sandbox/SandboxModel.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

// A namespace of its own: the unity build puts this file beside others with stand-ins of the
// same names.
namespace tavo::test::state_machine_ride {
namespace {

using rider::RQNewRequestViewController;
using sandbox::RideState;

class StateMachineRideScreenTest : public HeadlessApplicationFixture {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        platform::Screen::main().setSize(screenSize());
        // An employee who chose the state machine on an earlier run: the setting is stored, and
        // holds again once the service says the rider is an employee.
        ASSERT_TRUE(sandbox.setEmployee(kToken, true));
        auto& isAdmin = rider::RQDeveloper::hooks().signedInRiderIsAdmin;
        const auto composed = isAdmin.function();
        isAdmin = [] { return true; };
        rider::RQDeveloperRider::sharedInstance()->setUseRequestStateMachine(true);
        isAdmin = composed;
        launch();
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 1s"), std::nullopt);
    }

    static std::shared_ptr<RQNewRequestViewController> screen()
    {
        const auto panel = rider::RQSharedRootContainerRider()->panelNavigationViewController();
        return panel ? std::dynamic_pointer_cast<RQNewRequestViewController>(panel->requestViewController()) : nullptr;
    }
    static std::int32_t state() { return screen() ? screen()->state() : -1; }
    static std::string title() { return screen()->titleBar()->title(); }

    // Moves the sandbox's ride on and lets the client see it.
    void rideTo(RideState to, const std::string& status)
    {
        ASSERT_TRUE(sandbox.advanceTo(kToken, to));
        ASSERT_EQ(run("wait-status " + status + " 30s\nadvance 5s"), std::nullopt) << ::testing::PrintToString(lines());
    }

    std::size_t received(const std::string& type) const
    {
        const auto messages = sandbox.messages();
        return static_cast<std::size_t>(std::ranges::count_if(messages, [&](const auto& m) { return m.messageType == type; }));
    }

    // The machine's last transition in the client's log (which keeps only its latest lines).
    static std::optional<std::string> lastTransition()
    {
        std::optional<std::string> last;
        std::istringstream logs(rider::RQLogs::logs());
        for (std::string line; std::getline(logs, line);) {
            const auto arrow = line.find(" -> ");
            const auto start = arrow == std::string::npos ? std::string::npos : line.rfind(": ", arrow);
            if (start == std::string::npos)
                continue;
            const auto from = line.substr(start + 2, arrow - start - 2);
            const auto to = line.substr(arrow + 4);
            const auto isState = [](const std::string& text) {
                return std::ranges::any_of(kStates, [&](const char* s) { return text == s; });
            };
            if (isState(from) && isState(to))
                last = from + " -> " + to;
        }
        return last;
    }
    static constexpr const char* kStates[] { "None", "Looking", "Looking (fullscreen)", "Confirming", "Dispatching",
        "Driver en route", "Driver arrived", "On trip" };

    virtual platform::Size screenSize() const { return platform::Screen::kSize375x667; }

    static std::filesystem::path snapshots() { return snapshotsBeside(__FILE__); }
    // The picture of the screen at its size ("NAME_375x667.png") once what the step asked of the service (the route, the map's
    // messages, the driver's picture) has arrived: answers come in real time whatever the clock
    // says, and a busy machine once took the picture before the map had followed them.
    void snapshot(const std::string& name)
    {
        platform::RunLoop::main().runUntil(
            [] { return platform::HttpRequestOperation::unansweredCount() == 0; }, std::chrono::seconds(10));
        ASSERT_EQ(run("advance 1s"), std::nullopt);
        expectLooksLikeAtScreenSize(*platform::Renderer::renderScreen(), snapshots(), name);
    }
};

// The whole ride at each phone size, with its pictures.
class StateMachineRideAtSizeTest : public StateMachineRideScreenTest, public ::testing::WithParamInterface<platform::Size> {
protected:
    platform::Size screenSize() const override { return GetParam(); }
};

TEST_P(StateMachineRideAtSizeTest, AWholeRideFromTheCalloutThroughACancelToTheRating)
{
    ASSERT_TRUE(screen()) << "the employee's choice shows the state-machine screen";
    EXPECT_EQ(state(), RQNewRequestViewController::kStateLooking);
    EXPECT_EQ(screen()->status(), rider::RQRequestViewController::kStatusLooking);
    EXPECT_EQ(screen()->analyticsImpressionEventName(), "looking");
    EXPECT_EQ(lastTransition(), "None -> Looking");

    // Confirm, then dispatching.
    ASSERT_EQ(run("tap \"set pickup location button\"\nadvance 1s"), std::nullopt);
    EXPECT_EQ(state(), RQNewRequestViewController::kStateConfirming);
    EXPECT_EQ(title(), "CONFIRMATION");
    EXPECT_EQ(lastTransition(), "Looking -> Confirming");
    snapshot("state_machine_confirming");
    ASSERT_EQ(run("tap \"confirm.request\"\nwait-status Dispatching 30s\nadvance 1s"), std::nullopt);
    EXPECT_EQ(state(), RQNewRequestViewController::kStateDispatching);
    ASSERT_TRUE(screen()->dispatchOverlayView());
    EXPECT_EQ(lastTransition(), "Confirming -> Dispatching");
    snapshot("state_machine_dispatching");

    // The rider holds the cancel: the overlay tells of it, then the screen is looking again.
    headless->perform("cancel");
    ASSERT_EQ(run("wait-status Looking 30s\nadvance 3s"), std::nullopt) << ::testing::PrintToString(lines());
    EXPECT_EQ(state(), RQNewRequestViewController::kStateLooking);
    EXPECT_EQ(screen()->dispatchOverlayView(), nullptr);
    EXPECT_TRUE(platform::Accessibility::findOnScreen("set pickup location button"));
    EXPECT_EQ(lastTransition(), "Dispatching -> Looking");

    // A new request, and the ride.
    headless->perform("request");
    ASSERT_EQ(run("wait-status Dispatching 30s\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());
    EXPECT_EQ(state(), RQNewRequestViewController::kStateDispatching);
    rideTo(RideState::Accepted, "WaitingForPickup");
    EXPECT_EQ(state(), RQNewRequestViewController::kStateDriverEnRoute);
    EXPECT_EQ(screen()->dispatchOverlayView(), nullptr);
    EXPECT_EQ(title(), "YOUR DRIVER IS ON THE WAY");
    EXPECT_EQ(screen()->analyticsImpressionEventName(), "accepted");
    EXPECT_EQ(lastTransition(), "Dispatching -> Driver en route");
    snapshot("state_machine_driver_en_route");

    ASSERT_TRUE(sandbox.advanceTo(kToken, RideState::Arrived));
    ASSERT_EQ(waitFor("the driver's arrival", [] { return state() == RQNewRequestViewController::kStateDriverArrived; }),
        std::nullopt);
    ASSERT_EQ(run("advance 2s"), std::nullopt);
    EXPECT_EQ(title(), "YOUR DRIVER IS ARRIVING");
    EXPECT_EQ(lastTransition(), "Driver en route -> Driver arrived");

    rideTo(RideState::OnTrip, "OnTrip");
    EXPECT_EQ(state(), RQNewRequestViewController::kStateOnTrip);
    EXPECT_EQ(title(), "ON TRIP");
    EXPECT_EQ(lastTransition(), "Driver arrived -> On trip");
    snapshot("state_machine_on_trip");

    // The trip ends: looking again, with the receipt to rate.
    rideTo(RideState::Rating, "Looking");
    EXPECT_EQ(state(), RQNewRequestViewController::kStateLooking);
    EXPECT_EQ(lastTransition(), "On trip -> Looking");
    ASSERT_EQ(run("wait \"receipt.star.5\" 10s\nadvance 1s"), std::nullopt);
    ASSERT_EQ(run("rate 5"), std::nullopt);
    ASSERT_EQ(waitFor("the rating taken", [&] { return sandbox.rideState(kToken) == RideState::Looking; }), std::nullopt)
        << ::testing::PrintToString(lines());
    ASSERT_EQ(run("advance 5s"), std::nullopt);
    EXPECT_FALSE(platform::Accessibility::findOnScreen("receipt.star.5")) << "the receipt has closed";
    EXPECT_EQ(state(), RQNewRequestViewController::kStateLooking);
    EXPECT_TRUE(platform::Accessibility::findOnScreen("set pickup location button"));
    snapshot("state_machine_looking_after_the_ride");

    EXPECT_EQ(received("Pickup"), 2u);
    EXPECT_EQ(received("PickupCanceledClient"), 1u);
    EXPECT_EQ(received("RatingDriver"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, StateMachineRideAtSizeTest, ::testing::ValuesIn(kPictureSizes), pictureSizeTestName);

// A request with a destination that the rider cancels and makes again keeps the destination in
// view: the address field names it and the map draws its pin and the route to it while the service
// dispatches the second request, which carries it.
TEST_F(StateMachineRideScreenTest, TheDestinationOfACancelledRequestStaysInViewForTheNextOne)
{
    sandbox.setRiderConfig("routeProvider", "apple");
    ASSERT_EQ(run("advance 5s\ntap \"set pickup location button\"\nadvance 1s\nwait-tap \"fare estimate button\" 5s\n"
                  "tap \"fare estimate button\"\nadvance 1s\ntype \"Ferry\"\nwait-tap \"Ferry Building\" 10s\n"
                  "tap \"Ferry Building\"\nadvance 1s\nwait \"fare estimate label\" 5s\nadvance 1s\n"
                  "tap \"fare quote close button\"\nadvance 1s\nwait-tap \"confirm.request\" 5s\n"
                  "tap \"confirm.request\"\nwait-status Dispatching 30s\nadvance 1s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    ASSERT_TRUE(screen()->tripRequestInfo()->destinationLocation());
    const auto destination = screen()->tripRequestInfo()->destinationLocation()->locationCoordinate2D();
    ASSERT_EQ(run("hold \"dispatch.cancel\" 1.5s\nwait-status Looking 30s\nadvance 3s"), std::nullopt)
        << ::testing::PrintToString(lines());
    ASSERT_EQ(state(), RQNewRequestViewController::kStateLooking);
    const auto namesDestination = [] {
        const auto texts = labelTexts(*screen()->addressOverlayView());
        return std::ranges::any_of(texts, [](const std::string& t) { return t.find("Ferry Building") != std::string::npos; });
    };
    EXPECT_TRUE(namesDestination()) << ::testing::PrintToString(labelTexts(*screen()->addressOverlayView()));

    ASSERT_EQ(run("wait-tap \"set pickup location button\" 10s\ntap \"set pickup location button\"\nadvance 1s\n"
                  "wait-tap \"confirm.request\" 5s\ntap \"confirm.request\"\nwait-status Dispatching 30s\nadvance 1s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    ASSERT_EQ(state(), RQNewRequestViewController::kStateDispatching);
    ASSERT_EQ(waitFor("the route while dispatching", [] { return DrawnMap(*screen()).routeEnd().has_value(); }), std::nullopt)
        << DrawnMap(*screen()).describe();
    ASSERT_EQ(run("advance 1s"), std::nullopt);

    EXPECT_TRUE(namesDestination()) << ::testing::PrintToString(labelTexts(*screen()->addressOverlayView()));
    const DrawnMap map(*screen());
    EXPECT_TRUE(map.shows(map.pin(rider::kRQPickupLocationAnnotationTypeDropoff))) << map.describe();
    ASSERT_TRUE(map.routeEnd()) << map.describe();
    EXPECT_TRUE(DrawnMap::near(*map.routeEnd(), destination)) << map.describe();
    std::vector<platform::Json> requests;
    for (const auto& message : sandbox.messages()) {
        if (message.messageType == "Pickup")
            requests.push_back(platform::Json::parse(message.body));
    }
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests.back().contains("destination")) << requests.back().dump();
}

// A ride the service is already dispatching when the screen comes shows the dispatching display,
// whose cancel ends it.
TEST_F(StateMachineRideScreenTest, ARequestAlreadyOutShowsTheDispatchingDisplayWithItsCancel)
{
    rideTo(RideState::Dispatching, "Dispatching");
    EXPECT_EQ(state(), RQNewRequestViewController::kStateDispatching);
    EXPECT_EQ(lastTransition(), "Looking -> Dispatching");
    ASSERT_TRUE(screen()->dispatchOverlayView());
    headless->perform("cancel");
    ASSERT_EQ(run("wait-status Looking 30s\nadvance 3s"), std::nullopt) << ::testing::PrintToString(lines());
    EXPECT_EQ(state(), RQNewRequestViewController::kStateLooking);
    EXPECT_EQ(screen()->dispatchOverlayView(), nullptr);
    EXPECT_EQ(received("PickupCanceledClient"), 1u);
}

// The rider cancels the ride from the trip actions while the driver is on the way: the screen is
// looking again, with the pin and its callout.
TEST_F(StateMachineRideScreenTest, ARideCancelledOnTheWayReturnsToLooking)
{
    rideTo(RideState::Dispatching, "Dispatching");
    rideTo(RideState::Accepted, "WaitingForPickup");
    ASSERT_EQ(state(), RQNewRequestViewController::kStateDriverEnRoute);
    headless->perform("cancel");
    ASSERT_EQ(run("advance 3s\nwait-status Looking 30s\nadvance 2s"), std::nullopt) << ::testing::PrintToString(lines());
    EXPECT_EQ(state(), RQNewRequestViewController::kStateLooking);
    EXPECT_EQ(lastTransition(), "Driver en route -> Looking");
    EXPECT_TRUE(platform::Accessibility::findOnScreen("set pickup location button"));
    EXPECT_TRUE(screen()->titleBar()->showTavoLogo());
    EXPECT_EQ(received("PickupCanceledClient"), 1u);
}

// A refused request whose payment the rider replaces in the arrears modal takes the screen back
// into confirmation through the machine, so that the confirmation after it sends the request with
// the dispatching display.
TEST_F(StateMachineRideScreenTest, APaymentPickedInTheArrearsModalLeadsBackIntoConfirmationAndOnToDispatching)
{
    // The rider's one card, not the device's payment sheet, cannot be used.
    std::vector<std::string> cards;
    if (const auto& profiles = rider::RQSharedRider()->paymentProfiles()) {
        for (const auto& profile : *profiles)
            if (profile && !std::dynamic_pointer_cast<rider::RQApplePayPaymentProfile>(profile))
                cards.push_back(profile->uuid().value_or(""));
    }
    ASSERT_EQ(cards.size(), 1u);
    ASSERT_TRUE(sandbox.service().setUnavailablePaymentProfiles(kToken, cards));
    ASSERT_EQ(run("tap \"set pickup location button\"\nadvance 1s\nwait \"confirm.request\" 5s\n"
                  "tap \"confirm.request\"\nwait \"arrears.cardList\" 30s\nadvance 1s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_EQ(state(), RQNewRequestViewController::kStateLooking);
    EXPECT_EQ(lastTransition(), "Dispatching -> Looking");

    ASSERT_EQ(run("tap \"cardList.addCard\"\nwait \"card number\" 5s\nadvance 1s\ntap \"card number\"\n"
                  "type \"5555555555554444\"\ntype \"0530\"\ntype \"737\"\ntype \"94103\"\nadvance 1s\n"
                  "tap \"addCard.save\"\nwait \"cardList.profile.0\" 10s\nadvance 1s\n"
                  "tap \"cardList.profile.0\"\nadvance 1s\nwait \"confirm.request\" 5s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_EQ(state(), RQNewRequestViewController::kStateConfirming);
    EXPECT_EQ(lastTransition(), "Looking -> Confirming");

    ASSERT_EQ(run("tap \"confirm.request\"\nwait-status Dispatching 30s\nadvance 1s"), std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_EQ(state(), RQNewRequestViewController::kStateDispatching);
    EXPECT_TRUE(screen()->dispatchOverlayView());
    EXPECT_EQ(received("Pickup"), 2u);
    EXPECT_EQ(sandbox.ridesCreated(kToken), 1);
}

// Whatever the service does to a request, the screen ends in step with it: dispatching with the
// overlay, or looking without it and with the service's refusal said once; and the next request
// goes through.
class StateMachineRequestFaultTest : public StateMachineRideScreenTest, public ::testing::WithParamInterface<const char*> {
protected:
    static std::vector<std::vector<std::string>> alerts()
    {
        std::vector<std::vector<std::string>> all;
        for (const auto& alert : rider::RQAlertController::activeAlertControllers())
            all.push_back(labelTexts(*alert->alertView()));
        return all;
    }
};

TEST_P(StateMachineRequestFaultTest, LeavesTheScreenInStepWithTheService)
{
    const std::string name = GetParam();
    sandbox.failNext("Pickup", { .kind = *sandbox::faultKindNamed(name), .text = "No cars for you" });
    const auto sentBefore = received("Pickup");
    headless->perform("request");
    ASSERT_EQ(waitFor("the request's outcome",
                  [&] {
                      return received("Pickup") > sentBefore && !screen()->isSendingPickupRequest()
                          && std::ranges::any_of(lines(), [](const std::string& l) { return l.starts_with("answered Pickup") || l.starts_with("failed Pickup"); });
                  }),
        std::nullopt)
        << ::testing::PrintToString(lines());
    ASSERT_EQ(run("advance 8s"), std::nullopt);

    const auto ride = sandbox.rideState(kToken);
    ASSERT_TRUE(ride);
    if (*ride == RideState::Dispatching) {
        EXPECT_EQ(state(), RQNewRequestViewController::kStateDispatching);
        ASSERT_TRUE(screen()->dispatchOverlayView());
        headless->perform("cancel");
        ASSERT_EQ(run("wait-status Looking 30s\nadvance 3s"), std::nullopt);
    } else {
        EXPECT_EQ(state(), RQNewRequestViewController::kStateLooking) << *lastTransition();
        EXPECT_EQ(screen()->dispatchOverlayView(), nullptr);
    }
    const auto shown = alerts();
    if (name == "error") {
        ASSERT_EQ(shown.size(), 1u) << ::testing::PrintToString(shown);
        EXPECT_NE(std::ranges::find(shown[0], "No cars for you"), shown[0].end()) << ::testing::PrintToString(shown[0]);
    }
    headless->perform("dismiss");
    ASSERT_EQ(run("advance 2s"), std::nullopt);

    headless->perform("request");
    ASSERT_EQ(run("wait-status Dispatching 30s\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());
    EXPECT_EQ(state(), RQNewRequestViewController::kStateDispatching);
}

INSTANTIATE_TEST_SUITE_P(Faults, StateMachineRequestFaultTest,
    ::testing::Values("error", "refuse", "503", "malformed", "truncate"), faultCaseName);

} // namespace
} // namespace tavo::test::state_machine_ride
