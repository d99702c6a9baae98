// The request screen's pending modals on the manual clock: which one a ping brings (push dialog,
// receipt, fare-split invitation, rewards enrolment, in that order), what holds them back, the
// second look 0.3 s later, the employee build dialogs; and the prompts' answers: the PayPal
// consent against a local dispatch server, the mobile verification and the modal cancels.

#include "RequestScreenMapFixture.h"

#include "rider/Request/RQRequestViewController.h"

#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/Map/FingeredMapController.h"
#include "rider/Map/RQLocationSearchViewController.h"
#include "rider/Map/RQRequestMapView.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/Networking/RQApiResponseError.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQPingResponseDelegate.h"
#include "rider/Networking/RQPushNotificationsSeam.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Payment/RQAddMoneyPromptViewController.h"
#include "rider/Payment/RQAmexMROptInViewController.h"
#include "rider/Payment/RQPaymentWindowSeam.h"
#include "rider/Request/RQAddressCell.h"
#include "rider/Request/RQAddressOverlayView.h"
#include "rider/Request/RQConfirmScreenSeam.h"
#include "rider/Request/RQConfirmViewController.h"
#include "rider/Request/RQRequestScreenSeam.h"
#include "rider/Trip/RQReceiptStarsView.h"
#include "rider/Trip/RQReceiptTripView.h"
#include "rider/Trip/RQReceiptViewController.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQModalViewController.h"
#include "rider/UI/RQPanelNavigation.h"
#include "support/LocalHttpServer.h"
#include "support/PingAnswerModels.h"
#include "support/PlatformTest.h"
#include "support/SourceDir.h"
#include "support/Taps.h"

#include "platform/foundation/Json.h"
#include "platform/location/Location.h"
#include "platform/location/LocationSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/web/PayPalConsent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQRequestViewController;

Json modalsRecorded(const std::string& name)
{
    auto json = Json::parse(readFixture(TAVO_SOURCE_DIR "/tests/fixtures", "pings/" + name + ".json"));
    json["client"]["activeExperiments"]["product_view"]["treatment_group_serial"] = 0;
    json["appConfig"]["useNewAddressEntry"] = false;
    return json;
}

// What may be pending for the rider in a looking answer.
struct PendingForRider {
    bool tripPendingRating { false };
    bool fareSplitInvitation { false };
    // "amex": the American Express card was never asked about the points programme; "visa": a
    // card of another kind was; "": none was.
    std::string rewardsCard;
};

Json lookingWith(const PendingForRider& pending)
{
    auto json = modalsRecorded("looking");
    if (pending.tripPendingRating)
        json["client"]["tripPendingRating"] = modalsRecorded("looking-rating")["client"]["tripPendingRating"];
    if (pending.fareSplitInvitation)
        json["fareSplit"] = modalsRecorded("looking-fare-split-invitation")["fareSplit"];
    // The card issuer's programme runs in the United States.
    if (!pending.rewardsCard.empty())
        json["city"]["countryIso2"] = "US";
    for (auto& profile : json["client"]["paymentProfiles"]) {
        const auto type = profile.value("cardType", "");
        if ((pending.rewardsCard == "amex" && type == "American Express") || (pending.rewardsCard == "visa" && type == "Visa"))
            profile["rewardInfo"] = { { "eligibleFor", "BE" }, { "enrolled", nullptr }, { "enabled", false } };
    }
    return json;
}

// A modal screen a later class brings, as far as the rider leaves it: BACK on the left of its title
// bar backs out of it, the close button on the right closes it.
class LeavableModal final : public rider::RQModalViewController {
public:
    void viewDidLoad() override
    {
        RQModalViewController::viewDidLoad();
        titleBar()->leftButton()->setTitle("BACK", platform::ControlState::Normal);
        titleBar()->setLeftButtonVisible(true);
        setShowCloseButton(true);
    }
    void leftTitleBarButtonTouchUpInside(rider::RQTitleBar&) override { cancelModalViewController(); }
    void rightTitleBarButtonTouchUpInside(rider::RQTitleBar&) override { closeModalViewController(); }
};

// A dialog a later class brings, as far as the screen drives it: it lies over the frame it is given,
// and its one button, "dialog.close", sends it away.
class RecordingDialog final : public rider::RQRequestScreenDialog {
public:
    RecordingDialog(const platform::Rect& frame, std::function<void(RecordingDialog&)> closed)
        : m_view(platform::View::create(frame))
    {
        auto close = platform::Button::create({ frame.width() / 2 - 40, frame.height() / 2 - 20, 80, 40 });
        close->setAccessibilityIdentifier("dialog.close");
        close->addTarget(nullptr, [this, closed = std::move(closed)](platform::Control&) { closed(*this); },
            platform::ControlEvent::TouchUpInside);
        m_view->addSubview(close);
    }
    std::shared_ptr<platform::View> view() override { return m_view; }
    void showDialog() override { ++shown; }
    int shown { 0 };

private:
    std::shared_ptr<platform::View> m_view;
};

class RequestScreenModalsTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        installRiderPingModels();
        // The device is in the recorded answers' city, over a map the rider's fingers move, where
        // the pickup callout takes the rider to the confirm step.
        platform::LocationSource::shared().setAuthorizationStatus(
            platform::AuthorizationStatus::AuthorizedWhenInUse);
        rider::RQUserLocation::sharedInstance()->setFakeLocation(platform::Location(kDevice));
        rider::RQRequestMapView::setMapControllerFactory([this](rider::RQMapEngine) {
            mapController = std::make_shared<FingeredMapController>();
            return mapController;
        });
        auto& seam = rider::RQRequestScreenSeam::shared();
        seam.makeConfirmViewController = [] { return rider::RQConfirmViewController::create(); };
        seam.hideLoading = [this] { ++requestLoadingHidden; };
        rider::RQPushNotificationsSeam::shared().registrationForRemoteNotificationsAttempted = [this] { return pushAttempted; };
        seam.makePushNotificationModalViewController = [this] {
            made.push_back("push");
            return std::static_pointer_cast<rider::RQModalViewController>(std::make_shared<LeavableModal>());
        };
        seam.makeFareSplitMapConfirmModalView = [this](const platform::Rect& frame, auto delegate, auto) {
            made.push_back("invitation");
            invitation = std::make_shared<RecordingDialog>(frame, [delegate](RecordingDialog& gone) {
                if (auto d = delegate.lock())
                    d->fareSplitMapConfirmModalViewDidDismiss(gone);
            });
            return std::static_pointer_cast<rider::RQRequestScreenDialog>(invitation);
        };
        seam.makeLaterScreen = [this](const std::string& className) {
            made.push_back(className);
            return std::static_pointer_cast<platform::ViewController>(std::make_shared<LeavableModal>());
        };
        // Every message the screen sends is answered; the offers' choices go through.
        http.setDefault(LocalHttpServer::Answer::json(200, R"({"messageType":"OK"})"));
        rider::RQBaseURL::sharedInstance()->setBaseURL(http.baseUrl());
        server = rider::RQDispatchServer::create();
        server->setDelaySuspendForPingSource([] { return false; });
        rider::RQServiceRider::sharedInstance()->setDispatchServer(server);
        auto& window = rider::RQPaymentWindowSeam::shared();
        window.showLoading = [this](const std::string& text) { panel.push_back("loading " + text); };
        window.hideLoading = [this] { panel.push_back("hidden"); };
        window.flashMessage = [this](const std::string& text, int style) { panel.push_back("flash " + text + " " + std::to_string(style)); };
        window.flashMessageForDuration = [this](const std::string& text, int style, auto, bool) {
            panel.push_back("flash " + text + " " + std::to_string(style));
        };
    }
    void TearDown() override
    {
        clock().advance(5s);
        runPending();
        m_window.reset();
        screen.reset();
        rider::RQServiceRider::sharedInstance()->setDispatchServer(nullptr);
        server.reset();
        rider::RQRequestMapView::setMapControllerFactory(nullptr);
        PlatformTest::TearDown();
    }

    // The screen loaded and shown on its own window, laid out for `answer`; `handOver` runs on the
    // new screen before it shows, as the root container hands it what it carries over.
    // With `inPanel` the screen stands in the panel container, as the application shows it, where its
    // menu button opens the side menu.
    void showScreen(const Json& answer, const std::function<void(RQRequestViewController&)>& handOver = {},
        bool inPanel = false)
    {
        applyPingAnswer(answer);
        screen = RQRequestViewController::create();
        if (handOver)
            handOver(*screen);
        m_window = platform::Window::create(platform::Rect(0, 0, 375, 667));
        if (inPanel) {
            sidePanel = rider::RQPanelNavigationViewController::create();
            sidePanel->setRequestViewController(screen);
            m_window->setRootViewController(sidePanel);
        } else {
            sidePanel.reset();
            m_window->setRootViewController(screen);
        }
        m_window->makeKeyAndVisible();
        runPending();
        screen->layoutForState(true);
        runPending();
    }
    // A processed ping as the root container hands it over, then `ms` on the clock.
    void ping(const Json& answer, std::chrono::milliseconds after = 300ms)
    {
        applyPingAnswer(answer);
        screen->layoutForState(true);
        screen->didUpdateModelWithPing();
        screen->showPendingModal();
        clock().advance(after);
        runPending();
    }
    void settle()
    {
        clock().advance(1s);
        runPending();
    }
    // The rider opens the side menu by the title bar's menu button, and closes it by a tap on the
    // strip of the screen left in sight.
    void openSideMenu()
    {
        ASSERT_TRUE(tap(*screen->titleBar()->leftButton()));
        settle();
        ASSERT_TRUE(sidePanel->isShowingMenu());
    }
    void closeSideMenu()
    {
        ASSERT_TRUE(tap(*sidePanel->closeMenuButton()));
        settle();
        ASSERT_FALSE(sidePanel->isShowingMenu());
    }
    // The rider taps the pickup field: the pickup search comes up over the screen.
    void openPickupSearch()
    {
        settle();
        ASSERT_TRUE(tap(*screen->addressOverlayView()->pickupAddressCell()));
        settle();
        ASSERT_TRUE(std::dynamic_pointer_cast<rider::RQLocationSearchViewController>(screen->presentedViewController()));
    }
    // The rider backs out of the pickup search with its CANCEL.
    void cancelPickupSearch()
    {
        const auto search = std::dynamic_pointer_cast<rider::RQLocationSearchViewController>(screen->presentedViewController());
        ASSERT_TRUE(search);
        ASSERT_TRUE(tap(*search->titleBar()->rightButton()));
        settle();
        ASSERT_FALSE(screen->presentedViewController());
    }
    // The rider taps the pickup callout once the map has come to rest, then REQUEST on the confirm
    // step, while the service holds its answer: the request is being sent until releaseRequest().
    void sendRequestHeld()
    {
        openConfirmStep();
        tapRequestHeld();
    }
    // The rider taps the pickup callout once the map has come to rest: the confirm step comes up.
    void openConfirmStep()
    {
        if (auto engine = mapController->delegate()) {
            engine->mapControllerRegionDidChange(*mapController, false);
            engine->mapControllerRegionDidEndChange(*mapController, false);
        }
        settle();
        ASSERT_TRUE(tap(*screen->pickupCalloutView()));
        clock().advance(2s);
        runPending();
        ASSERT_TRUE(screen->isConfirmingRequest());
    }
    // The rider taps REQUEST on the confirm step while the service holds its answer.
    void tapRequestHeld()
    {
        http.script("POST", "/", LocalHttpServer::Answer::json(200, R"({"messageType":"OK"})").after(60s));
        ASSERT_TRUE(tap(rider::kRQConfirmButtonAccessibilityIdentifier));
        runPending();
        ASSERT_TRUE(screen->isSendingPickupRequest());
    }
    // The service answers the request held by sendRequestHeld().
    void releaseRequest()
    {
        const int hidden = requestLoadingHidden;
        http.releaseDelayedAnswers();
        ASSERT_TRUE(runUntil([this] { return !screen->isSendingPickupRequest(); }));
        settle();
        EXPECT_GT(requestLoadingHidden, hidden) << "the request's loading panel goes with its answer";
    }
    // The rider leaves what is over the screen as it offers: the receipt by rating the trip, the
    // rewards offer by skipping it (once its answer is back), a dialog by its button, any other
    // screen by its close button.
    void closePresented()
    {
        settle();
        const auto presented = screen->presentedViewController();
        if (std::dynamic_pointer_cast<rider::RQReceiptViewController>(presented)) {
            ASSERT_TRUE(tap(std::string(rider::RQReceiptStarsView::kStarIdentifierPrefix) + "4"));
            settle();
            ASSERT_TRUE(tap(rider::RQReceiptTripView::kSubmitIdentifier));
        } else if (std::dynamic_pointer_cast<rider::RQAmexMROptInViewController>(presented)) {
            const auto before = std::ranges::count(panel, "hidden");
            ASSERT_TRUE(tap(*std::static_pointer_cast<rider::RQAmexMROptInViewController>(presented)->titleBar()->rightButton()));
            ASSERT_TRUE(runUntil([&] { return std::ranges::count(panel, "hidden") > before; }));
        } else if (auto modal = std::dynamic_pointer_cast<rider::RQModalViewController>(presented)) {
            ASSERT_TRUE(tap(*modal->titleBar()->rightButton()));
        } else if (invitation && invitation->view()->superview()) {
            ASSERT_TRUE(tap("dialog.close"));
        }
        settle();
    }

    bool pushAttempted { true };
    std::vector<std::string> made;
    std::shared_ptr<RecordingDialog> invitation;
    std::shared_ptr<RQRequestViewController> screen;
    std::shared_ptr<FingeredMapController> mapController;
    std::shared_ptr<rider::RQPanelNavigationViewController> sidePanel;
    int requestLoadingHidden { 0 };
    LocalHttpServer http;
    std::shared_ptr<rider::RQDispatchServer> server;
    std::vector<std::string> panel;

