#pragma once

// The share screen that the account menu pushes: the rider sends the rider's own promo code and
// referral link to friends through the social networks, a text message or e-mail, and can copy
// the code from the description. Every text is filled at the moment of the tap from the rider's
// current referral code, promotion and referral URL, and goes out through the screen's own share
// controller with the reason "native". Main thread only.

#include "rider/Promotions/RQShareController.h"
#include "rider/Promotions/RQShareCopyPromoView.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Label;
class TextLayer;
}

namespace rider {

// The texts both invitation screens send, filled with the rider's referral code, promotion and
// referral URL in that order. A value the rider lacks fills its place with the empty text, so the
// later values still land where they belong.
std::string RQShareMessageForKey(const std::string& key);
std::string RQShareEmailSubject();
std::string RQShareReferralURL();
// Shares the rider's invitation on `network` through `controller` with the reason "native": the
// referral link on the social network with a share dialog, the network's text elsewhere.
void RQShareInvitationOnNetwork(RQShareController& controller, RQShareController::ServiceType network);

class RQShareViewController final : public RQViewController,
                                    public RQTitleBarDelegate,
                                    public RQShareCopyPromoViewDelegate,
                                    public RQShareControllerDelegate {
public:
    // The channel buttons, by item code.
    enum Item { Facebook = 0, Twitter = 1, Text = 2, Email = 3, TencentWeibo = 4, SinaWeibo = 5 };

    static std::shared_ptr<RQShareViewController> create();
    RQShareViewController();
    ~RQShareViewController() override;

    const std::shared_ptr<RQShareController>& shareController() const { return m_shareController; }
    const std::shared_ptr<RQShareCopyPromoView>& copyPromoView() const { return m_copyPromoView; }
    // The channels shown, in order: the Weibo services in place of the first two in China when
    // both their sheets are there.
    static std::vector<Item> sharingItems();

    // RQViewController
    void viewDidLoad() override;
    // RQTitleBarDelegate
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;
    // RQShareCopyPromoViewDelegate
    void shareCopyPromoViewSelected(RQShareCopyPromoView&) override;

private:
    void itemPressed(Item);

    std::shared_ptr<RQShareController> m_shareController;
    std::shared_ptr<platform::Label> m_giveGetLabel;
    std::shared_ptr<RQShareCopyPromoView> m_copyPromoView;
    std::shared_ptr<platform::TextLayer> m_descriptionLayer;
    std::shared_ptr<platform::View> m_buttonContainer;
};

} // namespace rider
