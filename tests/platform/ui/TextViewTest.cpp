/*
 * Drives a multi-line text view through a test window and checks its text, caret, scrolling and
 * keyboard, along with the calls its delegate receives. The fixture lays out one view with a
 * recording delegate and counts change notifications. An edit typed by the user first asks the
 * delegate, then reports the new selection and then the change, whereas text set in code reports
 * none of these. Tests of a single step clear the log after focusing.
 */
#include "platform/ui/TextView.h"

#include "UITest.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Keyboard.h"

#include <gtest/gtest.h>

namespace {

using platform::Rect;
using platform::TextRange;
using platform::TextView;

// Logs questions and notices in one list, in the order they arrive, and agrees to everything
// unless told otherwise.
class TextRecordingDelegate : public platform::TextViewDelegate {
public:
    std::vector<std::string> calls;
    bool beginAnswer { true };
    bool endAnswer { true };
    // Decides about an edit when set; while it is unset, edits are accepted.
    std::function<bool(TextView&, TextRange, std::string_view)> change;

    bool textViewShouldBeginEditing(TextView&) override
    {
        calls.push_back("shouldBegin");
        return beginAnswer;
    }
    void textViewDidBeginEditing(TextView&) override { calls.push_back("didBegin"); }
    bool textViewShouldEndEditing(TextView&) override
    {
        calls.push_back("shouldEnd");
        return endAnswer;
    }
    void textViewDidEndEditing(TextView&) override { calls.push_back("didEnd"); }
    bool shouldChangeTextInRange(TextView& view, TextRange range, std::string_view text) override
    {
        // Written before the hook runs, so anything the hook sets off appears after the question
        // in the log.
        calls.push_back("change " + std::to_string(range.location) + "," + std::to_string(range.length) + " '"
            + std::string(text) + "'");
        return change ? change(view, range, text) : true;
    }
    void textViewDidChange(TextView&) override { calls.push_back("didChange"); }
    void textViewDidChangeSelection(TextView& view) override
    {
        // Reads the location from the view during the call, which shows that the selection is
        // already updated when the delegate hears of it. The length is not logged.
        calls.push_back("selection " + std::to_string(view.selectedRange().location));
    }
};

class TextViewTest : public tavo::test::UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        m_view = addView<TextView>({ 20, 100, 300, 80 });
        m_delegate = std::make_shared<TextRecordingDelegate>();
        m_view->setDelegate(m_delegate);
        m_changes = platform::NotificationCenter::defaultCenter().addObserver(
            platform::kTextViewTextDidChangeNotification, m_view,
            [this](const platform::Notification&) { ++changeNotifications; });
        // Settles the layout before a test asks for caret rectangles or content sizes.
        window().layoutIfNeeded();
    }

    TextView& view() { return *m_view; }
    TextRecordingDelegate& delegate() { return *m_delegate; }

    int changeNotifications { 0 };

private:
    std::shared_ptr<TextView> m_view;
    std::shared_ptr<TextRecordingDelegate> m_delegate;
    platform::ObserverToken m_changes;
};

TEST_F(TextViewTest, TapBeginsEditingWithTheKeyboard)
{
    window().tap(view().center());
    EXPECT_TRUE(view().isEditing());
    EXPECT_EQ(delegate().calls, (std::vector<std::string> { "shouldBegin", "didBegin" }));
    EXPECT_TRUE(platform::Keyboard::shared().isVisible());
    EXPECT_EQ(platform::Keyboard::shared().client().get(), &view());
}

