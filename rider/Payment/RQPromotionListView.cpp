#include "rider/Payment/RQPromotionListView.h"

#include "rider/Models/Promotions/RQTripBalance.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

namespace rider {

namespace {
constexpr double kPromotionListSideInset = 15;
constexpr double kPromotionListCountWidth = 80;
} // namespace

std::shared_ptr<RQPromotionListView> RQPromotionListView::create(const platform::Rect& frame, const TripBalances& balances)
{
    auto view = std::make_shared<RQPromotionListView>(Passkey {}, frame);
    view->build(balances);
    return view;
}

RQPromotionListView::RQPromotionListView(Passkey, const platform::Rect& frame)
    : platform::Control(frame)
{
}

RQPromotionListView::~RQPromotionListView() = default;

void RQPromotionListView::build(const TripBalances& balances)
{
    m_tripBalances = balances;
    const double width = bounds().width();
    setBackgroundColor(platform::Color::white());
    layer()->setCornerRadius(4);
    layer()->setBorderColor(RQColor::tavoGrey80());
    layer()->setBorderWidth(platform::Screen::main().hairlineWidth());
    double y = 0;
    for (const auto& balance : balances) {
        auto title = platform::Label::create(
            { kPromotionListSideInset, y, width - 2 * kPromotionListSideInset - kPromotionListCountWidth, kPromotionRowHeight });
        title->setFont(RQFont::narrowNews13());
        title->setTextColor(RQColor::tavoBlack80());
        title->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth);
        const auto& label = balance ? balance->label() : std::nullopt;
        title->setText(capitals(label && !label->empty() ? *label : localized("free_rides")));
        addSubview(title);
        auto count = platform::Label::create(
            { width - kPromotionListSideInset - kPromotionListCountWidth, y, kPromotionListCountWidth, kPromotionRowHeight });
        count->setFont(RQFont::narrowNews13());
        count->setTextColor(RQColor::tavoAccentBlue100());
        count->setTextAlignment(platform::TextAlignment::Right);
        count->setAutoresizingMask(platform::AutoresizingMask::FlexibleLeftMargin);
        count->setText(std::to_string(balance ? balance->trips() : 0));
        addSubview(count);
        m_titleLabels.push_back(std::move(title));
        m_countLabels.push_back(std::move(count));
        y += kPromotionRowHeight;
    }
    auto frame = this->frame();
    setFrame({ frame.x(), frame.y(), frame.width(), y });
    setIsAccessibilityElement(true);
    setAccessibilityLabel(localized("free_rides"));
    setAccessibilityTraits(platform::AccessibilityTrait::Button);
    setAccessibilityIdentifier("payment.freeRides");
    addTarget(this, &RQPromotionListView::tapped, platform::ControlEvent::TouchUpInside);
}

void RQPromotionListView::setHighlighted(bool highlighted)
{
    platform::Control::setHighlighted(highlighted);
    setBackgroundColor(highlighted ? RQColor::tavoGrey20() : platform::Color::white());
}

void RQPromotionListView::tapped()
{
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->promotionListViewDidSelect(*this);
}

} // namespace rider
