// The dispatching display: the overlay that covers the request screen from the confirmation until
// a driver is found, with the pickup pinned on the map underneath, and the rider's cancel by
// holding the overlay's cancel button ("PickupCanceledClient"), its answer and its analytics.

#include "rider/Request/RQRequestViewController.h"

#include "rider/Request/RQDestinationTutorialView.h"
#include "rider/Request/RQRequestScreenSeam.h"

#include "rider/Analytics/RQAnalyticsDataEvent.h"
#include "rider/Analytics/RQAnalyticsEventComponents.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Map/RQAnnotation.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/Networking/RQDispatchResponse.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQStatusBarController.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/Json.h"
#include "platform/ui/View.h"

#include <utility>

namespace rider {

namespace {

constexpr platform::Duration kPinFadeDuration = std::chrono::milliseconds(100);
constexpr platform::Duration kPinFadeDelay = std::chrono::milliseconds(50);
constexpr platform::Duration kOverlayFadeOutDuration = std::chrono::milliseconds(500);

// The overlay's fade-in and fade-out both use these options. Touches go on being delivered while
// the fade runs, so the rider need not wait for its end to use the screen.
platform::AnimationOptions allowingTouches()
{
    platform::AnimationOptions options;
    options.allowUserInteraction = true;
    return options;
}

} // namespace

void RQRequestViewController::setDispatchProgressViewVisible(bool visible, std::function<void()>)
{
    if (visible) {
        // Cleared ahead of the early return below, so a repeated show with the overlay already up
        // still ends the confirm step's flag.
        m_state.isConfirmingRequest = false;
        if (m_views.dispatchOverlayView)
            return;
        // The three numbers are the entry types for a product whose destination entry is hidden
        // (1), required and not editable (9) or optional (7). With no product selected the entry
        // type stays as it was.
        setAddressEntryTypeByDestinationEntry(1, 9, 7);
        setAddressOverlayMode(RQAddressOverlayView::kModeDispatching, true);
        RQStatusBarController::sharedInstance()->setStatusBarStyle(platform::StatusBarStyle::LightContent, true);
        m_views.requestMapView->setShowsCenterOnTripButton(false);
        m_views.requestMapView->setForwardsAllRegionChanges(false);
        m_views.pickupCalloutView->setHidden(true);
        setVehicleSelectionViewHidden(true);

        // The confirm step goes at once: a tap on its way out must not confirm again.
        releaseConfirmViewController(true);

        const auto size = view()->bounds().size;
        auto overlay = RQDispatchOverlayView::create({ 0, 0, size.width, size.height });
        overlay->setDelegate(std::static_pointer_cast<RQDispatchOverlayViewDelegate>(sharedAs<RQRequestViewController>()));
        overlay->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
        overlay->setDestination(m_tripRequestInfo->destinationLocation());
        m_views.topContainerView->addSubview(overlay);
        overlay->setHidden(false);
        // Starts transparent, because the animation at the end of this branch brings the alpha to
        // 1.
        overlay->setAlpha(0);
        // Stored before any animation starts. From here on a second show returns early, and a
        // cancel reported by this overlay passes the identity check in
        // dispatchOverlayViewDidCancel.
        m_views.dispatchOverlayView = overlay;
        // The tutorial is offered only for a request without a destination, and the factory may
        // still return none. Its animation is started from the callback given to the overlay, not
        // here.
        if (!m_tripRequestInfo->destinationLocation()) {
            if (auto tutorial = makeDispatchingDestinationTutorial()) {
                overlay->showTutorialView(tutorial, [tutorial] { tutorial->animate(); });
                alignDestinationTutorialCutout(*tutorial);
            }
        }
        overlay->startAnimating();

        // The annotation takes the place of the pin view that fades out just below. It is tied to
        // the map, while the pin is a view of the screen.
        if (const auto& pickup = m_tripRequestInfo->pickupLocation()) {
            auto annotation = std::make_shared<RQPickupLocationAnnotation>(pickup);
            annotation->setType(kRQPickupLocationAnnotationTypePickup);
            m_views.requestMapView->showPickupAnnotation(annotation, false);
        }
        const auto pin = m_views.pickupPinView;
        animate(true, kPinFadeDuration, kPinFadeDelay, {}, [pin] { pin->setAlpha(0); });

        auto self = sharedAs<RQRequestViewController>();
        const auto pickup = pickupLocation();
        // The first block captures locals by reference, so it must run before this method returns.
        // The completion runs later and therefore holds the controller by a shared pointer of its
        // own.
        animate(
            true, defaultAnimationSpeed(), platform::Duration::zero(), allowingTouches(),
            [&] {
                overlay->setAlpha(1);
                if (pickup)
                    m_views.requestMapView->setCenterWithCoordinate(pickup->locationCoordinate2D());
            },
            [self](bool) {
                // layoutForState writes the status only after the layout method that started this
                // animation has returned. Testing it here, at the end of the fade, tells whether
                // dispatching is still the state on show.
                if (self->m_state.status == kStatusDispatching) {
                    self->m_views.pickupPinView->setHidden(true);
                    // The request's destination, with the route to it from the pickup.
                    const auto pickup = self->pickupLocation();
                    // Without a pickup the invalid coordinate stands for the missing start of the
                    // route.
                    self->updateDropoffAnnotationAndRoutelineToMapWithLocationType(kRQPickupLocationAnnotationTypeDropoff,
                        pickup ? pickup->locationCoordinate2D() : platform::kInvalidCoordinate);
                    self->updateMapPaddingAnimated(true);
                    self->centerMap();
                } else {
                    // The rider left dispatching while the overlay came in: the pin is the
                    // looking screen's again.
                    self->m_views.pickupPinView->setAlpha(1);
                }
            });
        return;
    }

    // Hiding with no overlay up does nothing, so the status layouts can ask for it without
    // checking first. The local copy keeps hold of the overlay being faded, whatever m_views holds
    // by the time the fade ends.
    const auto overlay = m_views.dispatchOverlayView;
    if (!overlay)
        return;
    auto self = sharedAs<RQRequestViewController>();
    animate(
        true, kOverlayFadeOutDuration, platform::Duration::zero(), allowingTouches(),
        [&] {
            overlay->setAlpha(0);
            RQStatusBarController::sharedInstance()->setStatusBarStyle(platform::StatusBarStyle::Default, true);
            updateMapPaddingAnimated(false);
        },
        [self, overlay](bool) {
            overlay->setHidden(true);
            overlay->removeFromSuperview();
            // A new display may already stand in its place.
            if (self->m_views.dispatchOverlayView == overlay)
                self->m_views.dispatchOverlayView.reset();
        });
}

// Moves the overlay to canceling, which is the state cancelAnswered looks for, then notes the time
// and id of the cancel for the analytics and sends it. The overlay stays up until the answer has
// been shown.
void RQRequestViewController::dispatchOverlayViewDidCancel(RQDispatchOverlayView& overlay)
{
    // One cancel per hold: a report from an overlay already canceling (a screen reader reports
    // every release) or from one on its way out sends nothing more.
    if (&overlay != m_views.dispatchOverlayView.get() || overlay.state() != RQDispatchOverlayView::kStateRequesting)
        return;
    m_state.isSendingPickupRequest = false;
    overlay.setState(RQDispatchOverlayView::kStateCanceling);
    RQSharedAnalyticsRider()->registerEvent(RQAnalyticsEventComponents::tapEventWithName("dispatch_cancel"));

    // Both values wait for logCancelTripResponse, which turns the date into a latency and pairs
    // the answer with this id.
    m_request.cancelTripRequestDate = platform::Clock::current().now();
    m_request.cancelTripRequestGuid = RQSharedAnalyticsRider()->logCancelTripRequestWithTripState(tripStateForAnalytics());

    auto weak = weakAs<RQRequestViewController>();
    // Whether a block of the outcome ran: a cancel that a newer message replaced gets neither.
    auto answered = std::make_shared<bool>(false);
    const auto rider = RQSharedRider();
    // The first block logs the status code and, if neither of the other two has set the flag,
    // reports the cancel as not transported. That works only if it runs after them. The blocks
    // hold the screen weakly, so an answer that comes after the screen is gone is dropped and not
    // logged.
    RQServiceRider::sharedInstance()->cancelTavoRequestWithLocation(RQUserLocation::sharedInstance()->location(),
        std::nullopt, rider ? rider->token() : std::nullopt,
        [weak, answered](const RQDispatchResponse& response) {
            auto self = weak.lock();
            if (!self)
                return;
            self->logCancelTripResponse(response.statusCode);
            if (!*answered)
                self->cancelAnswered(nullptr, false);
        },
        [weak, answered](const RQDispatchResponse& response) {
            *answered = true;
            if (auto self = weak.lock())
                self->cancelAnswered(response.json.get(), true);
        },
        [weak, answered](const RQDispatchResponse&) {
            *answered = true;
            if (auto self = weak.lock())
                self->cancelAnswered(nullptr, true);
        });
}

// Takes a JSON answer, no answer after a transport failure, or no answer with transported false.
// For example, an object with messageType "Error" and description "Too late" puts the overlay back
// to requesting and shows "Too late". An object without a messageType counts as accepted.
void RQRequestViewController::cancelAnswered(const platform::Json* answer, bool transported)
{
    // An answer that finds the overlay gone, or no longer canceling, changes nothing on screen.
    const auto& overlay = m_views.dispatchOverlayView;
    if (!overlay || overlay->state() != RQDispatchOverlayView::kStateCanceling)
        return;
    const bool accepted = answer && answer->is_object() && answer->value("messageType", std::string()) != "Error";
    // The overlay is not taken down here. It shows the canceled state first, and
    // dispatchOverlayViewDidNotifyUserOfCancel removes it afterwards.
    if (accepted) {
        overlay->setState(RQDispatchOverlayView::kStateCanceled);
        RQStatusBarController::sharedInstance()->setStatusBarStyle(platform::StatusBarStyle::Default, true);
        return;
    }
    // Refused, lost or never sent: the ride is still being dispatched, and the rider may hold the
    // cancel again.
    overlay->setState(RQDispatchOverlayView::kStateRequesting);
    // A cancel that got neither outcome is not an error to the rider, so no alert is shown.
    if (!transported)
        return;
    // This text stands unless the answer brings a description that is a string and not empty.
    std::string message = localized("network_error");
    if (answer && answer->is_object()) {
        const auto description = answer->find("description");
        if (description != answer->end() && description->is_string() && !description->get<std::string>().empty())
            message = description->get<std::string>();
    }
    RQAlertController::alertControllerWithTitle(message, "", 0)->show();
}

void RQRequestViewController::logCancelTripResponse(int statusCode)
{
    // Taking the date out as it is read means one log entry per cancel: a second call finds it
    // empty and returns. The latency is in seconds with a fraction, so an answer after 1250 ms
    // gives 1.25.
    const auto sent = std::exchange(m_request.cancelTripRequestDate, std::nullopt);
    if (!sent)
        return;
    const double latency = std::chrono::duration<double>(platform::Clock::current().now() - *sent).count();
    RQSharedAnalyticsRider()->logCancelTripResponseWithRequestGuid(m_request.cancelTripRequestGuid, latency, statusCode);
}

void RQRequestViewController::dispatchOverlayViewDidNotifyUserOfCancel(RQDispatchOverlayView& overlay)
{
    // A report from an overlay that has since been replaced must not take down the one now on
    // show.
    if (&overlay == m_views.dispatchOverlayView.get())
        setDispatchProgressViewVisible(false, nullptr);
}

} // namespace rider
