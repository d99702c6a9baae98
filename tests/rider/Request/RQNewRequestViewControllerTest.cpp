// The state-machine request screen on the manual clock: its transition table, the events a ping
// sends, the transition observer, the delayed steps, the centring alerts, and the ways into
// confirmation and back to looking that a whole ride needs.

#include "PlaceSearchTestSupport.h"
#include "RequestScreenMapFixture.h"
#include "ScreenPings.h"
#include "TappableConfirmStep.h"

#include "rider/App/RQRequestScreenTripViews.h"
#include "rider/Map/RQAnnotation.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/RQCity.h"
#include "rider/Models/RQExperimentHelper.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQApiResponseError.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQLogs.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Payment/RQArrearsViewController.h"
#include "rider/Payment/RQCardListView.h"
#include "rider/Payment/RQModalAddCardViewController.h"
#include "rider/Payment/RQPaymentWindowSeam.h"
#include "rider/Request/RQAddressCell.h"
#include "rider/Request/RQAddressOverlayView.h"
#include "rider/Request/RQDispatchOverlayView.h"
#include "rider/Request/RQNewRequestViewController.h"
#include "rider/Request/RQSurgeNativeViewController.h"
#include "rider/Request/RQSurgePricingView.h"
#include "rider/Trip/RQDriverView.h"
#include "rider/Trip/RQTripActionsView.h"
#include "rider/UI/RQAlertView.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQStatusBarController.h"
#include "rider/UI/RQTitleBar.h"
#include "support/LocalHttpServer.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// A namespace of its own: the unity build puts this file beside others with stand-ins of the
// same names.
namespace tavo::test::new_request_screen {
namespace {

using platform::Json;
using rider::RQAddressOverlayView;
using Answer = LocalHttpServer::Answer;
using Screen = rider::RQNewRequestViewController;

// The driver card a later class brings, as far as the screen drives it.
class DriverCard final : public rider::RQRequestScreenDriverCard {
public:
    std::shared_ptr<platform::View> view() override { return m_view; }
    double height() const override { return 120; }
    void updateWithDriver(const std::shared_ptr<rider::RQDriver>&, const std::shared_ptr<rider::RQVehicle>&, bool, bool) override
    {
        ++updates;
    }
    void showDriverPictureAnimated(bool) override { }
    int updates { 0 };

private:
    std::shared_ptr<platform::View> m_view = std::make_shared<platform::View>(platform::Rect());
};

// The place the rider's destination search finds.
const SearchedPlace kDestination { "Alexanderplatz", { 52.5219, 13.4132 }, std::nullopt };

struct Row {
    std::int32_t from;
    std::int32_t to;
    const char* event;
};
// The table in the order the machine tries it.
const std::vector<Row> kTable {
    { Screen::kStateNone, Screen::kStateLooking, "GoToLooking" },
    { Screen::kStateLooking, Screen::kStateLookingFullScreen, "EnterFullscreen" },
    { Screen::kStateLookingFullScreen, Screen::kStateLooking, "ExitFullscreen" },
    { Screen::kStateLooking, Screen::kStateConfirming, "GoToConfirmation" },
    { Screen::kStateConfirming, Screen::kStateLooking, "CancelConfirmation" },
    { Screen::kStateConfirming, Screen::kStateDispatching, "RequestTavo" },
    { Screen::kStateDispatching, Screen::kStateLooking, "CancelDispatch" },
    { Screen::kStateDispatching, Screen::kStateDriverEnRoute, "DriverAccepted" },
    { Screen::kStateDriverEnRoute, Screen::kStateDriverArrived, "DriverArrived" },
    { Screen::kStateDriverArrived, Screen::kStateOnTrip, "GoOnTrip" },
    { Screen::kStateOnTrip, Screen::kStateLooking, "GoToLooking" },
    { Screen::kStateOnTrip, Screen::kStateLooking, "CancelTrip" },
    { Screen::kStateLooking, Screen::kStateDriverEnRoute, "DriverAccepted" },
    { Screen::kStateLooking, Screen::kStateDriverArrived, "DriverArrived" },
    { Screen::kStateLooking, Screen::kStateOnTrip, "GoOnTrip" },
    { Screen::kStateDriverEnRoute, Screen::kStateLooking, "GoToLooking" },
    { Screen::kStateDriverArrived, Screen::kStateLooking, "GoToLooking" },
    { Screen::kStateLooking, Screen::kStateDispatching, "RequestTavo" },
};

class NewRequestScreenTest : public RequestScreenMapFixture {
protected:
    void SetUp() override
    {
        RequestScreenMapFixture::SetUp();
        window = platform::Window::create(platform::Rect(0, 0, 375, 667));
        window->makeKeyAndVisible();
        // The rider's finger on the map goes through this window.
        screenWindow = window;
        auto& seam = rider::RQRequestScreenSeam::shared();
        seam.makeDriverView = [this](const platform::Rect&) { return driverCard = std::make_shared<DriverCard>(); };
        seam.makeConfirmViewController = [this] {
            confirms.push_back(std::make_shared<TappableConfirmStep>());
            return std::static_pointer_cast<rider::RQRequestScreenConfirmContent>(confirms.back());
        };
        loadVariant();
        // A service that cannot be reached: every request fails.
        server = rider::RQDispatchServer::create();
        server->setDelaySuspendForPingSource([] { return false; });
        rider::RQServiceRider::sharedInstance()->setDispatchServer(server);
    }
    void TearDown() override
    {
        rider::RQServiceRider::sharedInstance()->setDispatchServer(nullptr);
        server.reset();
        service.releaseDelayedAnswers();
        for (const auto& view : std::vector(window->subviews()))
            view->removeFromSuperview();
        variant.reset();
        clock().advance(5s);
        runPending();
        window.reset();
        platform::Application::shared().setOpenSettingsURLString(std::nullopt);
        RequestScreenMapFixture::TearDown();
    }

    void loadVariant()
    {
        logsBefore = rider::RQLogs::logs().size();
        variant = Screen::create();
        screen = variant;
        screen->setDelegate(delegate);
        screen->view()->setFrame({ 0, 0, 375, 667 });
        window->addSubview(screen->view());
        screen->view()->layoutIfNeeded();
        runPending();
    }

    // A ping answer processed as the root container processes one: the models, then the screen's
    // layout and update.
    void handToScreen(const Json& answer)
    {
        ping(answer);
        screen->layoutForState(true);
        screen->didUpdateModelWithPing();
    }
    // The recorded ping answer `name`, with `change` made to it, handed to the screen.
    void pingScreen(const std::string& name, const std::function<void(Json&)>& change = {})
    {
        auto json = recorded(name + ".json");
        if (change)
            change(json);
        handToScreen(json);
        runPending();
    }

