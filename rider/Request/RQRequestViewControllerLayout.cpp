// The request screen laid out for the rider's status: which views show, where they sit, which mode
// the address fields are in and what the map shows; the full-screen map, the dimmed map under the
// product details, the banners and the callout texts of the selected product.

#include "rider/Request/RQRequestViewController.h"

#include "rider/Request/RQAddressEntryView.h"
#include "rider/Request/RQRequestScreenSeam.h"

#include "rider/Map/RQAnnotation.h"
#include "rider/Models/FareSplit/RQFareSplit.h"
#include "rider/Models/Location/RQCoordinateSystems.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQDriver.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/RQVehicle.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQBannerViewController.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/Locale.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

namespace rider {

namespace {

// Coming back to looking this soon after a request keeps its destination and leaves the map.
constexpr std::chrono::seconds kRecentRequest { 180 };
constexpr platform::Duration kMessageMapViewButtonMoveDuration = std::chrono::milliseconds(300);
constexpr platform::Duration kRecentreAfterAcceptDelay = std::chrono::milliseconds(300);
constexpr platform::Duration kTripStatusBannerDelay = std::chrono::seconds(1);
// The address fields' top while the map is full screen, below the status bar.
constexpr double kFullScreenAddressTop = 20;

// The destination entry types of a product.
constexpr unsigned kBannerAboveAnchor = 1;

// The result may be null, and the callers here test it before use.
std::shared_ptr<RQTripRider> sharedTrip()
{
    return RQTripRider::sharedInstance();
}

std::int32_t tripDriverStatus(const std::shared_ptr<RQTripRider>& trip)
{
    // The conditional gives a temporary pointer, which the const reference keeps alive to the end
    // of the function. With no trip or no driver the result is kRQDriverStatusNone.
    const auto& driver = trip ? trip->driver() : nullptr;
    return driver ? driver->status() : kRQDriverStatusNone;
}

// True only while a split is going on that somebody else started. Such a rider gets address modes
// of their own in the waiting and on-trip layouts.
bool isFareSplitParticipantNotInitiator()
{
    const auto split = RQFareSplit::sharedInstance();
    return split && split->fareSplitIsOccurring() && !split->selfIsFareSplitInitiator();
}

} // namespace

// Compares the rider's status with the one last laid out and, if it differs, runs the layout
// method for it. Call it after a change of the rider's status. It can be called repeatedly, since
// an unchanged status costs only the banner update and an impression.
void RQRequestViewController::layoutForState(bool animated)
{
    // The load lays the screen out first; until then there is nothing to lay out.
    if (!isViewLoaded())
        return;
    const auto rider = RQSharedRider();
    int status = rider ? rider->status() : 0;
    if (status == kStatusNone)
        status = kStatusLooking;

    // Runs ahead of the early returns below, because the banner also depends on the selected
    // product and the trip's matching, which change while the status stays the same.
    updateBannerView(true);

    if (m_state.isConfirmingRequest && status != kStatusLooking && status != kStatusDispatching) {
        // Leave the confirm step first; the new status is laid out once it has gone.
        auto self = sharedAs<RQRequestViewController>();
        // The repeat is posted to the main queue and reads the rider's status afresh, so a status
        // that changed during the transition is the one laid out. The shared pointer keeps the
        // screen alive until then.
        transitionFromConfirmStateAnimated(true, [self, animated](bool) {
            platform::dispatchAsyncMain([self, animated] { self->layoutForState(animated); });
        });
        return;
    }

    // The layout methods do not run again for an unchanged status. A driver going from accepted to
    // arrived, for instance, leaves the rider waiting for pickup and so ends here.
    if (status == m_state.status) {
        logImpression();
        return;
    }

    const int oldStatus = m_state.status;
    m_state.hasDriverArrived = false;
    // The answer to the screen's own request shows its one message itself, choosing among this
    // one, the answer's description and the product's apology; a second alert would repeat it.
    if (rider && rider->lastRequestMessage() && !rider->lastRequestMessage()->empty() && oldStatus != kStatusNone
        && !m_request.answeringPickupRequest)
        RQAlertController::alertControllerWithTitle("", *rider->lastRequestMessage(), 0)->show();

    switch (status) {
    case kStatusLooking:
        layoutForLooking(oldStatus);
        break;
    case kStatusDispatching:
        layoutForDispatching();
        break;
    case kStatusWaitingForPickup:
        layoutForWaitingForPickup(oldStatus);
        break;
    case kStatusOnTrip:
        layoutForOnTrip(oldStatus);
        break;
    // A status without a layout of its own leaves the views as they are, but is still recorded
    // below.
    default:
        break;
    }

    // Written last, so the layout methods and the helpers they call still see the status being
    // left. Blocks that run later, such as the delayed one in layoutForWaitingForPickup, see the
    // new one.
    m_state.status = status;
    logImpression();
}

// Puts the screen back to choosing a pickup. The first half is the same whatever the old status.
// The second runs only after a request or a trip, and settles whether the destination survives and
// whether the map goes back to the device.
void RQRequestViewController::layoutForLooking(int oldStatus)
{
    m_state.showRouteOverview = false;
    if (oldStatus == kStatusDispatching) {
        RQRequestScreenSeam::shared().hideLoading();
        // An overlay that is still canceling stays up, because cancelAnswered needs it to show the
        // outcome. It is then removed once it has told the rider.
        if (!m_views.dispatchOverlayView || m_views.dispatchOverlayView->state() != RQDispatchOverlayView::kStateCanceling)
            setDispatchProgressViewVisible(false, nullptr);
    }

    // Hides the pin, the callout and the product picker, which setupForLooking brings back, so the
    // two must stay in this order.
    resetLayout();
    setupForLooking(m_tripRequestInfo->pickupLocation());
    setupTitleBarForLooking(false);
    updateDestinationPromptForDefaultLookingState();

    if (oldStatus == kStatusDispatching || oldStatus == kStatusWaitingForPickup || oldStatus == kStatusOnTrip) {
        if (const auto& controller = m_views.requestMapView->mapController())
            controller->setShowsUserLocation(true);
        // A copy of the pointer, taken before the next line clears the destination, so that it can
        // be put back for a recent request.
        const auto keptDestination = m_tripRequestInfo->destinationLocation();
        setDestinationLocally(nullptr, false);

        // After dispatching, a request 100 s old keeps its destination and the map stays. At 200 s
        // the destination goes, but the map still stays. After waiting for a pickup, 200 s drops
        // the destination and centres on the device. After a trip the age is not looked at: the
        // destination goes and the map is centred. Exactly 180 s no longer counts as recent.
        bool recentre = true;
        if (oldStatus != kStatusOnTrip) {
            const auto& lastRequest = m_tripRequestInfo->lastRequestDate();
            // The platform clock gives seconds as a number, so they are converted to a
            // system_clock time point that the request's date can be subtracted from.
            const auto now = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::duration<double>(platform::Clock::current().secondsSince1970())));
            if (lastRequest && now - *lastRequest < kRecentRequest) {
                // Kept where the rider sees it too, so that the next request visibly goes there.
                setDestinationLocally(keptDestination, false);
                recentre = false;
            } else if (oldStatus == kStatusDispatching) {
                recentre = false;
            }
        }
        if (recentre) {
            // Without a device location the map stays where it is. The flag is up only for the
            // length of the call, to mark this move as the code's own and not the rider's.
            if (const auto device = RQShiftLocationIfNeeded(RQUserLocation::sharedInstance()->location())) {
                m_map.dontGoFullScreenOnMapChange = true;
                m_views.requestMapView->setCenterWithCoordinate(device->coordinate());
                m_map.dontGoFullScreenOnMapChange = false;
            }
        }
    }

    updateETAsAnimated(true);
    setAddressEntryType(0, true);
    setAddressOverlayMode(RQAddressOverlayView::kModeLooking, true);
}

