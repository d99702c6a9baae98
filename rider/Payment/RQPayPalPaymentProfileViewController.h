#pragma once

// The detail screen of a PayPal account: the base screen with the account name framed in the
// PayPal picture. Main thread only.

#include "rider/Payment/RQPaymentProfileViewController.h"

namespace rider {

class RQPayPalPaymentProfileViewController final : public RQPaymentProfileViewController {
public:
    static std::shared_ptr<RQPayPalPaymentProfileViewController> create(std::shared_ptr<RQPaymentProfile> profile);
    using RQPaymentProfileViewController::RQPaymentProfileViewController;
    ~RQPayPalPaymentProfileViewController() override;

    const std::shared_ptr<platform::ImageView>& payPalImageView() const { return m_payPalImageView; }

    // RQPaymentProfileViewController
    void viewDidLoad() override;

private:
    std::shared_ptr<platform::ImageView> m_payPalImageView;
};

} // namespace rider
