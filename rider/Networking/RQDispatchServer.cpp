#include "rider/Networking/RQDispatchServer.h"

#include "platform/foundation/AsciiCase.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "rider/Developer/RQDeveloper.h"
#include "rider/Models/RQAppConfig.h"
#include "rider/Models/RQSelfEndingBackgroundTask.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQFakePingControllerProtocol.h"
#include "rider/Networking/RQJSONRequestOperation.h"
#include "rider/Networking/RQLogs.h"
#include "rider/Networking/RQPingResponseDelegate.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace rider {

namespace {

constexpr const char* kPingDriverMessageType = "PingDriver";
constexpr const char* kServerInfoHeaderPrefix = "x-serverinfo";

// "%p" of an operation, as the request logs print it, so that these lines and the logs' own
// request and response lines name an operation alike.
std::string messageTypeText(const std::optional<std::string>& type)
{
    return type ? *type : "(null)";
}

bool isCaptivePortalError(const platform::Error& error)
{
    return error.domain == platform::kURLErrorDomain
        && (error.code == platform::kURLErrorSecureConnectionFailed
            || error.code == platform::kURLErrorServerCertificateHasBadDate
            || error.code == platform::kURLErrorServerCertificateUntrusted);
}

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

RQLoggedRequest loggedRequest(const RQJSONRequestOperation& op)
{
    RQLoggedRequest logged;
    logged.operation = &op;
    logged.url = op.request().url;
    logged.method = op.request().method;
    logged.headers = op.request().headers;
    logged.body = op.request().body;
    if (op.hasReportedOutcome()) {
        logged.responseURL = op.response().url;
        if (op.response().statusCode != 0)
            logged.statusCode = op.response().statusCode;
    }
    return logged;
}

// The outcome as the caller's blocks receive it: the answer only when it is a JSON object, the
// headers only when an HTTP answer came.
RQDispatchResponse responseOf(const RQJSONRequestOperation& op,
    const std::shared_ptr<const platform::Json>& json, std::optional<platform::Error> error)
{
    RQDispatchResponse response;
    if (json && json->is_object())
        response.json = json;
    if (op.response().statusCode != 0)
        response.headers = op.response().headers;
    response.statusCode = op.response().statusCode;
    response.error = std::move(error);
    return response;
}

} // namespace

RQDispatchMode RQDispatchModeFromValue(std::int64_t value)
{
    switch (value) {
    case static_cast<std::int64_t>(RQDispatchMode::Ping):
        return RQDispatchMode::Ping;
    case static_cast<std::int64_t>(RQDispatchMode::FireAndForget):
        return RQDispatchMode::FireAndForget;
    default:
        return RQDispatchMode::Reliable;
    }
}

// One message as sent, shared by its attempts: a retry sends the same headers and the same
// request object (its "epoch" is that of the first attempt) with the same blocks.
struct RQDispatchServer::PendingSend {
    RQDispatchMode mode { RQDispatchMode::Reliable };
    bool expectsPingResult { false };
    std::optional<std::string> messageType;
    bool reportsPingDriver { false };
    platform::HttpHeaders headers;
    platform::Json requestObject;
    RQDispatchBlock cleanup;
    RQDispatchBlock success;
    RQDispatchBlock failure;
    // A ping sent beside a stalled request in the slot (sendWithMode): it runs as a
    // fire-and-forget request does, but its answer is the rider's state, and it is given up
    // when it has none in time.
    bool besideSlot { false };
    std::shared_ptr<platform::Timer> answerTimer; // Runs while a ping beside the slot waits.

    bool takesSlot() const { return mode != RQDispatchMode::FireAndForget && !besideSlot; }
    // Whether its answer is the rider's state and says whether the service is there.
    bool isReliableOrPing() const { return mode != RQDispatchMode::FireAndForget; }
};

std::shared_ptr<RQDispatchServer> RQDispatchServer::create()
{
    return std::make_shared<RQDispatchServer>();
}

