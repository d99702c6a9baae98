#pragma once

// The body of the screens on which a rider adds a card: the one-line card form, a button that
// opens the card scanner, an explanation of the card charge at the bottom and, where the rider's
// region calls for it, one button for another payment method (Alipay or PayPal) under an "or"
// caption. The view decides nothing: it tells its delegate every event, and its owner opens the
// scanner, the country list and the other method's screens, saves the card and passes the
// keyboard's notifications on. The other method is chosen once, when the view is made. Main
// thread only.
//
//   auto body = rider::RQAddCardView::create({ 0, 64, 375, 603 });
//   body->setDelegate(self);                                   // held weakly
//   body->setShowsScanYourCardButton(platform::CardScanner::shared()->canReadCardWithCamera());
//   body->setShowsOtherPaymentMethod(true);
//   ...
//   body->creditCardInputView()->clear();                      // when the screen goes away

#include "rider/Payment/RQCreditCardInputView.h"

#include "platform/foundation/Forward.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

#include <memory>

namespace platform {
class Label;
class TapGestureRecognizer;
} // namespace platform

namespace rider {

class RQAddCardView;
class RQButton;
class RQLineBoundedLabel;

// Every notice has an empty default: a delegate takes only those it needs.
class RQAddCardViewDelegate {
public:
    virtual ~RQAddCardViewDelegate() = default;
    virtual void addCardViewDidCompleteFields(RQAddCardView&) { }
    virtual void addCardViewNeedsToCompleteFields(RQAddCardView&) { }
    virtual void addCardViewDidClickScanButton(RQAddCardView&) { }
    virtual void addCardViewDidClickFlagButton(RQAddCardView&) { }
    virtual void addCardViewDidPressDoneKey(RQAddCardView&) { }
    virtual void addCardViewDidClickAlipayButton(RQAddCardView&) { }
    virtual void addCardViewDidClickPayPalButton(RQAddCardView&) { }
};

// The other way to pay that the view offers beside the card.
enum class RQAddCardOtherPaymentMethod { None, Alipay, PayPal };

class RQAddCardView final : public platform::View,
                            public RQCreditCardInputViewDelegate,
                            public platform::GestureRecognizerDelegate {
public:
    // The explanation's height; with the keyboard up it sits this far above the keyboard's edge.
    static constexpr double kInfoLabelHeight = 55;

    static std::shared_ptr<RQAddCardView> create(const platform::Rect& frame);
    // Through create(): the parts need the view to be shared first.
    struct Passkey {
        explicit Passkey() = default;
    };
    RQAddCardView(Passkey, const platform::Rect& frame);
    ~RQAddCardView() override;

    // Alipay for a rider in mainland China (by location, else by locale) or with the employee
    // setting that offers it everywhere; else PayPal where the locale's country has it; else none.
    static RQAddCardOtherPaymentMethod otherPaymentMethodForCurrentRegion();

    std::weak_ptr<RQAddCardViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQAddCardViewDelegate> d) { m_delegate = std::move(d); }

    const std::shared_ptr<RQCreditCardInputView>& creditCardInputView() const { return m_creditCardInputView; }

    bool showsFooterText() const;
    void setShowsFooterText(bool);
    bool showsScanYourCardButton() const;
    void setShowsScanYourCardButton(bool);
    // Shows or hides the other method's button and its caption together; while off, the keyboard
    // leaves the explanation where it is. Starts off.
    bool showsOtherPaymentMethod() const { return m_showsOtherPaymentMethod; }
    void setShowsOtherPaymentMethod(bool);

    void updateStrings();

    // The owner passes the keyboard's notifications on: the explanation rides just above the
    // keyboard and the other method's button makes way for it.
    void keyboardWillShow(const platform::Notification&);
    void keyboardWillHide(const platform::Notification&);

    // The card form's.
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    RQAddCardOtherPaymentMethod otherPaymentMethod() const { return m_otherPaymentMethod; }
    const std::shared_ptr<RQButton>& scanCardButton() const { return m_scanCardButton; }
    const std::shared_ptr<platform::Label>& infoLabel() const { return m_infoLabel; }
    // Only the button of the method offered exists; the other is nullptr.
    const std::shared_ptr<RQButton>& payWithPayPalButton() const { return m_payWithPayPalButton; }
    const std::shared_ptr<RQButton>& payWithAlipayButton() const { return m_payWithAlipayButton; }
    const std::shared_ptr<RQLineBoundedLabel>& orLineBoundedLabel() const { return m_orLineBoundedLabel; }
    // Closes the keyboard on a tap outside the form; only with a method button.
    const std::shared_ptr<platform::TapGestureRecognizer>& tapGestureRecognizer() const { return m_tapGestureRecognizer; }

    // RQCreditCardInputViewDelegate
    void creditCardInputViewDidCompleteFields(RQCreditCardInputView&) override;
    void creditCardInputViewNeedsToCompleteFields(RQCreditCardInputView&) override;
    void creditCardInputViewDidClickFlagButton(RQCreditCardInputView&) override;
    void creditCardInputViewDidPressDoneKey(RQCreditCardInputView&) override;
    // platform::GestureRecognizerDelegate: a tap on a field or a button is theirs, not the
    // keyboard-closing tap's.
    bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer&, const platform::Touch&) override;

private:
    void build();
    void moveForKeyboard(const platform::Notification&, bool showing);
    std::shared_ptr<RQAddCardViewDelegate> lockedDelegate() const { return m_delegate.lock(); }

    std::weak_ptr<RQAddCardViewDelegate> m_delegate;
    std::shared_ptr<RQCreditCardInputView> m_creditCardInputView;
    std::shared_ptr<RQButton> m_scanCardButton;
    std::shared_ptr<platform::Label> m_infoLabel;
    std::shared_ptr<RQButton> m_payWithPayPalButton;
    std::shared_ptr<RQButton> m_payWithAlipayButton;
    std::shared_ptr<RQLineBoundedLabel> m_orLineBoundedLabel;
    std::shared_ptr<platform::TapGestureRecognizer> m_tapGestureRecognizer;
    RQAddCardOtherPaymentMethod m_otherPaymentMethod { RQAddCardOtherPaymentMethod::None };
    bool m_showsOtherPaymentMethod { false };
};

} // namespace rider
