/*
 * Runs the request screen's map on a controller for the configured engine and keeps vehicles,
 * pins, camera and gestures in step with it. The controller calls back for annotation views, for
 * their arrival and removal and for region changes, and this view passes the relevant events on to
 * its own delegate. Vehicle and pin members record what is meant to be on the map, so updates
 * change the record and the controller together. When the configured engine changes, a new
 * controller takes over the camera state and the movable annotations. Construction goes through
 * create(), because setup needs the view to be shared already.
 */
#include "rider/Map/RQRequestMapView.h"

#include "rider/Map/RQAnnotation.h"
#include "rider/Map/RQGoogleMapController.h"
#include "rider/Map/RQMapKitMapController.h"
#include "rider/Map/RQRealTimeAnnotationView.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQDriver.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQLogSink.h"
#include "rider/Models/RQVehiclePathPoint.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQCrossFadeButton.h"
#include "rider/UI/RQEtaSpinnerView.h"
#include "rider/UI/RQSpinnerView.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Control.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <algorithm>

namespace rider {

namespace {

constexpr unsigned kCenterOnTripButtonStyle = 14;
constexpr double kCenterOnTripButtonSize = 60;
constexpr auto kLongPressDuration = std::chrono::milliseconds(300);
constexpr auto kButtonFadeDuration = std::chrono::milliseconds(200);
constexpr const char* kRealTimeAnnotationViewIdentifier = "real_time_annotation_view";

// Empty until a factory is set; makeMapController() then builds the real controller for the
// engine. A factory set later affects just controllers made after that.
RQRequestMapView::MapControllerFactory& mapControllerFactory()
{
    static RQRequestMapView::MapControllerFactory factory;
    return factory;
}

std::shared_ptr<RQMapController> makeMapController(RQMapEngine engine)
{
    if (const auto& factory = mapControllerFactory())
        return factory(engine);
    if (engine == RQMapEngine::Apple)
        return RQMapKitMapController::create();
    return RQGoogleMapController::create();
}

// The match is exact, so a missing value or a different spelling such as "google" is logged as
// unknown and falls back to Google.
RQMapEngine configuredMapEngine()
{
    const auto config = RQAppConfigRider::sharedInstance();
    const auto& engine = config ? config->mapEngine() : std::nullopt;
    if (engine == "Google") {
        RQLogLine("map engine is now Google Maps");
        return RQMapEngine::Google;
    }
    if (engine == "Apple") {
        RQLogLine("map engine is now Apple MapKit Maps");
        return RQMapEngine::Apple;
    }
    RQLogLine("unknown map engine " + engine.value_or("(null)") + ", defaulting to Google Maps");
    return RQMapEngine::Google;
}

// Chooses what recreateMapControllerIfNeeded() carries over to a new engine's map; annotations of
// other types are not moved.
bool isMovableAnnotation(const std::shared_ptr<RQAnnotation>& annotation)
{
    return std::dynamic_pointer_cast<RQRealTimeAnnotation>(annotation) || std::dynamic_pointer_cast<RQLocationAnnotation>(annotation);
}

// Two missing locations count as the same place, while a missing and a present one differ.
bool sameLocation(const std::shared_ptr<RQLocation>& a, const std::shared_ptr<RQLocation>& b)
{
    if (!a || !b)
        return a == b;
    return a->isEqual(*b);
}

} // namespace

// MARK: Creation

std::shared_ptr<RQRequestMapView> RQRequestMapView::create(const platform::Rect& frame, float mapPadding)
{
    auto view = std::make_shared<RQRequestMapView>(frame, mapPadding);
    view->setUp();
    return view;
}

RQRequestMapView::RQRequestMapView(const platform::Rect& frame, float mapPadding)
    : m_mapPadding(mapPadding)
{
    setFrame(frame);
    setBackgroundColor(platform::Color::clear());
}

void RQRequestMapView::setUp()
{
    // Needs shared_from_this() to become the controller's delegate, which is why this runs from
    // setUp() and not from the constructor.
    recreateMapControllerIfNeeded();

    m_centerMapOnTripButton = RQCrossFadeButton::buttonWithStyle(kCenterOnTripButtonStyle);
    // The vertical position of 0 is provisional; setCenterButtonDistanceFromBottom() places the
    // button once the map padding is known.
    m_centerMapOnTripButton->setFrame(
        { bounds().maxX() - kCenterOnTripButtonSize, 0, kCenterOnTripButtonSize, kCenterOnTripButtonSize });
    m_centerMapOnTripButton->setImageEdgeInsets({ 10, 10, 0, 0 });
    m_centerMapOnTripButton->setAlpha(0);
    // A flexible top margin keeps the button's distance from the bottom when the view changes
    // height.
    m_centerMapOnTripButton->setAutoresizingMask(platform::AutoresizingMask::FlexibleTopMargin);
    m_centerMapOnTripButton->setImage(platform::Image::named("driverconfirm_center_icon"), platform::ControlState::Normal);
    m_centerMapOnTripButton->setImage(
        platform::Image::named("driverconfirm_center_icon_down"), platform::ControlState::Highlighted);
    m_centerMapOnTripButton->addTarget(this, [](RQRequestMapView& self, platform::Control&) { self.centerOnTripMapButtonAction(); },
        platform::ControlEvent::TouchUpInside);
    m_centerMapOnTripButton->setAccessibilityLabel(RQSharedLocalizationRider()->localizationForStringKey("center_map"));
    addSubview(m_centerMapOnTripButton);

    m_locationWillChangeFromTouch = true;
    // The block holds the view weakly, so the subscription does not keep the view alive.
    m_configObserver = platform::NotificationCenter::defaultCenter().addObserver(kAppConfigRiderPropChangedNotification, nullptr,
        platform::weakBlock(this, [](RQRequestMapView& self, const platform::Notification& notification) {
            self.appConfigRiderPropertiesChanged(notification);
        }));
}

RQRequestMapView::~RQRequestMapView()
{
    // Nothing may fire into the view once it is gone.
    deleteMapRegionDidChangeTimer();
    deleteMapZoomDidChangeTimer();
    if (m_mapController) {
        // Animated views sit in a list shared by all maps, so they are taken out while the
        // controller can still name them.
        stopVehicleAnimations(*m_mapController);
        m_mapController->setDelegate({});
    }
    m_configObserver.reset();
}

void RQRequestMapView::setMapControllerFactory(MapControllerFactory factory)
{
    mapControllerFactory() = std::move(factory);
}

// MARK: The engine

void RQRequestMapView::recreateMapControllerIfNeeded()
{
    const RQMapEngine engine = configuredMapEngine();
    // A notification that repeats the current engine ends here, and the existing map and its
    // annotations stay untouched.
    if (m_mapController && m_mapEngine == engine)
        return;

    auto controller = makeMapController(engine);
    auto mapView = controller->mapView();
    if (mapView) {
        // The map reaches above the view by the padding while its bottom edge stays in place. With
        // a padding of 20 and a height of 480, it starts at -20 and is 500 high, so it still ends
        // at 480.
        mapView->setFrame({ 0, -m_mapPadding, bounds().width(), bounds().height() + m_mapPadding });
        mapView->setAutoresizingMask(platform::AutoresizingMask::FlexibleHeight);
        // Index 0 puts the map beneath the centre button, also when a later engine change inserts
        // a new map.
        insertSubview(mapView, 0);
    }

    auto old = m_mapController;
    if (old) {
        if (auto oldView = old->mapView())
            oldView->removeFromSuperview();
        // The new map opens on the region, user location setting and padding of the old one, so
        // the rider keeps the same view of the map.
        controller->setRegion(old->region());
        controller->setShowsUserLocation(old->showsUserLocation());
        controller->setMapPadding(old->mapPadding());
    } else {
        controller->setShowsUserLocation(true);
    }

    // Set after the camera state is copied, so that copying is not reported to this view as a
    // region change, and before annotations are added, because the controller asks its delegate
    // for their views.
    controller->setDelegate(std::static_pointer_cast<RQRequestMapView>(shared_from_this()));
    if (mapView)
        attachGestureRecognizers(*mapView);

    if (old) {
        for (const auto& annotation : old->annotations()) {
            if (!isMovableAnnotation(annotation))
                continue;
            if (std::dynamic_pointer_cast<RQRealTimeAnnotation>(annotation)) {
                // The old view is bound to the old controller, so it leaves the shared stepping
                // here; the new controller gets its own view through
                // mapControllerViewForAnnotation().
                if (auto view = std::dynamic_pointer_cast<RQRealTimeAnnotationView>(old->viewForAnnotation(annotation)))
                    view->stopAnimations();
            }
            old->removeAnnotation(annotation);
            controller->addAnnotation(annotation, false);
        }
        // Detached after the move, so the old controller can still report the removals above but
        // nothing later.
        old->setDelegate({});
    }

    // Replaced last. Callbacks during the move therefore have to use the controller passed to them
    // and not this member, which still names the old one.
    m_mapController = std::move(controller);
    m_mapEngine = engine;
}

void RQRequestMapView::attachGestureRecognizers(platform::View& mapView)
{
    auto self = std::static_pointer_cast<RQRequestMapView>(shared_from_this());
    std::weak_ptr<platform::GestureRecognizerDelegate> asDelegate = self;

    auto doubleTap = platform::TapGestureRecognizer::create();
    doubleTap->setNumberOfTapsRequired(2);
    doubleTap->addTarget(this, [](RQRequestMapView& view, platform::GestureRecognizer& r) { view.gestureRecognizerDidDoubleTap(r); });

    auto longPress = std::make_shared<platform::LongPressGestureRecognizer>();
    longPress->setMinimumPressDuration(kLongPressDuration);
    longPress->addTarget(this, [](RQRequestMapView& view, platform::GestureRecognizer& r) { view.gestureRecognizerDidLongPress(r); });

    // Without an action: any pan reaches gestureRecognizerShouldReceiveTouch, and the single tap
    // waits for it to fail.
    auto pan = std::make_shared<platform::PanGestureRecognizer>();

    auto tap = platform::TapGestureRecognizer::create();
    tap->setNumberOfTapsRequired(1);
    tap->addTarget(this, [](RQRequestMapView& view, platform::GestureRecognizer& r) { view.gestureRecognizerDidTap(r); });
    // Without this, a double tap would also be reported as a single tap. The price is that a
    // single tap is reported after the double tap has failed.
    tap->requireToFail(doubleTap);
    tap->requireToFail(pan);

    for (const std::shared_ptr<platform::GestureRecognizer>& recognizer :
        { std::static_pointer_cast<platform::GestureRecognizer>(doubleTap), std::static_pointer_cast<platform::GestureRecognizer>(longPress),
            std::static_pointer_cast<platform::GestureRecognizer>(pan), std::static_pointer_cast<platform::GestureRecognizer>(tap) }) {
        // All four recognizers share this delegate, so a touch offered to one of them reaches
        // gestureRecognizerShouldReceiveTouch() and ends user tracking.
        recognizer->setDelegate(asDelegate);
        mapView.addGestureRecognizer(recognizer);
    }
}

void RQRequestMapView::appConfigRiderPropertiesChanged(const platform::Notification& notification)
{
    // The notification carries the names of the changed properties; a payload without an array of
    // names is ignored.
    const platform::Json* changed = platform::jsonFind(notification.userInfo(), kAppConfigRiderPropChangedKey);
    if (!changed || !changed->is_array())
        return;
    const bool engineChanged = std::any_of(changed->begin(), changed->end(),
        [](const platform::Json& key) { return key.is_string() && key.get<std::string>() == "mapEngine"; });
    if (!engineChanged)
        return;
    recreateMapControllerIfNeeded();
    // The new map took over its region before this view became its delegate, so the end of the
    // change is announced by hand for listeners that read the map's region.
    if (auto d = delegate())
        d->mapRegionDidEndChange(*this);
}

// MARK: Vehicles

void RQRequestMapView::updateWithDriver(const std::shared_ptr<RQDriver>& driver, const std::optional<RQVehiclePathPoints>& pathPoints,
    const std::optional<std::string>& vehicleUuid, std::int64_t vehicleViewId)
{
    // A missing path and an empty one differ: a missing path is replaced by one point at the
    // driver's location, while an empty one adds no points and creates no new vehicle.
    RQVehiclePathPoints points;
    if (pathPoints) {
        points = *pathPoints;
    } else {
        auto point = std::make_shared<RQVehiclePathPoint>();
        if (driver && driver->location())
            point->setLocationCoordinate2D(driver->location()->locationCoordinate2D());
        point->setCourse(0);
        // Stamped with the current time, so successive calls build up a path and the marker glides
        // from one driver location to the next.
        point->setEpoch(platform::Clock::current().millisecondsSince1970());
        points.push_back(std::move(point));
    }
    // Passing a single vehicle drops all others from the map, which lets driverAnnotation() find
    // this one. The fixed key makes repeated calls without an id update the same marker.
    applyVehiclePaths({ { vehicleUuid.value_or("0000"), std::move(points) } }, vehicleViewId);
}

void RQRequestMapView::applyVehiclePaths(const std::map<std::string, RQVehiclePathPoints>& paths, std::int64_t vehicleViewId)
{
    // The paths are taken as the full set for one product, so vehicles missing from them are
    // dropped. So are vehicles of another product, because an annotation's product id is fixed at
    // creation. Ids are collected first, since erasing inside the loop would invalidate its
    // iterator.
    std::vector<std::string> toDrop;
    for (const auto& [uuid, annotation] : m_vehicleAnnotations) {
        if (annotation->vehicleViewId() != vehicleViewId || !paths.contains(uuid))
            toDrop.push_back(uuid);
    }
    for (const auto& uuid : toDrop) {
        auto annotation = m_vehicleAnnotations[uuid];
        // Forgotten before the fade begins, so a vehicle reported again meanwhile gets a fresh
        // annotation instead of the one that is fading out.
        m_vehicleAnnotations.erase(uuid);
        auto view = m_mapController->viewForAnnotation(annotation);
        // Without a view there is nothing to fade, so the annotation goes at once.
        if (!view) {
            m_mapController->removeAnnotation(annotation);
            continue;
        }
        // Removed from whichever controller shows the view once the fade ends.
        auto realTimeView = std::dynamic_pointer_cast<RQRealTimeAnnotationView>(view);
        std::weak_ptr<RQRealTimeAnnotationView> weakView = realTimeView;
        std::weak_ptr<RQMapController> fadingController = m_mapController;
        // The block keeps the annotation alive until the fade ends but holds the view and the
        // controller weakly, so a pending fade does not prolong the life of a map.
        m_mapController->fadeAnnotation(annotation, 0, kFadeDuration, [annotation, weakView, fadingController] {
            auto controller = fadingController.lock();
            if (auto shown = weakView.lock(); shown && shown->mapController())
                controller = shown->mapController();
            if (controller)
                controller->removeAnnotation(annotation);
        });
    }

    for (const auto& [uuid, points] : paths) {
        if (auto known = m_vehicleAnnotations.find(uuid); known != m_vehicleAnnotations.end()) {
            // The marker stays on the map and picks up the new path at its next animation step.
            known->second->addPathPoints(points);
            continue;
        }
        // A vehicle without a reported position has nowhere to be drawn.
        if (std::none_of(points.begin(), points.end(), [](const auto& point) { return point != nullptr; }))
            continue;
        auto annotation = std::make_shared<RQRealTimeAnnotation>(uuid, vehicleViewId, points);
        // Recorded before it is added, because the controller may ask for the view straight away
        // and that code compares the vehicle with driverAnnotation().
        m_vehicleAnnotations[uuid] = annotation;
        m_mapController->addAnnotation(annotation, false);
    }
}

void RQRequestMapView::clearDrivers()
{
    RQAnnotationList vehicles;
    // Collected from the controller and not from the record, so that vehicles still fading out,
    // which have already left the record, are removed too.
    for (const auto& annotation : m_mapController->annotations()) {
        if (std::dynamic_pointer_cast<RQRealTimeAnnotation>(annotation))
            vehicles.push_back(annotation);
    }
    m_mapController->removeAnnotations(vehicles);
    m_vehicleAnnotations.clear();
}

std::shared_ptr<RQRealTimeAnnotation> RQRequestMapView::driverAnnotation() const
{
    // A vehicle counts as the driver's when it is the sole one recorded; with none or several the
    // result is null.
    return m_vehicleAnnotations.size() == 1 ? m_vehicleAnnotations.begin()->second : nullptr;
}

std::vector<std::shared_ptr<RQRealTimeAnnotation>> RQRequestMapView::vehicleAnnotations() const
{
    std::vector<std::shared_ptr<RQRealTimeAnnotation>> result;
    for (const auto& entry : m_vehicleAnnotations)
        result.push_back(entry.second);
    return result;
}

void RQRequestMapView::stopVehicleAnimations(RQMapController& controller)
{
    for (const auto& annotation : controller.annotations()) {
        if (!std::dynamic_pointer_cast<RQRealTimeAnnotation>(annotation))
            continue;
        if (auto view = std::dynamic_pointer_cast<RQRealTimeAnnotationView>(controller.viewForAnnotation(annotation)))
            view->stopAnimations();
    }
}

// MARK: Pins

void RQRequestMapView::updateWithPickupDropOffNewAnnotation(
    const std::shared_ptr<RQPickupLocationAnnotation>& newAnnotation, const std::shared_ptr<RQPickupLocationAnnotation>& oldAnnotation)
{
    // Updates a pin in place: the old annotation stays on the map and takes over the new values,
    // so the view is looked up by the old one. After a tap both arguments are the same object; the
    // copies then change nothing and the call serves to redraw the pin.
    auto view = std::dynamic_pointer_cast<RQPickupLocationAnnotationView>(m_mapController->viewForAnnotation(oldAnnotation));
    if (!view)
        return;
    // A fresh pin keeps the display mode the rider chose.
    newAnnotation->setShowingTime(oldAnnotation->isShowingTime());
    // Differing types arrive here from showPickupAnnotation(); showDropoffAnnotation() replaces
    // the pin in that case.
    if (newAnnotation->type() != oldAnnotation->type()) {
        view->updateViewWithAnnotation(newAnnotation);
        return;
    }
    switch (newAnnotation->type()) {
    case kRQPickupLocationAnnotationTypePickupEta:
    case kRQPickupLocationAnnotationTypeDropoffEta:
        // The old annotation remains the recorded one, so it has to carry the current ETA for
        // later taps and redraws.
        oldAnnotation->setEtaString(newAnnotation->etaString());
        oldAnnotation->setShowingTime(newAnnotation->isShowingTime());
        view->updateEtaWithAnnotation(newAnnotation);
        break;
    case kRQPickupLocationAnnotationTypeDropoffFareQuote:
        // The quote is copied for the same reason: the annotation on the map must match what its
        // view shows.
        oldAnnotation->setFareQuoteString(newAnnotation->fareQuoteString());
        oldAnnotation->setFareTagline(newAnnotation->fareTagline());
        view->updateFareQuoteWithAnnotation(newAnnotation);
        break;
    default:
        break;
    }
}

void RQRequestMapView::showPickupAnnotation(const std::shared_ptr<RQPickupLocationAnnotation>& annotation, bool animated)
{
    if (!annotation)
        return;
    // A pin at an unchanged location is refreshed where it stands, which avoids removing it and
    // animating it in again.
    if (m_pickupAnnotation && sameLocation(m_pickupAnnotation->location(), annotation->location())) {
        updateWithPickupDropOffNewAnnotation(annotation, m_pickupAnnotation);
        return;
    }
    if (m_pickupAnnotation)
        m_mapController->removeAnnotation(m_pickupAnnotation);
    m_mapController->addAnnotation(annotation, animated);
    m_pickupAnnotation = annotation;
}

void RQRequestMapView::showDropoffAnnotation(const std::shared_ptr<RQPickupLocationAnnotation>& annotation)
{
    if (!annotation)
        return;
    // A dropoff whose type changes at the same place is swapped without animation, while one at a
    // new place is animated in. For example, a plain dropoff that gains an ETA changes its look
    // without dropping onto the map again.
    const bool sameSpot = m_dropoffAnnotation && sameLocation(m_dropoffAnnotation->location(), annotation->location());
    if (sameSpot && m_dropoffAnnotation->type() == annotation->type()) {
        updateWithPickupDropOffNewAnnotation(annotation, m_dropoffAnnotation);
        return;
    }
    if (m_dropoffAnnotation)
        m_mapController->removeAnnotation(m_dropoffAnnotation);
    m_mapController->addAnnotation(annotation, !sameSpot);
    m_dropoffAnnotation = annotation;
}

void RQRequestMapView::showOtherRiderPickupAnnotation(const std::shared_ptr<RQPickupLocationAnnotation>& annotation)
{
    // The co-rider's pin is replaced on each call, even at the same place, and a null annotation
    // just clears it.
    if (m_otherRiderPickupLocation)
        m_mapController->removeAnnotation(m_otherRiderPickupLocation);
    if (annotation)
        m_mapController->addAnnotation(annotation, false);
    m_otherRiderPickupLocation = annotation;
}

void RQRequestMapView::showOtherRiderDropoffAnnotation(const std::shared_ptr<RQPickupLocationAnnotation>& annotation)
{
    if (m_otherRiderDropoffLocation)
        m_mapController->removeAnnotation(m_otherRiderDropoffLocation);
    if (annotation)
        m_mapController->addAnnotation(annotation, false);
    m_otherRiderDropoffLocation = annotation;
}

void RQRequestMapView::clearOtherRiderAnnotations()
{
    // Passing null removes the pin and resets its record in one step.
    showOtherRiderPickupAnnotation(nullptr);
    showOtherRiderDropoffAnnotation(nullptr);
}

void RQRequestMapView::removeDropoffAnnotation()
{
    if (m_dropoffAnnotation)
        m_mapController->removeAnnotation(m_dropoffAnnotation);
    m_dropoffAnnotation = nullptr;
}

void RQRequestMapView::clearPins()
{
    // Takes away the pins of both riders and the route line but leaves the vehicles, which
    // clearDrivers() handles.
    if (m_pickupAnnotation)
        m_mapController->removeAnnotation(m_pickupAnnotation);
    if (m_dropoffAnnotation)
        m_mapController->removeAnnotation(m_dropoffAnnotation);
    m_pickupAnnotation = nullptr;
    m_dropoffAnnotation = nullptr;
    clearOtherRiderAnnotations();
    m_mapController->clearRouteLine();
}

// MARK: The camera

void RQRequestMapView::setCenterWithCoordinate(platform::Coordinate2D coordinate, RQMapZoomLevel zoomLevel)
{
    // With the flag down, region changes reported during this call are not announced to the
    // delegate as begun. The end of the change is still announced.
    m_locationWillChangeFromTouch = false;
    m_mapController->setCenterCoordinate(coordinate, zoomLevel, defaultAnimationSpeed());
    m_locationWillChangeFromTouch = true;
}

void RQRequestMapView::setCenterWithCoordinate(platform::Coordinate2D coordinate)
{
    // Same guard as in the overload with a zoom level; this one passes no zoom to the controller.
    m_locationWillChangeFromTouch = false;
    m_mapController->setCenterCoordinate(coordinate, defaultAnimationSpeed());
    m_locationWillChangeFromTouch = true;
}

void RQRequestMapView::setPickupLocation(const std::shared_ptr<RQLocation>& location, bool /*animated*/)
{
    // Keeps its own copy, separate from the object the caller holds.
    m_pickupLocation = location ? std::static_pointer_cast<RQLocation>(location->copy()) : nullptr;
    if (!m_pickupLocation)
        return;
    const platform::Coordinate2D target = m_pickupLocation->locationCoordinate2D();
    const platform::Coordinate2D center = m_mapController->centerCoordinate();
    // An exact match with the current centre needs no camera move, so none is started.
    if (center.latitude == target.latitude && center.longitude == target.longitude)
        return;
    setCenterWithCoordinate(target);
}

void RQRequestMapView::setMapPadding(const platform::EdgeInsets& insets, bool animated)
{
    m_mapController->setMapPadding(insets, animated);
    const auto mapView = m_mapController->mapView();
    const double mapViewY = mapView ? mapView->frame().y() : 0;
    // The map view normally starts at minus m_mapPadding, so both terms cancel and the button sits
    // at the bottom inset. With an inset of 100 and a padding of 20, the sum is 100 + 20 - 20 =
    // 100.
    setCenterButtonDistanceFromBottom(static_cast<float>(insets.bottom - mapViewY - m_mapPadding));
}

// MARK: The centre-on-trip button and tracking

void RQRequestMapView::setShowsCenterOnTripButton(bool shows, bool animated)
{
    // A repeated request returns here and does not start another fade.
    if (shows == m_showsCenterOnTripButton)
        return;
    m_showsCenterOnTripButton = shows;
    // The fade block holds the button itself, so it does not depend on this view's lifetime.
    auto button = m_centerMapOnTripButton;
    animate(animated, kButtonFadeDuration, [button, shows] { button->setAlpha(shows ? 1 : 0); });
}

void RQRequestMapView::setCenterButtonDistanceFromBottom(float distance)
{
    platform::Rect frame = m_centerMapOnTripButton->frame();
    // The distance is measured from the view's bottom to the button's lower edge. A height of 480
    // and a distance of 100 give 480 - 100 - 60 = 320 as the top.
    frame.origin.y = bounds().height() - distance - kCenterOnTripButtonSize;
    m_centerMapOnTripButton->setFrame(frame);
}

void RQRequestMapView::setUserTrackingEnabled(bool enabled)
{
    setUserTrackingEnabled(enabled, true);
}

void RQRequestMapView::setUserTrackingEnabled(bool enabled, bool updateCenterButton)
{
    if (enabled == m_userTrackingEnabled)
        return;
    m_userTrackingEnabled = enabled;
    // The button is the opposite of tracking: it appears when the map stops following and fades
    // when following resumes.
    if (updateCenterButton)
        setShowsCenterOnTripButton(!enabled, true);
}

void RQRequestMapView::centerOnTripMapButtonAction()
{
    if (auto d = delegate())
        d->didClickCenterButton(*this);
}

// MARK: Gestures

bool RQRequestMapView::gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer&, const platform::Touch&)
{
    // Touching the map ends tracking before any gesture is recognized, and leaves the centre
    // button as it is. Returning true lets the touch go on to the recognizer.
    setUserTrackingEnabled(false, false);
    return true;
}

