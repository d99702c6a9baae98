/*
 * Checks how a starting map region is chosen for a locale from the JSON table "map_regions.json"
 * in a bundle. The country of the locale picks the entry, the table's default entry comes next,
 * and values built into the code serve when the table gives neither. Tests write their own table
 * into the data directory and add that directory to the bundle's search paths, or read the table
 * the application ships.
 */
#include "rider/Map/RQMapRegion.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Locale.h"

#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

using namespace rider;

namespace {

class RQMapRegionTest : public tavo::test::PlatformTest {
protected:
    // A bundle whose "map_regions.json" is `text` (none: the one the application ships).
    platform::Bundle& bundleWithTable(std::optional<std::string> text)
    {
        if (text) {
            // The stream is a temporary and closes at the end of this statement, so the file is
            // complete before the bundle can look for it.
            std::ofstream(dataDir() / "map_regions.json") << *text;
            m_bundle.addSearchPathForTesting(dataDir());
        }
        return m_bundle;
    }

    platform::Bundle m_bundle;
};

struct Expected {
    double latitude;
    double longitude;
    RQMapZoomLevel zoomLevel;
};

const char* const kTable = R"({
    "fr": { "latitude": 46.6, "longitude": 2.2, "zoom_level": 5 },
    "nz": { "latitude": -41.0, "longitude": 174.0 },
    "is": { "zoom_level": -2, "latitude": "64" },
    "xx": "somewhere",
    "default": { "latitude": 10.0, "longitude": 20.0, "zoom_level": 2 }
})";

} // namespace

TEST_F(RQMapRegionTest, EntryOfTheLocalesCountryOrTheDefault)
{
    // The key is the country in lower case, not the language. That is why "fr_FR" finds the entry
    // "fr", while the bare language "fr" falls to the default.
    const struct {
        const char* locale;
        Expected expected;
    } cases[] = {
        { "fr_FR", { 46.6, 2.2, 5 } },
        { "en_NZ", { -41.0, 174.0, 0 } }, // a missing field reads as 0
        { "is_IS", { 0, 0, 0 } },         // so do a negative zoom level and a text
        { "de_DE", { 10.0, 20.0, 2 } },   // no entry
        { "en_XX", { 10.0, 20.0, 2 } },   // an entry that is no object
        { "fr", { 10.0, 20.0, 2 } },      // no country at all
    };
    auto& bundle = bundleWithTable(kTable);
    for (const auto& c : cases) {
        const auto region = RQMapRegion::mapRegionForLocale(platform::Locale(c.locale), bundle);
        EXPECT_EQ(region->latitude(), c.expected.latitude) << c.locale;
        EXPECT_EQ(region->longitude(), c.expected.longitude) << c.locale;
        EXPECT_EQ(region->zoomLevel(), c.expected.zoomLevel) << c.locale;
    }
}

TEST_F(RQMapRegionTest, StartingValuesWithoutAUsableTable)
{
    // No default entry, JSON that breaks off, a list at the top, and a default that is no object.
    // None of them has an entry for "de", so the built-in values must answer.
    for (const char* table : { R"({ "fr": { "latitude": 46.6, "longitude": 2.2, "zoom_level": 5 } })",
             "{ \"default\": ", R"([ { "latitude": 1 } ])", R"({ "default": [ 1, 2, 3 ] })" }) {
        // A fresh bundle for each table, as the file is overwritten in the same place.
        platform::Bundle bundle;
        std::ofstream(dataDir() / "map_regions.json") << table;
        bundle.addSearchPathForTesting(dataDir());
        const auto region = RQMapRegion::mapRegionForLocale(platform::Locale("de_DE"), bundle);
        EXPECT_EQ(region->latitude(), 35.0) << table;
        EXPECT_EQ(region->longitude(), -98.0) << table;
        EXPECT_EQ(region->zoomLevel(), 3u) << table;
    }
}

TEST_F(RQMapRegionTest, ShippedTableHasADefaultAndCountries)
{
    auto& bundle = bundleWithTable(std::nullopt);
    const auto unknown = RQMapRegion::mapRegionForLocale(platform::Locale("en_ZZ"), bundle);
    // The shipped default equals the built-in values, so these checks alone would also pass
    // without a table. The entry for France below shows that it was read.
    EXPECT_EQ(unknown->latitude(), 35.0);
    EXPECT_EQ(unknown->longitude(), -98.0);
    EXPECT_EQ(unknown->zoomLevel(), 3u);

    const auto france = RQMapRegion::mapRegionForLocale(platform::Locale("fr_FR"), bundle);
    // One degree of room lets the shipped entry be adjusted a little without breaking the test.
    EXPECT_NEAR(france->latitude(), 46.6, 1);
    EXPECT_NEAR(france->longitude(), 2.2, 1);
    EXPECT_GT(france->zoomLevel(), 3u);
}