// Clears the screen first and then raises the overlay over it. The overlay's own animation goes on
// after this method has returned and the status has been stored.
void RQRequestViewController::layoutForDispatching()
{
    resetLayout();
    if (auto panel = RQPanelNavigation::of(*this))
        panel->closeMenu();
    setDispatchProgressViewVisible(true, nullptr);

    // Set here as well, because setDispatchProgressViewVisible returns before its own two calls
    // when an overlay is already up.
    setAddressEntryTypeByDestinationEntry(1, 9, 7);
    setAddressOverlayMode(RQAddressOverlayView::kModeDispatching, true);
}

// Rebuilds the map from the trip: route, pickup with its arrival time, then driver and vehicle.
// What follows depends on the driver's status: an arrived driver is laid out at once, an accepted
// one after a short delay, and for others the card stays where resetLayout put it. The old status
// plays no part.
void RQRequestViewController::layoutForWaitingForPickup(int)
{
    resetLayout();
    const auto trip = sharedTrip();
    // Comes after resetLayout, which clears the route line.
    if (trip && RQSharedAppConfigRider()->shouldUseTripLegs() && trip->isMultiLegTrip())
        updateMultiLegRouteline();
    setDispatchProgressViewVisible(false, nullptr);

    // Stays null when there is no trip or the trip has no pickup. The accepted case below then
    // leaves out centring on the pickup.
    std::shared_ptr<RQPickupLocationAnnotation> pickupAnnotation;
    if (trip && trip->pickupLocation()) {
        pickupAnnotation = std::make_shared<RQPickupLocationAnnotation>(trip->pickupLocation());
        pickupAnnotation->setType(kRQPickupLocationAnnotationTypePickupEta);
        if (trip->ETAString())
            pickupAnnotation->setEtaString(capitals(*trip->ETAString()));
        m_views.requestMapView->showPickupAnnotation(pickupAnnotation);
    }
    m_views.requestMapView->setShowsCenterOnTripButton(false);
    m_views.requestMapView->setForwardsAllRegionChanges(true);

    if (trip && trip->driver() && trip->vehicle())
        showDriverAndVehicle(*trip, true, true);

    switch (tripDriverStatus(trip)) {
    case kRQDriverStatusArrived:
        platform::Accessibility::announce(localized("driver_arriving_message"));
        // The card is placed before the button, since the button's position is worked out from the
        // card's frame.
        layoutDriverViewAnimated(false);
        layoutMessageMapViewButtonAnimated(false);
        updateMapPaddingAnimated(false);
        if (m_views.fareSplitMapDrawerView)
            m_views.fareSplitMapDrawerView->setAllowDrawerToBeShown(true);
        centerMap();
        break;
    case kRQDriverStatusAccepted: {
        auto self = sharedAs<RQRequestViewController>();
        // Only the fact that there was an annotation is carried over. The block fetches the trip
        // and its pickup again, as either may have changed during the delay.
        const bool madeAnnotation = pickupAnnotation != nullptr;
        platform::dispatchAfterMain(kRecentreAfterAcceptDelay, [self, madeAnnotation] {
            // The rider may have left the wait meanwhile (a cancel, a quick pickup): the map then
            // belongs to the new state's layout.
            if (self->m_state.status != kStatusWaitingForPickup)
                return;
            const auto trip = sharedTrip();
            if (madeAnnotation && trip && trip->pickupLocation())
                self->m_views.requestMapView->setCenterWithCoordinate(trip->pickupLocation()->locationCoordinate2D());
            // The card moves first, then the button that stands on it, then the map's padding. The
            // drawer is released and the map centred only when they have come to rest.
            animate(
                true, defaultAnimationSpeed(),
                [&] {
                    self->layoutDriverViewAnimated(true);
                    self->layoutMessageMapViewButtonAnimated(true);
                    self->updateMapPaddingAnimated(true);
                },
                [self](bool) {
                    if (self->m_views.fareSplitMapDrawerView)
                        self->m_views.fareSplitMapDrawerView->setAllowDrawerToBeShown(true);
                    self->centerMap();
                });
        });
        break;
    }
    default:
        break;
    }

    // A rider who joined someone else's split gets the fixed entry type 1. For the others the
    // product decides: 1 when hidden, 10 when required and not editable, 8 when optional.
    if (isFareSplitParticipantNotInitiator()) {
        setAddressEntryType(1, true);
        setAddressOverlayMode(RQAddressOverlayView::kModeWaitingForPickupAsSplitParticipant, true);
    } else {
        setAddressEntryTypeByDestinationEntry(1, 10, 8);
        setAddressOverlayMode(RQAddressOverlayView::kModeWaitingForPickup, true);
    }

    setupTitleBar();
    // The overlay may still be fading out, as hiding keeps it in m_views until the fade ends. It
    // has to stay above the views just laid out.
    if (m_views.dispatchOverlayView)
        view()->bringSubviewToFront(*m_views.dispatchOverlayView);
}

