/*
 * Tests how a deep link travels from URL text to calls on the request screen. Query text becomes a
 * dictionary, the dictionary yields pickup and dropoff places, and a handler keeps one pending
 * link until the rider has a token and the panel is shown. Directions requests join the same path
 * by first being rewritten as a setpickup link. The handler fixture supplies closures over its own
 * members, so a test steers the handler by changing those members and reads the effects from
 * recorded strings. Screen calls come through the event queue, so runPending() has to run before
 * they are checked.
 */
#include "rider/App/RQDeepLinks.h"

#include "platform/location/Location.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQAddress.h"
#include "rider/Models/RQLocation.h"
#include "tests/support/PlatformTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rider::RQDeepLinkParameters;

class RQDeepLinksTest : public tavo::test::PlatformTest {};

TEST_F(RQDeepLinksTest, QueryDictionarySplitsPairsAtTheirFirstEqualsSign)
{
    struct Case {
        const char* url;
        RQDeepLinkParameters expected;
    };
    // Only the first equals sign divides a pair, so promo keeps the == at its end and k=a=b=c
    // gives the value a=b=c. Names are percent-decoded like values, a plus sign stays a plus sign,
    // and a repeated name keeps its last value. A piece without an equals sign is dropped, while
    // =empty-key is kept under the empty name. %ZZ is no escape and a lone %C3 is no valid UTF-8,
    // so both pairs vanish without harming ok=1. The fragment is not part of the query.
    const std::vector<Case> cases {
        { "tavo://?action=launch", { { "action", "launch" } } },
        { "tavo://?promo=YWJj==&a=ap", { { "promo", "YWJj==" }, { "a", "ap" } } },
        { "tavo://?k=a=b=c", { { "k", "a=b=c" } } },
        { "tavo://?name=S%C3%A3o%20Paulo&plus=a+b", { { "name", "São Paulo" }, { "plus", "a+b" } } },
        { "tavo://?p%5Blatitude%5D=1", { { "p[latitude]", "1" } } },
        { "tavo://?k=1&k=2", { { "k", "2" } } },
        { "tavo://?alone&&=empty-key&empty=", { { "", "empty-key" }, { "empty", "" } } },
        { "tavo://?bad=%ZZ&broken=%C3&ok=1", { { "ok", "1" } } },
        { "tavo://?a=l#fragment=1", { { "a", "l" } } },
        { "tavo://launch", {} },
        { "", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(rider::RQDeepLinkQueryDictionary(c.url), c.expected) << c.url;
}

TEST_F(RQDeepLinksTest, PlaceIsMadeFromLongAndShortCoordinateKeys)
{
    struct Case {
        const char* url;
        bool made;
        double latitude;
        double longitude;
        std::optional<std::string> nickname;
    };
    // A place needs both coordinates, each a number within its range: 95 is refused because
    // latitudes end at 90. The keys dlt and dln belong to the dropoff, so the pickup reader finds
    // nothing in them. An empty nickname counts as none.
    const std::vector<Case> cases {
        { "tavo://?pickup[latitude]=52.5&pickup[longitude]=13.4&pickup[nickname]=Home", true, 52.5, 13.4, "Home" },
        { "tavo://?pickupLatitude=-33.9&pickupLongitude=151.2&pickupNickname=Work", true, -33.9, 151.2, "Work" },
        { "tavo://?plt=1.5&pln=2.5&pn=Short", true, 1.5, 2.5, "Short" },
        // The bracketed key wins over its fallbacks; an empty one is passed over.
        { "tavo://?pickup[latitude]=10&plt=20&pickup[longitude]=&pickupLongitude=30", true, 10, 30, std::nullopt },
        { "tavo://?pickup[nickname]=&plt=1&pln=2", true, 1, 2, std::nullopt },
        { "tavo://?pickup[latitude]=52.5", false, 0, 0, std::nullopt },
        { "tavo://?pickup[latitude]=north&pickup[longitude]=13.4", false, 0, 0, std::nullopt },
        { "tavo://?pickup[latitude]=95&pickup[longitude]=13.4", false, 0, 0, std::nullopt },
        { "tavo://?dlt=1&dln=2", false, 0, 0, std::nullopt },
    };
    for (const auto& c : cases) {
        auto place = rider::RQDeepLinkPickupLocation(rider::RQDeepLinkQueryDictionary(c.url));
        ASSERT_EQ(place != nullptr, c.made) << c.url;
        // A refused row ends here; its coordinates of 0, 0 are only fillers and are not compared.
        if (!place)
            continue;
        EXPECT_EQ(place->type(), "external") << c.url;
        EXPECT_EQ(place->locationCoordinate2D(), (platform::Coordinate2D { c.latitude, c.longitude })) << c.url;
        EXPECT_EQ(place->nickname(), c.nickname) << c.url;
        EXPECT_FALSE(place->isMyLocation());
        // Coordinates and a nickname alone do not bring an address into being.
        EXPECT_EQ(place->address(), nullptr) << c.url;
    }
}

TEST_F(RQDeepLinksTest, MyLocationIsTheCurrentPositionAndNoPlaceWithoutOne)
{
    // The link carries a keyword and no coordinates, so whether a place can be made depends on the
    // rider's position alone.
    auto parameters = rider::RQDeepLinkQueryDictionary("tavo://?dropoff=my_location");
    EXPECT_EQ(rider::RQDeepLinkDropoffLocation(parameters), nullptr);

    // The position is looked up when the place is made, not when the link is parsed: the same
    // dictionary that gave null above now gives a place.
    rider::RQUserLocation::sharedInstance()->setFakeLocation(platform::Location({ 48.8566, 2.3522 }));
    auto place = rider::RQDeepLinkDropoffLocation(parameters);
    ASSERT_NE(place, nullptr);
    EXPECT_TRUE(place->isMyLocation());
    EXPECT_EQ(place->type(), "external");
    EXPECT_EQ(place->locationCoordinate2D(), (platform::Coordinate2D { 48.8566, 2.3522 }));
}

TEST_F(RQDeepLinksTest, AddressComponentsAndFullAddressFormTheAddress)
{
    // An address component is written as prefix[types][long_name], prefix[types][short_name] or
    // just prefix[types]. The types may be a comma-separated list, as in locality,political, which
    // still fills the city. The route uses the short prefix p, which counts for coordinates and
    // nicknames but not for components.
    auto parameters = rider::RQDeepLinkQueryDictionary("tavo://?pickup[latitude]=37.7&pickup[longitude]=-122.4"
                                                       "&pickup[administrative_area_level_1][long_name]=California"
                                                       "&pickup[administrative_area_level_1][short_name]=CA"
                                                       "&pickup[locality,political]=San%20Francisco"
                                                       "&pickup[formatted_address]=1%20Market%20St"
                                                       "&p[route]=Ignored&pickup[nickname]=Office");
    auto place = rider::RQDeepLinkPickupLocation(parameters);
    ASSERT_NE(place, nullptr);
    ASSERT_NE(place->address(), nullptr);
    const auto& address = *place->address();
    // The short name goes to state() and the long one to longState(), so a swap of the two would
    // show here.
    EXPECT_EQ(address.state(), "CA");
    EXPECT_EQ(address.longState(), "California");
    EXPECT_EQ(address.city(), "San Francisco");
    EXPECT_EQ(address.route(), std::nullopt);
    EXPECT_EQ(address.formattedCode(), "1 Market St");
    EXPECT_TRUE(address.useAmericanFormatting());
    EXPECT_EQ(place->nickname(), "Office");
}

TEST_F(RQDeepLinksTest, ReservedNamesAndTheShortPrefixMakeNoAddress)
{
    // Latitude, longitude and nickname are reserved names that never count as components. The
    // other two keys fail on their prefix: p is the short form, and pickupx merely begins with
    // pickup, so the whole text before the bracket has to match.
    auto place = rider::RQDeepLinkPickupLocation(rider::RQDeepLinkQueryDictionary(
        "tavo://?pickup[latitude]=1&pickup[longitude]=2&pickup[nickname]=n&p[locality]=X&pickupx[locality]=Y"));
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->address(), nullptr);
}

TEST_F(RQDeepLinksTest, DirectionsRequestBecomesASetPickupLink)
{
    struct Case {
        const char* url;
        std::optional<std::string> link;
    };
    // Coordinates are written with four decimals, so 52.51627 becomes 52.5163 and 1 becomes
    // 1.0000. The name is encoded again on the way out; a bare ampersand in it would otherwise end
    // the nickname early. The word current turns into my_location on either side, and the scheme
    // matches in any letter case. A missing end, an end that is no coordinate pair or another
    // scheme gives no request.
    const std::vector<Case> cases {
        { "directions://?from=current&to=52.51627,13.37770&to_name=Brandenburger%20Tor%20%26%20Mitte",
            "tavo://?action=setpickup&pickup=my_location&dropoff[latitude]=52.5163&dropoff[longitude]=13.3777"
            "&dropoff[nickname]=Brandenburger%20Tor%20%26%20Mitte" },
        { "DIRECTIONS://?from=1,2&from_name=A&to=current",
            "tavo://?action=setpickup&pickup[latitude]=1.0000&pickup[longitude]=2.0000&pickup[nickname]=A"
            "&dropoff=my_location" },
        { "directions://?from=current", std::nullopt },
        { "directions://?from=current&to=north", std::nullopt },
        { "https://example.com/?from=current&to=1,2", std::nullopt },
    };
    for (const auto& c : cases) {
        auto request = rider::RQDirectionsRequest::fromURL(c.url);
        // Rows without a link expect the parsing itself to fail, so the rewriting below only ever
        // gets a complete request.
        ASSERT_EQ(request.has_value(), c.link.has_value()) << c.url;
        if (request) {
            EXPECT_EQ(rider::RQDeepLinkURLForDirectionsRequest(*request), *c.link) << c.url;
        }
    }
}

// Stands in for the request screen and notes each call in order, since the tests care about the
// sequence as well as the places. The last place of each kind is kept so that its details can be
// checked afterwards.
class RecordingRequestScreen : public rider::RQDeepLinkRequestScreen {
public:
    void setPickupLocationAndUpdateMapWithLocation(std::shared_ptr<rider::RQLocation> place) override
    {
        pickup = std::move(place);
        calls.push_back("pickup");
    }
    void setDestination(std::shared_ptr<rider::RQLocation> place) override
    {
        destination = std::move(place);
        calls.push_back("destination");
    }
    void goToConfirmScreenWithVehicleViewWithUUID(
        const std::string& uuid, const std::optional<std::string>& multiplier) override
    {
        // A missing multiplier is written as none, which keeps it distinct from one that was
        // passed on.
        calls.push_back("confirm " + uuid + " " + multiplier.value_or("none"));
    }

    std::vector<std::string> calls;
    std::shared_ptr<rider::RQLocation> pickup;
    std::shared_ptr<rider::RQLocation> destination;
};

// Builds a handler whose surroundings are plain members. By default the rider has a token and the
// panel is shown, so a link is acted on unless a test says otherwise.
class RQDeepLinkHandlerTest : public tavo::test::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        rider::RQDeepLinkSeams seams;
        seams.logHandleURL = [this](const std::string& url, const std::optional<std::string>& source) {
            events.push_back("log " + url + " " + source.value_or("none"));
        };
        // The closures read the members at the time of the call, so a test can change hasToken or
        // panelShown after the handler has been built.
        seams.riderHasToken = [this] { return hasToken; };
        seams.isPanelRootScreen = [this] { return panelShown; };
        seams.presentModalPromoCodeViewController = [this](const std::string& code) {
            events.push_back("promo " + code);
        };
        seams.requestViewController = [this] { return screen; };
        handler = std::make_unique<rider::RQDeepLinkHandler>(std::move(seams));
    }

    bool hasToken { true };
    bool panelShown { true };
    std::vector<std::string> events;
    std::shared_ptr<RecordingRequestScreen> screen { std::make_shared<RecordingRequestScreen>() };
    // Declared last and therefore destroyed first, while the members its closures refer to still
    // exist.
    std::unique_ptr<rider::RQDeepLinkHandler> handler;
};

