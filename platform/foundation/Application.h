#pragma once

// The running application: its lifecycle state, the notifications that announce each change, and
// background tasks that ask for time to finish work once the application has left the screen.
// The hosts (and tests) drive the lifecycle; everything else observes it. Main thread only.
//
//   m_backgroundObserver = platform::NotificationCenter::defaultCenter().addObserver(
//       platform::kApplicationDidEnterBackgroundNotification, nullptr,
//       platform::weakMethod(this, &Uploader::didEnterBackground));
//
//   auto& app = platform::Application::shared();
//   m_task = app.beginBackgroundTask(platform::weakMethod(this, &Uploader::backgroundTimeRanOut));
//
// The state changes first and the notification follows, so an observer always reads the state
// the notification announces, and a transition started from inside an observer sees a settled
// state rather than one half-way through.

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class ApplicationState { Active, Inactive, Background };

inline constexpr const char* kApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline constexpr const char* kApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* kApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* kApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* kApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
inline constexpr const char* kApplicationDidReceiveMemoryWarningNotification = "UIApplicationDidReceiveMemoryWarningNotification";

using BackgroundTaskIdentifier = std::uint64_t;
inline constexpr BackgroundTaskIdentifier kInvalidBackgroundTask = 0;

// How long, on the clock, the application may keep running background tasks after it has entered
// the background.
inline constexpr Duration kBackgroundTaskAllowance = std::chrono::seconds(180);
// backgroundTimeRemaining() while the application is in the foreground, where nothing runs out.
inline constexpr double kBackgroundTimeUnlimited = std::numeric_limits<double>::max();

// The kinds of remote notification the user lets the application show, as a bit set.
using RemoteNotificationTypes = std::uint32_t;
inline constexpr RemoteNotificationTypes kRemoteNotificationTypeNone = 0;
inline constexpr RemoteNotificationTypes kRemoteNotificationTypeBadge = 1;
inline constexpr RemoteNotificationTypes kRemoteNotificationTypeSound = 2;
inline constexpr RemoteNotificationTypes kRemoteNotificationTypeAlert = 4;

class Application final : public Object {
public:
    // The process's application (a shared instance: tests get a fresh, active one).
    static Application& shared();

    Application();
    ~Application() override;

    ApplicationState applicationState() const;

    // Lifecycle transitions. Each one that changes nothing posts nothing; the notifications carry
    // the application as their sender.
    // Active -> Inactive.
    void resignActive();
    // -> Background, resigning first when active.
    void enterBackground();
    // Background -> Inactive.
    void enterForeground();
    // -> Active, entering the foreground first when in the background.
    void becomeActive();
    // Announces the end of the process, once.
    void terminate();
    void receiveMemoryWarning();

    // Asks for time to finish work should the application go to the background. When the
    // allowance runs out first, `expirationHandler` runs once on the main thread and is expected
    // to end the task; a task it leaves running is ended for it.
    BackgroundTaskIdentifier beginBackgroundTask(std::function<void()> expirationHandler);
    // Ends a task; an unknown or already ended identifier is ignored.
    void endBackgroundTask(BackgroundTaskIdentifier);
    // Seconds left before background tasks expire; kBackgroundTimeUnlimited in the foreground.
    double backgroundTimeRemaining() const;

    std::size_t backgroundTaskCountForTesting() const { return m_tasks.size(); }

    // Ends the process with `status`, once the user defaults are written out: how the application
    // restarts to apply a setting it reads only at start.
    void exit(int status);
    // Replaces the end of the process, so that a test sees the status and runs on.
    void setExitHandlerForTesting(std::function<void(int status)> handler) { m_exitHandler = std::move(handler); }
    // Hands `url` to whatever the desktop opens it with (the opener the host sets); true when it
    // was handed over. Without an opener nothing opens and the answer is false. Every URL asked
    // for is remembered for tests.
    bool openURL(const std::string& url);
    void setURLOpener(std::function<bool(const std::string&)> opener) { m_urlOpener = std::move(opener); }
    const std::vector<std::string>& openedURLsForTesting() const { return m_openedURLs; }
    // The URL of the application's own page in the system settings, where the user gives it
    // permissions; none where the desktop has no such page (the host says).
    const std::optional<std::string>& openSettingsURLString() const { return m_openSettingsURLString; }
    void setOpenSettingsURLString(std::optional<std::string> url) { m_openSettingsURLString = std::move(url); }

