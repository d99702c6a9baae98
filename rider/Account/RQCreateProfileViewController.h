#pragma once

// The second step of sign-up: first and last name and, if the rider likes, a photo. "next" writes
// the names into the record and pushes the payment step: the wallet-or-card step where the
// configuration offers the wallet sign-up, else the card step. Main thread only.
//
//   navigation->pushViewController(RQCreateProfileViewController::create(account), platform::Animated::Yes);

#include "rider/Account/RQCreateProfileView.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQAccountInfo;

class RQCreateProfileViewController final : public RQViewController,
                                            public RQTitleBarDelegate,
                                            public RQCreateProfileViewDelegate {
public:
    static std::shared_ptr<RQCreateProfileViewController> create(std::shared_ptr<RQAccountInfo>);
    explicit RQCreateProfileViewController(std::shared_ptr<RQAccountInfo>);
    ~RQCreateProfileViewController() override;

    const std::shared_ptr<RQAccountInfo>& accountInfo() const { return m_accountInfo; }
    const std::shared_ptr<RQCreateProfileView>& createProfileView() const { return m_createProfileView; }

    std::optional<std::string> analyticsImpressionEventName() const override { return "sign_up_2"; }
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // RQTitleBarDelegate
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;
    // RQCreateProfileViewDelegate
    void createProfileViewDidClickEditPicture(RQCreateProfileView&) override;
    void createProfileViewDidCompleteFields(RQCreateProfileView&, bool done) override;
    void createProfileViewNeedsToCompleteFields(RQCreateProfileView&) override;

private:
    void performNext();
    void cancelSignUp();

    std::shared_ptr<RQAccountInfo> m_accountInfo;
    std::shared_ptr<RQCreateProfileView> m_createProfileView;
};

} // namespace rider
