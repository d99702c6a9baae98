/*
 * Builds a pressable bar out of layers and subviews, then swaps two gradients as its highlight
 * changes. The factory sets the frame before it calls build, because build lays everything out
 * once from the current bounds. Both gradients are made at that point and kept as members, so that
 * a later state change needs to do no more than flip their hidden flags.
 */
#include "rider/FareSplit/RQFareSplitMapDrawerViewHeaderButton.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

namespace rider {

std::shared_ptr<RQFareSplitMapDrawerViewHeaderButton> RQFareSplitMapDrawerViewHeaderButton::initWithFrame(
    const platform::Rect& frame)
{
    platform::assertMainThread();
    auto button = std::make_shared<RQFareSplitMapDrawerViewHeaderButton>();
    // The caller's height is dropped in favour of the fixed one: a frame 320 by 100 becomes 320 by
    // 44.
    button->setFrame({ frame.x(), frame.y(), frame.width(), height() });
    button->build();
    return button;
}

RQFareSplitMapDrawerViewHeaderButton::RQFareSplitMapDrawerViewHeaderButton() = default;

RQFareSplitMapDrawerViewHeaderButton::~RQFareSplitMapDrawerViewHeaderButton() = default;

void RQFareSplitMapDrawerViewHeaderButton::build()
{
    setBackgroundColor(platform::Color::clear());
    const double width = bounds().width();
    const double barHeight = height() - topPadding();
    const platform::Rect strip { 0, topPadding(), width, barHeight };

    auto& own = *layer();
    own.setShadowColor(platform::Color::black());
    own.setShadowOpacity(0.2);
    own.setShadowRadius(1.75);
    own.setShadowOffset({ 0, 0 });
    // The path limits the shadow to the strip, since the layer itself also spans the clear padding
    // above it.
    own.setShadowPath(platform::Path::rect(strip));

    auto background = platform::Layer::create();
    background->setFrame(strip);
    if (auto pattern = platform::Image::named("vehicle_picker_background_pattern"))
        background->setBackgroundColor(platform::Color::patternImage(pattern));
    else
        background->setBackgroundColor(platform::Color::white());
    // The frame starts at 0 rather than at the padding because the gradient is placed inside the
    // background layer. Half opacity lets the pattern below show through.
    const auto gradient = [&](std::vector<platform::Color> colors) {
        auto layer = platform::GradientLayer::create();
        layer->setFrame({ 0, 0, width, barHeight });
        layer->setColors(std::move(colors));
        layer->setStartPoint({ 0.5, 0 });
        layer->setEndPoint({ 0.5, 1 });
        layer->setOpacity(0.5);
        background->addSublayer(layer);
        return layer;
    };
    m_backgroundGradientLayer = gradient({ platform::Color::white(), RQColor::tavoGrey40() });
    m_highlightedBackgroundGradientLayer = gradient({ RQColor::tavoGrey80(), RQColor::tavoGrey120() });
    m_highlightedBackgroundGradientLayer->setHidden(true);
    own.insertSublayer(background, 0);

    // One device pixel thick: at a screen scale of 2 the height is 0.5 points.
    auto hairline = platform::View::create({ 0, topPadding(), width, 1 / platform::Screen::main().scale() });
    hairline->setBackgroundColor(RQColor::tavoGrey80());
    hairline->setUserInteractionEnabled(false);
    addSubview(hairline);

    auto icon = platform::ImageView::create(platform::Image::named("fare_split_header_icon"));
    const auto size = icon->frame().size;
    // Centred in the strip and then lowered by one point: a 16-point icon gets y = (36 - 16) / 2 +
    // 8 + 1 = 19.
    icon->setFrame({ width - size.width - 15, (barHeight - size.height) / 2 + topPadding() + 1, size.width, size.height });
    icon->setUserInteractionEnabled(false);
    addSubview(icon);

    m_textLabel = platform::Label::create({ 15, 9, width, 35 });
    m_textLabel->setFont(RQFont::narrowNews12());
    m_textLabel->setBackgroundColor(platform::Color::clear());
    m_textLabel->setShadowColor(platform::Color::white());
    m_textLabel->setShadowOffset({ 0, 1 });
    m_textLabel->setAdjustsFontSizeToFitWidth(true);
    m_textLabel->setUserInteractionEnabled(false);
    addSubview(m_textLabel);
}

void RQFareSplitMapDrawerViewHeaderButton::stateDidChange()
{
    RQButton::stateDidChange();
    // The state may change before build has made the layers. Build sets both, so testing one is
    // enough.
    if (!m_backgroundGradientLayer)
        return;
    m_highlightedBackgroundGradientLayer->setHidden(!isHighlighted());
    m_backgroundGradientLayer->setHidden(isHighlighted());
}

} // namespace rider
