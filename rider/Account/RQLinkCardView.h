/*
 * Declares a payment form view and the callback interface through which it reports to the screen
 * that owns it. The owner calls create(), sets itself as delegate, fills in the promo values and
 * the show/hide switches, and hands over keyboard notifications through keyboardWillShow() and
 * keyboardWillHide(). The view is in turn the delegate of its card input, so card events enter
 * through the RQCreditCardInputViewDelegate overrides and leave through RQLinkCardViewDelegate.
 * What the rider typed stays in the card input, where the owner reads it through
 * creditCardInputView().
 */
#pragma once

// The form of the sign-up payment step: a promotion strip (shown while a code is set, with the
// inviter's circular picture when there is one), the one-line card input, the scan-card and
// enter-promo buttons, the security-code explanation (for riders whose language expects one), the
// agreement sentence over the terms button and, for the method given at creation, a PayPal or
// Alipay button under an "or" rule. It decides nothing: every event goes to its delegate. Main
// thread only.
//
//   auto form = RQLinkCardView::create(RQLinkCardView::OtherPaymentMethod::PayPal, { 0, 64, 375, 583 });
//   form->setDelegate(weakSelf);
//   form->setPromoCode(account->promoCode());

#include "rider/Payment/RQCreditCardInputView.h"

#include "platform/foundation/Forward.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class ImageView;
class Label;
class TapGestureRecognizer;
class Control;
} // namespace platform

namespace rider {

class RQButton;
class RQLineBoundedLabel;
class RQLinkCardView;
class RQUseCreditsIndicatorView;

// Every callback has an empty body, so an implementer overrides just those it needs. The view
// passes itself as the argument, which lets one delegate tell several forms apart.
class RQLinkCardViewDelegate {
public:
    virtual ~RQLinkCardViewDelegate() = default;
    // Forms a pair with linkCardViewNeedsToCompleteFields(): the sign-up controller enables its
    // title bar button on this one and disables it on the other.
    virtual void linkCardViewDidCompleteFields(RQLinkCardView&) { }
    virtual void linkCardViewNeedsToCompleteFields(RQLinkCardView&) { }
    virtual void linkCardViewDidClickFlagButton(RQLinkCardView&) { }
    virtual void linkCardViewDidClickScanCardButton(RQLinkCardView&) { }
    virtual void linkCardViewDidClickEnterPromoButton(RQLinkCardView&) { }
    virtual void linkCardViewDidClickTermsButton(RQLinkCardView&) { }
    virtual void linkCardViewDidPressDoneKey(RQLinkCardView&) { }
    virtual void linkCardViewDidPressPayWithPayPalButton(RQLinkCardView&) { }
    virtual void linkCardViewDidPressPayWithAlipayButton(RQLinkCardView&) { }
};

// The view plays three roles at once, and the two delegate roles are public bases so that a
// pointer to the view can be handed to the card input and to a gesture recognizer.
class RQLinkCardView final : public platform::View,
                             public RQCreditCardInputViewDelegate,
                             public platform::GestureRecognizerDelegate {
public:
    // The choice is made once, at creation. No setter exists, so a screen that needs another
    // method has to create a new view.
    enum class OtherPaymentMethod { None = 0, PayPal = 1, Alipay = 2 };

    static std::shared_ptr<RQLinkCardView> create(OtherPaymentMethod, const platform::Rect& frame);
    // make_shared needs a public constructor, so this tag marks the constructor as meant for
    // create(). Its own constructor is explicit, which stops a bare {} from turning into a
    // Passkey: a caller has to spell the type out.
    struct Passkey {
        explicit Passkey() = default;
    };
    RQLinkCardView(Passkey, OtherPaymentMethod, const platform::Rect& frame);
    ~RQLinkCardView() override;

    std::weak_ptr<RQLinkCardViewDelegate> delegate() const { return m_delegate; }
    // Passing an empty weak pointer detaches the current delegate, as the sign-up controller does
    // in its destructor.
    void setDelegate(std::weak_ptr<RQLinkCardViewDelegate> d) { m_delegate = std::move(d); }

    // Hands out the live input, not a snapshot: the owner reads the number, date and security code
    // from it, and can also clear it, fill it from a scan or change its flag.
    const std::shared_ptr<RQCreditCardInputView>& creditCardInputView() const { return m_creditCardInputView; }
    OtherPaymentMethod otherPaymentMethod() const { return m_otherPaymentMethod; }

    // Each setter refreshes the texts.
    const std::optional<std::string>& promoCode() const { return m_promoCode; }
    // Takes an optional, so "no code" (nullopt) and an empty string are different values. An owner
    // that sets all four promo values in a row gets four refreshes, the earlier ones with some
    // values still old; the texts are complete after the last call.
    void setPromoCode(std::optional<std::string>);
    const std::optional<std::string>& promoValueString() const { return m_promoValueString; }
    void setPromoValueString(std::optional<std::string>);
    const std::optional<std::string>& promoInviterFirstName() const { return m_promoInviterFirstName; }
    void setPromoInviterFirstName(std::optional<std::string>);
    const std::optional<std::string>& promoInviterPictureURL() const { return m_promoInviterPictureURL; }
    void setPromoInviterPictureURL(std::optional<std::string>);

    bool showsScanYourCardButton() const;
    void setShowsScanYourCardButton(bool);
    bool showsEnterPromoButton() const;
    void setShowsEnterPromoButton(bool);
    // The terms button and the agreement sentence together.
    bool showsTermsButton() const;
    void setShowsTermsButton(bool);

    void updateStrings();
    void layoutSubviews() override;
    // The owner passes this on from its own observer, so it should observe just while the form is
    // on screen.
    void keyboardWillShow(const platform::Notification&);
    void keyboardWillHide(const platform::Notification&);
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // These getters return references to the view's own pointers. Copy the shared_ptr if the
    // subview has to outlive this view.
    const std::shared_ptr<platform::View>& promoView() const { return m_promoView; }
    const std::shared_ptr<platform::Label>& promoCodeLabel() const { return m_promoCodeLabel; }
    const std::shared_ptr<RQButton>& scanCardButton() const { return m_scanCardButton; }
    const std::shared_ptr<RQButton>& enterPromoButton() const { return m_enterPromoButton; }
    const std::shared_ptr<platform::Label>& securityCodeExplanationLabel() const { return m_securityCodeExplanationLabel; }
    const std::shared_ptr<RQButton>& termsButton() const { return m_termsButton; }
    const std::shared_ptr<platform::Label>& infoLabel() const { return m_infoLabel; }
    const std::shared_ptr<RQButton>& payWithPayPalButton() const { return m_payWithPayPalButton; }
    const std::shared_ptr<RQButton>& payWithAlipayButton() const { return m_payWithAlipayButton; }
    const std::shared_ptr<RQLineBoundedLabel>& orLineBoundedLabel() const { return m_orLineBoundedLabel; }

    // RQCreditCardInputViewDelegate
    void creditCardInputViewDidCompleteFields(RQCreditCardInputView&) override;
    void creditCardInputViewNeedsToCompleteFields(RQCreditCardInputView&) override;
    void creditCardInputViewDidClickFlagButton(RQCreditCardInputView&) override;
    void creditCardInputViewDidPressDoneKey(RQCreditCardInputView&) override;
    // RQLinkCardViewDelegate has no counterpart to this event, so the owner cannot learn of single
    // field edits through that interface.
    void creditCardInputViewDidChangeField(RQCreditCardInputView&, RQCreditCardInputField) override;
    // platform::GestureRecognizerDelegate: a tap on a field or a button is theirs.
    bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer&, const platform::Touch&) override;

private:
    void build();
    // The returned pointer keeps the delegate alive for as long as the caller holds it, even if a
    // callback drops the last other reference. It is null once the delegate is gone, so test it
    // before use.
    std::shared_ptr<RQLinkCardViewDelegate> lockedDelegate() const { return m_delegate.lock(); }
    std::shared_ptr<RQButton> alternativeButton() const;
    void moveForKeyboard(const platform::Notification&, bool showing);
    void loadInviterPicture();

