/*
 * Builds a strip with a sentence about the free rides left and a button beside it, then centres
 * the two as a pair. Everything is measured and placed once in build(), from the frame and count
 * given to create(). A press travels from the button to didClickGetMoreButton() and on to a weakly
 * held delegate.
 */
#include "rider/Promotions/RQAccountMenuFooterView.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"

#include <cmath>
#include <string>

namespace rider {

namespace {

constexpr double kFooterEdge = 40;
constexpr double kFooterGap = 12;
constexpr double kFooterButtonHeight = 26;
constexpr double kFooterButtonPadding = 24;

} // namespace

std::shared_ptr<RQAccountMenuFooterView> RQAccountMenuFooterView::create(const platform::Rect& frame, long tripsBalanceCount)
{
    auto footer = std::make_shared<RQAccountMenuFooterView>();
    // The frame and the count must be set before build(), which reads both.
    footer->setFrame(frame);
    footer->m_tripsBalanceCount = tripsBalanceCount;
    footer->build();
    return footer;
}

void RQAccountMenuFooterView::build()
{
    const double width = bounds().width();
    // Vertical placement uses the fixed strip height, not the height of the frame passed in.
    const double height = accountMenuFooterViewHeight();
    // Exactly 1 takes the singular sentence. Other counts, 0 included, take the plural one with
    // the number filled in.
    const std::string text = capitals(m_tripsBalanceCount == 1
            ? localized("you_have_free_rides")
            : localized("you_have_free_rides_plural", { std::to_string(m_tripsBalanceCount) }));

    const auto font = RQFont::book14();
    m_textLabel = platform::Label::create();
    m_textLabel->setText(text);
    m_textLabel->setFont(font);
    m_textLabel->setBackgroundColor(platform::Color::clear());
    m_textLabel->setTextColor(RQColor::tavoGrey40());
    m_textLabel->setHighlightedTextColor(platform::Color::white());
    m_textLabel->setTextAlignment(platform::TextAlignment::Left);
    m_textLabel->setAdjustsFontSizeToFitWidth(true);
    // The factor is relative to the font, so the text never shrinks below 8 points.
    m_textLabel->setMinimumScaleFactor(8 / font.size());
    // A very large width lets the text be measured on one line at its full size.
    const auto textSize = m_textLabel->sizeThatFits({ 10000, height });
    m_textLabel->setFrame({ kFooterEdge, (height - textSize.height) / 2, std::ceil(textSize.width), textSize.height });
    addSubview(m_textLabel);

    m_button = RQButton::buttonWithStyle(33);
    m_button->setTitle(localizedCapitals("get_more"));
    m_button->setAccessibilityIdentifier(kGetMoreIdentifier);
    const double buttonWidth = std::ceil(m_button->titleLabel()->sizeThatFits({ 10000, kFooterButtonHeight }).width) + kFooterButtonPadding;
    m_button->addTarget(this, [](RQAccountMenuFooterView& self, platform::Control&) { self.didClickGetMoreButton(); },
        platform::ControlEvent::TouchUpInside);
    addSubview(m_button);

    // Label and button side by side and centred together; a text too long for that is cut back
    // so that the pair ends where the strip's margin begins.
    auto labelFrame = m_textLabel->frame();
    // With a strip 320 wide and a button 80 wide, a text of 150 would end the pair at 40 + 150 +
    // 12 + 80 = 282, past 280, so the label is cut to 148 and shrinks its font. A text of 100
    // fits, and the pair starts at (320 - 192) / 2 = 64.
    if (labelFrame.maxX() + kFooterGap + buttonWidth > width - kFooterEdge)
        labelFrame = { kFooterEdge, labelFrame.minY(), width - 2 * kFooterEdge - buttonWidth - kFooterGap, labelFrame.height() };
    else
        labelFrame = { (width - (labelFrame.width() + kFooterGap + buttonWidth)) / 2, labelFrame.minY(), labelFrame.width(), labelFrame.height() };
    m_textLabel->setFrame(labelFrame);
    m_button->setFrame({ labelFrame.maxX() + kFooterGap, (height - kFooterButtonHeight) / 2, buttonWidth, kFooterButtonHeight });

    // The strip is read as one link, with the sentence as its label.
    setIsAccessibilityElement(true);
    setAccessibilityLabel(text);
    setAccessibilityTraits(platform::AccessibilityTrait::Link);
}

void RQAccountMenuFooterView::didClickGetMoreButton()
{
    // Keeps the strip alive if the delegate removes it while handling the press.
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->accountMenuFooterViewDidClickGetMoreButton(*this);
}

} // namespace rider
