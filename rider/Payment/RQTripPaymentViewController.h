#pragma once

// The modal in which the rider changes how the running trip is paid: another payment profile
// (with the card issuer's points choice), account credits on or off, the trip sent to the
// expense service or not, the expense code and memo, and a promotion code. Every change goes to
// the dispatch server at once ("SelectPaymentProfile", "SetUseCredits", "AddExpenseInfo"); the
// screen never keeps the choice itself but redraws from the trip's payment choice whenever a
// ping changes it, and closes itself once the rider is no longer on a trip. The trip's product
// (when known) decides which methods and whether credits may be chosen. Main thread only.
//
//   auto screen = rider::RQTripPaymentViewController::create();
//   screen->setVehicleView(product);
//   screen->setModalDelegate(requestScreen);      // dismisses it on close
//   requestScreen->presentViewController(screen, platform::Animated::Yes);

#include "rider/Payment/RQCardListView.h"
#include "rider/Payment/RQPaymentProfileViewControllerDelegate.h"
#include "rider/Payment/RQPaymentScreensSeam.h"
#include "rider/Payment/RQUseCreditsToggleView.h"
#include "rider/Payment/RQUseExpenseServiceToggleView.h"
#include "rider/UI/RQModalViewController.h"

#include "platform/foundation/NotificationCenter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace rider {

class RQExpenseInfo;
class RQFlatButton;
class RQPaymentInfo;
class RQVehicleViewRider;
struct RQDispatchResponse;

class RQTripPaymentViewController final : public RQModalViewController,
                                          public RQCardListViewDelegate,
                                          public RQPaymentProfileViewControllerDelegate,
                                          public RQUseCreditsToggleViewDelegate,
                                          public RQUseExpenseServiceToggleViewDelegate,
                                          public RQModalViewControllerDelegate,
                                          public RQExpenseMemoModalViewControllerDelegate {
public:
    static constexpr double kFooterRowHeight = 46;
    static constexpr double kFooterTop = 20;
    static constexpr double kFooterGap = 10;

    static std::shared_ptr<RQTripPaymentViewController> create();
    RQTripPaymentViewController();
    ~RQTripPaymentViewController() override;

    const std::shared_ptr<RQVehicleViewRider>& vehicleView() const { return m_vehicleView; }
    void setVehicleView(std::shared_ptr<RQVehicleViewRider> v) { m_vehicleView = std::move(v); }

    const std::shared_ptr<RQCardListView>& cardListView() const { return m_cardListView; }
    const std::shared_ptr<platform::View>& tableFooterView() const { return m_tableFooterView; }
    // Hidden while the rider has no credit balance in the city's currency.
    const std::shared_ptr<RQUseCreditsToggleView>& useCreditsToggleView() const { return m_useCreditsToggleView; }
    // Hidden while the rider is not linked to the expense service.
    const std::shared_ptr<RQUseExpenseServiceToggleView>& useExpenseServiceToggleView() const { return m_useExpenseServiceToggleView; }
    const std::shared_ptr<RQFlatButton>& promoButton() const { return m_promoButton; }
    const std::shared_ptr<RQFlatButton>& expenseMemoButton() const { return m_expenseMemoButton; }
    // A profile the rider chose that waits for its expense details.
    const std::shared_ptr<RQPaymentProfile>& newlySelectedPaymentProfile() const { return m_newlySelectedPaymentProfile; }

    // ViewController
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    std::optional<std::string> analyticsImpressionEventName() const override { return "trip_payment"; }
    // RQTitleBarDelegate: the close button.
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;
    // RQCardListViewDelegate
    std::optional<bool> cardListViewShouldSelectPaymentProfile(
        RQCardListView&, const std::shared_ptr<RQPaymentProfile>&, std::uint32_t) override;
    void cardListViewDidSelectPaymentProfile(RQCardListView&, const std::shared_ptr<RQPaymentProfile>&, std::uint32_t) override;
    void cardListViewDidSelectAddCard(RQCardListView&) override;
    // RQPaymentProfileViewControllerDelegate: both only dismiss the card's screen.
    void paymentProfileViewControllerDidSelectPaymentProfile(platform::ViewController&, const std::shared_ptr<RQPaymentProfile>&) override;
    void paymentProfileViewControllerDidDeletePaymentProfile(platform::ViewController&, const std::shared_ptr<RQPaymentProfile>&) override;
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
    using Completion = std::function<void()>;

    std::shared_ptr<RQTripPaymentViewController> self();
    void buildFooter();
    void updateFromTrip();
    void updateToggles();
    void layoutFooter();
    void selectPaymentProfile(const std::shared_ptr<RQPaymentProfile>&, std::uint32_t rewardsPreference,
        std::shared_ptr<RQExpenseInfo> expenseInfo);
    void sendPaymentChoice(const std::shared_ptr<RQPaymentInfo>&);
    void selectionAnswered(const RQDispatchResponse&);
    void sendUseCredits(bool on);
    void creditsExchangeEnded();
    void presentExpenseMemo(std::shared_ptr<RQExpenseInfo>, bool sendToDispatch, bool enableSkipping);
    void presentOverScreen(std::shared_ptr<platform::ViewController>);
    void dismissPresented();
    void promoButtonTouchUpInside();
    void expenseMemoButtonTouchUpInside();
    void tripPropertiesChanged(const platform::Notification&);
    void riderPropertiesChanged(const platform::Notification&);

    std::shared_ptr<RQVehicleViewRider> m_vehicleView;
    std::shared_ptr<RQCardListView> m_cardListView;
    std::shared_ptr<platform::View> m_tableFooterView;
    std::shared_ptr<RQUseCreditsToggleView> m_useCreditsToggleView;
    std::shared_ptr<RQUseExpenseServiceToggleView> m_useExpenseServiceToggleView;
    std::shared_ptr<RQFlatButton> m_promoButton;
    std::shared_ptr<RQFlatButton> m_expenseMemoButton;
    std::shared_ptr<RQPaymentProfile> m_newlySelectedPaymentProfile;
    // "SetUseCredits" exchanges not yet ended, and the choices that wait for them: a reliable
    // request sent meanwhile would cancel the credits change.
    int m_creditsExchangesInFlight { 0 };
    std::vector<Completion> m_afterCreditsExchanges;
    bool m_closingForTripEnd { false };
    platform::ObserverToken m_tripObserver;
    platform::ObserverToken m_riderObserver; // Last: destroyed first, so no late callback.
};

} // namespace rider
