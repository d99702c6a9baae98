#pragma once

// What the request screen makes of the nearby vehicles of every ping: the ETA dictionaries it
// hands to the product pickers, the selected product's entry for the callout, the confirm screen
// and the vehicle markers, and the one zoom to a product's vehicles after the selection changed.
// The screen keeps the little state that zoom needs (the product last zoomed to, and whether the
// first zoom after load turns on following the rider) and applies what the feed answers to its
// views. Main thread only.
//
//   const auto etas = RQRequestEtaFeed::etas(*RQNearbyVehicleViews::sharedInstance(), selectedId);
//   picker->setEtaDictionary(etas.texts);
//   if (auto tracking = RQRequestEtaFeed::zoomForSelection(lastZoomed, enableTracking, selectedId))
//       ... zoom to the vehicles, then map->setUserTrackingEnabled(*tracking);

#include "rider/Map/RQMapGeometry.h"

#include "platform/graphics/Geometry.h"
#include "platform/location/CoordinateRegion.h"
#include "platform/location/Location.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

class RQNearbyVehicleView;
class RQNearbyVehicleViews;

class RQRequestEtaFeed final {
public:
    // The closest and farthest zoom levels of the zoom to a product's vehicles.
    static constexpr RQMapZoomLevel kFarthestVehicleZoomLevel = 12;
    static constexpr RQMapZoomLevel kClosestVehicleZoomLevel = 17;
    // How much wider than the farthest vehicle the region around the pickup reaches.
    static constexpr double kVehicleSpanFactor = 2.1;

    struct Etas {
        // Product id (as text) to its long ETA text, for the products that have one; none when
        // no product has one.
        std::optional<std::map<std::string, std::string>> texts;
        // Product id (as text) to its ETA in minutes, for the products that have a number.
        std::map<std::string, double> numbers;
        // Whether any product has nearby-vehicle information at all.
        bool anyProduct { false };
        // The selected product's entry, or none.
        std::shared_ptr<RQNearbyVehicleView> selected;
    };
    static Etas etas(const RQNearbyVehicleViews& nearby, std::int64_t selectedVehicleViewId);

    // Asked at every nearby-vehicle update, with the screen's memory of the product last zoomed to
    // and of whether the first zoom turns on following the rider (set at load while looking):
    // none when the map already zoomed to the vehicles of `selectedVehicleViewId` last time;
    // otherwise it remembers that product and answers whether the map follows the rider after this
    // zoom (true once, for the first zoom after load, which uses the flag up).
    static std::optional<bool> zoomForSelection(std::optional<std::int64_t>& lastZoomedVehicleViewId,
        bool& shouldEnableUserTracking, std::int64_t selectedVehicleViewId);

    // Where the zoom to the vehicles goes.
    struct VehicleZoom {
        // Centred on the pickup at `zoomLevel` when the region would be too far out or too close.
        std::optional<RQMapZoomLevel> zoomLevel;
        // Otherwise this region, centred on the pickup.
        platform::CoordinateRegion region;
    };
    // The region around `pickup` that shows every vehicle in the part of a map of `mapHeight` points
    // that the padding leaves free, capped at the zoom levels above. A map whose padding leaves no
    // free height (or that has no height yet) gets the region unstretched.
    static VehicleZoom vehicleZoom(platform::Coordinate2D pickup, const std::vector<platform::Coordinate2D>& vehicles,
        double mapHeight, const platform::EdgeInsets& padding,
        const std::function<double(const platform::CoordinateRegion&)>& zoomLevelForRegion);
};

} // namespace rider
