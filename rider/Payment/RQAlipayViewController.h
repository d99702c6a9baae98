#pragma once

// The detail screen of an Alipay account: the base screen dressed as an account card, the account
// name framed in the Alipay picture, the delete controls below it. Main thread only.

#include "rider/Payment/RQPaymentProfileViewController.h"

namespace rider {

class RQAlipayViewController final : public RQPaymentProfileViewController {
public:
    static std::shared_ptr<RQAlipayViewController> create(std::shared_ptr<RQPaymentProfile> profile);
    using RQPaymentProfileViewController::RQPaymentProfileViewController;
    ~RQAlipayViewController() override;

    // None before the view loads.
    const std::shared_ptr<platform::ImageView>& alipayImageView() const { return m_alipayImageView; }

    // RQPaymentProfileViewController
    void viewDidLoad() override;

private:
    std::shared_ptr<platform::ImageView> m_alipayImageView;
};

} // namespace rider
