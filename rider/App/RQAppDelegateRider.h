#pragma once

// The rider program's application delegate. Its launch hands the outside components their keys,
// installs the URL cache, creates the window with the shared root container in it, starts the
// reachability notifier and shows the first screen (the splash for a signed-in rider, else the
// welcome screen). It follows the application's lifecycle notifications: back in the foreground
// it starts a new analytics session and sends a rider who was looking for more than the location
// age limit back through the splash; in the background it records the session length. On the
// desktop a push registration always fails, through the same path as a refused one.
// Main thread only.
//
//   auto delegate = rider::RQAppDelegateRider::create();
//   delegate->applicationDidFinishLaunchingWithOptions(nullptr);
//   platform::Application::shared().enterBackground();   // the delegate follows

#include "platform/foundation/Clock.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "rider/App/RQAppDelegate.h"
#include "rider/App/RQLaunchComponents.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Reachability;
class ViewController;
} // namespace platform

namespace rider {

class RQRootContainerViewControllerRider;
class RQWindow;

// Posted on the main queue after the application has come back to the foreground.
inline constexpr const char* kRQAppWillEnterForegroundNotification = "app-will-enter-foreground-notif";

class RQAppDelegateRider final : public RQAppDelegate, public RQInstallTrackerDelegate {
public:
    // A delegate that follows the shared application's lifecycle from now on.
    static std::shared_ptr<RQAppDelegateRider> create(RQAppDelegateAnalytics analytics = RQAppDelegateAnalytics::riderAnalytics());
    explicit RQAppDelegateRider(RQAppDelegateAnalytics analytics);
    ~RQAppDelegateRider() override;

    bool applicationDidFinishLaunchingWithOptions(const platform::Json* launchOptions) override;
    void applicationDidBecomeActive() override;
    void applicationWillEnterForeground();
    void applicationDidEnterBackground() override;
    // Hands the URL to the deep links; always true.
    bool applicationOpenURL(const std::string& url, const std::optional<std::string>& sourceApplication) override;
    void applicationDidRegisterUserNotificationSettings(platform::RemoteNotificationTypes enabled);
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(const std::string& deviceToken);
    void applicationDidFailToRegisterForRemoteNotificationsWithError(const platform::Error& error);
    void applicationDidReceiveRemoteNotification(const platform::Json& userInfo) override;
    void applicationDidReceiveLocalNotification(const platform::LocalNotification& notification) override;

    // RQInstallTrackerDelegate
    void installTrackerDidFailWithError(const std::string& error) override;

    const std::shared_ptr<RQWindow>& mainWindow() const { return m_mainWindow; }
    const std::shared_ptr<platform::Reachability>& reachability() const { return m_reachability; }
    const std::optional<platform::TimePoint>& backgroundTime() const { return m_backgroundTime; }
    const std::optional<platform::TimePoint>& sessionStartDate() const { return m_sessionStartDate; }
    bool keyboardVisible() const { return m_keyboardVisible; }
    void setKeyboardVisible(bool visible) { m_keyboardVisible = visible; }
    const std::shared_ptr<RQRootContainerViewControllerRider>& rootContainerViewController() const
    {
        return m_rootContainerViewController;
    }
    // The root container's current root screen.
    std::shared_ptr<platform::ViewController> rootViewController() const;

private:
    void observeApplication();
    void startOutsideComponents();

    std::shared_ptr<RQWindow> m_mainWindow;
    std::shared_ptr<platform::Reachability> m_reachability;
    std::optional<platform::TimePoint> m_backgroundTime;
    std::optional<platform::TimePoint> m_sessionStartDate;
    bool m_keyboardVisible { false };
    std::shared_ptr<RQRootContainerViewControllerRider> m_rootContainerViewController;
    platform::ObserverToken m_becomeActiveObservation;
    platform::ObserverToken m_enterForegroundObservation;
    platform::ObserverToken m_enterBackgroundObservation;
    platform::ObserverToken m_keyboardDidShowObservation;
    platform::ObserverToken m_keyboardWillHideObservation;
    platform::ObserverToken m_serviceReachabilityObservation;
};

} // namespace rider
