#pragma once

// The row of sub-products that slides up above the product slider when the chosen stop holds two
// or more products: a horizontally scrolling strip of buttons with the products' short names, a
// surge icon on surging products, another look for products without nearby vehicles, and fades at
// both ends while there is more to scroll. A tap selects that product and sends value-changed;
// setting the selection from outside sends nothing. Main thread only.
//
//   auto row = RQVehicleSelectionSubGroupContainerView::create({ 0, 369, 375, 43 });
//   row->addTarget(this, &Picker::subGroupChanged, platform::ControlEvent::ValueChanged);
//   row->setVehicleViewGroup(group, group->vehicleViews().front(), true);

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Control.h"
#include "platform/ui/ScrollView.h"

#include <memory>
#include <vector>

namespace rider {

class RQButton;
class RQScrollView;
class RQVehicleViewGroup;
class RQVehicleViewRider;

class RQVehicleSelectionSubGroupContainerView : public platform::Control, public platform::ScrollViewDelegate {
public:
    static constexpr double kHeight = 43;

    static std::shared_ptr<RQVehicleSelectionSubGroupContainerView> create(const platform::Rect& frame);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQVehicleSelectionSubGroupContainerView(Passkey, const platform::Rect& frame);
    ~RQVehicleSelectionSubGroupContainerView() override;

    const std::shared_ptr<RQVehicleViewGroup>& vehicleViewGroup() const { return m_vehicleViewGroup; }
    // Shows the group with its first product selected, not animated.
    void setVehicleViewGroup(std::shared_ptr<RQVehicleViewGroup>);
    const std::shared_ptr<RQVehicleViewRider>& selectedVehicleView() const { return m_selectedVehicleView; }
    void setSelectedVehicleView(std::shared_ptr<RQVehicleViewRider>);
    // Rebuilds the buttons for the group (old ones fade out, new ones in) and selects the product.
    void setVehicleViewGroup(std::shared_ptr<RQVehicleViewGroup>, std::shared_ptr<RQVehicleViewRider> selected, bool animated);
    // Selects the product's button (none when it is not in the group) and scrolls it into view.
    void setSelectedVehicleView(std::shared_ptr<RQVehicleViewRider>, bool animated);

    // One button per product of the group, in order; each is identified as
    // "vehicle sub-group button for car type with id N".
    const std::vector<std::shared_ptr<RQButton>>& vehicleViewButtons() const { return m_vehicleViewButtons; }
    const std::shared_ptr<RQScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<platform::View>& leftButtonFader() const { return m_leftButtonFader; }
    const std::shared_ptr<platform::View>& rightButtonFader() const { return m_rightButtonFader; }

    // View
    platform::Size intrinsicContentSize() const override;
    void layoutSubviews() override;

    // ScrollViewDelegate
    void scrollViewDidScroll(platform::ScrollView&) override;

private:
    void build();
    void updateButtons(bool animated);
    void vehicleViewButtonTapped(platform::Control&);
    void updateVehicleViewAvailability();
    void updateFaders();

    std::vector<std::shared_ptr<RQButton>> m_vehicleViewButtons;
    std::shared_ptr<RQScrollView> m_scrollView;
    std::shared_ptr<platform::View> m_topBorder;
    std::shared_ptr<platform::View> m_bottomBorder;
    std::shared_ptr<platform::View> m_leftButtonFader;
    std::shared_ptr<platform::View> m_rightButtonFader;
    std::shared_ptr<RQVehicleViewGroup> m_vehicleViewGroup;
    std::shared_ptr<RQVehicleViewRider> m_selectedVehicleView;
    platform::ObserverToken m_nearbyVehiclesObserver; // Last: gone before the rest.
};

} // namespace rider
