/*
 * Checks how a place is parsed from a ping, changed, compared, archived and written back to a
 * ping. The tests build a place from JSON text through the fixture, or directly from a coordinate,
 * type and address, run an operation on it and read the result through the getters or as JSON. A
 * coordinate may be shifted into the map's system on the way in and is then shifted back on the
 * way out. The configuration and the developer overrides that decide this are shared state, so a
 * test sets them before it parses and keeps them until the ping is written.
 */
#include "rider/Models/RQLocation.h"

#include "PlaceTestSupport.h"
#include "platform/location/Location.h"
#include "platform/model/PropertyObserver.h"
#include "rider/Models/RQAddress.h"
#include "rider/Models/RQDeveloperOverrides.h"
#include "rider/Models/RQLocalization.h"
#include "rider/Models/RQReverseGeocode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQAddress;
using rider::RQLocation;
using Text = std::optional<std::string>;

// A place of a ping answer: a saved place with an address.
constexpr const char* kSavedPlace = R"({
    "id": "ChIJ-1455", "type": "google", "nickname": "Work", "latitude": 37.7749, "longitude": -122.4194,
    "title": "Work", "subtitle": "1455 Market Street", "reference": "ref-1", "referenceType": "place",
    "language": "en", "relevance": "0.9",
    "address_components": [
        {"long_name": "1455", "types": ["street_number"]},
        {"long_name": "Market Street", "types": ["route"]},
        {"long_name": "San Francisco", "types": ["locality"]},
        {"long_name": "United States", "short_name": "US", "types": ["country"]}
    ],
    "formatted_address": "1455 Market Street, San Francisco, CA 94103, USA",
    "types": ["street_address"]
})";

// Tiananmen Square in the world geodetic system.
constexpr platform::Coordinate2D kBeijing { 39.9087, 116.3975 };
// How near the one-step inverse of the shift comes back: a few metres.
constexpr double kUnshiftPrecisionDegrees = 5e-5;

class RQLocationTest : public PlaceTest {
protected:
    // The flag asks for the coordinate to be shifted into the map's system during the parse. It is
    // off by default, so tests that compare with the numbers in the JSON need no coordinate system
    // configured.
    static std::shared_ptr<RQLocation> parsed(const char* text, bool convertToMapKit = false)
    {
        return parsedAs<RQLocation>(text, convertToMapKit);
    }

    // std::to_string writes six decimals, so a coordinate with no more than six survives the trip
    // through text: 39.9087 becomes "39.908700" and reads back as the same number. A finer
    // coordinate would be rounded here, and the exact comparisons in the shift tests would fail.
    static std::string placeAt(platform::Coordinate2D coordinate)
    {
        return R"({"latitude": )" + std::to_string(coordinate.latitude) + R"(, "longitude": )"
            + std::to_string(coordinate.longitude) + "}";
    }

    // Only the geocoder's types are set, with no texts or components, so a decision made from this
    // address can rest on nothing else in it.
    static std::shared_ptr<RQAddress> addressWithTypes(std::vector<std::string> types)
    {
        auto address = std::make_shared<RQAddress>();
        address->setGoogleTypes(std::move(types));
        return address;
    }
};

TEST_F(RQLocationTest, ParsesAPlaceOfThePing)
{
    auto location = parsed(kSavedPlace);

    EXPECT_EQ(location->identifier(), "ChIJ-1455");
    EXPECT_EQ(location->type(), "google");
    EXPECT_EQ(location->nickname(), "Work");
    EXPECT_EQ(location->latitude(), 37.7749);
    EXPECT_EQ(location->longitude(), -122.4194);
    EXPECT_EQ(location->title(), "Work");
    EXPECT_EQ(location->subtitle(), "1455 Market Street");
    EXPECT_EQ(location->reference(), "ref-1");
    EXPECT_EQ(location->referenceType(), "place");
    EXPECT_EQ(location->language(), "en");
    EXPECT_EQ(location->relevance(), std::nullopt); // Never parsed.
    EXPECT_FALSE(location->isMyLocation());
    ASSERT_NE(location->address(), nullptr);
    EXPECT_EQ(location->address()->route(), "Market Street");
    // The address does not keep the country as sent: the long name "United States" with the short
    // name "US" comes out as "USA". The ping format test expects the same text to be written back.
    EXPECT_EQ(location->address()->country(), "USA");
    EXPECT_EQ(location->locationCoordinate2D(), (platform::Coordinate2D { 37.7749, -122.4194 }));
    EXPECT_EQ(location->location().coordinate(), location->locationCoordinate2D());
}