    // The transitions logged since the screen was made, in order.
    std::vector<std::string> transitions() const
    {
        std::vector<std::string> lines;
        std::istringstream logs(rider::RQLogs::logs().substr(std::min(logsBefore, rider::RQLogs::logs().size())));
        static const std::set<std::string> states { "None", "Looking", "Looking (fullscreen)", "Confirming", "Dispatching",
            "Driver en route", "Driver arrived", "On trip" };
        for (std::string line; std::getline(logs, line);) {
            const auto arrow = line.find(" -> ");
            if (arrow == std::string::npos)
                continue;
            const auto start = line.rfind(": ", arrow);
            const auto from = line.substr(start == std::string::npos ? 0 : start + 2, arrow - (start == std::string::npos ? 0 : start + 2));
            const auto to = line.substr(arrow + 4);
            if (states.contains(from) && states.contains(to))
                lines.push_back(from + " -> " + to);
        }
        return lines;
    }

    void advance(platform::Duration by)
    {
        clock().advance(by);
        runPending();
    }

    // The rider moves the map away from where they are, which brings the centre button once the
    // map has come to rest, and taps the button when it has faded in.
    void centreOnTheRider()
    {
        dragMapTo(platform::Coordinate2D { 52.53, 13.41 });
        advance(1s);
        ASSERT_TRUE(tap(*map().centerMapOnTripButton()));
        runPending();
    }

    std::int32_t state() const { return variant->state(); }

    // A new screen in place of the one shown, for a rider who is looking again.
    void freshScreen()
    {
        for (const auto& view : std::vector(window->subviews()))
            view->removeFromSuperview();
        advance(5s);
        rider::RQBaseURL::sharedInstance()->setBaseURL("");
        server->setDelegate(std::weak_ptr<rider::RQPingResponseDelegate>());
        ping(recorded("looking.json"));
        confirms.clear();
        loadVariant();
    }

    // The service on this machine answers from here on: the rider's request and place searches,
    // and its answers that carry the rider's state reach the screen as a ping's do.
    void reachTheService()
    {
        rider::RQBaseURL::sharedInstance()->setBaseURL(service.baseUrl());
        server->setDelegate(pings);
    }

    // The rider taps REQUEST on the confirm step (the callout brings it up first where it is not
    // up). The service answers that it dispatches, at once or, `held`, not while the test looks.
    void requestRide(bool held)
    {
        if (state() != Screen::kStateConfirming) {
            ASSERT_NO_FATAL_FAILURE(confirmPickup());
        }
        reachTheService();
        service.setDefault(Answer::json(200, recorded("dispatching.json").dump()).after(held ? 600s : 0s));
        requestedAt = platform::Clock::current().secondsSince1970();
        ASSERT_TRUE(tap(confirms.back()->requestButton()));
        ASSERT_EQ(state(), Screen::kStateDispatching);
        if (!held) {
            ASSERT_TRUE(runUntil([this] { return !screen->isSendingPickupRequest(); }));
        }
        runPending();
    }

    // The rider taps the destination row of the address fields, types the place into the search
    // that comes up (the service answers it with that place) and taps its row; the search goes.
    void chooseDestination()
    {
        reachTheService();
        advance(1s);
        ASSERT_TRUE(tap(*screen->addressOverlayView()->dropoffAddressCell()));
        advance(1s);
        const auto search = std::dynamic_pointer_cast<rider::RQLocationSearchViewController>(screen->presentedViewController());
        ASSERT_TRUE(search) << "no search came up";
        ASSERT_TRUE(searchAndTapPlace(service, *search, kDestination, clock(), [this](const std::function<bool()>& done) { return runUntil(done); }));
        advance(1s);
        ASSERT_EQ(screen->presentedViewController(), nullptr) << "the search is still up";
        ASSERT_TRUE(isSearchedPlace(screen->tripRequestInfo()->destinationLocation(), kDestination));
    }

    // The rider takes the screen to `target` from looking: a finger held on the map, the callout,
    // a request the service dispatches, or a ride the service's pings find under way.
    void reach(std::int32_t target)
    {
        switch (target) {
        case Screen::kStateLookingFullScreen:
            settleMap();
            ASSERT_TRUE(longPressMap());
            break;
        case Screen::kStateConfirming:
            ASSERT_NO_FATAL_FAILURE(confirmPickup());
            break;
        case Screen::kStateDispatching:
            ASSERT_NO_FATAL_FAILURE(requestRide(false));
            break;
        case Screen::kStateDriverEnRoute:
            pingScreen("waiting-accepted");
            break;
        case Screen::kStateDriverArrived:
            pingScreen("waiting-arrived");
            break;
        case Screen::kStateOnTrip:
            pingScreen("on-trip");
            break;
        default:
            break;
        }
        ASSERT_EQ(state(), target);
    }

    // The service's next ping lists the city's products in a new order, with `change` made to it.
    void pingANewProductOrder(const std::function<void(Json&)>& change = {})
    {
        ++reorders;
        pingScreen("looking", [&](Json& answer) {
            auto& order = answer["city"]["vehicleViewsOrder"];
            std::rotate(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(reorders % order.size()), order.end());
            if (change)
                change(answer);
        });
    }

    static std::vector<std::shared_ptr<rider::RQAlertView>> alertViews()
    {
        std::vector<std::shared_ptr<rider::RQAlertView>> found;
        for (const auto& view : platform::Window::keyWindow()->subviews()) {
            if (auto alert = std::dynamic_pointer_cast<rider::RQAlertView>(view)) {
                // Laid out as the window's next pass would: the buttons learn their indexes.
                alert->layoutIfNeeded();
                found.push_back(alert);
            }
        }
        return found;
    }

