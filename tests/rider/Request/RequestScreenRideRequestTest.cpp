// The request screen from the callout tap through the confirm step to the ride request and its
// answer, and the dispatching display with the rider's cancel: the screen sends over real HTTP to
// a local server that answers with recorded ping answers, each processed as the root container
// processes a ping (the models first, then the layout) before the screen's own blocks run.

#include "PlaceSearchTestSupport.h"
#include "RequestScreenMapFixture.h"
#include "ScreenPings.h"
#include "TappableConfirmStep.h"

#include "rider/Analytics/RQAnalytics.h"
#include "rider/App/RQPaymentScreens.h"
#include "rider/App/RQSignInRequiredViewController.h"
#include "rider/Map/RQLocationSearchViewController.h"
#include "rider/Models/Payment/RQPaymentBundle.h"
#include "rider/Models/Payment/RQExpenseInfo.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQLogs.h"
#include "rider/Networking/RQPingResponseDelegate.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Payment/RQAddMoneyViewController.h"
#include "rider/Payment/RQArrearsViewController.h"
#include "rider/Payment/RQExpenseMemoModalViewController.h"
#include "rider/Payment/RQCardListView.h"
#include "rider/Payment/RQPaymentWindowSeam.h"
#include "rider/Payment/RQSelectCreditCardModalViewController.h"
#include "rider/Payment/RQUseCreditsToggleView.h"
#include "rider/Request/RQChangeCreditCardFlatButton.h"
#include "rider/Request/RQConfirmPickupView.h"
#include "rider/Request/RQConfirmViewController.h"
#include "rider/Request/RQDispatchOverlayView.h"
#include "rider/Request/RQSurgeNativeViewController.h"
#include "rider/Request/RQSurgePricingView.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQInsetTextField.h"
#include "rider/UI/RQModalViewController.h"
#include "rider/UI/RQTitleBar.h"
#include "support/LocalHttpServer.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/location/CoordinateRegion.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/ViewTexts.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQAddressOverlayView;
using rider::RQDispatchOverlayView;
using rider::RQRequestViewController;
using Answer = LocalHttpServer::Answer;

// A screen a later class brings, as far as the request screen opens it: its one button closes it,
// as the later screen's own close button does.
class LeavableLaterScreen final : public platform::ViewController {
public:
    static constexpr const char* kCloseIdentifier = "later.close";
    void viewDidLoad() override
    {
        auto close = platform::Button::create({ 20, 40, 80, 40 });
        close->setTitle("CLOSE");
        close->setAccessibilityIdentifier(kCloseIdentifier);
        close->addTarget(
            nullptr,
            [this](platform::Control&) {
                if (auto presenter = presentingViewController())
                    presenter->dismissViewControllerAnimated(platform::Animated::Yes);
            },
            platform::ControlEvent::TouchUpInside);
        view()->addSubview(close);
    }
};

std::string localized(const char* key)
{
    return rider::RQSharedLocalizationRider()->localizationForStringKey(key);
}

// The place the rider's destination search finds.
const SearchedPlace kDestination { "Alexanderplatz", { 52.5219, 13.4132 }, std::nullopt };

// The company account among the rider's payments in the recorded answers.
constexpr const char* kBusinessProfile = "c5b9e2d1-7a4f-4c3e-9b8d-1e6a0f2c4d97";

// A message without the entries every dispatch message carries.
Json withoutCommonEntries(Json body)
{
    for (const char* key : { "device", "deviceId", "deviceOS", "deviceModel", "app", "language", "version", "deviceIds",
             "userIds", "localeFileMD5", "latitude", "longitude", "epoch", "altitude", "verticalAccuracy",
             "horizontalAccuracy", "speed", "course", "token" })
        body.erase(key);
    return body;
}

class RideRequestTest : public RequestScreenMapFixture {
protected:
    void SetUp() override
    {
        RequestScreenMapFixture::SetUp();
        m_window = platform::Window::create();
        m_window->makeKeyAndVisible();
        auto& seam = rider::RQRequestScreenSeam::shared();
        seam.makeConfirmViewController = [this] {
            confirms.push_back(std::make_shared<TappableConfirmStep>());
            return std::static_pointer_cast<rider::RQRequestScreenConfirmContent>(confirms.back());
        };
        seam.makeLaterScreen = [this](const std::string& name) {
            laterScreens.push_back(name);
            return std::make_shared<LeavableLaterScreen>();
        };
        // Without the guest's screens the request screen opens their stand-ins by name.
        expectUnsetSeam("RQRequestScreenSeam.makeSignInRequiredViewController");
        expectUnsetSeam("RQRequestScreenSeam.makeAddContactInfoViewController");
        seam.makePaymentSheet = [this](auto, const auto&) { return paymentSheet; };
        // A destination tutorial the rider has seen over the sending is remembered.
        keepRiderSettings();

        load();
        m_window->addSubview(screen->view());
        runPending();

        // The service is reached only from here on: the pickup's search areas above found nothing.
        http.setDefault(Answer::json(200, recorded("dispatching.json").dump()));
        rider::RQBaseURL::sharedInstance()->setBaseURL(http.baseUrl());
        server = rider::RQDispatchServer::create();
        server->setDelaySuspendForPingSource([] { return false; });
        pings = std::make_shared<ScreenPings>([this](const Json& answer) { handToScreen(answer); });
        server->setDelegate(pings);
        rider::RQServiceRider::sharedInstance()->setDispatchServer(server);
    }
    void TearDown() override
    {
        for (const auto& alert : std::vector(rider::RQAlertController::activeAlertControllers().begin(),
                 rider::RQAlertController::activeAlertControllers().end()))
            alert->dismiss();
        rider::RQServiceRider::sharedInstance()->setDispatchServer(nullptr);
        server.reset();
        // Alerts on their way out and the screen's fades end while the window stands.
        clock().advance(5s);
        runPending();
        m_window.reset();
        RequestScreenMapFixture::TearDown();
    }

