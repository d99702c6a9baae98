#pragma once

// A vector outline built from lines, curves and arcs, in points. A plain value: fill or stroke
// it through a Context, test points against it, or hand it to a shape layer or a shadow.
//
//   auto card = platform::Path::roundedRect(bounds, 8);
//   platform::Path ring;
//   ring.addEllipse(outer);
//   ring.addEllipse(inner);
//   ring.setEvenOdd(true);              // the inner ellipse becomes a hole
//   bool hit = ring.contains(point);

#include "platform/graphics/Geometry.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace platform {

// Radii of the four corners of a rounded rect.
struct CornerRadii {
    double topLeft { 0 };
    double topRight { 0 };
    double bottomRight { 0 };
    double bottomLeft { 0 };

    static constexpr CornerRadii all(double r) { return { r, r, r, r }; }
    bool operator==(const CornerRadii&) const = default;
    bool isZero() const { return topLeft <= 0 && topRight <= 0 && bottomRight <= 0 && bottomLeft <= 0; }
};

class Path {
public:
    enum class ElementType { MoveTo, LineTo, CurveTo, Close };
    // Quadratic curves and arcs are stored as cubic curves, so every element is one of these.
    struct Element {
        ElementType type;
        Point points[3];
        bool operator==(const Element&) const = default;
    };

    Path() = default;
    static Path rect(const Rect&);
    // Radii larger than half the shorter side are reduced to it, as a pill shape expects.
    static Path roundedRect(const Rect&, double radius);
    static Path roundedRect(const Rect&, const CornerRadii&);
    static Path ellipse(const Rect&);
    static Path circle(Point center, double radius);

    void moveTo(Point);
    // A line from the current point; starts a subpath at the point when there is none.
    void lineTo(Point);
    void curveTo(Point control1, Point control2, Point end);
    void quadCurveTo(Point control, Point end);
    // An arc of the circle around `center`, from angle `start` to `end` (radians, 0 along +x,
    // growing clockwise on the screen). `clockwise` picks the direction on the screen. A line
    // joins the current point, if any, to the arc's start, so arcs chain into one outline.
    void addArc(Point center, double radius, double start, double end, bool clockwise);
    void close();
    void addRect(const Rect&);
    void addRoundedRect(const Rect&, const CornerRadii&);
    void addEllipse(const Rect&);
    void addPath(const Path&);

    // Even-odd: a point is inside when a ray from it crosses the outline an odd number of times.
    // Otherwise non-zero winding (the default).
    bool evenOdd() const { return m_evenOdd; }
    void setEvenOdd(bool evenOdd) { m_evenOdd = evenOdd; }

    // Room for `elements` more elements, so an outline built element by element allocates once.
    void reserve(std::size_t elements);
    bool isEmpty() const { return m_elements.empty(); }
    const std::vector<Element>& elements() const { return m_elements; }
    std::optional<Point> currentPoint() const;
    // The smallest rect holding every point of the outline (curves included exactly).
    Rect bounds() const;
    // Whether a fill of the path would cover `point`, under the path's fill rule.
    bool contains(Point) const;
    Path transformed(const AffineTransform&) const;

    // A hash of the outline and rule, for caches (shadow masks) keyed by shape.
    std::size_t hash() const;
    bool operator==(const Path&) const = default;

private:
    std::vector<Element> m_elements;
    std::optional<Point> m_current;
    std::optional<Point> m_subpathStart;
    bool m_evenOdd { false };
};

} // namespace platform
