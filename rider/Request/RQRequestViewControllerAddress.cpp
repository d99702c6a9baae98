// The request screen's address fields: taps on the address entry or the address overlay open the
// location search for the pickup or the destination, a place chosen there becomes the pickup or
// the destination, and the destination's clear button removes it.

#include "rider/Request/RQRequestViewController.h"

#include "rider/Request/RQAddressControl.h"
#include "rider/Request/RQAddressEntryView.h"

#include "rider/Analytics/RQAnalyticsDataEvent.h"
#include "rider/Analytics/RQAnalyticsEventComponents.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Location/RQLocationSearch.h"
#include "rider/Map/RQLocationSearchViewController.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQCoachMarkCutoutView.h"

namespace rider {

namespace {

// A pickup and a destination closer than this are the same place.
constexpr double kSamePlaceDistance = 20;
// The mode is set on the search screen when it is built and read back when a place is chosen, so
// one delegate can serve both fields.
constexpr int kSearchModePickup = 0;
constexpr int kSearchModeDestination = 1;
constexpr long kOpenedByTap = 0;
constexpr std::uint32_t kAlertActionCancel = 2;
constexpr std::uint32_t kAlertActionDefault = 1;

// The comparison is strict: 19.9 apart counts as the same place, exactly 20 does not.
bool closerThanSamePlace(const RQLocation& a, const RQLocation& b)
{
    return a.location().distanceFrom(b.location()) < kSamePlaceDistance;
}

// Takes localization keys, not finished text; both are looked up here before the alert is shown.
void showError(const std::string& titleKey, const std::string& messageKey)
{
    RQAlertController::alertControllerWithTitle(localized(titleKey), localized(messageKey), 0)->show();
}

} // namespace

// What the search screens tell the request screen, kept apart so that the screen's header needs
// none of theirs.
class RQRequestViewController::LocationSearchAnswers final : public RQLocationSearchViewControllerDelegate,
                                                             public RQModalViewControllerDelegate {
public:
    // Keeps a weak reference because the request screen owns this object through m_views; a strong
    // one would form a cycle and neither would be freed.
    explicit LocationSearchAnswers(std::weak_ptr<RQRequestViewController> screen)
        : m_screen(std::move(screen))
    {
    }

    // Passes the choice on unchanged. If the request screen is already gone, the choice is
    // dropped.
    void locationSearchViewControllerDidSelectLocation(RQLocationSearchViewController& search,
        const std::shared_ptr<RQLocation>& location, const std::optional<std::string>& resultType) override
    {
        if (auto screen = m_screen.lock())
            screen->locationSearchDidSelectLocation(search, location, resultType);
    }

    // A chosen place, the close button or backing out: the search screen goes either way.
    void didCloseModalViewController(RQModalViewController& search) override { dismiss(search); }
    void didCancelModalViewController(RQModalViewController& search) override { dismiss(search); }

private:
    void dismiss(RQModalViewController& search)
    {
        auto screen = m_screen.lock();
        // Only the search this screen presented: a dismissal with nothing presented would take the
        // request screen's own presenter off instead.
        if (screen && screen->presentedViewController().get() == &search)
            screen->dismissViewControllerAnimated(platform::Animated::Yes);
    }

    std::weak_ptr<RQRequestViewController> m_screen;
};

// Narrows the configured value to 0 or 1: 1 stays 1, and anything else, such as 2, becomes 0.
int RQRequestViewController::locationSearchEndpointForAppConfig() const
{
    return RQAppConfigRider::sharedInstance()->locationSearchEndpoint() == 1 ? 1 : 0;
}

// Reads the name from the address view in use rather than from the trip request. The result is
// empty when that view, its control or its location is missing, and the overlay is not consulted
// as a fallback while the new address entry is in use.
std::optional<std::string> RQRequestViewController::shownAddressName(bool pickup) const
{
    std::shared_ptr<RQLocation> shown;
    if (usesNewAddressEntry()) {
        if (const auto& entry = m_views.addressEntryViewController) {
            const auto control = pickup ? entry->pickupAddressControl() : entry->dropoffAddressControl();
            shown = control ? control->location() : nullptr;
        }
    } else if (const auto& overlay = m_views.addressOverlayView) {
        shown = pickup ? overlay->pickupLocation() : overlay->dropoffLocation();
    }
    return shown ? shown->displayName() : std::nullopt;
}

// Builds the search screen for either field but does not present it. Callers present it themselves
// and read the trip status back from it for their analytics.
std::shared_ptr<RQLocationSearchViewController> RQRequestViewController::makeLocationSearchViewController(
    int searchMode)
{
    const auto tripState = tripStateForAnalytics();
    // The cast gives null when the request holds no search of this type. The endpoint is then left
    // alone and the screen is created with a null search.
    const auto search = std::dynamic_pointer_cast<RQLocationSearch>(m_tripRequestInfo->locationSearch());
    if (search)
        search->setEndpoint(locationSearchEndpointForAppConfig());
    auto screen = RQLocationSearchViewController::create(
        search, RQSharedRider()->token(), shownAddressName(searchMode == kSearchModePickup));
    // Bound by reference so that the assignment below stores the object in m_views. It is created
    // on the first search and reused for later ones, and m_views keeps it alive between them.
    auto& answers = m_views.locationSearchAnswers;
    if (!answers)
        answers = std::make_shared<LocationSearchAnswers>(weakAs<RQRequestViewController>());
    // One object takes both roles: it receives the chosen place as delegate and dismisses the
    // screen as modal delegate.
    screen->setDelegate(answers);
    screen->setModalDelegate(answers);
    screen->setTripStatus(tripState);
    screen->setOpenReason(kOpenedByTap);
    screen->setSearchMode(searchMode);
    return screen;
}

void RQRequestViewController::didTapPickupLocation()
{
    auto search = makeLocationSearchViewController(kSearchModePickup);
    RQSharedAnalyticsRider()->logPickupLocationSearchDisplayWithReason(kOpenedByTap, search->tripStatus());
    RQSharedAnalyticsRider()->registerEvent(
        RQAnalyticsEventComponents::tapEventWithName("search_pickup_open_map"));
    // The callback holds the request screen weakly, so a pending presentation does not keep it
    // alive. The coach mark is weak as well and may already have gone.
    presentViewController(search, platform::Animated::Yes, [weak = weakAs<RQRequestViewController>()] {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto mark = self->m_views.noLocationCoachmarkView.lock())
            mark->dismiss();
    });
}

