#include "platform/net/HttpRequestOperation.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

#include <utility>

namespace platform {

namespace {
std::atomic<std::size_t> g_unanswered { 0 };
} // namespace

std::size_t HttpRequestOperation::unansweredCount()
{
    return g_unanswered.load();
}

std::shared_ptr<HttpRequestOperation> HttpRequestOperation::create(HttpRequest request)
{
    return std::make_shared<HttpRequestOperation>(std::move(request));
}

HttpRequestOperation::HttpRequestOperation(HttpRequest request)
    : m_request(std::move(request))
{
    ++g_unanswered;
}

// An operation destroyed before it ran owes no outcome: whoever held it let it go.
HttpRequestOperation::~HttpRequestOperation()
{
    markAnswered();
}

void HttpRequestOperation::markAnswered()
{
    if (!m_answered.exchange(true))
        --g_unanswered;
}

void HttpRequestOperation::setCompletion(Completion completion)
{
    assertMainThread();
    m_completion = std::move(completion);
}

void HttpRequestOperation::setRedirectHook(RedirectHook hook)
{
    m_redirectHook = std::move(hook);
}

void HttpRequestOperation::cancel()
{
    // Marked first, so that whatever outcome follows is known to be the owner's doing.
    m_hasBeenCancelled.store(true);
    Operation::cancel();
    std::lock_guard lock(m_interruptMutex);
    if (m_interrupt)
        m_interrupt();
}

void HttpRequestOperation::main()
{
    http::TransferHooks hooks;
    hooks.redirect = m_redirectHook;
    hooks.isCancelled = [this] { return isCancelled(); };
    hooks.setInterrupt = [this](std::function<void()> interrupt) {
        std::lock_guard lock(m_interruptMutex);
        m_interrupt = std::move(interrupt);
    };
    HttpResponse response = http::performBlocking(m_request, hooks);
    if (!response.isCancelled() && !m_delivered.load())
        didReceiveResponseOnWorker(response);
    deliver(std::move(response));
}

void HttpRequestOperation::cancelledBeforeStart()
{
    HttpResponse response;
    response.error = urlError(kURLErrorCancelled, m_request.url);
    response.url = m_request.url;
    deliver(std::move(response));
}

void HttpRequestOperation::deliver(HttpResponse response)
{
    if (m_delivered.exchange(true))
        return;
    dispatchAsyncMain([self = sharedAs<HttpRequestOperation>(), response = std::move(response)]() mutable {
        // An owner that cancelled before the outcome reached it gets the cancellation, even when
        // the transfer had just completed: it has moved on and must not act on a late answer.
        if (self->hasBeenCancelled() && !response.isCancelled()) {
            HttpResponse cancelled;
            cancelled.error = urlError(kURLErrorCancelled, response.url);
            cancelled.url = std::move(response.url);
            cancelled.bodySentAtMs = response.bodySentAtMs;
            response = std::move(cancelled);
        }
        auto completion = std::exchange(self->m_completion, nullptr);
        self->markAnswered();
        if (completion)
            completion(response);
    });
}

} // namespace platform
