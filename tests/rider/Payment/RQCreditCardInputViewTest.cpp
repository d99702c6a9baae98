/*
 * Drives the card entry form inside a real window and checks what it stores, shows and tells its
 * delegate. Keys go to whatever has the focus, so a test that types a whole card leans on the form
 * itself to move from number to expiry, security code and postal code. The text in a field and the
 * value the form stores are checked apart, because a value is stored once it is whole and is empty
 * until then. Table tests that type reuse one form and call clear() before a row, which also
 * brings back the first line-up with the number alone.
 */
#include "rider/Payment/RQCreditCardInputView.h"

#include "rider/Models/RQCountryInfo.h"
#include "rider/Networking/RQCardExpiryDate.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQTextField.h"
#include "support/PlatformTest.h"
#include "support/ScriptedCardScanner.h"
#include "support/Snapshots.h"
#include "support/Taps.h"

#include "platform/foundation/Locale.h"
#include "platform/ui/CardScanner.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using rider::RQCreditCardInputField;
using rider::RQCreditCardInputView;

// What the form told its delegate, in order.
class CardFormRecordingDelegate final : public rider::RQCreditCardInputViewDelegate {
public:
    void creditCardInputViewDidCompleteFields(RQCreditCardInputView&) override { notices.push_back("complete"); }
    void creditCardInputViewNeedsToCompleteFields(RQCreditCardInputView&) override { notices.push_back("incomplete"); }
    void creditCardInputViewDidClickFlagButton(RQCreditCardInputView&) override { notices.push_back("flag"); }
    void creditCardInputViewDidPressDoneKey(RQCreditCardInputView&) override { notices.push_back("done"); }
    void creditCardInputViewDidChangeField(RQCreditCardInputView&, RQCreditCardInputField field) override
    {
        fields.push_back(field);
    }

    std::vector<std::string> notices;
    std::vector<RQCreditCardInputField> fields;
};

// The manual clock starts on 2026-01-01: January 2026 is the first month a card may expire in.
class RQCreditCardInputViewTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // The locale and language are fixed before the form is built, so the machine's own
        // settings cannot decide the outcome. Tests that set no country count on US rules, where a
        // ZIP is required.
        platform::Locale::setCurrentForTesting("en_US");
        platform::Locale::setPreferredLanguagesForTesting(std::vector<std::string> { "en" });
        window = platform::Window::create();
        window->makeKeyAndVisible();
        form = RQCreditCardInputView::create({ 10, 22, 355, 45 });
        form->setDelegate(delegate);
        window->addSubview(form);
    }
    void TearDown() override
    {
        form.reset();
        window.reset();
        platform::Locale::setCurrentForTesting(std::nullopt);
        platform::Locale::setPreferredLanguagesForTesting(std::nullopt);
        PlatformTest::TearDown();
    }

    // Types each character into whatever field has the focus, as the keyboard does.
    void type(std::string_view keys)
    {
        // One insertText per character lets the form apply its rules after each key, and the focus
        // may change halfway through the string. Splitting by char would break a multi-byte
        // character, so keys must be plain ASCII.
        for (const char key : keys)
            window->insertText(std::string(1, key));
    }
    void backspace(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            window->deleteBackward();
    }
    std::shared_ptr<platform::Responder> focused() const { return window->firstResponder(); }
    // A card number typed in full, then the expiry.
    void enterCard(std::string_view number, std::string_view expiry = "1230")
    {
        // The form takes the focus for its number field in the first line-up but refuses it in the
        // second, so a filled form needs clear() before this. With the default expiry the focus
        // ends in the security code; an empty expiry leaves it in the expiry field, ready for the
        // test to go on.
        form->becomeFirstResponder();
        type(number);
        type(expiry);
    }

    std::shared_ptr<platform::Window> window;
    std::shared_ptr<RQCreditCardInputView> form;
    std::shared_ptr<CardFormRecordingDelegate> delegate = std::make_shared<CardFormRecordingDelegate>();
};