bool RQRequestMapView::gestureRecognizerShouldRecognizeSimultaneously(platform::GestureRecognizer&, platform::GestureRecognizer&)
{
    // Lets these recognizers work alongside others on the map view, so watching for taps does not
    // block panning and zooming.
    return true;
}

void RQRequestMapView::gestureRecognizerDidTap(platform::GestureRecognizer&)
{
    if (auto d = delegate())
        d->didTapMapView(*this);
}

void RQRequestMapView::gestureRecognizerDidDoubleTap(platform::GestureRecognizer& recognizer)
{
    // Filters on the state so that other state changes of the recognizer are not passed on as
    // double taps.
    if (recognizer.state() != platform::GestureRecognizerState::Recognized)
        return;
    if (auto d = delegate())
        d->didDoubleTapMapView(*this);
}

void RQRequestMapView::gestureRecognizerDidLongPress(platform::GestureRecognizer& recognizer)
{
    auto d = delegate();
    if (!d)
        return;
    // Just the start and the end of a press are forwarded; changes in between, such as a moving
    // finger, are ignored.
    if (recognizer.state() == platform::GestureRecognizerState::Began)
        d->didBeginLongPressMapView(*this);
    else if (recognizer.state() == platform::GestureRecognizerState::Ended)
        d->didEndLongPressMapView(*this);
}

