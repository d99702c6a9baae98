#pragma once

// An HTTP request run on an OperationQueue: a worker thread performs the transfer and the
// outcome comes back once, on the main thread.
//
//   auto op = platform::HttpRequestOperation::create(std::move(request));
//   op->setCompletion(platform::weakBlock(this, [](Uploader& self, const platform::HttpResponse& response) {
//       self.finish(response);                // main thread, exactly once, while the owner lives
//   }));
//   queue->addOperation(op);
//   op->cancel();                             // the outcome carries kURLErrorCancelled (-999)
//
// Connections are kept alive and reused across requests and threads; TLS peers are always
// verified. Redirections are followed here, not by the transfer library, so that the redirect
// hook sees every "Location" first.

#include "platform/foundation/OperationQueue.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace platform {

class HttpRequestOperation : public Operation {
public:
    using Completion = std::function<void(const HttpResponse&)>;
    // Sees a redirection before it is followed: the "Location" resolved against the URL that
    // answered, and the 3xx status. Returning false stops there, and that 3xx answer becomes the
    // outcome. Runs on the WORKER thread, so it must not touch main-thread state unguarded.
    using RedirectHook = std::function<bool(const std::string& location, int status)>;

    static std::shared_ptr<HttpRequestOperation> create(HttpRequest);
    explicit HttpRequestOperation(HttpRequest);
    ~HttpRequestOperation() override;

    const HttpRequest& request() const { return m_request; }

    // Runs once on the main thread with the outcome. Set it on the main thread before the
    // operation is queued.
    void setCompletion(Completion);
    // Set before the operation is queued.
    void setRedirectHook(RedirectHook);
    // Set before the operation is queued: see HttpRequest::sendOnce.
    void setSendOnce() { m_request.sendOnce = true; }

    // Requests made and not yet answered on the main thread (answered includes cancelled; a
    // request let go of unqueued counts no more). A host without a display uses it to know
    // whether waiting in real time can bring anything. Thread-safe.
    static std::size_t unansweredCount();

    // Whether cancel() was called. It is set before the transfer is told to stop, so an outcome
    // that arrives afterwards can be recognised as the owner's cancellation, not a failure.
    bool hasBeenCancelled() const { return m_hasBeenCancelled.load(); }

    // Operation
    // Stops the transfer at once; the outcome is kURLErrorCancelled unless it was already
    // delivered. Thread-safe.
    void cancel() override;

protected:
    // Runs on the worker thread with the outcome, before it is handed to the main thread: where a
    // subclass does the work on an answer that need not hold the main thread up (parsing it, say).
    // Not called for a transfer cancelled before it ended. What it writes, the main thread reads
    // in the completion.
    virtual void didReceiveResponseOnWorker(HttpResponse&) { }

    // Operation
    void main() override;
    void cancelledBeforeStart() override;

private:
    // Hands the outcome to the main queue; only the first call does anything.
    void deliver(HttpResponse);
    void markAnswered();

    HttpRequest m_request;
    Completion m_completion; // Main thread only.
    RedirectHook m_redirectHook; // Read by the worker; written before the operation is queued.
    std::atomic<bool> m_hasBeenCancelled { false };
    std::atomic<bool> m_delivered { false };
    std::atomic<bool> m_answered { false }; // Counted out of unansweredCount().
    std::mutex m_interruptMutex; // Guards m_interrupt.
    std::function<void()> m_interrupt; // Ends the running transfer's wait; empty when none runs.
};

namespace http {

// What a blocking transfer listens to while it runs.
struct TransferHooks {
    // As HttpRequestOperation::RedirectHook; none follows every redirection (at most 16).
    HttpRequestOperation::RedirectHook redirect;
    // Asked on the transferring thread while the transfer runs; true stops it with
    // kURLErrorCancelled.
    std::function<bool()> isCancelled;
    // Given, on the transferring thread, a function that any thread may call to make the transfer
    // look at isCancelled at once; given an empty function before that one becomes invalid. The
    // owner must not call the function after it has been replaced.
    std::function<void(std::function<void()>)> setInterrupt;
};

// Performs `request` on the calling thread, following redirections, and returns the outcome.
// Blocks for up to the request's time-out: never call it on the main thread.
HttpResponse performBlocking(const HttpRequest& request, const TransferHooks& hooks = {});

// The URL loading error code for a failed transfer: the transfer library's result code, the
// operating system's errno for the failing socket call (0 when none) and the TLS certificate
// verification result (0 when it passed or did not run). 0 for a transfer that succeeded.
long urlErrorCodeForTransfer(int transferResult, long osErrno, long certificateVerifyResult);

} // namespace http

} // namespace platform