private:
    std::shared_ptr<platform::Window> m_window;
};

TEST_F(RequestScreenModalsTest, TheFirstPendingModalByPriorityIsShownAlone)
{
    struct Case {
        const char* name;
        bool pushAttempted;
        PendingForRider pending;
        unsigned type;
    };
    const Case cases[] = {
        { "push before everything", false, { true, true, "amex" }, RQRequestViewController::kModalTypePushNotificationDialog },
        { "receipt before the invitation", true, { true, true, "amex" }, RQRequestViewController::kModalTypePendingReceipt },
        { "invitation before the rewards", true, { false, true, "amex" }, RQRequestViewController::kModalTypeFareSplitInvitation },
        { "rewards last", true, { false, false, "amex" }, RQRequestViewController::kModalTypeRewardsEnrollment },
        { "nothing pending", true, { false, false, "" }, RQRequestViewController::kModalTypeNone },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        made.clear();
        pushAttempted = c.pushAttempted;
        showScreen(lookingWith(c.pending));
        ping(lookingWith(c.pending), 299ms);
        EXPECT_EQ(screen->displayedModalType(), RQRequestViewController::kModalTypeNone) << "not before 0.3 s";
        clock().advance(1ms);
        runPending();
        EXPECT_EQ(screen->displayedModalType(), c.type);
        EXPECT_LE(made.size(), 1u) << "one modal at a time";
        // The next ping leaves the one modal up.
        ping(lookingWith(c.pending), 1s);
        EXPECT_LE(made.size(), 1u);
        closePresented();
    }
}

