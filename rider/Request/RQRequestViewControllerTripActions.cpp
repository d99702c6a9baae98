// The request screen's part in the trip-time actions: what the trip actions sheet asks of it (the
// share-your-ride destination search and the destination sent, the message button kept out of
// the sheet's snapshot), the fare split drawer's events, and the timer that forgets the request's
// expense information a minute after the confirm step was left.

#include "rider/Request/RQRequestViewController.h"

#include "rider/Location/RQLocationSearch.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/Request/RQTripRequestInfo.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

namespace rider {

// Gathers a snapshot of what the destination search needs from the request as it stands now. The
// pickup, the product and the trip state are read at the call, so a search opened later should ask
// again.
RQRequestScreenTripActionsHost::ShareDestinationSearch RQRequestViewController::shareYourRideDestinationSearch()
{
    ShareDestinationSearch search;
    // The cast gives null when the request holds another kind of search, or none. The endpoint is
    // then left alone and the caller gets an empty search.
    search.locationSearch = std::dynamic_pointer_cast<RQLocationSearch>(m_tripRequestInfo->locationSearch());
    if (search.locationSearch)
        search.locationSearch->setEndpoint(locationSearchEndpointForAppConfig());
    // Without a signed-in rider the token keeps its initial value, and the rest is still filled
    // in.
    if (const auto rider = RQSharedRider())
        search.token = rider->token();
    search.pickupLocation = m_tripRequestInfo->pickupLocation();
    search.vehicleViewId = selectedVehicleViewId();
    search.tripState = tripStateForAnalytics();
    return search;
}

void RQRequestViewController::setTripDestination(std::shared_ptr<RQLocation> destination, DestinationCompletion completion)
{
    setDestination(std::move(destination), true, std::move(completion));
}

void RQRequestViewController::setMessageMapViewButtonHiddenForScreenshot(bool hidden)
{
    const auto& button = m_views.messageMapViewButton;
    if (!button || !button->view())
        return;
    // Holds the button's own hidden state while the snapshot is taken; it is empty outside that
    // time.
    auto& before = m_services.messageButtonHiddenBeforeScreenshot;
    if (hidden) {
        // Only the first of several hide calls records the state. If a visible button were hidden
        // twice and the second call recorded too, it would store true and the button would stay
        // hidden afterwards.
        if (!before)
            before = button->view()->isHidden();
        button->view()->setHidden(true);
    } else if (before) {
        // Puts back what was there before: a button already hidden stays hidden. A show without an
        // earlier hide never gets here and changes nothing.
        button->view()->setHidden(*before);
        before.reset();
    }
}

void RQRequestViewController::fareSplitMapDrawerViewWillOpen(RQRequestScreenFareSplitDrawer& drawer)
{
    sinkMapContainer(true);
    const auto& top = m_views.topContainerView;
    if (!top)
        return;
    // The order of the two moves matters: the drawer comes forward first, so the driver view,
    // moved after it, ends on top.
    if (auto view = drawer.view())
        top->bringSubviewToFront(*view);
    if (m_views.driverView && m_views.driverView->view())
        top->bringSubviewToFront(*m_views.driverView->view());
}

void RQRequestViewController::fareSplitMapDrawerViewWillClose(RQRequestScreenFareSplitDrawer&)
{
    unsinkMapContainer(true, nullptr);
}

void RQRequestViewController::fareSplitMapDrawerViewInviteAnotherTouchUpInside(RQRequestScreenFareSplitDrawer& drawer)
{
    presentLaterScreen("RQFareSplitAddModalViewController");
    // Closed under the invitation screen, out of the rider's sight.
    platform::dispatchAfterMain(kFareSplitDrawerCloseDelay, [weak = weakAs<RQRequestViewController>(), &drawer] {
        // The delayed block keeps neither the screen nor the drawer alive. The drawer's address is
        // first compared with the one the screen holds, and the drawer is used only when they
        // match.
        auto self = weak.lock();
        if (self && self->m_views.fareSplitMapDrawerView.get() == &drawer)
            drawer.closeDrawer(false);
    });
}

void RQRequestViewController::fareSplitMapDrawerViewDidChangeBarHeight(RQRequestScreenFareSplitDrawer&)
{
    // The driver view, the message button and the map padding are all worked out again, so that
    // they follow the bar's new height.
    layoutDriverViewAnimated(true);
    layoutMessageMapViewButtonAnimated(true);
    updateMapPaddingAnimated(true);
}

void RQRequestViewController::startTripDetailsResetTimer()
{
    // Starting again restarts the full delay, and at most one timer is pending.
    cancelTripDetailsResetTimer();
    m_services.tripDetailsResetTimer = platform::Timer::scheduled(kTripDetailsResetDelay, platform::Timer::Repeats::No,
        [weak = weakAs<RQRequestViewController>()](platform::Timer&) {
            auto self = weak.lock();
            if (!self)
                return;
            if (const auto& payment = self->m_tripRequestInfo->paymentInfo())
                payment->setExpenseInfo(nullptr);
            // The timer has fired and does not repeat; this drops the screen's hold on it.
            self->cancelTripDetailsResetTimer();
        });
}

void RQRequestViewController::cancelTripDetailsResetTimer()
{
    // The member is emptied before the timer is invalidated, so a second cancel finds nothing and
    // does no harm.
    if (auto timer = std::exchange(m_services.tripDetailsResetTimer, nullptr))
        timer->invalidate();
}

} // namespace rider
