/*
 * Checks which region a coordinate, a location or a locale belongs to. Coordinates first have to
 * fall within a rectangular box and then within an outline loaded from the application's
 * resources. Location checks also accept a matching locale, and the check for Japan also looks at
 * the reader's preferred languages. Because of that the fixture pins locale and languages before
 * each test and releases them afterwards. The log shows whether an outline was missing.
 */
#include "rider/Models/Location/RQRegions.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Locale.h"
#include "platform/location/Location.h"
#include "support/PlatformTest.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::Coordinate2D;
using platform::Location;

// Keeps the machine's own language settings out of the results, since several region checks
// consult them.
class RQRegionsTest : public tavo::test::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // Whoever runs the tests: English in the United States.
        platform::Locale::setCurrentForTesting("en_US");
        platform::Locale::setPreferredLanguagesForTesting(std::vector<std::string> { "en-US" });
    }
    // Passing nullopt lifts the pinned values, so they do not leak into tests of other fixtures.
    void TearDown() override
    {
        platform::Locale::setCurrentForTesting(std::nullopt);
        platform::Locale::setPreferredLanguagesForTesting(std::nullopt);
        PlatformTest::TearDown();
    }
};

// Unscoped on purpose of use: the values convert to int, so a failure trace prints China as 0 and
// Japan as 5.
enum Region { China, HongKong, India, Taiwan, California, Japan };

// A place with the complete set of regions that should claim it.
struct PlaceCase {
    const char* name;
    Coordinate2D coordinate;
    std::vector<Region> regions; // The regions the place is in; it is in none of the others.
};

// Many places lie close to a border, where a box alone would be wrong. The Hong Kong box is
// centred on (22.35, 114.15) and spans 0.5 by 0.8 degrees, so it reaches from 22.1 to 22.6 and
// from 113.75 to 114.55. Shenzhen at (22.55, 114.06) is inside it, yet belongs to China only, so
// the outline has to decide.
const PlaceCase kPlaceCases[] = {
    { "Beijing", { 39.9042, 116.4074 }, { China } },
    { "Shanghai", { 31.2304, 121.4737 }, { China } },
    { "Guangzhou", { 23.1291, 113.2644 }, { China } },
    { "Shenzhen", { 22.55, 114.06 }, { China } },
    { "Haikou, on Hainan", { 20.04, 110.34 }, { China } },
    { "Sanya, on Hainan", { 18.25, 109.51 }, { China } },
    { "Urumqi", { 43.8256, 87.6168 }, { China } },
    { "Lhasa", { 29.652, 91.1721 }, { China } },
    { "Harbin", { 45.8038, 126.534 }, { China } },
    { "Kunming", { 25.0389, 102.7183 }, { China } },
    { "Hong Kong, Central", { 22.2819, 114.1582 }, { HongKong } },
    { "Hong Kong, Kowloon", { 22.3193, 114.1694 }, { HongKong } },
    { "Macau", { 22.1987, 113.5439 }, {} },
    { "Taipei", { 25.033, 121.5654 }, { Taiwan } },
    { "Kaohsiung", { 22.6273, 120.3014 }, { Taiwan } },
    { "Penghu", { 23.5711, 119.5793 }, { Taiwan } },
    { "Ulaanbaatar", { 47.8864, 106.9057 }, {} },
    { "Seoul", { 37.5665, 126.978 }, {} },
    { "Pyongyang", { 39.0392, 125.7625 }, {} },
    { "Hanoi", { 21.0278, 105.8342 }, {} },
    { "Delhi", { 28.6139, 77.209 }, { India } },
    { "Mumbai", { 19.076, 72.8777 }, { India } },
    { "Kolkata", { 22.5726, 88.3639 }, { India } },
    { "Chennai", { 13.0827, 80.2707 }, { India } },
    { "Bengaluru", { 12.9716, 77.5946 }, { India } },
    { "Guwahati", { 26.1445, 91.7362 }, { India } },
    { "Dhaka", { 23.8103, 90.4125 }, {} },
    { "Kathmandu", { 27.7172, 85.324 }, {} },
    { "Karachi", { 24.8607, 67.0011 }, {} },
    { "Lahore", { 31.5204, 74.3587 }, {} },
    { "Colombo", { 6.9271, 79.8612 }, {} },
    { "Tokyo", { 35.6762, 139.6503 }, { Japan } },
    { "Osaka", { 34.6937, 135.5023 }, { Japan } },
    { "Sapporo", { 43.0618, 141.3545 }, { Japan } },
    { "Fukuoka", { 33.5904, 130.4017 }, { Japan } },
    { "Naha", { 26.2124, 127.6809 }, { Japan } },
    { "Busan", { 35.1796, 129.0756 }, {} },
    { "Los Angeles", { 34.0522, -118.2437 }, { California } },
    { "San Francisco", { 37.7749, -122.4194 }, { California } },
    { "San Diego", { 32.7157, -117.1611 }, { California } },
    { "Sacramento", { 38.5816, -121.4944 }, { California } },
    { "Las Vegas", { 36.1699, -115.1398 }, {} },
    { "Reno", { 39.5296, -119.8138 }, {} },
    { "Tijuana", { 32.5149, -117.0382 }, {} },
    { "Phoenix", { 33.4484, -112.074 }, {} },
    { "Paris", { 48.8566, 2.3522 }, {} },
};