// Lays out the ride itself. The driver's card is placed without animation, and the address fields
// depend on the product and on whether the rider started the fare split.
void RQRequestViewController::layoutForOnTrip(int oldStatus)
{
    setDispatchProgressViewVisible(false, nullptr);
    resetLayout();
    // resetLayout has just turned the user's location and the centre button on, so both are
    // switched off after it.
    if (const auto& controller = m_views.requestMapView->mapController())
        controller->setShowsUserLocation(false);
    m_views.requestMapView->setShowsCenterOnTripButton(false);

    const auto trip = sharedTrip();
    if (trip && trip->driver() && trip->vehicle()) {
        // Coming from the wait for the pickup, the card already shows this driver and is updated
        // without animation. From another status the update is animated.
        showDriverAndVehicle(*trip, false, oldStatus != kStatusWaitingForPickup);
        if (m_views.driverView)
            m_views.driverView->showDriverPictureAnimated(true);
        layoutDriverViewAnimated(false);
        if (m_views.fareSplitMapDrawerView)
            m_views.fareSplitMapDrawerView->setAllowDrawerToBeShown(true);
        // resetLayout clears this flag, so it can only be set after that call.
        m_state.mapShouldRecenter = true;
    }

    const auto product = selectedVehicleView();
    // An empty optional equals neither of the types tested below, so without a product the entry
    // type is left alone. The same goes for a product whose destination entry is hidden.
    const auto destinationEntryType = product ? std::optional(product->destinationEntryType()) : std::nullopt;
    if (!isFareSplitParticipantNotInitiator()) {
        if (destinationEntryType == kRQDestinationEntryRequiredNotEditable)
            setAddressEntryType(3, true);
        else if (destinationEntryType == kRQDestinationEntryOptional)
            setAddressEntryType(2, true);
        setAddressOverlayMode(RQAddressOverlayView::kModeOnTrip, true);
    } else {
        // A split participant gets type 3 for both kinds of product, whereas the rider who started
        // the split, or has none, gets type 2 when the destination is optional.
        if (destinationEntryType == kRQDestinationEntryRequiredNotEditable || destinationEntryType == kRQDestinationEntryOptional)
            setAddressEntryType(3, true);
        setAddressOverlayMode(RQAddressOverlayView::kModeOnTripAsSplitParticipant, true);
    }

    updateOnTripDropoffAnnotationAndRouteline();
    updateMapPaddingAnimated(false);
    centerMap();
    setupTitleBar();
}