TEST_F(RQDeepLinkHandlerTest, ActionsAndWhetherTheLinkStaysPending)
{
    struct Case {
        const char* url;
        bool staysPending;
        std::vector<std::string> promos;
        std::vector<std::string> screenCalls;
    };
    // A link is used up only when it led to something: a promo code handed on or at least one
    // place set. Launch, an unknown action, an empty promo or half a coordinate pair leaves it
    // pending. A product id leads to the confirm screen only together with a pickup, so the row
    // with just dlt=3 and dln=4 sets the destination and stops there.
    const std::vector<Case> cases {
        { "tavo://?action=launch", true, {}, {} },
        { "tavo://?a=L", true, {}, {} },
        { "tavo://?action=applypromo&promo=SPRING", false, { "promo SPRING" }, {} },
        { "tavo://?a=AP&p=c2VjcmV0==", false, { "promo c2VjcmV0==" }, {} },
        { "tavo://?action=applypromo&promo=", true, {}, {} },
        { "tavo://?action=applypromo", true, {}, {} },
        { "tavo://?action=setpickup&plt=1&pln=2", false, {}, { "pickup" } },
        { "tavo://?action=setpickup&pickup[latitude]=1", true, {}, {} },
        { "tavo://?action=setpickup&dlt=3&dln=4&product_id=uuid-1", false, {}, { "destination" } },
        { "tavo://?action=setpickup&plt=1&pln=2&product_id=uuid-1", false, {}, { "pickup", "confirm uuid-1 none" } },
        { "tavo://?action=dance", true, {}, {} },
        { "tavo://", true, {}, {} },
    };
    for (const auto& c : cases) {
        // Handler and screen are shared by all rows, so the records of the previous row are
        // emptied first.
        events.clear();
        screen->calls.clear();
        // Replaces whatever the previous row left pending, which keeps the rows independent of
        // each other.
        handler->setLaunchTavoURL(c.url);
        handler->attemptToHandleTavoURL();
        EXPECT_TRUE(screen->calls.empty()) << c.url << ": the request screen changes after the current event";
        runPending();
        EXPECT_EQ(handler->launchTavoURL().has_value(), c.staysPending) << c.url;
        EXPECT_EQ(events, c.promos) << c.url;
        EXPECT_EQ(screen->calls, c.screenCalls) << c.url;
    }
}