RQDispatchServer::RQDispatchServer()
{
    resetPingUpdateIntervalToDefault();
}

RQDispatchServer::~RQDispatchServer()
{
    cancelRequestOperation();
    deschedulePendingPing();
    invalidatePingAnswerTimer();
}

void RQDispatchServer::setUserIds(platform::Json userIds)
{
    m_messageBuilder.setUserIds(std::move(userIds));
}

std::shared_ptr<RQJSONRequestOperation> RQDispatchServer::sendWithMode(RQDispatchMode mode,
    bool expectsPingResult, platform::Json parameters, std::optional<RQDispatchLocation> location,
    std::optional<std::string> token, RQDispatchBlock cleanup, RQDispatchBlock success,
    RQDispatchBlock failure)
{
    return sendWithMode(mode, expectsPingResult, std::move(parameters), {}, std::move(location),
        std::move(token), std::move(cleanup), std::move(success), std::move(failure));
}

std::shared_ptr<RQJSONRequestOperation> RQDispatchServer::sendWithMode(RQDispatchMode mode,
    bool expectsPingResult, platform::Json parameters, platform::HttpHeaders headers,
    std::optional<RQDispatchLocation> location, std::optional<std::string> token, RQDispatchBlock cleanup,
    RQDispatchBlock success, RQDispatchBlock failure)
{
    platform::assertMainThread();
    if (parameters.is_null())
        parameters = platform::Json::object();
    if (!parameters.is_object())
        throw std::invalid_argument("RQDispatchServer: a message's parameters must be a JSON object");
    if (m_messageWatch)
        m_messageWatch(parameters, cleanup, success, failure);

    if (auto fake = m_fakePingController.lock()) {
        auto rearmPing = platform::weakBlock(sharedAs<RQDispatchServer>(), [](RQDispatchServer& self) {
            if (self.isPingActive())
                self.schedulePing();
        });
        // Either outcome arms the next ping, as an answer from the server does. The caller's block
        // runs whether or not the server is still there.
        auto rearmingPing = [rearmPing](RQDispatchBlock block) -> RQDispatchBlock {
            return [rearmPing, block = std::move(block)](const RQDispatchResponse& response) {
                rearmPing();
                if (block)
                    block(response);
            };
        };
        if (fake->didHandleFakePingWithDelegate(m_delegate, expectsPingResult, parameters, headers, location,
                token, cleanup, rearmingPing(success), rearmingPing(failure)))
            return nullptr;
    }

    // The empty token is a token too: the server decides what it means.
    if (token) {
        parameters["token"] = *token;
        platform::setHttpHeader(headers, "X-Tavo-Token", *token);
    }
    if (RQDeveloper::sharedInstance()->shouldSendIgnoreRedirectMessagesToDispatch())
        parameters["ignoreRedirect"] = true;

    auto send = std::make_shared<PendingSend>();
    send->mode = RQDispatchModeFromValue(static_cast<std::int64_t>(mode));
    send->expectsPingResult = expectsPingResult;
    if (const auto* type = platform::jsonFind(parameters, "messageType"); type && type->is_string())
        send->messageType = type->get<std::string>();
    send->reportsPingDriver = m_shouldReportTimeouts && send->messageType == kPingDriverMessageType;
    send->cleanup = std::move(cleanup);
    send->success = std::move(success);
    send->failure = std::move(failure);

    if (send->mode == RQDispatchMode::Ping && m_requestOperation
        && (!m_lastRequestMessageType || m_lastRequestMessageType != send->messageType)) {
        const auto held = platform::Clock::current().now() - m_requestOperationSince;
        if (held < pingInterval()) {
            refuse(send);
            // The answer of the request in the slot would have re-armed the timer; should that
            // answer stall, the pings must still go on, so the refusal re-arms it too.
            if (isPingActive())
                schedulePing();
            return nullptr;
        }
        // A request that has held the slot for a whole ping interval is stalled: the ping goes
        // out beside it rather than leave the rider's state unasked for as long as it stalls.
        send->besideSlot = true;
        RQLogs::logString("request messageType=\"" + messageTypeText(send->messageType) + "\" goes beside the request "
            + RQLogPointerText(m_requestOperation.get()) + " (" + messageTypeText(m_lastRequestMessageType)
            + "), unanswered for "
            + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(held).count()) + " seconds");
    }
    if (send->takesSlot()) {
        cancelRequestOperation();
        m_retriesRemaining = kMaximumRetries;
        m_requestOperationSince = platform::Clock::current().now();
    }

    platform::setHttpHeader(headers, "X-Tavo-Origin", "ios");
    send->requestObject = m_messageBuilder.addCommonDispatchEntriesToParameters(&parameters, location);
    if (send->reportsPingDriver) {
        if (m_lastNumberOfTimeouts != 0)
            platform::setHttpHeader(
                headers, "X-ClientInfo-NumberOfTimeouts", std::to_string(m_lastNumberOfTimeouts));
        if (m_lastRTT)
            platform::setHttpHeader(headers, "X-ClientInfo-lastRTT", std::to_string(*m_lastRTT));
        if (m_lastTotalRequestTime)
            platform::setHttpHeader(
                headers, "X-ClientInfo-lastTotalRequestTime", std::to_string(*m_lastTotalRequestTime));
        if (m_lastServerInfo) {
            for (const auto& [name, value] : *m_lastServerInfo)
                platform::setHttpHeader(headers, name, value);
        }
        m_requestStartDate = platform::Clock::current().millisecondsSince1970();
    }
    send->headers = std::move(headers);
    return enqueueRequestOperation(send);
}

