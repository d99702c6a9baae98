/*
 * Draws a path with a fill and a stroke, and can stroke just a stretch of it given as fractions of
 * its length. Setters store into m_shape through changeValue() under a key name; the key-value
 * methods read and write the animatable part of the same state by those names, writing through the
 * setters so that their clamping holds. When drawing, a partial stroke goes through trimmedPath(),
 * which flattens the curves and cuts the outline by distance walked.
 */
#include "platform/ui/ShapeLayer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace platform {

namespace {

// Bernstein form of a cubic Bézier: the weights add up to 1, so t = 0 gives p0 and t = 1 gives p3.
// At t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
Point cubicPoint(Point p0, Point p1, Point p2, Point p3, double t)
{
    double u = 1 - t;
    return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

// The outline as polylines, one per subpath, curves cut into short straight pieces.
std::vector<std::vector<Point>> flatten(const Path& path)
{
    std::vector<std::vector<Point>> polylines;
    Point current;
    Point start;
    for (const auto& e : path.elements()) {
        switch (e.type) {
        case Path::ElementType::MoveTo:
            polylines.push_back({ e.points[0] });
            current = start = e.points[0];
            break;
        case Path::ElementType::LineTo:
            if (polylines.empty())
                polylines.push_back({ current });
            polylines.back().push_back(e.points[0]);
            current = e.points[0];
            break;
        case Path::ElementType::CurveTo: {
            if (polylines.empty())
                polylines.push_back({ current });
            // The control polygon is never shorter than the curve, so it gives a cheap upper bound
            // on its length.
            double roughLength = current.distanceTo(e.points[0]) + e.points[0].distanceTo(e.points[1])
                + e.points[1].distanceTo(e.points[2]);
            // About one piece per 2 units of length, within limits: a length of 100 gives 50
            // pieces, 10 gives 8 rather than 5, and 400 stops at 96.
            int pieces = std::clamp(static_cast<int>(roughLength / 2), 8, 96);
            // Starts at 1 because the curve's first point already ends the polyline.
            for (int i = 1; i <= pieces; ++i)
                polylines.back().push_back(
                    cubicPoint(current, e.points[0], e.points[1], e.points[2], double(i) / pieces));
            current = e.points[2];
            break;
        }
        case Path::ElementType::Close:
            // Closing adds the edge back to the start as a real segment, so it counts towards the
            // length. A line that follows without a MoveTo carries on in this polyline, whose last
            // point is then the start.
            if (!polylines.empty() && polylines.back().size() > 1)
                polylines.back().push_back(start);
            current = start;
            break;
        }
    }
    return polylines;
}

} // namespace

std::shared_ptr<ShapeLayer> ShapeLayer::create()
{
    return std::make_shared<ShapeLayer>();
}

ShapeLayer::ShapeLayer() = default;

void ShapeLayer::setPath(const Path& p)
{
    changeValue(m_shape.path, p, "path");
}

void ShapeLayer::setFillColor(const Color& c)
{
    changeValue(m_shape.fillColor, c, "fillColor");
}

void ShapeLayer::setStrokeColor(const Color& c)
{
    changeValue(m_shape.strokeColor, c, "strokeColor");
}

void ShapeLayer::setLineWidth(double w)
{
    changeValue(m_shape.lineWidth, std::max(0.0, w), "lineWidth");
}

void ShapeLayer::setLineCap(LineCap c)
{
    changeValue(m_shape.lineCap, c, "lineCap");
}

void ShapeLayer::setLineJoin(LineJoin j)
{
    changeValue(m_shape.lineJoin, j, "lineJoin");
}

void ShapeLayer::setMiterLimit(double m)
{
    changeValue(m_shape.miterLimit, m, "miterLimit");
}

void ShapeLayer::setLineDashPattern(std::vector<double> d)
{
    changeValue(m_shape.dashPattern, d, "lineDashPattern");
}

void ShapeLayer::setLineDashPhase(double p)
{
    changeValue(m_shape.dashPhase, p, "lineDashPhase");
}

// Start and end are clamped separately and never swapped; a start at or past the end leaves
// nothing to stroke.
void ShapeLayer::setStrokeStart(double s)
{
    changeValue(m_shape.strokeStart, std::clamp(s, 0.0, 1.0), "strokeStart");
}

void ShapeLayer::setStrokeEnd(double e)
{
    changeValue(m_shape.strokeEnd, std::clamp(e, 0.0, 1.0), "strokeEnd");
}

void ShapeLayer::setFillRuleEvenOdd(bool e)
{
    changeValue(m_shape.evenOdd, e, "fillRule");
}

// Measures all subpaths as one run, then walks them again and keeps what lies between the two
// distances. With two subpaths of length 100, 0.25 to 0.75 keeps distances 50 to 150: the second
// half of the first and the first half of the second. The result holds only straight, open pieces.
Path ShapeLayer::trimmedPath(const Path& path, double start, double end)
{
    start = std::clamp(start, 0.0, 1.0);
    end = std::clamp(end, 0.0, 1.0);
    Path result;
    if (end <= start)
        return result;
    auto polylines = flatten(path);
    double total = 0;
    for (auto& line : polylines) {
        for (std::size_t i = 1; i < line.size(); ++i)
            total += line[i - 1].distanceTo(line[i]);
    }
    if (total <= 0)
        return result;
    double from = start * total;
    double to = end * total;
    double walked = 0;
    for (auto& line : polylines) {
        bool drawing = false;
        for (std::size_t i = 1; i < line.size(); ++i) {
            Point a = line[i - 1];
            Point b = line[i];
            double length = a.distanceTo(b);
            double segStart = walked;
            double segEnd = walked + length;
            walked = segEnd;
            // Skipping zero-length segments also keeps the divisions below from dividing by zero.
            if (segEnd < from || segStart > to || length <= 0)
                continue;
            // Cut points as fractions of this segment: if it spans 40 to 60 and the range starts
            // at 50, t0 is 0.5. The max and min keep the whole segment when the range reaches
            // beyond it.
            double t0 = std::max(0.0, (from - segStart) / length);
            double t1 = std::min(1.0, (to - segStart) / length);
            Point p0 = interpolate(a, b, t0);
            Point p1 = interpolate(a, b, t1);
            // Reset for each subpath, so each kept stretch opens with its own moveTo and no line
            // bridges the gap between subpaths.
            if (!drawing) {
                result.moveTo(p0);
                drawing = true;
            }
            result.lineTo(p1);
        }
    }
    return result;
}

// The keys here, in setValueForKey() and in isAnimatableKey() are the same eight; a new animatable
// property has to be added to all three. Cap, join, dash pattern and fill rule aren't among them
// and fall through to Layer.
std::optional<AnimationValue> ShapeLayer::valueForKey(std::string_view key) const
{
    if (key == "path")
        return m_shape.path;
    if (key == "fillColor")
        return m_shape.fillColor;
    if (key == "strokeColor")
        return m_shape.strokeColor;
    if (key == "lineWidth")
        return m_shape.lineWidth;
    if (key == "strokeStart")
        return m_shape.strokeStart;
    if (key == "strokeEnd")
        return m_shape.strokeEnd;
    if (key == "lineDashPhase")
        return m_shape.dashPhase;
    if (key == "miterLimit")
        return m_shape.miterLimit;
    return Layer::valueForKey(key);
}

void ShapeLayer::setValueForKey(std::string_view key, const AnimationValue& value)
{
    if (key == "path")
        setPath(animationValueAs<Path>(value, "ShapeLayer", key));
    else if (key == "fillColor")
        setFillColor(animationValueAs<Color>(value, "ShapeLayer", key));
    else if (key == "strokeColor")
        setStrokeColor(animationValueAs<Color>(value, "ShapeLayer", key));
    else if (key == "lineWidth")
        setLineWidth(animationValueAs<double>(value, "ShapeLayer", key));
    else if (key == "strokeStart")
        setStrokeStart(animationValueAs<double>(value, "ShapeLayer", key));
    else if (key == "strokeEnd")
        setStrokeEnd(animationValueAs<double>(value, "ShapeLayer", key));
    else if (key == "lineDashPhase")
        setLineDashPhase(animationValueAs<double>(value, "ShapeLayer", key));
    else if (key == "miterLimit")
        setMiterLimit(animationValueAs<double>(value, "ShapeLayer", key));
    else
        Layer::setValueForKey(key, value);
}

bool ShapeLayer::isAnimatableKey(std::string_view key) const
{
    return key == "path" || key == "fillColor" || key == "strokeColor" || key == "lineWidth"
        || key == "strokeStart" || key == "strokeEnd" || key == "lineDashPhase" || key == "miterLimit"
        || Layer::isAnimatableKey(key);
}

// The fill goes first, so the stroke lies over its edge.
void ShapeLayer::drawInContext(Context& context) const
{
    if (m_shape.path.isEmpty())
        return;
    if (!m_shape.fillColor.isClear()) {
        Path fill = m_shape.path;
        // Set on a copy, leaving the stored path as it is. The flag only turns the rule on: a path
        // that is already even-odd stays so when it's false.
        if (m_shape.evenOdd)
            fill.setEvenOdd(true);
        context.fill(fill, m_shape.fillColor);
    }
    if (!m_shape.strokeColor.isClear() && m_shape.lineWidth > 0 && m_shape.strokeEnd > m_shape.strokeStart) {
        StrokeStyle style;
        style.width = m_shape.lineWidth;
        style.cap = m_shape.lineCap;
        style.join = m_shape.lineJoin;
        style.miterLimit = m_shape.miterLimit;
        style.dash = m_shape.dashPattern;
        style.dashPhase = m_shape.dashPhase;
        // The full range strokes the original path, which keeps its true curves and closed
        // corners; trimming would lose both.
        bool whole = m_shape.strokeStart <= 0 && m_shape.strokeEnd >= 1;
        context.stroke(
            whole ? m_shape.path : trimmedPath(m_shape.path, m_shape.strokeStart, m_shape.strokeEnd),
            m_shape.strokeColor, style);
    }
}

Rect ShapeLayer::renderExtent() const
{
    Rect extent = Layer::renderExtent();
    if (m_shape.path.isEmpty())
        return extent;
    // Miter joins can reach further than the line's half width; this covers common limits.
    double reach = m_shape.lineWidth * std::max(1.0, m_shape.miterLimit / 2) + 1;
    // Negative insets grow the box. A width of 4 with a miter limit of 10 reaches 4 * 5 + 1 = 21
    // on each side; limits of 2 or less give the width plus 1.
    return extent.unionWith(m_shape.path.bounds().insetBy(-reach, -reach));
}

std::shared_ptr<Layer> ShapeLayer::makeEmptyCopy() const
{
    return std::make_shared<ShapeLayer>();
}

void ShapeLayer::copyPropertiesTo(Layer& other) const
{
    // The cast below is unchecked, so the target must be a ShapeLayer, as makeEmptyCopy() creates.
    Layer::copyPropertiesTo(other);
    static_cast<ShapeLayer&>(other).m_shape = m_shape;
}

} // namespace platform