TEST_F(RequestScreenModalsTest, EachModalKindIsShownAsItsKind)
{
    showScreen(lookingWith({ true, false, "" }));
    pushAttempted = false;
    ping(lookingWith({ true, false, "" }));
    ASSERT_TRUE(screen->presentedViewController());
    EXPECT_EQ(screen->presentedViewController(), screen->displayedModal());
    EXPECT_EQ(made, (std::vector<std::string> { "push" }));

    // Closing the dialog lets the receipt come at the next ping, once registration was attempted.
    pushAttempted = true;
    closePresented();
    EXPECT_FALSE(screen->displayedModal());
    ping(lookingWith({ true, false, "" }));
    auto receipt = std::dynamic_pointer_cast<rider::RQReceiptViewController>(screen->presentedViewController());
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->pickupLocation(), screen->pickupLocation());
    closePresented();

    // The invitation lies over the screen's view until it reports it has gone.
    ping(lookingWith({ false, true, "" }));
    ASSERT_TRUE(invitation);
    EXPECT_EQ(invitation->shown, 1);
    EXPECT_EQ(invitation->view()->superview().get(), screen->view().get());
    EXPECT_EQ(screen->displayedModal(), invitation->view());
    closePresented();
    EXPECT_FALSE(invitation->view()->superview());
    EXPECT_EQ(screen->displayedModalType(), RQRequestViewController::kModalTypeNone);
}

TEST_F(RequestScreenModalsTest, WithoutTheInvitationDialogALabelledStandInShows)
{
    rider::RQRequestScreenSeam::shared().makeFareSplitMapConfirmModalView = nullptr;
    showScreen(lookingWith({ false, true, "" }));
    ping(lookingWith({ false, true, "" }));
    EXPECT_EQ(made, (std::vector<std::string> { "RQFareSplitMapConfirmModalView" }));
    EXPECT_EQ(screen->displayedModalType(), RQRequestViewController::kModalTypeFareSplitInvitation);
    closePresented();
    EXPECT_EQ(screen->displayedModalType(), RQRequestViewController::kModalTypeNone);
    EXPECT_FALSE(screen->presentedViewController());
}

TEST_F(RequestScreenModalsTest, NothingIsShownWhileSomethingHoldsItBack)
{
    const auto pending = lookingWith({ true, false, "" });
    // The service answers that the rider is dispatching, the trip still to rate.
    auto dispatching = modalsRecorded("dispatching");
    dispatching["client"]["tripPendingRating"] = pending["client"]["tripPendingRating"];
    struct Case {
        const char* name;
        std::function<void()> hold;
        std::function<void()> release;
        // What the service answers while the modal is held back.
        Json whileHeld;
        bool inPanel { false };
    };
    const Case cases[] = {
        { "the side menu open", [&] { openSideMenu(); }, [&] { closeSideMenu(); }, pending, true },
        // The service holds the request's answer; a ping answered meanwhile still says looking,
        // and lays the screen out for it, loading panel and all, before the answer comes.
        { "a request being sent", [&] { sendRequestHeld(); },
            [&] {
                http.releaseDelayedAnswers();
                ASSERT_TRUE(runUntil([this] { return !screen->isSendingPickupRequest(); }));
                settle();
            },
            pending },
        // The rider taps the pickup field: its search comes up over the screen until CANCEL.
        { "another screen presented", [&] { openPickupSearch(); }, [&] { cancelPickupSearch(); }, pending },
        { "dispatching", [] {}, [] {}, dispatching },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showScreen(pending, {}, c.inPanel);
        c.hold();
        ping(c.whileHeld, 1s);
        EXPECT_EQ(screen->displayedModalType(), RQRequestViewController::kModalTypeNone);
        EXPECT_FALSE(std::dynamic_pointer_cast<rider::RQReceiptViewController>(screen->presentedViewController()));
        c.release();
        ping(pending, 1s);
        EXPECT_EQ(screen->displayedModalType(), RQRequestViewController::kModalTypePendingReceipt) << "once released";
        EXPECT_TRUE(std::dynamic_pointer_cast<rider::RQReceiptViewController>(screen->presentedViewController()));
        closePresented();
    }
}

