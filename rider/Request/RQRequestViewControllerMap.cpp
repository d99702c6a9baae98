// The request screen's map: the padding that keeps the map's useful area clear of what is drawn
// over it, the pin in the middle of that area, what the camera follows in each state, and the
// map's centre button and gestures.

#include "rider/Request/RQRequestViewController.h"

namespace rider {

// FIXME(screenmap): bodies to come with the map work.

void RQRequestViewController::positionPickupPinWithOffset(double, bool) { }

double RQRequestViewController::pickupPinYOffset() const
{
    return 0;
}

platform::EdgeInsets RQRequestViewController::mapPadding() const
{
    return {};
}

platform::EdgeInsets RQRequestViewController::additionalMapControlPadding() const
{
    return {};
}

void RQRequestViewController::updateMapPaddingAnimated(bool) { }

void RQRequestViewController::updateMapPaddingOffsetAnimated(bool, std::function<void(bool)> completion)
{
    if (completion)
        completion(true);
}

void RQRequestViewController::centerMap() { }

void RQRequestViewController::didClickCenterButton(RQRequestMapView&) { }

void RQRequestViewController::didTapMapView(RQRequestMapView&) { }

void RQRequestViewController::didDoubleTapMapView(RQRequestMapView&) { }

void RQRequestViewController::didBeginLongPressMapView(RQRequestMapView&) { }

void RQRequestViewController::didEndLongPressMapView(RQRequestMapView&) { }

void RQRequestViewController::mapRegionDidBeginChange(RQRequestMapView&) { }

void RQRequestViewController::mapRegionDidEndChange(RQRequestMapView&) { }

void RQRequestViewController::mapZoomDidBeginChange(RQRequestMapView&) { }

void RQRequestViewController::mapZoomDidEndChange(RQRequestMapView&) { }

} // namespace rider
