/*
 * Builds one caption label and two rule layers up front, then places them by arithmetic each time
 * setText() runs. create() constructs the view before adding the parts, and only setText() gives
 * the rules a width. The positions come from the view's width, the caption's font and the icon
 * settings at the moment of that call. Set those first, and call setText() again after changing
 * them.
 */
#include "rider/UI/RQLineBoundedLabel.h"

#include "rider/UI/ImageAdditions.h"
#include "rider/UI/LayerAdditions.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

#include <cmath>

#include <algorithm>

namespace rider {

namespace {

// How far the rules stop short of the caption or icon.
constexpr float kLineGap = 8;
// The rules of a caption wider than the view.
constexpr float kOverflowLineWidth = 14;
// Only y and height are lasting values, shared by both rules. The zero x and width are starting
// values, so no rule shows until setText() has run.
constexpr platform::Rect kLineFrame { 0, 6, 0, 1 };

std::shared_ptr<platform::Layer> makeLine()
{
    auto line = platform::Layer::create();
    line->setFrame(kLineFrame);
    line->setContents(platform::Image::named("confirmation_separator"));
    return line;
}

} // namespace

platform::Color RQLineBoundedLabel::defaultTextColor()
{
    return RQColor::tavoBlack40();
}

std::shared_ptr<RQLineBoundedLabel> RQLineBoundedLabel::create(const platform::Rect& frame, float fontSize)
{
    // The same font sets the view's height in the constructor and the label's text in
    // buildParts(), so one line fits the view exactly.
    const auto font = RQFont::narrowNewsWithFontSize(fontSize);
    auto label = std::make_shared<RQLineBoundedLabel>(Passkey(), frame, font);
    label->buildParts(font);
    return label;
}

RQLineBoundedLabel::RQLineBoundedLabel(Passkey, const platform::Rect& frame, const platform::Font& font)
    : View({ frame.x(), frame.y(), frame.width(), font.lineHeight() })
{
}

RQLineBoundedLabel::~RQLineBoundedLabel() = default;

void RQLineBoundedLabel::buildParts(const platform::Font& font)
{
    m_textLabel = platform::Label::create(bounds());
    m_textLabel->setFont(font);
    m_textLabel->setTextColor(defaultTextColor());
    m_textLabel->setShadowOffset({ 0, 1 });
    m_textLabel->setShadowColor(RQColor::whiteColor());
    m_textLabel->setBackgroundColor(RQColor::clearColor());
    addSubview(m_textLabel);
    m_line1Layer = makeLine();
    layer()->addSublayer(m_line1Layer);
    m_line2Layer = makeLine();
    layer()->addSublayer(m_line2Layer);
}

void RQLineBoundedLabel::setText(const std::string& text, std::shared_ptr<const platform::Image> icon)
{
    // Without this, the changed layer frames and contents could glide to their new values while
    // the label jumps to its own.
    withoutImplicitAnimation([&] {
        // The old icon goes first, so that a call without an icon leaves m_iconLayer null and
        // takes the caption-only branch below.
        if (m_iconLayer) {
            m_iconLayer->removeFromSuperlayer();
            m_iconLayer.reset();
        }
        const float viewWidth = width(*this);
        const float viewHeight = height(*this);
        // An icon of zero height counts as no icon, which also keeps the division by its height
        // below valid.
        if (icon && icon->size().height > 0) {
            m_iconLayer = platform::Layer::create();
            const auto iconSize = icon->size();
            // Scaled, the icon takes the view's height and keeps its proportions: 20 by 10 in a
            // view 12 high becomes 24 by 12. Unscaled, it keeps its size and is centred
            // vertically, here at y 1.
            if (m_sizesIconToMatchText)
                m_iconLayer->setFrame({ 0, 0, viewHeight * iconSize.width / iconSize.height, viewHeight });
            else
                m_iconLayer->setFrame({ 0, (viewHeight - iconSize.height) * 0.5, iconSize.width, iconSize.height });
            // The tint is the caption's colour at this moment, so a later setTextColor() leaves
            // the icon as it is until the next setText().
            if (m_colorsIconToMatchText)
                icon = imageWithTintColor(*icon, m_textLabel->textColor());
            m_iconLayer->setContents(std::move(icon));
            layer()->addSublayer(m_iconLayer);
        }

        m_textLabel->setText(text);
        // Whole points, as the label sizes its text: a fraction short and the label cuts the caption.
        const auto captionWidth
            = static_cast<float>(std::ceil(platform::TextLayout::measure(text, m_textLabel->font()).width));
        setWidth(*m_textLabel, captionWidth);

        // A rule never runs backwards: a caption closer than the gap to the edge leaves it empty.
        if (m_iconLayer) {
            const float iconWidth = width(*m_iconLayer);
            // Icon, padding and caption are centred as one row. In a view 200 wide, a caption of
            // 60, padding of 10 and an icon of 20 put the icon at 55, the caption at 85 and the
            // left rule from 0 to 47.
            const float iconX = (viewWidth - (captionWidth + m_iconTextPadding + iconWidth)) * 0.5F;
            setX(*m_iconLayer, iconX);
            setX(*m_textLabel, iconX + iconWidth + m_iconTextPadding);
            m_line1Layer->setFrame({ 0, kLineFrame.y(), std::max(0.0F, iconX - kLineGap), kLineFrame.height() });
        } else {
            const float captionX = (viewWidth - captionWidth) * 0.5F;
            setX(*m_textLabel, captionX);
            // A negative x means the caption is wider than the view. A caption of 220 in a view of
            // 200 starts at -10, so the left rule runs from -32 to -18, outside the view's edge.
            if (captionX < 0)
                m_line1Layer->setFrame(
                    { captionX - kLineGap - kOverflowLineWidth, kLineFrame.y(), kOverflowLineWidth, kLineFrame.height() });
            else
                m_line1Layer->setFrame({ 0, kLineFrame.y(), std::max(0.0F, captionX - kLineGap), kLineFrame.height() });
        }
        // The alignment comes before the right rule is placed, because that rule is measured from
        // the label's final right edge.
        if (m_iconLayer)
            alignFrame(*m_iconLayer);
        alignFrame(*m_textLabel);
        // The right rule copies the left one's width, which mirrors it about the centred row. In
        // the example with the icon it starts at 85 + 60 + 8 = 153 and, 47 wide, ends at 200.
        m_line2Layer->setFrame(
            { right(*m_textLabel) + kLineGap, kLineFrame.y(), width(*m_line1Layer), kLineFrame.height() });
    });
}

const platform::Font& RQLineBoundedLabel::font() const
{
    return m_textLabel->font();
}

void RQLineBoundedLabel::setFont(const platform::Font& font)
{
    m_textLabel->setFont(font);
}

const platform::Color& RQLineBoundedLabel::textColor() const
{
    return m_textLabel->textColor();
}

void RQLineBoundedLabel::setTextColor(const platform::Color& color)
{
    m_textLabel->setTextColor(color);
}

std::optional<platform::Color> RQLineBoundedLabel::shadowColor() const
{
    return m_textLabel->shadowColor();
}

void RQLineBoundedLabel::setShadowColor(const platform::Color& color)
{
    m_textLabel->setShadowColor(color);
}

float RQLineBoundedLabel::lineAlpha() const
{
    // The left rule can answer for both, since setLineAlpha() gives them the same opacity.
    return static_cast<float>(m_line1Layer->opacity());
}

void RQLineBoundedLabel::setLineAlpha(float alpha)
{
    m_line1Layer->setOpacity(alpha);
    m_line2Layer->setOpacity(alpha);
}

} // namespace rider
