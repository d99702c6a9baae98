// The ride request on the request screen of the application the program runs, against the
// in-process sandbox: a whole ride from the callout tap through the confirm step, dispatching, a
// cancel and a second request to the trip; the headless rider's "request" taps the pickup callout
// and the confirm button, "cancel" holds the dispatching overlay's cancel button; and whatever
// fault the sandbox plays at the request or at the cancel, the screen shows the answer and is in
// step with the service within two pings.

#include "FaultKinds.h"
#include "HeadlessApplicationFixture.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/Request/RQDispatchOverlayView.h"
#include "rider/Request/RQRequestScreenSeam.h"
#include "rider/Request/RQRequestViewController.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQTitleBar.h"
#include "support/ViewTexts.h"

#include <algorithm>
#include <functional>

namespace tavo::test {
namespace {

using rider::RQDispatchOverlayView;
using rider::RQRequestViewController;

class RideRequestScreenTest : public HeadlessApplicationFixture {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        launch();
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 1s"), std::nullopt);
    }

    static std::shared_ptr<RQRequestViewController> screen()
    {
        const auto panel = rider::RQSharedRootContainerRider()->panelNavigationViewController();
        return panel ? std::dynamic_pointer_cast<RQRequestViewController>(panel->requestViewController()) : nullptr;
    }

    // Lets the clock run in small steps until `reached` holds; false after 30 s of clock. Answers
    // under way get real time before each step, so that a slow answer (one trickled in pieces)
    // comes back within a step or two of the clock however fast the machine runs, never after the
    // clock has run out.
    bool advanceUntil(const std::function<bool()>& reached)
    {
        return !waitFor("the outcome under the fault", reached, std::chrono::seconds(30));
    }
    // The first line starting with one of `prefixes` written after the first `from` lines.
    std::optional<std::string> lineAfter(std::size_t from, const std::vector<std::string>& prefixes)
    {
        const auto written = lines();
        for (std::size_t i = from; i < written.size(); ++i) {
            for (const auto& prefix : prefixes) {
                if (written[i].starts_with(prefix))
                    return written[i];
            }
        }
        return std::nullopt;
    }
    std::size_t countOf(const std::string& messageType) const
    {
        const auto messages = sandbox.messages();
        return static_cast<std::size_t>(std::ranges::count_if(messages, [&](const auto& m) { return m.messageType == messageType; }));
    }
    // The fault hits the next message of `type`, which the command sends; once the message has
    // arrived it is released, and the command's outcome line comes back.
    std::optional<std::string> commandThroughFault(const char* command, const std::string& type, sandbox::Fault fault)
    {
        const bool waitsForRelease = fault.kind == sandbox::FaultKind::Hold || fault.kind == sandbox::FaultKind::Stall;
        sandbox.failNext(type, std::move(fault));
        const auto sentBefore = countOf(type);
        const auto from = lines().size();
        headless->perform(command);
        if (!advanceUntil([&] { return countOf(type) > sentBefore; }))
            return std::nullopt;
        // A release frees only the answers already held back: a held answer is waited for first.
        if (waitsForRelease && !sandbox.waitForWaiting(type, 1))
            return std::nullopt;
        sandbox.release(type);
        std::optional<std::string> outcome;
        advanceUntil([&] { return (outcome = lineAfter(from, { "answered " + type, "failed " + type })).has_value(); });
        return outcome;
    }

    static std::vector<std::vector<std::string>> alerts()
    {
        std::vector<std::vector<std::string>> all;
        for (const auto& alert : rider::RQAlertController::activeAlertControllers())
            all.push_back(labelTexts(*alert->alertView()));
        return all;
    }
    static void expectOneAlertSaying(const std::string& text)
    {
        const auto shown = alerts();
        ASSERT_EQ(shown.size(), 1u) << ::testing::PrintToString(shown);
        EXPECT_NE(std::ranges::find(shown[0], text), shown[0].end()) << ::testing::PrintToString(shown[0]);
    }
    static void dismissAlerts()
    {
        const auto& active = rider::RQAlertController::activeAlertControllers();
        for (const auto& alert : std::vector(active.begin(), active.end()))
            alert->dismiss();
    }

