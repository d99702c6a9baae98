#include "platform/graphics/Font.h"

#include "support/PlatformTest.h"

namespace platform {
namespace {

class FontTest : public tavo::test::PlatformTest { };

TEST_F(FontTest, MetricsAreConsistentAndGrowWithTheSize)
{
    auto small = Font::system(12);
    auto large = Font::system(24);
    EXPECT_GT(small.ascender(), 0);
    EXPECT_LT(small.descender(), 0);
    EXPECT_GE(small.leading(), 0);
    // The descender is negative, below the baseline, so subtracting it adds its depth to the
    // height.
    EXPECT_DOUBLE_EQ(small.lineHeight(), small.ascender() - small.descender() + small.leading());
    EXPECT_GT(small.capHeight(), small.xHeight());
    EXPECT_LT(small.capHeight(), small.ascender());
    EXPECT_NEAR(large.lineHeight(), 2 * small.lineHeight(), 0.05 * large.lineHeight());
    EXPECT_NEAR(large.capHeight(), 2 * small.capHeight(), 0.1 * large.capHeight());
}

TEST_F(FontTest, FaceNamesGiveWeightAndSlant)
{
    struct Case {
        const char* name;
        FontWeight weight;
        bool italic;
    };
    // Book counts as Regular and Oblique as italic; a width word such as Condensed does not hide
    // the Bold after it. An ending that names no style leaves the font Regular and upright.
    const Case cases[] = {
        { "HelveticaNeue-Light", FontWeight::Light, false },
        { "HelveticaNeue-Medium", FontWeight::Medium, false },
        { "HelveticaNeue-BoldItalic", FontWeight::Bold, true },
        { "Avenir-BookOblique", FontWeight::Regular, true },
        { "HelveticaNeue-CondensedBold", FontWeight::Bold, false },
        { "DejaVu Sans-Semibold", FontWeight::Semibold, false },
        { "HelveticaNeue", FontWeight::Regular, false },
        { "Some-Font-Wide", FontWeight::Regular, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto font = Font::named(c.name, 14);
        EXPECT_EQ(font.weight(), c.weight);
        EXPECT_EQ(font.italic(), c.italic);
        EXPECT_EQ(font.size(), 14);
    }
    EXPECT_EQ(Font::named("DejaVu Sans-Bold", 14).family(), "DejaVu Sans");
    // Wide is no known style, so the whole name stays the family instead of being cut at the last
    // hyphen.
    EXPECT_EQ(Font::named("Some-Font-Wide", 14).family(), "Some-Font-Wide");
}

TEST_F(FontTest, AMissingFamilyMeasuresAsTheSystemFamily)
{
    EXPECT_TRUE(Font::isFamilyAvailable(Font::systemFamily()));
    EXPECT_FALSE(Font::isFamilyAvailable("No Such Family"));
    auto missing = Font("No Such Family", 15);
    EXPECT_EQ(missing.family(), "No Such Family"); // The name is kept for whoever asks.
    EXPECT_DOUBLE_EQ(missing.lineHeight(), Font::system(15).lineHeight());
    // The descriptions match although the family names differ, so a description cannot be used to
    // find out which family was asked for.
    EXPECT_EQ(missing.description(), Font::system(15).description());
}

TEST_F(FontTest, VariantsChangeOneThing)
{
    auto base = Font::system(15);
    EXPECT_EQ(base.withSize(20), Font::system(20));
    EXPECT_EQ(base.withWeight(FontWeight::Bold), Font::boldSystem(15));
    EXPECT_EQ(base.withItalic(true), Font::italicSystem(15));
    EXPECT_NE(base.description(), Font::boldSystem(15).description());
    EXPECT_EQ(Font(), Font::system(17));
}

} // namespace
} // namespace platform
