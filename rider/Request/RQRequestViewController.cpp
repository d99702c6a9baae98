// The request screen's structure and lifecycle: what it owns and how it builds it, what it
// observes, its entry operations and the names it reports to analytics.

#include "rider/Request/RQRequestViewController.h"

#include "rider/Request/RQAddressControl.h"
#include "rider/Request/RQAddressEntryView.h"
#include "rider/Request/RQRequestScreenSeam.h"

#include "rider/Analytics/RQAnalyticsDataEvent.h"
#include "rider/Analytics/RQAnalyticsEventComponents.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Map/RQMapRegion.h"
#include "rider/Models/FareSplit/RQFareSplit.h"
#include "rider/Models/Location/RQCoordinateSystems.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/Messages/RQMessages.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQCity.h"
#include "rider/Models/RQDriver.h"
#include "rider/Models/RQExperimentHelper.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQNearbyVehicleViews.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/UI/LayoutConstraintAdditions.h"
#include "rider/UI/RQCoachMarkCutoutView.h"
#include "rider/UI/RQNavigationController.h"
#include "rider/UI/RQStatusBarController.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/Locale.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <numbers>

namespace rider {

namespace {

// Posted by the application when it comes back to the foreground, and by the card flow once a
// card is added.
constexpr const char* kAppWillEnterForegroundNotification = "app-will-enter-foreground-notif";
constexpr const char* kLinkCardDidCompleteNotification = "RQLinkCardDidCompleteNotification";

// Used when a device location is known; chooseFirstCamera otherwise takes the zoom of the locale's
// map region along with that region's centre.
constexpr double kFirstCameraZoomWithDeviceLocation = 15;
constexpr double kCalloutOverlapWithPin = 8;

// The driver's status on the shared trip, or kRQDriverStatusNone when there is no trip or no
// driver yet. The analytics names below switch on it, and a status other than accepted or arrived
// gives them no name.
std::int32_t tripDriverStatus()
{
    const auto trip = RQTripRider::sharedInstance();
    const auto& driver = trip ? trip->driver() : nullptr;
    return driver ? driver->status() : kRQDriverStatusNone;
}

// Reads the rider model itself, which can be ahead of m_state.status: the model changes as soon as
// new data comes in, the screen's own status when it is laid out. Without a rider it answers 0,
// the same value as kStatusNone.
std::int32_t riderStatus()
{
    const auto rider = RQSharedRider();
    return rider ? rider->status() : 0;
}

} // namespace

// Registration is a second step because the handlers hold weak references to the screen, and those
// can only be taken once a shared pointer owns it, which is not yet so inside the constructor. It
// must run once per screen: the observers are appended to a list, so a second run would have each
// notification handled twice.
std::shared_ptr<RQRequestViewController> RQRequestViewController::create()
{
    auto screen = std::make_shared<RQRequestViewController>();
    screen->observeModelNotifications();
    return screen;
}

// Public so that std::make_shared can reach it. A screen built through it directly, not through
// create(), observes neither the models nor its own request record.
RQRequestViewController::RQRequestViewController()
    : RQRequestViewController("RQRequestViewController")
{
}

// The request record exists from construction on, before any view does, so
// observeModelNotifications and the pickup code can use m_tripRequestInfo without a null check.
RQRequestViewController::RQRequestViewController(std::string className)
    : m_className(std::move(className))
    , m_tripRequestInfo(std::make_shared<RQTripRequestInfo>())
{
}

// Observers go first, so that no model change reaches the screen while it is being taken apart.
// The record's observation was made with a plain reference to the screen, so it has to end here.
// The views' delegates are cleared because a view held elsewhere can outlive the screen. The sound
// effects are started by viewDidLoad, hence they are stopped only if the view was loaded.
RQRequestViewController::~RQRequestViewController()
{
    m_observers.clear();
    m_tripRequestInfoObservation.reset();
    if (m_views.pickupCalloutView)
        m_views.pickupCalloutView->setDelegate({});
    if (m_views.requestMapView)
        m_views.requestMapView->setDelegate({});
    if (m_views.mapGrayoutView)
        m_views.mapGrayoutView->setDelegate({});
    cancelTripDetailsResetTimer();
    if (isViewLoaded())
        RQRequestScreenSeam::shared().stopPersonStatusSoundEffects();
}

// The stored handler holds the screen weakly, so the notification center does not keep it alive,
// and locks it for the length of the call. The notification is handed on as a pointer so that the
// same methods can also be called by hand with nullptr, as viewDidLoad does with
// cityPropertiesChanged; they must therefore accept null.
platform::NotificationCenter::Handler RQRequestViewController::notificationHandler(
    void (RQRequestViewController::*method)(const platform::Notification*))
{
    return [weak = weakAs<RQRequestViewController>(), method](const platform::Notification& notification) {
        if (auto self = weak.lock())
            ((*self).*method)(&notification);
    };
}

// What the screen listens to even before its view is loaded, so these handlers have to cope with
// views that are still null. easterEgg and userLocationChanged take the notification by reference,
// which does not fit notificationHandler, so they get lambdas of their own with the same weak
// capture.
void RQRequestViewController::observeModelNotifications()
{
    std::weak_ptr<RQRequestViewController> weak = weakAs<RQRequestViewController>();
    auto& center = platform::NotificationCenter::defaultCenter();
    m_observers.push_back(center.addObserver(kRQEasterEggNotification, nullptr, [weak](const platform::Notification& n) {
        if (auto self = weak.lock())
            self->easterEgg(n);
    }));
    m_observers.push_back(center.addObserver(
        kAppWillEnterForegroundNotification, nullptr, notificationHandler(&RQRequestViewController::appWillEnterForeground)));
    m_observers.push_back(
        center.addObserver(kRQUserLocationChangedNotification, nullptr, [weak](const platform::Notification& n) {
            if (auto self = weak.lock())
                self->userLocationChanged(n);
        }));
    m_observers.push_back(center.addObserver(
        kFareSplitPropChangedNotification, nullptr, notificationHandler(&RQRequestViewController::fareSplitPropertiesChanged)));
    m_observers.push_back(center.addObserver(
        kLinkCardDidCompleteNotification, nullptr, notificationHandler(&RQRequestViewController::handleLinkCardDidCompleteNotification)));
    // Changes of the record arrive in observeValueForKey for as long as this observation is held;
    // dropping or overwriting the member ends them.
    m_tripRequestInfoObservation = m_tripRequestInfo->addPropertyObserver(*this);
}

// Registered at the end of viewDidLoad, after buildViews, so that a notification cannot start
// these reactions before the view tree exists. The tokens join those from creation in m_observers
// and are released together with them.
void RQRequestViewController::observeLoadedViewNotifications()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    m_observers.push_back(
        center.addObserver(kCityPropChangedNotification, nullptr, notificationHandler(&RQRequestViewController::cityPropertiesChanged)));
    m_observers.push_back(center.addObserver(
        kNearbyVehicleViewNotification, nullptr, notificationHandler(&RQRequestViewController::nearbyVehiclesPropertiesChanged)));
    m_observers.push_back(
        center.addObserver(kTripPropChangedNotification, nullptr, notificationHandler(&RQRequestViewController::tripPropertiesChanged)));
    m_observers.push_back(center.addObserver(
        kMessagesPropChangedNotification, nullptr, notificationHandler(&RQRequestViewController::messagePropertiesChanged)));
}

