#pragma once

// Calls a block on every screen refresh with the seconds since the previous call and since the
// start, for animations that step by themselves (the route line drawing in). The refresh timer
// keeps this object alive until invalidate(), which its owner must call to release it.
// Main thread only; the block runs on the run loop the link was added to.
//
//   auto link = rider::RQDisplayLink::create();
//   link->setLink([&](double sinceLast, double sinceStart) { route->advance(sinceLast); });
//   link->addToRunLoop(platform::RunLoop::main());
//   ...
//   link->invalidate();

#include "platform/foundation/Object.h"

#include <functional>
#include <memory>

namespace platform {
class DisplayLink;
class RunLoop;
} // namespace platform

namespace rider {

class RQDisplayLink : public platform::Object {
public:
    using Link = std::function<void(double secondsSinceLastCall, double secondsSinceStart)>;

    static std::shared_ptr<RQDisplayLink> create();
    RQDisplayLink();
    ~RQDisplayLink() override;

    const Link& link() const { return m_link; }
    void setLink(Link link) { m_link = std::move(link); }

    // Starts the clock of both intervals now, then calls the block on every refresh.
    void addToRunLoop(platform::RunLoop&);
    void removeFromRunLoop(platform::RunLoop&);
    // Stops for good and lets this object go.
    void invalidate();
    bool isPaused() const;
    void setPaused(bool);
    int frameInterval() const;
    void setFrameInterval(int);

    // Absolute times, in seconds.
    double startTime() const { return m_startTime; }
    double lastFireTime() const { return m_lastFireTime; }
    const std::shared_ptr<platform::DisplayLink>& displayLink() const { return m_displayLink; }

private:
    void handleDisplayLinkFired();

    Link m_link;
    std::shared_ptr<platform::DisplayLink> m_displayLink;
    double m_startTime { 0 };
    double m_lastFireTime { 0 };
};

} // namespace rider
