/*
 * Checks what a search bar tells its delegate during editing and how it lays out its text field.
 * Key input goes through the window, which passes it to whatever has focus, so the bar must be in
 * the window and be first responder before text is inserted. The recorded events are compared as
 * one list, which fixes their order and rules out extra calls.
 */
#include "platform/ui/SearchBar.h"

#include "UITest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RecordingDelegate : public platform::SearchBarDelegate {
public:
    void searchBarTextDidBeginEditing(platform::SearchBar&) override { events.push_back("begin"); }
    void searchBarTextDidChange(platform::SearchBar&, const std::string& text) override
    {
        events.push_back("change:" + text);
    }
    // Records the bar's text at the time of the call, so the list also shows that the typed text
    // was already in place.
    void searchBarSearchButtonClicked(platform::SearchBar& bar) override { events.push_back("search:" + bar.text()); }
    std::vector<std::string> events;
};

class SearchBarTest : public tavo::test::UITest { };

TEST_F(SearchBarTest, TellsTheDelegateOfTypingAndTheSearchKeyOnly)
{
    auto bar = platform::SearchBar::create({ 0, 0, 320, 44 });
    window().addSubview(bar);
    auto delegate = std::make_shared<RecordingDelegate>();
    bar->setDelegate(delegate);

    // Sends no change event: the expected list below starts with "begin".
    bar->setText("set by the program");
    EXPECT_TRUE(bar->becomeFirstResponder());
    EXPECT_TRUE(bar->isFirstResponder());
    window().insertText("!");
    // A line break stands for the search key. It adds nothing to the text and sends no change
    // event.
    window().insertText("\n");
    EXPECT_TRUE(bar->isFirstResponder()) << "the search key keeps the keyboard up";

    const std::vector<std::string> expected { "begin", "change:set by the program!", "search:set by the program!" };
    EXPECT_EQ(delegate->events, expected);
    EXPECT_TRUE(bar->resignFirstResponder());
    EXPECT_FALSE(bar->isFirstResponder());
}

TEST_F(SearchBarTest, FieldFillsTheBarBetweenInsets)
{
    auto bar = platform::SearchBar::create({ 0, 0, 300, 44 });
    bar->setPlaceholder("Find");
    // The field's frame is read below, so layout has to run first; the bar is in no window here.
    bar->layoutIfNeeded();
    EXPECT_EQ(bar->subviews().size(), 1u);
    EXPECT_EQ(bar->textField()->placeholder(), "Find");
    // Insets of 8 on all sides: 300 - 16 = 284 wide and 44 - 16 = 28 high.
    EXPECT_EQ(bar->textField()->frame(), platform::Rect(8, 8, 284, 28));

    bar->setSearchBarStyle(platform::SearchBarStyle::Minimal);
    EXPECT_EQ(bar->layer()->backgroundColor(), platform::Color::clear()) << "no bar behind the field";
}

} // namespace
