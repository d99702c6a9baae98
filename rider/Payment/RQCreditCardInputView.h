#pragma once

// The one-line card form of every screen that takes a new card. In one bordered strip it shows
// the brand's picture and the card number, grouped as the brand prints it; once the number is
// complete it shrinks to its last four digits (red when the checksum fails) and the expiry, the
// security code, the billing country's flag and, for the countries that ask for one, the postal
// code slide in beside it. Each field is cut to its length and the focus moves on by itself; the
// delegate hears whenever the entered values become complete or incomplete.
//
// The number, expiry and security code are held only when complete, as SecretText, and never
// printed: description() masks them. The screen that owns the form calls clear() when it goes
// away (the form also wipes them when it is destroyed). Main thread only.
//
//   auto form = rider::RQCreditCardInputView::create({ 10, 22, 355, 45 });
//   form->setDelegate(self);                       // held weakly
//   form->becomeFirstResponder();
//   ...
//   if (form->fieldsComplete())
//       send(form->number().reveal(), form->cvv().reveal(), form->month().reveal(), form->year().reveal());
//   form->clear();

#include "platform/foundation/SecretText.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform {
class ImageView;
struct ScannedCard;
} // namespace platform

namespace rider {

class RQButton;
class RQCreditCardInputView;
class RQTextField;

// The field that began editing, as the delegate hears it.
enum class RQCreditCardInputField {
    None = 0,
    Number = 1,
    Expiration = 2,
    SecurityCode = 3,
    PostalCode = 4,
};

// Every notice has an empty default: a delegate takes only those it needs.
class RQCreditCardInputViewDelegate {
public:
    virtual ~RQCreditCardInputViewDelegate() = default;
    // After an edit, when every required value is entered.
    virtual void creditCardInputViewDidCompleteFields(RQCreditCardInputView&) { }
    // After an edit, when some required value is missing.
    virtual void creditCardInputViewNeedsToCompleteFields(RQCreditCardInputView&) { }
    // The flag was tapped: the screen opens a country picker and answers with updateFlagWithIso2().
    virtual void creditCardInputViewDidClickFlagButton(RQCreditCardInputView&) { }
    // The return key, while the values are complete.
    virtual void creditCardInputViewDidPressDoneKey(RQCreditCardInputView&) { }
    virtual void creditCardInputViewDidChangeField(RQCreditCardInputView&, RQCreditCardInputField) { }
};

class RQCreditCardInputView final : public platform::View, public platform::TextFieldDelegate {
public:
    static constexpr double kSideMargin = 10;
    static constexpr double kFlagButtonMargin = 2;
    // Postal codes are cut to this length: a British code with its space takes 8.
    static constexpr std::size_t kMaximumPostalCodeLength = 9;

    static std::shared_ptr<RQCreditCardInputView> create(const platform::Rect& frame);
    // Through create(): the fields need the view to be shared first.
    struct Passkey {
        explicit Passkey() = default;
    };
    RQCreditCardInputView(Passkey, const platform::Rect& frame);
    ~RQCreditCardInputView() override;

    std::weak_ptr<RQCreditCardInputViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQCreditCardInputViewDelegate> d) { m_delegate = std::move(d); }

    // The entered values, each empty until its part of the entry is complete (and, for the
    // expiry, valid). The number keeps its group spaces; the year has four digits.
    const platform::SecretText& number() const { return m_number; }
    const platform::SecretText& month() const { return m_month; }
    const platform::SecretText& year() const { return m_year; }
    const platform::SecretText& cvv() const { return m_cvv; }
    // The postal code, or "" while the country asks for none.
    std::string zip() const;
    const std::string& countryIso2() const { return m_countryIso2; }
    // True when the number came from the scanner and was not typed over since.
    bool cardScanGuaranteed() const { return m_cardScanGuaranteed; }
    // Number, month, year and security code entered, and the postal code where one is asked for.
    bool fieldsComplete() const;
    // While the expiry, security code and postal code show beside the last four digits.
    bool otherInfoInputMode() const { return m_otherInfoInputMode; }

