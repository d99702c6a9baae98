#pragma once

// Collects event packets and uploads them in batches: the first event of a batch starts a
// 5-second one-shot timer, and what has gathered by then goes out as one POST of
// {"events": [packets]} to "{baseURL}/{path}". The queue holds at most 10 seconds of background
// time for delivery and drops what is pending when that runs out. Failed uploads are logged, not
// retried. Nothing is written to storage.
//
//   auto queue = RQDataEventQueue::create("event/user/");
//   queue->setDelegate(logger);          // receives the log lines
//   queue->enqueueEvent(event);
//
// enqueueEvent may be called from any thread; the rest runs on the main thread.

#include "platform/foundation/Forward.h"
#include "platform/foundation/Object.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace rider {

class RQDataEvent;
class RQDataEventQueue;
class RQSelfEndingBackgroundTask;

inline constexpr const char* kRQDataEventQueueUserPath = "event/user/";

class RQDataEventQueueDelegate {
public:
    virtual ~RQDataEventQueueDelegate() = default;
    virtual void eventQueueLogMessage(RQDataEventQueue& queue, const std::string& message) = 0;
};

class RQDataEventQueue final : public platform::Object {
public:
    static constexpr double kEventTimerInterval = 5.0;          // Seconds.
    static constexpr double kEventBackgroundTaskTimeout = 10.0; // Seconds.

    // A queue for `path` below the base URL; nothing is started.
    static std::shared_ptr<RQDataEventQueue> create(std::string path);
    ~RQDataEventQueue() override;

    const std::string& path() const { return m_path; }

    // Adds the event to the batch (starting the batch's timer when none runs). An empty event is
    // ignored. Any thread.
    void enqueueEvent(std::shared_ptr<RQDataEvent> event);

    // Held weakly.
    std::shared_ptr<RQDataEventQueueDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<RQDataEventQueueDelegate>& delegate) { m_delegate = delegate; }

    // Tests only.
    std::size_t pendingEventCountForTesting() const { return m_eventQueue.size(); }
    bool isEventTimerRunningForTesting() const;
    bool hasBackgroundTaskForTesting() const { return m_eventBackgroundTask != nullptr; }

private:
    struct Passkey { };

public:
    RQDataEventQueue(Passkey, std::string path);

private:
    void appendEvent(std::shared_ptr<RQDataEvent> event);
    void startEventTimer();
    void eventTimerExpired();
    void backgroundTaskExpired();
    void uploadFinished(const platform::Operation* finished);
    void log(const std::string& message);

    std::string m_path;
    std::vector<std::shared_ptr<RQDataEvent>> m_eventQueue;
    std::shared_ptr<platform::Timer> m_eventQueueTimer;
    std::shared_ptr<platform::OperationQueue> m_eventRequestOperationQueue;
    std::shared_ptr<RQSelfEndingBackgroundTask> m_eventBackgroundTask;
    std::weak_ptr<RQDataEventQueueDelegate> m_delegate;
};

} // namespace rider
