#pragma once

// A bar ending in an arrow tip on its right, with a hairline outline over its top, bottom and left
// edges and around the tip, in normal and highlighted colours. The arrow covers the layer's width
// less an inset, or a share of that width. Call layoutSublayers() after changing the size.
//
//   auto arrow = rider::RQArrowLayer::createWithArrowWidthInset(20);
//   arrow->setBackgroundLayerColor(RQColor::tavoGrey20(), RQColor::tavoGrey40());
//   arrow->setArrowLayerColor(RQColor::whiteColor(), RQColor::tavoAccentBlue20());
//   arrow->setFrame({ 0, 0, 200, 44 });
//   arrow->layoutSublayers();

#include "platform/ui/Layer.h"

#include <memory>

namespace platform {
class ShapeLayer;
}

namespace rider {

class RQArrowLayer : public platform::Layer {
public:
    // How the arrow's width comes from the layer's width.
    enum WidthCreateOption : unsigned { ByInset = 0, ByScale = 1 };
    // The depth of the tip, in points.
    static constexpr double kTipDepth = 10;

    // An arrow over the whole width.
    static std::shared_ptr<RQArrowLayer> create();
    // An arrow over `scale` of the width (at most all of it).
    static std::shared_ptr<RQArrowLayer> createWithArrowWidthScale(float scale);
    // An arrow over the width less `inset` points.
    static std::shared_ptr<RQArrowLayer> createWithArrowWidthInset(float inset);
    // Use the create functions: they put the arrow and the outline in place.
    RQArrowLayer();

    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool);
    unsigned widthCreateOption() const { return m_widthCreateOption; }
    float arrowWidthScale() const { return m_arrowWidthScale; }
    float arrowWidthInset() const { return m_arrowWidthInset; }
    const platform::Color& backgroundLayerColor() const { return m_backgroundLayerColor; }
    const platform::Color& backgroundHighlightedLayerColor() const
    {
        return m_backgroundHighlightedLayerColor;
    }
    const platform::Color& arrowLayerColor() const { return m_arrowLayerColor; }
    const platform::Color& arrowHighlightedLayerColor() const { return m_arrowHighlightedLayerColor; }
    const std::shared_ptr<platform::ShapeLayer>& arrowLayer() const { return m_arrowLayer; }
    const std::shared_ptr<platform::ShapeLayer>& outlineLayer() const { return m_outlineLayer; }

    void setBackgroundLayerColor(const platform::Color& normal, const platform::Color& highlighted);
    void setArrowLayerColor(const platform::Color& normal, const platform::Color& highlighted);
    // Shows the colours of the current state.
    void refreshBackgroundColors();

    // Fits the arrow and the outline to the size; does nothing when the arrow's frame would stay.
    void layoutSublayers();

    // Layer
    bool isAnimatableKey(std::string_view key) const override;

private:
    bool m_highlighted { false };
    unsigned m_widthCreateOption { ByInset };
    float m_arrowWidthScale { 0 };
    float m_arrowWidthInset { 0 };
    platform::Color m_backgroundLayerColor { platform::Color::clear() };
    platform::Color m_backgroundHighlightedLayerColor { platform::Color::clear() };
    platform::Color m_arrowLayerColor { platform::Color::clear() };
    platform::Color m_arrowHighlightedLayerColor { platform::Color::clear() };
    std::shared_ptr<platform::ShapeLayer> m_arrowLayer;
    std::shared_ptr<platform::ShapeLayer> m_outlineLayer;
};

} // namespace rider
