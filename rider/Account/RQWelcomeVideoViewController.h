#pragma once

// The first screen a signed-out rider sees: over the looping background video the logo draws
// itself in and the choices appear, log in and either sign up or ride now (ride now only where the
// device, the service's configuration and the rider's cloud account allow a guest ride paid by the
// payment sheet). The screen decides nothing about what follows: it fades its content out and tells
// its delegate the choice. Before the sign-up and ride-now choices it may instead send the rider to
// the web address the service gave in answer to "SignUpRedirect" (only an http or https address);
// that answer is asked again, in the background, when the one kept is missing or more than ten
// minutes old. The video pauses in the background; back in the foreground everything shows at once
// and the video plays again. Hides the status bar. Main thread only.
//
//   auto welcome = std::make_shared<rider::RQWelcomeVideoViewController>();
//   welcome->setDelegate(container);
//   welcome->setAnimateLogo(true);          // the intro plays once the screen has appeared
//   container->setRootViewController(welcome);

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "rider/UI/RQAnalyticsViewController.h"
#include "rider/UI/RQStatusBar.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class MoviePlayer;
class ShapeLayer;
} // namespace platform

namespace rider {

class RQButton;
class RQLogoSpriteImageView;
class RQWelcomeVideoViewController;

class RQWelcomeVideoViewControllerDelegate {
public:
    virtual ~RQWelcomeVideoViewControllerDelegate() = default;
    virtual void didSelectLogin(RQWelcomeVideoViewController&) = 0;
    virtual void didSelectRideNow(RQWelcomeVideoViewController&) = 0;
    virtual void didSelectSignUp(RQWelcomeVideoViewController&) = 0;
};

// The last answer to "SignUpRedirect", whole, and the time it was kept (seconds since 1970); both
// are written together.
inline constexpr const char* kRQSignUpRedirectResponseKey = "tavo-come-sign-up-redirect-response";
inline constexpr const char* kRQSignUpRedirectResponseTimeKey = "tavo-welcome-sign-up-redirect-response-time";

class RQWelcomeVideoViewController final : public RQAnalyticsViewController, public RQStatusBar {
public:
    // A kept answer older than this is asked for again.
    static constexpr platform::Duration kSignUpRedirectMaxAge = std::chrono::minutes(10);
    static constexpr double kLogoOffsetY = -30;
    static constexpr double kRingRadius = 140;
    static constexpr double kRingLineWidth = 8;
    static constexpr double kVideoPlaybackRate = 0.9;

    // Whether ride-now is offered: the payment sheet can pay here, the configuration switches on
    // the payment sheet and ride-now, and the cloud account is available, asked in that order.
    // Computed afresh at each call; the buttons take it once, when they are built.
    static bool showRideNowButtons();

    RQWelcomeVideoViewController();
    ~RQWelcomeVideoViewController() override;

    std::shared_ptr<RQWelcomeVideoViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQWelcomeVideoViewControllerDelegate> d) { m_delegate = std::move(d); }
    // YES: the intro plays once the screen has appeared; NO: everything shows as it appears.
    bool animateLogo() const { return m_animateLogo; }
    void setAnimateLogo(bool animate) { m_animateLogo = animate; }
    // The buttons are built once, on first show, and stay built.
    bool loginButtonsSetUp() const { return m_loginButtonsSetUp; }
    void setLoginButtonsSetUp(bool setUp) { m_loginButtonsSetUp = setUp; }

    const std::shared_ptr<platform::MoviePlayer>& moviePlayer() const { return m_moviePlayer; }
    const std::shared_ptr<RQLogoSpriteImageView>& logoImageView() const { return m_logoImageView; }
    const std::shared_ptr<platform::ShapeLayer>& dotExplodeLayer() const { return m_dotExplodeLayer; }
    // Only one of the ride-now and register buttons is ever built.
    const std::shared_ptr<RQButton>& signInButton() const { return m_signInButton; }
    const std::shared_ptr<RQButton>& rideNowButton() const { return m_rideNowButton; }
    const std::shared_ptr<RQButton>& registerButton() const { return m_registerButton; }

    // "welcome_screen" when ride-now is offered, "welcome_screen_ride_now" when it is not.
    std::optional<std::string> analyticsImpressionEventName() const override;
    bool prefersStatusBarHidden() const override { return true; }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    using Completion = std::function<void()>;

    void setUpButtonsIfNeeded();
    void layOutButtons();
    void setButtonsAlpha(double);
    void showUIElements(bool animated, Completion);
    void hideUIElements(bool animated, Completion);
    // Leaves (animated), then tells the delegate through `tell`; later taps are ignored.
    void leaveAndTell(void (RQWelcomeVideoViewControllerDelegate::*tell)(RQWelcomeVideoViewController&));
    void loginButtonAction();
    void registerButtonAction();
    void rideNowButtonAction();
    // Opens the kept redirect address when there is a usable one; true when it did.
    bool openSignUpRedirect();
    void refreshSignUpRedirectIfNeeded();
    void willEnterForeground(const platform::Notification&);
    void didEnterBackground(const platform::Notification&);

    std::weak_ptr<RQWelcomeVideoViewControllerDelegate> m_delegate;
    bool m_animateLogo { false };
    bool m_loginButtonsSetUp { false };
    bool m_rideNowOffered { false }; // As the buttons were built.
    bool m_leaving { false };
    std::shared_ptr<platform::MoviePlayer> m_moviePlayer;
    std::shared_ptr<RQLogoSpriteImageView> m_logoImageView;
    std::shared_ptr<platform::ShapeLayer> m_dotExplodeLayer;
    std::shared_ptr<RQButton> m_signInButton;
    std::shared_ptr<RQButton> m_rideNowButton;
    std::shared_ptr<RQButton> m_registerButton;
    platform::ObserverToken m_foregroundObservation;
    platform::ObserverToken m_backgroundObservation;
};

} // namespace rider
