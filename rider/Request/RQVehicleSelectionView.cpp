#include "rider/Request/RQVehicleSelectionView.h"

#include "platform/ui/ImageView.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Request/RQVehicleSelectionSubGroupContainerView.h"
#include "rider/Request/RQVehicleViewGroup.h"

namespace rider {

std::shared_ptr<RQVehicleSelectionView> RQVehicleSelectionView::create(
    const platform::Rect& frame, const VehicleViews& views, bool dark)
{
    if (views.empty())
        return nullptr;
    auto view = std::make_shared<RQVehicleSelectionView>(Passkey {}, frame);
    view->build(views, dark);
    return view;
}

std::shared_ptr<RQVehicleSelectionView> RQVehicleSelectionView::create(
    const platform::Rect& frame, const std::vector<std::shared_ptr<RQVehicleView>>& views, bool dark)
{
    VehicleViews riderViews;
    for (const auto& view : views) {
        if (auto riderView = std::dynamic_pointer_cast<RQVehicleViewRider>(view))
            riderViews.push_back(std::move(riderView));
    }
    return create(frame, riderViews, dark);
}

RQVehicleSelectionView::RQVehicleSelectionView(Passkey, const platform::Rect& frame)
    : RQEventPassThroughView(frame)
{
}

RQVehicleSelectionView::~RQVehicleSelectionView() = default;
int RQVehicleSelectionView::vehicleGroupingSchemeForSliderStyle(std::int64_t style) { return RQVehicleViewGroup::schemeForSliderStyle(style).value_or(0); }
void RQVehicleSelectionView::updateWithOrderedVehicleViews(const VehicleViews&) { }
void RQVehicleSelectionView::updateWithOrderedVehicleViews(const std::vector<std::shared_ptr<RQVehicleView>>&) { }
void RQVehicleSelectionView::setEtaDictionary(RQEtaDictionary d) { m_etaDictionary = std::move(d); }
void RQVehicleSelectionView::setSelectedVehicleViewId(std::int32_t id) { m_selectedVehicleViewId = id; }
void RQVehicleSelectionView::setShowingPricingDetails(bool s) { m_showingPricingDetails = s; }
bool RQVehicleSelectionView::showsPanel() const { return m_vehicleViewGroups.size() > 1; }
double RQVehicleSelectionView::panelHeight() const { return 0; }
double RQVehicleSelectionView::visibleHeightWithoutDropshadow() const { return 0; }
platform::EdgeInsets RQVehicleSelectionView::alignmentRectInsets() const { return {}; }
bool RQVehicleSelectionView::containsVehicleViewId(std::uint64_t) const { return false; }
platform::Rect RQVehicleSelectionView::vehicleLabelRectWithVehicleViewId(std::uint64_t) const { return {}; }
platform::Rect RQVehicleSelectionView::vehicleTapAreaRectWithVehicleViewId(std::uint64_t) const { return {}; }
platform::Point RQVehicleSelectionView::vehicleButtonCenterWithVehicleViewId(std::uint64_t) const { return {}; }
std::optional<platform::Font> RQVehicleSelectionView::selectedVehicleViewLabelFont() const { return std::nullopt; }
std::optional<std::string> RQVehicleSelectionView::selectedVehicleViewLabelText() const { return std::nullopt; }
void RQVehicleSelectionView::setDisableSelectedVehicleView(bool v) { m_disableSelectedVehicleView = v; }
void RQVehicleSelectionView::setHideDeselectedVehicleViewLabels(bool v) { m_hideDeselectedVehicleViewLabels = v; }
void RQVehicleSelectionView::setHideSelectedVehicleViewLabel(bool v) { m_hideSelectedVehicleViewLabel = v; }
void RQVehicleSelectionView::setHideVehicleSelectionSlideViewBackground(bool v) { m_hideVehicleSelectionSlideViewBackground = v; }
void RQVehicleSelectionView::setHideSurgeIcons(bool v) { m_hideSurgeIcons = v; }
void RQVehicleSelectionView::setForceAllCarsAvailable(bool v) { m_forceAllCarsAvailable = v; }
void RQVehicleSelectionView::setHideDropShadow(bool v) { m_hideDropShadow = v; }
void RQVehicleSelectionView::vehicleSelectionSliderViewPressAndHold(RQVehicleSelectionSliderView&) { }
void RQVehicleSelectionView::vehicleSelectionSliderViewChanged(RQVehicleSelectionSliderView&) { }
bool RQVehicleSelectionView::vehicleSelectionSliderViewIsShowingDetails(RQVehicleSelectionSliderView&) { return m_showingPricingDetails; }
void RQVehicleSelectionView::vehicleSelectionSliderButtonPressAndHold(RQVehicleSelectionSliderButton&) { }
void RQVehicleSelectionView::vehicleSelectionDetailsRatesViewCanceled(RQVehicleSelectionDetailsRatesView&) { }
void RQVehicleSelectionView::build(const VehicleViews&, bool) { }

} // namespace rider