// Each case parses over a place that already has a coordinate, a type and a title, so a field that
// is cleared can be told from one that was never set.
TEST_F(RQLocationTest, MissingNullAndMistypedKeysGiveNoneAndHalfACoordinateKeepsTheOldOne)
{
    struct Case {
        const char* json;
        Text nickname;
        std::optional<double> latitude;
        std::optional<double> longitude;
        std::size_t reports;
    };
    // Latitude and longitude are taken as a pair or not at all. A latitude of 1.5 alone leaves 10
    // and 20 standing, and so does the text "1.5" beside a good longitude, which also costs one
    // report. Missing and null keys are not reported, mistyped ones are, one report for each key:
    // the last case has four. A boolean passes as a number, so true is stored as 1 and only the
    // nickname 4 is reported.
    const Case cases[] = {
        { R"({"nickname": "Home", "latitude": 1.5, "longitude": 2.5})", "Home", 1.5, 2.5, 0 },
        { R"({"nickname": null, "latitude": 1.5})", std::nullopt, 10, 20, 0 },
        { R"({"longitude": 2.5})", std::nullopt, 10, 20, 0 },
        { R"({"latitude": "1.5", "longitude": 2.5})", std::nullopt, 10, 20, 1 },
        { R"({"nickname": 4, "latitude": 1, "longitude": true})", std::nullopt, 1, 1, 1 },
        { R"({"latitude": null, "longitude": null})", std::nullopt, 10, 20, 0 },
        { R"({"id": 12, "type": [], "title": {}, "language": 1})", std::nullopt, 10, 20, 4 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // The starting values matter: 10 and 20 are what an incomplete coordinate must leave
        // behind, while "manual" and the title must be gone after a parse that does not supply
        // them.
        auto location = RQLocation::create({ 10, 20 }, "manual");
        location->setTitle("kept?");
        auto response = json(c.json);
        location->updateWithPingResponse(&response);
        EXPECT_EQ(location->nickname(), c.nickname);
        EXPECT_EQ(location->latitude(), c.latitude);
        EXPECT_EQ(location->longitude(), c.longitude);
        EXPECT_EQ(location->type(), std::nullopt);
        EXPECT_EQ(location->title(), std::nullopt);
        EXPECT_EQ(location->identifier(), std::nullopt);
        ASSERT_NE(location->address(), nullptr); // Always a new address, parsed from the same dictionary.
        EXPECT_EQ(location->address()->formattedCode(), std::nullopt);
        // The expected counts are for one case alone, 1, 1, 0 and 4 in the last four, so this also
        // relies on takeReports emptying what it hands over.
        EXPECT_EQ(takeReports().size(), c.reports);
    }

    // No dictionary at all: every field parsed is cleared, the coordinate kept.
    auto location = parsed(kSavedPlace);
    location->updateWithPingResponse(nullptr);
    EXPECT_EQ(location->nickname(), std::nullopt);
    EXPECT_EQ(location->latitude(), 37.7749);
}

// The shift is tested as a round trip, since a place that is shifted when parsed must reach the
// server in the world system again.
TEST_F(RQLocationTest, ShiftsIntoTheMapsSystemAndBackForThePing)
{
    // This has to come before the parse, because the coordinate is shifted while it is parsed and
    // not when it is read.
    configure(R"({"coordinateSystem": "GCJ02"})");

    auto onMap = parsed(placeAt(kBeijing).c_str(), /*convertToMapKit=*/true);
    // The shift in Beijing is some hundred metres.
    EXPECT_GT(
        std::abs(*onMap->latitude() - kBeijing.latitude) + std::abs(*onMap->longitude() - kBeijing.longitude),
        1e-3);
    // The inverse is approximate, so the result is compared within a tolerance: 0.00005 degrees of
    // latitude is between five and six metres on the ground.
    const Json sent = onMap->pingFormattedLocation();
    EXPECT_NEAR(sent["latitude"].get<double>(), kBeijing.latitude, kUnshiftPrecisionDegrees);
    EXPECT_NEAR(sent["longitude"].get<double>(), kBeijing.longitude, kUnshiftPrecisionDegrees);

    // Without the flag the coordinate is stored as sent.
    auto asSent = parsed(placeAt(kBeijing).c_str());
    EXPECT_NEAR(*asSent->latitude(), kBeijing.latitude, 1e-9);
    EXPECT_NEAR(*asSent->longitude(), kBeijing.longitude, 1e-9);

    // Outside mainland China nothing moves, either way.
    const platform::Coordinate2D paris { 48.8566, 2.3522 };
    // Here the comparison is exact, because a coordinate that is left alone picks up no rounding
    // from a shift and its inverse. The whole JSON is compared too, which shows that a place with
    // nothing but a coordinate writes no other key.
    auto inParis = parsed(placeAt(paris).c_str(), true);
    EXPECT_EQ(inParis->locationCoordinate2D(), paris);
    EXPECT_EQ(inParis->pingFormattedLocation(), json(R"({"latitude": 48.8566, "longitude": 2.3522})"));
}

// The flag still asks for a conversion here, but with the world system configured it must change
// nothing, even for a point in Beijing that the other system would move.
TEST_F(RQLocationTest, WithTheWorldSystemConfiguredNothingMoves)
{
    configure(R"({"coordinateSystem": "WGS84"})");
    auto location = parsed(placeAt(kBeijing).c_str(), true);
    EXPECT_EQ(location->locationCoordinate2D(), kBeijing);
    EXPECT_EQ(location->pingFormattedLocation()["latitude"], kBeijing.latitude);
}

// Seoul would stay where it is under the ordinary rule, so a coordinate that moves here can only
// have been moved by the override.
TEST_F(RQLocationTest, AnEmployeesForcedShiftAppliesAnywhere)
{
    struct ForcedGCJ02 final : rider::RQModelDeveloperOverrides {
        std::optional<std::string> forceAppConfigCoordinateSystem() const override { return "GCJ02"; }
    };
    // Setting a provider returns the one it replaces, which is kept so that it can be put back.
    // The provider is global and would otherwise reach the tests that run later.
    auto installed = rider::RQSetDeveloperOverridesProvider([] { return std::make_shared<ForcedGCJ02>(); });
    const platform::Coordinate2D seoul { 37.5665, 126.978 }; // Outside mainland China.

    auto location = parsed(placeAt(seoul).c_str(), true);
    // The ping is written while the override is still installed, because the way back has to undo
    // the same forced shift. Restoring the old provider one line earlier would make the near
    // comparisons below depend on the ordinary rule for Seoul.
    const Json sent = location->pingFormattedLocation();
    rider::RQSetDeveloperOverridesProvider(std::move(installed));

    EXPECT_NE(location->locationCoordinate2D(), seoul);
    EXPECT_NEAR(sent["latitude"].get<double>(), seoul.latitude, kUnshiftPrecisionDegrees);
    EXPECT_NEAR(sent["longitude"].get<double>(), seoul.longitude, kUnshiftPrecisionDegrees);
}

TEST_F(RQLocationTest, WritesThePingFormat)
{
    auto location = parsed(kSavedPlace);
    // Comparing the whole object also pins down what is left out: the language, the relevance and
    // the geocoder's types were in the parsed text but are not sent. The country goes out as
    // "USA", without a short name.
    EXPECT_EQ(location->pingFormattedLocation(), json(R"({
        "id": "ChIJ-1455", "type": "google", "nickname": "Work", "reference": "ref-1", "referenceType": "place",
        "latitude": 37.7749, "longitude": -122.4194, "title": "Work", "subtitle": "1455 Market Street",
        "formatted_address": "1455 Market Street, San Francisco, CA 94103, USA",
        "address_components": [
            {"long_name": "1455", "types": ["street_number"]},
            {"long_name": "Market Street", "types": ["route"]},
            {"long_name": "San Francisco", "types": ["locality"]},
            {"long_name": "USA", "types": ["country"]}
        ]})"));

    // Only what is set, an empty text included; half a coordinate is none.
    auto sparse = std::make_shared<RQLocation>();
    // An empty nickname is set and therefore written, while a latitude without a longitude writes
    // neither key.
    sparse->setNickname("");
    sparse->setLatitude(1);
    EXPECT_EQ(sparse->pingFormattedLocation(), json(R"({"nickname": ""})"));
    EXPECT_EQ(std::make_shared<RQLocation>()->pingFormattedLocation(), Json::object());
}

// Two things must hold before a place becomes a pin: its type is "google", and its address types
// name an area or a street and not a spot. The same "locality" that turns a google place into a
// pin leaves an external or untyped one alone.
TEST_F(RQLocationTest, MakesAGeocoderResultThatNamesNoPreciseSpotAPin)
{
    struct Case {
        const char* what;
        Text type;
        std::vector<std::string> types;
        bool becomesPin;
    };
    const Case cases[] = {
        { "a city", "google", { "locality", "political" }, true },
        { "a street", "google", { "route" }, true },
        { "a country", "google", { "country" }, true },
        { "a second-level region", "google", { "administrative_area_level_2" }, true },
        { "a street address", "google", { "street_address" }, false },
        { "a business", "google", { "establishment", "point_of_interest" }, false },
        { "a place that is no geocoder result", "external", { "locality" }, false },
        { "a place of no type", std::nullopt, { "locality" }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto address = addressWithTypes(c.types);
        auto location = RQLocation::create({ 1, 2 }, c.type, address);
        location->makeAppropriateForDispatch();
        EXPECT_EQ(location->type(), c.becomesPin ? Text("manual") : c.type);
        // A pin loses its address, as the text of a whole city would not describe the chosen
        // point. Otherwise the very same address object must still be there, since shared pointers
        // compare by identity. The coordinate survives in both outcomes.
        EXPECT_EQ(location->address(), c.becomesPin ? nullptr : address);
        EXPECT_EQ(location->locationCoordinate2D(), (platform::Coordinate2D { 1, 2 }));
    }

    // Without an address there are no types to judge by, so the place keeps its type.
    auto withoutAddress = RQLocation::create({ 1, 2 }, "google");
    withoutAddress->makeAppropriateForDispatch();
    EXPECT_EQ(withoutAddress->type(), "google");
}

TEST_F(RQLocationTest, TakesOverAReverseGeocodeAndSnapsOnlyWhenAsked)
{
    // Both answers carry the same coordinate and differ only in the snapToLocation flag, so a
    // change of coordinate can come from the flag alone.
    for (bool snap : { false, true }) {
        SCOPED_TRACE(snap);
        auto location = parsed(kSavedPlace);
        auto geocode = std::make_shared<rider::RQReverseGeocode>();
        auto response = json(snap ? R"({"type": "geocodmanual", "short": "Pier 39", "latitude": 37.8087,
                                        "longitude": -122.4098, "snapToLocation": true})"
                                  : R"({"type": "geocodmanual", "short": "Pier 39", "latitude": 37.8087,
                                        "longitude": -122.4098})");
        geocode->updateWithPingResponse(&response);

        location->updateWithReverseGeocode(*geocode);

        EXPECT_EQ(location->type(), "geocodmanual");
        EXPECT_EQ(location->identifier(), std::nullopt); // None as the geocode has none.
        EXPECT_EQ(location->nickname(), std::nullopt);
        // The pointers are compared, so the place shares the geocode's address object and does not
        // hold a copy.
        EXPECT_EQ(location->address(), geocode->address());
        // The short text shows because the nickname "Work" was cleared by the takeover; a nickname
        // left behind would have won.
        EXPECT_EQ(location->displayName(), "Pier 39");
        EXPECT_EQ(location->title(), "Work"); // Not the geocode's.
        const platform::Coordinate2D expected = snap ? platform::Coordinate2D { 37.8087, -122.4098 }
                                                     : platform::Coordinate2D { 37.7749, -122.4194 };
        EXPECT_EQ(location->locationCoordinate2D(), expected);
    }
}

