/*
 * Answers two kinds of map request from the path alone: a tile picture drawn on the spot, and a
 * driving route between two places as JSON. Each answer checks its whole path before it computes
 * anything. Tiles need no stored map, because a hash of the zoom level and the position decides
 * what stands where, so neighbouring tiles agree on the streets they share. Routes are one corner
 * of two straight legs, with the geometry packed as an encoded polyline. No state is kept between
 * requests.
 */
#include "sandbox/MapContent.h"

#include "platform/location/Location.h"

#include "platform/foundation/Json.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace tavo::sandbox {

namespace {

using platform::Color;
using platform::Json;

constexpr int kTileSize = 256;
constexpr int kMaxZoom = 22;
constexpr int kCellsPerTileSide = 4; // Blocks of 64 pixels, at every level.
// 30 km/h in metres per second, about 8.33: 1000 m take 120 s.
constexpr double kTownSpeedMetresPerSecond = 30.0 / 3.6;

// The same few bits for the same place, whichever tile draws it.
std::uint32_t hashOf(std::int64_t a, std::int64_t b, std::int64_t c)
{
    std::uint64_t h = 0x9E3779B97F4A7C15ULL;
    // The values are mixed in one after the other, so their order counts: a column and a row that
    // swap places give another hash. The arithmetic is unsigned, where overflow wraps and is well
    // defined.
    for (std::int64_t v : { a, b, c }) {
        h ^= static_cast<std::uint64_t>(v) + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
        h *= 0xBF58476D1CE4E5B9ULL;
        h ^= h >> 31;
    }
    return static_cast<std::uint32_t>(h);
}

std::optional<long long> parseInteger(std::string_view text)
{
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "12a" stops short of the end and is refused, as are an
    // empty text and a value too large for long long.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

std::optional<double> parseNumber(std::string_view text)
{
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan". A NaN would slip through the callers' range checks,
    // since every comparison with it is false.
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string drawTile(int z, long long x, long long y)
{
    auto image = platform::Image::draw({ kTileSize, kTileSize }, 1, [&](platform::Context& context) {
        context.fillRect({ 0, 0, kTileSize, kTileSize }, Color::fromHex(0xEFEBE3));
        const double cell = double(kTileSize) / kCellsPerTileSide;
        // Columns and rows are counted across the whole level, not within the tile: tile 3 starts
        // at column 12, and its right edge is column 16, where tile 4 starts.
        const long long firstColumn = x * kCellsPerTileSide;
        const long long firstRow = y * kCellsPerTileSide;
        for (int row = 0; row < kCellsPerTileSide; ++row) {
            for (int column = 0; column < kCellsPerTileSide; ++column) {
                const auto kind = hashOf(z, firstColumn + column, firstRow + row) % 8;
                // A cell of 64 pixels keeps a margin of 7 on each side, which leaves a block of 50
                // and a gap of 14 between blocks, wide enough for the 10 pixels of a main road.
                const platform::Rect block { column * cell + 7, row * cell + 7, cell - 14, cell - 14 };
                if (kind == 0)
                    context.fillRect(block, Color::fromHex(0xC8E6C0)); // A park.
                else if (kind == 1)
                    context.fillRect(block, Color::fromHex(0xAAD3EF)); // A pond.
                else
                    context.fillRect(block, Color::fromHex(0xE0DCD4)); // Houses.
            }
        }
        // Streets run along the blocks' edges; which ones, and how wide, depends on the street. The
        // side streets go down first, so that a main road crosses them unbroken.
        for (bool mainRoads : { false, true }) {
            // Both outer edges are included. A street there is centred on the edge, so this tile
            // shows one half of it and the neighbour, hashing the same number, draws the other.
            for (int i = 0; i <= kCellsPerTileSide; ++i) {
                const double at = i * cell;
                // 0 means no street on this edge, 1 a main road, 2 to 5 a side street. The -1 and
                // -2 keep vertical and horizontal streets apart, and both apart from the blocks,
                // whose rows are never negative.
                const auto vertical = hashOf(z, firstColumn + i, -1) % 6;
                const auto horizontal = hashOf(z, firstRow + i, -2) % 6;
                const double width = mainRoads ? 10.0 : 6.0;
                const auto colour = mainRoads ? Color::fromHex(0xF7D27A) : Color::white();
                if (vertical != 0 && (vertical == 1) == mainRoads)
                    context.fillRect({ at - width / 2, 0, width, double(kTileSize) }, colour);
                if (horizontal != 0 && (horizontal == 1) == mainRoads)
                    context.fillRect({ 0, at - width / 2, double(kTileSize), width }, colour);
            }
        }
    });
    // An empty string reports a failed drawing; tileResource turns it into a 500.
    return image ? image->pngData() : std::string();
}

Resource jsonResource(int status, const Json& value)
{
    return { status, "application/json", platform::jsonCompact(value) };
}

void appendPolylineValue(std::string& out, long long value)
{
    // The sign moves to the lowest bit, so that small negative steps stay short: 1 becomes 2, and
    // -1 becomes 1.
    unsigned long long bits = static_cast<unsigned long long>(value) << 1;
    if (value < 0)
        bits = ~bits;
    // Five bits at a time, lowest first; 0x20 marks that more follow, and 63 shifts the result
    // into printable characters. For 100, the bits are 200: 8 with the mark gives 'g', then 6
    // gives 'E'.
    while (bits >= 0x20) {
        out += static_cast<char>((0x20 | (bits & 0x1F)) + 63);
        bits >>= 5;
    }
    out += static_cast<char>(bits + 63);
}

} // namespace

std::string encodePolyline(const std::vector<std::pair<double, double>>& latitudeLongitudes)
{
    std::string out;
    long long previousLat = 0;
    long long previousLon = 0;
    for (const auto& [latitude, longitude] : latitudeLongitudes) {
        // Rounding comes before the subtraction, so the differences add up to the rounded position
        // exactly and no error builds up along the line.
        const auto lat = std::llround(latitude * 1e5);
        const auto lon = std::llround(longitude * 1e5);
        appendPolylineValue(out, lat - previousLat);
        appendPolylineValue(out, lon - previousLon);
        previousLat = lat;
        previousLon = lon;
    }
    return out;
}

Resource tileResource(const std::string& path)
{
    constexpr std::string_view kPrefix = "/tiles/";
    constexpr std::string_view kSuffix = ".png";
    std::string_view rest = path;
    if (!rest.starts_with(kPrefix) || !rest.ends_with(kSuffix))
        return {};
    rest = rest.substr(kPrefix.size(), rest.size() - kPrefix.size() - kSuffix.size());
    const auto firstSlash = rest.find('/');
    // Without a first slash this search starts over at 0 and finds none either, so the check below
    // catches both cases.
    const auto secondSlash = rest.find('/', firstSlash == std::string_view::npos ? 0 : firstSlash + 1);
    if (firstSlash == std::string_view::npos || secondSlash == std::string_view::npos)
        return {};
    auto z = parseInteger(rest.substr(0, firstSlash));
    auto x = parseInteger(rest.substr(firstSlash + 1, secondSlash - firstSlash - 1));
    // Takes all that is left, so a fourth part, as in "1/2/3/4", ends up in this text and fails to
    // parse.
    auto y = parseInteger(rest.substr(secondSlash + 1));
    // The zoom must be in range before the shift below, which is undefined for a negative or too
    // large count.
    if (!z || !x || !y || *z < 0 || *z > kMaxZoom)
        return {};
    // Tiles along one side of the level: at zoom 3 there are 8, numbered 0 to 7.
    const long long side = 1LL << *z;
    if (*x < 0 || *x >= side || *y < 0 || *y >= side)
        return {};
    auto png = drawTile(static_cast<int>(*z), *x, *y);
    if (png.empty())
        return { 500, "text/plain", "the tile could not be drawn" };
    return { 200, "image/png", std::move(png) };
}

Resource routeAnswer(const std::string& path, bool routesAvailable)
{
    constexpr std::string_view kPrefix = "/route/v1/driving/";
    std::string_view rest = path;
    auto invalid = [] {
        return jsonResource(400, { { "code", "InvalidQuery" }, { "message", "Query string malformed" } });
    };
    if (!rest.starts_with(kPrefix))
        return invalid();
    rest.remove_prefix(kPrefix.size());
    if (auto query = rest.find('?'); query != std::string_view::npos)
        rest = rest.substr(0, query);
    // "lon,lat;lon,lat"
    std::vector<std::pair<double, double>> places; // Latitude, longitude.
    while (!rest.empty()) {
        // The last place has no ';' after it, and then runs to the end of the text.
        const auto end = std::min(rest.find(';'), rest.size());
        const auto place = rest.substr(0, end);
        const auto comma = place.find(',');
        if (comma == std::string_view::npos)
            return invalid();
        auto longitude = parseNumber(place.substr(0, comma));
        auto latitude = parseNumber(place.substr(comma + 1));
        if (!longitude || !latitude || std::abs(*latitude) > 90 || std::abs(*longitude) > 180)
            return invalid();
        // The path gives longitude first, but the pairs hold latitude first, as encodePolyline
        // expects.
        places.emplace_back(*latitude, *longitude);
        // The cap matters for the last place, where end + 1 lies past the end. A single ';' after
        // the last place is accepted.
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    if (places.size() != 2)
        return invalid();
    // Tested only after the path has been checked, so a malformed query is reported as such even
    // when no routes are available.
    if (!routesAvailable)
        return jsonResource(400, { { "code", "NoRoute" }, { "message", "Impossible route between points" } });

    const auto [fromLat, fromLon] = places[0];
    const auto [toLat, toLon] = places[1];
    // First along the starting latitude to the destination's longitude, then along that meridian.
    // The distance below sums the same two legs, so it matches the line drawn.
    const std::vector<std::pair<double, double>> path3 { { fromLat, fromLon }, { fromLat, toLon }, { toLat, toLon } };
    const double distance = platform::greatCircleDistance({ fromLat, fromLon }, { fromLat, toLon }) + platform::greatCircleDistance({ fromLat, toLon }, { toLat, toLon });
    const double duration = distance / kTownSpeedMetresPerSecond;
    auto rounded = [](double value) { return std::round(value * 10) / 10; };
    // The waypoints are the requested places themselves, turned back to longitude first.
    Json waypoints = Json::array();
    for (const auto& [latitude, longitude] : places)
        waypoints.push_back({ { "name", "" }, { "location", Json::array({ longitude, latitude }) }, { "distance", 0 } });
    Json route { { "geometry", encodePolyline(path3) }, { "distance", rounded(distance) },
        { "duration", rounded(duration) }, { "weight", rounded(duration) }, { "weight_name", "duration" },
        { "legs", Json::array({ Json { { "distance", rounded(distance) }, { "duration", rounded(duration) },
                      { "summary", "" }, { "steps", Json::array() } } }) } };
    return jsonResource(200, { { "code", "Ok" }, { "routes", Json::array({ route }) }, { "waypoints", waypoints } });
}

} // namespace tavo::sandbox
