#pragma once

// The pushed screen on which the rider adds a payment method from the account's payment screen:
// the add-card view under a title bar with "cancel" and "save". A card goes out with its number,
// security code and expiry encrypted one by one (a number failing the Luhn check never leaves the
// device), PayPal through the provider's consent, Alipay as its form's parameters; the screen
// pops itself once the service took the method, and reacts to each add-card error kind. The new
// profile reaches the rider model with the answer's ping result, so the payment screen below
// redraws by itself. The card form's values are wiped when the screen goes away. Main thread only.
//
//   auto screen = RQAddCardViewController::create(true);   // with the alternative method button
//   navigationController()->pushViewController(screen, platform::Animated::Yes);

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/CardScanner.h"
#include "platform/web/PayPalConsent.h"
#include "rider/Payment/RQAddAlipayViewController.h"
#include "rider/Payment/RQAddCardView.h"
#include "rider/Payment/RQAlipayVerificationViewController.h"
#include "rider/Payment/RQAmexMROptInViewController.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

class RQAddCardViewController final : public RQViewController,
                                      public RQTitleBarDelegate,
                                      public RQAddCardViewDelegate,
                                      public platform::CardScanViewControllerDelegate,
                                      public platform::PayPalConsentDelegate,
                                      public RQAddAlipayViewControllerDelegate,
                                      public RQAlipayVerificationViewControllerDelegate,
                                      public RQAmexMROptInViewControllerDelegate {
public:
    // initWithOtherPaymentMethod: the payment screen passes true, a card-only caller false.
    static std::shared_ptr<RQAddCardViewController> create(bool otherPaymentMethod);
    explicit RQAddCardViewController(bool otherPaymentMethod);
    ~RQAddCardViewController() override;

    // None before the view loads.
    const std::shared_ptr<RQAddCardView>& addCardView() const { return m_addCardView; }
    bool otherPaymentMethod() const { return m_otherPaymentMethod; }

    // RQAddAlipayViewControllerDelegate: a cancel dismisses the presented form; the submitted
    // parameters go to the service as JSON text, and once the account is linked the waiting
    // screen takes the form's place.
    void addAlipayViewControllerDidCancel(RQAddAlipayViewController&) override;
    void addAlipayViewControllerDidSubmitWithParameters(RQAddAlipayViewController&, const platform::Json& parameters) override;
    // RQAlipayVerificationViewControllerDelegate: dismisses the presented stack.
    void alipayVerificationViewControllerDidCancel(RQAlipayVerificationViewController&) override;
    // RQAmexMROptInViewControllerDelegate: back to the payment list, else to the screen this one
    // was pushed from.
    void amexMROptInViewControllerDidCompleteEnrollment(RQAmexMROptInViewController&) override;

    // platform::ViewController
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation o) const override
    {
        return o == platform::InterfaceOrientation::Portrait;
    }
    // RQTitleBarDelegate: "cancel" pops, "save" adds the card.
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;
    // RQAddCardViewDelegate
    void addCardViewDidCompleteFields(RQAddCardView&) override;
    void addCardViewNeedsToCompleteFields(RQAddCardView&) override;
    void addCardViewDidClickScanButton(RQAddCardView&) override;
    void addCardViewDidClickFlagButton(RQAddCardView&) override;
    void addCardViewDidPressDoneKey(RQAddCardView&) override;
    void addCardViewDidClickAlipayButton(RQAddCardView&) override;
    void addCardViewDidClickPayPalButton(RQAddCardView&) override;
    // platform::CardScanViewControllerDelegate
    void cardScanViewControllerDidCancel(platform::CardScanViewController&) override;
    void cardScanViewControllerDidScanCard(platform::CardScanViewController&, platform::ScannedCard) override;
    // platform::PayPalConsentDelegate
    void payPalConsentDidCancel(platform::PayPalConsentViewController&) override;
    void payPalConsentDidAuthorize(platform::PayPalConsentViewController&, const platform::Json& authorization) override;

private:
    void performAddCard();
    void cardAnswered(std::optional<std::uint32_t> kind, const platform::Json& answer);
    void popAfterRefusal(bool backToAccountMenu);
    void setSaveEnabled(bool);
    void keyboardWillShow(const platform::Notification&);
    void keyboardWillHide(const platform::Notification&);

    bool m_otherPaymentMethod;
    std::shared_ptr<RQAddCardView> m_addCardView;
    // Set while a create-profile request runs: a second save sends nothing.
    bool m_sending { false };
    std::vector<platform::ObserverToken> m_keyboardObservers; // Last: removed first.
};

} // namespace rider
