/*
 * Lays out one payment row from the frame it is created with and relays between its switch and a
 * weakly held delegate. The switch holds the state: the on/off position and the balance text are
 * read from it and written to it, so the row has no second copy to keep in step. The switch's
 * question about a change passes through useCreditsSwitchShouldToggleCreditsOn, and a finished
 * change arrives at switchValueChanged. Calls that touch the title or the switch need build() to
 * have run, which create() sees to.
 */
#include "rider/Payment/RQUseCreditsToggleView.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/graphics/Path.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShapeLayer.h"

#include <cmath>

namespace rider {

namespace {
constexpr double kCreditsToggleInset = 10;
constexpr double kCreditsToggleCornerRadius = 4;
} // namespace

std::shared_ptr<RQUseCreditsToggleView> RQUseCreditsToggleView::create(const platform::Rect& frame)
{
    // Two steps, because build() calls shared_from_this(), which works only once a shared_ptr owns
    // the view. Calling build() from the constructor would fail.
    auto view = std::make_shared<RQUseCreditsToggleView>(Passkey {}, frame);
    view->build();
    return view;
}

RQUseCreditsToggleView::RQUseCreditsToggleView(Passkey, const platform::Rect& frame)
    : platform::View(frame)
{
}

RQUseCreditsToggleView::~RQUseCreditsToggleView() = default;

void RQUseCreditsToggleView::build()
{
    const auto rowBounds = bounds();
    // Built once: the background keeps the size the row had when it was made.
    m_backgroundLayer = platform::ShapeLayer::create();
    m_backgroundLayer->setFrame(rowBounds);
    m_backgroundLayer->setStrokeColor(RQColor::tavoGrey80());
    m_backgroundLayer->setLineWidth(platform::Screen::main().hairlineWidth());
    m_backgroundLayer->setFillColor(platform::Color::white());
    m_backgroundLayer->setPath(platform::Path::roundedRect({ 0, 0, rowBounds.width(), rowBounds.height() }, kCreditsToggleCornerRadius));
    // Index 0 puts the outline beneath the layers of the title and the switch.
    layer()->insertSublayer(m_backgroundLayer, 0);

    m_titleLabel = platform::Label::create(
        { kCreditsToggleInset, 0, rowBounds.width() - 2 * kCreditsToggleInset, rowBounds.height() });
    m_titleLabel->setBackgroundColor(platform::Color::clear());
    m_titleLabel->setTextColor(RQColor::tavoBlack80());
    m_titleLabel->setFont(RQFont::narrowNews13());
    m_titleLabel->setTextAlignment(platform::TextAlignment::Left);
    addSubview(m_titleLabel);

    // Asked for with no width. The frame is then read back, so the placement uses the width the
    // switch reports.
    m_creditsSwitch = RQSwitch::create({ 0, 0.5, 0, rowBounds.height() - 0.5 });
    auto switchFrame = m_creditsSwitch->frame();
    // Right-aligned inside the inset: in a row 300 wide, a switch 60 wide starts at 300 - 10 - 60
    // = 230.
    switchFrame.origin.x = rowBounds.width() - kCreditsToggleInset - switchFrame.width();
    m_creditsSwitch->setFrame(switchFrame.integral(platform::Screen::main().scale()));
    // The downcast is needed because the shared pointer from the base view does not convert to a
    // switch delegate.
    m_creditsSwitch->setDelegate(std::static_pointer_cast<RQUseCreditsToggleView>(shared_from_this()));
    m_creditsSwitch->addTarget(this, &RQUseCreditsToggleView::switchValueChanged, platform::ControlEvent::ValueChanged);
    addSubview(m_creditsSwitch);

    setIsAccessibilityElement(true);
    updateStrings();
}

std::string RQUseCreditsToggleView::creditBalance() const
{
    return m_creditsSwitch->onText();
}

void RQUseCreditsToggleView::setCreditBalance(std::string balance)
{
    m_creditsSwitch->setOnText(std::move(balance));
}

bool RQUseCreditsToggleView::isCreditsSwitchOn() const
{
    return m_creditsSwitch->isOn();
}

void RQUseCreditsToggleView::setCreditsSwitchOn(bool on)
{
    m_creditsSwitch->setOn(on);
}

void RQUseCreditsToggleView::updateStrings()
{
    m_titleLabel->setText(localizedCapitals("apply_credits"));
}

// The delegate's answer is handed on unchanged, false included. With no delegate, or one that
// returns nullopt, the change is allowed.
std::optional<bool> RQUseCreditsToggleView::useCreditsSwitchShouldToggleCreditsOn(RQSwitch&, bool on)
{
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock()) {
        if (auto answer = delegate->useCreditsToggleViewShouldToggleCreditsOn(*this, on))
            return answer;
    }
    return true;
}

void RQUseCreditsToggleView::switchValueChanged()
{
    // Keeps the row alive through the call, should the delegate drop the last other reference to
    // it.
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->useCreditsToggleViewDidToggleCreditsOn(*this, m_creditsSwitch->isOn());
}

std::string RQUseCreditsToggleView::accessibilityLabel() const
{
    return m_titleLabel->text();
}

// While the switch is on, the value read out is the credit balance, since that is the "on"
// caption.
std::string RQUseCreditsToggleView::accessibilityValue() const
{
    return m_creditsSwitch->isOn() ? m_creditsSwitch->onText() : m_creditsSwitch->offText();
}

void RQUseCreditsToggleView::layoutSubviews()
{
    platform::View::layoutSubviews();
    // Activating the row operates the switch: the switch's middle across, the row's middle down.
    const auto switchMiddle = convertPoint({ m_creditsSwitch->frame().midX(), bounds().midY() }, nullptr);
    setAccessibilityActivationPoint(switchMiddle);
}

} // namespace rider
