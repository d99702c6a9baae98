#pragma once

// The detail screen of a linked Paytm wallet: the wallet's logo, the rider's mobile number the
// wallet belongs to, a button that pushes the wallet top-up screen, and the base screen's delete.
// It shows no balance: the top-up screen fetches it. Main thread only.

#include "rider/Payment/RQAddMoneyViewController.h"
#include "rider/Payment/RQPaymentProfileViewController.h"

namespace rider {

class RQLineBoundedLabel;

class RQPaytmPaymentProfileViewController final : public RQPaymentProfileViewController,
                                                  public RQAddMoneyViewControllerDelegate {
public:
    static std::shared_ptr<RQPaytmPaymentProfileViewController> create(
        std::shared_ptr<RQPaymentProfile> profile);
    using RQPaymentProfileViewController::RQPaymentProfileViewController;
    ~RQPaytmPaymentProfileViewController() override;

    // None before the view loads.
    const std::shared_ptr<platform::ImageView>& logoImageView() const { return m_logoImageView; }
    const std::shared_ptr<RQButton>& addMoneyButton() const { return m_addMoneyButton; }

    // RQAnalyticsizing: the delete button shown or not.
    std::optional<std::string> analyticsImpressionEventName() const override;
    // RQPaymentProfileViewController
    void viewDidLoad() override;
    // RQAddMoneyViewControllerDelegate: either way the top-up screen is popped.
    void addMoneyViewControllerDidCloseWithViewController(RQAddMoneyViewController&) override;
    void addMoneyViewControllerDidFinishAdding(
        RQAddMoneyViewController&, bool success, const platform::Error* error) override;

private:
    void addMoneyButtonPressed();
    void popAddMoneyScreen(RQAddMoneyViewController&);

    std::shared_ptr<platform::ImageView> m_logoImageView;
    std::shared_ptr<RQLineBoundedLabel> m_captionLabel;
    std::shared_ptr<RQButton> m_addMoneyButton;
};

} // namespace rider