    // A ping answer processed as the root container processes one: the models, then the screen's
    // layout.
    void handToScreen(const Json& answer)
    {
        applyPingAnswer(answer);
        screen->layoutForState(true);
        screen->didUpdateModelWithPing();
    }
    // The service's answer says whether the rider is a guest, riding without an account, or has
    // one.
    void riderIsAGuest(bool guest)
    {
        auto answer = recorded("looking.json");
        answer["client"]["isRideNowRider"] = guest;
        handToScreen(answer);
        runPending();
    }
    // The rider is looking again, as the service's next ping says, once the screen has settled.
    void backToLooking()
    {
        handToScreen(recorded("looking.json"));
        clock().advance(1s);
        runPending();
    }
    // The rider closes every alert on screen by its cancelling button (its only one where it has
    // no other), once the alerts have come up.
    void closeAlerts()
    {
        clock().advance(1s);
        runPending();
        for (const auto& alert : std::vector(rider::RQAlertController::activeAlertControllers().begin(),
                 rider::RQAlertController::activeAlertControllers().end())) {
            auto& buttons = *alert->collectionView();
            std::optional<platform::IndexPath> button;
            for (int item = 0; item < buttons.numberOfItemsInSection(0); ++item) {
                const auto cell = std::dynamic_pointer_cast<rider::RQAlertControllerCollectionViewCell>(buttons.cellForItem({ 0, item }));
                if (!button || (cell && cell->alertAction() && cell->alertAction()->style() == 3))
                    button = platform::IndexPath { 0, item };
            }
            ASSERT_TRUE(button);
            ASSERT_TRUE(tapItem(buttons, *button));
        }
        clock().advance(1s);
        runPending();
        EXPECT_TRUE(rider::RQAlertController::activeAlertControllers().empty());
    }

    // The rider closes the screen an answer brought over the request screen, by its close button.
    void closePresented()
    {
        clock().advance(1s);
        runPending();
        const auto presented = screen->presentedViewController();
        if (!presented)
            return;
        if (const auto modal = std::dynamic_pointer_cast<rider::RQModalViewController>(presented); modal && modal->showCloseButton())
            ASSERT_TRUE(tap(*modal->titleBar()->rightButton()));
        else
            ASSERT_TRUE(tap(LeavableLaterScreen::kCloseIdentifier));
        clock().advance(1s);
        runPending();
        EXPECT_EQ(screen->presentedViewController(), nullptr);
    }

    // The looking answer with `change` made to it, as the service's answer to the next messages.
    void answerNext(const std::string& fixture, const std::function<void(Json&)>& change = {}, int status = 200)
    {
        auto json = recorded(fixture);
        if (change)
            change(json);
        http.script("POST", "/", Answer::json(status, json.dump()));
    }

    // The rider taps the pickup callout, and the application's own confirm step comes up.
    std::shared_ptr<rider::RQConfirmViewController> tapCalloutForTheApplicationsConfirmStep()
    {
        rider::RQRequestScreenSeam::shared().makeConfirmViewController = [] { return rider::RQConfirmViewController::create(); };
        settleMap();
        EXPECT_TRUE(tap(*screen->pickupCalloutView()));
        clock().advance(1s);
        runPending();
        return std::dynamic_pointer_cast<rider::RQConfirmViewController>(screen->confirmViewController());
    }
    // The analytics events of `name` the collector received.
    std::vector<rider::RQAnalyticsParameters> postedEvents(const char* name) const
    {
        std::vector<rider::RQAnalyticsParameters> events;
        for (const auto& request : http.requests()) {
            auto body = rider::RQAnalyticsParameters::parse(request.body, nullptr, false);
            if (request.path == rider::kRQAnalyticsLegacyEventPath && body.is_object() && body.value("eventName", "") == name)
                events.push_back(std::move(body));
        }
        return events;
    }

    // The rider taps the pickup callout, which shows once the map has come to rest.
    TappableConfirmStep& tapCallout()
    {
        settleMap();
        EXPECT_TRUE(tap(*screen->pickupCalloutView()));
        runPending();
        EXPECT_FALSE(confirms.empty());
        return *confirms.back();
    }

    // The rider taps the address overlay's destination row, types `place` into the search that comes
    // up (the server answers it with that place) and taps its row; the search goes.
    void chooseDestination(const SearchedPlace& place)
    {
        clock().advance(1s);
        runPending();
        ASSERT_TRUE(tap(*screen->addressOverlayView()->dropoffAddressCell()));
        clock().advance(1s);
        runPending();
        const auto search = std::dynamic_pointer_cast<rider::RQLocationSearchViewController>(screen->presentedViewController());
        ASSERT_TRUE(search) << "no search came up";
        ASSERT_TRUE(searchAndTapPlace(http, *search, place, clock(), [this](const std::function<bool()>& done) { return runUntil(done); }));
        clock().advance(1s);
        runPending();
        ASSERT_EQ(screen->presentedViewController(), nullptr) << "the search is still up";
        ASSERT_TRUE(isSearchedPlace(screen->tripRequestInfo()->destinationLocation(), place));
    }

    // The selected product surges with `fareId`: the callout opens the surge screen, and the
    // rider's tap on its continue brings the confirm step with that fare.
    TappableConfirmStep& continueFromSurge(std::int64_t fareId)
    {
        auto answer = recorded("looking.json");
        answer["city"]["vehicleViews"]["8"]["surge"] = { { "multiplier", 1.8 }, { "fareId", fareId } };
        handToScreen(answer);
        const auto confirmsBefore = confirms.size();
        settleMap();
        EXPECT_TRUE(tap(*screen->pickupCalloutView()));
        clock().advance(1s);
        runPending();
        EXPECT_EQ(confirms.size(), confirmsBefore) << "the surge screen comes before the confirm step";
        const auto surge = std::dynamic_pointer_cast<rider::RQSurgeNativeViewController>(screen->presentedViewController());
        EXPECT_TRUE(surge);
        if (surge) {
            EXPECT_TRUE(tap(*surge->surgePricingView()->continueButton()));
        }
        clock().advance(1s);
        runPending();
        EXPECT_EQ(screen->presentedViewController(), nullptr);
        EXPECT_EQ(confirms.size(), confirmsBefore + 1);
        return *confirms.back();
    }

