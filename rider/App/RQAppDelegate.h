#pragma once

// The application's base delegate: it records the analytics lifecycle events, exactly one
// "foreground" per activation, by whichever of launch, opened URL, notification from the
// background or becoming active comes first, and "background" when the application leaves.
// Main thread only.
//
//   auto delegate = rider::RQAppDelegateRider::create();   // the program's delegate derives from it
//   delegate->applicationDidFinishLaunchingWithOptions(nullptr);

#include "platform/foundation/Application.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/LocalNotifications.h"
#include "platform/foundation/Object.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQAnalyticsEventComponents;

// What the delegates record with the rider analytics. riderAnalytics() hands each one to the
// shared rider analytics; tests record them instead.
struct RQAppDelegateAnalytics {
    // The components' data event, registered as a packet.
    std::function<void(const std::shared_ptr<RQAnalyticsEventComponents>&)> registerEvent;
    std::function<void()> trackSessionStart;
    std::function<void(double seconds)> logSessionLength;
    std::function<void()> trackPushPermissionAccepted;
    std::function<void()> trackPushPermissionRejected;
    std::function<void()> trackPushRegistrationSuccess;
    std::function<void(const std::optional<std::string>& errorDescription)> trackPushRegistrationFailure;

    static RQAppDelegateAnalytics riderAnalytics();
};

class RQAppDelegate : public platform::Object {
public:
    explicit RQAppDelegate(RQAppDelegateAnalytics analytics);
    ~RQAppDelegate() override;

    // Records "foreground" with the options' referrer; true.
    virtual bool applicationDidFinishLaunchingWithOptions(const platform::Json* launchOptions);
    virtual void applicationDidBecomeActive();
    virtual void applicationDidEnterBackground();
    // Records "foreground" with the source application as the referrer when the activation has
    // none yet. The base answers false.
    virtual bool applicationOpenURL(const std::string& url, const std::optional<std::string>& sourceApplication);
    // Record "foreground" only when opened from the background or inactive.
    virtual void applicationDidReceiveRemoteNotification(const platform::Json& userInfo);
    virtual void applicationDidReceiveLocalNotification(const platform::LocalNotification& notification);

    bool isForegroundTriggerRegistered() const { return m_isForegroundTriggerRegistered; }
    void setIsForegroundTriggerRegistered(bool value) { m_isForegroundTriggerRegistered = value; }

protected:
    const RQAppDelegateAnalytics& analytics() const { return m_analytics; }
    // Inactive or in the background: a notification that arrives now was opened by the rider.
    static bool applicationIsInactiveOrInBackground();

private:
    void recordLifecycleEvent(const std::shared_ptr<RQAnalyticsEventComponents>& components) const;

    RQAppDelegateAnalytics m_analytics;
    bool m_isForegroundTriggerRegistered { false };
};

} // namespace rider