void RQRequestViewController::observeValueForKey(platform::Model&, std::string_view key, platform::PropertyChange)
{
    // The screen's own camera moves put the record's pickup on the map; the rider's moves already
    // left the map where the pickup is.
    if (key == "pickupLocation" && m_map.dontGoFullScreenOnMapChange) {
        if (m_views.requestMapView)
            m_views.requestMapView->setPickupLocation(m_tripRequestInfo->pickupLocation());
        // The flag serves one pickup change: it is lowered even if there was no map to update, and
        // a later change of the pickup leaves the map alone until the flag is raised again.
        m_map.dontGoFullScreenOnMapChange = false;
    }
}

// Snaps the pin once per arming. A null result returns before the flag is lowered, so the pin
// stays armed for the next one. The flag is lowered before the pickup is set, so a result that
// arrives in the course of that change cannot snap the pin a second time.
void RQRequestViewController::primaryPickupResultChanged(const std::shared_ptr<RQLocation>& primaryPickupResult)
{
    if (!primaryPickupResult || !m_pickup.snapLocationSearchPin)
        return;
    m_pickup.snapLocationSearchPin = false;
    RQSharedAnalyticsRider()->registerEvent(RQAnalyticsEventComponents::tapEventWithName("pickup_location_snapped"));
    RQSharedAnalyticsRider()->logPinSnap();
    m_pickup.pickupPinPositionedBy = kPinSnappedToSearchResult;
    setPickupLocationAndUpdateMapWithLocation(primaryPickupResult);
}