    // The messages the server received of `type`, without the common entries.
    std::vector<Json> sent(const std::string& type) const
    {
        std::vector<Json> bodies;
        const auto requests = http.requests();
        for (std::size_t i = m_firstRequest; i < requests.size(); ++i) {
            const auto& request = requests[i];
            auto body = Json::parse(request.body, nullptr, false);
            if (body.is_object() && body.value("messageType", "") == type)
                bodies.push_back(withoutCommonEntries(body));
        }
        return bodies;
    }

    // What was sent so far is left out of sent() from now on.
    void skipSentSoFar() { m_firstRequest = http.requests().size(); }

    // Waits until the request in flight has its outcome.
    bool answered() { return runUntil([this] { return !screen->isSendingPickupRequest(); }); }

    // The texts of every alert on screen, one list per alert.
    static std::vector<std::vector<std::string>> alerts()
    {
        std::vector<std::vector<std::string>> all;
        for (const auto& alert : rider::RQAlertController::activeAlertControllers())
            all.push_back(labelTexts(*alert->alertView()));
        return all;
    }

    LocalHttpServer http;
    std::shared_ptr<rider::RQDispatchServer> server;
    std::shared_ptr<ScreenPings> pings;
    std::vector<std::shared_ptr<TappableConfirmStep>> confirms;
    std::vector<std::string> laterScreens;
    std::shared_ptr<platform::ViewController> paymentSheet;

private:
    std::shared_ptr<platform::Window> m_window;
    std::size_t m_firstRequest { 0 };
};

TEST_F(RideRequestTest, TheCalloutOpensTheConfirmStepAndTheTitleBarCancelClosesIt)
{
    // The rider pinches the map out to a wide area, well below the confirmation's zoom.
    pinchMap(0.25);
    controller->zoomLevels.clear();
    const auto zoomBefore = static_cast<rider::RQMapZoomLevel>(controller->zoomLevel());
    ASSERT_LT(zoomBefore, 17u);
    auto& confirm = tapCallout();
    EXPECT_TRUE(screen->isConfirmingRequest());
    EXPECT_TRUE(confirm.shown);
    EXPECT_EQ(confirm.tripRequestInfo, screen->tripRequestInfo());
    EXPECT_EQ(confirm.viewController()->parentViewController(), screen);
    // The product asks for the newer confirmation, which shows the destination row.
    EXPECT_EQ(screen->addressOverlayMode(), RQAddressOverlayView::kModeConfirmingWithDestination);
    EXPECT_EQ(screen->pickupCalloutView()->alpha(), 0);
    // The rider's selected card, permitted for the product.
    ASSERT_TRUE(screen->tripRequestInfo()->paymentInfo());
    ASSERT_TRUE(screen->tripRequestInfo()->paymentInfo()->paymentProfile());
    EXPECT_EQ(screen->tripRequestInfo()->paymentInfo()->paymentProfile()->uuid(), "1f6e4b2a-9c3d-4e8f-a7b1-0d2c5e9f3a71");
    EXPECT_EQ(controller->zoomLevels, (std::vector<rider::RQMapZoomLevel> { 17 }));

    // While the step is up the callout is gone: no second tap opens a second one.
    EXPECT_FALSE(tap(*screen->pickupCalloutView()));
    EXPECT_EQ(confirms.size(), 1u);

    ASSERT_NO_FATAL_FAILURE(chooseDestination(kDestination));
    ASSERT_TRUE(tap(*screen->titleBar()->leftButton()));
    runPending();
    EXPECT_FALSE(screen->isConfirmingRequest());
    EXPECT_FALSE(confirm.shown);
    EXPECT_EQ(screen->confirmViewController(), nullptr);
    EXPECT_EQ(confirm.viewController()->parentViewController(), nullptr);
    EXPECT_EQ(screen->addressOverlayMode(), RQAddressOverlayView::kModeLooking);
    // Back at the zoom the rider had, and the destination kept for the next confirmation.
    EXPECT_EQ(controller->zoomLevels.back(), zoomBefore);
    EXPECT_TRUE(isSearchedPlace(screen->tripRequestInfo()->destinationLocation(), kDestination));

    // Not confirming: the bar has no cancel to tap.
    EXPECT_FALSE(tap(rider::RQRequestViewController::kCancelButtonAccessibilityIdentifier));
    EXPECT_FALSE(screen->isConfirmingRequest());
}