// One row of typing into a cleared form. Once a number is complete, shown and stored part ways:
// the sixteen digits of 4111... are stored in four groups while the field shows just the last
// four, 1111.
struct CardFormNumberCase {
    const char* typed;
    const char* shown;  // the number field's text afterwards
    const char* stored; // the stored number, "" while incomplete
    bool red;           // the last four digits in red (checksum fails)
};

// Each brand is grouped as it is printed and completes at its own length; a complete number
// moves to the second line-up and on to the expiry, even when its checksum fails.
TEST_F(RQCreditCardInputViewTest, TypingANumberGroupsItByBrandAndCompletesAtTheBrandsLength)
{
    // A full group gets its space at once, so 4111 shows with a space behind it. In the row with
    // seventeen digits the sixteenth key has already moved the focus, so the 9 goes to the expiry
    // and the number is unaffected. 37828224631000 has fourteen of its brand's fifteen digits and
    // stores nothing, while 36259600000004 is whole at fourteen, grouped 4-3-3-4. The last row
    // ends in 2 instead of 1, which takes the Luhn sum from 30 to 31, no longer a multiple of ten.
    const CardFormNumberCase cases[] = {
        { "4111", "4111 ", "", false },
        { "41111", "4111 1", "", false },
        { "411111111111111", "4111 1111 1111 111", "", false },
        { "4111111111111111", "1111", "4111 1111 1111 1111", false },
        { "41111111111111119", "1111", "4111 1111 1111 1111", false },
        { "37828224631000", "3782 822463 1000", "", false },
        { "378282246310005", "0005", "3782 822463 10005", false },
        { "36259600000004", "0004", "3625 960 000 0004", false },
        { "6011111111111117", "1117", "6011 1111 1111 1117", false },
        { "5555555555554444", "4444", "5555 5555 5555 4444", false },
        { "4111111111111112", "1112", "4111 1111 1111 1112", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        form->clear();
        ASSERT_TRUE(form->becomeFirstResponder());
        type(c.typed);
        const bool complete = *c.stored != '\0';
        EXPECT_EQ(form->numberTextField()->text(), c.shown);
        EXPECT_EQ(form->number().reveal(), c.stored);
        EXPECT_EQ(form->otherInfoInputMode(), complete);
        EXPECT_EQ(focused(), complete ? std::shared_ptr<platform::Responder>(form->expirationTextField())
                                      : std::shared_ptr<platform::Responder>(form->numberTextField()));
        EXPECT_EQ(form->numberTextField()->textColor(), c.red ? rider::RQColor::redColor() : platform::Color::black());
        EXPECT_EQ(form->typeImageName(), rider::RQCardImageNameForBrand(rider::RQCardBrandForNumber(c.typed)));
        EXPECT_EQ(form->expirationTextField()->alpha(), complete ? 1 : 0);
        EXPECT_FALSE(form->fieldsComplete());
        ASSERT_FALSE(delegate->notices.empty());
        EXPECT_EQ(delegate->notices.back(), "incomplete");
    }
}

TEST_F(RQCreditCardInputViewTest, DeletingTheSpaceAfterAGroupTakesTheDigitBeforeIt)
{
    form->becomeFirstResponder();
    type("41111");
    ASSERT_EQ(form->numberTextField()->text(), "4111 1");
    // Offset 5 lies between the space and the last 1. The backspace there takes the space and the
    // digit before it, so 411 and 1 close up to 4111 with the caret at 3, one place from the end
    // as before.
    form->numberTextField()->setSelectedTextRange({ 5, 0 });
    backspace();
    EXPECT_EQ(form->numberTextField()->text(), "4111") << "no regrouping until the next digit";
    EXPECT_EQ(form->numberTextField()->caretPosition(), 3u) << "the caret keeps its distance from the end";
    type("2");
    EXPECT_EQ(form->numberTextField()->text(), "4112 1");

    // Deleting from a complete number brings it back in full and forgets the stored one.
    form->clear();
    enterCard("4111111111111111", "");
    ASSERT_FALSE(form->number().empty());
    // The number field is showing the last four digits here, with the focus in the expiry. Giving
    // it the focus must restore the full text first, or the backspace would edit 1111 instead of
    // the card number.
    form->numberTextField()->becomeFirstResponder();
    EXPECT_FALSE(form->otherInfoInputMode());
    EXPECT_EQ(form->numberTextField()->text(), "4111 1111 1111 1111");
    backspace();
    EXPECT_EQ(form->numberTextField()->text(), "4111 1111 1111 111");
    EXPECT_TRUE(form->number().empty());
}

struct CardFormExpiryCase {
    const char* typed;
    const char* shown;
    const char* month;
    const char* year;
    bool movesOn; // the security code has the focus afterwards
};

TEST_F(RQCreditCardInputViewTest, TypingTheExpiryFollowsTheTable)
{
    // A 5 cannot begin a two-digit month, so it becomes 05/ at once, while 1 waits for a second
    // digit. A key that would make an impossible month or a past date is dropped and the text
    // before it stays: 13 leaves 1, 00 leaves 0, and 1225 leaves 12/2 because December 2025 lies
    // before the clock's January 2026. 0126 is the current month and passes. Two-digit years are
    // read as 20xx, so 99 gives 2099.
    const CardFormExpiryCase cases[] = {
        { "5", "05/", "05", "", false },
        { "1", "1", "", "", false },
        { "13", "1", "", "", false },
        { "00", "0", "", "", false },
        { "12", "12/", "12", "", false },
        { "053", "05/3", "05", "", false },
        { "0530", "05/30", "05", "2030", true },
        { "0126", "01/26", "01", "2026", true },
        { "1225", "12/2", "12", "", false },
        { "0145", "01/45", "01", "2045", true },
        { "1299", "12/99", "12", "2099", true },
        { "0a5", "05/", "05", "", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        form->clear();
        enterCard("4111111111111111", c.typed);
        EXPECT_EQ(form->expirationTextField()->text(), c.shown);
        EXPECT_EQ(form->month().reveal(), c.month);
        EXPECT_EQ(form->year().reveal(), c.year);
        EXPECT_EQ(focused(), c.movesOn ? std::shared_ptr<platform::Responder>(form->cvvTextField())
                                       : std::shared_ptr<platform::Responder>(form->expirationTextField()));
    }
}

// A pasted number or date goes in whole: the number is regrouped, the date typed key by key.
TEST_F(RQCreditCardInputViewTest, PastedValuesFollowTheSameRules)
{
    struct {
        const char* number;
        const char* expiry;
        const char* shownExpiry;
        const char* year;
    } cases[] = {
        { "4111 1111 1111 1111", "0530", "05/30", "2030" },
        { "4111111111111111", "05/30", "05/30", "2030" },
        { "4111111111111111", "1225", "12/2", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.number) + " " + c.expiry);
        form->clear();
        form->becomeFirstResponder();
        form->numberTextField()->paste(c.number);
        EXPECT_EQ(form->number().reveal(), "4111 1111 1111 1111");
        // Taken key by key, 05/30 and 0530 meet the same rules: the slash is already there after
        // 05, so the pasted one adds nothing. With 1225 the keys up to 12/2 are kept and the 5 is
        // refused.
        form->expirationTextField()->paste(c.expiry);
        EXPECT_EQ(form->expirationTextField()->text(), c.shownExpiry);
        EXPECT_EQ(form->year().reveal(), c.year);
    }
    form->clear();
    form->becomeFirstResponder();
    // The hyphens make the form refuse the paste as a whole; it does not pick out the digits,
    // which would give a complete number.
    form->numberTextField()->paste("4111-1111-1111-1111");
    EXPECT_EQ(form->numberTextField()->text(), "") << "only digits and spaces reach the number";
}

TEST_F(RQCreditCardInputViewTest, DeletingFromTheExpiryClearsWhatIsNoLongerWhole)
{
    enterCard("4111111111111111", "1230");
    form->expirationTextField()->becomeFirstResponder();
    backspace();
    EXPECT_EQ(form->expirationTextField()->text(), "12/3");
    EXPECT_EQ(form->month().reveal(), "12");
    EXPECT_TRUE(form->year().empty());

    // The first of these takes the 3 and leaves 12/; the second takes the slash together with the
    // 2, so the month stops being whole.
    backspace(2);
    EXPECT_EQ(form->expirationTextField()->text(), "1") << "the slash goes with the month's second digit";
    EXPECT_TRUE(form->month().empty());

    // The separator of a full date deleted: it comes back, the month's second digit goes.
    form->clear();
    enterCard("4111111111111111", "0530");
    form->expirationTextField()->becomeFirstResponder();
    // Offset 3 is right behind the slash of 05/30. The backspace takes the 5 and not the slash,
    // leaving 0/30 with the caret between the 0 and the slash; with no whole month left, the year
    // is dropped as well.
    form->expirationTextField()->setSelectedTextRange({ 3, 0 });
    backspace();
    EXPECT_EQ(form->expirationTextField()->text(), "0/30");
    EXPECT_EQ(form->expirationTextField()->caretPosition(), 1u);
    EXPECT_TRUE(form->month().empty());
    EXPECT_TRUE(form->year().empty());
}

TEST_F(RQCreditCardInputViewTest, TheSecurityCodeCompletesAtTheBrandsLengthAndIsCutThere)
{
    // The Visa codes here have three digits, those of the 3782 cards four. In the row 1234 the
    // third key completes the code and moves the focus on, so the 4 goes to the postal field and
    // the code stays 123; 12345 does the same one digit later.
    struct {
        const char* number;
        const char* typed;
        const char* code;
    } cases[] = {
        { "4111111111111111", "12", "" },
        { "4111111111111111", "1234", "123" },
        { "378282246310005", "123", "" },
        { "378282246310005", "12345", "1234" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.number) + " " + c.typed);
        form->clear();
        enterCard(c.number);
        type(c.typed);
        EXPECT_EQ(form->cvv().reveal(), c.code);
        if (*c.code) {
            EXPECT_EQ(form->cvvTextField()->text(), c.code);
            EXPECT_EQ(focused(), std::shared_ptr<platform::Responder>(form->zipTextField()));
        } else {
            EXPECT_EQ(form->cvvTextField()->text(), c.typed);
        }
    }
    form->cvvTextField()->becomeFirstResponder();
    backspace();
    EXPECT_TRUE(form->cvv().empty()) << "any deletion forgets the code";

    // A code of one brand's length does not stay with a number of another brand.
    form->clear();
    enterCard("4111111111111111");
    type("123");
    ASSERT_EQ(form->cvv().reveal(), "123");
    form->numberTextField()->becomeFirstResponder();
    // The focus has brought the full number back into the field; setText empties it in one go so
    // the other brand can be typed. The three-digit code was whole for the old number but is short
    // for the new one, which wants four.
    form->numberTextField()->setText({});
    type("378282246310005");
    EXPECT_TRUE(form->cvv().empty());
    EXPECT_EQ(form->cvvTextField()->text(), "");
    EXPECT_FALSE(form->fieldsComplete());
}

