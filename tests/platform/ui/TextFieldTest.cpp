/*
 * Drives a text field through a test window with taps, typed text and direct calls, then checks
 * what reached its delegate, its control-event targets and its notification observer. The fixture
 * builds the field and attaches all three listeners before each test, so a test changes the
 * delegate's prepared answers, acts, and compares the logs. The logs grow from set-up on, so tests
 * that look at one step clear the delegate's log once the field has focus. Typed text goes in
 * through the window, which is why the field is made first responder before any key is sent.
 */
#include "platform/ui/TextField.h"

#include "UITest.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Renderer.h"
#include "support/DrawnCaret.h"

#include <gtest/gtest.h>

namespace {

namespace ControlEvent = platform::ControlEvent;
using platform::Rect;
using platform::TextField;
using platform::TextFieldViewMode;
using platform::TextRange;

// Answers as told and writes down every question, with the range and text of edits.
class TextFieldRecordingDelegate : public platform::TextFieldDelegate {
public:
    // Questions and did-begin or did-end notices share one list, so a test can compare their order
    // as well as their content.
    std::vector<std::string> calls;
    // The answers all start as true, so nothing is refused until a test turns one off.
    bool beginAnswer { true };
    bool endAnswer { true };
    bool changeAnswer { true };
    bool clearAnswer { true };
    bool returnAnswer { true };
    // Runs inside the change question, before the answer goes back, so a test can alter the field
    // in the middle of an edit. It may stay unset.
    std::function<void(TextField&)> onChange;

    bool textFieldShouldBeginEditing(TextField&) override
    {
        calls.push_back("shouldBegin");
        return beginAnswer;
    }
    void textFieldDidBeginEditing(TextField&) override { calls.push_back("didBegin"); }
    bool textFieldShouldEndEditing(TextField&) override
    {
        calls.push_back("shouldEnd");
        return endAnswer;
    }
    void textFieldDidEndEditing(TextField&) override { calls.push_back("didEnd"); }
    bool shouldChangeCharactersInRange(
        TextField& field, TextRange range, std::string_view replacement) override
    {
        // The entry holds location, length and the replacement in quotes. Backspacing the b out of
        // "abc" is written as change 1,1 '' because a deletion is an edit with an empty
        // replacement.
        calls.push_back("change " + std::to_string(range.location) + "," + std::to_string(range.length) + " '"
            + std::string(replacement) + "'");
        // Calling an empty std::function throws, so the hook is checked first.
        if (onChange)
            onChange(field);
        return changeAnswer;
    }
    bool textFieldShouldClear(TextField&) override
    {
        calls.push_back("shouldClear");
        return clearAnswer;
    }
    bool textFieldShouldReturn(TextField&) override
    {
        calls.push_back("shouldReturn");
        return returnAnswer;
    }
};

// Owns the field, its delegate and the observer token for the length of a test. The callbacks
// write into the fixture's own members through this.
class TextFieldTest : public tavo::test::UITest {
protected:
    void SetUp() override
    {
        // The base class goes first, because addView and the window come from it.
        UITest::SetUp();
        // Later tests count on this size: the overlay frames and the taps are worked out from a
        // field 300 wide and 40 high.
        m_field = addView<TextField>({ 20, 100, 300, 40 });
        // The member keeps the delegate alive for the whole test, however the field itself refers
        // to it.
        m_delegate = std::make_shared<TextFieldRecordingDelegate>();
        m_field->setDelegate(m_delegate);
        // The three targets append to one list, so the order of began, changed and ended can be
        // checked too.
        m_field->addTarget(
            nullptr, [this](platform::Control&) { events.push_back("began"); },
            ControlEvent::EditingDidBegin);
        m_field->addTarget(
            nullptr, [this](platform::Control&) { events.push_back("changed"); },
            ControlEvent::EditingChanged);
        m_field->addTarget(
            nullptr, [this](platform::Control&) { events.push_back("ended"); }, ControlEvent::EditingDidEnd);
        // The field is passed along with the name so that the count is about this field.
        // Notifications are counted apart from control events, since an edit has to produce both.
        m_changes = platform::NotificationCenter::defaultCenter().addObserver(
            platform::kTextFieldTextDidChangeNotification, m_field,
            [this](const platform::Notification&) { ++changeNotifications; });
    }

    TextField& field() { return *m_field; }
    TextFieldRecordingDelegate& delegate() { return *m_delegate; }
    // The centre of the initial frame is (170, 120). It goes to the window unconverted, unlike the
    // clear button's centre further down, so the field's parent has to share the window's
    // coordinates.
    void tapField() { window().tap(m_field->center()); }