void RQRequestViewController::didTapDropoffLocation()
{
    // With no vehicle view selected, product is null, required is false and the search field keeps
    // its usual placeholder.
    const auto product = selectedVehicleView();
    const bool required
        = product && product->destinationEntryType() == kRQDestinationEntryRequiredNotEditable;
    auto search = makeLocationSearchViewController(kSearchModeDestination);
    if (required)
        search->setSearchFieldPlaceholderText(localized("destination_required"));
    const auto tripState = search->tripStatus();
    // The destination field is reset from the presentation callback, not before presenting. The
    // entry and the overlay are checked separately because either may be absent.
    presentViewController(search, platform::Animated::Yes, [weak = weakAs<RQRequestViewController>()] {
        auto self = weak.lock();
        if (!self)
            return;
        if (const auto& entry = self->m_views.addressEntryViewController) {
            entry->setDropoffDisplayState(0, false);
            entry->setDropoffPlaceholderText(std::nullopt);
        }
        if (const auto& overlay = self->m_views.addressOverlayView)
            overlay->resetDropoffLocationLabelToDefault();
        // The rider found the field the coach marks point at.
        self->dismissDestinationTutorials();
    });
    // Without a trip state neither the display nor the tap is recorded; the search screen is
    // presented all the same.
    if (tripState) {
        RQSharedAnalyticsRider()->logDestinationLocationSearchDisplayWithReason(kOpenedByTap, tripState);
        RQSharedAnalyticsRider()->registerEvent(
            RQAnalyticsEventComponents::tapEventWithName("search_dropoff_open_map"));
    }
}