// The order matters. The coach mark cuts its hole around the address fields, so it follows
// buildViews. The pickup is put into the record before reportFirstPickup reads it. The model
// observers come last, and skipping of animations has to be switched off again on the way out, so
// an early return added in between would leave it on.
void RQRequestViewController::viewDidLoad()
{
    RQSharedAnalyticsRider()->logMapPageView();
    RQViewController::viewDidLoad();
    RQRequestScreenSeam::shared().startPersonStatusSoundEffects();

    // Everything up to the first layout happens at once.
    startSkippingAnimations();
    setupTitleBar();
    buildViews();
    if (!RQUserLocation::sharedInstance()->location())
        showNoLocationCoachMark();

    layoutForState(false);
    setPickupLocationFromMapPinLocation(true);
    updateETAsAnimated(false);
    if (m_state.status == kStatusLooking)
        m_state.shouldEnableUserTracking = true;

    reportFirstPickup();

    if (usesProductPanel()) {
        if (const auto& make = RQRequestScreenSeam::shared().makeProductViewConfigurer)
            m_views.productViewConfigurer = make.function()(sharedAs<platform::ViewController>());
    }
    m_views.modalTransitioningDelegate = std::make_shared<RQFramePreservingModalTransitioningDelegate>();
    m_state.hasDriverArrived = false;
    m_state.isSendingPickupRequest = false;
    observeLoadedViewNotifications();
    // Observers hear only of changes from now on, so the city data that is already there is
    // applied by a direct call, with no notification to pass.
    cityPropertiesChanged(nullptr);
    stopSkippingAnimations();
}

// Called once, from viewDidLoad, so the delegate must be set before the view loads for the
// "openApp" report to go out. The reason is stored only after both early returns, when a report
// really follows.
void RQRequestViewController::reportFirstPickup()
{
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    // Without a device location the record has no pickup yet: the root container would ping
    // without a location and keep that as the ping location. The first map stop reports it.
    const auto pickup = m_tripRequestInfo->pickupLocation();
    if (!pickup)
        return;
    m_pickup.lastReasonForPing = "openApp";
    const auto vehicleViewId = selectedVehicleViewId();
    RQSharedAnalyticsRider()->trackVisitOfVehicleViewId(platform::Json(vehicleViewId));
    delegate->requestViewControllerNewPickupLocation(*this, pickup, std::to_string(vehicleViewId), "openApp");
}