// The choice is made at the ping, the modal shows 0.3 s later only if it still may.
TEST_F(RequestScreenModalsTest, TheModalLooksAgainWhenItsMomentComes)
{
    struct Case {
        const char* name;
        PendingForRider pending;
        bool onTheConfirmStep;
        std::function<void()> meanwhile;
    };
    const Case cases[] = {
        // The next ping says the rider is dispatching.
        { "receipt, the rider dispatching", { true, false, "" }, false, [this] { ping(modalsRecorded("dispatching"), 0ms); } },
        { "invitation, a request sent", { false, true, "" }, true, [this] { tapRequestHeld(); } },
        // The rider taps the pickup field: its search comes up over the screen.
        { "receipt, another screen up", { true, false, "" }, false,
            [this] { ASSERT_TRUE(tap(*screen->addressOverlayView()->pickupAddressCell())); } },
        { "rewards, a request sent", { false, false, "amex" }, true, [this] { tapRequestHeld(); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        made.clear();
        showScreen(lookingWith(c.pending));
        if (c.onTheConfirmStep)
            openConfirmStep();
        else
            settle();
        ping(lookingWith(c.pending), 100ms);
        c.meanwhile();
        clock().advance(1s);
        runPending();
        EXPECT_TRUE(made.empty());
        EXPECT_EQ(screen->displayedModalType(), RQRequestViewController::kModalTypeNone);
        EXPECT_FALSE(std::dynamic_pointer_cast<rider::RQReceiptViewController>(screen->presentedViewController()));
        EXPECT_FALSE(std::dynamic_pointer_cast<rider::RQAmexMROptInViewController>(screen->presentedViewController()));
        if (screen->isSendingPickupRequest())
            releaseRequest();
    }
}

TEST_F(RequestScreenModalsTest, ThePricingDetailsCloseAndTheMapRisesBeforeTheReceipt)
{
    showScreen(lookingWith({ true, false, "" }));
    // The rider taps the picker's knob on the chosen product: its pricing details open over the
    // sunken map.
    settle();
    ASSERT_TRUE(tap("vehicle slider knob"));
    clock().advance(1s);
    runPending();
    ASSERT_TRUE(screen->isMapSunken());
    ping(lookingWith({ true, false, "" }));
    EXPECT_FALSE(screen->vehicleSelectionView()->isShowingPricingDetails());
    EXPECT_FALSE(screen->isMapSunken());
    EXPECT_FALSE(screen->presentedViewController()) << "not while the map rises";
    clock().advance(1s);
    runPending();
    EXPECT_TRUE(std::dynamic_pointer_cast<rider::RQReceiptViewController>(screen->presentedViewController()));
}

TEST_F(RequestScreenModalsTest, TheRewardsEnrolmentIsOfferedOncePerScreenForAnAmexCardOnly)
{
    // A card of another kind pending enrolment: nothing, and the choice runs again at the next ping.
    showScreen(lookingWith({ false, false, "visa" }));
    ping(lookingWith({ false, false, "visa" }));
    EXPECT_FALSE(screen->presentedViewController());

    ping(lookingWith({ false, false, "amex" }));
    auto offer = std::dynamic_pointer_cast<rider::RQAmexMROptInViewController>(screen->presentedViewController());
    ASSERT_TRUE(offer);
    EXPECT_EQ(screen->displayedModal(), offer);
    EXPECT_EQ(screen->displayedModalType(), RQRequestViewController::kModalTypeRewardsEnrollment);

    // Skipped, it is dismissed and the modal cleared once gone.
    closePresented();
    EXPECT_TRUE(std::ranges::any_of(http.requests(), [](const auto& request) {
        const auto body = Json::parse(request.body, nullptr, false);
        return body.is_object() && body.value("messageType", "") == "PaymentRewardUpdate"
            && body["rewardData"].value("enroll", true) == false;
    })) << "the skip went to the service";
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_EQ(screen->displayedModalType(), RQRequestViewController::kModalTypeNone);

    ping(lookingWith({ false, false, "amex" }), 1s);
    EXPECT_FALSE(screen->presentedViewController()) << "not twice on one screen";

    // A new screen offers it again.
    showScreen(lookingWith({ false, false, "amex" }));
    ping(lookingWith({ false, false, "amex" }));
    EXPECT_TRUE(std::dynamic_pointer_cast<rider::RQAmexMROptInViewController>(screen->presentedViewController()));
}

TEST_F(RequestScreenModalsTest, TheEmployeeDialogsTakeTheirStyleAndValues)
{
    std::vector<rider::RQEmployeeUpgradeModalValues> asked;
    std::shared_ptr<RecordingDialog> dialog;
    rider::RQRequestScreenSeam::shared().makeEmployeeUpgradeModalView
        = [&](const platform::Rect& frame, const rider::RQEmployeeUpgradeModalValues& values, auto delegate, auto) {
              asked.push_back(values);
              dialog = std::make_shared<RecordingDialog>(frame, [delegate](RecordingDialog& gone) {
                  if (auto d = delegate.lock())
                      d->employeeUpgradeModalViewDidDismiss(gone);
              });
              return std::static_pointer_cast<rider::RQRequestScreenDialog>(dialog);
          };
    showScreen(lookingWith({}));
    struct Case {
        std::function<void()> entry;
        rider::RQEmployeeUpgradeModalValues expected;
    };
    const Case cases[] = {
        { [&] { screen->showEmployeeGetNewAppModalViewWithDownloadURL("https://get.example"); },
            { 0, std::nullopt, std::nullopt, "https://get.example", std::nullopt } },
        { [&] { screen->showEmployeeRedirectAppModalViewWithRedirectURL("tavo-enterprise://"); },
            { 1, std::nullopt, std::nullopt, std::nullopt, "tavo-enterprise://" } },
        { [&] { screen->showEmployeeUpgradeAppModalViewWithNewVersionNumber("3.1", "<p>new</p>", "https://up.example"); },
            { 2, "3.1", "<p>new</p>", "https://up.example", std::nullopt } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.style);
        asked.clear();
        c.entry();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].style, c.expected.style);
        EXPECT_EQ(asked[0].newVersionNumber, c.expected.newVersionNumber);
        EXPECT_EQ(asked[0].releaseNotesHTML, c.expected.releaseNotesHTML);
        EXPECT_EQ(asked[0].downloadURL, c.expected.downloadURL);
        EXPECT_EQ(asked[0].redirectURL, c.expected.redirectURL);
        EXPECT_EQ(dialog->shown, 1);
        EXPECT_EQ(dialog->view()->superview().get(), screen->view().get());
        EXPECT_EQ(screen->employeeUpgradeModalView(), dialog->view());

        // A second one while it is up is ignored; it takes no part in the pending modals.
        c.entry();
        EXPECT_EQ(asked.size(), 1u);
        EXPECT_EQ(screen->displayedModalType(), RQRequestViewController::kModalTypeNone);

        settle();
        ASSERT_TRUE(tap("dialog.close"));
        EXPECT_FALSE(dialog->view()->superview());
        EXPECT_FALSE(screen->employeeUpgradeModalView());
    }

    // Not while a request is being sent.
    asked.clear();
    sendRequestHeld();
    screen->showEmployeeGetNewAppModalViewWithDownloadURL("https://get.example");
    EXPECT_TRUE(asked.empty());
    releaseRequest();

    // Without the dialog's class a labelled stand-in shows; closing it ends it.
    rider::RQRequestScreenSeam::shared().makeEmployeeUpgradeModalView = nullptr;
    screen->showEmployeeGetNewAppModalViewWithDownloadURL("https://get.example");
    runPending();
    EXPECT_EQ(made, (std::vector<std::string> { "RQEmployeeUpgradeModalView" }));
    EXPECT_TRUE(screen->employeeUpgradeModalView());
    closePresented();
    EXPECT_FALSE(screen->employeeUpgradeModalView());
}

