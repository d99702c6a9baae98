// The request screen while the rider looks for a ride, in the application the program runs,
// against the in-process sandbox, as the headless host drives it and a host's renderer draws it.

#include "HeadlessApplicationFixture.h"

#include "support/Snapshots.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/location/Location.h"
#include "platform/location/LocationSource.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/Developer/RQDeveloper.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Location/RQLocationSearch.h"
#include "rider/Map/RQLocationSearchViewController.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQNearbyVehicleViews.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/Models/Request/RQVehicleViewTagline.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQPingControllerRider.h"
#include "rider/Request/RQAddressControl.h"
#include "rider/Request/RQAddressEntryView.h"
#include "rider/Request/RQPickupCalloutView.h"
#include "rider/Request/RQRequestViewController.h"
#include "rider/Request/RQVehicleViewGroup.h"
#include "rider/UI/RQEtaSpinnerView.h"
#include "sandbox/DispatchService.h"
#include "sandbox/PlaceService.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

class LookingScreenTest : public HeadlessApplicationFixture {
protected:
    // Lets the clock run in quarter seconds until `reached` holds, giving answers under way a
    // moment of real time at each step; false after 20 s on the clock.
    bool waitFor(const std::function<bool()>& reached)
    {
        for (int step = 0; step < 80; ++step) {
            if (reached() || runUntil(reached, std::chrono::milliseconds(100)))
                return true;
            if (run("advance 250ms"))
                return false;
        }
        return reached();
    }
};

// The stops as "8 11 9 | 3 12 | 14", with "(none)" after an unavailable one and "*" after a
// surging one.
std::string describeStops(const rider::RQVehicleViewGroup::Groups& groups)
{
    std::string text;
    for (const auto& group : groups) {
        if (!text.empty())
            text += " | ";
        for (std::size_t i = 0; i < group->vehicleViews().size(); ++i)
            text += (i ? " " : "") + rider::RQVehicleViewGroup::identifierText(group->vehicleViews()[i]->identifier());
        text += group->isAvailable() ? "" : " (none)";
        text += group->isSurging() ? " *" : "";
    }
    return text;
}

// The city's products as the rider's products.
rider::RQVehicleViewGroup::VehicleViews riderProducts()
{
    rider::RQVehicleViewGroup::VehicleViews products;
    for (const auto& product : rider::RQSharedCityRider()->orderedVehicleViews()) {
        auto riderProduct = std::dynamic_pointer_cast<rider::RQVehicleViewRider>(product);
        EXPECT_TRUE(riderProduct);
        if (riderProduct)
            products.push_back(std::move(riderProduct));
    }
    return products;
}

