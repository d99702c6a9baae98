#include "rider/UI/RQEtaSpinnerView.h"

#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"

#include <numbers>

namespace rider {

RQEtaSpinnerView::RQEtaSpinnerView(const platform::Rect& frame)
    : m_spinnerView(std::make_shared<platform::ActivityIndicatorView>())
    , m_label(platform::Label::create())
{
    setFrame(frame);
    m_spinnerView->setStyle(platform::ActivityIndicatorView::Style::White);
    m_spinnerView->startAnimating();
    m_label->setFont(RQFont::systemFontWithSize(9, platform::FontWeight::Bold));
    m_label->setTextColor(platform::Color::white());
    m_label->setTextAlignment(platform::TextAlignment::Center);
    m_label->setNumberOfLines(2);
    // A long time ("12 min") shrinks rather than spilling over the ring.
    m_label->setAdjustsFontSizeToFitWidth(true);
    m_label->setMinimumScaleFactor(0.5);
    setIsAccessibilityElement(true);
}

std::shared_ptr<RQEtaSpinnerView> RQEtaSpinnerView::create(const platform::Rect& frame)
{
    auto view = std::make_shared<RQEtaSpinnerView>(frame);
    view->addSubview(view->m_spinnerView);
    view->addSubview(view->m_label);
    return view;
}

RQEtaSpinnerView::~RQEtaSpinnerView() = default;

void RQEtaSpinnerView::setEta(std::optional<std::string> eta, bool /*animated*/, bool isTime)
{
    m_eta = std::move(eta);
    m_isTime = isTime;
    m_label->setText(m_eta.value_or(""));
    m_label->setHidden(!m_eta);
    m_spinnerView->setHidden(m_eta.has_value());
    setAccessibilityLabel(m_eta);
    setAccessibilityValue(m_eta);
    setNeedsLayout();
}

void RQEtaSpinnerView::layoutSubviews()
{
    View::layoutSubviews();
    m_spinnerView->setCenter({ bounds().midX(), bounds().midY() });
    // The text stays inside the round badge: the square inscribed in its circle.
    const double inset = bounds().width() * (1 - std::numbers::sqrt2 / 2) / 2;
    m_label->setFrame(bounds().insetBy(inset, inset));
}

} // namespace rider
