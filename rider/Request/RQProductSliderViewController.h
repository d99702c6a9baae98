#pragma once

// The product slider as a module of the product panel: owns the slider view (made once, as its
// view) and keeps the thumb on the group the panel has selected. Main thread only.

#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

class RQProductSliderView;
class RQVehicleViewGroup;

class RQProductSliderViewController : public platform::ViewController {
public:
    using Groups = std::vector<std::shared_ptr<RQVehicleViewGroup>>;

    static std::shared_ptr<RQProductSliderViewController> create();
    RQProductSliderViewController();
    ~RQProductSliderViewController() override;

    const std::shared_ptr<RQProductSliderView>& productSliderView() const { return m_productSliderView; }
    const std::optional<std::string>& selectedVehicleViewGroupID() const { return m_selectedVehicleViewGroupID; }
    // A new identifier moves the thumb onto its group, animated, when the group is known and the
    // thumb is elsewhere.
    void setSelectedVehicleViewGroupID(const std::optional<std::string>&);
    const Groups& vehicleViewGroups() const { return m_vehicleViewGroups; }
    void setOrderedVehicleViewGroups(const Groups&);

    // ViewController
    void loadView() override;

private:
    std::shared_ptr<RQProductSliderView> m_productSliderView;
    std::optional<std::string> m_selectedVehicleViewGroupID;
    Groups m_vehicleViewGroups;
};

} // namespace rider
