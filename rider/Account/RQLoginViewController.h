#pragma once

// The screen on which a rider who has an account signs in: with e-mail address and password
// ("Login"), or with the social network's identity ("AuthenticateThirdParty"). Both answers are
// handled as ping answers before the screen sees them, so a rider signed in moves on by the root
// container's usual state switch; the screen only tells its delegate. It never removes itself.
//
// A sign-in that needs the rider's position waits for the first fix, at most 15 seconds, and each
// press of "done" sends at most one "Login". The rider's session token is left alone while a
// sign-in runs ("Login" and "AuthenticateThirdParty" go without one anyway): a refused or failed
// sign-in keeps the guest who tried it signed in as before, and a good answer brings its own token.
//
// The password is held by the form only while the screen shows, wiped when the rider leaves or
// signs in, and reaches the service only as its digest; the social token only passes through to
// the service. Main thread only.
//
//   auto login = std::make_shared<rider::RQLoginViewController>(std::nullopt, true);
//   login->setDelegate(weak_from_this());
//   container->setRootViewController(login);

#include "rider/Account/RQAccountInfo.h"
#include "rider/UI/RQInputTableView.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SecretText.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
class GestureRecognizerDelegate;
class ImageView;
class TapGestureRecognizer;
class Timer;
} // namespace platform

namespace rider {

class RQButton;
class RQEmailInput;
class RQLineBoundedLabel;
class RQLoginViewController;
class RQPasswordInput;

// What an answer to "Login" or "AuthenticateThirdParty" means for the screen: signed in, a sign-up
// the service asks for (with its record), or a refusal with the text to show.
struct RQSignInAnswerOutcome {
    enum class Kind { SignedIn, SignupRequired, Refused };
    Kind kind { Kind::Refused };
    std::shared_ptr<RQAccountInfo> accountInfo; // SignupRequired only
    std::string refusalText; // Refused only: the answer's "description", else "login_error_message"
};
// Any answer but a JSON object with "messageType" "OK" is a refusal. An "OK" answer asks for a
// sign-up only to a social sign-in (`socialAccessToken`, the token it was sent with; none for
// "Login") holding a "signupRequired" object with a "fields" object: its record then carries the
// identity type "facebook" and a copy of that token, which the sign-up form sends on.
RQSignInAnswerOutcome RQSignInAnswerOutcomeOf(const platform::Json* answer, const platform::SecretText* socialAccessToken);

class RQLoginViewControllerDelegate {
public:
    virtual ~RQLoginViewControllerDelegate() = default;
    // The rider cancelled.
    virtual void didCancelLogin(RQLoginViewController&) = 0;
    // The e-mail sign-in succeeded.
    virtual void didLogin(RQLoginViewController&) = 0;
    // The social identity has no account yet: the service asks for a sign-up with this record.
    virtual void loginViewControllerRequiresSignupWithAccountInfo(RQLoginViewController&, const std::shared_ptr<RQAccountInfo>&) = 0;
};

class RQLoginViewController final : public RQViewController, public RQTitleBarDelegate, public RQInputTableViewDelegate {
public:
    static constexpr platform::Duration kLocationTimeout = std::chrono::seconds(15);
    static constexpr std::size_t kMinimumPasswordLength = 5;
    // The service's page where a rider who forgot the password sets a new one.
    static constexpr const char* kForgotPasswordURL = "https://www.tavo.com/forgot-password";
    // The user-defaults key of the last e-mail submitted here.
    static constexpr const char* kUsernameDefaultsKey = "username";

    // `email` prefills the e-mail row (else the last e-mail submitted); the social button shows
    // only when asked for and the rider is neither in mainland China nor of its locale.
    RQLoginViewController(std::optional<std::string> email, bool showFacebookButton);
    ~RQLoginViewController() override;

    const std::optional<std::string>& email() const { return m_email; }
    bool forceHideFacebookButton() const { return m_forceHideFacebookButton; }
    bool shouldShowFacebookButton() const { return m_shouldShowFacebookButton; }
    bool waitingForLocation() const { return m_waitingForLocation; }
    const std::optional<platform::TimePoint>& signInRequestDate() const { return m_signInRequestDate; }
    bool hasLocationTimeoutTimer() const { return m_locationTimeoutTimer != nullptr; }

