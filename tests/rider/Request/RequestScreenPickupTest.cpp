// The request screen's pickup: what each change reports to the root container and why, the first
// map stop without any place, the search area that follows the pickup beyond 1600 metres, and the
// pickup last handed to a geocoder, which decides when the map follows the device.

#include "RequestScreenMapFixture.h"

#include "rider/App/RQDeepLinks.h"
#include "rider/App/RQRequestScreenMessageViews.h"
#include "rider/Location/RQGoogleGeocodeService.h"
#include "rider/Location/RQLocationSearch.h"
#include "rider/Models/Messages/RQMessage.h"
#include "rider/Models/RQAddress.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/Request/RQAddressCell.h"
#include "rider/Request/RQAddressOverlayView.h"
#include "support/LocalHttpServer.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace tavo::test {
namespace {

using platform::Coordinate2D;

class RequestScreenPickupTest : public RequestScreenMapFixture {
public:
    void TearDown() override
    {
        RequestScreenMapFixture::TearDown();
        rider::RQMessage::setPageLoader(nullptr);
    }

    // The rider, signed in, opens a link of the program while the request screen shows: the
    // application's link handler takes it, composed as the root container composes it (the panel
    // the root screen while its request screen shows, and that screen the one a link sets the
    // pickup on).
    void openLink(const std::string& url)
    {
        rider::RQSharedRider()->setToken("pickup-rider");
        rider::RQDeepLinkSeams seams;
        seams.isPanelRootScreen = [this] { return screen->view()->window() != nullptr; };
        seams.requestViewController = [this] { return std::static_pointer_cast<rider::RQDeepLinkRequestScreen>(screen); };
        rider::RQDeepLinkHandler links(std::move(seams));
        showIfHidden();
        EXPECT_TRUE(links.handleDeepLinkWithURL(url, std::nullopt));
        runPending();
        EXPECT_FALSE(links.launchTavoURL()) << "the link was not acted on";
    }
    // The service sends a message that comes up over the request screen by itself, its page
    // holding a link to `link`; the rider taps the link once the card has come in.
    void tapMessageLink(const std::string& id, const std::string& link)
    {
        showIfHidden();
        const std::string page = "<html><body style=\"margin:0\"><div style=\"height:80px;font-size:15px\"><a href=\"" + link
            + "\">Meet at the office</a></div></body></html>";
        auto answer = recorded("looking.json");
        answer["city"]["messages"] = platform::Json::array({ platform::Json { { "id", id },
            { "modules", platform::Json::array({ platform::Json { { "content", platform::Json::array({ page }) } } }) },
            { "displayProps", { { "showAsModalOverRequestView", true } } } } });
        ping(answer);
        ASSERT_TRUE(runUntil([&] { return screen->isShowingMessage(); })) << "the message did not come up";
        clock().advance(1s);
        runPending();
        ASSERT_TRUE(tap("Meet at the office"));
        runPending();
    }
};

TEST_F(RequestScreenPickupTest, EveryPickupChangeReportsItsReason)
{
    // The message card and its pages as the application composes them; the rider's settings
    // remember the messages seen.
    rider::RQInstallRequestScreenMessageViews();
    keepRiderSettings();
    const Coordinate2D elsewhere { 52.5301, 13.3902 };
    struct Case {
        std::string name;
        std::function<void(RequestScreenPickupTest&)> change;
        // None: nothing is reported.
        std::optional<std::string> reason;
        std::optional<std::string> locationType;
        Coordinate2D at;
    };
    const Case cases[] = {
        { "the rider drags the map", [&](auto& t) { t.dragMapTo(elsewhere); }, "movePin", "manual", elsewhere },
        { "a place chosen elsewhere, in a link", [&](auto& t) { t.openLink("tavo://?action=setpickup&plt=52.5301&pln=13.3902"); },
            "locationChange", "external", elsewhere },
        { "a message's place",
            [&](auto& t) {
                t.tapMessageLink("office", "native://set_location?pickupNickname=Office&pickupLatitude=52.5301&pickupLongitude=13.3902");
            },
            "mobileMessagingLocationChange", "manual", elsewhere },
        // Only region changes move the pickup.
        { "a pinch", [&](auto& t) { t.pinchMap(); }, std::nullopt, std::nullopt, {} },
        // The screen centring the map on the pickup ends where the pickup already is.
        { "a stop on the pickup itself", [&](auto& t) { t.dragMapTo(t.screen->pickupLocation()->locationCoordinate2D()); },
            std::nullopt, std::nullopt, {} },
        { "a message without a place",
            [&](auto& t) { t.tapMessageLink("no-place", "native://set_location?pickupNickname=Office&pickupLongitude=13.3902"); },
            std::nullopt, std::nullopt, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load();
        // The map has come to rest where the screen put it.
        settleMap();
        delegate->reports.clear();
        c.change(*this);
        // The map comes to rest where the change left it, which is no change more.
        settleMap();
        if (!c.reason) {
            EXPECT_TRUE(delegate->reports.empty());
            continue;
        }
        ASSERT_EQ(delegate->reports.size(), 1u);
        const auto& report = delegate->reports.front();
        EXPECT_EQ(report.reason, c.reason);
        EXPECT_EQ(report.vehicleViewId, "8");
        ASSERT_TRUE(report.location);
        EXPECT_EQ(report.location, screen->pickupLocation());
        EXPECT_EQ(report.location->type(), c.locationType);
        EXPECT_DOUBLE_EQ(report.location->locationCoordinate2D().latitude, c.at.latitude);
        EXPECT_DOUBLE_EQ(report.location->locationCoordinate2D().longitude, c.at.longitude);
    }
}

TEST_F(RequestScreenPickupTest, LoadReportsThePickupAtTheDeviceToOpenTheApp)
{
    load();
    ASSERT_FALSE(delegate->reports.empty());
    EXPECT_EQ(delegate->reports.front().reason, "openApp");
    EXPECT_EQ(delegate->reports.front().location->type(), "manual");
    EXPECT_DOUBLE_EQ(delegate->reports.front().location->locationCoordinate2D().latitude, kDevice.latitude);
    EXPECT_EQ(screen->pickupPinPositionedBy(), rider::RQRequestViewController::kPinPlacedByScreen);
}

TEST_F(RequestScreenPickupTest, DraggedPinIsTheRidersAndMovesTheScreenFullScreenUntilItStops)
{
    load();
    std::vector<bool> fullScreen;
    std::vector<bool> fieldsShowAPickup;
    dragMapTo({ 52.5301, 13.3902 }, [&] {
        fullScreen.push_back(screen->isFullScreen());
        // The pickup fields wait for the pin.
        fieldsShowAPickup.push_back(screen->addressOverlayView()->pickupLocation() != nullptr);
    });
    ASSERT_FALSE(fullScreen.empty());
    EXPECT_TRUE(fullScreen.back()) << "full screen while the finger moves the map";
    EXPECT_EQ(std::ranges::count(fieldsShowAPickup, true), 0);
    EXPECT_FALSE(screen->isFullScreen());
    EXPECT_EQ(screen->pickupPinPositionedBy(), rider::RQRequestViewController::kPinMovedByRider);
    EXPECT_EQ(screen->addressOverlayView()->pickupLocation(), screen->pickupLocation());
}

TEST_F(RequestScreenPickupTest, DragWhileConfirmingKeepsTheScreenAndTheCalloutsEta)
{
    load();
    pingRecorded("looking.json");
    ASSERT_TRUE(screen->pickupCalloutView()->isEtaSet());
    confirmPickup();
    std::vector<bool> fullScreen;
    dragMapTo({ 52.5301, 13.3902 }, [&] { fullScreen.push_back(screen->isFullScreen()); });
    EXPECT_EQ(std::ranges::count(fullScreen, true), 0);
    EXPECT_TRUE(screen->pickupCalloutView()->isEtaSet());
    EXPECT_FALSE(screen->isFullScreen());
}

TEST_F(RequestScreenPickupTest, FirstMapStopWithoutAnyPlaceReportsNothing)
{
    rider::RQUserLocation::sharedInstance()->setFakeLocation(std::nullopt);
    load();
    ASSERT_FALSE(screen->pickupLocation());
    EXPECT_TRUE(delegate->reports.empty());
    // Without a place the screen says so over the map: the rider taps that away first.
    show();
    clock().advance(1s);
    runPending();
    ASSERT_TRUE(tapAt(kOnTheMap));
    clock().advance(1s);
    runPending();

    // The first stop is the map's own, come to rest where the screen put it.
    settleMap();
    EXPECT_FALSE(screen->pickupLocation());
    EXPECT_FALSE(screen->tripRequestInfo()->locationSearch());
    EXPECT_TRUE(delegate->reports.empty());

    // Every later stop sets the pickup at the map centre and reports it.
    dragMapTo({ 52.5310, 13.3910 });
    ASSERT_TRUE(screen->pickupLocation());
    EXPECT_DOUBLE_EQ(screen->pickupLocation()->locationCoordinate2D().latitude, 52.5310);
    EXPECT_TRUE(screen->tripRequestInfo()->locationSearch());
    ASSERT_EQ(delegate->reports.size(), 1u);
    EXPECT_EQ(delegate->reports.front().reason, "movePin");
}

TEST_F(RequestScreenPickupTest, SearchAreaFollowsThePickupOnlyBeyond1600Metres)
{
    struct Case {
        double metres;
        bool replaced;
    };
    const Case cases[] = { { 1000, false }, { 1599.99, false }, { 1600.01, true }, { 1601, true }, { 5000, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.metres);
        load();
        const auto area = std::dynamic_pointer_cast<rider::RQLocationSearch>(screen->tripRequestInfo()->locationSearch());
        ASSERT_TRUE(area);
        EXPECT_EQ(area->coordinate(), kDevice);
        const auto to = north(kDevice, c.metres);
        dragMapTo(to);
        const auto now = std::dynamic_pointer_cast<rider::RQLocationSearch>(screen->tripRequestInfo()->locationSearch());
        ASSERT_TRUE(now);
        EXPECT_EQ(now != area, c.replaced);
        EXPECT_EQ(now->coordinate(), c.replaced ? to : kDevice);
    }
}

TEST_F(RequestScreenPickupTest, LastGeocodedPickupDecidesWhenTheMapFollowsTheDevice)
{
    struct Case {
        std::string name;
        double metresFromPickup;
        bool following;
        bool mapMoves;
    };
    const Case cases[] = {
        { "a step within the pickup's 10 metres", 9.5, true, false },
        { "10 metres away", 10.5, true, true },
        { "far away", 300, true, true },
        { "far away while the rider moved the map himself", 300, false, false },
    };
    const Coordinate2D pin { 52.5301, 13.3902 };
    // The rider's settings, where the picked product is remembered.
    keepRiderSettings();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load();
        dragMapTo(pin);
        // A copy of the pickup handed to geocoding, not the pickup itself.
        const auto& last = screen->lastGeocodedLocation();
        ASSERT_TRUE(last);
        EXPECT_NE(last, screen->pickupLocation());
        EXPECT_TRUE(last->isEqual(*screen->pickupLocation()));

        // The drag left the device behind; a product the rider then picks in the picker zooms to
        // its vehicles about the pin at the next nearby update and follows the device again.
        EXPECT_FALSE(map().isUserTrackingEnabled());
        if (c.following) {
            settleMap();
            tapPickerStop(2);
            pingRecorded("looking.json");
        }
        ASSERT_EQ(map().isUserTrackingEnabled(), c.following);
        ASSERT_EQ(controller->centerCoordinate(), pin);
        const auto device = north(pin, c.metresFromPickup);
        rider::RQUserLocation::sharedInstance()->setFakeLocation(platform::Location(device));
        runPending();
        const auto center = controller->centerCoordinate();
        EXPECT_EQ(center == device, c.mapMoves);
        EXPECT_EQ(center == pin, !c.mapMoves);
    }
}

// One result of the web geocoder at the device, with its types and its country.
platform::Json geocodeResult(const std::string& formatted, std::vector<std::string> types, const std::string& country,
    const std::optional<std::string>& streetNumber = std::nullopt)
{
    platform::Json components = platform::Json::array();
    if (streetNumber)
        components.push_back({ { "long_name", *streetNumber }, { "short_name", *streetNumber }, { "types", { "street_number" } } });
    components.push_back({ { "long_name", "Main St" }, { "short_name", "Main St" }, { "types", { "route" } } });
    components.push_back({ { "long_name", country }, { "short_name", country }, { "types", { "country" } } });
    return { { "formatted_address", formatted }, { "types", types }, { "address_components", components },
        { "geometry", { { "location", { { "lat", kDevice.latitude }, { "lng", kDevice.longitude } } } } } };
}

TEST_F(RequestScreenPickupTest, WebGeocoderGivesAPinOnlyAStreetAddressOrAKoreanPlace)
{
    LocalHttpServer server;
    rider::RQGoogleGeocodeService::setServiceScheme("http");
    rider::RQGoogleGeocodeService::setServiceHost("127.0.0.1:" + std::to_string(server.port()));
    auto answer = recorded("looking.json");
    answer["appConfig"]["geocoder"] = "google";
    ping(answer);
    struct Case {
        std::string name;
        platform::Json results;
        std::optional<std::string> shortAddress;
    };
    // Lists made with Json::array: braces around one JSON value make a copy of it with some
    // compilers and a list of it with others.
    const Case cases[] = {
        { "a street address after an area",
            platform::Json::array({ geocodeResult("Mitte, Berlin, DE", { "neighborhood", "political" }, "DE"),
                geocodeResult("12 Main St, Berlin, DE", { "street_address" }, "DE", "12") }),
            "12 Main St" },
        { "no street address", platform::Json::array({ geocodeResult("Mitte, Berlin, DE", { "neighborhood", "political" }, "DE") }),
            std::nullopt },
        { "a Korean place without a street address",
            platform::Json::array({ geocodeResult("Jongno, Seoul, KR", { "neighborhood", "political" }, "KR") }), "Jongno, Seoul" },
    };
    // Whether the geocoder has been asked about `at` since its first `since` requests. It asks at
    // most once a second, as the clock counts: the clock moves on until it has been.
    const auto askedAbout = [&](Coordinate2D at, std::size_t since) {
        const auto latitude = "latlng=" + std::to_string(at.latitude).substr(0, 7);
        const auto asked = [&] {
            const auto requests = server.requests();
            return std::any_of(requests.begin() + static_cast<std::ptrdiff_t>(since), requests.end(), [&](const auto& request) {
                return request.path == "/maps/api/geocode/json" && request.query.find(latitude) != std::string::npos;
            });
        };
        for (int second = 0; second < 5 && !asked(); ++second) {
            clock().advance(1s);
            runUntil(asked, 2s);
        }
        return asked();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setDefault(
            LocalHttpServer::Answer::json(200, platform::Json { { "status", "OK" }, { "results", c.results } }.dump()));
        // The rider drags the map a street away from the device: the pin there is the pickup,
        // which the screen hands to the geocoder.
        const auto since = server.requests().size();
        load();
        settleMap();
        const auto at = north(kDevice, 200);
        dragMapTo(at);
        const auto pin = screen->pickupLocation();
        ASSERT_TRUE(pin);
        EXPECT_EQ(pin->locationCoordinate2D(), at);
        ASSERT_TRUE(screen->lastGeocodedLocation());
        EXPECT_NE(screen->lastGeocodedLocation(), pin);
        ASSERT_TRUE(askedAbout(at, since));
        // The answer reaches the main queue soon after the request; a result that does not fit
        // leaves the pin as it was.
        const bool addressed = runUntil([&] { return pin->address() != nullptr; }, c.shortAddress ? 10s : 300ms);
        EXPECT_EQ(addressed, c.shortAddress.has_value());
        EXPECT_EQ(pin->address() ? pin->address()->shortFormatted() : std::nullopt, c.shortAddress);
        EXPECT_EQ(screen->pickupLocation(), pin);
        if (c.shortAddress) {
            clock().advance(1s);
            runPending();
            EXPECT_EQ(read(*screen->addressOverlayView()->pickupAddressCell()->addressLabel()), *c.shortAddress);
        }
    }
    rider::RQGoogleGeocodeService::setServiceScheme("https");
}

} // namespace
} // namespace tavo::test
