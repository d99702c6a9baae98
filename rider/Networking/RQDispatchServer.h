#pragma once

// The transport of every dispatch message: one JSON POST to the dispatch base URL per message,
// with the common entries, the token and the headers added here. It decides whether a new request
// replaces, waits beside or is refused by the request in flight, retries failures, keeps the
// captive-portal state and the one-shot ping timer, hands answers that carry the rider's state to
// its delegate before the caller sees them, and logs every request, answer and cancellation.
//
//   auto server = RQDispatchServer::create();
//   server->setDelegate(pingController);
//   server->sendWithMode(RQDispatchMode::Reliable, true, { { "messageType", "Pickup" }, ... },
//       location, token, cleanup, success, failure);
//
// Modes: reliable (0) takes the request slot and cancels whatever held it; ping (1) takes it too,
// replacing an earlier message of its own type but refused while a message of another type holds
// it; fire-and-forget (2) runs beside everything and never retries. A stalled request never stops
// the pings: a refused ping re-arms the ping timer, and once the message in the slot has gone a
// whole ping interval without an answer, the ping goes out beside it (no retries, given up after
// kPingAnswerTimeout) and its answer is handled as any ping's. Reliable and ping requests are
// retried up to three times, at once, unless the answer was a 4xx or the device is offline.
//
// For one outcome everything happens on the main thread in this order: the ping result to the
// delegate, the delegate's veto, the ping timer's re-arming, the caller's success or failure
// block, then the clean-up block. A cancelled or replaced request runs only its clean-up block,
// exactly once, with no values. Dropping the server cancels the request in its slot (its
// clean-up still runs); fire-and-forget requests keep the server until their outcome. Main thread
// only, except isPingActive(), which any thread may read.

#include "platform/foundation/Clock.h"
#include "platform/foundation/Forward.h"
#include "platform/foundation/Object.h"
#include "platform/net/Forward.h"
#include "rider/Networking/RQDispatchMessageBuilder.h"
#include "rider/Networking/RQDispatchResponse.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQFakePingControllerProtocol;
class RQJSONRequestOperation;
class RQPingResponseDelegate;
class RQSelfEndingBackgroundTask;

// How a message meets the request in flight (see above).
enum class RQDispatchMode : std::int32_t { Reliable = 0, Ping = 1, FireAndForget = 2 };
// The mode a number from outside names (a server's or a stored value): 1 and 2 are ping and
// fire-and-forget, and any other value behaves as reliable.
RQDispatchMode RQDispatchModeFromValue(std::int64_t value);

// Posted, with the server as sender, when the captive-portal state changes either way.
inline constexpr const char* kRQServiceCaptiveStateChangedNotification
    = "RQServiceCaptiveStateChangedNotification";
// Posted, with the server as sender, when isServiceReachable() changes either way.
inline constexpr const char* kRQServiceReachabilityChangedNotification
    = "RQServiceReachabilityChangedNotification";
// Posted, with no sender, when the ping timer fires: time to send the next ping.
inline constexpr const char* kRQServicePingTimerDidFireNotification
    = "service-ping-timer-did-fire-notification";

class RQDispatchServer final : public platform::Object {
public:
    static constexpr platform::Duration kDefaultPingUpdateInterval = std::chrono::seconds(4);
    // The ping timer never fires sooner than this after its arming.
    static constexpr platform::Duration kMinimumPingUpdateInterval = std::chrono::seconds(1);
    static constexpr platform::Duration kDefaultPingBackgroundTaskTimeout = std::chrono::seconds(10);
    static constexpr std::uint32_t kMaximumRetries = 3;
    // How long a ping waits for its answer, on the clock, before it is given up as failed. The
    // next ping, one interval later, is its retry: a stalled service then holds no ping longer
    // than this, and the rider hears of it as of any failure.
    static constexpr platform::Duration kPingAnswerTimeout = std::chrono::seconds(8);

    // Ping inactive, no time-out of its own, background task of 10 seconds, interval 4 seconds.
    static std::shared_ptr<RQDispatchServer> create();
    RQDispatchServer();
    // Cancels the request in the slot: its clean-up block runs, with no values, from the main
    // queue.
    ~RQDispatchServer() override;

