#pragma once

// The invitation screen: hosts the invitation view, edge to edge, and answers its buttons. It has no
// title bar; the free-rides screen embeds it below its own, which leads back. E-mail and text go
// out through the screen's own share controller with the reason "native"; the details text opens
// the terms in an alert; the social-network link pushes the list of networks. Main thread only.

#include "rider/Promotions/RQShareController.h"
#include "rider/Promotions/RQShareScreenView.h"
#include "rider/UI/RQViewController.h"

#include <memory>

namespace rider {

class RQShareScreenViewController final : public RQViewController, public RQShareScreenViewDelegate {
public:
    static std::shared_ptr<RQShareScreenViewController> create();
    RQShareScreenViewController();

    const std::shared_ptr<RQShareController>& shareController() const { return m_shareController; }
    const std::shared_ptr<RQShareScreenView>& shareView() const { return m_shareView; }

    // RQViewController
    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    // RQShareScreenViewDelegate
    void shareScreenDidClickTextInviteButton(RQShareScreenView&) override;
    void shareScreenDidClickEmailInviteButton(RQShareScreenView&) override;
    void shareScreenDidClickDetailsLabel(RQShareScreenView&) override;
    void shareScreenDidClickSocialMediaLinkButton(RQShareScreenView&) override;

private:
    std::shared_ptr<RQShareController> m_shareController;
    std::shared_ptr<RQShareScreenView> m_shareView;
};

} // namespace rider
