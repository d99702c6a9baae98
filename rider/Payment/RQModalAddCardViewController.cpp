/*
 * Hosts the card form in a modal and reports an added payment method to m_delegate before closing.
 * Card and PayPal entries are sent as requests whose answers return through weak callbacks, while
 * Alipay goes through its own form and a confirmation screen. The three share m_sending, so one
 * starts only while no other is running. The form and save button exist from viewDidLoad on, so
 * setters and string updates that may run earlier test for them. Keyboard observers live from
 * viewDidAppear to viewWillDisappear and fade the save button in and out.
 */
#include "rider/Payment/RQModalAddCardViewController.h"

#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/Payment/RQRewardsProfile.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Payment/RQAddPaymentMethodRequest.h"
#include "rider/Payment/RQAddPaymentScreens.h"
#include "rider/Payment/RQCreditCardInputView.h"
#include "rider/Payment/RQPayPalViewController.h"
#include "rider/Payment/RQPaymentWindowSeam.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQTitleBar.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Keyboard.h"

namespace rider {

namespace {

// Measured from the bottom of the title bar, not from the top of the view. With the margin of 10
// on both sides, a view 320 wide gets a button 300 wide at x 10.
constexpr double kModalAddCardButtonTopBelowBar = 115;
constexpr double kModalAddCardButtonHeight = 40;
constexpr double kModalAddCardButtonMargin = 10;
constexpr unsigned kModalAddCardButtonStyle = 2;

} // namespace

std::shared_ptr<RQModalAddCardViewController> RQModalAddCardViewController::create()
{
    return std::make_shared<RQModalAddCardViewController>();
}

RQModalAddCardViewController::RQModalAddCardViewController() = default;

RQModalAddCardViewController::~RQModalAddCardViewController()
{
    if (m_addCardView) {
        m_addCardView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    // The delegate is cleared before the wipe, so field changes caused by the wipe are not
    // reported to a screen that is being destroyed.
    m_addCardView->setDelegate({});
        RQAddPaymentScreens::wipeCardForm(*m_addCardView);
    }
}

// Works before and after loading: the stored value is what viewDidLoad hands to a new form, and a
// form that already exists is updated directly.
void RQModalAddCardViewController::setShowsFooterText(bool shows)
{
    m_showsFooterText = shows;
    if (m_addCardView)
        m_addCardView->setShowsFooterText(shows);
}

void RQModalAddCardViewController::viewDidLoad()
{
    RQModalViewController::viewDidLoad();
    setShowCloseButton(true);

    const auto frame = view()->frame();
    const double top = RQTitleBar::height();
    // The form takes what is left under the title bar, so its height is reduced by the same amount
    // as its top is lowered.
    m_addCardView = RQAddCardView::create(platform::Rect { 0, top, frame.width(), frame.height() - top });
    m_addCardView->setDelegate(weakAs<RQModalAddCardViewController>());
    m_addCardView->setShowsFooterText(m_showsFooterText);
    // m_showsOtherPaymentMethod is read only here, so changing it after the view has loaded does
    // not alter the form.
    RQAddPaymentScreens::configureAlternatives(*m_addCardView, m_showsOtherPaymentMethod);
    view()->addSubview(m_addCardView);

    m_addCardButton = RQButton::buttonWithStyle(kModalAddCardButtonStyle);
    m_addCardButton->setFrame({ kModalAddCardButtonMargin, top + kModalAddCardButtonTopBelowBar,
        frame.width() - 2 * kModalAddCardButtonMargin, kModalAddCardButtonHeight });
    m_addCardButton->setAccessibilityIdentifier("addCard.save");
    m_addCardButton->addTarget(
        this, [](RQModalAddCardViewController& self, platform::Control&) { self.performAddCard(); },
        platform::ControlEvent::TouchUpInside);
    // Starts hidden because no keyboard is up yet; keyboardWillShow reveals it.
    m_addCardButton->setHidden(true);
    view()->addSubview(m_addCardButton);

    // Runs last because the button's title and accessibility label can only be set once the button
    // exists.
    updateStrings();
}

// May be called before loading: the title is set in any case, and the button gets its strings when
// viewDidLoad calls this again.
void RQModalAddCardViewController::updateStrings()
{
    setTitle(localizedCapitals("add_credit_card"));
    if (m_addCardButton) {
        m_addCardButton->setTitle(localizedCapitals("save"), platform::ControlState::Normal);
        m_addCardButton->setAccessibilityLabel(localized("save"));
    }
}

void RQModalAddCardViewController::viewDidAppear(bool animated)
{
    RQModalViewController::viewDidAppear(animated);
    auto& center = platform::NotificationCenter::defaultCenter();
    // The screen can appear more than once, for example after the scanner over it is dismissed.
    // Old tokens are dropped first so that one keyboard notification is not handled twice.
    m_keyboardObservers.clear();
    m_keyboardObservers.push_back(center.addObserver(platform::kKeyboardWillShowNotification, nullptr,
        platform::weakMethod(this, &RQModalAddCardViewController::keyboardWillShow)));
    m_keyboardObservers.push_back(center.addObserver(platform::kKeyboardWillHideNotification, nullptr,
        platform::weakMethod(this, &RQModalAddCardViewController::keyboardWillHide)));
}

void RQModalAddCardViewController::viewWillDisappear(bool animated)
{
    RQModalViewController::viewWillDisappear(animated);
    // The observers go before the form gives up the keyboard, so the hide that follows no longer
    // reaches keyboardWillHide on a screen that is leaving.
    m_keyboardObservers.clear();
    if (m_addCardView)
        m_addCardView->resignFirstResponder();
}

void RQModalAddCardViewController::viewDidDisappear(bool animated)
{
    RQModalViewController::viewDidDisappear(animated);
    // Gone for good (not merely covered by the scanner or the consent): nothing typed stays.
    if (m_addCardView && !presentingViewController() && !presentedViewController())
        RQAddPaymentScreens::wipeCardForm(*m_addCardView);
}

void RQModalAddCardViewController::keyboardWillShow(const platform::Notification& notification)
{
    // The form and the button are created together in viewDidLoad, so this one test covers the
    // uses of the button below as well.
    if (!m_addCardView)
        return;
    m_addCardView->keyboardWillShow(notification);
    const auto& info = notification.userInfo();
    // Made transparent before it is unhidden; otherwise it would show at full strength for a
    // moment instead of fading in.
    m_addCardButton->setAlpha(0);
    m_addCardButton->setHidden(false);
    // Duration and options come from the notification, so the fade keeps pace with the keyboard.
    // The block holds the button itself and does not depend on the screen staying alive.
    platform::Animation::animate(platform::Keyboard::animationDurationFromUserInfo(info), platform::Duration::zero(),
        platform::Keyboard::animationOptionsFromUserInfo(info), [button = m_addCardButton] { button->setAlpha(1); });
}

void RQModalAddCardViewController::keyboardWillHide(const platform::Notification& notification)
{
    if (!m_addCardView)
        return;
    m_addCardView->keyboardWillHide(notification);
    const auto& info = notification.userInfo();
    // The button is hidden only in the completion block, because hiding it at once would cut the
    // fade short.
    platform::Animation::animate(
        platform::Keyboard::animationDurationFromUserInfo(info), platform::Duration::zero(),
        platform::Keyboard::animationOptionsFromUserInfo(info), [button = m_addCardButton] { button->setAlpha(0); },
        [button = m_addCardButton](bool) { button->setHidden(true); });
}

void RQModalAddCardViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    closeModalViewController();
}

