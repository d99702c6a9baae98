#include "rider/Request/RQAddressOverlayView.h"

#include "rider/Request/RQAddressCell.h"

#include "platform/ui/GradientLayer.h"
#include "platform/ui/LayoutConstraint.h"

namespace rider {

std::shared_ptr<RQAddressOverlayView> RQAddressOverlayView::create(const platform::Rect& frame)
{
    auto view = std::make_shared<RQAddressOverlayView>(Passkey {}, frame);
    view->buildParts();
    return view;
}

RQAddressOverlayView::RQAddressOverlayView(Passkey, const platform::Rect& frame)
    : platform::View(frame)
{
}

RQAddressOverlayView::~RQAddressOverlayView() = default;

void RQAddressOverlayView::buildParts()
{
    m_pickupAddressCell = RQAddressCell::create();
    m_dropoffAddressCell = RQAddressCell::create();
    setMode(kModeLooking, false);
}

void RQAddressOverlayView::setMode(int mode, bool) { m_mode = mode; }
double RQAddressOverlayView::contentHeight() const { return 60; }
double RQAddressOverlayView::topMargin() const { return m_mode == kModeWaitingForPickup ? 0 : 10; }
void RQAddressOverlayView::setPickupLocation(std::shared_ptr<RQLocation> location, bool) { m_pickupLocation = std::move(location); }
void RQAddressOverlayView::setDropoffLocation(std::shared_ptr<RQLocation> location, bool) { m_dropoffLocation = std::move(location); }
void RQAddressOverlayView::setDropoffLocationIsLoading(bool loading, bool) { m_dropoffLocationIsLoading = loading; }
bool RQAddressOverlayView::isDestinationRequired() const { return false; }
void RQAddressOverlayView::setDestinationRequired(bool) { }
void RQAddressOverlayView::resetDropoffLocationLabelToDefault() { }
void RQAddressOverlayView::setDropoffLocationLabelColor(const platform::Color&) { }
void RQAddressOverlayView::setDropoffLocationLabelText(const std::string&) { }
void RQAddressOverlayView::shakeDropoffLocationLabel() { }
void RQAddressOverlayView::setDestinationDefaultPromptOverride(std::optional<std::string>) { }
bool RQAddressOverlayView::isPickupRowLocked() const { return false; }
platform::Size RQAddressOverlayView::sizeThatFits(platform::Size size) const { return { size.width, kHeight }; }
std::shared_ptr<platform::View> RQAddressOverlayView::hitTest(platform::Point point, const platform::Event* event)
{
    auto hit = platform::View::hitTest(point, event);
    return hit.get() == this ? nullptr : hit;
}
void RQAddressOverlayView::layoutSubviews() { platform::View::layoutSubviews(); }
void RQAddressOverlayView::configureRows(int, bool) { }
void RQAddressOverlayView::showDropoffRow(bool) { }
void RQAddressOverlayView::hideDropoffRow(bool) { }
void RQAddressOverlayView::showPickupRow(bool) { }
void RQAddressOverlayView::hidePickupRow(bool) { }
void RQAddressOverlayView::lockPickupRow(bool) { }
void RQAddressOverlayView::releasePickupRow(bool) { }
void RQAddressOverlayView::pickupTapped() { }
void RQAddressOverlayView::dropoffTapped() { }
void RQAddressOverlayView::dropoffCleared() { }

} // namespace rider