// MARK: What the controller reports

void RQRequestMapView::mapControllerRegionDidChange(RQMapController&, bool)
{
    // The first report of a movement counts as its beginning and further ones are swallowed until
    // it ends, unless the view is set to forward them all.
    if (m_mapViewRegionIsChanging && !m_forwardsAllRegionChanges)
        return;
    m_mapViewRegionIsChanging = true;
    // A movement that starts while an end is still pending cancels that end. Two quick swipes
    // therefore give the delegate two beginnings and a single end.
    deleteMapRegionDidChangeTimer();
    // The flag holds back just the beginning; the changing state above is set either way, so the
    // matching end still gets through.
    if (m_locationWillChangeFromTouch) {
        if (auto d = delegate())
            d->mapRegionDidBeginChange(*this);
    }
}

void RQRequestMapView::mapControllerRegionDidEndChange(RQMapController&, bool)
{
    // An end without a recorded beginning is dropped.
    if (!m_mapViewRegionIsChanging)
        return;
    m_mapViewRegionIsChanging = false;
    deleteMapRegionDidChangeTimer();
    // The end is announced after a short delay, so that a chain of movements settles first. The
    // block holds the view weakly.
    m_mapRegionDidEndChangeTimer = platform::Timer::scheduled(kChangeEndDelay, platform::Timer::Repeats::No,
        platform::weakBlock(this, [](RQRequestMapView& self, platform::Timer&) { self.mapRegionDidEndChangeTimerExpired(); }));
}

