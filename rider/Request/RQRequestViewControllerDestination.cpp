// The request screen's destination and route line, as far as the layout needs them.

#include "rider/Request/RQRequestViewController.h"

#include "rider/Models/Request/RQTripRequestInfo.h"

namespace rider {

void RQRequestViewController::setDestination(std::shared_ptr<RQLocation> destination)
{
    setDestinationLocally(destination, true);
}

void RQRequestViewController::setDestinationLocally(const std::shared_ptr<RQLocation>& destination, bool)
{
    m_tripRequestInfo->setDestinationLocation(destination);
}

void RQRequestViewController::setDestination(
    std::shared_ptr<RQLocation> destination, bool updateOnBackend, DestinationCompletion)
{
    setDestinationLocally(destination, updateOnBackend);
}

void RQRequestViewController::resetRouteAndUpdateBackend(bool updateOnBackend)
{
    if (auto destination = m_tripRequestInfo->destinationLocation()) {
        m_tripRequestInfo->setDestinationLocation(nullptr);
        setDestination(std::move(destination), updateOnBackend, {});
    }
}

void RQRequestViewController::updateDestinationPromptForDefaultLookingState() { }

void RQRequestViewController::updateMultiLegRouteline() { }

bool RQRequestViewController::isMultiLegRouteline() const
{
    return false;
}

bool RQRequestViewController::shouldShowRouteLine() const
{
    return false;
}

void RQRequestViewController::updateOnTripDropoffAnnotationAndRouteline() { }

} // namespace rider