TEST_F(RideRequestTest, ConfirmingShowsTheDispatchingDisplayAndSendsTheRequestBody)
{
    struct Case {
        const char* name;
        bool guest;
        std::optional<std::int64_t> fareId;
        const char* messageType;
    };
    const Case cases[] = {
        { "rider", false, std::nullopt, "Pickup" },
        { "guest", true, std::nullopt, "PickupRideNow" },
        { "rider after the surge screen", false, 777, "Pickup" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        riderIsAGuest(c.guest);
        auto& confirm = c.fareId ? continueFromSurge(*c.fareId) : tapCallout();
        ASSERT_TRUE(tap(confirm.requestButton()));

        // Dispatching shows at once, in the tap's own turn.
        EXPECT_EQ(screen->status(), RQRequestViewController::kStatusDispatching);
        EXPECT_FALSE(screen->isConfirmingRequest());
        ASSERT_TRUE(screen->dispatchOverlayView());
        EXPECT_EQ(screen->dispatchOverlayView()->state(), RQDispatchOverlayView::kStateRequesting);
        EXPECT_EQ(screen->confirmViewController(), nullptr);
        EXPECT_EQ(screen->addressOverlayMode(), RQAddressOverlayView::kModeDispatching);
        ASSERT_TRUE(answered());

        const auto bodies = sent(c.messageType);
        ASSERT_EQ(bodies.size(), 1u);
        const auto& pickup = screen->tripRequestInfo()->pickupLocation();
        ASSERT_TRUE(pickup);
        const auto& body = bodies[0];
        std::vector<std::string> keys;
        for (const auto& [key, value] : body.items())
            keys.push_back(key);
        std::vector<std::string> expectedKeys { "expenseInfo", "extraPaymentData", "messageType", "paymentProfileId",
            "pickupLocation", "vehicleViewId" };
        if (c.fareId)
            expectedKeys.push_back("fareId");
        std::ranges::sort(keys);
        std::ranges::sort(expectedKeys);
        EXPECT_EQ(keys, expectedKeys) << body.dump();
        EXPECT_EQ(body.value("messageType", ""), c.messageType);
        EXPECT_EQ(body.value("vehicleViewId", Json()), 8);
        EXPECT_EQ(body.value("pickupLocation", Json()), pickup->pingFormattedLocation());
        EXPECT_EQ(body.value("paymentProfileId", ""), "1f6e4b2a-9c3d-4e8f-a7b1-0d2c5e9f3a71");
        const auto extra = body.value("extraPaymentData", Json::object());
        EXPECT_EQ(extra.value("paymentType", ""), "default");
        EXPECT_EQ(extra.value("paymentProfileId", ""), "1f6e4b2a-9c3d-4e8f-a7b1-0d2c5e9f3a71");
        // A rider who last declined to expense a trip declines again.
        EXPECT_EQ(body.value("expenseInfo", Json::object()).value("expenseTrip", true), false) << body.dump();
        if (c.fareId) {
            EXPECT_EQ(body.value("fareId", Json()), *c.fareId);
        }
        // The service took it: the rider is dispatching, with nothing to tell.
        EXPECT_EQ(screen->status(), RQRequestViewController::kStatusDispatching);
        EXPECT_TRUE(alerts().empty());

        // Back to looking for the next case.
        backToLooking();
        skipSentSoFar();
    }
}

TEST_F(RideRequestTest, EachAnswerCaseOfTheRequest)
{
    struct Case {
        const char* name;
        bool guest;
        std::function<void(Json&)> answer; // Made to the looking answer.
        std::optional<std::string> laterScreen;
        std::optional<std::string> alertText; // The one alert shown, none for none.
    };
    const std::string networkError = localized("network_error");
    const Case cases[] = {
        { "sign-in required", true,
            [](Json& a) {
                a["client"]["isRideNowRider"] = true;
                a["existingUserLoginRequired"] = true;
                a["conflictingIdentifier"] = "a@b.c";
                a["conflictingType"] = "email";
            },
            "RQSignInRequiredViewController", std::nullopt },
        { "mobile verification", false, [](Json& a) { a["client"]["hasConfirmedMobile"] = false; },
            "RQVerifyMobileViewController", std::nullopt },
        { "arrears 430", false, [](Json& a) { a["errorCode"] = 430; }, "RQArrearsViewController", std::nullopt },
        { "arrears 431", false, [](Json& a) { a["errorCode"] = 431; }, "RQArrearsViewController", std::nullopt },
        { "low balance, with a description too", false,
            [](Json& a) {
                a["errorCode"] = 402;
                a["messageType"] = "Error";
                a["description"] = "Top up";
            },
            std::nullopt, localized("low_balance_alert_message") },
        { "refused with a description over the last request message", false,
            [](Json& a) {
                a["messageType"] = "Error";
                a["description"] = "No cars right now";
                a["client"]["lastRequestMsg"] = "Your last request failed";
            },
            std::nullopt, "No cars right now" },
        { "the last request message", false, [](Json& a) { a["client"]["lastRequestMsg"] = "Your last request failed"; },
            std::nullopt, "Your last request failed" },
        { "the product's apology", false,
            [](Json& a) {
                a["client"]["lastRequestMsg"] = nullptr;
                a["nearbyVehicles"]["8"]["sorryMsg"] = "Sorry, no cars nearby";
            },
            std::nullopt, "Sorry, no cars nearby" },
        { "nothing to say", false, [](Json& a) { a["client"]["lastRequestMsg"] = nullptr; }, std::nullopt, networkError },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        riderIsAGuest(c.guest);
        laterScreens.clear();
        answerNext("looking.json", c.answer);
        ASSERT_TRUE(tap(tapCallout().requestButton()));
        ASSERT_TRUE(answered());
        runPending();

        auto opened = laterScreens.empty() ? std::nullopt : std::optional(laterScreens.back());
        if (!opened && std::dynamic_pointer_cast<rider::RQArrearsViewController>(screen->presentedViewController()))
            opened = "RQArrearsViewController";
        EXPECT_EQ(opened, c.laterScreen);
        const auto shown = alerts();
        if (c.alertText) {
            // One alert per refused request, however the answer reached the screen.
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_NE(std::ranges::find(shown[0], *c.alertText), shown[0].end()) << ::testing::PrintToString(shown[0]);
        } else {
            EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(shown);
        }
        clock().advance(1s);
        runPending();
        // Every one of these answers leaves the rider looking, the display gone.
        EXPECT_EQ(screen->dispatchOverlayView(), nullptr);
        EXPECT_EQ(screen->tripRequestInfo()->paymentInfo()->applePayPaymentData(), nullptr);

        // A clean screen for the next case: the rider closes what the answer brought.
        closeAlerts();
        closePresented();
        backToLooking();
    }
}

TEST_F(RideRequestTest, TheLowBalanceAlertOpensTheTopUpForTheWalletAndDismissesItWhenItEnds)
{
    // The rider's wallet, second in the list; the request is paid by the card.
    auto withWallet = [](Json& a) {
        a["client"]["paymentProfiles"].push_back({ { "uuid", "paytm-1" }, { "cardType", "Paytm" }, { "tokenType", "paytm" } });
    };
    auto looking = recorded("looking.json");
    withWallet(looking);
    handToScreen(looking);
    std::vector<std::string> balancesAsked;
    rider::RQPaytmPaymentProfile::balanceFetcher() = [&](const std::string& uuid, rider::RQPaymentProfile::BalanceBlock) {
        balancesAsked.push_back(uuid);
    };
    // What the top-up shows over the window while the deposit is asked for, and how it ended.
    std::vector<std::string> windowShows;
    auto& window = rider::RQPaymentWindowSeam::shared();
    window.showLoading = [&](const std::string&) { windowShows.push_back("loading"); };
    window.hideLoading = [&] { windowShows.push_back("hide loading"); };
    window.flashMessage = [&](const std::string& text, int) { windowShows.push_back("flash " + text); };
    for (const bool finished : { true, false }) {
        SCOPED_TRACE(finished ? "the deposit ended" : "the rider left");
        answerNext("looking.json", [&](Json& a) {
            withWallet(a);
            a["errorCode"] = 402;
        });
        ASSERT_TRUE(tap(tapCallout().requestButton()));
        ASSERT_TRUE(answered());
        runPending();
        ASSERT_EQ(alerts().size(), 1u);
        // The alert has come up; the rider taps its add-money button.
        clock().advance(1s);
        runPending();
        ASSERT_TRUE(tap(platform::Locale::current().uppercaseString(localized("add_money"))));
        clock().advance(1s);
        runPending();
        EXPECT_TRUE(alerts().empty());

        auto topUp = std::dynamic_pointer_cast<rider::RQAddMoneyViewController>(screen->presentedViewController());
        ASSERT_TRUE(topUp);
        EXPECT_EQ(topUp->paymentProfile()->uuid(), std::optional<std::string>("paytm-1"));
        EXPECT_EQ(balancesAsked.back(), "paytm-1");
        if (finished) {
            // The rider asks for 300 and declines on the provider's page, which hands back.
            http.script("GET", "/rt/payment/payment_profiles/paytm-1/deposit_request",
                Answer::json(200, Json { { "url", http.baseUrl() + "/deposit" }, { "data", "deposit_id=1" } }.dump()));
            http.script("POST", "/deposit",
                Answer::text(200, R"(<html><body><a href="native://add_funds_response/declined">Continue</a></body></html>)")
                    .withContentType("text/html"));
            ASSERT_TRUE(tap(*topUp->moneyInputTextField()));
            ASSERT_TRUE(platform::Window::keyWindow()->insertText("300"));
            ASSERT_TRUE(tap(*topUp->addButton()));
            ASSERT_TRUE(runUntil([&] { return topUp->webView()->request() && !topUp->webView()->isLoading(); }));
            clock().advance(1s);
            runPending();
            ASSERT_TRUE(tap("Continue"));
            runPending();
            EXPECT_EQ(windowShows.back(), "flash " + localized("failure"));
        } else {
            ASSERT_TRUE(tap(*topUp->titleBar()->leftButton()));
        }
        clock().advance(1s);
        runPending();
        EXPECT_EQ(screen->presentedViewController(), nullptr);

        handToScreen(looking);
        clock().advance(1s);
        runPending();
    }
}

TEST_F(RideRequestTest, ATransportFailureLaysOutLookingWithoutAnAlert)
{
    // A message the rider had before the request is no answer to it.
    auto before = recorded("looking.json");
    before["client"]["lastRequestMsg"] = "An earlier refusal";
    handToScreen(before);
    http.script("POST", "/", Answer::json(404, "{}"));
    ASSERT_TRUE(tap(tapCallout().requestButton()));
    ASSERT_TRUE(answered());
    runPending();
    clock().advance(1s);
    runPending();
    EXPECT_EQ(screen->status(), RQRequestViewController::kStatusLooking);
    EXPECT_EQ(screen->dispatchOverlayView(), nullptr);
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(sent("Pickup").size(), 1u);
}

// The dispatching display takes a while to build; the request is handed to the network before it,
// in the same turn, so that it travels meanwhile.
TEST_F(RideRequestTest, TheRequestIsOnItsWayBeforeTheDispatchingDisplayIsBuilt)
{
    auto& confirm = tapCallout();
    auto handedOver = [] { return rider::RQLogs::shortLogs().find("MessageType: Pickup") != std::string::npos; };
    ASSERT_FALSE(handedOver());
    std::optional<bool> handedOverWhenTheStepLeft;
    confirm.onHide = [&] { handedOverWhenTheStepLeft = handedOver(); };
    ASSERT_TRUE(tap(confirm.requestButton()));
    EXPECT_EQ(handedOverWhenTheStepLeft, true);
    ASSERT_TRUE(screen->dispatchOverlayView());
    EXPECT_EQ(screen->addressOverlayMode(), RQAddressOverlayView::kModeDispatching);
    ASSERT_TRUE(answered());
    EXPECT_EQ(sent("Pickup").size(), 1u);
}

// The request's analytics event is a post of its own. It is made once the tap's turn is over, so
// that it does not race the request for the connection to the service; the event of the request's
// answer still follows it and names its GUID. It carries the credits choice the request sends,
// which the application's confirm step makes: the product allows credits and the service says the
// rider has some in the city's currency, so they are on.
TEST_F(RideRequestTest, TheRequestsAnalyticsEventIsPostedAfterTheTapsTurnAndItsAnswersEventNamesItsGuid)
{
    ASSERT_TRUE(tapCalloutForTheApplicationsConfirmStep());
    // The collector holds the next event, and the serial queue of events keeps those after it: all
    // of them are pending, which is what termination saves.
    const auto eventsBeforeTheHold = http.requestCount(rider::kRQAnalyticsLegacyEventPath);
    http.script("POST", rider::kRQAnalyticsLegacyEventPath, Answer::json(200, "{}").after(60s));
    const auto pendingEventNames = [] {
        platform::NotificationCenter::defaultCenter().post(platform::kApplicationWillTerminateNotification);
        std::vector<std::string> names;
        const auto saved = rider::RQAnalytics::queueFileBodies(platform::readFile(rider::RQAnalytics::queueFilePath()).value_or("[]"));
        for (const auto& body : saved.value_or(std::vector<rider::RQAnalyticsParameters> {}))
            names.push_back(body.value("eventName", ""));
        return names;
    };

    ASSERT_TRUE(tap(rider::kRQConfirmButtonAccessibilityIdentifier));
    EXPECT_EQ(std::ranges::count(pendingEventNames(), "RequestVehicleRequest"), 0);
    runPending();
    EXPECT_EQ(std::ranges::count(pendingEventNames(), "RequestVehicleRequest"), 1);

    // The held event is sent by the queue's worker; a release before it has reached the collector
    // would leave it held.
    ASSERT_TRUE(runUntil([&] { return http.requestCount(rider::kRQAnalyticsLegacyEventPath) > eventsBeforeTheHold; }));
    http.releaseDelayedAnswers();
    ASSERT_TRUE(answered());
    ASSERT_TRUE(runUntil([&] { return !postedEvents("RequestVehicleResponse").empty(); }));
    const auto request = postedEvents("RequestVehicleRequest");
    const auto response = postedEvents("RequestVehicleResponse");
    ASSERT_EQ(request.size(), 1u);
    ASSERT_EQ(response.size(), 1u);
    EXPECT_EQ(request[0]["parameters"]["vehicleViewId"], 8);
    EXPECT_FALSE(request[0]["parameters"].value("requestGuid", "").empty());
    EXPECT_EQ(response[0]["parameters"]["requestGuid"], request[0]["parameters"]["requestGuid"]);
    const auto pickups = sent("Pickup");
    ASSERT_EQ(pickups.size(), 1u);
    EXPECT_EQ(pickups[0]["useCredits"], true);
    EXPECT_EQ(request[0]["parameters"]["useCredits"], pickups[0]["useCredits"]);
}

// The rider switches credits off in the confirm step's payment picker and picks the card to pay
// with: the request goes without credits, and so says its event.
TEST_F(RideRequestTest, CreditsTheRiderSwitchesOffStayOffInTheRequestAndItsEvent)
{
    rider::RQInstallPaymentScreens();
    const auto confirm = tapCalloutForTheApplicationsConfirmStep();
    ASSERT_TRUE(confirm);
    ASSERT_TRUE(tap(*confirm->confirmPickupView()->changeCreditCardButton()));
    clock().advance(1s);
    runPending();
    const auto picker = std::dynamic_pointer_cast<rider::RQSelectCreditCardModalViewController>(confirm->presentedViewController());
    ASSERT_TRUE(picker) << "the payment picker comes up";
    ASSERT_TRUE(tap(*picker->useCreditsToggleView()->creditsSwitch()));
    clock().advance(1s);
    runPending();
    ASSERT_TRUE(tapRow(*picker->cardListView()->tableView(), platform::IndexPath::forItem(0, 0)));
    clock().advance(1s);
    runPending();
    ASSERT_EQ(confirm->presentedViewController(), nullptr) << "the picker closes with the card picked";

    ASSERT_TRUE(tap(rider::kRQConfirmButtonAccessibilityIdentifier));
    ASSERT_TRUE(answered());
    ASSERT_TRUE(runUntil([&] { return !postedEvents("RequestVehicleRequest").empty(); }));
    const auto pickups = sent("Pickup");
    ASSERT_EQ(pickups.size(), 1u);
    EXPECT_EQ(pickups[0]["useCredits"], false);
    EXPECT_EQ(postedEvents("RequestVehicleRequest")[0]["parameters"]["useCredits"], false);
}

TEST_F(RideRequestTest, ManyTapsOnConfirmSendOneRequest)
{
    http.setDefault(Answer::json(200, recorded("dispatching.json").dump()).after(200ms));
    auto& confirm = tapCallout();
    ASSERT_TRUE(tap(confirm.requestButton()));
    // The step left with the first tap: the rider's further taps find no REQUEST, and no callout.
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(tap(confirm.requestButton()));
    EXPECT_FALSE(tap(*screen->pickupCalloutView()));
    ASSERT_TRUE(answered());
    runPending();
    EXPECT_EQ(sent("Pickup").size(), 1u);
    EXPECT_EQ(confirms.size(), 1u);
}

TEST_F(RideRequestTest, ARequiredDestinationStopsTheConfirmationAndTheThirdRefusalSaysWhy)
{
    handToScreen(recorded("looking.json"));
    auto answer = recorded("looking.json");
    answer["city"]["vehicleViews"]["8"]["destinationEntry"] = "requiredNotEditable";
    handToScreen(answer);
    auto& confirm = tapCallout();
    for (unsigned attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(tap(confirm.requestButton()));
        EXPECT_EQ(screen->requestWithoutDropoffLocationWhenRequiredCounter(), attempt);
        EXPECT_EQ(alerts().size(), attempt < 3 ? 0u : 1u);
    }
    EXPECT_TRUE(screen->isConfirmingRequest());
    EXPECT_EQ(screen->dispatchOverlayView(), nullptr);

    // The rider closes the alert and chooses a destination.
    closeAlerts();
    ASSERT_NO_FATAL_FAILURE(chooseDestination(kDestination));
    ASSERT_TRUE(tap(confirm.requestButton()));
    EXPECT_EQ(screen->requestWithoutDropoffLocationWhenRequiredCounter(), 0u);
    ASSERT_TRUE(answered());
    EXPECT_EQ(sent("Pickup").size(), 1u);
}

// A business profile without expense details stops the confirmation at the expense memo (no
// sending, skip offered); skipping sends the request with the memo's empty details.
TEST_F(RideRequestTest, ABusinessProfileWaitsForItsExpenseMemo)
{
    // The rider last chose the company's account, as the service says.
    auto answer = recorded("looking.json");
    answer["client"]["lastSelectedPaymentProfileUUID"] = kBusinessProfile;
    handToScreen(answer);
    auto& confirm = tapCallout();
    const auto& payment = screen->tripRequestInfo()->paymentInfo();
    ASSERT_TRUE(payment && payment->paymentProfile());
    ASSERT_EQ(payment->paymentProfile()->uuid(), kBusinessProfile);
    ASSERT_TRUE(tap(confirm.requestButton()));
    runPending();
    auto memo = std::dynamic_pointer_cast<rider::RQExpenseMemoModalViewController>(screen->presentedViewController());
    ASSERT_TRUE(memo);
    EXPECT_TRUE(memo->enableSkipping());
    EXPECT_FALSE(memo->sendExpenseInfoToDispatch());
    EXPECT_TRUE(sent("Pickup").empty());

    clock().advance(1s); // the memo has come up
    runPending();
    ASSERT_TRUE(tap(*memo->titleBar()->rightButton()));
    // The confirmation resumes a moment later.
    clock().advance(1s);
    ASSERT_TRUE(runUntil([this] { return !sent("Pickup").empty(); }));
    const auto pickups = sent("Pickup");
    ASSERT_EQ(pickups.size(), 1u);
    EXPECT_EQ(pickups[0]["expenseInfo"]["code"], "");
    EXPECT_EQ(pickups[0]["expenseInfo"]["memo"], "");
    ASSERT_TRUE(answered());
    ASSERT_TRUE(payment->expenseInfo());
    EXPECT_TRUE(payment->expenseInfo()->hasSkippedOrSavedExpenseInfoFields());
}

TEST_F(RideRequestTest, AWalletPaymentWithoutASheetTellsTheRider)
{
    // The phone offers its payment sheet and the service names no last choice: the wallet, last
    // of the rider's payments, is the one the confirmation takes.
    rider::RQApplePayPaymentProfile::paymentSheetAvailability() = [](const std::vector<std::string>&) { return true; };
    auto answer = recorded("looking.json");
    answer["client"].erase("lastSelectedPaymentProfileUUID");
    handToScreen(answer);
    auto& confirm = tapCallout();
    ASSERT_TRUE(screen->tripRequestInfo()->paymentInfo());
    ASSERT_EQ(screen->tripRequestInfo()->paymentInfo()->paymentProfile(), rider::RQApplePayPaymentProfile::sharedInstance());
    ASSERT_TRUE(tap(confirm.requestButton()));
    runPending();
    EXPECT_TRUE(screen->isConfirmingRequest());
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_TRUE(sent("Pickup").empty());
    EXPECT_NE(rider::RQLogs::logs().find("ApplePay framework error: nil paymentController but device canMakePayments."),
        std::string::npos);
}

TEST_F(RideRequestTest, ASignedInGuestRequestsAgainWithTheAcceptedSurgeFare)
{
    std::shared_ptr<rider::RQSignInRequiredViewController> signIn;
    rider::RQRequestScreenSeam::shared().makeSignInRequiredViewController
        = [&](const std::string& identifier, unsigned type, std::weak_ptr<rider::RQSignInRequiredViewControllerDelegate> d) {
              signIn = std::make_shared<rider::RQSignInRequiredViewController>(identifier, type);
              signIn->setDelegate(std::move(d));
              return std::static_pointer_cast<platform::ViewController>(signIn);
          };
    riderIsAGuest(true);
    auto& confirm = continueFromSurge(777);
    // The pickup's place search on the way has reached the service before the request's answer is
    // set: it would take that answer otherwise.
    ASSERT_TRUE(runUntil([this] { return !sent("LocationSearch").empty(); }));
    answerNext("looking.json", [](Json& a) {
        a["client"]["isRideNowRider"] = true;
        a["existingUserLoginRequired"] = true;
        a["conflictingIdentifier"] = "ann@example.com";
        a["conflictingType"] = "email";
    });
    ASSERT_TRUE(tap(confirm.requestButton()));
    ASSERT_TRUE(answered());
    clock().advance(1s);
    runPending();
    ASSERT_TRUE(signIn);
    ASSERT_EQ(screen->presentedViewController(), signIn);

    // The rider signs into the account with its password; the service takes it.
    answerNext("looking.json", [](Json& a) { a["messageType"] = "OK"; });
    ASSERT_TRUE(tap(*signIn->passwordField()));
    ASSERT_TRUE(platform::Window::keyWindow()->insertText("secret"));
    ASSERT_TRUE(tap(*signIn->signInButton()));
    ASSERT_TRUE(runUntil([this] { return !sent("Login").empty(); }));
    ASSERT_TRUE(runUntil([this] { return sent("PickupRideNow").size() + sent("Pickup").size() == 2; }));
    ASSERT_TRUE(answered());
    auto bodies = sent("PickupRideNow");
    for (const auto& body : sent("Pickup"))
        bodies.push_back(body);
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0].value("fareId", Json()), 777);
    EXPECT_EQ(bodies[1].value("fareId", Json()), 777) << "the request again, with the fare the rider accepted";
    clock().advance(1s);
    runPending();
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

// A guest's request answered with "existingUserLoginRequired" presents the sign-in-required
// screen for the identifier the service names, of its kind; the screen answers the request screen
// as its delegate. A registered rider never gets it.
TEST_F(RideRequestTest, ASignInIsAskedOfAGuestForTheAccountTheServiceNames)
{
    struct Seen {
        std::string identifier;
        unsigned type;
    };
    std::vector<Seen> seen;
    std::weak_ptr<rider::RQSignInRequiredViewControllerDelegate> delegate;
    rider::RQRequestScreenSeam::shared().makeSignInRequiredViewController
        = [&](const std::string& identifier, unsigned type, std::weak_ptr<rider::RQSignInRequiredViewControllerDelegate> d) {
              seen.push_back({ identifier, type });
              delegate = std::move(d);
              return std::make_shared<LeavableLaterScreen>();
          };
    struct Case {
        const char* name;
        bool guest;
        Json identifier;
        Json type;
        std::optional<std::string> expectedIdentifier; // None: no sign-in screen.
        unsigned expectedType;
    };
    const Case cases[] = {
        { "an e-mail address", true, "ann@example.com", "email", "ann@example.com", 0 },
        { "a mobile number", true, "+14155550123", "mobile", "+14155550123", 1 },
        { "no type", true, "ann@example.com", nullptr, "ann@example.com", 1 },
        { "no identifier", true, nullptr, "email", "", 0 },
        { "a registered rider", false, "ann@example.com", "email", std::nullopt, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        riderIsAGuest(c.guest);
        answerNext("looking.json", [&](Json& a) {
            a["client"]["isRideNowRider"] = c.guest;
            a["existingUserLoginRequired"] = true;
            if (!c.identifier.is_null())
                a["conflictingIdentifier"] = c.identifier;
            if (!c.type.is_null())
                a["conflictingType"] = c.type;
        });
        ASSERT_TRUE(tap(tapCallout().requestButton()));
        ASSERT_TRUE(answered());
        runPending();
        if (!c.expectedIdentifier) {
            EXPECT_TRUE(seen.empty());
        } else {
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].identifier, *c.expectedIdentifier);
            EXPECT_EQ(seen[0].type, c.expectedType);
            EXPECT_EQ(delegate.lock().get(), static_cast<rider::RQSignInRequiredViewControllerDelegate*>(screen.get()));
        }
        closePresented();
    }
}

