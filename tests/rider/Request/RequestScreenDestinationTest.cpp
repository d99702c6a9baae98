// The request screen's destination and route against the in-process sandbox over real HTTP: the
// screen sends "SetDestination" by its status, the sandbox answers with a whole ping (processed
// as the root container processes one) and its fare estimate, and routes come from the sandbox's
// routing service. The map is a recording controller; the clock is the manual one.

#include "PlaceSearchTestSupport.h"
#include "RequestScreenMapFixture.h"
#include "TappableConfirmStep.h"

#include "rider/Map/RQLocationSearchViewController.h"
#include "rider/Map/RQMapGeometry.h"
#include "rider/Map/RQMapKitRouting.h"
#include "rider/Map/RQMapTrackingOptions.h"
#include "rider/Models/RQAddress.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQLocalization.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/Request/RQNewRequestViewController.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQPingResponseDelegate.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQInfoView.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQUserDefaultsRiderSeam.h"
#include "sandbox/FareService.h"
#include "sandbox/MapContent.h"
#include "sandbox/PingContent.h"
#include "sandbox/Sandbox.h"
#include "support/ViewTexts.h"

#include "platform/ui/Control.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQRequestViewController;
using sandbox::RideState;

constexpr const char* kToken = "destination-rider";
// Places a few kilometres from the device.
constexpr platform::Coordinate2D kDestination { 52.5300, 13.4200 };
constexpr platform::Coordinate2D kOtherDestination { 52.5100, 13.3900 };
// Places the sandbox's search finds, and where they are.
constexpr const char* kSearchedPlace = "Ferry Building";
constexpr platform::Coordinate2D kSearchedPlaceAt { 37.7955, -122.3937 };
constexpr const char* kOtherSearchedPlace = "Union Square";
constexpr platform::Coordinate2D kOtherSearchedPlaceAt { 37.7880, -122.4075 };
// Places the sandbox's search hands out without where they are: their details give it.
constexpr const char* kForeignPlace = "Ferry Plaza Market";
constexpr const char* kOtherForeignPlace = "Coit Tower";

// The recording map under the rider's fingers, also keeping the route lines drawn and the zoom
// levels asked for. Like an engine it draws each pin's view on the map where the camera shows it,
// follows the screen's tracking of its pins by fitting them inside the part of the map left
// uncovered, and takes a rider's tap on a pin: a control of the pin answers it itself, any other
// pin is selected.
class RouteMapController final : public FingeredMapController {
public:
    struct Line {
        rider::RQRoutePathStyle style;
        std::size_t points;
        bool appended;
    };
    RouteMapController()
        : m_pinTap(platform::TapGestureRecognizer::create())
    {
        m_pinTap->setDelegate(alongsideOthers());
        m_pinTap->setCancelsTouchesInView(false);
        m_pinTap->addTarget(nullptr, [this](platform::GestureRecognizer& tap) { selectPinAt(tap.locationInView(mapView().get())); });
        mapView()->addGestureRecognizer(m_pinTap);
    }
    ~RouteMapController() override { m_pinTap->removeTarget(nullptr); }

    using RecordingMapController::setCenterCoordinate;
    using RecordingMapController::setRegion;
    void setCenterCoordinate(platform::Coordinate2D center, platform::Duration duration) override
    {
        RecordingMapController::setCenterCoordinate(center, duration);
        placePins();
    }
    void setCenterCoordinate(platform::Coordinate2D center, rider::RQMapZoomLevel zoomLevel, platform::Duration duration) override
    {
        zoomLevels.push_back(zoomLevel);
        RecordingMapController::setCenterCoordinate(center, zoomLevel, duration);
        placePins();
    }
    void setRegion(const platform::CoordinateRegion& region) override
    {
        RecordingMapController::setRegion(region);
        placePins();
    }
    void setRegion(const platform::CoordinateRegion& region, platform::Duration duration) override
    {
        RecordingMapController::setRegion(region, duration);
        placePins();
    }
    void setTrackingOptions(std::shared_ptr<rider::RQMapTrackingOptions> options) override
    {
        RecordingMapController::setTrackingOptions(options);
        if (!options || !options->annotation())
            return;
        const auto followed = options->annotation()->coordinate();
        platform::CoordinateRegion fitted;
        switch (options->mode()) {
        case rider::kRQMapTrackingModeAnnotation:
            setCenterCoordinate(followed);
            return;
        case rider::kRQMapTrackingModeCenterAndAnnotation:
            fitted = rider::RQRegionThatFitsCenterCoordinate(options->centerCoordinate(), followed);
            break;
        case rider::kRQMapTrackingModeBothAnnotations:
            if (!options->secondAnnotation())
                return;
            fitted = rider::RQRegionThatFitsCoordinates(followed, options->secondAnnotation()->coordinate());
            break;
        default:
            return;
        }
        // The pins well inside, with room for their pictures.
        fitted.span = { fitted.span.latitudeDelta * 1.5, fitted.span.longitudeDelta * 1.5 };
        setRegion(fitted);
    }
    void addAnnotation(const std::shared_ptr<rider::RQAnnotation>& annotation, bool animated) override
    {
        RecordingMapController::addAnnotation(annotation, animated);
        placePins();
    }
    void removeAnnotation(const std::shared_ptr<rider::RQAnnotation>& annotation) override
    {
        if (const auto view = viewForAnnotation(annotation))
            view->removeFromSuperview();
        RecordingMapController::removeAnnotation(annotation);
    }
    void moveAnnotation(const std::shared_ptr<rider::RQAnnotation>& annotation, platform::Coordinate2D to, platform::Duration duration) override
    {
        RecordingMapController::moveAnnotation(annotation, to, duration);
        placePins();
    }

    void displayRouteLine(const std::vector<platform::Coordinate2D>& coordinates, rider::RQRoutePathStyle style) override
    {
        lines = { { style, coordinates.size(), false } };
    }
    void appendRouteLine(const std::vector<platform::Coordinate2D>& coordinates, rider::RQRoutePathStyle style) override
    {
        lines.push_back({ style, coordinates.size(), true });
    }
    void clearRouteLine() override
    {
        RecordingMapController::clearRouteLine();
        lines.clear();
    }
    std::vector<rider::RQMapZoomLevel> zoomLevels;
    std::vector<Line> lines;

private:
    // The camera's centre stands in the middle of the part of the map the padding leaves
    // uncovered, and the region's deltas reach from there to that part's edges.
    platform::Point pointFor(platform::Coordinate2D coordinate) const
    {
        const auto bounds = mapView()->bounds();
        const auto padding = mapPadding();
        const platform::Rect open(padding.left, padding.top, bounds.width() - padding.left - padding.right,
            bounds.height() - padding.top - padding.bottom);
        const auto r = region();
        return { open.center().x + (coordinate.longitude - r.center.longitude) / r.span.longitudeDelta * open.width() / 2,
            open.center().y - (coordinate.latitude - r.center.latitude) / r.span.latitudeDelta * open.height() / 2 };
    }
    void placePins()
    {
        for (const auto& annotation : annotations()) {
            const auto view = viewForAnnotation(annotation);
            if (!view)
                continue;
            const auto at = pointFor(annotation->coordinate()) + view->centerOffset();
            const auto size = view->bounds().size;
            view->setFrame({ at.x - size.width / 2, at.y - size.height / 2, size.width, size.height });
            if (view->superview() != mapView())
                mapView()->addSubview(view);
        }
    }
    void selectPinAt(platform::Point point)
    {
        const auto surface = mapView();
        for (auto hit = surface->hitTest(point, nullptr); hit && hit != surface; hit = hit->superview()) {
            if (std::dynamic_pointer_cast<platform::Control>(hit))
                return;
        }
        const auto shown = annotations();
        for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
            const auto view = viewForAnnotation(*it);
            if (view && view->superview() && view->frame().contains(point)) {
                if (const auto d = delegate())
                    d->mapControllerDidSelectAnnotationView(*this, view);
                return;
            }
        }
    }

    std::shared_ptr<platform::TapGestureRecognizer> m_pinTap;
};

