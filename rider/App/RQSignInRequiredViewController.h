#pragma once

// The sign-in-required screen: a guest's ride request ran into an account the service already
// knows (the guest's e-mail address or mobile number belongs to it). It greets the rider, shows
// the known identifier and offers three ways on: sign into that account with its password, say
// the account is someone else's ("not me"), or open the forgot-password page. Signing in keeps the
// guest's token until the service hands over the account's. The host, the request screen, hears
// the outcome and dismisses the screen. Main thread only.
//
//   auto screen = std::make_shared<RQSignInRequiredViewController>("ann@example.com", 0);
//   screen->setDelegate(requestScreen);

#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TextField.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Label;
class ScrollView;
}

namespace rider {

class RQAvatarHeaderView;
class RQButton;
class RQInsetTextField;
class RQSignInRequiredViewControllerDelegate;

class RQSignInRequiredViewController final : public RQViewController,
                                             public RQTitleBarDelegate,
                                             public platform::TextFieldDelegate {
public:
    // `conflictType` 0: the identifier is an e-mail address; any other: another kind (a number).
    RQSignInRequiredViewController(std::string knownAccountIdentifier, unsigned conflictType);
    ~RQSignInRequiredViewController() override;

    std::weak_ptr<RQSignInRequiredViewControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQSignInRequiredViewControllerDelegate> d) { m_delegate = std::move(d); }
    const std::string& knownAccountIdentifier() const { return m_knownAccountIdentifier; }
    unsigned conflictType() const { return m_conflictType; }
    const std::shared_ptr<platform::ScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<RQInsetTextField>& emailField() const { return m_emailField; }
    const std::shared_ptr<RQInsetTextField>& passwordField() const { return m_passwordField; }
    const std::shared_ptr<RQAvatarHeaderView>& avatarHeaderView() const { return m_avatarHeaderView; }
    const std::shared_ptr<RQButton>& notMeButton() const { return m_notMeButton; }
    const std::shared_ptr<RQButton>& signInButton() const { return m_signInButton; }
    const std::shared_ptr<RQButton>& forgotPasswordButton() const { return m_forgotPasswordButton; }

    std::optional<std::string> analyticsImpressionEventName() const override { return "sign_in_required"; }
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;
    bool textFieldShouldReturn(platform::TextField&) override;

private:
    void keyboardFrameWillChange(const platform::Notification&);
    void notMeButtonPressed();
    void signInButtonPressed();
    void forgotPasswordButtonPressed();

    std::weak_ptr<RQSignInRequiredViewControllerDelegate> m_delegate;
    std::string m_knownAccountIdentifier;
    unsigned m_conflictType;
    std::shared_ptr<platform::ScrollView> m_scrollView;
    std::shared_ptr<RQAvatarHeaderView> m_avatarHeaderView;
    std::shared_ptr<platform::Label> m_messageLabel;
    std::shared_ptr<RQInsetTextField> m_emailField;
    std::shared_ptr<RQInsetTextField> m_passwordField;
    std::shared_ptr<RQButton> m_notMeButton;
    std::shared_ptr<RQButton> m_signInButton;
    std::shared_ptr<RQButton> m_forgotPasswordButton;
    std::vector<platform::ObserverToken> m_keyboardObservers;
};

} // namespace rider
