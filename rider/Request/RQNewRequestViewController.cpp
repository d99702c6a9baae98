// The state-machine request screen: its machine and transition table, the events a processed
// ping sends, the transition observer and the entry actions that change what the screen shows.

#include "rider/Request/RQNewRequestViewController.h"

#include "rider/Request/RQRequestScreenSeam.h"

#include "rider/Map/RQAnnotation.h"
#include "rider/Map/RQMapController.h"
#include "rider/Models/FareSplit/RQFareSplit.h"
#include "rider/Models/Location/RQCoordinateSystems.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQDriver.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/RQVehicle.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/Networking/RQLogs.h"
#include "rider/UI/RQStatusBarController.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/View.h"

#include <array>
#include <chrono>

namespace rider {

namespace {

// A request this recent still belongs to the rider's next one: its destination is kept.
constexpr std::chrono::seconds kRecentRequest { 180 };
// The driver card rises, and the map turns to the pickup, once the accepted ride has settled.
constexpr platform::Duration kDriverEnRouteSettleDelay = std::chrono::milliseconds(300);

std::shared_ptr<RQTripRider> sharedTrip()
{
    return RQTripRider::sharedInstance();
}

std::int32_t tripDriverStatus()
{
    const auto trip = sharedTrip();
    const auto& driver = trip ? trip->driver() : nullptr;
    return driver ? driver->status() : kRQDriverStatusNone;
}

std::int32_t riderStatus()
{
    const auto rider = RQSharedRider();
    return rider ? rider->status() : kRQRiderStatusUnknown;
}

} // namespace

std::shared_ptr<RQNewRequestViewController> RQNewRequestViewController::create()
{
    auto screen = std::make_shared<RQNewRequestViewController>();
    screen->observeModelNotifications();
    screen->addTransitions();
    return screen;
}

RQNewRequestViewController::RQNewRequestViewController()
    : RQRequestViewController("RQNewRequestViewController")
    , m_tripStateMachine(RQStateMachine::create(kStateNone))
{
}

void RQNewRequestViewController::addTransitions()
{
    m_tripStateMachine->setDelegate(weakAs<RQNewRequestViewController>());
    using Screen = RQNewRequestViewController;
    struct Row {
        std::int32_t from;
        std::int32_t to;
        const char* event;
        void (Screen::*action)();
    };
    static constexpr std::array kTable {
        Row { kStateNone, kStateLooking, kEventGoToLooking, &Screen::setupView },
        Row { kStateLooking, kStateLookingFullScreen, kEventEnterFullscreen, &Screen::enterFullscreen },
        Row { kStateLookingFullScreen, kStateLooking, kEventExitFullscreen, &Screen::exitFullscreen },
        Row { kStateLooking, kStateConfirming, kEventGoToConfirmation, &Screen::goToConfirmation },
        Row { kStateConfirming, kStateLooking, kEventCancelConfirmation, &Screen::cancelFromConfirmation },
        Row { kStateConfirming, kStateDispatching, kEventRequestTavo, &Screen::goToDispatching },
        Row { kStateDispatching, kStateLooking, kEventCancelDispatch, &Screen::cancelFromDispatching },
        Row { kStateDispatching, kStateDriverEnRoute, kEventDriverAccepted, &Screen::goToDriverEnRoute },
        Row { kStateDriverEnRoute, kStateDriverArrived, kEventDriverArrived, &Screen::goToDriverArrived },
        Row { kStateDriverArrived, kStateOnTrip, kEventGoOnTrip, &Screen::goToOnTrip },
        Row { kStateOnTrip, kStateLooking, kEventGoToLooking, &Screen::tripCompleted },
        Row { kStateOnTrip, kStateLooking, kEventCancelTrip, &Screen::tripCanceled },
        Row { kStateLooking, kStateDriverEnRoute, kEventDriverAccepted, &Screen::goToDriverEnRoute },
        Row { kStateLooking, kStateDriverArrived, kEventDriverArrived, &Screen::goToDriverArrived },
        Row { kStateLooking, kStateOnTrip, kEventGoOnTrip, &Screen::goToOnTrip },
        // A ride the service ends before the trip (the driver cancels, the rider cancels from the
        // trip actions) leaves the rider looking again, as a finished trip does.
        Row { kStateDriverEnRoute, kStateLooking, kEventGoToLooking, &Screen::tripCanceled },
        Row { kStateDriverArrived, kStateLooking, kEventGoToLooking, &Screen::tripCanceled },
        // A request already out when the screen came (the program started again while the
        // service dispatches) shows the dispatching display, with its cancel.
        Row { kStateLooking, kStateDispatching, kEventRequestTavo, &Screen::goToDispatching },
    };
    for (const auto& row : kTable)
        m_tripStateMachine->addTransition(row.from, row.to, std::string(row.event), this, row.action);
}

std::optional<std::string> RQNewRequestViewController::descriptionForState(std::int32_t state)
{
    switch (state) {
    case kStateNone:
        return "None";
    case kStateLooking:
        return "Looking";
    case kStateLookingFullScreen:
        return "Looking (fullscreen)";
    case kStateConfirming:
        return "Confirming";
    case kStateDispatching:
        return "Dispatching";
    case kStateDriverEnRoute:
        return "Driver en route";
    case kStateDriverArrived:
        return "Driver arrived";
    case kStateOnTrip:
        return "On trip";
    default:
        return std::nullopt;
    }
}

void RQNewRequestViewController::dispatchEvent(const char* event)
{
    m_tripStateMachine->dispatchEvent(event);
}

// --- Entry operations.

void RQNewRequestViewController::layoutForState(bool) { }

void RQNewRequestViewController::viewDidLoad()
{
    // The screen's status is the rider's from the start: what reads it (the impression name, the
    // destination and route work) sees the status the machine starts from.
    const auto status = riderStatus();
    m_state.status = status == kStatusNone ? kStatusLooking : status;
    RQRequestViewController::viewDidLoad();
    dispatchEvent(kEventGoToLooking);
    updateMapPaddingAnimated(false);
    m_state.shouldEnableUserTracking = true;
}

void RQNewRequestViewController::viewWillAppear(bool animated)
{
    RQRequestViewController::viewWillAppear(animated);
    RQStatusBarController::sharedInstance()->setStatusBarStyle(
        state() == kStateDispatching ? platform::StatusBarStyle::LightContent : platform::StatusBarStyle::Default, animated);
}

void RQNewRequestViewController::didUpdateModelWithPing()
{
    if (!isViewLoaded())
        return;
    const auto status = riderStatus();
    if (status != kStatusNone)
        m_state.status = status;
    dispatchEventsForRiderStatus();
    if (state() != kStateConfirming && mayShowMessageAtPing())
        messagePropertiesChanged(nullptr);
}

void RQNewRequestViewController::dispatchEventsForRiderStatus()
{
    switch (riderStatus()) {
    case kRQRiderStatusOnTrip:
        // A ride that went further than the pings showed passes through the states it missed.
        if (state() == kStateDispatching)
            dispatchEvent(kEventDriverAccepted);
        if (state() == kStateDriverEnRoute)
            dispatchEvent(kEventDriverArrived);
        if (state() != kStateOnTrip)
            dispatchEvent(kEventGoOnTrip);
        break;
    case kRQRiderStatusWaitingForPickup:
        switch (tripDriverStatus()) {
        case kRQDriverStatusArrived:
            if (state() == kStateDispatching)
                dispatchEvent(kEventDriverAccepted);
            if (state() != kStateDriverArrived)
                dispatchEvent(kEventDriverArrived);
            break;
        case kRQDriverStatusAccepted:
            if (state() != kStateDriverEnRoute)
                dispatchEvent(kEventDriverAccepted);
            break;
        default:
            break;
        }
        break;
    case kRQRiderStatusDispatching:
        if (state() == kStateLooking && !m_state.isSendingPickupRequest)
            dispatchEvent(kEventRequestTavo);
        break;
    case kRQRiderStatusLooking:
        if (state() == kStateDispatching) {
            // The request's own answer, and a cancel the overlay is still telling the rider
            // about, end dispatching themselves; otherwise the service ended it.
            const auto& overlay = m_views.dispatchOverlayView;
            const bool overlayCanceling = overlay && overlay->state() != RQDispatchOverlayView::kStateRequesting;
            if (!m_state.isSendingPickupRequest && !overlayCanceling)
                dispatchEvent(kEventCancelDispatch);
        } else if (state() >= kStateDriverEnRoute) {
            dispatchEvent(kEventGoToLooking);
        }
        break;
    default:
        break;
    }
}

std::optional<std::string> RQNewRequestViewController::analyticsImpressionEventName() const
{
    if (m_state.status == kStatusLooking)
        return state() == kStateConfirming ? "confirming" : "looking";
    return RQRequestViewController::analyticsImpressionEventName();
}

std::optional<std::string> RQNewRequestViewController::tripStateForAnalytics() const
{
    switch (state()) {
    case kStateConfirming:
        return "confirming";
    case kStateDispatching:
        return "dispatching";
    case kStateDriverEnRoute:
        return "accepted";
    case kStateDriverArrived:
        return "arrivingNow";
    case kStateOnTrip:
        return "onTrip";
    default:
        return std::nullopt;
    }
}

// --- The transition observer.

void RQNewRequestViewController::stateMachine(RQStateMachine&, std::int32_t fromState, std::int32_t toState)
{
    if (fromState == kStateDispatching)
        setDispatchProgressViewVisible(false, nullptr);
    // The driver's card comes with the driver: after dispatching, or straight from looking when a
    // ping finds a trip already under way.
    if (fromState <= kStateDispatching && toState >= kStateDriverEnRoute) {
        setVehicleSelectionViewHidden(true);
        // The looking screen's pin and callout have no place over a ride.
        m_views.pickupPinView->setHidden(true);
        m_views.pickupCalloutView->setHidden(true);
        updateDriverView(true);
    }
    if (fromState >= kStateDispatching && toState == kStateLooking) {
        // A request that ended soon after it was made (a cancel, a refusal, a driver who gave up)
        // keeps its destination for the rider's next request; a finished trip's goes.
        const auto& lastRequest = m_tripRequestInfo->lastRequestDate();
        const auto now = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<double>(platform::Clock::current().secondsSince1970())));
        const bool recent = lastRequest && now - *lastRequest < kRecentRequest;
        auto kept = std::exchange(m_destinationBeforeLooking, nullptr);
        if (recent && fromState != kStateOnTrip && kept)
            // Kept where the rider sees it too, so that the next request visibly goes there.
            setDestination(std::move(kept), false, {});
        else
            m_tripRequestInfo->setDestinationLocation(nullptr);
    }
    RQLogs::logString(descriptionForState(fromState).value_or("") + " -> " + descriptionForState(toState).value_or(""));
}

