/*
 * Puts the native pricing view into the common surge screen as its root panel; the base class
 * supplies the rest, including the making of that view.
 */
#include "rider/Request/RQSurgeNativeViewController.h"


namespace rider {

std::shared_ptr<RQSurgeNativeViewController> RQSurgeNativeViewController::create(
    std::optional<std::int64_t> vehicleViewId, std::optional<std::int64_t> fareId, const RQLocation& pickupLocation)
{
    auto screen = std::make_shared<RQSurgeNativeViewController>(vehicleViewId, fareId, pickupLocation);
    setUpCreated(screen);
    return screen;
}

RQSurgeNativeViewController::RQSurgeNativeViewController(
    std::optional<std::int64_t> vehicleViewId, std::optional<std::int64_t> fareId, const RQLocation& pickupLocation)
    : RQSurgeViewController(vehicleViewId, fareId, pickupLocation)
{
}

RQSurgeNativeViewController::~RQSurgeNativeViewController() = default;

void RQSurgeNativeViewController::viewDidLoad()
{
    // The base class sets up its view first, and the panel is then placed in it.
    RQSurgeViewController::viewDidLoad();
    m_surgePricingView = makeSurgePricingView();
    setRootPanel(m_surgePricingView);
}

} // namespace rider
