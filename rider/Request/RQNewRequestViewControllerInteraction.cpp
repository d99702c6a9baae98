// What the rider's taps, the map's gestures and the service's answers send to the state-machine
// request screen's machine, and the alerts of centring the map without the rider's location.

#include "rider/Request/RQNewRequestViewController.h"

#include "rider/Models/Location/RQCoordinateSystems.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/Request/RQTripRequestInfo.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/location/Location.h"
#include "platform/location/LocationSource.h"

#include <chrono>
#include <utility>

namespace rider {

namespace {

// A double tap shows the whole map this long.
constexpr platform::Duration kDoubleTapFullScreenTime = std::chrono::milliseconds(800);

// Reads the code defensively: an answer with no errorCode, or with one that is a string such as
// "430", gives false, and only the integers 430 and 431 give true.
bool endsRequest(const platform::Json& answer)
{
    const auto code = answer.find("errorCode");
    return code != answer.end() && code->is_number_integer() && (code->get<int>() == 430 || code->get<int>() == 431);
}

} // namespace

void RQNewRequestViewController::setFullScreen(bool fullScreen, bool)
{
    // The animation flag is dropped, because an event carries no arguments; the entry action of
    // the transition decides how the change looks.
    dispatchEvent(fullScreen ? kEventEnterFullscreen : kEventExitFullscreen);
}

// --- Confirmation.

void RQNewRequestViewController::transitionToConfirmStateAnimated(
    bool animated, std::optional<std::int64_t> fareId, const std::optional<std::string>& confirmWebViewId)
{
    // An event cannot carry parameters, so they are left in a member for goToConfirmation to pick
    // up. They are cleared right after the dispatch, so values from a transition the machine did
    // not take cannot leak into a later confirmation. This relies on the entry action running
    // before dispatchEvent returns.
    m_pendingConfirmation = PendingConfirmation { animated, fareId, confirmWebViewId };
    dispatchEvent(kEventGoToConfirmation);
    m_pendingConfirmation.reset();
}

void RQNewRequestViewController::cancelTitleBarButtonTouchUpInside()
{
    // Outside Confirming the tap is ignored altogether, so the expense info and the destination of
    // a request already under way stay untouched.
    if (state() != kStateConfirming)
        return;
    if (const auto& payment = m_tripRequestInfo->paymentInfo())
        payment->setExpenseInfo(nullptr);
    cancelTripDetailsResetTimer();
    // Set before the event, because the way out of Confirming reads it while the event is being
    // handled.
    m_animateFromCancel = true;
    dispatchEvent(kEventCancelConfirmation);
    setDestination(nullptr, false, {});
}

void RQNewRequestViewController::cancelPickupConfirmation()
{
    // Written each time, since an earlier cancel from the title bar leaves the flag true. Unlike
    // that cancel, this way out does not itself clear the expense info or the destination.
    m_animateFromCancel = false;
    dispatchEvent(kEventCancelConfirmation);
}

// --- The ride request.

void RQNewRequestViewController::sendPickupRequest(
    std::optional<std::int64_t> fareId, const std::optional<std::string>& confirmWebViewId)
{
    // Only a confirming screen requests: the dispatching display is what the rider sees of it.
    if (state() != kStateConfirming)
        return;
    // The event goes first, so the screen has left Confirming before the base class sends
    // anything. A second call then finds Dispatching at the check above and returns without
    // sending another request.
    dispatchEvent(kEventRequestTavo);
    RQRequestViewController::sendPickupRequest(fareId, confirmWebViewId);
}

void RQNewRequestViewController::pickupRequestFailed(int statusCode)
{
    // Holds the screen until the event below is dispatched, in case the base class's handling
    // releases the last other reference to it.
    auto protector = sharedAs<RQNewRequestViewController>();
    RQRequestViewController::pickupRequestFailed(statusCode);
    dispatchEvent(kEventCancelDispatch);
}

void RQNewRequestViewController::handlePickupRequestResponse(const platform::Json& answer, int statusCode)
{
    auto protector = sharedAs<RQNewRequestViewController>();
    // Without a rider nothing counts as refused, and the base class alone deals with the answer.
    const auto rider = RQSharedRider();
    // Refused, held for arrears or for the mobile number: the rider is looking again before
    // being told why.
    const bool refused = rider
        && (rider->hasConfirmedMobile() == false || endsRequest(answer) || rider->status() == kRQRiderStatusLooking);
    // The order is the reverse of pickupRequestFailed: the event comes before the base class's
    // handling. For example, errorCode 430 first sends CancelDispatch and only then lets the base
    // class act on the answer. A rider whose status is still looking is treated the same way even
    // when the answer has no error code.
    if (refused)
        dispatchEvent(kEventCancelDispatch);
    RQRequestViewController::handlePickupRequestResponse(answer, statusCode);
}

// --- The dispatching display and the trip.

void RQNewRequestViewController::dispatchOverlayViewDidNotifyUserOfCancel(RQDispatchOverlayView& overlay)
{
    // Compares identity, so a notice from an overlay the screen no longer holds cannot end the
    // current dispatch.
    if (&overlay == m_views.dispatchOverlayView.get())
        dispatchEvent(kEventCancelDispatch);
}

void RQNewRequestViewController::tripActionsDidCancelTrip()
{
    dispatchEvent(kEventCancelTrip);
}

// --- The map's gestures.

void RQNewRequestViewController::didTapMapView(RQRequestMapView&)
{
    // A tap that reaches the map must not also count as a press of the callout. The callout notes
    // this only while it is pressed, and then keeps its action from its delegate.
    if (const auto& callout = m_views.pickupCalloutView)
        callout->cancelCurrentTouch();
}

void RQNewRequestViewController::didDoubleTapMapView(RQRequestMapView&)
{
    // Two double taps 500 ms apart queue two ends: the first comes 300 ms after the second tap and
    // closes full screen, the second finds nothing to close. The queued block holds the screen
    // strongly, so the screen lives at least until it has run.
    dispatchEvent(kEventEnterFullscreen);
    clearTrackingOptions();
    // Every double tap ends its own full screen; the machine ignores an end that finds none.
    platform::dispatchAfterMain(kDoubleTapFullScreenTime,
        [self = sharedAs<RQNewRequestViewController>()] { self->dispatchEvent(kEventExitFullscreen); });
}

void RQNewRequestViewController::didBeginLongPressMapView(RQRequestMapView&)
{
    // No timer here, unlike the double tap: full screen lasts until didEndLongPressMapView sends
    // the exit.
    dispatchEvent(kEventEnterFullscreen);
    clearTrackingOptions();
}

void RQNewRequestViewController::didEndLongPressMapView(RQRequestMapView&)
{
    dispatchEvent(kEventExitFullscreen);
}

void RQNewRequestViewController::didClickCenterButton(RQRequestMapView& map)
{
    RQRequestViewController::didClickCenterButton(map);
    updateMessageMapViewButtonWidthWithAnimation(true);
}

void RQNewRequestViewController::mapRegionDidEndChange(RQRequestMapView& map)
{
    RQRequestViewController::mapRegionDidEndChange(map);
    updateMessageMapViewButtonWidthWithAnimation(false);
}

void RQNewRequestViewController::mapZoomDidEndChange(RQRequestMapView& map)
{
    RQRequestViewController::mapZoomDidEndChange(map);
    updateMessageMapViewButtonWidthWithAnimation(false);
}

// --- Centring on the rider.

void RQNewRequestViewController::centerMapOnDevice()
{
    const auto& source = platform::LocationSource::shared();
    // Only disabled services or an explicit denial lead to this alert. With any other
    // authorization status the code goes on and relies on the location check further down.
    if (!source.locationServicesEnabled() || source.authorizationStatus() == platform::AuthorizationStatus::Denied) {
        const auto title = localized("location_services_disabled");
        const auto message = localized("location_services_message");
        std::shared_ptr<RQAlertView> alert;
        // The second button is offered only when the platform has a settings page to open.
        // Otherwise a plain alert is shown, without this screen as its delegate.
        if (platform::Application::shared().openSettingsURLString()) {
            alert = RQAlertView::create(title, message,
                std::weak_ptr<RQAlertViewDelegate>(sharedAs<RQNewRequestViewController>()), localized("ok"),
                { localized("fare_split_address_book_access_settings") });
            // The tag is how alertViewClickedButtonAtIndex recognises this alert, so it has to be
            // set before the alert is shown.
            alert->setTag(kAlertTagLocationServices);
        } else {
            alert = RQAlertView::alertViewWithTitle(title, message);
        }
        alert->show();
        return;
    }
    // Permission does not guarantee a position yet, so a missing or invalid one ends in an alert
    // and the base class centres only on a usable coordinate.
    const auto device = RQShiftLocationIfNeeded(RQUserLocation::sharedInstance()->location());
    if (!device || !platform::isValidCoordinate(device->coordinate())) {
        RQAlertView::alertViewWithTitle(localized("location_error_title"), localized("location_error_message"))->show();
        return;
    }
    RQRequestViewController::centerMapOnDevice();
}

void RQNewRequestViewController::alertViewClickedButtonAtIndex(RQAlertView& alert, int buttonIndex)
{
    switch (alert.tag()) {
    case kAlertTagLocationServices:
        if (buttonIndex != alert.cancelButtonIndex()) {
            if (const auto& settings = platform::Application::shared().openSettingsURLString())
                platform::Application::shared().openURL(*settings);
        }
        break;
    case kAlertTagWithBlock:
        // The member is emptied before the block runs, so the block runs once, and a block that
        // sets a follow-up block for another alert does not have it wiped afterwards.
        if (auto block = std::exchange(m_alertViewBlock, nullptr))
            block(buttonIndex);
        break;
    default:
        break;
    }
}

} // namespace rider
