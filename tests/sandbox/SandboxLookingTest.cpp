// What the sandbox shows a rider who looks for a ride: products stacked under a parent and in
// groups, taglines, one surging product and one without cars, rates with their minimum fare and
// capacity, the product slider's style as the configuration names it, and an address for the pin.

#include "sandbox/SandboxFixture.h"

#include "sandbox/DispatchService.h"
#include "sandbox/PingContent.h"

#include "platform/graphics/Image.h"

#include <map>
#include <vector>

namespace tavo::sandbox::test {

namespace {

using SandboxLookingTest = SandboxFixture;

// The answer is const, and nlohmann's const operator[] does not insert missing keys, so both keys
// must be present before this is called.
std::vector<int> orderOf(const Json& answer)
{
    return answer["city"]["vehicleViewsOrder"].get<std::vector<int>>();
}

// The products of the answer that name `key`, with the value they give it (as JSON text).
std::map<int, std::string> productsNaming(const Json& answer, const char* key)
{
    // Keyed by number, so the map sorts 9 before 11, where the JSON's text keys would put "11"
    // first. Values are kept as JSON text: a number reads 8, a string keeps its quotes.
    std::map<int, std::string> named;
    for (const auto& [id, view] : answer["city"]["vehicleViews"].items()) {
        if (view.contains(key))
            named[std::stoi(id)] = view[key].dump();
    }
    return named;
}

// Checks the default product, the order, and which products name a parent, a group or a tagline.
// Each map is compared whole, so a product that names a key it should not have fails the test as
// well.
TEST_F(SandboxLookingTest, ProductsStackUnderTheirParentAndInGroups)
{
    Json answer = send(message("PingClient"));
    EXPECT_EQ(answer["city"]["defaultVehicleViewId"], 8);
    EXPECT_EQ(orderOf(answer), (std::vector<int> { 8, 11, 9, 3, 12, 14 })) << "each parent before the products under it";
    // Products 11 and 9 belong to 8, and 12 belongs to 3; they follow their parents in the order
    // above. Product 14 has neither parent nor group, so it is missing from this map and the next.
    EXPECT_EQ(productsNaming(answer, "parentId"), (std::map<int, std::string> { { 11, "8" }, { 9, "8" }, { 12, "3" } }));
    EXPECT_EQ(productsNaming(answer, "groupId"),
        (std::map<int, std::string> {
            { 8, "\"everyday\"" }, { 11, "\"everyday\"" }, { 9, "\"everyday\"" }, { 3, "\"premium\"" }, { 12, "\"premium\"" } }));
    EXPECT_EQ(answer["city"]["vehicleViews"]["3"]["groupDisplayName"], "PREMIUM");
    // nlohmann's default object sorts its keys, which is why "detail" stands before "title" in the
    // expected text.
    EXPECT_EQ(productsNaming(answer, "tagline"),
        (std::map<int, std::string> {
            { 11, R"({"detail":"Up to 2 seats, with others going your way","title":"Share the ride"})" },
            { 3, R"({"detail":"High-end cars with top-rated drivers","title":"Arrive in style"})" } }));
    EXPECT_EQ(answer["appConfig"]["vehicleViewTaglineEnabled"], true);
}

TEST_F(SandboxLookingTest, OneProductSurgesAndOneHasNoCars)
{
    Json answer = send(message("PingClient"));
    const auto surging = productsNaming(answer, "surge");
    // Stops here unless exactly one product surges, since the lines below read the surge of
    // product 12 from a const reference.
    ASSERT_EQ(surging.size(), 1u);
    const Json& surge = answer["city"]["vehicleViews"]["12"]["surge"];
    EXPECT_EQ(surge["multiplier"], 1.8);
    EXPECT_EQ(surge["fareId"], 1201);
    EXPECT_EQ(surge["expirationTime"], 120);
    EXPECT_EQ(surge["screenType"], "standard");
    EXPECT_EQ(surge["dropNotification"]["enabled"], true);
    EXPECT_FALSE(surge.contains("webView")) << "offered natively";
    // The rates raised by the multiplier.
    EXPECT_EQ(surge["minimum"], "$45.00");
    // Divided by the multiplier of 1.8, these come to $25.00 minimum, $0.90 a minute and $5.00 a
    // distance unit.
    EXPECT_EQ(surge["perMinute"], "$1.62");
    EXPECT_EQ(surge["perDistanceUnit"], "$9.00");

    const Json& nearby = answer["nearbyVehicles"];
    ASSERT_EQ(nearby.size(), 6u) << "every product has its nearby entry";
    for (const auto& [id, entry] : nearby.items()) {
        SCOPED_TRACE(id);
        // The product without cars still has an entry, but it carries a message in place of an
        // ETA. The key must be missing, not zero, and the list of paths empty.
        if (id == "14") {
            EXPECT_EQ(entry["sorryMsg"], "NO ASSIST CARS AVAILABLE");
            EXPECT_FALSE(entry.contains("minEta"));
            EXPECT_TRUE(entry["vehiclePaths"].empty());
        } else {
            EXPECT_GT(entry["minEta"].get<int>(), 0);
            // The text is made from the same number as minEta: 4 gives "4 MIN".
            EXPECT_EQ(entry["etaStringShort"], std::to_string(entry["minEta"].get<int>()) + " MIN");
            EXPECT_FALSE(entry["vehiclePaths"].empty());
        }
    }
    // A ride of the surging product needs the surge's fare id.
    EXPECT_EQ(send(message("Pickup", { { "vehicleViewId", 12 } }))["messageType"], "Error");
    // 1201 is the fare id the ping offered for this surge. The refused request before it must not
    // stop the rider from asking again.
    EXPECT_EQ(send(message("Pickup", { { "vehicleViewId", 12 }, { "fareId", 1201 } }))["client"]["status"], "Dispatching");
}

// Puts a surge on product 8, which has none by default, and changes its details from case to case.
// Expiry and web page are each shown by whether their key is present, so both presence and absence
// are checked.
TEST_F(SandboxLookingTest, ASurgeIsOfferedWithOrWithoutAnExpiryNativelyOrOnTheServicesPage)
{
    struct Case {
        const char* name;
        std::optional<int> expires;
        bool webPage;
        const char* screenType;
    };
    const Case cases[] = {
        { "native, expiring", 90, false, "standard" },
        { "native, no expiry, sobriety test", std::nullopt, false, "sobriety" },
        { "the service's page, no expiry", std::nullopt, true, "standard" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SurgeDetails details;
        details.expirationSeconds = c.expires;
        details.webPage = c.webPage;
        details.screenType = c.screenType;
        // Replaces the surge of the case before, so what that one set must not linger: the second
        // case has to lose the first one's expirationTime.
        ASSERT_TRUE(m_sandbox.setSurge(8, 1.5, 801, details));
        const Json surge = send(message("PingClient"))["city"]["vehicleViews"]["8"]["surge"];
        EXPECT_EQ(surge.contains("expirationTime"), c.expires.has_value());
        // The guard keeps an empty optional from being dereferenced.
        if (c.expires) {
            EXPECT_EQ(surge["expirationTime"], *c.expires);
        }
        EXPECT_EQ(surge["screenType"], c.screenType);
        EXPECT_EQ(surge.contains("webView"), c.webPage);
        if (c.webPage) {
            // The page's id contains the fare id passed to setSurge, 801.
            EXPECT_EQ(surge["webView"]["id"], "surge-801");
            EXPECT_NE(surge["webView"]["html"].get<std::string>().find("native://accept_surge"), std::string::npos);
        }
        // At a multiplier of 1.5 this is $0.30 a minute before the surge, the same for a native
        // offer and a web page.
        EXPECT_EQ(surge["perMinute"], "$0.45");
    }
}

TEST_F(SandboxLookingTest, RatesCarryTheMinimumFareAndCapacity)
{
    // Kept const, so the lookups below cannot quietly add a missing key.
    const Json views = send(message("PingClient"))["city"]["vehicleViews"];
    for (const auto& [id, view] : views.items()) {
        SCOPED_TRACE(id);
        EXPECT_GT(view["capacity"].get<int>(), 0);
        // Fares are ready-made text with the currency sign, not numbers.
        EXPECT_TRUE(view["fare"]["minimum"].get<std::string>().starts_with("$"));
        EXPECT_EQ(view["fare"]["distanceUnit"], "mile");
    }
    // Both products sit under parent 8, yet each has its own capacity.
    EXPECT_EQ(views["11"]["capacity"], 2);
    EXPECT_EQ(views["9"]["capacity"], 6);
    EXPECT_EQ(views["8"]["fare"]["safeRidesFee"], "$1.00");
    EXPECT_EQ(views["3"]["fare"]["type"], "timeordistance");
    EXPECT_EQ(views["3"]["fare"]["speedThresholdMps"], 5);
    EXPECT_EQ(views["14"]["fareMessage"], "Assisted rides cost the same as tavoX.");
}

TEST_F(SandboxLookingTest, TheConfigurationNamesTheSliderStyleChosen)
{
    struct Case {
        int style;
        const char* name; // nullptr: the configuration names none.
    };
    // Style 0 comes last on purpose: it must remove the name that style 3 left behind, leaving
    // "rider" as an empty object.
    const Case cases[] = { { 1, "stacked" }, { 2, "stacked_use_parent" }, { 3, "stacked_use_group" }, { 0, nullptr } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        ASSERT_TRUE(m_sandbox.setSliderStyle(c.style));
        const Json rider = send(message("PingClient"))["appConfig"]["rider"];
        if (c.name)
            EXPECT_EQ(rider, (Json { { "sliderStyle", c.name } }));
        else
            EXPECT_EQ(rider, Json::object());
    }
    // The accepted range is 0 to 3, so the values just outside it are tried on both sides.
    EXPECT_FALSE(m_sandbox.setSliderStyle(4));
    EXPECT_FALSE(m_sandbox.setSliderStyle(-1));

    // Over HTTP, as a person trying the program chooses it.
    auto set = [this](const std::string& query) { return m_client->Post("/sandbox/slider-style" + query, "", "text/plain"); };
    auto chosen = set("?style=3");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->status, 200);
    EXPECT_EQ(send(message("PingClient"))["appConfig"]["rider"]["sliderStyle"], "stacked_use_group");
    // Out of range, not a number, and no style given: each must answer 400. The ping after the
    // loop shows that a refusal keeps style 3 and does not fall back to 0.
    for (const char* query : { "?style=7", "?style=two", "" }) {
        SCOPED_TRACE(query);
        auto refused = set(query);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 400);
    }
    EXPECT_EQ(send(message("PingClient"))["appConfig"]["rider"]["sliderStyle"], "stacked_use_group") << "unchanged";
}

// The pin's address comes with the ping at the pin, written out by the service ("short" and
// "long"), as the client reads a pin's address; beside a known place it is that place.
TEST_F(SandboxLookingTest, APingAtThePinNamesItsAddress)
{
    // These coordinates replace the default ones that message() fills in.
    Json home = send(message("PingClient", { { "latitude", 37.7793 }, { "longitude", -122.4193 } }));
    EXPECT_EQ(home["client"]["reverseGeocode"]["short"], "1 Carlton Pl");
    EXPECT_EQ(home["client"]["reverseGeocode"]["long"], "1 Carlton Pl, San Francisco, CA");
    EXPECT_EQ(home["client"]["reverseGeocode"]["nickname"], "Home");
    // The fixture's sandbox was not told to invent streets, so a pin away from the known places
    // gets no address key at all.
    Json nowhere = send(message("PingClient", { { "latitude", 52.52 }, { "longitude", 13.405 } }));
    EXPECT_FALSE(nowhere["client"].contains("reverseGeocode")) << "no streets where the directory knows no place";

    // A second sandbox with its own options. It is never started: the requests go straight to its
    // service, without HTTP, so it needs no port.
    Sandbox streets(Sandbox::Options { .streetsEverywhere = true });
    streets.seedRider(kToken);
    // The auto return type drops the reference, so the caller gets its own copy and not a view
    // into an answer that has already gone.
    auto at = [&](double latitude, double longitude) {
        return streets.service()
            .handle(message("PingClient", { { "latitude", latitude }, { "longitude", longitude } }).dump(), kToken)["client"]
                   ["reverseGeocode"];
    };
    const Json berlin = at(52.5205, 13.40505);
    EXPECT_EQ(berlin["short"], "101 Willow Road");
    EXPECT_EQ(berlin["long"], "101 Willow Road, Sandbox");
    // The coordinates are the pin's own; they are not moved to the house.
    EXPECT_EQ(berlin["latitude"], 52.5205);
    EXPECT_EQ(at(52.5205, 13.40505), berlin) << "the same spot, the same address";
    // The pin moves by 0.00003 degrees of latitude and 0.00002 of longitude, about three metres
    // north and one east, and stays at number 101.
    EXPECT_EQ(at(52.52053, 13.40507)["short"], "101 Willow Road") << "a few metres away: the same house";
    // 0.0001 degrees further east, nearly seven metres here, raises the number by two.
    EXPECT_EQ(at(52.5205, 13.40515)["short"], "103 Willow Road") << "the next house east";
    // 0.001 degrees is about 111 metres north: the street changes while the house number, which
    // follows the longitude, stays 101.
    EXPECT_EQ(at(52.5215, 13.40505)["short"], "101 Quarry Street") << "a street further north";
    EXPECT_EQ(at(37.7793, -122.4193)["short"], "1 Carlton Pl") << "a known place still wins";
    streets.service().reset();
    // The rider is seeded again before the next ping, whereas the streets option is not set again
    // and must have survived the reset.
    streets.seedRider(kToken);
    EXPECT_EQ(at(52.5205, 13.40505)["short"], "101 Willow Road") << "kept by a reset";
}

} // namespace


