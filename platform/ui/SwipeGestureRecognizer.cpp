/*
 * Follows the centre of the touches from touch-down and recognises a swipe once its offset fits an
 * allowed direction. touchesBegan() sets the start point and time, touchesMoved() does the
 * judging, and touchesEnded() gives it a last try before failing.
 */
#include "platform/ui/SwipeGestureRecognizer.h"

#include "platform/ui/Touch.h"

#include <cmath>
#include <stdexcept>

namespace platform {

std::shared_ptr<SwipeGestureRecognizer> SwipeGestureRecognizer::create()
{
    return std::make_shared<SwipeGestureRecognizer>();
}

SwipeGestureRecognizer::SwipeGestureRecognizer() = default;

// Values below 1 must be refused, as the count is later cast to an unsigned type.
void SwipeGestureRecognizer::setNumberOfTouchesRequired(int n)
{
    if (n < 1)
        throw std::invalid_argument("SwipeGestureRecognizer: at least one touch");
    m_touchesRequired = n;
}

void SwipeGestureRecognizer::touchesBegan(const TouchSet&, const Event& event)
{
    std::size_t down = activeTouchCount();
    if (down > static_cast<std::size_t>(m_touchesRequired)) {
        setState(State::Failed);
        return;
    }
    // Each added finger shifts the centre, so distance and time start afresh with it.
    m_start = centroidInWindow();
    m_startTime = event.timestamp();
}

void SwipeGestureRecognizer::touchesMoved(const TouchSet&, const Event& event)
{
    if (event.timestamp() - m_startTime > kMaximumDuration) {
        setState(State::Failed);
        return;
    }
    if (activeTouchCount() != static_cast<std::size_t>(m_touchesRequired))
        return;
    Point moved = centroidInWindow() - m_start;
    struct Candidate {
        unsigned direction;
        double along;
        double across;
    };
    const Candidate candidates[] = {
        { SwipeDirection::Right, moved.x, std::abs(moved.y) },
        { SwipeDirection::Left, -moved.x, std::abs(moved.y) },
        { SwipeDirection::Down, moved.y, std::abs(moved.x) },
        { SwipeDirection::Up, -moved.y, std::abs(moved.x) },
    };
    // With only Right allowed, a move of (60, 20) passes as 20 <= 30, while (60, 40) doesn't.
    for (auto& c : candidates) {
        if (!(m_direction & c.direction) || c.along < kMinimumDistance)
            continue;
        if (c.across <= c.along * kMaximumDeviation) {
            m_recognized = c.direction;
            setState(State::Recognized);
            return;
        }
    }
    // Gone too far sideways for any allowed direction.
    double distance = std::hypot(moved.x, moved.y);
    // The sideways allowance is at least 25, so a stroke still short of the distance gets a
    // chance: (48, 24) is 53.7 long but stays possible for Right, while (30, 45) fails.
    bool anyStillPossible = false;
    for (auto& c : candidates) {
        if ((m_direction & c.direction)
            && c.across <= std::max(c.along, kMinimumDistance) * kMaximumDeviation)
            anyStillPossible = true;
    }
    if (distance > kMinimumDistance && !anyStillPossible)
        setState(State::Failed);
}

void SwipeGestureRecognizer::touchesEnded(const TouchSet& touches, const Event& event)
{
    // The final position may complete the swipe; if it doesn't, failing here keeps the recogniser
    // from staying undecided.
    touchesMoved(touches, event);
    if (state() == State::Possible)
        setState(State::Failed);
}

void SwipeGestureRecognizer::reset()
{
    m_recognized = 0;
}

} // namespace platform
