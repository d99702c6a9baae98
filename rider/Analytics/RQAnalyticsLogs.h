#pragma once

// An in-memory log for the employee screens: the last 64 lines, each stamped with the date and
// time, plus a heartbeat line every second ("heartbeat 0", "heartbeat 1", ... with one count
// shared by every log of the run).
//
//   auto logs = RQAnalyticsLogs::create();   // the heartbeat starts
//   logs->addLog("request 0x1 successful 200");
//
// Main thread only.

#include "platform/foundation/Forward.h"
#include "rider/Models/RQRingBuffer.h"
#include "rider/Networking/RQNetworkMonitoring.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

class RQAnalyticsLogs final : public RQNetworkMonitoring::Log,
                              public platform::Object {
public:
    static constexpr std::uint32_t kCapacity = 64;
    static constexpr double kHeartbeatInterval = 1.0; // Seconds.

    // Starts the heartbeat.
    static std::shared_ptr<RQAnalyticsLogs> create();
    // Stops the heartbeat.
    ~RQAnalyticsLogs() override;

    // Appends "<date and time>: <text>"; an empty text is ignored.
    void addLog(const std::string& text) override;
    // The lines, oldest first; none before the first.
    std::optional<std::vector<std::string>> logs() const override;
    const std::optional<RQRingBuffer<std::string>>& ringBuffer() const { return m_logs; }

    // Restarts the heartbeat count of the run at 0. Tests only.
    static void resetHeartbeatCounterForTesting();

private:
    struct Passkey { };

public:
    explicit RQAnalyticsLogs(Passkey);

private:
    void heartbeatTimerExpired();

    std::optional<RQRingBuffer<std::string>> m_logs; // Made with the first line.
    std::shared_ptr<platform::Timer> m_heartbeatTimer;
};

} // namespace rider
