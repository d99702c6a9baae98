#include "rider/Payment/RQUseCreditsIndicatorView.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/graphics/TextLayout.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

#include <algorithm>
#include <cmath>

namespace rider {

namespace {
constexpr double kCheckSize = 11;
constexpr double kGap = 4;
} // namespace

std::shared_ptr<RQUseCreditsIndicatorView> RQUseCreditsIndicatorView::create()
{
    auto view = std::make_shared<RQUseCreditsIndicatorView>(Passkey {});
    view->buildParts();
    return view;
}

RQUseCreditsIndicatorView::RQUseCreditsIndicatorView(Passkey)
    : platform::Control(platform::Rect {})
{
}

RQUseCreditsIndicatorView::~RQUseCreditsIndicatorView() = default;

void RQUseCreditsIndicatorView::buildParts()
{
    setBackgroundColor(platform::Color::clear());
    setUserInteractionEnabled(false);
    setIsAccessibilityElement(true);
    m_label = platform::Label::create();
    m_label->setFont(RQFont::narrowMedium10());
    m_label->setBackgroundColor(platform::Color::clear());
    addSubview(m_label);
    m_check = platform::View::create({ 0, 0, kCheckSize, kCheckSize });
    m_check->layer()->setCornerRadius(kCheckSize / 2);
    m_check->layer()->setBorderWidth(1);
    m_check->setUserInteractionEnabled(false);
    addSubview(m_check);
    updateLook();
}

std::string RQUseCreditsIndicatorView::text() const
{
    return m_label->text();
}

void RQUseCreditsIndicatorView::setText(const std::string& text)
{
    m_label->setText(text);
    setAccessibilityLabel(text);
    invalidateIntrinsicContentSize();
    setNeedsLayout();
}

void RQUseCreditsIndicatorView::setOn(bool on)
{
    m_on = on;
    updateLook();
}

void RQUseCreditsIndicatorView::setHighlighted(bool highlighted)
{
    platform::Control::setHighlighted(highlighted);
    updateLook();
}

void RQUseCreditsIndicatorView::updateLook()
{
    const auto accent = isHighlighted() ? RQColor::tavoBlack100() : RQColor::tavoAccentBlue100();
    m_label->setTextColor(m_on ? accent : RQColor::tavoBlack40());
    m_check->setBackgroundColor(m_on ? accent : platform::Color::clear());
    m_check->layer()->setBorderColor(m_on ? accent : RQColor::tavoBlack40());
}

platform::Size RQUseCreditsIndicatorView::intrinsicContentSize() const
{
    const double textWidth = platform::TextLayout::measure(m_label->text(), m_label->font()).width;
    return { std::ceil(textWidth) + kGap + kCheckSize, kHeight };
}

void RQUseCreditsIndicatorView::layoutSubviews()
{
    platform::Control::layoutSubviews();
    const auto size = bounds().size;
    m_check->setFrame({ size.width - kCheckSize, (size.height - kCheckSize) / 2, kCheckSize, kCheckSize });
    m_label->setFrame({ 0, 0, std::max(0.0, size.width - kCheckSize - kGap), size.height });
}

std::string RQUseCreditsIndicatorView::accessibilityValue() const
{
    return RQSharedLocalizationRider()->localizationForStringKey(m_on ? "on" : "off");
}

} // namespace rider