// Where the country asks for no postal code, its field is hidden: a complete security code ends
// the entry instead of moving the focus into a field nobody sees.
TEST_F(RQCreditCardInputViewTest, ACompleteSecurityCodeSkipsAHiddenPostalField)
{
    // The country comes first, because the form picks where the focus goes at the moment the code
    // is completed.
    form->updateFlagWithIso2("DE");
    enterCard("4111111111111111");
    type("123");
    EXPECT_TRUE(form->zipTextField()->isHidden());
    EXPECT_FALSE(form->zipTextField()->isFirstResponder());
    EXPECT_FALSE(form->cvvTextField()->isFirstResponder());
    EXPECT_TRUE(form->fieldsComplete());
    EXPECT_EQ(delegate->notices.back(), "complete");
}

TEST_F(RQCreditCardInputViewTest, ThePostalFieldFollowsTheBillingCountry)
{
    // Visibility and keyboard are separate rules: DE and FR both hide the field, yet FR has the
    // number pad and DE does not.
    struct {
        const char* iso2;
        bool shown;
        const char* label;
        platform::KeyboardType keyboard;
    } cases[] = {
        { "US", true, "ZIP", platform::KeyboardType::NumberPad },
        { "CA", true, "POSTAL CODE", platform::KeyboardType::NumbersAndPunctuation },
        { "GB", true, "POSTAL CODE", platform::KeyboardType::NumbersAndPunctuation },
        { "DE", false, "POSTAL CODE", platform::KeyboardType::NumbersAndPunctuation },
        { "FR", false, "POSTAL CODE", platform::KeyboardType::NumberPad },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iso2);
        form->updateFlagWithIso2(c.iso2);
        EXPECT_EQ(form->countryIso2(), c.iso2);
        EXPECT_EQ(!form->zipTextField()->isHidden(), c.shown);
        EXPECT_EQ(form->zipTextField()->placeholder(), c.label);
        EXPECT_EQ(form->zipTextField()->keyboardType(), c.keyboard);
        EXPECT_FALSE(form->flagButton()->isHidden());
        EXPECT_EQ(form->zipTextField()->frame().width() > 0, c.shown);
        ASSERT_TRUE(form->zipTextField()->placeholderFont());
        EXPECT_GE(form->zipTextField()->placeholderFont()->size(), 11);
        EXPECT_LE(form->zipTextField()->placeholderFont()->size(), 15);
    }
}