    // The screen shows what the service has: dispatching with the overlay ready to cancel, or
    // looking without it.
    void expectInStep()
    {
        const auto state = sandbox.rideState(kToken);
        ASSERT_TRUE(state);
        const bool dispatching = *state == sandbox::RideState::Dispatching;
        EXPECT_EQ(screen()->status(), dispatching ? RQRequestViewController::kStatusDispatching : RQRequestViewController::kStatusLooking);
        if (dispatching) {
            ASSERT_TRUE(screen()->dispatchOverlayView());
            EXPECT_EQ(screen()->dispatchOverlayView()->state(), RQDispatchOverlayView::kStateRequesting);
        } else {
            EXPECT_EQ(screen()->dispatchOverlayView(), nullptr);
        }
    }

    std::vector<std::string> lastLines(std::size_t count)
    {
        const auto all = lines();
        return { all.end() - static_cast<std::ptrdiff_t>(std::min(count, all.size())), all.end() };
    }

    // After a fault, back to looking, a new request reaches dispatching as the first would have.
    void expectTheNextRequestGoesThrough()
    {
        backToLooking();
        headless->perform("request");
        ASSERT_EQ(run("wait-status Dispatching 30s"), std::nullopt) << ::testing::PrintToString(lastLines(8));
    }
    // Back to looking, whatever the last case left.
    void backToLooking()
    {
        dismissAlerts();
        if (sandbox.rideState(kToken) != sandbox::RideState::Looking) {
            headless->perform("cancel");
            const auto pingsBefore = countOf("PingClient");
            ASSERT_EQ(run("wait-status Looking 30s"), std::nullopt) << ::testing::PrintToString(lastLines(8)) << " pings " << pingsBefore << " -> " << countOf("PingClient") << " sandbox " << (int)*sandbox.rideState(kToken);
        }
        ASSERT_EQ(run("advance 2s"), std::nullopt);
        dismissAlerts();
    }
};

TEST_F(RideRequestScreenTest, TheRideCommandsTapTheCalloutAndConfirmAndHoldTheCancel)
{
    headless->perform("request");
    ASSERT_EQ(run("wait-status Dispatching 30s"), std::nullopt) << testing::PrintToString(lines());
    ASSERT_TRUE(screen()->dispatchOverlayView());
    EXPECT_EQ(screen()->status(), RQRequestViewController::kStatusDispatching);

    headless->perform("cancel");
    ASSERT_EQ(run("wait-status Looking 30s\nadvance 2s"), std::nullopt);
    EXPECT_EQ(screen()->dispatchOverlayView(), nullptr);
    EXPECT_EQ(screen()->status(), RQRequestViewController::kStatusLooking);
    EXPECT_TRUE(alerts().empty());

    const auto written = lines();
    const std::vector<std::string> expected { "sent Pickup", "state change from Looking to Dispatching", "answered Pickup: OK",
        "sent PickupCanceledClient", "state change from Dispatching to Looking", "answered PickupCanceledClient: OK" };
    auto at = written.begin();
    for (const auto& line : expected) {
        at = std::find(at, written.end(), line);
        ASSERT_NE(at, written.end()) << line << " in " << ::testing::PrintToString(written);
    }
    std::size_t pickups = 0;
    std::size_t cancels = 0;
    for (const auto& message : sandbox.messages()) {
        pickups += message.messageType == "Pickup";
        cancels += message.messageType == "PickupCanceledClient";
    }
    EXPECT_EQ(pickups, 1u);
    EXPECT_EQ(cancels, 1u);
}

TEST_F(RideRequestScreenTest, AWholeRideFromTheCalloutThroughConfirmACancelAndASecondRequestToTheTrip)
{
    const auto title = [] { return screen()->titleBar()->title(); };
    // The confirm step slides in; it takes taps once it is in place.
    ASSERT_EQ(run("tap \"set pickup location button\"\nadvance 1s"), std::nullopt);
    ASSERT_TRUE(screen()->isConfirmingRequest());
    ASSERT_TRUE(screen()->confirmViewController());
    EXPECT_EQ(title(), "CONFIRMATION");
    EXPECT_TRUE(platform::Accessibility::findOnScreen(rider::kRQConfirmButtonAccessibilityIdentifier));

    ASSERT_EQ(run("tap \"confirm.request\"\nwait-status Dispatching 30s"), std::nullopt);
    EXPECT_FALSE(screen()->isConfirmingRequest());
    EXPECT_EQ(screen()->confirmViewController(), nullptr);
    ASSERT_TRUE(screen()->dispatchOverlayView());
    EXPECT_TRUE(platform::Accessibility::findOnScreen("dispatch.cancel"));

    headless->perform("cancel");
    ASSERT_EQ(run("wait-status Looking 30s\nadvance 2s"), std::nullopt);
    EXPECT_EQ(screen()->dispatchOverlayView(), nullptr);
    EXPECT_EQ(screen()->status(), RQRequestViewController::kStatusLooking);

    headless->perform("request");
    ASSERT_EQ(run("wait-status Dispatching 30s"), std::nullopt);
    ASSERT_TRUE(sandbox.advance(kToken)); // The driver accepts.
    ASSERT_EQ(run("wait-status WaitingForPickup 30s\nadvance 2s"), std::nullopt);
    EXPECT_EQ(screen()->dispatchOverlayView(), nullptr);
    EXPECT_EQ(title(), "YOUR DRIVER IS ON THE WAY");
    ASSERT_TRUE(sandbox.advance(kToken)); // The driver arrives.
    // Within two pings: waiting on the answer, not only on the clock, as an answer takes real time.
    EXPECT_EQ(waitFor("the driver's arrival", [&] { return screen()->hasDriverArrived(); }, 9s), std::nullopt);
    EXPECT_EQ(title(), "YOUR DRIVER IS ARRIVING");
    ASSERT_TRUE(sandbox.advance(kToken)); // The trip starts.
    ASSERT_EQ(run("wait-status OnTrip 30s\nadvance 1s"), std::nullopt);
    EXPECT_EQ(screen()->status(), RQRequestViewController::kStatusOnTrip);
    EXPECT_EQ(title(), "ON TRIP");
    EXPECT_TRUE(alerts().empty());

    std::size_t pickups = 0;
    for (const auto& message : sandbox.messages())
        pickups += message.messageType == "Pickup";
    EXPECT_EQ(pickups, 2u);
}

// One fault kind a case, so that the kinds spread over the test processes.
class RideRequestFaultTest : public RideRequestScreenTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(RideRequestFaultTest, AtTheRequestLeavesTheScreenInStepWithinTwoPings)
{
    const std::string name = GetParam();
    const auto outcome
        = commandThroughFault("request", "Pickup", { .kind = *sandbox::faultKindNamed(name), .text = "No cars for you" });
    ASSERT_TRUE(outcome) << ::testing::PrintToString(lines());
    ASSERT_EQ(run("advance 8s"), std::nullopt);
    expectInStep();
    if (name == "error")
        expectOneAlertSaying("No cars for you"); // The service's refusal, said once.
    else
        EXPECT_TRUE(alerts().empty()) << *outcome << " " << ::testing::PrintToString(alerts());
    expectTheNextRequestGoesThrough();
}

TEST_P(RideRequestFaultTest, AtTheCancelLeavesTheScreenInStepWithinTwoPings)
{
    const std::string name = GetParam();
    headless->perform("request");
    ASSERT_EQ(run("wait-status Dispatching 30s\nadvance 1s"), std::nullopt);
    const auto outcome = commandThroughFault(
        "cancel", "PickupCanceledClient", { .kind = *sandbox::faultKindNamed(name), .text = "Your driver is on the way" });
    ASSERT_TRUE(outcome) << ::testing::PrintToString(lines());
    ASSERT_EQ(run("advance 8s"), std::nullopt);
    expectInStep();
    if (name == "error") {
        // Refused: the rider is told why and may hold the cancel again.
        expectOneAlertSaying("YOUR DRIVER IS ON THE WAY");
        EXPECT_EQ(sandbox.rideState(kToken), sandbox::RideState::Dispatching);
    }
    expectTheNextRequestGoesThrough();
}

INSTANTIATE_TEST_SUITE_P(Faults, RideRequestFaultTest, ::testing::ValuesIn(kFaultKinds), faultCaseName);

} // namespace
} // namespace tavo::test
