/*
 * Lets the network monitoring use a data-event queue through its own interface. An adapter owns
 * the queue, passes events down to it and hands its log lines back up, and the hooks build such an
 * adapter, and the analytics log, on request.
 */
#include "rider/Analytics/RQInstallNetworkMonitoring.h"

#include "rider/Analytics/RQAnalyticsLogs.h"
#include "rider/Analytics/RQDataEvent.h"
#include "rider/Analytics/RQDataEventQueue.h"

namespace rider {

namespace {

// The monitoring's view of a data-event queue, which also passes the queue's log lines on.
class MonitoringEventQueue final : public RQNetworkMonitoring::EventQueue, public RQDataEventQueueDelegate {
public:
    MonitoringEventQueue(const std::string& path, RQNetworkMonitoring::LogMessageHandler logMessage)
        : m_queue(RQDataEventQueue::create(path))
        , m_logMessage(std::move(logMessage))
    {
    }

    void enqueueEvent(std::shared_ptr<platform::Object> event) override
    {
        // An object of another type becomes null in the cast, and the queue ignores null events.
        m_queue->enqueueEvent(std::dynamic_pointer_cast<RQDataEvent>(event));
    }
    void eventQueueLogMessage(RQDataEventQueue&, const std::string& message) override
    {
        if (m_logMessage)
            m_logMessage(message);
    }
    const std::shared_ptr<RQDataEventQueue>& queue() const { return m_queue; }

private:
    std::shared_ptr<RQDataEventQueue> m_queue;
    RQNetworkMonitoring::LogMessageHandler m_logMessage;
};

} // namespace

void RQInstallNetworkMonitoring(RQNetworkDataEventFactory networkDataEventClass)
{
    auto& hooks = RQNetworkMonitoring::hooks();
    hooks.networkDataEventClass = std::move(networkDataEventClass);
    hooks.makeEventQueue = [](const std::string& path, RQNetworkMonitoring::LogMessageHandler logMessage) {
        auto adapter = std::make_shared<MonitoringEventQueue>(path, std::move(logMessage));
        // Set after construction, since it needs the finished shared pointer. The queue holds its
        // delegate weakly, so adapter and queue do not keep each other alive.
        adapter->queue()->setDelegate(adapter);
        return std::shared_ptr<RQNetworkMonitoring::EventQueue>(adapter);
    };
    hooks.makeLog = [] { return std::shared_ptr<RQNetworkMonitoring::Log>(RQAnalyticsLogs::create()); };
}

} // namespace rider