// A British postal code with its space has 8 characters; codes are cut at 9, as the card editor
// cuts them. Without a postal field the form reads no postal code, whatever was typed.
TEST_F(RQCreditCardInputViewTest, PostalCodesKeepUpToNineCharacters)
{
    form->updateFlagWithIso2("GB");
    enterCard("4111111111111111");
    type("123");
    ASSERT_EQ(focused(), std::shared_ptr<platform::Responder>(form->zipTextField()));
    const double emptyWidth = form->zipTextField()->frame().width();
    type("SW1A 1AA");
    EXPECT_EQ(form->zip(), "SW1A 1AA");
    EXPECT_TRUE(form->fieldsComplete());
    // Eight characters are in already: the X fits as the ninth, Y and Z are refused.
    type("XYZ");
    EXPECT_EQ(form->zip(), "SW1A 1AAX");
    EXPECT_EQ(form->zipTextField()->text(), "SW1A 1AAX");
    EXPECT_GT(form->zipTextField()->frame().width(), emptyWidth) << "the field grows with its text";

    // Nothing is deleted here; with the field hidden zip() reads empty, and the card still counts
    // as complete because DE asks for no postal code.
    form->updateFlagWithIso2("DE");
    EXPECT_EQ(form->zip(), "");
    EXPECT_TRUE(form->fieldsComplete());
}

