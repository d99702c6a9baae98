#pragma once

// The completion screen of a sign-up begun with a social identity: the profile form (photo, names)
// and the account form reduced to e-mail and mobile, prefilled from the identity. The service
// validates the details; a clean answer goes on to the card step, field errors mark the rows and
// fill the banner, and an e-mail address that already has an account offers to sign in instead.
// Main thread only.
//
//   auto screen = RQVerifyAccountViewController::create(account);   // made from the identity
//   screen->setDelegate(weakSelf);

#include "rider/Account/RQCreateAccountView.h"
#include "rider/Account/RQCreateProfileView.h"
#include "rider/Account/RQProfileErrorView.h"
#include "rider/Payment/RQCountryListViewController.h"
#include "rider/UI/RQModalViewController.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include "platform/foundation/Json.h"

#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQAccountInfo;
class RQVerifyAccountViewController;

class RQVerifyAccountViewControllerDelegate {
public:
    virtual ~RQVerifyAccountViewControllerDelegate() = default;
    virtual void verifyAccountViewControllerDidClickCancel(RQVerifyAccountViewController&) = 0;
    virtual void verifyAccountViewControllerRequiresSignInWithEmail(
        RQVerifyAccountViewController&, const std::optional<std::string>& email)
        = 0;
};

class RQVerifyAccountViewController final : public RQViewController,
                                            public RQTitleBarDelegate,
                                            public RQModalViewControllerDelegate,
                                            public RQCreateAccountViewDelegate,
                                            public RQCreateProfileViewDelegate,
                                            public RQCountryListViewControllerDelegate,
                                            public RQProfileErrorViewDelegate {
public:
    static std::shared_ptr<RQVerifyAccountViewController> create(std::shared_ptr<RQAccountInfo>);
    explicit RQVerifyAccountViewController(std::shared_ptr<RQAccountInfo>);
    ~RQVerifyAccountViewController() override;

    std::shared_ptr<RQVerifyAccountViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQVerifyAccountViewControllerDelegate> d) { m_delegate = std::move(d); }

    const std::shared_ptr<RQAccountInfo>& accountInfo() const { return m_accountInfo; }
    const std::shared_ptr<RQCreateAccountView>& createAccountView() const { return m_createAccountView; }
    const std::shared_ptr<RQCreateProfileView>& createProfileView() const { return m_createProfileView; }
    const std::shared_ptr<RQProfileErrorView>& errorView() const { return m_errorView; }

    std::optional<std::string> analyticsImpressionEventName() const override { return "sign_up_4"; }
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // RQTitleBarDelegate
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;
    // RQCreateAccountViewDelegate
    void createAccountViewNeedsToCompleteFields(RQCreateAccountView&) override;
    void createAccountViewDidCompleteFields(RQCreateAccountView&) override;
    void createAccountViewDidCompleteLastInput(RQCreateAccountView&) override;
    void createAccountViewDidClickCountrySelector(RQCreateAccountView&) override;
    // RQCreateProfileViewDelegate
    void createProfileViewDidClickEditPicture(RQCreateProfileView&) override;
    void createProfileViewDidCompleteFields(RQCreateProfileView&, bool done) override;
    void createProfileViewNeedsToCompleteFields(RQCreateProfileView&) override;
    // RQCountryListViewControllerDelegate
    void countryListViewControllerDidSelectCountryWithISO2(RQCountryListViewController&, const std::string& iso2) override;
    // RQModalViewControllerDelegate
    void didCloseModalViewController(RQModalViewController&) override;
    // RQProfileErrorViewDelegate
    void profileErrorViewDidTapHeaderButton(RQProfileErrorView&) override;

private:
    bool fieldsComplete() const;
    bool fieldsEmpty() const;
    void showViews();
    void performValidation();
    void handleSuccess(const platform::Json& answer);
    void handleFormValidationErrors(const platform::Json& fields);
    void cancelSignUp();

    std::weak_ptr<RQVerifyAccountViewControllerDelegate> m_delegate;
    std::shared_ptr<RQAccountInfo> m_accountInfo;
    std::shared_ptr<RQCreateProfileView> m_createProfileView;
    std::shared_ptr<RQCreateAccountView> m_createAccountView;
    std::shared_ptr<RQProfileErrorView> m_errorView;
};

} // namespace rider
