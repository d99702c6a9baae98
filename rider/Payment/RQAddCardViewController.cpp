/*
 * Runs the screen that adds a card: it hosts the card view under a title bar, sends the entry on
 * Save or the Done key, and opens the scanner, the country list, the Alipay form and the PayPal
 * consent on request. Card, Alipay and PayPal requests share m_sending, so one in progress blocks
 * the others until its callback clears the flag. Callbacks hold the screen weakly and do nothing
 * once it is gone. A card's answer decides whether the screen stays for a correction, moves on to
 * a points offer or leaves the stack.
 */
#include "rider/Payment/RQAddCardViewController.h"

#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/Payment/RQRewardsProfile.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Payment/RQAddPaymentMethodRequest.h"
#include "rider/Payment/RQAddPaymentScreens.h"
#include "rider/Payment/RQCreditCardInputView.h"
#include "rider/Payment/RQPayPalViewController.h"
#include "rider/Payment/RQPaymentViewController.h"
#include "rider/Payment/RQPaymentWindowSeam.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQPanelNavigation.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace rider {

namespace {

constexpr unsigned kAddCardSaveButtonStyle = 16;

} // namespace

std::shared_ptr<RQAddCardViewController> RQAddCardViewController::create(bool otherPaymentMethod)
{
    return std::make_shared<RQAddCardViewController>(otherPaymentMethod);
}

RQAddCardViewController::RQAddCardViewController(bool otherPaymentMethod)
    : m_otherPaymentMethod(otherPaymentMethod)
{
}

RQAddCardViewController::~RQAddCardViewController()
{
    if (m_addCardView) {
        m_addCardView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    // Detached before the wipe, so that nothing the form reports while it is emptied is sent on to
    // this screen.
    m_addCardView->setDelegate({});
        RQAddPaymentScreens::wipeCardForm(*m_addCardView);
    }
}

void RQAddCardViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    auto bar = titleBar();
    bar->setDelegate(weakAs<RQAddCardViewController>());
    bar->setShowTavoLogo(false, false);
    bar->setTitle(localizedCapitals("add_credit_card"), false);
    // Accessibility gets the plain wording instead of the capitals shown in the title.
    bar->titleLabel()->setAccessibilityLabel(localized("add_credit_card"));
    bar->setLeftButtonVisible(true);
    if (auto left = bar->leftButton()) {
        left->setTitle(localizedCapitals("cancel"), platform::ControlState::Normal);
        left->setAccessibilityIdentifier("addCard.cancel");
    }
    bar->setRightButtonVisible(true);
    if (auto right = bar->rightButton()) {
        right->setStyle(kAddCardSaveButtonStyle);
        right->setTitle(localizedCapitals("save"), platform::ControlState::Normal);
        right->setAccessibilityIdentifier("addCard.save");
        // Save starts off because nothing has been entered yet; the card view's notices switch it
        // later through setSaveEnabled().
        right->setEnabled(false);
    }

    const auto frame = view()->frame();
    // The card view fills what the bar leaves: under a bar 64 high in a view 667 high, it starts
    // at 64 and is 603 high.
    const double top = RQTitleBar::height();
    m_addCardView = RQAddCardView::create(platform::Rect { 0, top, frame.width(), frame.height() - top });
    m_addCardView->setDelegate(weakAs<RQAddCardViewController>());
    RQAddPaymentScreens::configureAlternatives(*m_addCardView, m_otherPaymentMethod);
    view()->addSubview(m_addCardView);
    view()->bringSubviewToFront(*bar);
}

void RQAddCardViewController::viewWillAppear(bool animated)
{
    RQViewController::viewWillAppear(animated);
    if (auto panel = RQPanelNavigation::of(*this))
        panel->hideForegroundViewControllerCompletely(animated);
}

void RQAddCardViewController::viewDidAppear(bool animated)
{
    RQViewController::viewDidAppear(animated);
    auto& center = platform::NotificationCenter::defaultCenter();
    // Cleared first, so that appearing twice without a disappearance in between doesn't leave two
    // pairs handling the same notifications.
    m_keyboardObservers.clear();
    m_keyboardObservers.push_back(center.addObserver(platform::kKeyboardWillShowNotification, nullptr,
        platform::weakMethod(this, &RQAddCardViewController::keyboardWillShow)));
    m_keyboardObservers.push_back(center.addObserver(platform::kKeyboardWillHideNotification, nullptr,
        platform::weakMethod(this, &RQAddCardViewController::keyboardWillHide)));
}

// The observers go before the focus does, so the closing of the keyboard that follows isn't passed
// to the card view and starts no layout animation while the screen leaves.
void RQAddCardViewController::viewWillDisappear(bool animated)
{
    RQViewController::viewWillDisappear(animated);
    m_keyboardObservers.clear();
    if (m_addCardView)
        m_addCardView->resignFirstResponder();
}

