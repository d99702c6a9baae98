/*
 * Runs the payment step of sign-up: it shows the form, gathers a payment method from it or from a
 * scanner, PayPal or Alipay screen, and sends the account off. All routes end in performSignUp(),
 * which picks one kind of request and gives it to m_submission. The PayPal token and the Alipay
 * parameters are kept in members between their screens and that call, and their presence decides
 * the route, so a refused attempt has to reset them. Screens opened from here report back through
 * delegate calls or weakly held callbacks, and the controller dismisses the modal ones itself.
 */
#include "rider/Account/RQLinkCardViewController.h"

#include "rider/Account/RQAccountInfo.h"
#include "rider/Account/RQSignUpForm.h"
#include "rider/Account/RQSignUpScreens.h"
#include "rider/Account/RQSignUpSeam.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Models/Location/RQRegions.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQCountryInfo.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Networking/RQAddCardResponseError.h"
#include "rider/Payment/RQAddPaymentMethodRequest.h"
#include "rider/Payment/RQAddPaymentScreens.h"
#include "rider/Payment/RQPayPalViewController.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQButton.h"

#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"

namespace rider {

namespace {

// The first match wins, so the order is the rule. A rider in China whose device also supports
// PayPal gets Alipay, and while Paytm sign-up is enabled neither is offered, even with the
// developer switch on. An unset developer switch counts as off.
RQLinkCardView::OtherPaymentMethod otherPaymentMethodForSignUp()
{
    if (RQSharedAppConfigRider()->enablePaytmSignup())
        return RQLinkCardView::OtherPaymentMethod::None;
    if (RQLocationIsInChina(RQUserLocation::sharedInstance()->location())
        || RQDeveloperRider::sharedInstance()->enableAlipayEverywhere().value_or(false))
        return RQLinkCardView::OtherPaymentMethod::Alipay;
    if (RQPayPalViewController::supportsPayPal())
        return RQLinkCardView::OtherPaymentMethod::PayPal;
    return RQLinkCardView::OtherPaymentMethod::None;
}

} // namespace

// The controller has to be owned by a shared_ptr, because its callbacks rely on weakAs() and
// performSignUp() on shared_from_this().
std::shared_ptr<RQLinkCardViewController> RQLinkCardViewController::create(std::shared_ptr<RQAccountInfo> account)
{
    return std::make_shared<RQLinkCardViewController>(std::move(account));
}

// m_submission is given m_accountInfo and not the parameter, which has been moved from by then.
// This depends on m_accountInfo being declared before m_submission in the class, since members are
// initialised in declaration order.
RQLinkCardViewController::RQLinkCardViewController(std::shared_ptr<RQAccountInfo> account)
    : m_accountInfo(std::move(account))
    , m_submission(m_accountInfo)
{
}

RQLinkCardViewController::~RQLinkCardViewController()
{
    // The form exists only after viewDidLoad(), so a controller that was never shown has none. The
    // view is shared and another holder could keep it longer than this controller, hence the
    // explicit clear() of the card input.
    if (m_linkCardView) {
        m_linkCardView->setDelegate({});
        m_linkCardView->creditCardInputView()->clear();
    }
}

void RQLinkCardViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    auto bar = titleBar();
    bar->setBackgroundSchema(RQSignUpScreens::kWhiteBackgroundSchema);
    RQSignUpScreens::configureTitleBar(*bar, weakAs<RQLinkCardViewController>(), "link_card", "done", "linkCard");
    RQSignUpScreens::addDarkBackground(*view());

    const bool paytmSignUp = RQSharedAppConfigRider()->enablePaytmSignup();
    const auto frame = view()->bounds();
    const double top = RQTitleBar::height();
    // The form takes what is left below the title bar. With a bar 64 high in a view of 375 by 647
    // the frame is { 0, 64, 375, 583 }.
    m_linkCardView = RQLinkCardView::create(otherPaymentMethodForSignUp(), { 0, top, frame.width(), frame.height() - top });
    m_linkCardView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    m_linkCardView->setDelegate(weakAs<RQLinkCardViewController>());
    m_linkCardView->setShowsScanYourCardButton(platform::CardScanner::shared()->canReadCardWithCamera());
    m_linkCardView->setShowsTermsButton(!paytmSignUp);
    m_linkCardView->setShowsEnterPromoButton(!paytmSignUp);
    // A code may already be in the account before this step, so the form starts from the account's
    // values and not from an empty strip.
    m_linkCardView->setPromoCode(m_accountInfo->promoCode());
    m_linkCardView->setPromoInviterFirstName(m_accountInfo->promoInviterFirstName());
    m_linkCardView->setPromoInviterPictureURL(m_accountInfo->promoInviterPictureURL());
    m_linkCardView->setPromoValueString(m_accountInfo->promoValueString());
    view()->addSubview(m_linkCardView);
    // The form was added after the bar and would lie over it wherever the two overlap.
    view()->bringSubviewToFront(*bar);
}

