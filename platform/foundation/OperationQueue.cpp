#include "platform/foundation/OperationQueue.h"

#include "platform/foundation/ThreadScheduling.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <list>
#include <stdexcept>
#include <thread>
#include <utility>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {

// MARK: Operation

Operation::~Operation() = default;

std::string Operation::name() const
{
    std::lock_guard lock(m_mutex);
    return m_name;
}

void Operation::setName(std::string name)
{
    std::lock_guard lock(m_mutex);
    m_name = std::move(name);
}

bool Operation::claimForQueue()
{
    std::lock_guard lock(m_mutex);
    if (m_claimed || m_state != State::Pending)
        return false;
    m_claimed = true;
    return true;
}

void Operation::start()
{
    if (!claimForQueue())
        throw std::logic_error("Operation::start: the operation was already started or queued");
    startClaimed();
}

void Operation::startClaimed()
{
    try {
        if (isCancelled()) {
            cancelledBeforeStart();
        } else {
            {
                std::lock_guard lock(m_mutex);
                m_state = State::Executing;
            }
            main();
        }
    } catch (...) {
        // Waiters must not hang on an operation whose work threw; the exception still escapes.
        finish();
        throw;
    }
    finish();
}

void Operation::finish()
{
    std::function<void()> completion;
    {
        std::lock_guard lock(m_mutex);
        m_state = State::Finished;
        completion = std::exchange(m_completionBlock, nullptr);
    }
    if (completion)
        completion();
    completion = nullptr; // Whatever the block holds is released before waiters wake.
    {
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_doneChanged.notify_all();
}

void Operation::cancel()
{
    m_cancelled.store(true);
}

bool Operation::isExecuting() const
{
    std::lock_guard lock(m_mutex);
    return m_state == State::Executing;
}

bool Operation::isFinished() const
{
    std::lock_guard lock(m_mutex);
    return m_state == State::Finished;
}

bool Operation::isReady() const
{
    std::lock_guard lock(m_mutex);
    return m_state == State::Pending;
}

void Operation::waitUntilFinished()
{
    std::unique_lock lock(m_mutex);
    m_doneChanged.wait(lock, [&] { return m_done; });
}

void Operation::setCompletionBlock(std::function<void()> block)
{
    std::lock_guard lock(m_mutex);
    m_completionBlock = std::move(block);
}

// MARK: BlockOperation

std::shared_ptr<BlockOperation> BlockOperation::create(std::function<void()> block)
{
    return std::make_shared<BlockOperation>(std::move(block));
}

BlockOperation::BlockOperation(std::function<void()> block)
    : m_block(std::move(block))
{
}

void BlockOperation::main()
{
    if (m_block)
        m_block();
}

// MARK: OperationQueue

namespace {

// A worker with nothing to do for this long ends; the next operation starts a new one.
constexpr auto kIdleWorkerLifetime = std::chrono::seconds(10);
// The share of a processor a worker asks for at a time. A worker mostly hands a request to the
// network and waits, and it is woken while the thread that woke it goes on working (the main
// thread builds the screen that follows a tap): with the default turn length, a woken worker on a
// busy machine waits for that thread's turn to end before its request goes out.
constexpr auto kWorkerSlice = std::chrono::microseconds(200);

} // namespace

struct OperationQueue::State {
    std::mutex mutex; // Guards every member below.
    std::condition_variable workAvailable; // Idle workers wait here for a wake-up or the stop.
    std::condition_variable allFinished; // waitUntilAllOperationsAreFinished waits here.

    std::string name;
    int maxConcurrent { kDefaultMaxConcurrentOperationCount };
    bool suspended { false };
    bool stopping { false };
    int cancelling { 0 }; // cancelAllOperations calls in progress: nothing starts meanwhile.
    int niceness { 0 }; // Added to the process's nice value on each worker of a low-priority queue.

    std::deque<std::shared_ptr<Operation>> pending; // Added, not yet taken by a worker.
    std::vector<std::shared_ptr<Operation>> unfinished; // Added, not yet finished, in order.

    int running { 0 }; // Workers inside an operation.
    int workers { 0 }; // Worker threads alive.
    int starting { 0 }; // Workers created that have not yet looked for work.
    int idle { 0 }; // Workers waiting that no wake-up has claimed.
    int wakeups { 0 }; // Wake-ups sent that no worker has taken yet.
    std::list<std::thread> threads;
    std::vector<std::thread::id> ended; // Workers that have left their loop; joined by the next caller.

    bool canStartOne() const
    {
        return !suspended && cancelling == 0 && !pending.empty() && running < maxConcurrent;
    }

    // Joins workers that have left their loop. They need the lock no more, so joining under it is safe.
    void reapEnded()
    {
        for (auto id : ended) {
            auto it = std::find_if(
                threads.begin(), threads.end(), [&](const std::thread& t) { return t.get_id() == id; });
            if (it != threads.end()) {
                it->join();
                threads.erase(it);
            }
        }
        ended.clear();
    }
};

// Claims idle workers, or creates new ones up to the maximum, until every operation that may start
// now has a worker coming for it. Called with the state's lock held; returns how many idle workers
// to wake, which the caller does once it has let the lock go (wakeWorkers): a worker woken while
// the lock is still held would only wake to wait for it again.
std::size_t OperationQueue::ensureWorkers(const std::shared_ptr<State>& s)
{
    s->reapEnded();
    if (s->suspended || s->cancelling > 0)
        return 0;
    auto capacity = static_cast<std::size_t>(std::max(0, s->maxConcurrent - s->running));
    auto startable = std::min(s->pending.size(), capacity);
    auto coming = static_cast<std::size_t>(s->wakeups + s->starting);
    std::size_t toWake = 0;
    while (coming < startable) {
        if (s->idle > 0) {
            --s->idle;
            ++s->wakeups;
            ++toWake;
        } else if (s->workers < s->maxConcurrent) {
            ++s->workers;
            ++s->starting;
            s->threads.emplace_back([s] { runWorker(s); });
        } else {
            break;
        }
        ++coming;
    }
    return toWake;
}

void OperationQueue::wakeWorkers(State& s, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        s.workAvailable.notify_one();
}

void OperationQueue::runWorker(const std::shared_ptr<State>& s)
{
    std::unique_lock lock(s->mutex);
    if (!s->name.empty())
        ::pthread_setname_np(::pthread_self(), s->name.substr(0, 15).c_str());
    if (s->niceness > 0)
        ::setpriority(
            PRIO_PROCESS, static_cast<id_t>(::gettid()), ::getpriority(PRIO_PROCESS, 0) + s->niceness);
    requestShortSchedulerSlice(kWorkerSlice);
    --s->starting;
    for (;;) {
        if (s->canStartOne()) {
            auto op = std::move(s->pending.front());
            s->pending.pop_front();
            ++s->running;
            lock.unlock();
            op->startClaimed();
            lock.lock();
            --s->running;
            std::erase(s->unfinished, op);
            if (s->unfinished.empty())
                s->allFinished.notify_all();
            // The operation may hold the last reference to things whose destructors call back in.
            lock.unlock();
            op.reset();
            lock.lock();
            continue;
        }
        if (s->stopping)
            break;
        ++s->idle;
        bool woken = s->workAvailable.wait_for(
            lock, kIdleWorkerLifetime, [&] { return s->wakeups > 0 || s->stopping; });
        if (woken && s->wakeups > 0) {
            --s->wakeups; // The waker already took us off the idle count.
            continue;
        }
        --s->idle;
        if (!woken)
            break;
    }
    --s->workers;
    s->ended.push_back(std::this_thread::get_id());
}

std::shared_ptr<OperationQueue> OperationQueue::create(std::string name)
{
    return std::make_shared<OperationQueue>(std::move(name));
}

namespace {

// Added to the process's nice value on the workers of each priority's queues.
constexpr std::array<int, 4> kNiceness { 0, 0, 5, 10 };

} // namespace

std::shared_ptr<OperationQueue> OperationQueue::create(std::string name, Priority priority)
{
    return std::shared_ptr<OperationQueue>(
        new OperationQueue(std::move(name), kNiceness[static_cast<std::size_t>(priority)]));
}

OperationQueue::OperationQueue(std::string name)
    : OperationQueue(std::move(name), 0)
{
}

OperationQueue::OperationQueue(std::string name, int niceness)
    : m_state(std::make_shared<State>())
{
    m_state->name = std::move(name);
    m_state->niceness = niceness;
}

OperationQueue::~OperationQueue()
{
    // Cancelled operations still finish, so every completion block runs and every waiter wakes;
    // then the workers end and are joined. A queue destroyed by one of its own workers (its last
    // reference dropped inside an operation) cannot join that worker: it is detached, and it
    // touches only the shared state it co-owns.
    cancelAllOperations();
    std::list<std::thread> threads;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->suspended = false;
        m_state->stopping = true;
        static_cast<void>(ensureWorkers(m_state)); // Every idle worker is woken just below.
        m_state->workAvailable.notify_all();
        threads = std::move(m_state->threads);
        m_state->threads.clear();
        m_state->ended.clear();
    }
    for (auto& thread : threads) {
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
}

std::shared_ptr<OperationQueue> OperationQueue::global(Priority priority)
{
    // Never destroyed: workers of these queues may still run at exit.
    static auto* queues = new std::array<std::shared_ptr<OperationQueue>, 4> {
        create("global.high", Priority::High),
        create("global.default", Priority::Default),
        create("global.low", Priority::Low),
        create("global.background", Priority::Background),
    };
    return (*queues)[static_cast<std::size_t>(priority)];
}

std::string OperationQueue::name() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->name;
}

