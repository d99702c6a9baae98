#pragma once

// The account menu's payment screen: the rider's payment profiles in the card list with an add
// row, and below the list the rider's free rides, credit balances and referral code. A tapped
// profile opens its detail screen; the add row opens the add-payment screen; the free rides open
// the free-rides screen. Everything below the list is rebuilt from the rider model at every
// "rider-prop-changed-notif", so what it shows never outlives the model's data. Main thread only.
//
//   navigation->pushViewController(rider::RQPaymentViewController::create(), platform::Animated::Yes);

#include "rider/Payment/RQCardListView.h"
#include "rider/Payment/RQPromotionListView.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include "platform/foundation/NotificationCenter.h"

#include <memory>

namespace platform {
class Label;
}

namespace rider {

class RQLineBoundedLabel;

class RQPaymentViewController final : public RQViewController,
                                      public RQTitleBarDelegate,
                                      public RQCardListViewDelegate,
                                      public RQPromotionListViewDelegate {
public:
    // The strip the card list leaves free under itself.
    static constexpr double kCardListBottomGap = 44;

    static std::shared_ptr<RQPaymentViewController> create();
    RQPaymentViewController();
    ~RQPaymentViewController() override;

    const std::shared_ptr<RQCardListView>& cardListView() const { return m_cardListView; }
    // None while the rider has no trip balance.
    const std::shared_ptr<RQPromotionListView>& promotionListView() const { return m_promotionListView; }
    const std::shared_ptr<platform::View>& footerView() const { return m_footerView; }
    // None with fewer than two credit balances.
    const std::shared_ptr<RQLineBoundedLabel>& creditBalanceHeading() const { return m_creditBalanceHeading; }
    const std::shared_ptr<platform::View>& creditBalanceView() const { return m_creditBalanceView; }
    // None without credit balances.
    const std::shared_ptr<platform::View>& inviteView() const { return m_inviteView; }

    void updateStrings();

    // ViewController
    void viewDidLoad() override;
    // Back from a profile's screen, which may have hidden the panel's foreground screen: the menu
    // shows it partially again, as the account menu does.
    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation o) const override
    {
        return o == platform::InterfaceOrientation::Portrait;
    }

    // RQTitleBarDelegate
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;
    // RQCardListViewDelegate
    void cardListViewDidSelectPaymentProfile(RQCardListView&, const std::shared_ptr<RQPaymentProfile>&, std::uint32_t) override;
    void cardListViewDidSelectAddCard(RQCardListView&) override;
    // RQPromotionListViewDelegate
    void promotionListViewDidSelect(RQPromotionListView&) override;

private:
    void riderPropertiesChanged(const platform::Notification&);
    void refreshLayout();
    void layoutCreditBlock();
    void layoutInviteBlock();
    void push(std::shared_ptr<platform::ViewController>);

    std::shared_ptr<RQCardListView> m_cardListView;
    std::shared_ptr<RQPromotionListView> m_promotionListView;
    std::shared_ptr<platform::View> m_footerView;
    std::shared_ptr<RQLineBoundedLabel> m_creditBalanceHeading;
    std::shared_ptr<platform::View> m_creditBalanceView;
    std::shared_ptr<platform::View> m_inviteView;
    platform::ObserverToken m_riderObserver;
};

} // namespace rider
