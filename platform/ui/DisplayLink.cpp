/*
 * Calls a handler from a repeating timer while the link is on the run loop, not paused and still
 * has a handler. Changes to these conditions or to the frame interval go through reschedule(),
 * which drops the current timer and starts a new one only if all three hold.
 */
#include "platform/ui/DisplayLink.h"

#include "platform/foundation/RunLoop.h"

#include <algorithm>

namespace platform {

std::shared_ptr<DisplayLink> DisplayLink::create(Handler handler)
{
    return std::make_shared<DisplayLink>(std::move(handler));
}

DisplayLink::DisplayLink(Handler handler)
    : m_handler(std::move(handler))
{
}

DisplayLink::~DisplayLink()
{
    if (m_timer)
        m_timer->invalidate();
}

Duration DisplayLink::refreshInterval()
{
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(1.0 / 60));
}

void DisplayLink::addToRunLoop(RunLoop&)
{
    if (!m_handler || m_onRunLoop)
        return;
    m_onRunLoop = true;
    reschedule();
}

void DisplayLink::removeFromRunLoop(RunLoop&)
{
    m_onRunLoop = false;
    reschedule();
}

void DisplayLink::invalidate()
{
    m_onRunLoop = false;
    reschedule();
    // Without a handler addToRunLoop() returns early, so the link cannot be started again that
    // way.
    m_handler = nullptr;
}

bool DisplayLink::isScheduled() const
{
    return m_timer && m_timer->isValid();
}

void DisplayLink::setPaused(bool paused)
{
    if (m_paused == paused)
        return;
    m_paused = paused;
    reschedule();
}

void DisplayLink::setFrameInterval(int interval)
{
    // Zero and negative intervals count as 1.
    interval = std::max(interval, 1);
    if (m_frameInterval == interval)
        return;
    m_frameInterval = interval;
    reschedule();
}

void DisplayLink::reschedule()
{
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
    if (!m_onRunLoop || m_paused || !m_handler)
        return;
    m_timer = Timer::scheduled(
        duration(), Timer::Repeats::Yes, weakBlock(this, [](DisplayLink& link, Timer&) { link.fire(); }));
}

void DisplayLink::fire()
{
    // Set before the handler runs, so that it sees this firing's time.
    m_timestamp = Clock::current().now();
    // The block may invalidate the link and so release itself: keep both alive meanwhile.
    auto protector = shared_from_this();
    // invalidate() empties m_handler, which would destroy the function while it runs; the call
    // therefore uses a copy.
    auto handler = m_handler;
    if (handler)
        handler(*this);
}

} // namespace platform
