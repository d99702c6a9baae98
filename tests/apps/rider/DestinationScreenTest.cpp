// The rider's destination in the application the program runs, against the in-process sandbox
// with routing on the device and the new confirmation: chosen in the address overlay's
// destination search while confirming (the fare pin shows the sandbox's estimate), changed while
// dispatching and on the trip (after the change question), each time sent to the sandbox and
// drawn with its pin and route. Review snapshots of the confirming and dispatching states (the
// camera on the trip follows the driver's pings, which vary from run to run).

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
        platform::Screen::main().setSize(platform::Screen::kSize375x667);
        sandbox.setRiderConfig("routeProvider", "apple");
        sandbox.setRiderConfig("newConfirmation", true);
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
    static void snapshot(const std::string& name) { expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), name); }
};

TEST_F(DestinationScreenTest, TheRiderSetsTheDestinationWhileConfirmingDispatchingAndOnTheTrip)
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
    snapshot("destination-confirming-375x667.png");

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
    snapshot("destination-dispatching-375x667.png");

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

} // namespace
} // namespace tavo::test
