#include "rider/Request/RQProductViewPagingPanelModule.h"

#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/Slider.h"
#include "rider/Developer/RQProductViewTempDemoView.h"
#include "rider/Request/RQProductSliderView.h"
#include "rider/Request/RQProductViewConfigurer.h"
#include "rider/Request/RQVehicleViewGroup.h"

#include <algorithm>

namespace rider {

std::shared_ptr<RQProductViewPagingPanelModule> RQProductViewPagingPanelModule::create()
{
    return std::make_shared<RQProductViewPagingPanelModule>();
}

RQProductViewPagingPanelModule::RQProductViewPagingPanelModule() = default;

RQProductViewPagingPanelModule::~RQProductViewPagingPanelModule() = default;

std::string RQProductViewPagingPanelModule::pageImageName(const RQVehicleViewGroup& group)
{
    auto name = group.name().value_or("");
    std::replace(name.begin(), name.end(), ' ', '_');
    return "detailview_" + name + ".png";
}

void RQProductViewPagingPanelModule::viewDidLoad()
{
    RQHorizontalPagingPanelModule::viewDidLoad();
    view()->setBackgroundColor(platform::Color::white());
}

void RQProductViewPagingPanelModule::setOrderedVehicleViewGroups(const Groups& groups)
{
    if (groups == m_vehicleViewGroups)
        return;
    m_vehicleViewGroups = groups;
    Pages pages;
    for (const auto& group : m_vehicleViewGroups)
        pages.push_back(RQProductViewTempDemoView::create({}, pageImageName(*group)));
    setPages(pages);
}

void RQProductViewPagingPanelModule::setSelectedVehicleViewGroupID(const std::optional<std::string>& identifier)
{
    if (identifier == m_selectedVehicleViewGroupID)
        return;
    m_selectedVehicleViewGroupID = identifier;
    if (const auto index = RQProductViewConfigurer::indexForVehicleViewGroupID(identifier, m_vehicleViewGroups))
        setPageNumber(*index, true);
}

void RQProductViewPagingPanelModule::productViewSliderValueDidChange(RQProductSliderView& slider)
{
    const double maximum = slider.slider()->maximumValue();
    // The rider's own drag of the pages moves the slider too; its echo must not move them back,
    // nor on again. The configurer hears each step of the drag before the pages do, so the echo
    // of the first step comes before the pages know of the drag: the lock already does.
    if (m_panning || directionalPanLock()->userPanningHorizontally() || maximum <= 0 || pages().empty())
        return;
    const double width = view()->bounds().width();
    setCurrentXOffset(-(slider.slider()->value() / maximum) * width * static_cast<double>(pages().size() - 1));
}

void RQProductViewPagingPanelModule::lockPanAttachmentDidHorizontalPan(
    platform::PanGestureRecognizer& pan, platform::Point d, float velocity)
{
    RQHorizontalPagingPanelModule::lockPanAttachmentDidHorizontalPan(pan, d, velocity);
    const auto state = pan.state();
    m_panning = state == platform::GestureRecognizerState::Began || state == platform::GestureRecognizerState::Changed;
}

} // namespace rider
