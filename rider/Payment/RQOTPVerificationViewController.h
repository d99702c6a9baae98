#pragma once

// The full-screen step that activates a wallet payment profile the service created inactive: the
// rider types the one-time code the service sent and the screen posts it to the profile's
// validation endpoint; a new code is asked for only when the rider taps resend. The screen is built
// for one profile, named by its uuid, and never removes itself: its delegate pops, dismisses or
// replaces it. Main thread only.
//
//   auto code = RQOTPVerificationViewController::create(profileUUID);
//   code->setDelegate(weakSelf);     // hears the cancel and, after the rider refresh, the success
//   navigationController()->pushViewController(code, platform::Animated::Yes);
//
// Only digits are taken, up to ten; Verify is enabled exactly while the field holds a code. A code
// the service refuses brings the wrong-code alert, while a failure of the network or the service
// brings the network error alert, so that a rider is never told a good code is wrong.

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
struct Error;
class Label;
class LayoutConstraint;
class TapGestureRecognizer;
} // namespace platform

namespace rider {

class RQButton;
class RQHttpClient;
class RQOTPVerificationViewController;
struct RQHttpClientResponse;

class RQOTPVerificationViewControllerDelegate {
public:
    virtual ~RQOTPVerificationViewControllerDelegate() = default;
    // The rider tapped cancel.
    virtual void otpVerificationViewControllerDidCloseWithViewController(RQOTPVerificationViewController&)
        = 0;
    // The code was accepted and the rider refresh has ended, whatever its outcome: always success
    // and no error. A delegate that does not answer leaves the screen to the next processed ping.
    virtual void otpVerificationViewControllerDidFinishVerficationWithSuccess(
        RQOTPVerificationViewController&, bool success, const platform::Error* error)
    {
        (void)success;
        (void)error;
    }
};

class RQOTPVerificationViewController final : public RQViewController,
                                              public RQTitleBarDelegate,
                                              public platform::TextFieldDelegate,
                                              public platform::GestureRecognizerDelegate {
public:
    // The longest code the field takes.
    static constexpr std::size_t kMaximumCodeLength = 10;
    // How long the resend button stays disabled after a tap.
    static constexpr platform::Duration kResendPause = std::chrono::milliseconds(500);

    // initWithPaymentProfileUUID: the screen makes its own HTTP client for its two requests.
    static std::shared_ptr<RQOTPVerificationViewController> create(std::string paymentProfileUUID);
    explicit RQOTPVerificationViewController(std::string paymentProfileUUID);
    ~RQOTPVerificationViewController() override;

    const std::string& paymentProfileUUID() const { return m_paymentProfileUUID; }
    std::weak_ptr<RQOTPVerificationViewControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQOTPVerificationViewControllerDelegate> d) { m_delegate = std::move(d); }

    // None before the view loads.
    const std::shared_ptr<platform::Label>& callToActionLabel() const { return m_callToActionLabel; }
    const std::shared_ptr<platform::Label>& otpSentLabel() const { return m_otpSentLabel; }
    const std::shared_ptr<platform::TextField>& otpInputTextField() const { return m_otpInputTextField; }
    const std::shared_ptr<RQButton>& verifyButton() const { return m_verifyButton; }
    const std::shared_ptr<RQButton>& resendButton() const { return m_resendButton; }

    // Whether the screen is one of the tall phone screens (568, 667 or 736 points high), where the
    // keyboard comes up at once and the header never moves.
    static bool isIphone5OrAbove();

    // RQAnalyticsizing
    std::optional<std::string> analyticsImpressionEventName() const override { return "wallet_otp_auth"; }
    // platform::ViewController
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // RQTitleBarDelegate: the cancel button.
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;
    // platform::TextFieldDelegate: the code entry rule.
    bool shouldChangeCharactersInRange(
        platform::TextField&, platform::TextRange, std::string_view replacement) override;
    // platform::GestureRecognizerDelegate: a tap on a button or the field is theirs, not the
    // background's.
    bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer&, const platform::Touch&) override;

private:
    void verifyOTP();
    void resendOTPText();
    void verificationAnswered(const RQHttpClientResponse&);
    void verificationFailed(const RQHttpClientResponse&);
    void refreshRiderAfterVerification();
    void alertIncorrectOneTimePassword();
    void keyboardWillShow(const platform::Notification&);
    void keyboardWillHide(const platform::Notification&);
    void moveCallToActionLabel(const platform::Notification&, bool keyboardShows);
    std::optional<std::string> endpointURL(const char* action) const;

    const std::string m_paymentProfileUUID;
    std::shared_ptr<RQHttpClient> m_httpClient;
    std::weak_ptr<RQOTPVerificationViewControllerDelegate> m_delegate;
    std::shared_ptr<platform::Label> m_callToActionLabel;
    std::shared_ptr<platform::Label> m_otpSentLabel;
    std::shared_ptr<platform::TextField> m_otpInputTextField;
    std::shared_ptr<RQButton> m_verifyButton;
    std::shared_ptr<RQButton> m_resendButton;
    std::shared_ptr<platform::TapGestureRecognizer> m_tapRecognizer;
    // The header's top and side constraints, remade while the keyboard is up on short screens.
    std::vector<std::shared_ptr<platform::LayoutConstraint>> m_callToActionConstraints;
    bool m_keyboardRaisedOnce { false };
    std::shared_ptr<platform::DelayedBlock> m_resendPause;
    std::vector<platform::ObserverToken> m_keyboardObservers; // Last: removed first.
};

} // namespace rider
