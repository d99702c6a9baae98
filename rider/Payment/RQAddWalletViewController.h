#pragma once

// The payment menu's add screen where Paytm is offered: the choice between linking a Paytm wallet
// and adding an international card, pushed on the menu's navigation. Linking goes through the
// notice and the creation request to the one-time code screen, pushed on the same stack; a
// verified code returns to the payment menu in one step, a closed code screen to the choice. The
// wallet button is off while the rider already has an active wallet. Main thread only.
//
//   navigationController()->pushViewController(RQAddWalletViewController::create(), platform::Animated::Yes);

#include "rider/Payment/RQOTPVerificationViewController.h"
#include "rider/Payment/RQSelectPaymentView.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQAddWalletViewController final : public RQViewController,
                                        public RQTitleBarDelegate,
                                        public RQSelectPaymentViewDelegate,
                                        public RQOTPVerificationViewControllerDelegate {
public:
    static std::shared_ptr<RQAddWalletViewController> create();
    RQAddWalletViewController();
    ~RQAddWalletViewController() override;

    // None before the view loads.
    const std::shared_ptr<RQSelectPaymentView>& selectPaymentView() const { return m_selectPaymentView; }

    // RQAnalyticsizing
    std::optional<std::string> analyticsImpressionEventName() const override
    {
        return "sign_up_india_payment_choice";
    }
    // platform::ViewController
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // RQTitleBarDelegate: the cancel button.
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;
    // RQSelectPaymentViewDelegate
    void selectPaymentViewDidPressWalletButton(RQSelectPaymentView&) override;
    void selectPaymentViewDidPressLinkCardButton(RQSelectPaymentView&) override;
    void selectPaymentViewDidPressTermsButton(RQSelectPaymentView&) override;
    // RQOTPVerificationViewControllerDelegate
    void otpVerificationViewControllerDidCloseWithViewController(RQOTPVerificationViewController&) override;
    void otpVerificationViewControllerDidFinishVerficationWithSuccess(
        RQOTPVerificationViewController&, bool success, const platform::Error* error) override;

private:
    void showCodeScreen(const std::string& profileUUID);

    std::shared_ptr<RQSelectPaymentView> m_selectPaymentView;
};

} // namespace rider