TEST_F(RequestScreenModalsTest, TheMobileVerificationShowsOncePerScreenWhenTheNumberIsUnconfirmed)
{
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        bool shown;
    };
    const Case cases[] = {
        { "unconfirmed", [](Json& a) { a["client"]["hasConfirmedMobile"] = false; }, true },
        { "confirmed", [](Json& a) { a["client"]["hasConfirmedMobile"] = true; }, false },
        { "absent", [](Json& a) { a["client"].erase("hasConfirmedMobile"); }, false },
        { "unconfirmed with a pending invitation",
            [](Json& a) {
                a["client"]["hasConfirmedMobile"] = false;
                a["fareSplit"] = modalsRecorded("looking-fare-split-invitation")["fareSplit"];
            },
            false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        made.clear();
        auto answer = modalsRecorded("looking");
        c.change(answer);
        // The screen asks as it appears in the window.
        showScreen(answer);
        EXPECT_EQ(made == std::vector<std::string> { "RQVerifyMobileViewController" }, c.shown);
        EXPECT_EQ(screen->hasShownMobileVerification(), c.shown);
        // Back in sight once the verification is closed, the screen does not ask twice.
        closePresented();
        EXPECT_FALSE(screen->presentedViewController());
        EXPECT_LE(made.size(), 1u);
    }
}

TEST_F(RequestScreenModalsTest, TheVerificationScreenIsToldHowTheRiderAnswers)
{
    std::vector<bool> codeEntry;
    rider::RQRequestScreenSeam::shared().makeVerifyMobileViewController = [&](bool hasToOptIn) {
        codeEntry.push_back(hasToOptIn);
        return std::static_pointer_cast<rider::RQModalViewController>(std::make_shared<LeavableModal>());
    };
    for (const bool optIn : { true, false }) {
        auto answer = modalsRecorded("looking");
        answer["client"]["hasConfirmedMobile"] = false;
        answer["client"]["hasToOptInSmsNotifications"] = optIn;
        showScreen(answer);
        ASSERT_TRUE(screen->presentedViewController());
        closePresented();
        EXPECT_FALSE(screen->presentedViewController()) << "the screen hears it close";
    }
    EXPECT_EQ(codeEntry, (std::vector<bool> { false, true }));
}