TEST_F(RideRequestTest, ARequestReplacedByAnotherMessageEndsTheSending)
{
    http.setDefault(Answer::json(200, recorded("dispatching.json").dump()).after(5s));
    ASSERT_TRUE(tap(tapCallout().requestButton()));
    ASSERT_TRUE(http.waitForRequestCount("/", 1));
    EXPECT_TRUE(screen->isSendingPickupRequest());
    // The rider chooses a destination while the request waits: the newer reliable message that
    // carries it replaces the request.
    ASSERT_NO_FATAL_FAILURE(chooseDestination(kDestination));
    ASSERT_TRUE(runUntil([this] { return !screen->isSendingPickupRequest(); }));
    // The message is on its way: the service has it once it arrives.
    ASSERT_TRUE(runUntil([this] { return !sent("SetDestination").empty(); }));
    EXPECT_EQ(sent("SetDestination").size(), 1u);
    http.releaseDelayedAnswers();
}

// The rider holds the overlay's cancel until it reports the cancel.
class DispatchCancelTest : public RideRequestTest {
protected:
    void dispatch()
    {
        ASSERT_TRUE(tap(tapCallout().requestButton()));
        ASSERT_TRUE(answered());
        runPending();
        ASSERT_TRUE(screen->dispatchOverlayView());
        // The display has come in.
        clock().advance(1s);
        runPending();
    }
    // The rider's finger holds the round cancel button for `duration`, then lifts.
    testing::AssertionResult holdCancel(platform::Duration duration)
    {
        const auto overlay = screen->dispatchOverlayView();
        if (!overlay)
            return testing::AssertionFailure() << "no dispatching display";
        if (auto refusal = platform::Finger::tap(*overlay->cancelButton(), [&] {
                clock().advance(duration);
                runPending();
            }))
            return testing::AssertionFailure() << "the hold was refused: " << *refusal;
        return testing::AssertionSuccess();
    }
};