// There are two separate rules. Normally the language decides, and a place with none counts as
// localized. With address localization disabled the language is ignored and only a non-empty
// address text counts, so the application's own language with an empty text gives false.
TEST_F(RQLocationTest, IsLocalizedWhenItsLanguageIsTheApplications)
{
    struct Case {
        const char* appConfig;
        Text language;
        Text formattedCode;
        bool localized;
    };
    // The language is asked for at run time, so the cases hold on a machine set to another
    // language, as long as that is not "xx_XX".
    const std::string app = rider::RQPreferredLanguageCode();
    const Case cases[] = {
        { "{}", std::nullopt, std::nullopt, true },
        { "{}", app, std::nullopt, true },
        { "{}", "xx_XX", "1 Main St", false },
        // With localization of addresses off, any address text will do.
        { R"({"disableAddressLocalization": true})", "xx_XX", "1 Main St", true },
        { R"({"disableAddressLocalization": true})", app, "", false },
        { R"({"disableAddressLocalization": true})", std::nullopt, std::nullopt, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.appConfig) + " " + c.language.value_or("(none)"));
        configure(c.appConfig);
        auto address = std::make_shared<RQAddress>();
        address->setFormattedCode(c.formattedCode);
        auto location = RQLocation::create({ 1, 2 }, "google", address);
        location->setLanguage(c.language);
        EXPECT_EQ(location->isLocalized(), c.localized);
    }
}

