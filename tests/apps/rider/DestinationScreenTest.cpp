// The rider's destination in the application the program runs, against the in-process sandbox
// with routing on the device and the new confirmation (and the classic one where said):
// chosen in the address overlay's destination search while confirming (the fare pin shows the
// sandbox's estimate), changed while dispatching and on the trip (after the change question),
// each time sent to the sandbox and drawn with its pin and route; kept on the map while
// dispatching, drawn again with a fresh fare on the next confirmation, and followed by the trip's
// route. Review snapshots of the confirming and dispatching states (the camera on the trip follows
// the driver's pings, which vary from run to run).

#include "DrawnMap.h"
#include "HeadlessApplicationFixture.h"

#include "support/Snapshots.h"
#include "support/ViewTexts.h"

#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/Map/RQLocationSearchViewController.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/Request/RQAddressOverlayView.h"
#include "rider/Request/RQRequestViewController.h"
#include "sandbox/SandboxModel.h"

#include <algorithm>

namespace tavo::test {
namespace {

using sandbox::RideState;

class DestinationScreenTest : public HeadlessApplicationFixture {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        start(true);
    }
    virtual platform::Size screenSize() const { return platform::Screen::kSize375x667; }
    // The application launched with routing on the device, and the new confirmation or the
    // classic one.
    void start(bool newConfirmation)
    {
        platform::Screen::main().setSize(screenSize());
        sandbox.setRiderConfig("routeProvider", "apple");
        sandbox.setRiderConfig("newConfirmation", newConfirmation);
        launch();
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 1s"), std::nullopt);
    }

    // The rider taps the destination row, searches for `query` and picks `place`; during a ride
    // the change question is answered "OK".
    void chooseDestination(const std::string& query, const std::string& place, bool askedFirst)
    {
        ASSERT_EQ(run("tap \"" + std::string(rider::RQAddressOverlayView::kDropoffAccessibilityIdentifier) + "\"\nadvance 1s"),
            std::nullopt);
        auto search = std::dynamic_pointer_cast<rider::RQLocationSearchViewController>(requestScreen()->presentedViewController());
        ASSERT_TRUE(search) << testing::PrintToString(lines());
        EXPECT_EQ(search->searchMode(), 1);
        std::string script;
        for (std::size_t i = 0; i < search->searchField()->text().size(); ++i)
            script += "key backspace\n";
        script += "type \"" + query + "\"\nwait \"" + place + "\" 10s\ntap \"" + place + "\"\nadvance 1s";
        if (askedFirst)
            script += "\nwait \"OK\" 5s\ntap \"OK\"\nadvance 1s";
        ASSERT_EQ(run(script), std::nullopt) << testing::PrintToString(lines());
    }

    std::vector<platform::Json> sentDestinations() const
    {
        std::vector<platform::Json> bodies;
        for (const auto& message : sandbox.messages()) {
            if (message.messageType == "SetDestination")
                bodies.push_back(platform::Json::parse(message.body));
        }
        return bodies;
    }
    std::size_t routeRequests() const
    {
        const auto requests = sandbox.mapRequests();
        return static_cast<std::size_t>(std::ranges::count_if(requests, [](const auto& path) { return path.starts_with("/route/"); }));
    }
    // The picture of the screen at its size: "NAME-375x667.png".
    static void snapshot(const std::string& name)
    {
        expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__),
            name + "-" + screenSizeName(platform::Screen::main().size()) + ".png");
    }
};

// The destination's steps at each phone size, with their pictures.
class DestinationAtSizeTest : public DestinationScreenTest, public testing::WithParamInterface<platform::Size> {
protected:
    platform::Size screenSize() const override { return GetParam(); }
};