TEST_F(RQCreditCardInputViewTest, TheDelegateHearsCompletionReturnAndFocus)
{
    enterCard("4111111111111111");
    type("123");
    EXPECT_EQ(delegate->notices.back(), "incomplete") << "the US asks for a ZIP";
    // The focus is in the ZIP field by now, so the return key goes there; it must not report done
    // for a card with no ZIP.
    window->insertText("\n");
    EXPECT_EQ(delegate->notices.back(), "incomplete") << "return does nothing while incomplete";
    type("94103");
    EXPECT_EQ(delegate->notices.back(), "complete");
    EXPECT_TRUE(form->fieldsComplete());
    window->insertText("\n");
    EXPECT_EQ(delegate->notices.back(), "done");
    EXPECT_EQ(delegate->fields,
        (std::vector<RQCreditCardInputField> {
            RQCreditCardInputField::Number, RQCreditCardInputField::Expiration, RQCreditCardInputField::SecurityCode,
            RQCreditCardInputField::PostalCode }));

    form->cvvTextField()->becomeFirstResponder();
    backspace();
    EXPECT_EQ(delegate->notices.back(), "incomplete");
    EXPECT_FALSE(form->fieldsComplete());

    clock().advance(std::chrono::seconds(1)); // the other fields and the flag have come in
    ASSERT_TRUE(tap(*form->flagButton()));
    EXPECT_EQ(delegate->notices.back(), "flag");
}