TEST_F(DispatchCancelTest, TheCancelsAnswers)
{
    struct Case {
        const char* name;
        Answer answer;
        int stateAfterAnswer;
        std::optional<std::string> alertText;
        bool displayEnds;
    };
    auto looking = recorded("looking.json");
    auto refused = recorded("dispatching.json");
    refused["messageType"] = "Error";
    refused["description"] = "Your driver is already on the way";
    const Case cases[] = {
        { "accepted", Answer::json(200, looking.dump()), RQDispatchOverlayView::kStateCanceled, std::nullopt, true },
        { "refused with a description", Answer::json(200, refused.dump()), RQDispatchOverlayView::kStateRequesting,
            "YOUR DRIVER IS ALREADY ON THE WAY", false },
        { "transport failure", Answer::json(404, "{}"), RQDispatchOverlayView::kStateRequesting,
            platform::Locale::current().uppercaseString(localized("network_error")), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dispatch();
        auto overlay = screen->dispatchOverlayView();
        skipSentSoFar();
        // The service's answer to the cancel is held until the rider has held the button twice.
        http.script("POST", "/", c.answer.after(60s));
        ASSERT_TRUE(holdCancel(1500ms));
        EXPECT_EQ(overlay->state(), RQDispatchOverlayView::kStateCanceling);
        EXPECT_FALSE(screen->isSendingPickupRequest());
        // A second hold while the cancel is on its way: nothing more is sent.
        ASSERT_TRUE(holdCancel(1500ms));
        ASSERT_TRUE(runUntil([&] { return !sent("PickupCanceledClient").empty(); }));
        http.releaseDelayedAnswers();
        ASSERT_TRUE(runUntil([&] { return overlay->state() != RQDispatchOverlayView::kStateCanceling; }));
        EXPECT_EQ(overlay->state(), c.stateAfterAnswer);
        const auto shown = alerts();
        if (c.alertText) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_NE(std::ranges::find(shown[0], *c.alertText), shown[0].end()) << ::testing::PrintToString(shown[0]);
        } else {
            EXPECT_TRUE(shown.empty());
        }
        EXPECT_EQ(sent("PickupCanceledClient").size(), 1u);
        // The canceled state shows for a second of canceling in all, then the display fades.
        clock().advance(1s);
        runPending();
        clock().advance(600ms);
        runPending();
        EXPECT_EQ(screen->dispatchOverlayView() == nullptr, c.displayEnds);
        EXPECT_EQ(screen->status(), c.displayEnds ? RQRequestViewController::kStatusLooking : RQRequestViewController::kStatusDispatching);

        closeAlerts();
        backToLooking();
        skipSentSoFar();
    }
}

} // namespace
} // namespace tavo::test
