/*
 * Lays out an icon, a caption and a switch over a bordered box, and tells a weakly held delegate
 * when the switch changes. Positions are worked out once in build(), from left and right towards
 * the middle: icon, switch, then the caption in what remains. Autoresizing masks adapt the box,
 * the switch and the caption to later changes of width. The on/off state lives in the switch
 * alone, and both the accessors and the spoken value read it there.
 */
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
constexpr double kExpenseToggleIconLeft = 16;
constexpr double kExpenseToggleIconTop = 14.5;
constexpr double kExpenseToggleGap = 10;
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
    // The size at creation is the base for the positions below, and the masks adjust from it
    // afterwards.
    const auto rowBounds = bounds();
    const auto flexibleBoth = platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight;

    // The box only draws: touches pass to the switch and the row.
    m_backgroundView = platform::View::create(rowBounds);
    m_backgroundView->setAutoresizingMask(flexibleBoth);
    m_backgroundView->setUserInteractionEnabled(false);
    m_backgroundView->setBackgroundColor(platform::Color::white());
    m_backgroundView->layer()->setCornerRadius(4);
    m_backgroundView->layer()->setBorderColor(RQColor::tavoGrey80());
    m_backgroundView->layer()->setBorderWidth(platform::Screen::main().hairlineWidth());
    addSubview(m_backgroundView);

    m_iconView = platform::ImageView::create(platform::Image::named("concur.png"));
    // A picture that cannot be found counts as zero by zero. The caption then starts at 16 + 0 +
    // 10 = 26.
    const auto iconSize = m_iconView->image() ? m_iconView->image()->size() : platform::Size {};
    m_iconView->setFrame({ kExpenseToggleIconLeft, kExpenseToggleIconTop, iconSize.width, iconSize.height });
    addSubview(m_iconView);

    // Created with no width and read back, so the alignment below uses the width the switch
    // reports.
    m_switch = RQSwitch::create({ 0, 0, 0, rowBounds.height() - 6 });
    auto switchFrame = m_switch->frame();
    switchFrame.origin.x = rowBounds.width() - kExpenseToggleGap - switchFrame.width();
    // Centred down the row: in a row 46 high, a switch that keeps the requested 40 sits at y = 3.
    switchFrame.origin.y = (rowBounds.height() - switchFrame.height()) / 2;
    m_switch->setFrame(switchFrame.integral(platform::Screen::main().scale()));
    // A flexible left margin keeps the distance to the right edge fixed when the row changes
    // width.
    m_switch->setAutoresizingMask(platform::AutoresizingMask::FlexibleLeftMargin);
    m_switch->setOnText(localizedCapitals("on"));
    m_switch->setOffText(localizedCapitals("off"));
    m_switch->addTarget(this, &RQUseExpenseServiceToggleView::switchValueChanged, platform::ControlEvent::ValueChanged);
    addSubview(m_switch);

    // Must follow the icon and the switch, whose frames bound the caption. With an icon 20 wide it
    // starts at 16 + 20 + 10 = 46 and stops 10 short of the switch.
    const double titleX = m_iconView->frame().maxX() + kExpenseToggleGap;
    m_titleLabel = platform::Label::create({ titleX, 0, m_switch->frame().minX() - titleX - kExpenseToggleGap, rowBounds.height() });
    m_titleLabel->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth);
    m_titleLabel->setFont(RQFont::narrowNews13());
    m_titleLabel->setTextColor(RQColor::tavoBlack80());
    m_titleLabel->setBackgroundColor(platform::Color::clear());
    // A long translation shrinks to as little as 70% of the font size before it is cut off.
    m_titleLabel->setAdjustsFontSizeToFitWidth(true);
    m_titleLabel->setMinimumScaleFactor(0.7);
    m_titleLabel->setText(localizedCapitals("send_trips_data_to_concur"));
    addSubview(m_titleLabel);

    setIsAccessibilityElement(true);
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
    // Holds the row for the length of the call, in case the delegate releases it in response.
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->useExpenseServiceToggleViewDidToggleExpenseServiceOn(*this, m_switch->isOn());
}

std::string RQUseExpenseServiceToggleView::accessibilityLabel() const
{
    return m_titleLabel->text();
}

std::string RQUseExpenseServiceToggleView::accessibilityValue() const
{
    // These two words whatever the language, as the row has always read them.
    return m_switch->isOn() ? "on" : "off";
}

void RQUseExpenseServiceToggleView::layoutSubviews()
{
    platform::View::layoutSubviews();
    // Activating the row operates the switch: the switch's middle across, the row's middle down.
    setAccessibilityActivationPoint(convertPoint({ m_switch->frame().midX(), bounds().midY() }, nullptr));
}

} // namespace rider