    // What the user lets notifications show; the host (or a test) says, none at first. Alerts
    // never count while they are turned off (below).
    RemoteNotificationTypes enabledRemoteNotificationTypes() const
    {
        return alertNotificationsTurnedOff() ? m_enabledRemoteNotificationTypes & ~kRemoteNotificationTypeAlert
                                             : m_enabledRemoteNotificationTypes;
    }
    void setEnabledRemoteNotificationTypes(RemoteNotificationTypes types) { m_enabledRemoteNotificationTypes = types; }
    // Whether the user turned the program's alerts off in the desktop's settings. The desktop
    // tells no program that, so whoever the host names says it (the employee setting, a test);
    // nobody named: never.
    bool alertNotificationsTurnedOff() const { return m_alertNotificationsTurnedOff && m_alertNotificationsTurnedOff(); }
    void setAlertNotificationsTurnedOff(std::function<bool()> says) { m_alertNotificationsTurnedOff = std::move(says); }
    // Asks the user to let notifications of `types` show. Desktop notifications need no
    // permission, so nobody is asked: the types are granted at once, and the handler the
    // application set hears the enabled types on the main queue, as a phone's answer would
    // arrive. Every request is remembered for tests, in order.
    void registerUserNotificationSettings(RemoteNotificationTypes types);
    void setUserNotificationSettingsHandler(std::function<void(RemoteNotificationTypes enabled)> handler)
    {
        m_userNotificationSettingsHandler = std::move(handler);
    }
    const std::vector<RemoteNotificationTypes>& userNotificationSettingsRegistrationsForTesting() const
    {
        return m_userNotificationSettingsRegistrations;
    }
    // Asks to receive remote notifications of `types`; the host registers with its push service
    // (the registrar the application sets answers). Every request is remembered for tests, in order.
    void registerForRemoteNotifications(RemoteNotificationTypes types)
    {
        m_remoteNotificationRegistrations.push_back(types);
        if (m_remoteNotificationRegistrar)
            m_remoteNotificationRegistrar(types);
    }
    void setRemoteNotificationRegistrar(std::function<void(RemoteNotificationTypes)> registrar)
    {
        m_remoteNotificationRegistrar = std::move(registrar);
    }
    const std::vector<RemoteNotificationTypes>& remoteNotificationRegistrationsForTesting() const
    {
        return m_remoteNotificationRegistrations;
    }

private:
    void setStateAndPost(ApplicationState, const char* notification);
    // Runs the expiry countdown exactly while the application is in the background with tasks.
    void updateExpiryTimer();
    void expireBackgroundTasks();

    ApplicationState m_state { ApplicationState::Active };
    bool m_terminated { false };
    // When background tasks run out; set on entering the background.
    std::optional<TimePoint> m_backgroundDeadline;
    BackgroundTaskIdentifier m_nextTaskIdentifier { 1 };
    // Unfinished tasks and their expiration handlers, in the order they began.
    std::map<BackgroundTaskIdentifier, std::function<void()>> m_tasks;
    std::shared_ptr<Timer> m_expiryTimer;
    std::function<void(int status)> m_exitHandler;
    std::function<bool(const std::string&)> m_urlOpener;
    std::vector<std::string> m_openedURLs;
    std::optional<std::string> m_openSettingsURLString;
    RemoteNotificationTypes m_enabledRemoteNotificationTypes { kRemoteNotificationTypeNone };
    std::function<bool()> m_alertNotificationsTurnedOff;
    std::vector<RemoteNotificationTypes> m_userNotificationSettingsRegistrations;
    std::function<void(RemoteNotificationTypes)> m_userNotificationSettingsHandler;
    std::vector<RemoteNotificationTypes> m_remoteNotificationRegistrations;
    std::function<void(RemoteNotificationTypes)> m_remoteNotificationRegistrar;
};

} // namespace platform