TEST_F(RQCreditCardInputViewTest, TheSecondLineUpKeepsTheFormFromTakingTheFocus)
{
    enterCard("4111111111111111", "");
    form->resignFirstResponder();
    EXPECT_FALSE(form->becomeFirstResponder());
    EXPECT_EQ(focused(), nullptr);
    // The number field itself still brings the full number back.
    EXPECT_TRUE(form->numberTextField()->becomeFirstResponder());
    EXPECT_FALSE(form->otherInfoInputMode());
    EXPECT_EQ(form->numberTextField()->text(), "4111 1111 1111 1111");
}

// The second line-up: last four digits, expiry, security code, flag slot and postal code, one
// spacing apart, the postal code at the margin.
TEST_F(RQCreditCardInputViewTest, TheSecondLineUpSpacesItsFieldsEvenly)
{
    enterCard("4111111111111111", "");
    const double spacing = form->fieldsSpacing();
    EXPECT_GT(spacing, 0);
    const auto number = form->numberTextField()->frame();
    const auto expiry = form->expirationTextField()->frame();
    const auto cvv = form->cvvTextField()->frame();
    const auto zip = form->zipTextField()->frame();
    const auto flag = form->flagButton()->frame();
    EXPECT_EQ(number.x(), 42);
    EXPECT_NEAR(zip.maxX(), 355 - 10, 0.5);
    // The flag slot is 16 wide with 2 free on either side: its centre lies 2 + 8 left of the
    // postal code, and the security code ends a further 8 + 2 plus one spacing away.
    EXPECT_NEAR(flag.midX(), zip.x() - 2 - 8, 0.5);
    EXPECT_NEAR(cvv.maxX(), zip.x() - 2 - 16 - 2 - spacing, 0.5);
    EXPECT_NEAR(expiry.maxX(), cvv.x() - spacing, 0.5);
    EXPECT_NEAR(expiry.x(), number.maxX() + spacing, 0.5);
    EXPECT_EQ(number.height(), 44);
    EXPECT_EQ(form->cvvTextField()->alpha(), 1);
    EXPECT_EQ(form->flagButton()->alpha(), 1);
}

// The form's description names the card without giving it away.
TEST_F(RQCreditCardInputViewTest, TheDescriptionMasksTheCard)
{
    enterCard("4111111111111111", "0530");
    type("737");
    type("94103");
    const std::string description = form->description();
    // The mask is four bullets whatever the length behind it, two characters for the month and
    // three for the code, so not even the length shows. The last four digits and the ZIP are left
    // readable.
    EXPECT_EQ(description, "number: •••• 1111\nmonth: ••••\nyear: ••••\ncvv: ••••\nzip: 94103\n");
    EXPECT_EQ(description.find("4111"), std::string::npos);
    EXPECT_EQ(description.find("737"), std::string::npos);
    EXPECT_EQ(description.find("2030"), std::string::npos);
}

TEST_F(RQCreditCardInputViewTest, ClearingWipesTheCardAndReturnsToTheNumber)
{
    enterCard("4111111111111111", "0530");
    type("737");
    type("94103");
    ASSERT_TRUE(form->fieldsComplete());
    form->clear();
    EXPECT_TRUE(form->number().empty());
    EXPECT_TRUE(form->month().empty());
    EXPECT_TRUE(form->year().empty());
    EXPECT_TRUE(form->cvv().empty());
    EXPECT_EQ(form->zip(), "");
    // Stored values and visible texts are looked at separately, since an emptied value with its
    // digits still in the field would leave the card on screen.
    for (const auto& text : { form->numberTextField()->text(), form->expirationTextField()->text(),
             form->cvvTextField()->text(), form->zipTextField()->text() })
        EXPECT_EQ(text, "");
    EXPECT_FALSE(form->otherInfoInputMode());
    EXPECT_EQ(form->expirationTextField()->alpha(), 0);
    EXPECT_EQ(delegate->notices.back(), "incomplete");
}

