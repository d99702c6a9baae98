// The request screen's vehicles and ETAs: the selected product, its ETA passed to the picker, the
// callout and the confirm content, its nearby vehicles moved on the map, and the first zoom to
// them.

#include "rider/Request/RQRequestViewController.h"

#include "rider/Request/RQRequestEtaFeed.h"
#include "rider/Request/RQRequestScreenSeam.h"

#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQNearbyVehicleViews.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/Models/RQLocation.h"
#include "rider/UI/ViewAdditions.h"

namespace rider {

void RQRequestViewController::nearbyVehiclesPropertiesChanged(const platform::Notification*)
{
    updateETAsAnimated(true);
    const auto selected = selectedVehicleViewId();
    const auto tracking = RQRequestEtaFeed::zoomForSelection(m_map.lastZoomedVehicleViewId, m_state.shouldEnableUserTracking, selected);
    if (!tracking)
        return;
    showVehiclesForView();
    if (const auto& map = m_views.requestMapView)
        map->setUserTrackingEnabled(*tracking);
}

void RQRequestViewController::updateETAsAnimated(bool animated)
{
    const auto selectedId = selectedVehicleViewId();
    const auto etas = RQRequestEtaFeed::etas(*RQNearbyVehicleViews::sharedInstance(), selectedId);
    if (const auto& picker = m_views.vehicleSelectionView)
        picker->setEtaDictionary(etas.texts.value_or(RQEtaDictionary {}));
    if (const auto& panel = m_views.productViewConfigurer)
        panel->setEtaDictionary(etas.numbers);
    // The callout asks for a ride: once one is under way, nearby vehicles coming and going must
    // not bring it back over the pickup.
    const auto callout = RQSharedRider()->status() == kRQRiderStatusLooking ? m_views.pickupCalloutView : nullptr;
    if (callout)
        callout->setHidden(!etas.anyProduct, animated);

    const auto& confirm = m_views.confirmViewController;
    // With a trip the map shows the driver's own car, which the nearby vehicles of the product
    // (none, or others) must neither replace nor remove.
    const auto map = RQSharedRider()->isOnTrip() ? nullptr : m_views.requestMapView;
    if (const auto& entry = etas.selected) {
        if (confirm)
            confirm->setETA(entry->shortETAString(), selectedId, animated);
        const auto& paths = entry->vehiclePaths();
        if (callout)
            callout->setEta(entry->ETAString().value_or(""), paths ? static_cast<int>(paths->size()) : 0, animated);
        // The overview shows the route; vehicles would only crowd it.
        if (map && !m_state.showRouteOverview)
            map->applyVehiclePaths(paths.value_or(RQNearbyVehicleView::VehiclePaths {}), selectedId);
        return;
    }
    if (confirm)
        confirm->setETA(std::nullopt, selectedId, animated);
    if (callout)
        callout->clearEta(animated);
    if (map)
        map->clearDrivers();
}

void RQRequestViewController::showVehiclesForView()
{
    const auto& map = m_views.requestMapView;
    if (!map || RQSharedRider()->status() != kRQRiderStatusLooking)
        return;
    const auto vehicles = map->vehicleAnnotations();
    if (vehicles.empty())
        return;
    const auto controller = map->mapController();
    if (!controller)
        return;
    std::vector<platform::Coordinate2D> coordinates;
    coordinates.reserve(vehicles.size());
    for (const auto& vehicle : vehicles)
        coordinates.push_back(vehicle->coordinate());
    const auto pickup = pickupLocation();
    const auto center = pickup ? pickup->locationCoordinate2D() : platform::Coordinate2D {};
    const auto zoom = RQRequestEtaFeed::vehicleZoom(center, coordinates, map->frame().size.height, mapPadding(),
        [&controller](const platform::CoordinateRegion& region) { return controller->zoomLevelForRegion(region); });

    // The screen's own move: it must not be taken for a new pickup.
    m_map.notChangingCenter = true;
    if (zoom.zoomLevel)
        controller->setCenterCoordinate(center, *zoom.zoomLevel, defaultAnimationSpeed());
    else
        controller->setRegion(zoom.region, defaultAnimationSpeed());
    m_map.notChangingCenter = false;
}

std::int64_t RQRequestViewController::selectedVehicleViewId() const
{
    if (const auto& picker = m_views.vehicleSelectionView)
        return picker->selectedVehicleViewId();
    if (const auto& panel = m_views.productViewConfigurer)
        if (const auto id = panel->selectedVehicleViewID())
            return *id;
    if (const auto initial = RQSharedCityRider()->initialVehicleViewId()) {
        if (initial->is_number_integer())
            return initial->get<std::int64_t>();
        if (initial->is_number())
            return static_cast<std::int64_t>(initial->get<double>());
    }
    return 0;
}

std::shared_ptr<RQVehicleViewRider> RQRequestViewController::selectedVehicleView() const
{
    const auto& products = RQSharedCityRider()->vehicleViews();
    if (!products)
        return nullptr;
    const auto found = products->find(std::to_string(selectedVehicleViewId()));
    return found == products->end() ? nullptr : std::dynamic_pointer_cast<RQVehicleViewRider>(found->second);
}

platform::Rect RQRequestViewController::visibleMapRect() const
{
    const auto& container = m_views.topContainerView;
    if (!container)
        return {};
    const auto size = container->frame().size;
    return { 0, 0, size.width, size.height + kExtraMapHeight };
}

} // namespace rider
