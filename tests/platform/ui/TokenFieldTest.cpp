/*
 * Puts a token field in the key window, drives it with tokens, taps and typed text, and checks
 * what its delegate hears and how its frame reacts. The fixture clears the event log once the
 * field is attached, so a test compares just the calls it caused. Typed text goes to the window,
 * not to the field, so a test taps the text field first to give it focus.
 */
#include "platform/ui/TokenField.h"

#include "UITest.h"
#include "support/Taps.h"

#include "platform/ui/Button.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using platform::TokenField;

// Turns a callback into one string, so that a single vector comparison checks both order and
// content. The number in brackets is the token count at the moment of the call, which tells "will"
// from "did": a first token logs "(0)" and then "(1)".
class RecordingTokenDelegate final : public platform::TokenFieldDelegate {
public:
    void tokenFieldTextDidChange(TokenField& field) override { events.push_back("text " + field.text()); }
    void tokenFieldFrameDidChange(TokenField& field) override { events.push_back("height " + std::to_string(int(field.frame().height()))); }
    void tokenFieldWillAddToken(TokenField& field, const std::any& object) override { events.push_back("will add " + name(object) + at(field)); }
    void tokenFieldDidAddToken(TokenField& field, const std::any& object) override { events.push_back("did add " + name(object) + at(field)); }
    void tokenFieldWillRemoveToken(TokenField& field, const std::any& object) override { events.push_back("will remove " + name(object) + at(field)); }
    void tokenFieldDidRemoveToken(TokenField& field, const std::any& object) override { events.push_back("did remove " + name(object) + at(field)); }
    void tokenFieldShouldReturn(TokenField&) override { events.push_back("return"); }
    // The cast throws std::bad_any_cast for anything but a std::string, so tokens here must carry
    // their title as the object, as add() does.
    static std::string name(const std::any& object) { return std::any_cast<std::string>(object); }
    static std::string at(TokenField& field) { return " (" + std::to_string(field.tokens().size()) + ")"; }
    std::vector<std::string> events;
};

class TokenFieldTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        field = TokenField::create({ 0, 100, 320, 30 });
        field->setDelegate(delegate);
        window().addSubview(field);
        events().clear();
    }
    void add(const std::string& title) { field->addToken({ title, platform::Color::black(), title }); }
    std::vector<std::string>& events() { return delegate->events; }

    std::shared_ptr<RecordingTokenDelegate> delegate = std::make_shared<RecordingTokenDelegate>();
    std::shared_ptr<TokenField> field;
};

TEST_F(TokenFieldTest, TokensComeBeforeTheTextAndWrapOntoNewLines)
{
    add("Ana Lopez");
    EXPECT_EQ(events(), (std::vector<std::string> { "will add Ana Lopez (0)", "did add Ana Lopez (1)" }));
    ASSERT_TRUE(tap(*field->textField()));
    window().insertText("41");
    EXPECT_EQ(read(*field), "Ana Lopez, 41");
    const double oneLine = field->frame().height();
    events().clear();
    add("Benedict Okafor-Smith");
    add("Maya Ortiz");
    EXPECT_GT(field->frame().height(), oneLine);
    // rfind with position 0 can match only at the start of the string, so this is a prefix test.
    // The log was cleared before the two long tokens, so the height event must come from them.
    EXPECT_NE(std::find_if(events().begin(), events().end(), [](const auto& e) { return e.rfind("height", 0) == 0; }), events().end());
    // Every token shows on the field.
    for (const auto& view : field->tokenViews()) {
        EXPECT_GE(view->frame().x(), 0);
        EXPECT_LE(view->frame().maxX(), field->bounds().width());
    }
}

TEST_F(TokenFieldTest, BackspaceInEmptyTextTakesTheLastTokenUnlessNotEditable)
{
    add("Ana Lopez");
    add("Ben Okafor");
    ASSERT_TRUE(tap(*field->textField()));
    window().insertText("x");
    events().clear();
    window().deleteBackward(); // The text first.
    window().deleteBackward(); // Then the last token.
    // The first entry ends in a space because the text is already empty. The height event falls
    // between "will" and "did", while the token count goes from 2 to 1.
    EXPECT_EQ(events(), (std::vector<std::string> { "text ", "will remove Ben Okafor (2)", "height 38", "did remove Ben Okafor (1)" }));
    EXPECT_EQ(read(*field), "Ana Lopez");

    // The field had focus until here, so the unchanged reading shows that both the backspace and
    // the typed digit are refused.
    field->setEditable(false);
    window().deleteBackward();
    window().insertText("4");
    EXPECT_EQ(read(*field), "Ana Lopez");
    // Return reaches the delegate and never inserts a line.
    field->setEditable(true);
    events().clear();
    window().insertText("\n");
    EXPECT_EQ(events(), (std::vector<std::string> { "return" }));
    EXPECT_EQ(field->text(), "");
}

} // namespace
} // namespace tavo::test
