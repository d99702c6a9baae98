// The trip actions in the application the program runs, against the in-process sandbox, as a
// rider uses them during a ride: messaging the driver in the text composer, calling, changing the
// payment, sharing the ride (asked for a destination first when the ride has none, skipped or
// picked; the share link asked of the service; its refusal and a lost answer shown in the panel)
// and cancelling; each row opened whole on a ride with every row, at both screen sizes; a desktop
// that takes no call or text links; the ride ending under the share's destination search.

#include "HeadlessApplicationFixture.h"

#include "support/Snapshots.h"
#include "support/SourceDir.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Json.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/DeviceCapabilities.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageComposeViewController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQRequestScreenTripViews.h"
#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/Promotions/RQShareYourRideDestinationFlowViewController.h"
#include "rider/UI/RQTitleBar.h"
#include "support/Taps.h"
#include "rider/Request/RQRequestViewController.h"
#include "rider/Trip/RQTripActionsView.h"
#include "sandbox/SandboxModel.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using sandbox::RideState;

class TripActionsScreenTest : public HeadlessApplicationFixture {
protected:
    virtual platform::Size screenSize() const { return platform::Screen::kSize375x667; }
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        platform::Screen::main().setSize(screenSize());
        launch();
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s"), std::nullopt);
        ASSERT_TRUE(sandbox.advanceTo(kToken, RideState::Dispatching));
        ASSERT_EQ(run("wait-status Dispatching 30s\nadvance 5s"), std::nullopt);
        ASSERT_TRUE(sandbox.advanceTo(kToken, RideState::Accepted));
        ASSERT_EQ(run("wait-status WaitingForPickup 30s\nadvance 5s"), std::nullopt);
    }

    static std::shared_ptr<platform::View> find(const std::string& identifier)
    {
        auto window = platform::Window::keyWindow();
        return window ? platform::Accessibility::findByIdentifier(*window, identifier) : nullptr;
    }
    // The panel, shown or hidden.
    static std::shared_ptr<rider::RQTripActionsView> panel()
    {
        std::function<std::shared_ptr<rider::RQTripActionsView>(const std::shared_ptr<platform::View>&)> look
            = [&](const std::shared_ptr<platform::View>& view) -> std::shared_ptr<rider::RQTripActionsView> {
            if (auto found = std::dynamic_pointer_cast<rider::RQTripActionsView>(view))
                return found;
            for (const auto& child : view->subviews()) {
                if (auto found = look(child))
                    return found;
            }
            return nullptr;
        };
        auto window = platform::Window::keyWindow();
        return window ? look(window) : nullptr;
    }
    static std::string shareError()
    {
        auto actions = panel();
        const auto& label = actions ? actions->shareYourRideDetailViewErrorLabel() : nullptr;
        return label && label->alpha() > 0 ? label->text() : std::string();
    }
    static std::string composerText(const char* identifier)
    {
        auto label = std::dynamic_pointer_cast<platform::Label>(find(identifier));
        return label ? label->text() : std::string();
    }
    std::size_t sent(const std::string& type) const
    {
        const auto all = sandbox.messages();
        return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), [&](const auto& m) { return m.messageType == type; }));
    }
    // The named analytics events of the trip actions that reached the service, in order, with
    // the contact method or the status code where they carry one.
    std::vector<std::string> tripActionEvents() const
    {
        std::vector<std::string> names;
        for (const auto& body : sandbox.legacyEvents()) {
            const auto event = platform::Json::parse(body, nullptr, false);
            if (!event.is_object())
                continue;
            const auto name = event.value("eventName", "");
            if (!name.starts_with("ShareMyETA") && name != "ContactDriver")
                continue;
            const auto& parameters = event.contains("parameters") ? event["parameters"] : platform::Json();
            if (parameters.is_object() && parameters.contains("method"))
                names.push_back(name + " " + parameters["method"].get<std::string>());
            else if (parameters.is_object() && parameters.contains("statusCode"))
                names.push_back(name + " " + parameters["statusCode"].dump());
            else
                names.push_back(name);
        }
        return names;
    }
    // The tap events of the trip actions that reached the collector, in order.
    std::vector<std::string> tripActionTaps() const
    {
        static const std::vector<std::string> ours { "contact_driver_text", "fare_split_open", "share_eta_open", "share_eta_send" };
        std::vector<std::string> names;
        for (const auto& batch : sandbox.eventBatches("/event/user/")) {
            if (!batch.events.is_array())
                continue;
            for (const auto& event : batch.events) {
                if (!event.is_object() || event.value("type", "") != "tap")
                    continue;
                const auto name = event.value("name", "");
                if (std::ranges::count(ours, name))
                    names.push_back(name);
            }
        }
        return names;
    }
    std::optional<std::string> waitForTaps(std::vector<std::string> expected)
    {
        return waitFor("the taps " + ::testing::PrintToString(expected), [&] { return tripActionTaps() == expected; });
    }
    std::optional<std::string> waitForEvents(std::vector<std::string> expected)
    {
        return waitFor("the events " + ::testing::PrintToString(expected), [&] { return tripActionEvents() == expected; });
    }
    void openShare()
    {
        ASSERT_EQ(run("tap \"driverCard.tripActions\"\nwait \"tripActions.shareYourRide\" 5s\nadvance 1s\n"
                      "tap \"tripActions.shareYourRide\"\nadvance 1s"),
            std::nullopt)
            << ::testing::PrintToString(lines());
    }
    // The rider taps the dimmed screen above the panel, which closes it.
    void closePanel()
    {
        auto actions = panel();
        ASSERT_TRUE(actions);
        const auto at = actions->convertPoint({ actions->bounds().midX(), 40 }, nullptr);
        platform::Window::sendScreenTouch(platform::Finger::kTouchIdentifier, platform::TouchPhase::Began, at);
        platform::Window::sendScreenTouch(platform::Finger::kTouchIdentifier, platform::TouchPhase::Ended, at);
        ASSERT_EQ(run("advance 2s"), std::nullopt);
        EXPECT_TRUE(actions->isHidden());
    }
    static void snapshot(const std::string& name)
    {
        expectLooksLike(*platform::Renderer::renderScreen(), std::filesystem::path(TAVO_SOURCE_DIR) / "tests/rider/Trip/snapshots", name);
    }
};

