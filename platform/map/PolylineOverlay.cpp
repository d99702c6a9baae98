/*
 * Holds a line's path and style and works out the coloured pieces and coordinates to draw it from.
 * Places along the line are counted in segments, not metres: 2.5 is the middle of the third
 * segment. pieces() splits the line by colour into ranges of such positions, and
 * coordinatesBetween() turns a range into coordinates, adding points along great circles when the
 * line is geodesic. The setters raise the version through changed() and notify the map, if there
 * is one.
 */
#include "platform/map/PolylineOverlay.h"

#include "platform/location/MapPoint.h"
#include "platform/map/MapView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::map {

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
// Great circles are drawn as straight pieces of at most this arc.
constexpr double kGeodesicStepDegrees = 1.0;
constexpr double kLengthTolerance = 1e-6;

struct Vector3 {
    double x, y, z;
};

// A unit vector from the globe's centre: x points to latitude 0, longitude 0, and z to the north
// pole.
Vector3 toVector(Coordinate2D c)
{
    const double lat = c.latitude * kRadiansPerDegree, lng = c.longitude * kRadiansPerDegree;
    return { std::cos(lat) * std::cos(lng), std::cos(lat) * std::sin(lng), std::sin(lat) };
}

double arcBetween(Coordinate2D a, Coordinate2D b)
{
    const Vector3 u = toVector(a), v = toVector(b);
    // Rounding can lift the product of two equal unit vectors just above 1, where acos would give
    // NaN.
    return std::acos(std::clamp(u.x * v.x + u.y * v.y + u.z * v.z, -1.0, 1.0));
}

} // namespace

Coordinate2D interpolateAlongGreatCircle(Coordinate2D a, Coordinate2D b, double fraction)
{
    const double arc = arcBetween(a, b);
    // For points this close the sine below would be near zero and the weights would divide by it.
    if (arc < 1e-12)
        return a;
    const Vector3 u = toVector(a), v = toVector(b);
    const double s = std::sin(arc);
    // The weights keep the point moving evenly along the arc. Halfway along a 90 degree arc both
    // are sin 45 / sin 90, about 0.707.
    const double wa = std::sin((1 - fraction) * arc) / s, wb = std::sin(fraction * arc) / s;
    const Vector3 p { wa * u.x + wb * v.x, wa * u.y + wb * v.y, wa * u.z + wb * v.z };
    return { std::atan2(p.z, std::hypot(p.x, p.y)) / kRadiansPerDegree, std::atan2(p.y, p.x) / kRadiansPerDegree };
}

namespace {

int geodesicSteps(Coordinate2D a, Coordinate2D b)
{
    // An arc of 10.4 degrees takes 11 steps. The small subtraction keeps rounding just above a
    // whole degree from adding one, and equal points still get one step.
    return std::clamp(static_cast<int>(std::ceil(arcBetween(a, b) / kRadiansPerDegree / kGeodesicStepDegrees - 1e-9)), 1, 180);
}

} // namespace

std::shared_ptr<PolylineOverlay> PolylineOverlay::create(Polyline path)
{
    return std::make_shared<PolylineOverlay>(std::move(path));
}

PolylineOverlay::PolylineOverlay(Polyline path)
    : m_path(std::move(path))
{
}

void PolylineOverlay::setPath(Polyline path)
{
    m_path = std::move(path);
    changed();
}

void PolylineOverlay::setWidth(double width)
{
    // A negative width, or NaN, becomes 0.
    m_width = std::max(0.0, width);
    changed();
}

void PolylineOverlay::setStrokeColor(Color color)
{
    m_strokeColor = color;
    changed();
}

void PolylineOverlay::setGeodesic(bool geodesic)
{
    m_geodesic = geodesic;
    changed();
}

void PolylineOverlay::setSpans(std::vector<StyleSpan> spans)
{
    // Equal spans leave the version alone, so setting them again causes no redraw.
    if (spans == m_spans)
        return;
    m_spans = std::move(spans);
    changed();
}

void PolylineOverlay::setZIndex(int z)
{
    m_zIndex = z;
    changed();
}

void PolylineOverlay::removeFromMap()
{
    if (auto map = m_map.lock())
        map->removePolyline(*this);
}

void PolylineOverlay::changed()
{
    ++m_version;
    if (auto map = m_map.lock())
        map->polylineDidChange(*this);
}

