#pragma once

// The payment step of sign-up where the wallet is offered: the wallet-or-card choice in its dark
// look. The wallet signs the rider up at once (after the wallet-link notice for the rider's
// number) with the wallet route of the sign-up form; the card goes on to the card step with the
// same record. A promotion code entered here (the title bar's right button) travels in the
// record. Main thread only.
//
//   navigation->pushViewController(RQSelectPaymentViewController::create(account), platform::Animated::Yes);

#include "rider/Account/RQSignUpSubmission.h"
#include "rider/Payment/RQSelectPaymentView.h"
#include "rider/UI/RQModalViewController.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Label;
}

namespace rider {

class RQAccountInfo;

class RQSelectPaymentViewController final : public RQViewController,
                                            public RQTitleBarDelegate,
                                            public RQSelectPaymentViewDelegate,
                                            public RQModalViewControllerDelegate {
public:
    static constexpr double kPromoStripHeight = 30;

    static std::shared_ptr<RQSelectPaymentViewController> create(std::shared_ptr<RQAccountInfo>);
    explicit RQSelectPaymentViewController(std::shared_ptr<RQAccountInfo>);
    ~RQSelectPaymentViewController() override;

    const std::shared_ptr<RQAccountInfo>& accountInfo() const { return m_accountInfo; }
    const std::shared_ptr<RQSelectPaymentView>& selectPaymentView() const { return m_selectPaymentView; }
    const std::shared_ptr<platform::View>& promoView() const { return m_promoView; }
    // The number the wallet-link notice shows: the record's mobile in international form.
    std::string walletNoticeNumber() const;

    std::optional<std::string> analyticsImpressionEventName() const override { return "sign_up_3"; }
    void viewDidLoad() override;

    // RQTitleBarDelegate
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;
    // RQSelectPaymentViewDelegate
    void selectPaymentViewDidPressWalletButton(RQSelectPaymentView&) override;
    void selectPaymentViewDidPressLinkCardButton(RQSelectPaymentView&) override;
    void selectPaymentViewDidPressTermsButton(RQSelectPaymentView&) override;
    // RQModalViewControllerDelegate
    void didCloseModalViewController(RQModalViewController&) override;

private:
    void performSignUp();
    void cancelSignUp();
    void promoCodeSubmitted(const std::string& code);

    std::shared_ptr<RQAccountInfo> m_accountInfo;
    std::shared_ptr<RQSelectPaymentView> m_selectPaymentView;
    std::shared_ptr<platform::View> m_promoView;
    std::shared_ptr<platform::Label> m_promoLabel;
    RQSignUpSubmission m_submission;
};

} // namespace rider
