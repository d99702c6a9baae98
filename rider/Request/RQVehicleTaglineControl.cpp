#include "rider/Request/RQVehicleTaglineControl.h"

#include "platform/ui/Label.h"
#include "rider/Models/Request/RQVehicleViewTagline.h"
#include "rider/Request/RQVehicleTaglineViewModel.h"
#include "rider/UI/RQArrowLayer.h"

namespace rider {

std::shared_ptr<RQVehicleTaglineControl> RQVehicleTaglineControl::create(const platform::Rect& frame)
{
    return std::make_shared<RQVehicleTaglineControl>(Passkey {}, frame);
}

RQVehicleTaglineControl::RQVehicleTaglineControl(Passkey, const platform::Rect& frame)
{
    setFrame(frame);
}

RQVehicleTaglineControl::~RQVehicleTaglineControl() = default;
void RQVehicleTaglineControl::setTagline(std::shared_ptr<RQVehicleViewTagline> t) { m_tagline = std::move(t); }
void RQVehicleTaglineControl::setTaglineViewModel(std::shared_ptr<RQVehicleTaglineViewModel> m) { m_taglineViewModel = std::move(m); }
void RQVehicleTaglineControl::setHighlighted(bool h) { Control::setHighlighted(h); }
platform::Size RQVehicleTaglineControl::intrinsicContentSize() const { return { platform::kNoIntrinsicMetric, kHeight }; }
void RQVehicleTaglineControl::layoutSubviews() { Control::layoutSubviews(); }
void RQVehicleTaglineControl::observeValueForKey(platform::Model&, std::string_view, platform::PropertyChange) { }

} // namespace rider