// A screen covered by a pushed one, such as the points offer, still has its parent and keeps its
// entry. After a pop the parent is gone, and the form is wiped here without waiting for the
// destructor.
void RQAddCardViewController::viewDidDisappear(bool animated)
{
    RQViewController::viewDidDisappear(animated);
    // Popped (not merely covered by the scanner or the consent): nothing typed stays.
    if (m_addCardView && !parentViewController() && !presentedViewController())
        RQAddPaymentScreens::wipeCardForm(*m_addCardView);
}

void RQAddCardViewController::keyboardWillShow(const platform::Notification& notification)
{
    if (m_addCardView)
        m_addCardView->keyboardWillShow(notification);
}

void RQAddCardViewController::keyboardWillHide(const platform::Notification& notification)
{
    if (m_addCardView)
        m_addCardView->keyboardWillHide(notification);
}

void RQAddCardViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(platform::Animated::Yes);
}

void RQAddCardViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    performAddCard();
}

void RQAddCardViewController::setSaveEnabled(bool enabled)
{
    if (const auto& bar = titleBar(); bar && bar->rightButton())
        bar->rightButton()->setEnabled(enabled);
}

void RQAddCardViewController::addCardViewDidCompleteFields(RQAddCardView&)
{
    setSaveEnabled(true);
}

void RQAddCardViewController::addCardViewNeedsToCompleteFields(RQAddCardView&)
{
    setSaveEnabled(false);
}

void RQAddCardViewController::addCardViewDidClickScanButton(RQAddCardView&)
{
    RQAddPaymentScreens::presentCardScanner(*this, weakAs<RQAddCardViewController>());
}

void RQAddCardViewController::addCardViewDidClickFlagButton(RQAddCardView&)
{
    RQAddPaymentScreens::presentCountryPicker(*this, m_addCardView);
}

// Takes the same path as Save, but performAddCard() doesn't look at the button's enabled state, so
// what an incomplete form leads to rests with sendCardForm().
void RQAddCardViewController::addCardViewDidPressDoneKey(RQAddCardView&)
{
    performAddCard();
}

void RQAddCardViewController::addCardViewDidClickAlipayButton(RQAddCardView&)
{
    RQAddPaymentScreens::presentAlipayForm(*this, weakAs<RQAddCardViewController>());
}

void RQAddCardViewController::addAlipayViewControllerDidCancel(RQAddAlipayViewController&)
{
    dismissViewControllerAnimated(platform::Animated::Yes);
}

void RQAddCardViewController::alipayVerificationViewControllerDidCancel(RQAlipayVerificationViewController&)
{
    dismissViewControllerAnimated(platform::Animated::Yes);
}

void RQAddCardViewController::amexMROptInViewControllerDidCompleteEnrollment(RQAmexMROptInViewController& offer)
{
    auto protector = shared_from_this(); // Popping releases this screen.
    auto navigation = navigationController();
    if (!navigation)
        return;
    // Back to the payment list, the first in the stack: from the wallet-or-card choice the list
    // lies below the choice, not right below this screen.
    const auto& stack = navigation->viewControllers();
    // Each branch returns right after its pop, since popping may change the very list being
    // walked.
    for (const auto& screen : stack) {
        if (std::dynamic_pointer_cast<RQPaymentViewController>(screen)) {
            navigation->popToViewController(screen, platform::Animated::Yes);
            return;
        }
    }
    // No payment list: this screen goes, with the offer above it.
    for (std::size_t i = 1; i < stack.size(); ++i) {
        // The index starts at 1 because the bottom screen has nothing below it to return to. With
        // a menu, this screen and the offer on the stack, the match is at 1 and the target is the
        // menu at 0.
        if (stack[i].get() == this) {
            navigation->popToViewController(stack[i - 1], platform::Animated::Yes);
            return;
        }
    }
    // Reached when this screen is at the bottom of the stack or no longer on it. Then just the
    // offer is removed, and only if it is still on top.
    if (navigation->topViewController().get() == &offer)
        navigation->popViewControllerAnimated(platform::Animated::Yes);
}

void RQAddCardViewController::addCardViewDidClickPayPalButton(RQAddCardView&)
{
    presentViewController(RQPayPalViewController::create(weakAs<RQAddCardViewController>()), platform::Animated::Yes);
}

void RQAddCardViewController::cardScanViewControllerDidCancel(platform::CardScanViewController&)
{
    dismissViewControllerAnimated(platform::Animated::Yes);
}

void RQAddCardViewController::cardScanViewControllerDidScanCard(platform::CardScanViewController&, platform::ScannedCard card)
{
    RQAddPaymentScreens::fillWithScannedCard(*this, m_addCardView, card);
}

// m_sending is left alone: a request still under way clears it with its own answer.
void RQAddCardViewController::payPalConsentDidCancel(platform::PayPalConsentViewController&)
{
    dismissViewControllerAnimated(platform::Animated::Yes);
}

