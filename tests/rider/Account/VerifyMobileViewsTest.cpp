// The three views of mobile verification on their own: the code entry's four boxes and the code
// it hands over, the reply-by-SMS instruction with its bold reply word, and the new-number form's
// formatting, flag and continue button. The rider types into the focused field and taps through
// the window; the views' delegates are recorders.

#include "SignUpScreensFixture.h"

#include "rider/Account/RQChangeNumberView.h"
#include "rider/Account/RQSmsVerifyMobileView.h"
#include "rider/Account/RQTokenVerifyMobileView.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQLineBoundedLabel.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/TextLayer.h"
#include "platform/ui/ViewController.h"

namespace tavo::test {
namespace {

// One recorder serves all three views and keeps a single list, so a test can check the order of
// calls across views. The prefix tells them apart: "code resend" comes from the four-box view,
// "reply resend" from the reply-by-SMS one.
struct ViewTaps final : rider::RQTokenVerifyMobileViewDelegate,
                        rider::RQSmsVerifyMobileViewDelegate,
                        rider::RQChangeNumberViewDelegate {
    std::vector<std::string> told;
    void tokenVerifyMobileViewDidEnterDigits(rider::RQTokenVerifyMobileView&, const std::string& digits) override
    {
        told.push_back("digits " + digits);
    }
    void tokenVerifyMobileViewDidClickResendButton(rider::RQTokenVerifyMobileView&) override { told.push_back("code resend"); }
    void tokenVerifyMobileViewDidClickChangeNumberButton(rider::RQTokenVerifyMobileView&) override { told.push_back("code change"); }
    void smsVerifyMobileViewDidClickResendButton(rider::RQSmsVerifyMobileView&) override { told.push_back("reply resend"); }
    void smsVerifyMobileViewDidClickChangeNumberButton(rider::RQSmsVerifyMobileView&) override { told.push_back("reply change"); }
    void changeNumberViewDidClickFlagButton(rider::RQChangeNumberView&) override { told.push_back("flag"); }
    void changeNumberViewDidClickContinueButtonWithNumber(rider::RQChangeNumberView&, const std::string& number) override
    {
        told.push_back("continue " + number);
    }
};

// Puts one view at a time into a real window, because focus, typing and taps all go through it.
// What a view tells its delegate ends up in `taps`.
class VerifyMobileViewsTest : public SignUpScreensFixture {
protected:
    // `view` on a plain screen in the phone-sized window.
    void place(const std::shared_ptr<platform::View>& view)
    {
        auto screen = std::make_shared<platform::ViewController>();
        // The screen goes into the window before the view is added, and settle() then lets the
        // layout finish, so that taps find the buttons in place.
        show(screen);
        screen->view()->addSubview(view);
        settle();
    }
    // Which of the four boxes show a typed character.
    static std::string filled(const rider::RQTokenVerifyMobileView& entry)
    {
        // A box counts as filled when it has an image, whatever character was typed. After "12"
        // the result is "xx__".
        std::string boxes;
        for (const auto& digit : entry.digitViews())
            boxes += digit->image() ? 'x' : '_';
        return boxes;
    }
    // Owned by the fixture, so the recorder lives for the whole test whether or not a view keeps
    // its delegate alive.
    std::shared_ptr<ViewTaps> taps = std::make_shared<ViewTaps>();
};

TEST_F(VerifyMobileViewsTest, TheCodeEntryFillsABoxPerCharacterAndHandsOverFour)
{
    // The frame ends at the bottom of a 667-point-high window: 64 + 603 = 667.
    auto entry = rider::RQTokenVerifyMobileView::create({ 0, 64, 375, 603 });
    entry->setDelegate(taps);
    entry->setMobile("(415) 555-0123");
    place(entry);
    EXPECT_EQ(read(*entry->infoSubtitleLabel()), "Enter the code we sent to (415) 555-0123.");
    ASSERT_TRUE(entry->becomeFirstResponder());

    type("12");
    EXPECT_EQ(filled(*entry), "xx__");
    // The spoken text sits on the box around the digit's image view, hence superview(). Index 1 is
    // the last filled box and index 2 the first open one, so both sides of the boundary are
    // checked.
    EXPECT_EQ(read(*entry->digitViews()[1]->superview()), "Digit entered");
    EXPECT_EQ(read(*entry->digitViews()[2]->superview()), "Digit to enter");
    EXPECT_TRUE(taps->told.empty()) << "told of a code of fewer than 4 characters";
    type("34");
    EXPECT_EQ(filled(*entry), "xxxx");
    EXPECT_EQ(taps->told, (std::vector<std::string> { "digits 1234" }));

    // Deleting the last character empties only the fourth box and tells nothing.
    ASSERT_TRUE(window()->deleteBackward());
    EXPECT_EQ(filled(*entry), "xxx_");
    // Still the one call from the full code: going from four characters to three is a change, but
    // not a finished code.
    EXPECT_EQ(taps->told.size(), 1u);

    // Has to reset both the boxes and the text field behind them. If the field kept its text, the
    // next typed character would be added to the old code.
    entry->clearPin();
    EXPECT_EQ(filled(*entry), "____");
    EXPECT_EQ(entry->digitsInputTextField()->text(), "");
}

TEST_F(VerifyMobileViewsTest, AChangeLongerThanFourCharactersKeepsTheFirstFour)
{
    auto entry = rider::RQTokenVerifyMobileView::create({ 0, 64, 375, 603 });
    entry->setDelegate(taps);
    place(entry);
    ASSERT_TRUE(entry->becomeFirstResponder());
    // One insertion of six characters, as a paste would make, so the limit has to cut within a
    // single change instead of refusing a fifth keystroke. "987654" becomes "9876", and the
    // delegate is told once, with the shortened code.
    ASSERT_TRUE(window()->insertText("987654"));
    runPending();
    EXPECT_EQ(entry->digitsInputTextField()->text(), "9876");
    EXPECT_EQ(filled(*entry), "xxxx");
    EXPECT_EQ(taps->told, (std::vector<std::string> { "digits 9876" }));
}

TEST_F(VerifyMobileViewsTest, AHiddenCodeEntryTakesNoFocus)
{
    auto entry = rider::RQTokenVerifyMobileView::create({ 0, 64, 375, 603 });
    place(entry);
    // The reply-by-SMS variant of the screen depends on this: the code entry is hidden there, and
    // a request for focus must not raise the keyboard.
    entry->setHidden(true);
    EXPECT_FALSE(entry->becomeFirstResponder());
    EXPECT_EQ(window()->firstResponder(), nullptr);
}

TEST_F(VerifyMobileViewsTest, EachButtonTellsItsOperation)
{
    auto entry = rider::RQTokenVerifyMobileView::create({ 0, 64, 375, 603 });
    entry->setDelegate(taps);
    place(entry);
    EXPECT_EQ(read(*entry->resendButton()), "RESEND SMS");
    ASSERT_TRUE(tap(*entry->resendButton()));
    ASSERT_TRUE(tap(*entry->changeMobileButton()));
    // The reply view is given the same frame, so the first view is removed before the second is
    // placed and tapped.
    entry->removeFromSuperview();

    auto reply = rider::RQSmsVerifyMobileView::create({ 0, 64, 375, 603 });
    reply->setDelegate(taps);
    reply->setMobile("(415) 555-0123");
    place(reply);
    EXPECT_EQ(read(*reply->mobileLabel()), "(415) 555-0123");
    ASSERT_TRUE(tap(*reply->resendTextButton()));
    ASSERT_TRUE(tap(*reply->changeMobileNumberButton()));
    EXPECT_EQ(taps->told, (std::vector<std::string> { "code resend", "code change", "reply resend", "reply change" }));
}

TEST_F(VerifyMobileViewsTest, TheReplyWordIsBoldWhereTheInstructionQuotesIt)
{
    const platform::TextAttributes regular { .font = rider::RQFont::book18() };
    const platform::TextAttributes bold { .font = rider::RQFont::boldSystemFont18() };
    // Expected to include the quotation marks, which are set in bold together with the word.
    struct Case {
        std::string text;
        std::string boldPart; // Empty: nothing bold.
    };
    // Either kind of quotation mark works. When a text has both, only the double-quoted word turns
    // bold: SAY "GO" OR 'GO' gives "GO" with its double quotes. The word without quotes stays
    // regular.
    for (const Case& c : std::vector<Case> {
             { "REPLY \"GO\" TO VERIFY", "\"GO\"" },
             { "REPLY 'GO' TO VERIFY", "'GO'" },
             { "SAY \"GO\" OR 'GO'", "\"GO\"" },
             { "REPLY GO TO VERIFY", "" },
             { "", "" },
         }) {
        SCOPED_TRACE(c.text);
        const auto shown = rider::RQSmsVerifyMobileView::instruction(c.text, regular, bold);
        EXPECT_EQ(shown.string(), c.text);
        std::string boldPart;
        // Joins the text of all bold runs, so the check holds however the string is split, and a
        // second bold part would make the result too long.
        for (const auto& run : shown.runs()) {
            if (run.attributes == bold)
                boldPart += run.text;
        }
        EXPECT_EQ(boldPart, c.boldPart);
    }
}

TEST_F(VerifyMobileViewsTest, TheReplyViewReadsItsInstructionAsWritten)
{
    auto reply = rider::RQSmsVerifyMobileView::create({ 0, 64, 375, 603 });
    place(reply);
    EXPECT_EQ(read(*reply->actionLabel()), "ACTION REQUIRED");
    // The accessibility view carries the sentence in ordinary case, while the visible label shows
    // the same words in capitals. A change to the wording has to be made to both.
    EXPECT_EQ(read(*reply->infoAccessibilityView()), "Reply \"GO\" to verify");
    ASSERT_TRUE(reply->infoLabel()->attributedString());
    EXPECT_EQ(reply->infoLabel()->attributedString()->string(), "REPLY \"GO\" TO VERIFY");
}

TEST_F(VerifyMobileViewsTest, TheNewNumberFormFormatsAsTypedAndFollowsAnotherCountrysPrefix)
{
    auto form = rider::RQChangeNumberView::create({ 0, 84, 375, 583 });
    form->setDelegate(taps);
    place(form);
    // The country is set before typing because setting it empties the field.
    form->setCountryIso2("US");
    ASSERT_TRUE(tap(*form->mobileTextField()));
    type("4155550123");
    EXPECT_EQ(read(*form->mobileTextField()), "(415) 555-0123");
    EXPECT_EQ(form->countryIso2(), "US");

    // The field is emptied even when the country stays the same, so this also clears the first
    // number for the next part.
    form->setCountryIso2("US");
    EXPECT_EQ(form->mobileTextField()->text(), "") << "a country set empties the field";
    ASSERT_TRUE(tap(*form->mobileTextField()));
    // The typed prefix +33 moves the form from US to FR without the picker being opened.
    type("+33612345678");
    EXPECT_EQ(form->countryIso2(), "FR");
    EXPECT_TRUE(form->flagButton()->imageForState(platform::ControlState::Normal));

    ASSERT_TRUE(tap(*form->continueButton()));
    ASSERT_TRUE(tap(*form->flagButton()));
    ASSERT_EQ(taps->told.size(), 2u);
    // The form hands over the field's text as it stands, with its formatting. Turning it into
    // plain digits is left to whoever receives it.
    EXPECT_EQ(taps->told[0], "continue " + form->mobileTextField()->text());
    // Looks for the French grouping of the digits only, leaving open how the field shows the
    // prefix in front of them.
    EXPECT_NE(form->mobileTextField()->text().find("6 12 34 56 78"), std::string::npos);
    EXPECT_EQ(taps->told[1], "flag");
}

} // namespace
} // namespace tavo::test
