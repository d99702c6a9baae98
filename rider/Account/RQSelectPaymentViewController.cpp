/*
 * Runs the payment step of sign-up, where the rider goes on to link a card or signs up with the
 * Paytm wallet, and may first add a promo code. The account object given to create is shared with
 * the card screen and the submission, so what is stored here, such as the promo code, is seen by
 * both. Callbacks hold the screen weakly and do nothing on it once it has gone. Leaving the step
 * asks for confirmation, fades the views, and only then drops the secrets and cancels the sign-up.
 */
#include "rider/Account/RQSelectPaymentViewController.h"

#include "rider/Account/RQAccountInfo.h"
#include "rider/Account/RQLinkCardViewController.h"
#include "rider/Account/RQSignUpForm.h"
#include "rider/Account/RQSignUpScreens.h"
#include "rider/Account/RQSignUpSeam.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Models/RQLocalization.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Payment/RQSetupPaytmAlertView.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQPhoneNumberFormatter.h"

#include "platform/foundation/Locale.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace rider {

std::shared_ptr<RQSelectPaymentViewController> RQSelectPaymentViewController::create(std::shared_ptr<RQAccountInfo> account)
{
    return std::make_shared<RQSelectPaymentViewController>(std::move(account));
}

// The submission is built from the member, since the parameter has already been moved from and is
// null by then. Members are initialized in the order of their declaration, so m_accountInfo must
// stay declared before m_submission.
RQSelectPaymentViewController::RQSelectPaymentViewController(std::shared_ptr<RQAccountInfo> account)
    : m_accountInfo(std::move(account))
    , m_submission(m_accountInfo)
{
}

RQSelectPaymentViewController::~RQSelectPaymentViewController() = default;

void RQSelectPaymentViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    auto bar = titleBar();
    RQSignUpScreens::configureTitleBar(*bar, weakAs<RQSelectPaymentViewController>(), "select_credit_card", "promo",
        "selectPayment", false);
    RQSignUpScreens::addDarkBackground(*view());
    const auto bounds = view()->bounds();
    const double top = RQTitleBar::height();
    m_selectPaymentView = RQSelectPaymentView::create(kRQSelectPaymentViewAppearanceDark, { 0, top, bounds.width(), bounds.height() - top });
    m_selectPaymentView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    m_selectPaymentView->setDelegate(weakAs<RQSelectPaymentViewController>());
    view()->addSubview(m_selectPaymentView);

    // The promo strip lies over the top of the payment view and stays hidden until
    // promoCodeSubmitted has a code to show.
    m_promoView = std::make_shared<platform::View>(platform::Rect { 0, top, bounds.width(), kPromoStripHeight });
    m_promoView->setBackgroundColor(platform::Color::white(1, 0.15));
    m_promoView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth);
    m_promoView->setHidden(true);
    m_promoView->setAccessibilityIdentifier("selectPayment.promo");
    // Inset by 9 on both sides: in a view 320 wide the label starts at 9 and is 302 wide.
    m_promoLabel = platform::Label::create({ 9, 0, bounds.width() - 18, kPromoStripHeight });
    m_promoLabel->setTextColor(platform::Color::white());
    m_promoLabel->setFont(RQFont::book11());
    m_promoView->addSubview(m_promoLabel);
    view()->addSubview(m_promoView);
    // Both views were added after the bar, so it is raised above them at the end.
    view()->bringSubviewToFront(*bar);
}

// The country used to format the number is the account's own, else the device's current one, else
// "IN". An account without a number gives the formatter an empty string.
std::string RQSelectPaymentViewController::walletNoticeNumber() const
{
    const std::string iso2 = m_accountInfo->mobileCountryIso2().value_or(RQCurrentCountryCode().value_or("IN"));
    return RQPhoneNumberFormatter::internationalNumberFormat(m_accountInfo->mobile().value_or(""), iso2);
}

void RQSelectPaymentViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    auto modal = RQSignUpSeam::shared().makePromoCodeViewController(
        [weak = weakAs<RQSelectPaymentViewController>()](const std::string& code, const std::string&, const std::string&,
            const std::optional<std::string>&) {
            if (auto self = weak.lock())
                self->promoCodeSubmitted(code);
        });
    // The seam may have no promo screen to offer; the press then does nothing.
    if (!modal)
        return;
    modal->setModalDelegate(weakAs<RQSelectPaymentViewController>());
    presentViewController(modal, platform::Animated::Yes);
}

