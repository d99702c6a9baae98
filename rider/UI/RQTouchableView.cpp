/*
 * Turns raw touch callbacks into delegate reports, with one flag recording whether the view counts
 * as pressed. Moves are compared with that flag, so they report only when the finger crosses the
 * boundary, while a lift chooses action or up by position alone. The delegate is held weakly and
 * locked for each report; with none left, the flag still changes.
 */
#include "rider/UI/RQTouchableView.h"

#include "platform/ui/Touch.h"

#include <cmath>

namespace rider {

RQTouchableView::RQTouchableView(const platform::Rect& frame)
    : View(frame)
{
}

RQTouchableView::~RQTouchableView() = default;

bool RQTouchableView::isInsideForTouch(platform::Point point) const
{
    // The distance from the centre may reach the full width or height: at width 200, x from -100
    // to 300 is inside.
    const platform::Size size = bounds().size;
    return std::abs(point.x - size.width / 2) <= size.width && std::abs(point.y - size.height / 2) <= size.height;
}

void RQTouchableView::touchesBegan(const platform::TouchSet&, const platform::Event&)
{
    m_touchDown = true;
    if (auto delegate = m_delegate.lock())
        delegate->touchableViewTouchDown(*this);
}

void RQTouchableView::touchesMoved(const platform::TouchSet& touches, const platform::Event&)
{
    if (touches.empty())
        return;
    const bool inside = isInsideForTouch(touches.front()->locationInView(this));
    auto delegate = m_delegate.lock();
    if (inside && !m_touchDown) {
        m_touchDown = true;
        if (delegate)
            delegate->touchableViewTouchDown(*this);
    } else if (!inside && m_touchDown) {
        m_touchDown = false;
        if (delegate)
            delegate->touchableViewTouchUp(*this);
    }
}

void RQTouchableView::touchesEnded(const platform::TouchSet& touches, const platform::Event&)
{
    if (!touches.empty()) {
        const bool inside = isInsideForTouch(touches.front()->locationInView(this));
        if (auto delegate = m_delegate.lock()) {
            if (inside)
                delegate->touchableViewAction(*this);
            else
                delegate->touchableViewTouchUp(*this);
        }
    }
    // Cleared after the report, so a delegate asking isTouchDown() during it still sees the state
    // before the lift.
    m_touchDown = false;
}

void RQTouchableView::touchesCancelled(const platform::TouchSet&, const platform::Event&)
{
    if (auto delegate = m_delegate.lock())
        delegate->touchableViewTouchUp(*this);
    m_touchDown = false;
}

} // namespace rider
