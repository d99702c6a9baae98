#include "rider/UI/RQFareQuoteView.h"

#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

namespace rider {

namespace {

constexpr double kMinimumWidth = 68;
constexpr double kHorizontalPadding = 12;

} // namespace

RQFareQuoteView::RQFareQuoteView()
    : m_fareQuoteLabel(platform::Label::create())
    , m_tagLineLabel(platform::Label::create())
{
    setFrame({ 0, 0, kMinimumWidth, kHeight });
    setBackgroundColor(RQColor::blackColor());
    layer()->setCornerRadius(6);
    m_fareQuoteLabel->setFont(RQFont::systemFontWithSize(17, platform::FontWeight::Semibold));
    m_fareQuoteLabel->setTextColor(platform::Color::white());
    m_fareQuoteLabel->setTextAlignment(platform::TextAlignment::Center);
    m_tagLineLabel->setFont(RQFont::systemFontWithSize(11));
    m_tagLineLabel->setTextColor(platform::Color::white());
    m_tagLineLabel->setTextAlignment(platform::TextAlignment::Center);
}

std::shared_ptr<RQFareQuoteView> RQFareQuoteView::create()
{
    auto view = std::make_shared<RQFareQuoteView>();
    view->addSubview(view->m_fareQuoteLabel);
    view->addSubview(view->m_tagLineLabel);
    return view;
}

RQFareQuoteView::~RQFareQuoteView() = default;

void RQFareQuoteView::setFareQuote(const std::optional<std::string>& fareQuote, const std::optional<std::string>& tagLine)
{
    m_fareQuoteLabel->setText(fareQuote.value_or(""));
    m_tagLineLabel->setText(tagLine.value_or(""));
    const double textWidth = std::max(m_fareQuoteLabel->intrinsicContentSize().width, m_tagLineLabel->intrinsicContentSize().width);
    const platform::Rect frame = this->frame();
    setFrame({ frame.x(), frame.y(), std::max(kMinimumWidth, std::ceil(textWidth) + 2 * kHorizontalPadding), kHeight });
    setNeedsLayout();
}

void RQFareQuoteView::layoutSubviews()
{
    View::layoutSubviews();
    const platform::Rect b = bounds();
    m_fareQuoteLabel->setFrame({ 0, 12, b.width(), 26 });
    m_tagLineLabel->setFrame({ 0, 40, b.width(), 16 });
}

} // namespace rider
