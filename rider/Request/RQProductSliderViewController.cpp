/*
 * Holds the group list and the selected identifier for the slider view, passing on only real
 * changes and translating the identifier into a thumb index.
 */
#include "rider/Request/RQProductSliderViewController.h"

#include "platform/ui/Slider.h"
#include "platform/ui/View.h"
#include "rider/Request/RQProductSliderView.h"
#include "rider/Request/RQProductViewConfigurer.h"

namespace rider {

std::shared_ptr<RQProductSliderViewController> RQProductSliderViewController::create()
{
    auto controller = std::make_shared<RQProductSliderViewController>();
    controller->loadViewIfNeeded();
    return controller;
}

RQProductSliderViewController::RQProductSliderViewController()
    : m_productSliderView(RQProductSliderView::create())
{
}

RQProductSliderViewController::~RQProductSliderViewController() = default;

// Installs the view made in the constructor; create triggers this at once through
// loadViewIfNeeded.
void RQProductSliderViewController::loadView()
{
    setView(m_productSliderView);
}

void RQProductSliderViewController::setOrderedVehicleViewGroups(const Groups& groups)
{
    if (groups == m_vehicleViewGroups)
        return;
    m_vehicleViewGroups = groups;
    m_productSliderView->setOrderedVehicleViewGroups(groups);
}

// Set the groups first: an identifier missing from the list is still stored, and setting it again
// later returns early without moving the thumb.
void RQProductSliderViewController::setSelectedVehicleViewGroupID(const std::optional<std::string>& identifier)
{
    if (identifier == m_selectedVehicleViewGroupID)
        return;
    m_selectedVehicleViewGroupID = identifier;
    const auto index = RQProductViewConfigurer::indexForVehicleViewGroupID(identifier, m_vehicleViewGroups);
    // With one group the index is 0 but the thumb rests at 1, so the call goes through and the
    // slider keeps its middle.
    if (index && static_cast<double>(*index) != m_productSliderView->slider()->value())
        m_productSliderView->setSelectedIndex(*index, true);
}

} // namespace rider
