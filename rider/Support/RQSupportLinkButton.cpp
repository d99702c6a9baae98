/*
 * Splits one localized sentence over three labels, finds a layout for them that fits the bar and
 * keeps a caret clear of the text. The button is made first, then build adds the labels and the
 * caret, and updateStrings places them. It runs _attemptLayoutUsingFontSize until one attempt
 * fits; an attempt writes its fonts, texts and frames straight into the labels, so the last one
 * run is what the rider sees. Highlighting is a separate path that changes colours and the caret's
 * image and leaves the layout alone.
 */
#include "rider/Support/RQSupportLinkButton.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/StringAdditions.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <chrono>

namespace rider {

std::shared_ptr<RQSupportLinkButton> RQSupportLinkButton::create(const platform::Rect& frame)
{
    auto button = std::make_shared<RQSupportLinkButton>(frame);
    button->build();
    return button;
}

RQSupportLinkButton::RQSupportLinkButton(const platform::Rect& frame)
    : platform::Control(frame)
{
}

void RQSupportLinkButton::build()
{
    const auto frame = bounds();
    // Walks the addresses of the members, so that each new label lands in its own field.
    for (auto* label : { &m_prefixLabel, &m_linkLabel, &m_postfixLabel }) {
        *label = platform::Label::create(bounds());
        (*label)->setAutoresizingMask(platform::AutoresizingMask::FlexibleHeight | platform::AutoresizingMask::FlexibleLeftMargin
            | platform::AutoresizingMask::FlexibleRightMargin);
        (*label)->setBackgroundColor(platform::Color::clear());
        (*label)->setTextColor(RQColor::tavoGrey80());
        (*label)->setHighlightedTextColor(platform::Color::white());
        (*label)->setTextAlignment(platform::TextAlignment::Center);
        addSubview(*label);
    }
    m_caretImageView = platform::ImageView::create(platform::Image::named("support_link_caret"));
    m_caretImageView->setHighlightedImage(platform::Image::named("support_link_caret_down"));
    // The vertical centring done here lasts: a layout attempt moves the caret sideways and leaves
    // its y alone.
    if (const auto& caret = m_caretImageView->image()) {
        const auto size = caret->size();
        m_caretImageView->setFrame({ frame.width() - size.width, (frame.height() - size.height) / 2, size.width, size.height });
    }
    m_caretImageView->setAutoresizingMask(platform::AutoresizingMask::FlexibleLeftMargin
        | platform::AutoresizingMask::FlexibleTopMargin | platform::AutoresizingMask::FlexibleBottomMargin);
    addSubview(m_caretImageView);

    applyHighlightedLook(false);
    setIsAccessibilityElement(true);
    setAccessibilityTraits(platform::AccessibilityTrait::Link);
    updateStrings();
}

RQSupportLinkButton::~RQSupportLinkButton() = default;

void RQSupportLinkButton::updateStrings()
{
    // One line is tried at all three sizes before two lines are, so 9 points on one line wins over
    // 11 points on two. When nothing fits, the final attempt, 9 points on two lines, stays in
    // place.
    for (bool multiline : { false, true }) {
        for (double size : kFontSizes) {
            if (_attemptLayoutUsingFontSize(size, multiline))
                return;
        }
    }
}

bool RQSupportLinkButton::_attemptLayoutUsingFontSize(double fontSize, bool multiline)
{
    // Stored before the fit is known, so both fields describe the labels as they stand even after
    // a failed attempt.
    m_fontSize = fontSize;
    m_multiline = multiline;
    const auto frameBounds = bounds();
    const double W = frameBounds.width();
    const double H = frameBounds.height();
    m_prefixLabel->setFont(RQFont::bookWithFontSize(fontSize));
    m_postfixLabel->setFont(RQFont::bookWithFontSize(fontSize));
    m_linkLabel->setFont(RQFont::newsWithFontSize(fontSize));
    for (const auto& label : { m_prefixLabel, m_linkLabel, m_postfixLabel })
        label->setFrame(frameBounds);

    std::string text = localized("have_an_issue_visit_url");
    // The range counts in the text without its marks. "Need help? Visit [our site] now" would give
    // location 17 and length 8, so the postfix starts at 25.
    const auto range = removeEntityStartString(text, "[", "]");
    setAccessibilityLabel(text);
    if (range.location == kRQNotFound) {
        // With no linked part the first label takes the whole sentence, and the other two drop any
        // text they held.
        m_prefixLabel->setText(capitals(text));
        m_linkLabel->setText({});
        m_postfixLabel->setText({});
    } else {
        m_prefixLabel->setText(capitals(text.substr(0, range.location)));
        m_linkLabel->setText(capitals(text.substr(range.location, range.length)));
        m_postfixLabel->setText(capitals(text.substr(range.location + range.length)));
    }
    for (const auto& label : { m_prefixLabel, m_linkLabel, m_postfixLabel })
        label->sizeToFit();

    const double prefixWidth = width(*m_prefixLabel);
    const double linkWidth = width(*m_linkLabel);
    const double postfixWidth = width(*m_postfixLabel);
    double needed = 0;
    double textEnd = 0;
    if (multiline) {
        // G is the height of both lines with 1 point between them, centred in the bar. With H 37
        // and labels 13 high, G is 27: the first line runs from 5.5 to 18.5 and the second starts
        // at 19.5.
        const double G = height(*m_prefixLabel) + height(*m_linkLabel) + 1;
        m_prefixLabel->setFrame({ (W - prefixWidth) / 2, (H - G) / 2 + 0.5, prefixWidth, height(*m_prefixLabel) });
        const double secondLineWidth = linkWidth + postfixWidth;
        const double secondLineY = (G + H) / 2 - height(*m_linkLabel) + 0.5;
        m_linkLabel->setFrame({ (W - secondLineWidth) / 2, secondLineY, linkWidth, height(*m_linkLabel) });
        m_postfixLabel->setFrame({ right(*m_linkLabel), secondLineY, postfixWidth, height(*m_postfixLabel) });
        needed = std::max(prefixWidth, secondLineWidth);
        textEnd = std::max(right(*m_prefixLabel), right(*m_postfixLabel));
    } else {
        needed = prefixWidth + linkWidth + postfixWidth;
        m_prefixLabel->setFrame({ (W - needed) / 2, 0.5, prefixWidth, H });
        m_linkLabel->setFrame({ right(*m_prefixLabel), 0.5, linkWidth, H });
        m_postfixLabel->setFrame({ right(*m_linkLabel), 0.5, postfixWidth, H });
        textEnd = right(*m_postfixLabel);
    }
    // Aligned last, because the labels are chained by their right edges and textEnd is taken from
    // them as well.
    for (const auto& label : { m_prefixLabel, m_linkLabel, m_postfixLabel })
        alignFrame(*label);

    const double caretWidth = width(*m_caretImageView);
    // The caret rests 20 points from the right edge unless the text pushes it on. With W 375 and a
    // caret 8 wide it rests at 347; text ending at 355 moves it to 361, and text ending at 357
    // puts its right edge at 371, where it is hidden.
    setX(*m_caretImageView, static_cast<float>(std::max(W - caretWidth - 20, textEnd + 6)));
    m_caretImageView->setHidden(right(*m_caretImageView) >= W - 4);
    return needed <= W - 10;
}

void RQSupportLinkButton::setHighlighted(bool highlighted)
{
    // Read before the base class call, which may change the answer.
    const bool wasHighlighted = isHighlighted();
    platform::Control::setHighlighted(highlighted);
    // Pressing shows at once; letting go fades back.
    rider::animate(wasHighlighted && !highlighted, std::chrono::milliseconds(200),
        [this, highlighted] { applyHighlightedLook(highlighted); });
}

void RQSupportLinkButton::applyHighlightedLook(bool highlighted)
{
    setBackgroundColor(highlighted ? RQColor::tavoAccentBlue100() : RQColor::tavoBlack100());
    for (const auto& label : { m_prefixLabel, m_linkLabel, m_postfixLabel })
        label->setHighlighted(highlighted);
    m_caretImageView->setHighlighted(highlighted);
}

} // namespace rider