// Every answer that carries the rider's state is processed as the root container processes a
// ping: the models, then the screen's layout.
class ScreenPings final : public rider::RQPingResponseDelegate {
public:
    explicit ScreenPings(std::function<void(const Json&)> process)
        : m_process(std::move(process))
    {
    }
    void handlePingResponse(const std::shared_ptr<const Json>& response) override
    {
        ++answers;
        if (response && response->is_object() && response->contains("client"))
            m_process(*response);
    }

    int answers { 0 };

private:
    std::function<void(const Json&)> m_process;
};

std::shared_ptr<rider::RQLocation> place(platform::Coordinate2D coordinate)
{
    return rider::RQLocation::create(coordinate, std::string("manual"));
}

class DestinationTest : public RequestScreenMapFixture {
protected:
    // The request screen the rider sees: the classic one unless a test asks for another.
    virtual std::shared_ptr<RQRequestViewController> makeScreen() { return nullptr; }
    void SetUp() override
    {
        RequestScreenMapFixture::SetUp();
        rider::RQRequestMapView::setMapControllerFactory([this](rider::RQMapEngine) {
            map = std::make_shared<RouteMapController>();
            return map;
        });
        keepRiderSettings();
        // The confirm step's REQUEST button, which the rider taps to ask for the ride.
        rider::RQRequestScreenSeam::shared().makeConfirmViewController = [this] {
            confirms.push_back(std::make_shared<TappableConfirmStep>());
            return std::static_pointer_cast<rider::RQRequestScreenConfirmContent>(confirms.back());
        };
        window = platform::Window::create();
        window->makeKeyAndVisible();

        sandbox.start();
        ASSERT_TRUE(sandbox.seedRider(kToken));
        sandbox.setRiderConfig("routeProvider", "apple");
        load(makeScreen());
        // Shown as the application shows it: the root of the visible window, which it appears in.
        window->setRootViewController(screen);
        runPending();

        // The service is reached only from here on: the pickup's search areas above found nothing.
        rider::RQBaseURL::sharedInstance()->setBaseURL(sandbox.baseUrl());
        rider::RQMapKitRouting::setServiceURL(sandbox.baseUrl());
        rider::RQSharedRider()->setToken(kToken);
        server = rider::RQDispatchServer::create();
        server->setDelaySuspendForPingSource([] { return false; });
        pings = std::make_shared<ScreenPings>([this](const Json& answer) { handToScreen(answer); });
        server->setDelegate(pings);
        rider::RQServiceRider::sharedInstance()->setDispatchServer(server);
        ping();
    }
    void TearDown() override
    {
        dismissAlerts();
        rider::RQServiceRider::sharedInstance()->setDispatchServer(nullptr);
        server.reset();
        clock().advance(std::chrono::seconds(5));
        runPending();
        if (screen)
            screen->view()->removeFromSuperview();
        window.reset();
        rider::RQMapKitRouting::setServiceURL("");
        sandbox.stop();
        RequestScreenMapFixture::TearDown();
    }