// The client cuts the sandbox's products into several stops for every slider style, with
// products sharing a stop, one stop without cars and a surging product among them.
TEST_F(LookingScreenTest, TheSandboxsProductsMakeSeveralStopsInEverySliderStyle)
{
    struct Case {
        int style;
        const char* stops;
    };
    const Case cases[] = {
        { 0, "8 | 11 | 9 | 3 | 12 * | 14 (none)" },
        { 1, "8 11 9 | 3 12 | 14 (none)" },
        { 2, "8 11 9 | 3 12 | 14 (none)" },
        { 3, "8 11 9 | 3 12 | 14 (none)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        ASSERT_TRUE(sandbox.setSliderStyle(c.style));
        const platform::Json message { { "messageType", "PingClient" }, { "token", kToken }, { "latitude", kDevice.latitude },
            { "longitude", kDevice.longitude } };
        rider::RQPingControllerRider::feedPingResponseModels(sandbox.service().handle(message.dump(), kToken));
        const auto scheme = rider::RQVehicleViewGroup::schemeForSliderStyle(rider::RQSharedAppConfigRider()->vehicleSliderStyle());
        ASSERT_TRUE(scheme);
        auto groups = rider::RQVehicleViewGroup::groupsFromOrderedVehicleViews(riderProducts(), *scheme);
        for (const auto& group : groups)
            group->updateNearbyVehicleViews(rider::RQNearbyVehicleViews::sharedInstance()->nearbyVehicleViewIds());
        EXPECT_EQ(describeStops(groups), c.stops);
    }
    std::vector<std::string> taglines;
    for (const auto& product : riderProducts()) {
        if (product->tagline())
            taglines.push_back(product->shortDescription().value_or("") + ": " + product->tagline()->title().value_or(""));
    }
    EXPECT_EQ(taglines, (std::vector<std::string> { "POOL: Share the ride", "BLACK: Arrive in style" }));
}

// The layers with running animations under `layer`, each named by the view it belongs to or lies in.
// The callout's words, as a screen reader reads them.
std::string calloutText()
{
    auto callout = platform::Accessibility::findOnScreen("set pickup location button");
    return callout ? callout->accessibilityLabel() : std::string("(no callout)");
}

// The traits a screen reader hears for the picker's stop of the product.
platform::AccessibilityTraits stopTraits(int productId)
{
    auto stop = platform::Accessibility::findOnScreen("vehicle button for car type with id " + std::to_string(productId));
    EXPECT_TRUE(stop) << productId;
    return stop ? stop->accessibilityTraits() : 0;
}

// A script drives the request screen as a rider would, finding its controls as a screen reader
// does: it reads the callout and picks another product by its stop's identifier in the picker,
// after which the callout tells that product's wait.
TEST_F(LookingScreenTest, AScriptPicksAProductAndReadsTheCallout)
{
    platform::Screen::main().setSize(platform::Screen::kSize375x667);
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 2s"), std::nullopt);
    namespace AccessibilityTrait = platform::AccessibilityTrait;
    EXPECT_TRUE(stopTraits(8) & AccessibilityTrait::Selected) << "the city's default product first";
    EXPECT_FALSE(stopTraits(3) & AccessibilityTrait::Selected);
    EXPECT_TRUE(stopTraits(14) & AccessibilityTrait::NotEnabled) << "no cars";
    EXPECT_NE(calloutText().find("3"), std::string::npos) << "tavoX's cars are 3 minutes away: " << calloutText();

    ASSERT_EQ(run("tap \"vehicle button for car type with id 3\"\nadvance 2s"), std::nullopt);
    EXPECT_TRUE(stopTraits(3) & AccessibilityTrait::Selected);
    EXPECT_FALSE(stopTraits(8) & AccessibilityTrait::Selected);
    EXPECT_NE(calloutText().find("6"), std::string::npos) << "BLACK's are 6 minutes away: " << calloutText();
}

// The reasons of the nearest-vehicle requests that reached the service, in order.
std::vector<std::string> nearestVehicleReasons(const sandbox::Sandbox& sandbox)
{
    std::vector<std::string> reasons;
    for (const auto& body : sandbox.legacyEvents()) {
        const auto event = platform::Json::parse(body, nullptr, false);
        if (!event.is_object() || event.value("eventName", "") != "NearestCabRequest")
            continue;
        const auto& parameters = event["parameters"];
        reasons.push_back(parameters.is_object() ? parameters.value("reason", "(none)") : "(none)");
    }
    return reasons;
}

// The lines that begin with `prefix`, in order.
std::vector<std::string> linesStartingWith(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const auto& line : lines) {
        if (line.starts_with(prefix))
            found.push_back(line);
    }
    return found;
}

// The latitudes of the pings the client sent, in order.
std::vector<double> pingLatitudes(const sandbox::Sandbox& sandbox)
{
    std::vector<double> latitudes;
    for (const auto& message : sandbox.messages()) {
        const auto body = platform::Json::parse(message.body, nullptr, false);
        if (message.messageType == "PingClient" && body.is_object() && body.contains("latitude"))
            latitudes.push_back(body["latitude"].get<double>());
    }
    return latitudes;
}