// Subviews are added from back to front: map, fare split drawer, driver card, title bar, address
// fields. The pin and the callout sit inside the map container and so move along with it, while
// the trip actions are added to the screen's own view, above the top container. A factory of the
// seam may be unset or return null; the member then stays empty, and code using it has to check.
void RQRequestViewController::buildViews()
{
    auto& seam = RQRequestScreenSeam::shared();
    const auto self = sharedAs<RQRequestViewController>();
    const auto bounds = view()->bounds();

    if (const auto& make = seam.makeShareController)
        m_views.shareController = make.function()(self);

    auto& top = m_views.topContainerView;
    top = std::make_shared<platform::View>(platform::Rect(0, 0, bounds.width(), bounds.height()));
    top->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    top->setClipsToBounds(true);
    view()->addSubview(top);
    if (const auto& make = seam.makeTripActionsView) {
        if ((m_views.tripActionsView = make.function()(bounds))) {
            view()->addSubview(m_views.tripActionsView->view());
            m_views.tripActionsView->setHost(weakAs<RQRequestViewController>());
        }
    }

    // The map is taller than the visible area. With bounds of 320 by 568 it measures 320 by 648,
    // and the top container, which clips to its bounds, cuts off the lower 80 points.
    const auto mapRect = platform::Rect(0, 0, bounds.width(), bounds.height() + kExtraMapHeight);
    m_views.mapContainerView = std::make_shared<platform::View>(mapRect);
    m_views.mapContainerView->setBackgroundColor(platform::Color::clear());
    m_views.mapContainerView->layer()->setMasksToBounds(true);
    top->addSubview(m_views.mapContainerView);
    m_views.requestMapView = RQRequestMapView::create(mapRect, static_cast<float>(kExtraMapHeight));
    m_views.requestMapView->setDelegate(self);
    m_views.requestMapView->layer()->setMasksToBounds(true);
    m_views.requestMapView->setAccessibilityIdentifier(kMapAccessibilityIdentifier);
    // Needs the map view to exist, since it reaches the map controller through
    // m_views.requestMapView without checking the view.
    chooseFirstCamera();
    m_pickup.pickupPinPositionedBy = kPinPlacedByScreen;
    m_views.mapContainerView->addSubview(m_views.requestMapView);

    if (const auto& make = seam.makeFareSplitMapDrawerView) {
        if ((m_views.fareSplitMapDrawerView = make.function()(top->bounds()))) {
            top->addSubview(m_views.fareSplitMapDrawerView->view());
            m_views.fareSplitMapDrawerView->setDelegate(weakAs<RQRequestViewController>());
        }
    }
    if (const auto& make = seam.makeDriverView) {
        if ((m_views.driverView = make.function()(platform::Rect(0, top->bounds().height(), top->bounds().width(), 0)))) {
            auto card = m_views.driverView->view();
            // Made with no height, the card now gets its own, with its top edge at the container's
            // bottom edge. It is thus fully clipped until the layout moves it up. The flexible top
            // margin below keeps it at that edge when the container changes height.
            card->setFrame(platform::Rect(0, top->bounds().height(), top->bounds().width(), m_views.driverView->height()));
            if (!RQSharedAppConfigRider()->tripStatusViewEnabled())
                card->setAutoresizingMask(platform::AutoresizingMask::FlexibleTopMargin);
            top->addSubview(card);
        }
    }

    auto& pin = m_views.pickupPinView;
    pin = std::make_shared<platform::View>(platform::Rect());
    pin->layer()->setContents(platform::Image::named("pin_green"));
    pin->setUserInteractionEnabled(false);
    pin->setAccessibilityIdentifier(kPickupPinAccessibilityIdentifier);
    pin->setAccessibilityLabel(RQSharedLocalizationRider()->localizationForStringKey("set_pickup_location"));
    // Placed for offset 0 until the map padding moves it.
    pin->setFrame(platform::Rect((mapRect.width() - kPickupPinWidth) / 2, top->bounds().height() / 2 - 35,
        kPickupPinWidth, kPickupPinHeight));
    // Must come before the callout is built, because the callout's frame is computed from the
    // pin's.
    positionPickupPinWithOffset(0);
    m_views.mapContainerView->addSubview(pin);

    auto& callout = m_views.pickupCalloutView;
    callout = RQPickupCalloutView::create(platform::Rect());
    const auto calloutSize = callout->frame().size;
    // Centred over the pin, with the callout's lower edge reaching 8 points into it. With the pin
    // at y 249 and a callout 40 high, y is 249 - 40 + 8 = 217 and the lower edge lies at 257.
    callout->setFrame(platform::Rect((mapRect.width() - calloutSize.width) / 2,
        pin->frame().y() - calloutSize.height + kCalloutOverlapWithPin, calloutSize.width, calloutSize.height));
    callout->setDelegate(self);
    callout->setAlpha(0);
    alignFrame(*callout);
    updateButtonsForCurrentVehicleViewAnimated(false);
    m_views.mapContainerView->addSubview(callout);

    top->addSubview(titleBar());

    // The map's message button and the product panel exclude each other: the button is built here
    // only without the panel, and viewDidLoad makes the panel only when this test fails.
    if (!usesProductPanel()) {
        if (const auto& make = seam.makeMessageMapViewButton) {
            if ((m_views.messageMapViewButton = make.function()(platform::Rect(0, 0, top->bounds().width(), 0)))) {
                m_views.messageMapViewButton->setDelegate(std::weak_ptr<RQMessageMapViewButtonDelegate>(self));
                auto button = m_views.messageMapViewButton->view();
                m_views.mapContainerView->addSubview(button);
                auto frame = button->frame();
                // Parks the button just below the visible area. The map container reaches 80
                // points further down and would still show it there; it is the top container's
                // clipping that hides it.
                frame.origin.y = top->bounds().height();
                button->setFrame(frame);
            }
        }
    }
    // Matches the parked position above, and is set as well when no button was made.
    m_state.messageMapViewButtonHidden = true;

    if (usesNewAddressEntry()) {
        auto& entry = m_views.addressEntryViewController;
        entry = RQAddressEntryViewController::create();
        entry->setDelegate(self);
        addChildViewController(entry);
        auto entryView = entry->view();
        top->addSubview(entryView);
        // Constrained, so that its height follows the rows its entry type shows.
        using platform::LayoutAttribute;
        entryView->setTranslatesAutoresizingMaskIntoConstraints(false);
        // The constraint is kept because its constant is the entry's distance from the top; moving
        // the entry means changing that constant, as a frame set by hand would be overruled by the
        // next layout pass.
        m_layout.addressEntryViewTopConstraint
            = rider::pin(entryView, LayoutAttribute::Top, top, LayoutAttribute::Top, RQTitleBar::height());
        platform::LayoutConstraint::activate({ m_layout.addressEntryViewTopConstraint,
            rider::pin(entryView, LayoutAttribute::Left, top, LayoutAttribute::Left, 0),
            rider::pin(entryView, LayoutAttribute::Right, top, LayoutAttribute::Right, 0) });
        // Constraints turn into frames only at a layout pass. Running it now gives the entry a
        // real frame within viewDidLoad, where the coach mark may be aligned to the pickup field
        // right afterwards.
        top->layoutIfNeeded();
        entry->didMoveToParentViewController(self);
    } else {
        auto& overlay = m_views.addressOverlayView;
        overlay = RQAddressOverlayView::create(addressOverlayViewFrame());
        overlay->setDelegate(self);
        top->addSubview(overlay);
        // The overlay was added after the title bar and would otherwise cover it.
        top->bringSubviewToFront(*titleBar());
        overlay->sizeToFit();
    }
}