    std::shared_ptr<platform::Window> window;
    std::shared_ptr<rider::RQDispatchServer> server;
    std::shared_ptr<Screen> variant;
    std::shared_ptr<DriverCard> driverCard;
    std::vector<std::shared_ptr<TappableConfirmStep>> confirms;
    std::size_t logsBefore { 0 };
    // The service the rider reaches once a test says so; unscripted, it has nothing (404).
    LocalHttpServer service;
    std::shared_ptr<ScreenPings> pings { std::make_shared<ScreenPings>([this](const Json& answer) { handToScreen(answer); }) };
    // When the rider last tapped REQUEST, in seconds since 1970 on the test's clock.
    double requestedAt { 0 };
    std::size_t reorders { 0 };
};

TEST_F(NewRequestScreenTest, AFreshScreenLogsItsWayFromNoneToLookingWhenItsViewLoads)
{
    EXPECT_EQ(state(), Screen::kStateLooking);
    EXPECT_EQ(transitions(), (std::vector<std::string> { "None -> Looking" }));
    // The looking set-up: the logo with the account and messages buttons, the pin, the picker.
    EXPECT_TRUE(screen->titleBar()->showTavoLogo());
    EXPECT_TRUE(screen->titleBar()->leftButtonVisible());
    EXPECT_TRUE(screen->titleBar()->rightButtonVisible());
    EXPECT_FALSE(screen->pickupPinView()->isHidden());
    ASSERT_TRUE(screen->vehicleSelectionView());
    EXPECT_FALSE(screen->vehicleSelectionView()->isHidden());
    // Its layout for a state is the machine's alone: a ping that finds the rider looking lays the
    // screen out without a transition.
    pingScreen("looking");
    EXPECT_EQ(transitions().size(), 1u);
}

TEST_F(NewRequestScreenTest, TheMachineHoldsItsTransitionsInTheirOrder)
{
    const auto& transitions = variant->tripStateMachine()->transitions();
    ASSERT_EQ(transitions.size(), kTable.size());
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(transitions[i]->fromState(), kTable[i].from);
        EXPECT_EQ(transitions[i]->toState(), kTable[i].to);
        EXPECT_EQ(transitions[i]->event(), kTable[i].event);
    }
    for (std::int32_t s = 0; s <= 7; ++s)
        EXPECT_TRUE(Screen::descriptionForState(s));
    EXPECT_EQ(Screen::descriptionForState(8), std::nullopt);
    EXPECT_EQ(Screen::descriptionForState(-1), std::nullopt);
}

// The rider's gestures and taps, the request's outcome and the service's pings move the screen
// along every row of its table, and each move is logged as it happens. (The trip actions' cancel
// logs "On trip -> Looking" as a trip's end does; its own test follows.)
TEST_F(NewRequestScreenTest, TheRidersStepsAndTheServicesPingsMoveTheScreenAlongEveryRow)
{
    struct Case {
        const char* name;
        std::function<void()> steps;
        std::vector<std::string> logged;
    };
    const auto pingAll = [this](std::vector<const char*> names) {
        for (const char* name : names) {
            pingScreen(name);
            advance(1s);
        }
    };
    const Case cases[] = {
        { "a double tap on the map", [this] {
             settleMap();
             ASSERT_TRUE(doubleTapMap());
             advance(1s);
         },
            { "Looking -> Looking (fullscreen)", "Looking (fullscreen) -> Looking" } },
        { "the callout, then the title bar's cancel", [this] {
             ASSERT_NO_FATAL_FAILURE(confirmPickup());
             ASSERT_NO_FATAL_FAILURE(cancelConfirmation());
         },
            { "Looking -> Confirming", "Confirming -> Looking" } },
        { "a request the service cannot be reached for", [this] {
             ASSERT_NO_FATAL_FAILURE(confirmPickup());
             ASSERT_TRUE(tap(confirms.back()->requestButton()));
             ASSERT_TRUE(runUntil([this] { return !screen->isSendingPickupRequest(); }));
             advance(1s);
         },
            { "Looking -> Confirming", "Confirming -> Dispatching", "Dispatching -> Looking" } },
        { "a whole ride", [&] {
             ASSERT_NO_FATAL_FAILURE(requestRide(false));
             pingAll({ "waiting-accepted", "waiting-arrived", "on-trip", "looking" });
         },
            { "Looking -> Confirming", "Confirming -> Dispatching", "Dispatching -> Driver en route",
                "Driver en route -> Driver arrived", "Driver arrived -> On trip", "On trip -> Looking" } },
        // What the pings find when the screen comes, and the service ending it.
        { "a request already out", [&] { pingAll({ "dispatching", "looking" }); },
            { "Looking -> Dispatching", "Dispatching -> Looking" } },
        { "a driver on the way", [&] { pingAll({ "waiting-accepted", "looking" }); },
            { "Looking -> Driver en route", "Driver en route -> Looking" } },
        { "a driver arrived", [&] { pingAll({ "waiting-arrived", "looking" }); },
            { "Looking -> Driver arrived", "Driver arrived -> Looking" } },
        { "a trip under way", [&] { pingAll({ "on-trip", "looking" }); }, { "Looking -> On trip", "On trip -> Looking" } },
    };
    std::set<std::string> seen;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshScreen();
        c.steps();
        auto expected = c.logged;
        expected.insert(expected.begin(), "None -> Looking");
        EXPECT_EQ(transitions(), expected);
        seen.insert(expected.begin(), expected.end());
    }
    for (const auto& row : kTable)
        EXPECT_TRUE(seen.contains(*Screen::descriptionForState(row.from) + " -> " + *Screen::descriptionForState(row.to)))
            << row.event << " from " << *Screen::descriptionForState(row.from);
}

// On a trip, the cancel in the driver card's trip actions takes the rider back to looking once the
// service has taken it, before a ping says so.
TEST_F(NewRequestScreenTest, TheTripActionsCancelLeavesTheTripOnceTheServiceTakesIt)
{
    // The application's driver card and trip actions panel.
    rider::RQInstallRequestScreenTripViews();
    freshScreen();
    pingScreen("on-trip");
    ASSERT_EQ(state(), Screen::kStateOnTrip);
    reachTheService();
    service.setDefault(Answer::json(200, R"({"messageType":"OK"})").after(600s));
    advance(1s);

    ASSERT_TRUE(tap(rider::RQDriverView::kTripActionsIdentifier));
    advance(1s);
    ASSERT_TRUE(tap(rider::RQTripActionsView::kCancelTripIdentifier));
    advance(1s);
    ASSERT_TRUE(tap(rider::RQTripActionsView::kCancelConfirmIdentifier));
    ASSERT_TRUE(service.waitForRequestCount("/", 1));
    advance(1s);
    EXPECT_EQ(state(), Screen::kStateOnTrip) << "not before the service answers";
    service.releaseDelayedAnswers();
    ASSERT_TRUE(runUntil([this] { return state() == Screen::kStateLooking; }));
    EXPECT_EQ(transitions().back(), "On trip -> Looking");
    advance(1s);
    EXPECT_FALSE(screen->pickupPinView()->isHidden());
    EXPECT_TRUE(screen->titleBar()->showTavoLogo());
}

