#include "rider/Models/RQSelfEndingBackgroundTask.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstances.h"

#include <algorithm>
#include <utility>

namespace rider {

std::shared_ptr<RQSelfEndingBackgroundTask> RQSelfEndingBackgroundTask::create(
    platform::Duration timeout, std::function<void()> expirationHandler)
{
    platform::assertMainThread();
    auto task = std::make_shared<RQSelfEndingBackgroundTask>(Passkey {}, timeout, std::move(expirationHandler));
    auto& center = platform::NotificationCenter::defaultCenter();
    task->m_backgroundObserver = center.addObserver(platform::kApplicationDidEnterBackgroundNotification,
        nullptr, platform::weakMethod(task.get(), &RQSelfEndingBackgroundTask::didEnterBackground));
    task->m_foregroundObserver = center.addObserver(platform::kApplicationWillEnterForegroundNotification,
        nullptr, platform::weakMethod(task.get(), &RQSelfEndingBackgroundTask::willEnterForeground));
    task->m_terminateObserver = center.addObserver(platform::kApplicationWillTerminateNotification, nullptr,
        platform::weakMethod(task.get(), &RQSelfEndingBackgroundTask::willTerminate));
    // The system's expiration reaches the task only while it lives.
    task->m_backgroundTaskIdentifier = platform::Application::shared().beginBackgroundTask(
        platform::weakMethod(task.get(), &RQSelfEndingBackgroundTask::expire));
    return task;
}

RQSelfEndingBackgroundTask::RQSelfEndingBackgroundTask(
    Passkey, platform::Duration timeout, std::function<void()> expirationHandler)
    : m_timeout(timeout)
    , m_expirationHandler(std::move(expirationHandler))
{
}

RQSelfEndingBackgroundTask::~RQSelfEndingBackgroundTask()
{
    m_backgroundObserver.reset();
    m_foregroundObserver.reset();
    m_terminateObserver.reset();
    endBackgroundTask();
    invalidate();
}

void RQSelfEndingBackgroundTask::invalidate()
{
    if (auto timer = std::exchange(m_endBackgroundTaskTimer, nullptr))
        timer->invalidate();
}

void RQSelfEndingBackgroundTask::didEnterBackground(const platform::Notification&)
{
    invalidate();
    // A negative time-out ends the task at the next turn; an endless one stays within what the
    // clock's time points hold.
    constexpr platform::Duration kLongestTimeout = std::chrono::hours(24 * 365 * 30);
    auto timeout = std::clamp(m_timeout, platform::Duration::zero(), kLongestTimeout);
    // The timer holds the task until it fires, so an owner that lets go while the application
    // is in the background still gets its handler run.
    m_endBackgroundTaskTimer = platform::Timer::scheduled(timeout, platform::Timer::Repeats::No,
            [self = sharedAs<RQSelfEndingBackgroundTask>()](platform::Timer&) { self->expire(); });
}

void RQSelfEndingBackgroundTask::willEnterForeground(const platform::Notification&)
{
    invalidate();
}

void RQSelfEndingBackgroundTask::willTerminate(const platform::Notification&)
{
    expire();
}

void RQSelfEndingBackgroundTask::expire()
{
    auto protector = shared_from_this(); // The handler may release the task's last owner.
    endBackgroundTask();
    invalidate();
    if (auto handler = std::exchange(m_expirationHandler, nullptr))
        handler();
}

void RQSelfEndingBackgroundTask::endBackgroundTask()
{
    auto identifier = std::exchange(m_backgroundTaskIdentifier, platform::kInvalidBackgroundTask);
    if (identifier == platform::kInvalidBackgroundTask)
        return;
    // In a destructor run by a test's reset the application may already be gone: nothing to end.
    if (auto application = platform::SharedInstances::existing<platform::Application>())
        application->endBackgroundTask(identifier);
}

} // namespace rider
