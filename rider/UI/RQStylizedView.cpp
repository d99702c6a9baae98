/*
 * Draws the look with two layers: the view's own layer carries the border and the corner radius,
 * and a gradient sublayer paints the colours over the same bounds. The setters pass their value on
 * to the layers at once. Colours, locations and border colour are also stored for the getters,
 * while radius and border width are read back from the layer.
 */
#include "rider/UI/RQStylizedView.h"

#include "platform/ui/GradientLayer.h"

namespace rider {

std::shared_ptr<RQStylizedView> RQStylizedView::create(const platform::Rect& frame)
{
    return std::make_shared<RQStylizedView>(frame);
}

RQStylizedView::RQStylizedView(const platform::Rect& frame)
    : View(frame)
    , m_gradientLayer(platform::GradientLayer::create())
{
    // A sublayer does not follow its parent's size, so the frame set here is set again by
    // layoutSubviews().
    m_gradientLayer->setFrame(bounds());
    m_gradientLayer->setMasksToBounds(true);
    layer()->addSublayer(m_gradientLayer);
}

RQStylizedView::~RQStylizedView() = default;

void RQStylizedView::setColors(std::vector<platform::Color> colors)
{
    m_colors = std::move(colors);
    // The stored copy lets colors() answer even when there is no gradient layer.
    if (m_gradientLayer)
        m_gradientLayer->setColors(m_colors);
}

void RQStylizedView::setLocations(std::vector<double> locations)
{
    m_locations = std::move(locations);
    if (m_gradientLayer)
        m_gradientLayer->setLocations(m_locations);
}

double RQStylizedView::cornerRadius() const
{
    return layer()->cornerRadius();
}

void RQStylizedView::setCornerRadius(double radius)
{
    layer()->setCornerRadius(radius);
    // The gradient keeps inside the rounded corners rather than painting over them.
    if (m_gradientLayer)
        m_gradientLayer->setCornerRadius(radius);
}

double RQStylizedView::borderWidth() const
{
    return layer()->borderWidth();
}

void RQStylizedView::setBorderWidth(double width)
{
    layer()->setBorderWidth(width);
}

void RQStylizedView::setBorderColor(std::optional<platform::Color> color)
{
    m_borderColor = std::move(color);
    // No colour draws no border, as a clear one would.
    layer()->setBorderColor(m_borderColor.value_or(platform::Color::clear()));
}

void RQStylizedView::setGradientLayer(std::shared_ptr<platform::GradientLayer> gradientLayer)
{
    m_gradientLayer = std::move(gradientLayer);
    // The frame is given in the next layout pass, not here.
    setNeedsLayout();
}

void RQStylizedView::layoutSubviews()
{
    View::layoutSubviews();
    if (m_gradientLayer)
        m_gradientLayer->setFrame(bounds());
    m_gradientLayer->setMasksToBounds(true);
}

} // namespace rider
