#pragma once

// The description of one form field shown by RQInputTableView: label, value, placeholder,
// optional prefix, keyboard settings, accessory pictures and display flags. It holds no views;
// the table view builds them from it and writes what the user types back into `valueText`.
// Inputs do no validation: the owning screen checks the values and marks a field in error with
// showError / showErrorIcon. Texts are empty when not set. Main thread only.
//
//   auto email = rider::RQEmailInput::emailInput();   // labelled "Email", editable
//   auto phone = rider::RQPhoneInput::phoneInput();   // formatted by the owner as it is typed
//   phone->setMobileCountryIso2("US");
//   table->setInputs({ email, phone });

#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/KeyInput.h"

#include <memory>
#include <string>

namespace platform {
class Image;
} // namespace platform

namespace rider {

class RQInput {
public:
    virtual ~RQInput();

    // Reloads the kind's localized texts (after a language change); the plain kind has none.
    virtual void updateStrings() { }

    // For the owner's use; the kit never reads it.
    long inputId() const { return m_inputId; }
    void setInputId(long v) { m_inputId = v; }
    double cellHeight() const { return m_cellHeight; }
    void setCellHeight(double v) { m_cellHeight = v; }
    // 0 gives the form's common label width.
    double labelWidth() const { return m_labelWidth; }
    void setLabelWidth(double v) { m_labelWidth = v; }
    const platform::Font& labelFont() const { return m_labelFont; }
    void setLabelFont(const platform::Font& v) { m_labelFont = v; }
    // Also the accessibility label of the value.
    const std::string& labelText() const { return m_labelText; }
    void setLabelText(std::string v) { m_labelText = std::move(v); }
    // Shown between label and value, such as a dialling code.
    const std::string& prefixText() const { return m_prefixText; }
    void setPrefixText(std::string v) { m_prefixText = std::move(v); }
    const std::string& valueText() const { return m_valueText; }
    void setValueText(std::string v) { m_valueText = std::move(v); }
    const std::string& placeholderText() const { return m_placeholderText; }
    void setPlaceholderText(std::string v) { m_placeholderText = std::move(v); }
    platform::ReturnKeyType returnKeyType() const { return m_returnKeyType; }
    void setReturnKeyType(platform::ReturnKeyType v) { m_returnKeyType = v; }
    platform::KeyboardType keyboardType() const { return m_keyboardType; }
    void setKeyboardType(platform::KeyboardType v) { m_keyboardType = v; }
    platform::TextAutocapitalizationType autocapitalizationType() const { return m_autocapitalizationType; }
    void setAutocapitalizationType(platform::TextAutocapitalizationType v) { m_autocapitalizationType = v; }
    const std::shared_ptr<const platform::Image>& accessoryImage() const { return m_accessoryImage; }
    void setAccessoryImage(std::shared_ptr<const platform::Image> v) { m_accessoryImage = std::move(v); }
    // A second button left of the first.
    const std::shared_ptr<const platform::Image>& secondaryAccessoryImage() const { return m_secondaryAccessoryImage; }
    void setSecondaryAccessoryImage(std::shared_ptr<const platform::Image> v) { m_secondaryAccessoryImage = std::move(v); }
    const std::string& accessoryImageAccessibilityLabel() const { return m_accessoryImageAccessibilityLabel; }
    void setAccessoryImageAccessibilityLabel(std::string v) { m_accessoryImageAccessibilityLabel = std::move(v); }
    const std::string& secondaryAccessoryImageAccessibilityLabel() const
    {
        return m_secondaryAccessoryImageAccessibilityLabel;
    }
    void setSecondaryAccessoryImageAccessibilityLabel(std::string v)
    {
        m_secondaryAccessoryImageAccessibilityLabel = std::move(v);
    }
    // Shifts both accessory buttons from their standard place.
    platform::Size accessoryImageOffset() const { return m_accessoryImageOffset; }
    void setAccessoryImageOffset(platform::Size v) { m_accessoryImageOffset = v; }
    bool labelVisible() const { return m_labelVisible; }
    void setLabelVisible(bool v) { m_labelVisible = v; }
    bool prefixLabelVisible() const { return m_prefixLabelVisible; }
    void setPrefixLabelVisible(bool v) { m_prefixLabelVisible = v; }
    const std::string& prefixAccessibilityLabel() const { return m_prefixAccessibilityLabel; }
    void setPrefixAccessibilityLabel(std::string v) { m_prefixAccessibilityLabel = std::move(v); }
    // An editable text field, else fixed text.
    bool editable() const { return m_editable; }
    void setEditable(bool v) { m_editable = v; }
    // The owner formats the value while it is typed (see RQInputTableView).
    bool includeFormatting() const { return m_includeFormatting; }
    void setIncludeFormatting(bool v) { m_includeFormatting = v; }
    bool secureTextEntry() const { return m_secureTextEntry; }
    void setSecureTextEntry(bool v) { m_secureTextEntry = v; }
    bool showDisclosureIcon() const { return m_showDisclosureIcon; }
    void setShowDisclosureIcon(bool v) { m_showDisclosureIcon = v; }
    // The label is drawn in red.
    bool showError() const { return m_showError; }
    void setShowError(bool v) { m_showError = v; }
    bool showErrorIcon() const { return m_showErrorIcon; }
    void setShowErrorIcon(bool v) { m_showErrorIcon = v; }
    bool accessoryButtonEnabled() const { return m_accessoryButtonEnabled; }
    void setAccessoryButtonEnabled(bool v) { m_accessoryButtonEnabled = v; }

protected:
    // Only as one of the kinds.
    RQInput();

private:
    long m_inputId { 0 };
    double m_cellHeight { 40 };
    double m_labelWidth { 0 };
    platform::Font m_labelFont;
    std::string m_labelText;
    std::string m_prefixText;
    std::string m_valueText;
    std::string m_placeholderText;
    platform::ReturnKeyType m_returnKeyType { platform::ReturnKeyType::Next };
    platform::KeyboardType m_keyboardType { platform::KeyboardType::Default };
    platform::TextAutocapitalizationType m_autocapitalizationType { platform::TextAutocapitalizationType::None };
    std::shared_ptr<const platform::Image> m_accessoryImage;
    std::shared_ptr<const platform::Image> m_secondaryAccessoryImage;
    std::string m_accessoryImageAccessibilityLabel;
    std::string m_secondaryAccessoryImageAccessibilityLabel;
    platform::Size m_accessoryImageOffset;
    bool m_labelVisible { false };
    bool m_prefixLabelVisible { false };
    std::string m_prefixAccessibilityLabel;
    bool m_editable { false };
    bool m_includeFormatting { false };
    bool m_secureTextEntry { false };
    bool m_showDisclosureIcon { false };
    bool m_showError { false };
    bool m_showErrorIcon { false };
    bool m_accessoryButtonEnabled { true };
};

// An e-mail address: labelled, editable, the e-mail keyboard.
class RQEmailInput : public RQInput {
public:
    static std::shared_ptr<RQEmailInput> emailInput();
    void updateStrings() override;
};

// A password: labelled, editable, hidden as it is typed.
class RQPasswordInput : public RQInput {
public:
    static std::shared_ptr<RQPasswordInput> passwordInput();
    void updateStrings() override;
};

// A mobile number, formatted by the owner as it is typed; the placeholder is the owner's.
class RQPhoneInput : public RQInput {
public:
    static std::shared_ptr<RQPhoneInput> phoneInput();
    void updateStrings() override;

    // The ISO 3166 two-letter code of the country whose numbering the value follows.
    const std::string& mobileCountryIso2() const { return m_mobileCountryIso2; }
    void setMobileCountryIso2(std::string v) { m_mobileCountryIso2 = std::move(v); }

private:
    std::string m_mobileCountryIso2;
};

// A plain row: fixed text, no label, until the owner says otherwise.
class RQTextInput : public RQInput {
public:
    static std::shared_ptr<RQTextInput> textInput();
};

} // namespace rider
