#pragma once

// The payment picker of the confirm screen: a modal listing the rider's payment profiles with an
// add row, and below the list what completes the payment of one ride: account credits, sending
// the trip to the expense service, an expense memo and (in the newer confirmation look) a promotion
// code. It enforces the chosen product's rules: a payment method the product does not permit
// cannot be chosen, credits cannot be switched on where it forbids them, and a profile that needs
// expense details is chosen only together with a saved expense memo. The caller hands it the
// request's current choice and hears the new one through the delegate; the picker sends nothing
// to the server and does not close itself on a choice. Main thread only.
//
//   auto picker = rider::RQSelectCreditCardModalViewController::create();
//   picker->setDelegate(confirm);
//   picker->setModalDelegate(confirm);
//   picker->setSelectedCard(paymentInfo->paymentProfile());
//   picker->setCreditsOn(paymentInfo->useCredits().value_or(false));
//   picker->setVehicleView(product);
//   confirm->presentViewController(picker, platform::Animated::Yes);

#include "rider/Payment/RQCardListView.h"
#include "rider/Payment/RQPaymentScreensSeam.h"
#include "rider/Payment/RQUseCreditsToggleView.h"
#include "rider/Payment/RQUseExpenseServiceToggleView.h"
#include "rider/UI/RQModalViewController.h"

#include "platform/foundation/NotificationCenter.h"

#include <cstdint>
#include <memory>

namespace rider {

class RQExpenseInfo;
class RQFlatButton;
class RQSelectCreditCardModalViewController;
class RQVehicleViewRider;

class RQSelectCreditCardModalViewControllerDelegate {
public:
    virtual ~RQSelectCreditCardModalViewControllerDelegate() = default;
    // The rider chose a profile (expense details none unless a memo was saved for it).
    virtual void selectCreditCardModalViewControllerDidSelectPaymentProfile(RQSelectCreditCardModalViewController&,
        const std::shared_ptr<RQPaymentProfile>&, std::uint32_t rewardsPreference, const std::shared_ptr<RQExpenseInfo>&)
        = 0;
    // The credits switch changed, by the rider or by the picker itself.
    virtual void selectCreditCardModalViewControllerDidToggleCreditsOn(RQSelectCreditCardModalViewController&, bool /*on*/) { }
    virtual void selectCreditCardModalViewControllerDidToggleExpenseServiceOn(RQSelectCreditCardModalViewController&, bool /*on*/) { }
};

class RQSelectCreditCardModalViewController final : public RQModalViewController,
                                                    public RQCardListViewDelegate,
                                                    public RQUseCreditsToggleViewDelegate,
                                                    public RQUseExpenseServiceToggleViewDelegate,
                                                    public RQModalViewControllerDelegate,
                                                    public RQExpenseMemoModalViewControllerDelegate {
public:
    static constexpr double kFooterRowHeight = 46;
    static constexpr double kFooterTop = 20;

    static std::shared_ptr<RQSelectCreditCardModalViewController> create();
    RQSelectCreditCardModalViewController();
    ~RQSelectCreditCardModalViewController() override;

    std::shared_ptr<RQSelectCreditCardModalViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQSelectCreditCardModalViewControllerDelegate> d) { m_delegate = std::move(d); }
    // The promotion code entry's delegate (the confirm screen), passed on when the entry opens.
    void setPromoCodeDelegate(std::weak_ptr<platform::Object> d) { m_promoCodeDelegate = std::move(d); }

    // The list's current selection once the view has loaded; none before.
    std::shared_ptr<RQPaymentProfile> selectedCard() const;
    void setSelectedCard(std::shared_ptr<RQPaymentProfile>);
    std::uint32_t rewardsPreference() const { return m_rewardsPreference; }
    void setRewardsPreference(std::uint32_t);
    bool creditsOn() const { return m_creditsOn; }
    // Stores the value and moves the credits switch.
    void setCreditsOn(bool);
    bool showsCreditsToggle() const { return m_showsCreditsToggle; }
    void setShowsCreditsToggle(bool s) { m_showsCreditsToggle = s; }
    bool isNewConfirmationEnabled() const { return m_newConfirmationEnabled; }
    void setNewConfirmationEnabled(bool e) { m_newConfirmationEnabled = e; }
    const std::shared_ptr<RQExpenseInfo>& expenseInfo() const { return m_expenseInfo; }
    void setExpenseInfo(std::shared_ptr<RQExpenseInfo> e) { m_expenseInfo = std::move(e); }
    const std::shared_ptr<RQVehicleViewRider>& vehicleView() const { return m_vehicleView; }
    void setVehicleView(std::shared_ptr<RQVehicleViewRider> v) { m_vehicleView = std::move(v); }
    // While an expense memo is pending for a newly chosen profile: the profile chosen before it.
    const std::shared_ptr<RQPaymentProfile>& previouslySelectedPaymentProfile() const { return m_previouslySelectedPaymentProfile; }

