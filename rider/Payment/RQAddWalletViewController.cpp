/*
 * Shows the wallet-or-card choice below a title bar and sends each press on. The wallet button
 * starts RQAddWalletLinking, whose uuid opens the code screen; the card button opens the add-card
 * screen. Both screens are pushed on the navigation controller that holds this one, and it is
 * looked up at each use because this screen may have left it meanwhile. The code screen reports
 * back through the delegate methods: a close takes one screen off, a success two.
 */
#include "rider/Payment/RQAddWalletViewController.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/Payment/RQAddCardViewController.h"
#include "rider/Payment/RQAddWalletLinking.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQPanelNavigation.h"

#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace rider {

std::shared_ptr<RQAddWalletViewController> RQAddWalletViewController::create()
{
    return std::make_shared<RQAddWalletViewController>();
}

RQAddWalletViewController::RQAddWalletViewController() = default;

RQAddWalletViewController::~RQAddWalletViewController() = default;

void RQAddWalletViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    const auto& bar = titleBar();
    bar->setDelegate(weakAs<RQAddWalletViewController>());
    bar->setShowTavoLogo(false, false);
    bar->setTitle(localizedCapitals("add_credit_card"), false);
    // The bar shows capitals, while accessibility gets the ordinary wording.
    bar->titleLabel()->setAccessibilityLabel(localized("add_credit_card"));
    bar->setLeftButtonVisible(true);
    if (auto cancel = bar->leftButton()) {
        cancel->setTitle(localizedCapitals("cancel"), platform::ControlState::Normal);
        cancel->setAccessibilityIdentifier("addWallet.cancel");
    }

    // The choice fills what the bar leaves free: with bounds of 375 by 667 and a bar 64 high, its
    // frame is { 0, 64, 375, 603 }.
    const auto bounds = view()->bounds();
    const double top = RQTitleBar::height();
    m_selectPaymentView = RQSelectPaymentView::create(
        kRQSelectPaymentViewAppearanceLight, { 0, top, bounds.width(), bounds.height() - top });
    m_selectPaymentView->setDelegate(weakAs<RQAddWalletViewController>());
    // Looked up once, at load; this screen does not follow later changes of the rider's profiles.
    if (RQAddWalletLinking::riderHasActivePaytmProfile())
        m_selectPaymentView->setAddWalletButtonEnabled(false);
    view()->addSubview(m_selectPaymentView);
    // Has to follow addSubview, which would otherwise leave the choice above the bar.
    view()->bringSubviewToFront(*bar);
}

void RQAddWalletViewController::viewWillAppear(bool animated)
{
    RQViewController::viewWillAppear(animated);
    // Outside a panel there is nothing to hide, and the screen appears as usual.
    if (auto panel = RQPanelNavigation::of(*this))
        panel->hideForegroundViewControllerCompletely(animated);
}

void RQAddWalletViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(platform::Animated::Yes);
}

void RQAddWalletViewController::selectPaymentViewDidPressWalletButton(RQSelectPaymentView&)
{
    // The notice and the request can outlast this screen, so the callback holds it weakly; a uuid
    // that arrives after it is gone opens nothing.
    RQAddWalletLinking::start([weak = weakAs<RQAddWalletViewController>()](const std::string& uuid) {
        if (auto self = weak.lock())
            self->showCodeScreen(uuid);
    });
}

void RQAddWalletViewController::showCodeScreen(const std::string& profileUUID)
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    auto code = RQOTPVerificationViewController::create(profileUUID);
    code->setDelegate(weakAs<RQAddWalletViewController>());
    navigation->pushViewController(code, platform::Animated::Yes);
}

void RQAddWalletViewController::selectPaymentViewDidPressLinkCardButton(RQSelectPaymentView&)
{
    if (auto navigation = navigationController())
        navigation->pushViewController(RQAddCardViewController::create(false), platform::Animated::Yes);
}

void RQAddWalletViewController::selectPaymentViewDidPressTermsButton(RQSelectPaymentView&)
{
    RQAddWalletLinking::openTerms();
}

void RQAddWalletViewController::otpVerificationViewControllerDidCloseWithViewController(
    RQOTPVerificationViewController& code)
{
    auto navigation = navigationController();
    // Pops only while the code screen is on top. A close reported twice, or with another screen
    // above it, would otherwise take off the wrong one.
    if (navigation && navigation->topViewController().get() == &code)
        navigation->popViewControllerAnimated(platform::Animated::Yes);
}

void RQAddWalletViewController::otpVerificationViewControllerDidFinishVerficationWithSuccess(
    RQOTPVerificationViewController&, bool success, const platform::Error*)
{
    auto navigation = navigationController();
    // A failed verification leaves the code screen up.
    if (!success || !navigation)
        return;
    // Back past the code screen and this choice, to the screen that pushed the choice.
    const auto& stack = navigation->viewControllers();
    // With [menu, choice, code] the index is 3 - 3 = 0, the menu; with [home, menu, choice, code]
    // it is 1, again the menu. The size check also keeps the unsigned subtraction from wrapping:
    // with two screens, 2 - 3 would be a huge index.
    if (stack.size() >= 3)
        navigation->popToViewController(stack[stack.size() - 3], platform::Animated::Yes);
}

} // namespace rider