// A script drags the map under the pin as a rider would: where the pin stops, the screen asks the
// service about the new place (its ping there brings the address and the vehicles), the address
// overlay shows the place reverse-geocoded where the pin stopped, and the callout the wait that
// the new answer brought.
TEST_F(LookingScreenTest, AScriptMovesThePinAndReadsTheNewPickup)
{
    platform::Screen::main().setSize(platform::Screen::kSize375x667);
    launch();
    const std::string read = "read \"address overlay pickup\"\nread \"set pickup location button\"";
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 2s\n" + read),
        std::nullopt);
    const auto before = linesStartingWith(lines(), "read ");
    ASSERT_EQ(before.size(), 2u);
    EXPECT_TRUE(before[0].starts_with("read \"address overlay pickup\": ")) << before[0];
    ASSERT_FALSE(pingLatitudes(sandbox).empty());
    const double startLatitude = pingLatitudes(sandbox).back();

    // A hundred points up: the pin stops some 400 m south, on another street. The map glides a
    // little after the finger lifts, and the pin counts as stopped a moment later.
    ASSERT_EQ(run("drag 300 450 300 350\nadvance 2s"), std::nullopt);
    ASSERT_TRUE(waitFor([&] { return pingLatitudes(sandbox).back() < startLatitude - 0.001; }))
        << testing::PrintToString(pingLatitudes(sandbox));
    ASSERT_TRUE(waitFor([] { return !calloutText().ends_with("unavailable"); }))
        << "the new answer brings a wait to the callout: " << calloutText();
    ASSERT_EQ(run("advance 2s\n" + read), std::nullopt);
    const auto after = linesStartingWith(lines(), "read ");
    ASSERT_EQ(after.size(), 4u);
    EXPECT_TRUE(after[2].starts_with("read \"address overlay pickup\": ")) << after[2];
    EXPECT_NE(after[2], before[0]) << "the pin stopped elsewhere";
    EXPECT_TRUE(after[3].starts_with("read \"set pickup location button\": ")) << after[3];
}

// With location services off, the centre button's alert leads the rider to the application's
// settings, where the system has a page for them.
TEST_F(LookingScreenTest, TheCentreButtonWithLocationServicesOffOffersTheSettings)
{
    auto& application = platform::Application::shared();
    application.setOpenSettingsURLString("app-settings:tavo-rider");
    platform::Screen::main().setSize(platform::Screen::kSize375x667);
    launch();
    // Dragged away, the map offers to centre itself again.
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 2s\n"
                  "drag 300 450 300 350\nadvance 2s\nwait-tap \"Center map\" 5s"),
        std::nullopt);
    platform::LocationSource::shared().setLocationServicesEnabled(false);
    const auto openedBefore = application.openedURLsForTesting().size();
    ASSERT_EQ(run("tap \"Center map\"\nwait-tap \"SETTINGS\" 5s\nread \"LOCATION SERVICES DISABLED\"\n"
                  "tap \"SETTINGS\"\nadvance 1s"),
        std::nullopt)
        << testing::PrintToString(lines());
    EXPECT_TRUE(wrote("read \"LOCATION SERVICES DISABLED\": LOCATION SERVICES DISABLED")) << testing::PrintToString(lines());
    ASSERT_EQ(application.openedURLsForTesting().size(), openedBefore + 1);
    EXPECT_EQ(application.openedURLsForTesting().back(), "app-settings:tavo-rider");
    EXPECT_FALSE(platform::Accessibility::findOnScreen("SETTINGS")) << "the alert closed";
    application.setOpenSettingsURLString(std::nullopt);
}