// --- Entry actions.

void RQNewRequestViewController::setupView()
{
    setupTitleBarForLooking(false);
    showLookingViews();
    setAddressOverlayMode(RQAddressOverlayView::kModeLooking, true);
    showVehiclesForView();
}

void RQNewRequestViewController::enterFullscreen()
{
    RQRequestViewController::setFullScreen(true, true);
}

void RQNewRequestViewController::exitFullscreen()
{
    RQRequestViewController::setFullScreen(false, true);
}

void RQNewRequestViewController::goToConfirmation()
{
    const auto pending = m_pendingConfirmation.value_or(PendingConfirmation {});
    RQRequestViewController::transitionToConfirmStateAnimated(pending.animated, pending.fareId, pending.confirmWebViewId);
}

void RQNewRequestViewController::cancelFromConfirmation()
{
    transitionFromConfirmStateAnimated(m_animateFromCancel, nullptr);
    setAddressEntryType(0, false);
    setAddressOverlayMode(RQAddressOverlayView::kModeLooking, false);
}

void RQNewRequestViewController::goToDispatching()
{
    setDispatchProgressViewVisible(true, nullptr);
    setVehicleSelectionViewHidden(true);
    if (const auto& card = m_views.driverView)
        card->view()->setHidden(true);
}

void RQNewRequestViewController::cancelFromDispatching()
{
    transitionFromConfirmStateAnimated(false, nullptr);
    m_views.requestMapView->setShowsCenterOnTripButton(true);
    m_views.requestMapView->setForwardsAllRegionChanges(true);
    cleanupAfterTrip();
    showLookingViews();
}