// The scanner's card goes through each field's own rule: it fills the form and is marked as
// scanned until the rider types over the number.
TEST_F(RQCreditCardInputViewTest, AScannedCardFillsTheForm)
{
    form->becomeFirstResponder();
    form->populateWithScannedCardInfo(ScriptedCardScanner::card("4111111111111111", "737", 5, 2030));
    EXPECT_EQ(form->number().reveal(), "4111 1111 1111 1111");
    EXPECT_EQ(form->cvv().reveal(), "737");
    EXPECT_EQ(form->month().reveal(), "05");
    EXPECT_EQ(form->year().reveal(), "2030");
    EXPECT_EQ(form->expirationTextField()->text(), "05/30");
    EXPECT_TRUE(form->cardScanGuaranteed());
    EXPECT_TRUE(form->otherInfoInputMode());

    form->numberTextField()->becomeFirstResponder();
    // The last digit is deleted and typed again, so the number equals the scanned one. The mark
    // goes all the same, because it stands for an untouched scan and not for matching digits.
    backspace();
    type("1");
    EXPECT_FALSE(form->cardScanGuaranteed());

    // What a field's rule refuses or leaves incomplete does not stay.
    form->clear();
    // This brand wants four digits, so 73 is dropped from the field as well as from the store. Of
    // 12/2025 the month is kept and the year refused, as with the typed 1225.
    form->populateWithScannedCardInfo(ScriptedCardScanner::card("378282246310005", "73", 12, 2025));
    EXPECT_EQ(form->number().reveal(), "3782 822463 10005");
    EXPECT_TRUE(form->cvv().empty());
    EXPECT_EQ(form->cvvTextField()->text(), "");
    EXPECT_EQ(form->month().reveal(), "12");
    EXPECT_TRUE(form->year().empty()) << "December 2025 has passed";
}

class CardFormScanRecordingDelegate final : public platform::CardScanViewControllerDelegate {
public:
    void cardScanViewControllerDidCancel(platform::CardScanViewController&) override { ++cancels; }
    void cardScanViewControllerDidScanCard(platform::CardScanViewController&, platform::ScannedCard card) override
    {
        cards.push_back(std::move(card));
    }
    int cancels { 0 };
    std::vector<platform::ScannedCard> cards;
};

TEST_F(RQCreditCardInputViewTest, TheScannerScreenReportsWhatTheScannerRead)
{
    EXPECT_FALSE(platform::CardScanner::shared()->canReadCardWithCamera()) << "the desktop has no camera";
    auto scanDelegate = std::make_shared<CardFormScanRecordingDelegate>();
    auto desktopScan = std::make_shared<platform::CardScanViewController>(scanDelegate);
    desktopScan->viewDidAppear(false);
    runPending();
    EXPECT_EQ(scanDelegate->cancels, 1) << "a scan without a camera ends as cancelled";

    // From here on the shared scanner is the scripted one and reports a camera, so the check
    // without a camera had to come first.
    auto scanner = ScriptedCardScanner::install();
    EXPECT_TRUE(platform::CardScanner::shared()->canReadCardWithCamera());
    scanner->setNextCard(ScriptedCardScanner::card("5555555555554444", "123", 11, 2031));
    auto scan = std::make_shared<platform::CardScanViewController>(scanDelegate);
    scan->viewDidAppear(false);
    scan->viewDidAppear(false);
    runPending();
    EXPECT_EQ(scanner->scansStarted(), 1) << "one scan per screen";
    ASSERT_EQ(scanDelegate->cards.size(), 1u);
    form->populateWithScannedCardInfo(scanDelegate->cards[0]);
    EXPECT_EQ(form->number().reveal(), "5555 5555 5555 4444");
    EXPECT_EQ(form->month().reveal(), "11");
    EXPECT_EQ(form->year().reveal(), "2031");
    EXPECT_EQ(form->cvv().reveal(), "123");
    EXPECT_TRUE(form->cardScanGuaranteed());
}

