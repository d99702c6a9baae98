/*
 * Wraps the platform's display link so that a block receives elapsed seconds. create() ties the
 * timer to the object, addToRunLoop() starts the clock, and each firing measures against the two
 * stored times. Objects must come from create(), since the other calls use the timer it makes.
 */
#include "rider/UI/RQDisplayLink.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/DisplayLink.h"

#include <chrono>

namespace rider {

namespace {

double absoluteSeconds()
{
    return std::chrono::duration<double>(platform::Clock::current().now().time_since_epoch()).count();
}

} // namespace

std::shared_ptr<RQDisplayLink> RQDisplayLink::create()
{
    auto link = std::make_shared<RQDisplayLink>();
    // The refresh timer holds its target strongly, as a timer does, until it is invalidated.
    link->m_displayLink
        = platform::DisplayLink::create([link](platform::DisplayLink&) { link->handleDisplayLinkFired(); });
    return link;
}

RQDisplayLink::RQDisplayLink() = default;

RQDisplayLink::~RQDisplayLink() = default;

void RQDisplayLink::addToRunLoop(platform::RunLoop& runLoop)
{
    m_startTime = absoluteSeconds();
    // Both times start equal, so if a block is set by then, the first firing reports the same
    // figure for both intervals.
    m_lastFireTime = m_startTime;
    m_displayLink->addToRunLoop(runLoop);
}

void RQDisplayLink::removeFromRunLoop(platform::RunLoop& runLoop)
{
    m_displayLink->removeFromRunLoop(runLoop);
}

void RQDisplayLink::invalidate()
{
    m_displayLink->invalidate();
}

bool RQDisplayLink::isPaused() const
{
    return m_displayLink->isPaused();
}

void RQDisplayLink::setPaused(bool paused)
{
    // The stored times are not shifted, so the first call after a pause counts the paused time
    // too.
    m_displayLink->setPaused(paused);
}

int RQDisplayLink::frameInterval() const
{
    return m_displayLink->frameInterval();
}

void RQDisplayLink::setFrameInterval(int interval)
{
    m_displayLink->setFrameInterval(interval);
}

void RQDisplayLink::handleDisplayLinkFired()
{
    // Without a block the last fire time stays put as well, so a block set later gets the whole
    // gap in its first call.
    if (!m_link)
        return;
    const double now = absoluteSeconds();
    const double sinceLast = now - m_lastFireTime;
    m_lastFireTime = now;
    // The block may invalidate the link (and so release this object) while it runs.
    auto link = m_link;
    link(sinceLast, now - m_startTime);
}

} // namespace rider