void OperationQueue::setName(std::string name)
{
    std::lock_guard lock(m_state->mutex);
    m_state->name = std::move(name);
}

int OperationQueue::maxConcurrentOperationCount() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->maxConcurrent;
}

void OperationQueue::setMaxConcurrentOperationCount(int count)
{
    if (count < 1)
        throw std::invalid_argument(
            "OperationQueue::setMaxConcurrentOperationCount: the count must be at least 1");
    std::unique_lock lock(m_state->mutex);
    m_state->maxConcurrent = count;
    const auto toWake = ensureWorkers(m_state);
    lock.unlock();
    wakeWorkers(*m_state, toWake);
}

bool OperationQueue::isSuspended() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->suspended;
}

void OperationQueue::setSuspended(bool suspended)
{
    std::unique_lock lock(m_state->mutex);
    m_state->suspended = suspended;
    const auto toWake = ensureWorkers(m_state);
    lock.unlock();
    wakeWorkers(*m_state, toWake);
}

void OperationQueue::addOperation(std::shared_ptr<Operation> op)
{
    if (!op)
        throw std::invalid_argument("OperationQueue::addOperation: no operation");
    if (!op->claimForQueue())
        throw std::logic_error("OperationQueue::addOperation: the operation was already started or queued");
    std::unique_lock lock(m_state->mutex);
    m_state->unfinished.push_back(op);
    m_state->pending.push_back(std::move(op));
    const auto toWake = ensureWorkers(m_state);
    lock.unlock();
    wakeWorkers(*m_state, toWake);
}

