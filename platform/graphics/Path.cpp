/*
 * Records an outline as a flat list of move, line, cubic and close elements, and answers questions
 * about it. Shapes, arcs and quadratic curves are reduced to moveTo, lineTo, curveTo and close,
 * which append the elements and keep the current point and subpath start in step. Drawing without
 * a current point first starts a subpath, so a non-empty list begins with a MoveTo. Bounds and
 * hash are computed from the elements directly, while the hit test hands the outline to cairo.
 */
#include "platform/graphics/Path.h"

#include "platform/graphics/CairoSupport.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

// Control points of a quarter circle as a cubic: the classic constant.
constexpr double kKappa = 0.5522847498307936;

// Mixing in shifted copies of the seed makes the result depend on order, so the same coordinates
// in another sequence normally hash differently.
std::size_t combine(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Values of t in (0, 1) where the cubic's derivative along one axis is zero.
void cubicExtrema(double p0, double p1, double p2, double p3, double* out, int& count)
{
    // A third of the derivative is a*t*t + b*t + c. For the values 0, 4, 4, 0 this gives a = 0, b
    // = -8 and c = 4, so the linear case finds t = 0.5, where the curve reaches 3.
    double a = -p0 + 3 * p1 - 3 * p2 + p3;
    double b = 2 * (p0 - 2 * p1 + p2);
    double c = p1 - p0;
    auto add = [&](double t) {
        // The ends are left out because bounds() adds the end points itself.
        if (t > 0 && t < 1)
            out[count++] = t;
    };
    // The quadratic formula would divide by almost zero here. When b vanishes too, the axis has no
    // single turning point to report.
    if (std::abs(a) < 1e-12) {
        if (std::abs(b) > 1e-12)
            add(-c / b);
        return;
    }
    double disc = b * b - 4 * a * c;
    // No real root means the curve runs one way along this axis, so its ends already bound it.
    if (disc < 0)
        return;
    double root = std::sqrt(disc);
    add((-b + root) / (2 * a));
    add((-b - root) / (2 * a));
}

// How many entries of an element's points are in use; the rest stay zero, which the default
// equality of elements relies on.
int pointCount(Path::ElementType type)
{
    switch (type) {
    case Path::ElementType::MoveTo:
    case Path::ElementType::LineTo:
        return 1;
    case Path::ElementType::CurveTo:
        return 3;
    case Path::ElementType::Close:
        return 0;
    }
    return 0;
}

double cubicAt(double p0, double p1, double p2, double p3, double t)
{
    double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

} // namespace

Path Path::rect(const Rect& r)
{
    Path p;
    p.addRect(r);
    return p;
}

Path Path::roundedRect(const Rect& r, double radius)
{
    return roundedRect(r, CornerRadii::all(radius));
}

Path Path::roundedRect(const Rect& r, const CornerRadii& radii)
{
    Path p;
    p.addRoundedRect(r, radii);
    return p;
}

Path Path::ellipse(const Rect& r)
{
    Path p;
    p.addEllipse(r);
    return p;
}

Path Path::circle(Point center, double radius)
{
    return ellipse({ center.x - radius, center.y - radius, 2 * radius, 2 * radius });
}

void Path::reserve(std::size_t elements)
{
    // With 10 elements in a capacity of 10, asking for 5 more reserves 20, not 15.
    std::size_t needed = m_elements.size() + elements;
    // Growing by at least double keeps a path built from many small shapes linear.
    if (needed > m_elements.capacity())
        m_elements.reserve(std::max(needed, 2 * m_elements.capacity()));
}

void Path::moveTo(Point p)
{
    m_elements.push_back({ ElementType::MoveTo, { p, {}, {} } });
    m_current = p;
    m_subpathStart = p;
}

void Path::lineTo(Point p)
{
    if (!m_current) {
        moveTo(p);
        return;
    }
    m_elements.push_back({ ElementType::LineTo, { p, {}, {} } });
    m_current = p;
}

void Path::curveTo(Point c1, Point c2, Point end)
{
    // Without a current point the curve starts at its own first control point.
    if (!m_current)
        moveTo(c1);
    m_elements.push_back({ ElementType::CurveTo, { c1, c2, end } });
    m_current = end;
}

void Path::quadCurveTo(Point control, Point end)
{
    if (!m_current)
        moveTo(control);
    Point start = *m_current;
    // The exact cubic form of a quadratic: from (0, 0) with control (3, 3) to (6, 0), the two
    // control points become (2, 2) and (4, 2).
    curveTo(start + (control - start) * (2.0 / 3.0), end + (control - end) * (2.0 / 3.0), end);
}

void Path::addArc(Point center, double radius, double start, double end, bool clockwise)
{
    constexpr double kTurn = 2 * std::numbers::pi;
    double sweep = end - start;
    if (clockwise) {
        // An end angle behind the start is wrapped into the asked direction: clockwise from 0 to
        // -pi/2 becomes a sweep of 3*pi/2. Sweeps beyond a full turn are cut to one turn below.
        if (sweep < 0)
            sweep = std::fmod(sweep, kTurn) + kTurn;
        sweep = std::min(sweep, kTurn);
    } else {
        if (sweep > 0)
            sweep = std::fmod(sweep, kTurn) - kTurn;
        sweep = std::max(sweep, -kTurn);
    }
    auto at = [&](double angle) {
        return Point { center.x + radius * std::cos(angle), center.y + radius * std::sin(angle) };
    };
    Point first = at(start);
    if (m_current)
        lineTo(first);
    else
        moveTo(first);
    // Such an arc is a single point, which the line or move above has already recorded.
    if (sweep == 0 || radius <= 0)
        return;
    // Segments of at most a quarter turn keep the cubic within a hair of the circle.
    int segments = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (kTurn / 4) - 1e-9)));
    // A sweep of 3*pi/2 is cut into 3 steps of pi/2; the small allowance in the count keeps
    // rounding noise from adding a fourth.
    double step = sweep / segments;
    // Length of the control handles as a share of the radius. A quarter turn gives about 0.5523,
    // the same as kKappa; a negative step makes it negative, which turns the handles around for
    // the other direction.
    double k = 4.0 / 3.0 * std::tan(step / 4);
    double angle = start;
    for (int i = 0; i < segments; ++i) {
        double next = angle + step;
        Point p0 = at(angle);
        Point p3 = at(next);
        // The handles lie along the circle's tangents at both ends, so neighbouring segments join
        // without a corner.
        Point c1 { p0.x - k * radius * std::sin(angle), p0.y + k * radius * std::cos(angle) };
        Point c2 { p3.x + k * radius * std::sin(next), p3.y - k * radius * std::cos(next) };
        curveTo(c1, c2, p3);
        angle = next;
    }
}