    // An answer carrying the rider's state, processed as the root container processes a ping's:
    // the models, then the screen's layout.
    void handToScreen(const Json& answer)
    {
        applyPingAnswer(answer);
        screen->layoutForState(true);
        screen->didUpdateModelWithPing();
        runPending();
    }
    // A ping at the device, answered and laid out: whatever was sent before has had its answer.
    void ping()
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            bool done = false;
            bool answered = false;
            const int seen = pings->answers;
            rider::RQServiceRider::sharedInstance()->pingWithLocation(platform::Location(kDevice), kToken, {},
                [&](const rider::RQDispatchResponse&) { done = answered = true; },
                [&](const rider::RQDispatchResponse&) { done = true; });
            ASSERT_TRUE(runUntil([&] { return done; }));
            if (answered)
                return;
            // Refused while another message waits for its answer, which comes first.
            runUntil([&] { return pings->answers != seen; }, std::chrono::seconds(3));
        }
        FAIL() << "no ping got through";
    }
    using RequestScreenMapFixture::ping;
    // The ride moves to `state` and the screen is laid out for it: a rider still looking asks for
    // the ride with REQUEST on the confirm step (its product the one the picker has selected), and
    // the sandbox takes the ride on from there.
    void rideTo(RideState state, int screenStatus)
    {
        if (screen->status() == RQRequestViewController::kStatusLooking) {
            ASSERT_NO_FATAL_FAILURE(request());
        }
        if (state != RideState::Dispatching) {
            ASSERT_TRUE(sandbox.advanceTo(kToken, state));
        }
        ping();
        ASSERT_EQ(screen->status(), screenStatus);
    }
    // The rider taps REQUEST on the confirm step (reached first by the pickup callout) and the
    // service's answer comes: the screen is dispatching.
    void request()
    {
        if (!screen->isConfirmingRequest()) {
            ASSERT_NO_FATAL_FAILURE(confirmPickup());
        }
        ASSERT_FALSE(confirms.empty());
        ASSERT_TRUE(tap(confirms.back()->requestButton()));
        ASSERT_TRUE(runUntil([&] { return !screen->isSendingPickupRequest(); }));
        ASSERT_EQ(sandbox.rideState(kToken), RideState::Dispatching) << "the request was not taken";
        // The dispatching display has come in.
        clock().advance(std::chrono::seconds(1));
        runPending();
    }
    void newConfirmation()
    {
        sandbox.setRiderConfig("newConfirmation", true);
        ping();
        ASSERT_TRUE(screen->isNewConfirmationEnabled());
    }
    // Once the map has come to rest where the screen centred it, the rider taps the pickup callout
    // (SET PICKUP LOCATION): the confirm step comes up.
    void confirmPickup()
    {
        settleMap();
        ASSERT_TRUE(tap(*screen->pickupCalloutView()));
        clock().advance(std::chrono::seconds(2));
        runPending();
        ASSERT_TRUE(screen->isConfirmingRequest());
    }
    // The rider taps the destination field, types `title` into the search that comes up (the
    // sandbox's places answer it) and taps its row. During a ride a destination already set is
    // changed only once the rider says OK to the question that comes up. `afterRowTap` runs as
    // soon as the row has been tapped. The moment of the tap that made the change is kept.
    void chooseDestination(const std::string& title, const std::function<void()>& afterRowTap = {})
    {
        const bool replacing = screen->status() > RQRequestViewController::kStatusLooking && screen->tripRequestInfo()->destinationLocation();
        // Once the field has come in. Where the destination is optional and none is set yet, the
        // rider adds one with the button beside the pickup.
        clock().advance(std::chrono::seconds(1));
        runPending();
        const auto& overlay = *screen->addressOverlayView();
        const bool adding = screen->isConfirmingRequest() && !screen->isNewConfirmationEnabled() && !overlay.dropoffLocation();
        const platform::View& field = adding ? static_cast<const platform::View&>(*overlay.pickupAddressCell()->accessoryButton())
                                             : *overlay.dropoffAddressCell();
        ASSERT_TRUE(tap(field));
        clock().advance(std::chrono::seconds(1));
        runPending();
        const auto search = std::dynamic_pointer_cast<rider::RQLocationSearchViewController>(screen->presentedViewController());
        ASSERT_TRUE(search) << "no search came up";
        ASSERT_TRUE(typeAndTapPlace(*search, title, clock(), [this](const std::function<bool()>& done) { return runUntil(done); }));
        changedAt = clock().now();
        if (afterRowTap)
            afterRowTap();
        runPending();
        if (replacing) {
            tapAlertButton(rider::localized("ok"));
            changedAt = alertTappedAt;
        }
        clock().advance(std::chrono::seconds(1));
        runPending();
        ASSERT_FALSE(screen->presentedViewController()) << "the search is still up";
    }
    // The rider taps the button of that title on the alert that came in.
    void tapAlertButton(const std::string& title)
    {
        clock().advance(std::chrono::seconds(1));
        runPending();
        ASSERT_EQ(alerts().size(), 1u);
        auto alert = *rider::RQAlertController::activeAlertControllers().begin();
        auto& buttons = *alert->collectionView();
        const auto shown = rider::capitals(title);
        for (int i = 0; i < buttons.numberOfItemsInSection(0); ++i) {
            auto cell = buttons.cellForItem({ 0, i });
            if (cell && read(*cell) == shown) {
                ASSERT_TRUE(tap(*cell));
                alertTappedAt = clock().now();
                clock().advance(std::chrono::seconds(1));
                runPending();
                return;
            }
        }
        FAIL() << "no button " << shown << " in " << testing::PrintToString(alerts());
    }

    // The "SetDestination" messages the sandbox received.
    std::vector<Json> sentDestinations() const
    {
        std::vector<Json> bodies;
        for (const auto& message : sandbox.messages()) {
            if (message.messageType == "SetDestination")
                bodies.push_back(Json::parse(message.body));
        }
        return bodies;
    }
    // Waits for the `count`th "SetDestination" and its answer.
    void waitForDestinations(std::size_t count)
    {
        ASSERT_TRUE(runUntil([&] { return sentDestinations().size() >= count; }));
        // A ping sent after it is answered after it: the answer has been handled too.
        ping();
    }
    // The clock moves on to `after` the rider's last destination change.
    void advanceToAfterChange(platform::Duration after)
    {
        const auto left = changedAt + after - clock().now();
        ASSERT_GE(left.count(), 0) << "the helpers took longer than that already";
        clock().advance(std::chrono::duration_cast<platform::Duration>(left));
        runPending();
    }
    std::size_t routeRequests() const
    {
        const auto requests = sandbox.mapRequests();
        return static_cast<std::size_t>(std::ranges::count_if(requests, [](const auto& path) { return path.starts_with("/route/"); }));
    }

    const std::shared_ptr<rider::RQPickupLocationAnnotation>& dropoffPin() const { return screen->requestMapView()->dropoffAnnotation(); }
    std::shared_ptr<rider::RQLocation> shownDestination() const { return screen->addressOverlayView()->dropoffLocation(); }

    static std::vector<std::vector<std::string>> alerts()
    {
        std::vector<std::vector<std::string>> all;
        for (const auto& alert : rider::RQAlertController::activeAlertControllers())
            all.push_back(labelTexts(*alert->alertView()));
        return all;
    }
    static void dismissAlerts()
    {
        for (const auto& alert : std::vector(rider::RQAlertController::activeAlertControllers().begin(),
                 rider::RQAlertController::activeAlertControllers().end()))
            alert->dismiss();
    }

    sandbox::Sandbox sandbox;
    std::shared_ptr<RouteMapController> map;
    std::vector<std::shared_ptr<TappableConfirmStep>> confirms;
    // When the rider's last destination change and the last tap on an alert were made.
    platform::TimePoint changedAt {};
    platform::TimePoint alertTappedAt {};
    std::shared_ptr<rider::RQDispatchServer> server;
    std::shared_ptr<ScreenPings> pings;
    std::shared_ptr<platform::Window> window;
};

// Whether a destination set by the rider reaches the server depends on where the ride stands.
struct SendingCase {
    const char* name;
    RideState state;
    int screenStatus;
    bool newConfirmation;
    bool sent;
};

class DestinationSendingTest : public DestinationTest, public ::testing::WithParamInterface<SendingCase> { };

TEST_P(DestinationSendingTest, TheRiderStatusDecidesWhetherTheServerIsTold)
{
    const auto& c = GetParam();
    if (c.newConfirmation)
        newConfirmation();
    if (c.state != RideState::Looking)
        rideTo(c.state, c.screenStatus);
    else
        // Before a ride the destination field shows on the confirm step.
        confirmPickup();
    const auto pickup = c.state == RideState::Looking ? screen->pickupLocation() : rider::RQTripRider::sharedInstance()->pickupLocation();
    ASSERT_TRUE(pickup);

    ASSERT_NO_FATAL_FAILURE(chooseDestination(kSearchedPlace));
    ASSERT_TRUE(screen->tripRequestInfo()->destinationLocation());
    EXPECT_NEAR(screen->tripRequestInfo()->destinationLocation()->locationCoordinate2D().latitude, kSearchedPlaceAt.latitude, 1e-6);
    EXPECT_EQ(shownDestination(), screen->tripRequestInfo()->destinationLocation());
    ping();
    const auto sent = sentDestinations();
    ASSERT_EQ(sent.size(), c.sent ? 1u : 0u);
    if (!c.sent)
        return;
    const auto& body = sent.front();
    EXPECT_EQ(body["vehicleViewId"], 8);
    EXPECT_EQ(body["performFareEstimate"], true);
    EXPECT_DOUBLE_EQ(body["pickupLocation"]["latitude"].get<double>(), pickup->locationCoordinate2D().latitude);
    EXPECT_NEAR(body["destination"]["latitude"].get<double>(), kSearchedPlaceAt.latitude, 1e-6);
    EXPECT_NEAR(body["destination"]["longitude"].get<double>(), kSearchedPlaceAt.longitude, 1e-6);
    EXPECT_FALSE(body.contains("fareId"));
    EXPECT_TRUE(body.contains("cachedMessages"));
}

