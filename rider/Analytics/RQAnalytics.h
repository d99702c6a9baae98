#pragma once

// The analytics service: what the rider sees and does goes to the service over two independent
// channels.
//
// - Event packets: structured packets (lifecycle, impression, tap, custom, page view) stamped here
//   with the analytics session, a persistent counter and the last user action, and handed to the
//   batching data-event queue of "event/user/". The app configuration's disableAnalyticsV2 stops
//   the sending (packets are still stamped).
// - Named events: one JSON POST per event to the collector "/mobile/event/" on the service's host,
//   carrying the rider's position, the common parameters (the device and the version, with the
//   session and the time of each event), the event's name and parameters and whether a screen
//   reader runs. Posts still pending when the
//   application terminates are written to "user_data.queue" in the data directory (readable by
//   its owner only) and posted again at the next start; a damaged file is set aside and logged.
//
//   RQSharedAnalyticsRider()->registerEvent(event);               // a packet, stamped and queued
//   RQSharedAnalyticsRider()->logSignInPageView();                 // a named event
//
// RQAnalytics is abstract: its class operations refuse, and the rider's subclass
// (RQAnalyticsRider.h) provides the one instance. Main thread only.

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Seam.h"
#include "rider/Networking/RQSignOutReason.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Location;
class OperationQueue;
} // namespace platform

namespace rider {

class RQAnalyticsLogs;
class RQAnalyticsSessionManager;
class RQDataEvent;
class RQDataEventQueue;
class RQDataEventQueueDelegate;

// The parameters and bodies of named events keep their keys in the order they were filled.
using RQAnalyticsParameters = nlohmann::ordered_json;
// The parameters of an event that reports a service answer.
RQAnalyticsParameters RQAnalyticsResponseParameters(const std::string& requestGuid, double latency, long statusCode);

// The user default holding the counter value that the next event packet receives.
inline constexpr const char* kRQAnalyticsCounterKey = "analytics-counter";
// The file of the named events pending at the last orderly termination, in the data directory.
inline constexpr const char* kRQAnalyticsQueueFileName = "user_data.queue";
// The path of the named-event collector on the service's host.
inline constexpr const char* kRQAnalyticsLegacyEventPath = "/mobile/event/";

class RQAnalytics : public platform::Object {
public:
    // What the service needs from the rest of the application; the program sets them at start-up
    // (RQInstallAnalytics.h), tests set fakes. Unset: no position, no screen reader. They live in a
    // shared instance, so every test starts with none.
    struct Hooks : platform::SeamHolder<Hooks> {
        platform::Seam<std::optional<platform::Location>()> userLocation { "RQAnalytics.userLocation" };
        platform::Seam<bool()> isScreenReaderRunning { "RQAnalytics.isScreenReaderRunning" };
    };
    static Hooks& hooks();

    // Both refuse (NSObjectNotAvailableException): only the rider's subclass has an instance.
    [[noreturn]] static std::shared_ptr<RQAnalytics> sharedInstance();
    [[noreturn]] static void destroySharedInstance();

    ~RQAnalytics() override;

    // Stamps the packet with the session, the counter and the last user action, and queues it
    // unless the second analytics version is off.
    void registerEvent(const std::shared_ptr<RQDataEvent>& event);
    // Queues a page-view packet, when the second version is on and a name or a referrer is given.
    void registerPageView(const std::optional<std::string>& pageName, const std::optional<std::string>& referrer);

    // Posts a named event (nothing with a developer's test server). `parameters`, when given, is
    // an object. The rider's subclass adds its entries and calls this one last.
    virtual void sendRequestWithEventName(const std::string& eventName, const RQAnalyticsParameters* parameters);
    // The parameters every named event carries: the device's and the version's, built on first
    // use, with the current session and time ("analyticsV2SessionId", "epoch") as of this call.
    const RQAnalyticsParameters& commonParameters();

    const std::shared_ptr<RQAnalyticsSessionManager>& sessionManager() const { return m_sessionManager; }
    // The queue of the event packets ("event/user/").
    const std::shared_ptr<RQDataEventQueue>& eventQueue() const { return m_eventQueue; }
    const std::string& lastUserAction() const { return m_lastUserAction; }
    void setLastUserAction(std::string action) { m_lastUserAction = std::move(action); }
    // The analytics log; none before its first line.
    const std::shared_ptr<RQAnalyticsLogs>& logs() const { return m_logs; }
    // Writes the line to the analytics log when an employee turned analytics logging on.
    void log(const std::string& line);

    // The products the rider has looked at (vehicle view ids), kept by the rider's subclass.
    std::vector<platform::Json>& visitedVehicleViewIds() { return m_visitedVehicleViewIds; }
    const std::vector<platform::Json>& visitedVehicleViewIds() const { return m_visitedVehicleViewIds; }

    // Named events.
    void logSessionLength(double length);
    std::string logSignInRequest(); // Returns the request's GUID.
    void logSignInResponseWithGuid(const std::string& requestGuid, double latency, long statusCode);
    void logSignInPageView();
    // Another reason than the five known sends "unknown".
    void logSignOutWithReason(RQSignOutReason);
    std::string logCancelTripRequest(); // Returns the request's GUID.
    void logCancelTripResponseWithRequestGuid(const std::string& requestGuid, double latency, long statusCode);
    void logMapPageView();
    std::string logGoogleGeocodeRequestWithLatitude(double latitude, double longitude); // The GUID.
    void logGoogleGeocodeResponseWithRequestGuid(const std::string& requestGuid, double latency,
        const std::optional<std::string>& formattedAddress, const std::optional<std::string>& responseStatus,
        long statusCode);
    void logNearestCabResponseWithRequestGuid(const std::string& requestGuid, double latency, long statusCode);

    // The queue file's place.
    static std::filesystem::path queueFilePath();
    // The bodies a queue file holds, in order; none when the text is no list of bodies. Entries
    // that are not objects are skipped.
    static std::optional<std::vector<RQAnalyticsParameters>> queueFileBodies(std::string_view text);

protected:
    // Restores the saved session, posts the bodies of the queue file and starts the event queue.
    RQAnalytics();

    // A new GUID from the device utilities.
    static std::string newGUID();
    // Sends the event with an object of parameters (the rider's events always give one).
    void sendEvent(const std::string& eventName, const RQAnalyticsParameters& parameters);

private:
    class QueueLogger;

    void postLegacyBody(const RQAnalyticsParameters& body);
    void restoreQueueFile();
    void applicationWillTerminate();

    std::shared_ptr<RQAnalyticsSessionManager> m_sessionManager;
    std::string m_lastUserAction;
    std::shared_ptr<RQDataEventQueue> m_eventQueue;
    std::shared_ptr<RQDataEventQueueDelegate> m_eventQueueLogger; // Writes the queue's lines to log().
    std::shared_ptr<platform::OperationQueue> m_oldRequestOperationQueue;
    std::shared_ptr<RQAnalyticsLogs> m_logs;
    std::vector<platform::Json> m_visitedVehicleViewIds;
    std::optional<RQAnalyticsParameters> m_commonParameters;
    // False when a damaged queue file could not be moved aside: writing would destroy it.
    bool m_queueFileWritable { true };
    platform::ObserverToken m_terminateObserver;
};

} // namespace rider