void RQRequestMapView::mapControllerZoomDidChange(RQMapController&, bool)
{
    // Zoom follows the same pattern as the region with its own state and timer, so either can end
    // while the other goes on. It has no check for changes made by code.
    if (m_mapViewZoomIsChanging && !m_forwardsAllRegionChanges)
        return;
    m_mapViewZoomIsChanging = true;
    deleteMapZoomDidChangeTimer();
    if (auto d = delegate())
        d->mapZoomDidBeginChange(*this);
}

void RQRequestMapView::mapControllerZoomDidEndChange(RQMapController&, bool)
{
    if (!m_mapViewZoomIsChanging)
        return;
    m_mapViewZoomIsChanging = false;
    deleteMapZoomDidChangeTimer();
    // Delayed like the region's end; a new zoom within the delay cancels it.
    m_mapZoomDidEndChangeTimer = platform::Timer::scheduled(kChangeEndDelay, platform::Timer::Repeats::No,
        platform::weakBlock(this, [](RQRequestMapView& self, platform::Timer&) { self.mapZoomDidEndChangeTimerExpired(); }));
}

void RQRequestMapView::mapRegionDidEndChangeTimerExpired()
{
    // Cleared before the delegate is called, so a camera move made in response does not find the
    // expired timer.
    m_mapRegionDidEndChangeTimer = nullptr;
    if (auto d = delegate())
        d->mapRegionDidEndChange(*this);
}

