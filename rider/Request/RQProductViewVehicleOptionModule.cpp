/*
 * Wraps the row of vehicle buttons as a panel module. The row view itself holds the group and the
 * selected product, so this class keeps no copy of either. Groups are passed down to the row, and
 * a value change in it goes out to the delegate, which can then ask for the selected id.
 */
#include "rider/Request/RQProductViewVehicleOptionModule.h"

#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Request/RQVehicleSelectionSubGroupContainerView.h"
#include "rider/Request/RQVehicleViewGroup.h"

namespace rider {

std::shared_ptr<RQProductViewVehicleOptionModule> RQProductViewVehicleOptionModule::create()
{
    auto module = std::make_shared<RQProductViewVehicleOptionModule>();
    module->loadViewIfNeeded();
    return module;
}

RQProductViewVehicleOptionModule::RQProductViewVehicleOptionModule() = default;

RQProductViewVehicleOptionModule::~RQProductViewVehicleOptionModule() = default;

void RQProductViewVehicleOptionModule::loadView()
{
    const double width = platform::Screen::main().bounds().width();
    m_optionView = RQVehicleSelectionSubGroupContainerView::create(
        { 0, 0, width, RQVehicleSelectionSubGroupContainerView::kHeight });
    m_optionView->setBackgroundColor(platform::Color::white());
    m_optionView->addTarget(this, &RQProductViewVehicleOptionModule::didTapButton, platform::ControlEvent::ValueChanged);
    setView(m_optionView);
}

std::optional<platform::Json> RQProductViewVehicleOptionModule::selectedVehicleViewID() const
{
    // None before the view is loaded, too.
    if (!m_optionView || !m_optionView->selectedVehicleView())
        return std::nullopt;
    return m_optionView->selectedVehicleView()->vehicleID();
}

void RQProductViewVehicleOptionModule::setVehicleViewGroup(
    const std::shared_ptr<RQVehicleViewGroup>& group, const std::shared_ptr<RQVehicleViewRider>& selected)
{
    loadViewIfNeeded();
    const auto& shown = m_optionView->vehicleViewGroup();
    // Compares identifiers, not pointers: a new object for the shown group leaves the row alone,
    // while a null on either side goes through to the row.
    if (shown && group && shown->identifier() == group->identifier())
        return;
    m_optionView->setVehicleViewGroup(group, selected, true);
}

void RQProductViewVehicleOptionModule::didTapButton(platform::Control&)
{
    // Keeps the module alive if the delegate drops the last other reference to it during the call.
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->productViewOptionModuleDidChangeSelection(*this);
}

} // namespace rider
