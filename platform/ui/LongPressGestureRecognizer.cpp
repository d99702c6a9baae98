/*
 * Drives a held-press gesture from touch callbacks and one delayed block. When the required number
 * of fingers is down, touchesBegan() notes their centroid and starts the timer; if it fires while
 * the state is still Possible, the press begins. Before that point, lifting or moving beyond the
 * allowance fails the gesture; after it, they lead to Ended and Changed.
 */
#include "platform/ui/LongPressGestureRecognizer.h"

#include "platform/ui/Touch.h"

#include <stdexcept>

namespace platform {

std::shared_ptr<LongPressGestureRecognizer> LongPressGestureRecognizer::create()
{
    return std::make_shared<LongPressGestureRecognizer>();
}

LongPressGestureRecognizer::LongPressGestureRecognizer() = default;

LongPressGestureRecognizer::~LongPressGestureRecognizer()
{
    cancelTimer();
}

void LongPressGestureRecognizer::setNumberOfTouchesRequired(int n)
{
    // touchesBegan() casts this to std::size_t, where a negative number would turn huge.
    if (n < 1)
        throw std::invalid_argument("LongPressGestureRecognizer: at least one touch");
    m_touchesRequired = n;
}

void LongPressGestureRecognizer::cancelTimer()
{
    if (auto timer = std::exchange(m_timer, nullptr))
        timer->cancel();
}

void LongPressGestureRecognizer::touchesBegan(const TouchSet&, const Event&)
{
    std::size_t down = activeTouchCount();
    if (state() != State::Possible)
        return;
    if (down > static_cast<std::size_t>(m_touchesRequired)) {
        setState(State::Failed);
        return;
    }
    // More fingers may still come, so the state stays Possible with no timer.
    if (down < static_cast<std::size_t>(m_touchesRequired))
        return;
    m_start = centroidInWindow();
    cancelTimer();
    m_timer = dispatchAfterMain(m_minimumDuration, weakBlock(this, [](LongPressGestureRecognizer& self) {
        if (self.state() == State::Possible) {
            self.m_timer.reset();
            self.setState(State::Began);
        }
    }));
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet&, const Event&)
{
    if (state() == State::Possible) {
        // Without a timer there is no start point to measure from. Exactly the allowed distance
        // still passes.
        if (m_timer && centroidInWindow().distanceTo(m_start) > m_allowableMovement) {
            cancelTimer();
            setState(State::Failed);
        }
        return;
    }
    setState(State::Changed);
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet&, const Event&)
{
    if (state() == State::Possible) {
        // Lifted before the press was long enough.
        cancelTimer();
        setState(State::Failed);
        return;
    }
    // With two required, a third finger lifting leaves two and the press goes on.
    if (activeTouchCount() < static_cast<std::size_t>(m_touchesRequired))
        setState(State::Ended);
}

void LongPressGestureRecognizer::reset()
{
    cancelTimer();
}

} // namespace platform
