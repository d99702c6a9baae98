#pragma once

// The rider's event components: their data event carries "app_name" "rider_app" and the rider
// block ("device", "rider_id", "rider_status", "trip_id", "driver_id", "driver_status",
// "version", "current_product"), each entry only when it has a value.
//
//   RQAnalyticsEventComponentsRider::load();   // at start-up: the factory makes rider components
//
// Main thread only.

#include "rider/Analytics/RQAnalyticsEventComponents.h"

namespace rider {

class RQAnalyticsEventComponentsRider : public RQAnalyticsEventComponents {
public:
    // Makes the components factory create rider components.
    static void load();

    // The device block with "apple_pay_is_available", evaluated now.
    static platform::Json formattedDevice();
    // The product the rider has selected ("id", "surge", "eta"); empty when there is none.
    static platform::Json currentProductInfo();

    std::shared_ptr<RQAnalyticsDataEvent> analyticsDataEvent() const override;
};

// The rider block's "trip_id" of a trip identifier: a number other than 0 as its decimal text, a
// non-empty text unchanged; none otherwise.
std::optional<std::string> RQAnalyticsTripIdentifierText(const platform::Json& identifier);

} // namespace rider
