#pragma once

// Watches whether the network can carry traffic to a host, and posts
// kReachabilityChangedNotification (with itself as sender) whenever its status changes. On Linux
// the default probe asks the kernel whether any interface has a default route
// (/proc/net/route), except for a host on loopback, which needs none; a probe may be supplied
// instead, and a host or test may set the status by hand. Main thread only.
//
//   auto reachability = platform::Reachability::create("api.example");
//   reachability->startNotifier();   // probes now, then every probeInterval()

#include "platform/foundation/Clock.h"
#include "platform/foundation/Object.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

class Timer;

inline constexpr const char* kReachabilityChangedNotification = "RQNetworkReachabilityChangedNotification";

class Reachability final : public Object {
public:
    enum class Status { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };
    using Probe = std::function<Status()>;

    static constexpr Duration kDefaultProbeInterval = std::chrono::seconds(2);

    static std::shared_ptr<Reachability> create(std::string hostName);
    struct Passkey {
        explicit Passkey() = default;
    };
    Reachability(Passkey, std::string hostName);
    ~Reachability() override;

    const std::string& hostName() const { return m_hostName; }
    // Reachable until a probe or setStatus() says otherwise.
    Status currentReachabilityStatus() const { return m_status; }
    bool isReachable() const { return m_status != Status::NotReachable; }
    // Posts the change notification when `status` differs from the current one.
    void setStatus(Status);

    void setProbe(Probe probe) { m_probe = std::move(probe); }
    // The default probe's answer for `hostName`.
    static Status routeStatus(const std::string& hostName);
    Duration probeInterval() const { return m_probeInterval; }
    void setProbeInterval(Duration interval) { m_probeInterval = interval; }
    // Probes at once and then on every interval, until stopNotifier().
    void startNotifier();
    void stopNotifier();
    // Probes at once, as the next interval would.
    void probeNow();

    // Whether /proc/net/route-formatted `table` names a default route (destination 0, interface
    // up); a table that cannot be read counts as none.
    static bool routeTableHasDefaultRoute(const std::string& table);

private:
    std::string m_hostName;
    Status m_status { Status::ReachableViaWiFi };
    Probe m_probe;
    Duration m_probeInterval { kDefaultProbeInterval };
    std::shared_ptr<Timer> m_timer;
};

} // namespace platform
