/*
 * Gathers events into batches on the main thread and posts each batch as one JSON body.
 * enqueueEvent hands an event to the main thread, appendEvent stores it and sees to a running
 * timer and a background task, and eventTimerExpired turns the batch into a request on a serial
 * operation queue. uploadFinished releases the background task once neither a request nor an event
 * is outstanding. The callbacks hold the queue weakly, so it may be destroyed while a hand-over, a
 * timer or a request is still due.
 */
#include "rider/Analytics/RQDataEventQueue.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "rider/Analytics/RQDataEvent.h"
#include "rider/Models/JSONSerializationAdditions.h"
#include "rider/Models/RQSelfEndingBackgroundTask.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQJSONRequestOperation.h"

#include <sstream>

namespace rider {

namespace {

// The address as text, which ties a request's "enqueued" log line to the later line with its
// outcome.
std::string identity(const void* pointer)
{
    std::ostringstream text;
    text << pointer;
    return text.str();
}

} // namespace

std::shared_ptr<RQDataEventQueue> RQDataEventQueue::create(std::string path)
{
    // std::make_shared needs a public constructor; the Passkey argument, whose type name is
    // private, marks it as reserved for this function.
    return std::make_shared<RQDataEventQueue>(Passkey {}, std::move(path));
}

RQDataEventQueue::RQDataEventQueue(Passkey, std::string path)
    : m_path(std::move(path))
{
}

// Events still waiting for their timer are not sent, and requests that have not completed are
// cancelled.
RQDataEventQueue::~RQDataEventQueue()
{
    if (m_eventQueueTimer)
        m_eventQueueTimer->invalidate();
    if (m_eventRequestOperationQueue)
        m_eventRequestOperationQueue->cancelAllOperations();
}

bool RQDataEventQueue::isEventTimerRunningForTesting() const { return m_eventQueueTimer && m_eventQueueTimer->isValid(); }

void RQDataEventQueue::enqueueEvent(std::shared_ptr<RQDataEvent> event)
{
    // The network monitoring hands over nothing when the application makes no events of its own.
    if (!event)
        return;
    // Holds the application up while the hand-over to the main thread is pending. Background
    // tasks belong to the main thread; from another thread the hand-over goes without one.
    auto handOver = std::make_shared<platform::BackgroundTaskIdentifier>(platform::kInvalidBackgroundTask);
    // The identifier lives in shared storage because the expiry handler is built before
    // beginBackgroundTask returns it. Whichever of the handler and the hand-over runs first ends
    // the task and marks it invalid, so it is not ended twice.
    if (platform::isMainThread()) {
        *handOver = platform::Application::shared().beginBackgroundTask([handOver] {
            platform::Application::shared().endBackgroundTask(*handOver);
            *handOver = platform::kInvalidBackgroundTask;
        });
    }
    // appendEvent comes before the end of the hand-over task: by then the queue has a background
    // task of its own, and no gap opens between the two.
    platform::dispatchAsyncMain([weak = weakAs<RQDataEventQueue>(), event = std::move(event), handOver] {
        if (auto queue = weak.lock())
            queue->appendEvent(event);
        if (*handOver != platform::kInvalidBackgroundTask) {
            platform::Application::shared().endBackgroundTask(*handOver);
            *handOver = platform::kInvalidBackgroundTask;
        }
    });
}

void RQDataEventQueue::appendEvent(std::shared_ptr<RQDataEvent> event)
{
    if (m_eventQueue.empty())
        m_eventQueue.reserve(16);
    m_eventQueue.push_back(std::move(event));
    // A running timer is never pushed back: the first event of a batch fixes its flush.
    if (!isEventTimerRunningForTesting())
        startEventTimer();
    // One task serves until uploadFinished or the expiry releases it; later events do not renew
    // it. With a first event at 0 s the batch leaves at 5 s, and its upload has about 5 s until
    // the limit of 10 s.
    if (!m_eventBackgroundTask) {
        m_eventBackgroundTask = RQSelfEndingBackgroundTask::create(
            platform::fromSeconds(kEventBackgroundTaskTimeout), platform::weakMethod(this, &RQDataEventQueue::backgroundTaskExpired));
        log("begin events background task");
    }
}

void RQDataEventQueue::startEventTimer()
{
    if (m_eventQueueTimer)
        m_eventQueueTimer->invalidate();
    m_eventQueueTimer = platform::Timer::scheduled(platform::fromSeconds(kEventTimerInterval), platform::Timer::Repeats::No,
        [weak = weakAs<RQDataEventQueue>()](platform::Timer&) {
            if (auto queue = weak.lock())
                queue->eventTimerExpired();
        });
}

void RQDataEventQueue::eventTimerExpired()
{
    // The one-shot timer has done its work; without it the next event starts a new batch with a
    // full interval.
    m_eventQueueTimer.reset();
    if (m_eventQueue.empty())
        return;
    auto packets = platform::Json::array();
    // Packets are read here and not when the event was enqueued, so changes made to an event while
    // it waited are included.
    for (const auto& event : m_eventQueue) {
        log("preparing to transfer event " + stringWithJSONObject(event->formattedPacket()).value_or(""));
        packets.push_back(event->formattedPacket());
    }
    platform::Json body { { "events", std::move(packets) } };
    auto url = RQBaseURL::sharedInstance()->urlForPath(m_path);
    if (!url) {
        // A base URL that cannot carry the path (a malformed test server): the batch cannot go.
        std::ostringstream errorText;
        errorText << url.error();
        // Must come before uploadFinished, which keeps the background task as long as events are
        // pending. The null argument there says that no request belongs to this outcome.
        m_eventQueue.clear();
        log("request (null) failed 0 " + errorText.str() + " with response: (null)");
        uploadFinished(nullptr);
        return;
    }
    auto operation = RQJSONRequestOperation::create(url.value(), "POST", {}, &body);
    auto weak = weakAs<RQDataEventQueue>();
    operation->setCompletionBlockWithSuccess(
        [weak](const std::shared_ptr<RQJSONRequestOperation>& request, const std::shared_ptr<const platform::Json>&) {
            auto queue = weak.lock();
            if (!queue)
                return;
            queue->log("request " + identity(request.get()) + " successful " + std::to_string(request->response().statusCode));
            queue->uploadFinished(request.get());
        },
        [weak](const std::shared_ptr<RQJSONRequestOperation>& request, const platform::Error& error) {
            auto queue = weak.lock();
            if (!queue)
                return;
            std::ostringstream errorText;
            errorText << error;
            const auto& text = request->responseText();
            queue->log("request " + identity(request.get()) + " failed " + std::to_string(request->response().statusCode)
                + " " + errorText.str() + " with response: " + (text ? *text : std::string("(null)")));
            queue->uploadFinished(request.get());
        });
    // Made on the first upload. With one operation at a time, a batch that falls due during a slow
    // upload waits for its turn.
    if (!m_eventRequestOperationQueue) {
        m_eventRequestOperationQueue = platform::OperationQueue::create("com.tavo.RQDataEventQueue");
        m_eventRequestOperationQueue->setMaxConcurrentOperationCount(1);
    }
    // Emptied before the request is added, so uploadFinished counts as pending just the events
    // that came after this batch.
    m_eventQueue.clear();
    m_eventRequestOperationQueue->addOperation(operation);
    log("request operation enqueued: " + identity(operation.get()));
}

// Ends the background time when nothing is left to deliver. If A finishes while B still waits, B
// counts as uploading and the task stays; when B finishes with no event pending, the task is
// released.
void RQDataEventQueue::uploadFinished(const platform::Operation* finished)
{
    // The finished request may still be counted by its queue while its outcome is reported, so
    // only requests that have not finished keep the delivery time.
    bool uploading = false;
    if (m_eventRequestOperationQueue) {
        for (const auto& operation : m_eventRequestOperationQueue->operations()) {
            if (operation.get() != finished && !operation->isFinished() && !operation->isCancelled())
                uploading = true;
        }
    }
    if (!uploading && m_eventQueue.empty())
        m_eventBackgroundTask.reset();
}

void RQDataEventQueue::backgroundTaskExpired()
{
    log("end events background task");
    if (m_eventQueueTimer) {
        m_eventQueueTimer->invalidate();
        m_eventQueueTimer.reset();
    }
    m_eventQueue.clear();
    m_eventBackgroundTask.reset();
    // Cancelled last: should a cancelled request still report its outcome, uploadFinished finds
    // the batch empty and the task already released.
    if (m_eventRequestOperationQueue)
        m_eventRequestOperationQueue->cancelAllOperations();
}

void RQDataEventQueue::log(const std::string& message)
{
    if (auto delegate = m_delegate.lock())
        delegate->eventQueueLogMessage(*this, message);
}

} // namespace rider
