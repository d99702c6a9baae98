/*
 * Keeps an origin and a radius beside the colours and locations of the base gradient layer, and
 * exposes both by key so that they can be animated. Typed setters and keyed writes end in the same
 * changeValue() calls, while drawing reads the members directly. Keys this class does not know go
 * on to GradientLayer.
 */
#include "rider/UI/RQRadialGradientLayer.h"

#include "platform/graphics/Context.h"

#include <stdexcept>
#include <string>

namespace rider {

std::shared_ptr<RQRadialGradientLayer> RQRadialGradientLayer::create()
{
    return std::make_shared<RQRadialGradientLayer>();
}

void RQRadialGradientLayer::setGradientOrigin(platform::Point origin)
{
    // The key passed here must be the one under which valueForKey() returns the same member.
    changeValue(m_origin, origin, kGradientOriginKey);
}

void RQRadialGradientLayer::setGradientRadius(double radius)
{
    changeValue(m_radius, radius, kGradientRadiusKey);
}

std::optional<platform::AnimationValue> RQRadialGradientLayer::valueForKey(std::string_view key) const
{
    if (key == kGradientOriginKey)
        return platform::AnimationValue(m_origin);
    if (key == kGradientRadiusKey)
        return platform::AnimationValue(m_radius);
    return GradientLayer::valueForKey(key);
}

void RQRadialGradientLayer::setValueForKey(std::string_view key, const platform::AnimationValue& value)
{
    if (key == kGradientOriginKey) {
        const auto* origin = std::get_if<platform::Point>(&value);
        // A value of another type throws before anything is changed.
        if (!origin)
            throw std::invalid_argument("RQRadialGradientLayer: \"gradientOrigin\" takes a point");
        setGradientOrigin(*origin);
    } else if (key == kGradientRadiusKey) {
        const auto* radius = std::get_if<double>(&value);
        if (!radius)
            throw std::invalid_argument("RQRadialGradientLayer: \"gradientRadius\" takes a number");
        setGradientRadius(*radius);
    } else {
        GradientLayer::setValueForKey(key, value);
    }
}

bool RQRadialGradientLayer::isGradientKey(std::string_view key)
{
    // The inherited colours and locations are listed too, so a change to them counts as animatable
    // and as needing a redraw, just like the origin and radius.
    return key == kGradientOriginKey || key == kGradientRadiusKey || key == "colors" || key == "locations";
}

bool RQRadialGradientLayer::isAnimatableKey(std::string_view key) const
{
    return isGradientKey(key) || GradientLayer::isAnimatableKey(key);
}

bool RQRadialGradientLayer::needsDisplayForKey(std::string_view key) const
{
    return isGradientKey(key) || GradientLayer::needsDisplayForKey(key);
}

void RQRadialGradientLayer::drawInContext(platform::Context& context) const
{
    if (colors().empty())
        return;
    context.save();
    // The clip keeps the circles inside the layer; save and restore confine it to this drawing.
    context.clip(bounds());
    // Both circles share one centre, the inner with radius 0, so the colours run evenly outwards
    // in all directions.
    context.drawRadialGradient(stops(), m_origin, 0, m_origin, m_radius);
    context.restore();
}

std::shared_ptr<platform::Layer> RQRadialGradientLayer::makeEmptyCopy() const
{
    return std::make_shared<RQRadialGradientLayer>();
}

void RQRadialGradientLayer::copyPropertiesTo(platform::Layer& other) const
{
    GradientLayer::copyPropertiesTo(other);
    // The cast is unchecked: the target must be of this class, as makeEmptyCopy() provides. A new
    // member has to be copied here as well.
    auto& copy = static_cast<RQRadialGradientLayer&>(other);
    copy.m_origin = m_origin;
    copy.m_radius = m_radius;
}

} // namespace rider
