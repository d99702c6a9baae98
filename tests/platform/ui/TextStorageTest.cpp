/*
 * Checks the text and selection model on its own, with no view or window. Positions count UTF-16
 * units, and changing the text moves the selection, so each expected range follows from the calls
 * before it.
 */
#include "platform/ui/TextStorage.h"

#include <gtest/gtest.h>

namespace {

using platform::TextRange;
using platform::TextStorage;

TEST(TextStorageTest, SettingTextPutsTheCaretAtItsEnd)
{
    TextStorage storage;
    storage.setText("héllo");
    EXPECT_EQ(storage.text(), "héllo");
    EXPECT_EQ(storage.selection(), (TextRange { 5, 0 })) << "UTF-16 units";
    EXPECT_FALSE(storage.attributedText());
}

TEST(TextStorageTest, SelectionsClampToTheTextAndCoverWholeCharacters)
{
    TextStorage storage;
    storage.setText("a\U0001F697b"); // the car takes two UTF-16 units
    struct Case {
        TextRange asked;
        TextRange selected;
    };
    // Here a is unit 0, the car units 1 and 2, b unit 3, and the length is 4. Both ends move back
    // to a character's start, so 1,1, which ends inside the car, shrinks to an empty range at 1.
    // For 3,9 the end at 12 is cut to 4.
    const Case cases[] = {
        { { 0, 1 }, { 0, 1 } },
        { { 2, 0 }, { 1, 0 } }, // inside the car: moved to its start
        { { 1, 1 }, { 1, 0 } },
        { { 3, 9 }, { 3, 1 } },
        { { 40, 2 }, { 4, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.asked.location << "+" << c.asked.length);
        storage.select(c.asked);
        EXPECT_EQ(storage.selection(), c.selected);
    }
    // The last row already left the caret at 4, so the same request changes nothing and returns
    // false.
    EXPECT_FALSE(storage.select({ 40, 2 })) << "no change";
}

TEST(TextStorageTest, BackspaceRemovesTheSelectionOrTheCharacterBeforeTheCaret)
{
    TextStorage storage;
    storage.setText("a\U0001F697");
    // setText left the caret at 3, right behind the car.
    EXPECT_EQ(storage.backspaceRange(), (TextRange { 1, 2 })) << "the whole car";
    storage.select({ 0, 1 });
    EXPECT_EQ(storage.backspaceRange(), (TextRange { 0, 1 }));
    storage.select({ 0, 0 });
    EXPECT_EQ(storage.backspaceRange(), std::nullopt);
}

TEST(TextStorageTest, AReplacementPutsTheCaretAfterItAndKeepsTheAttributes)
{
    platform::TextAttributes bold;
    bold.font = platform::Font::system(17, platform::FontWeight::Bold);
    TextStorage storage;
    storage.setAttributedText(platform::AttributedString("Main St", bold));
    // "Main St" has 7 units, so 5 to 15 is cut to 5 to 7.
    auto range = storage.clampedRange({ 5, 10 });
    EXPECT_EQ(range, (TextRange { 5, 2 }));
    storage.replace(range, "Street", {});
    EXPECT_EQ(storage.text(), "Main Street");
    // The replaced range starts at 5 and "Street" has 6 units, which puts the caret at 11.
    EXPECT_EQ(storage.selection(), (TextRange { 11, 0 }));
    ASSERT_TRUE(storage.attributedText());
    EXPECT_EQ(storage.attributedText()->attributesAt(0)->font, bold.font);

    storage.clear({});
    EXPECT_EQ(storage.text(), "");
    EXPECT_TRUE(storage.attributedText()) << "typing goes on in the same attributes";
    // Unlike clear, setting plain text drops the attributes.
    storage.setText("plain");
    EXPECT_FALSE(storage.attributedText());
}

} // namespace
