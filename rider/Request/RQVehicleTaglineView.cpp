/*
 * Puts one tagline control into a plain view that keeps no tagline of its own: the tagline and the
 * intrinsic size are the control's, and a tap on the control comes back as a delegate call.
 */
#include "rider/Request/RQVehicleTaglineView.h"

#include "rider/Request/RQVehicleTaglineControl.h"
#include "rider/UI/LayoutConstraintAdditions.h"

namespace rider {

std::shared_ptr<RQVehicleTaglineView> RQVehicleTaglineView::create(const platform::Rect& frame)
{
    auto view = std::make_shared<RQVehicleTaglineView>(Passkey {}, frame);
    view->build();
    return view;
}

RQVehicleTaglineView::RQVehicleTaglineView(Passkey, const platform::Rect& frame)
    : View(frame)
{
}

RQVehicleTaglineView::~RQVehicleTaglineView() = default;

void RQVehicleTaglineView::build()
{
    // Made before create() returns, which is why the other methods use the control without a null
    // check.
    m_taglineControl = RQVehicleTaglineControl::create(bounds());
    m_taglineControl->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_taglineControl->setAccessibilityIdentifier("vehicle tagline");
    addSubview(m_taglineControl);
    platform::LayoutConstraint::activate(pinEdges(m_taglineControl, std::static_pointer_cast<platform::View>(shared_from_this())));
    m_taglineControl->addTarget(
        this, &RQVehicleTaglineView::handleTouchUpInsideForControl, platform::ControlEvent::TouchUpInside);
}

const std::shared_ptr<RQVehicleViewTagline>& RQVehicleTaglineView::tagline() const
{
    return m_taglineControl->tagline();
}

void RQVehicleTaglineView::setTagline(std::shared_ptr<RQVehicleViewTagline> tagline)
{
    m_taglineControl->setTagline(std::move(tagline));
}

platform::Size RQVehicleTaglineView::intrinsicContentSize() const
{
    return m_taglineControl->intrinsicContentSize();
}

void RQVehicleTaglineView::handleTouchUpInsideForControl(platform::Control& control)
{
    // Keeps this view alive until the delegate returns, even if the delegate drops the last other
    // reference to it.
    auto protector = shared_from_this();
    // A delegate that is gone is skipped. The cast holds because the handler is registered on
    // m_taglineControl alone.
    if (auto delegate = m_delegate.lock())
        delegate->vehicleTaglineViewDidSelectControl(*this, static_cast<RQVehicleTaglineControl&>(control));
}

} // namespace rider