// The trip must have both a driver and a vehicle: the vehicle is used below without a test, and
// both callers check beforehand. The same driver view is handed to the drawer and to the trip
// actions, so the three show one card between them.
void RQRequestViewController::showDriverAndVehicle(const RQTripRider& trip, bool moveToVehiclePicture, bool animated)
{
    const auto& driver = trip.driver();
    const auto& vehicle = trip.vehicle();
    if (m_views.driverView)
        m_views.driverView->updateWithDriver(driver, vehicle, moveToVehiclePicture, animated);
    if (m_views.fareSplitMapDrawerView)
        m_views.fareSplitMapDrawerView->setDriverView(m_views.driverView);
    if (m_views.tripActionsView)
        m_views.tripActionsView->setDriverView(m_views.driverView);
    // A vehicle without a view id is passed on with 0.
    m_views.requestMapView->updateWithDriver(driver, vehicle->pathPoints(), vehicle->UUID(), vehicle->vehicleViewID().value_or(0));
}

// The common ground on which the four status layouts build. It empties the map, leaves the confirm
// step and full screen, and hides the pin, callout and picker. Whatever a status needs to show or
// switch on must therefore come after this call.
void RQRequestViewController::resetLayout()
{
    titleBar()->reset();

    auto& map = *m_views.requestMapView;
    map.clearPins();
    map.clearDrivers();
    map.setShowsCenterOnTripButton(true);
    map.setForwardsAllRegionChanges(false);
    if (const auto& controller = map.mapController()) {
        controller->setShowsUserLocation(true);
        controller->setTrackingOptions(nullptr);
    }
    if (m_views.productViewConfigurer)
        m_views.productViewConfigurer->setProductViewState(RQRequestScreenProductPanel::kStateSelection, false);
    if (const auto& controller = map.mapController())
        controller->clearRouteLine();
    // The route line has just been cleared, so the end points remembered for it are made invalid
    // too.
    m_map.lastEndLocation = platform::kInvalidCoordinate;
    m_map.lastStartLocation = platform::kInvalidCoordinate;

    m_state.mapShouldRecenter = false;
    // Cleared before setFullScreen is called below, which leaves the callout transparent while the
    // flag is set.
    m_state.isConfirmingRequest = false;
    transitionFromConfirmStateAnimated(false, nullptr);

    setFullScreen(false, false);
    map.setUserTrackingEnabled(false);

    m_views.pickupPinView->setHidden(true);
    m_views.pickupCalloutView->setHidden(true);
    setVehicleSelectionViewHidden(true);

    if (m_views.driverView) {
        auto card = m_views.driverView->view();
        // Puts the card's top on the container's bottom edge, just out of sight. In a container
        // 600 high its y becomes 600, and layoutDriverViewAnimated raises it from there.
        setY(*card, static_cast<float>(m_views.topContainerView->bounds().height()));
    }
    if (m_views.fareSplitMapDrawerView && m_views.fareSplitMapDrawerView->isOpen())
        m_views.fareSplitMapDrawerView->closeDrawer(false);
    if (m_views.tripActionsView)
        m_views.tripActionsView->dismissAfterDelay(0);

    // Empty values withdraw the texts set for a particular product or trip, so they do not carry
    // over into the next status.
    if (m_views.addressEntryViewController)
        m_views.addressEntryViewController->setDropoffPlaceholderText(std::nullopt);
    if (m_views.addressOverlayView)
        m_views.addressOverlayView->setDestinationDefaultPromptOverride(std::nullopt);

    logImpression();
}

// Shows the views that resetLayout hid and hands the pickup to the address fields, the overlay and
// the request's record. Without a pickup the callout is left transparent and none of these are
// told anything.
void RQRequestViewController::setupForLooking(const std::shared_ptr<RQLocation>& pickup)
{
    // Shown first: showing the callout brings its alpha back, which the pickup decides.
    m_views.pickupCalloutView->setHidden(false);
    m_views.pickupCalloutView->setAlpha(pickup ? 1 : 0);
    m_views.pickupPinView->setAlpha(1);
    m_views.pickupPinView->setHidden(false);

    setVehicleSelectionViewHidden(false);
    setVehicleSelectionViewAlpha(1);

    if (m_views.productViewConfigurer)
        m_views.productViewConfigurer->setProductViewState(RQRequestScreenProductPanel::kStateSelection, false);
    m_views.requestMapView->clearPins();

    if (pickup) {
        // The flag serves as a signal too. Whatever hears the record change lowers it, so finding
        // it still up after the record was set means the map has not been given the pickup yet.
        m_map.dontGoFullScreenOnMapChange = true;
        if (m_views.addressEntryViewController)
            m_views.addressEntryViewController->setPickupLocation(pickup, true);
        if (m_views.addressOverlayView)
            m_views.addressOverlayView->setPickupLocation(pickup, true);
        m_tripRequestInfo->setPickupLocation(pickup);
        // The record heard no change when the pickup was already its own: the map is told here.
        if (m_map.dontGoFullScreenOnMapChange) {
            m_views.requestMapView->setPickupLocation(pickup);
            m_map.dontGoFullScreenOnMapChange = false;
        }
    }
}

