#pragma once

// Turns the outcome of network requests (every dispatch request, through the service) into
// network monitoring events for the analytics' batched event uploader, under the path
// "event/monitoring/", while the application configuration's enableNetworkMonitoring is on.
//
//   RQNetworkMonitoring::sharedInstance()->registerDispatchEventWithMessageType(
//       "PingClient", std::nullopt, 200, kRQNetworkResponseTypeResponse, 84);
//
// The application supplies what the events are made of and where they go, through the hooks: the
// maker of events (RQNetworkDataEventClass) and the uploader with its log. The rider application
// supplies no maker of events, so it never records one; neither the uploader nor the
// configuration is then even consulted.
//
// The uploader's log lines are kept in the monitoring log, while the employee setting
// enableNetworkLogging is on, for the employee screens. Main thread only.

#include "platform/foundation/Forward.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Seam.h"
#include "rider/Models/RQSingleton.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

inline constexpr const char* kRQNetworkMonitoringEventPath = "event/monitoring/";

// The HTTP method of an event, as a number.
inline constexpr std::uint32_t kRQNetworkMethodGET = 1;
inline constexpr std::uint32_t kRQNetworkMethodPOST = 2;

// How a request ended, as a number: the answer arrived; the request was sent but no answer ended
// in time; not even the request was sent.
inline constexpr std::uint32_t kRQNetworkResponseTypeResponse = 1;
inline constexpr std::uint32_t kRQNetworkResponseTypeTimeout = 2;
inline constexpr std::uint32_t kRQNetworkResponseTypeNoService = 3;

// The eight values of one network monitoring event.
struct RQNetworkEventValues {
    std::uint32_t method { 0 };
    std::optional<std::string> hostname;
    std::optional<std::string> path;
    std::optional<std::string> messageType;
    std::optional<std::string> apiCommandPath; // The tunnelled REST path; none for other requests.
    std::int32_t statusCode { 0 };
    std::uint32_t responseType { 0 };
    std::optional<std::int64_t> responseTimeMs;

    bool operator==(const RQNetworkEventValues&) const = default;
};

// Makes one network monitoring event object (the application's event class); empty when the
// application has none.
using RQNetworkDataEventFactory
    = std::function<std::shared_ptr<platform::Object>(const RQNetworkEventValues&)>;

class RQNetworkMonitoring final : public platform::Object, public RQSingleton<RQNetworkMonitoring> {
public:
    // The batched uploader of the monitoring events, as far as the monitoring uses it.
    class EventQueue {
    public:
        virtual ~EventQueue() = default;
        virtual void enqueueEvent(std::shared_ptr<platform::Object> event) = 0;
    };
    // An in-memory log of the uploader's messages.
    class Log {
    public:
        virtual ~Log() = default;
        // Appends a line; an empty text is ignored.
        virtual void addLog(const std::string& text) = 0;
        // The lines, or none before the first.
        virtual std::optional<std::vector<std::string>> logs() const = 0;
    };
    using LogMessageHandler = std::function<void(const std::string& message)>;

    // What the application plugs in at start-up; tests plug in recorders.
    struct Hooks : platform::SeamHolder<Hooks> {
        // The maker of events; the rider application supplies none.
        RQNetworkDataEventFactory networkDataEventClass;
        // Makes the uploader for `path`, which tells `logMessage` each of its log lines on the
        // main thread.
        platform::Seam<std::shared_ptr<EventQueue>(const std::string& path, LogMessageHandler logMessage)> makeEventQueue { "RQNetworkMonitoring.makeEventQueue" };
        platform::Seam<std::shared_ptr<Log>()> makeLog { "RQNetworkMonitoring.makeLog" };
    };
    static Hooks& hooks();

    RQNetworkMonitoring();
    ~RQNetworkMonitoring() override;

    // Registers an event of a dispatch request: method POST, the current dispatch base URL as the
    // host name, the path "/".
    void registerDispatchEventWithMessageType(std::optional<std::string> messageType,
        std::optional<std::string> apiCommandPath, std::int32_t statusCode, std::uint32_t responseType,
        std::optional<std::int64_t> responseTimeMs);
    // Makes an event of the application's class with the eight values and hands it to the
    // uploader, while the configuration enables network monitoring.
    void registerNetworkEventWithMethod(std::uint32_t method, std::optional<std::string> hostname,
        std::optional<std::string> path, std::optional<std::string> messageType,
        std::optional<std::string> apiCommandPath, std::int32_t statusCode, std::uint32_t responseType,
        std::optional<std::int64_t> responseTimeMs);

    // The uploader's log line: kept in the monitoring log while the employee setting
    // enableNetworkLogging is on, dropped otherwise.
    void eventQueueLogMessage(const std::string& message);
    // The monitoring log's lines; none before the first kept line.
    std::optional<std::vector<std::string>> logs() const;

    // The uploader of the path "event/monitoring/", made on first use; none when the application
    // has supplied no maker of uploaders.
    std::shared_ptr<EventQueue> eventQueue();

private:
    std::shared_ptr<EventQueue> m_eventQueue;
    std::shared_ptr<Log> m_logs; // Made on the first kept line.
};

// The application's maker of network monitoring events (hooks().networkDataEventClass); empty for
// the rider application.
RQNetworkDataEventFactory RQNetworkDataEventClass();

} // namespace rider
