/*
 * Stores a touch's current and previous place in window coordinates and converts them only when
 * asked, so the answer follows where the view is at that moment.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace platform {

Touch::Touch(int identifier, Point location, TimePoint time, const std::shared_ptr<Window>& window)
    : m_identifier(identifier)
    , m_location(location)
    , m_previousLocation(location)
    , m_timestamp(time)
    , m_window(window)
{
}

void Touch::update(TouchPhase phase, Point location, TimePoint time)
{
    m_phase = phase;
    // Must come before m_location is overwritten, or the two would be equal and the movement lost.
    m_previousLocation = m_location;
    m_location = location;
    m_timestamp = time;
}

Point Touch::convert(Point windowPoint, const View* view) const
{
    if (!view)
        return windowPoint;
    auto window = m_window.lock();
    // If the window is gone, this passes null and the point is taken to be in the root view's
    // coordinates.
    return view->convertPointFrom(windowPoint, window.get());
}

Point Touch::locationInView(const View* view) const
{
    return convert(m_location, view);
}

Point Touch::previousLocationInView(const View* view) const
{
    return convert(m_previousLocation, view);
}

std::vector<std::shared_ptr<GestureRecognizer>> Touch::gestureRecognizers() const
{
    std::vector<std::shared_ptr<GestureRecognizer>> result;
    for (auto& weak : m_recognizers) {
        if (auto recognizer = weak.lock())
            result.push_back(std::move(recognizer));
    }
    return result;
}

} // namespace platform