    // Weak because the owner holds this view strongly; a strong pointer back would form a cycle
    // and neither would be freed.
    std::weak_ptr<RQLinkCardViewDelegate> m_delegate;
    OtherPaymentMethod m_otherPaymentMethod;
    std::shared_ptr<platform::View> m_promoView;
    std::shared_ptr<platform::Label> m_promoLabel;
    std::shared_ptr<platform::Label> m_promoColonLabel;
    std::shared_ptr<platform::ImageView> m_promoCodeInviterPictureImageView;
    std::shared_ptr<platform::Label> m_promoCodeLabel;
    std::shared_ptr<RQUseCreditsIndicatorView> m_promoValueStringLabel;
    std::shared_ptr<RQCreditCardInputView> m_creditCardInputView;
    std::shared_ptr<RQButton> m_scanCardButton;
    std::shared_ptr<RQButton> m_enterPromoButton;
    std::shared_ptr<platform::Label> m_securityCodeExplanationLabel;
    std::shared_ptr<RQButton> m_termsButton;
    std::shared_ptr<platform::Label> m_infoLabel;
    std::shared_ptr<RQButton> m_payWithPayPalButton;
    std::shared_ptr<RQButton> m_payWithAlipayButton;
    std::shared_ptr<RQLineBoundedLabel> m_orLineBoundedLabel;
    std::shared_ptr<platform::TapGestureRecognizer> m_tapGestureRecognizer;
    std::optional<std::string> m_promoCode;
    std::optional<std::string> m_promoValueString;
    std::optional<std::string> m_promoInviterFirstName;
    std::optional<std::string> m_promoInviterPictureURL;
    std::optional<std::string> m_loadedInviterPictureURL;
    double m_keyboardShift { 0 };
};

} // namespace rider