// Clears the map of controls or brings them back. A picker that shows its panel slides down and
// takes the message button with it, while one without a panel is faded. Nothing happens when the
// mode is already the one asked for.
void RQRequestViewController::setFullScreen(bool fullScreen, bool animated)
{
    if (m_state.isFullScreen == fullScreen)
        return;
    // Set before the animation, because layoutVehicleSelectionViewAnimated reads it to choose
    // between the raised and the lowered position.
    m_state.isFullScreen = fullScreen;
    auto& picker = m_views.vehicleSelectionView;
    // Read once before anything moves, so that the animation block sticks to one of the two ways.
    const bool pickerShowsPanel = picker && picker->showsPanel();

    if (fullScreen) {
        animate(animated, defaultAnimationSpeed(), [&] {
            // Moved up by the shadow's height as well, or the shadow would still show along the
            // top edge.
            setY(*titleBar(), static_cast<float>(-(RQTitleBar::height() + RQTitleBar::shadowHeight())));
            m_views.pickupCalloutView->setAlpha(0);
            setAddressFieldsTop(kFullScreenAddressTop);
            // Laying out inside the block makes the changed constraint move along with the
            // animation instead of jumping at the next layout pass.
            view()->layoutIfNeeded();
            if (pickerShowsPanel) {
                if (picker->isShowingPricingDetails())
                    picker->setShowingPricingDetails(false);
                layoutVehicleSelectionViewAnimated(false);
                layoutMessageMapViewButtonAnimated(true);
                updateMapPaddingAnimated(false);
            } else {
                setVehicleSelectionViewAlpha(0);
            }
        });
        if (m_views.productViewConfigurer)
            m_views.productViewConfigurer->setProductViewState(RQRequestScreenProductPanel::kStateNoModule, animated);
        return;
    }

    animate(animated, defaultAnimationSpeed(), [&] {
        setY(*titleBar(), 0);
        // The callout belongs to the plain looking screen, so leaving full screen does not bring
        // it back during the confirm step or while the map is dimmed.
        if (!m_state.isConfirmingRequest && !m_state.isMapSunken)
            m_views.pickupCalloutView->setAlpha(1);
        setAddressFieldsTop(RQTitleBar::height());
        view()->layoutIfNeeded();
        if (pickerShowsPanel) {
            layoutVehicleSelectionViewAnimated(false);
            layoutMessageMapViewButtonAnimated(false);
            updateMapPaddingAnimated(false);
        } else {
            setVehicleSelectionViewAlpha(1);
        }
        if (m_views.productViewConfigurer)
            m_views.productViewConfigurer->setProductViewState(RQRequestScreenProductPanel::kStateSelection, animated);
    });
}

// The overlay is placed by its frame, the entry fields by a constraint. The constraint's new
// constant shows only after a layout pass, which is why both places in setFullScreen follow this
// call with one.
void RQRequestViewController::setAddressFieldsTop(double top)
{
    if (m_views.addressOverlayView)
        setY(*m_views.addressOverlayView, static_cast<float>(top));
    // The caller lays the view out.
    if (const auto& entryTop = m_layout.addressEntryViewTopConstraint)
        entryTop->setConstant(top);
}

// Dims the map and takes it out of reach of screen readers while the product details are open.
// unsinkMapContainer is its counterpart and must follow, as the flag set here also keeps
// setFullScreen from showing the callout.
void RQRequestViewController::sinkMapContainer(bool animated)
{
    m_state.isMapSunken = true;
    m_views.mapContainerView->setAccessibilityElementsHidden(true);
    auto& top = *m_views.topContainerView;
    // Made on the first use and kept afterwards. It starts transparent so that the first dimming
    // fades in like the later ones.
    if (!m_views.mapGrayoutView) {
        m_views.mapGrayoutView = RQMapGrayoutView::create(top.bounds());
        m_views.mapGrayoutView->setAlpha(0);
        m_views.mapGrayoutView->setDelegate(sharedAs<RQRequestViewController>());
    }
    // The dimming goes above the address fields, or above the title bar when there are none. The
    // banner and then the picker are brought in front of it, so the details stay bright and within
    // reach.
    if (m_views.addressEntryViewController)
        top.insertSubviewAbove(m_views.mapGrayoutView, *m_views.addressEntryViewController->view());
    else
        top.insertSubviewAbove(m_views.mapGrayoutView, *titleBar());
    if (m_banner.bannerViewController && m_banner.bannerViewController->isViewLoaded())
        top.bringSubviewToFront(*m_banner.bannerViewController->view());
    if (m_views.vehicleSelectionView)
        top.bringSubviewToFront(*m_views.vehicleSelectionView);

    animate(
        animated, defaultAnimationSpeed(),
        [&] {
            m_views.pickupCalloutView->setAlpha(0);
            m_views.mapGrayoutView->setAlpha(1);
        },
        [](bool) { platform::Accessibility::post(platform::AccessibilityNotification::LayoutChanged); });
}