namespace {

// The products' pictures the answers name are cars: from the side in one colour for the picker,
// from above for the map, larger for the products with more seats.
TEST_F(SandboxLookingTest, TheProductsPicturesAreCars)
{
    // Product 9 is the one with six seats.
    const Json view = send(message("PingClient"))["city"]["vehicleViews"]["9"];
    struct Case {
        const char* key;
        int width;
        int height;
    };
    for (const Case c : { Case { "monoImages", 112, 56 }, Case { "mapImages", 64, 64 } }) {
        SCOPED_TRACE(c.key);
        // The answer gives a full URL, but the client is already bound to the host, so the base is
        // cut off and the path is left.
        const std::string url = view[c.key][0]["url"];
        auto fetched = m_client->Get(url.substr(m_sandbox.baseUrl().size()));
        ASSERT_TRUE(fetched);
        EXPECT_EQ(fetched->status, 200);
        auto picture = platform::Image::fromData(fetched->body, 1);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->pixelWidth(), c.width);
        EXPECT_EQ(picture->pixelHeight(), c.height);
        // A clear corner shows that the picture has no background of its own.
        EXPECT_EQ(picture->pixelColor(0, 0).a, 0) << "on clear";
        // Integer division puts the probe at (56, 37) in the 112 by 56 picture and at (32, 42) in
        // the 64 by 64 one, a little below the centre. Alpha runs from 0 to 1 here.
        EXPECT_GT(picture->pixelColor(c.width / 2, c.height * 2 / 3).a, 0.9) << "a car in the middle";
    }
    ASSERT_EQ(m_sandbox.service().resource("/images/people/driver.png").status, 200) << "other pictures as before";
    // A picture name with nothing before "-mono" must still be answered as a PNG; the status is
    // not looked at.
    EXPECT_EQ(m_sandbox.service().resource("/images/vehicles/-mono@2x.png").contentType, "image/png");
}

} // namespace

} // namespace tavo::sandbox::test