// Tries each place against each region function, which also proves that a place is not claimed by
// a region missing from its list.
TEST_F(RQRegionsTest, PlacesAreInTheirRegionsOnly)
{
    using Test = bool (*)(Coordinate2D);
    // Pairs each enum value with its function, so the lists in the place table can be compared by
    // value.
    const std::pair<Region, Test> tests[] = {
        { China, rider::RQCoordinateIsInChina },
        { HongKong, rider::RQCoordinateIsInHongKong },
        { India, rider::RQCoordinateIsInIndia },
        { Taiwan, rider::RQCoordinateIsInTaiwan },
        { California, rider::RQCoordinateIsInCalifornia },
        { Japan, rider::RQCoordinateIsInJapan },
    };
    for (const auto& c : kPlaceCases) {
        for (const auto& [region, test] : tests) {
            SCOPED_TRACE(std::string(c.name) + ", region " + std::to_string(region));
            // An empty list makes this false for each region, as for Paris or Macau.
            const bool expected = std::find(c.regions.begin(), c.regions.end(), region) != c.regions.end();
            EXPECT_EQ(test(c.coordinate), expected);
        }
    }
    // A missing outline would have been reported, so silence shows that the needed outlines were
    // found.
    EXPECT_TRUE(loggedLines().empty());
}

// A span is the full width of a box, so it reaches half of that to either side of the centre, with
// both ends included.
TEST_F(RQRegionsTest, BoundingBoxesIncludeTheirEnds)
{
    const auto box = rider::RQHongKongRegionBounds();
    EXPECT_EQ(box.center, (Coordinate2D { 22.35, 114.15 }));
    EXPECT_EQ(box.span.latitudeDelta, 0.5);
    EXPECT_EQ(box.span.longitudeDelta, 0.8);
    EXPECT_EQ(rider::RQChinaRegionBounds().center, (Coordinate2D { 35.6, 104.2 }));
    EXPECT_EQ(rider::RQIndiaRegionBounds().span.latitudeDelta, 30.29);

    // A region whose outline is the whole world shows where the box ends.
    const auto folder = dataDir() / "resources";
    // Outlines are looked up in a regions folder below the search path, under their name with the
    // geojson extension.
    std::filesystem::create_directories(folder / "regions");
    // The temporary stream closes at the end of this statement, so the outline is complete before
    // the first lookup.
    std::ofstream(folder / "regions" / "world.geojson")
        << R"({"type": "Polygon", "coordinates": [[[-180, -90], [180, -90], [180, 90], [-180, 90]]]})";
    platform::Bundle::main().addSearchPathForTesting(folder);
    // Centre (0, 0) with spans 2 and 4 covers latitudes -1 to 1 and longitudes -2 to 2. The
    // corners (1, 2) and (-1, -2) are inside; 1.0001 north or 2.0001 west is not.
    const platform::CoordinateRegion square { { 0, 0 }, { 2, 4 } };
    EXPECT_TRUE(rider::RQCoordinateIsInResourceRegion({ 1, 2 }, square, "world", "world"));
    EXPECT_TRUE(rider::RQCoordinateIsInResourceRegion({ -1, -2 }, square, "world", "world"));
    EXPECT_FALSE(rider::RQCoordinateIsInResourceRegion({ 1.0001, 0 }, square, "world", "world"));
    EXPECT_FALSE(rider::RQCoordinateIsInResourceRegion({ 0, -2.0001 }, square, "world", "world"));
}

