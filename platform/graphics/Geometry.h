#pragma once

// Plain geometry values in points (doubles), with the usual rectangle and transform arithmetic.
// The y axis points down, as on the screen: minY is the top edge of a rect.
//
//   platform::Rect card { { 16, 100 }, { 343, 80 } };
//   auto inner = card.inset({ 8, 12, 8, 12 });
//   auto moved = card.applying(platform::AffineTransform::translation(0, -20));

#include <ostream>

namespace platform {

struct AffineTransform;

struct Point {
    double x { 0 };
    double y { 0 };

    static constexpr Point zero() { return {}; }
    bool operator==(const Point&) const = default;
    Point operator+(Point o) const { return { x + o.x, y + o.y }; }
    Point operator-(Point o) const { return { x - o.x, y - o.y }; }
    Point operator*(double f) const { return { x * f, y * f }; }
    Point applying(const AffineTransform&) const;
    double distanceTo(Point) const;
};

struct Size {
    double width { 0 };
    double height { 0 };

    static constexpr Size zero() { return {}; }
    bool operator==(const Size&) const = default;
    Size operator*(double f) const { return { width * f, height * f }; }
    bool isEmpty() const { return width <= 0 || height <= 0; }
    // The transform's linear part applied to (width, height); the translation is ignored.
    Size applying(const AffineTransform&) const;
};

// Distances inward from each edge of a rect (negative values grow it).
struct EdgeInsets {
    double top { 0 };
    double left { 0 };
    double bottom { 0 };
    double right { 0 };

    static constexpr EdgeInsets zero() { return {}; }
    static constexpr EdgeInsets all(double d) { return { d, d, d, d }; }
    bool operator==(const EdgeInsets&) const = default;
    double horizontal() const { return left + right; }
    double vertical() const { return top + bottom; }
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point o, Size s)
        : origin(o)
        , size(s)
    {
    }
    constexpr Rect(double x, double y, double width, double height)
        : origin { x, y }
        , size { width, height }
    {
    }
    static constexpr Rect zero() { return {}; }
    bool operator==(const Rect&) const = default;

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    // Edges of the standardized rect, so a negative width or height still gives min <= max.
    double minX() const;
    double midX() const;
    double maxX() const;
    double minY() const;
    double midY() const;
    double maxY() const;
    Point center() const { return { midX(), midY() }; }

    // True when the width or the height is zero or negative: such a rect covers no point.
    bool isEmpty() const { return size.isEmpty(); }
    // The same rect with a non-negative width and height.
    Rect standardized() const;
    // Half-open: the left and top edges are inside, the right and bottom edges are not.
    bool contains(Point) const;
    bool contains(const Rect&) const;
    bool intersects(const Rect&) const;

    Rect insetBy(double dx, double dy) const;
    Rect inset(const EdgeInsets&) const;
    Rect offsetBy(double dx, double dy) const;
    // The common part; Rect::zero() when the two do not overlap.
    Rect intersection(const Rect&) const;
    // The smallest rect holding both; an empty rect adds nothing.
    Rect unionWith(const Rect&) const;
    // The smallest rect with whole-number edges that holds this one.
    Rect integral() const;
    // Edges rounded outwards to whole device pixels at `scale` (pixels per point).
    Rect integral(double scale) const;
    // The bounding box of the four transformed corners.
    Rect applying(const AffineTransform&) const;
};

// A 2-D affine map: (x, y) -> (a*x + c*y + tx, b*x + d*y + ty).
struct AffineTransform {
    double a { 1 };
    double b { 0 };
    double c { 0 };
    double d { 1 };
    double tx { 0 };
    double ty { 0 };

    static constexpr AffineTransform identity() { return {}; }
    static constexpr AffineTransform translation(double x, double y) { return { 1, 0, 0, 1, x, y }; }
    static constexpr AffineTransform scale(double sx, double sy) { return { sx, 0, 0, sy, 0, 0 }; }
    // Rotation by `radians`; positive turns clockwise on the screen (y down).
    static AffineTransform rotation(double radians);
    bool operator==(const AffineTransform&) const = default;
    bool isIdentity() const { return *this == identity(); }

    // This transform applied after `first`: the result maps p to this(first(p)).
    AffineTransform after(const AffineTransform& first) const;
    // `then` applied after this transform: the result maps p to then(this(p)).
    AffineTransform concatenating(const AffineTransform& then) const { return then.after(*this); }
    // Each adds its step before this transform, so the step acts in this transform's local
    // space: translated(10, 0) of a rotation moves along the rotated x axis.
    AffineTransform translated(double x, double y) const { return after(translation(x, y)); }
    AffineTransform scaled(double sx, double sy) const { return after(scale(sx, sy)); }
    AffineTransform rotated(double radians) const { return after(rotation(radians)); }

    double determinant() const { return a * d - b * c; }
    bool isInvertible() const;
    // The inverse; the transform itself when it cannot be inverted (a zero scale).
    AffineTransform inverted() const;

    Point apply(Point p) const { return { a * p.x + c * p.y + tx, b * p.x + d * p.y + ty }; }
    Size apply(Size s) const { return { a * s.width + c * s.height, b * s.width + d * s.height }; }
    Rect apply(const Rect& r) const;
};

// Linear interpolation, for animations: t = 0 gives `from`, t = 1 gives `to`.
double interpolate(double from, double to, double t);
Point interpolate(Point from, Point to, double t);
Size interpolate(Size from, Size to, double t);
Rect interpolate(const Rect& from, const Rect& to, double t);
EdgeInsets interpolate(const EdgeInsets& from, const EdgeInsets& to, double t);
// Component-wise, which is how animated transforms that only scale and move look right.
AffineTransform interpolate(const AffineTransform& from, const AffineTransform& to, double t);

// Rounds half away from zero to a whole device pixel at `scale`, so views align to pixels alike
// on either side of zero.
double roundToPixel(double value, double scale);

std::ostream& operator<<(std::ostream&, Point);
std::ostream& operator<<(std::ostream&, Size);
std::ostream& operator<<(std::ostream&, const Rect&);
std::ostream& operator<<(std::ostream&, const EdgeInsets&);
std::ostream& operator<<(std::ostream&, const AffineTransform&);

} // namespace platform
