// The request screen redrawn by the shared models' change notifications: the city, the trip, the
// fare split, the return to the foreground and the end of adding a card. Each notification lists
// the changed property names in its user information.

#include "rider/Request/RQRequestViewController.h"

#include "rider/Request/RQRequestScreenSeam.h"

#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Map/RQAnnotation.h"
#include "rider/Models/FareSplit/RQFareSplit.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/Payment/RQRewardsProfile.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQCity.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQDriver.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/RQVehicle.h"
#include "rider/Networking/RQPushNotificationsSeam.h"
#include "rider/UI/RQNavigationController.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace rider {

namespace {

constexpr int kNavigationBackgroundSchemaWhite = 1;

// The changed property names a model notification carries under `key`; none without a
// notification (a handler run directly).
std::vector<std::string> changedKeys(const platform::Notification* notification, const char* key)
{
    // Each early return hands back this empty list, so a caller can't tell a missing notification
    // from one without usable names. Entries that are not strings are dropped: "driver", 3,
    // "vehicle" gives "driver" and "vehicle".
    std::vector<std::string> keys;
    if (!notification)
        return keys;
    const auto& info = notification->userInfo();
    if (!info.is_object())
        return keys;
    const auto found = info.find(key);
    if (found == info.end() || !found->is_array())
        return keys;
    for (const auto& name : *found) {
        if (name.is_string())
            keys.push_back(name.get<std::string>());
    }
    return keys;
}

bool contains(const std::vector<std::string>& keys, std::string_view name)
{
    return std::ranges::find(keys, name) != keys.end();
}

void presentWithoutNavigationBar(platform::ViewController& presenter, const std::shared_ptr<platform::ViewController>& screen)
{
    // The screen comes from a replaceable maker, which may return null; then nothing is presented.
    if (!screen)
        return;
    auto navigation = RQNavigationController::create(screen, kNavigationBackgroundSchemaWhite);
    navigation->setNavigationBarHidden(true);
    presenter.presentViewController(navigation, platform::Animated::Yes);
}

} // namespace

// With a picker on screen, only a change of "vehicleViewOrder" leads to a rebuild. Without one, as
// with the product panel or before the first products arrive, each call runs the whole method,
// even with no notification.
void RQRequestViewController::cityPropertiesChanged(const platform::Notification* notification)
{
    const auto keys = changedKeys(notification, kCityPropChangedKey);
    if (m_views.vehicleSelectionView && !contains(keys, "vehicleViewOrder")) {
        // The same products in the same order: the picker follows in place.
        if (contains(keys, "vehicleViews"))
            m_views.vehicleSelectionView->updateWithOrderedVehicleViews(RQSharedCityRider()->orderedVehicleViews());
        return;
    }

    const auto rider = RQSharedRider();
    // The confirm step belongs to a product of the old list, so it is cancelled before that list
    // is replaced. It stays only while the rider's status is dispatching; a missing rider counts
    // as not dispatching.
    if (m_state.isConfirmingRequest && (!rider || rider->status() != kStatusDispatching))
        cancelPickupConfirmation();

    const auto city = RQSharedCityRider();
    // Without a city the list is empty: the old picker is still removed, no new one is built, and
    // the buttons and the padding are refreshed at the end.
    const auto products = city ? city->orderedVehicleViews() : RQCityRider::VehicleViewList {};
    if (m_banner.vehicleTaglineView)
        removeBannerViewController(false, nullptr);
    // The old picker goes before the new list is looked at, so an empty list or a switch to the
    // product panel leaves none behind.
    if (m_views.vehicleSelectionView) {
        m_views.vehicleSelectionView->removeFromSuperview();
        m_views.vehicleSelectionView = nullptr;
    }

    if (!products.empty()) {
        if (m_state.isMapSunken)
            unsinkMapContainer(false, nullptr);
        if (usesProductPanel()) {
            if (m_views.productViewConfigurer)
                m_views.productViewConfigurer->updateBottomPanelForVehicleViewsChanged();
        } else if (auto picker
            = RQVehicleSelectionView::create(platform::Rect(0, 0, view()->bounds().width(), 0), products, false)) {
            // The picker is created with the full width and no height; its height comes from here,
            // and the origin is then set back to the container's corner.
            picker->sizeToFit();
            auto frame = picker->frame();
            frame.origin = {};
            picker->setFrame(frame);
            if (!RQSharedAppConfigRider()->vehicleViewTaglineEnabled())
                picker->setAutoresizingMask(platform::AutoresizingMask::FlexibleTopMargin);
            picker->setDelegate(sharedAs<RQRequestViewController>());
            m_views.topContainerView->addSubview(picker);
            m_views.vehicleSelectionView = picker;
            // The city can't be null here, because only a city yields a list that isn't empty. An
            // initial id that is missing or not a number becomes 0.
            const auto initial = city->initialVehicleViewId();
            const auto initialId = initial && initial->is_number() ? initial->get<std::int64_t>() : 0;
            // The picker takes a 32-bit id, while the analytics call below gets the 64-bit value.
            picker->setSelectedVehicleViewId(static_cast<std::int32_t>(initialId));
            RQSharedAnalyticsRider()->trackVisitOfVehicleViewId(platform::Json(initialId));
            // A list that changes during dispatch or a trip still builds the picker, hidden, so it
            // is in place when the rider is looking again.
            if (m_state.status != kStatusLooking)
                setVehicleSelectionViewHidden(true);
        }
        layoutVehicleSelectionViewAnimated(false);
        layoutMessageMapViewButtonAnimated(true);
    }

    updateButtonsForCurrentVehicleViewAnimated(true);
    updateMapPaddingAnimated(true);
}