// Both parts are tested because the form is null until viewDidLoad() has run.
void RQLinkCardViewController::updateStrings()
{
    if (auto bar = titleBar())
        RQSignUpScreens::configureTitleBar(*bar, weakAs<RQLinkCardViewController>(), "link_card", "done", "linkCard", false);
    if (m_linkCardView)
        m_linkCardView->updateStrings();
}

void RQLinkCardViewController::viewDidAppear(bool animated)
{
    RQViewController::viewDidAppear(animated);
    auto& center = platform::NotificationCenter::defaultCenter();
    // Appearing again, for instance after a modal screen closes, must not leave two sets of
    // observers, or each keyboard notification would reach the form twice.
    m_keyboardObservers.clear();
    m_keyboardObservers.push_back(center.addObserver(platform::kKeyboardWillShowNotification, nullptr,
        [weak = weakAs<RQLinkCardViewController>()](const platform::Notification& n) {
            if (auto self = weak.lock(); self && self->m_linkCardView)
                self->m_linkCardView->keyboardWillShow(n);
        }));
    m_keyboardObservers.push_back(center.addObserver(platform::kKeyboardWillHideNotification, nullptr,
        [weak = weakAs<RQLinkCardViewController>()](const platform::Notification& n) {
            if (auto self = weak.lock(); self && self->m_linkCardView)
                self->m_linkCardView->keyboardWillHide(n);
        }));
}

// The form gives up focus before the observers are dropped, so a keyboard-hide notification posted
// while it does so can still reach it. Nothing is observed while another screen is in front.
void RQLinkCardViewController::viewWillDisappear(bool animated)
{
    RQViewController::viewWillDisappear(animated);
    if (m_linkCardView)
        m_linkCardView->resignFirstResponder();
    m_keyboardObservers.clear();
}

void RQLinkCardViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    if (m_linkCardView)
        m_linkCardView->resignFirstResponder();
    // The confirmation holds the controller weakly; if the controller is gone by the time the
    // rider answers, nothing happens.
    RQSignUpScreens::confirmCancel([weak = weakAs<RQLinkCardViewController>()] {
        if (auto self = weak.lock())
            self->cancelSignUp();
    });
}

// The work waits for the fade to finish. The order inside matters: the log call looks at the
// password, so it comes before forgetSecrets(), and cancelAccountCreation() comes last, when
// nothing more is needed from the account.
void RQLinkCardViewController::cancelSignUp()
{
    RQSignUpScreens::fade({ m_linkCardView, titleBar() }, 0, [weak = weakAs<RQLinkCardViewController>()] {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_linkCardView->resignFirstResponder();
        const auto& account = *self->m_accountInfo;
        const auto& card = *self->m_linkCardView->creditCardInputView();
        // The password and the card fields are logged as yes or no, never by value. An account
        // with an empty password string counts as having none.
        RQSharedAnalyticsRider()->logSignUpCancel(RQSignUpScreens::filled(account.firstName()), RQSignUpScreens::filled(account.lastName()),
            RQSignUpScreens::filled(account.email()), account.password() && !account.password()->empty(), RQSignUpScreens::filled(account.mobile()),
            !card.number().empty(), !card.month().empty(), !card.year().empty(), !card.cvv().empty());
        self->m_accountInfo->forgetSecrets();
        RQSignUpSeam::shared().cancelAccountCreation();
    });
}

void RQLinkCardViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    performSignUp();
}

// The done key does not look at whether the title bar button is enabled. An incomplete card is
// therefore caught in performSignUp(), when no form can be built from it.
void RQLinkCardViewController::linkCardViewDidPressDoneKey(RQLinkCardView&)
{
    performSignUp();
}

// The button follows the card fields alone. The PayPal and Alipay routes call performSignUp()
// themselves, so they work while it is disabled.
void RQLinkCardViewController::linkCardViewDidCompleteFields(RQLinkCardView&)
{
    RQSignUpScreens::setNextEnabled(titleBar(), true);
}

void RQLinkCardViewController::linkCardViewNeedsToCompleteFields(RQLinkCardView&)
{
    RQSignUpScreens::setNextEnabled(titleBar(), false);
}