void RQNewRequestViewController::goToDriverEnRoute()
{
    auto& map = *m_views.requestMapView;
    const auto trip = sharedTrip();
    const auto& pickup = trip ? trip->pickupLocation() : nullptr;
    std::shared_ptr<RQPickupLocationAnnotation> annotation;
    if (pickup) {
        annotation = std::make_shared<RQPickupLocationAnnotation>(pickup);
        annotation->setType(kRQPickupLocationAnnotationTypePickupEta);
        if (const auto& eta = trip->ETAString())
            annotation->setEtaString(capitals(*eta));
        map.showPickupAnnotation(annotation);
    }
    // The destination's pin and the route to it from the pickup (from nowhere without one).
    updateDropoffAnnotationAndRoutelineToMapWithLocationType(kRQPickupLocationAnnotationTypeDropoff,
        pickup ? pickup->locationCoordinate2D() : platform::Coordinate2D { 0, 0 });
    map.setShowsCenterOnTripButton(false);
    map.setForwardsAllRegionChanges(true);

    auto self = sharedAs<RQNewRequestViewController>();
    platform::dispatchAfterMain(kDriverEnRouteSettleDelay, [self, madeAnnotation = annotation != nullptr] {
        // A ride that moved on meanwhile has laid the screen out for its new state.
        if (self->state() != kStateDriverEnRoute)
            return;
        const auto trip = sharedTrip();
        if (madeAnnotation && trip && trip->pickupLocation())
            self->m_views.requestMapView->setCenterWithCoordinate(trip->pickupLocation()->locationCoordinate2D());
        animate(
            true, defaultAnimationSpeed(),
            [&] {
                self->layoutDriverViewAnimated(true);
                self->updateMapPaddingAnimated(true);
            },
            [self](bool) {
                if (self->m_views.fareSplitMapDrawerView)
                    self->m_views.fareSplitMapDrawerView->setAllowDrawerToBeShown(true);
                self->layoutDriverViewAnimated(true);
                self->centerMap();
            });
    });

    setAddressOverlayMode(isFareSplitParticipantNotInitiator() ? RQAddressOverlayView::kModeWaitingForPickupAsSplitParticipant
                                                               : RQAddressOverlayView::kModeWaitingForPickup,
        true);
    setupTitleBarForWaitingForPickup();
    if (m_views.dispatchOverlayView)
        view()->bringSubviewToFront(*m_views.dispatchOverlayView);
}

