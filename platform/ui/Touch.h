#pragma once

// One finger on the screen, from touch-down to lift (or cancellation). The window updates it as
// it moves; views and gesture recognisers read it. Main thread only.

#include "platform/foundation/Clock.h"
#include "platform/foundation/Object.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Event.h"

#include <memory>
#include <vector>

namespace platform {

class GestureRecognizer;
class View;
class Window;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class Touch final : public Object {
public:
    Touch(int identifier, Point locationInWindow, TimePoint, const std::shared_ptr<Window>&);

    // Which finger: the host's pointer or finger number.
    int identifier() const { return m_identifier; }
    TouchPhase phase() const { return m_phase; }
    bool isActive() const { return m_phase != TouchPhase::Ended && m_phase != TouchPhase::Cancelled; }
    TimePoint timestamp() const { return m_timestamp; }
    // 1 for a single tap, 2 when it follows a tap quickly at about the same place, and so on.
    int tapCount() const { return m_tapCount; }
    // The view the touch began in (by hit testing) and its window.
    std::shared_ptr<View> view() const { return m_view.lock(); }
    std::shared_ptr<Window> window() const { return m_window.lock(); }
    // In `view`'s coordinates; in the window's when `view` is null.
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;
    Point locationInWindow() const { return m_location; }
    // The recognisers this touch is delivered to, nearest view first.
    std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers() const;

private:
    friend class Window;
    friend class GestureRecognizer;
    friend class Event;
    void update(TouchPhase, Point locationInWindow, TimePoint);
    Point convert(Point, const View*) const;

    int m_identifier;
    TouchPhase m_phase { TouchPhase::Began };
    Point m_location;
    Point m_previousLocation;
    TimePoint m_timestamp;
    int m_tapCount { 1 };
    std::weak_ptr<View> m_view;
    std::weak_ptr<Window> m_window;
    std::vector<std::weak_ptr<GestureRecognizer>> m_recognizers;
    // Whether the view has seen touchesBegan, and whether a recogniser took the touch from it.
    bool m_deliveredToView { false };
    bool m_cancelledForView { false };
};

} // namespace platform