INSTANTIATE_TEST_SUITE_P(ByStatus, DestinationSendingTest,
    ::testing::Values(SendingCase { "looking", RideState::Looking, 1, false, false },
        SendingCase { "lookingWithTheNewConfirmation", RideState::Looking, 1, true, true },
        SendingCase { "dispatching", RideState::Dispatching, 2, false, true },
        SendingCase { "waitingForPickup", RideState::Accepted, 3, false, true },
        SendingCase { "onTrip", RideState::OnTrip, 4, false, true }),
    [](const auto& info) { return std::string(info.param.name); });

// A destination can come before the screen has its view (a link, a trip change): it is kept for
// the screen to show, and a trip's own changes draw nothing yet.
TEST_F(DestinationTest, ADestinationBeforeTheViewLoadsIsKept)
{
    auto unloaded = RQRequestViewController::create();
    unloaded->setDestination(place(kDestination));
    ASSERT_TRUE(unloaded->tripRequestInfo()->destinationLocation());
    rideTo(RideState::OnTrip, RQRequestViewController::kStatusOnTrip);
    EXPECT_FALSE(unloaded->requestMapView());
    unloaded->setDestination(nullptr);
    EXPECT_FALSE(unloaded->tripRequestInfo()->destinationLocation());
}

// The rider who picks the destination already set, and says OK to the change, has changed
// nothing: nothing goes to the server, no route is asked again and nothing more is drawn.
TEST_F(DestinationTest, PickingTheDestinationAlreadySetSendsAndDrawsNothingMore)
{
    rideTo(RideState::Dispatching, RQRequestViewController::kStatusDispatching);
    ASSERT_NO_FATAL_FAILURE(chooseDestination(kSearchedPlace));
    waitForDestinations(1);
    const auto chosen = screen->tripRequestInfo()->destinationLocation();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->title(), kSearchedPlace);
    ASSERT_TRUE(runUntil([&] { return !map->lines.empty(); }));
    const auto pin = dropoffPin();
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->type(), rider::kRQPickupLocationAnnotationTypeDropoff);
    EXPECT_EQ(map->lines.front().style, rider::RQRoutePathStyle::Growing);
    EXPECT_EQ(routeRequests(), 1u);
    const auto routes = routeRequests();
    const auto moves = map->cameraMoves;

    ASSERT_NO_FATAL_FAILURE(chooseDestination(kSearchedPlace));
    ping();
    EXPECT_EQ(sentDestinations().size(), 1u);
    EXPECT_EQ(routeRequests(), routes);
    EXPECT_EQ(dropoffPin(), pin);
    EXPECT_EQ(map->cameraMoves, moves);
    EXPECT_EQ(screen->tripRequestInfo()->destinationLocation(), chosen);
    // The field still shows the place, by its address.
    EXPECT_NE(read(*screen->addressOverlayView()->dropoffAddressCell()).find(kSearchedPlace), std::string::npos)
        << read(*screen->addressOverlayView()->dropoffAddressCell());
}

// The rider clears the destination field: at once while dispatching, after a question on the
// trip; either way the server hears "destination": null and the map no longer shows the place.
TEST_F(DestinationTest, ClearingTheDestinationFieldRemovesItAndOnTheTripAsksFirst)
{
    // The rider taps the cross beside the destination, once it has come in.
    const auto clearDestination = [this] {
        clock().advance(std::chrono::seconds(1));
        runPending();
        ASSERT_TRUE(tap(*screen->addressOverlayView()->dropoffAddressCell()->accessoryButton()));
        runPending();
    };
    rideTo(RideState::Dispatching, RQRequestViewController::kStatusDispatching);
    ASSERT_NO_FATAL_FAILURE(chooseDestination(kSearchedPlace));
    waitForDestinations(1);
    ASSERT_TRUE(dropoffPin());
    clearDestination();
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(screen->tripRequestInfo()->destinationLocation(), nullptr);
    waitForDestinations(2);
    EXPECT_TRUE(sentDestinations().back()["destination"].is_null());
    EXPECT_EQ(shownDestination(), nullptr);
    EXPECT_EQ(dropoffPin(), nullptr) << "no pin for a place the ride no longer goes to";
    EXPECT_TRUE(map->lines.empty());
    // The sandbox's request lost it too.
    EXPECT_EQ(rider::RQTripRider::sharedInstance()->destinationLocation(), nullptr);

    rideTo(RideState::OnTrip, RQRequestViewController::kStatusOnTrip);
    ASSERT_NO_FATAL_FAILURE(chooseDestination(kSearchedPlace));
    waitForDestinations(3);
    clearDestination();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts().front().front(), rider::capitals(rider::localized("remove_destination_title")));
    tapAlertButton(rider::localized("cancel"));
    EXPECT_TRUE(screen->tripRequestInfo()->destinationLocation()) << "kept";
    EXPECT_EQ(sentDestinations().size(), 3u);

    clearDestination();
    tapAlertButton(rider::localized("ok"));
    EXPECT_EQ(screen->tripRequestInfo()->destinationLocation(), nullptr);
    EXPECT_EQ(dropoffPin(), nullptr);
    waitForDestinations(4);
    EXPECT_TRUE(sentDestinations().back()["destination"].is_null());
}

// Each change reaches the service and its answer is handled before the clock moves: a ping the
// clock sends meanwhile then brings the destination the screen shows, whenever its answer comes,
// rather than an older one that would start the overview again.
TEST_F(DestinationTest, TheRouteOverviewEndsFourSecondsAfterTheLastChange)
{
    rideTo(RideState::Dispatching, RQRequestViewController::kStatusDispatching);
    ASSERT_NO_FATAL_FAILURE(chooseDestination(kSearchedPlace));
    EXPECT_TRUE(screen->showsRouteOverview());
    waitForDestinations(1);
    advanceToAfterChange(std::chrono::seconds(3));
    EXPECT_TRUE(screen->showsRouteOverview());

    // A new destination (the rider's OK to the change) starts the overview again, well after the
    // first one would have ended.
    ASSERT_NO_FATAL_FAILURE(chooseDestination(kOtherSearchedPlace));
    waitForDestinations(2);
    advanceToAfterChange(std::chrono::seconds(3));
    EXPECT_TRUE(screen->showsRouteOverview()) << "the first overview's end no longer counts";
    advanceToAfterChange(std::chrono::milliseconds(4100));
    EXPECT_FALSE(screen->showsRouteOverview());
}

