#pragma once

// Whether one host can be reached, decided by fetching one of its pages again and again: a probe,
// then a pause of pingInterval after its result, then the next probe, until stopNotifier(). When
// the answer changes, "RQHostReachabilityChangedNotification" goes out with this object as sender.
//
//   auto reachability = RQHostReachability::sharedInstance();
//   reachability->setBaseURL("https://status.example:443");
//   reachability->setRelativePath("/health");
//   reachability->startNotifier();            // assumes reachable until a probe says otherwise
//
// A probe counts the host reachable when it answers with a status from 200 to 299 (any content);
// reachabilityDidChangeBlock, when set, judges such an answer instead. Anything else, a transport
// failure included, counts as not reachable.
//
// The probe runs on a worker and its result is judged on the global queue of default priority;
// the state, the notification and the pauses belong to the main thread, like every public member.

#include "platform/foundation/Clock.h"
#include "platform/foundation/Forward.h"
#include "platform/foundation/Object.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace rider {

inline constexpr const char* kRQHostReachabilityChangedNotification = "RQHostReachabilityChangedNotification";

class RQHostReachability final : public platform::Object {
public:
    // Judges a successful answer from its body bytes and HTTP status; true when the host counts as
    // reachable. Runs on a worker thread.
    using ReachabilityBlock = std::function<bool(const std::string& body, int statusCode)>;

    static constexpr platform::Duration kDefaultTimeoutInterval = std::chrono::seconds(10);
    static constexpr platform::Duration kDefaultPingInterval = std::chrono::seconds(10);

    // The one instance, made on first use.
    static std::shared_ptr<RQHostReachability> sharedInstance();

    RQHostReachability();
    // Cancels a probe in flight.
    ~RQHostReachability() override;

    // The last state; true from startNotifier() until a probe says otherwise.
    bool isReachable() const { return m_reachable; }
    // The host to probe, as an absolute URL text.
    const std::string& baseURL() const { return m_baseURL; }
    void setBaseURL(std::string);
    // The page to fetch, resolved against baseURL as a link is.
    const std::string& relativePath() const { return m_relativePath; }
    void setRelativePath(std::string);
    const ReachabilityBlock& reachabilityDidChangeBlock() const { return m_reachabilityDidChangeBlock; }
    void setReachabilityDidChangeBlock(ReachabilityBlock);
    // The longest one probe may take (real time: the network does not follow the manual clock).
    platform::Duration timeoutInterval() const { return m_timeoutInterval; }
    void setTimeoutInterval(platform::Duration);
    // The pause from the result of one probe to the start of the next.
    platform::Duration pingInterval() const { return m_pingInterval; }
    void setPingInterval(platform::Duration);

    // Assumes the host reachable (without posting) and starts probing.
    void startNotifier();
    // Stops probing: cancels the probe in flight and the pending pause.
    void stopNotifier();
    // Starts a probe, unless one is in flight.
    void pingHost();

private:
    class Probe;

    // Takes a probe's result on the main thread.
    void handleCurrentReachabilityResponse(const std::shared_ptr<Probe>&, bool reachable, bool cancelled);
    // Invalidates the pause and cancels and drops the probe in flight.
    void cancelAndCleanupClientRequest();

    // Present exactly while a probe is in flight: the probe and the queue that runs it.
    std::shared_ptr<platform::OperationQueue> m_requestQueue;
    std::shared_ptr<Probe> m_probe;
    std::weak_ptr<platform::Timer> m_pingTimer; // The run loop holds the pause's timer.
    bool m_stop { false };
    bool m_reachable { false };
    std::string m_baseURL;
    std::string m_relativePath;
    ReachabilityBlock m_reachabilityDidChangeBlock;
    platform::Duration m_timeoutInterval { kDefaultTimeoutInterval };
    platform::Duration m_pingInterval { kDefaultPingInterval };
};

} // namespace rider
