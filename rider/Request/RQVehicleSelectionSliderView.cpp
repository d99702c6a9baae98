#include "rider/Request/RQVehicleSelectionSliderView.h"

#include "platform/ui/ImageView.h"
#include "rider/Request/RQVehicleSelectionSliderLabelView.h"
#include "rider/Request/RQVehicleViewGroup.h"

namespace rider {

std::shared_ptr<RQVehicleSelectionSliderView> RQVehicleSelectionSliderView::create(
    const platform::Rect& frame, Groups groups, bool dark)
{
    return std::make_shared<RQVehicleSelectionSliderView>(Passkey {}, frame, std::move(groups), dark);
}

RQVehicleSelectionSliderView::RQVehicleSelectionSliderView(Passkey, const platform::Rect& frame, Groups groups, bool)
    : View(frame)
    , m_vehicleViewGroups(std::move(groups))
{
}

RQVehicleSelectionSliderView::~RQVehicleSelectionSliderView() = default;
double RQVehicleSelectionSliderView::leftSliderPaddingForCount(std::size_t, double) { return 0; }
double RQVehicleSelectionSliderView::spaceBetweenSlidersForCount(std::size_t, double) { return 0; }
bool RQVehicleSelectionSliderView::isBackgroundLayerHidden() const { return false; }
void RQVehicleSelectionSliderView::setBackgroundLayerHidden(bool) { }
void RQVehicleSelectionSliderView::updateWithVehicleViewGroups(const Groups&) { }
void RQVehicleSelectionSliderView::vehicleSelected(std::size_t, double, bool, bool, bool) { }
platform::Rect RQVehicleSelectionSliderView::vehicleLabelRectWithVehicleGroupId(const std::optional<std::string>&) const { return {}; }
platform::Rect RQVehicleSelectionSliderView::vehicleTapAreaRectWithVehicleGroupId(const std::optional<std::string>&) const { return {}; }
std::optional<platform::Font> RQVehicleSelectionSliderView::selectedVehicleViewLabelFont() const { return std::nullopt; }
std::optional<std::string> RQVehicleSelectionSliderView::selectedVehicleViewLabelText() const { return std::nullopt; }
void RQVehicleSelectionSliderView::setDisableSelectedVehicleView(bool d) { m_disableSelectedVehicleView = d; }
void RQVehicleSelectionSliderView::layoutSubviews() { View::layoutSubviews(); }
void RQVehicleSelectionSliderView::vehicleSelectionSliderButtonPressAndHold(RQVehicleSelectionSliderButton&) { }
void RQVehicleSelectionSliderView::vehicleSelectionSliderButtonMovedToX(RQVehicleSelectionSliderButton&, double) { }
void RQVehicleSelectionSliderView::vehicleSelectionSliderButtonMoveEnded(RQVehicleSelectionSliderButton&) { }

} // namespace rider
