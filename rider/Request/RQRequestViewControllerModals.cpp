// The request screen's pending modals and the payment and account prompts it presents. After each
// processed ping the screen offers, one at a time and while the rider looks for a ride, the push
// notification dialog, the receipt of the trip waiting for its rating, the fare-split invitation
// and the card issuer's rewards enrolment; each is shown 0.3 s later if it still may be. The
// employee build dialogs come from the panel container. The screen's modal answers hear these
// screens, the PayPal consent, the mobile verification and the other kit modals close.

#include "rider/Request/RQRequestViewController.h"

#include "rider/Request/RQConfirmScreenSeam.h"
#include "rider/Request/RQRequestScreenSeam.h"
#include "rider/Request/RQSurgeViewController.h"
#include "rider/Request/RQVehicleSelectionView.h"

#include "rider/Models/FareSplit/RQFareSplit.h"
#include "rider/Models/FareSplit/RQFareSplitRider.h"
#include "rider/Models/Payment/RQCreditCardPaymentProfile.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Networking/RQLogs.h"
#include "rider/Networking/RQPushNotificationsSeam.h"
#include "rider/Networking/RQTripRatingSender.h"
#include "rider/Payment/RQAddPaymentMethodRequest.h"
#include "rider/Payment/RQAmexMROptInViewController.h"
#include "rider/Payment/RQPayPalViewController.h"
#include "rider/Trip/RQReceiptViewController.h"
#include "rider/UI/RQModalViewController.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

