#pragma once

// The rider's city: the one city of the rider application (the shared instance behind
// RQCity::sharedInstance), filled from the "city" of every ping answer. On top of the shared city
// it holds the service's default product and the order in which the products are shown, answers
// the products in that order and chooses the product to select first. Each parse also rebuilds the
// cached surge and confirmation pages (RQHTMLCache). Its changes are announced with the base's
// "city-prop-changed-notif", the rider's keys listed with the base's. Main thread only.
//
//   auto city = RQSharedCityRider();
//   for (const auto& product : city->orderedVehicleViews()) ...
//   auto first = city->initialVehicleViewId();

#include "rider/Models/RQCity.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace rider {

// The per-rider setting holding the product the rider chose last.
inline constexpr const char* kRQVehicleViewIdRiderSetting = "vehicle-view-id";

class RQCityRider final : public platform::ModelBase<RQCityRider, RQCity> {
public:
    using VehicleViewList = std::vector<std::shared_ptr<RQVehicleView>>;

    RQCityRider();
    ~RQCityRider() override;

    static const platform::ModelClass& staticModelClass();

    // The one rider city, made on first use.
    static std::shared_ptr<RQCityRider> sharedInstance();
    static void destroySharedInstance();

    // The base's clear, then no default product and no order. Announces nothing.
    void clear() override;
    // The base's parse and "defaultVehicleViewId" (0 when missing) and "vehicleViewsOrder", then
    // the page caches are rebuilt; one notification for the whole.
    void updateWithPingResponse(const platform::Json* city) override;

    // The products named by vehicleViewOrder, in its order; ids without a product are skipped.
    VehicleViewList orderedVehicleViews() const;
    // The product to select first: with two or more ordered products, the one the signed-in rider
    // chose last (kRQVehicleViewIdRiderSetting) while it is still offered; otherwise the default
    // product. When an order is given and does not name that product, its first id instead.
    std::optional<platform::Json> initialVehicleViewId() const;

    const std::optional<std::int64_t>& defaultVehicleViewID() const { return m_defaultVehicleViewID; }
    void setDefaultVehicleViewID(std::optional<std::int64_t>);
    // Vehicle view ids (numbers, as the service sent them).
    const std::optional<std::vector<platform::Json>>& vehicleViewOrder() const { return m_vehicleViewOrder; }
    void setVehicleViewOrder(std::optional<std::vector<platform::Json>>);

private:
    std::optional<std::int64_t> m_defaultVehicleViewID;
    std::optional<std::vector<platform::Json>> m_vehicleViewOrder;
};

// The rider's city (RQCityRider::sharedInstance()).
std::shared_ptr<RQCityRider> RQSharedCityRider();

} // namespace rider
