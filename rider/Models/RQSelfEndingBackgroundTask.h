#pragma once

// A background task of the application that ends itself `timeout` after the application
// has gone to the background, so work that keeps it alive (a request in flight, a queue being
// flushed) never holds the application awake for longer than its owner allows. Main thread only.
//
//   m_task = RQSelfEndingBackgroundTask::create(10s, platform::weakMethod(this, &Sender::giveUp));
//   m_task.reset();   // done: ends the background task; the handler does not run
//
// The countdown starts on each entry into the background and stops on return to the foreground
// (the task stays begun, and the next entry starts a new full countdown). When the countdown
// fires, the application terminates, or the system expires the task, the task ends and the
// handler runs once. A running countdown keeps the task object alive until it fires.

#include "platform/foundation/Application.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Forward.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"

#include <functional>
#include <memory>

namespace rider {

class RQSelfEndingBackgroundTask final : public platform::Object {
public:
    // Begins a background task at once.
    static std::shared_ptr<RQSelfEndingBackgroundTask> create(
        platform::Duration timeout, std::function<void()> expirationHandler);
    // Stops observing, ends the background task and stops the countdown; the handler does not run.
    ~RQSelfEndingBackgroundTask() override;

    platform::Duration timeout() const { return m_timeout; }
    // Applies from the next entry into the background.
    void setTimeout(platform::Duration timeout) { m_timeout = timeout; }

    // Stops a running countdown; the background task stays begun.
    void invalidate();

    bool isBackgroundTaskRunningForTesting() const
    {
        return m_backgroundTaskIdentifier != platform::kInvalidBackgroundTask;
    }

private:
    struct Passkey { };

public:
    RQSelfEndingBackgroundTask(Passkey, platform::Duration timeout, std::function<void()> expirationHandler);

private:
    void didEnterBackground(const platform::Notification&);
    void willEnterForeground(const platform::Notification&);
    void willTerminate(const platform::Notification&);
    // Ends the background task, stops the countdown, then runs the handler once.
    void expire();
    void endBackgroundTask();

    platform::Duration m_timeout;
    platform::BackgroundTaskIdentifier m_backgroundTaskIdentifier { platform::kInvalidBackgroundTask };
    std::function<void()> m_expirationHandler;
    std::shared_ptr<platform::Timer> m_endBackgroundTaskTimer; // Present only while counting down.
    // Last members: destroyed first, so no notification reaches a half-destroyed task.
    platform::ObserverToken m_backgroundObserver;
    platform::ObserverToken m_foregroundObserver;
    platform::ObserverToken m_terminateObserver;
};

} // namespace rider
