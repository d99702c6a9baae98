#include "rider/Request/RQPickupCalloutView.h"

#include "rider/UI/RQEtaSpinnerView.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace rider {

std::shared_ptr<RQPickupCalloutView> RQPickupCalloutView::create(const platform::Rect& frame)
{
    auto view = std::make_shared<RQPickupCalloutView>(Passkey {}, frame);
    view->buildParts();
    return view;
}

RQPickupCalloutView::RQPickupCalloutView(Passkey, const platform::Rect& frame)
    : platform::View({ frame.origin, { 0, kHeight } })
{
}

RQPickupCalloutView::~RQPickupCalloutView() = default;

void RQPickupCalloutView::buildParts() { }

void RQPickupCalloutView::setTitle(const std::string& title, bool) { m_title = title; }

void RQPickupCalloutView::setVehicleViewDescription(const std::string& description, const std::string& noneAvailable, bool)
{
    m_vehicleViewDescription = description;
    m_noneAvailableString = noneAvailable;
}

void RQPickupCalloutView::setEta(const std::string& eta, int nearbyVehicleViewCount, bool)
{
    m_etaString = eta;
    m_nearbyVehicleViewCount = nearbyVehicleViewCount;
    m_isEtaSet = true;
}

void RQPickupCalloutView::clearEta(bool) { m_isEtaSet = false; }

void RQPickupCalloutView::setHidden(bool hidden, bool) { platform::View::setHidden(hidden); }

void RQPickupCalloutView::cancelCurrentTouch() { }

void RQPickupCalloutView::updateStrings() { }

bool RQPickupCalloutView::pointInside(platform::Point point, const platform::Event* event) const
{
    return platform::View::pointInside(point, event);
}

std::string RQPickupCalloutView::accessibilityLabel() const { return m_title; }

void RQPickupCalloutView::touchableViewTouchDown(RQTouchableView&) { }

void RQPickupCalloutView::touchableViewTouchUp(RQTouchableView&) { }

void RQPickupCalloutView::touchableViewAction(RQTouchableView&)
{
    if (auto delegate = this->delegate())
        delegate->pickupCalloutAction(*this);
}

void RQPickupCalloutView::updateStringsAnimated(bool) { }
void RQPickupCalloutView::updateCalloutElementsAnimated(bool) { }
void RQPickupCalloutView::showCalloutUpState() { }
void RQPickupCalloutView::showCalloutDownState() { }

} // namespace rider