TEST_F(DestinationTest, TheNewConfirmationShowsTheFarePinWithTheReturnedEstimate)
{
    newConfirmation();
    // The rider drags the pin to the city of the places the service finds: the destination is
    // then within reach of a fare.
    settleMap();
    dragMapTo(kOtherSearchedPlaceAt);
    confirmPickup();
    const auto pickup = screen->pickupLocation();
    ASSERT_TRUE(pickup);
    ASSERT_NO_FATAL_FAILURE(chooseDestination(kSearchedPlace));

    auto pin = dropoffPin();
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->type(), rider::kRQPickupLocationAnnotationTypeDropoffFareQuote);
    EXPECT_TRUE(screen->showsRouteOverview());
    EXPECT_EQ(screen->pickupPinView()->alpha(), 0);
    ASSERT_TRUE(screen->requestMapView()->pickupAnnotation());
    EXPECT_EQ(screen->requestMapView()->pickupAnnotation()->type(), rider::kRQPickupLocationAnnotationTypePickup);
    EXPECT_TRUE(screen->requestMapView()->vehicleAnnotations().empty());

    waitForDestinations(1);
    const auto estimate = sandbox::fareEstimateFor(sandbox::defaultProducts().at(8),
        { pickup->locationCoordinate2D().latitude, pickup->locationCoordinate2D().longitude },
        { kSearchedPlaceAt.latitude, kSearchedPlaceAt.longitude });
    ASSERT_TRUE(estimate["fareEstimateString"].is_string());
    EXPECT_EQ(dropoffPin(), pin);
    EXPECT_EQ(pin->fareQuoteString(), estimate["fareEstimateString"].get<std::string>());
    EXPECT_EQ(pin->title(), pin->fareQuoteString());
    // The route is drawn, but a fare pin shows no travel time.
    ASSERT_TRUE(runUntil([&] { return !map->lines.empty(); }));
    EXPECT_EQ(map->lines.front().style, rider::RQRoutePathStyle::Growing);
    EXPECT_EQ(pin->type(), rider::kRQPickupLocationAnnotationTypeDropoffFareQuote);
}

// Leaving the confirmation takes the fare pin away and brings the pickup pin back, while the
// request keeps its destination for the next confirmation.
TEST_F(DestinationTest, LeavingTheNewConfirmationBringsThePickupPinBack)
{
    newConfirmation();
    confirmPickup();
    ASSERT_NO_FATAL_FAILURE(chooseDestination(kSearchedPlace));
    waitForDestinations(1);
    const auto destination = screen->tripRequestInfo()->destinationLocation();
    ASSERT_TRUE(destination);
    ASSERT_EQ(screen->pickupPinView()->alpha(), 0);

    // The rider backs out with CANCEL on the title bar.
    ASSERT_TRUE(tap(*screen->titleBar()->leftButton()));
    clock().advance(std::chrono::seconds(1));
    runPending();
    EXPECT_FALSE(screen->isConfirmingRequest());
    EXPECT_EQ(screen->pickupPinView()->alpha(), 1);
    EXPECT_FALSE(dropoffPin());
    EXPECT_EQ(screen->tripRequestInfo()->destinationLocation(), destination);
}

// The fare pin is the request's while it is being made: once it is out, a new destination is
// drawn as a plain dropoff pin with its route overview, not left at the old place.
TEST_F(DestinationTest, WithTheNewConfirmationAChangeDuringDispatchingIsDrawnAsADropoff)
{
    newConfirmation();
    confirmPickup();
    ASSERT_NO_FATAL_FAILURE(chooseDestination(kSearchedPlace));
    waitForDestinations(1);
    ASSERT_EQ(dropoffPin()->type(), rider::kRQPickupLocationAnnotationTypeDropoffFareQuote);

    rideTo(RideState::Dispatching, RQRequestViewController::kStatusDispatching);
    // The change is made by the rider's OK, two seconds before the search has gone.
    ASSERT_NO_FATAL_FAILURE(chooseDestination(kOtherSearchedPlace));
    ASSERT_TRUE(dropoffPin());
    EXPECT_EQ(dropoffPin()->type(), rider::kRQPickupLocationAnnotationTypeDropoff);
    EXPECT_NEAR(dropoffPin()->coordinate().latitude, kOtherSearchedPlaceAt.latitude, 1e-6);
    EXPECT_TRUE(screen->showsRouteOverview());
    clock().advance(std::chrono::seconds(2));
    runPending();
    EXPECT_FALSE(screen->showsRouteOverview());
    waitForDestinations(2);
}

TEST_F(DestinationTest, RemovingTheDestinationWithTheNewConfirmationReturnsToThePickup)
{
    newConfirmation();
    // Before a ride the destination field shows on the confirm step.
    confirmPickup();
    ASSERT_NO_FATAL_FAILURE(chooseDestination(kSearchedPlace));
    waitForDestinations(1);
    ASSERT_TRUE(dropoffPin());
    map->zoomLevels.clear();

    // The rider taps the cross beside the destination.
    ASSERT_TRUE(tap(*screen->addressOverlayView()->dropoffAddressCell()->accessoryButton()));
    EXPECT_FALSE(screen->showsRouteOverview());
    EXPECT_TRUE(map->lines.empty());
    EXPECT_EQ(map->zoomLevels, (std::vector<rider::RQMapZoomLevel> { 17 }));
    EXPECT_DOUBLE_EQ(map->centerCoordinate().latitude, screen->pickupLocation()->locationCoordinate2D().latitude);
    // The pins stay until the camera is nearly back.
    clock().advance(std::chrono::milliseconds(700));
    runPending();
    EXPECT_TRUE(dropoffPin());
    EXPECT_EQ(screen->pickupPinView()->alpha(), 0);
    clock().advance(std::chrono::milliseconds(100));
    runPending();
    EXPECT_FALSE(dropoffPin());
    EXPECT_FALSE(screen->requestMapView()->pickupAnnotation());
    EXPECT_EQ(screen->pickupPinView()->alpha(), 1);
    // Before a ride the removal is the screen's own: nothing more goes to the server.
    ping();
    EXPECT_EQ(sentDestinations().size(), 1u);
}

// A refused change: the rider reads the service's reason, and during a ride the screen keeps the
// destination the server still has.
TEST_F(DestinationTest, ARefusedChangeIsAnErrorAndDuringARideTheServersDestinationStays)
{
    rideTo(RideState::Dispatching, RQRequestViewController::kStatusDispatching);
    ASSERT_NO_FATAL_FAILURE(chooseDestination(kOtherSearchedPlace));
    waitForDestinations(1);

    sandbox::Fault refusal;
    refusal.kind = sandbox::FaultKind::Error;
    refusal.text = "That place is out of reach.";
    sandbox.failNext("SetDestination", refusal);
    ASSERT_NO_FATAL_FAILURE(chooseDestination(kSearchedPlace));
    ASSERT_TRUE(runUntil([&] { return !alerts().empty(); })) << "a refusal is no success";
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_NE(std::ranges::find(alerts().front(), "That place is out of reach."), alerts().front().end());
    ASSERT_TRUE(screen->tripRequestInfo()->destinationLocation());
    EXPECT_NEAR(screen->tripRequestInfo()->destinationLocation()->locationCoordinate2D().latitude, kOtherSearchedPlaceAt.latitude, 1e-6);
    EXPECT_EQ(shownDestination(), screen->tripRequestInfo()->destinationLocation());
}

struct FailureCase {
    const char* name;
    RideState state;
    int screenStatus;
    bool toldAndReverted;
};

class DestinationFailureTest : public DestinationTest, public ::testing::WithParamInterface<FailureCase> { };

