/*
 * Lays out the row once, from the frame given to create(), and leaves later width changes to the
 * autoresizing masks. The order in build() matters: the box is added first so that it sits behind,
 * the switch is then placed against the right edge, and the label takes the width left over. A
 * change of the switch runs pointsSwitchValueChanged(), which hands the new state to the weakly
 * held delegate; the row stores no copy of that state.
 */
#include "rider/Payment/RQUseAmexMRPointsToggleView.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQSwitch.h"

#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

namespace rider {

namespace {
constexpr double kAmexPointsToggleInset = 10;
constexpr double kAmexPointsToggleBorderWidth = 0.8;
constexpr double kAmexPointsToggleCornerRadius = 4;
constexpr double kAmexPointsToggleSwitchMargin = 6;
} // namespace

std::shared_ptr<RQUseAmexMRPointsToggleView> RQUseAmexMRPointsToggleView::create(const platform::Rect& frame)
{
    // build() runs after construction, so the row already has its shared owner when it adds
    // subviews and makes itself the switch's target.
    auto view = std::make_shared<RQUseAmexMRPointsToggleView>(Passkey {}, frame);
    view->build();
    return view;
}

RQUseAmexMRPointsToggleView::RQUseAmexMRPointsToggleView(Passkey, const platform::Rect& frame)
    : platform::View(frame)
{
}

RQUseAmexMRPointsToggleView::~RQUseAmexMRPointsToggleView() = default;

void RQUseAmexMRPointsToggleView::build()
{
    const auto rowBounds = bounds();
    namespace Mask = platform::AutoresizingMask;

    // A box drawn behind the row that lets every touch through to the switch.
    m_backgroundBox = platform::View::create(rowBounds);
    m_backgroundBox->setBackgroundColor(platform::Color::white());
    m_backgroundBox->layer()->setCornerRadius(kAmexPointsToggleCornerRadius);
    m_backgroundBox->layer()->setBorderColor(RQColor::tavoGrey80());
    m_backgroundBox->layer()->setBorderWidth(kAmexPointsToggleBorderWidth);
    m_backgroundBox->setUserInteractionEnabled(false);
    m_backgroundBox->setAutoresizingMask(Mask::FlexibleWidth | Mask::FlexibleHeight);
    addSubview(m_backgroundBox);

    // The width goes in as 0 and the frame is read back, because the x position depends on the
    // width the switch ends up with. In a row 45 high the requested height is 45 - 6 = 39,
    // starting at y = 3.
    m_pointsSwitch = RQSwitch::create({ 0, kAmexPointsToggleSwitchMargin / 2, 0, rowBounds.height() - kAmexPointsToggleSwitchMargin });
    auto switchFrame = m_pointsSwitch->frame();
    switchFrame.origin.x = rowBounds.width() - kAmexPointsToggleInset - switchFrame.width();
    switchFrame.origin.y = (rowBounds.height() - switchFrame.height()) / 2;
    m_pointsSwitch->setFrame(switchFrame.integral(platform::Screen::main().scale()));
    // Keeps the switch at its distance from the right edge when the row's width changes; the
    // label's flexible width takes up the difference.
    m_pointsSwitch->setAutoresizingMask(Mask::FlexibleLeftMargin);
    m_pointsSwitch->setOnText(localizedCapitals("yes"));
    m_pointsSwitch->setOffText(localizedCapitals("no"));
    m_pointsSwitch->setAccessibilityIdentifier("amexPoints.switch");
    m_pointsSwitch->addTarget(this, &RQUseAmexMRPointsToggleView::pointsSwitchValueChanged, platform::ControlEvent::ValueChanged);
    addSubview(m_pointsSwitch);

    // Must follow the switch's final frame. With the switch at x = 275 the label is 275 - 20 = 255
    // wide and ends at 265, 10 short of the switch.
    const double labelWidth = m_pointsSwitch->frame().minX() - 2 * kAmexPointsToggleInset;
    m_descriptionLabel = platform::Label::create({ kAmexPointsToggleInset, 0, labelWidth, rowBounds.height() });
    m_descriptionLabel->setFont(RQFont::narrowNews13());
    m_descriptionLabel->setTextColor(RQColor::tavoBlack80());
    m_descriptionLabel->setBackgroundColor(platform::Color::clear());
    m_descriptionLabel->setAdjustsFontSizeToFitWidth(true);
    m_descriptionLabel->setMinimumScaleFactor(0.7);
    m_descriptionLabel->setAutoresizingMask(Mask::FlexibleWidth);
    m_descriptionLabel->setText(capitals(RQSharedLocalizationRider()->amex_localizationForStringKey("amex_enable_burn_ui")));
    addSubview(m_descriptionLabel);
}

void RQUseAmexMRPointsToggleView::pointsSwitchValueChanged()
{
    // The delegate may drop the last outside reference to this row during the call, so this one
    // keeps it alive until the method returns. With no delegate left the change is not reported,
    // and the switch keeps its new position.
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->useAmexMRPointsToggleViewDidTogglePointsOn(*this, m_pointsSwitch->isOn());
}

} // namespace rider
