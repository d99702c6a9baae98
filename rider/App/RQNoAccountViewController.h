#pragma once

// The prompt a rider without a full account sees where a registered rider sees the account menu
// (style 0) or the list of payment cards (style 1): a ride-now guest, or a rider known only
// through a wallet (`partiallyRegistered`). It invites the rider to register, to log into an
// existing account or, for the wallet rider, to set a password or start over as someone else
// ("not me"). It is the root of a navigation stack and pushes the sign-up and log-in screens onto
// it; its delegate hears one result: 0 cancelled, 1 logged in, 2 signed up. Main thread only.
//
//   auto prompt = std::make_shared<RQNoAccountViewController>(0, status == kRQRegistrationStatusApplePayAuthenticated);
//   prompt->setDelegate(panel);

#include "rider/Account/RQCreateAccountViewController.h"
#include "rider/Account/RQLoginViewController.h"
#include "rider/Account/RQVerifyAccountViewController.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Seam.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Label;
}

namespace rider {

class RQAvatarHeaderView;
class RQButton;
class RQNoAccountViewControllerDelegate;

// The set-password alert the wallet rider's register button shows (the guest screens fill it
// with the account's alert); its completion hears true once the password is stored, false when
// the rider cancelled.
struct RQNoAccountScreenSeam : platform::SeamHolder<RQNoAccountScreenSeam> {
    platform::Seam<void(std::function<void(bool stored)> completion)> showSetPasswordAlertController {
        "RQNoAccountScreenSeam.showSetPasswordAlertController"
    };
};

class RQNoAccountViewController final : public RQViewController,
                                        public RQTitleBarDelegate,
                                        public RQCreateAccountViewControllerDelegate,
                                        public RQLoginViewControllerDelegate,
                                        public RQVerifyAccountViewControllerDelegate {
public:
    static constexpr int kStyleMenu = 0;
    static constexpr int kStylePayment = 1;
    static constexpr int kResultCancelled = 0;
    static constexpr int kResultLoggedIn = 1;
    static constexpr int kResultSignedUp = 2;

    // Starts with the title bar hidden (a host that wants it un-hides it) and listens for a
    // finished sign-up from any screen.
    RQNoAccountViewController(int style, bool partiallyRegistered);
    ~RQNoAccountViewController() override;

    int style() const { return m_style; }
    bool partiallyRegistered() const { return m_partiallyRegistered; }
    std::weak_ptr<RQNoAccountViewControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQNoAccountViewControllerDelegate> d) { m_delegate = std::move(d); }
    // A host that answers through a go-between of its own hands it over here, so that it lives as
    // long as the prompt; it also becomes the delegate.
    void setOwnedDelegate(std::shared_ptr<RQNoAccountViewControllerDelegate> d);

    const std::shared_ptr<RQAvatarHeaderView>& avatarHeaderView() const { return m_avatarHeaderView; }
    const std::shared_ptr<platform::Label>& descriptionLabel() const { return m_descriptionLabel; }
    const std::shared_ptr<RQButton>& registerButton() const { return m_registerButton; }
    const std::shared_ptr<RQButton>& logInButton() const { return m_logInButton; }
    std::shared_ptr<RQButton> notMeButton() const { return m_notMeButton.lock(); }

    std::optional<std::string> analyticsImpressionEventName() const override
    {
        return m_style == kStylePayment ? "no_account_payment" : "no_account_menu";
    }
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;

    void createAccountViewControllerDidClickCancel(RQCreateAccountViewController&) override;
    void createAccountViewControllerRequiresSignupWithAccountInfo(
        RQCreateAccountViewController&, const std::shared_ptr<RQAccountInfo>&) override;
    void didCancelLogin(RQLoginViewController&) override;
    void didLogin(RQLoginViewController&) override;
    void loginViewControllerRequiresSignupWithAccountInfo(RQLoginViewController&, const std::shared_ptr<RQAccountInfo>&) override;
    void verifyAccountViewControllerDidClickCancel(RQVerifyAccountViewController&) override;
    void verifyAccountViewControllerRequiresSignInWithEmail(RQVerifyAccountViewController&, const std::optional<std::string>& email) override;

private:
    void finish(int result);
    void popToThis();
    void pushSignUpCompletion(const std::shared_ptr<RQAccountInfo>&);
    void pushCovering(std::shared_ptr<platform::ViewController> screen);
    void notMeButtonPressed();
    void registerButtonPressed();
    void logInMeButtonPressed();
    void setUpRegisterButtonTitle();
    void userDidSignUp();

    int m_style;
    bool m_partiallyRegistered;
    std::weak_ptr<RQNoAccountViewControllerDelegate> m_delegate;
    std::shared_ptr<RQNoAccountViewControllerDelegate> m_ownedDelegate;
    std::shared_ptr<RQAvatarHeaderView> m_avatarHeaderView;
    std::shared_ptr<platform::Label> m_descriptionLabel;
    std::shared_ptr<RQButton> m_registerButton;
    std::shared_ptr<RQButton> m_logInButton;
    std::weak_ptr<RQButton> m_notMeButton;
    platform::ObserverToken m_signUpObserver;
};

} // namespace rider