void RQModalAddCardViewController::addCardViewDidCompleteFields(RQAddCardView&)
{
    if (m_addCardButton)
        m_addCardButton->setEnabled(true);
}

void RQModalAddCardViewController::addCardViewNeedsToCompleteFields(RQAddCardView&)
{
    if (m_addCardButton)
        m_addCardButton->setEnabled(false);
}

void RQModalAddCardViewController::addCardViewDidClickScanButton(RQAddCardView&)
{
    RQAddPaymentScreens::presentCardScanner(*this, weakAs<RQModalAddCardViewController>());
}

// The picker is given the form itself, so the chosen country does not pass through a callback of
// this class.
void RQModalAddCardViewController::addCardViewDidClickFlagButton(RQAddCardView&)
{
    RQAddPaymentScreens::presentCountryPicker(*this, m_addCardView);
}

// Takes the same road as the save button, so the m_sending test in performAddCard covers both and
// a tap after the key does not send twice.
void RQModalAddCardViewController::addCardViewDidPressDoneKey(RQAddCardView&)
{
    performAddCard();
}

void RQModalAddCardViewController::addCardViewDidClickAlipayButton(RQAddCardView&)
{
    RQAddPaymentScreens::presentAlipayForm(*this, weakAs<RQModalAddCardViewController>());
}