TEST_P(DestinationAtSizeTest, TheRiderSetsTheDestinationWhileConfirmingDispatchingAndOnTheTrip)
{
    auto screen = requestScreen();
    ASSERT_TRUE(screen);

    // Confirming: the new confirmation's fare pin, with the estimate the answer brings.
    ASSERT_EQ(run("tap \"set pickup location button\"\nadvance 1s"), std::nullopt);
    ASSERT_TRUE(screen->isConfirmingRequest());
    const auto prompt = labelTexts(*screen->addressOverlayView());
    EXPECT_NE(std::ranges::find(prompt, rider::localized("destination_prompt-3")), prompt.end()) << testing::PrintToString(prompt);
    chooseDestination("Ferry", "Ferry Building", false);
    ASSERT_TRUE(screen->tripRequestInfo()->destinationLocation());
    EXPECT_NEAR(screen->tripRequestInfo()->destinationLocation()->locationCoordinate2D().latitude, 37.7955, 1e-6);
    ASSERT_EQ(waitFor("the fare estimate on the pin",
                  [&] {
                      const auto& pin = screen->requestMapView()->dropoffAnnotation();
                      return pin && pin->fareQuoteString().has_value();
                  }),
        std::nullopt);
    const auto& farePin = screen->requestMapView()->dropoffAnnotation();
    EXPECT_EQ(farePin->type(), rider::kRQPickupLocationAnnotationTypeDropoffFareQuote);
    EXPECT_TRUE(farePin->fareQuoteString()->starts_with("$")) << *farePin->fareQuoteString();
    ASSERT_EQ(sentDestinations().size(), 1u);
    EXPECT_EQ(sentDestinations().front()["vehicleViewId"], 8);
    ASSERT_EQ(waitFor("the route to the destination", [&] { return routeRequests() >= 1; }), std::nullopt);
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    snapshot("destination-confirming");

    // Dispatching: the request carries the destination; a new one goes to the sandbox's ride.
    ASSERT_EQ(run("tap \"confirm.request\"\nwait-status Dispatching 30s\nadvance 1s"), std::nullopt);
    chooseDestination("Union", "Union Square", true);
    ASSERT_EQ(waitFor("the changed destination at the sandbox", [&] { return sentDestinations().size() >= 2; }), std::nullopt);
    EXPECT_NEAR(sentDestinations().back()["destination"]["latitude"].get<double>(), 37.7880, 1e-6);
    EXPECT_FALSE(sentDestinations().back().contains("fareId"));
    ASSERT_EQ(run("advance 5s"), std::nullopt);
    ASSERT_TRUE(screen->requestMapView()->dropoffAnnotation());
    EXPECT_EQ(screen->requestMapView()->dropoffAnnotation()->type(), rider::kRQPickupLocationAnnotationTypeDropoff);
    EXPECT_FALSE(screen->showsRouteOverview()) << "four seconds after the change";
    snapshot("destination-dispatching");

    // On the trip: the trip's route and its time to the new destination.
    ASSERT_TRUE(sandbox.advanceTo(kToken, RideState::OnTrip));
    ASSERT_EQ(run("wait-status OnTrip 30s\nadvance 2s"), std::nullopt);
    chooseDestination("Dolores", "Mission Dolores Park", true);
    ASSERT_EQ(waitFor("the trip's new destination",
                  [&] {
                      const auto trip = rider::RQTripRider::sharedInstance();
                      const auto destination = trip ? trip->destinationLocation() : nullptr;
                      return destination && std::abs(destination->locationCoordinate2D().latitude - 37.7596) < 1e-6;
                  }),
        std::nullopt);
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    const auto& tripPin = screen->requestMapView()->dropoffAnnotation();
    ASSERT_TRUE(tripPin);
    EXPECT_EQ(tripPin->type(), rider::kRQPickupLocationAnnotationTypeDropoffEta);
    EXPECT_EQ(tripPin->etaString(), rider::RQTripRider::sharedInstance()->ETAToDestinationString());
    EXPECT_NEAR(tripPin->coordinate().latitude, 37.7596, 1e-6);
    EXPECT_EQ(sentDestinations().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DestinationAtSizeTest, testing::ValuesIn(kPictureSizes), pictureSizeTestName);

// The same rides with the new confirmation and with the classic one.
class DestinationByConfirmationTest : public DestinationScreenTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        start(GetParam());
    }
    // Confirming, the rider chooses the Ferry Building: in the address overlay with the new
    // confirmation, with the fare estimate in the classic one.
    void chooseFerryBuildingWhileConfirming()
    {
        ASSERT_EQ(run("tap \"set pickup location button\"\nadvance 1s"), std::nullopt);
        if (GetParam()) {
            chooseDestination("Ferry", "Ferry Building", false);
            return;
        }
        ASSERT_EQ(run("tap \"fare estimate button\"\nadvance 1s\ntype \"Ferry\"\nwait-tap \"Ferry Building\" 10s\n"
                      "tap \"Ferry Building\"\nadvance 1s\nwait \"fare estimate label\" 5s\nadvance 1s\n"
                      "tap \"fare quote close button\"\nadvance 1s"),
            std::nullopt)
            << testing::PrintToString(lines());
    }
};