void RQDispatchServer::refuse(const std::shared_ptr<PendingSend>& send)
{
    RQLogs::logString("request messageType=\"" + messageTypeText(send->messageType)
        + "\" was cancelled because it would have interrupted a request "
        + RQLogPointerText(m_requestOperation.get()) + " (" + messageTypeText(m_lastRequestMessageType)
        + ") in progress");
    auto empty = std::make_shared<const RQDispatchResponse>();
    platform::dispatchAsyncMain([self = sharedAs<RQDispatchServer>(), send, empty] {
        std::optional<bool> proceed;
        if (auto delegate = self->m_delegate.lock())
            proceed = delegate->continueIndividualFailureCallbackAfterGlobalDispatchServerFailureCallback(
                nullptr, 0);
        if (proceed.value_or(true) && send->failure)
            send->failure(*empty);
    });
    platform::dispatchAsyncMain([send, empty] {
        if (send->cleanup)
            send->cleanup(*empty);
    });
}

std::shared_ptr<RQJSONRequestOperation> RQDispatchServer::enqueueRequestOperation(
    const std::shared_ptr<PendingSend>& send)
{
    if (!m_pingBackgroundTask && delaySuspendForPing()) {
        m_pingBackgroundTask = RQSelfEndingBackgroundTask::create(m_pingBackgroundTaskTimeout,
            platform::weakBlock(sharedAs<RQDispatchServer>(),
                [](RQDispatchServer& self) { self.m_pingBackgroundTask.reset(); }));
    }
    ++m_outstandingRequestCount;

    auto baseURL = RQBaseURL::sharedInstance();
    std::string url = baseURL->baseURL();
    if (send->takesSlot())
        m_lastRequestMessageType = send->messageType;

    auto op
        = RQJSONRequestOperation::create(url, "POST", send->headers, &send->requestObject, m_timeoutInterval);
    // A request in the slot holds its server weakly, so that dropping the server cancels it; a
    // fire-and-forget request runs on and holds its server until its outcome.
    std::weak_ptr<RQDispatchServer> weak = sharedAs<RQDispatchServer>();
    std::shared_ptr<RQDispatchServer> strong = send->takesSlot() ? nullptr : sharedAs<RQDispatchServer>();
    op->setCompletionBlockWithSuccess(
        [weak, strong, send](const auto& op, const auto& json) {
            if (auto self = strong ? strong : weak.lock())
                self->requestSucceeded(send, op, json);
            else
                deliverWithoutServer(send, op, std::nullopt);
        },
        [weak, strong, send](const auto& op, const platform::Error& error) {
            if (auto self = strong ? strong : weak.lock())
                self->requestFailed(send, op, error);
            else
                deliverWithoutServer(send, op, error);
        });
    // Runs on the worker, before the redirection is followed. The message (with the token, or a
    // password digest) goes on only to a place that keeps its transport: https, or the current
    // base URL's own scheme and host; and such a place becomes where messages go from now on. Any
    // other redirection is not followed: its 3xx answer is the outcome.
    op->setRedirectHook([weakBaseURL = std::weak_ptr<RQBaseURL>(baseURL), current = url](
                            const std::string& location, int) {
        if (!RQIsRedirectAcceptableAsBaseURL(location, current))
            return false;
        if (auto base = weakBaseURL.lock())
            base->setBaseURL(location);
        return true;
    });

    // Taken before the operation starts; written while it travels, since the first entry of a run
    // sets up the logs' date formatting, which the request need not wait for. Its outcome reaches
    // this thread only later, so the request's lines still come before the response's.
    RQLoggedRequest logged = loggedRequest(*op);
    logged.bodyObject = &send->requestObject; // What the operation wrote its body from.
    if (send->takesSlot()) {
        m_requestOperation = op;
        reliableRequestQueue().addOperation(op);
        invalidatePingAnswerTimer();
        if (send->mode == RQDispatchMode::Ping) {
            m_pingAnswerTimer = platform::Timer::scheduled(kPingAnswerTimeout, platform::Timer::Repeats::No,
                [weak, weakOp = std::weak_ptr<RQJSONRequestOperation>(op)](platform::Timer&) {
                    auto self = weak.lock();
                    auto op = weakOp.lock();
                    if (self && op)
                        self->pingAnswerTimedOut(op);
                });
        }
    } else {
        fireAndForgetRequestQueue().addOperation(op);
        if (send->besideSlot) {
            send->answerTimer = platform::Timer::scheduled(kPingAnswerTimeout, platform::Timer::Repeats::No,
                [weakOp = std::weak_ptr<RQJSONRequestOperation>(op)](platform::Timer&) {
                    auto op = weakOp.lock();
                    if (!op || op->hasReportedOutcome() || op->hasBeenCancelled())
                        return;
                    RQLogs::logString("no answer to " + RQLogPointerText(op.get()) + " in "
                        + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kPingAnswerTimeout).count())
                        + " seconds: giving it up");
                    op->reportTimeout();
                    op->cancel();
                });
        }
    }
    RQLogs::logRequest(logged);
    return op;
}

