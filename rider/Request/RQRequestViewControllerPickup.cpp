// The request screen's pickup: set from the map pin, the device location, the location search's
// snap, a search screen or a message; reported to the delegate with the reason of the change.

#include "rider/Request/RQRequestViewController.h"

#include "rider/Models/Request/RQTripRequestInfo.h"

namespace rider {

// FIXME(screenmap): bodies to come with the pickup work.

std::shared_ptr<RQLocation> RQRequestViewController::pickupLocation() const
{
    return m_tripRequestInfo ? m_tripRequestInfo->pickupLocation() : nullptr;
}

void RQRequestViewController::setPickupLocation(std::shared_ptr<RQLocation> location)
{
    if (m_tripRequestInfo)
        m_tripRequestInfo->setPickupLocation(std::move(location));
}

void RQRequestViewController::setPickupLocationFromMapPinLocation(bool) { }

void RQRequestViewController::setPickupLocationAndUpdateMapWithLocation(std::shared_ptr<RQLocation>) { }

void RQRequestViewController::setPickupLocationNickname(const std::optional<std::string>&, double, double,
    const std::optional<std::string>&, double, double, double, const std::optional<std::string>&)
{
}

void RQRequestViewController::setCurrentPickupWithCachedSurge(const std::optional<std::string>&) { }

void RQRequestViewController::mapDidBeginChange(RQRequestMapView&, bool) { }

void RQRequestViewController::mapDidEndChange(RQRequestMapView&, bool) { }

void RQRequestViewController::updateLocationSearchWithNewCoordinate(platform::Coordinate2D) { }

void RQRequestViewController::userLocationChanged(const platform::Notification&) { }

void RQRequestViewController::pickupCalloutAction(RQPickupCalloutView&) { }

void RQRequestViewController::easterEgg(const platform::Notification&) { }

void RQRequestViewController::tellDelegateNewPickup(const std::optional<std::string>&) { }

} // namespace rider