void RQModalAddCardViewController::addAlipayViewControllerDidCancel(RQAddAlipayViewController&)
{
    dismissViewControllerAnimated(platform::Animated::Yes);
}

void RQModalAddCardViewController::addAlipayViewControllerDidSubmitWithParameters(RQAddAlipayViewController&, const platform::Json& parameters)
{
    // Tests and sets the flag in one step: the first submit gets false back and goes on with the
    // flag now true, and a second one gets true and stops here.
    if (std::exchange(m_sending, true))
        return;
    auto self = sharedAs<RQModalAddCardViewController>();
    // The callback frees the flag for another attempt. It holds the screen weakly and does nothing
    // once the screen is gone.
    RQAddPaymentScreens::linkAlipayAccount(self, self, parameters, [weak = weakAs<RQModalAddCardViewController>()] {
        if (auto screen = weak.lock())
            screen->m_sending = false;
    });
}

void RQModalAddCardViewController::alipayVerificationViewControllerDidCancel(RQAlipayVerificationViewController&)
{
    dismissViewControllerAnimated(platform::Animated::Yes);
}

bool RQModalAddCardViewController::alipayVerificationViewControllerDidConfirmAccount(RQAlipayVerificationViewController&)
{
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->modalAddCardViewControllerDidAddPaymentMethod(*this);
    // The presenter dismisses the modal with the waiting screen's stack above it.
    closeModalViewController();
    return true;
}

// The card was already added before the offer appeared, so this only reports it and closes. It
// does not show the success message that finishWithAddedPaymentMethod shows.
void RQModalAddCardViewController::amexMROptInViewControllerDidCompleteEnrollment(RQAmexMROptInViewController&)
{
    auto protector = shared_from_this(); // The delegate and the modal delegate may let go of us.
    if (auto delegate = m_delegate.lock())
        delegate->modalAddCardViewControllerDidAddPaymentMethod(*this);
    closeModalViewController();
}

void RQModalAddCardViewController::addCardViewDidClickPayPalButton(RQAddCardView&)
{
    presentViewController(RQPayPalViewController::create(weakAs<RQModalAddCardViewController>()), platform::Animated::Yes);
}

void RQModalAddCardViewController::cardScanViewControllerDidCancel(platform::CardScanViewController&)
{
    dismissViewControllerAnimated(platform::Animated::Yes);
}

void RQModalAddCardViewController::cardScanViewControllerDidScanCard(platform::CardScanViewController&, platform::ScannedCard card)
{
    RQAddPaymentScreens::fillWithScannedCard(*this, m_addCardView, card);
}

void RQModalAddCardViewController::payPalConsentDidCancel(platform::PayPalConsentViewController&)
{
    dismissViewControllerAnimated(platform::Animated::Yes);
}