// Asked more than once while the screen loads, by buildViews and by viewDidLoad. An override has
// to give the same answer each time, or the screen could end up with both the message button and
// the product panel, or with neither.
bool RQRequestViewController::usesProductPanel() const
{
    return RQExperimentHelper::useProductView();
}

// Without a rider the answer is no and the address overlay is built. The choice is made while
// building the views, which fills either addressEntryViewController or addressOverlayView; code
// such as the coach mark's tests which of the two is set rather than asking again.
bool RQRequestViewController::usesNewAddressEntry() const
{
    const auto rider = RQSharedRider();
    return rider && rider->shouldUseNewAddressEntry();
}

void RQRequestViewController::chooseFirstCamera()
{
    platform::Coordinate2D center;
    double zoom = kFirstCameraZoomWithDeviceLocation;
    if (const auto device = RQUserLocation::sharedInstance()->location()) {
        center = device->coordinate();
    } else {
        const auto region = RQMapRegion::mapRegionForLocale(platform::Locale::current());
        center = platform::Coordinate2D { region->latitude(), region->longitude() };
        zoom = region->zoomLevel();
    }
    center = RQShiftCoordinateIfNeeded(center);
    // The flag fences off this move as the screen's own. The move has zero duration because the
    // flag is lowered right after it: an animated move would still be running once the fence was
    // gone.
    m_map.dontGoFullScreenOnMapChange = true;
    if (const auto& controller = m_views.requestMapView->mapController())
        controller->setCenterCoordinate(center, zoom, platform::Duration::zero());
    m_map.dontGoFullScreenOnMapChange = false;
}

