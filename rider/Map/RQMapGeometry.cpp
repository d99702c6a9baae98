/*
 * Converts between geographic coordinates, spans and the pixel grid of zoom level 21, and decodes
 * and cuts route lines. Zoom and region functions go through that grid, where one level down
 * doubles the pixels a screen point covers. The decoder reads values in pairs through one shared
 * position and gives up the whole path at the first bad value. Nothing here keeps state, so each
 * result depends on the arguments alone.
 */
#include "rider/Map/RQMapGeometry.h"

#include "rider/Location/RQPolylineNearestPoint.h"

#include "platform/location/Polyline.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

namespace rider {

namespace {

constexpr double R = kRQMapPixelRadiusAtZoom21;
constexpr double O = kRQMapPixelOffsetAtZoom21;

// Rows grow southwards. Row O gives exp(0) = 1 and atan(1) = pi/4, so latitude 0; a larger row
// gives a negative latitude.
double latitudeForPixelRow(double y)
{
    return (std::numbers::pi / 2 - 2 * std::atan(std::exp((std::round(y) - O) / R))) * 180 / std::numbers::pi;
}

double longitudeForPixelColumn(double x) { return (x - O) / R * 180 / std::numbers::pi; }

// One signed value of the encoded polyline format starting at `position`, which moves past it;
// none when the text ends inside the value, holds a character outside the format or the value is
// too long for any coordinate.
std::optional<std::int64_t> decodeValue(std::string_view text, std::size_t& position)
{
    std::uint64_t result = 0;
    unsigned shift = 0;
    while (true) {
        // Checked before each read, so a value may take eight groups of five bits (shifts 0 to
        // 35); a ninth is refused, which also keeps the shift below the width of 64 bits.
        if (position >= text.size() || shift > 35)
            return std::nullopt;
        const int chunk = static_cast<unsigned char>(text[position++]) - 63;
        if (chunk < 0 || chunk > 63)
            return std::nullopt;
        result |= static_cast<std::uint64_t>(chunk & 0x1f) << shift;
        shift += 5;
        if (chunk < 0x20)
            break;
    }
    const auto magnitude = static_cast<std::int64_t>(result >> 1);
    // The lowest bit carries the sign: 2 becomes 1, 1 becomes -1 and 3 becomes -2.
    return (result & 1) ? ~magnitude : magnitude;
}

} // namespace

double RQMapZoomLevelForLongitudeDelta(const platform::CoordinateRegion& region, double width)
{
    // The span in level 21 pixels, divided by the width, tells how many halvings separate it from
    // level 21. A span of 360 degrees is 2^29 pixels; at width 512 that leaves 2^20, hence zoom 1.
    const double zoom = 21 - std::log2(region.span.longitudeDelta * R * std::numbers::pi / (180 * width));
    // Also catches the not-a-number of a degenerate region or width.
    return zoom > 0 ? zoom : 0;
}

platform::CoordinateRegion RQMapRegionForCenterAndZoomLevel(
    platform::Coordinate2D center, RQMapZoomLevel zoomLevel, double width, double height)
{
    const double s = std::sin(center.latitude * std::numbers::pi / 180);
    const double y0 = std::round(O - R * std::log((1 + s) / (1 - s)) / 2);
    // Level 21 gives 1, level 20 gives 2. kRQMapKeepZoomLevel must be replaced by a real level
    // before the call, since as a number it makes the scale, and so the span, zero.
    const double scale = std::exp2(21.0 - static_cast<double>(zoomLevel));
    const double scaledHeight = height * scale;
    const double top = y0 - scaledHeight / 2;
    const double bottom = top + scaledHeight;
    const double latitudeDelta = (latitudeForPixelRow(top) - latitudeForPixelRow(bottom)) / 2;

    const double x0 = std::round(center.longitude * R * std::numbers::pi / 180 + O);
    const double scaledWidth = width * scale;
    const double left = x0 - scaledWidth / 2;
    // At level 16 a width of 320 covers 320 * 32 = 10240 pixels, about 0.00687 degrees, so the
    // half returned is about 0.00343.
    const double longitudeDelta
        = (longitudeForPixelColumn(std::round(left + scaledWidth)) - longitudeForPixelColumn(std::round(left))) / 2;
    return { center, { latitudeDelta, longitudeDelta } };
}

bool RQCoordinatesEqual(platform::Coordinate2D a, platform::Coordinate2D b)
{
    constexpr double tolerance = 1.0 / (1 << 23);
    return std::fabs(a.latitude - b.latitude) <= tolerance && std::fabs(a.longitude - b.longitude) <= tolerance;
}

double RQDistanceBetweenCoordinates(platform::Coordinate2D a, platform::Coordinate2D b)
{
    return platform::greatCircleDistance(a, b);
}

platform::CoordinateRegion RQRegionThatFitsCenterCoordinate(platform::Coordinate2D center, platform::Coordinate2D edge)
{
    const double latitudeDelta = std::fabs(center.latitude - edge.latitude);
    const double longitudeDelta = std::fabs(center.longitude - edge.longitude);
    return { center,
        { latitudeDelta < kRQMapMinimumFittedDelta ? kRQMapMinimumFittedDelta : latitudeDelta,
            longitudeDelta < kRQMapMinimumFittedDelta ? kRQMapMinimumFittedDelta : longitudeDelta } };
}

platform::CoordinateRegion RQRegionThatFitsCoordinates(platform::Coordinate2D first, platform::Coordinate2D second)
{
    const platform::Coordinate2D middle { (first.latitude + second.latitude) / 2,
        (first.longitude + second.longitude) / 2 };
    // The middle is equally far from both, so measuring to one is enough: latitudes 10 and 10.02
    // give middle 10.01 and delta 0.01.
    return RQRegionThatFitsCenterCoordinate(middle, second);
}

std::vector<platform::Coordinate2D> RQDecodeEncodedPolyline(std::string_view encoded)
{
    std::vector<platform::Coordinate2D> coordinates;
    // Each pair is a step from the previous point. Summing whole hundred-thousandths keeps
    // rounding errors from building up along the line.
    std::int64_t latitude = 0;
    std::int64_t longitude = 0;
    std::size_t position = 0;
    while (position < encoded.size()) {
        const auto latitudeStep = decodeValue(encoded, position);
        if (!latitudeStep)
            return {};
        const auto longitudeStep = decodeValue(encoded, position);
        if (!longitudeStep)
            return {};
        latitude += *latitudeStep;
        longitude += *longitudeStep;
        const platform::Coordinate2D coordinate { static_cast<double>(latitude) / 1e5,
            static_cast<double>(longitude) / 1e5 };
        if (!platform::isValidCoordinate(coordinate))
            return {};
        coordinates.push_back(coordinate);
    }
    return coordinates;
}

std::vector<platform::Coordinate2D> RQRouteLineCutFromCoordinate(
    const std::vector<platform::Coordinate2D>& line, platform::Coordinate2D cut)
{
    // Without a position to cut at (a vehicle not yet located), the whole route is still the route.
    if (line.size() < 3 || !platform::isValidCoordinate(cut))
        return line;
    std::size_t segment = 0;
    const auto nearest = RQPolylineClosestCoordinate(cut, platform::Polyline(line), &segment);
    std::vector<platform::Coordinate2D> ahead;
    // The nearest point replaces all points up to and including `segment`: with 5 points and
    // segment 2 the result is the nearest point, then points 3 and 4, which makes 5 - 2 = 3.
    ahead.reserve(line.size() - segment);
    ahead.push_back(nearest);
    ahead.insert(ahead.end(), line.begin() + static_cast<std::ptrdiff_t>(segment) + 1, line.end());
    return ahead;
}

} // namespace rider