TEST_F(RQRegionsTest, AMissingOutlineContainsNothingAndIsReportedOnce)
{
    // Spans of 180 and 360 degrees cover the whole globe, so the box rejects nothing and the
    // outline must be consulted.
    const platform::CoordinateRegion everywhere { { 0, 0 }, { 180, 360 } };
    EXPECT_FALSE(rider::RQCoordinateIsInResourceRegion({ 10, 10 }, everywhere, "atlantis", "atlantis"));
    // A different coordinate with the same name gives false again but adds no second line, which
    // keeps frequent queries from flooding the log.
    EXPECT_FALSE(rider::RQCoordinateIsInResourceRegion({ 20, 20 }, everywhere, "atlantis", "atlantis"));
    EXPECT_EQ(loggedLines(),
        std::vector<std::string> {
            "The region outline 'atlantis.geojson' is not among the application's resources; "
            "no coordinate is in that region" });
}

// The box is tested before the outline, which spares loading a file for distant coordinates.
TEST_F(RQRegionsTest, ACoordinateOutsideTheBoxNeverLooksForTheOutline)
{
    // North of the China box: the answer comes without the (here missing) outline.
    EXPECT_FALSE(rider::RQCoordinateIsInChina({ 53.8, 122.0 }));
    // The real China box is combined here with a name that has no outline, so the answer can come
    // from the box alone.
    EXPECT_FALSE(rider::RQCoordinateIsInResourceRegion(
        { 53.8, 122.0 }, rider::RQChinaRegionBounds(), "atlantis", "atlantis"));
    EXPECT_TRUE(loggedLines().empty());
}

// Whole identifiers are matched, not the country part. "en_HK" and "en_IN" name the right country
// but are not in the lists, and "ja" without a country is not enough for Japan.
TEST_F(RQRegionsTest, LocaleIdentifiersBelongToTheirCountryLists)
{
    struct Case {
        int list;
        const char* identifier;
        bool in;
    };
    // The last two cases use list numbers that stand for no country; they must give false even for
    // an identifier that belongs to Japan's list.
    const Case cases[] = {
        { rider::kRQJapanLocaleList, "ja_JP", true },
        { rider::kRQJapanLocaleList, "ja", false },
        { rider::kRQChinaLocaleList, "zh_CN", true },
        { rider::kRQChinaLocaleList, "zh_Hans_CN", true },
        { rider::kRQChinaLocaleList, "ii_CN", true },
        { rider::kRQChinaLocaleList, "zh_Hant_TW", false },
        { rider::kRQHongKongLocaleList, "zh_Hant_HK", true },
        { rider::kRQHongKongLocaleList, "en_HK", false },
        { rider::kRQIndiaLocaleList, "hi_IN", true },
        { rider::kRQIndiaLocaleList, "pa_Guru_IN", true },
        { rider::kRQIndiaLocaleList, "en_IN", false },
        { rider::kRQTaiwanLocaleList, "zh_Hant_TW", true },
        { rider::kRQTaiwanLocaleList, "zh_TW", true },
        { rider::kRQTaiwanLocaleList, "", false },
        { 5, "ja_JP", false },
        { -1, "ja_JP", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.list) + " " + c.identifier);
        EXPECT_EQ(rider::RQLocaleIdentifierIsInCountryList(c.list, c.identifier), c.in);
    }
}

