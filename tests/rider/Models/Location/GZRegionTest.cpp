/*
 * Checks how region objects are built from GeoJSON files, KML files and ready-made polygons, and
 * which points they then contain. The fixture writes a text into the test's data folder and hands
 * its path to the reader, so each case goes through real file access. Results are judged by probe
 * points, by the vertices kept and by the exact lines logged. The two formats fail differently:
 * GeoJSON that cannot be parsed or is no object gives a null region, while unusable KML gives a
 * region without polygons.
 */
#include "rider/Models/Location/GZRegion.h"

#include "support/PlatformTest.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

using platform::Coordinate2D;
using rider::GZPolygon;
using rider::GZRegion;

// Compared with the log word for word, so a change to the reader's wording has to be repeated
// here.
constexpr const char* kPolygonMessage
    = "The \"coordinates\" member of Polygon objects must be an array of coordinate arrays";
// Logged once for each malformed entry of a MultiPolygon, and once when its coordinates are no
// array at all.
constexpr const char* kMultiPolygonMessage
    = "The \"coordinates\" member of MultiPolygon objects must be an array of Polygon coordinate arrays";
// Expected only for a hole inside a MultiPolygon. A plain Polygon drops its hole and logs nothing.
constexpr const char* kInteriorMessage
    = "Polygon has interior polygons. This is not currently supported - interior polygons will be ignored.";

// Rings as GeoJSON writes them, longitude first: a unit square at the origin and one at (10, 10).
#define SQUARE_AT_ORIGIN "[[0,0],[1,0],[1,1],[0,1],[0,0]]"
// The rings are macros, not constants, because the compiler joins adjacent string literals; that
// lets them sit in the middle of the raw JSON texts below.
#define SQUARE_AT_TEN "[[10,10],[11,10],[11,11],[10,11],[10,10]]"
// Runs from 0.25 to 0.75 on both axes, so the probe point (0.5, 0.5) lies in the hole and shows
// whether holes are honoured.
#define HOLE_IN_ORIGIN "[[0.25,0.25],[0.75,0.25],[0.75,0.75],[0.25,0.75],[0.25,0.25]]"

// Latitude comes first here, unlike in the rings. Both numbers are equal, so this probe cannot
// reveal swapped axes; the tests that compare single vertices do that.
constexpr Coordinate2D kInOrigin { 0.5, 0.5 };
// Lies in the square at (10, 10) and far from the one at the origin, so the two probes tell which
// squares were read.
constexpr Coordinate2D kInTen { 10.5, 10.5 };

// Adds file-backed readers to the platform fixture, which supplies the data folder and the
// captured log lines.
class GZRegionTest : public tavo::test::PlatformTest {
protected:
    // Writes the text byte for byte, since binary mode prevents newline translation, and returns
    // the full path. An existing file of that name is overwritten.
    std::filesystem::path writeFile(const std::string& name, const std::string& contents)
    {
        const auto path = dataDir() / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a reader opens the path.
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }
    // Reuses one file name for each call, so a loop of cases leaves only the last text on disk.
    // The identifier is fixed to "test" for the assertions.
    std::shared_ptr<GZRegion> readGeoJSON(const std::string& contents)
    {
        return GZRegion::regionWithContentsOfGeoJSONFile(writeFile("region.geojson", contents), "test");
    }
    // This entry point takes no identifier, and the resulting region is expected to have none.
    std::shared_ptr<GZRegion> readKML(const std::string& contents)
    {
        return GZRegion::regionWithContentsOfURL(writeFile("region.kml", contents));
    }
};

// One GeoJSON text together with the answers expected at the two probe points and the log lines it
// should cause.
struct GeoJSONCase {
    const char* name;
    const char* json;
    bool inOrigin;
    bool inTen;
    // The complete list in order; an empty list demands that reading stays silent.
    std::vector<std::string> logged;
};