TEST_F(RequestScreenModalsTest, TheTopUpPromptShowsOncePerHandedOverFlagAndOnlyWithAWallet)
{
    struct Case {
        const char* name;
        bool wallet;
        bool screenUp;
        bool shown;
        bool flagLeft;
    };
    // The screen up first in "another screen up" is the mobile verification, which the screen asks
    // for as it appears, before the prompt.
    const Case cases[] = {
        { "a wallet", true, false, true, false },
        { "no wallet", false, false, false, false },
        { "another screen up", true, true, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        made.clear();
        auto answer = modalsRecorded("looking");
        if (c.wallet)
            answer["client"]["paymentProfiles"].push_back(
                { { "uuid", "paytm-1" }, { "cardType", "Paytm" }, { "useCase", "personal" } });
        if (c.screenUp)
            answer["client"]["hasConfirmedMobile"] = false;
        // The flag is handed to the new screen, which offers the prompt as it appears.
        showScreen(answer, [](RQRequestViewController& shown) { shown.setShouldShowAddMoneyPrompt(true); });
        EXPECT_EQ(std::dynamic_pointer_cast<rider::RQAddMoneyPromptViewController>(screen->presentedViewController()) != nullptr, c.shown);
        EXPECT_EQ(screen->shouldShowAddMoneyPrompt(), c.flagLeft);
        if (c.screenUp) {
            EXPECT_EQ(made, (std::vector<std::string> { "RQVerifyMobileViewController" }));
            continue;
        }
        if (!c.shown)
            continue;
        // Closed, it does not come back as the screen comes back in sight.
        closePresented();
        EXPECT_FALSE(screen->presentedViewController());
    }
}

// The trip actions panel a later class brings, as far as a cancelled modal closes it.
class RecordingTripActions final : public rider::RQRequestScreenTripActions {
public:
    std::shared_ptr<platform::View> view() override { return m_view; }
    void setDriverView(const std::shared_ptr<rider::RQRequestScreenDriverCard>&) override { }
    void dismissAfterDelay(double seconds) override { dismissals.push_back(seconds); }
    std::vector<double> dismissals;

private:
    std::shared_ptr<platform::View> m_view = std::make_shared<platform::View>(platform::Rect());
};

TEST_F(RequestScreenModalsTest, CancellingTheShareYourRideFlowClosesTheTripActionsAtOnce)
{
    auto actions = std::make_shared<RecordingTripActions>();
    auto flow = std::make_shared<LeavableModal>();
    auto& seam = rider::RQRequestScreenSeam::shared();
    seam.makeTripActionsView = [&](const platform::Rect&) { return std::static_pointer_cast<rider::RQRequestScreenTripActions>(actions); };
    seam.isShareYourRideDestinationFlow = [&](const platform::ViewController& modal) { return &modal == flow.get(); };
    showScreen(lookingWith({}));
    auto other = std::make_shared<LeavableModal>();
    for (const auto& modal : { other, flow }) {
        modal->setModalDelegate(screen->modalViewControllerDelegate());
        screen->presentViewController(modal, platform::Animated::No);
        clock().advance(1s);
        runPending();
        actions->dismissals.clear();
        ASSERT_TRUE(tap(*modal->titleBar()->leftButton()));
        EXPECT_EQ(actions->dismissals, modal == flow ? std::vector<double> { 0 } : std::vector<double> {});
        clock().advance(1s);
        runPending();
        EXPECT_FALSE(screen->presentedViewController()) << "dismissed either way";
    }
}

// The new confirmation's title bar carries PROMO: the rider's tap asks for a code for the request,
// in the promotion screen when there is no prompt of its own.
class PromotionButtonTest : public RequestScreenMapFixture { };

TEST_F(PromotionButtonTest, ThePromotionButtonAsksForACodeForTheRequest)
{
    std::vector<std::string> made;
    rider::RQRequestScreenSeam::shared().makeLaterScreen = [&](const std::string& className) {
        made.push_back(className);
        return std::static_pointer_cast<platform::ViewController>(std::make_shared<rider::RQModalViewController>());
    };
    auto answer = recorded("looking.json");
    answer["appConfig"]["rider"]["newConfirmation"] = true;
    ping(answer);
    // A rider riding now, before signing up: the promotion goes with the request.
    rider::RQSharedRider()->setRegistrationStatus(rider::kRQRegistrationStatusRideNow);
    load();
    confirmPickup();

    std::shared_ptr<rider::RQTripRequestInfo> asked;
    rider::RQConfirmScreenSeam::shared().displayPromoAlertWithTripRequestInfo = [&](const auto& info) { asked = info; };
    ASSERT_TRUE(tap(RQRequestViewController::kPromotionButtonAccessibilityIdentifier));
    EXPECT_EQ(asked, screen->tripRequestInfo());
    EXPECT_TRUE(made.empty());

    expectUnsetSeam("RQConfirmScreenSeam.displayPromoAlertWithTripRequestInfo");
    rider::RQConfirmScreenSeam::shared().displayPromoAlertWithTripRequestInfo = nullptr;
    ASSERT_TRUE(tap(RQRequestViewController::kPromotionButtonAccessibilityIdentifier));
    runPending();
    EXPECT_EQ(made, (std::vector<std::string> { "RQPromoCodeAlertController" }));
}

// The PayPal consent the screen offers when the chosen product is paid with PayPal only and the
// rider has no PayPal account: the rider taps the pickup callout, the alert's ADD PAYPAL, and
// agrees or cancels on the consent's page. The page and the answer to the added account come from
// a local dispatch server.
class PayPalConsentTest : public RequestScreenMapFixture {
protected:
    // Keeps the rider's state in step with every answer that carries it, as the application's ping
    // controller does: the added account is among the rider's ways to pay when the answer comes.
    struct AnswersToModels final : rider::RQPingResponseDelegate {
        void handlePingResponse(const std::shared_ptr<const platform::Json>& response) override
        {
            if (response && response->is_object() && response->contains("client"))
                applyPingAnswer(Json { { "client", (*response)["client"] } });
        }
    };

    void SetUp() override
    {
        RequestScreenMapFixture::SetUp();
        http.setDefault(LocalHttpServer::Answer::json(200, R"({"messageType":"OK"})"));
        platform::PayPalConsentViewController::setConsentPageURLProvider([this] { return http.baseUrl() + "/paypal/consent"; });
        auto& window = rider::RQPaymentWindowSeam::shared();
        window.showLoading = [this](const std::string& text) { panel.push_back("loading " + text); };
        window.hideLoading = [this] { panel.push_back("hidden"); };
        window.flashMessage = [this](const std::string& text, int style) { panel.push_back("flash " + text + " " + std::to_string(style)); };
        rider::RQAlertControllerHooks::shared().showAlert
            = [this](const std::string& title, const std::string& message, std::int32_t) { alerts.push_back(title + " | " + message); };
        answer = recorded("looking.json");
        auto& profiles = answer["client"]["paymentProfiles"];
        for (auto profile = profiles.begin(); profile != profiles.end();)
            profile = profile->value("cardType", "") == "PayPal" ? profiles.erase(profile) : profile + 1;
        auto& product = answer["city"]["vehicleViews"]["8"];
        product["permittedPaymentMethods"] = Json::array({ "PayPal" });
        product["permittedPaymentMethodsError"] = "These rides are paid with PayPal.";
        product["addPermittedPaymentMethodButtonTitle"] = "ADD PAYPAL";
        ping(answer);
        load();
        show();
        // What the screen sends from now on goes to the local server.
        rider::RQBaseURL::sharedInstance()->setBaseURL(http.baseUrl());
        server = rider::RQDispatchServer::create();
        server->setDelaySuspendForPingSource([] { return false; });
        server->setDelegate(answersToModels);
        rider::RQServiceRider::sharedInstance()->setDispatchServer(server);
    }
    void TearDown() override
    {
        RequestScreenMapFixture::TearDown();
        platform::PayPalConsentViewController::setConsentPageURLProvider(nullptr);
        rider::RQServiceRider::sharedInstance()->setDispatchServer(nullptr);
        server.reset();
    }
    void settle()
    {
        clock().advance(1s);
        runPending();
    }
    // The rider taps the pickup callout, then ADD PAYPAL in the alert that says how the product is
    // paid: the consent comes up and its page loads.
    std::shared_ptr<platform::PayPalConsentViewController> openConsent()
    {
        http.script("GET", "/paypal/consent",
            LocalHttpServer::Answer::text(200,
                R"(<html><body><a href="native://paypal_consent?code=C-1" style="display:block;height:60px">Agree</a>)"
                R"(<a href="native://paypal_consent_cancel" style="display:block;height:60px">Cancel</a></body></html>)")
                .withContentType("text/html"));
        settleMap();
        EXPECT_TRUE(tap(*screen->pickupCalloutView()));
        settle();
        EXPECT_FALSE(screen->isConfirmingRequest()) << "not without a way to pay";
        EXPECT_TRUE(tap("ADD PAYPAL"));
        settle();
        auto consent = std::dynamic_pointer_cast<platform::PayPalConsentViewController>(screen->presentedViewController());
        if (!consent) {
            ADD_FAILURE() << "the consent did not come up";
            return nullptr;
        }
        EXPECT_TRUE(runUntil([&] { return consent->webView() && !consent->webView()->isLoading(); }));
        settle();
        return consent;
    }

    LocalHttpServer http;
    std::shared_ptr<AnswersToModels> answersToModels { std::make_shared<AnswersToModels>() };
    // The service's answer while the rider has no PayPal account.
    Json answer;
    std::shared_ptr<rider::RQDispatchServer> server;
    std::vector<std::string> panel;
    std::vector<std::string> alerts;
};

TEST_F(PayPalConsentTest, EachAnswerLeavesTheRiderWhereItShould)
{
    struct Case {
        const char* name;
        LocalHttpServer::Answer answer;
        bool consentStays;
        bool confirming;
        bool alert;
        bool failureFlashed;
    };
    const Case cases[] = {
        // The rider's ways to pay come back with the PayPal account in them.
        { "added",
            LocalHttpServer::Answer::json(200,
                Json { { "messageType", "OK" },
                    { "client", { { "status", 1 }, { "paymentProfiles", recorded("looking.json")["client"]["paymentProfiles"] } } },
                    { "apiResponse", { { "data", { { "id", "pp-new" } } } } } }
                    .dump()),
            false, true, false, false },
        { "refused with an error code",
            LocalHttpServer::Answer::json(
                200, R"({"messageType":"OK","client":{"status":1},"apiResponse":{"error":{"statusCode":500},"data":{}}})"),
            false, false, true, false },
        { "not transported", LocalHttpServer::Answer::json(404, "{}"), true, false, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel.clear();
        alerts.clear();
        ping(answer);
        auto consent = openConsent();
        ASSERT_TRUE(consent);
        http.script("POST", "/", c.answer);
        ASSERT_TRUE(tap("Agree"));
        ASSERT_TRUE(runUntil([this] { return std::ranges::count(panel, "hidden") == 1; }));
        settle();
        const auto requests = http.requests();
        EXPECT_TRUE(std::ranges::any_of(requests, [](const auto& request) {
            const auto body = Json::parse(request.body, nullptr, false);
            return body.is_object() && body.value("messageType", "") == "ApiCommand"
                && body["apiParameters"].value("token_data", "") == "C-1";
        }));
        EXPECT_EQ(panel.front(), "loading " + rider::localized("saving"));
        EXPECT_EQ(screen->presentedViewController() == consent, c.consentStays);
        EXPECT_EQ(screen->isConfirmingRequest(), c.confirming);
        EXPECT_EQ(!alerts.empty(), c.alert);
        EXPECT_EQ(panel.back() == "flash " + rider::localized("failure") + " 2", c.failureFlashed);
        EXPECT_EQ(screen->status(), RQRequestViewController::kStatusLooking);
        // The rider goes back to looking: CANCEL on the confirm step, Cancel on a consent still up.
        if (screen->isConfirmingRequest())
            cancelConfirmation();
        if (screen->presentedViewController()) {
            ASSERT_TRUE(tap("Cancel"));
            settle();
            ASSERT_FALSE(screen->presentedViewController());
        }
    }
}

TEST_F(PayPalConsentTest, CancellingTheConsentDismissesIt)
{
    ASSERT_TRUE(openConsent());
    ASSERT_TRUE(tap("Cancel"));
    settle();
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_TRUE(panel.empty());
    EXPECT_FALSE(screen->isConfirmingRequest());
}

} // namespace
} // namespace tavo::test