void RQDispatchServer::requestSucceeded(const std::shared_ptr<PendingSend>& send,
    const std::shared_ptr<RQJSONRequestOperation>& op, const std::shared_ptr<const platform::Json>& json)
{
    processPingResponseNotifyingChangesInCaptiveStateWithError(std::nullopt);
    if (op->hasBeenCancelled()) {
        deliverCancelled(send, op.get(), "successCallback");
    } else {
        RQLogs::logResponse(loggedRequest(*op), op->responseText(), std::nullopt);
        if (send->reportsPingDriver)
            recordPingDriverExchange(*op);
        deliver(send, op, true, responseOf(*op, json, std::nullopt), json);
    }
    outcomeArrived();
}

void RQDispatchServer::requestFailed(const std::shared_ptr<PendingSend>& send,
    const std::shared_ptr<RQJSONRequestOperation>& op, const platform::Error& error)
{
    processPingResponseNotifyingChangesInCaptiveStateWithError(error);
    if (op->hasBeenCancelled()) {
        deliverCancelled(send, op.get(), "failureCallback");
        outcomeArrived();
        return;
    }
    RQLogs::logResponse(loggedRequest(*op), op->responseText(), error);

    if (send->takesSlot()) {
        if (error.is(platform::kURLErrorDomain, platform::kURLErrorNotConnectedToInternet)) {
            RQLogs::logString("skipping retry of " + RQLogPointerText(op.get()) + " because '"
                + error.localizedDescription + "'");
            m_retriesRemaining = 0;
        }
        const auto& response = op->response();
        int status = response.statusCode;
        // A redirection still in the answer is one that was not followed; asking again would only
        // meet it again.
        bool refusedRedirect = isRedirectStatus(status) && response.header("Location");
        bool retryable = !(status >= 400 && status <= 499) && !refusedRedirect;
        if (retryable && m_retriesRemaining > 0) {
            RQLogs::logString("failed " + RQLogPointerText(op.get()) + " but retrying ... "
                + std::to_string(m_retriesRemaining) + " retries left");
            --m_retriesRemaining;
            if (send->reportsPingDriver) {
                if (error.is(platform::kURLErrorDomain, platform::kURLErrorTimedOut))
                    ++m_numberOfTimeouts;
                m_requestStartDate = platform::Clock::current().millisecondsSince1970();
            }
            if (m_requestOperation == op)
                m_requestOperation.reset();
            op->cancel();
            enqueueRequestOperation(send);
            outcomeArrived();
            return;
        }
    }
    deliver(send, op, false, responseOf(*op, op->responseJSON(), error), op->responseJSON());
    outcomeArrived();
}

