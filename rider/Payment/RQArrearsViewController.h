#pragma once

// The modal that follows a ride request the service refused because the rider owes money (type 0,
// "errorCode" 430: the first unpaid bill is paid with another of the rider's profiles, a card may
// be added first, and a Paytm wallet that lacks the money is offered a top-up once) or because
// the chosen payment methods cannot be used (type 1, "errorCode" 431: the profile the rider picks
// instead is handed back to the presenter, which retries with it). It never requests the ride
// itself and never dismisses itself: its modal delegate does. Main thread only.
//
//   auto arrears = rider::RQArrearsViewController::create(&refusedAnswer);
//   arrears->setModalDelegate(weakRequestScreen);   // hears the picked profile and the close
//   requestScreen->presentViewController(arrears, platform::Animated::Yes);

#include "rider/Payment/RQAddMoneyViewController.h"
#include "rider/Payment/RQArrearsAnswer.h"
#include "rider/Payment/RQCardListView.h"
#include "rider/UI/RQModalViewController.h"

#include "platform/foundation/NotificationCenter.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Label;
}

namespace rider {

class RQArrearsViewController;
class RQLineBoundedLabel;
class RQPaymentProfile;

class RQArrearsViewControllerDelegate : public RQModalViewControllerDelegate {
public:
    // Type 1 only: the profile the rider picked, just before the modal asks to be closed.
    virtual void arrearsViewControllerDidSelectAlternatePaymentProfile(
        RQArrearsViewController&, const std::shared_ptr<RQPaymentProfile>&)
    {
    }
};

class RQArrearsViewController final : public RQModalViewController,
                                      public RQCardListViewDelegate,
                                      public RQModalViewControllerDelegate,
                                      public RQAddMoneyViewControllerDelegate {
public:
    // Accessibility identifiers for scripts and screen readers.
    static constexpr const char* kCardListAccessibilityIdentifier = "arrears.cardList";
    static constexpr const char* kCloseAccessibilityIdentifier = "arrears.close";
    static constexpr const char* kPriceAccessibilityIdentifier = "arrears.price";
    static constexpr const char* kDescriptionAccessibilityIdentifier = "arrears.description";

    // initWithResponseDictionary: the refused answer, which may be absent.
    static std::shared_ptr<RQArrearsViewController> create(const platform::Json* responseDictionary);
    RQArrearsViewController();
    ~RQArrearsViewController() override;

    unsigned arrearsType() const { return m_arrearsType; }
    // The rider's profiles a type-1 answer named, in its order.
    const std::vector<std::shared_ptr<RQPaymentProfile>>& unavailablePaymentProfiles() const
    {
        return m_unavailablePaymentProfiles;
    }
    // The bills of a type-0 answer not yet paid, as they came.
    const std::vector<platform::Json>& unpaidBills() const { return m_unpaidBills; }
    // The profile last picked; none before.
    const std::shared_ptr<RQPaymentProfile>& arrearsSelectedPaymentProfile() const { return m_arrearsSelectedPaymentProfile; }
    // Whether the wallet top-up was offered (it is offered once).
    bool hasSeenAddFunds() const { return m_hasSeenAddFunds; }

    // The modal delegate with the arrears operation; the base's modal delegate is the same object.
    std::weak_ptr<RQArrearsViewControllerDelegate> modalDelegate() const { return m_arrearsDelegate; }
    void setModalDelegate(std::weak_ptr<RQArrearsViewControllerDelegate>);

    // The profiles offered: the rider's, in their order, without Apple Pay and without the
    // unavailable ones.
    RQCardListView::PaymentProfiles availablePaymentProfiles() const;

    // None before the view loads.
    const std::shared_ptr<RQCardListView>& cardListView() const { return m_cardListView; }
    const std::shared_ptr<platform::View>& tableHeaderView() const { return m_tableHeaderView; }
    const std::shared_ptr<platform::Label>& descriptionLabel() const { return m_descriptionLabel; }
    // Type 0 only.
    const std::shared_ptr<platform::Label>& priceLabel() const { return m_priceLabel; }
    const std::shared_ptr<RQLineBoundedLabel>& cardSelectLabel() const { return m_cardSelectLabel; }

    // ViewController
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    std::optional<std::string> analyticsImpressionEventName() const override { return "arrears"; }
    // RQTitleBarDelegate: the close button.
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;
    // RQCardListViewDelegate
    void cardListViewDidSelectPaymentProfile(RQCardListView&, const std::shared_ptr<RQPaymentProfile>&, std::uint32_t) override;
    void cardListViewDidSelectAddCard(RQCardListView&) override;
    // RQModalViewControllerDelegate: the add-card modal closed.
    void didCloseModalViewController(RQModalViewController&) override;
    void didCancelModalViewController(RQModalViewController&) override;
    // RQAddMoneyViewControllerDelegate
    void addMoneyViewControllerDidCloseWithViewController(RQAddMoneyViewController&) override;
    void addMoneyViewControllerDidFinishAdding(RQAddMoneyViewController&, bool success, const platform::Error* error) override;

private:
    void readResponseDictionary(const platform::Json* responseDictionary);
    void payBillWithPaymentProfile(const std::shared_ptr<RQPaymentProfile>&);
    void payBillAnswered(const std::shared_ptr<RQPaymentProfile>&, const RQPayBillOutcome&);
    void offerAddFunds(const std::shared_ptr<RQPaymentProfile>&);
    void clientPropertiesChanged(const platform::Notification&);
    void updateTexts();
    std::shared_ptr<RQArrearsViewController> self();

    std::shared_ptr<platform::View> m_tableHeaderView;
    std::shared_ptr<platform::Label> m_descriptionLabel;
    std::shared_ptr<platform::Label> m_priceLabel;
    std::shared_ptr<RQLineBoundedLabel> m_cardSelectLabel;
    std::shared_ptr<RQCardListView> m_cardListView;
    std::shared_ptr<RQPaymentProfile> m_arrearsSelectedPaymentProfile;
    bool m_hasSeenAddFunds { false };
    std::vector<platform::Json> m_unpaidBills;
    unsigned m_arrearsType { kRQArrearsTypeUnpaidBills };
    std::vector<std::shared_ptr<RQPaymentProfile>> m_unavailablePaymentProfiles;
    std::weak_ptr<RQArrearsViewControllerDelegate> m_arrearsDelegate;
    // Counts the pay-bill calls, so that only the answer to the latest one acts.
    unsigned m_payBillSerial { 0 };
    platform::ObserverToken m_riderObserver; // Last: removed before the rest goes.
};

} // namespace rider
