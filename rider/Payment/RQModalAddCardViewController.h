#pragma once

// The add-card screen shown modally, in the middle of something else (the payment picker, the
// request screens): the add-card view with the card form, the scan button and the alternative
// method, and a save button that shows while the keyboard is up. It sends the same create-profile
// request as the pushed screen, tells its delegate that a payment method was added and closes
// itself through the kit's close, so that the presenting screen (its modal delegate) dismisses it.
// The card form's values are wiped when the screen goes away. Main thread only.
//
//   auto modal = RQModalAddCardViewController::create();
//   modal->setShowsOtherPaymentMethod(false);     // before presenting
//   modal->setDelegate(weakListener);
//   modal->setModalDelegate(weakPresenter);        // dismisses it on didCloseModalViewController
//   presentViewController(modal, platform::Animated::Yes);

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/CardScanner.h"
#include "platform/web/PayPalConsent.h"
#include "rider/Payment/RQAddAlipayViewController.h"
#include "rider/Payment/RQAddCardView.h"
#include "rider/Payment/RQAlipayVerificationViewController.h"
#include "rider/Payment/RQAmexMROptInViewController.h"
#include "rider/UI/RQModalViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

class RQButton;
class RQModalAddCardViewController;

class RQModalAddCardViewControllerDelegate {
public:
    virtual ~RQModalAddCardViewControllerDelegate() = default;
    virtual void modalAddCardViewControllerDidAddPaymentMethod(RQModalAddCardViewController&) { }
};

class RQModalAddCardViewController final : public RQModalViewController,
                                           public RQAddCardViewDelegate,
                                           public platform::CardScanViewControllerDelegate,
                                      public platform::PayPalConsentDelegate,
                                      public RQAddAlipayViewControllerDelegate,
                                      public RQAlipayVerificationViewControllerDelegate,
                                      public RQAmexMROptInViewControllerDelegate {
public:
    static std::shared_ptr<RQModalAddCardViewController> create();
    RQModalAddCardViewController();
    ~RQModalAddCardViewController() override;

    // None before the view loads.
    const std::shared_ptr<RQAddCardView>& addCardView() const { return m_addCardView; }
    const std::shared_ptr<RQButton>& addCardButton() const { return m_addCardButton; }
    bool showsFooterText() const { return m_showsFooterText; }
    // Passed on to the add-card view at once when it exists.
    void setShowsFooterText(bool);
    bool showsOtherPaymentMethod() const { return m_showsOtherPaymentMethod; }
    // Stored; reaches the add-card view when the view loads.
    void setShowsOtherPaymentMethod(bool show) { m_showsOtherPaymentMethod = show; }
    std::weak_ptr<RQModalAddCardViewControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQModalAddCardViewControllerDelegate> d) { m_delegate = std::move(d); }

    void updateStrings();

    // RQAnalyticsizing
    std::optional<std::string> analyticsImpressionEventName() const override { return "add_payment_modal"; }
    // platform::ViewController
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    // RQTitleBarDelegate: the close button.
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

    // RQAddAlipayViewControllerDelegate and RQAlipayVerificationViewControllerDelegate: as on the
    // pushed screen; once the linked account is confirmed the delegate hears of it and the modal
    // closes with the waiting screen.
    void addAlipayViewControllerDidCancel(RQAddAlipayViewController&) override;
    void addAlipayViewControllerDidSubmitWithParameters(RQAddAlipayViewController&, const platform::Json& parameters) override;
    void alipayVerificationViewControllerDidCancel(RQAlipayVerificationViewController&) override;
    bool alipayVerificationViewControllerDidConfirmAccount(RQAlipayVerificationViewController&) override;
    // RQAmexMROptInViewControllerDelegate: the delegate hears of the added card, and the modal
    // closes.
    void amexMROptInViewControllerDidCompleteEnrollment(RQAmexMROptInViewController&) override;

private:
    void performAddCard();
    void cardAnswered(std::optional<std::uint32_t> kind, const platform::Json& answer);
    void payPalAnswered(std::optional<std::uint32_t> kind);
    void finishWithAddedPaymentMethod();
    void keyboardWillShow(const platform::Notification&);
    void keyboardWillHide(const platform::Notification&);

    std::shared_ptr<RQAddCardView> m_addCardView;
    std::shared_ptr<RQButton> m_addCardButton;
    bool m_showsFooterText { true };
    bool m_showsOtherPaymentMethod { true };
    std::weak_ptr<RQModalAddCardViewControllerDelegate> m_delegate;
    // Set while a create-profile request runs: a second save sends nothing.
    bool m_sending { false };
    std::vector<platform::ObserverToken> m_keyboardObservers; // Last: removed first.
};

} // namespace rider