    const std::shared_ptr<RQCardListView>& cardListView() const { return m_cardListView; }
    const std::shared_ptr<platform::View>& tableFooterView() const { return m_tableFooterView; }
    const std::shared_ptr<RQUseCreditsToggleView>& useCreditsToggleView() const { return m_useCreditsToggleView; }
    const std::shared_ptr<RQUseExpenseServiceToggleView>& useConcurToggleView() const { return m_useConcurToggleView; }
    const std::shared_ptr<RQFlatButton>& expenseMemoButton() const { return m_expenseMemoButton; }
    // None in the older look.
    const std::shared_ptr<RQFlatButton>& promoButton() const { return m_promoButton; }

    // ViewController
    void viewDidLoad() override;
    std::optional<std::string> analyticsImpressionEventName() const override { return "select_payment_method"; }
    // RQTitleBarDelegate
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;
    // RQCardListViewDelegate
    std::optional<bool> cardListViewShouldSelectPaymentProfile(
        RQCardListView&, const std::shared_ptr<RQPaymentProfile>&, std::uint32_t) override;
    void cardListViewDidSelectPaymentProfile(RQCardListView&, const std::shared_ptr<RQPaymentProfile>&, std::uint32_t) override;
    void cardListViewDidSelectAddCard(RQCardListView&) override;
    // RQUseCreditsToggleViewDelegate
    std::optional<bool> useCreditsToggleViewShouldToggleCreditsOn(RQUseCreditsToggleView&, bool on) override;
    void useCreditsToggleViewDidToggleCreditsOn(RQUseCreditsToggleView&, bool on) override;
    // RQUseExpenseServiceToggleViewDelegate
    void useExpenseServiceToggleViewDidToggleExpenseServiceOn(RQUseExpenseServiceToggleView&, bool on) override;
    // RQModalViewControllerDelegate
    void didCloseModalViewController(RQModalViewController&) override;
    void didCancelModalViewController(RQModalViewController&) override;
    // RQExpenseMemoModalViewControllerDelegate
    void didSaveExpenseMemoModalViewController(platform::ViewController& memo, const std::shared_ptr<RQExpenseInfo>&) override;

private:
    void updateConcurToggle();
    void updateCreditsToggle();
    void layoutFooter();
    void presentExpenseMemo(bool enableSkipping);
    void expenseMemoButtonTouchUpInside();
    void promoButtonTouchUpInside();
    void riderPropertiesChanged(const platform::Notification&);
    void cityPropertiesChanged(const platform::Notification&);
    std::shared_ptr<RQSelectCreditCardModalViewController> self();

    std::weak_ptr<RQSelectCreditCardModalViewControllerDelegate> m_delegate;
    std::weak_ptr<platform::Object> m_promoCodeDelegate;
    std::shared_ptr<RQCardListView> m_cardListView;
    std::shared_ptr<platform::View> m_tableFooterView;
    std::shared_ptr<RQPaymentProfile> m_selectedCard;
    std::shared_ptr<RQUseCreditsToggleView> m_useCreditsToggleView;
    std::shared_ptr<RQUseExpenseServiceToggleView> m_useConcurToggleView;
    std::shared_ptr<RQFlatButton> m_expenseMemoButton;
    std::shared_ptr<RQFlatButton> m_promoButton;
    std::shared_ptr<RQPaymentProfile> m_previouslySelectedPaymentProfile;
    // The credits as they were before choosing the profile whose memo is pending: a cancelled memo
    // puts them back with the selection.
    bool m_creditsOnBeforePendingChoice { false };
    bool m_creditsOn { false };
    bool m_showsCreditsToggle { true };
    bool m_newConfirmationEnabled { false };
    std::uint32_t m_rewardsPreference { 0 };
    std::shared_ptr<RQExpenseInfo> m_expenseInfo;
    std::shared_ptr<RQVehicleViewRider> m_vehicleView;
    platform::ObserverToken m_riderObserver;
    platform::ObserverToken m_cityObserver;
};

} // namespace rider