TEST_F(TripActionsScreenTest, TheRiderMessagesCallsAndChangesThePayment)
{
    // A desktop that takes call and text links.
    platform::Application::shared().setURLOpener([](const std::string&) { return true; });
    // Messaging: the composer addressed to the driver; Send hands the text to the desktop.
    ASSERT_EQ(run("tap \"driverCard.tripActions\"\nwait \"tripActions.contactDriver\" 5s\nadvance 1s\n"
                  "tap \"tripActions.contactDriver\"\nadvance 1s\ntap \"tripActions.messageDriver\"\n"
                  "wait \"messageCompose.send\" 5s\nadvance 1s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_EQ(composerText(platform::MessageComposeViewController::kRecipientsIdentifier), "+15550199");
    ASSERT_EQ(run("tap \"messageCompose.send\"\nadvance 2s"), std::nullopt);
    EXPECT_FALSE(find(platform::MessageComposeViewController::kSendIdentifier));
    EXPECT_EQ(platform::Application::shared().openedURLsForTesting(), (std::vector<std::string> { "sms:+15550199" }));
    EXPECT_TRUE(panel()->isHidden());

    // Calling hands the number to the desktop.
    ASSERT_EQ(run("tap \"driverCard.tripActions\"\nwait \"tripActions.contactDriver\" 5s\nadvance 1s\n"
                  "tap \"tripActions.contactDriver\"\nadvance 1s\ntap \"tripActions.callDriver\"\nadvance 2s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_EQ(platform::Application::shared().openedURLsForTesting(), (std::vector<std::string> { "sms:+15550199", "tel:+15550199" }));
    EXPECT_EQ(waitForEvents({ "ContactDriver sms", "ContactDriver voice" }), std::nullopt) << ::testing::PrintToString(tripActionEvents());
    EXPECT_EQ(waitForTaps({ "contact_driver_text" }), std::nullopt) << ::testing::PrintToString(tripActionTaps());

    // Calling on a device that places no calls: the alert, and no link.
    platform::DeviceCapabilities::setCanPlacePhoneCalls(false);
    ASSERT_EQ(run("tap \"driverCard.tripActions\"\nwait \"tripActions.contactDriver\" 5s\nadvance 1s\n"
                  "tap \"tripActions.contactDriver\"\nadvance 1s\ntap \"tripActions.callDriver\"\n"
                  "wait \"This feature is not supported on this device.\" 5s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_EQ(platform::Application::shared().openedURLsForTesting().size(), 2U);
    ASSERT_EQ(run("advance 1s\ntap \"OK\"\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());
    closePanel();

    // Changing the payment opens the trip payment screen.
    ASSERT_EQ(run("tap \"driverCard.tripActions\"\nwait \"tripActions.changePayment\" 5s\nadvance 1s\n"
                  "tap \"tripActions.changePayment\"\nwait \"tripPayment.close\" 5s\nadvance 1s\n"
                  "tap \"tripPayment.close\"\nadvance 2s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
}

TEST_F(TripActionsScreenTest, SharingARideWithoutADestinationSkippedThenPicked)
{
    ASSERT_FALSE(rider::RQTripRider::sharedInstance()->destinationLocation()) << "the sandbox's ride goes nowhere yet";
    openShare();
    ASSERT_EQ(run("wait \"shareYourRide.skip\" 5s\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());

    // Skipped: the service gives the ride's link, which the text carries.
    ASSERT_EQ(run("tap \"shareYourRide.skip\"\nwait \"messageCompose.send\" 10s\nadvance 1s"), std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_EQ(sent("ShareYoRide"), 1U);
    EXPECT_EQ(waitForTaps({ "share_eta_open", "share_eta_send" }), std::nullopt) << ::testing::PrintToString(tripActionTaps());
    const auto body = composerText(platform::MessageComposeViewController::kBodyIdentifier);
    EXPECT_TRUE(body.starts_with("Follow my ride: " + sandbox.baseUrl() + "/share/")) << body;
    ASSERT_EQ(run("tap \"messageCompose.cancel\"\nadvance 2s"), std::nullopt);
    EXPECT_FALSE(find(platform::MessageComposeViewController::kSendIdentifier));
    EXPECT_TRUE(panel()->isHidden()) << "closed once the composer was up";

    // Picked: the place searched for goes to the request screen's destination worker, which sends
    // it to the service and, once it is taken, lets the text follow.
    openShare();
    ASSERT_EQ(run("wait \"shareYourRide.skip\" 5s\nadvance 1s\ntype \"Ferry\"\nwait \"Ferry Building\" 10s\n"
                  "tap \"Ferry Building\"\nadvance 2s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_FALSE(find(rider::kShareDestinationSkipIdentifier)) << "the destination step is gone";
    // The service took the destination: the text follows, over the request screen.
    ASSERT_EQ(run("wait \"messageCompose.send\" 10s\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());
    EXPECT_EQ(sent("SetDestination"), 1U);
    const auto panelScreen = rider::RQSharedRootContainerRider()->panelNavigationViewController();
    auto screen = panelScreen ? std::dynamic_pointer_cast<rider::RQRequestViewController>(panelScreen->requestViewController()) : nullptr;
    ASSERT_TRUE(screen);
    const auto& picked = screen->tripRequestInfo()->destinationLocation();
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->title(), "Ferry Building");
}

TEST_F(TripActionsScreenTest, WithADestinationTheTextComesAtOnce)
{
    ASSERT_TRUE(sandbox.setRideDestination(kToken, 37.7955, -122.3937, "Ferry Building"));
    ASSERT_EQ(waitFor("the ride's destination", [] { return rider::RQTripRider::sharedInstance()->destinationLocation() != nullptr; }),
        std::nullopt);
    openShare();
    ASSERT_EQ(run("wait \"messageCompose.send\" 5s\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());
    EXPECT_FALSE(find(rider::kShareDestinationSkipIdentifier)) << "no destination step";
    EXPECT_EQ(sent("ShareYoRide"), 1U);
    ASSERT_EQ(run("tap \"messageCompose.send\"\nadvance 2s"), std::nullopt);
    const auto& opened = platform::Application::shared().openedURLsForTesting();
    ASSERT_FALSE(opened.empty());
    EXPECT_TRUE(opened.back().starts_with("sms:?body=Follow%20my%20ride%3A%20")) << opened.back();
    EXPECT_EQ(waitForEvents({ "ShareMyETARequest", "ShareMyETASuccessful" }), std::nullopt)
        << ::testing::PrintToString(tripActionEvents());
    EXPECT_EQ(waitForTaps({ "share_eta_send" }), std::nullopt) << ::testing::PrintToString(tripActionTaps());

    // The trip has its link now: sharing again asks the service for nothing.
    openShare();
    ASSERT_EQ(run("wait \"messageCompose.send\" 5s\nadvance 1s\ntap \"messageCompose.cancel\"\nadvance 2s"), std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_EQ(sent("ShareYoRide"), 1U);

    // Cancelling the trip from the panel closes it and ends the ride.
    headless->perform("cancel");
    ASSERT_EQ(run("advance 3s\nwait-status Looking 30s\nadvance 2s"), std::nullopt) << ::testing::PrintToString(lines());
    EXPECT_TRUE(panel()->isHidden());
}

TEST_F(TripActionsScreenTest, ASharingFailureShowsInThePanel)
{
    struct Case {
        const char* name;
        sandbox::Fault fault;
        const char* shown;
    };
    const auto fault = [](sandbox::FaultKind kind, std::string text, int times) {
        sandbox::Fault made;
        made.kind = kind;
        made.text = std::move(text);
        made.times = times;
        return made;
    };
    const Case cases[] = {
        { "the service refuses", fault(sandbox::FaultKind::Error, "Sharing is off for this ride.", 1),
            "Sharing is off for this ride." },
        // Every try of the message fails, the retries too.
        { "the service fails", fault(sandbox::FaultKind::ServerError, {}, 0), "Network error. Please try again." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sandbox.failNext("ShareYoRide", c.fault);
        openShare();
        ASSERT_EQ(run("wait \"shareYourRide.skip\" 5s\nadvance 1s\ntap \"shareYourRide.skip\"\nadvance 1s"), std::nullopt);
        ASSERT_EQ(waitFor("the error in the panel", [] { return !shareError().empty(); }), std::nullopt);
        EXPECT_EQ(shareError(), c.shown);
        EXPECT_FALSE(find(platform::MessageComposeViewController::kSendIdentifier));
        closePanel();
    }
    EXPECT_EQ(waitForEvents({ "ShareMyETARequest", "ShareMyETAError 200", "ShareMyETARequest", "ShareMyETAError 500" }),
        std::nullopt)
        << ::testing::PrintToString(tripActionEvents());

    // A device that sends no texts says so before anything else.
    platform::DeviceCapabilities::setCanSendText(false);
    const auto shares = sent("ShareYoRide");
    openShare();
    EXPECT_EQ(shareError(), "Text messages are not available on this device.");
    EXPECT_FALSE(find(rider::kShareDestinationSkipIdentifier));
    EXPECT_EQ(sent("ShareYoRide"), shares);
}

// The application here has no opener, as a desktop with nothing to take "tel:" and "sms:" links:
// calling and messaging the driver tell the rider so rather than do nothing.
TEST_F(TripActionsScreenTest, OnADesktopThatTakesNoCallOrTextLinksTheRiderIsTold)
{
    ASSERT_EQ(run("tap \"driverCard.tripActions\"\nwait \"tripActions.contactDriver\" 5s\nadvance 1s\n"
                  "tap \"tripActions.contactDriver\"\nadvance 1s\ntap \"tripActions.callDriver\"\n"
                  "wait \"This feature is not supported on this device.\" 5s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_EQ(platform::Application::shared().openedURLsForTesting(), (std::vector<std::string> { "tel:+15550199" }));
    ASSERT_EQ(run("advance 1s\ntap \"OK\"\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());

    // The panel is still open at the driver's buttons: the composer's Send finds nothing to take the text.
    ASSERT_EQ(run("tap \"tripActions.messageDriver\"\nwait-tap \"messageCompose.send\" 5s\ntap \"messageCompose.send\"\n"
                  "wait \"This feature is not supported on this device.\" 5s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_EQ(platform::Application::shared().openedURLsForTesting(),
        (std::vector<std::string> { "tel:+15550199", "sms:+15550199" }));
    EXPECT_FALSE(find(platform::MessageComposeViewController::kSendIdentifier));
    ASSERT_EQ(run("advance 1s\ntap \"OK\"\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());
    // The call never went out, so it is not counted; the composer was opened, which counts.
    EXPECT_EQ(waitForEvents({ "ContactDriver sms" }), std::nullopt) << ::testing::PrintToString(tripActionEvents());
}

TEST_F(TripActionsScreenTest, TheTripEndingWhileTheShareSearchIsOpenLetsTheReceiptRise)
{
    ASSERT_TRUE(sandbox.advanceTo(kToken, RideState::OnTrip));
    ASSERT_EQ(run("wait-status OnTrip 30s\nadvance 5s"), std::nullopt);
    openShare();
    ASSERT_EQ(run("wait \"shareYourRide.skip\" 5s\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());

    ASSERT_TRUE(sandbox.advanceTo(kToken, RideState::Rating));
    ASSERT_EQ(run("wait-status Looking 30s\nwait-tap \"receipt.star.5\" 30s"), std::nullopt) << ::testing::PrintToString(lines());
    EXPECT_FALSE(find(rider::kShareDestinationSkipIdentifier)) << "the search went with the trip";
    // Closed, or gone with the trip's views.
    const auto actions = panel();
    EXPECT_TRUE(!actions || actions->isHidden());
    ASSERT_EQ(run("advance 1s\nrate 5\nadvance 3s"), std::nullopt) << ::testing::PrintToString(lines());
    EXPECT_FALSE(find("receipt.star.5"));
}

std::string sizeName(const platform::Size& size)
{
    return std::to_string(static_cast<int>(size.width)) + "x" + std::to_string(static_cast<int>(size.height));
}

// The screens the rows lead to, at both screen sizes: the text composer addressed to the driver,
// and the share's question of a destination for a ride that has none.
class TripActionsScreensTest : public TripActionsScreenTest, public ::testing::WithParamInterface<platform::Size> {
protected:
    platform::Size screenSize() const override { return GetParam(); }
};

TEST_P(TripActionsScreensTest, TheComposerAndTheShareDestinationShowWhole)
{
    platform::Application::shared().setURLOpener([](const std::string&) { return true; });
    ASSERT_EQ(run("tap \"driverCard.tripActions\"\nwait \"tripActions.contactDriver\" 5s\nadvance 1s\n"
                  "tap \"tripActions.contactDriver\"\nadvance 1s\ntap \"tripActions.messageDriver\"\n"
                  "wait-tap \"messageCompose.send\" 5s\nadvance 1s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    snapshot(sizedSnapshotName("trip_actions_message_composer", GetParam()));
    ASSERT_EQ(run("tap \"messageCompose.cancel\"\nadvance 2s"), std::nullopt) << ::testing::PrintToString(lines());
    closePanel();

    openShare();
    ASSERT_EQ(run("wait-tap \"shareYourRide.skip\" 5s\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());
    snapshot(sizedSnapshotName("trip_actions_share_destination", GetParam()));
    // Its title bar: the ride's share title, cancel and skip, and no close button.
    auto flow = screenShowing<rider::RQShareYourRideDestinationFlowViewController>("shareYourRide.skip");
    ASSERT_TRUE(flow);
    EXPECT_EQ(read(*flow->titleBar()->titleLabel()), "SHARE YOUR RIDE");
    EXPECT_EQ(read(*find("shareYourRide.cancel")), "CANCEL");
    EXPECT_EQ(read(*find("shareYourRide.skip")), "SKIP");
    EXPECT_FALSE(flow->showCloseButton());
    EXPECT_EQ(flow->destinationViewController()->searchMode(), 1) << "it searches for a drop-off";
    // Cancelled: the step goes, and the panel with it, and nothing is shared.
    ASSERT_EQ(run("tap \"shareYourRide.cancel\"\nadvance 2s"), std::nullopt) << ::testing::PrintToString(lines());
    EXPECT_FALSE(find("shareYourRide.skip"));
    EXPECT_TRUE(panel()->isHidden());
    EXPECT_EQ(sent("ShareYoRide"), 0U);
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, TripActionsScreensTest,
    ::testing::Values(platform::Screen::kSize375x667, platform::Screen::kSize320x568),
    [](const ::testing::TestParamInfo<platform::Size>& info) { return "At" + sizeName(info.param); });

// A ride past the driver's arrival, which the rider may split, shows all five rows: each row that
// opens shows its whole detail, and its controls take the rider's taps.
class TripActionsRowsTest : public TripActionsScreenTest, public ::testing::WithParamInterface<platform::Size> {
protected:
    platform::Size screenSize() const override { return GetParam(); }
    void snapshotRow(const std::string& row) { snapshot(sizedSnapshotName("trip_actions_" + row, GetParam())); }
    // Reads what the view shows; a control, once it would take a tap (nothing over it, nothing of
    // its list in the way).
    enum class Takes { Taps, Nothing };
    std::optional<std::string> read(const std::string& identifierOrLabel, const std::string& shown, Takes takes = Takes::Taps)
    {
        const std::string step = "read \"" + identifierOrLabel + "\"";
        if (auto error = run(takes == Takes::Taps ? "wait-tap \"" + identifierOrLabel + "\" 1s\n" + step : step))
            return error;
        const std::string line = "read \"" + identifierOrLabel + "\": " + shown;
        if (!wrote(line))
            return "no line " + line + " in " + ::testing::PrintToString(lines());
        return std::nullopt;
    }
};

TEST_P(TripActionsRowsTest, EachRowOpensWholeWithTheSplitFareRowShown)
{
    ASSERT_TRUE(sandbox.advanceTo(kToken, RideState::Arrived));
    ASSERT_EQ(waitFor("the split fare row", [] { return rider::RQTripRider::sharedInstance()->canSplitFare(); }), std::nullopt);
    ASSERT_EQ(run("advance 5s\ntap \"driverCard.tripActions\"\nwait \"tripActions.splitFare\" 5s\nadvance 1s"), std::nullopt)
        << ::testing::PrintToString(lines());
    snapshotRow("all_rows");

    // Contact driver: both of its buttons, whole.
    ASSERT_EQ(run("tap \"tripActions.contactDriver\"\nadvance 1s"), std::nullopt);
    EXPECT_EQ(read(rider::RQTripActionsView::kCallDriverIdentifier, "CALL DRIVER"), std::nullopt);
    EXPECT_EQ(read(rider::RQTripActionsView::kMessageDriverIdentifier, "MESSAGE DRIVER"), std::nullopt);
    snapshotRow("contact_driver");
    ASSERT_EQ(run("tap \"tripActions.contactDriver\"\nadvance 1s"), std::nullopt) << "closes again";

    // Share your ride, on a device that sends no texts: the row says so in its detail.
    platform::DeviceCapabilities::setCanSendText(false);
    ASSERT_EQ(run("tap \"tripActions.shareYourRide\"\nadvance 1s"), std::nullopt);
    EXPECT_EQ(read("Text messages are not available on this device.", "Text messages are not available on this device.",
                  Takes::Nothing),
        std::nullopt);
    snapshotRow("share_your_ride");
    ASSERT_EQ(run("tap \"tripActions.shareYourRide\"\nadvance 1s"), std::nullopt);

    // Cancel trip: the question, YES and NO, and the warning with its link.
    ASSERT_EQ(run("tap \"tripActions.cancelTrip\"\nadvance 1s"), std::nullopt);
    EXPECT_EQ(read(rider::RQTripActionsView::kCancelConfirmIdentifier, "YES"), std::nullopt);
    EXPECT_EQ(read(rider::RQTripActionsView::kCancelKeepIdentifier, "NO"), std::nullopt);
    EXPECT_EQ(read(rider::RQTripActionsView::kCancelWarningIdentifier, "YOU MAY BE CHARGED A [CANCELLATION FEE]."), std::nullopt);
    snapshotRow("cancel_trip");
    ASSERT_EQ(run("tap \"tripActions.cancelWarning\"\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());
    const auto& opened = platform::Application::shared().openedURLsForTesting();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), "https://www.tavo.com/cities");
    // NO closes the question, which takes no taps then; the ride goes on.
    ASSERT_EQ(run("tap \"tripActions.cancelKeep\"\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());
    EXPECT_NE(run("tap \"tripActions.cancelConfirm\""), std::nullopt) << "the question is closed";
    EXPECT_EQ(sandbox.rideState(kToken), RideState::Arrived);

    // YES cancels the ride.
    ASSERT_EQ(run("tap \"tripActions.cancelTrip\"\nadvance 1s\ntap \"tripActions.cancelConfirm\"\nadvance 3s\n"
                  "wait-status Looking 30s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_EQ(sandbox.rideState(kToken), RideState::Looking);
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, TripActionsRowsTest,
    ::testing::Values(platform::Screen::kSize375x667, platform::Screen::kSize320x568),
    [](const ::testing::TestParamInfo<platform::Size>& info) { return "At" + sizeName(info.param); });

} // namespace
} // namespace tavo::test