// Removes the destination at once unless the rider is on a trip, when an alert asks first. The tap
// event is recorded in both cases, even if the rider then cancels.
void RQRequestViewController::didClearDropoffLocation()
{
    RQSharedAnalyticsRider()->registerEvent(
        RQAnalyticsEventComponents::tapEventWithName("destination_remove"));
    // Shared by the immediate path and the alert's ok action. The removal is tracked here, so a
    // cancelled alert does not count as one. The weak reference lets the alert outlive the screen
    // harmlessly.
    auto remove = [weak = weakAs<RQRequestViewController>()] {
        if (auto self = weak.lock()) {
            self->setDestination(nullptr);
            RQSharedAnalyticsRider()->trackDestinationRemoved();
        }
    };
    if (m_state.status != kStatusOnTrip) {
        remove();
        return;
    }
    auto alert = RQAlertController::alertControllerWithTitle(
        localized("remove_destination_title"), localized("remove_destination_message"), 0);
    alert->addAction(RQAlertAction::actionWithTitle(localized("cancel"), kAlertActionCancel, nullptr));
    alert->addAction(
        RQAlertAction::actionWithTitle(localized("ok"), kAlertActionDefault, [remove](RQAlertAction&) {
            remove();
            return true;
        }));
    alert->show();
}

// Decides whether a chosen place needs confirming before didConfirmLocation applies it. A null
// location stops here, because didConfirmLocation dereferences it without checking.
void RQRequestViewController::locationSearchDidSelectLocation(RQLocationSearchViewController& search,
    const std::shared_ptr<RQLocation>& location, const std::optional<std::string>& resultType)
{
    if (!location)
        return;
    // Asks only when an existing destination would be replaced and the status is past
    // kStatusLooking. This relies on the numeric order of the status values. A pickup, or a first
    // destination, goes straight through.
    const bool askFirst = search.searchMode() == kSearchModeDestination && m_state.status > kStatusLooking
        && m_tripRequestInfo->destinationLocation();
    if (!askFirst) {
        didConfirmLocation(location, search, resultType);
        return;
    }
    // The alert's actions hold the search screen weakly, so they do not keep it alive. If it has
    // gone by the time ok is tapped, the new destination is not applied.
    auto weakSearch = std::weak_ptr(search.sharedAs<RQLocationSearchViewController>());
    auto alert = RQAlertController::alertControllerWithTitle(
        localized("change_destination_title"), localized("change_destination_message"), 0);
    alert->addAction(
        RQAlertAction::actionWithTitle(localized("cancel"), kAlertActionCancel, [weakSearch](RQAlertAction&) {
            // Cancelling leaves the search screen open with its selection cleared, so another
            // place can be picked.
            if (auto search = weakSearch.lock())
                search->clearSelectionAnimated(true);
            return true;
        }));
    alert->addAction(RQAlertAction::actionWithTitle(localized("ok"), kAlertActionDefault,
        [weak = weakAs<RQRequestViewController>(), weakSearch, location, resultType](RQAlertAction&) {
            auto self = weak.lock();
            auto search = weakSearch.lock();
            if (self && search)
                self->didConfirmLocation(location, *search, resultType);
            return true;
        }));
    alert->show();
}

