/*
 * Draws a band with a pointed right end over the layer's own background, plus a thin outline
 * around both. The factories choose how the arrow's width follows from the layer's width, and
 * layoutSublayers turns that into the two paths. Colours come in normal and highlighted pairs; the
 * setters store them and refreshBackgroundColors applies the pair that fits m_highlighted, so
 * colours and state can be set in either order.
 */
#include "rider/UI/RQArrowLayer.h"

#include "rider/UI/RQColor.h"

#include "platform/ui/Screen.h"
#include "platform/ui/ShapeLayer.h"

#include <algorithm>

namespace rider {

namespace {

// A shape layer whose colour changes show at once, without the implicit fade.
class ShapeLayerWithoutColorActions : public platform::ShapeLayer {
public:
    // Fill and stroke are excluded here and the background in RQArrowLayer::isAnimatableKey, so
    // all parts switch together on a highlight. Other keys keep the base's answer.
    bool isAnimatableKey(std::string_view key) const override
    {
        return key != "fillColor" && key != "strokeColor" && platform::ShapeLayer::isAnimatableKey(key);
    }
};

} // namespace

std::shared_ptr<RQArrowLayer> RQArrowLayer::create()
{
    auto layer = std::make_shared<RQArrowLayer>();
    // The first state before the sublayers join, so that it does not fade in.
    layer->setHighlighted(false);
    // The outline is added after the arrow, so its lines lie on top of the fill.
    layer->addSublayer(layer->m_arrowLayer);
    layer->addSublayer(layer->m_outlineLayer);
    return layer;
}

std::shared_ptr<RQArrowLayer> RQArrowLayer::createWithArrowWidthScale(float scale)
{
    auto layer = create();
    // The cap at 1 keeps the arrow from being wider than the layer. A scale of 0.8 on a layer 200
    // wide gives an arrow of 160.
    layer->m_arrowWidthScale = std::min(scale, 1.0F);
    layer->m_widthCreateOption = ByScale;
    return layer;
}

std::shared_ptr<RQArrowLayer> RQArrowLayer::createWithArrowWidthInset(float inset)
{
    auto layer = create();
    // The inset is the strip left free at the right: 30 on a layer 200 wide gives an arrow of 170.
    layer->m_arrowWidthInset = inset;
    layer->m_widthCreateOption = ByInset;
    return layer;
}

RQArrowLayer::RQArrowLayer()
    : m_arrowLayer(std::make_shared<ShapeLayerWithoutColorActions>())
    , m_outlineLayer(std::make_shared<ShapeLayerWithoutColorActions>())
{
    // The outline covers the arrow, so a fill of its own would hide it.
    m_outlineLayer->setFillColor(platform::Color::clear());
}

bool RQArrowLayer::isAnimatableKey(std::string_view key) const
{
    return key != "backgroundColor" && platform::Layer::isAnimatableKey(key);
}

void RQArrowLayer::setBackgroundLayerColor(const platform::Color& normal, const platform::Color& highlighted)
{
    m_backgroundLayerColor = normal;
    m_backgroundHighlightedLayerColor = highlighted;
    refreshBackgroundColors();
}

void RQArrowLayer::setArrowLayerColor(const platform::Color& normal, const platform::Color& highlighted)
{
    m_arrowLayerColor = normal;
    m_arrowHighlightedLayerColor = highlighted;
    refreshBackgroundColors();
}

void RQArrowLayer::refreshBackgroundColors()
{
    setBackgroundColor(m_highlighted ? m_backgroundHighlightedLayerColor : m_backgroundLayerColor);
    m_arrowLayer->setFillColor(m_highlighted ? m_arrowHighlightedLayerColor : m_arrowLayerColor);
}

// Applies everything even when the state is unchanged; create() relies on this to set the first
// colours and the line width.
void RQArrowLayer::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    refreshBackgroundColors();
    m_outlineLayer->setStrokeColor(highlighted ? RQColor::tavoGrey100() : RQColor::tavoGrey80());
    m_outlineLayer->setLineWidth(platform::Screen::main().hairlineWidth());
}

void RQArrowLayer::layoutSublayers()
{
    const double width = bounds().width();
    const double height = bounds().height();
    const double arrowWidth
        = m_widthCreateOption == ByScale ? width * m_arrowWidthScale : width - m_arrowWidthInset;
    const platform::Rect arrowRect = platform::Rect { 0, 0, arrowWidth, height }.integral();
    // Layout can run again with the size unchanged, and the paths are then kept.
    if (m_arrowLayer->frame() == arrowRect)
        return;
    m_arrowLayer->setFrame(arrowRect);
    // Both sublayers start at the layer's origin, so the same coordinates mean the same place in
    // both paths.
    m_outlineLayer->setFrame({ 0, 0, width, height });

    const double rw = arrowRect.width();
    const double rh = arrowRect.height();
    platform::Path arrow;
    arrow.moveTo({ 0, 0 });
    arrow.lineTo({ rw - kTipDepth, 0 });
    arrow.lineTo({ rw, rh / 2 });
    arrow.lineTo({ rw - kTipDepth, rh });
    arrow.lineTo({ 0, rh });
    arrow.lineTo({ 0, 0 });
    m_arrowLayer->setPath(arrow);

    // Top edge, the tip, then bottom and left edges: no right edge.
    platform::Path outline;
    outline.moveTo({ 0, 0 });
    outline.lineTo({ width, 0 });
    // A new subpath, so the tip is not joined to the end of the top edge. With a layer 200 wide,
    // 44 high and an arrow of 160, the top edge runs to 200 while the tip points at (160, 22).
    outline.moveTo({ rw - kTipDepth, 0 });
    outline.lineTo({ rw, height / 2 });
    outline.lineTo({ rw - kTipDepth, height });
    outline.moveTo({ width, height });
    outline.lineTo({ 0, height });
    outline.lineTo({ 0, 0 });
    m_outlineLayer->setPath(outline);
}

} // namespace rider
