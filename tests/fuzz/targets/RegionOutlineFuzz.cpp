/*
 * Writes the input to a file and reads it as a region, once as GeoJSON and once as KML. Both
 * readings must give finite vertices that the region itself contains. For GeoJSON a second, plain
 * reader walks the parsed tree, and its polygons and log lines must equal those of the region
 * reader, in the same order. A change to which shapes are accepted, or to a log text, therefore
 * has to be made in both readers.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Log.h"
#include "rider/Models/Location/GZRegion.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace tavo::fuzz {

namespace {

using nlohmann::json;

// Every vertex is a coordinate of finite numbers, and the region contains each of its vertices.
void checkVertices(const rider::GZRegion& region)
{
    for (const auto& polygon : region.polygons()) {
        for (std::uint32_t i = 0; i < polygon.coordinateCount(); ++i) {
            const auto vertex = polygon.coordinates()[i];
            FUZZ_CHECK(
                std::isfinite(vertex.latitude) && std::isfinite(vertex.longitude), "a vertex is not finite");
            // The region is asked, not the single polygon, and a point on the outline has to count
            // as inside.
            FUZZ_CHECK(region.containsCoordinate(vertex), "the region does not contain one of its vertices");
        }
    }
}

// The same reading done the plain way, on the whole document's tree: what the streaming reader
// must agree with.
struct TreeReading {
    std::vector<std::string> logLines;
    std::vector<rider::GZPolygon> polygons;

    // One bad position rejects the whole ring, while an empty array gives an empty ring rather
    // than none.
    static std::optional<std::vector<platform::Coordinate2D>> ring(const json& value)
    {
        if (!value.is_array())
            return std::nullopt;
        std::vector<platform::Coordinate2D> coordinates;
        for (const auto& position : value) {
            // Longitude comes first in the file: [10, 20] becomes latitude 20, longitude 10.
            // Further elements, such as an altitude, are ignored.
            if (!position.is_array() || position.size() < 2 || !position[0].is_number()
                || !position[1].is_number())
                return std::nullopt;
            const double longitude = position[0].get<double>();
            const double latitude = position[1].get<double>();
            if (!std::isfinite(longitude) || !std::isfinite(latitude))
                return std::nullopt;
            coordinates.push_back({ latitude, longitude });
        }
        return coordinates;
    }

    // Walks depth first in document order, which fixes the order of polygons and log lines. An
    // object without a string "type", or with a type not handled here, adds nothing and logs
    // nothing.
    void process(const json& object)
    {
        if (!object.is_object() || !object.contains("type") || !object["type"].is_string())
            return;
        const auto type = object["type"].get<std::string>();
        // A null value stands for missing coordinates; it is no array, so both polygon types log
        // it as an error.
        const json none;
        const json& coordinates = object.contains("coordinates") ? object["coordinates"] : none;
        if (type == "FeatureCollection" && object.contains("features") && object["features"].is_array()) {
            for (const auto& feature : object["features"])
                process(feature);
        } else if (type == "Feature" && object.contains("geometry")) {
            process(object["geometry"]);
        } else if (type == "Polygon") {
            // Only the first ring is read; further rings of a Polygon are dropped without a log
            // line, unlike those in a MultiPolygon.
            auto outer = coordinates.is_array() && !coordinates.empty() ? ring(coordinates[0]) : std::nullopt;
            if (outer)
                polygons.emplace_back(std::move(*outer));
            else
                logLines.push_back(
                    "The \"coordinates\" member of Polygon objects must be an array of coordinate arrays");
        } else if (type == "MultiPolygon") {
            const std::string message = "The \"coordinates\" member of MultiPolygon objects must be an array "
                                        "of Polygon coordinate arrays";
            if (!coordinates.is_array()) {
                logLines.push_back(message);
                return;
            }
            for (const auto& polygon : coordinates) {
                auto outer = polygon.is_array() && !polygon.empty() ? ring(polygon[0]) : std::nullopt;
                // A bad polygon costs one log line and the rest are still read. With a good ring
                // plus a hole, followed by an empty array, the result is one polygon and two
                // lines: the interior notice, then the error.
                if (!outer) {
                    logLines.push_back(message);
                    continue;
                }
                if (polygon.size() > 1)
                    logLines.push_back(
                        "Polygon has interior polygons. This is not currently supported - interior "
                        "polygons will be ignored.");
                polygons.emplace_back(std::move(*outer));
            }
        }
    }
};

// Whether `value` nests no deeper than `limit`, looked at without going deeper than that.
bool nestsAtMost(const json& value, int limit)
{
    // Scalars take no level: with limit 1, [1] passes and [[1]] does not. At limit 0 even an empty
    // array fails.
    if (!value.is_structured())
        return true;
    if (limit == 0)
        return false;
    for (const auto& element : value) {
        if (!nestsAtMost(element, limit - 1))
            return false;
    }
    return true;
}

} // namespace

int fuzzGeoJSONRegion(const std::uint8_t* data, std::size_t size)
{
    const auto& directory = startInput();
    const std::string_view text = asText(data, size);
    const auto path = directory / "region.geojson";
    writeFile(path, text);

    std::vector<std::string> logged;
    platform::setLogSinkForTesting([&logged](const std::string& line) { logged.push_back(line); });
    const auto region = rider::GZRegion::regionWithContentsOfGeoJSONFile(path, "fuzz");
    // The first sink holds a reference to the local vector, so it must be replaced before this
    // function returns.
    platform::setLogSinkForTesting([](const std::string&) {});

    const json tree = json::parse(text, nullptr, false);
    const bool isObject = !tree.is_discarded() && tree.is_object();
    // Any JSON object must give a region, even one without a "type"; everything else, malformed
    // text included, must give none.
    FUZZ_CHECK(bool(region) == isObject,
        isObject ? "a GeoJSON object gave no region" : "a region came from no GeoJSON object");
    if (!region)
        return 0;
    checkVertices(*region);
    // The tree reader calls itself for each nested feature, so documents deeper than 64 levels get
    // only the vertex check.
    if (nestsAtMost(tree, 64)) {
        TreeReading reading;
        reading.process(tree);
        FUZZ_CHECK(
            region->polygons() == reading.polygons, "the streamed polygons differ from those of the tree");
        FUZZ_CHECK(logged == reading.logLines, "the streamed reading logged other lines than the tree's");
    }
    return 0;
}

int fuzzKMLRegion(const std::uint8_t* data, std::size_t size)
{
    const auto& directory = startInput();
    const auto path = directory / "region.kml";
    writeFile(path, asText(data, size));
    const auto region = rider::GZRegion::regionWithContentsOfURL(path);
    // Unlike the GeoJSON case, every input must give a region here, even empty or malformed text.
    FUZZ_CHECK(region, "a KML document gave no region");
    FUZZ_CHECK(!region->identifier(), "a KML region has an identifier");
    checkVertices(*region);
    return 0;
}

} // namespace tavo::fuzz