// Applies the place as destination or pickup, depending on the search mode. Location must not be
// null. A place too close to the other end shows an error and returns before anything is changed,
// leaving the search screen open for another choice.
void RQRequestViewController::didConfirmLocation(const std::shared_ptr<RQLocation>& location,
    RQLocationSearchViewController& search, const std::optional<std::string>& resultType)
{
    if (search.searchMode() == kSearchModeDestination) {
        const auto pickup = pickupLocation();
        // On a trip the distance to the pickup is not checked, so a rider may choose a destination
        // right back at the pickup.
        if (m_state.status != kStatusOnTrip && pickup && closerThanSamePlace(*location, *pickup)) {
            showError("same_destination_as_pickup_error_title", "same_destination_as_pickup_error");
            return;
        }
        setDestination(location);
        search.closeModalViewController();
        return;
    }

    // Unlike the check for a destination, this one applies in every status; it is skipped only
    // when no destination is set.
    if (const auto& destination = m_tripRequestInfo->destinationLocation();
        destination && closerThanSamePlace(*location, *destination)) {
        showError("same_pickup_as_destination_error_title", "same_pickup_as_destination_error");
        return;
    }
    // Called on the shared location itself, before the views and the trip request receive it, so
    // all of them get the adjusted object.
    location->makeAppropriateForDispatch();
    // Both flags must stay raised until the views and the trip request have the new pickup, and
    // are lowered again below. An early return added in between would leave them set for later map
    // changes.
    m_map.dontGoFullScreenOnMapChange = true;
    m_map.dontAnimateOnMapChange = true;
    if (const auto& map = m_views.requestMapView)
        map->setUserTrackingEnabled(false);
    if (const auto& entry = m_views.addressEntryViewController)
        entry->setPickupLocation(location, true);
    if (const auto& overlay = m_views.addressOverlayView)
        overlay->setPickupLocation(location, true);
    m_tripRequestInfo->setPickupLocation(location);
    m_map.dontGoFullScreenOnMapChange = false;
    m_map.dontAnimateOnMapChange = false;

    // An empty resultType matches none of these strings, so it ends up as "addressSearch". Only
    // "backfill" and "cache" clear the reason.
    if (resultType == "recentResults")
        m_pickup.lastReasonForPing = "selectFavorite";
    else if (resultType == "backfill" || resultType == "cache")
        m_pickup.lastReasonForPing = std::nullopt;
    else
        m_pickup.lastReasonForPing = "addressSearch";
    // Must come after the reason is updated, or the delegate would be told the reason for the
    // previous pickup.
    tellDelegateNewPickup(m_pickup.lastReasonForPing);
    // The route and the fare estimate were for the old pickup.
    if (m_tripRequestInfo->destinationLocation() && m_state.isConfirmingRequest)
        resetRouteAndUpdateBackend(true);
    search.closeModalViewController();
    updateLocationSearchWithNewCoordinate(location->locationCoordinate2D());
}

// --- The address entry.

void RQRequestViewController::addressEntryViewControllerDidSelectPickupLocationControl(
    RQAddressEntryViewController&, platform::Control&)
{
    didTapPickupLocation();
}

void RQRequestViewController::addressEntryViewControllerDidSelectDropoffLocationControl(
    RQAddressEntryViewController&, platform::Control&)
{
    didTapDropoffLocation();
}

void RQRequestViewController::addressEntryViewControllerDidSelectDropoffLocationAccessory(
    RQAddressEntryViewController&, platform::Control&)
{
    // The accessory opens the same destination search as the field itself.
    didTapDropoffLocation();
}

void RQRequestViewController::addressEntryViewControllerDidClearDropoffLocationControl(
    RQAddressEntryViewController&, platform::Control&)
{
    didClearDropoffLocation();
}

// --- The address overlay.

void RQRequestViewController::addressOverlayViewDidTapPickupLocation(RQAddressOverlayView&)
{
    didTapPickupLocation();
}

void RQRequestViewController::addressOverlayViewDidTapDropoffLocation(RQAddressOverlayView&)
{
    didTapDropoffLocation();
}

void RQRequestViewController::addressOverlayViewDidClearDropoffLocation(RQAddressOverlayView&)
{
    // The overlay shares its handlers with the address entry, so the on-trip confirmation and the
    // analytics are the same in both layouts.
    didClearDropoffLocation();
}

} // namespace rider