void RQRequestMapView::mapZoomDidEndChangeTimerExpired()
{
    m_mapZoomDidEndChangeTimer = nullptr;
    if (auto d = delegate())
        d->mapZoomDidEndChange(*this);
}

void RQRequestMapView::deleteMapRegionDidChangeTimer()
{
    // Invalidated first and then dropped, so a null member means that no end is pending.
    if (m_mapRegionDidEndChangeTimer)
        m_mapRegionDidEndChangeTimer->invalidate();
    m_mapRegionDidEndChangeTimer = nullptr;
}

void RQRequestMapView::deleteMapZoomDidChangeTimer()
{
    if (m_mapZoomDidEndChangeTimer)
        m_mapZoomDidEndChangeTimer->invalidate();
    m_mapZoomDidEndChangeTimer = nullptr;
}

void RQRequestMapView::mapControllerWillAddAnnotationViews(RQMapController& controller, const RQAnnotationViewList& views)
{
    for (const auto& view : views) {
        auto vehicleView = std::dynamic_pointer_cast<RQRealTimeAnnotationView>(view);
        if (!vehicleView)
            continue;
        // Hides the marker at once, so that mapControllerDidAddAnnotationViews() can fade it in
        // from nothing.
        controller.fadeAnnotation(vehicleView->annotation(), 0, platform::Duration::zero(), nullptr);
        // The view already has its controller from mapControllerViewForAnnotation(), so the marker
        // is turned to its course before it becomes visible.
        vehicleView->startAnimations();
    }
}