void RQRequestViewController::tripPropertiesChanged(const platform::Notification* notification)
{
    const auto keys = changedKeys(notification, kTripPropChangedKey);
    const auto trip = RQTripRider::sharedInstance();
    if (!trip)
        return;

    std::shared_ptr<RQPickupLocationAnnotation> pickupAnnotation;
    // Built anew on each notification with the current arrival time, but put on the map only
    // further down, once the driver has accepted or arrived.
    if (trip->pickupLocation()) {
        pickupAnnotation = std::make_shared<RQPickupLocationAnnotation>(trip->pickupLocation());
        pickupAnnotation->setEtaString(trip->ETAString());
    }
    // Runs before the names are checked, so the destination follows each trip notification, even
    // one that names none of the properties below.
    if (const auto destination = trip->destinationLocation())
        setDestinationLocally(destination, false);

    // The rest redraws the driver, the map and the title bar, which depend on these four names. A
    // call without a notification has no names and ends here.
    if (!contains(keys, "driver") && !contains(keys, "vehicle") && !contains(keys, "pickupLocation")
        && !contains(keys, "ETAString"))
        return;

    const auto& driver = trip->driver();
    const auto& vehicle = trip->vehicle();
    // The driver can be drawn only when both driver and vehicle are known and the driver view
    // exists. While the screen is still dispatching, the update is left alone.
    if (m_state.status == kStatusDispatching || !driver || !vehicle || !m_views.driverView)
        return;

    m_views.driverView->updateWithDriver(driver, vehicle, false, false);
    m_views.requestMapView->updateWithDriver(driver, vehicle->pathPoints(), vehicle->UUID(), vehicle->vehicleViewID().value_or(0));

    const auto driverStatus = driver->status();
    if ((driverStatus == kRQDriverStatusAccepted || driverStatus == kRQDriverStatusArrived) && pickupAnnotation) {
        pickupAnnotation->setType(kRQPickupLocationAnnotationTypePickupEta);
        m_views.requestMapView->showPickupAnnotation(pickupAnnotation);
        // A route line with several legs is redrawn after the pickup annotation has been shown,
        // and only while the line should be visible.
        if (isMultiLegRouteline() && shouldShowRouteLine())
            updateMultiLegRouteline();
    }
    // The flag works once: it is cleared before centring, so later driver updates leave the map
    // where the rider has moved it. An update that names only "ETAString" doesn't use it up.
    if (driverStatus == kRQDriverStatusDrivingClient && m_state.mapShouldRecenter && contains(keys, "driver")) {
        m_state.mapShouldRecenter = false;
        centerMap();
    }
    // The driver may be reported as arrived many times; hasDriverArrived limits the centring and
    // the spoken announcement to the first report that names "driver" and has a pickup location.
    if (driverStatus == kRQDriverStatusArrived && !m_state.hasDriverArrived && pickupAnnotation && contains(keys, "driver")) {
        m_state.hasDriverArrived = true;
        centerMap();
        platform::Accessibility::announce(RQSharedLocalizationRider()->localizationForStringKey("driver_arriving_message"));
    }
    setupTitleBar();
    logImpression();
}

void RQRequestViewController::fareSplitPropertiesChanged(const platform::Notification* notification)
{
    // Of the fare split only the list of clients affects this screen, through the message button.
    if (contains(changedKeys(notification, kFareSplitPropChangedKey), "clients"))
        updateMessageMapViewButton();
}

void RQRequestViewController::appWillEnterForeground(const platform::Notification*)
{
    // The next trip change that names the driver while the driver is driving centres the map.
    const auto rider = RQSharedRider();
    // Only a trip under way sets the flag. In other states it keeps its value and is not cleared
    // here.
    if (rider && rider->status() == kStatusOnTrip)
        m_state.mapShouldRecenter = true;
}

void RQRequestViewController::handleLinkCardDidCompleteNotification(const platform::Notification*)
{
    const auto rider = RQSharedRider();
    const auto& profiles = rider ? rider->paymentProfiles() : std::nullopt;
    // Only the first payment profile is considered; a missing rider, a missing list and an empty
    // list all give null.
    const auto profile = profiles && !profiles->empty() ? profiles->front() : nullptr;
    auto& seam = RQRequestScreenSeam::shared();

    // The rewards offer goes before the notification sign-up, so at most one screen is presented.
    // The return stands outside the inner check: a due offer ends the method even when no maker is
    // set.
    if (profile && profile->rewardsProfile() && profile->rewardsProfile()->shouldRequestEnrollmentAfterAdding()) {
        if (const auto& make = seam.makeRewardsOptInViewController)
            presentWithoutNavigationBar(*this, make.function()(profile));
        return;
    }
    const auto& attempted = RQPushNotificationsSeam::shared().registrationForRemoteNotificationsAttempted;
    // The sign-up appears only when the app can tell whether registration was tried and the answer
    // is no. If that function isn't set, nothing is presented.
    if (attempted && !attempted.function()()) {
        if (const auto& make = seam.makePushNotificationSignUpViewController)
            presentWithoutNavigationBar(*this, make.function()());
    }
}

} // namespace rider