// With no location the current locale alone gives the answer, and identifiers of one country must
// not match another, as with the two Chinese scripts for China and Taiwan.
TEST_F(RQRegionsTest, WithoutALocationTheLocaleDecides)
{
    platform::Locale::setCurrentForTesting("zh_Hans_CN");
    EXPECT_TRUE(rider::RQLocationIsInChina(std::nullopt));
    EXPECT_FALSE(rider::RQLocationIsInTaiwan(std::nullopt));

    platform::Locale::setCurrentForTesting("zh_Hant_TW");
    EXPECT_FALSE(rider::RQLocationIsInChina(std::nullopt));
    EXPECT_TRUE(rider::RQLocationIsInTaiwan(std::nullopt));

    platform::Locale::setCurrentForTesting("zh_Hant_HK");
    EXPECT_TRUE(rider::RQLocationIsInHongKong(std::nullopt));
    platform::Locale::setCurrentForTesting("bn_IN");
    EXPECT_TRUE(rider::RQLocationIsInIndia(std::nullopt));
    EXPECT_FALSE(rider::RQLocationIsInHongKong(std::nullopt));
}

// Either condition is sufficient. The fixture's en_US locale matches none of these countries, so
// the first group of answers comes from the coordinates alone.
TEST_F(RQRegionsTest, ALocationInTheRegionOrALocaleOfItsCountryIsEnough)
{
    const Location beijing({ 39.9042, 116.4074 });
    const Location paris({ 48.8566, 2.3522 });
    EXPECT_TRUE(rider::RQLocationIsInChina(beijing));
    EXPECT_FALSE(rider::RQLocationIsInChina(paris));
    EXPECT_TRUE(rider::RQLocationIsInIndia(Location({ 28.6139, 77.209 })));
    EXPECT_TRUE(rider::RQLocationIsInHongKong(Location({ 22.2819, 114.1582 })));
    EXPECT_TRUE(rider::RQLocationIsInTaiwan(Location({ 25.033, 121.5654 })));

    // Paris was rejected a moment ago; changing only the locale makes the same location count as
    // China.
    platform::Locale::setCurrentForTesting("zh_CN");
    EXPECT_TRUE(rider::RQLocationIsInChina(paris));
}

// The coordinate check for Japan has two additional ways to succeed: the first preferred language
// or the current locale.
TEST_F(RQRegionsTest, JapaneseReadersAreInJapanWherever)
{
    // Far from Japan, so a true answer below can come only from the language settings. The first
    // check confirms that en_US with en-US gives false.
    const Coordinate2D brasilia { -15.7939, -47.8828 };
    EXPECT_FALSE(rider::RQCoordinateIsInJapan(brasilia));

    platform::Locale::setPreferredLanguagesForTesting(std::vector<std::string> { "ja", "en" });
    EXPECT_TRUE(rider::RQCoordinateIsInJapan(brasilia));
    // Only the first language, and only exactly "ja", counts.
    platform::Locale::setPreferredLanguagesForTesting(std::vector<std::string> { "ja-JP" });
    EXPECT_FALSE(rider::RQCoordinateIsInJapan(brasilia));
    // Japanese in second place has no effect; the order of the preferred languages matters.
    platform::Locale::setPreferredLanguagesForTesting(std::vector<std::string> { "en", "ja" });
    EXPECT_FALSE(rider::RQCoordinateIsInJapan(brasilia));

    // The preferred languages are still English first, so this true answer comes from the current
    // locale.
    platform::Locale::setCurrentForTesting("ja_JP");
    EXPECT_TRUE(rider::RQCoordinateIsInJapan(brasilia));
}

} // namespace
