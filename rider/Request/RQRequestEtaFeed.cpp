#include "rider/Request/RQRequestEtaFeed.h"

#include "rider/Models/RQNearbyVehicleViews.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rider {

RQRequestEtaFeed::Etas RQRequestEtaFeed::etas(const RQNearbyVehicleViews& nearby, std::int64_t selectedVehicleViewId)
{
    Etas etas;
    for (const auto& [id, entry] : nearby.properties()) {
        if (!entry)
            continue;
        etas.anyProduct = true;
        if (const auto& text = entry->ETAString()) {
            if (!etas.texts)
                etas.texts.emplace();
            (*etas.texts)[id] = *text;
        }
        // A product without a number has no entry: the pickers show no time for it.
        if (const auto& minutes = entry->ETA())
            etas.numbers[id] = *minutes;
    }
    etas.selected = nearby.nearbyVehicleView(std::to_string(selectedVehicleViewId));
    return etas;
}

std::optional<bool> RQRequestEtaFeed::zoomForSelection(std::optional<std::int64_t>& lastZoomedVehicleViewId,
    bool& shouldEnableUserTracking, std::int64_t selectedVehicleViewId)
{
    if (lastZoomedVehicleViewId == selectedVehicleViewId)
        return std::nullopt;
    lastZoomedVehicleViewId = selectedVehicleViewId;
    return std::exchange(shouldEnableUserTracking, false);
}

RQRequestEtaFeed::VehicleZoom RQRequestEtaFeed::vehicleZoom(platform::Coordinate2D pickup,
    const std::vector<platform::Coordinate2D>& vehicles, double mapHeight, const platform::EdgeInsets& padding,
    const std::function<double(const platform::CoordinateRegion&)>& zoomLevelForRegion)
{
    double latitudeDelta = 0;
    double longitudeDelta = 0;
    for (const auto& vehicle : vehicles) {
        latitudeDelta = std::max(latitudeDelta, std::abs(vehicle.latitude - pickup.latitude));
        longitudeDelta = std::max(longitudeDelta, std::abs(vehicle.longitude - pickup.longitude));
    }
    platform::CoordinateRegion region { pickup, { latitudeDelta * kVehicleSpanFactor, longitudeDelta * kVehicleSpanFactor } };
    // Stretched so that the vehicles fit between the panels. Without any free height (panels taller
    // than the map, or a map not laid out yet) there is nothing to fit into: the region stays as it is.
    const double freeHeight = mapHeight - padding.top - padding.bottom;
    if (freeHeight > 0)
        region.span.latitudeDelta *= mapHeight / freeHeight;

    const double zoomLevel = zoomLevelForRegion(region);
    if (zoomLevel < kFarthestVehicleZoomLevel)
        return { kFarthestVehicleZoomLevel, region };
    if (zoomLevel > kClosestVehicleZoomLevel)
        return { kClosestVehicleZoomLevel, region };
    return { std::nullopt, region };
}

} // namespace rider