void RQRequestViewController::showNoLocationCoachMark()
{
    auto mark = RQCoachMarkCutoutView::create(0);
    const auto& localization = RQSharedLocalizationRider();
    mark->imageView()->setImage(platform::Image::named("no_location_coachmark"));
    mark->headerLabel()->setText(
        platform::Locale::current().uppercaseString(localization->localizationForStringKey("no_location_tutorial_title")));
    mark->bodyLabel()->setText(localization->localizationForStringKey("no_location_tutorial_message"));
    view()->addSubview(mark);
    mark->setFrame(view()->bounds());
    mark->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    if (m_views.addressEntryViewController)
        mark->alignCutoutToView(m_views.addressEntryViewController->pickupAddressControl(), platform::EdgeInsets());
    else if (m_views.addressOverlayView)
        mark->alignCutoutToView(m_views.addressOverlayView, platform::EdgeInsets { 10, 10, 60, 10 });
    mark->layoutIfNeeded();
    mark->animate();
    mark->setAlpha(0);
    platform::Animation::animate(defaultAnimationSpeed(), [&] { mark->setAlpha(1); });
    // One full turn in 20 seconds, or 18 degrees per second, starting half a second from now. A
    // full turn ends where it began, so the endless repetition shows no jump.
    auto spin = platform::BasicAnimation::create("transform.rotation.z", {}, 2 * std::numbers::pi);
    spin->setDuration(std::chrono::seconds(20));
    spin->setBeginTime(platform::Clock::current().now() + std::chrono::milliseconds(500));
    spin->setRepeatCount(platform::LayerAnimation::kRepeatForever);
    mark->imageView()->layer()->addAnimation(spin, "rotation");
    // Held weakly: the view tree owns the mark, and the pointer empties by itself once the mark
    // has been removed and released.
    m_views.noLocationCoachmarkView = mark;
}

void RQRequestViewController::viewWillLayoutSubviews()
{
    RQViewController::viewWillLayoutSubviews();
}

void RQRequestViewController::viewWillAppear(bool animated)
{
    RQViewController::viewWillAppear(animated);
    // Either source is enough, because the rider model can already say dispatching while the
    // screen is still laid out for looking.
    const bool dispatching = m_state.status == kStatusDispatching || riderStatus() == kStatusDispatching;
    RQStatusBarController::sharedInstance()->setStatusBarStyle(
        dispatching ? platform::StatusBarStyle::LightContent : platform::StatusBarStyle::Default, animated);
}

void RQRequestViewController::viewDidAppear(bool animated)
{
    RQViewController::viewDidAppear(animated);
    showMobileVerificationViewController();
    showAddMoneyPrompt();
}

