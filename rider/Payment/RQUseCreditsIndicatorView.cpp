/*
 * Draws the badge from a stretched background, an icon and a label. build() loads the pictures for
 * both states once, so setOn() only swaps images and colours. The setters store the new value,
 * push it into the subviews and ask for a layout, and layoutSubviews() then places the parts from
 * the right edge inwards. sizeThatFits() adds up the same insets, so a badge of that width leaves
 * the label exactly its measured text width.
 */
#include "rider/Payment/RQUseCreditsIndicatorView.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/ImageAdditions.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>

namespace rider {

namespace {

// An image view without a picture counts as zero by zero, so measuring and layout need no null
// check of their own.
platform::Size creditsIndicatorImageSize(const platform::ImageView& view)
{
    return view.image() ? view.image()->size() : platform::Size {};
}

} // namespace

std::shared_ptr<RQUseCreditsIndicatorView> RQUseCreditsIndicatorView::create(const platform::Rect& frame)
{
    auto view = std::make_shared<RQUseCreditsIndicatorView>(Passkey {}, frame);
    view->build();
    return view;
}

RQUseCreditsIndicatorView::RQUseCreditsIndicatorView(Passkey, const platform::Rect& frame)
    : platform::Control(frame)
{
}

RQUseCreditsIndicatorView::~RQUseCreditsIndicatorView() = default;

void RQUseCreditsIndicatorView::build()
{
    m_showIcon = true;
    // The 2 unit edges keep their size while the middle stretches, so the border is not distorted
    // when the badge grows with its text.
    const platform::EdgeInsets caps { 2, 2, 2, 2 };
    m_onBackground = resizableImageNamed("credits_indicator_background_on.png", caps);
    m_offBackground = resizableImageNamed("credits_indicator_background_off.png", caps);
    m_onIcon = platform::Image::named("credits_indicator_icon_on.png");
    m_offIcon = platform::Image::named("credits_indicator_icon_off.png");

    setBackgroundColor(platform::Color::clear());
    m_backgroundView = platform::ImageView::create(nullptr);
    addSubview(m_backgroundView);
    m_iconView = platform::ImageView::create(nullptr);
    addSubview(m_iconView);
    m_label = platform::Label::create();
    m_label->setFont(RQFont::narrowMedium10());
    m_label->setBackgroundColor(platform::Color::clear());
    // One device pixel downwards, for example 0.5 at a screen scale of 2.
    m_label->setShadowOffset({ 0, 1.0 / platform::Screen::main().scale() });
    addSubview(m_label);

    // Both calls use the subviews, so they come after all three exist. setOn(true) also gives the
    // image views their first pictures, as they were created with none.
    updateStrings();
    setOn(true);
    setUserInteractionEnabled(false);
    setIsAccessibilityElement(true);
    setAccessibilityLabel(RQSharedLocalizationRider()->localizationForStringKey("credits"));
    setAccessibilityTraits(0);
}

void RQUseCreditsIndicatorView::setText(std::string text)
{
    m_text = std::move(text);
    updateStrings();
}

void RQUseCreditsIndicatorView::setShowIcon(bool show)
{
    m_showIcon = show;
    updateStrings();
}

void RQUseCreditsIndicatorView::updateStrings()
{
    m_label->setText(m_text);
    m_iconView->setHidden(!m_showIcon);
    invalidateIntrinsicContentSize();
    setNeedsLayout();
}

void RQUseCreditsIndicatorView::setOn(bool on)
{
    m_on = on;
    updateLook();
    // The accessibility label stays fixed, and the state is told through this value alone, so it
    // has to change together with the look.
    setAccessibilityValue(RQSharedLocalizationRider()->localizationForStringKey(on ? "on" : "off"));
}

void RQUseCreditsIndicatorView::updateLook()
{
    m_backgroundView->setImage(m_on ? m_onBackground : m_offBackground);
    m_iconView->setImage(m_on ? m_onIcon : m_offIcon);
    m_label->setTextColor(m_on ? platform::Color::white() : RQColor::tavoBlack40());
    m_label->setShadowColor(m_on ? platform::Color::black().withAlpha(0.75) : RQColor::tavoGrey40());
    // The icon is placed by its picture's size, which may differ between the two states.
    setNeedsLayout();
}

platform::Size RQUseCreditsIndicatorView::intrinsicContentSize() const
{
    return { platform::kNoIntrinsicMetric, kHeight };
}

// Ignores the proposed size. The text width is rounded up so that a fraction is not cut off: text
// 40.3 wide with an icon 11 wide gives 7 + 41 + 8 + 11 + 9 = 76. A hidden icon still counts,
// because its picture stays set.
platform::Size RQUseCreditsIndicatorView::sizeThatFits(platform::Size) const
{
    const double textWidth = std::ceil(platform::TextLayout::measure(m_text, m_label->font()).width);
    return { kLabelLeftInset + textWidth + kLabelIconGap + creditsIndicatorImageSize(*m_iconView).width + kIconRightInset,
        kHeight };
}

void RQUseCreditsIndicatorView::layoutSubviews()
{
    platform::Control::layoutSubviews();
    const auto size = bounds().size;
    m_backgroundView->setFrame({ 0, 0, size.width, size.height });
    const auto iconSize = creditsIndicatorImageSize(*m_iconView);
    // Placed before the label, whose right end is derived from this frame. At a width of 76 an 11
    // wide icon starts at 56, the label may reach 48, and from its inset of 7 it gets 41.
    m_iconView->setFrame({ size.width - kIconRightInset - iconSize.width, (size.height - iconSize.height) / 2,
        iconSize.width, iconSize.height });
    // The label keeps its left inset whether or not the icon shows.
    const double labelRight = m_iconView->frame().minX() - kLabelIconGap;
    const double labelHeight = std::ceil(m_label->font().lineHeight());
    // A badge too narrow for its insets and icon, such as one with the default empty frame, would
    // give a negative width, so it stops at 0.
    m_label->setFrame({ kLabelLeftInset, (size.height - labelHeight) / 2, std::max(0.0, labelRight - kLabelLeftInset), labelHeight });
}

} // namespace rider
