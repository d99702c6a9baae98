/*
 * Builds the prompt's page in viewDidLoad as one vertical chain of caption, notice, picture and
 * two buttons, and routes the taps from there. The buttons present further screens that get this
 * controller weakly as their delegate, so their answers come back into the callbacks at the end.
 * Those callbacks and the close button all end in closeModalViewController, whatever the outcome
 * was. The payment profile is held from construction on and handed unchanged to the top-up screen.
 */
#include "rider/Payment/RQAddMoneyPromptViewController.h"

#include "rider/Analytics/RQAnalyticsDataEvent.h"
#include "rider/Analytics/RQAnalyticsEventComponents.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Analytics/RQControlAnalytics.h"
#include "rider/Models/RQException.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Payment/RQPaymentScreensSeam.h"
#include "rider/Payment/RQWalletLabel.h"
#include "rider/UI/LayoutConstraintAdditions.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQLineBoundedLabel.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

namespace rider {

namespace {

using A = platform::LayoutAttribute;

constexpr unsigned kAddMoneyPromptAddButtonStyle = 3;
constexpr unsigned kAddMoneyPromptPromoButtonStyle = 31;
constexpr double kAddMoneyPromptPromoBorder = 0.5;
// The promotion-code modal's plain mode: the service checks the code, the account keeps it.
constexpr int kAddMoneyPromptPromoCodeMode = 0;

} // namespace

std::shared_ptr<RQAddMoneyPromptViewController> RQAddMoneyPromptViewController::create(
    std::shared_ptr<RQPaymentProfile> profile)
{
    // The check sits here and not in the constructor, so creation has to go through create. The
    // profile is needed later: addMoneyButtonPressed passes it to the top-up screen, which can
    // form no deposit request without the profile's uuid.
    if (!profile)
        throw RQException(
            "Undesignated initializer", "Call the desingated initializer: initWithPaymentProfile:");
    return std::make_shared<RQAddMoneyPromptViewController>(std::move(profile));
}

RQAddMoneyPromptViewController::RQAddMoneyPromptViewController(std::shared_ptr<RQPaymentProfile> profile)
    : m_paymentProfile(std::move(profile))
{
}

RQAddMoneyPromptViewController::~RQAddMoneyPromptViewController() = default;

void RQAddMoneyPromptViewController::viewDidLoad()
{
    RQModalViewController::viewDidLoad();
    setShowCloseButton(true);
    const auto& bar = titleBar();
    bar->setTitle(localizedCapitals("almost_done"), true);
    if (auto close = bar->rightButton())
        close->setAccessibilityIdentifier("addMoneyPrompt.close");
    const auto root = view();
    const double width = root->bounds().width();

    // 40 points stay free on each side, so a view 320 wide gives a caption of 240. The Left and
    // Right constraints below repeat these margins and have to change with them.
    auto caption = RQLineBoundedLabel::create({ 40, 0, width - 80, 0 });
    caption->setTranslatesAutoresizingMaskIntoConstraints(false);
    caption->setTextColor(RQColor::tavoAccentBlue100());
    caption->setShadowColor(RQColor::clearColor());
    caption->setLineAlpha(0.8F);
    caption->setText(localizedCapitals("one_last_step"));
    // Taken once the text is set, since the frame was created with a height of 0. The height
    // constraint below fixes this number, and a later change of text would not update it.
    const double captionHeight = caption->frame().height();
    root->addSubview(caption);

    auto notice = RQWalletLabel(RQFont::h3(), RQColor::tavoBlack80(), 2);
    // The same width that the 40 point margins leave: the label wraps at it to work out its
    // height, and the picture below hangs on the notice's bottom edge.
    notice->setPreferredMaxLayoutWidth(width - 80);
    notice->setText(localizedCapitals("wallet_need_money_notice"));
    root->addSubview(notice);

    auto picture = platform::ImageView::create(platform::Image::named("map_porthole.png"));
    picture->setTranslatesAutoresizingMaskIntoConstraints(false);
    picture->setAccessibilityIdentifier("addMoneyPrompt.picture");
    root->addSubview(picture);

    m_addMoneyButton = RQButton::buttonWithStyle(kAddMoneyPromptAddButtonStyle);
    m_addMoneyButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_addMoneyButton->setTitle(localizedCapitals("add_money"), platform::ControlState::Normal);
    m_addMoneyButton->setAccessibilityIdentifier("addMoneyPrompt.addMoney");
    m_addMoneyButton->addTarget(
        this, [](RQAddMoneyPromptViewController& self, platform::Control&) { self.addMoneyButtonPressed(); },
        platform::ControlEvent::TouchUpInside);
    // The tap event is tied to the control itself, so addMoneyButtonPressed registers nothing; the
    // close button's handler registers its own.
    RQRegisterEventNameForControlEvents(
        *m_addMoneyButton, "wallet_fund_add_money", platform::ControlEvent::TouchUpInside);
    root->addSubview(m_addMoneyButton);

    m_promoCodeButton = RQButton::buttonWithStyle(kAddMoneyPromptPromoButtonStyle);
    m_promoCodeButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_promoCodeButton->titleLabel()->setFont(RQFont::h3());
    m_promoCodeButton->setTitleColor(RQColor::tavoBlack80());
    m_promoCodeButton->layer()->setBorderWidth(kAddMoneyPromptPromoBorder);
    m_promoCodeButton->setTitle(localizedCapitals("have_promo_code"), platform::ControlState::Normal);
    m_promoCodeButton->setAccessibilityIdentifier("addMoneyPrompt.promoCode");
    m_promoCodeButton->addTarget(
        this, [](RQAddMoneyPromptViewController& self, platform::Control&) { self.promoCodeButtonPressed(); },
        platform::ControlEvent::TouchUpInside);
    RQRegisterEventNameForControlEvents(
        *m_promoCodeButton, "wallet_fund_promo", platform::ControlEvent::TouchUpInside);
    root->addSubview(m_promoCodeButton);

    // Activated after the views are in root, because a constraint between views needs a common
    // ancestor. Downwards each view hangs on the one above it, so a taller notice pushes the
    // picture and both buttons down. In a view 320 wide the add button gets 320 - 20 - 20 = 280
    // and the promotion button 320 - 80 - 80 = 160.
    platform::LayoutConstraint::activate({
        pin(caption, A::Top, root, A::Top, RQTitleBar::height() + 30),
        pin(caption, root, A::Left, 40),
        pin(caption, root, A::Right, -40),
        pin(caption, A::Height, captionHeight),
        pin(notice, A::Top, caption, A::Bottom, 20),
        pin(notice, root, A::Left, 40),
        pin(notice, root, A::Right, -40),
        pin(picture, A::Top, notice, A::Bottom, 40),
        pin(picture, notice, A::CenterX),
        pin(m_addMoneyButton, A::Top, picture, A::Bottom, 40),
        pin(m_addMoneyButton, root, A::Left, 20),
        pin(m_addMoneyButton, root, A::Right, -20),
        pin(m_addMoneyButton, A::Height, RQButton::height()),
        pin(m_promoCodeButton, A::Top, m_addMoneyButton, A::Bottom, 20),
        pin(m_promoCodeButton, root, A::Left, 80),
        pin(m_promoCodeButton, root, A::Right, -80),
        pin(m_promoCodeButton, A::Height, 30),
    });
    // The views added above would otherwise lie over the title bar.
    root->bringSubviewToFront(*bar);
}

void RQAddMoneyPromptViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    RQSharedAnalyticsRider()->registerEvent(
        RQAnalyticsEventComponents::tapEventWithName("wallet_fund_x_out"));
    closeModalViewController();
}

