/*
 * Shows the choice between linking a wallet and adding a card, and presents the matching screen
 * over itself. The wallet road first obtains a profile id from RQAddWalletLinking and then opens
 * the code screen with it. Results from either road meet in dismissThenClose, which takes the
 * upper screen away before closing the choice. m_closing marks that this has begun, so a later
 * close notice from the card modal is ignored.
 */
#include "rider/Payment/RQModalAddWalletViewController.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/Payment/RQAddWalletLinking.h"
#include "rider/UI/RQButton.h"

namespace rider {

std::shared_ptr<RQModalAddWalletViewController> RQModalAddWalletViewController::create()
{
    return std::make_shared<RQModalAddWalletViewController>();
}

RQModalAddWalletViewController::RQModalAddWalletViewController() = default;

RQModalAddWalletViewController::~RQModalAddWalletViewController() = default;

void RQModalAddWalletViewController::viewDidLoad()
{
    RQModalViewController::viewDidLoad();
    setShowCloseButton(true);
    setTitle(localizedCapitals("add_credit_card"));
    if (auto close = titleBar()->rightButton())
        close->setAccessibilityIdentifier("addWallet.close");

    const auto bounds = view()->bounds();
    // The view begins at kChoiceTop and fills the rest: with bounds 568 high it starts at 65 and
    // is 503 high.
    m_selectPaymentView = RQSelectPaymentView::create(
        kRQSelectPaymentViewAppearanceLight, { 0, kChoiceTop, bounds.width(), bounds.height() - kChoiceTop });
    m_selectPaymentView->setDelegate(weakAs<RQModalAddWalletViewController>());
    // Checked once, at loading; a profile that becomes active later does not disable the button on
    // a choice already shown.
    if (RQAddWalletLinking::riderHasActivePaytmProfile())
        m_selectPaymentView->setAddWalletButtonEnabled(false);
    view()->addSubview(m_selectPaymentView);
}

void RQModalAddWalletViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    // Through the kit's close, so that the presenter hears of it and dismisses the choice.
    closeModalViewController();
}

void RQModalAddWalletViewController::selectPaymentViewDidPressWalletButton(RQSelectPaymentView&)
{
    // The callback holds the choice weakly, so if the choice has been released by then no code
    // screen is presented.
    RQAddWalletLinking::start([weak = weakAs<RQModalAddWalletViewController>()](const std::string& uuid) {
        if (auto self = weak.lock())
            self->showCodeScreen(uuid);
    });
}

void RQModalAddWalletViewController::showCodeScreen(const std::string& profileUUID)
{
    auto code = RQOTPVerificationViewController::create(profileUUID);
    code->setDelegate(weakAs<RQModalAddWalletViewController>());
    presentViewController(code, platform::Animated::Yes);
}

void RQModalAddWalletViewController::selectPaymentViewDidPressLinkCardButton(RQSelectPaymentView&)
{
    auto card = RQModalAddCardViewController::create();
    // The choice listens in two roles: as delegate it hears that a card was added, and as modal
    // delegate that the card modal closed. The alternatives are switched off before presenting
    // because the card modal reads that setting when its view loads.
    card->setDelegate(weakAs<RQModalAddWalletViewController>());
    card->setModalDelegate(weakAs<RQModalAddWalletViewController>());
    card->setShowsOtherPaymentMethod(false);
    presentViewController(card, platform::Animated::Yes);
}

void RQModalAddWalletViewController::selectPaymentViewDidPressTermsButton(RQSelectPaymentView&)
{
    RQAddWalletLinking::openTerms();
}

void RQModalAddWalletViewController::dismissThenClose(const platform::ViewController& screen)
{
    auto protector = shared_from_this(); // The presenter lets go of the choice when it closes.
    m_closing = true;
    // If the given screen is not the one directly over the choice, there is nothing to dismiss
    // here and the choice closes at once.
    if (presentedViewController().get() != &screen) {
        closeModalViewController();
        return;
    }
    // The close waits for the completion, so the two dismissals do not overlap.
    dismissViewControllerAnimated(platform::Animated::No, [weak = weakAs<RQModalAddWalletViewController>()] {
        if (auto self = weak.lock())
            self->closeModalViewController();
    });
}

void RQModalAddWalletViewController::otpVerificationViewControllerDidCloseWithViewController(
    RQOTPVerificationViewController& code)
{
    dismissThenClose(code);
}

// Neither the success flag nor the error is consulted: the choice closes whatever the outcome.
void RQModalAddWalletViewController::otpVerificationViewControllerDidFinishVerficationWithSuccess(
    RQOTPVerificationViewController& code, bool, const platform::Error*)
{
    dismissThenClose(code);
}

void RQModalAddWalletViewController::modalAddCardViewControllerDidAddPaymentMethod(
    RQModalAddCardViewController& card)
{
    dismissThenClose(card);
}

// When the rider closes the card modal without adding a card, m_closing is still false, so only
// the card goes and the choice stays for another pick. The pointer test ignores a notice from a
// modal that is not the one on show.
void RQModalAddWalletViewController::didCloseModalViewController(RQModalViewController& card)
{
    // After an added card the choice is already on its way out with the card.
    if (!m_closing && presentedViewController().get() == &card)
        dismissViewControllerAnimated(platform::Animated::Yes);
}

} // namespace rider