TEST_F(TextViewTest, ATapInTheTextBeingEditedPutsTheCaretWhereItLands)
{
    view().setText("one two\nthree");
    window().tap(view().center());
    ASSERT_TRUE(view().isEditing());
    // Kept for the last check, which shows that the caret at 3 came from a later tap.
    const auto caretAfterTheFirstTap = view().selectedRange();

    // Each place between two characters, and points beyond the text's ends, on both lines.
    struct Case {
        const char* where;
        platform::Point at;
        std::size_t caret;
    };
    // Gives the window point at the middle of the caret drawn for a position, so a tap there lands
    // right between two characters.
    const auto placeOf = [&](std::size_t position) {
        const Rect caret = view().caretRectAt(position);
        return view().convertPoint(caret.center(), nullptr);
    };
    const auto firstLine = view().caretRectAt(0);
    // The first line holds units 0 to 6, the line break is unit 7, and "three" starts at 8, so 10
    // lies behind "th". A tap right of the first line gives 7, before the break, and not 8, which
    // is on the next line. A tap below the text at its left edge gives the start of the last line.
    const Case cases[] = {
        { "between 'one' and ' '", placeOf(3), 3 },
        { "before the first letter", placeOf(0), 0 },
        { "at the second line's middle", placeOf(10), 10 },
        { "right of the first line", view().convertPoint({ 290, firstLine.center().y }, nullptr), 7 },
        { "below the text", view().convertPoint({ 1, 75 }, nullptr), 8 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        window().tap(c.at);
        EXPECT_TRUE(view().isEditing());
        EXPECT_EQ(view().selectedRange(), (TextRange { c.caret, 0 }));
    }
    // Typing goes in where the caret now is.
    window().tap(placeOf(3));
    window().insertText("!");
    EXPECT_EQ(view().text(), "one! two\nthree");
    EXPECT_NE(caretAfterTheFirstTap, (TextRange { 3, 0 })) << "the first tap only begins the edit";
}

TEST_F(TextViewTest, TypingAndReturnGoThroughTheDelegateInOrder)
{
    view().becomeFirstResponder();
    delegate().calls.clear();
    window().insertText("Gate 4");
    window().insertText("\n");
    EXPECT_EQ(view().text(), "Gate 4\n");
    // "Gate 4" goes in as one edit of 6 units, so the line break is offered at 6 and leaves the
    // caret at 7. Unlike the one-line field, the view inserts the break as text.
    EXPECT_EQ(delegate().calls,
        (std::vector<std::string> { "change 0,0 'Gate 4'", "selection 6", "didChange", "change 6,0 '\n'",
            "selection 7", "didChange" }));
    EXPECT_EQ(changeNotifications, 2);

    delegate().calls.clear();
    window().deleteBackward();
    EXPECT_EQ(view().text(), "Gate 4");
    // The caret was at 7, so backspace offers the single unit before it, the line break.
    EXPECT_EQ(delegate().calls.front(), "change 6,1 ''");
}

TEST_F(TextViewTest, DelegateTurnsTheReturnKeyIntoDone)
{
    // The common pattern: refuse the line break and finish instead.
    delegate().change = [](TextView& v, TextRange, std::string_view text) {
        if (text != "\n")
            return true;
        // Editing ends while the change question is still open. Returning false afterwards keeps
        // the line break out of the text.
        v.resignFirstResponder();
        return false;
    };
    view().becomeFirstResponder();
    window().insertText("Thanks!");
    window().insertText("\n");
    EXPECT_EQ(view().text(), "Thanks!");
    EXPECT_FALSE(view().isEditing());
    // didEnd comes last, so no change notice follows the refused break.
    EXPECT_EQ(delegate().calls.back(), "didEnd");
    EXPECT_FALSE(platform::Keyboard::shared().isVisible());
}

TEST_F(TextViewTest, TextSetInCodeTellsNobody)
{
    view().setText("From the rider");
    EXPECT_TRUE(delegate().calls.empty());
    EXPECT_EQ(changeNotifications, 0);
    // The caret moves to the end of the 14 units, yet no selection call was logged for it.
    EXPECT_EQ(view().selectedRange(), (TextRange { 14, 0 }));
}

TEST_F(TextViewTest, SelectionIsClampedAndAnnounced)
{
    view().setText("a\U0001F600b");
    // The emoji covers units 1 and 2. The start at 2 moves back to 1 and the end at 3 stays, which
    // gives 1,2.
    view().setSelectedRange({ 2, 1 });
    EXPECT_EQ(view().selectedRange(), (TextRange { 1, 2 })) << "the whole emoji, not half of it";
    // Asks for the range already selected, so the log must still hold a single entry.
    view().setSelectedRange({ 1, 2 });
    EXPECT_EQ(delegate().calls, std::vector<std::string> { "selection 1" }) << "only real changes";
}

TEST_F(TextViewTest, ContentGrowsAndFollowsTheCaret)
{
    view().becomeFirstResponder();
    double oneLine = view().contentSize().height;
    // Eight line breaks put "last" on the ninth line. The content should grow by about eight line
    // heights, and asking for more than seven leaves room for rounding.
    for (int i = 0; i < 8; ++i)
        window().insertText("line\n");
    window().insertText("last");
    EXPECT_GT(view().contentSize().height, oneLine + 7 * view().font().lineHeight());
    Rect caret = view().caretRect();
    Rect visible = view().bounds();
    // Nine lines do not fit the height of 80, so the view has to scroll to keep the caret inside
    // its bounds.
    EXPECT_GT(view().contentOffset().y, 0);
    EXPECT_TRUE(visible.contains(caret)) << "the caret stays in view";

    // Long words wrap at the width.
    TextView narrow({ 0, 0, 60, 100 });
    narrow.setText("one two three four five");
    // The same text is measured at two widths. It has to break at 60, so it must come out taller
    // than at 600.
    EXPECT_GT(narrow.sizeThatFits({ 60, 0 }).height, narrow.sizeThatFits({ 600, 0 }).height);
}

TEST_F(TextViewTest, ReadOnlyTextTakesNoKeyboard)
{
    view().setEditable(false);
    view().setText("Terms");
    window().tap(view().center());
    EXPECT_FALSE(view().isEditing());
    EXPECT_FALSE(platform::Keyboard::shared().isVisible());
    // Called on the view directly, past the window and the focus, so the view itself has to refuse
    // the edit.
    view().insertText("x");
    EXPECT_EQ(view().text(), "Terms");
}

TEST_F(TextViewTest, ShouldEndEditingHoldsUnlessForced)
{
    view().becomeFirstResponder();
    delegate().endAnswer = false;
    EXPECT_FALSE(view().resignFirstResponder());
    EXPECT_TRUE(view().isEditing());
    // Forcing ends the edit even though the delegate still answers no.
    window().endEditing(true);
    EXPECT_FALSE(view().isEditing());
}

} // namespace
