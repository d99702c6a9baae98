/*
 * Checks the objects that describe one input row: first the defaults of the plain kind, then the
 * keyboard, flags and texts that each factory gives its kind, then what a change of language
 * replaces and what it leaves alone. These tests only read values back, so no window is needed.
 * The inset text field is measured against an ordinary platform field with the same bounds, which
 * makes the expected rectangles follow the platform's own padding. The fixture can repeat its own
 * set-up in the middle of a test to stand for a new run.
 */
#include "rider/UI/RQInput.h"
#include "rider/UI/RQInsetTextField.h"

#include "rider/UI/RQFont.h"

#include "platform/foundation/Locale.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::EdgeInsets;
using platform::KeyboardType;
using platform::Rect;
using platform::ReturnKeyType;
using platform::TextAutocapitalizationType;
using rider::RQEmailInput;
using rider::RQInput;
using rider::RQPasswordInput;
using rider::RQPhoneInput;
using rider::RQTextInput;

class RQInputTest : public tavo::test::PlatformTest {
protected:
    // As at the start of another run in `language`: the language is decided once per run.
    void startRunIn(const std::string& language)
    {
        // Ends the set-up that the test began with before making another, and names the language
        // only after that. The test framework calls TearDown once more when the test ends, so each
        // SetUp still has its matching TearDown.
        TearDown();
        SetUp();
        platform::Locale::setPreferredLanguagesForTesting(std::vector<std::string> { language });
    }
};

TEST_F(RQInputTest, PlainInputIsAFixedTextRowWithoutLabel)
{
    auto input = RQTextInput::textInput();
    EXPECT_EQ(input->inputId(), 0);
    EXPECT_EQ(input->cellHeight(), 40);
    EXPECT_EQ(input->labelWidth(), 0);
    EXPECT_EQ(input->labelFont(), rider::RQFont::narrowMedium15());
    EXPECT_EQ(input->returnKeyType(), ReturnKeyType::Next);
    EXPECT_EQ(input->keyboardType(), KeyboardType::Default);
    EXPECT_EQ(input->autocapitalizationType(), TextAutocapitalizationType::None);
    EXPECT_TRUE(input->labelText().empty());
    EXPECT_TRUE(input->valueText().empty());
    EXPECT_TRUE(input->placeholderText().empty());
    EXPECT_EQ(input->accessoryImage(), nullptr);
    EXPECT_EQ(input->secondaryAccessoryImage(), nullptr);
    EXPECT_EQ(input->accessoryImageOffset(), platform::Size());
    EXPECT_FALSE(input->labelVisible());
    EXPECT_FALSE(input->prefixLabelVisible());
    EXPECT_FALSE(input->editable());
    EXPECT_FALSE(input->includeFormatting());
    EXPECT_FALSE(input->secureTextEntry());
    EXPECT_FALSE(input->showDisclosureIcon());
    EXPECT_FALSE(input->showError());
    EXPECT_FALSE(input->showErrorIcon());
    EXPECT_TRUE(input->accessoryButtonEnabled());
}

TEST_F(RQInputTest, KindsAreSetUpWithTheirKeyboardsAndTexts)
{
    struct Case {
        const char* name;
        std::shared_ptr<RQInput> input;
        KeyboardType keyboard;
        bool secure, formatting;
        const char* label;
        const char* placeholder;
    };
    // The inputs are created in the test body, after the fixture's SetUp has run, because the
    // expected labels and placeholders are the English ones.
    const Case cases[] = {
        { "email", RQEmailInput::emailInput(), KeyboardType::EmailAddress, false, false, "Email", "name@example.com" },
        { "password", RQPasswordInput::passwordInput(), KeyboardType::Default, true, false, "Password",
            "At least 5 characters" },
        // The owner sets the phone placeholder (a number of the rider's country).
        { "phone", RQPhoneInput::phoneInput(), KeyboardType::PhonePad, false, true, "Mobile", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.input->editable());
        EXPECT_TRUE(c.input->labelVisible());
        EXPECT_FALSE(c.input->prefixLabelVisible());
        EXPECT_EQ(c.input->keyboardType(), c.keyboard);
        EXPECT_EQ(c.input->secureTextEntry(), c.secure);
        EXPECT_EQ(c.input->includeFormatting(), c.formatting);
        EXPECT_EQ(c.input->labelText(), c.label);
        EXPECT_EQ(c.input->placeholderText(), c.placeholder);
    }
}

TEST_F(RQInputTest, UpdateStringsReloadsTheTextsOfTheNewLanguage)
{
    // Made before the switch of language, so the same objects have to go from one language to the
    // other.
    auto email = RQEmailInput::emailInput();
    auto password = RQPasswordInput::passwordInput();
    auto phone = RQPhoneInput::phoneInput();
    // Neither of these values comes from the translated strings. For the phone row updateStrings
    // may replace the label only.
    phone->setPlaceholderText("(201) 555-0123");
    phone->setValueText("(415) 555");

    startRunIn("ru");
    email->updateStrings();
    password->updateStrings();
    phone->updateStrings();

    EXPECT_EQ(email->labelText(), "Эл. почта");
    EXPECT_EQ(password->labelText(), "Пароль");
    EXPECT_EQ(password->placeholderText(), "Не менее 5 символов");
    EXPECT_EQ(phone->labelText(), "Мобильный");
    EXPECT_EQ(phone->placeholderText(), "(201) 555-0123") << "the owner's placeholder stays";
    EXPECT_EQ(phone->valueText(), "(415) 555") << "what was typed stays";
}

TEST_F(RQInputTest, InsetTextFieldKeepsItsTextInsideTheInset)
{
    const Rect bounds { 0, 0, 200, 44 };
    platform::TextField plain(bounds);
    rider::RQInsetTextField field(bounds);

    EXPECT_EQ(field.contentInset(), EdgeInsets::zero());
    EXPECT_EQ(field.textRectForBounds(bounds), plain.textRectForBounds(bounds));
    EXPECT_EQ(field.editingRectForBounds(bounds), plain.editingRectForBounds(bounds));

    field.setContentInset({ 4, 12, 6, 20 });
    // The insets are top 4, left 12, bottom 6 and right 20, so the room is 200 - 12 - 20 = 168
    // wide and 44 - 4 - 6 = 34 high. It is intersected with the plain field's rectangle: the
    // platform's padding and the inset overlap and are not added together.
    const Rect inset = plain.textRectForBounds(bounds).intersection({ 12, 4, 168, 34 });
    EXPECT_EQ(field.textRectForBounds(bounds), inset);
    EXPECT_EQ(field.editingRectForBounds(bounds), plain.editingRectForBounds(bounds).intersection({ 12, 4, 168, 34 }));
    EXPECT_GE(field.textRectForBounds(bounds).x(), 12);
    EXPECT_LE(field.textRectForBounds(bounds).maxX(), 180);

    // 120 + 100 is 220, more than the 200 points of the field. The width must end as an empty
    // rectangle and not as minus 20.
    field.setContentInset({ 0, 120, 0, 100 });
    EXPECT_TRUE(field.textRectForBounds(bounds).isEmpty()) << "an inset wider than the field leaves no room";
    EXPECT_TRUE(field.editingRectForBounds(bounds).isEmpty());
}

} // namespace