// Near one of the rider's places the first search area, made where the device is, answers that
// place as its primary pickup: the pin snaps there once and the service hears of the new pickup.
// Neither a second answer of that area nor the answer of an area that a pickup chosen far away
// brings moves the pin again, though both have a primary pickup too.
TEST_F(LookingScreenTest, ThePinSnapsOnceToTheFirstSearchAreasPrimaryPickup)
{
    const platform::Coordinate2D nearHome { 37.7790, -122.4190 };
    const auto home = sandbox::PlaceService::primaryPickup(nearHome.latitude, nearHome.longitude);
    ASSERT_EQ(home["title"], "Home");
    platform::LocationSource::shared().pushLocation(platform::Location(nearHome));
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"pickup pin\" 30s"), std::nullopt);
    ASSERT_TRUE(waitFor([&] {
        return std::ranges::count(nearestVehicleReasons(sandbox), "locationChange") == 1;
    })) << testing::PrintToString(nearestVehicleReasons(sandbox));
    auto screen = requestScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->pickupPinPositionedBy(), rider::RQRequestViewController::kPinSnappedToSearchResult);
    ASSERT_TRUE(screen->pickupLocation());
    EXPECT_DOUBLE_EQ(screen->pickupLocation()->locationCoordinate2D().latitude, home["latitude"].get<double>());
    EXPECT_DOUBLE_EQ(screen->pickupLocation()->locationCoordinate2D().longitude, home["longitude"].get<double>());
    const auto reasons = nearestVehicleReasons(sandbox);
    EXPECT_EQ(std::ranges::count(reasons, "snappedLocation"), 1) << testing::PrintToString(reasons);
    EXPECT_LT(std::ranges::find(reasons, "snappedLocation"), std::ranges::find(reasons, "locationChange"))
        << "the snap, then the pickup it made";

    auto search = std::dynamic_pointer_cast<rider::RQLocationSearch>(screen->tripRequestInfo()->locationSearch());
    ASSERT_TRUE(search);
    const auto snapped = screen->pickupLocation();
    bool answeredAgain = false;
    search->fetchPredictedLocations([&](const auto&, const auto&, const auto&) { answeredAgain = true; });
    ASSERT_TRUE(waitFor([&] { return answeredAgain; }));
    ASSERT_TRUE(search->primaryPickupResult());
    EXPECT_EQ(screen->pickupLocation(), snapped) << "the same area's second answer";

    // By the Ferry Building, some 3 km away.
    const platform::Coordinate2D farAway { 37.7957, -122.3939 };
    screen->setPickupLocationAndUpdateMapWithLocation(rider::RQLocation::create(farAway, "external"));
    auto farSearch = std::dynamic_pointer_cast<rider::RQLocationSearch>(screen->tripRequestInfo()->locationSearch());
    ASSERT_TRUE(farSearch);
    ASSERT_NE(farSearch, search) << "more than 1600 m away: a search area of its own";
    ASSERT_TRUE(waitFor([&] { return farSearch->prefetchComplete(); }));
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    ASSERT_TRUE(farSearch->primaryPickupResult());
    EXPECT_DOUBLE_EQ(screen->pickupLocation()->locationCoordinate2D().latitude, farAway.latitude)
        << "a later area never snaps";
    EXPECT_EQ(std::ranges::count(nearestVehicleReasons(sandbox), "snappedLocation"), 1);
}

// With the new address entry chosen for the run, the request screen shows it in the overlay's
// place and answers its taps: the pickup row opens the pickup search, and a place chosen there
// becomes the pickup, shown in the row.
TEST_F(LookingScreenTest, TheNewAddressEntryOpensThePickupSearchAndTakesItsPlace)
{
    // An employee's setting chooses the new address entry for the run.
    rider::RQDeveloper::hooks().signedInRiderIsAdmin = [] { return true; };
    rider::RQSharedDeveloperRider()->setAddressEntryMode(1);
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"address entry pickup\" 30s\nadvance 2s"), std::nullopt);
    auto screen = requestScreen();
    ASSERT_TRUE(screen);
    const auto& entry = screen->addressEntryViewController();
    ASSERT_TRUE(entry);
    EXPECT_FALSE(screen->addressOverlayView());
    EXPECT_EQ(
        entry->delegate(), std::dynamic_pointer_cast<rider::RQAddressEntryViewControllerDelegate>(screen));
    const auto shownName = entry->pickupAddressControl()->addressLabel()->text();
    EXPECT_FALSE(shownName.empty());

    ASSERT_EQ(run("tap \"address entry pickup\"\nadvance 1s"), std::nullopt);
    EXPECT_TRUE(wrote("presented RQLocationSearchViewController")) << testing::PrintToString(lines());
    auto search
        = std::dynamic_pointer_cast<rider::RQLocationSearchViewController>(screen->presentedViewController());
    ASSERT_TRUE(search);
    EXPECT_EQ(search->searchMode(), 0);
    // Whatever the field starts with (the row's name, in some presentation styles) gives way to
    // the rider's own query.
    std::string findFerry;
    for (std::size_t i = 0; i < search->searchField()->text().size(); ++i)
        findFerry += "key backspace\n";
    findFerry += "type \"Ferry\"\nwait \"Ferry Building\" 10s\ntap \"Ferry Building\"\nadvance 2s";
    ASSERT_EQ(run(findFerry), std::nullopt);
    EXPECT_TRUE(wrote("dismissed RQLocationSearchViewController")) << testing::PrintToString(lines());
    ASSERT_TRUE(screen->pickupLocation());
    EXPECT_NEAR(screen->pickupLocation()->locationCoordinate2D().latitude, 37.7955, 1e-6);
    EXPECT_EQ(entry->pickupAddressControl()->location(), screen->pickupLocation());
    EXPECT_NE(entry->pickupAddressControl()->addressLabel()->text(), shownName) << "the row names the new pickup";
}