TEST_F(RQDeepLinkHandlerTest, LinkWaitsForTheRiderAndThePanel)
{
    // The pickup in this link is my_location, which needs a known position by the time the link is
    // acted on.
    rider::RQUserLocation::sharedInstance()->setFakeLocation(platform::Location({ 40.7, -74.0 }));
    panelShown = false;
    // The return value says that the URL was accepted, not that it was carried out: with the panel
    // hidden it is logged and kept.
    EXPECT_TRUE(handler->handleDeepLinkWithURL(
        "TAVO://?a=SP&pickup=my_location&dlt=40.75&dln=-73.98&dn=Park&product_id=x1&surge=1.8", "browser"));
    runPending();
    EXPECT_EQ(events, (std::vector<std::string> { "log TAVO://?a=SP&pickup=my_location&dlt=40.75&dln=-73.98&dn=Park"
                                                  "&product_id=x1&surge=1.8 browser" }));
    EXPECT_TRUE(screen->calls.empty());
    ASSERT_TRUE(handler->launchTavoURL());

    panelShown = true;
    // Now the panel is there but the token is not, which shows that either condition alone holds
    // the link back.
    hasToken = false;
    handler->attemptToHandleTavoURL();
    runPending();
    EXPECT_TRUE(screen->calls.empty());

    hasToken = true;
    // The test asks again after each change of state, because the closures only answer questions
    // and do not tell the handler that something has changed.
    handler->attemptToHandleTavoURL();
    runPending();
    // Both places are set before the confirm screen opens, and surge=1.8 arrives there as
    // unchanged text.
    EXPECT_EQ(screen->calls, (std::vector<std::string> { "pickup", "destination", "confirm x1 1.8" }));
    EXPECT_FALSE(handler->launchTavoURL());
    ASSERT_NE(screen->pickup, nullptr);
    EXPECT_TRUE(screen->pickup->isMyLocation());
    EXPECT_EQ(screen->pickup->locationCoordinate2D(), (platform::Coordinate2D { 40.7, -74.0 }));
    ASSERT_NE(screen->destination, nullptr);
    EXPECT_EQ(screen->destination->nickname(), "Park");
    EXPECT_EQ(screen->destination->locationCoordinate2D(), (platform::Coordinate2D { 40.75, -73.98 }));
}