void Path::close()
{
    if (!m_current)
        return;
    m_elements.push_back({ ElementType::Close, {} });
    // Drawing may go on from the start of the closed subpath without a new moveTo.
    m_current = m_subpathStart;
}

void Path::addRect(const Rect& rect)
{
    Rect r = rect.standardized();
    reserve(5);
    moveTo(r.origin);
    lineTo({ r.maxX(), r.minY() });
    lineTo({ r.maxX(), r.maxY() });
    lineTo({ r.minX(), r.maxY() });
    close();
}

void Path::addRoundedRect(const Rect& rect, const CornerRadii& radii)
{
    Rect r = rect.standardized();
    // One limit serves all four corners, so two radii on a side never overlap: in a 100 by 20 rect
    // a radius of 50 becomes 10.
    double limit = std::min(r.width(), r.height()) / 2;
    auto clampRadius = [&](double v) { return std::clamp(v, 0.0, limit); };
    double tl = clampRadius(radii.topLeft);
    double tr = clampRadius(radii.topRight);
    double br = clampRadius(radii.bottomRight);
    double bl = clampRadius(radii.bottomLeft);
    double k = kKappa;
    // One allocation for the outline: views fill and stroke these every frame.
    reserve(10);
    moveTo({ r.minX() + tl, r.minY() });
    lineTo({ r.maxX() - tr, r.minY() });
    // A zero radius leaves a square corner; the lines around it already meet there, so no empty
    // curve is stored.
    if (tr > 0)
        curveTo({ r.maxX() - tr + k * tr, r.minY() }, { r.maxX(), r.minY() + tr - k * tr },
            { r.maxX(), r.minY() + tr });
    lineTo({ r.maxX(), r.maxY() - br });
    if (br > 0)
        curveTo({ r.maxX(), r.maxY() - br + k * br }, { r.maxX() - br + k * br, r.maxY() },
            { r.maxX() - br, r.maxY() });
    lineTo({ r.minX() + bl, r.maxY() });
    if (bl > 0)
        curveTo({ r.minX() + bl - k * bl, r.maxY() }, { r.minX(), r.maxY() - bl + k * bl },
            { r.minX(), r.maxY() - bl });
    lineTo({ r.minX(), r.minY() + tl });
    if (tl > 0)
        curveTo({ r.minX(), r.minY() + tl - k * tl }, { r.minX() + tl - k * tl, r.minY() },
            { r.minX() + tl, r.minY() });
    close();
}

