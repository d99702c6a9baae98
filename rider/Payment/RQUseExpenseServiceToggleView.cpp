#include "rider/Payment/RQUseExpenseServiceToggleView.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQSwitch.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

namespace rider {

namespace {
constexpr double kExpenseToggleInset = 10;
constexpr double kExpenseToggleIconGap = 8;
} // namespace

std::shared_ptr<RQUseExpenseServiceToggleView> RQUseExpenseServiceToggleView::create(const platform::Rect& frame)
{
    auto view = std::make_shared<RQUseExpenseServiceToggleView>(Passkey {}, frame);
    view->build();
    return view;
}

RQUseExpenseServiceToggleView::RQUseExpenseServiceToggleView(Passkey, const platform::Rect& frame)
    : platform::View(frame)
{
}

RQUseExpenseServiceToggleView::~RQUseExpenseServiceToggleView() = default;

void RQUseExpenseServiceToggleView::build()
{
    const auto rowBounds = bounds();
    setBackgroundColor(platform::Color::white());
    layer()->setCornerRadius(4);
    layer()->setBorderColor(RQColor::tavoGrey80());
    layer()->setBorderWidth(platform::Screen::main().hairlineWidth());

    m_iconView = platform::ImageView::create(platform::Image::named("concur.png"));
    const auto iconSize = m_iconView->image() ? m_iconView->image()->size() : platform::Size {};
    m_iconView->setFrame({ kExpenseToggleInset, (rowBounds.height() - iconSize.height) / 2, iconSize.width, iconSize.height });
    addSubview(m_iconView);

    m_switch = RQSwitch::create({ 0, 0.5, 0, rowBounds.height() - 0.5 });
    auto switchFrame = m_switch->frame();
    switchFrame.origin.x = rowBounds.width() - kExpenseToggleInset - switchFrame.width();
    m_switch->setFrame(switchFrame.integral(platform::Screen::main().scale()));
    m_switch->setAutoresizingMask(platform::AutoresizingMask::FlexibleLeftMargin);
    m_switch->setOnText(localizedCapitals("on"));
    m_switch->setOffText(localizedCapitals("off"));
    m_switch->addTarget(this, &RQUseExpenseServiceToggleView::switchValueChanged, platform::ControlEvent::ValueChanged);
    addSubview(m_switch);

    const double titleX = m_iconView->frame().maxX() + kExpenseToggleIconGap;
    m_titleLabel = platform::Label::create({ titleX, 0, m_switch->frame().minX() - titleX - kExpenseToggleIconGap, rowBounds.height() });
    m_titleLabel->setFont(RQFont::narrowNews13());
    m_titleLabel->setTextColor(RQColor::tavoBlack80());
    m_titleLabel->setBackgroundColor(platform::Color::clear());
    m_titleLabel->setAdjustsFontSizeToFitWidth(true);
    m_titleLabel->setMinimumScaleFactor(0.7);
    m_titleLabel->setText(localizedCapitals("send_trips_data_to_concur"));
    addSubview(m_titleLabel);
}

bool RQUseExpenseServiceToggleView::isExpenseServiceSwitchOn() const
{
    return m_switch->isOn();
}

void RQUseExpenseServiceToggleView::setExpenseServiceSwitchOn(bool on)
{
    m_switch->setOn(on);
}

void RQUseExpenseServiceToggleView::switchValueChanged()
{
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->useExpenseServiceToggleViewDidToggleExpenseServiceOn(*this, m_switch->isOn());
}

} // namespace rider