void RQSelectPaymentViewController::promoCodeSubmitted(const std::string& code)
{
    // The account keeps the code exactly as submitted; only the label shows it in capitals, by the
    // rules of the current locale.
    m_accountInfo->setPromoCode(code);
    m_promoLabel->setText(localizedCapitals("promo") + ": " + platform::Locale::current().uppercaseString(code));
    m_promoView->setHidden(false);
    // One code for this step: it cannot be changed here any more.
    titleBar()->setRightButtonVisible(false);
    dismissViewControllerAnimated(platform::Animated::Yes);
}

void RQSelectPaymentViewController::didCloseModalViewController(RQModalViewController&)
{
    dismissViewControllerAnimated(platform::Animated::Yes);
}

void RQSelectPaymentViewController::selectPaymentViewDidPressLinkCardButton(RQSelectPaymentView&)
{
    // The card screen gets the same account object and not a copy, so a promo code entered here
    // goes along with it.
    if (auto navigation = navigationController())
        navigation->pushViewController(RQLinkCardViewController::create(m_accountInfo), platform::Animated::Yes);
}

void RQSelectPaymentViewController::selectPaymentViewDidPressTermsButton(RQSelectPaymentView&)
{
    // The pages are bits in a mask: 2 | 4 gives 6, which asks for both at once.
    constexpr int kTermsAndPrivacyPages = 2 | 4;
    auto legal = RQSignUpSeam::shared().makeLegalViewController(kTermsAndPrivacyPages);
    if (auto navigation = navigationController(); navigation && legal)
        navigation->pushViewController(legal, platform::Animated::Yes);
}

void RQSelectPaymentViewController::selectPaymentViewDidPressWalletButton(RQSelectPaymentView&)
{
    // The number is worked out at each press, from what the account holds at that moment.
    auto notice = RQSetupPaytmAlertView::create(walletNoticeNumber(), { 0, 0, 260, 120 });
    auto alert = RQAlertController::alertControllerWithView(notice, 0);
    alert->addAction(RQAlertAction::actionWithTitle(localized("cancel"), 1, nullptr));
    alert->addAction(RQAlertAction::actionWithTitle(localized("accept"), 2, [weak = weakAs<RQSelectPaymentViewController>()](RQAlertAction&) {
        if (auto self = weak.lock())
            self->performSignUp();
        return true;
    }));
    alert->show();
}

// Reached only by accepting the wallet notice. The form is built from the account at this point,
// so it includes a promo code added earlier.
void RQSelectPaymentViewController::performSignUp()
{
    m_submission.send(RQSignUpForm::withPaytm(*m_accountInfo), false, 0, shared_from_this(), [](bool) {});
}

// The press only asks; cancelSignUp runs once the rider confirms.
void RQSelectPaymentViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    RQSignUpScreens::confirmCancel([weak = weakAs<RQSelectPaymentViewController>()] {
        if (auto self = weak.lock())
            self->cancelSignUp();
    });
}

// The work waits for the end of the fade and is skipped altogether if the screen has gone by then.
void RQSelectPaymentViewController::cancelSignUp()
{
    RQSignUpScreens::fade({ m_selectPaymentView, m_promoView, titleBar() }, 0, [weak = weakAs<RQSelectPaymentViewController>()] {
        auto self = weak.lock();
        if (!self)
            return;
        const auto& account = *self->m_accountInfo;
        // Has to come before forgetSecrets, because it reads whether a password was entered. Only
        // that yes or no is logged, not the password.
        RQSharedAnalyticsRider()->logSignUpCancel(RQSignUpScreens::filled(account.firstName()), RQSignUpScreens::filled(account.lastName()), RQSignUpScreens::filled(account.email()),
            account.password() && !account.password()->empty(), RQSignUpScreens::filled(account.mobile()), false, false, false, false);
        self->m_accountInfo->forgetSecrets();
        RQSignUpSeam::shared().cancelAccountCreation();
    });
}

} // namespace rider
