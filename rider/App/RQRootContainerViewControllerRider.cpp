/*
 * Decides which screen is the app's root and moves between them: splash, welcome, log-in, sign-up,
 * payment verification and the panel that holds the request screen. Two things drive it: the
 * delegate calls of those screens, and the ping controller, which reports each processed answer so
 * that the rider's status can put the panel up or send the rider back to the welcome screen. Root
 * changes pass through the long setRootViewController override, which refreshes what depends on
 * the current root. Deep links, pushes and other modules reach the shared container through seams
 * filled here.
 */
#include "rider/App/RQRootContainerViewControllerRider.h"

#include "rider/App/RQPromotionScreens.h"

#include "rider/Account/RQFacebookZero.h"
#include "rider/Developer/RQSpovanAuth.h"

#include "platform/foundation/SharedInstances.h"
#include "platform/location/LocationManager.h"
#include "platform/location/LocationSource.h"
#include "platform/ui/View.h"
#include "rider/App/RQForceUpgradeViewController.h"
#include "rider/App/RQGeocoderSeam.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Account/RQSignUpSeam.h"
#include "rider/App/RQModalPlaceholderViewController.h"
#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQProximityServiceRiderSeam.h"
#include "rider/App/RQRemoteNotificationHandler.h"
#include "rider/App/RQSplashViewController.h"
#include "rider/App/RQWindow.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Legal/RQLegalViewController.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQReverseGeocode.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQSession.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQRootContainerSeam.h"
#include "rider/Request/RQNewRequestViewController.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/UI/RQNavigationController.h"