    // Fills the form from the scanner's result, each value through its field's own rule.
    void populateWithScannedCardInfo(const platform::ScannedCard&);
    void showNumberInputMode();
    void showOtherInfoInputMode();
    // The billing country (two-letter code): the postal field's label, whether it shows, the flag.
    void updateFlagWithIso2(std::string_view iso2);

    // Wipes every entered value and every field's text and returns to number entry; the
    // delegate hears that the fields are incomplete. For the screen that took the card, when it
    // goes away.
    void clear();

    // "number: •••• 1234" and the month, year and security code as bullets, one value a line,
    // then the postal code.
    std::string description() const;

    const platform::Font& font() const { return m_font; }
    const platform::Color& focusPlaceholderColor() const { return m_focusPlaceholderColor; }
    const platform::Color& nonfocusPlaceholderColor() const { return m_nonfocusPlaceholderColor; }
    double fieldsSpacing() const { return m_fieldsSpacing; }
    const std::shared_ptr<platform::ImageView>& typeImageView() const { return m_typeImageView; }
    const std::shared_ptr<platform::TextField>& numberTextField() const { return m_numberTextField; }
    const std::shared_ptr<RQTextField>& expirationTextField() const { return m_expirationTextField; }
    const std::shared_ptr<RQTextField>& cvvTextField() const { return m_cvvTextField; }
    const std::shared_ptr<RQButton>& flagButton() const { return m_flagButton; }
    const std::shared_ptr<RQTextField>& zipTextField() const { return m_zipTextField; }
    // The picture the brand field shows ("credit_card_large_visa", ...).
    const std::string& typeImageName() const { return m_typeImageName; }

    // The number field, unless the second line-up shows (then false and nothing happens).
    bool becomeFirstResponder() override;
    // The form itself, then each of its four fields; always true.
    bool resignFirstResponder() override;

    // TextFieldDelegate
    bool shouldChangeCharactersInRange(platform::TextField&, platform::TextRange, std::string_view) override;
    void textFieldDidBeginEditing(platform::TextField&) override;
    void textFieldDidEndEditing(platform::TextField&) override;
    bool textFieldShouldReturn(platform::TextField&) override;

private:
    void build();
    void layoutFields(bool animated);
    // Tells the delegate whether the values are complete.
    void updateFields();
    void makeTextFieldFirstResponder(platform::TextField&);
    void flagButtonTouchUpInside();
    double postalFieldWidth() const;
    double measuredWidth(std::string_view text, const platform::Font&) const;

    void changeNumber(const std::string& current, platform::TextRange, std::string_view replacement);
    // Typing; a pasted text goes in key by key.
    void typeIntoExpiration(const std::string& current, platform::TextRange, std::string_view replacement);
    void changeExpiration(const std::string& current, platform::TextRange, std::string_view replacement);
    bool changeSecurityCode(const std::string& current, platform::TextRange, std::string_view replacement);
    void changePostalCode(const std::string& current, platform::TextRange, std::string_view replacement);
    // Sets a field's text keeping the caret's distance from the end, as measured in `before`.
    static void setTextKeepingCaret(platform::TextField&, const std::string& before, std::string text);

    std::weak_ptr<RQCreditCardInputViewDelegate> m_delegate;
    platform::Font m_font;
    platform::Color m_focusPlaceholderColor;
    platform::Color m_nonfocusPlaceholderColor;
    double m_fieldsSpacing { 0 };
    platform::SecretText m_number;
    platform::SecretText m_month;
    platform::SecretText m_year;
    platform::SecretText m_cvv;
    std::string m_zip;
    std::string m_countryIso2;
    std::string m_typeImageName;
    std::shared_ptr<platform::ImageView> m_typeImageView;
    std::shared_ptr<platform::TextField> m_numberTextField;
    std::shared_ptr<RQTextField> m_expirationTextField;
    std::shared_ptr<RQTextField> m_cvvTextField;
    std::shared_ptr<RQButton> m_flagButton;
    std::shared_ptr<RQTextField> m_zipTextField;
    bool m_otherInfoInputMode { false };
    bool m_cardScanGuaranteed { false };
};

} // namespace rider
