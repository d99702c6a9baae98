#pragma once

// One moment of touch input as the window delivers it: the touches that changed, and those
// resting on the screen meanwhile. Main thread only.

#include "platform/foundation/Clock.h"

#include <memory>
#include <vector>

namespace platform {

class GestureRecognizer;
class Touch;
class View;

class Event final {
public:
    Event(TimePoint, std::vector<std::shared_ptr<Touch>>);

    TimePoint timestamp() const { return m_timestamp; }
    const std::vector<std::shared_ptr<Touch>>& allTouches() const { return m_touches; }
    // The touches that began in `view`.
    std::vector<std::shared_ptr<Touch>> touchesForView(const View&) const;
    std::vector<std::shared_ptr<Touch>> touchesForGestureRecognizer(const GestureRecognizer&) const;

private:
    TimePoint m_timestamp;
    std::vector<std::shared_ptr<Touch>> m_touches;
};

} // namespace platform