// A change that never reached the server: during a ride the rider is told and the screen goes back
// to the destination the server has; before one, the screen keeps the rider's choice.
TEST_P(DestinationFailureTest, ALostChangeTellsTheRiderDuringARide)
{
    const auto& c = GetParam();
    if (c.state == RideState::Looking) {
        newConfirmation();
        // Before a ride the destination field shows on the confirm step.
        confirmPickup();
    } else {
        rideTo(c.state, c.screenStatus);
    }
    ASSERT_NO_FATAL_FAILURE(chooseDestination(kOtherSearchedPlace));
    waitForDestinations(1);
    // On a trip the trip's own record of the destination replaces the one set.
    const auto accepted = screen->tripRequestInfo()->destinationLocation();

    sandbox::Fault lost;
    // Every try of the change fails: the first and the three retries of a server error.
    lost.kind = sandbox::FaultKind::ServerError;
    lost.times = 4;
    sandbox.failNext("SetDestination", lost);
    ASSERT_NO_FATAL_FAILURE(chooseDestination(kSearchedPlace));
    ASSERT_TRUE(runUntil([&] { return sentDestinations().size() >= 5; })) << "the change and its three retries";
    // A ping sent after the last try is answered after it: its failure has been handled.
    ping();
    if (c.toldAndReverted) {
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts().front().front(), rider::capitals(rider::localized("network_error")));
        EXPECT_EQ(screen->tripRequestInfo()->destinationLocation(), accepted);
        EXPECT_EQ(shownDestination(), accepted);
    } else {
        EXPECT_TRUE(alerts().empty());
        ASSERT_TRUE(screen->tripRequestInfo()->destinationLocation());
        EXPECT_EQ(screen->tripRequestInfo()->destinationLocation()->title(), kSearchedPlace);
    }
}