// The nickname is tried first, then the short address text, then the long one. An empty text is
// passed over like a missing one, but the last in line is returned as it is: three empty texts
// give an empty name, and three missing ones give none.
TEST_F(RQLocationTest, DisplaysTheNicknameElseTheAddress)
{
    struct Case {
        Text nickname;
        Text shortText;
        Text longText;
        Text displayName;
    };
    const Case cases[] = {
        { "Home", "1 Main St", "1 Main St, Springfield", "Home" },
        { "", "1 Main St", "1 Main St, Springfield", "1 Main St" },
        { std::nullopt, "", "1 Main St, Springfield", "1 Main St, Springfield" },
        { "", "", "", "" },
        { std::nullopt, std::nullopt, std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nickname.value_or("(none)") + " / " + c.shortText.value_or("(none)"));
        auto address = std::make_shared<RQAddress>();
        address->setShortGeocodFormatted(c.shortText);
        address->setLongGeocodFormatted(c.longText);
        auto location = RQLocation::create({ 1, 2 }, "manual", address);
        location->setNickname(c.nickname);
        EXPECT_EQ(location->displayName(), c.displayName);
    }
    // A property that feeds the display name has to be listed here, or observers would not hear of
    // the name when it changes.
    EXPECT_EQ(RQLocation::keyPathsForValuesAffectingDisplayName(),
        (std::vector<std::string> { "nickname", "address" }));
}