    std::weak_ptr<RQLoginViewControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQLoginViewControllerDelegate> d) { m_delegate = std::move(d); }

    // The parts; the views are none before the view loads.
    const std::shared_ptr<RQEmailInput>& emailInput() const { return m_emailInput; }
    const std::shared_ptr<RQPasswordInput>& passwordInput() const { return m_passwordInput; }
    const std::shared_ptr<RQInputTableView>& inputTableView() const { return m_inputTableView; }
    const std::shared_ptr<RQButton>& facebookButton() const { return m_facebookButton; }
    const std::shared_ptr<RQLineBoundedLabel>& orLineBoundedLabel() const { return m_orLineBoundedLabel; }
    const std::shared_ptr<RQButton>& forgotPasswordButton() const { return m_forgotPasswordButton; }

    void updateStrings();

    // RQAnalyticsViewController
    std::optional<std::string> analyticsImpressionEventName() const override { return "sign_in"; }
    // platform::ViewController
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    // RQTitleBarDelegate: "cancel" and "done".
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;
    // RQInputTableViewDelegate
    bool inputTableViewDidChangeCharactersInInput(RQInputTableView&, RQInput&, const std::string& newString) override;
    bool inputTableViewDidCompleteLastInput(RQInputTableView&, RQInput&) override;

private:
    void showViews(std::function<void()> completion);
    void hideViews(std::function<void()> completion);
    // The title bar, social button, divider, form and forgot-password button, over 0.4 s.
    void fadeViews(double alpha, std::function<void()> completion);
    void updateDoneButton();
    void facebookButtonTouchUpInside();
    void forgotPasswordButtonAction();
    void performLoginChecks();
    void performLogin();
    void performAuthenticateWithFacebookAccessToken(const platform::SecretText& accessToken);
    void logSignInRequest(const std::string& requestGuid, long statusCode);
    void locationTimeout(platform::Timer&);
    void appDidEnterBackground(const platform::Notification&);
    void locationManagerLocationChanged(const platform::Notification&);
    void viewDidReceiveTap();
    void keyboardWillShow(const platform::Notification&);
    void keyboardWillHide(const platform::Notification&);
    // Moves the form to `formTop` and fades the social button and divider to `socialAlpha` along
    // with the keyboard.
    void moveFormWithKeyboard(
        const platform::Notification&, double formTop, double socialAlpha, std::function<void()> completion);
    // The social button's place when shown, and the form's and forgot-password button's below it.
    double facebookButtonTop() const;
    double formTopBelowDivider() const;
    // Forgets the typed password everywhere the screen holds it.
    void wipePassword();
    void showAlert(const std::string& titleKey, const std::string& message);

    std::optional<std::string> m_email;
    bool m_forceHideFacebookButton { false };
    bool m_shouldShowFacebookButton { false };
    std::weak_ptr<RQLoginViewControllerDelegate> m_delegate;
    std::shared_ptr<RQEmailInput> m_emailInput;
    std::shared_ptr<RQPasswordInput> m_passwordInput;
    std::shared_ptr<RQInputTableView> m_inputTableView;
    std::shared_ptr<platform::ImageView> m_gridView;
    std::shared_ptr<RQButton> m_facebookButton;
    std::shared_ptr<RQLineBoundedLabel> m_orLineBoundedLabel;
    std::shared_ptr<RQButton> m_forgotPasswordButton;
    std::shared_ptr<platform::TapGestureRecognizer> m_tapRecognizer;
    std::shared_ptr<platform::GestureRecognizerDelegate> m_tapFilter;
    std::optional<platform::TimePoint> m_signInRequestDate;
    bool m_waitingForLocation { false };
    bool m_focusedOnce { false };
    double m_laidOutWidth { 0 };
    std::shared_ptr<platform::Timer> m_locationTimeoutTimer;
    // Last members: destroyed first, so no notification reaches a screen going away.
    platform::ObserverToken m_backgroundObserver;
    platform::ObserverToken m_locationObserver;
    platform::ObserverToken m_keyboardShowObserver;
    platform::ObserverToken m_keyboardHideObserver;
};

} // namespace rider
