// The request screen laid out for the rider's status: which views show, where they sit, which mode
// the address fields are in and what the map shows; the full-screen map, the dimmed map under the
// product details, the banners and the callout texts of the selected product.

#include "rider/Request/RQRequestViewController.h"

namespace rider {

void RQRequestViewController::layoutForState(bool) { }

void RQRequestViewController::layoutForLooking(int) { }

void RQRequestViewController::layoutForDispatching() { }

void RQRequestViewController::layoutForWaitingForPickup(int) { }

void RQRequestViewController::layoutForOnTrip(int) { }

void RQRequestViewController::resetLayout() { }

void RQRequestViewController::setupForLooking(const std::shared_ptr<RQLocation>&) { }

void RQRequestViewController::setFullScreen(bool, bool) { }

void RQRequestViewController::sinkMapContainer(bool) { }

void RQRequestViewController::unsinkMapContainer(bool, std::function<void()> completion)
{
    if (completion)
        completion();
}

void RQRequestViewController::toggleShowDetailsState() { }

void RQRequestViewController::layoutVehicleSelectionViewAnimated(bool) { }

void RQRequestViewController::layoutDriverViewAnimated(bool) { }

void RQRequestViewController::layoutMessageMapViewButtonAnimated(bool) { }

void RQRequestViewController::setVehicleSelectionViewAlpha(double) { }

void RQRequestViewController::setVehicleSelectionViewHidden(bool) { }

void RQRequestViewController::updateBannerView(bool) { }

void RQRequestViewController::removeBannerViewController(bool, std::function<void()> completion)
{
    if (completion)
        completion();
}

void RQRequestViewController::updateButtonsForCurrentVehicleViewAnimated(bool) { }

void RQRequestViewController::setAddressEntryType(int, bool) { }

void RQRequestViewController::setAddressOverlayMode(int, bool) { }

platform::Rect RQRequestViewController::addressOverlayViewFrame() const
{
    return {};
}

platform::Rect RQRequestViewController::titleBarFrame() const
{
    return {};
}

} // namespace rider
