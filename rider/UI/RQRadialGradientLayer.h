#pragma once

// A gradient layer that paints its colours in circles: from `gradientOrigin` (a point of its
// bounds) out to `gradientRadius` points, the last colour beyond. The origin, the radius, the
// colours and the locations all animate: a change to a layer that is not a view's moves from the
// value on screen to the new one over the transaction's duration, and the picture follows at
// every screen refresh. Give either no locations (the colours spread evenly) or one per colour.
//
//   auto glow = rider::RQRadialGradientLayer::create();
//   glow->setColors({ RQColor::tavoBlue100(), platform::Color::clear() });
//   glow->setGradientOrigin({ 40, 40 });
//   glow->setGradientRadius(120);

#include "platform/ui/GradientLayer.h"

#include <memory>
#include <string_view>

namespace rider {

class RQRadialGradientLayer : public platform::GradientLayer {
public:
    static constexpr const char* kGradientOriginKey = "gradientOrigin";
    static constexpr const char* kGradientRadiusKey = "gradientRadius";

    static std::shared_ptr<RQRadialGradientLayer> create();

    platform::Point gradientOrigin() const { return m_origin; }
    void setGradientOrigin(platform::Point);
    double gradientRadius() const { return m_radius; }
    void setGradientRadius(double);

    // Layer
    std::optional<platform::AnimationValue> valueForKey(std::string_view key) const override;
    void setValueForKey(std::string_view key, const platform::AnimationValue&) override;
    bool isAnimatableKey(std::string_view key) const override;
    bool needsDisplayForKey(std::string_view key) const override;
    void drawInContext(platform::Context&) const override;

protected:
    std::shared_ptr<platform::Layer> makeEmptyCopy() const override;
    void copyPropertiesTo(platform::Layer&) const override;

private:
    static bool isGradientKey(std::string_view key);

    platform::Point m_origin {};
    double m_radius { 0 };
};

} // namespace rider