// The cases cover member order, nesting, skipped members and malformed shapes. For example, the
// MultiPolygon coordinates [5, [], [[5]], [square at ten]] log the MultiPolygon message three
// times, once for each bad entry, and the fourth still gives a polygon, so only inTen is true. Bad
// coordinates in one feature likewise leave polygons gathered from earlier features in place,
// while a repeated coordinates member replaces the earlier one.
const GeoJSONCase kGeoJSONCases[] = {
    { "a Polygon", R"({"type":"Polygon","coordinates":[)" SQUARE_AT_ORIGIN "]}", true, false, {} },
    { "the type after the coordinates", R"({"coordinates":[)" SQUARE_AT_ORIGIN R"(],"type":"Polygon"})", true,
        false, {} },
    { "a hole is dropped without a word",
        R"({"type":"Polygon","coordinates":[)" SQUARE_AT_ORIGIN "," HOLE_IN_ORIGIN "]}", true, false, {} },
    { "positions with a height", R"({"type":"Polygon","coordinates":[[[0,0,5],[1,0,5],[1,1,5],[0,1,5]]]})",
        true, false, {} },
    { "a MultiPolygon",
        R"({"type":"MultiPolygon","coordinates":[[)" SQUARE_AT_ORIGIN "],[" SQUARE_AT_TEN "]]}", true, true,
        {} },
    { "a MultiPolygon with a hole",
        R"({"type":"MultiPolygon","coordinates":[[)" SQUARE_AT_ORIGIN "," HOLE_IN_ORIGIN "],[" SQUARE_AT_TEN
        "]]}",
        true, true, { kInteriorMessage } },
    { "a Feature",
        R"({"type":"Feature","properties":{"coordinates":5},"geometry":{"type":"Polygon","coordinates":[)" SQUARE_AT_TEN
        "]}}",
        false, true, {} },
    { "every geometry of a collection counts",
        R"({"type":"FeatureCollection","features":[)"
        R"({"type":"Feature","geometry":{"type":"Polygon","coordinates":[)" SQUARE_AT_ORIGIN "]}},"
        R"({"type":"Feature","geometry":{"type":"Polygon","coordinates":[)" SQUARE_AT_TEN "]}}]}",
        true, true, {} },
    { "a collection's feature without a geometry changes nothing",
        R"({"type":"FeatureCollection","features":[)"
        R"({"type":"Feature","geometry":{"type":"Polygon","coordinates":[)" SQUARE_AT_ORIGIN "]}},"
        R"({"type":"Feature","geometry":null},{"type":"Feature","geometry":{"type":"Point","coordinates":[10.5,10.5]}}]})",
        true, false, {} },
    { "an unknown type", R"({"type":"Circle","coordinates":[)" SQUARE_AT_ORIGIN "]}", false, false, {} },
    { "no type", R"({"coordinates":[)" SQUARE_AT_ORIGIN "]}", false, false, {} },
    { "Polygon coordinates that are no array", R"({"type":"Polygon","coordinates":{"a":1}})", false, false,
        { kPolygonMessage } },
    { "Polygon without coordinates", R"({"type":"Polygon"})", false, false, { kPolygonMessage } },
    { "Polygon without rings", R"({"type":"Polygon","coordinates":[]})", false, false, { kPolygonMessage } },
    { "Polygon with a position of text", R"({"type":"Polygon","coordinates":[[[0,0],["1",0],[1,1]]]})", false,
        false, { kPolygonMessage } },
    { "Polygon with a position of one number", R"({"type":"Polygon","coordinates":[[[0,0],[1],[1,1]]]})",
        false, false, { kPolygonMessage } },
    { "a malformed Polygon keeps the polygons gathered before",
        R"({"type":"FeatureCollection","features":[)"
        R"({"type":"Feature","geometry":{"type":"Polygon","coordinates":[)" SQUARE_AT_ORIGIN "]}},"
        R"({"type":"Feature","geometry":{"type":"Polygon","coordinates":"none"}}]})",
        true, false, { kPolygonMessage } },
    { "MultiPolygon coordinates that are no array", R"({"type":"MultiPolygon","coordinates":7})", false,
        false, { kMultiPolygonMessage } },
    { "a MultiPolygon's malformed polygons are skipped",
        R"({"type":"MultiPolygon","coordinates":[5,[],[[5]],[)" SQUARE_AT_TEN "]]}", false, true,
        { kMultiPolygonMessage, kMultiPolygonMessage, kMultiPolygonMessage } },
    { "members skipped whole, objects in arrays in objects included",
        R"({"properties":[{"a":[{}]},{"geometry":{}}],"bbox":[[{}]],"type":"Polygon","coordinates":[)" SQUARE_AT_ORIGIN
        "]}",
        true, false, {} },
    { "non-object features are skipped",
        R"({"type":"FeatureCollection","features":[1,"a",[],null,{"type":"Feature","geometry":{"type":"Polygon","coordinates":[)" SQUARE_AT_TEN
        "]}}]}",
        false, true, {} },
    { "features that are no array",
        R"({"type":"FeatureCollection","features":{"type":"Polygon","coordinates":[)" SQUARE_AT_TEN "]}}",
        false, false, {} },
    { "a later member of the same name wins",
        R"({"type":"Polygon","coordinates":[)" SQUARE_AT_ORIGIN R"(],"coordinates":[)" SQUARE_AT_TEN "]}",
        false, true, {} },
    { "nested deeper than a geometry looks",
        R"({"type":"Polygon","coordinates":[[[0,0],[1,0],[[[[[1]]]]],[0,1]]]})", false, false,
        { kPolygonMessage } },
};

