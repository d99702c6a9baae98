#include "rider/Request/RQVehicleSelectionSubGroupContainerView.h"

#include "rider/Request/RQVehicleViewGroup.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQScrollView.h"

namespace rider {

std::shared_ptr<RQVehicleSelectionSubGroupContainerView> RQVehicleSelectionSubGroupContainerView::create(const platform::Rect& frame)
{
    return std::make_shared<RQVehicleSelectionSubGroupContainerView>(Passkey {}, frame);
}

RQVehicleSelectionSubGroupContainerView::RQVehicleSelectionSubGroupContainerView(Passkey, const platform::Rect& frame)
{
    setFrame(frame);
}

RQVehicleSelectionSubGroupContainerView::~RQVehicleSelectionSubGroupContainerView() = default;
void RQVehicleSelectionSubGroupContainerView::setVehicleViewGroup(std::shared_ptr<RQVehicleViewGroup> group) { m_vehicleViewGroup = std::move(group); }
void RQVehicleSelectionSubGroupContainerView::setSelectedVehicleView(std::shared_ptr<RQVehicleViewRider> v) { m_selectedVehicleView = std::move(v); }
void RQVehicleSelectionSubGroupContainerView::setVehicleViewGroup(std::shared_ptr<RQVehicleViewGroup> group, std::shared_ptr<RQVehicleViewRider> v, bool)
{
    m_vehicleViewGroup = std::move(group);
    m_selectedVehicleView = std::move(v);
}
void RQVehicleSelectionSubGroupContainerView::setSelectedVehicleView(std::shared_ptr<RQVehicleViewRider> v, bool) { m_selectedVehicleView = std::move(v); }
platform::Size RQVehicleSelectionSubGroupContainerView::intrinsicContentSize() const { return { platform::kNoIntrinsicMetric, kHeight }; }
void RQVehicleSelectionSubGroupContainerView::layoutSubviews() { Control::layoutSubviews(); }
void RQVehicleSelectionSubGroupContainerView::scrollViewDidScroll(platform::ScrollView&) { }

} // namespace rider
