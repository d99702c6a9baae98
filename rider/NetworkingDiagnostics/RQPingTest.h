#pragma once

// A test that pings one host: 3 ICMP echo requests, each sent 1 second after the previous reply,
// all within 5 seconds of the start. Its results are the mean reply time ("avgLatency", in
// milliseconds) and the share of requests without a reply ("packetLoss", in percent); a failure
// of the ping utility (an unknown host, no socket) or the time-out ends it with that error.
// Main thread only.
//
//   auto test = RQPingTest::create("127.0.0.1", weakDelegate, "NT01");
//   test->start();    // later: delegate->networkTest(*test, &results, nullptr)

#include "rider/NetworkingDiagnostics/RQNetworkTest.h"

#include "platform/foundation/Clock.h"
#include "platform/icmp/IcmpPinger.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class DelayedBlock;
}

namespace rider {

// The error of a test that ran out of time: domain "tavo", code 0, "Timeout" throughout.
inline constexpr const char* kRQNetworkTestErrorDomain = "tavo";

class RQPingTest final : public RQNetworkTest, public platform::IcmpPingerDelegate {
public:
    static constexpr std::uint32_t kPingsToSend = 3;
    static constexpr platform::Duration kPingWaitTime = std::chrono::seconds(1);
    static constexpr platform::Duration kTimeout = std::chrono::seconds(5);

    // initWithHost:delegate:name:
    static std::shared_ptr<RQPingTest> create(std::string host, std::weak_ptr<RQNetworkTestDelegate> delegate, std::string name);
    ~RQPingTest() override;

    const std::string& host() const { return m_host; }
    bool isPinging() const { return m_isPinging; }
    std::uint32_t pingsSent() const { return m_pingsSent; }
    std::uint32_t pingsReceived() const { return m_pingsReceived; }
    // Each reply's time from its request, in seconds.
    const std::vector<double>& latencies() const { return m_latencies; }
    static platform::Error timeoutError();

    // RQNetworkTest: starting a test that runs does nothing.
    void start() override;
    void stop() override;

    // platform::IcmpPingerDelegate
    void icmpPingerDidStart(platform::IcmpPinger&, const std::string& address) override;
    void icmpPingerDidSendPacket(platform::IcmpPinger&, std::uint16_t sequence) override;
    void icmpPingerDidReceiveReply(platform::IcmpPinger&, std::uint16_t sequence) override;
    void icmpPingerDidFail(platform::IcmpPinger&, const platform::Error&) override;
    void icmpPingerDidFailToSendPacket(platform::IcmpPinger&, std::uint16_t sequence, const platform::Error&) override;

private:
    RQPingTest(std::string host, std::string name);

    void _sendPing();
    void _receivedPingWithTime(double seconds);
    void _receivedError(const platform::Error&);
    void _triggerTimeout();
    void _finish();
    double _packetLoss() const;
    double _averageLatency() const;

    std::shared_ptr<platform::IcmpPinger> m_pingUtility;
    std::string m_host;
    std::uint32_t m_pingsSent { 0 };
    std::uint32_t m_pingsReceived { 0 };
    std::vector<double> m_latencies;
    bool m_isPinging { false };
    platform::TimePoint m_pingStartTime {};
    // The request that waits for its reply; a reply to any other (late or repeated) is not one.
    std::optional<std::uint16_t> m_awaitedSequence;
    std::shared_ptr<platform::DelayedBlock> m_timeoutTimer;
    std::shared_ptr<platform::DelayedBlock> m_nextPing;
};

} // namespace rider
