#pragma once

// A timer in step with the screen's refresh: calls its block once every refresh (or every
// frameInterval refreshes) while it is on the run loop and not paused. It runs on the main run
// loop's timers, so under the manual clock it fires as tests advance time. Its owner keeps it:
// a link nobody holds any more stops. Main thread only.
//
//   auto link = platform::DisplayLink::create([](platform::DisplayLink& l) { step(l.timestamp()); });
//   link->addToRunLoop(platform::RunLoop::main());
//   ...
//   link->invalidate();     // releases the block (and what it holds)

#include "platform/foundation/Clock.h"
#include "platform/foundation/Object.h"

#include <functional>
#include <memory>

namespace platform {

class RunLoop;
class Timer;

class DisplayLink final : public Object {
public:
    using Handler = std::function<void(DisplayLink&)>;

    static std::shared_ptr<DisplayLink> create(Handler);
    explicit DisplayLink(Handler);
    ~DisplayLink() override;

    // The time between two refreshes of the screen (a 60 Hz screen).
    static Duration refreshInterval();

    // Starts calling the block at the next refresh. Adding it twice changes nothing; an
    // invalidated link stays off.
    void addToRunLoop(RunLoop&);
    void removeFromRunLoop(RunLoop&);
    // Takes the link off the run loop for good and releases the block.
    void invalidate();
    bool isValid() const { return static_cast<bool>(m_handler); }
    bool isScheduled() const;

    // A paused link stays on the run loop but does not call the block.
    bool isPaused() const { return m_paused; }
    void setPaused(bool);
    // Refreshes per call, 1 (every refresh) or more; values below 1 are taken as 1.
    int frameInterval() const { return m_frameInterval; }
    void setFrameInterval(int);

    // The time of the refresh being handled (the last one outside the block).
    TimePoint timestamp() const { return m_timestamp; }
    // The time between two calls.
    Duration duration() const { return refreshInterval() * m_frameInterval; }

private:
    void reschedule();
    void fire();

    Handler m_handler;
    std::shared_ptr<Timer> m_timer;
    bool m_onRunLoop { false };
    bool m_paused { false };
    int m_frameInterval { 1 };
    TimePoint m_timestamp {};
};

} // namespace platform
