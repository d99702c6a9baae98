/*
 * Picks an event's touches by the view or recognizer they belong to, keeping their order and
 * sharing ownership of them with the caller.
 */
#include "platform/ui/Event.h"

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Touch.h"

namespace platform {

Event::Event(TimePoint time, std::vector<std::shared_ptr<Touch>> touches)
    : m_timestamp(time)
    , m_touches(std::move(touches))
{
}

std::vector<std::shared_ptr<Touch>> Event::touchesForView(const View& view) const
{
    std::vector<std::shared_ptr<Touch>> result;
    for (auto& touch : m_touches) {
        // Compares addresses, so a touch whose view is a subview of `view` is left out.
        if (touch->view().get() == &view)
            result.push_back(touch);
    }
    return result;
}

std::vector<std::shared_ptr<Touch>> Event::touchesForGestureRecognizer(
    const GestureRecognizer& recognizer) const
{
    std::vector<std::shared_ptr<Touch>> result;
    for (auto& touch : m_touches) {
        for (auto& weak : touch->m_recognizers) {
            // An expired recognizer locks to null, which matches nothing.
            if (weak.lock().get() == &recognizer) {
                result.push_back(touch);
                break;
            }
        }
    }
    return result;
}

} // namespace platform
