/*
 * Follows fingers from touch down to lift and counts finished taps. touchesBegan() notes where
 * each finger landed and how many were down, touchesMoved() checks their drift, and touchesEnded()
 * closes a tap once no finger remains, then either recognises the gesture or starts the wait for
 * the next tap. That wait ends with the next touch, with reset() or in failure.
 */
#include "platform/ui/TapGestureRecognizer.h"

#include "platform/ui/Touch.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

std::shared_ptr<TapGestureRecognizer> TapGestureRecognizer::create()
{
    return std::make_shared<TapGestureRecognizer>();
}

TapGestureRecognizer::TapGestureRecognizer() = default;

TapGestureRecognizer::~TapGestureRecognizer()
{
    cancelTimer();
}

void TapGestureRecognizer::setNumberOfTapsRequired(int n)
{
    if (n < 1)
        throw std::invalid_argument("TapGestureRecognizer: at least one tap");
    m_tapsRequired = n;
}

void TapGestureRecognizer::setNumberOfTouchesRequired(int n)
{
    if (n < 1)
        throw std::invalid_argument("TapGestureRecognizer: at least one touch");
    m_touchesRequired = n;
}

void TapGestureRecognizer::cancelTimer()
{
    if (auto timer = std::exchange(m_nextTapTimeout, nullptr))
        timer->cancel();
}

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&)
{
    // The next tap has come in time, so the pending timeout must not fail the gesture while this
    // tap is under way.
    cancelTimer();
    for (auto& touch : touches)
        m_starts.push_back({ touch->identifier(), touch->locationInWindow() });
    std::size_t down = activeTouchCount();
    // Fingers may land and lift in separate events, so the peak is kept; by the time the tap is
    // judged, none are down.
    m_mostTouches = std::max(m_mostTouches, down);
    if (down > static_cast<std::size_t>(m_touchesRequired)) {
        setState(State::Failed);
        return;
    }
    Point where = centroidInWindow();
    // Set only when all fingers down arrived in this event, so a finger joining the first tap
    // later leaves it as it was.
    if (m_tapsDone == 0 && down == touches.size())
        m_firstTapLocation = where;
    else if (m_tapsDone > 0 && where.distanceTo(m_firstTapLocation) > kMultiTapDistance)
        setState(State::Failed);
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&)
{
    for (auto& touch : touches) {
        auto start = std::find_if(
            m_starts.begin(), m_starts.end(), [&](auto& s) { return s.first == touch->identifier(); });
        if (start != m_starts.end()
            && touch->locationInWindow().distanceTo(start->second) > kAllowableMovement) {
            setState(State::Failed);
            return;
        }
    }
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, const Event& event)
{
    // A finger may lift away from its last reported position, so the drift check runs once more,
    // and the state must be read after it.
    touchesMoved(touches, event);
    if (state() != State::Possible || activeTouchCount() > 0)
        return;
    // Every finger of this tap has lifted.
    if (m_mostTouches != static_cast<std::size_t>(m_touchesRequired)) {
        // Too many fingers already failed in touchesBegan(), so this catches too few.
        setState(State::Failed);
        return;
    }
    ++m_tapsDone;
    // These belong to a single tap; m_tapsDone and m_firstTapLocation carry on to the next.
    m_mostTouches = 0;
    m_starts.clear();
    if (m_tapsDone >= m_tapsRequired) {
        setState(State::Recognized);
        return;
    }
    // For a double tap, the first lift makes m_tapsDone 1 of 2 and starts the wait. The block
    // holds the recogniser weakly, so waiting does not keep it alive.
    m_nextTapTimeout = dispatchAfterMain(kMaximumTapInterval, weakBlock(this, [](TapGestureRecognizer& self) {
        if (self.state() == State::Possible) {
            // The timer has fired, so it is dropped before the state change and a later
            // cancelTimer() finds nothing to cancel.
            self.m_nextTapTimeout.reset();
            self.setState(State::Failed);
        }
    }));
}

void TapGestureRecognizer::reset()
{
    // Without this, a timeout left from the old sequence could fail the next one.
    cancelTimer();
    m_tapsDone = 0;
    m_mostTouches = 0;
    m_starts.clear();
}

} // namespace platform
