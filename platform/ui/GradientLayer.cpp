/*
 * Keeps a gradient's colours, locations, end points and type, and paints it clipped to the bounds.
 * The setters pass their change through changeValue() with a key name, and setValueForKey() leads
 * back to those setters, so direct and key-based changes take one path. drawInContext() turns the
 * stored unit points into bounds coordinates and takes its stops from stops().
 */
#include "platform/ui/GradientLayer.h"

#include "platform/graphics/Context.h"

#include <cmath>
#include <stdexcept>

namespace platform {

std::shared_ptr<GradientLayer> GradientLayer::create()
{
    return std::make_shared<GradientLayer>();
}

GradientLayer::GradientLayer() = default;

void GradientLayer::setColors(std::vector<Color> c)
{
    changeValue(m_gradient.colors, c, "colors");
}

void GradientLayer::setLocations(std::vector<double> l)
{
    changeValue(m_gradient.locations, l, "locations");
}

void GradientLayer::setStartPoint(Point p)
{
    changeValue(m_gradient.startPoint, p, "startPoint");
}

void GradientLayer::setEndPoint(Point p)
{
    changeValue(m_gradient.endPoint, p, "endPoint");
}

void GradientLayer::setType(Type t)
{
    // The key methods below have no branch for "type" and leave it to Layer.
    changeValue(m_gradient.type, t, "type");
}

std::optional<AnimationValue> GradientLayer::valueForKey(std::string_view key) const
{
    if (key == "colors")
        return m_gradient.colors;
    if (key == "locations")
        return m_gradient.locations;
    if (key == "startPoint")
        return m_gradient.startPoint;
    if (key == "endPoint")
        return m_gradient.endPoint;
    return Layer::valueForKey(key);
}

void GradientLayer::setValueForKey(std::string_view key, const AnimationValue& value)
{
    if (key == "colors")
        setColors(animationValueAs<std::vector<Color>>(value, "GradientLayer", key));
    else if (key == "locations")
        setLocations(animationValueAs<std::vector<double>>(value, "GradientLayer", key));
    else if (key == "startPoint")
        setStartPoint(animationValueAs<Point>(value, "GradientLayer", key));
    else if (key == "endPoint")
        setEndPoint(animationValueAs<Point>(value, "GradientLayer", key));
    else
        Layer::setValueForKey(key, value);
}

bool GradientLayer::isAnimatableKey(std::string_view key) const
{
    return key == "colors" || key == "locations" || key == "startPoint" || key == "endPoint"
        || Layer::isAnimatableKey(key);
}

Gradient GradientLayer::stops() const
{
    const auto& colors = m_gradient.colors;
    Gradient gradient;
    // A count mismatch ignores the locations altogether. Three colours then land at 0, 0.5 and 1;
    // a lone colour gets 0, which avoids dividing by zero.
    bool useLocations = m_gradient.locations.size() == colors.size();
    for (std::size_t i = 0; i < colors.size(); ++i) {
        double location = useLocations ? m_gradient.locations[i]
                                       : (colors.size() > 1 ? double(i) / double(colors.size() - 1) : 0);
        gradient.stops.push_back({ location, colors[i] });
    }
    return gradient;
}

void GradientLayer::drawInContext(Context& context) const
{
    if (m_gradient.colors.empty())
        return;
    const Gradient gradient = stops();
    const Rect& b = bounds();
    // For bounds at (10, 20) sized 200 by 100, the unit point (0.5, 1) becomes (110, 120).
    auto at = [&](Point unit) { return Point { b.x() + unit.x * b.width(), b.y() + unit.y * b.height() }; };
    context.save();
    context.clip(b);
    if (m_gradient.type == Type::Axial) {
        context.drawLinearGradient(gradient, at(m_gradient.startPoint), at(m_gradient.endPoint));
    } else {
        Point center = at(m_gradient.startPoint);
        Point edge = at(m_gradient.endPoint);
        // The horizontal and vertical distances become the two radii. A zero one borrows the
        // other, giving a circle: the default points lie one above the other, so rx is 0 and takes
        // the height. When both are zero nothing is drawn.
        double rx = std::abs(edge.x - center.x);
        double ry = std::abs(edge.y - center.y);
        if (rx <= 0)
            rx = ry;
        if (ry <= 0)
            ry = rx;
        if (rx > 0) {
            // A unit circle scaled into the ellipse.
            context.translate(center.x, center.y);
            context.scaleBy(rx, ry);
            context.drawRadialGradient(gradient, {}, 0, {}, 1);
        }
    }
    context.restore();
}

Layer::OwnDrawing GradientLayer::ownDrawing() const
{
    // Has to agree with drawInContext(), which paints nothing without colours and otherwise makes
    // at most one gradient call.
    return ownDrawingOf<GradientLayer>(m_gradient.colors.empty() ? OwnDrawing::Nothing : OwnDrawing::OnePaint);
}

std::shared_ptr<Layer> GradientLayer::makeEmptyCopy() const
{
    return std::make_shared<GradientLayer>();
}

void GradientLayer::copyPropertiesTo(Layer& other) const
{
    Layer::copyPropertiesTo(other);
    // The cast relies on the other layer being a GradientLayer, as the result of makeEmptyCopy()
    // is.
    static_cast<GradientLayer&>(other).m_gradient = m_gradient;
}

} // namespace platform
