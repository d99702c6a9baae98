#pragma once

// The application's root container: one shared instance, made at launch, that decides which root
// screen the rider sees. It owns the rider's ping controller and, after every processed ping,
// applies in order the guest rule (a guest without guest riding and wallet payments signs up),
// the payment verification detour (an inactive Alipay or Paytm account is verified once), the
// panel with the request screen, the Bluetooth proximity search while the rider waits for a
// pickup, the log out of a rider whose status became invalid, the request screen's update and the
// forced upgrade. It is also the session controller the account screens call, and the delegate of
// the account, verification and request screens. Every root change tells the ping controller
// whether employee dialogs may show (only over the panel) and the window whether it shows the
// network banner (not over the splash), and puts the forced-upgrade screen back over the new root
// while the last ping asked for it, so that no log out or return to the splash escapes it. Main
// thread only.
//
//   auto root = RQSharedRootContainerRider();
//   root->setMainAppWindow(window);                             // also the container's delegate
//   window->setRootViewController(root);
//   RQSharedRider()->token() ? root->showSplashViewController() : root->showWelcomeVideoViewController(true);

#include "platform/foundation/Application.h"
#include "platform/foundation/Forward.h"
#include "platform/foundation/NotificationCenter.h"
#include "rider/Account/RQCreateAccountViewController.h"
#include "rider/Account/RQVerifyAccountViewController.h"
#include "rider/Account/RQWelcomeVideoViewController.h"
#include "rider/App/RQDeepLinks.h"
#include "rider/Account/RQLoginViewController.h"
#include "rider/App/RQPlaceholderScreens.h"
#include "rider/Payment/RQOTPVerificationViewController.h"
#include "rider/Promotions/RQModalPromoCodeViewController.h"
#include "rider/App/RQRootContainerViewController.h"
#include "rider/Request/RQRequestViewController.h"
#include "rider/Networking/RQPingControllerRider.h"
#include "rider/Networking/RQSignOutReason.h"
#include "rider/UI/RQModalViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQForceUpgradeViewController;
class RQPanelNavigationViewController;
class RQPaymentProfile;
class RQProximityService;
class RQWindow;

// What the account screens call to sign up, sign out or give up signing up.
class RQSessionController {
public:
    virtual ~RQSessionController() = default;
    virtual void signupWithAccountInfo(const std::shared_ptr<RQAccountInfo>&) = 0;
    virtual void logoutWithReason(RQSignOutReason) = 0;
    virtual void cancelAccountCreation() = 0;
};