// Runs the table. Even an unknown type or malformed coordinates must give a region, merely one
// without the polygons in question; null is reserved for files that are no JSON object.
TEST_F(GZRegionTest, ReadsTheLastGeometryOfAGeoJSONFile)
{
    for (const auto& c : kGeoJSONCases) {
        SCOPED_TRACE(c.name);
        // The log grows across the cases of this loop, so only lines added after this point belong
        // to the current case.
        const auto before = loggedLines().size();
        const auto region = readGeoJSON(c.json);
        // Stops the whole test on null, because the following lines dereference the region.
        ASSERT_TRUE(region);
        EXPECT_EQ(region->identifier(), "test");
        EXPECT_EQ(region->containsCoordinate(kInOrigin), c.inOrigin);
        EXPECT_EQ(region->containsCoordinate(kInTen), c.inTen);
        // A single copy supplies both iterators of the range built below.
        const auto lines = loggedLines();
        EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()),
            c.logged);
    }
}

// Only the outer ring survives as a polygon, so a point in the hole counts as inside the region.
TEST_F(GZRegionTest, AHoleOfAPolygonIsInside)
{
    const auto region
        = readGeoJSON(R"({"type":"Polygon","coordinates":[)" SQUARE_AT_ORIGIN "," HOLE_IN_ORIGIN "]}");
    ASSERT_TRUE(region);
    ASSERT_EQ(region->polygons().size(), 1u);
    // The ring writes its first position again at the end, and that closing repeat is kept: four
    // corners give five coordinates.
    EXPECT_EQ(region->polygons().front().coordinateCount(), 5u);
    // The second GeoJSON position is [1,0], longitude 1 and latitude 0, which becomes latitude 0
    // and longitude 1. This catches swapped axes.
    EXPECT_EQ(region->polygons().front().coordinates()[1], (Coordinate2D { 0, 1 }));
    EXPECT_TRUE(region->containsCoordinate({ 0.5, 0.5 }));
}

