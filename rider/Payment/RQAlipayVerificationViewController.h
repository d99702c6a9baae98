#pragma once

// The waiting screen after an Alipay account was linked: the service holds the new profile
// inactive until the account holder confirmed it, and the application sends nothing meanwhile.
// The screen watches the rider model from its creation; once a ping makes an Alipay profile
// active it flashes "alipay_account_confirmed" and leaves: it takes itself off its navigation
// stack, or, when it is the only screen of a presented stack, has the presenter dismiss that
// stack. A screen outside a navigation stack (the root container's) stays and only flashes; its
// owner replaces it. It acts once, however many Alipay profiles are active. Cancel only tells the
// delegate. Main thread only.
//
//   auto waiting = RQAlipayVerificationViewController::create();
//   waiting->setDelegate(weak_from_this());
//   stack->setViewControllers({ waiting }, platform::Animated::Yes);

#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include "platform/foundation/NotificationCenter.h"

#include <memory>

namespace platform {
class Label;
}

namespace rider {

class RQAlipayVerificationViewController;

class RQAlipayVerificationViewControllerDelegate {
public:
    virtual ~RQAlipayVerificationViewControllerDelegate() = default;
    virtual void alipayVerificationViewControllerDidCancel(RQAlipayVerificationViewController&) = 0;
    // The account is confirmed. Answer true when you take the screen away yourself; false leaves
    // it to the screen.
    virtual bool alipayVerificationViewControllerDidConfirmAccount(RQAlipayVerificationViewController&) { return false; }
};

class RQAlipayVerificationViewController final : public RQViewController, public RQTitleBarDelegate {
public:
    // Observing the rider model starts here.
    static std::shared_ptr<RQAlipayVerificationViewController> create();
    RQAlipayVerificationViewController();
    ~RQAlipayVerificationViewController() override;

    std::shared_ptr<RQAlipayVerificationViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQAlipayVerificationViewControllerDelegate> d) { m_delegate = std::move(d); }

    const std::shared_ptr<platform::Label>& headerLabel() const { return m_headerLabel; }
    const std::shared_ptr<platform::Label>& messageLabel() const { return m_messageLabel; }
    const std::shared_ptr<platform::Label>& retryLabel() const { return m_retryLabel; }
    // An active Alipay profile was seen and the screen acted on it.
    bool hasConfirmedAccount() const { return m_confirmed; }

    void updateStrings();

    // platform::ViewController
    void viewDidLoad() override;
    // RQTitleBarDelegate: "cancel".
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;

private:
    void clientPropertiesDidChange(const platform::Notification&);
    void leave();

    std::weak_ptr<RQAlipayVerificationViewControllerDelegate> m_delegate;
    std::shared_ptr<platform::Label> m_headerLabel;
    std::shared_ptr<platform::Label> m_messageLabel;
    std::shared_ptr<platform::Label> m_retryLabel;
    bool m_confirmed { false };
    platform::ObserverToken m_riderObserver; // Last: removed first.
};

} // namespace rider