void RQDispatchServer::deliver(const std::shared_ptr<PendingSend>& send,
    const std::shared_ptr<RQJSONRequestOperation>& op, bool succeeded, RQDispatchResponse response,
    std::shared_ptr<const platform::Json> responseJSON)
{
    auto outcome = std::make_shared<const RQDispatchResponse>(std::move(response));
    if (auto timer = std::exchange(send->answerTimer, nullptr))
        timer->invalidate();
    // Any answer, whatever its status, shows the service there; none at all, after the retries,
    // shows it lost.
    if (send->isReliableOrPing())
        setServiceReachable(succeeded || outcome->statusCode != 0);
    platform::dispatchAsyncMain([self = sharedAs<RQDispatchServer>(), send, outcome, succeeded,
                                    responseJSON = std::move(responseJSON)] {
        auto delegate = self->m_delegate.lock();
        int status = outcome->statusCode;
        if (delegate && succeeded && send->isReliableOrPing() && send->expectsPingResult && status >= 200
            && status <= 299)
            delegate->handlePingResponse(responseJSON);
        std::optional<bool> proceed;
        if (delegate) {
            proceed = succeeded
                ? delegate->continueIndividualSuccessCallbackAfterGlobalDispatchServerSuccessCallback(
                    responseJSON, status)
                : delegate->continueIndividualFailureCallbackAfterGlobalDispatchServerFailureCallback(
                    responseJSON, status);
        }
        // The next ping comes one interval after the last answer, whatever the caller makes of it.
        if (self->isPingActive())
            self->schedulePing();
        const auto& block = succeeded ? send->success : send->failure;
        if (proceed.value_or(true) && block)
            block(*outcome);
    });
    if (send->takesSlot())
        releaseRequestOperation(op);
    platform::dispatchAsyncMain([send, outcome] {
        if (send->cleanup)
            send->cleanup(*outcome);
    });
}

void RQDispatchServer::deliverCancelled(
    const std::shared_ptr<PendingSend>& send, const void* operation, const char* which)
{
    RQLogs::logString(std::string(which) + " for (" + RQLogPointerText(operation)
        + ") was skipped since operation was cancelled");
    RQDispatchResponse cancelled;
    cancelled.error = platform::urlError(platform::kURLErrorCancelled);
    platform::dispatchAsyncMain([send, cancelled = std::move(cancelled)] {
        if (send->cleanup)
            send->cleanup(cancelled);
    });
}