void RQAddCardViewController::payPalConsentDidAuthorize(platform::PayPalConsentViewController&, const platform::Json& authorization)
{
    if (m_sending)
        return;
    m_sending = true;
    RQAddPaymentMethodRequest::send(RQAddPaymentMethodRequest::payPalParameters(authorization), false, localized("saving"),
        [weak = weakAs<RQAddCardViewController>()](const RQAddPaymentMethodRequest::Answer& answer) {
            auto self = weak.lock();
            if (!self)
                return;
            // Cleared before the result is looked at, so that after a failure another
            // authorization is accepted. A missing kind counts as a failure, like any value but 0.
            self->m_sending = false;
            if (!answer.kind || *answer.kind != 0)
                return; // The alert or the failure flash was shown; the consent stays to be cancelled.
            RQPaymentWindowSeam::shared().flashMessage(localized("success"), kRQPaymentFlashStyleSuccess);
            // The consent leaves with an animation while this screen is popped without one, so a
            // single transition is seen. The locked pointer keeps the screen alive until both
            // calls are done.
            self->dismissViewControllerAnimated(platform::Animated::Yes);
            if (auto navigation = self->navigationController())
                navigation->popViewControllerAnimated(platform::Animated::No);
        });
}

void RQAddCardViewController::addAlipayViewControllerDidSubmitWithParameters(RQAddAlipayViewController&, const platform::Json& parameters)
{
    // Tests and sets in one step: the first submission reads false and goes on, a second reads
    // true and stops. The callback below frees the flag for another try.
    if (std::exchange(m_sending, true))
        return;
    auto self = sharedAs<RQAddCardViewController>();
    RQAddPaymentScreens::linkAlipayAccount(self, self, parameters, [weak = weakAs<RQAddCardViewController>()] {
        if (auto screen = weak.lock())
            screen->m_sending = false;
    });
}

void RQAddCardViewController::performAddCard()
{
    if (!m_addCardView || m_sending)
        return;
    // The flag takes the result of sendCardForm(), so false leaves the screen open to another
    // attempt. The answer has to arrive after that call returns: cardAnswered() clears the flag,
    // and this assignment would overwrite a clearing done during the call.
    m_sending = RQAddPaymentScreens::sendCardForm(*m_addCardView,
        [weak = weakAs<RQAddCardViewController>()](std::optional<std::uint32_t> kind, const platform::Json& answer) {
            if (auto self = weak.lock())
                self->cardAnswered(kind, answer);
        });
}

// Frees m_sending first, whatever the outcome. Without a kind the screen and its entry stay as
// they are; 0 is success, 4 goes back one screen and 5 aims for the account menu.
void RQAddCardViewController::cardAnswered(std::optional<std::uint32_t> kind, const platform::Json& answer)
{
    m_sending = false;
    if (!kind)
        return;
    switch (*kind) {
    case 0: {
        // A card that may join its issuer's points programme is offered the enrolment instead of
        // the success flash; the offer's end returns to the payment list.
        const auto profile = RQPaymentProfile::existingPaymentProfileFromAPIResponse(answer);
        // Tested from left to right, since the profile or its rewards part can be null; in either
        // case the card takes the plain success path.
        if (profile && profile->rewardsProfile() && profile->rewardsProfile()->shouldRequestEnrollmentAfterAdding()) {
            auto offer = RQAmexMROptInViewController::create(profile);
            offer->setDelegate(weakAs<RQAddCardViewController>());
            if (auto navigation = navigationController())
                navigation->pushViewController(offer, platform::Animated::Yes);
            return;
        }
        RQPaymentWindowSeam::shared().flashMessage(localized("success"), kRQPaymentFlashStyleSuccess);
        if (auto navigation = navigationController())
            navigation->popViewControllerAnimated(platform::Animated::Yes);
        return;
    }
    case 4:
        popAfterRefusal(false);
        return;
    case 5:
        popAfterRefusal(true);
        return;
    default:
        // 1 to 3: the alert was shown; the entry stays for a correction.
        return;
    }
}

// With the account menu, the payment list and this screen on the stack, true removes two screens
// and false removes one. If no account menu is found, one screen is removed either way.
void RQAddCardViewController::popAfterRefusal(bool backToAccountMenu)
{
    auto protector = shared_from_this(); // Popping releases this screen.
    auto navigation = navigationController();
    if (!navigation)
        return;
    // Looked up while this screen is still on the stack, as the lookup starts from it and the pop
    // takes it off.
    auto panel = RQPanelNavigation::of(*this);
    std::shared_ptr<platform::ViewController> accountMenu;
    if (backToAccountMenu) {
        // There is no early exit, so of several account menu screens the last in the list is
        // chosen.
        for (const auto& screen : navigation->viewControllers()) {
            if (screen.get() != this && RQPaymentWindowSeam::shared().isAccountMenuScreen(*screen))
                accountMenu = screen;
        }
    }
    if (accountMenu)
        navigation->popToViewController(accountMenu, platform::Animated::Yes);
    else
        navigation->popViewControllerAnimated(platform::Animated::Yes);
    // Also runs when no account menu was found and only one screen was popped.
    if (backToAccountMenu && panel)
        panel->closeMenu();
}

} // namespace rider