// What the rider does, and what the pings say, that has no way out of the state the screen is in
// leaves the screen there and logs nothing.
TEST_F(NewRequestScreenTest, GesturesAndPingsThatDoNotFitTheStateAreIgnored)
{
    struct Case {
        const char* name;
        std::function<void()> reachIt;
        std::function<void()> act;
    };
    const auto in = [this](std::int32_t target) { return [this, target] { reach(target); }; };
    const auto pingOf = [this](const char* name) { return [this, name] { pingScreen(name); }; };
    const auto doubleTap = [this] {
        ASSERT_TRUE(doubleTapMap());
        advance(1s);
    };
    const auto hold = [this] {
        ASSERT_TRUE(longPressMap());
        advance(1s);
        liftFromMap();
    };
    const Case cases[] = {
        { "a dispatching ping on the confirm step", in(Screen::kStateConfirming), pingOf("dispatching") },
        { "a looking ping while the request is out", [this] { requestRide(true); }, pingOf("looking") },
        { "a dispatching ping while dispatching", in(Screen::kStateDispatching), pingOf("dispatching") },
        { "a double tap with the driver on the way", in(Screen::kStateDriverEnRoute), doubleTap },
        { "a held finger with the driver on the way", in(Screen::kStateDriverEnRoute), hold },
        { "a dispatching ping with the driver on the way", in(Screen::kStateDriverEnRoute), pingOf("dispatching") },
        { "a double tap with the driver arrived", in(Screen::kStateDriverArrived), doubleTap },
        { "a double tap on the trip", in(Screen::kStateOnTrip), doubleTap },
        { "a held finger on the trip", in(Screen::kStateOnTrip), hold },
        { "an accepting ping on the trip", in(Screen::kStateOnTrip), pingOf("waiting-accepted") },
        { "a dispatching ping on the trip", in(Screen::kStateOnTrip), pingOf("dispatching") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshScreen();
        ASSERT_NO_FATAL_FAILURE(c.reachIt());
        advance(1s);
        const auto from = state();
        const auto before = transitions().size();
        c.act();
        EXPECT_EQ(state(), from);
        EXPECT_EQ(transitions().size(), before);
    }
}

TEST_F(NewRequestScreenTest, PingsTurnTheRiderAndDriverStatusesIntoEvents)
{
    struct Case {
        const char* ping;
        std::int32_t from;
        std::int32_t to;
    };
    const Case cases[] = {
        { "looking", Screen::kStateLooking, Screen::kStateLooking },
        // A request already out when the screen came shows the dispatching display.
        { "dispatching", Screen::kStateLooking, Screen::kStateDispatching },
        { "dispatching", Screen::kStateConfirming, Screen::kStateConfirming },
        { "waiting-accepted", Screen::kStateLooking, Screen::kStateDriverEnRoute },
        { "waiting-arrived", Screen::kStateLooking, Screen::kStateDriverArrived },
        { "on-trip", Screen::kStateLooking, Screen::kStateOnTrip },
        { "waiting-accepted", Screen::kStateDispatching, Screen::kStateDriverEnRoute },
        { "waiting-arrived", Screen::kStateDriverEnRoute, Screen::kStateDriverArrived },
        { "on-trip", Screen::kStateDriverArrived, Screen::kStateOnTrip },
        // The service ended the request, or the ride: the rider is looking again.
        { "looking", Screen::kStateDispatching, Screen::kStateLooking },
        { "looking", Screen::kStateDriverEnRoute, Screen::kStateLooking },
        { "looking", Screen::kStateDriverArrived, Screen::kStateLooking },
        { "looking", Screen::kStateOnTrip, Screen::kStateLooking },
        // A ride further on than the last ping showed passes through the states it missed.
        { "waiting-arrived", Screen::kStateDispatching, Screen::kStateDriverArrived },
        { "on-trip", Screen::kStateDispatching, Screen::kStateOnTrip },
        { "on-trip", Screen::kStateDriverEnRoute, Screen::kStateOnTrip },
        // The rider's own steps are not the pings' to end.
        { "looking", Screen::kStateConfirming, Screen::kStateConfirming },
        { "looking", Screen::kStateLookingFullScreen, Screen::kStateLookingFullScreen },
        { "waiting-accepted", Screen::kStateDriverArrived, Screen::kStateDriverArrived },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ping) + " in " + *Screen::descriptionForState(c.from));
        freshScreen();
        ASSERT_NO_FATAL_FAILURE(reach(c.from));
        pingScreen(c.ping);
        EXPECT_EQ(state(), c.to);
        if (c.from == Screen::kStateLookingFullScreen)
            liftFromMap();
        advance(1s);
    }
}

TEST_F(NewRequestScreenTest, RepeatedPingsWithTheSameStatusSendNothing)
{
    for (const char* name : { "waiting-accepted", "waiting-arrived", "on-trip", "looking" }) {
        SCOPED_TRACE(name);
        const auto before = transitions().size();
        pingScreen(name);
        pingScreen(name);
        advance(5s);
        pingScreen(name);
        EXPECT_EQ(transitions().size(), before + 1);
    }
    EXPECT_EQ(transitions(),
        (std::vector<std::string> { "None -> Looking", "Looking -> Driver en route", "Driver en route -> Driver arrived",
            "Driver arrived -> On trip", "On trip -> Looking" }));
}

TEST_F(NewRequestScreenTest, AnArrivedDriverWhileLookingGoesStraightToDriverArrived)
{
    pingScreen("waiting-arrived");
    EXPECT_EQ(state(), Screen::kStateDriverArrived);
    EXPECT_EQ(transitions().back(), "Looking -> Driver arrived");
    // The observer put the driver in place of the products; the address fields keep their mode.
    EXPECT_TRUE(screen->vehicleSelectionView()->isHidden());
    EXPECT_TRUE(screen->pickupPinView()->isHidden());
    ASSERT_TRUE(driverCard);
    EXPECT_GE(driverCard->updates, 1);
    EXPECT_FALSE(driverCard->view()->isHidden());
    EXPECT_EQ(screen->addressOverlayMode(), RQAddressOverlayView::kModeLooking);
    EXPECT_EQ(screen->titleBar()->title(), "YOUR DRIVER IS ARRIVING");
    // The card is raised over the map.
    EXPECT_EQ(driverCard->view()->frame().y(), screen->topContainerView()->bounds().height() - driverCard->height());
}

TEST_F(NewRequestScreenTest, TheAcceptedDriversCardRisesAndTheMapTurnsToThePickupAfterAMoment)
{
    ASSERT_NO_FATAL_FAILURE(requestRide(false));
    pingScreen("waiting-accepted");
    ASSERT_EQ(state(), Screen::kStateDriverEnRoute);
    const double parked = screen->topContainerView()->bounds().height();
    EXPECT_EQ(driverCard->view()->frame().y(), parked);
    EXPECT_EQ(screen->addressOverlayMode(), RQAddressOverlayView::kModeWaitingForPickup);
    ASSERT_TRUE(map().pickupAnnotation());
    EXPECT_EQ(map().pickupAnnotation()->type(), rider::kRQPickupLocationAnnotationTypePickupEta);
    const auto centre = controller->centerCoordinate();

    advance(299ms);
    EXPECT_EQ(driverCard->view()->frame().y(), parked);
    EXPECT_EQ(controller->centerCoordinate().latitude, centre.latitude);
    EXPECT_EQ(controller->centerCoordinate().longitude, centre.longitude);
    advance(1ms);
    advance(300ms);
    EXPECT_EQ(driverCard->view()->frame().y(), parked - driverCard->height());
    EXPECT_NE(controller->centerCoordinate().latitude, centre.latitude);
}