void RQModalAddCardViewController::payPalConsentDidAuthorize(platform::PayPalConsentViewController&, const platform::Json& authorization)
{
    if (m_sending)
        return;
    // The parameters are built before the consent screen is dismissed, so the authorization
    // reference is not read after that screen may have gone.
    auto parameters = RQAddPaymentMethodRequest::payPalParameters(authorization);
    dismissViewControllerAnimated(platform::Animated::Yes);
    // Set before sending, so that an answer delivered during the call would still clear the flag
    // afterwards.
    m_sending = true;
    RQAddPaymentMethodRequest::send(std::move(parameters), false, localized("saving"),
        [weak = weakAs<RQModalAddCardViewController>()](const RQAddPaymentMethodRequest::Answer& answer) {
            if (auto self = weak.lock())
                self->payPalAnswered(answer.kind);
        });
}

void RQModalAddCardViewController::performAddCard()
{
    if (!m_addCardView || m_sending)
        return;
    // The result becomes the flag: true blocks further sends until cardAnswered clears it, and
    // false leaves the form ready for another try.
    m_sending = RQAddPaymentScreens::sendCardForm(*m_addCardView,
        [weak = weakAs<RQModalAddCardViewController>()](std::optional<std::uint32_t> kind, const platform::Json& answer) {
            if (auto self = weak.lock())
                self->cardAnswered(kind, answer);
        });
}

void RQModalAddCardViewController::cardAnswered(std::optional<std::uint32_t> kind, const platform::Json& answer)
{
    // Cleared before the answer is examined, so the paths that keep the form open, including an
    // answer without a kind, allow a new attempt.
    m_sending = false;
    if (!kind)
        return;
    switch (*kind) {
    case 0: {
        // A card that may join its issuer's points programme is offered the enrolment over the
        // modal; the offer's end tells the delegate of the new card and closes the modal, as the
        // other road does.
        const auto profile = RQPaymentProfile::existingPaymentProfileFromAPIResponse(answer);
        // Both the profile and its rewards profile may be null; in either case the card simply
        // counts as added.
        if (profile && profile->rewardsProfile() && profile->rewardsProfile()->shouldRequestEnrollmentAfterAdding()) {
            auto offer = RQAmexMROptInViewController::create(profile);
            offer->setDelegate(weakAs<RQModalAddCardViewController>());
            presentViewController(offer, platform::Animated::Yes);
            return;
        }
        finishWithAddedPaymentMethod();
        return;
    }
    // Leaves without calling m_delegate, which hears only of added payment methods.
    case 4:
        dismissViewControllerAnimated(platform::Animated::Yes);
        return;
    case 5: {
        // The presenter is fetched first because it can no longer be asked for once this screen is
        // dismissed. The cast yields null for a presenter of another kind, and then only this
        // screen goes. Over RQModalAddWalletViewController the cast succeeds, so the choice closes
        // too, once the dismissal has completed.
        auto presenter = std::dynamic_pointer_cast<RQModalViewController>(presentingViewController());
        dismissViewControllerAnimated(platform::Animated::Yes, [presenter] {
            if (presenter)
                presenter->closeModalViewController();
        });
        return;
    }
    default:
        // 1 to 3: the alert was shown; the entry stays for a correction.
        return;
    }
}

// Only kind 0 finishes the modal. Any other kind, or none, just clears the flag and leaves the
// form open.
void RQModalAddCardViewController::payPalAnswered(std::optional<std::uint32_t> kind)
{
    m_sending = false;
    if (kind && *kind == 0)
        finishWithAddedPaymentMethod();
}

// The delegate is told before the close. With RQModalAddWalletViewController as delegate that
// order matters: the report sets its m_closing, so the close notice that follows does not start a
// second dismissal.
void RQModalAddCardViewController::finishWithAddedPaymentMethod()
{
    auto protector = shared_from_this(); // The delegate and the modal delegate may let go of us.
    RQPaymentWindowSeam::shared().flashMessage(localized("success"), kRQPaymentFlashStyleSuccess);
    if (auto delegate = m_delegate.lock())
        delegate->modalAddCardViewControllerDidAddPaymentMethod(*this);
    closeModalViewController();
}

} // namespace rider