void RQRequestMapView::mapControllerDidAddAnnotationViews(RQMapController& controller, const RQAnnotationViewList& views)
{
    for (const auto& view : views) {
        // Just vehicles are faded in; pins keep whatever animation they were added with.
        if (std::dynamic_pointer_cast<RQRealTimeAnnotationView>(view))
            controller.fadeAnnotation(view->annotation(), 1, kFadeDuration, nullptr);
    }
}

void RQRequestMapView::mapControllerDidRemoveAnnotationViews(RQMapController&, const RQAnnotationViewList& views)
{
    for (const auto& view : views) {
        // A view waiting for reuse must not go on moving its former annotation. It joins the
        // stepping again when it is next added.
        if (auto vehicleView = std::dynamic_pointer_cast<RQRealTimeAnnotationView>(view))
            vehicleView->stopAnimations();
    }
}

void RQRequestMapView::mapControllerDidSelectAnnotationView(RQMapController& controller, const std::shared_ptr<RQAnnotationView>& view)
{
    if (!view)
        return;
    auto annotation = view->annotation();
    // Clears the selection right away, so the map does not keep the pin selected and another tap
    // can count as a new selection.
    controller.deselectAnnotation(annotation, false);
    if (auto pin = std::dynamic_pointer_cast<RQPickupLocationAnnotation>(annotation)) {
        // Each tap switches the ETA between minutes and clock time. The switch comes before the
        // calls below, because they redraw the pin from this value.
        pin->setShowingTime(!pin->isShowingTime());
        switch (pin->type()) {
        case kRQPickupLocationAnnotationTypeDropoff:
        case kRQPickupLocationAnnotationTypeDropoffEta:
            // The pin is normally the recorded dropoff itself, so this ends in an update in place
            // and not in a new pin.
            showDropoffAnnotation(pin);
            break;
        case kRQPickupLocationAnnotationTypeDropoffFareQuote:
            // A fare quote has no ETA to redraw, so the tap goes straight to the delegate.
            if (auto d = delegate())
                d->requestMapViewDidSelectFareQuoteAnnotation(*this, pin);
            break;
        case kRQPickupLocationAnnotationTypePickup:
        case kRQPickupLocationAnnotationTypePickupEta:
            // Redrawn before the delegate hears of the tap, so the delegate finds the pin in its
            // new display mode.
            showPickupAnnotation(pin, true);
            if (auto d = delegate())
                d->requestMapViewDidSelectPickupAnnotation(*this, pin);
            break;
        default:
            // Another rider's pin only changes its face: it must never become the rider's pickup.
            break;
        }
    } else if (auto vehicle = std::dynamic_pointer_cast<RQRealTimeAnnotation>(annotation); vehicle && vehicle == driverAnnotation()) {
        // Reached for the sole vehicle on the map; when several are shown, driverAnnotation() is
        // null and a tap on a vehicle is not reported.
        if (auto d = delegate())
            d->requestMapViewDidSelectDriverAnnotation(*this, vehicle);
    }
    // A second deselect follows after a delay. The controller is held weakly, because an engine
    // change may have replaced it by then.
    std::weak_ptr<RQMapController> weakController = controller.weakAs<RQMapController>();
    platform::dispatchAfterMain(kChangeEndDelay, [weakController, annotation] {
        if (auto c = weakController.lock())
            c->deselectAnnotation(annotation, false);
    });
}

