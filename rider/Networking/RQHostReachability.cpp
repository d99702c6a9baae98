#include "rider/Networking/RQHostReachability.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/Url.h"
#include "platform/net/HttpRequestOperation.h"

#include <mutex>
#include <optional>
#include <utility>

namespace rider {

// One fetch of the page. Its transfer runs on the probe queue's worker; the result is judged on
// the global queue of default priority and then handed to the main thread.
class RQHostReachability::Probe final : public platform::Operation {
public:
    Probe(std::weak_ptr<RQHostReachability> owner, std::optional<platform::HttpRequest> request,
        ReachabilityBlock judge)
        : m_owner(std::move(owner))
        , m_request(std::move(request))
        , m_judge(std::move(judge))
    {
    }

    // Operation
    void cancel() override
    {
        Operation::cancel();
        std::lock_guard lock(m_interruptMutex);
        if (m_interrupt)
            m_interrupt();
    }

protected:
    // Operation
    void main() override
    {
        platform::HttpResponse response;
        if (m_request) {
            platform::http::TransferHooks hooks;
            hooks.isCancelled = [this] { return isCancelled(); };
            hooks.setInterrupt = [this](std::function<void()> interrupt) {
                std::lock_guard lock(m_interruptMutex);
                m_interrupt = std::move(interrupt);
            };
            response = platform::http::performBlocking(*m_request, hooks);
        } else {
            response.error = platform::urlError(platform::kURLErrorBadURL);
        }
        report(std::move(response));
    }

    void cancelledBeforeStart() override
    {
        platform::HttpResponse response;
        response.error = platform::urlError(platform::kURLErrorCancelled);
        report(std::move(response));
    }

private:
    void report(platform::HttpResponse response)
    {
        auto self = sharedAs<Probe>();
        platform::OperationQueue::global(platform::OperationQueue::Priority::Default)
            ->addOperation([self, response = std::move(response)] {
                bool succeeded = !response.error && response.statusCode >= 200 && response.statusCode <= 299;
                bool reachable
                    = succeeded && (!self->m_judge || self->m_judge(response.body, response.statusCode));
                bool cancelled = self->isCancelled();
                platform::dispatchAsyncMain([self, reachable, cancelled] {
                    if (auto owner = self->m_owner.lock())
                        owner->handleCurrentReachabilityResponse(self, reachable, cancelled);
                });
            });
    }

    std::weak_ptr<RQHostReachability> m_owner; // Read on the main thread only.
    std::optional<platform::HttpRequest> m_request; // None when the URL could not be made.
    ReachabilityBlock m_judge;
    std::mutex m_interruptMutex; // Guards m_interrupt.
    std::function<void()> m_interrupt; // Ends the running transfer's wait; empty when none runs.
};

std::shared_ptr<RQHostReachability> RQHostReachability::sharedInstance()
{
    platform::assertMainThread();
    return platform::SharedInstances::get<RQHostReachability>();
}

RQHostReachability::RQHostReachability() = default;

RQHostReachability::~RQHostReachability()
{
    if (m_probe)
        m_probe->cancel();
    if (auto timer = m_pingTimer.lock())
        timer->invalidate();
}

void RQHostReachability::setBaseURL(std::string url)
{
    platform::assertMainThread();
    m_baseURL = std::move(url);
}

void RQHostReachability::setRelativePath(std::string path)
{
    platform::assertMainThread();
    m_relativePath = std::move(path);
}

void RQHostReachability::setReachabilityDidChangeBlock(ReachabilityBlock block)
{
    platform::assertMainThread();
    m_reachabilityDidChangeBlock = std::move(block);
}

void RQHostReachability::setTimeoutInterval(platform::Duration interval)
{
    platform::assertMainThread();
    m_timeoutInterval = interval;
}

void RQHostReachability::setPingInterval(platform::Duration interval)
{
    platform::assertMainThread();
    m_pingInterval = interval;
}

void RQHostReachability::startNotifier()
{
    platform::assertMainThread();
    m_stop = false;
    m_reachable = true;
    pingHost();
}

void RQHostReachability::stopNotifier()
{
    platform::assertMainThread();
    m_stop = true;
    cancelAndCleanupClientRequest();
}

void RQHostReachability::pingHost()
{
    platform::assertMainThread();
    if (m_probe)
        return;
    std::optional<platform::HttpRequest> request;
    auto base = platform::Url::parse(m_baseURL);
    if (auto url = base ? base->resolve(m_relativePath) : std::nullopt) {
        request.emplace();
        request->url = url->absoluteString();
        request->method = "GET";
        request->timeout = m_timeoutInterval;
    }
    m_probe = std::make_shared<Probe>(
        weakAs<RQHostReachability>(), std::move(request), m_reachabilityDidChangeBlock);
    m_requestQueue = platform::OperationQueue::create("reachability");
    m_requestQueue->addOperation(m_probe);
}

void RQHostReachability::handleCurrentReachabilityResponse(
    const std::shared_ptr<Probe>& probe, bool reachable, bool cancelled)
{
    // A probe cancelled by stopNotifier() may report after a new start has begun another probe;
    // its late result must not cut the new probe short or start a second round of probing.
    if (probe != m_probe)
        return;
    cancelAndCleanupClientRequest();
    if (m_stop)
        return;
    if (reachable != m_reachable && !cancelled) {
        m_reachable = reachable;
        auto protector = shared_from_this(); // An observer may drop the last reference to us.
        platform::NotificationCenter::defaultCenter().post(kRQHostReachabilityChangedNotification, protector);
        if (m_stop) // An observer stopped the probing.
            return;
    }
    m_pingTimer = platform::Timer::scheduled(m_pingInterval, platform::Timer::Repeats::No,
        platform::weakBlock(sharedAs<RQHostReachability>(),
            [](RQHostReachability& self, platform::Timer&) { self.pingHost(); }));
}

void RQHostReachability::cancelAndCleanupClientRequest()
{
    if (auto timer = m_pingTimer.lock())
        timer->invalidate();
    m_pingTimer.reset();
    if (m_probe)
        m_probe->cancel();
    m_probe.reset();
    // The queue's destructor joins its worker, which the cancellation has already set free.
    m_requestQueue.reset();
}

} // namespace rider