class RQRootContainerViewControllerRider final : public RQRootContainerViewController,
                                                 public RQSessionController,
                                                 public RQAlipayVerificationViewControllerDelegate,
                                                 public RQCreateAccountViewControllerDelegate,
                                                 public RQLoginViewControllerDelegate,
                                                 public RQModalPromoCodeViewControllerDelegate,
                                                 public RQModalViewControllerDelegate,
                                                 public RQOTPVerificationViewControllerDelegate,
                                                 public RQRequestViewControllerDelegate,
                                                 public RQVerifyAccountViewControllerDelegate,
                                                 public RQWelcomeVideoViewControllerDelegate,
                                                 public RQPingControllerDelegate {
public:
    // The shared instance, made on first use (once, whatever the thread asking).
    static std::shared_ptr<RQRootContainerViewControllerRider> sharedInstance();
    // A container with a new ping controller whose delegate it is. Use sharedInstance().
    static std::shared_ptr<RQRootContainerViewControllerRider> create();
    RQRootContainerViewControllerRider();
    ~RQRootContainerViewControllerRider() override;

    const std::shared_ptr<RQPingControllerRider>& pingController() const { return m_pingController; }
    std::shared_ptr<RQWindow> mainAppWindow() const { return m_mainAppWindow.lock(); }
    // The window is also told around every root change.
    void setMainAppWindow(const std::shared_ptr<RQWindow>& window);
    // The pending deep link, acted on once the rider is signed in and the panel shows.
    const std::optional<std::string>& launchTavoURL() const { return m_deepLinks.launchTavoURL(); }
    void setLaunchTavoURL(std::optional<std::string> url) { m_deepLinks.setLaunchTavoURL(std::move(url)); }
    // Any URL the desktop opens in the program; always true.
    bool handleDeepLinkWithURL(const std::string& url, const std::optional<std::string>& sourceApplication);
    void attemptToHandleTavoURL();
    RQDeepLinkHandler& deepLinkHandler() { return m_deepLinks; }

    // A push payload, as it arrived in the application's state.
    void processRemoteNotificationWithApplicationState(platform::ApplicationState, const platform::Json& userInfo);

    const std::shared_ptr<RQForceUpgradeViewController>& forceUpgradeViewController() const
    {
        return m_forceUpgradeViewController;
    }
    const std::shared_ptr<RQProximityService>& proximityService() const { return m_proximityService; }
    bool hasShownAlipayVerification() const { return m_hasShownAlipayVerification; }
    bool hasShownOTPVerification() const { return m_hasShownOTPVerification; }
    bool shouldShowAddMoneyPrompt() const { return m_shouldShowAddMoneyPrompt; }
    // Whether the last processed ping asked for the forced upgrade.
    bool forceUpgradeRequested() const { return m_forceUpgradeRequested; }

    // The root screen as the panel, when it is one.
    std::shared_ptr<RQPanelNavigationViewController> panelNavigationViewController() const;

    // RQSessionController
    void signupWithAccountInfo(const std::shared_ptr<RQAccountInfo>&) override;
    void logoutWithReason(RQSignOutReason) override;
    void cancelAccountCreation() override;

    // The screens.
    void showAlipayVerificationViewController();
    void showOTPVerificationViewControllerWithPaymentProfile(const RQPaymentProfile&);
    void showCreateAccountViewController();
    // Made once per run (with the first address given) and presented, animated, over the current
    // root and whatever it presents; nothing while it is already on the screen.
    void showForceUpgradeViewControllerWithURLString(const std::optional<std::string>& url);
    void showLoginViewControllerWithEmail(const std::optional<std::string>& email, bool showFacebookButton);
    void showWelcomeVideoViewController(bool animateLogo);
    void showPanelNavigationViewController();
    // Then starts the user's location and the ping controller's location check, which leads to
    // the initial ping.
    void showSplashViewController();
    void showVerifyAccountViewControllerWithAccountInfo(const std::shared_ptr<RQAccountInfo>&);

    // The base swap, then the employee dialogs and the network banner follow the new root, and the
    // forced-upgrade screen comes back over it, at once, while the service asks for it.
    using RQRootContainerViewController::setRootViewController;
    bool setRootViewController(const std::shared_ptr<platform::ViewController>& screen, bool animate,
        platform::Duration duration, const platform::AnimationOptions& options, const Block& setup,
        const Block& animations, Completion completion) override;

    // RQPingControllerDelegate
    void pingControllerProcessedPingResponse(RQPingControllerRider&, const std::shared_ptr<const platform::Json>& response,
        bool statusChanged, std::int32_t oldStatus) override;

    // The screens' delegates.
    void alipayVerificationViewControllerDidCancel(RQAlipayVerificationViewController&) override;
    void otpVerificationViewControllerDidCloseWithViewController(RQOTPVerificationViewController&) override;
    void createAccountViewControllerDidClickCancel(RQCreateAccountViewController&) override;
    void createAccountViewControllerRequiresSignupWithAccountInfo(
        RQCreateAccountViewController&, const std::shared_ptr<RQAccountInfo>&) override;
    void didCancelLogin(RQLoginViewController&) override;
    void didLogin(RQLoginViewController&) override;
    void loginViewControllerRequiresSignupWithAccountInfo(RQLoginViewController&, const std::shared_ptr<RQAccountInfo>&) override;
    // The deep link's promotion code modal (applying to the account) with `code` filled in, over
    // the root screen; this container closes it.
    void presentModalPromoCodeViewController(const std::string& code);
    void modalPromoCodeViewControllerDidSubmitPromoCode(RQModalPromoCodeViewController&, const std::string& promoCode,
        const std::string& promoValueString, const std::string& inviterFirstName,
        const std::optional<std::string>& inviterPictureURL) override;
    void didCloseModalViewController(RQModalViewController&) override;
    void verifyAccountViewControllerDidClickCancel(RQVerifyAccountViewController&) override;
    void verifyAccountViewControllerRequiresSignInWithEmail(
        RQVerifyAccountViewController&, const std::optional<std::string>& email) override;
    void didSelectLogin(RQWelcomeVideoViewController&) override;
    // Marks the rider a guest and shows the splash once the location permission is decided.
    void didSelectRideNow(RQWelcomeVideoViewController&) override;
    void didSelectSignUp(RQWelcomeVideoViewController&) override;
    // A dropped pin or a place from elsewhere gets its address from the geocoder; any other
    // pickup goes to the service.
    void requestViewControllerNewPickupLocation(RQRequestViewController&, const std::shared_ptr<RQLocation>& location,
        const std::optional<std::string>& vehicleViewId, const std::optional<std::string>& analyticsReason) override;

private:
    std::shared_ptr<RQRootContainerViewControllerRider> self();
    void rideNow();
    void dismissPresentedFromRoot();
    std::shared_ptr<RQRequestViewController> requestViewControllerOf(const RQPanelNavigationViewController&) const;
    // True when the detour shows (or keeps) a verification screen instead of the panel.
    bool applyVerificationDetour();
    void applyProximity();
    // Presents the forced-upgrade screen over the topmost screen unless it is already shown.
    void presentForceUpgradeViewController(platform::Animated);

    std::shared_ptr<RQPingControllerRider> m_pingController;
    std::weak_ptr<RQWindow> m_mainAppWindow;
    RQDeepLinkHandler m_deepLinks;
    std::shared_ptr<RQForceUpgradeViewController> m_forceUpgradeViewController;
    std::shared_ptr<RQProximityService> m_proximityService;
    bool m_hasShownAlipayVerification { false };
    bool m_hasShownOTPVerification { false };
    bool m_shouldShowAddMoneyPrompt { false };
    bool m_forceUpgradeRequested { false };
    platform::ObserverToken m_authorizationObservation;
};

// The shared instance.
std::shared_ptr<RQRootContainerViewControllerRider> RQSharedRootContainerRider();

// Points the networking code's root container seam and the push payload handler's hooks at the
// shared container.
void RQInstallRootContainerSeam();

} // namespace rider