    bool isPingActive() const { return m_isPingActive.load(); }
    bool shouldReportTimeouts() const { return m_shouldReportTimeouts; }
    // Whether "PingDriver" exchanges are timed and reported in "X-ClientInfo-" headers.
    void setShouldReportTimeouts(bool value) { m_shouldReportTimeouts = value; }
    bool useLocationSpeedCourse() const { return m_messageBuilder.useLocationSpeedCourse(); }
    void setUseLocationSpeedCourse(bool value) { m_messageBuilder.setUseLocationSpeedCourse(value); }
    // Whether the network seems to be behind a captive portal: a TLS failure put it there, and
    // only the next outcome without an error takes it out.
    bool isInCaptiveState() const { return m_inCaptiveState; }
    // Whether the service answered the last request that held the slot: false once one ended
    // with no answer at all (no connection, or none in time, after its retries); true again at
    // the next answer of any status.
    bool isServiceReachable() const { return m_serviceReachable; }
    // How long the application may run on in the background while a request is out.
    platform::Duration pingBackgroundTaskTimeout() const { return m_pingBackgroundTaskTimeout; }
    void setPingBackgroundTaskTimeout(platform::Duration timeout) { m_pingBackgroundTaskTimeout = timeout; }
    // How long each request may take; none means the request operation's 45 seconds.
    std::optional<platform::Duration> timeoutInterval() const { return m_timeoutInterval; }
    void setTimeoutInterval(std::optional<platform::Duration> timeout) { m_timeoutInterval = timeout; }
    // The "userIds" entry of every message (a JSON object).
    const platform::Json& userIds() const { return m_messageBuilder.userIds(); }
    void setUserIds(platform::Json);
    std::weak_ptr<RQPingResponseDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQPingResponseDelegate> delegate) { m_delegate = std::move(delegate); }
    std::weak_ptr<RQFakePingControllerProtocol> fakePingController() const { return m_fakePingController; }
    void setFakePingController(std::weak_ptr<RQFakePingControllerProtocol> controller)
    {
        m_fakePingController = std::move(controller);
    }
    // Hears of every message handed to the server, before it goes out (or is refused, or answered
    // by the fake-ping source), with its parameters and its caller's blocks, which it may wrap to
    // hear that message's own outcome: a host that reports what a rider's taps sent. None by
    // default.
    using MessageWatch = std::function<void(const platform::Json& parameters, RQDispatchBlock& cleanup,
        RQDispatchBlock& success, RQDispatchBlock& failure)>;
    void setMessageWatch(MessageWatch watch) { m_messageWatch = std::move(watch); }
    // The time from an answer to the next ping; changes the next arming only.
    platform::Duration pingUpdateInterval() const { return m_pingUpdateInterval; }
    void setPingUpdateInterval(platform::Duration interval) { m_pingUpdateInterval = interval; }

    // Sends `parameters` (a JSON object holding "messageType" and the message's entries) from
    // `location` with `token` in `mode`. Returns the request operation, or none when the fake-ping
    // source answered or the request was refused. Any block may be empty.
    std::shared_ptr<RQJSONRequestOperation> sendWithMode(RQDispatchMode mode, bool expectsPingResult,
        platform::Json parameters, platform::HttpHeaders headers, std::optional<RQDispatchLocation> location,
        std::optional<std::string> token, RQDispatchBlock cleanup, RQDispatchBlock success,
        RQDispatchBlock failure);
    std::shared_ptr<RQJSONRequestOperation> sendWithMode(RQDispatchMode mode, bool expectsPingResult,
        platform::Json parameters, std::optional<RQDispatchLocation> location,
        std::optional<std::string> token, RQDispatchBlock cleanup, RQDispatchBlock success,
        RQDispatchBlock failure);

    // Cancels the request in the slot, if any: its clean-up block runs once, with no values.
    void cancelRequestOperation();
    // Activates the ping and arms its timer; nothing when already active.
    void startPing();
    // Deactivates the ping and drops its pending timer; a ping in flight still reaches its blocks.
    void stopPing();
    void deschedulePendingPing();
    void resetPingUpdateIntervalToDefault();
    // The captive-portal bookkeeping of every outcome (none: an outcome without an error).
    void processPingResponseNotifyingChangesInCaptiveStateWithError(const std::optional<platform::Error>&);

    // Builds the request objects; its sources are where the service hands over the locale file's
    // MD5 (setLocaleFileMD5Source) and where tests put the device's facts.
    RQDispatchMessageBuilder& messageBuilder() { return m_messageBuilder; }
    // Whether to keep a background task while requests are out. Empty: the application
    // configuration's delaySuspendForPing.
    void setDelaySuspendForPingSource(std::function<bool()> source)
    {
        m_delaySuspendForPingSource = std::move(source);
    }

    // When the pending ping timer fires; none when no timer is pending.
    std::optional<platform::TimePoint> pendingPingFireDateForTesting() const;