void RQRequestMapView::didTapPickupLocationAnnotationView(const std::shared_ptr<RQPickupLocationAnnotationView>& view)
{
    // Taps on a bubble's own button take the same path as a selection made by the map, so both
    // behave alike.
    mapControllerDidSelectAnnotationView(*m_mapController, view);
}

// Each pin type has its own identifier because a reused view keeps the look it was built with.
// Sharing one between types could bring back, say, a plain picture for a pin that needs an ETA
// bubble.
std::string RQRequestMapView::reuseIdentifierForPinType(std::int32_t type)
{
    switch (type) {
    case kRQPickupLocationAnnotationTypePickup:
        return "pickup_annotation_view";
    case kRQPickupLocationAnnotationTypeDropoff:
        return "dropoff_annotation_view";
    case kRQPickupLocationAnnotationTypePickupEta:
        return "pickup_annotation_view_eta";
    case kRQPickupLocationAnnotationTypeDropoffEta:
        return "dropoff_annotation_view_eta";
    case kRQPickupLocationAnnotationTypeDropoffFareQuote:
        return "dropoff_annotation_view_fare_quote";
    case kRQPickupLocationAnnotationTypeOtherRiderPickup:
        return "pickup_other_rider_annotation_view";
    case kRQPickupLocationAnnotationTypeOtherRiderDropoff:
        return "dropoff_other_rider_annotation_view";
    default:
        return "";
    }
}