std::shared_ptr<BlockOperation> OperationQueue::addOperation(std::function<void()> block)
{
    auto op = BlockOperation::create(std::move(block));
    addOperation(std::static_pointer_cast<Operation>(op));
    return op;
}

std::vector<std::shared_ptr<Operation>> OperationQueue::operations() const
{
    std::vector<std::shared_ptr<Operation>> ops;
    {
        std::lock_guard lock(m_state->mutex);
        ops = m_state->unfinished;
    }
    // One that is running its completion block has finished, though the queue still holds it.
    std::erase_if(ops, [](const auto& op) { return op->isFinished(); });
    return ops;
}

std::size_t OperationQueue::operationCount() const
{
    return operations().size();
}

void OperationQueue::cancelAllOperations()
{
    // No operation starts until all are marked: otherwise one that a worker took while the
    // others were being cancelled would run its work.
    std::vector<std::shared_ptr<Operation>> ops;
    {
        std::lock_guard lock(m_state->mutex);
        ++m_state->cancelling;
        ops = m_state->unfinished;
    }
    struct Resume {
        const std::shared_ptr<State>& state;
        ~Resume()
        {
            std::unique_lock lock(state->mutex);
            --state->cancelling;
            const auto toWake = ensureWorkers(state);
            lock.unlock();
            wakeWorkers(*state, toWake);
        }
    } resume { m_state };
    for (auto& op : ops) // Outside the lock: cancel() is virtual and may do anything.
        op->cancel();
}

void OperationQueue::waitUntilAllOperationsAreFinished()
{
    std::unique_lock lock(m_state->mutex);
    m_state->allFinished.wait(lock, [&] { return m_state->unfinished.empty(); });
}

} // namespace platform
