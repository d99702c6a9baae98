#pragma once

// The detail screen of a profile paid by the rider's organisation: the organisation's name beside
// the delegated-profile picture and a prompt to ask the account administrator for changes. It has
// no edit mode, so the profile cannot be deleted here. Main thread only.

#include "rider/Payment/RQPaymentProfileViewController.h"

namespace rider {

class RQDelegatePaymentProfileViewController final : public RQPaymentProfileViewController {
public:
    static std::shared_ptr<RQDelegatePaymentProfileViewController> create(std::shared_ptr<RQPaymentProfile> profile);
    using RQPaymentProfileViewController::RQPaymentProfileViewController;
    ~RQDelegatePaymentProfileViewController() override;

    const std::shared_ptr<platform::View>& organisationHeader() const { return m_organisationHeader; }
    const std::shared_ptr<platform::ImageView>& delegatePictureView() const { return m_delegatePictureView; }
    const std::shared_ptr<platform::Label>& organisationNameLabel() const { return m_organisationNameLabel; }
    const std::shared_ptr<platform::Label>& promptLabel() const { return m_promptLabel; }

    // RQPaymentProfileViewController
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    std::shared_ptr<platform::View> m_organisationHeader;
    std::shared_ptr<platform::ImageView> m_delegatePictureView;
    std::shared_ptr<platform::Label> m_organisationNameLabel;
    std::shared_ptr<platform::Label> m_promptLabel;
};

} // namespace rider
