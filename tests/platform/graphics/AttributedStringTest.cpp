/*
 * Builds attributed strings and checks how their text is cut into runs of equal attributes. Edits
 * to a range split runs at its ends, and neighbours that end up equal merge again, so the run
 * counts show whether the string stays in its shortest form.
 */
#include "platform/graphics/AttributedString.h"

#include "support/PlatformTest.h"

namespace platform {
namespace {

class AttributedStringTest : public tavo::test::PlatformTest {
protected:
    TextAttributes plain { .font = Font::system(15) };
    TextAttributes bold { .font = Font::boldSystem(15) };
};

TEST_F(AttributedStringTest, AppendingEqualAttributesMergesRuns)
{
    AttributedString s("Arriving ", plain);
    s.append("in ", plain);
    s.append("3 min", bold);
    s.append("", plain);
    EXPECT_EQ(s.string(), "Arriving in 3 min");
    // Two runs, not four: the second plain piece joins the first and the empty one adds none. The
    // assertion also guards the indexing below.
    ASSERT_EQ(s.runs().size(), 2u);
    EXPECT_EQ(s.runs()[0].text, "Arriving in ");
    EXPECT_EQ(s.runs()[1].attributes, bold);
}

TEST_F(AttributedStringTest, SettingARangeSplitsAndMergesBack)
{
    AttributedString s("Hello world", plain);
    s.setAttributes(6, 5, bold);
    ASSERT_EQ(s.runs().size(), 2u);
    EXPECT_EQ(s.runs()[1].text, "world");
    EXPECT_EQ(s.attributesAt(0), plain);
    EXPECT_EQ(s.attributesAt(6), bold);

    s.setAttributes(2, 3, bold); // "llo" joins nothing: " " stays plain between.
    // The runs are now "He", "llo", " " and "world".
    ASSERT_EQ(s.runs().size(), 4u);
    s.setAttributes(0, 100, plain); // Cut to the end, then all one run again.
    ASSERT_EQ(s.runs().size(), 1u);
    EXPECT_EQ(s.string(), "Hello world");
}

TEST_F(AttributedStringTest, UpdatingChangesOnlyTheRange)
{
    AttributedString s("Tap here to call", plain);
    s.updateAttributes(4, 4, [](TextAttributes& a) { a.underline = true; });
    // "Tap ", "here" and " to call": offset 5 falls in the underlined run, offset 9 in the last.
    ASSERT_EQ(s.runs().size(), 3u);
    EXPECT_TRUE(s.attributesAt(5)->underline);
    EXPECT_FALSE(s.attributesAt(9)->underline);
    s.updateAttributes(40, 2, [](TextAttributes& a) { a.strikethrough = true; }); // Past the end: nothing.
    EXPECT_EQ(s.runs().size(), 3u);
    EXPECT_FALSE(AttributedString().attributesAt(0));
    EXPECT_TRUE(AttributedString().empty());
}

} // namespace
} // namespace platform
