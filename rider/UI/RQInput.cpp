/*
 * Sets up the ready-made kinds of form field. The factories for e-mail, password and phone set
 * display and keyboard flags, then call updateStrings() for the first texts; the same call later
 * refreshes them in a new language.
 */
#include "rider/UI/RQInput.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQFont.h"

namespace rider {

RQInput::RQInput()
    : m_labelFont(RQFont::narrowMedium15())
{
}

RQInput::~RQInput() = default;

std::shared_ptr<RQEmailInput> RQEmailInput::emailInput()
{
    auto input = std::make_shared<RQEmailInput>();
    input->setKeyboardType(platform::KeyboardType::EmailAddress);
    input->setEditable(true);
    input->setLabelVisible(true);
    // Creating the object without this factory leaves its texts empty and its flags at the base
    // defaults.
    input->updateStrings();
    return input;
}

// Overwrites any label or placeholder the owner has set; the typed value is kept.
void RQEmailInput::updateStrings()
{
    setLabelText(localized("email"));
    setPlaceholderText(localized("email_placeholder"));
}

std::shared_ptr<RQPasswordInput> RQPasswordInput::passwordInput()
{
    auto input = std::make_shared<RQPasswordInput>();
    input->setLabelVisible(true);
    input->setEditable(true);
    input->setSecureTextEntry(true);
    input->updateStrings();
    return input;
}

void RQPasswordInput::updateStrings()
{
    setLabelText(localized("password"));
    setPlaceholderText(localized("password_placeholder"));
}

std::shared_ptr<RQPhoneInput> RQPhoneInput::phoneInput()
{
    auto input = std::make_shared<RQPhoneInput>();
    input->setEditable(true);
    input->setIncludeFormatting(true);
    input->setLabelVisible(true);
    input->setPrefixLabelVisible(false);
    input->setKeyboardType(platform::KeyboardType::PhonePad);
    input->updateStrings();
    return input;
}

// The placeholder is left alone, so the owner's own survives a language change.
void RQPhoneInput::updateStrings()
{
    setLabelText(localized("mobile"));
}

std::shared_ptr<RQTextInput> RQTextInput::textInput()
{
    return std::make_shared<RQTextInput>();
}

} // namespace rider