// The transitioning delegate has to be in place before the base class starts the presentation. It
// exists from viewDidLoad on, so earlier presentations go without it. The delayed dismissal of the
// message holds the screen strongly, which keeps it alive for at least those 300 milliseconds.
void RQRequestViewController::presentViewController(
    std::shared_ptr<platform::ViewController> presented, platform::Animated animated, Completion completion)
{
    if (presented && isShowingMenu() && m_views.modalTransitioningDelegate) {
        // The view that comes back when the presented screen goes is the outermost screen's, which
        // holds this one where the menu put it: that view keeps its own frame. This screen's frame
        // there would move the whole panel, menu and all, by the menu's offset.
        auto root = sharedAs<platform::ViewController>();
        while (auto parent = root->parentViewController())
            root = std::move(parent);
        // Asks for the view without causing it to load. If there is none, an empty value replaces
        // the frame kept from an earlier presentation.
        const auto rootView = root->viewIfLoaded();
        m_views.modalTransitioningDelegate->setFrameToPreserve(rootView ? std::optional(rootView->frame()) : std::nullopt);
        presented->setTransitioningDelegate(m_views.modalTransitioningDelegate);
    }
    RQViewController::presentViewController(presented, animated, std::move(completion));
    // The in-app message gives way to whatever comes up over the screen. The message's own page,
    // once it exists, is the one screen to leave it up for.
    platform::dispatchAfterMain(std::chrono::milliseconds(300),
        [self = sharedAs<RQRequestViewController>()] { self->dismissMessage(false); });
}

void RQRequestViewController::dismissViewControllerAnimated(platform::Animated animated, Completion completion)
{
    // The presentation may have moved the screen (a keyboard, a sheet); the rider comes back to it
    // where it was.
    const double y = view()->frame().origin.y;
    // Puts back only the vertical origin; horizontal place and size stay as the dismissal left
    // them. It runs twice, right after the dismissal has been started and again when it completes,
    // since either may move the view. The weak reference covers a completion that comes after the
    // screen is gone.
    auto keepPlace = [weak = std::weak_ptr(sharedAs<RQRequestViewController>()), y] {
        if (auto self = weak.lock()) {
            auto frame = self->view()->frame();
            frame.origin.y = y;
            self->view()->setFrame(frame);
        }
    };
    // The place is restored before the caller's completion runs, so that code already finds the
    // screen where it belongs.
    RQViewController::dismissViewControllerAnimated(animated, [keepPlace, completion = std::move(completion)] {
        keepPlace();
        if (completion)
            completion();
    });
    keepPlace();
}

void RQRequestViewController::didUpdateModelWithPing()
{
    // A message becomes eligible at a ping only while the rider is on the plain screen.
    if (mayShowMessageAtPing())
        messagePropertiesChanged(nullptr);
}

// The pricing details hold a message back only where a vehicle selection view exists; on a screen
// without one, the confirm step and the menu alone decide.
bool RQRequestViewController::mayShowMessageAtPing() const
{
    if (m_state.isConfirmingRequest)
        return false;
    if (m_views.vehicleSelectionView && m_views.vehicleSelectionView->isShowingPricingDetails())
        return false;
    return !isShowingMenu();
}

// Passes the coordinate on as given, leaving the request record's pickup to the caller. Before the
// view is loaded there is no map and the call has no effect.
void RQRequestViewController::setCenterCoordinate(double latitude, double longitude)
{
    if (m_views.requestMapView && m_views.requestMapView->mapController())
        m_views.requestMapView->mapController()->setCenterCoordinate(platform::Coordinate2D { latitude, longitude });
}

// The configuration wins over the product. Without it the answer follows the selected product and
// may change with each selection, so ask again rather than keep it; no selected product means no.
bool RQRequestViewController::isNewConfirmationEnabled() const
{
    if (RQSharedAppConfigRider()->isNewConfirmationEnabled())
        return true;
    const auto product = selectedVehicleView();
    return product && product->confirmationType() == 1;
}