// Undoes sinkMapContainer. The dimming view stays in place, only transparent, for the next use.
// The completion may be empty, and it runs after screen readers have been told of the new layout.
void RQRequestViewController::unsinkMapContainer(bool animated, std::function<void()> completion)
{
    m_state.isMapSunken = false;
    m_views.mapContainerView->setAccessibilityElementsHidden(false);
    animate(
        animated, defaultAnimationSpeed(),
        [&] {
            m_views.pickupCalloutView->setAlpha(1);
            if (m_views.mapGrayoutView)
                m_views.mapGrayoutView->setAlpha(0);
        },
        [completion = std::move(completion)](bool) {
            platform::Accessibility::post(platform::AccessibilityNotification::LayoutChanged);
            if (completion)
                completion();
        });
}

// Opens or closes the product details together with the dimming of the map. An open fare split
// drawer comes first: the call then only closes it, and another call is needed to open the
// details.
void RQRequestViewController::toggleShowDetailsState()
{
    auto& picker = m_views.vehicleSelectionView;
    if (picker && picker->isShowingPricingDetails()) {
        picker->setShowingPricingDetails(false);
        unsinkMapContainer(true, nullptr);
    } else if (m_views.fareSplitMapDrawerView && m_views.fareSplitMapDrawerView->isOpen()) {
        m_views.fareSplitMapDrawerView->closeDrawer(false);
        // Returns here because neither the details nor the dimming has changed, so there is no new
        // layout to announce.
        return;
    } else {
        if (picker)
            picker->setShowingPricingDetails(true);
        sinkMapContainer(true);
    }
    platform::Accessibility::post(platform::AccessibilityNotification::LayoutChanged);
}

// Places the picker at the bottom of its container, or below it in full screen. With a container
// 600 high and a picker 180 high the normal y is 420.
void RQRequestViewController::layoutVehicleSelectionViewAnimated(bool animated)
{
    auto& picker = m_views.vehicleSelectionView;
    if (!picker)
        return;
    const auto containerHeight = m_views.topContainerView->bounds().height();
    animate(animated, defaultAnimationSpeed(), [&] {
        if (!m_state.isFullScreen) {
            setY(*picker, static_cast<float>(containerHeight - picker->frame().height()));
            if (m_banner.bannerViewController)
                m_banner.bannerViewController->show(false, platform::Duration::zero(), {});
        } else {
            // The message button stands on the picker's panel, so the picker goes down by the
            // button's height as well, or the button would stay in view. Take a container of 600,
            // a picker of 180 with 150 visible, and a button of 40: y is 600 - 180 + 150 + 40 =
            // 610. With a panel of 150 and no tagline, the button then lands at 610 + 180 - 150 -
            // 40 = 600, just off the bottom.
            const double buttonHeight = (m_views.messageMapViewButton && !m_state.messageMapViewButtonHidden)
                ? m_views.messageMapViewButton->view()->frame().height()
                : 0;
            setY(*picker, static_cast<float>(containerHeight - picker->frame().height()
                + picker->visibleHeightWithoutDropshadow() + buttonHeight));
            if (m_banner.bannerViewController)
                m_banner.bannerViewController->hide(false, platform::Duration::zero(), {});
        }
    });
}

// Raises the driver's card to the bottom of the container, or lowers it out of sight when the
// rider is looking. A card 90 high in a container of 600 goes to 510.
void RQRequestViewController::layoutDriverViewAnimated(bool animated)
{
    if (!m_views.driverView)
        return;
    auto card = m_views.driverView->view();
    const auto containerHeight = m_views.topContainerView->bounds().height();
    const auto rider = RQSharedRider();
    // Asks the rider and not m_state.status, which still holds the old status while a new one is
    // being laid out.
    const bool looking = rider && rider->status() == kStatusLooking;
    animate(animated, defaultAnimationSpeed(), [&] {
        setY(*card, static_cast<float>(looking ? containerHeight : containerHeight - m_views.driverView->height()));
        m_views.topContainerView->layoutIfNeeded();
    });
}

// Works the button's place out from the frames of the picker or the driver's card, so call it
// after those have been moved. A hidden button is parked at the picker's lower edge instead of
// being removed.
void RQRequestViewController::layoutMessageMapViewButtonAnimated(bool animated)
{
    // The confirm step keeps the button where it parked it on the way in.
    if (m_state.status == kStatusLooking && m_state.isConfirmingRequest)
        return;
    if (!m_views.messageMapViewButton || !m_views.vehicleSelectionView)
        return;
    auto button = m_views.messageMapViewButton->view();
    auto& picker = *m_views.vehicleSelectionView;
    const auto buttonHeight = button->frame().height();
    double y = 0;
    if (m_state.messageMapViewButtonHidden) {
        y = picker.frame().maxY();
    } else if (m_state.status == kStatusLooking) {
        // The product's tagline strip stands on the panel too: the button goes above it, where
        // the map's padding already leaves room for both, rather than under it out of reach.
        const double tagline = m_banner.vehicleTaglineView ? m_banner.vehicleTaglineView->intrinsicContentSize().height : 0;
        // With the picker ending at 600, a panel of 150, a tagline of 24 and a button of 40, the
        // button goes to 386, and its lower edge meets the top of the strip at 426.
        y = picker.frame().maxY() - picker.panelHeight() - tagline - buttonHeight;
    } else if (m_views.driverView && m_views.fareSplitMapDrawerView) {
        // Outside looking, the button stands on the fare split drawer's bar, which in turn stands
        // on the driver's card. A card at 510, a bar of 30 and a button of 40 give 440.
        y = m_views.driverView->view()->frame().y() - m_views.fareSplitMapDrawerView->barHeight() - buttonHeight;
    }
    animate(animated, animated ? kMessageMapViewButtonMoveDuration : platform::Duration::zero(),
        [&] { setY(*button, static_cast<float>(y)); });
}