TEST_F(NewRequestScreenTest, AnAcceptedDriverShowsTheRidesDestinationOnTheMap)
{
    ASSERT_NO_FATAL_FAILURE(confirmPickup());
    ASSERT_NO_FATAL_FAILURE(chooseDestination());
    ASSERT_NO_FATAL_FAILURE(requestRide(false));
    pingScreen("waiting-accepted");
    ASSERT_EQ(state(), Screen::kStateDriverEnRoute);
    ASSERT_TRUE(map().dropoffAnnotation());
    EXPECT_EQ(map().dropoffAnnotation()->type(), rider::kRQPickupLocationAnnotationTypeDropoff);
    // Where the ride goes, as the trip now says.
    ASSERT_TRUE(screen->tripRequestInfo()->destinationLocation());
    EXPECT_EQ(map().dropoffAnnotation()->coordinate().latitude,
        screen->tripRequestInfo()->destinationLocation()->locationCoordinate2D().latitude);
}

TEST_F(NewRequestScreenTest, TheDelayedStepOfAnAcceptedDriverGivesWayToALaterState)
{
    ASSERT_NO_FATAL_FAILURE(requestRide(false));
    pingScreen("waiting-accepted");
    pingScreen("looking");
    ASSERT_EQ(state(), Screen::kStateLooking);
    advance(1s);
    EXPECT_EQ(driverCard->view()->frame().y(), screen->topContainerView()->bounds().height());
}

TEST_F(NewRequestScreenTest, ADoubleTapShowsTheWholeMapForEightTenthsOfASecond)
{
    // The map has come to rest where the screen put it.
    settleMap();
    ASSERT_TRUE(doubleTapMap());
    EXPECT_EQ(state(), Screen::kStateLookingFullScreen);
    EXPECT_TRUE(screen->isFullScreen());
    advance(799ms);
    EXPECT_EQ(state(), Screen::kStateLookingFullScreen);
    advance(1ms);
    EXPECT_EQ(state(), Screen::kStateLooking);
    EXPECT_FALSE(screen->isFullScreen());
    EXPECT_EQ(transitions(),
        (std::vector<std::string> { "None -> Looking", "Looking -> Looking (fullscreen)", "Looking (fullscreen) -> Looking" }));

    // Outside looking the tap schedules its end all the same, which then finds nothing to end.
    ASSERT_NO_FATAL_FAILURE(confirmPickup());
    const auto confirming = transitions().size();
    ASSERT_TRUE(doubleTapMap());
    advance(1s);
    EXPECT_EQ(state(), Screen::kStateConfirming);
    EXPECT_EQ(transitions().size(), confirming);

    // A long press holds it until it ends.
    ASSERT_NO_FATAL_FAILURE(cancelConfirmation());
    settleMap();
    ASSERT_TRUE(longPressMap());
    advance(5s);
    EXPECT_EQ(state(), Screen::kStateLookingFullScreen);
    liftFromMap();
    EXPECT_EQ(state(), Screen::kStateLooking);
}

TEST_F(NewRequestScreenTest, ADraggedMapGoesFullScreenWhileLookingOnly)
{
    // The map has come to rest where the screen put it.
    settleMap();
    std::vector<std::int32_t> states;
    dragMapTo(platform::Coordinate2D { 52.53, 13.41 }, [&] { states.push_back(state()); });
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), Screen::kStateLookingFullScreen) << "while the finger moves the map";
    EXPECT_EQ(state(), Screen::kStateLooking);
}

// Centring on the rider without location access asks to open the settings where there are any.
TEST_F(NewRequestScreenTest, CentringWithoutLocationServicesOffersTheSettings)
{
    struct Case {
        const char* name;
        bool servicesEnabled;
        platform::AuthorizationStatus authorization;
        bool settingsPage;
        std::size_t buttons;
        std::optional<std::string> title;
    };
    const Case cases[] = {
        { "services off, settings", false, platform::AuthorizationStatus::AuthorizedWhenInUse, true, 2, "location_services_disabled" },
        { "denied, settings", true, platform::AuthorizationStatus::Denied, true, 2, "location_services_disabled" },
        { "denied, no settings page", true, platform::AuthorizationStatus::Denied, false, 1, "location_services_disabled" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::LocationSource::shared().setLocationServicesEnabled(c.servicesEnabled);
        platform::LocationSource::shared().setAuthorizationStatus(c.authorization);
        platform::Application::shared().setOpenSettingsURLString(
            c.settingsPage ? std::optional<std::string>("app-settings:tavo-rider") : std::nullopt);
        centreOnTheRider();
        advance(1s);
        auto shown = alertViews();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0]->title(), rider::localized(*c.title));
        EXPECT_EQ(shown[0]->message(), rider::localized("location_services_message"));
        ASSERT_EQ(shown[0]->buttons().size(), c.buttons);
        const auto opened = [] { return platform::Application::shared().openedURLsForTesting(); };
        const auto openedBefore = opened().size();
        if (c.buttons == 2) {
            EXPECT_EQ(shown[0]->tag(), Screen::kAlertTagLocationServices);
            // The cancel button leaves the settings closed; the other opens them.
            ASSERT_TRUE(tap(*shown[0]->buttons()[0]));
            advance(1s);
            EXPECT_EQ(opened().size(), openedBefore);
            centreOnTheRider();
            advance(1s);
            shown = alertViews();
            ASSERT_EQ(shown.size(), 1u);
            ASSERT_TRUE(tap(*shown[0]->buttons()[1]));
            advance(1s);
            ASSERT_EQ(opened().size(), openedBefore + 1);
            EXPECT_EQ(opened().back(), "app-settings:tavo-rider");
        } else {
            ASSERT_TRUE(tap(*shown[0]->buttons()[0]));
            advance(1s);
            EXPECT_EQ(opened().size(), openedBefore);
        }
        EXPECT_TRUE(alertViews().empty());
    }
}

TEST_F(NewRequestScreenTest, CentringWithoutAKnownLocationSaysSo)
{
    rider::RQUserLocation::sharedInstance()->setFakeLocation(std::nullopt);
    centreOnTheRider();
    const auto shown = alertViews();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->title(), rider::localized("location_error_title"));
    EXPECT_EQ(shown[0]->message(), rider::localized("location_error_message"));
}