TEST_F(RQLocationTest, ObserversHearTheDisplayNameChangeWithTheNicknameAndTheAddress)
{
    // Changes of the plain properties are ignored and only those of dependent keys are kept. The
    // key arrives as a view, so it is copied into a string that lasts until the comparison. The
    // object is declared before the location and the observation and is therefore destroyed after
    // both.
    struct Heard final : platform::PropertyObserver {
        void observeValueForKey(platform::Model&, std::string_view, platform::PropertyChange) override { }
        void observeValueForDependentKey(
            platform::Model&, std::string_view key, platform::PropertyChange change) override
        {
            keys.emplace_back(key);
            names.push_back(change.newValue);
        }
        std::vector<std::string> keys;
        std::vector<platform::PropertyValue> names;
    } heard;
    auto location = RQLocation::create({ 1, 2 }, "manual");
    auto observation = location->addPropertyObserver(heard);

    // Four changes give two announcements. The nickname makes the name "Home", the address changes
    // nothing while the nickname wins, removing the nickname uncovers "1 Main St", and the
    // latitude plays no part in the name.
    location->setNickname("Home");
    auto address = std::make_shared<RQAddress>();
    address->setShortGeocodFormatted("1 Main St");
    location->setAddress(address); // The nickname still wins: no change.
    location->setNickname(std::nullopt);
    location->setLatitude(3);

    EXPECT_EQ(heard.keys, (std::vector<std::string> { "displayName", "displayName" }));
    EXPECT_EQ(heard.names, (std::vector<platform::PropertyValue> { "Home", "1 Main St" }));
}

