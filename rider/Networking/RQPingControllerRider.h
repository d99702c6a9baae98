#pragma once

// The rider application's ping controller, the one object that keeps the rider's state in step
// with the service. It decides when the first ping after start-up may go out (the location gate),
// sends that initial ping and retries it behind the network connection error view, keeps the
// periodic ping going, feeds every ping answer into the shared models inside one bulk update,
// tells its delegate, registers and unregisters the push token and performs the client's side of
// a log out.
//
//   RQInstallRiderApplicationHooks();                           // the rider's models, and
//   RQAppConfig::setSharedInstanceProvider([] { return RQSharedAppConfigRider(); });
//   RQInstallServiceRider();                                    // the service it pings through
//   auto controller = RQPingControllerRider::create();
//   controller->setDelegate(rootContainer);                     // an RQPingControllerDelegate
//   if (controller->performLocationServicesCheck())
//       controller->locationServicesCheckPassed();              // else the gate releases itself
//
// Only answers that carry the rider ("client") change the models: a bare "Error" to a command
// touches nothing. Answers are applied whatever the application's state, so that a caller's block
// that runs after its answer always sees the models it brought. A server's "redirectUrl" is opened
// only when it leads to the service itself. Main thread only.

#include "platform/foundation/Clock.h"
#include "platform/foundation/Forward.h"
#include "platform/location/Location.h"
#include "rider/Networking/RQDispatchResponse.h"
#include "rider/Networking/RQNetworkConnectionErrorViewSeam.h"
#include "rider/Networking/RQPingController.h"
#include "rider/Networking/RQSignOutReason.h"
#include "rider/UI/ImageAdditions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Image;
class Timer;
}

namespace rider {

class RQFakePingControllerProtocol;
class RQPingControllerRider;
class RQServiceRider;

// Posted, with no sender, for the splash screen.
inline constexpr const char* kRQWillPerformInitialPingNotification = "RQWillPerformInitialPingNotification";
inline constexpr const char* kRQInitialPingErrorNotification = "RQInitialPingErrorNotification";
inline constexpr const char* kRQLocationServicesUpdateNotification = "RQLocationServicesUpdateNotification";

// Told after every processed ping answer (the root container).
class RQPingControllerDelegate {
public:
    virtual ~RQPingControllerDelegate() = default;
    // `response`: the answer as received; `oldStatus`: the rider status before it.
    virtual void pingControllerProcessedPingResponse(RQPingControllerRider&,
        const std::shared_ptr<const platform::Json>& response, bool statusChanged, std::int32_t oldStatus)
        = 0;
};

class RQPingControllerRider final : public RQPingController, public RQNetworkConnectionErrorViewDelegate {
public:
    using FakePingControllerFactory = std::function<std::shared_ptr<RQFakePingControllerProtocol>()>;

    // What a sign-up hands over: the account's e-mail and the profile picture it chose, if any.
    struct AccountInfo {
        std::optional<std::string> email;
        std::shared_ptr<platform::Image> profileImage;
        // How the picture must be turned to stand upright (a camera's picture may need it).
        ImageOrientation profileImageOrientation { ImageOrientation::Up };
    };

    // The oldest a location may be for the initial ping to use it without waiting for a new fix;
    // also the longest stay in the background after which the splash screen comes back.
    static constexpr double kMaximumLocationAgeSeconds = 300.0;
    static double maximumLocationAge() { return kMaximumLocationAgeSeconds; }
    static constexpr platform::Duration kLocationTimeout = std::chrono::seconds(15);
    static constexpr double kNewLocationWaitSeconds = 2.0;
    static constexpr platform::Duration kRetryPingInterval = std::chrono::seconds(3);
    static constexpr double kProfileImageWidth = 300.0;

    // Requires the rider service as the application's service (RQInstallServiceRider). Makes the
    // dispatch server, hands it to the service with the employee fake-ping source, and starts
    // observing.
    static std::shared_ptr<RQPingControllerRider> create();
    ~RQPingControllerRider() override;

    // Where the employee fake-ping source comes from; none (the default) gives the server none.
    static void setFakePingControllerFactory(FakePingControllerFactory);