// The tagline strip stands on the picker's panel, so it takes the same alpha. Changing the picker
// alone would leave the strip hanging over the map.
void RQRequestViewController::setVehicleSelectionViewAlpha(double alpha)
{
    if (m_views.vehicleSelectionView)
        m_views.vehicleSelectionView->setAlpha(alpha);
    if (m_banner.vehicleTaglineView)
        m_banner.vehicleTaglineView->setAlpha(alpha);
}

// Hides or shows the strip along with the picker, for the same reason as with the alpha.
void RQRequestViewController::setVehicleSelectionViewHidden(bool hidden)
{
    if (m_views.vehicleSelectionView)
        m_views.vehicleSelectionView->setHidden(hidden);
    if (m_banner.vehicleTaglineView)
        m_banner.vehicleTaglineView->setHidden(hidden);
}

// Picks the one banner that fits: the product's tagline while looking, the matching status during
// a trip, otherwise none. There is a single place for a banner, so a change of kind first removes
// the old one and presents the new one when that is done. With both features switched off it
// returns at once.
void RQRequestViewController::updateBannerView(bool animated)
{
    const auto config = RQSharedAppConfigRider();
    if (!config->vehicleViewTaglineEnabled() && !config->tripStatusViewEnabled())
        return;
    const auto rider = RQSharedRider();
    const auto riderStatus = rider ? rider->status() : 0;
    auto self = sharedAs<RQRequestViewController>();

    const auto product = selectedVehicleView();
    if (riderStatus == kStatusLooking && product && product->tagline() && m_views.vehicleSelectionView
        && config->vehicleViewTaglineEnabled()) {
        if (m_banner.vehicleTaglineView) {
            // The strip stays for the next product with a tagline and tells that one's; it stands
            // on the picker's panel, which the row of sub-products may just have raised or lowered.
            if (m_banner.vehicleTaglineView->tagline() != product->tagline())
                m_banner.vehicleTaglineView->setTagline(product->tagline());
            if (const auto& banner = m_banner.bannerViewController; banner && banner->isShowing()) {
                animate(animated, defaultAnimationSpeed(), [&] {
                    banner->updateViewConstraints();
                    m_views.topContainerView->layoutIfNeeded();
                });
            }
            return;
        }
        // May run only after an old banner has gone, when this method has long returned. It
        // therefore holds the screen itself and its own copy of the tagline.
        auto present = [self, animated, tagline = product->tagline()] {
            auto taglineView = RQVehicleTaglineView::create();
            taglineView->setDelegate(self);
            taglineView->setTagline(tagline);
            self->m_banner.vehicleTaglineView = taglineView;
            self->m_banner.bannerViewController
                = RQBannerViewController::create(taglineView, kBannerAboveAnchor, "vehicle_view_tagline");
            // The map keeps its centre button and pin clear of the banner once it has its height.
            self->m_banner.bannerViewController->presentInViewController(self, self->m_views.topContainerView,
                self->m_views.vehicleSelectionView, animated, platform::Duration::zero(),
                [weak = std::weak_ptr(self)](bool) {
                    // Held weakly, because the screen owns the banner: a shared pointer kept by
                    // the banner would tie the two into a ring that keeps both alive.
                    if (auto screen = weak.lock()) {
                        screen->layoutMessageMapViewButtonAnimated(true);
                        screen->updateMapPaddingAnimated(true);
                    }
                });
        };
        // The new banner must wait for the removal to finish. The removal empties m_banner at its
        // end and would otherwise wipe out a banner put there in the meantime.
        if (m_banner.bannerViewController)
            removeBannerViewController(false, present);
        else
            present();
        return;
    }

    const auto trip = sharedTrip();
    // From the driver's acceptance on, not only once riding: matching goes on while the car comes.
    if (rider && rider->isOnTrip() && trip && trip->ridePoolMatchState() != 0 && config->tripStatusViewEnabled()) {
        // A status view already on show is kept, so repeated calls do not present it again.
        if (m_banner.tripStatusView)
            return;
        auto present = [self, animated, trip] {
            // The view comes from a factory that may be unset or return nothing. In either case no
            // banner is shown, and an earlier one has by then been removed.
            const auto& make = RQRequestScreenSeam::shared().makeTripStatusView;
            if (!make)
                return;
            auto status = make.function()();
            if (!status)
                return;
            status->setTrip(trip);
            self->m_banner.tripStatusView = status;
            self->m_banner.bannerViewController
                = RQBannerViewController::create(status->view(), kBannerAboveAnchor, "trip_status_view");
            // Without a driver view there is nothing for the banner to come out from behind, and
            // null is passed.
            std::shared_ptr<platform::View> concealing = self->m_views.driverView ? self->m_views.driverView->view() : nullptr;
            self->m_banner.bannerViewController->presentInViewController(
                self, self->m_views.topContainerView, concealing, animated, kTripStatusBannerDelay, {});
        };
        if (m_banner.bannerViewController)
            removeBannerViewController(false, present);
        else
            present();
        return;
    }

    // Reached when neither banner applies, for example when the newly selected product has no
    // tagline or the trip has ended.
    removeBannerViewController(animated, nullptr);
}

