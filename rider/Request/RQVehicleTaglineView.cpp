#include "rider/Request/RQVehicleTaglineView.h"

#include "rider/Request/RQVehicleTaglineControl.h"

namespace rider {

std::shared_ptr<RQVehicleTaglineView> RQVehicleTaglineView::create(const platform::Rect& frame)
{
    return std::make_shared<RQVehicleTaglineView>(Passkey {}, frame);
}

RQVehicleTaglineView::RQVehicleTaglineView(Passkey, const platform::Rect& frame)
    : View(frame)
    , m_taglineControl(RQVehicleTaglineControl::create())
{
}

RQVehicleTaglineView::~RQVehicleTaglineView() = default;
const std::shared_ptr<RQVehicleViewTagline>& RQVehicleTaglineView::tagline() const { return m_taglineControl->tagline(); }
void RQVehicleTaglineView::setTagline(std::shared_ptr<RQVehicleViewTagline> t) { m_taglineControl->setTagline(std::move(t)); }
platform::Size RQVehicleTaglineView::intrinsicContentSize() const { return m_taglineControl->intrinsicContentSize(); }

} // namespace rider