    const std::shared_ptr<RQServiceRider>& riderService() const { return m_riderService; }
    bool hasDeterminedTavoEmployeeUpgradeStatusThisSession() const
    {
        return m_hasDeterminedTavoEmployeeUpgradeStatusThisSession;
    }
    void setHasDeterminedTavoEmployeeUpgradeStatusThisSession(bool value)
    {
        m_hasDeterminedTavoEmployeeUpgradeStatusThisSession = value;
    }
    // The reason a log out from the error view gives: user-initiated until an initial ping failed.
    RQSignOutReason signOutReason() const { return m_signOutReason; }
    // The error view while it is shown.
    const std::shared_ptr<RQNetworkConnectionErrorView>& networkConnectionErrorView() const
    {
        return m_networkConnectionErrorView;
    }
    const std::shared_ptr<RQFakePingControllerProtocol>& fakePingController() const
    {
        return m_fakePingController;
    }
    // Whether the employee dialogs may be offered now (the root container sets them).
    bool canShowEmployeeRedirectModal() const { return m_canShowEmployeeRedirectModal; }
    void setCanShowEmployeeRedirectModal(bool value) { m_canShowEmployeeRedirectModal = value; }
    bool canShowEmployeeGetNewAppModal() const { return m_canShowEmployeeGetNewAppModal; }
    void setCanShowEmployeeGetNewAppModal(bool value) { m_canShowEmployeeGetNewAppModal = value; }
    bool canShowEmployeeUpgradeModal() const { return m_canShowEmployeeUpgradeModal; }
    void setCanShowEmployeeUpgradeModal(bool value) { m_canShowEmployeeUpgradeModal = value; }
    // The gate waits for the user's location decision, or for a first fix.
    bool waitingForUserToDecideLocationServices() const { return m_waitingForUserToDecideLocationServices; }
    bool waitingForLocation() const { return m_waitingForLocation; }
    std::weak_ptr<RQPingControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQPingControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // The location gate: true when the initial ping may go now. False while the user has not
    // decided about location services (the decision releases the gate) or while services are
    // allowed but no fix exists yet (the first fix releases it; after 15 seconds the initial ping
    // goes anyway).
    bool performLocationServicesCheck();
    void locationServicesCheckPassed();
    // Pings at once (with a fresh fix when the last is older than maximumLocationAge(), waiting
    // at most 2 seconds for one); an "Error" answer or a failure shows the error view and tries
    // again every 3 seconds. Without a token (and not a guest riding now) the rider is logged out.
    void performInitialPing();
    // Pings from a new pickup location (unshifted back to world coordinates) with the caller's
    // blocks; the products' ETA texts are cleared first.
    void requestNewPickupLocation(const std::optional<platform::Location>& location,
        const std::optional<std::string>& vehicleViewId, const std::optional<std::string>& analyticsReason,
        RQDispatchBlock success, RQDispatchBlock failure);
    void reRegisterForPushNotifications();
    void sendDeviceTokenIfPossible();
    void logoutWithReason(RQSignOutReason);
    // Signs the service out and forgets the rider: token, trip with its driver and vehicle, city,
    // session, fare split and messages.
    void performPingLogoutAndClearObjects();
    // Remembers the e-mail as the last user name and uploads the profile picture, squared.
    void signUpWithAccountInfo(const AccountInfo&);

    // The models a ping answer feeds, in order. The first part: configuration, rider and the
    // trip's own rider; the second: everything else. Neither opens a bulk update.
    static void feedPingResponseConfigurationAndClient(const platform::Json& answer);
    static void feedPingResponseRemainingModels(const platform::Json& answer);
    // Both parts, one after the other.
    static void feedPingResponseModels(const platform::Json& answer);
    // Whether a server's "redirectUrl" may be opened: an https URL on the dispatch server's host or
    // on "tavo.com" and its subdomains, or a URL of the application's own scheme "tavo".
    static bool isAllowedRedirectURL(const std::string& url);

    // RQPingResponseDelegate
    void handlePingResponse(const std::shared_ptr<const platform::Json>& response) override;
    // Stops the error view's spinner, when there is a view.
    void handlePingError(const platform::Error&) override;

    // RQNetworkConnectionErrorViewDelegate
    void networkConnectionErrorViewDidSelectRetry(RQNetworkConnectionErrorView&) override;
    void networkConnectionErrorViewDidSelectSignOut(RQNetworkConnectionErrorView&) override;

private:
    RQPingControllerRider();
    void startRider();

    void locationTimeout();
    void handleInitialPingError();
    void retryPingTimerFired();
    void performInitialPingStep();
    void dismissNetworkConnectionErrorViewWithCompletion(std::function<void()> completion);
    void showNetworkConnectionErrorView();
    void sendProviderDeviceToken(const std::optional<std::string>& deviceToken);
    void unregisterForPushNotifications();
    void reRegisterOnMainQueue();
    void invalidateRetryPingTimer();
    void invalidateLocationTimeoutTimer();
    void cloudKitIDChanged();

    void handleCaptiveStateChanged(const platform::Notification&);
    void handleDidEnterBackground(const platform::Notification&);
    void handleWillEnterForeground(const platform::Notification&);
    void userAuthorizationStatusChanged(const platform::Notification&);
    void userLocationChanged(const platform::Notification&);
    void pushTokenChanged(const platform::Notification&);
    void personTokenDidChange(const platform::Notification&);

    std::shared_ptr<RQServiceRider> m_riderService;
    bool m_hasDeterminedTavoEmployeeUpgradeStatusThisSession { false };
    RQSignOutReason m_signOutReason { RQSignOutReason::UserInitiated };
    std::shared_ptr<platform::Timer> m_retryPingTimer;
    std::shared_ptr<platform::Timer> m_locationTimeoutTimer;
    std::shared_ptr<RQNetworkConnectionErrorView> m_networkConnectionErrorView;
    std::shared_ptr<RQFakePingControllerProtocol> m_fakePingController;
    bool m_canShowEmployeeRedirectModal { false };
    bool m_canShowEmployeeGetNewAppModal { false };
    bool m_canShowEmployeeUpgradeModal { false };
    bool m_waitingForUserToDecideLocationServices { false };
    bool m_waitingForLocation { false };
    std::weak_ptr<RQPingControllerDelegate> m_delegate;

    // Last members: destroyed first, so no late callback.
    platform::ObserverToken m_captiveStateObservation;
    platform::ObserverToken m_didEnterBackgroundObservation;
    platform::ObserverToken m_willEnterForegroundObservation;
    platform::ObserverToken m_authorizationStatusObservation;
    platform::ObserverToken m_locationObservation;
    platform::ObserverToken m_pushTokenObservation;
    platform::ObserverToken m_personTokenObservation;
    platform::ObserverToken m_cloudKitIDObservation;
};

} // namespace rider
