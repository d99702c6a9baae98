#pragma once

// The request operation of every JSON call the client makes: it names the application in the
// User-Agent, sends the caller's headers, serializes a body dictionary (as JSON, or as the query of
// a GET, HEAD or DELETE), times out after 45 seconds unless told otherwise, and accepts only 2xx
// answers with a JSON content type ("application/json", "text/json", "text/javascript"); such an
// answer with no body is a success without JSON, while any other answer with no body (a captive
// portal's empty 200, say) is a failure. The answer is parsed on the worker that received it.
//
//   auto op = RQJSONRequestOperation::create(url, "POST", headers, &body);
//   op->setCompletionBlockWithSuccess(
//       [](const auto& op, const auto& json) { ... },          // main thread, 2xx JSON answer
//       [](const auto& op, const platform::Error& error) { ... }); // main thread, anything else
//   queue->addOperation(op);
//
// Exactly one of the two blocks runs, once, on the main thread; the operation lets go of both once
// it has returned, so nothing they hold outlives the outcome. An owner that cancels can trust
// hasBeenCancelled() in whatever block follows: it is set before the transfer is told to stop.
// After a failing status the answer's JSON, when it has one, is still readable in responseJSON().
// Creation, the blocks and the readers belong to the main thread; cancel() is safe from any thread.

#include "platform/foundation/Clock.h"
#include "platform/foundation/Forward.h"
#include "platform/net/HttpRequestOperation.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rider {

// Keys of responseAnalytics(): milliseconds since 1970 when the request's body had first gone out
// and when the answer had completely arrived.
inline constexpr const char* kRQConnectionDidSendBodyDataTimeKey
    = "com.tavo.networking.connection.did.send.body.data.time";
inline constexpr const char* kRQConnectionDidFinishLoadingTimeKey
    = "com.tavo.networking.connection.did.finish.loading.time";

// Errors of the URL loading domain for answers the JSON serializer refuses.
inline constexpr long kRQURLErrorCannotDecodeContentData = -1016; // Not a JSON content type.
inline constexpr long kRQURLErrorCannotParseResponse = -1017; // A JSON content type, but no JSON.

class RQJSONRequestOperation : public platform::HttpRequestOperation {
public:
    using SuccessBlock = std::function<void(const std::shared_ptr<RQJSONRequestOperation>&,
        const std::shared_ptr<const platform::Json>& responseJSON)>;
    using FailureBlock
        = std::function<void(const std::shared_ptr<RQJSONRequestOperation>&, const platform::Error&)>;

    static constexpr platform::Duration kDefaultTimeoutInterval = std::chrono::seconds(45);

    // A request for `url` with `method`, the User-Agent "<app type>/iphone/<app version>", the
    // caller's headers after it (a caller's User-Agent wins), the time-out (45 seconds when none)
    // and `body` serialized: into the URL's query for GET, HEAD and DELETE, else as JSON text
    // with "Content-Type: application/json; charset=utf-8" unless the caller set a content type.
    // A body that is not a JSON object is a programmer error (std::invalid_argument).
    static std::shared_ptr<RQJSONRequestOperation> create(const std::string& url, const std::string& method,
        platform::HttpHeaders headers = {}, const platform::Json* body = nullptr,
        std::optional<platform::Duration> timeoutInterval = std::nullopt);
    // An operation for a request prepared elsewhere, with the JSON answer handling.
    static std::shared_ptr<RQJSONRequestOperation> createWithRequest(platform::HttpRequest);

    explicit RQJSONRequestOperation(platform::HttpRequest);
    ~RQJSONRequestOperation() override;

    // The timing records: an object with kRQConnectionDidSendBodyDataTimeKey and
    // kRQConnectionDidFinishLoadingTimeKey as far as they are known; empty before the outcome.
    platform::Json responseAnalytics() const;
    const SuccessBlock& successBlock() const { return m_successBlock; }
    const FailureBlock& failureBlock() const { return m_failureBlock; }
    // The parsed answer (object, array or bare value), or none.
    const std::shared_ptr<const platform::Json>& responseJSON() const { return m_responseJSON; }
    // The transfer's outcome (status, headers, URL, timings; the body only as responseJSON());
    // empty until it has arrived.
    const platform::HttpResponse& response() const { return m_response; }
    bool hasReportedOutcome() const { return m_reportedOutcome; }
    // The answer's text as it was received, for the request logs (which hide its secrets); none
    // when the answer held no JSON.
    const std::shared_ptr<const std::string>& responseText() const { return m_worker.text; }

    // Keeps both blocks and makes them the operation's outcome handlers. Call before queueing.
    void setCompletionBlockWithSuccess(SuccessBlock, FailureBlock);

    // Gives the failure block the owner's cancellation now (kURLErrorCancelled), unless an outcome
    // was already reported; the transfer's own later report is then ignored. For an owner that
    // must see its cancelled request end without waiting for the transfer to wind down.
    void reportCancellation();
    // The same with a time-out (kURLErrorTimedOut): for an owner that stops waiting on its own
    // clock, before the transfer's own time-out.
    void reportTimeout();

protected:
    // platform::HttpRequestOperation
    void didReceiveResponseOnWorker(platform::HttpResponse&) override;

private:
    void finish(const platform::HttpResponse&);
    void reportFailureNow(long urlErrorCode);
    void report(const std::optional<platform::Error>&);

    SuccessBlock m_successBlock;
    FailureBlock m_failureBlock;
    platform::HttpResponse m_response;
    std::shared_ptr<const platform::Json> m_responseJSON;
    bool m_reportedOutcome { false };
    // What the worker made of the answer; written before the outcome is handed to the main
    // thread, read there afterwards.
    struct WorkerResult {
        bool ran { false };
        bool blank { true }; // The body was empty or only white space.
        std::shared_ptr<const platform::Json> json; // None when the body held no JSON.
        std::shared_ptr<const std::string> text; // The body, when it held JSON.
    };
    WorkerResult m_worker;
};

} // namespace rider
