/*
 * Carries out the rectangle, transform and interpolation arithmetic on plain values, with no
 * shared state. Rect operations mostly read a rect through its min and max edges, which put a
 * negative width or height in order, yet isEmpty() counts such a rect as empty; the two views
 * together decide each edge case. Transforming a point, size or rect ends in
 * AffineTransform::apply(), and interpolating a compound value comes down to the scalar
 * interpolate() on each component.
 */
#include "platform/graphics/Geometry.h"

#include <algorithm>
#include <cmath>

namespace platform {

Point Point::applying(const AffineTransform& t) const
{
    return t.apply(*this);
}

double Point::distanceTo(Point o) const
{
    return std::hypot(o.x - x, o.y - y);
}

Size Size::applying(const AffineTransform& t) const
{
    return t.apply(*this);
}

double Rect::minX() const
{
    // A negative width extends to the left of the origin: x 10 with width -4 has its edges at 6
    // and 10.
    return std::min(origin.x, origin.x + size.width);
}
double Rect::maxX() const
{
    return std::max(origin.x, origin.x + size.width);
}
double Rect::midX() const
{
    // Needs no reordering of edges, because half of a signed width points the right way: x 10 with
    // width -4 gives 8, midway between 6 and 10.
    return origin.x + size.width / 2;
}
double Rect::minY() const
{
    return std::min(origin.y, origin.y + size.height);
}
double Rect::maxY() const
{
    return std::max(origin.y, origin.y + size.height);
}
double Rect::midY() const
{
    return origin.y + size.height / 2;
}

Rect Rect::standardized() const
{
    return { minX(), minY(), std::abs(size.width), std::abs(size.height) };
}

bool Rect::contains(Point p) const
{
    if (isEmpty())
        return false;
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::contains(const Rect& r) const
{
    if (isEmpty() || r.isEmpty())
        return false;
    // Unlike the test for a point, shared right and bottom edges count here, so a non-empty rect
    // contains itself.
    return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
}

bool Rect::intersects(const Rect& r) const
{
    // Rects that merely touch along an edge do not intersect, as their common part has no area.
    return !intersection(r).isEmpty();
}

Rect Rect::insetBy(double dx, double dy) const
{
    auto s = standardized();
    // The size is not clamped: insetting a width of 10 by 6 on both sides leaves -2, which
    // isEmpty() reports as empty.
    return { s.origin.x + dx, s.origin.y + dy, s.size.width - 2 * dx, s.size.height - 2 * dy };
}

Rect Rect::inset(const EdgeInsets& e) const
{
    auto s = standardized();
    return { s.origin.x + e.left, s.origin.y + e.top, s.size.width - e.horizontal(),
        s.size.height - e.vertical() };
}

Rect Rect::offsetBy(double dx, double dy) const
{
    return { origin.x + dx, origin.y + dy, size.width, size.height };
}

Rect Rect::intersection(const Rect& r) const
{
    double x0 = std::max(minX(), r.minX());
    double y0 = std::max(minY(), r.minY());
    double x1 = std::min(maxX(), r.maxX());
    double y1 = std::min(maxY(), r.maxY());
    // Emptiness is tested separately because the edges above are already put in order: a rect with
    // a negative width could otherwise show a positive overlap.
    if (isEmpty() || r.isEmpty() || x1 <= x0 || y1 <= y0)
        return {};
    return { x0, y0, x1 - x0, y1 - y0 };
}

Rect Rect::unionWith(const Rect& r) const
{
    // Without these two tests a zero rect would stretch the union to the origin. When both are
    // empty the result is this rect, standardized.
    if (r.isEmpty())
        return standardized();
    if (isEmpty())
        return r.standardized();
    double x0 = std::min(minX(), r.minX());
    double y0 = std::min(minY(), r.minY());
    return { x0, y0, std::max(maxX(), r.maxX()) - x0, std::max(maxY(), r.maxY()) - y0 };
}

Rect Rect::integral() const
{
    return integral(1);
}

Rect Rect::integral(double scale) const
{
    if (isEmpty())
        return standardized();
    // A hair of tolerance, so that 10.0000000001 from arithmetic does not grow a pixel.
    constexpr double kTolerance = 1e-9;
    // The tolerance is applied in pixels, after scaling. At scale 2, edges at 0.3 and 10.2 become
    // 0.6 and 20.4 pixels, round outwards to 0 and 21, and come back as 0 and 10.5 points.
    double x0 = std::floor(minX() * scale + kTolerance) / scale;
    double y0 = std::floor(minY() * scale + kTolerance) / scale;
    double x1 = std::ceil(maxX() * scale - kTolerance) / scale;
    double y1 = std::ceil(maxY() * scale - kTolerance) / scale;
    return { x0, y0, x1 - x0, y1 - y0 };
}

Rect Rect::applying(const AffineTransform& t) const
{
    return t.apply(*this);
}

AffineTransform AffineTransform::rotation(double radians)
{
    double c = std::cos(radians);
    double s = std::sin(radians);
    return { c, s, -s, c, 0, 0 };
}

// Order matters: a scale by 2 after a move by 10 gives tx = 2 * 10 = 20, whereas the move after
// the scale gives tx = 10.
AffineTransform AffineTransform::after(const AffineTransform& f) const
{
    // this(f(p)): the matrix product this * f with column vectors.
    return {
        a * f.a + c * f.b,
        b * f.a + d * f.b,
        a * f.c + c * f.d,
        b * f.c + d * f.d,
        a * f.tx + c * f.ty + tx,
        b * f.tx + d * f.ty + ty,
    };
}

bool AffineTransform::isInvertible() const
{
    // The determinant is the factor by which areas grow, so the limit is on area: scaling both
    // axes by 1e-7 gives 1e-14 and counts as not invertible.
    return std::abs(determinant()) > 1e-12;
}

AffineTransform AffineTransform::inverted() const
{
    double det = determinant();
    // Callers that need a true inverse must ask isInvertible() first, since the returned value
    // does not tell the two cases apart.
    if (!isInvertible())
        return *this;
    // The last two terms undo the translation through the inverted linear part. For a scale of 2
    // with tx 10, the determinant is 4 and tx becomes -20 / 4 = -5, so 3 maps to 16 and back to 8
    // - 5 = 3.
    return {
        d / det,
        -b / det,
        -c / det,
        a / det,
        (c * ty - d * tx) / det,
        (b * tx - a * ty) / det,
    };
}

Rect AffineTransform::apply(const Rect& r) const
{
    // The identity hands the rect back untouched, negative sizes included; every other transform
    // yields a standardized box.
    if (isIdentity())
        return r;
    auto s = r.standardized();
    Point corners[] = {
        apply(s.origin),
        apply(Point { s.maxX(), s.minY() }),
        apply(Point { s.minX(), s.maxY() }),
        apply(Point { s.maxX(), s.maxY() }),
    };
    // Starting from a corner rather than from zero keeps the origin out of the box unless the
    // shape reaches it. For a turned rect the box is larger than the shape: a 10 by 10 square at
    // 45 degrees needs about 14.14 each way.
    double x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (auto p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return { x0, y0, x1 - x0, y1 - y0 };
}

double interpolate(double from, double to, double t)
{
    // `t` is not clamped, so a value outside 0..1 overshoots: from 10 to 20 at 1.2 gives 22.
    return from + (to - from) * t;
}

Point interpolate(Point from, Point to, double t)
{
    return { interpolate(from.x, to.x, t), interpolate(from.y, to.y, t) };
}

Size interpolate(Size from, Size to, double t)
{
    return { interpolate(from.width, to.width, t), interpolate(from.height, to.height, t) };
}

Rect interpolate(const Rect& from, const Rect& to, double t)
{
    return { interpolate(from.origin, to.origin, t), interpolate(from.size, to.size, t) };
}

EdgeInsets interpolate(const EdgeInsets& from, const EdgeInsets& to, double t)
{
    return { interpolate(from.top, to.top, t), interpolate(from.left, to.left, t),
        interpolate(from.bottom, to.bottom, t), interpolate(from.right, to.right, t) };
}

AffineTransform interpolate(const AffineTransform& from, const AffineTransform& to, double t)
{
    // Rotations do not survive this: halfway between no turn and a half turn, a and d are 0 and b
    // and c about 0, so the shape shrinks to a point instead of turning.
    return { interpolate(from.a, to.a, t), interpolate(from.b, to.b, t), interpolate(from.c, to.c, t),
        interpolate(from.d, to.d, t), interpolate(from.tx, to.tx, t), interpolate(from.ty, to.ty, t) };
}

double roundToPixel(double value, double scale)
{
    // Also keeps a zero scale from reaching the division below.
    if (scale <= 0)
        return value;
    // At scale 2, 3.3 becomes 6.6, then 7, then 3.5; 0.25 and -0.25 land on 0.5 and -0.5.
    return std::round(value * scale) / scale; // std::round rounds half away from zero.
}

std::ostream& operator<<(std::ostream& os, Point p)
{
    return os << "(" << p.x << ", " << p.y << ")";
}

std::ostream& operator<<(std::ostream& os, Size s)
{
    return os << "(" << s.width << " x " << s.height << ")";
}

std::ostream& operator<<(std::ostream& os, const Rect& r)
{
    // Built from the point and size forms, as in {(16, 100), (343 x 80)}.
    return os << "{" << r.origin << ", " << r.size << "}";
}

std::ostream& operator<<(std::ostream& os, const EdgeInsets& e)
{
    return os << "{" << e.top << ", " << e.left << ", " << e.bottom << ", " << e.right << "}";
}

std::ostream& operator<<(std::ostream& os, const AffineTransform& t)
{
    return os << "[" << t.a << ", " << t.b << ", " << t.c << ", " << t.d << ", " << t.tx << ", " << t.ty
              << "]";
}

} // namespace platform