// Separates two failures. Valid JSON whose top level is no object logs one line; text that is not
// exactly one JSON value logs the parse error first and then the same closing line.
TEST_F(GZRegionTest, AFileThatIsNotAGeoJSONObjectGivesNoRegion)
{
    struct Case {
        const char* name;
        const char* contents;
        // True when the text itself cannot be parsed, which adds one more log line.
        bool parseError;
    };
    // An array is rejected even when it holds a proper geometry, so the reader does not search
    // inside it. A second value after a complete object is a parse error, as is an empty file.
    const Case cases[] = {
        { "an array", "[" SQUARE_AT_ORIGIN "]", false },
        { "an array of geometries", R"([{"type":"Polygon","coordinates":[)" SQUARE_AT_ORIGIN "]}, {}]",
            false },
        { "a number", "42", false },
        { "a text", R"("Polygon")", false },
        { "not JSON", "type: Polygon", true },
        { "cut short", R"({"type":"Polygon","coordinates":[[[0,0],[1,)", true },
        { "two values", R"({"type":"Polygon"} {})", true },
        { "empty", "", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = loggedLines().size();
        EXPECT_FALSE(readGeoJSON(c.contents));
        const auto lines = loggedLines();
        // An assertion that ends the test here keeps the index used below within the log.
        ASSERT_EQ(lines.size(), before + (c.parseError ? 2 : 1));
        if (c.parseError) {
            // Only the prefix is compared; the parser's own description after it is left open.
            EXPECT_TRUE(lines[before].starts_with("An error occurred while parsing the GeoJSON file: "))
                << lines[before];
        }
        EXPECT_EQ(lines.back(),
            "The given file at '" + (dataDir() / "region.geojson").string()
                + "' is not a valid GeoJSON file");
    }
}

// A file that cannot be opened takes the same path as a parse error: null and two lines, of which
// the first gives the reason.
TEST_F(GZRegionTest, AMissingFileGivesNoRegion)
{
    EXPECT_FALSE(GZRegion::regionWithContentsOfGeoJSONFile(dataDir() / "nowhere.geojson", "nowhere"));
    ASSERT_EQ(loggedLines().size(), 2u);
    EXPECT_EQ(
        loggedLines()[0], "An error occurred while parsing the GeoJSON file: the file could not be opened");
}

// Wraps one Polygon in 100000 Feature objects. A reader that called itself for each level could
// exhaust the stack; the innermost geometry must still be found.
TEST_F(GZRegionTest, ADeeplyNestedFileIsReadWithoutRecursion)
{
    std::string json;
    for (int i = 0; i < 100000; ++i)
        json += R"({"type":"Feature","geometry":)";
    json += R"({"type":"Polygon","coordinates":[)" SQUARE_AT_TEN "]}";
    // One closing brace for each Feature opened in the loop; the Polygon has already closed its
    // own.
    json += std::string(100000, '}');
    const auto region = readGeoJSON(json);
    ASSERT_TRUE(region);
    EXPECT_TRUE(region->containsCoordinate(kInTen));
}

TEST_F(GZRegionTest, ARegionOfPolygonsContainsWhatAnyOfThemContains)
{
    // Given directly as latitude and longitude, and without repeating the first corner, so a ring
    // need not be closed explicitly.
    const Coordinate2D square[] = { { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } };
    const auto region = GZRegion::regionWithPolygons({ GZPolygon(square, 4) }, "square");
    EXPECT_EQ(region->identifier(), "square");
    EXPECT_TRUE(region->containsCoordinate(kInOrigin));
    EXPECT_FALSE(region->containsCoordinate(kInTen));
    // Without polygons there is nothing to contain a point, so the answer is false; a missing
    // identifier is accepted.
    EXPECT_FALSE(GZRegion::regionWithPolygons({}, std::nullopt)->containsCoordinate(kInOrigin));
}

// A KML document with one Placemark whose Polygon has the given boundaries' coordinates texts.
std::string kmlDocument(const std::string& outer, const std::string& inner = {})
{
    // The Point's coordinates lie outside the Polygon and must not be read as a boundary; the
    // polygon counts in the tests would show it.
    std::string kml = R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2"><Document><Placemark><name>Area</name>
<Point><coordinates>5,5,0</coordinates></Point>
<Polygon><outerBoundaryIs><LinearRing><coordinates>)"
        + outer + "</coordinates></LinearRing></outerBoundaryIs>";
    // An empty inner text leaves the inner boundary out entirely, rather than writing an empty
    // one.
    if (!inner.empty())
        kml += "<innerBoundaryIs><LinearRing><coordinates>" + inner
            + "</coordinates></LinearRing></innerBoundaryIs>";
    return kml + "</Polygon></Placemark></Document></kml>";
}

