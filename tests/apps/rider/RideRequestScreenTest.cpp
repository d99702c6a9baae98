// The ride request on the request screen of the application the program runs, against the
// in-process sandbox: the headless rider's "request" taps the pickup callout and the confirm
// button, "cancel" holds the dispatching overlay's cancel button, and whatever fault the sandbox
// plays at the request or at the cancel, the screen shows the answer and is in step with the
// service within two pings.

#include "HeadlessApplicationFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/Request/RQDispatchOverlayView.h"
#include "rider/Request/RQRequestScreenSeam.h"
#include "rider/Request/RQRequestViewController.h"
#include "rider/UI/RQAlertController.h"

#include <algorithm>
#include <functional>

namespace tavo::test {
namespace {

using rider::RQDispatchOverlayView;
using rider::RQRequestViewController;

// The confirm step as far as a rider taps it: a confirm button over the map.
class TappableConfirm final : public platform::Object, public rider::RQRequestScreenConfirmContent {
public:
    static std::shared_ptr<TappableConfirm> create()
    {
        auto confirm = std::make_shared<TappableConfirm>();
        auto button = platform::Button::create({ 20, 420, 335, 44 });
        button->setAccessibilityIdentifier(rider::kRQConfirmButtonAccessibilityIdentifier);
        button->addTarget(confirm.get(), [](TappableConfirm& self, platform::Control&) { self.confirmTapped(); },
            platform::ControlEvent::TouchUpInside);
        confirm->m_controller->view()->addSubview(button);
        return confirm;
    }

    std::shared_ptr<platform::ViewController> viewController() override { return m_controller; }
    void setNewConfirmationEnabled(bool) override { }
    void setDelegate(std::weak_ptr<rider::RQConfirmViewControllerDelegate> d) override { m_delegate = std::move(d); }
    void setShowTermsOfServiceButton(bool) override { }
    void setTripRequestInfo(const std::shared_ptr<rider::RQTripRequestInfo>&) override { }
    void setVehicleView(const std::shared_ptr<rider::RQVehicleView>&) override { }
    double bottomControlsHeight() const override { return 60; }
    void setETA(const std::optional<std::string>&, std::int64_t, bool) override { }
    void showAnimated(bool, std::optional<std::int64_t> fareID, std::optional<std::string>) override { m_fareID = fareID; }
    void hideAnimated(bool, std::function<void()> completion) override
    {
        if (completion)
            completion();
    }

private:
    void confirmTapped()
    {
        if (auto delegate = m_delegate.lock())
            delegate->confirmViewControllerConfirmed(*this, m_fareID, std::nullopt);
    }

    std::shared_ptr<platform::ViewController> m_controller = std::make_shared<platform::ViewController>();
    std::weak_ptr<rider::RQConfirmViewControllerDelegate> m_delegate;
    std::optional<std::int64_t> m_fareID;
};

void collectTexts(const platform::View& view, std::vector<std::string>& texts)
{
    if (const auto* label = dynamic_cast<const platform::Label*>(&view); label && !label->text().empty())
        texts.push_back(label->text());
    for (const auto& subview : view.subviews())
        collectTexts(*subview, texts);
}

class RideRequestScreenTest : public HeadlessApplicationFixture {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        rider::RQRequestScreenSeam::shared().makeConfirmViewController
            = [] { return std::static_pointer_cast<rider::RQRequestScreenConfirmContent>(TappableConfirm::create()); };
        launch();
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 1s"), std::nullopt);
    }

    static std::shared_ptr<RQRequestViewController> screen()
    {
        const auto panel = rider::RQSharedRootContainerRider()->panelNavigationViewController();
        return panel ? std::dynamic_pointer_cast<RQRequestViewController>(panel->requestViewController()) : nullptr;
    }

    // Lets the clock run in small steps until `reached` holds; false after 30 s of clock.
    bool advanceUntil(const std::function<bool()>& reached)
    {
        for (int tick = 0; tick < 120; ++tick) {
            if (reached())
                return true;
            if (run("advance 250ms"))
                return false;
        }
        return reached();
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
        sandbox.failNext(type, std::move(fault));
        const auto sentBefore = countOf(type);
        const auto from = lines().size();
        headless->perform(command);
        if (!advanceUntil([&] { return countOf(type) > sentBefore; }))
            return std::nullopt;
        sandbox.release(type);
        std::optional<std::string> outcome;
        advanceUntil([&] { return (outcome = lineAfter(from, { "answered " + type, "failed " + type })).has_value(); });
        return outcome;
    }

    static std::vector<std::vector<std::string>> alerts()
    {
        std::vector<std::vector<std::string>> all;
        for (const auto& alert : rider::RQAlertController::activeAlertControllers()) {
            std::vector<std::string> texts;
            collectTexts(*alert->alertView(), texts);
            all.push_back(texts);
        }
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

    // Back to looking, whatever the last case left.
    void backToLooking()
    {
        dismissAlerts();
        if (sandbox.rideState(kToken) != sandbox::RideState::Looking) {
            headless->perform("cancel");
            ASSERT_EQ(run("wait-status Looking 30s"), std::nullopt);
        }
        ASSERT_EQ(run("advance 2s"), std::nullopt);
        dismissAlerts();
    }
};

TEST_F(RideRequestScreenTest, TheRideCommandsTapTheCalloutAndConfirmAndHoldTheCancel)
{
    headless->perform("request");
    ASSERT_EQ(run("wait-status Dispatching 30s"), std::nullopt);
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

const char* const kFaultKinds[] = { "refuse", "stall", "reset", "truncate", "503", "5xx", "malformed", "error", "drip",
    "redirect", "hold" };

TEST_F(RideRequestScreenTest, EveryFaultAtTheRequestLeavesTheScreenInStepWithinTwoPings)
{
    for (const char* name : kFaultKinds) {
        SCOPED_TRACE(name);
        const auto outcome
            = commandThroughFault("request", "Pickup", { .kind = *sandbox::faultKindNamed(name), .text = "No cars for you" });
        ASSERT_TRUE(outcome) << ::testing::PrintToString(lines());
        ASSERT_EQ(run("advance 8s"), std::nullopt);
        expectInStep();
        if (std::string(name) == "error")
            expectOneAlertSaying("No cars for you"); // The service's refusal, said once.
        else
            EXPECT_TRUE(alerts().empty()) << *outcome << " " << ::testing::PrintToString(alerts());
        backToLooking();
    }
}

TEST_F(RideRequestScreenTest, EveryFaultAtTheCancelLeavesTheScreenInStepWithinTwoPings)
{
    for (const char* name : kFaultKinds) {
        SCOPED_TRACE(name);
        headless->perform("request");
        ASSERT_EQ(run("wait-status Dispatching 30s\nadvance 1s"), std::nullopt);
        const auto outcome = commandThroughFault(
            "cancel", "PickupCanceledClient", { .kind = *sandbox::faultKindNamed(name), .text = "Your driver is on the way" });
        ASSERT_TRUE(outcome) << ::testing::PrintToString(lines());
        ASSERT_EQ(run("advance 8s"), std::nullopt);
        expectInStep();
        if (std::string(name) == "error") {
            // Refused: the rider is told why and may hold the cancel again.
            expectOneAlertSaying("YOUR DRIVER IS ON THE WAY");
            EXPECT_EQ(sandbox.rideState(kToken), sandbox::RideState::Dispatching);
        }
        backToLooking();
    }
}

} // namespace
} // namespace tavo::test
