#pragma once

// Recognises a quick stroke in one of the allowed directions: far enough, fast enough and
// straight enough. It is discrete: recognised as soon as the stroke qualifies.

#include "platform/foundation/Clock.h"
#include "platform/ui/GestureRecognizer.h"

namespace platform {

namespace SwipeDirection {
inline constexpr unsigned Right = 1U << 0;
inline constexpr unsigned Left = 1U << 1;
inline constexpr unsigned Up = 1U << 2;
inline constexpr unsigned Down = 1U << 3;
} // namespace SwipeDirection

class SwipeGestureRecognizer : public GestureRecognizer {
public:
    // Distance along the direction, time from touch-down, and how far off the straight line (as a
    // share of the distance covered) a swipe may go.
    static constexpr double kMinimumDistance = 50;
    static constexpr Duration kMaximumDuration = std::chrono::milliseconds(500);
    static constexpr double kMaximumDeviation = 0.5;

    static std::shared_ptr<SwipeGestureRecognizer> create();
    SwipeGestureRecognizer();

    // A mask of SwipeDirection values; Right by default.
    unsigned direction() const { return m_direction; }
    void setDirection(unsigned d) { m_direction = d; }
    int numberOfTouchesRequired() const { return m_touchesRequired; }
    void setNumberOfTouchesRequired(int);
    // The direction the recognised swipe went (one SwipeDirection value), 0 before.
    unsigned recognizedDirection() const { return m_recognized; }

protected:
    // GestureRecognizer
    void touchesBegan(const TouchSet&, const Event&) override;
    void touchesMoved(const TouchSet&, const Event&) override;
    void touchesEnded(const TouchSet&, const Event&) override;
    void reset() override;

private:
    unsigned m_direction { SwipeDirection::Right };
    int m_touchesRequired { 1 };
    unsigned m_recognized { 0 };
    Point m_start;
    TimePoint m_startTime {};
};

} // namespace platform
