#pragma once

// The first step of sign-up: e-mail, mobile number with its country, and password, checked on
// the device (all filled, a password of at least 5 characters) and then by the service, which may
// refuse fields (marked, and listed in the error banner) or bring a promotion. A clean answer
// pushes the profile step with the filled record. Outside mainland China the rider may instead
// sign up with a social identity: the service either signs the rider in or asks for the details
// it lacks, and the delegate opens the completion screen with a record made from the identity.
// Main thread only.
//
//   auto screen = std::make_shared<RQCreateAccountViewController>();
//   screen->setDelegate(weakSelf);
//   auto navigation = RQNavigationController::create(screen, RQNavigationController::kBackgroundNone);

#include "rider/Account/RQCreateAccountView.h"
#include "rider/Account/RQProfileErrorView.h"
#include "rider/Payment/RQCountryListViewController.h"
#include "rider/UI/RQModalViewController.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

class RQAccountInfo;
class RQButton;
class RQCreateAccountViewController;
class RQLineBoundedLabel;

class RQCreateAccountViewControllerDelegate {
public:
    virtual ~RQCreateAccountViewControllerDelegate() = default;
    virtual void createAccountViewControllerDidClickCancel(RQCreateAccountViewController&) = 0;
    virtual void createAccountViewControllerRequiresSignupWithAccountInfo(
        RQCreateAccountViewController&, const std::shared_ptr<RQAccountInfo>&)
        = 0;
};

class RQCreateAccountViewController final : public RQViewController,
                                            public RQTitleBarDelegate,
                                            public RQModalViewControllerDelegate,
                                            public RQCreateAccountViewDelegate,
                                            public RQCountryListViewControllerDelegate,
                                            public RQProfileErrorViewDelegate {
public:
    static constexpr int kMinimumPasswordLength = 5;

    RQCreateAccountViewController();
    ~RQCreateAccountViewController() override;

    std::shared_ptr<RQCreateAccountViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQCreateAccountViewControllerDelegate> d) { m_delegate = std::move(d); }

    const std::shared_ptr<RQAccountInfo>& accountInfo() const { return m_accountInfo; }
    const std::shared_ptr<RQCreateAccountView>& createAccountView() const { return m_createAccountView; }
    const std::shared_ptr<RQButton>& facebookButton() const { return m_facebookButton; }
    const std::shared_ptr<RQProfileErrorView>& errorView() const { return m_errorView; }
    bool forceHideFacebookButton() const { return m_forceHideFacebookButton; }

    std::optional<std::string> analyticsImpressionEventName() const override { return "sign_up_1"; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // RQTitleBarDelegate
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;
    // RQCreateAccountViewDelegate
    void createAccountViewNeedsToCompleteFields(RQCreateAccountView&) override;
    void createAccountViewDidCompleteFields(RQCreateAccountView&) override;
    void createAccountViewDidCompleteLastInput(RQCreateAccountView&) override;
    void createAccountViewDidClickCountrySelector(RQCreateAccountView&) override;
    // RQCountryListViewControllerDelegate
    void countryListViewControllerDidSelectCountryWithISO2(RQCountryListViewController&, const std::string& iso2) override;
    // RQModalViewControllerDelegate
    void didCloseModalViewController(RQModalViewController&) override;
    // RQProfileErrorViewDelegate
    void profileErrorViewDidTapHeaderButton(RQProfileErrorView&) override;

private:
    void showViews();
    void performValidation();
    void handleFailure(const platform::Json& fields);
    void facebookButtonTouchUpInside();
    void performAuthenticateWithFacebookAccessToken(const std::string& token);
    void cancelSignUp();
    void keyboardWillShow(const platform::Notification&);
    void keyboardWillHide(const platform::Notification&);
    void moveFormWithKeyboard(const platform::Notification&);
    double formTop() const;

    std::weak_ptr<RQCreateAccountViewControllerDelegate> m_delegate;
    std::shared_ptr<RQAccountInfo> m_accountInfo;
    std::shared_ptr<RQButton> m_facebookButton;
    std::shared_ptr<RQLineBoundedLabel> m_orLabel;
    std::shared_ptr<RQCreateAccountView> m_createAccountView;
    std::shared_ptr<RQProfileErrorView> m_errorView;
    bool m_firstDisplay { true };
    bool m_forceHideFacebookButton { false };
    bool m_shouldShowFacebookButton { false };
    bool m_formRaised { false };
    std::vector<platform::ObserverToken> m_keyboardObservers;
};

} // namespace rider