// Equality looks at the coordinate and the class, and ignores names, type and address. Equal
// places must also have equal hashes, or hashed containers would treat them as different.
TEST_F(RQLocationTest, PlacesAtTheSameCoordinateAreEqualWhateverTheirNames)
{
    // It adds no property of its own, so only its class can make a comparison with it come out
    // differently.
    class SavedPlace final : public platform::ModelBase<SavedPlace, RQLocation> {
    public:
        static const platform::ModelClass& staticModelClass()
        {
            static const auto cls = classBuilder("SavedPlace").build();
            return *cls;
        }
    };
    auto home = RQLocation::create({ 1.5, 2.5 }, "manual");
    home->setNickname("Home");
    auto work = parsed(R"({"latitude": 1.5, "longitude": 2.5, "nickname": "Work", "type": "google",
        "formatted_address": "1 Main St"})");
    auto saved = std::make_shared<SavedPlace>();
    saved->setLatitude(1.5);
    saved->setLongitude(2.5);

    EXPECT_TRUE(home->isEqual(*work));
    EXPECT_EQ(home->hash(), work->hash());
    EXPECT_TRUE(home->isEqual(*saved)); // A subclass of this place's class.
    EXPECT_FALSE(saved->isEqual(*home)); // Not the other way round.
    EXPECT_FALSE(home->isEqual(*RQLocation::create({ 1.5, 2.6 }, "manual")));

    // A missing number counts as 0, and -0 is 0.
    auto unset = std::make_shared<RQLocation>();
    auto origin = RQLocation::create({ -0.0, 0.0 }, "manual");
    EXPECT_TRUE(unset->isEqual(*origin));
    // 0.0 and -0.0 compare equal but differ in their sign bit, so a hash taken from the raw bits
    // would separate two equal places.
    EXPECT_EQ(unset->hash(), origin->hash());
}

TEST_F(RQLocationTest, ArchivesTheTypeNamesCoordinateAndAddress)
{
    auto location = parsed(kSavedPlace);
    // Set to true so that the false found after restoring shows the flag was left out, and not
    // merely that it was false from the start.
    location->setIsMyLocation(true);

    const Json archive = location->archivedValue();
    EXPECT_EQ(archive["$class"], "RQLocation");
    for (const char* key :
        { "title", "subtitle", "reference", "referenceType", "language", "relevance", "isMyLocation" })
        EXPECT_FALSE(archive.contains(key)) << key;

    // The archive names its class under "$class", and unarchive returns a base pointer, so the
    // cast also confirms that a place was built.
    auto restored = std::dynamic_pointer_cast<RQLocation>(platform::Model::unarchive(archive));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->identifier(), "ChIJ-1455");
    EXPECT_EQ(restored->type(), "google");
    EXPECT_EQ(restored->nickname(), "Work");
    EXPECT_EQ(restored->latitude(), 37.7749);
    EXPECT_EQ(restored->longitude(), -122.4194);
    ASSERT_NE(restored->address(), nullptr);
    EXPECT_EQ(restored->address()->formattedCode(), location->address()->formattedCode());
    EXPECT_EQ(restored->address()->streetNumber(), "1455");
    EXPECT_EQ(restored->title(), std::nullopt);
    EXPECT_FALSE(restored->isMyLocation());

    // A mistyped value makes the whole archive unusable and gives null. A ping is more forgiving:
    // there a mistyped latitude is reported and the rest is still parsed.
    EXPECT_EQ(platform::Model::unarchive(json(R"({"$class": "RQLocation", "latitude": "north"})")), nullptr);
    EXPECT_EQ(platform::Model::unarchive(json(R"({"$class": "RQLocation", "address": 4})")), nullptr);
}

} // namespace
} // namespace tavo::test