namespace rider {

namespace {

constexpr const char* kCallerClass = "RQRootContainerViewControllerRider";
// The one rider status in which applyProximity looks for nearby peers; any other status stops the
// search.
constexpr std::int32_t kRiderStatusWaitingForPickup = 3;

} // namespace

// The first call builds the container through create(), not the bare constructor, because only
// create() connects the ping controller's delegate and the deep link seams.
std::shared_ptr<RQRootContainerViewControllerRider> RQRootContainerViewControllerRider::sharedInstance()
{
    return platform::SharedInstances::get<RQRootContainerViewControllerRider>([] { return create(); });
}

std::shared_ptr<RQRootContainerViewControllerRider> RQSharedRootContainerRider()
{
    return RQRootContainerViewControllerRider::sharedInstance();
}

// The functions installed here look the shared container up when they are called instead of
// capturing it, so installing the seams does not itself create the container.
void RQInstallRootContainerSeam()
{
    RQRootContainerSeam::shared().logoutWithReason
        = [](RQSignOutReason reason) { RQSharedRootContainerRider()->logoutWithReason(reason); };
    auto& signUp = RQSignUpSeam::shared();
    signUp.signupWithAccountInfo
        = [](const std::shared_ptr<RQAccountInfo>& account) { RQSharedRootContainerRider()->signupWithAccountInfo(account); };
    signUp.cancelAccountCreation = [] { RQSharedRootContainerRider()->cancelAccountCreation(); };
    // The sign-up's social road opens the same session as the log-in screen's.
    signUp.openFacebookSession = [](std::function<void(const std::string&)> opened, std::function<void()> failed) {
        // The sign-up seam takes the token as a plain string and a failure without a reason, so
        // the token is unwrapped here and the error's details go no further. Either callback may
        // be empty, hence the checks.
        RQFacebookZero::sharedInstance()->openSession(
            [opened = std::move(opened)](const platform::SecretText& accessToken) {
                if (opened)
                    opened(accessToken.reveal());
            },
            [failed = std::move(failed)](const platform::Error&) {
                if (failed)
                    failed();
            });
    };
    signUp.makePromoCodeViewController = [](RQPromoCodeSubmitted submitted) {
        return RQMakeSignUpPromoCodeViewController(std::move(submitted));
    };
    signUp.makeLegalViewController = [](int pageMask) -> std::shared_ptr<platform::ViewController> {
        return RQLegalViewController::create(static_cast<unsigned>(pageMask));
    };
    auto& push = RQRemoteNotificationHandler::hooks();
    push.handleTavoURL = [](const std::string& url) {
        auto container = RQSharedRootContainerRider();
        // Stored before the attempt: when the panel is put up later, the completion in
        // showPanelNavigationViewController looks for a stored link and tries again.
        container->setLaunchTavoURL(url);
        container->attemptToHandleTavoURL();
    };
    push.trackAppOpenFromPushWithType = [](const std::optional<std::string>& pushType) {
        RQSharedAnalyticsRider()->trackAppOpenFromPushWithType(pushType);
    };
}

// Construction takes two steps because the ping controller's delegate and the weak pointer below
// need an object already owned by a shared_ptr, which it is not yet inside its constructor.
std::shared_ptr<RQRootContainerViewControllerRider> RQRootContainerViewControllerRider::create()
{
    auto container = std::make_shared<RQRootContainerViewControllerRider>();
    container->m_pingController->setDelegate(container);

    // The seams live in m_deepLinks, a member of the container. Capturing a strong pointer in them
    // would make the container own itself and never be destroyed, so each one locks this weak
    // pointer and answers false, null or nothing when the container is gone.
    std::weak_ptr<RQRootContainerViewControllerRider> weak = container;
    auto& seams = container->m_deepLinks.seams();
    seams.logHandleURL = [](const std::string& url, const std::optional<std::string>& sourceApplication) {
        // The social network's callback carries the rider's access token: only its address is
        // recorded.
        const std::string callback = RQFacebookZero::sharedInstance()->ownBaseURLString();
        RQSharedAnalyticsRider()->logHandleURL(url.starts_with(callback) ? callback : url, sourceApplication);
    };
    seams.socialLoginHandleOpenURL = [](const std::string& url, const std::optional<std::string>& sourceApplication) {
        return RQFacebookZero::sharedInstance()->handleOpenURL(url, sourceApplication);
    };
    seams.musicSignInHandleOpenURL = [](const std::string& url, const std::optional<std::string>& sourceApplication) {
        return RQSpovanAuth::sharedInstance()->handleOpenURL(url, sourceApplication);
    };
    seams.isPanelRootScreen = [weak] {
        auto self = weak.lock();
        return self && self->panelNavigationViewController() != nullptr;
    };
    seams.presentModalPromoCodeViewController = [weak](const std::string& code) {
        if (auto self = weak.lock())
            self->presentModalPromoCodeViewController(code);
    };
    // Null unless the root is the panel and its request screen is an RQRequestViewController, so a
    // link has a request screen to act on only while the panel is up.
    seams.requestViewController = [weak]() -> std::shared_ptr<RQDeepLinkRequestScreen> {
        auto self = weak.lock();
        auto panel = self ? self->panelNavigationViewController() : nullptr;
        return panel ? self->requestViewControllerOf(*panel) : nullptr;
    };
    return container;
}

RQRootContainerViewControllerRider::RQRootContainerViewControllerRider()
    : m_pingController(RQPingControllerRider::create())
{
}

RQRootContainerViewControllerRider::~RQRootContainerViewControllerRider() = default;

std::shared_ptr<RQRootContainerViewControllerRider> RQRootContainerViewControllerRider::self()
{
    return std::static_pointer_cast<RQRootContainerViewControllerRider>(shared_from_this());
}

// The window has two roles: as the base container's delegate it is told about root changes, and as
// the main window it is told by the override of setRootViewController whether it may handle
// reachability changes.
void RQRootContainerViewControllerRider::setMainAppWindow(const std::shared_ptr<RQWindow>& window)
{
    m_mainAppWindow = window;
    setDelegate(window);
}

// Null whenever another kind of screen is the root. The code below uses this both to reach the
// panel and to ask whether it is showing.
std::shared_ptr<RQPanelNavigationViewController> RQRootContainerViewControllerRider::panelNavigationViewController() const
{
    return std::dynamic_pointer_cast<RQPanelNavigationViewController>(rootViewController());
}

std::shared_ptr<RQRequestViewController> RQRootContainerViewControllerRider::requestViewControllerOf(
    const RQPanelNavigationViewController& panel) const
{
    return std::dynamic_pointer_cast<RQRequestViewController>(panel.requestViewController());
}

// The session.

void RQRootContainerViewControllerRider::signupWithAccountInfo(const std::shared_ptr<RQAccountInfo>& accountInfo)
{
    if (accountInfo)
        m_pingController->signUpWithAccountInfo(accountInfo->pingAccountInfo());
}

// The ping controller logs out before the root changes, and the welcome screen then replaces
// whatever was shown.
void RQRootContainerViewControllerRider::logoutWithReason(RQSignOutReason reason)
{
    m_pingController->logoutWithReason(reason);
    showWelcomeVideoViewController(false);
}

// Drops the session that didSelectSignUp prepared with its session hash. Unlike logoutWithReason,
// this does not go through the ping controller.
void RQRootContainerViewControllerRider::cancelAccountCreation()
{
    RQSession::sharedInstance()->clear();
    showWelcomeVideoViewController(false);
}

// The screens.

void RQRootContainerViewControllerRider::showAlipayVerificationViewController()
{
    auto screen = RQAlipayVerificationViewController::create();
    screen->setDelegate(self());
    setRootViewController(screen);
}

void RQRootContainerViewControllerRider::showOTPVerificationViewControllerWithPaymentProfile(
    const RQPaymentProfile& profile)
{
    // The wish for the prompt outlives this screen. If a later ping brings an active payment
    // profile, the panel replaces this screen and its request screen gets the prompt; if the rider
    // closes the screen instead, the delegate call clears the flag before showing the panel.
    m_shouldShowAddMoneyPrompt = true;
    auto screen = RQOTPVerificationViewController::create(profile.uuid().value_or(""));
    screen->setDelegate(self());
    setRootViewController(screen);
}

void RQRootContainerViewControllerRider::showCreateAccountViewController()
{
    auto screen = std::make_shared<RQCreateAccountViewController>();
    screen->setDelegate(self());
    auto navigation = RQNavigationController::create(screen, RQNavigationController::kBackgroundNone);
    navigation->setNavigationBarHidden(true, platform::Animated::No);
    setRootViewController(navigation);
}

void RQRootContainerViewControllerRider::showForceUpgradeViewControllerWithURLString(const std::optional<std::string>& url)
{
    // The upgrade screen is made once and kept, so the check for an already presented one keeps
    // working over repeated pings that ask for the upgrade.
    if (!m_forceUpgradeViewController) {
        m_forceUpgradeViewController = std::make_shared<RQForceUpgradeViewController>();
        m_forceUpgradeViewController->setUpgradeURL(url);
    }
    presentForceUpgradeViewController(platform::Animated::Yes);
}

void RQRootContainerViewControllerRider::presentForceUpgradeViewController(platform::Animated animated)
{
    // Does nothing when no upgrade screen has been made yet or when it is already up, so it can be
    // called after each ping and after each root change without stacking a second one.
    if (!m_forceUpgradeViewController || m_forceUpgradeViewController->presentingViewController())
        return;
    // Over whatever is presented already: a screen that was up first must not keep the rider
    // from the upgrade.
    auto top = rootViewController();
    if (!top)
        return;
    // Walks to the end of the chain of presented screens. If the root presents A and A presents B,
    // the loop stops at B and the upgrade goes over B.
    while (auto presented = top->presentedViewController())
        top = presented;
    top->presentViewController(m_forceUpgradeViewController, animated);
}

void RQRootContainerViewControllerRider::showLoginViewControllerWithEmail(
    const std::optional<std::string>& email, bool showFacebookButton)
{
    auto screen = std::make_shared<RQLoginViewController>(email, showFacebookButton);
    screen->setDelegate(self());
    setRootViewController(screen);
}

void RQRootContainerViewControllerRider::showWelcomeVideoViewController(bool animateLogo)
{
    auto screen = std::make_shared<RQWelcomeVideoViewController>();
    screen->setDelegate(self());
    screen->setAnimateLogo(animateLogo);
    const auto& root = rootViewController();
    // Dissolves only from a different kind of screen. With no root, or from one welcome screen to
    // a new one, the swap is immediate.
    const bool animated = root && !std::dynamic_pointer_cast<RQWelcomeVideoViewController>(root);
    setRootViewController(screen, animated, nullptr);
}

void RQRootContainerViewControllerRider::showPanelNavigationViewController()
{
    // An existing panel is kept, with its request screen and the state in it. The add-money flag
    // is then left as it is, since only a new request screen uses it up.
    if (panelNavigationViewController())
        return;
    m_pingController->sendDeviceTokenIfPossible();

    std::shared_ptr<RQRequestViewController> request;
    // A setting that was never made counts as false and gives the ordinary request screen. Both
    // kinds are handled as RQRequestViewController from here on.
    if (RQDeveloperRider::sharedInstance()->useRequestStateMachine().value_or(false))
        request = RQNewRequestViewController::create();
    else
        request = RQRequestViewController::create();
    request->setDelegate(self());
    // The flag is handed to this one request screen and cleared at once, so a panel built later,
    // for example after a new log-in, does not show the prompt again.
    request->setShouldShowAddMoneyPrompt(m_shouldShowAddMoneyPrompt);
    m_shouldShowAddMoneyPrompt = false;

    auto panel = RQPanelNavigationViewController::create();
    panel->setRequestViewController(request);
    // The completion may run after a dissolve, so it holds the container weakly. It runs once the
    // panel is in place, which is when a link stored earlier can find the request screen. With no
    // earlier root the swap is immediate and the completion runs before this method returns.
    std::weak_ptr<RQRootContainerViewControllerRider> weakSelf = self();
    setRootViewController(panel, rootViewController() != nullptr, [weakSelf](bool) {
        auto container = weakSelf.lock();
        if (container && container->launchTavoURL())
            container->attemptToHandleTavoURL();
    });
}

void RQRootContainerViewControllerRider::attemptToHandleTavoURL()
{
    m_deepLinks.attemptToHandleTavoURL();
}

bool RQRootContainerViewControllerRider::handleDeepLinkWithURL(
    const std::string& url, const std::optional<std::string>& sourceApplication)
{
    return m_deepLinks.handleDeepLinkWithURL(url, sourceApplication);
}

void RQRootContainerViewControllerRider::processRemoteNotificationWithApplicationState(
    platform::ApplicationState state, const platform::Json& userInfo)
{
    RQRemoteNotificationHandler::processRemoteNotificationWithApplicationState(state, userInfo);
}

void RQRootContainerViewControllerRider::showSplashViewController()
{
    setRootViewController(std::make_shared<RQSplashViewController>());
    RQUserLocation::sharedInstance()->start();
    // Only a passed check lets the ping controller go on. Otherwise nothing more is started here
    // and the splash stays as the root.
    if (m_pingController->performLocationServicesCheck())
        m_pingController->locationServicesCheckPassed();
}

void RQRootContainerViewControllerRider::showVerifyAccountViewControllerWithAccountInfo(
    const std::shared_ptr<RQAccountInfo>& accountInfo)
{
    auto screen = RQVerifyAccountViewController::create(accountInfo);
    screen->setDelegate(self());
    auto navigation = RQNavigationController::create(screen, RQNavigationController::kBackgroundNone);
    navigation->setNavigationBarHidden(true, platform::Animated::No);
    setRootViewController(navigation);
}

// The shorter overloads of the base class end here too, so the settings below follow the root
// whichever form a caller uses.
bool RQRootContainerViewControllerRider::setRootViewController(const std::shared_ptr<platform::ViewController>& screen,
    bool animate, platform::Duration duration, const platform::AnimationOptions& options, const Block& setup,
    const Block& animations, Completion completion)
{
    const bool result = RQRootContainerViewController::setRootViewController(
        screen, animate, duration, options, setup, animations, std::move(completion));
    // The three employee modals are allowed only while the panel is the root. This is worked out
    // on each call, even when the screen was already the root and the swap returned false, and it
    // does not wait for an animation to end.
    const bool overPanel = std::dynamic_pointer_cast<RQPanelNavigationViewController>(screen) != nullptr;
    m_pingController->setCanShowEmployeeGetNewAppModal(overPanel);
    m_pingController->setCanShowEmployeeRedirectModal(overPanel);
    m_pingController->setCanShowEmployeeUpgradeModal(overPanel);
    if (auto window = mainAppWindow())
        window->setCanHandleReachabilityChanges(!std::dynamic_pointer_cast<RQSplashViewController>(screen));
    // The window took down what the old root presented; the upgrade stays until the service no
    // longer asks for it.
    if (result && m_forceUpgradeRequested)
        presentForceUpgradeViewController(platform::Animated::No);
    return result;
}

// After each ping.

void RQRootContainerViewControllerRider::pingControllerProcessedPingResponse(RQPingControllerRider&,
    const std::shared_ptr<const platform::Json>& response, bool statusChanged, std::int32_t oldStatus)
{
    // Known before the root changes below, so that a new root gets the upgrade over it only while
    // this answer asks for it.
    const auto forceUpgrade = validatedDouble(response.get(), "forceUpgrade", kCallerClass, std::nullopt);
    // A missing value or 0 means no upgrade is asked for; any other number, such as 1, asks for
    // it. The flag is rewritten on each ping, so an answer without it ends the demand.
    m_forceUpgradeRequested = forceUpgrade && *forceUpgrade != 0;

    auto rider = RQSharedRider();
    // Three cases follow. A valid status shows or refreshes the panel, a status that has just
    // become invalid ends the session, and one that was invalid before and still is leaves the
    // root alone.
    if (rider->isStatusValid()) {
        const auto config = RQSharedAppConfigRider();
        if (rider->registrationStatus() == kRQRegistrationStatusRideNow
            && !(config->enableRideNow() && config->enableApplePay())) {
            // The guest must sign up. The ping stops as at a log out: a later answer with a valid
            // status would otherwise put the panel back over the sign-up screen.
            if (const auto& server = m_pingController->dispatchServer())
                server->stopPing();
            rider->clearToken();
            showCreateAccountViewController();
            return;
        }
        // True means that a verification screen holds the root, so the panel is neither built nor
        // laid out on this ping. Otherwise a running panel is laid out for the new state, and any
        // other root, such as the splash or the log-in screen, gives way to a new panel.
        if (!applyVerificationDetour()) {
            if (auto panel = panelNavigationViewController()) {
                if (auto request = requestViewControllerOf(*panel))
                    request->layoutForState(true);
            } else {
                showPanelNavigationViewController();
            }
        }
        // Only on a change: pings keep arriving while the status stays the same, and each would
        // otherwise start or stop the peer search again.
        if (statusChanged)
            applyProximity();
    } else if (statusChanged) {
        m_pingController->performPingLogoutAndClearObjects();
        // A previous status other than 0 means a rider was in use until now, so this becomes a
        // full log out with a reason. A previous 0 matters only while the splash is waiting.
        if (oldStatus != 0) {
            // Kept in a local because the log out below replaces the root, after which
            // panelNavigationViewController() answers null. The panel's background screen is
            // dismissed before that change and released after it.
            auto panel = panelNavigationViewController();
            if (panel && panel->backgroundViewController())
                panel->backgroundViewController()->dismissViewControllerAnimated(platform::Animated::No);
            RQSharedRootContainerRider()->logoutWithReason(RQSignOutReason::PingResponseStatusUnknown);
            if (panel)
                panel->setBackgroundViewController(nullptr);
        } else if (std::dynamic_pointer_cast<RQSplashViewController>(rootViewController())) {
            // Without a rider the splash would wait for ever: the rider starts again from the
            // welcome screen, with the ping stopped as after a log out.
            if (const auto& server = m_pingController->dispatchServer())
                server->stopPing();
            showWelcomeVideoViewController(false);
        }
    }

    // Looked up afresh because the steps above may have changed the root. A panel built on this
    // ping gets its first model update here, and one removed by a log out gets none.
    auto panel = panelNavigationViewController();
    auto request = panel ? requestViewControllerOf(*panel) : nullptr;
    if (request)
        request->didUpdateModelWithPing();

    if (m_forceUpgradeRequested) {
        showForceUpgradeViewControllerWithURLString(
            validatedString(response.get(), "forceUpgradeUrl", kCallerClass, std::nullopt));
    } else if (request) {
        // The pending modal waits while an upgrade is asked for, so the two do not compete to be
        // presented on the same ping.
        request->showPendingModal();
    }
}

// Sends a rider who has no active payment profile, but at least one inactive, to verify it.
// Returns true when the verification screen is the root, whether it was there already or has just
// been put up, and false when the panel may be shown.
bool RQRootContainerViewControllerRider::applyVerificationDetour()
{
    auto rider = RQSharedRider();
    const auto& active = rider->paymentProfiles();
    const auto& inactive = rider->inactivePaymentProfiles();
    // One active profile is enough to skip verification. A list that is absent counts the same as
    // an empty one, for active and inactive profiles alike.
    if ((active && !active->empty()) || !inactive || inactive->empty())
        return false;
    // The first Alipay or Paytm profile in the list decides, and other kinds are passed over. With
    // a card first, then Paytm, then Alipay, the card is skipped and Paytm leads to the OTP screen
    // without Alipay being looked at.
    for (const auto& profile : *inactive) {
        if (std::dynamic_pointer_cast<RQAlipayPaymentProfile>(profile)) {
            if (m_hasShownAlipayVerification)
                return false;
            // Each ping comes through here while the rider is still verifying. Without this test
            // every answer would replace the screen with a new one and lose what was entered.
            if (!std::dynamic_pointer_cast<RQAlipayVerificationViewController>(rootViewController()))
                showAlipayVerificationViewController();
            return true;
        }
        if (std::dynamic_pointer_cast<RQPaytmPaymentProfile>(profile)) {
            if (m_hasShownOTPVerification)
                return false;
            if (!std::dynamic_pointer_cast<RQOTPVerificationViewController>(rootViewController()))
                showOTPVerificationViewControllerWithPaymentProfile(*profile);
            return true;
        }
    }
    return false;
}

void RQRootContainerViewControllerRider::applyProximity()
{
    // A seam function that nobody has filled counts as no support, so neither branch below runs.
    const auto& seam = RQProximityServiceRiderSeam::shared();
    if (!seam.supportsProximity || !seam.supportsProximity() || RQSharedAppConfigRider()->disableProximityDetection())
        return;
    if (RQSharedRider()->status() == kRiderStatusWaitingForPickup) {
        // The service is made at the first wait for a pickup and kept afterwards, so later trips
        // reuse it. It stays null when the seam has no way to create one, and then nothing is
        // started.
        if (!m_proximityService && seam.create)
            m_proximityService = seam.create();
        if (m_proximityService)
            m_proximityService->startDiscoveringPeersWithTripId(RQTripRider::sharedInstance()->tripId().value_or(""));
    } else if (m_proximityService) {
        // Leaving the waiting status stops the search and drops the connections already made, but
        // keeps the service for the next pickup.
        m_proximityService->stopDiscoveringPeers();
        m_proximityService->disconnectAllPeers();
    }
}

// The screens' delegates.

void RQRootContainerViewControllerRider::alipayVerificationViewControllerDidCancel(RQAlipayVerificationViewController&)
{
    // Set before the panel is shown. Without it the next ping would find the profile still
    // inactive and put the verification screen back over the panel.
    m_hasShownAlipayVerification = true;
    showPanelNavigationViewController();
}

void RQRootContainerViewControllerRider::otpVerificationViewControllerDidCloseWithViewController(
    RQOTPVerificationViewController&)
{
    m_hasShownOTPVerification = true;
    // Must come before the panel is shown, because showPanelNavigationViewController reads the
    // flag that was set when this screen opened. A rider who closes the screen therefore gets no
    // add-money prompt.
    m_shouldShowAddMoneyPrompt = false;
    showPanelNavigationViewController();
}

void RQRootContainerViewControllerRider::createAccountViewControllerDidClickCancel(RQCreateAccountViewController&)
{
    RQSharedRootContainerRider()->cancelAccountCreation();
}

void RQRootContainerViewControllerRider::createAccountViewControllerRequiresSignupWithAccountInfo(
    RQCreateAccountViewController&, const std::shared_ptr<RQAccountInfo>& accountInfo)
{
    showVerifyAccountViewControllerWithAccountInfo(accountInfo);
}

void RQRootContainerViewControllerRider::didCancelLogin(RQLoginViewController&)
{
    showWelcomeVideoViewController(false);
}

void RQRootContainerViewControllerRider::didLogin(RQLoginViewController&)
{
    // No screen is changed here. The log-in screen stays until a ping with a valid status brings
    // the panel or a verification screen through pingControllerProcessedPingResponse.
    m_pingController->reRegisterForPushNotifications();
}

void RQRootContainerViewControllerRider::loginViewControllerRequiresSignupWithAccountInfo(
    RQLoginViewController&, const std::shared_ptr<RQAccountInfo>& accountInfo)
{
    showVerifyAccountViewControllerWithAccountInfo(accountInfo);
}

// Submitting the promo code and closing its modal both end here. The root is asked because
// presentModalPromoCodeViewController presents the modal from it.
void RQRootContainerViewControllerRider::dismissPresentedFromRoot()
{
    if (const auto& root = rootViewController())
        root->dismissViewControllerAnimated(platform::Animated::Yes);
}

void RQRootContainerViewControllerRider::presentModalPromoCodeViewController(const std::string& code)
{
    const auto& root = rootViewController();
    if (!root)
        return;
    // Nothing is sent before the rider presses return: the link only fills the code in.
    auto modal = RQModalPromoCodeViewController::create(1);
    // The container takes both delegate roles of the modal: one hears that it was closed, the
    // other that a code was submitted.
    modal->setModalDelegate(std::static_pointer_cast<RQModalViewControllerDelegate>(self()));
    modal->setDelegate(std::static_pointer_cast<RQModalPromoCodeViewControllerDelegate>(self()));
    modal->promoCodeView()->setPromoCode(code);
    root->presentViewController(modal, platform::Animated::Yes);
}

void RQRootContainerViewControllerRider::modalPromoCodeViewControllerDidSubmitPromoCode(RQModalPromoCodeViewController&,
    const std::string&, const std::string&, const std::string&, const std::optional<std::string>&)
{
    dismissPresentedFromRoot();
}

void RQRootContainerViewControllerRider::didCloseModalViewController(RQModalViewController&)
{
    dismissPresentedFromRoot();
}

void RQRootContainerViewControllerRider::verifyAccountViewControllerDidClickCancel(RQVerifyAccountViewController&)
{
    RQSharedRootContainerRider()->cancelAccountCreation();
}

void RQRootContainerViewControllerRider::verifyAccountViewControllerRequiresSignInWithEmail(
    RQVerifyAccountViewController&, const std::optional<std::string>& email)
{
    // The email is passed on to the log-in screen and the Facebook button is left out, while a
    // log-in chosen on the welcome screen starts with no email and has the button.
    showLoginViewControllerWithEmail(email, false);
}

void RQRootContainerViewControllerRider::didSelectLogin(RQWelcomeVideoViewController&)
{
    RQUserLocation::sharedInstance()->start();
    showLoginViewControllerWithEmail(std::nullopt, true);
}

void RQRootContainerViewControllerRider::rideNow()
{
    // The shared rider is switched to riding as a guest before the splash starts the location
    // check that can set the ping controller going.
    RQSharedRider()->rideNow();
    showSplashViewController();
}

void RQRootContainerViewControllerRider::didSelectRideNow(RQWelcomeVideoViewController&)
{
    // Once the rider has answered the location question, either way, there is nothing to wait for
    // and the ride starts at once. While it is undetermined, starting the location below comes
    // first and the ride follows the change of status.
    if (platform::LocationSource::shared().authorizationStatus() != platform::AuthorizationStatus::NotDetermined) {
        rideNow();
        return;
    }
    RQUserLocation::sharedInstance()->start();
    // One token: asking again while waiting still rides once.
    m_authorizationObservation = platform::NotificationCenter::defaultCenter().addObserver(
        kRQUserAuthorizationStatusChangedNotification, nullptr, [this](const platform::Notification&) {
            // Locals: ending the observation may destroy this handler.
            auto container = self();
            container->m_authorizationObservation.reset();
            container->rideNow();
        });
}

void RQRootContainerViewControllerRider::didSelectSignUp(RQWelcomeVideoViewController&)
{
    RQUserLocation::sharedInstance()->start();
    // The session hash is made and saved before the sign-up screen appears; cancelling the sign-up
    // clears the session again.
    RQSession::sharedInstance()->generateAndSaveSessionHash();
    showCreateAccountViewController();
}

void RQRootContainerViewControllerRider::requestViewControllerNewPickupLocation(RQRequestViewController&,
    const std::shared_ptr<RQLocation>& location, const std::optional<std::string>& vehicleViewId,
    const std::optional<std::string>& analyticsReason)
{
    if (!location)
        return;
    const auto& type = location->type();
    // A place of these two types is geocoded before anything else. Any other type goes straight to
    // the ping controller at the end of this method.
    if (type == "manual" || type == "external") {
        const auto& reverseGeocode = RQGeocoderSeam::shared().reverseGeocode;
        if (!reverseGeocode)
            return;
        // The server's geocoder answers with a ping at the pin, which the following pings keep.
        // The device's own asks no server: the service must still hear of the new pickup, or the
        // pings would go on from the old place and the ETAs shown would be the old place's.
        const bool systemGeocoder = RQAppConfigRider::sharedInstance()->geocodeService() == "apple";
        std::weak_ptr<RQRootContainerViewControllerRider> weakSelf = self();
        // The location is held strongly, so its address is filled in even if the container has
        // gone by the time the answer comes. The container is held weakly, and without it no new
        // pickup is sent.
        reverseGeocode(location->locationCoordinate2D(),
            [location, systemGeocoder, weakSelf, vehicleViewId, analyticsReason](
                const std::shared_ptr<RQReverseGeocode>& answer) {
                // A null answer leaves the location as it was, but with the device's geocoder the
                // pickup is still sent below. For a "manual" place with the service set to
                // "apple", the answer is applied first and the location's position is then sent;
                // with another service only the update happens here.
                if (answer)
                    location->updateWithReverseGeocode(*answer);
                auto container = weakSelf.lock();
                if (systemGeocoder && container && container->m_pingController)
                    // After the answer: a geocode that snaps the pin moves the pickup first.
                    container->m_pingController->requestNewPickupLocation(
                        location->location(), vehicleViewId, analyticsReason, nullptr, nullptr);
            });
        return;
    }
    m_pingController->requestNewPickupLocation(location->location(), vehicleViewId, analyticsReason, nullptr, nullptr);
}

} // namespace rider
