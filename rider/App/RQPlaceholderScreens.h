#pragma once

// Stand-ins for the account and request screens that later parts of the application will bring.
// Each carries the delegate interface through which the real screen will talk to the root
// container. The request screens record what the container and the deep links ask of them.

#include "rider/App/RQPlaceholderViewController.h"
#include "rider/Networking/RQPingControllerRider.h"
#include "rider/Payment/RQAlipayVerificationViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

class RQLocation;
class RQCreateAccountViewController;
class RQVerifyAccountViewController;
class RQWelcomeVideoViewController;

using RQAccountInfo = RQPingControllerRider::AccountInfo;

// A screen of this family keeps a weak delegate of the interface `D`.
// A whole-window screen: no title bar.
template <class D> class RQPlaceholderWithDelegate : public RQPlaceholderViewController {
public:
    using RQPlaceholderViewController::RQPlaceholderViewController;
    void viewDidLoad() override
    {
        RQPlaceholderViewController::viewDidLoad();
        setTitleBarHidden(true);
    }
    std::shared_ptr<D> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<D> d) { m_delegate = std::move(d); }

private:
    std::weak_ptr<D> m_delegate;
};

class RQWelcomeVideoViewControllerDelegate {
public:
    virtual ~RQWelcomeVideoViewControllerDelegate() = default;
    virtual void didSelectLogin(RQWelcomeVideoViewController&) = 0;
    virtual void didSelectRideNow(RQWelcomeVideoViewController&) = 0;
    virtual void didSelectSignUp(RQWelcomeVideoViewController&) = 0;
};

// Until the welcome screen comes, its stand-in offers the log-in choice ("welcome.login").
class RQWelcomeVideoViewController final : public RQPlaceholderWithDelegate<RQWelcomeVideoViewControllerDelegate> {
public:
    RQWelcomeVideoViewController();
    bool animateLogo() const { return m_animateLogo; }
    void setAnimateLogo(bool animate) { m_animateLogo = animate; }
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

private:
    bool m_animateLogo { false };
    std::shared_ptr<platform::View> m_loginButton;
};

class RQCreateAccountViewControllerDelegate {
public:
    virtual ~RQCreateAccountViewControllerDelegate() = default;
    virtual void createAccountViewControllerDidClickCancel(RQCreateAccountViewController&) = 0;
    virtual void createAccountViewControllerRequiresSignupWithAccountInfo(
        RQCreateAccountViewController&, const RQAccountInfo&)
        = 0;
};

class RQCreateAccountViewController final : public RQPlaceholderWithDelegate<RQCreateAccountViewControllerDelegate> {
public:
    RQCreateAccountViewController();
};

class RQVerifyAccountViewControllerDelegate {
public:
    virtual ~RQVerifyAccountViewControllerDelegate() = default;
    virtual void verifyAccountViewControllerDidClickCancel(RQVerifyAccountViewController&) = 0;
    virtual void verifyAccountViewControllerRequiresSignInWithEmail(
        RQVerifyAccountViewController&, const std::optional<std::string>& email)
        = 0;
};

class RQVerifyAccountViewController final : public RQPlaceholderWithDelegate<RQVerifyAccountViewControllerDelegate> {
public:
    explicit RQVerifyAccountViewController(RQAccountInfo accountInfo);
    const RQAccountInfo& accountInfo() const { return m_accountInfo; }

private:
    RQAccountInfo m_accountInfo;
};

class RQModalPromoCodeViewController;

class RQModalPromoCodeViewControllerDelegate {
public:
    virtual ~RQModalPromoCodeViewControllerDelegate() = default;
    virtual void modalPromoCodeViewControllerDidSubmitPromoCode(RQModalPromoCodeViewController&,
        const std::string& promoCode, const std::string& promoValueString, const std::string& inviterFirstName,
        const std::optional<std::string>& inviterPictureURL)
        = 0;
};

} // namespace rider