void RQRequestViewController::removeBannerViewController(bool animated, std::function<void()> completion)
{
    // A copy of the pointer, as the callback below empties m_banner while the banner is still
    // finishing its removal.
    auto banner = m_banner.bannerViewController;
    // With no banner up the completion runs before this method returns. With one, it runs when the
    // removal has ended, so callers must not count on either.
    if (!banner) {
        m_banner = {};
        if (completion)
            completion();
        return;
    }
    std::weak_ptr<RQRequestViewController> weak = sharedAs<RQRequestViewController>();
    banner->removeFromParentViewController(animated, platform::Duration::zero(), [weak, completion, animated](bool) {
        if (auto self = weak.lock()) {
            // Read before the next line empties m_banner, after which the two kinds of banner
            // could no longer be told apart.
            const bool wasTagline = self->m_banner.vehicleTaglineView != nullptr;
            self->m_banner = {};
            // The map button comes down to the panel the strip stood on.
            if (wasTagline)
                self->layoutMessageMapViewButtonAnimated(animated);
        }
        // Outside the test of the screen, so the completion runs even if the screen has gone by
        // then.
        if (completion)
            completion();
    });
}

// Brings the callout and the confirm step up to date with the selected product. The confirm step
// is told even when there is no product.
void RQRequestViewController::updateButtonsForCurrentVehicleViewAnimated(bool animated)
{
    auto& callout = *m_views.pickupCalloutView;
    const auto product = selectedVehicleView();
    if (product) {
        const auto& buttonString = product->setPickupButtonString();
        // An empty text counts the same as a missing one, so the callout does not end up with a
        // blank title.
        const auto title = buttonString && !buttonString->empty() ? *buttonString : localized("set_pickup_location");
        callout.setVehicleViewDescription(product->shortDescription().value_or(""), product->noneAvailable().value_or(""), animated);
        callout.setTitle(title, animated);
    } else {
        callout.setTitle(capitals(localized("set_pickup_location")), animated);
    }
    if (m_views.confirmViewController)
        m_views.confirmViewController->setVehicleView(product);
}

// Each caller passes the three entry types of its own status, and the selected product's
// destination setting picks one. Given 1, 10 and 8, a product with an optional destination leads
// to 8. No product, or a setting not listed, leaves the current type.
void RQRequestViewController::setAddressEntryTypeByDestinationEntry(int hidden, int required, int optional)
{
    const auto product = selectedVehicleView();
    if (!product)
        return;
    switch (product->destinationEntryType()) {
    case kRQDestinationEntryHidden:
        setAddressEntryType(hidden, true);
        break;
    case kRQDestinationEntryRequiredNotEditable:
        setAddressEntryType(required, true);
        break;
    case kRQDestinationEntryOptional:
        setAddressEntryType(optional, true);
        break;
    default:
        break;
    }
}

void RQRequestViewController::setAddressEntryType(int entryType, bool animated)
{
    // Recorded even when there is no entry controller, so m_layout holds the wanted type
    // independently of the view.
    m_layout.addressEntryType = entryType;
    if (m_views.addressEntryViewController)
        m_views.addressEntryViewController->setEntryType(entryType, animated, nullptr);
}

void RQRequestViewController::setAddressOverlayMode(int mode, bool animated)
{
    // Kept in m_layout for the same reason as the entry type: the overlay may not exist at this
    // point.
    m_layout.addressOverlayMode = mode;
    if (m_views.addressOverlayView)
        m_views.addressOverlayView->setMode(mode, animated);
}

// The resting place right below the title bar, not the raised one that setFullScreen uses. Until
// the overlay exists, its standard height stands in for the measured one.
platform::Rect RQRequestViewController::addressOverlayViewFrame()
{
    const double height = m_views.addressOverlayView ? m_views.addressOverlayView->frame().height() : RQAddressOverlayView::kHeight;
    return platform::Rect(0, RQTitleBar::height(), view()->bounds().width(), height);
}

platform::Rect RQRequestViewController::titleBarFrame()
{
    return platform::Rect(0, 0, view()->bounds().width(), RQTitleBar::height());
}

} // namespace rider