void Path::addEllipse(const Rect& rect)
{
    Rect r = rect.standardized();
    double rx = r.width() / 2;
    double ry = r.height() / 2;
    double cx = r.midX();
    double cy = r.midY();
    double kx = kKappa * rx;
    double ky = kKappa * ry;
    reserve(6);
    // Starts at the rightmost point and passes maxY first, in four quarter curves that end exactly
    // where they began.
    moveTo({ cx + rx, cy });
    curveTo({ cx + rx, cy + ky }, { cx + kx, cy + ry }, { cx, cy + ry });
    curveTo({ cx - kx, cy + ry }, { cx - rx, cy + ky }, { cx - rx, cy });
    curveTo({ cx - rx, cy - ky }, { cx - kx, cy - ry }, { cx, cy - ry });
    curveTo({ cx + kx, cy - ry }, { cx + rx, cy - ky }, { cx + rx, cy });
    close();
}

// Replays the elements through the building methods so the current point and subpath start follow
// along. This path's own fill rule stays as it was.
void Path::addPath(const Path& other)
{
    for (const auto& e : other.m_elements) {
        switch (e.type) {
        case ElementType::MoveTo:
            moveTo(e.points[0]);
            break;
        case ElementType::LineTo:
            lineTo(e.points[0]);
            break;
        case ElementType::CurveTo:
            curveTo(e.points[0], e.points[1], e.points[2]);
            break;
        case ElementType::Close:
            close();
            break;
        }
    }
}

std::optional<Point> Path::currentPoint() const
{
    return m_current;
}

Rect Path::bounds() const
{
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    auto add = [&](Point p) {
        if (!any) {
            x0 = x1 = p.x;
            y0 = y1 = p.y;
            any = true;
            return;
        }
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    };
    Point current;
    for (const auto& e : m_elements) {
        switch (e.type) {
        case ElementType::MoveTo:
        case ElementType::LineTo:
            add(e.points[0]);
            current = e.points[0];
            break;
        case ElementType::CurveTo: {
            const Point& c1 = e.points[0];
            const Point& c2 = e.points[1];
            const Point& end = e.points[2];
            // Each axis has at most two turning points, so four slots are enough for both calls.
            double ts[4];
            int count = 0;
            cubicExtrema(current.x, c1.x, c2.x, end.x, ts, count);
            cubicExtrema(current.y, c1.y, c2.y, end.y, ts, count);
            // Both coordinates are evaluated at each t, so every added point lies on the curve and
            // cannot widen the box beyond it.
            for (int i = 0; i < count; ++i)
                add({ cubicAt(current.x, c1.x, c2.x, end.x, ts[i]),
                    cubicAt(current.y, c1.y, c2.y, end.y, ts[i]) });
            add(end);
            current = end;
            break;
        }
        case ElementType::Close:
            break;
        }
    }
    return any ? Rect { x0, y0, x1 - x0, y1 - y0 } : Rect {};
}

bool Path::contains(Point point) const
{
    if (m_elements.empty())
        return false;
    // Cairo answers with the same rasteriser rules that fill the path; a tiny surface per thread
    // serves every query.
    thread_local std::unique_ptr<cairo_t, void (*)(cairo_t*)> cr(
        [] {
            // The context holds its own reference to the surface, which therefore outlives this
            // pointer. One pixel is enough because cairo_in_fill takes no account of the surface's
            // size.
            SurfacePtr surface = createSurface(1, 1, CAIRO_FORMAT_A8);
            return cairo_create(surface.get());
        }(),
        cairo_destroy);
    setPath(cr.get(), *this);
    bool inside = cairo_in_fill(cr.get(), point.x, point.y);
    // The context lives as long as the thread, so the outline is dropped rather than kept until
    // the next query.
    cairo_new_path(cr.get());
    return inside;
}

Path Path::transformed(const AffineTransform& t) const
{
    Path out = *this;
    for (auto& e : out.m_elements) {
        for (int i = 0; i < pointCount(e.type); ++i)
            e.points[i] = t.apply(e.points[i]);
    }
    // These are mapped as well, so that drawing continued on the copy starts from the transformed
    // position.
    if (out.m_current)
        out.m_current = t.apply(*out.m_current);
    if (out.m_subpathStart)
        out.m_subpathStart = t.apply(*out.m_subpathStart);
    return out;
}

// The current point and subpath start are left out, which still gives equal paths equal hashes.
// Different paths may collide, so a match has to be confirmed with ==. Negative zero is folded
// because == treats it as zero although its bits differ.
std::size_t Path::hash() const
{
    std::size_t h = m_evenOdd ? 1 : 0;
    for (const auto& e : m_elements) {
        h = combine(h, static_cast<std::size_t>(e.type));
        for (int i = 0; i < pointCount(e.type); ++i) {
            h = combine(h, std::bit_cast<std::uint64_t>(e.points[i].x + 0.0)); // + 0.0 folds -0 into 0
            h = combine(h, std::bit_cast<std::uint64_t>(e.points[i].y + 0.0));
        }
    }
    return h;
}

} // namespace platform