    std::vector<std::string> events;
    int changeNotifications { 0 };

private:
    std::shared_ptr<TextField> m_field;
    std::shared_ptr<TextFieldRecordingDelegate> m_delegate;
    platform::ObserverToken m_changes;
};

TEST_F(TextFieldTest, TapBeginsEditingAfterAskingTheDelegate)
{
    tapField();
    EXPECT_TRUE(field().isEditing());
    EXPECT_TRUE(field().isFirstResponder());
    EXPECT_EQ(window().firstResponder().get(), &field());
    // Comparing the whole list also catches a question asked twice or a notice too many.
    EXPECT_EQ(delegate().calls, (std::vector<std::string> { "shouldBegin", "didBegin" }));
    EXPECT_EQ(events, (std::vector<std::string> { "began" }));
}

TEST_F(TextFieldTest, DelegateCanKeepItFromEditing)
{
    delegate().beginAnswer = false;
    // A refusal shows in the return value and leaves no trace: no first responder in the window
    // and no began event.
    EXPECT_FALSE(field().becomeFirstResponder());
    EXPECT_FALSE(field().isEditing());
    EXPECT_FALSE(window().firstResponder());
    EXPECT_TRUE(events.empty());

    // The delegate agrees again, so the next refusal can only come from the disabled state.
    delegate().beginAnswer = true;
    field().setEnabled(false);
    EXPECT_FALSE(field().becomeFirstResponder()) << "a disabled field does not edit";
}

TEST_F(TextFieldTest, EachEditIsOfferedToTheDelegateWithItsUtf16Range)
{
    enum class Action { Type, Delete, Paste };
    // One edit per row. Ranges and carets count UTF-16 units, while the strings are UTF-8.
    struct Case {
        const char* name;
        const char* initial;
        TextRange selection;
        Action action;
        const char* input;
        const char* expectedCall;
        const char* expectedText;
        // The caret ends at the start of the replaced range plus the length of the replacement:
        // pasting the 7 units of "Main St" at 3 gives 10.
        std::size_t expectedCaret;
    };
    // In the emoji row a is unit 0, the emoji units 1 and 2, and b unit 3, so backspace at 3
    // removes 1,2. In the accented row the caret is 4 although the text takes 5 bytes. In the last
    // row the line break has already become a space when the delegate is asked.
    const Case cases[] = {
        { "typing at the end", "ab", { 2, 0 }, Action::Type, "c", "change 2,0 'c'", "abc", 3 },
        { "typing over a selection", "hello", { 1, 3 }, Action::Type, "E", "change 1,3 'E'", "hEo", 2 },
        { "deleting a character", "abc", { 2, 0 }, Action::Delete, "", "change 1,1 ''", "ac", 1 },
        { "deleting a selection", "abcd", { 1, 2 }, Action::Delete, "", "change 1,2 ''", "ad", 1 },
        { "deleting an emoji takes both halves", "a\U0001F600b", { 3, 0 }, Action::Delete, "",
            "change 1,2 ''", "ab", 1 },
        { "typing after accented text", "caf\u00e9", { 4, 0 }, Action::Type, "s", "change 4,0 's'",
            "caf\u00e9s", 5 },
        { "pasting several words", "to ", { 3, 0 }, Action::Paste, "Main St", "change 3,0 'Main St'",
            "to Main St", 10 },
        { "pasting lines into one line", "", { 0, 0 }, Action::Paste, "a\nb", "change 0,0 'a b'", "a b", 3 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        field().setText(c.initial);
        // The rows share one field, so from the second row on it already has focus and still has
        // to answer true.
        ASSERT_TRUE(field().becomeFirstResponder());
        // The selection is set after the text and the focus, so that neither step can move it
        // before the edit.
        field().setSelectedTextRange(c.selection);
        // Drops what focusing and the previous row wrote, leaving just the question about this
        // row's edit.
        delegate().calls.clear();
        switch (c.action) {
        case Action::Type:
            EXPECT_TRUE(window().insertText(c.input));
            break;
        case Action::Delete:
            EXPECT_TRUE(window().deleteBackward());
            break;
        case Action::Paste:
            // Pasting is called on the field itself, while typing and deleting go through the
            // window.
            field().paste(c.input);
            break;
        }
        // Exactly one question is expected per edit, even for a paste of several words.
        EXPECT_EQ(delegate().calls, std::vector<std::string> { c.expectedCall });
        EXPECT_EQ(field().text(), c.expectedText);
        EXPECT_EQ(field().selectedTextRange(), (TextRange { c.expectedCaret, 0 }));
    }
}

// The caret is drawn where the next key's character goes, however the text sits in the field: right
// after the typed text, or between the characters around it once the selection moves in.
TEST_F(TextFieldTest, TheCaretIsDrawnAfterTheTextBeforeItWhateverTheAlignment)
{
    using platform::TextAlignment;
    struct {
        const char* name;
        TextAlignment alignment;
        double width;
    } cases[] = {
        { "left", TextAlignment::Left, 300 },
        { "centred", TextAlignment::Center, 300 },
        { "right", TextAlignment::Right, 300 },
        { "centred, a little wider than the text", TextAlignment::Center, 70 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same field serves each row, so it is emptied and then reshaped before it is tapped.
        // The tap follows the new frame because it aims at the field's current centre.
        field().setText("");
        field().setFrame({ 20, 100, c.width, 40 });
        field().setTextAlignment(c.alignment);
        tapField();
        ASSERT_TRUE(field().isEditing());
        // The digits go in one key at a time, so the caret has to keep up with text whose drawn
        // position may shift with each key.
        for (const char key : std::string("94103"))
            ASSERT_TRUE(window().insertText(std::string(1, key)));
        // The caret and the edges of the ink are read from the rendered picture, so the test
        // checks what is drawn and not what the field reports. The result may be empty, hence the
        // assertion before it is used.
        const auto atEnd = tavo::test::readCaret(*platform::Renderer::renderView(field()), field().bounds());
        ASSERT_TRUE(atEnd);
        // With the ink ending at 100, a caret whose left edge lies between 99.5 and 102 passes.
        EXPECT_GE(atEnd->caretLeft, atEnd->inkRight - 0.5) << "not over the last digit";
        EXPECT_LE(atEnd->caretLeft, atEnd->inkRight + 2) << "right after it";

        // Puts the caret between "94" and "103" without changing the text, so the ink has to start
        // exactly where it did.
        field().setSelectedTextRange({ 2, 0 });
        const auto inside = tavo::test::readCaret(*platform::Renderer::renderView(field()), field().bounds());
        ASSERT_TRUE(inside);
        EXPECT_EQ(inside->inkLeft, atEnd->inkLeft) << "the text stays put";
        // Two of the five digits stand before the caret. Taking them as about equally wide, ink
        // from 100 to 150 puts the caret near 120, and the tolerance of 3 covers uneven digits.
        const double third = atEnd->inkLeft + (atEnd->inkRight - atEnd->inkLeft) * 2 / 5;
        EXPECT_NEAR(inside->caretLeft, third, 3) << "after \"94\", two fifths into the digits";
        // Gives up the focus so that the next row's tap begins a new edit.
        field().resignFirstResponder();
    }
}

TEST_F(TextFieldTest, UserEditsAnnounceThemselvesButCodeDoesNot)
{
    field().setText("set in code");
    EXPECT_EQ(changeNotifications, 0);
    EXPECT_TRUE(events.empty());

    field().becomeFirstResponder();
    window().insertText("!");
    window().deleteBackward();
    // One insertion and one deletion make two. The earlier setText adds nothing to either record.
    EXPECT_EQ(changeNotifications, 2);
    EXPECT_EQ(events, (std::vector<std::string> { "began", "changed", "changed" }));
}

TEST_F(TextFieldTest, RefusedEditLeavesTheTextAndTellsNobody)
{
    field().setText("42");
    field().becomeFirstResponder();
    // Set after focusing, so it affects just the two edits below: an insertion and a deletion have
    // to be refused alike.
    delegate().changeAnswer = false;
    window().insertText("x");
    window().deleteBackward();
    EXPECT_EQ(field().text(), "42");
    EXPECT_EQ(changeNotifications, 0);
    // The caret stays at the end, where setText left it; a refused edit must not move it either.
    EXPECT_EQ(field().caretPosition(), 2u);
}

TEST_F(TextFieldTest, DelegateMayReformatTheTextItself)
{
    // A formatter that writes its own text and refuses the raw edit.
    delegate().onChange = [](TextField& f) { f.setText("(555) 1"); };
    // By the time this refusal is returned the hook has already replaced the text, so the raw "5"
    // must not be added to it.
    delegate().changeAnswer = false;
    field().becomeFirstResponder();
    window().insertText("5");
    EXPECT_EQ(field().text(), "(555) 1");
    // The new text is 7 units long and the caret follows to its end, not to 1, where the typed
    // character would have left it.
    EXPECT_EQ(field().caretPosition(), 7u);
}

TEST_F(TextFieldTest, DeletingAtTheStartDoesNothing)
{
    field().setText("abc");
    field().becomeFirstResponder();
    field().setSelectedTextRange({ 0, 0 });
    delegate().calls.clear();
    window().deleteBackward();
    // With nothing before the caret there is no edit to offer, so the delegate is not even asked.
    EXPECT_TRUE(delegate().calls.empty());
    EXPECT_EQ(field().text(), "abc");
}

TEST_F(TextFieldTest, SelectionIsClampedToTheTextAndWholeCharacters)
{
    field().setText("a\U0001F600");
    // The text is 3 units long and the emoji covers units 1 and 2. The start at 2 moves back to 1,
    // the end at 12 is cut to 3, and 1,2 remains.
    field().setSelectedTextRange({ 2, 10 });
    EXPECT_EQ(field().selectedTextRange(), (TextRange { 1, 2 })) << "not between the halves of the emoji";
    // A start beyond the end becomes a caret at the end, 3.
    field().setSelectedTextRange({ 9, 0 });
    EXPECT_EQ(field().selectedTextRange(), (TextRange { 3, 0 }));
}

TEST_F(TextFieldTest, ReturnKeyEndsEditingOnlyWhenAnActionWaitsForIt)
{
    field().becomeFirstResponder();
    // A line break stands for the return key. The delegate is asked first, and its yes alone does
    // not end the edit.
    window().insertText("\n");
    EXPECT_EQ(delegate().calls.back(), "shouldReturn");
    EXPECT_TRUE(field().isEditing()) << "nothing listens for did-end-on-exit";
    EXPECT_EQ(field().text(), "") << "no newline in a one-line field";

    int exits = 0;
    // With this target in place, the same key can end the edit.
    field().addTarget(
        nullptr, [&](platform::Control&) { ++exits; }, ControlEvent::EditingDidEndOnExit);
    // The delegate's no outweighs the waiting target: the action does not fire and editing goes
    // on.
    delegate().returnAnswer = false;
    window().insertText("\n");
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(field().isEditing());

    delegate().returnAnswer = true;
    window().insertText("\n");
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(field().isEditing());
    // Leaving by the return key still sends the ordinary ended event.
    EXPECT_EQ(events.back(), "ended");
}

TEST_F(TextFieldTest, ShouldEndEditingCanKeepTheFieldUnlessForced)
{
    field().becomeFirstResponder();
    delegate().endAnswer = false;
    // Resigning directly and an unforced endEditing both respect the delegate's no.
    EXPECT_FALSE(field().resignFirstResponder());
    EXPECT_FALSE(window().endEditing(false));
    EXPECT_TRUE(field().isEditing());

    // Forcing overrides the answer but not the notices: didEnd and the ended event still arrive.
    EXPECT_TRUE(window().endEditing(true));
    EXPECT_FALSE(field().isEditing());
    EXPECT_FALSE(window().firstResponder());
    EXPECT_EQ(delegate().calls.back(), "didEnd");
    EXPECT_EQ(events.back(), "ended");
}

TEST_F(TextFieldTest, LeavingTheWindowEndsEditingWhateverTheDelegateSays)
{
    // A shared pointer of its own lets the test go on using the field once it has left the view
    // tree.
    auto keep = field().sharedAs<TextField>();
    field().becomeFirstResponder();
    delegate().endAnswer = false;
    keep->removeFromSuperview();
    EXPECT_FALSE(keep->isEditing());
    EXPECT_FALSE(window().firstResponder());
    // The keyboard is shared by all fields, so it has to be hidden when its field goes away.
    EXPECT_FALSE(platform::Keyboard::shared().isVisible());
}

TEST_F(TextFieldTest, FocusMovesFromOneFieldToTheNextInOrder)
{
    // Placed below the first field, which ends at y 140, so the two do not overlap.
    auto next = addView<TextField>({ 20, 200, 300, 40 });
    auto nextDelegate = std::make_shared<TextFieldRecordingDelegate>();
    next->setDelegate(nextDelegate);
    field().becomeFirstResponder();
    delegate().calls.clear();
    ASSERT_TRUE(next->becomeFirstResponder());
    // Each delegate has its own log, so these two checks prove the order within a field, not how
    // the calls of the two fields interleave.
    EXPECT_EQ(delegate().calls, (std::vector<std::string> { "shouldEnd", "didEnd" }));
    EXPECT_EQ(nextDelegate->calls, (std::vector<std::string> { "shouldBegin", "didBegin" }));

    // A field that will not let go keeps the focus.
    nextDelegate->endAnswer = false;
    // The roles are now reversed: the first field wants the focus and would be allowed to begin,
    // but the other's refusal to end blocks it.
    EXPECT_FALSE(field().becomeFirstResponder());
    EXPECT_TRUE(next->isEditing());
}

TEST_F(TextFieldTest, ClearButtonShowsByModeAndEmptiesThroughTheDelegate)
{
    field().setClearButtonMode(TextFieldViewMode::WhileEditing);
    field().setText("Home");
    window().layoutIfNeeded();
    EXPECT_TRUE(field().clearButton()->isHidden()) << "not editing";

    field().becomeFirstResponder();
    // Layout is brought up to date before the button's visibility and frame are read.
    window().layoutIfNeeded();
    auto button = field().clearButton();
    ASSERT_FALSE(button->isHidden());
    // The text has to stop at or before the button's left edge, so that long text does not run
    // under it.
    EXPECT_LE(field().textRectForBounds(field().bounds()).maxX(), button->frame().x());

    delegate().clearAnswer = false;
    // The button's centre is in its own coordinates; converting to a null view gives the window
    // point that the tap needs.
    window().tap(button->convertPoint(button->bounds().center(), nullptr));
    EXPECT_EQ(field().text(), "Home");

    delegate().clearAnswer = true;
    window().tap(button->convertPoint(button->bounds().center(), nullptr));
    EXPECT_EQ(field().text(), "");
    // Only the accepted clear counts. Neither the text set in code nor the refused clear sends a
    // notification.
    EXPECT_EQ(changeNotifications, 1);
    EXPECT_TRUE(button->isHidden()) << "nothing left to clear";
}

TEST_F(TextFieldTest, OverlayViewsFollowTheirModes)
{
    auto icon = platform::View::create({ 0, 0, 30, 30 });
    auto badge = platform::View::create({ 0, 0, 24, 24 });
    field().setLeftView(icon);
    field().setLeftViewMode(TextFieldViewMode::UnlessEditing);
    field().setRightView(badge);
    field().setRightViewMode(TextFieldViewMode::Always);
    window().layoutIfNeeded();
    EXPECT_FALSE(icon->isHidden());
    // Overlays are centred in the 40-high field: (40 - 30) / 2 = 5 for the icon and (40 - 24) / 2
    // = 8 for the badge, whose left edge is 300 - 24 = 276. The text gets what lies between, from
    // 30 to 276, which is 246 wide.
    EXPECT_EQ(icon->frame(), Rect(0, 5, 30, 30));
    EXPECT_EQ(badge->frame(), Rect(276, 8, 24, 24));
    EXPECT_EQ(field().textRectForBounds(field().bounds()), Rect(30, 0, 246, 40));

    // Editing hides the left view, and its 30 units go back to the text. The right view's mode
    // does not depend on editing.
    field().becomeFirstResponder();
    EXPECT_TRUE(icon->isHidden());
    EXPECT_EQ(field().textRectForBounds(field().bounds()).x(), 0);
}

TEST_F(TextFieldTest, SecureEntryShowsBulletsAndKeepsTheText)
{
    field().setSecureTextEntry(true);
    field().setText("p\u00e4ss");
    EXPECT_EQ(field().text(), "p\u00e4ss");
    // One bullet per character, not per byte: the text has 4 characters but takes 5 bytes in
    // UTF-8.
    EXPECT_EQ(field().displayedText(), "\u2022\u2022\u2022\u2022");
    // Accessibility gets the bullets as well, so the hidden text is not given away there.
    EXPECT_EQ(field().accessibilityValue(), field().displayedText());
    EXPECT_TRUE(field().textInputTraits().secureTextEntry);
}

TEST_F(TextFieldTest, PlaceholderNamesTheFieldAndSizesIt)
{
    field().setPlaceholder("Where to?");
    EXPECT_EQ(field().accessibilityLabel(), "Where to?");
    // Measured while there is no text, so this width comes from the placeholder.
    auto empty = field().intrinsicContentSize();
    EXPECT_GT(empty.width, 0);
    // The text begins with the placeholder's own words, so it must measure wider than the
    // placeholder alone.
    field().setText("Where to? The airport, terminal 2");
    EXPECT_GT(field().intrinsicContentSize().width, empty.width);
}

} // namespace
