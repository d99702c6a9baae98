#pragma once

// The payment picker's add screen where Paytm is offered: the choice between linking a Paytm
// wallet and adding an international card, presented modally. The one-time code screen and the
// modal add card are presented over it; when either finishes or is closed, the choice closes
// itself through the kit's close, so that its modal delegate (the presenter) dismisses it and
// keeps its own bookkeeping right. Main thread only.
//
//   auto add = RQModalAddWalletViewController::create();
//   add->setModalDelegate(weakSelf);     // dismisses it on didCloseModalViewController
//   presentViewController(add, platform::Animated::Yes);

#include "rider/Payment/RQModalAddCardViewController.h"
#include "rider/Payment/RQOTPVerificationViewController.h"
#include "rider/Payment/RQSelectPaymentView.h"
#include "rider/UI/RQModalViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQModalAddWalletViewController final : public RQModalViewController,
                                             public RQSelectPaymentViewDelegate,
                                             public RQOTPVerificationViewControllerDelegate,
                                             public RQModalAddCardViewControllerDelegate,
                                             public RQModalViewControllerDelegate {
public:
    // The choice view's top below the modal's title.
    static constexpr double kChoiceTop = 65;

    static std::shared_ptr<RQModalAddWalletViewController> create();
    RQModalAddWalletViewController();
    ~RQModalAddWalletViewController() override;

    // None before the view loads.
    const std::shared_ptr<RQSelectPaymentView>& selectPaymentView() const { return m_selectPaymentView; }

    // RQAnalyticsizing
    std::optional<std::string> analyticsImpressionEventName() const override
    {
        return "sign_up_india_payment_choice";
    }
    // platform::ViewController
    void viewDidLoad() override;
    // RQTitleBarDelegate: the close button.
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;
    // RQSelectPaymentViewDelegate
    void selectPaymentViewDidPressWalletButton(RQSelectPaymentView&) override;
    void selectPaymentViewDidPressLinkCardButton(RQSelectPaymentView&) override;
    void selectPaymentViewDidPressTermsButton(RQSelectPaymentView&) override;
    // RQOTPVerificationViewControllerDelegate
    void otpVerificationViewControllerDidCloseWithViewController(RQOTPVerificationViewController&) override;
    void otpVerificationViewControllerDidFinishVerficationWithSuccess(
        RQOTPVerificationViewController&, bool success, const platform::Error* error) override;
    // RQModalAddCardViewControllerDelegate
    void modalAddCardViewControllerDidAddPaymentMethod(RQModalAddCardViewController&) override;
    // RQModalViewControllerDelegate: the card modal was closed.
    void didCloseModalViewController(RQModalViewController&) override;

private:
    void showCodeScreen(const std::string& profileUUID);
    // Dismisses `screen` without animation when it is the one shown over the choice, then closes
    // the choice.
    void dismissThenClose(const platform::ViewController& screen);

    std::shared_ptr<RQSelectPaymentView> m_selectPaymentView;
    // Set once a finished or closed screen over the choice has it close.
    bool m_closing { false };
};

} // namespace rider