// The picker reports through two delegates, one for a chosen country and one for being closed
// without a choice. Both are this controller, and both paths dismiss the picker.
void RQLinkCardViewController::linkCardViewDidClickFlagButton(RQLinkCardView&)
{
    RQSignUpScreens::registerTap("sign_up_payment_button_country");
    auto picker = RQCountryListViewController::create();
    picker->setModalDelegate(weakAs<RQLinkCardViewController>());
    picker->setDelegate(weakAs<RQLinkCardViewController>());
    presentViewController(picker, platform::Animated::Yes);
}

void RQLinkCardViewController::countryListViewControllerDidSelectCountryWithISO2(RQCountryListViewController&, const std::string& iso2)
{
    if (m_linkCardView)
        m_linkCardView->creditCardInputView()->updateFlagWithIso2(iso2);
    dismissViewControllerAnimated(platform::Animated::Yes);
}

// Shared by the country picker and the promo code screen, which both have this controller as modal
// delegate.
void RQLinkCardViewController::didCloseModalViewController(RQModalViewController&)
{
    dismissViewControllerAnimated(platform::Animated::Yes);
}

void RQLinkCardViewController::linkCardViewDidClickScanCardButton(RQLinkCardView&)
{
    // Counted on the tap and not on success, so a cancelled scan counts too: two taps with one
    // scan cancelled add 2. The total goes out with the sign-up request.
    ++m_cardioAttempts;
    m_linkCardView->resignFirstResponder();
    RQAddPaymentScreens::presentCardScanner(*this, weakAs<RQLinkCardViewController>());
}

void RQLinkCardViewController::cardScanViewControllerDidCancel(platform::CardScanViewController&)
{
    dismissViewControllerAnimated(platform::Animated::Yes);
}

// The card is moved into a shared object so that copies of the completion callback refer to one
// card, not to several copies of its number. The form is filled once the scanner has been
// dismissed. The number and security code are cleared outside the test, so this happens even if
// the controller is gone by then.
void RQLinkCardViewController::cardScanViewControllerDidScanCard(platform::CardScanViewController&, platform::ScannedCard card)
{
    auto kept = std::make_shared<platform::ScannedCard>(std::move(card));
    dismissViewControllerAnimated(platform::Animated::Yes, [weak = weakAs<RQLinkCardViewController>(), kept] {
        if (auto self = weak.lock(); self && self->m_linkCardView)
            self->m_linkCardView->creditCardInputView()->populateWithScannedCardInfo(*kept);
        kept->cardNumber.clear();
        kept->securityCode.clear();
    });
}

void RQLinkCardViewController::linkCardViewDidClickEnterPromoButton(RQLinkCardView&)
{
    m_linkCardView->resignFirstResponder();
    auto modal = RQSignUpSeam::shared().makePromoCodeViewController(
        [weak = weakAs<RQLinkCardViewController>()](const std::string& code, const std::string& value,
            const std::string& inviter, const std::optional<std::string>& picture) {
            if (auto self = weak.lock())
                self->promoCodeSubmitted(code, value, inviter, picture);
        });
    // The factory may return nothing, in which case the tap has no effect.
    if (!modal)
        return;
    modal->setModalDelegate(weakAs<RQLinkCardViewController>());
    presentViewController(modal, platform::Animated::Yes);
}

// The code goes to both the account and the form: the sign-up request is built from the account,
// while the form's copy is for display.
void RQLinkCardViewController::promoCodeSubmitted(const std::string& code, const std::string& valueString,
    const std::string& inviterFirstName, const std::optional<std::string>& inviterPictureURL)
{
    m_accountInfo->setPromoCode(code);
    m_linkCardView->setPromoCode(code);
    m_linkCardView->setPromoValueString(valueString);
    m_linkCardView->setPromoInviterFirstName(inviterFirstName);
    m_linkCardView->setPromoInviterPictureURL(inviterPictureURL);
    dismissViewControllerAnimated(platform::Animated::Yes);
}

void RQLinkCardViewController::linkCardViewDidClickTermsButton(RQLinkCardView&)
{
    // Two flags joined into one mask, 2 | 4 = 6, to ask for both pages in a single screen.
    constexpr int kTermsAndPrivacyPages = 2 | 4;
    auto legal = RQSignUpSeam::shared().makeLegalViewController(kTermsAndPrivacyPages);
    // Pushed and not presented, so the navigation controller handles the way back and no dismissal
    // is needed here. Without a navigation controller or a legal screen the tap does nothing.
    if (auto navigation = navigationController(); navigation && legal)
        navigation->pushViewController(legal, platform::Animated::Yes);
}

void RQLinkCardViewController::linkCardViewDidPressPayWithPayPalButton(RQLinkCardView&)
{
    presentViewController(RQPayPalViewController::create(weakAs<RQLinkCardViewController>()), platform::Animated::Yes);
}