std::shared_ptr<RQAnnotationView> RQRequestMapView::mapControllerViewForAnnotation(
    RQMapController& controller, const std::shared_ptr<RQAnnotation>& annotation)
{
    if (auto pin = std::dynamic_pointer_cast<RQPickupLocationAnnotation>(annotation)) {
        const std::string identifier = reuseIdentifierForPinType(pin->type());
        auto view = std::dynamic_pointer_cast<RQPickupLocationAnnotationView>(controller.dequeueReusableAnnotationViewWithIdentifier(identifier));
        if (view) {
            // A reused view already has the look for this type, so its ETA is refreshed instead of
            // rebuilding it.
            view->updateEtaWithAnnotation(pin);
            // Not each look has an ETA badge, hence the check before its spinner is started again.
            if (view->etaSpinnerView())
                view->etaSpinnerView()->spinnerView()->startAnimating();
        } else {
            view = RQPickupLocationAnnotationView::create(pin, identifier);
            // Set just for new views; a reused one was created here earlier and still has its
            // delegate.
            view->setDelegate(std::static_pointer_cast<RQRequestMapView>(shared_from_this()));
        }
        view->setAnnotation(pin);
        return view;
    }
    if (auto vehicle = std::dynamic_pointer_cast<RQRealTimeAnnotation>(annotation)) {
        auto view = std::dynamic_pointer_cast<RQRealTimeAnnotationView>(
            controller.dequeueReusableAnnotationViewWithIdentifier(kRealTimeAnnotationViewIdentifier));
        // A reused view leaves the shared stepping before it is given another vehicle; it starts
        // again when the controller is about to add it.
        if (view)
            view->stopAnimations();
        else
            view = std::make_shared<RQRealTimeAnnotationView>(vehicle, kRealTimeAnnotationViewIdentifier);
        view->setMapController(controller.weakAs<RQMapController>());
        // The driver's marker goes behind the other annotations, so it does not cover the rider's
        // pins.
        view->setShowsBehindOtherAnnotations(vehicle == driverAnnotation());
        // Without this, a reused view would show the previous vehicle's picture until the new one
        // arrives.
        view->setImage(nullptr);
        // Has to come before the image request: the success block compares annotations, and a
        // picture delivered at once would otherwise be thrown away.
        view->setAnnotation(vehicle);
        std::weak_ptr<RQRealTimeAnnotationView> weakView = view;
        vehicle->imageWithSuccess(
            [weakView, vehicle](const std::shared_ptr<platform::Image>& image) {
                // By the time the picture arrives, the view may be gone or showing another
                // vehicle, and then the picture is ignored.
                auto shown = weakView.lock();
                if (shown && shown->annotation() == vehicle)
                    shown->setImage(image);
            },
            nullptr);
        return view;
    }
    return nullptr;
}

// MARK: The grey-out layer

std::shared_ptr<RQMapGrayoutView> RQMapGrayoutView::create(const platform::Rect& frame)
{
    auto view = std::make_shared<RQMapGrayoutView>(frame);
    auto tap = platform::TapGestureRecognizer::create();
    // The layer just reports the tap; whether it is dismissed is up to the delegate.
    tap->addTarget(view.get(), [](RQMapGrayoutView& self, platform::GestureRecognizer&) {
        if (auto d = self.delegate())
            d->mapGrayoutViewTap(self);
    });
    view->addGestureRecognizer(tap);
    return view;
}

RQMapGrayoutView::RQMapGrayoutView(const platform::Rect& frame)
{
    setFrame(frame);
    // At an opacity of 0.75, a quarter of the map's brightness still shows through.
    setBackgroundColor(RQColor::blackColor().withAlpha(0.75));
}

RQMapGrayoutView::~RQMapGrayoutView() = default;

} // namespace rider
