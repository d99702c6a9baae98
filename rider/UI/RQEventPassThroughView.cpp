/*
 * Lets touches fall through a container: the point test accepts only points that an eligible
 * subview claims, and the hit test discards a result that is the container itself.
 */
#include "rider/UI/RQEventPassThroughView.h"

namespace rider {

bool RQEventPassThroughView::pointInside(platform::Point point, const platform::Event* event) const
{
    for (const auto& subview : subviews()) {
        if (subview->isHidden() || subview->alpha() <= 0 || !subview->isUserInteractionEnabled())
            continue;
        // Each subview tests the point in its own coordinates.
        if (subview->pointInside(convertPoint(point, subview.get()), event))
            return true;
    }
    return false;
}

std::shared_ptr<platform::View> RQEventPassThroughView::hitTest(platform::Point point, const platform::Event* event)
{
    auto hit = platform::View::hitTest(point, event);
    return hit.get() == this ? nullptr : hit;
}

} // namespace rider
