#include "rider/Networking/RQRateLimitedOperationQueue.h"

#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace rider {

struct RQRateLimitedOperationQueue::Pacing {
    std::atomic<platform::Duration::rep> minTimeInterval { 0 }; // In Duration ticks.

    std::mutex mutex; // Guards stopping and every pause's flag.
    std::condition_variable changed;
    bool stopping { false };
};

namespace {

// Blocks the calling worker until the clock reaches `deadline` or the queue goes away. A timer of
// the main run loop does the counting, so that the manual clock of tests drives the pause.
template <class Pacing> void waitUntil(const std::shared_ptr<Pacing>& pacing, platform::TimePoint deadline)
{
    if (platform::Clock::current().now() >= deadline)
        return;
    auto reached = std::make_shared<bool>(false); // Guarded by pacing->mutex.
    platform::dispatchAsyncMain([weak = std::weak_ptr<Pacing>(pacing), reached, deadline] {
        if (weak.expired())
            return;
        platform::Timer::scheduledAt(deadline, platform::Duration::zero(), platform::Timer::Repeats::No,
            [weak, reached](platform::Timer&) {
                if (auto pacing = weak.lock()) {
                    std::lock_guard lock(pacing->mutex);
                    *reached = true;
                    pacing->changed.notify_all();
                }
            });
    });
    std::unique_lock lock(pacing->mutex);
    pacing->changed.wait(lock, [&] { return *reached || pacing->stopping; });
}

} // namespace

// Stands in the queue for the caller's operation and starts it when the turn comes.
class RQRateLimitedOperationQueue::RateLimitedStart final : public platform::Operation {
public:
    RateLimitedStart(std::shared_ptr<Pacing> pacing, std::shared_ptr<platform::Operation> operation)
        : m_pacing(std::move(pacing))
        , m_operation(std::move(operation))
    {
    }

    // Operation
    void cancel() override
    {
        Operation::cancel();
        m_operation->cancel();
    }

protected:
    // Operation
    void main() override
    {
        // Taken first: the operation's own running time counts toward the interval.
        auto deadline
            = platform::Clock::current().now() + platform::Duration(m_pacing->minTimeInterval.load());
        if (m_operation->isCancelled()) {
            finishWithoutRunning();
            return;
        }
        if (m_operation->isFinished() || !m_operation->isReady())
            return;
        m_operation->start();
        waitUntil(m_pacing, deadline);
    }

    void cancelledBeforeStart() override { finishWithoutRunning(); }

private:
    // A cancelled operation that never started still finishes, so that its owner hears of the
    // cancellation through its completion; its work does not run and nothing waits after it.
    void finishWithoutRunning()
    {
        m_operation->cancel();
        if (m_operation->isReady() && !m_operation->isFinished())
            m_operation->start();
    }

    std::shared_ptr<Pacing> m_pacing;
    std::shared_ptr<platform::Operation> m_operation;
};

std::shared_ptr<RQRateLimitedOperationQueue> RQRateLimitedOperationQueue::create(std::string name)
{
    return std::make_shared<RQRateLimitedOperationQueue>(std::move(name));
}

RQRateLimitedOperationQueue::RQRateLimitedOperationQueue(std::string name)
    : m_pacing(std::make_shared<Pacing>())
    , m_queue(platform::OperationQueue::create(std::move(name)))
{
    m_queue->setMaxConcurrentOperationCount(1);
}

RQRateLimitedOperationQueue::~RQRateLimitedOperationQueue()
{
    // Everything waiting is cancelled first, so that the end of the pause starts nothing. The
    // pause waits for the main run loop while the queue's destructor joins its worker, possibly on
    // the main thread: the pause must end before that.
    m_queue->cancelAllOperations();
    {
        std::lock_guard lock(m_pacing->mutex);
        m_pacing->stopping = true;
    }
    m_pacing->changed.notify_all();
    m_queue.reset();
}

platform::Duration RQRateLimitedOperationQueue::minTimeInterval() const
{
    return platform::Duration(m_pacing->minTimeInterval.load());
}

void RQRateLimitedOperationQueue::setMinTimeInterval(platform::Duration interval)
{
    m_pacing->minTimeInterval.store(std::max(interval, platform::Duration::zero()).count());
}

void RQRateLimitedOperationQueue::addOperation(std::shared_ptr<platform::Operation> operation)
{
    if (!operation)
        throw std::invalid_argument("RQRateLimitedOperationQueue::addOperation: no operation");
    if (!operation->isReady())
        throw std::logic_error(
            "RQRateLimitedOperationQueue::addOperation: the operation was already started");
    m_queue->addOperation(std::make_shared<RateLimitedStart>(m_pacing, std::move(operation)));
}

std::size_t RQRateLimitedOperationQueue::operationCount() const
{
    return m_queue->operationCount();
}

void RQRateLimitedOperationQueue::cancelAllOperations()
{
    m_queue->cancelAllOperations();
}

} // namespace rider