void RQDispatchServer::deliverWithoutServer(const std::shared_ptr<PendingSend>& send,
    const std::shared_ptr<RQJSONRequestOperation>& op, std::optional<platform::Error> error)
{
    if (op->hasBeenCancelled()) {
        deliverCancelled(send, op.get(), error ? "failureCallback" : "successCallback");
        return;
    }
    // Only a fire-and-forget request gets here with an answer: one in the slot was cancelled
    // when its server went. With no server there is no delegate, veto or ping timer left.
    auto outcome = std::make_shared<const RQDispatchResponse>(responseOf(*op, op->responseJSON(), error));
    const auto& block = error ? send->failure : send->success;
    platform::dispatchAsyncMain([block, outcome] {
        if (block)
            block(*outcome);
    });
    platform::dispatchAsyncMain([send, outcome] {
        if (send->cleanup)
            send->cleanup(*outcome);
    });
}

void RQDispatchServer::outcomeArrived()
{
    if (m_outstandingRequestCount > 0)
        --m_outstandingRequestCount;
    // The application may suspend once nothing is out any more, and not before: an answered
    // fire-and-forget request says nothing about a reliable one still in flight.
    if (m_outstandingRequestCount == 0)
        m_pingBackgroundTask.reset();
}

void RQDispatchServer::recordPingDriverExchange(const RQJSONRequestOperation& op)
{
    m_lastNumberOfTimeouts = std::exchange(m_numberOfTimeouts, 0);
    auto analytics = op.responseAnalytics();
    const auto* finished = platform::jsonFind(analytics, kRQConnectionDidFinishLoadingTimeKey);
    const auto* sent = platform::jsonFind(analytics, kRQConnectionDidSendBodyDataTimeKey);
    m_lastRTT.reset();
    if (finished && sent)
        m_lastRTT = finished->get<std::int64_t>() - sent->get<std::int64_t>();
    m_lastTotalRequestTime = platform::Clock::current().millisecondsSince1970() - m_requestStartDate;
    platform::HttpHeaders serverInfo;
    for (const auto& [name, value] : op.response().headers) {
        if (platform::startsWithIgnoringAsciiCase(name, kServerInfoHeaderPrefix))
            serverInfo.emplace_back(name, value);
    }
    m_lastServerInfo.reset();
    if (!serverInfo.empty())
        m_lastServerInfo = std::move(serverInfo);
}

void RQDispatchServer::releaseRequestOperation(const std::shared_ptr<RQJSONRequestOperation>& op)
{
    if (m_requestOperation != op)
        return;
    m_requestOperation.reset();
    m_lastRequestMessageType.reset();
    invalidatePingAnswerTimer();
}

void RQDispatchServer::pingAnswerTimedOut(const std::shared_ptr<RQJSONRequestOperation>& op)
{
    m_pingAnswerTimer.reset();
    if (m_requestOperation != op || op->hasReportedOutcome() || op->hasBeenCancelled())
        return;
    RQLogs::logString("no answer to " + RQLogPointerText(op.get()) + " in "
        + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kPingAnswerTimeout).count())
        + " seconds: giving it up");
    // A retry now would only join the stalled one; the next ping, an interval from now, asks again.
    m_retriesRemaining = 0;
    // Fails through requestFailed() now; the transfer stopped after it reports nothing more.
    op->reportTimeout();
    op->cancel();
}

void RQDispatchServer::invalidatePingAnswerTimer()
{
    if (auto timer = std::exchange(m_pingAnswerTimer, nullptr))
        timer->invalidate();
}

void RQDispatchServer::setServiceReachable(bool reachable)
{
    if (reachable == m_serviceReachable)
        return;
    m_serviceReachable = reachable;
    RQLogs::logString(reachable ? "the service answers again" : "the service cannot be reached");
    platform::NotificationCenter::defaultCenter().post(kRQServiceReachabilityChangedNotification, shared_from_this());
}

