/*
 * Checks colours as values: parsing from hex text, clamping, alpha changes, interpolation and
 * pattern colours that carry an image. Expected components are written as fractions of 255 or read
 * back through the hex text, where the alpha byte comes last.
 */
#include "platform/graphics/Color.h"

#include "platform/graphics/Image.h"
#include "support/PlatformTest.h"

namespace platform {
namespace {

class ColorTest : public tavo::test::PlatformTest { };

TEST_F(ColorTest, ParsesHexTextAndRefusesTheRest)
{
    struct Case {
        const char* text;
        // Empty where the text must be refused.
        std::optional<std::string> hex;
    };
    const Case cases[] = {
        { "#1FBAD6", "#1FBAD6FF" },
        { "1fbad6", "#1FBAD6FF" },
        { "#FF000080", "#FF000080" },
        { "#abc", "#AABBCCFF" },
        { "", std::nullopt },
        { "#", std::nullopt },
        { "#12345", std::nullopt },
        { "#GG0000", std::nullopt },
        { "red", std::nullopt },
        { "#1FBAD6FF00", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto color = Color::parse(c.text);
        // Stops here on a mismatch, so that the expected text is read below only when there is
        // one.
        ASSERT_EQ(color.has_value(), c.hex.has_value());
        if (color) {
            EXPECT_EQ(color->hexString(), *c.hex);
        }
    }
}

TEST_F(ColorTest, HexValuesAndComponentsAreClamped)
{
    auto c = Color::fromHex(0x336699, 0.5);
    EXPECT_DOUBLE_EQ(c.r, 0x33 / 255.0);
    EXPECT_DOUBLE_EQ(c.g, 0x66 / 255.0);
    EXPECT_DOUBLE_EQ(c.b, 0x99 / 255.0);
    EXPECT_DOUBLE_EQ(c.a, 0.5);
    EXPECT_EQ(Color::rgb(1.5, -1, 0.5, 2), Color::rgb(1, 0, 0.5, 1));
    EXPECT_EQ(Color::red().withAlpha(3).a, 1);
    EXPECT_TRUE(Color::clear().isClear());
    EXPECT_FALSE(Color::white(0.5, 0.01).isClear());
    EXPECT_EQ(Color::white(0.5), Color::gray());
}

TEST_F(ColorTest, WithAlphaKeepsTheHue)
{
    auto faded = Color::fromHex(0x1FBAD6).withAlpha(0.25);
    // An alpha of 0.25 is 63.75 of 255, rounded to 64, which is 40 in hex.
    EXPECT_EQ(faded.hexString(), "#1FBAD640");
    EXPECT_FALSE(faded.isOpaque());
}

TEST_F(ColorTest, InterpolatesComponentWise)
{
    auto mid = interpolate(Color::black(), Color::white().withAlpha(0), 0.5);
    // Red is mixed without regard to alpha: weighted by it, the transparent white would add
    // nothing and the result would be 0.
    EXPECT_DOUBLE_EQ(mid.r, 0.5);
    EXPECT_DOUBLE_EQ(mid.a, 0.5);
    EXPECT_EQ(interpolate(Color::red(), Color::blue(), 1), Color::blue());
}

TEST_F(ColorTest, APatternColourIsNeverTakenForAPlainOne)
{
    auto tile = Image::withColor(Color::red(), { 2, 2 });
    auto pattern = Color::patternImage(tile);
    EXPECT_FALSE(pattern.isOpaque());
    // Two tiles with the same pixels are still different patterns: the image object counts, not
    // its content.
    EXPECT_NE(pattern, Color::patternImage(Image::withColor(Color::red(), { 2, 2 })));
    EXPECT_EQ(pattern, Color::patternImage(tile));
    EXPECT_EQ(pattern.withAlpha(0.5).pattern, tile);
}

} // namespace
} // namespace platform