void RQNewRequestViewController::goToDriverArrived()
{
    setupTitleBarForWaitingForPickup();
    platform::Accessibility::announce(localized("driver_arriving_message"));
    layoutDriverViewAnimated(false);
    updateMapPaddingAnimated(false);
    if (m_views.fareSplitMapDrawerView)
        m_views.fareSplitMapDrawerView->setAllowDrawerToBeShown(true);
    layoutDriverViewAnimated(false);
    centerMap();
}

void RQNewRequestViewController::goToOnTrip()
{
    auto& map = *m_views.requestMapView;
    if (const auto& controller = map.mapController())
        controller->setShowsUserLocation(false);
    map.setShowsCenterOnTripButton(false);
    layoutDriverViewAnimated(false);
    updateMapPaddingAnimated(false);
    if (m_views.fareSplitMapDrawerView)
        m_views.fareSplitMapDrawerView->setAllowDrawerToBeShown(true);
    layoutDriverViewAnimated(false);
    m_state.mapShouldRecenter = true;
    setAddressOverlayMode(
        isFareSplitParticipantNotInitiator() ? RQAddressOverlayView::kModeOnTripAsSplitParticipant : RQAddressOverlayView::kModeOnTrip,
        true);
    updateMapPaddingAnimated(false);
    centerMap();
    setupTitleBarForOnTrip();
}

void RQNewRequestViewController::tripCompleted()
{
    cleanupAfterTrip();
    setupView();
}

void RQNewRequestViewController::tripCanceled()
{
    cleanupAfterTrip();
    setupView();
}

// --- Steps of the entry actions.

void RQNewRequestViewController::updateDriverView(bool animated)
{
    const auto trip = sharedTrip();
    if (!trip || !trip->driver() || !trip->vehicle())
        return;
    if (const auto& card = m_views.driverView)
        card->view()->setHidden(false);
    showDriverAndVehicle(*trip, animated, animated);
}

void RQNewRequestViewController::cleanupAfterTrip()
{
    // Laid out for looking from here on, before the next ping says so: a new request may start.
    m_state.status = kStatusLooking;
    auto& map = *m_views.requestMapView;
    if (const auto device = RQShiftLocationIfNeeded(RQUserLocation::sharedInstance()->location())) {
        m_map.dontGoFullScreenOnMapChange = true;
        map.setCenterWithCoordinate(device->coordinate());
        m_map.dontGoFullScreenOnMapChange = false;
    }
    // What the ride put on the map and the screen goes with it: its pins, its cars and route, the
    // raised driver card and the ride's address fields.
    map.clearPins();
    map.clearDrivers();
    map.setShowsCenterOnTripButton(true);
    if (const auto& controller = map.mapController()) {
        controller->setShowsUserLocation(true);
        controller->setTrackingOptions(nullptr);
        controller->clearRouteLine();
    }
    m_state.mapShouldRecenter = false;
    layoutDriverViewAnimated(true);
    if (m_views.tripActionsView)
        m_views.tripActionsView->dismissAfterDelay(0);
    if (m_views.fareSplitMapDrawerView && m_views.fareSplitMapDrawerView->isOpen())
        m_views.fareSplitMapDrawerView->closeDrawer(false);
    setAddressEntryType(0, true);

    m_destinationBeforeLooking = m_tripRequestInfo->destinationLocation();
    setDestination(nullptr, false, {});
}

void RQNewRequestViewController::showLookingViews()
{
    // Shown first: showing the callout brings its alpha back, which the pickup decides. The map
    // stays where it is.
    m_views.pickupCalloutView->setHidden(false);
    m_views.pickupCalloutView->setAlpha(m_tripRequestInfo->pickupLocation() ? 1 : 0);
    m_views.pickupPinView->setAlpha(1);
    m_views.pickupPinView->setHidden(false);
    setVehicleSelectionViewHidden(false);
    setVehicleSelectionViewAlpha(1);
    m_views.requestMapView->clearPins();
}

bool RQNewRequestViewController::isFareSplitParticipantNotInitiator() const
{
    const auto split = RQFareSplit::sharedInstance();
    return split && split->fareSplitIsOccurring() && !split->selfIsFareSplitInitiator();
}

} // namespace rider