void RQDispatchServer::cancelRequestOperation()
{
    invalidatePingAnswerTimer();
    if (auto op = std::exchange(m_requestOperation, nullptr)) {
        RQLogs::logRequestCancelled(op.get());
        op->cancel();
        // Its clean-up runs now rather than whenever the transfer winds down; the operation
        // reports only once, so a later report of the transfer changes nothing.
        if (op->failureBlock())
            platform::dispatchAsyncMain([op] { op->reportCancellation(); });
    }
    m_lastRequestMessageType.reset();
}

void RQDispatchServer::processPingResponseNotifyingChangesInCaptiveStateWithError(
    const std::optional<platform::Error>& error)
{
    if (error) {
        if (auto delegate = m_delegate.lock())
            delegate->handlePingError(*error);
        // Only an outcome without an error ends the captive state.
        if (m_inCaptiveState)
            return;
    }
    bool captive = error && isCaptivePortalError(*error);
    if (captive == m_inCaptiveState)
        return;
    m_inCaptiveState = captive;
    platform::NotificationCenter::defaultCenter().post(
        kRQServiceCaptiveStateChangedNotification, shared_from_this());
}

void RQDispatchServer::startPing()
{
    platform::assertMainThread();
    if (m_isPingActive.exchange(true))
        return;
    schedulePing();
}

void RQDispatchServer::stopPing()
{
    platform::assertMainThread();
    if (!m_isPingActive.exchange(false))
        return;
    deschedulePendingPing();
}

void RQDispatchServer::deschedulePendingPing()
{
    if (auto timer = std::exchange(m_pingRequestTimer, nullptr))
        timer->invalidate();
}

void RQDispatchServer::resetPingUpdateIntervalToDefault()
{
    m_pingUpdateInterval = kDefaultPingUpdateInterval;
}

platform::Duration RQDispatchServer::pingInterval() const
{
    return std::max(m_pingUpdateInterval, kMinimumPingUpdateInterval);
}

void RQDispatchServer::schedulePing()
{
    deschedulePendingPing();
    m_pingRequestTimer = platform::Timer::scheduled(pingInterval(), platform::Timer::Repeats::No,
        platform::weakBlock(sharedAs<RQDispatchServer>(),
            [](RQDispatchServer& self, platform::Timer&) { self.pingRequestTimerFired(); }));
}

void RQDispatchServer::pingRequestTimerFired()
{
    // The ping controller answers by sending the next ping, whose answer arms the timer again.
    platform::NotificationCenter::defaultCenter().post(kRQServicePingTimerDidFireNotification);
}

std::optional<platform::TimePoint> RQDispatchServer::pendingPingFireDateForTesting() const
{
    if (!m_pingRequestTimer || !m_pingRequestTimer->isValid())
        return std::nullopt;
    return m_pingRequestTimer->fireDate();
}

bool RQDispatchServer::delaySuspendForPing() const
{
    return m_delaySuspendForPingSource ? m_delaySuspendForPingSource()
                                       : RQAppConfig::sharedInstance()->delaySuspendForPing();
}

platform::OperationQueue& RQDispatchServer::reliableRequestQueue()
{
    if (!m_reliableRequestQueue) {
        m_reliableRequestQueue = platform::OperationQueue::create("com.tavo.dispatch.reliable");
        // One request at a time: a new one starts once the one it replaced has stopped.
        m_reliableRequestQueue->setMaxConcurrentOperationCount(1);
    }
    return *m_reliableRequestQueue;
}

platform::OperationQueue& RQDispatchServer::fireAndForgetRequestQueue()
{
    if (!m_fireAndForgetRequestQueue)
        m_fireAndForgetRequestQueue = platform::OperationQueue::create("com.tavo.dispatch.fire-and-forget");
    return *m_fireAndForgetRequestQueue;
}

} // namespace rider