void RQLinkCardViewController::payPalConsentDidCancel(platform::PayPalConsentViewController&)
{
    dismissViewControllerAnimated(platform::Animated::Yes);
}

// The code is looked up one level at a time, so a missing "response" or "code" gives null and not
// an error. From {"response": {"code": "abc"}} the token becomes "abc"; a code that is not a
// string is not stored.
void RQLinkCardViewController::payPalConsentDidAuthorize(platform::PayPalConsentViewController&, const platform::Json& authorization)
{
    const auto* response = platform::jsonFind(authorization, "response");
    const auto* code = response ? platform::jsonFind(*response, "code") : nullptr;
    if (code && code->is_string())
        m_payPalAuthorizationToken = code->get<std::string>();
    // Sign-up starts in the completion because performSignUp() may show an alert, which should not
    // compete with a consent screen that is still closing.
    dismissViewControllerAnimated(platform::Animated::Yes, [weak = weakAs<RQLinkCardViewController>()] {
        if (auto self = weak.lock())
            self->performSignUp();
    });
}

void RQLinkCardViewController::linkCardViewDidPressPayWithAlipayButton(RQLinkCardView&)
{
    RQAddPaymentScreens::presentAlipayForm(*this, weakAs<RQLinkCardViewController>());
}

void RQLinkCardViewController::addAlipayViewControllerDidCancel(RQAddAlipayViewController&)
{
    dismissViewControllerAnimated(platform::Animated::Yes);
}

// The parameters are stored before the dismissal, since performSignUp() takes the Alipay route
// just because they are present.
void RQLinkCardViewController::addAlipayViewControllerDidSubmitWithParameters(RQAddAlipayViewController&, const platform::Json& parameters)
{
    m_alipayParams = parameters;
    dismissViewControllerAnimated(platform::Animated::Yes, [weak = weakAs<RQLinkCardViewController>()] {
        if (auto self = weak.lock())
            self->performSignUp();
    });
}

// Can be reached from the title bar button, the done key and the PayPal and Alipay screens. A call
// made while a request is under way is dropped, so a double tap does not send two sign-ups.
void RQLinkCardViewController::performSignUp()
{
    if (!m_linkCardView || m_submission.sending())
        return;
    m_linkCardView->resignFirstResponder();
    const auto& input = *m_linkCardView->creditCardInputView();
    auto card = RQAddPaymentMethodRequest::cardEntryFromForm(input);
    // An empty number passes: the PayPal and Alipay routes send no card.
    if (!card.number.empty() && !RQCardNumberPassesLuhn(card.number.reveal())) {
        // The Luhn checksum catches typing slips before anything is sent: 4111111111111111 passes,
        // while the same number ending in 2 ends up here. The input then returns to the number so
        // the rider can correct it.
        RQAlertController::alertControllerWithTitle(localized("cc_number_error_title"), localized("cc_number_error_message"), 0)->show();
        m_linkCardView->creditCardInputView()->showNumberInputMode();
        return;
    }
    std::optional<platform::Json> form;
    bool scanned = false;
    // Alipay is looked at first, then PayPal, then the card. A stored token or parameter set thus
    // wins over whatever is typed in the card fields.
    if (m_alipayParams) {
        form = RQSignUpForm::withAlipay(*m_accountInfo, *m_alipayParams);
    } else if (m_payPalAuthorizationToken) {
        form = RQSignUpForm::withPayPal(*m_accountInfo, *m_payPalAuthorizationToken);
    } else {
        form = RQSignUpForm::withCard(*m_accountInfo, card);
        // Set on the card route alone, so a PayPal or Alipay sign-up is sent as not scanned even
        // if a scan filled the card fields earlier.
        scanned = card.scanned;
        // An empty result means no request could be made from the card as entered. The rider gets
        // an alert and nothing is sent.
        if (!form) {
            RQShowAddCardErrorAlert();
            return;
        }
    }
    // The form always holds a value here, because the card route has returned already if it had
    // none. The callback keeps the controller weakly: m_submission is one of its members, and a
    // strong capture stored there would keep the controller alive through itself.
    m_submission.send(std::move(*form), scanned, m_cardioAttempts, shared_from_this(),
        [weak = weakAs<RQLinkCardViewController>()](bool signedUp) {
            auto self = weak.lock();
            if (!self || signedUp)
                return;
            // A refused PayPal or Alipay sign-up is not tried again by itself: the next "done"
            // takes what the rider gives then, a card typed meanwhile included.
            self->m_payPalAuthorizationToken.reset();
            self->m_alipayParams.reset();
        });
}

} // namespace rider