// The prompt stays presented underneath while the top-up screen is up, and hears of its end
// through the two addMoney callbacks.
void RQAddMoneyPromptViewController::addMoneyButtonPressed()
{
    auto topUp = RQAddMoneyViewController::create(m_paymentProfile);
    topUp->view(); // The title bar comes with the view.
    topUp->titleBar()->setBackgroundSchema(RQTitleBar::kBackgroundSchemaWhite);
    topUp->setDelegate(weakAs<RQAddMoneyPromptViewController>());
    presentViewController(topUp, platform::Animated::Yes);
}

void RQAddMoneyPromptViewController::promoCodeButtonPressed()
{
    auto& seams = RQPaymentScreensSeam::shared();
    const auto self = weakAs<RQAddMoneyPromptViewController>();
    std::shared_ptr<platform::ViewController> entry;
    // The factory is optional. Unset, or returning null, it leaves entry empty and the placeholder
    // is asked for; if that gives nothing either, the tap has no effect.
    if (seams.makeModalPromoCodeViewController)
        entry = seams.makeModalPromoCodeViewController(kAddMoneyPromptPromoCodeMode, self, self);
    if (!entry)
        entry = seams.makePlaceholderViewController("RQModalPromoCodeViewController", self);
    if (entry)
        presentViewController(entry, platform::Animated::Yes);
}

void RQAddMoneyPromptViewController::addMoneyViewControllerDidCloseWithViewController(
    RQAddMoneyViewController&)
{
    closeModalViewController();
}

// Success flag and error are left unnamed because they change nothing here: a failed deposit
// closes the prompt just like a paid one. The top-up screen has already flashed the result by the
// time it calls this.
void RQAddMoneyPromptViewController::addMoneyViewControllerDidFinishAdding(
    RQAddMoneyViewController&, bool, const platform::Error*)
{
    closeModalViewController();
}

void RQAddMoneyPromptViewController::didCloseModalViewController(RQModalViewController&)
{
    closeModalViewController();
}

void RQAddMoneyPromptViewController::modalPromoCodeViewControllerDidSubmitPromoCode()
{
    closeModalViewController();
}

} // namespace rider
