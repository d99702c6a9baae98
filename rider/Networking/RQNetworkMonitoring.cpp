/*
 * Turns the outcome of a finished request into an event object and hands it to a batched uploader.
 * The maker of events, the uploader and its log come from hooks, and a missing one ends the work
 * quietly. The dispatch variant fills in its fixed values and passes on to the general one, which
 * checks the maker, the configuration, the event and the queue in that order. The uploader is made
 * on first use and kept, and its log lines come back through eventQueueLogMessage.
 */
#include "rider/Networking/RQNetworkMonitoring.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/SharedInstances.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Models/RQAppConfig.h"
#include "rider/Networking/RQBaseURL.h"

#include <utility>

namespace rider {

RQNetworkMonitoring::Hooks& RQNetworkMonitoring::hooks()
{
    return Hooks::shared();
}

RQNetworkMonitoring::RQNetworkMonitoring() = default;
RQNetworkMonitoring::~RQNetworkMonitoring() = default;

void RQNetworkMonitoring::registerDispatchEventWithMessageType(std::optional<std::string> messageType,
    std::optional<std::string> apiCommandPath, std::int32_t statusCode, std::uint32_t responseType,
    std::optional<std::int64_t> responseTimeMs)
{
    platform::assertMainThread();
    registerNetworkEventWithMethod(kRQNetworkMethodPOST, RQBaseURL::sharedInstance()->baseURL(), "/",
        std::move(messageType), std::move(apiCommandPath), statusCode, responseType, responseTimeMs);
}

void RQNetworkMonitoring::registerNetworkEventWithMethod(std::uint32_t method,
    std::optional<std::string> hostname, std::optional<std::string> path,
    std::optional<std::string> messageType, std::optional<std::string> apiCommandPath,
    std::int32_t statusCode, std::uint32_t responseType, std::optional<std::int64_t> responseTimeMs)
{
    platform::assertMainThread();
    // Without a maker of events nothing would be recorded anyway; asked first, so that an
    // application without one never touches the configuration or the uploader.
    auto makeEvent = RQNetworkDataEventClass();
    if (!makeEvent || !RQAppConfig::sharedInstance()->enableNetworkMonitoring())
        return;
    auto event = makeEvent(RQNetworkEventValues { method, std::move(hostname), std::move(path),
        std::move(messageType), std::move(apiCommandPath), statusCode, responseType, responseTimeMs });
    if (!event)
        return;
    if (auto queue = eventQueue())
        queue->enqueueEvent(std::move(event));
}

void RQNetworkMonitoring::eventQueueLogMessage(const std::string& message)
{
    platform::assertMainThread();
    if (!RQSharedDeveloperRider()->enableNetworkLogging())
        return;
    // A hook that is unset or returns null leaves m_logs empty, so the next message tries again.
    if (!m_logs) {
        if (const auto& makeLog = hooks().makeLog)
            m_logs = makeLog();
        if (!m_logs)
            return;
    }
    m_logs->addLog(message);
}

// Turning the employee setting off only stops new lines; those already kept can still be read
// here.
std::optional<std::vector<std::string>> RQNetworkMonitoring::logs() const
{
    platform::assertMainThread();
    if (!m_logs)
        return std::nullopt;
    return m_logs->logs();
}

std::shared_ptr<RQNetworkMonitoring::EventQueue> RQNetworkMonitoring::eventQueue()
{
    platform::assertMainThread();
    // The queue is kept by this object, so its handler must be weak: a strong one would form a
    // cycle and neither would be freed.
    if (!m_eventQueue) {
        if (const auto& makeEventQueue = hooks().makeEventQueue)
            m_eventQueue = makeEventQueue(kRQNetworkMonitoringEventPath,
                platform::weakMethod(this, &RQNetworkMonitoring::eventQueueLogMessage));
    }
    return m_eventQueue;
}

RQNetworkDataEventFactory RQNetworkDataEventClass()
{
    return RQNetworkMonitoring::hooks().networkDataEventClass;
}

} // namespace rider