// A request made with a destination keeps its pin and the route to it on the map while the service
// dispatches, with either confirmation; after a cancel, the new confirmation draws them again with
// a fare asked afresh.
TEST_P(DestinationByConfirmationTest, TheDestinationStaysDrawnWhileDispatchingAndComesBackWithTheNextConfirmation)
{
    const bool newConfirmation = GetParam();
    auto screen = requestScreen();
    ASSERT_TRUE(screen);
    chooseFerryBuildingWhileConfirming();
    ASSERT_TRUE(screen->tripRequestInfo()->destinationLocation());
    const auto destination = screen->tripRequestInfo()->destinationLocation()->locationCoordinate2D();
    ASSERT_EQ(run("advance 1s"), std::nullopt);

    ASSERT_EQ(run("wait-tap \"confirm.request\" 5s\ntap \"confirm.request\"\nwait-status Dispatching 30s\nadvance 1s"),
        std::nullopt);
    ASSERT_EQ(waitFor("the route while dispatching",
                  [&] {
                      const DrawnMap map(*screen);
                      return map.routeEnd() && map.pin(rider::kRQPickupLocationAnnotationTypeDropoff);
                  }),
        std::nullopt)
        << DrawnMap(*screen).describe();
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    {
        const DrawnMap map(*screen);
        EXPECT_TRUE(map.shows(map.pin(rider::kRQPickupLocationAnnotationTypeDropoff))) << map.describe();
        EXPECT_TRUE(map.shows(map.pin(rider::kRQPickupLocationAnnotationTypePickup))) << map.describe();
        ASSERT_TRUE(map.routeEnd()) << map.describe();
        EXPECT_TRUE(DrawnMap::near(*map.routeEnd(), destination)) << map.describe();
    }
    if (!newConfirmation)
        return;

    ASSERT_EQ(run("hold \"dispatch.cancel\" 1.5s\nwait-status Looking 30s\nadvance 2s"), std::nullopt)
        << testing::PrintToString(lines());
    const auto sentBefore = sentDestinations().size();
    ASSERT_EQ(run("wait-tap \"set pickup location button\" 10s\ntap \"set pickup location button\"\nadvance 1s"), std::nullopt);
    ASSERT_TRUE(screen->isConfirmingRequest());
    ASSERT_EQ(waitFor("the fare asked afresh",
                  [&] {
                      const auto& pin = screen->requestMapView()->dropoffAnnotation();
                      return sentDestinations().size() > sentBefore && pin && pin->fareQuoteString().has_value();
                  }),
        std::nullopt)
        << DrawnMap(*screen).describe();
    ASSERT_EQ(waitFor("the route while confirming", [&] { return DrawnMap(*screen).routeEnd().has_value(); }), std::nullopt);
    // Long enough for the overview of the change made while dispatching to have ended.
    ASSERT_EQ(run("advance 5s"), std::nullopt);
    const DrawnMap map(*screen);
    EXPECT_TRUE(map.shows(map.pin(rider::kRQPickupLocationAnnotationTypeDropoffFareQuote))) << map.describe();
    ASSERT_TRUE(map.routeEnd()) << map.describe();
    EXPECT_TRUE(DrawnMap::near(*map.routeEnd(), destination)) << map.describe();
}

// A destination changed on the trip takes the route with it: once the service has the change, the
// route on the map leads to the new place, not the old one.
TEST_P(DestinationByConfirmationTest, TheRouteOnTheTripLeadsToTheChangedDestination)
{
    auto screen = requestScreen();
    ASSERT_TRUE(screen);
    chooseFerryBuildingWhileConfirming();
    ASSERT_EQ(run("wait-tap \"confirm.request\" 5s\ntap \"confirm.request\"\nwait-status Dispatching 30s\nadvance 1s"),
        std::nullopt);
    ASSERT_TRUE(sandbox.advanceTo(kToken, RideState::Accepted));
    ASSERT_EQ(run("wait-status WaitingForPickup 30s\nadvance 2s"), std::nullopt);
    ASSERT_TRUE(sandbox.advanceTo(kToken, RideState::OnTrip));
    ASSERT_EQ(run("wait-status OnTrip 30s\nadvance 2s"), std::nullopt);
    const auto ferry = screen->tripRequestInfo()->destinationLocation()->locationCoordinate2D();
    ASSERT_TRUE(DrawnMap(*screen).routeEnd()) << DrawnMap(*screen).describe();
    EXPECT_TRUE(DrawnMap::near(*DrawnMap(*screen).routeEnd(), ferry)) << DrawnMap(*screen).describe();

    const auto sentBefore = sentDestinations().size();
    chooseDestination("Union", "Union Square", true);
    const auto unionSquare = screen->tripRequestInfo()->destinationLocation()->locationCoordinate2D();
    ASSERT_FALSE(DrawnMap::near(unionSquare, ferry));
    ASSERT_EQ(waitFor("the change at the service", [&] { return sentDestinations().size() > sentBefore; }), std::nullopt);
    // A few pings later the trip goes on towards the new place.
    for (int second = 1; second <= 8; ++second) {
        ASSERT_EQ(run("advance 1s"), std::nullopt);
        const DrawnMap map(*screen);
        ASSERT_TRUE(map.routeEnd()) << map.describe();
        EXPECT_TRUE(DrawnMap::near(*map.routeEnd(), unionSquare)) << "at " << second << " s: " << map.describe();
        const auto pin = map.pin(rider::kRQPickupLocationAnnotationTypeDropoffEta);
        ASSERT_TRUE(pin) << map.describe();
        EXPECT_TRUE(DrawnMap::near(pin->position(), unionSquare)) << map.describe();
        EXPECT_TRUE(map.shows(map.car())) << map.describe();
    }
}

INSTANTIATE_TEST_SUITE_P(Confirmations, DestinationByConfirmationTest, testing::Bool(),
    [](const testing::TestParamInfo<bool>& info) { return info.param ? std::string("New") : std::string("Classic"); });

} // namespace
} // namespace tavo::test