TEST_F(RQDeepLinkHandlerTest, ClaimedOtherAndDirectionsURLs)
{
    // Set after construction through seams(), so the handler has to consult its current seams on
    // each URL.
    handler->seams().socialLoginHandleOpenURL = [](const std::string& url, const std::optional<std::string>&) {
        return url.starts_with("social:");
    };
    // The social login is asked first and claims this URL, so its action=launch is not kept as a
    // pending link.
    EXPECT_TRUE(handler->handleDeepLinkWithURL("social://tavo?action=launch", std::nullopt));
    EXPECT_FALSE(handler->launchTavoURL());
    // A web address is accepted too but leaves nothing pending, although its query looks like that
    // of a deep link.
    EXPECT_TRUE(handler->handleDeepLinkWithURL("https://example.com/?action=launch", std::nullopt));
    EXPECT_FALSE(handler->launchTavoURL());

    // With the panel hidden the rewritten link stays pending and can be read; otherwise its
    // setpickup action would be carried out and use it up.
    panelShown = false;
    EXPECT_TRUE(handler->handleDeepLinkWithURL("directions://?from=current&to=1,2&to_name=X", "maps"));
    EXPECT_EQ(handler->launchTavoURL(),
        "tavo://?action=setpickup&pickup=my_location&dropoff[latitude]=1.0000&dropoff[longitude]=2.0000"
        "&dropoff[nickname]=X");
    // A newer link replaces the pending one.
    EXPECT_TRUE(handler->handleDeepLinkWithURL("tavo://?a=l", std::nullopt));
    EXPECT_EQ(handler->launchTavoURL(), "tavo://?a=l");
}

} // namespace
