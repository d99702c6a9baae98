#pragma once

// Operations and the queues that run them on worker threads. Network work and the few background
// jobs run here; every result goes back to the main thread through dispatchAsyncMain.
//
//   auto queue = platform::OperationQueue::create("uploads");
//   queue->setMaxConcurrentOperationCount(1);            // serial, in the order added
//   queue->addOperation([] { ... });                      // worker thread
//   auto op = platform::BlockOperation::create([] { ... });
//   op->setCompletionBlock([] { platform::dispatchAsyncMain([] { ... }); });
//   queue->addOperation(op);
//   op->cancel();                                         // main() never runs if it had not started
//
// Operations and queues are thread-safe. An operation's main() runs on one worker thread and may
// block it (a transfer does); a queue creates workers as it needs them, up to its maximum, and
// lets them end when they have been idle a while.

#include "platform/foundation/Object.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class OperationQueue;

// One unit of work. It starts once: start() runs main(), unless the operation was cancelled
// before it started, then marks it finished and runs the completion block.
class Operation : public Object {
public:
    ~Operation() override;

    std::string name() const;
    void setName(std::string);

    // Runs the operation on the calling thread; a queue calls it on a worker. Starting an
    // operation twice, or one that a queue holds, is a programmer error (std::logic_error).
    void start();
    // Marks the operation cancelled. One that has not started finishes without running main();
    // one that is running is told through isCancelled(), which main() checks.
    virtual void cancel();

    bool isCancelled() const { return m_cancelled.load(); }
    bool isExecuting() const;
    bool isFinished() const;
    // True until the operation starts: operations here have no dependencies to wait for.
    bool isReady() const;

    // Blocks until the operation has finished and its completion block has returned. Never call
    // it from the operation's own main() or completion block.
    void waitUntilFinished();

    // Runs once, on the thread that finished the operation (a worker), after main() or in its
    // place when the operation was cancelled before it started. Set it before the operation
    // starts; callers hop to the main thread themselves.
    void setCompletionBlock(std::function<void()>);

protected:
    Operation() = default;

    // The work. Not called when the operation was cancelled before it started.
    virtual void main() = 0;
    // Called in place of main() when the operation was cancelled before it started, so that an
    // operation that owes its caller an outcome can still give one.
    virtual void cancelledBeforeStart() { }

private:
    friend class OperationQueue;
    enum class State { Pending, Executing, Finished };

    // Claims the operation for a queue; false when it was already started or claimed.
    bool claimForQueue();
    void startClaimed();
    void finish();

    mutable std::mutex m_mutex; // Guards every member below except m_cancelled.
    std::condition_variable m_doneChanged;
    State m_state { State::Pending };
    bool m_claimed { false };
    bool m_done { false }; // Finished and the completion block has returned.
    std::string m_name;
    std::function<void()> m_completionBlock;
    std::atomic<bool> m_cancelled { false };
};

// An operation that runs one block.
class BlockOperation final : public Operation {
public:
    static std::shared_ptr<BlockOperation> create(std::function<void()> block);
    explicit BlockOperation(std::function<void()> block);

protected:
    // Operation
    void main() override;

private:
    std::function<void()> m_block;
};

// Runs operations on its own worker threads, in the order added, at most
// maxConcurrentOperationCount at a time. Destroying a queue cancels what it holds, lets the
// cancelled operations finish (their completion blocks run) and joins its workers.
class OperationQueue final : public Object {
public:
    enum class Priority { High, Default, Low, Background };
    // Network operations block a worker each, so the default allows many at once.
    static constexpr int kDefaultMaxConcurrentOperationCount = 64;

    static std::shared_ptr<OperationQueue> create(std::string name = {});
    // A queue whose workers run at `priority`, as the global queue of that priority does: work
    // nobody waits for (analytics uploads) gives way to what the rider waits for.
    static std::shared_ptr<OperationQueue> create(std::string name, Priority priority);
    explicit OperationQueue(std::string name = {});
    ~OperationQueue() override;

    // The process-wide queue of a priority. It is never destroyed: its workers may outlive any
    // one caller (and any one test).
    static std::shared_ptr<OperationQueue> global(Priority);

    std::string name() const;
    void setName(std::string);
    int maxConcurrentOperationCount() const;
    // 1 makes the queue serial. Values below 1 are a programmer error (std::invalid_argument).
    void setMaxConcurrentOperationCount(int);
    bool isSuspended() const;
    // A suspended queue starts no new operation; those already running go on.
    void setSuspended(bool);

    // Queues an operation. Adding one that was already started or queued is a programmer error
    // (std::logic_error).
    void addOperation(std::shared_ptr<Operation>);
    // Queues a block and returns its operation.
    std::shared_ptr<BlockOperation> addOperation(std::function<void()> block);

    // The operations added and not yet finished, in the order added.
    std::vector<std::shared_ptr<Operation>> operations() const;
    std::size_t operationCount() const;
    void cancelAllOperations();
    // Blocks until every operation added so far, and any they add, has finished. Never call it
    // from one of this queue's own operations.
    void waitUntilAllOperationsAreFinished();

private:
    struct State;
    OperationQueue(std::string name, int niceness);

    [[nodiscard]] static std::size_t ensureWorkers(const std::shared_ptr<State>&);
    static void wakeWorkers(State&, std::size_t count);
    static void runWorker(const std::shared_ptr<State>&);

    // Shared with the workers, so a worker never touches a destroyed queue.
    std::shared_ptr<State> m_state;
};

} // namespace platform