// Dashes are measured in metres but returned in segments. On segments of 100 m and 200 m, a
// pattern of 150 m and 50 m gives spans of 1.25, 0.25 and a cut-off 0.5.
std::vector<StyleSpan> PolylineOverlay::spansForPattern(const Polyline& path, const StylePattern& pattern)
{
    std::vector<StyleSpan> spans;
    // Written as negations so that NaN lengths are refused too.
    if (!(pattern.firstMetres > 0) || !(pattern.secondMetres > 0) || path.pointCount() < 2)
        return spans;
    const auto& coordinates = path.coordinates();
    bool first = true;
    double left = pattern.firstMetres;
    double segments = 0;
    for (std::size_t i = 0; i + 1 < coordinates.size(); ++i) {
        const double length = greatCircleDistance(coordinates[i], coordinates[i + 1]);
        if (!(length > 0)) {
            // A segment without length still counts as a whole one; otherwise all later spans
            // would slip back along the path.
            segments += 1;
            continue;
        }
        double remaining = length;
        while (remaining > 0) {
            const double take = std::min(left, remaining);
            segments += take / length;
            left -= take;
            remaining -= take;
            // Rounding leaves crumbs of metres; they end the dash as well.
            if (left <= kLengthTolerance) {
                spans.push_back({ first ? pattern.first : pattern.second, segments });
                // At the limit the rest of the path gets no span, and pieces() draws it in the
                // stroke colour.
                if (spans.size() == kMaximumPatternSpans)
                    return spans;
                segments = 0;
                first = !first;
                left = first ? pattern.firstMetres : pattern.secondMetres;
            }
        }
    }
    // The dash that the path's end cuts short is kept at the length it reached.
    if (segments * double(coordinates.size()) > 1e-9)
        spans.push_back({ first ? pattern.first : pattern.second, segments });
    return spans;
}

std::vector<PolylineOverlay::Piece> PolylineOverlay::pieces() const
{
    std::vector<Piece> pieces;
    if (m_path.pointCount() < 2)
        return pieces;
    const double count = static_cast<double>(m_path.pointCount() - 1);
    auto add = [&](double start, double end, Color a, Color b) {
        if (!(end > start))
            return;
        // Only touching pieces of one same solid colour are merged; a gradient must keep its own
        // start and end.
        if (!pieces.empty() && a == b && pieces.back().startColor == pieces.back().endColor
            && pieces.back().endColor == a && pieces.back().end == start) {
            pieces.back().end = end;
            return;
        }
        pieces.push_back({ start, end, a, b });
    };
    double position = 0;
    for (const StyleSpan& span : m_spans) {
        if (position >= count)
            break;
        // Skipped spans do not advance the position, so the next one starts where the last valid
        // one ended.
        if (!(span.segments > 0) || !std::isfinite(span.segments))
            continue;
        const double end = std::min(position + span.segments, count);
        // The share of the span that fits on the path. A span of 4 segments starting at 1 on a
        // 3-segment line reaches 0.5, so its gradient stops at the halfway colour.
        const double reached = (end - position) / span.segments;
        add(position, end, span.style.from, interpolate(span.style.from, span.style.to, reached));
        position = end;
    }
    // Whatever the spans leave uncovered; add() drops it when they reach the end.
    add(position, count, m_strokeColor, m_strokeColor);
    return pieces;
}

Coordinate2D PolylineOverlay::coordinateAt(double position) const
{
    const auto& coordinates = m_path.coordinates();
    if (coordinates.empty())
        return kInvalidCoordinate;
    const double last = static_cast<double>(coordinates.size() - 1);
    position = std::clamp(position, 0.0, last);
    const auto i = std::min(static_cast<std::size_t>(position), coordinates.size() - 1);
    // The last point starts no segment, so there is nothing to interpolate towards.
    if (i + 1 >= coordinates.size())
        return coordinates.back();
    const double f = position - static_cast<double>(i);
    if (m_geodesic)
        return interpolateAlongGreatCircle(coordinates[i], coordinates[i + 1], f);
    // Mixed in map points, not degrees, so the result lies on the straight line drawn between the
    // two points.
    const MapPoint a = m_path.points()[i], b = m_path.points()[i + 1];
    return coordinateForMapPoint({ a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f });
}

std::vector<Coordinate2D> PolylineOverlay::coordinatesBetween(double start, double end) const
{
    std::vector<Coordinate2D> result;
    const auto& coordinates = m_path.coordinates();
    // A reversed or NaN range gives an empty result, while start equal to end gives the same
    // coordinate twice.
    if (coordinates.size() < 2 || !(end >= start))
        return result;
    result.push_back(coordinateAt(start));
    for (auto i = static_cast<std::size_t>(std::max(0.0, std::floor(start))); i + 1 < coordinates.size() && double(i) < end;
         ++i) {
        // Steps divide the whole segment, not the part asked for, so the added points fall in the
        // same places for every range.
        const int steps = m_geodesic ? geodesicSteps(coordinates[i], coordinates[i + 1]) : 1;
        for (int k = 1; k <= steps; ++k) {
            const double position = double(i) + double(k) / steps;
            // Strictly inside, because both ends are added separately. From 0.5 to 2.5 on a plain
            // line the result is the points at 0.5, 1, 2 and 2.5.
            if (position > start && position < end)
                result.push_back(coordinateAt(position));
        }
    }
    result.push_back(coordinateAt(end));
    return result;
}

} // namespace platform::map