// Outer and inner boundaries each become a separate polygon of the region, in contrast to GeoJSON,
// where inner rings are dropped.
TEST_F(GZRegionTest, ReadsEachKMLPolygonBoundaryAsAPolygon)
{
    // Tuples are longitude, latitude and height, separated here by a space and by a mix of
    // newline, tab and space. The tuple 2,0,0 therefore becomes latitude 0, longitude 2, and the
    // heights are discarded.
    const auto triangle = readKML(kmlDocument("0,0,0 2,0,0\n\t 0,2,10.5"));
    ASSERT_EQ(triangle->polygons().size(), 1u);
    const auto& vertices = triangle->polygons().front();
    ASSERT_EQ(vertices.coordinateCount(), 3u);
    EXPECT_EQ(vertices.coordinates()[0], (Coordinate2D { 0, 0 }));
    EXPECT_EQ(vertices.coordinates()[1], (Coordinate2D { 0, 2 }));
    EXPECT_EQ(vertices.coordinates()[2], (Coordinate2D { 2, 0 }));
    EXPECT_FALSE(triangle->identifier());
    EXPECT_TRUE(triangle->containsCoordinate({ 0.5, 0.5 }));

    // The height may be left out.
    const auto pairs = readKML(kmlDocument("0,0 2,0 0,2"));
    ASSERT_EQ(pairs->polygons().size(), 1u);
    EXPECT_EQ(pairs->polygons().front().coordinateCount(), 3u);
    EXPECT_TRUE(pairs->containsCoordinate({ 0.5, 0.5 }));

    // The probe lies in the inner square. It is inside the region because the outer polygon
    // contains it and one containing polygon is enough.
    const auto withHole = readKML(kmlDocument("-1,-1,0 3,-1,0 3,3,0 -1,3,0", "0,0,0 1,0,0 1,1,0 0,1,0"));
    EXPECT_EQ(withHole->polygons().size(), 2u);
    EXPECT_TRUE(withHole->containsCoordinate({ 0.5, 0.5 }));
}

// Unlike the GeoJSON reader, this one returns a region in each failing case, so callers see an
// empty region and not null.
TEST_F(GZRegionTest, AKMLDocumentWithoutPolygonsOrNotWellFormedContainsNothing)
{
    struct Case {
        const char* name;
        std::string kml;
    };
    // The text called "not closed" is cut at 300 characters, inside the closing Placemark tag and
    // just after the complete Polygon. The region must still be empty, so polygons met before a
    // well-formedness error are not kept.
    const Case cases[] = {
        { "no Polygon",
            R"(<kml><Placemark><Point><coordinates>0,0,0 2,0,0 0,2,0</coordinates></Point></Placemark></kml>)" },
        { "not closed", kmlDocument("0,0,0 2,0,0 0,2,0").substr(0, 300) },
        { "not XML", "0,0,0 2,0,0 0,2,0" },
        { "empty", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto region = readKML(c.kml);
        ASSERT_TRUE(region);
        EXPECT_TRUE(region->polygons().empty());
        EXPECT_FALSE(region->containsCoordinate({ 0.5, 0.5 }));
    }
    EXPECT_TRUE(GZRegion::regionWithContentsOfURL(dataDir() / "nowhere.kml")->polygons().empty());
}

// The document is small on disk but huge when expanded. The reader has to return, and with no
// polygon, instead of building the full text.
TEST_F(GZRegionTest, AKMLDocumentWithEntitiesIsNotExpandedWithoutEnd)
{
    // Every entity refers to the one before it ten times: a billion copies if expanded in full.
    std::string kml = R"(<?xml version="1.0"?><!DOCTYPE kml [<!ENTITY a0 "0,0,0 2,0,0 0,2,0 ">)";
    // Defines a1 to a9, each as ten references to its predecessor. One a1 holds 10 copies of the
    // a0 text, a2 holds 100, and a9 holds 10 to the ninth power.
    for (int i = 1; i < 10; ++i) {
        kml += "<!ENTITY a" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j)
            kml += "&a" + std::to_string(i - 1) + ";";
        kml += "\">";
    }
    kml += "]><kml><Polygon><coordinates>&a9;</coordinates></Polygon></kml>";
    const auto region = readKML(kml);
    ASSERT_TRUE(region);
    EXPECT_TRUE(region->polygons().empty());
}

} // namespace