namespace rider {

namespace {

// The rider's own fare-split entry waits for an answer to an invitation.
constexpr std::int64_t kFareSplitStatusPending = 2;

// No shared rider counts as not looking, so no pending modal is offered.
bool riderIsLooking()
{
    const auto rider = RQSharedRider();
    return rider && rider->status() == kRQRiderStatusLooking;
}

// The trip the receipt would show now: a trip waits for its rating, and no rating of that trip
// is on its way to the service already.
std::shared_ptr<RQTripRider> tripAwaitingReceipt()
{
    const auto& trip = RQSharedRider()->tripPendingRating();
    if (!trip || !trip->tripId())
        return nullptr;
    // While a rating is kept for sending, the service may still name the trip as waiting. Without
    // this test the receipt would come up again after a later ping.
    return RQTripRatingSender::sharedInstance()->isKept(*trip->tripId()) ? nullptr : trip;
}

// The rider's own entry is missing when there is no fare split, and that counts as no invitation.
bool hasPendingFareSplitInvitation()
{
    const auto self = RQFareSplit::sharedInstance()->fareSplitClientSelf();
    return self && self->fareSplitStatus() == kFareSplitStatusPending;
}

// Without the seam the push registration is not ours to ask about: the dialog is not offered.
bool pushRegistrationAttempted()
{
    // The hook is tested before it is called. Unset, it answers "attempted", which lets
    // showPendingModal move on to the receipt.
    const auto& attempted = RQPushNotificationsSeam::shared().registrationForRemoteNotificationsAttempted;
    return !attempted || attempted.function()();
}

} // namespace

// What the screen's modals and dialogs tell it, kept apart so that the screen's header needs none
// of their headers.
class RQRequestViewController::ModalAnswers final : public RQModalViewControllerDelegate,
                                                    public RQAmexMROptInViewControllerDelegate,
                                                    public platform::PayPalConsentDelegate,
                                                    public RQFareSplitMapConfirmModalViewDelegate,
                                                    public RQEmployeeUpgradeModalViewDelegate {
public:
    // The screen owns this object through m_modal.answers, so the way back is weak; a strong
    // pointer would keep the two alive for good.
    explicit ModalAnswers(std::weak_ptr<RQRequestViewController> screen)
        : m_screen(std::move(screen))
    {
    }

    // Here and in the answers below the screen is locked first, and an answer that comes after the
    // screen has gone is dropped.
    void didCloseModalViewController(RQModalViewController& modal) override
    {
        if (auto screen = m_screen.lock())
            screen->didCloseModalViewController(modal);
    }
    void didCancelModalViewController(RQModalViewController& modal) override
    {
        if (auto screen = m_screen.lock())
            screen->didCancelModalViewController(modal);
    }
    // The screen takes the offer as a plain view controller: it needs its address, to compare, and
    // nothing of its type.
    void amexMROptInViewControllerDidCompleteEnrollment(RQAmexMROptInViewController& offer) override
    {
        if (auto screen = m_screen.lock())
            screen->amexMROptInViewControllerDidCompleteEnrollment(offer);
    }
    void payPalConsentDidCancel(platform::PayPalConsentViewController&) override
    {
        if (auto screen = m_screen.lock())
            screen->payPalConsentDidCancel();
    }
    void payPalConsentDidAuthorize(platform::PayPalConsentViewController&, const platform::Json& authorization) override
    {
        if (auto screen = m_screen.lock())
            screen->payPalConsentDidAuthorize(authorization);
    }
    void fareSplitMapConfirmModalViewDidDismiss(RQRequestScreenDialog& invitation) override
    {
        if (auto screen = m_screen.lock())
            screen->fareSplitInvitationDidDismiss(invitation);
    }
    // The invitation is a view laid over the screen, not a view controller, so it has the screen
    // present and dismiss further modals on its behalf.
    void fareSplitMapConfirmModalViewPresentModalViewController(
        RQRequestScreenDialog&, std::shared_ptr<platform::ViewController> modal, std::function<void()> completion) override
    {
        if (auto screen = m_screen.lock())
            screen->presentViewController(std::move(modal), platform::Animated::Yes, std::move(completion));
    }
    void fareSplitMapConfirmModalViewDismissPresentedViewController(RQRequestScreenDialog&, std::function<void()> completion) override
    {
        if (auto screen = m_screen.lock())
            screen->dismissViewControllerAnimated(platform::Animated::Yes, std::move(completion));
    }
    void employeeUpgradeModalViewDidDismiss(RQRequestScreenDialog& dialog) override
    {
        if (auto screen = m_screen.lock())
            screen->employeeUpgradeModalViewDidDismiss(dialog);
    }

private:
    std::weak_ptr<RQRequestViewController> m_screen;
};

// Made on first use and then kept, so the modals share one delegate that lives as long as the
// screen holds it. It cannot be made in the screen's constructor with a usable weak pointer, as no
// shared owner exists then.
const std::shared_ptr<RQRequestViewController::ModalAnswers>& RQRequestViewController::modalAnswers()
{
    if (!m_modal.answers)
        m_modal.answers = std::make_shared<ModalAnswers>(weakAs<RQRequestViewController>());
    return m_modal.answers;
}

// Gives the delegate out under its base type, as ModalAnswers is defined in this source alone.
std::shared_ptr<RQModalViewControllerDelegate> RQRequestViewController::modalViewControllerDelegate()
{
    return modalAnswers();
}

// Presents a labelled screen in place of one that is not there and returns it, or null if none
// could be made. It does not enter it in m_modal; a caller that wants it to count as displayed
// must do so.
std::shared_ptr<platform::ViewController> RQRequestViewController::presentStandIn(const char* className)
{
    auto screen = RQRequestScreenSeam::shared().makeLaterScreen(className);
    if (!screen)
        return nullptr;
    // Only a modal view controller can report its closing; another kind of screen is presented
    // without a delegate.
    if (auto modal = std::dynamic_pointer_cast<RQModalViewController>(screen))
        modal->setModalDelegate(modalAnswers());
    presentViewController(screen, platform::Animated::Yes);
    return screen;
}

// --- The choice.

bool RQRequestViewController::mayShowPendingModal() const
{
    // Asked twice for a modal: when it is chosen after a ping, and again when the delayed call
    // runs. A change in between, such as a request being sent, stops it.
    return riderIsLooking() && !m_state.isSendingPickupRequest && !isModalDisplayed();
}

void RQRequestViewController::showPendingModal()
{
    // Ratings the service has not taken yet go out again with the pings.
    RQTripRatingSender::sharedInstance()->resendKept();
    // A pending screen taken off the screen by another hand (a sign-out) is no longer displayed.
    if (const auto presented = std::dynamic_pointer_cast<platform::ViewController>(m_modal.displayedModal);
        presented && presentedViewController() != presented) {
        // Only view controllers get this far. The fare-split invitation is recorded as a view,
        // fails the cast and stays recorded until it reports its own dismissal.
        m_modal.displayedModal.reset();
        m_modal.displayedModalType = kModalTypeNone;
    }
    // The menu is tested here and not in mayShowPendingModal, so opening it during the delay does
    // not stop a modal already chosen.
    if (isShowingMenu() || !mayShowPendingModal())
        return;
    // The order is the priority, and one branch at most is taken for a ping. A rider with both a
    // trip to rate and an invitation gets the receipt now, and the invitation after a later ping
    // once the receipt is settled.
    if (!pushRegistrationAttempted())
        schedulePendingModal(&RQRequestViewController::showPushNotificationModalDialog);
    else if (tripAwaitingReceipt())
        schedulePendingModal(&RQRequestViewController::presentPendingReceipt);
    else if (hasPendingFareSplitInvitation())
        schedulePendingModal(&RQRequestViewController::showPendingFareSplitInvitation);
    else if (!m_state.requestedEnrollmentThisSession)
        schedulePendingModal(&RQRequestViewController::showModalRewardsEnrollmentView);
}

// Takes the method to run as a member pointer, so the four modals share one delay.
void RQRequestViewController::schedulePendingModal(void (RQRequestViewController::*show)())
{
    // Each run sees the state of its own moment: a second choice before the first modal is up
    // finds it displayed then, and does nothing.
    platform::dispatchAfterMain(kPendingModalDelay, [weak = weakAs<RQRequestViewController>(), show] {
        // The weak pointer lets the screen go during the delay; the call then does nothing.
        if (auto self = weak.lock())
            (self.get()->*show)();
    });
}

// Runs show at once when no pricing details are open, and otherwise after the map container has
// come back. Since show may run later, callers record their modal first or test the state again
// inside it.
void RQRequestViewController::closePricingDetailsThen(std::function<void()> show)
{
    const auto& picker = m_views.vehicleSelectionView;
    if (!picker || !picker->isShowingPricingDetails()) {
        show();
        return;
    }
    picker->setShowingPricingDetails(false);
    unsinkMapContainer(true, std::move(show));
}

// --- The four pending modals.

void RQRequestViewController::showPushNotificationModalDialog()
{
    // The 0.3 s since the choice may have changed things, so the condition is asked anew.
    if (!mayShowPendingModal())
        return;
    auto dialog = RQRequestScreenSeam::shared().makePushNotificationModalViewController();
    if (!dialog)
        return;
    dialog->setModalDelegate(modalAnswers());
    // Recorded before it is presented. If the pricing details take time to close, a ping in
    // between then finds a modal displayed and offers no second one.
    m_modal.displayedModal = dialog;
    m_modal.displayedModalType = kModalTypePushNotificationDialog;
    closePricingDetailsThen([weak = weakAs<RQRequestViewController>(), dialog] {
        // Presented only if it is still the recorded modal; one that was cleared or replaced while
        // the details closed stays away.
        if (auto self = weak.lock(); self && self->m_modal.displayedModal == dialog)
            self->presentViewController(dialog, platform::Animated::Yes);
    });
}

void RQRequestViewController::presentPendingReceipt()
{
    // The trip is looked up again instead of being carried through the delay: its rating may have
    // been sent meanwhile, and then no receipt is due.
    auto trip = tripAwaitingReceipt();
    if (!trip || !mayShowPendingModal())
        return;
    auto receipt = RQReceiptViewController::create(std::move(trip));
    receipt->setModalDelegate(modalAnswers());
    receipt->setPickupLocation(pickupLocation());
    // The same order as for the push dialog: record, close the details, then present if still
    // current.
    m_modal.displayedModal = receipt;
    m_modal.displayedModalType = kModalTypePendingReceipt;
    closePricingDetailsThen([weak = weakAs<RQRequestViewController>(), receipt] {
        if (auto self = weak.lock(); self && self->m_modal.displayedModal == receipt)
            self->presentViewController(receipt, platform::Animated::Yes);
    });
}

void RQRequestViewController::showPendingFareSplitInvitation()
{
    if (!mayShowPendingModal())
        return;
    // The dialog gets the shared answers as its delegate and a weak pointer to the screen.
    auto invitation = RQRequestScreenSeam::shared().makeFareSplitMapConfirmModalView(
        view()->bounds(), modalAnswers(), weakAs<platform::ViewController>());
    if (!invitation) {
        // Until the invitation dialog exists, a labelled stand-in says that one waits.
        closePricingDetailsThen([weak = weakAs<RQRequestViewController>()] {
            auto self = weak.lock();
            if (!self || self->isModalDisplayed())
                return;
            // Recorded only once it has been made and presented; if none can be made, nothing
            // counts as displayed and a later ping tries again.
            if (auto standIn = self->presentStandIn("RQFareSplitMapConfirmModalView")) {
                self->m_modal.displayedModal = standIn;
                self->m_modal.displayedModalType = kModalTypeFareSplitInvitation;
            }
        });
        return;
    }
    view()->addSubview(invitation->view());
    // Two members for one dialog: this one owns it and identifies it on dismissal, while
    // displayedModal holds its view so that it counts as a modal.
    m_modal.fareSplitInvitation = invitation;
    m_modal.displayedModal = invitation->view();
    m_modal.displayedModalType = kModalTypeFareSplitInvitation;
    // The lambda holds the dialog itself, so the dialog is still there when the details have
    // closed.
    closePricingDetailsThen([invitation] { invitation->showDialog(); });
}

// Offers the enrolment at most once in a session. It has its own conditions instead of
// mayShowPendingModal, and a message on the screen also puts it off.
void RQRequestViewController::showModalRewardsEnrollmentView()
{
    // A modal already up (or one on its way) keeps the offer for a later ping.
    if (m_state.requestedEnrollmentThisSession || m_state.isSendingPickupRequest || isModalDisplayed() || isShowingMessage())
        return;
    // The other three modals close the pricing details; this offer waits for a later ping instead.
    if (const auto& picker = m_views.vehicleSelectionView; picker && picker->isShowingPricingDetails())
        return;
    const auto rider = RQSharedRider();
    // A pending profile of another card type fails the cast and is treated like none.
    auto card = std::dynamic_pointer_cast<RQAmexPaymentProfile>(rider ? rider->paymentProfilePendingRewardsEnrollment() : nullptr);
    if (!card)
        return;
    // Set only when there is a card to offer, so a session without one so far keeps looking.
    // Closing the offer does not reset it.
    m_state.requestedEnrollmentThisSession = true;
    auto offer = RQAmexMROptInViewController::create(card);
    offer->setDelegate(modalAnswers());
    presentViewController(offer, platform::Animated::Yes);
    m_modal.displayedModal = offer;
    m_modal.displayedModalType = kModalTypeRewardsEnrollment;
}

// Ends the invitation when it is the current one; a report from another dialog changes nothing.
void RQRequestViewController::fareSplitInvitationDidDismiss(RQRequestScreenDialog& invitation)
{
    if (&invitation != m_modal.fareSplitInvitation.get())
        return;
    // The member is emptied first, while gone keeps the dialog alive to the end of the method. The
    // call comes from the dialog itself, which must not be destroyed halfway through.
    auto gone = std::exchange(m_modal.fareSplitInvitation, nullptr);
    if (const auto& invitationView = gone->view())
        invitationView->removeFromSuperview();
    m_modal.displayedModal.reset();
    m_modal.displayedModalType = kModalTypeNone;
}

// --- The employee build dialogs.

void RQRequestViewController::showEmployeeGetNewAppModalViewWithDownloadURL(const std::string& downloadURL)
{
    // The style picks the form of the dialog: 0 goes with a download address, 1 with a redirect
    // address, 2 with a new version and its release notes. The fields that a style does not use
    // stay at their defaults.
    RQEmployeeUpgradeModalValues values;
    values.style = 0;
    values.downloadURL = downloadURL;
    showEmployeeUpgradeModalView(values);
}

void RQRequestViewController::showEmployeeRedirectAppModalViewWithRedirectURL(const std::string& redirectURL)
{
    RQEmployeeUpgradeModalValues values;
    values.style = 1;
    values.redirectURL = redirectURL;
    showEmployeeUpgradeModalView(values);
}

void RQRequestViewController::showEmployeeUpgradeAppModalViewWithNewVersionNumber(
    const std::string& newVersionNumber, const std::string& releaseNotesHTML, const std::string& downloadURL)
{
    RQEmployeeUpgradeModalValues values;
    values.style = 2;
    values.newVersionNumber = newVersionNumber;
    values.releaseNotesHTML = releaseNotesHTML;
    values.downloadURL = downloadURL;
    showEmployeeUpgradeModalView(values);
}

// Shows one employee dialog at a time, and none while a pickup request is being sent. Unlike the
// pending modals it does not ask whether the rider is looking, nor does it count as
// displayedModal.
void RQRequestViewController::showEmployeeUpgradeModalView(const RQEmployeeUpgradeModalValues& values)
{
    if (m_modal.employeeUpgradeModalView || m_state.isSendingPickupRequest)
        return;
    auto dialog = RQRequestScreenSeam::shared().makeEmployeeUpgradeModalView(
        view()->bounds(), values, modalAnswers(), weakAs<platform::ViewController>());
    if (!dialog) {
        // Until the dialog exists, a labelled stand-in over the screen; closing it ends it.
        closePricingDetailsThen([weak = weakAs<RQRequestViewController>()] {
            auto self = weak.lock();
            // Tested again because the details may have taken time to close, and another modal may
            // have come up since.
            if (!self || self->m_modal.employeeUpgradeModalView || self->presentedViewController())
                return;
            // A null result leaves the member empty, so the next call can try again.
            self->m_modal.employeeUpgradeModalView = self->presentStandIn("RQEmployeeUpgradeModalView");
        });
        return;
    }
    view()->addSubview(dialog->view());
    m_modal.employeeUpgradeDialog = dialog;
    m_modal.employeeUpgradeModalView = dialog->view();
    closePricingDetailsThen([dialog] { dialog->showDialog(); });
}

void RQRequestViewController::employeeUpgradeModalViewDidDismiss(RQRequestScreenDialog& dialog)
{
    if (&dialog != m_modal.employeeUpgradeDialog.get())
        return;
    // Keeps the dialog alive until its own call has returned.
    auto gone = std::exchange(m_modal.employeeUpgradeDialog, nullptr);
    if (const auto& dialogView = gone->view())
        dialogView->removeFromSuperview();
    m_modal.employeeUpgradeModalView.reset();
}

// --- What the modals tell the screen.

void RQRequestViewController::didCloseModalViewController(RQModalViewController& modal)
{
    // Dismisses the modal only if it is the one this screen presents, so a late report does not
    // take down a different screen.
    if (presentedViewController().get() == &modal)
        dismissViewControllerAnimated(platform::Animated::Yes);
    // The records are cleared by comparing addresses. A modal in neither record, such as the
    // mobile verification, is just dismissed.
    if (m_modal.displayedModal.get() == &modal) {
        m_modal.displayedModal.reset();
        m_modal.displayedModalType = kModalTypeNone;
    }
    if (m_modal.employeeUpgradeModalView.get() == &modal)
        m_modal.employeeUpgradeModalView.reset();
}

// A cancel is handled as a close, but for two cases: the share-your-ride flow also takes the trip
// actions view away, and the surge screen stops here.
void RQRequestViewController::didCancelModalViewController(RQModalViewController& modal)
{
    // The hook may be unset; then the modal is not taken for that flow.
    const auto& isShareYourRide = RQRequestScreenSeam::shared().isShareYourRideDestinationFlow;
    if (isShareYourRide && isShareYourRide(modal) && m_views.tripActionsView)
        m_views.tripActionsView->dismissAfterDelay(0);
    // The surge screen closes itself.
    if (dynamic_cast<RQSurgeViewController*>(&modal))
        return;
    didCloseModalViewController(modal);
}

// An offer that is no longer presented is only struck from the record. One still up is dismissed
// first and struck off when the animation is over, so that no other modal is offered meanwhile.
void RQRequestViewController::amexMROptInViewControllerDidCompleteEnrollment(platform::ViewController& offer)
{
    if (presentedViewController().get() != &offer) {
        if (m_modal.displayedModal.get() == &offer) {
            m_modal.displayedModal.reset();
            m_modal.displayedModalType = kModalTypeNone;
        }
        return;
    }
    // The raw pointer is for comparing only. It is not dereferenced, as the offer may be gone by
    // then, and a different modal recorded since is left alone.
    dismissViewControllerAnimated(platform::Animated::Yes, [weak = weakAs<RQRequestViewController>(), gone = &offer] {
        auto self = weak.lock();
        if (self && self->m_modal.displayedModal.get() == gone) {
            self->m_modal.displayedModal.reset();
            self->m_modal.displayedModalType = kModalTypeNone;
        }
    });
}

// --- The PayPal consent.

void RQRequestViewController::presentPayPalConsent()
{
    // The consent is not entered as displayedModal; its answers come through modalAnswers.
    presentViewController(RQPayPalViewController::create(modalAnswers()), platform::Animated::Yes);
}

void RQRequestViewController::payPalConsentDidCancel()
{
    dismissViewControllerAnimated(platform::Animated::Yes);
}

void RQRequestViewController::payPalConsentDidAuthorize(const platform::Json& authorization)
{
    // A second agreement while the first is saved adds nothing.
    if (std::exchange(m_modal.isSavingPayPal, true))
        return;
    // The answer comes later, so the callback holds the screen weakly and does nothing if the
    // screen has gone.
    RQAddPaymentMethodRequest::send(RQAddPaymentMethodRequest::payPalParameters(authorization), false, localized("saving"),
        [weak = weakAs<RQRequestViewController>()](const RQAddPaymentMethodRequest::Answer& answer) {
            auto self = weak.lock();
            if (!self)
                return;
            // Reset before the answer is looked at, so that after a failure the rider can agree
            // again.
            self->m_modal.isSavingPayPal = false;
            // A transport failure was flashed; the consent stays for another try.
            if (!answer.kind)
                return;
            // The rider may have closed the consent while it was being saved; another screen
            // presented since must not be dismissed in its place.
            if (std::dynamic_pointer_cast<platform::PayPalConsentViewController>(self->presentedViewController()))
                self->dismissViewControllerAnimated(platform::Animated::Yes);
            // Kind 0 is the one answer passed on as an added payment method. The other kinds close
            // the consent and go no further.
            if (*answer.kind == 0)
                self->modalAddCardViewControllerDidAddPaymentMethod();
        });
}

// --- The mobile verification and the promotion code.

void RQRequestViewController::showMobileVerificationViewController()
{
    // Asks once, and only when the mobile number reads as not confirmed. An open invitation or a
    // screen already presented puts it off without setting the flag, so a later call can still
    // ask.
    const auto rider = RQSharedRider();
    if (!rider || rider->hasConfirmedMobile() != false || hasPendingFareSplitInvitation() || presentedViewController()
        || m_state.shownMobileVerification)
        return;
    presentMobileVerification();
}

void RQRequestViewController::presentMobileVerification()
{
    // Set here and not in the caller, so that a verification opened directly also stops the
    // automatic one. This method itself does not look at the flag.
    m_state.shownMobileVerification = true;
    const auto rider = RQSharedRider();
    // Code entry is the usual form. Only a rider known to have to opt in to text messages gets the
    // other; an unknown value, or no rider, means code entry.
    const bool codeEntry = !(rider && rider->hasToOptInSMSNotifications().value_or(false));
    auto& make = RQRequestScreenSeam::shared().makeVerifyMobileViewController;
    if (!make) {
        presentStandIn("RQVerifyMobileViewController");
        return;
    }
    // The hook may return null, and then nothing is presented although the flag is set.
    if (auto verification = make(codeEntry)) {
        verification->setModalDelegate(modalAnswers());
        presentViewController(verification, platform::Animated::Yes);
    }
}

void RQRequestViewController::showPromoAlertViewButtonTouchUpInside()
{
    // With the hook set, the alert works on this screen's trip request; otherwise a labelled
    // screen takes its place.
    auto& alert = RQConfirmScreenSeam::shared().displayPromoAlertWithTripRequestInfo;
    if (alert)
        alert(m_tripRequestInfo);
    else
        presentLaterScreen("RQPromoCodeAlertController");
}

} // namespace rider
