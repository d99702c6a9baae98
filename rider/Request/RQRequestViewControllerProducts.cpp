// The request screen's answers to the product choice: the picker's and the product panel's
// selection, the details opened and closed, and the panel dragged up and down.

#include "rider/Request/RQRequestViewController.h"

namespace rider {

// FIXME(screenmap): bodies to come with the product choice work.

void RQRequestViewController::vehicleSelectionViewPressAndHold(RQVehicleSelectionView&) { }

void RQRequestViewController::vehicleSelectionViewChanged(RQVehicleSelectionView&) { }

void RQRequestViewController::vehicleTaglineViewDidSelectControl(RQVehicleTaglineView&, RQVehicleTaglineControl&) { }

void RQRequestViewController::productViewConfigurerVehicleSelectionOptionDidChange(RQRequestScreenProductPanel&) { }

void RQRequestViewController::productViewConfigurerDidChangeBottomPanelToHeight(
    RQRequestScreenProductPanel&, double, double, bool)
{
}

void RQRequestViewController::productViewConfigurerNumberOfModulesShowingDidChange(RQRequestScreenProductPanel&, unsigned) { }

void RQRequestViewController::mapGrayoutViewTap(RQMapGrayoutView&) { }

void RQRequestViewController::vehicleSelectionChanged(std::int64_t, bool) { }

void RQRequestViewController::animateTranslations(std::function<void()> block, double)
{
    if (block)
        block();
}

} // namespace rider
