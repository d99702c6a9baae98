#pragma once

// A line drawn on a MapView through a list of coordinates: a width (5 points by default), a
// stroke colour, and optionally style spans that colour it piece by piece. A span covers a number
// of segments (fractions allowed) with a solid colour or a gradient; segments past the last span
// take the stroke colour. A geodesic line follows great circles, subdivided finely enough to look
// curved. Spans may be replaced every frame. Held by std::shared_ptr; main thread only.
//
//   auto route = platform::map::PolylineOverlay::create(platform::Polyline(coordinates));
//   route->setSpans({ { LineStyle::solid(grey), 2.5 }, { LineStyle::gradient(grey, blue), 1 } });
//   route->setSpans(PolylineOverlay::spansForPattern(route->path(), { dark, clear, 50, 50 }));
//   map->addPolyline(route);

#include "platform/graphics/Color.h"
#include "platform/location/Polyline.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::map {

class MapView;

// The point `fraction` of the way from `from` to `to` along their great circle; fractions beyond
// 0..1 carry on along it past either end.
Coordinate2D interpolateAlongGreatCircle(Coordinate2D from, Coordinate2D to, double fraction);

struct LineStyle {
    Color from;
    Color to;
    static LineStyle solid(Color c) { return { c, c }; }
    static LineStyle gradient(Color from, Color to) { return { from, to }; }
    bool isGradient() const { return !(from == to); }
    bool operator==(const LineStyle&) const = default;
};

struct StyleSpan {
    LineStyle style;
    double segments { 1 };
    bool operator==(const StyleSpan&) const = default;
};

// Two styles alternating along the line, by ground length.
struct StylePattern {
    LineStyle first;
    LineStyle second;
    double firstMetres { 0 };
    double secondMetres { 0 };
};

class PolylineOverlay {
public:
    static std::shared_ptr<PolylineOverlay> create(Polyline path = {});
    explicit PolylineOverlay(Polyline path);

    const Polyline& path() const { return m_path; }
    void setPath(Polyline);
    double width() const { return m_width; }
    void setWidth(double);
    Color strokeColor() const { return m_strokeColor; }
    void setStrokeColor(Color);
    bool isGeodesic() const { return m_geodesic; }
    void setGeodesic(bool);
    const std::vector<StyleSpan>& spans() const { return m_spans; }
    void setSpans(std::vector<StyleSpan>);
    int zIndex() const { return m_zIndex; }
    void setZIndex(int);

    std::shared_ptr<MapView> map() const { return m_map.lock(); }
    void removeFromMap();

    // The spans that draw the pattern along the path. At most kMaximumPatternSpans: a pattern too
    // fine for the line's length ends there, the rest taking the stroke colour.
    static constexpr std::size_t kMaximumPatternSpans = 4096;
    static std::vector<StyleSpan> spansForPattern(const Polyline&, const StylePattern&);

    // A stretch of the line in one style, from segment position `start` to `end` (segment i runs
    // from i to i + 1), coloured from `startColor` to `endColor`. Neighbouring stretches of one
    // solid colour are one piece.
    struct Piece {
        double start { 0 };
        double end { 0 };
        Color startColor;
        Color endColor;
        bool operator==(const Piece&) const = default;
    };
    std::vector<Piece> pieces() const;

    // The coordinate at a segment position: along the great circle when geodesic, else straight
    // on the map.
    Coordinate2D coordinateAt(double position) const;
    // The coordinates a stretch is drawn through, subdivided along great circles when geodesic.
    std::vector<Coordinate2D> coordinatesBetween(double start, double end) const;

private:
    friend class MapView;
    void changed();

    Polyline m_path;
    double m_width { 5 };
    Color m_strokeColor { Color::fromHex(0x1FBAD6) };
    bool m_geodesic { false };
    std::vector<StyleSpan> m_spans;
    int m_zIndex { 0 };
    std::weak_ptr<MapView> m_map;
    std::uint64_t m_version { 0 };
};

} // namespace platform::map
