// The request screen's vehicles and ETAs: the selected product, its ETA passed to the picker, the
// callout and the confirm content, its nearby vehicles moved on the map, and the first zoom to
// them.

#include "rider/Request/RQRequestViewController.h"

#include "rider/Models/RQVehicleViewRider.h"

namespace rider {

// FIXME(screenmap): bodies to come with the vehicles work.

void RQRequestViewController::nearbyVehiclesPropertiesChanged(const platform::Notification*) { }

void RQRequestViewController::updateETAsAnimated(bool) { }

void RQRequestViewController::showVehiclesForView() { }

std::int64_t RQRequestViewController::selectedVehicleViewId() const
{
    return 0;
}

std::shared_ptr<RQVehicleViewRider> RQRequestViewController::selectedVehicleView() const
{
    return nullptr;
}

platform::Rect RQRequestViewController::visibleMapRect() const
{
    return {};
}

} // namespace rider
