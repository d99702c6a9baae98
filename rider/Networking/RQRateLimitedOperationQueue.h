#pragma once

// An operation queue that runs one operation at a time and lets at least minTimeInterval pass
// between the starts of two operations, for services that allow only so many requests a second.
//
//   auto queue = RQRateLimitedOperationQueue::create("geocoder");
//   queue->setMinTimeInterval(1s);
//   queue->addOperation(requestOperation);   // starts at once
//   queue->addOperation(nextOperation);      // starts no earlier than 1 s after the first
//
// The pause is counted on the clock from the moment an operation's turn comes, so an operation
// whose work blocks its thread (an HTTP request does here) counts its own running time toward the
// interval. The queue's thread waits for a timer of the main run loop, so the pause follows the
// manual clock in tests, and the main run loop must be running for the queue to move on.
//
// An operation cancelled before its turn is not run: it only finishes (so its owner still hears
// of the cancellation) and the next one starts without a pause. Thread-safe.

#include "platform/foundation/Clock.h"
#include "platform/foundation/Forward.h"
#include "platform/foundation/Object.h"

#include <cstddef>
#include <memory>
#include <string>

namespace rider {

class RQRateLimitedOperationQueue final : public platform::Object {
public:
    static std::shared_ptr<RQRateLimitedOperationQueue> create(std::string name = {});
    explicit RQRateLimitedOperationQueue(std::string name = {});
    // Cancels what the queue holds and ends a pause in progress at once.
    ~RQRateLimitedOperationQueue() override;

    // The least time between the starts of two operations; zero until set. A change applies from
    // the next operation whose turn comes.
    platform::Duration minTimeInterval() const;
    void setMinTimeInterval(platform::Duration);

    // Queues `operation` behind the others; it runs under the rate limit when its turn comes.
    // Adding one that was already started or queued is a programmer error (std::logic_error).
    void addOperation(std::shared_ptr<platform::Operation> operation);

    // The operations added and not yet finished.
    std::size_t operationCount() const;
    // Cancels every operation added and not yet finished; none of them starts its work.
    void cancelAllOperations();

private:
    struct Pacing;
    class RateLimitedStart;

    std::shared_ptr<Pacing> m_pacing; // Shared with the queued operations.
    std::shared_ptr<platform::OperationQueue> m_queue;
};

} // namespace rider