// Whatever the rider types, pastes or deletes, in whatever field, the form holds only whole
// values: a number at its brand's full length, a month 01 to 12 with a year beside it only when
// the date is valid, a security code of the brand's length, a postal code of at most 9 characters.
TEST_F(RQCreditCardInputViewTest, RandomEditingNeverLeavesAPartialValue)
{
    // The seed is fixed and std::mt19937 gives the same sequence everywhere, so a failing step
    // number from the trace can be reached again.
    std::mt19937 random(20261214);
    const std::vector<std::string> keys { "0", "1", "2", "3", "4", "5", "6", "7", "9", "/", " ", "a", "\n",
        "4111111111111111", "378282246310005", "37828224631", "0530", "12/45", "SW1A 1AA" };
    const std::vector<std::shared_ptr<platform::TextField>> fields { form->numberTextField(), form->expirationTextField(),
        form->cvvTextField(), form->zipTextField() };
    const char* countries[] = { "US", "GB", "DE" };
    int completeSteps = 0;
    for (int step = 0; step < 3000; ++step) {
        // Out of twenty draws on average, one moves the focus, one changes the country, four (2 to
        // 5) delete and fourteen insert, so text builds up faster than it is removed.
        const auto action = random() % 20;
        if (action == 0)
            fields[random() % fields.size()]->becomeFirstResponder();
        else if (action == 1)
            form->updateFlagWithIso2(countries[random() % 3]);
        else if (action < 6)
            backspace();
        else
            window->insertText(keys[random() % keys.size()]);

        SCOPED_TRACE(step);
        const std::string& number = form->number().reveal();
        const std::string brand = rider::RQCardBrandForNumber(number);
        if (!number.empty()) {
            std::string regrouped = number;
            // Grouping a whole number again must succeed and change nothing, which shows that the
            // stored digits and their spaces are already right for the brand.
            ASSERT_TRUE(rider::RQFormatCardNumber(regrouped, brand)) << "a whole number";
            ASSERT_EQ(regrouped, number);
        }
        const std::string& month = form->month().reveal();
        if (!month.empty()) {
            ASSERT_TRUE(month.size() == 2 && std::stoi(month) >= 1 && std::stoi(month) <= 12);
        }
        if (const std::string& year = form->year().reveal(); !year.empty()) {
            // Checked before std::stoi(month), which throws on an empty string.
            ASSERT_FALSE(month.empty());
            ASSERT_TRUE(rider::RQIsCardExpiryDateValid(std::stoi(month), std::stoi(year)));
        }
        const std::string& cvv = form->cvv().reveal();
        // The code is compared with the brand's length only when there is a number: a code may
        // stay behind after the number has been edited away, and then no brand sets its length.
        if (!cvv.empty() && !number.empty()) {
            ASSERT_EQ(cvv.size(), static_cast<std::size_t>(rider::RQCardCodeLengthForBrand(brand)));
        }
        ASSERT_LE(form->zip().size(), RQCreditCardInputView::kMaximumPostalCodeLength);
        // Works the completeness out again from the stored values, with the postal code required
        // only where its field is shown, and the form must agree after every step.
        ASSERT_EQ(form->fieldsComplete(),
            !number.empty() && !month.empty() && !form->year().empty() && !cvv.empty()
                && (form->zipTextField()->isHidden() || !form->zip().empty()));
        completeSteps += form->fieldsComplete() ? 1 : 0;
    }
    EXPECT_GT(completeSteps, 0) << "the walk reaches whole cards too";
}

TEST_F(RQCreditCardInputViewTest, SnapshotsOfTheCardForm)
{
    const auto folder = snapshotsBeside(__FILE__);
    auto snapshot = [&](const char* name) {
        clock().advance(1s); // the line-ups' slides and fades are over
        form->layoutIfNeeded();
        expectLooksLike(*platform::Renderer::renderView(*form), folder, name);
    };
    form->resignFirstResponder();
    snapshot("card_form_empty.png");
    form->becomeFirstResponder();
    type("4111111");
    snapshot("card_form_typing.png");
    // Nine ones bring the seven digits above to sixteen, so the number is whole and the following
    // strings go to the expiry, the code and the ZIP as the focus moves.
    type("111111111");
    type("0530");
    type("737");
    type("94103");
    form->resignFirstResponder();
    snapshot("card_form_complete.png");
    form->clear();
    form->becomeFirstResponder();
    type("4111111111111112");
    form->resignFirstResponder();
    snapshot("card_form_luhn_failed.png");
}

} // namespace
} // namespace tavo::test