bool RQRequestViewController::isShowingMenu() const
{
    const auto panel = RQPanelNavigation::of(*this);
    return panel && panel->isShowingMenu();
}

// Follows the laid-out status alone, and lets the confirm step count only while looking. Compare
// tripStateForAnalytics: when the rider model already says dispatching but the screen is still
// laid out for looking, this gives "looking" and that one "dispatching". The two also spell their
// names differently, so they cannot stand in for each other.
std::optional<std::string> RQRequestViewController::analyticsImpressionEventName() const
{
    switch (m_state.status) {
    case kStatusLooking:
        return m_state.isConfirmingRequest ? "confirming" : "looking";
    case kStatusDispatching:
        return "dispatching";
    case kStatusWaitingForPickup:
        switch (tripDriverStatus()) {
        case kRQDriverStatusAccepted:
            return "accepted";
        case kRQDriverStatusArrived:
            return "arriving_now";
        default:
            return std::nullopt;
        }
    case kStatusOnTrip:
        return "on_trip";
    default:
        return std::nullopt;
    }
}

// Checked in order of precedence: the confirm step beats any status, then dispatching by either
// the screen or the rider model, and only then the laid-out status.
std::optional<std::string> RQRequestViewController::tripStateForAnalytics() const
{
    if (m_state.isConfirmingRequest)
        return "confirming";
    if (m_state.status == kStatusDispatching || riderStatus() == kStatusDispatching)
        return "dispatching";
    switch (m_state.status) {
    case kStatusLooking:
        return "looking";
    case kStatusOnTrip:
        return "onTrip";
    case kStatusWaitingForPickup:
        switch (tripDriverStatus()) {
        case kRQDriverStatusAccepted:
            return "accepted";
        case kRQDriverStatusArrived:
            return "arrivingNow";
        default:
            return std::nullopt;
        }
    default:
        return std::nullopt;
    }
}

// Any of the three is enough. The last one also catches screens that were presented over this one
// without being recorded in m_modal.
bool RQRequestViewController::isModalDisplayed() const
{
    return m_modal.displayedModal || m_modal.displayedModalType != 0 || presentedViewController();
}

// Paired with panelNavigationControllerDidCloseMenu, which restores the title bar only once the
// menu has fully closed, so the bar stays invisible while the menu slides away.
void RQRequestViewController::panelNavigationControllerWillShowMenu(RQPanelNavigationViewController&)
{
    if (const auto& bar = titleBar())
        bar->setAlpha(0);
    dismissMessage(false);
}

// Keeps screen readers from reaching the map while the menu is open; the closing callback must
// undo it, or the map would stay out of their reach.
void RQRequestViewController::panelNavigationControllerDidShowMenu(RQPanelNavigationViewController&)
{
    if (m_views.requestMapView)
        m_views.requestMapView->setAccessibilityElementsHidden(true);
}

// The overlay is raised among the window's own subviews, and before the closing movement starts,
// so that it already lies on top while the panel slides back.
void RQRequestViewController::panelNavigationControllerWillCloseMenu(RQPanelNavigationViewController&)
{
    if (m_views.dispatchOverlayView) {
        if (auto window = view()->window())
            window->bringSubviewToFront(*m_views.dispatchOverlayView);
    }
}

void RQRequestViewController::panelNavigationControllerDidCloseMenu(RQPanelNavigationViewController&)
{
    if (const auto& bar = titleBar())
        bar->setAlpha(1);
    updateMapPaddingAnimated(true);
    if (m_views.requestMapView) {
        m_views.requestMapView->setAccessibilityElementsHidden(false);
        if (const auto& controller = m_views.requestMapView->mapController())
            controller->mapView()->setNeedsLayout();
    }
}

} // namespace rider