private:
    struct PendingSend;

    // The time from an answer to the next ping, never below the minimum.
    platform::Duration pingInterval() const;
    void schedulePing();
    void pingRequestTimerFired();
    // Gives up the ping `op` when it still has no answer: it fails as timed out, without retries.
    void pingAnswerTimedOut(const std::shared_ptr<RQJSONRequestOperation>& op);
    void invalidatePingAnswerTimer();
    void setServiceReachable(bool);
    std::shared_ptr<RQJSONRequestOperation> enqueueRequestOperation(const std::shared_ptr<PendingSend>&);
    void releaseRequestOperation(const std::shared_ptr<RQJSONRequestOperation>&);
    void refuse(const std::shared_ptr<PendingSend>&);
    void requestSucceeded(const std::shared_ptr<PendingSend>&, const std::shared_ptr<RQJSONRequestOperation>&,
        const std::shared_ptr<const platform::Json>&);
    void requestFailed(const std::shared_ptr<PendingSend>&, const std::shared_ptr<RQJSONRequestOperation>&,
        const platform::Error&);
    // Queues the ping result, the delegate's veto, the ping re-arming and the caller's block, frees
    // the slot, then queues the clean-up.
    void deliver(const std::shared_ptr<PendingSend>&, const std::shared_ptr<RQJSONRequestOperation>&,
        bool succeeded, RQDispatchResponse, std::shared_ptr<const platform::Json> responseJSON);
    // Queues only the clean-up of a cancelled or replaced request.
    static void deliverCancelled(const std::shared_ptr<PendingSend>&, const void* operation, const char* which);
    // The outcome of a request whose server is gone: a cancelled one runs its clean-up, a
    // fire-and-forget one its caller's blocks.
    static void deliverWithoutServer(const std::shared_ptr<PendingSend>&,
        const std::shared_ptr<RQJSONRequestOperation>&, std::optional<platform::Error>);
    void outcomeArrived();
    void recordPingDriverExchange(const RQJSONRequestOperation&);
    bool delaySuspendForPing() const;
    platform::OperationQueue& reliableRequestQueue();
    platform::OperationQueue& fireAndForgetRequestQueue();

    std::shared_ptr<RQJSONRequestOperation> m_requestOperation; // The request slot.
    // When the message in the slot was first sent (its retries keep the time), on the clock.
    platform::TimePoint m_requestOperationSince {};
    // The message type of the request in the slot; only requests that take the slot set it, so a
    // fire-and-forget send never makes the next ping be refused.
    std::optional<std::string> m_lastRequestMessageType;
    std::shared_ptr<platform::OperationQueue> m_reliableRequestQueue; // Serial; made on first use.
    std::shared_ptr<platform::OperationQueue> m_fireAndForgetRequestQueue;
    std::shared_ptr<platform::Timer> m_pingRequestTimer;
    std::shared_ptr<platform::Timer> m_pingAnswerTimer; // Runs while a ping waits for its answer.
    std::shared_ptr<RQSelfEndingBackgroundTask> m_pingBackgroundTask;
    // Requests sent and not yet answered, in every mode: the background task lasts until the last
    // of them has its outcome.
    std::size_t m_outstandingRequestCount { 0 };
    std::uint32_t m_retriesRemaining { 0 };
    // "PingDriver" reporting.
    std::uint32_t m_numberOfTimeouts { 0 };
    std::int64_t m_requestStartDate { 0 }; // Milliseconds since 1970.
    std::optional<std::int64_t> m_lastRTT; // Milliseconds.
    std::optional<std::int64_t> m_lastTotalRequestTime; // Milliseconds.
    std::uint32_t m_lastNumberOfTimeouts { 0 };
    std::optional<platform::HttpHeaders> m_lastServerInfo;
    std::atomic<bool> m_isPingActive { false };
    bool m_shouldReportTimeouts { false };
    bool m_inCaptiveState { false };
    bool m_serviceReachable { true };
    platform::Duration m_pingBackgroundTaskTimeout { kDefaultPingBackgroundTaskTimeout };
    std::optional<platform::Duration> m_timeoutInterval;
    RQDispatchMessageBuilder m_messageBuilder;
    std::weak_ptr<RQPingResponseDelegate> m_delegate;
    std::weak_ptr<RQFakePingControllerProtocol> m_fakePingController;
    platform::Duration m_pingUpdateInterval { kDefaultPingUpdateInterval };
    std::function<bool()> m_delaySuspendForPingSource;
    MessageWatch m_messageWatch;
};

} // namespace rider
