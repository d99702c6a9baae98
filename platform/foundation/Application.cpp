/*
 * Moves the application between active, inactive and background, and lends background tasks a
 * limited time. State changes go through setStateAndPost, which stores the state, brings the
 * expiry timer in line with it and then posts, so observers run in the middle of a transition;
 * two-step moves therefore read m_state again after the first step. Tasks sit in one map and share
 * one timer aimed at m_backgroundDeadline. When it fires, expireBackgroundTasks runs their
 * handlers and removes what is left.
 */
#include "platform/foundation/Application.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace platform {

Application& Application::shared()
{
    return *SharedInstances::get<Application>();
}

Application::Application() = default;

Application::~Application()
{
    // The countdown's handler holds us weakly; stopping it only spares the run loop a dead timer.
    if (m_expiryTimer && isMainThread())
        m_expiryTimer->invalidate();
}

void Application::registerUserNotificationSettings(RemoteNotificationTypes types)
{
    m_userNotificationSettingsRegistrations.push_back(types);
    // Bits add up over requests and none is cleared here: Badge (1) and then Alert (4) leave 5.
    m_enabledRemoteNotificationTypes |= types;
    // Handler and types are both read when the block runs, so a handler set just after this call
    // still hears the answer, with whatever is enabled by then.
    dispatchAsyncMain([weak = weak_from_this()] {
        auto self = std::static_pointer_cast<Application>(weak.lock());
        if (self && self->m_userNotificationSettingsHandler)
            self->m_userNotificationSettingsHandler(self->enabledRemoteNotificationTypes());
    });
}

bool Application::openURL(const std::string& url)
{
    assertMainThread();
    m_openedURLs.push_back(url);
    return m_urlOpener && m_urlOpener(url);
}

ApplicationState Application::applicationState() const
{
    assertMainThread();
    return m_state;
}

void Application::setStateAndPost(ApplicationState state, const char* notification)
{
    m_state = state;
    // The timer is settled before observers run, since they may begin or end tasks themselves.
    updateExpiryTimer();
    NotificationCenter::defaultCenter().post(notification, shared_from_this());
}

void Application::resignActive()
{
    assertMainThread();
    if (m_state != ApplicationState::Active)
        return;
    setStateAndPost(ApplicationState::Inactive, kApplicationWillResignActiveNotification);
}

void Application::enterBackground()
{
    assertMainThread();
    auto protector = shared_from_this(); // An observer may reset the shared instances.
    resignActive();
    if (m_state != ApplicationState::Inactive)
        return; // Already in the background, or an observer moved us on.
    // Set before the state changes: updateExpiryTimer needs it to start the countdown for tasks
    // already begun, and observers may ask for the time remaining.
    m_backgroundDeadline = Clock::current().now() + kBackgroundTaskAllowance;
    setStateAndPost(ApplicationState::Background, kApplicationDidEnterBackgroundNotification);
}

void Application::enterForeground()
{
    assertMainThread();
    if (m_state != ApplicationState::Background)
        return;
    m_backgroundDeadline.reset();
    setStateAndPost(ApplicationState::Inactive, kApplicationWillEnterForegroundNotification);
}

void Application::becomeActive()
{
    assertMainThread();
    auto protector = shared_from_this();
    enterForeground();
    if (m_state != ApplicationState::Inactive)
        return; // Already active, or an observer sent us back to the background.
    setStateAndPost(ApplicationState::Active, kApplicationDidBecomeActiveNotification);
}

void Application::terminate()
{
    assertMainThread();
    // The flag goes up before the post, so an observer that calls terminate() again returns at
    // once.
    if (std::exchange(m_terminated, true))
        return;
    NotificationCenter::defaultCenter().post(kApplicationWillTerminateNotification, shared_from_this());
}

void Application::exit(int status)
{
    assertMainThread();
    if (m_exitHandler) {
        m_exitHandler(status);
        return;
    }
    UserDefaults::standard().synchronize();
    std::exit(status);
}

void Application::receiveMemoryWarning()
{
    assertMainThread();
    NotificationCenter::defaultCenter().post(kApplicationDidReceiveMemoryWarningNotification, shared_from_this());
}

BackgroundTaskIdentifier Application::beginBackgroundTask(std::function<void()> expirationHandler)
{
    assertMainThread();
    // Counting from 1 keeps kInvalidBackgroundTask (0) out of use and makes the map's key order
    // the order of beginning.
    auto identifier = m_nextTaskIdentifier++;
    m_tasks.emplace(identifier, std::move(expirationHandler));
    updateExpiryTimer();
    return identifier;
}

void Application::endBackgroundTask(BackgroundTaskIdentifier identifier)
{
    assertMainThread();
    if (m_tasks.erase(identifier) == 0)
        return;
    updateExpiryTimer();
}

double Application::backgroundTimeRemaining() const
{
    assertMainThread();
    if (m_state != ApplicationState::Background || !m_backgroundDeadline)
        return kBackgroundTimeUnlimited;
    return std::max(0.0, toSeconds(*m_backgroundDeadline - Clock::current().now()));
}

void Application::updateExpiryTimer()
{
    bool needed = m_state == ApplicationState::Background && m_backgroundDeadline && !m_tasks.empty();
    if (!needed) {
        if (auto timer = std::exchange(m_expiryTimer, nullptr))
            timer->invalidate();
        return;
    }
    if (m_expiryTimer && m_expiryTimer->isValid())
        return;
    // A task begun after the allowance has run out expires on the next turn of the run loop: its
    // owner has its identifier by then.
    m_expiryTimer = Timer::scheduledAt(std::max(*m_backgroundDeadline, Clock::current().now()), Duration::zero(),
        Timer::Repeats::No, weakBlock(this, [](Application& self, Timer&) { self.expireBackgroundTasks(); }));
}

void Application::expireBackgroundTasks()
{
    auto protector = shared_from_this(); // A handler may reset the shared instances.
    // Cleared before the handlers run, so a task begun by one of them schedules a new timer.
    m_expiryTimer = nullptr;
    // Only the tasks unfinished now: one begun by a handler gets its own turn.
    std::vector<BackgroundTaskIdentifier> expiring;
    for (const auto& [identifier, handler] : m_tasks)
        expiring.push_back(identifier);
    for (auto identifier : expiring) {
        auto it = m_tasks.find(identifier);
        if (it == m_tasks.end())
            continue; // An earlier handler ended it.
        // Moved out of the map first: a handler that ends its own task erases the entry, which
        // would otherwise destroy the function while it runs.
        if (auto handler = std::exchange(it->second, nullptr))
            handler();
        if (m_tasks.erase(identifier) != 0)
            logDiagnostic("background task " + std::to_string(identifier) + " was still running when its time ran out; ended it");
    }
    // A handler that ends its task while others wait has started a new timer; with the map now
    // empty this stops it, and with new tasks it keeps one going.
    updateExpiryTimer();
}

} // namespace platform
