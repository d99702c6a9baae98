#pragma once

// A trip's pickup over its destination as two read-only lines (RQLocationSingleLabel), with the
// chosen product's mono picture, tinted white, in a dark circle at their left. The stack is 96
// points high with both places, 48 with a pickup alone and 0 without one. Main thread only.
//
//   auto places = rider::RQLocationLabelView::create({ 0, 0, 320, 0 });
//   places->updateWithPickupLocation(pickup, dropoff, 8, false);

#include "platform/foundation/Json.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace platform {
class Layer;
}

namespace rider {

class RQLocation;
class RQLocationSingleLabel;

class RQLocationLabelView : public platform::View {
public:
    static std::shared_ptr<RQLocationLabelView> create(const platform::Rect& frame);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQLocationLabelView(Passkey, const platform::Rect& frame);
    ~RQLocationLabelView() override;

    // Shows the places and the product (found by its id among the city's products; an id the
    // city does not list hides the circle).
    void updateWithPickupLocation(const std::shared_ptr<RQLocation>& pickup, const std::shared_ptr<RQLocation>& dropoff,
        std::optional<std::int64_t> vehicleViewId, bool animated);

    const std::shared_ptr<RQLocation>& pickupLocation() const { return m_pickupLocation; }
    const std::shared_ptr<RQLocation>& dropoffLocation() const { return m_dropoffLocation; }
    const std::optional<std::int64_t>& vehicleViewId() const { return m_vehicleViewId; }

    const std::shared_ptr<RQLocationSingleLabel>& pickupLabel() const { return m_pickupLabel; }
    const std::shared_ptr<RQLocationSingleLabel>& dropoffLabel() const { return m_dropoffLabel; }
    const std::shared_ptr<platform::Layer>& vehicleViewBackgroundLayer() const { return m_vehicleViewBackgroundLayer; }
    const std::shared_ptr<platform::Layer>& vehicleViewIconLayer() const { return m_vehicleViewIconLayer; }

private:
    void buildParts();
    void showVehicleViewIcon();

    std::shared_ptr<RQLocationSingleLabel> m_pickupLabel;
    std::shared_ptr<RQLocationSingleLabel> m_dropoffLabel;
    std::shared_ptr<platform::Layer> m_vehicleViewBackgroundLayer;
    std::shared_ptr<platform::Layer> m_vehicleViewIconLayer;
    std::shared_ptr<RQLocation> m_pickupLocation;
    std::shared_ptr<RQLocation> m_dropoffLocation;
    std::optional<std::int64_t> m_vehicleViewId;
};

} // namespace rider