TEST_F(NewRequestScreenTest, AnAlertWithACallbackRunsItOnce)
{
    std::vector<int> pressed;
    variant->setAlertViewBlock([&](int index) { pressed.push_back(index); });
    auto alert = rider::RQAlertView::create("t", "m", variant, "cancel", { "ok" });
    alert->show();
    advance(1s);
    ASSERT_TRUE(tap(*alert->buttons()[1]));
    advance(1s);
    auto again = rider::RQAlertView::create("t", "m", variant, "cancel", { "ok" });
    again->show();
    advance(1s);
    ASSERT_TRUE(tap(*again->buttons()[0]));
    advance(1s);
    EXPECT_EQ(pressed, (std::vector<int> { 1 }));
}

// The callout, the surge screen's continue, the arrears answer and the add-card answer all take
// the machine into confirmation, so that the confirmation that follows sends the request with
// the dispatching display.
TEST_F(NewRequestScreenTest, EveryWayIntoConfirmationGoesThroughTheMachine)
{
    struct Case {
        const char* name;
        std::function<void()> enter;
        std::optional<std::int64_t> fareID;
    };
    // The rider's card and, next in the list, PayPal.
    const std::string card = "1f6e4b2a-9c3d-4e8f-a7b1-0d2c5e9f3a71";
    const std::string payPal = "8d3a1c5e-2f7b-4a9d-b6e0-4c1f8a2d7e35";
    // A service that answers as told, and otherwise cannot serve.
    LocalHttpServer http;
    const Case cases[] = {
        { "callout", [this] { ASSERT_TRUE(tap(*screen->pickupCalloutView())); }, std::nullopt },
        { "arrears",
            [&] {
                // The service refuses the request for the rider's card; the arrears screen offers
                // the other ways to pay, and the rider picks the first.
                rider::RQBaseURL::sharedInstance()->setBaseURL(http.baseUrl());
                http.script("POST", "/", LocalHttpServer::Answer::json(200, Json { { "messageType", "Error" }, { "errorCode", 431 },
                    { "errorObj", Json::array({ { { "id", card } } }) } }.dump()));
                ASSERT_TRUE(tap(*screen->pickupCalloutView()));
                runPending();
                ASSERT_EQ(confirms.size(), 1u);
                ASSERT_TRUE(tap(confirms.back()->requestButton()));
                ASSERT_TRUE(runUntil([this] { return !screen->isSendingPickupRequest(); }));
                advance(1s);
                const auto arrears = std::dynamic_pointer_cast<rider::RQArrearsViewController>(screen->presentedViewController());
                ASSERT_TRUE(arrears);
                confirms.clear();
                ASSERT_TRUE(tapRow(*arrears->cardListView()->tableView(), { 0, 0 }));
                advance(1s);
                EXPECT_EQ(screen->presentedViewController(), nullptr);
                EXPECT_EQ(screen->tripRequestInfo()->paymentInfo()->paymentProfile()->uuid(), payPal);
            },
            std::nullopt },
        { "add card",
            [&] {
                // The product takes MasterCard only, which the rider has none of: the callout asks
                // for one instead of confirming, and the rider adds it in the card form, which the
                // service takes, its answer carrying the rider's cards with the new one.
                // A service on this machine: the card's fields go out sealed with the test key.
                rider::RQBaseURL::setBuildBaseURL(http.baseUrl());
                rider::RQBaseURL::sharedInstance()->setBaseURL(http.baseUrl());
                pingScreen("looking", [](Json& a) {
                    auto& product = a["city"]["vehicleViews"]["8"];
                    product["permittedPaymentMethods"] = { "MasterCard" };
                    product["permittedPaymentMethodsError"] = "This car takes MasterCard only";
                    product["addPermittedPaymentMethodButtonTitle"] = "Add a MasterCard";
                });
                server->setDelegate(pings);
                auto cards = recorded("looking.json")["client"]["paymentProfiles"];
                cards.push_back({ { "uuid", "mc-1" }, { "tokenType", "braintree" }, { "cardType", "MasterCard" }, { "cardNumber", "4444" } });
                http.script("POST", "/", LocalHttpServer::Answer::json(200, Json { { "messageType", "OK" },
                    { "client", { { "status", 1 }, { "paymentProfiles", cards } } },
                    { "apiResponse", { { "data", { { "id", "mc-1" } } } } } }.dump()));

                ASSERT_TRUE(tap(*screen->pickupCalloutView()));
                advance(1s);
                EXPECT_TRUE(confirms.empty());
                ASSERT_TRUE(tap("ADD A MASTERCARD"));
                advance(1s);
                const auto form = std::dynamic_pointer_cast<rider::RQModalAddCardViewController>(screen->presentedViewController());
                ASSERT_TRUE(form);
                ASSERT_TRUE(tap("card number"));
                // Key by key, as the rider types: the focus moves on to the next field by itself.
                for (const char key : std::string("5555555555554444" "0530" "737" "10405"))
                    ASSERT_TRUE(window->insertText(std::string(1, key))) << key;
                advance(1s);
                // What the form shows over the window while the card is saved.
                std::vector<std::string> shownOverWindow;
                auto& overWindow = rider::RQPaymentWindowSeam::shared();
                overWindow.showLoading = [&](const std::string&) { shownOverWindow.push_back("loading"); };
                overWindow.hideLoading = [&] { shownOverWindow.push_back("hidden"); };
                overWindow.flashMessage = [&](const std::string& text, int) { shownOverWindow.push_back("flash " + text); };
                // The service's refusals would come as alerts.
                std::vector<std::string> told;
                rider::RQAlertControllerHooks::shared().showAlert = [&](const std::string& title, const std::string& message, std::int32_t) {
                    told.push_back(title + " | " + message);
                };
                ASSERT_TRUE(tap("addCard.save"));
                ASSERT_TRUE(runUntil([this] { return !confirms.empty(); })) << testing::PrintToString(told);
                advance(1s);
                EXPECT_EQ(screen->presentedViewController(), nullptr);
                EXPECT_EQ(shownOverWindow, (std::vector<std::string> { "loading", "hidden", "flash " + rider::localized("success") }));
                EXPECT_TRUE(told.empty());
                server->setDelegate(std::weak_ptr<rider::RQPingResponseDelegate>());
            },
            std::nullopt },
        // Last: the product keeps its surge.
        { "surge continue",
            [this] {
                // The selected product surges: the callout opens the surge screen first.
                pingScreen("looking", [](Json& a) { a["city"]["vehicleViews"]["8"]["surge"] = { { "multiplier", 1.8 }, { "fareId", 777 } }; });
                // The rider taps the callout once it has come to rest with the surging product.
                advance(1s);
                ASSERT_TRUE(tap(*screen->pickupCalloutView()));
                advance(1s);
                EXPECT_TRUE(confirms.empty());
                const auto surge = std::dynamic_pointer_cast<rider::RQSurgeNativeViewController>(screen->presentedViewController());
                ASSERT_TRUE(surge);
                ASSERT_TRUE(tap(*surge->surgePricingView()->continueButton()));
                advance(1s);
                EXPECT_EQ(screen->presentedViewController(), nullptr);
            },
            777 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        confirms.clear();
        c.enter();
        runPending();
        EXPECT_EQ(state(), Screen::kStateConfirming);
        ASSERT_EQ(confirms.size(), 1u);
        EXPECT_EQ(confirms.back()->fareID, c.fareID);
        EXPECT_EQ(screen->analyticsImpressionEventName(), "confirming");
        EXPECT_EQ(variant->tripStateForAnalytics(), "confirming");
        EXPECT_EQ(screen->titleBar()->title(), "CONFIRMATION");

        ASSERT_TRUE(tap(confirms.back()->requestButton()));
        EXPECT_EQ(state(), Screen::kStateDispatching);
        ASSERT_TRUE(screen->dispatchOverlayView());
        EXPECT_TRUE(screen->isSendingPickupRequest());
        EXPECT_EQ(variant->tripStateForAnalytics(), "dispatching");
        // The service cannot be reached: the failed request takes the rider back to looking.
        ASSERT_TRUE(runUntil([this] { return !screen->isSendingPickupRequest(); }));
        EXPECT_EQ(state(), Screen::kStateLooking);
        EXPECT_EQ(transitions().back(), "Dispatching -> Looking");
        advance(5s);
        EXPECT_EQ(screen->dispatchOverlayView(), nullptr);
        EXPECT_FALSE(screen->pickupCalloutView()->isHidden());
    }
}

TEST_F(NewRequestScreenTest, TheTitleBarsCancelLeavesConfirmationAndItsDestination)
{
    ASSERT_NO_FATAL_FAILURE(confirmPickup());
    ASSERT_NO_FATAL_FAILURE(chooseDestination());
    ASSERT_EQ(state(), Screen::kStateConfirming);
    ASSERT_TRUE(tap(*screen->titleBar()->leftButton()));
    EXPECT_EQ(state(), Screen::kStateLooking);
    EXPECT_TRUE(variant->animateFromCancel());
    EXPECT_EQ(screen->tripRequestInfo()->destinationLocation(), nullptr);
    EXPECT_EQ(screen->addressOverlayMode(), RQAddressOverlayView::kModeLooking);
    advance(1s);
    EXPECT_TRUE(screen->titleBar()->showTavoLogo());
    EXPECT_EQ(screen->pickupCalloutView()->alpha(), 1);
    EXPECT_EQ(screen->analyticsImpressionEventName(), "looking");
    // Outside confirmation the bar has no cancel to tap.
    EXPECT_FALSE(tap(Screen::kCancelButtonAccessibilityIdentifier));
    EXPECT_EQ(transitions().back(), "Confirming -> Looking");
}

// A new order of the city's products leaves confirmation through the machine, without animation;
// a change of the same products leaves it be.
TEST_F(NewRequestScreenTest, ANewProductOrderLeavesConfirmation)
{
    ASSERT_NO_FATAL_FAILURE(confirmPickup());
    pingScreen("looking", [](Json& answer) { answer["city"]["vehicleViews"]["8"]["description"] = "tavoX Plus"; });
    EXPECT_EQ(state(), Screen::kStateConfirming);
    pingANewProductOrder();
    EXPECT_EQ(state(), Screen::kStateLooking);
    EXPECT_FALSE(variant->animateFromCancel());
    EXPECT_EQ(transitions().back(), "Confirming -> Looking");
}

// Back to looking from dispatching or a ride soon after the request, the record keeps the
// destination for the next request; later, or after a trip, it goes.
TEST_F(NewRequestScreenTest, ARecentRequestKeepsItsDestinationOnTheWayBackToLooking)
{
    struct Case {
        std::int32_t from;
        std::chrono::seconds sinceRequest;
        bool kept;
    };
    const Case cases[] = {
        { Screen::kStateDispatching, 10s, true },
        { Screen::kStateDispatching, 179s, true },
        { Screen::kStateDispatching, 180s, false },
        { Screen::kStateDriverEnRoute, 60s, true },
        { Screen::kStateDriverEnRoute, 600s, false },
        { Screen::kStateOnTrip, 60s, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(*Screen::descriptionForState(c.from) + " " + std::to_string(c.sinceRequest.count()));
        freshScreen();
        ASSERT_NO_FATAL_FAILURE(confirmPickup());
        ASSERT_NO_FATAL_FAILURE(chooseDestination());
        ASSERT_NO_FATAL_FAILURE(requestRide(false));
        if (c.from == Screen::kStateDriverEnRoute)
            pingScreen("waiting-accepted");
        else if (c.from == Screen::kStateOnTrip)
            pingScreen("on-trip");
        ASSERT_EQ(state(), c.from);
        const auto destination = screen->tripRequestInfo()->destinationLocation();
        ASSERT_TRUE(destination);
        // The service ends the ride `sinceRequest` after the rider's tap on REQUEST.
        const auto elapsed = platform::Clock::current().secondsSince1970() - requestedAt;
        advance(std::chrono::duration_cast<platform::Duration>(c.sinceRequest - std::chrono::duration<double>(elapsed)));
        pingScreen("looking");
        ASSERT_EQ(state(), Screen::kStateLooking);
        EXPECT_EQ(screen->tripRequestInfo()->destinationLocation() == destination, c.kept);
    }
}

TEST_F(NewRequestScreenTest, AFinishedTripLeavesALookingScreenCentredOnTheRider)
{
    pingScreen("on-trip");
    ASSERT_EQ(state(), Screen::kStateOnTrip);
    EXPECT_EQ(screen->titleBar()->title(), "ON TRIP");
    EXPECT_EQ(screen->addressOverlayMode(), RQAddressOverlayView::kModeOnTrip);
    advance(1s);
    // The rider has moved the map away on the trip.
    dragMapTo(north(kDevice, 500));
    ASSERT_GT(controller->centerCoordinate().latitude - kDevice.latitude, 1e-3);

    pingScreen("looking-rating");
    EXPECT_EQ(state(), Screen::kStateLooking);
    EXPECT_EQ(transitions().back(), "On trip -> Looking");
    EXPECT_NEAR(controller->centerCoordinate().latitude, kDevice.latitude, 1e-6);
    EXPECT_EQ(driverCard->view()->frame().y(), screen->topContainerView()->bounds().height());
    EXPECT_FALSE(screen->pickupPinView()->isHidden());
    EXPECT_FALSE(screen->vehicleSelectionView()->isHidden());
    EXPECT_EQ(map().pickupAnnotation(), nullptr);
    EXPECT_EQ(screen->addressOverlayMode(), RQAddressOverlayView::kModeLooking);
    EXPECT_TRUE(screen->titleBar()->showTavoLogo());
}

TEST_F(NewRequestScreenTest, AFinishedTripWithoutAKnownLocationLeavesTheMapWhereItIs)
{
    pingScreen("on-trip");
    advance(1s);
    rider::RQUserLocation::sharedInstance()->setFakeLocation(std::nullopt);
    const platform::Coordinate2D movedTo { 52.53, 13.41 };
    dragMapTo(movedTo);
    ASSERT_EQ(controller->centerCoordinate().latitude, movedTo.latitude);
    pingScreen("looking");
    EXPECT_EQ(state(), Screen::kStateLooking);
    EXPECT_EQ(controller->centerCoordinate().latitude, movedTo.latitude);
    EXPECT_EQ(controller->centerCoordinate().longitude, movedTo.longitude);
}

// Coming back into view from a search the rider opened over it and closed, the status bar is
// light over the dispatching display only; the rider's status the pings carry does not decide it.
TEST_F(NewRequestScreenTest, TheStatusBarIsLightOnlyWhileDispatching)
{
    struct Case {
        const char* name;
        std::int32_t in;
        // A ping that says otherwise, where the screen stays where it is for it.
        const char* ping;
        bool light;
    };
    const Case cases[] = {
        { "dispatching, the request out", Screen::kStateDispatching, "looking", true },
        { "looking", Screen::kStateLooking, nullptr, false },
        { "confirming", Screen::kStateConfirming, "dispatching", false },
        { "driver en route", Screen::kStateDriverEnRoute, "dispatching", false },
    };
    const auto style = [] { return rider::RQStatusBarController::sharedInstance()->statusBarStyle(); };
    keepRiderSettings();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshScreen();
        if (c.in == Screen::kStateDispatching) {
            ASSERT_NO_FATAL_FAILURE(requestRide(true));
            ASSERT_NO_FATAL_FAILURE(tapDestinationTutorialAway());
        } else {
            ASSERT_NO_FATAL_FAILURE(reach(c.in));
        }
        if (c.ping)
            pingScreen(c.ping);
        ASSERT_EQ(state(), c.in);
        advance(1s);
        // The rider opens the search of an address field and closes it with its CANCEL.
        const auto& overlay = *screen->addressOverlayView();
        ASSERT_TRUE(tap(c.in == Screen::kStateLooking ? *overlay.pickupAddressCell() : *overlay.dropoffAddressCell()));
        advance(1s);
        const auto search = std::dynamic_pointer_cast<rider::RQLocationSearchViewController>(screen->presentedViewController());
        ASSERT_TRUE(search) << "no search came up";
        // The search has the dark bar of its own.
        EXPECT_EQ(style(), platform::StatusBarStyle::Default);
        ASSERT_TRUE(tap(*search->titleBar()->rightButton()));
        advance(1s);
        ASSERT_EQ(screen->presentedViewController(), nullptr);
        EXPECT_EQ(style(), c.light ? platform::StatusBarStyle::LightContent : platform::StatusBarStyle::Default);
    }
}

// The screen's status follows each ping: what reads it (the impression name, the destination and
// route work) sees the rider's status.
TEST_F(NewRequestScreenTest, EachPingRecordsTheScreenStatus)
{
    struct Case {
        const char* ping;
        int status;
        std::optional<std::string> impression;
    };
    const Case cases[] = {
        { "looking", 1, "looking" },
        { "waiting-accepted", 3, "accepted" },
        { "waiting-arrived", 3, "arriving_now" },
        { "on-trip", 4, "on_trip" },
        { "looking", 1, "looking" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ping);
        pingScreen(c.ping);
        EXPECT_EQ(screen->status(), c.status);
        EXPECT_EQ(screen->analyticsImpressionEventName(), c.impression);
    }
}

// MARK: Features the screen does not have

// The experiment's product panel and the rider's new address entry belong to the classic screen:
// with both on, the state-machine screen shows the product picker, the map's message button and
// the address overlay, also when a new product order rebuilds the picker, and never asks for a
// panel.
TEST_F(NewRequestScreenTest, ShowsThePickerAndTheOverlayWhereTheClassicScreenShowsThePanelAndTheNewAddressEntry)
{
    int panelsAskedFor = 0;
    int mapButtonsAskedFor = 0;
    auto& seam = rider::RQRequestScreenSeam::shared();
    seam.makeProductViewConfigurer = [&](const std::shared_ptr<platform::ViewController>&) {
        ++panelsAskedFor;
        return std::shared_ptr<rider::RQRequestScreenProductPanel>();
    };
    seam.makeMessageMapViewButton = [&](const platform::Rect&) {
        ++mapButtonsAskedFor;
        return std::shared_ptr<rider::RQRequestScreenMessageButton>();
    };
    const auto bothOn = [](Json& json) {
        json["client"]["activeExperiments"]["product_view"]["treatment_group_serial"] = 1;
        json["appConfig"]["useNewAddressEntry"] = true;
    };
    pingScreen("looking", bothOn);
    ASSERT_TRUE(rider::RQExperimentHelper::useProductView());
    ASSERT_TRUE(rider::RQSharedRider()->shouldUseNewAddressEntry());

    for (const bool stateMachine : { false, true }) {
        SCOPED_TRACE(stateMachine ? "state machine" : "classic");
        panelsAskedFor = 0;
        mapButtonsAskedFor = 0;
        if (stateMachine)
            loadVariant();
        else
            load();
        for (const char* when : { "loaded", "after a new product order" }) {
            SCOPED_TRACE(when);
            EXPECT_EQ(panelsAskedFor, stateMachine ? 0 : 1);
            EXPECT_EQ(mapButtonsAskedFor, stateMachine ? 1 : 0);
            EXPECT_EQ(screen->vehicleSelectionView() != nullptr, stateMachine);
            EXPECT_EQ(screen->addressOverlayView() != nullptr, stateMachine);
            EXPECT_EQ(screen->addressEntryViewController() != nullptr, !stateMachine);
            pingANewProductOrder(bothOn);
        }
        if (stateMachine) {
            ASSERT_TRUE(screen->vehicleSelectionView());
            EXPECT_FALSE(screen->vehicleSelectionView()->isHidden());
            // The confirm step asks for the destination in the overlay.
            ASSERT_TRUE(tap(*screen->pickupCalloutView()));
            runPending();
            EXPECT_EQ(state(), Screen::kStateConfirming);
            EXPECT_EQ(screen->addressOverlayView()->mode(), RQAddressOverlayView::kModeConfirmingWithDestination);
        }
        screen.reset();
    }
}

} // namespace
} // namespace tavo::test::new_request_screen
