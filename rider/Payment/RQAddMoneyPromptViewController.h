#pragma once

// The modal that tells a rider whose wallet lacks money to add some before riding, or to enter a
// promotion code instead. Either screen it opens ends it: whatever the top-up screen or the
// promotion-code modal report, the prompt asks its modal delegate to close it, and the presenter
// dismisses it together with the screen on top. It passes nothing on: a funded wallet reaches the
// rest of the application through the next ping. Main thread only.
//
//   auto prompt = RQAddMoneyPromptViewController::create(paytmProfile);   // throws without one
//   prompt->setModalDelegate(weakSelf);
//   presentViewController(prompt, platform::Animated::Yes);

#include "rider/Payment/RQAddMoneyViewController.h"
#include "rider/UI/RQModalViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQButton;
class RQPaymentProfile;

class RQAddMoneyPromptViewController final : public RQModalViewController,
                                             public RQAddMoneyViewControllerDelegate,
                                             public RQModalViewControllerDelegate {
public:
    // initWithPaymentProfile: throws RQException "Undesignated initializer" without a profile.
    static std::shared_ptr<RQAddMoneyPromptViewController> create(std::shared_ptr<RQPaymentProfile> profile);
    explicit RQAddMoneyPromptViewController(std::shared_ptr<RQPaymentProfile> profile);
    ~RQAddMoneyPromptViewController() override;

    const std::shared_ptr<RQPaymentProfile>& paymentProfile() const { return m_paymentProfile; }
    // None before the view loads.
    const std::shared_ptr<RQButton>& addMoneyButton() const { return m_addMoneyButton; }
    const std::shared_ptr<RQButton>& promoCodeButton() const { return m_promoCodeButton; }

    // RQAnalyticsizing
    std::optional<std::string> analyticsImpressionEventName() const override { return "wallet_fund"; }
    // platform::ViewController
    void viewDidLoad() override;
    // RQTitleBarDelegate: the close button.
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;
    // RQAddMoneyViewControllerDelegate
    void addMoneyViewControllerDidCloseWithViewController(RQAddMoneyViewController&) override;
    void addMoneyViewControllerDidFinishAdding(
        RQAddMoneyViewController&, bool success, const platform::Error* error) override;
    // RQModalViewControllerDelegate: the promotion-code modal closed, with or without a code.
    void didCloseModalViewController(RQModalViewController&) override;

    // The promotion-code modal accepted a code; its values are not used.
    void modalPromoCodeViewControllerDidSubmitPromoCode();

private:
    void addMoneyButtonPressed();
    void promoCodeButtonPressed();

    const std::shared_ptr<RQPaymentProfile> m_paymentProfile;
    std::shared_ptr<RQButton> m_addMoneyButton;
    std::shared_ptr<RQButton> m_promoCodeButton;
};

} // namespace rider