// Review snapshots of the looking screen at both screen sizes: the map with its tiles, the pin
// with its callout, the vehicles of the chosen product, the address overlay, the title bar and
// the product picker; then with another product chosen.
class LookingScreenSnapshotTest : public HeadlessApplicationFixture {
protected:
    void snapshot(platform::Size size, const std::string& name)
    {
        platform::Screen::main().setSize(size);
        launch();
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 3s"), std::nullopt);
        expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), "looking-" + name + ".png");
        ASSERT_EQ(run("tap \"vehicle button for car type with id 3\"\nadvance 3s"), std::nullopt);
        expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), "looking-black-" + name + ".png");
    }
};

TEST_F(LookingScreenSnapshotTest, At375x667)
{
    snapshot(platform::Screen::kSize375x667, "375x667");
}

TEST_F(LookingScreenSnapshotTest, At320x568)
{
    snapshot(platform::Screen::kSize320x568, "320x568");
}

// Review pictures of the pin's callout with the wait of the nearest cars, at both screen sizes:
// the bubble, the text and, in the ring at its left, the minutes over their unit, nothing drawn
// across them.
class PickupCalloutSnapshotTest : public HeadlessApplicationFixture {
protected:
    void snapshot(platform::Size size, const std::string& name)
    {
        platform::Screen::main().setSize(size);
        launch();
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 3s\n"
                      "read \"set pickup location button\""),
            std::nullopt);
        auto callout = std::dynamic_pointer_cast<rider::RQPickupCalloutView>(
            platform::Accessibility::findOnScreen("set pickup location button"));
        ASSERT_TRUE(callout);
        EXPECT_TRUE(wrote("read \"set pickup location button\": SET PICKUP LOCATION, ETA 3 MINUTES"))
            << testing::PrintToString(lines());
        expectLooksLike(*platform::Renderer::renderView(*callout), snapshotsBeside(__FILE__), "pickup-callout-" + name + ".png");
        // Under the minutes, inside the ring, the ring's picture leaves the middle clear: nothing
        // but the digits and their unit is drawn there.
        const auto& eta = callout->etaSpinnerView();
        ASSERT_EQ(eta->actualEtaLabel()->text(), "3");
        eta->actualEtaLabel()->setHidden(true);
        eta->unitLabel()->setHidden(true);
        const auto ring = platform::Renderer::renderView(*eta);
        eta->actualEtaLabel()->setHidden(false);
        eta->unitLabel()->setHidden(false);
        const double scale = ring->scale();
        int inked = 0;
        for (int y = int(8 * scale); y < int(22 * scale); ++y) {
            for (int x = int(8 * scale); x < int(22 * scale); ++x)
                inked += ring->pixelColor(x, y).a > 0.05;
        }
        EXPECT_EQ(inked, 0) << "pixels drawn across the minutes";
    }
};

TEST_F(PickupCalloutSnapshotTest, At375x667)
{
    snapshot(platform::Screen::kSize375x667, "375x667");
}

TEST_F(PickupCalloutSnapshotTest, At320x568)
{
    snapshot(platform::Screen::kSize320x568, "320x568");
}

} // namespace
} // namespace tavo::test
