// The request screen's pending modals and trip actions, as far as the layout and the reactions
// need them.

#include "rider/Request/RQRequestViewController.h"

#include "rider/Models/RQCancelableBlock.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Networking/RQTripRatingSender.h"
#include "rider/Request/RQVehicleSelectionView.h"
#include "rider/Trip/RQReceiptViewController.h"
#include "rider/UI/RQButton.h"

#include "platform/graphics/Image.h"

namespace rider {

// What the receipt tells the request screen: it closed, after the rider submitted.
class RQRequestViewController::PendingReceiptAnswers final : public RQModalViewControllerDelegate {
public:
    explicit PendingReceiptAnswers(std::weak_ptr<RQRequestViewController> screen)
        : m_screen(std::move(screen))
    {
    }

    void didCloseModalViewController(RQModalViewController& receipt) override { dismiss(receipt); }
    void didCancelModalViewController(RQModalViewController& receipt) override { dismiss(receipt); }

private:
    void dismiss(RQModalViewController& receipt)
    {
        auto screen = m_screen.lock();
        if (!screen || screen->m_modal.displayedModal.get() != &receipt)
            return;
        screen->m_modal.displayedModal.reset();
        if (screen->presentedViewController().get() == &receipt)
            screen->dismissViewControllerAnimated(platform::Animated::Yes);
    }

    std::weak_ptr<RQRequestViewController> m_screen;
};

namespace {

// The trip the receipt would show now: the rider looks for a ride, a trip waits for its rating,
// and no rating of that trip is on its way to the service already.
std::shared_ptr<RQTripRider> tripAwaitingReceipt()
{
    auto signedIn = RQSharedRider();
    const auto& trip = signedIn->tripPendingRating();
    if (signedIn->status() != kRQRiderStatusLooking || !trip || !trip->tripId())
        return nullptr;
    return RQTripRatingSender::sharedInstance()->isKept(*trip->tripId()) ? nullptr : trip;
}

} // namespace

void RQRequestViewController::showPendingModal()
{
    // Ratings the service has not taken yet go out again with the pings.
    RQTripRatingSender::sharedInstance()->resendKept();
    // A receipt taken off the screen by someone else (a sign-out) is no longer displayed.
    if (std::dynamic_pointer_cast<RQReceiptViewController>(m_modal.displayedModal)
        && presentedViewController() != m_modal.displayedModal)
        m_modal.displayedModal.reset();
    if (m_modal.pendingReceiptBlock || isModalDisplayed() || !tripAwaitingReceipt())
        return;
    m_modal.pendingReceiptBlock = RQCancelableBlock::dispatchAfter(kPendingReceiptDelay,
        [weak = weakAs<RQRequestViewController>()] {
            if (auto self = weak.lock()) {
                self->m_modal.pendingReceiptBlock.reset();
                self->presentPendingReceipt();
            }
        });
    m_modal.pendingReceiptBlock->setCancelOnDealloc(true);
}

void RQRequestViewController::presentPendingReceipt()
{
    auto trip = tripAwaitingReceipt();
    if (!trip || isModalDisplayed() || m_state.isSendingPickupRequest)
        return;
    if (m_views.vehicleSelectionView && m_views.vehicleSelectionView->isShowingPricingDetails())
        toggleShowDetailsState();
    auto receipt = RQReceiptViewController::create(std::move(trip));
    if (!m_modal.pendingReceiptAnswers)
        m_modal.pendingReceiptAnswers = std::make_shared<PendingReceiptAnswers>(weakAs<RQRequestViewController>());
    receipt->setModalDelegate(m_modal.pendingReceiptAnswers);
    receipt->setPickupLocation(pickupLocation());
    m_modal.displayedModal = receipt;
    presentViewController(receipt, platform::Animated::Yes);
}

void RQRequestViewController::cancelTripDetailsResetTimer() { }

} // namespace rider
