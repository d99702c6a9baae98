/*
 * Pings one host several times in a row and reports the mean reply time and packet loss, or one
 * error, to the delegate. start() creates the ping utility and arms the time-out. From there the
 * utility's callbacks drive the test: started, packet sent, reply received, then either the next
 * ping after a pause or _finish(). A failure or the time-out goes to _receivedError() instead.
 * Both endings call stop() before the delegate hears of them, so later callbacks find the test no
 * longer pinging.
 */
#include "rider/NetworkingDiagnostics/RQPingTest.h"

#include "rider/Networking/RQLogs.h"

#include "platform/foundation/RunLoop.h"

#include <cstdio>
#include <numeric>

namespace rider {

namespace {

// Fits text of at most 63 characters; snprintf cuts anything longer and still ends it with a null.
// The fixed words of the log line below take 41, which leaves 22 for the two numbers.
std::string pingTestFormat(const char* format, double a, double b)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

} // namespace

// The constructor is private, so make_shared cannot reach it. The test must be owned by a
// shared_ptr, because start() and both endings take a shared reference to it.
std::shared_ptr<RQPingTest> RQPingTest::create(std::string host, std::weak_ptr<RQNetworkTestDelegate> delegate, std::string name)
{
    auto test = std::shared_ptr<RQPingTest>(new RQPingTest(std::move(host), std::move(name)));
    test->setDelegate(std::move(delegate));
    return test;
}

RQPingTest::RQPingTest(std::string host, std::string name)
    : m_host(std::move(host))
{
    setName(std::move(name));
}

RQPingTest::~RQPingTest()
{
    stop();
}

platform::Error RQPingTest::timeoutError()
{
    return platform::Error { kRQNetworkTestErrorDomain, 0, "Timeout",
        { { "NSLocalizedFailureReason", "Timeout" }, { "NSLocalizedRecoverySuggestion", "Timeout" } } };
}

void RQPingTest::start()
{
    // A second start would replace the utility and the time-out of the run in progress.
    if (m_isPinging)
        return;
    RQLogs::logString("Starting ping test with host: " + m_host);
    // Set before the utility starts, because icmpPingerDidStart() sends the first ping only while
    // this flag is true.
    m_isPinging = true;
    m_pingUtility = platform::IcmpPinger::create(m_host);
    m_pingUtility->setDelegate(std::static_pointer_cast<platform::IcmpPingerDelegate>(sharedAs<RQPingTest>()));
    m_pingUtility->start();
    // The time-out runs from the start: replies do not renew it.
    m_timeoutTimer = platform::dispatchAfterMain(kTimeout, platform::weakBlock(this, [](RQPingTest& self) { self._triggerTimeout(); }));
}

// Can be called at any time and repeatedly: each member is emptied before its object is used, so a
// second call finds nothing to stop. The counts and latencies stay, which lets _finish() compute
// from them afterwards.
void RQPingTest::stop()
{
    m_isPinging = false;
    if (auto utility = std::exchange(m_pingUtility, nullptr)) {
        // Detached first, so that stopping the utility cannot report back to this test.
        utility->setDelegate({});
        utility->stop();
    }
    if (auto timer = std::exchange(m_timeoutTimer, nullptr))
        timer->cancel();
    if (auto next = std::exchange(m_nextPing, nullptr))
        next->cancel();
    m_awaitedSequence.reset();
}

void RQPingTest::_sendPing()
{
    if (m_isPinging && m_pingUtility)
        m_pingUtility->sendPing();
}

void RQPingTest::_receivedPingWithTime(double seconds)
{
    m_latencies.push_back(seconds);
}

void RQPingTest::_receivedError(const platform::Error& error)
{
    auto protector = sharedAs<RQPingTest>(); // The delegate may let go of us.
    stop();
    RQLogs::logString("Failed to ping host: " + m_host);
    if (auto delegate = this->delegate().lock())
        delegate->networkTest(*this, nullptr, &error);
}

void RQPingTest::_triggerTimeout()
{
    // This timer has just fired, so it is dropped here and stop() has nothing left to cancel.
    m_timeoutTimer.reset();
    _receivedError(timeoutError());
}

void RQPingTest::_finish()
{
    // Keeps the test alive until the end of the call, even if the delegate drops its last
    // reference.
    auto protector = sharedAs<RQPingTest>();
    stop();
    const double averageLatency = _averageLatency();
    const double packetLoss = _packetLoss();
    const platform::Json results { { "avgLatency", averageLatency }, { "packetLoss", packetLoss } };
    RQLogs::logString("Finished ping test on host: " + m_host
        + pingTestFormat(" with average latency: %.2fms, packet loss: %.2f%%", averageLatency, packetLoss));
    if (auto delegate = this->delegate().lock())
        delegate->networkTest(*this, &results, nullptr);
}

double RQPingTest::_packetLoss() const
{
    if (m_pingsSent == 0)
        return 0;
    // Both counts become doubles before the subtraction, since an unsigned difference could wrap.
    // With 3 sent and 3 answered the loss is 0.
    return 100.0 * (static_cast<double>(m_pingsSent) - static_cast<double>(m_pingsReceived)) / static_cast<double>(m_pingsSent);
}

double RQPingTest::_averageLatency() const
{
    if (m_latencies.empty())
        return 0;
    // Seconds become milliseconds: replies of 0.010, 0.020 and 0.030 give 20. The 0.0 makes the
    // sum a double; an integer 0 would drop the fractions.
    return 1000.0 * std::accumulate(m_latencies.begin(), m_latencies.end(), 0.0) / static_cast<double>(m_latencies.size());
}

// --- The ping utility's reports.

void RQPingTest::icmpPingerDidStart(platform::IcmpPinger&, const std::string&)
{
    if (m_isPinging)
        _sendPing();
}

void RQPingTest::icmpPingerDidSendPacket(platform::IcmpPinger&, std::uint16_t sequence)
{
    // The clock starts when the utility reports the packet as sent, not when the ping was asked
    // for.
    m_pingStartTime = platform::Clock::current().now();
    ++m_pingsSent;
    m_awaitedSequence = sequence;
}

void RQPingTest::icmpPingerDidReceiveReply(platform::IcmpPinger&, std::uint16_t sequence)
{
    // A late or repeated reply is not the answer to the request that waits: counting it would
    // report more replies than requests and send requests that nobody asked for.
    if (!m_isPinging || m_awaitedSequence != sequence)
        return;
    // Cleared at once, so a duplicate of this reply fails the check above.
    m_awaitedSequence.reset();
    const auto elapsed = platform::Clock::current().now() - m_pingStartTime;
    _receivedPingWithTime(std::chrono::duration<double>(elapsed).count());
    ++m_pingsReceived;
    // After replies 1 and 2 another ping is scheduled; after the third, 3 < 3 is false and the
    // test finishes. The two pauses use 2 of the 5 seconds allowed.
    if (m_isPinging && m_pingsSent < kPingsToSend) {
        m_nextPing = platform::dispatchAfterMain(kPingWaitTime, platform::weakBlock(this, [](RQPingTest& self) {
            self.m_nextPing.reset();
            self._sendPing();
        }));
        return;
    }
    _finish();
}

void RQPingTest::icmpPingerDidFail(platform::IcmpPinger&, const platform::Error& error)
{
    if (m_isPinging)
        _receivedError(error);
}

// One packet that cannot be sent ends the whole test, whatever its sequence number.
void RQPingTest::icmpPingerDidFailToSendPacket(platform::IcmpPinger&, std::uint16_t, const platform::Error& error)
{
    if (m_isPinging)
        _receivedError(error);
}

} // namespace rider