INSTANTIATE_TEST_SUITE_P(ByStatus, DestinationFailureTest,
    ::testing::Values(FailureCase { "lookingWithTheNewConfirmation", RideState::Looking, 1, false },
        FailureCase { "dispatching", RideState::Dispatching, 2, true },
        FailureCase { "onTrip", RideState::OnTrip, 4, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DestinationTest, OnATripTheTripsRouteAndTravelTimeAreDrawn)
{
    rideTo(RideState::OnTrip, RQRequestViewController::kStatusOnTrip);
    EXPECT_FALSE(dropoffPin()) << "the sandbox's trip has no destination yet";

    ASSERT_NO_FATAL_FAILURE(chooseDestination(kSearchedPlace));
    waitForDestinations(1);
    const auto trip = rider::RQTripRider::sharedInstance();
    ASSERT_TRUE(trip->routeToDestination()) << "the trip follows the new destination";
    ASSERT_TRUE(trip->ETAToDestinationString());
    const auto pin = dropoffPin();
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->type(), rider::kRQPickupLocationAnnotationTypeDropoffEta);
    EXPECT_EQ(pin->etaString(), trip->ETAToDestinationString());
    ASSERT_FALSE(map->lines.empty());
    EXPECT_EQ(map->lines.front().style, rider::RQRoutePathStyle::FadeIn);
    EXPECT_EQ(routeRequests(), 0u) << "the trip's route is the service's own";
}

// Where the service moves the ride's pickup once the driver accepts, and whether the route to the
// destination is asked again for it.
struct PickupMoveCase {
    const char* name;
    double movedMetres;
    std::size_t newRoutes;
};

// The request screen whose driver-en-route display draws the route from the trip's own pickup.
class PickupMoveTest : public DestinationTest, public ::testing::WithParamInterface<PickupMoveCase> {
protected:
    std::shared_ptr<RQRequestViewController> makeScreen() override { return rider::RQNewRequestViewController::create(); }
};

// The route is asked once for ends within thirty metres of those of the last route: the rider
// requests a ride to a destination (the dispatching display draws the route from the pickup), and
// once the driver accepts the trip's pickup, where the service may have moved it, starts the
// route again.
TEST_P(PickupMoveTest, TheRouteIsAskedOnceForEndsWithinThirtyMetres)
{
    const auto& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(confirmPickup());
    ASSERT_NO_FATAL_FAILURE(chooseDestination(kSearchedPlace));
    ASSERT_NO_FATAL_FAILURE(request());
    ASSERT_TRUE(runUntil([&] { return !map->lines.empty(); }));
    ping();
    ASSERT_EQ(routeRequests(), 1u);

    const auto pickup = screen->tripRequestInfo()->pickupLocation();
    ASSERT_TRUE(pickup);
    const auto start = pickup->locationCoordinate2D();
    const auto moved = c.movedMetres > 0 ? north(start, c.movedMetres) : start;
    ASSERT_TRUE(sandbox.setRidePickup(kToken, moved.latitude, moved.longitude));
    ASSERT_TRUE(sandbox.advanceTo(kToken, RideState::Accepted));
    ping();
    const auto variant = std::static_pointer_cast<rider::RQNewRequestViewController>(screen);
    ASSERT_EQ(variant->state(), rider::RQNewRequestViewController::kStateDriverEnRoute);
    ASSERT_TRUE(runUntil([&] { return routeRequests() >= 1 + c.newRoutes; }));
    ping();
    EXPECT_EQ(routeRequests(), 1 + c.newRoutes);
    ASSERT_TRUE(dropoffPin());
    EXPECT_EQ(dropoffPin()->type(), rider::kRQPickupLocationAnnotationTypeDropoff);
}

INSTANTIATE_TEST_SUITE_P(ByDistance, PickupMoveTest,
    ::testing::Values(PickupMoveCase { "sameEnds", 0, 0 }, PickupMoveCase { "startMoved20Metres", 20, 0 },
        PickupMoveCase { "startMoved100Metres", 100, 1 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DestinationEtaText, MinutesAreRoundedNotCut)
{
    const std::string min = " " + rider::localized("min");
    const std::pair<double, std::string> cases[] = { { 80, "1" + min }, { 100, "2" + min }, { 29, "0" + min }, { 600, "10" + min } };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(rider::RQDestinationEtaText(seconds), text) << seconds;
}

struct FlipCase {
    const char* name;
    std::optional<Json> seenBefore;
    int flips;
    Json seenAfter;
};

class DestinationEtaPinTest : public DestinationTest, public ::testing::WithParamInterface<FlipCase> { };

// A dropoff pin with its travel time turns between the minutes and the arrival time every four
// seconds, at most twice for a rider however often it appears.
TEST_P(DestinationEtaPinTest, TheTravelTimeShowsAndThePinFlipsAtMostTwicePerRider)
{
    const auto& c = GetParam();
    if (c.seenBefore)
        riderSettings[RQRequestViewController::kSeenPinFlipCountKey] = *c.seenBefore;
    rideTo(RideState::Dispatching, RQRequestViewController::kStatusDispatching);
    ASSERT_NO_FATAL_FAILURE(chooseDestination(kSearchedPlace));
    waitForDestinations(1);
    ASSERT_TRUE(runUntil([&] { return !map->lines.empty(); }));
    const auto start = screen->pickupLocation()->locationCoordinate2D();
    const auto before = routeRequests();
    // The travel-time pin is reached only through this method.
    // From farther away than the route of the change: a new route, with its travel time.
    screen->updateDropoffAnnotationAndRoutelineToMapWithLocationType(
        rider::kRQPickupLocationAnnotationTypeDropoffEta, { start.latitude - 0.01, start.longitude });
    ASSERT_TRUE(runUntil([&] { return routeRequests() > before; }));
    const auto pin = dropoffPin();
    EXPECT_EQ(pin->type(), rider::kRQPickupLocationAnnotationTypeDropoffEta);
    const auto route = sandbox.mapRequests().back();
    const double seconds = Json::parse(sandbox::routeAnswer(route.substr(0, route.find('?'))).body)["routes"][0]["duration"].get<double>();
    EXPECT_TRUE(runUntil([&] { return pin->etaString() == rider::RQDestinationEtaText(seconds); })) << pin->etaString().value_or("none");

    int flips = 0;
    bool showingTime = pin->isShowingTime();
    for (int i = 0; i < 4; ++i) {
        clock().advance(std::chrono::seconds(4));
        runPending();
        if (dropoffPin()->isShowingTime() != showingTime) {
            ++flips;
            showingTime = dropoffPin()->isShowingTime();
        }
    }
    EXPECT_EQ(flips, c.flips);
    EXPECT_EQ(riderSettings[RQRequestViewController::kSeenPinFlipCountKey], c.seenAfter);
}

INSTANTIATE_TEST_SUITE_P(BySeenCount, DestinationEtaPinTest,
    ::testing::Values(FlipCase { "neverSeen", std::nullopt, 2, 2 }, FlipCase { "seenOnce", 1, 1, 2 }, FlipCase { "seenTwice", 2, 0, 2 },
        // A damaged setting: a huge count is the limit reached, a text no count at all.
        FlipCase { "seenCountless", 1e30, 0, 1e30 }, FlipCase { "seenAsText", "two", 2, 2 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DestinationTest, AnAddressInAnotherLanguageIsLocalizedWhileTheFieldShowsLoading)
{
    // While the rider waits for the driver the service sends the ride to a place of its search
    // written in another language: the screen asks for the place's address in the rider's own,
    // which the sandbox holds until the test lets it come.
    rideTo(RideState::Accepted, RQRequestViewController::kStatusWaitingForPickup);
    const auto holdAddress = [this] {
        sandbox::Fault hold;
        hold.kind = sandbox::FaultKind::Hold;
        for (const char* path : { "/locations/search/v1/prediction/details", "/rt/locations/prediction/details" })
            sandbox.failNext(path, hold);
    };
    const auto sendRideTo = [this](const char* title, const char* reference, platform::Coordinate2D at) {
        ASSERT_TRUE(sandbox.setRideDestination(kToken,
            { { "latitude", at.latitude }, { "longitude", at.longitude }, { "title", title }, { "type", "backfill" },
                { "reference", reference }, { "referenceType", "sandbox" }, { "language", "xx" } }));
        ping();
        ASSERT_TRUE(shownDestination());
        ASSERT_EQ(shownDestination()->title(), title);
        ASSERT_TRUE(runUntil([&] { return sandbox.waitingCount() == 1; })) << "the address was not asked for";
    };
    holdAddress();
    ASSERT_NO_FATAL_FAILURE(sendRideTo("Ferry Plaza Market", "ref-ferry-plaza", { 37.7952, -122.3935 }));
    const auto foreign = shownDestination();
    EXPECT_FALSE(foreign->isLocalized());
    EXPECT_TRUE(screen->addressOverlayView()->dropoffLocationIsLoading());
    sandbox.release();
    ASSERT_TRUE(runUntil([&] { return !screen->addressOverlayView()->dropoffLocationIsLoading(); }));
    ASSERT_TRUE(foreign->address());
    EXPECT_EQ(foreign->address()->shortFormattedString(), std::optional<std::string>("2 Ferry Plaza"));
    EXPECT_EQ(foreign->language(), rider::RQPreferredLanguageCode());

    // A destination replaced before its address came keeps none: the answer is for a place no
    // longer shown. The service sends the ride to a place of the rider's own language meanwhile.
    holdAddress();
    ASSERT_NO_FATAL_FAILURE(sendRideTo("Coit Tower", "ref-coit", { 37.8024, -122.4058 }));
    const auto replaced = shownDestination();
    const auto replacedAddress = replaced->address() ? replaced->address()->shortFormattedString() : std::nullopt;
    ASSERT_TRUE(sandbox.setRideDestination(kToken, kOtherSearchedPlaceAt.latitude, kOtherSearchedPlaceAt.longitude, kOtherSearchedPlace));
    ping();
    ASSERT_TRUE(shownDestination());
    EXPECT_NEAR(shownDestination()->locationCoordinate2D().latitude, kOtherSearchedPlaceAt.latitude, 1e-6);
    EXPECT_FALSE(screen->addressOverlayView()->dropoffLocationIsLoading()) << "the new destination needs no localizing";
    const auto requests = sandbox.placeRequests().size();
    sandbox.release();
    EXPECT_FALSE(runUntil(
        [&] { return (replaced->address() ? replaced->address()->shortFormattedString() : std::nullopt) != replacedAddress; },
        std::chrono::milliseconds(500)));
    EXPECT_EQ(replaced->language(), std::optional<std::string>("xx"));
    EXPECT_EQ(sandbox.placeRequests().size(), requests) << "nothing more was asked";
}

TEST_F(DestinationTest, TheFareQuotePinExplainsTheEstimate)
{
    newConfirmation();
    confirmPickup();
    ASSERT_NO_FATAL_FAILURE(chooseDestination(kSearchedPlace));
    waitForDestinations(1);
    ASSERT_TRUE(dropoffPin());
    const auto before = window->subviews().size();
    // The rider taps the fare pin on the map, once the map has come to rest.
    clock().advance(std::chrono::seconds(1));
    runPending();
    const auto pinView = map->viewForAnnotation(dropoffPin());
    ASSERT_TRUE(pinView);
    ASSERT_TRUE(tap(*pinView));
    clock().advance(std::chrono::seconds(1));
    runPending();
    ASSERT_EQ(window->subviews().size(), before + 1);
    auto info = std::dynamic_pointer_cast<rider::RQInfoView>(window->subviews().back());
    ASSERT_TRUE(info);
    const auto texts = labelTexts(*info);
    EXPECT_NE(std::ranges::find(texts, rider::capitals(rider::localized("fare_estimate_title"))), texts.end()) << testing::PrintToString(texts);
}

// A pooled trip of the recorded answers: the rider and a partner, their pickups and dropoffs in
// `order` ("R+" the rider boards, "P-" the partner leaves), the current leg `current`.
Json pooledTrip(const std::vector<std::string>& order, int current, bool onTrip)
{
    auto answer = RequestScreenMapFixture::recorded("waiting-accepted.json");
    auto& trip = answer["trip"];
    const std::string rider = answer["client"]["uuid"];
    trip["entities"] = { { "ent-rider", { { "type", "rider" }, { "uuid", rider } } },
        { "ent-partner", { { "type", "rider" }, { "uuid", "partner-uuid" } } } };
    trip["locations"] = Json::object();
    trip["legs"] = Json::array();
    for (std::size_t i = 0; i <= order.size(); ++i)
        trip["locations"]["loc-" + std::to_string(i)] = { { "type", "manual" }, { "latitude", 52.51 + 0.003 * static_cast<double>(i) }, { "longitude", 13.40 } };
    for (std::size_t i = 0; i < order.size(); ++i) {
        const double from = 52.51 + 0.003 * static_cast<double>(i);
        trip["legs"].push_back({ { "encodedPolyline", sandbox::encodePolyline({ { from, 13.40 }, { from + 0.0015, 13.40 }, { from + 0.003, 13.40 } }) },
            { "locationStartRef", "loc-" + std::to_string(i) }, { "locationEndRef", "loc-" + std::to_string(i + 1) },
            { "actions", Json::array({ { { "type", order[i][1] == '+' ? "Pickup" : "Dropoff" }, { "entityRef", order[i][0] == 'R' ? "ent-rider" : "ent-partner" } } }) } });
    }
    trip["currentLegIndex"] = current;
    if (onTrip) {
        answer["client"]["status"] = "OnTrip";
        trip["driver"]["status"] = "DrivingClient";
    }
    return answer;
}

// A shared trip draws its remaining legs (while waiting, only those before the rider boards), the
// first from the driver on, in the style of whether the rider rides in it, with pins for the
// partner's pickup and, only where the rider rides along, the partner's dropoff.
TEST_F(DestinationTest, ASharedTripDrawsItsLegsAndThePartnersPins)
{
    struct Case {
        const char* name;
        std::vector<std::string> order;
        int current;
        bool onTrip;
        std::vector<rider::RQRoutePathStyle> styles;
        std::optional<int> partnerPickupAtEndOfLeg;
        std::optional<int> partnerDropoffAtEndOfLeg;
    };
    using enum rider::RQRoutePathStyle;
    const Case cases[] = {
        { "waiting, the partner picked up first", { "P+", "R+", "P-", "R-" }, 0, false, { Dashed, Dashed }, 0, std::nullopt },
        { "on the trip together", { "P+", "R+", "P-", "R-" }, 2, true, { Solid, Solid }, std::nullopt, 2 },
        { "waiting, the partner leaves before the rider boards", { "P+", "P-", "R+", "R-" }, 0, false, { Dashed, Dashed, Dashed }, 0,
            std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        handToScreen(recorded("looking.json"));
        handToScreen(pooledTrip(c.order, c.current, c.onTrip));
        ASSERT_EQ(screen->status(), c.onTrip ? RQRequestViewController::kStatusOnTrip : RQRequestViewController::kStatusWaitingForPickup);

        std::vector<rider::RQRoutePathStyle> styles;
        for (const auto& line : map->lines)
            styles.push_back(line.style);
        EXPECT_EQ(styles, c.styles);
        ASSERT_FALSE(map->lines.empty());
        EXPECT_FALSE(map->lines.front().appended);
        EXPECT_TRUE(std::all_of(map->lines.begin() + 1, map->lines.end(), [](const auto& line) { return line.appended; }));
        const auto latitudeAtEndOf = [](int leg) { return 52.51 + 0.003 * (leg + 1); };
        const auto& pickupPin = screen->requestMapView()->otherRiderPickupLocation();
        ASSERT_EQ(pickupPin != nullptr, c.partnerPickupAtEndOfLeg.has_value());
        if (pickupPin) {
            EXPECT_EQ(pickupPin->type(), rider::kRQPickupLocationAnnotationTypeOtherRiderPickup);
            EXPECT_NEAR(pickupPin->coordinate().latitude, latitudeAtEndOf(*c.partnerPickupAtEndOfLeg), 1e-6);
        }
        const auto& dropoffPin = screen->requestMapView()->otherRiderDropoffLocation();
        ASSERT_EQ(dropoffPin != nullptr, c.partnerDropoffAtEndOfLeg.has_value());
        if (dropoffPin) {
            EXPECT_EQ(dropoffPin->type(), rider::kRQPickupLocationAnnotationTypeOtherRiderDropoff);
            EXPECT_NEAR(dropoffPin->coordinate().latitude, latitudeAtEndOf(*c.partnerDropoffAtEndOfLeg), 1e-6);
        }
    }
}

// The pickup pin centres the map; the driver only where the map offers its centre button.
TEST_F(DestinationTest, TappingThePickupPinOrTheDriverCentresTheMap)
{
    auto accepted = recorded("waiting-accepted.json");
    // The vehicles' pictures come from the sandbox, where the device can fetch them: the driver
    // shows on the map with its picture.
    for (auto& product : accepted["city"]["vehicleViews"]) {
        for (auto& image : product["mapImages"])
            image["url"] = sandbox.baseUrl() + "/images/vehicles/tavox-map@2x.png";
    }
    handToScreen(accepted);
    clock().advance(std::chrono::seconds(1));
    runPending();
    auto& view = *screen->requestMapView();
    ASSERT_TRUE(view.pickupAnnotation());
    ASSERT_TRUE(view.driverAnnotation());
    ASSERT_TRUE(runUntil([&] {
        const auto driver = map->viewForAnnotation(view.driverAnnotation());
        return driver && driver->bounds().width() > 0;
    })) << "the driver's picture never came";
    // The rider taps the pin on the map; whether the map then follows something again.
    const auto tapPin = [&](const std::shared_ptr<rider::RQAnnotation>& annotation) {
        clock().advance(std::chrono::seconds(1));
        runPending();
        const auto pinView = map->viewForAnnotation(annotation);
        if (!pinView) {
            ADD_FAILURE() << "the pin has no view on the map";
            return false;
        }
        EXPECT_TRUE(tap(*pinView));
        clock().advance(std::chrono::seconds(1));
        runPending();
        return map->trackingOptions() != nullptr;
    };
    // A long press on the map stops it following, and leaves the centre button hidden.
    const auto stopFollowing = [&] {
        ASSERT_TRUE(longPressMap());
        liftFromMap();
        ASSERT_FALSE(map->trackingOptions());
    };
    stopFollowing();
    EXPECT_TRUE(tapPin(view.pickupAnnotation()));
    stopFollowing();
    ASSERT_FALSE(tap(*view.centerMapOnTripButton())) << "the centre button is hidden";
    EXPECT_FALSE(tapPin(view.driverAnnotation()));
    // A drag of the map brings the centre button in.
    dragMapTo(north(map->region().center, 100));
    clock().advance(std::chrono::seconds(1));
    runPending();
    ASSERT_FALSE(map->trackingOptions());
    EXPECT_TRUE(view.showsCenterOnTripButton());
    EXPECT_TRUE(tapPin(view.driverAnnotation()));
}

} // namespace
} // namespace tavo::test
