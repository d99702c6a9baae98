/*
 * Checks text measuring, wrapping, truncation and drawing by building layouts with small
 * variations and comparing their sizes, line counts and rendered pixels. Most expectations are
 * relative, to the font's own line height or to a second layout, so they do not depend on exact
 * glyph widths. Where numbers cannot show the result, the text is drawn into a small image at
 * scale 1 and its pixels are scanned. The layout cache and its capacity are shared static state,
 * so the fixture resets both before each test.
 */
#include "platform/graphics/TextLayout.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "support/PlatformTest.h"

namespace platform {
namespace {

class TextLayoutTest : public tavo::test::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // The cache test expects exactly one build after its first layout, so a layout left by an
        // earlier test must not answer for it.
        TextLayout::clearCache();
        // Puts back a roomy capacity, because the cache test lowers it to 3 and the setting is
        // static.
        TextLayout::setCacheCapacity(1024);
    }

    TextAttributes body { .font = Font::system(15) };
    // Long enough to need more than three lines at a width of 120. The tests with limits of 1, 2
    // and 3 lines rely on that to get truncation.
    const std::string sentence = "Your driver is arriving now, please wait at the pickup point";
};

TEST_F(TextLayoutTest, OneLineWidthGrowsWithTheText)
{
    double previous = 0;
    for (const char* text : { "a", "ab", "abc", "abc def", "abc def ghi" }) {
        SCOPED_TRACE(text);
        TextLayout layout(text, body);
        // The first pass compares with 0, so even a single letter must have a positive width.
        EXPECT_GT(layout.size().width, previous);
        EXPECT_EQ(layout.lineCount(), 1);
        EXPECT_NEAR(layout.size().height, body.font.lineHeight(), 0.5);
        previous = layout.size().width;
    }
    EXPECT_GT(TextLayout::measure("Pickup", Font::boldSystem(15)).width,
        TextLayout::measure("Pickup", Font::system(15)).width);
    // Twice the font size should give about twice the width. The factor 1.9 leaves room for
    // advances that do not scale exactly.
    EXPECT_GT(TextLayout::measure("Pickup", Font::system(30)).width,
        1.9 * TextLayout::measure("Pickup", Font::system(15)).width);
}

TEST_F(TextLayoutTest, WrapsAtTheWidthLimit)
{
    TextLayout oneLine(sentence, body);
    TextLayout wrapped(sentence, body, {}, 120);
    EXPECT_LE(wrapped.size().width, 120);
    // More than three lines matters beyond this test: the break mode table expects a limit of 3 to
    // truncate the same sentence at the same width.
    EXPECT_GT(wrapped.lineCount(), 3);
    EXPECT_FALSE(wrapped.isTruncated());
    EXPECT_NEAR(wrapped.size().height, wrapped.lineCount() * body.font.lineHeight(), 1.0);
    // Wider than the text: no wrapping at all.
    TextLayout roomy(sentence, body, {}, oneLine.size().width + 10);
    EXPECT_EQ(roomy.lineCount(), 1);
    // A limit is a maximum and not the resulting size: with 10 to spare, the layout still reports
    // the width of its text.
    EXPECT_DOUBLE_EQ(roomy.size().width, oneLine.size().width);
    // Explicit new lines make lines without a width limit.
    EXPECT_EQ(TextLayout("one\ntwo\nthree", body).lineCount(), 3);
}

TEST_F(TextLayoutTest, LineLimitsPerBreakMode)
{
    struct Case {
        LineBreakMode mode;
        int maxLines;
        // 0 means that the count must equal that of the layout without a limit.
        int lines;
        bool truncated;
    };
    const Case cases[] = {
        { LineBreakMode::TruncateTail, 2, 2, true }, { LineBreakMode::TruncateHead, 1, 1, true },
        { LineBreakMode::TruncateMiddle, 1, 1, true }, { LineBreakMode::WordWrap, 2, 2, true },
        { LineBreakMode::CharWrap, 3, 3, true }, { LineBreakMode::Clip, 1, 1, true },
        { LineBreakMode::TruncateTail, 0, 0, false }, // 0 lines: no limit, every line shown.
    };
    TextLayout all(sentence, body, {}, 120);
    for (const auto& c : cases) {
        // Packs mode and limit into one number. The limits are below 10, so the last digit is the
        // limit: mode value 2 with one line traces as 21.
        SCOPED_TRACE(static_cast<int>(c.mode) * 10 + c.maxLines);
        TextLayout layout(sentence, body, { .lineBreakMode = c.mode, .maxLines = c.maxLines }, 120);
        EXPECT_EQ(layout.lineCount(), c.lines ? c.lines : all.lineCount());
        EXPECT_EQ(layout.isTruncated(), c.truncated);
        EXPECT_LE(layout.size().width, 120);
        // The height must follow the lines that are kept, not those the whole text would need.
        EXPECT_NEAR(layout.size().height, layout.lineCount() * body.font.lineHeight(), 1.0);
    }
}

TEST_F(TextLayoutTest, TruncationEndsWithAnEllipsisWhereTheModeSays)
{
    // Pixels tell where the text went: a tail ellipsis leaves the start of the text in place.
    auto drawn = [&](LineBreakMode mode) {
        // One pixel per unit and a width equal to the layout's limit, so image columns correspond
        // to layout positions.
        return Image::draw({ 120, 20 }, 1, [&](Context& c) {
            TextLayout(sentence, body, { .lineBreakMode = mode, .maxLines = 1 }, 120).draw(c, Point {});
        });
    };
    // Counts the columns that hold at least one pixel with alpha above 0.3. The break leaves the
    // column at its first hit, so a tall stroke counts once.
    auto inkColumns = [](const Image& image) {
        int count = 0;
        for (int x = 0; x < image.pixelWidth(); ++x) {
            for (int y = 0; y < image.pixelHeight(); ++y) {
                if (image.pixelColor(x, y).a > 0.3) {
                    ++count;
                    break;
                }
            }
        }
        return count;
    };
    auto tail = drawn(LineBreakMode::TruncateTail);
    auto head = drawn(LineBreakMode::TruncateHead);
    EXPECT_GT(inkColumns(*tail), 60);
    // The same text, size and limit differ only in the break mode, so different images mean that
    // the mode changed which part of the text is visible.
    EXPECT_NE(tail->pngData(), head->pngData());
    TextLayout layout(sentence, body, { .lineBreakMode = LineBreakMode::TruncateTail, .maxLines = 1 }, 120);
    EXPECT_GT(layout.size().width, 100); // Filled up to the ellipsis, not cut at a word.
}

TEST_F(TextLayoutTest, LinesPastTheLimitAreNotDrawn)
{
    // Returns the last row with ink. Rows are visited from top to bottom and each hit overwrites
    // the one before; -1 means that nothing was drawn.
    auto lowestInk = [&](const TextLayout& layout) {
        auto image = Image::draw({ 120, 120 }, 1, [&](Context& c) {
            layout.draw(c, Rect { 0, 0, 120, 120 });
        });
        int lowest = -1;
        for (int y = 0; y < image->pixelHeight(); ++y)
            for (int x = 0; x < image->pixelWidth(); ++x)
                if (image->pixelColor(x, y).a > 0.1)
                    lowest = y;
        return lowest;
    };
    TextLayout two(sentence, body, { .lineBreakMode = LineBreakMode::WordWrap, .maxLines = 2 }, 120);
    TextLayout all(sentence, body, {}, 120);
    EXPECT_LE(lowestInk(two), two.size().height);
    // Ink below the height of three lines proves that the same rect had room for more, so the
    // two-line layout stopped because of its limit and not because of the image's edge.
    EXPECT_GT(lowestInk(all), two.size().height + body.font.lineHeight());
}

TEST_F(TextLayoutTest, APatternColourFillsTheGlyphsWithItsPicture)
{
    // A picture of two stripes, red above green: the glyphs show both and nothing else.
    auto stripes = Image::draw({ 2, 2 }, 1, [](Context& c) {
        c.fillRect({ 0, 0, 2, 1 }, Color::red());
        c.fillRect({ 0, 1, 2, 1 }, Color::green());
    });
    // The large bold face gives strokes with fully covered pixels inside, which the count below
    // needs. The picture is only 2 by 2, so it has to repeat to fill them.
    TextAttributes striped { .font = Font::boldSystem(30), .color = Color::patternImage(stripes) };
    auto image = Image::draw(
        { 100, 40 }, 1, [&](Context& c) { TextLayout("WM", striped, {}, 100).draw(c, Point {}); });
    int red = 0, green = 0, other = 0;
    for (int y = 0; y < image->pixelHeight(); ++y) {
        for (int x = 0; x < image->pixelWidth(); ++x) {
            Color p = image->pixelColor(x, y);
            // A partly covered pixel would weaken the colour test, so only nearly opaque ones are
            // counted.
            if (p.a < 0.99)
                continue; // Edges and the background.
            if (p.r > 0.9 && p.g < 0.1)
                ++red;
            else if (p.g > 0.9 && p.r < 0.1)
                ++green;
            else
                ++other;
        }
    }
    EXPECT_GT(red, 20);
    EXPECT_GT(green, 20);
    // A blend of the two stripes, or a plain fallback colour such as black, would land in this
    // count.
    EXPECT_EQ(other, 0);
}

TEST_F(TextLayoutTest, AHeightLimitDropsTheLinesThatDoNotFit)
{
    const double line = body.font.lineHeight();
    // Room for two and a half lines yields two: a line that fits only in part is left out, and
    // leaving it out counts as truncation.
    TextLayout twoAndAHalf(sentence, body, { .lineBreakMode = LineBreakMode::TruncateTail }, 120, line * 2.5);
    EXPECT_EQ(twoAndAHalf.lineCount(), 2);
    EXPECT_TRUE(twoAndAHalf.isTruncated());
    TextLayout tiny(sentence, body, { .lineBreakMode = LineBreakMode::WordWrap }, 120, 3);
    EXPECT_EQ(tiny.lineCount(), 1); // At least the first line shows.
    // Both limits apply at once and the stricter wins: the height has room for three lines, but
    // maxLines allows one.
    TextLayout both(
        sentence, body, { .lineBreakMode = LineBreakMode::TruncateTail, .maxLines = 1 }, 120, line * 3);
    EXPECT_EQ(both.lineCount(), 1);
}

TEST_F(TextLayoutTest, TruncatesAcrossParagraphs)
{
    // Lines made by explicit breaks count towards maxLines like wrapped ones, so the third
    // paragraph is cut although no line has to wrap for it.
    TextLayout layout("First line\nSecond line\nThird line", body,
        { .lineBreakMode = LineBreakMode::TruncateTail, .maxLines = 2 }, 200);
    EXPECT_EQ(layout.lineCount(), 2);
    EXPECT_TRUE(layout.isTruncated());
}

TEST_F(TextLayoutTest, SpacingKerningAndBaselines)
{
    TextLayout tight(sentence, body, {}, 120);
    TextLayout spaced(sentence, body, { .lineSpacing = 4 }, 120);
    // Spacing goes between lines and not after the last: five lines would add 4 * 4 = 16.
    EXPECT_NEAR(spaced.size().height - tight.size().height, 4 * (tight.lineCount() - 1), 0.01);
    TextAttributes kerned = body;
    kerned.kerning = 2;
    // Four letters have three gaps, so a kerning of 2 adds 6. Nothing is added after the last
    // letter.
    EXPECT_NEAR(TextLayout("abcd", kerned).size().width - TextLayout("abcd", body).size().width, 3 * 2, 0.5);
    EXPECT_NEAR(tight.firstBaseline(), body.font.ascender(), 0.5);
    // Baselines are one line height apart, so the first and the last are lineCount - 1 line
    // heights from each other.
    EXPECT_NEAR(
        tight.lastBaseline() - tight.firstBaseline(), (tight.lineCount() - 1) * body.font.lineHeight(), 0.5);
}

TEST_F(TextLayoutTest, AttributedRunsMeasureWithTheirOwnFonts)
{
    AttributedString mixed("Arriving in ", body);
    mixed.append("3 min", { .font = Font::boldSystem(22) });
    TextLayout layout(mixed);
    EXPECT_NEAR(layout.size().width,
        TextLayout::measure("Arriving in ", body.font).width
            + TextLayout::measure("3 min", Font::boldSystem(22)).width,
        1.0);
    // The line grows to hold its tallest run; the 22 point run must lift it at least 3 above the
    // body font's height.
    EXPECT_GT(layout.size().height, body.font.lineHeight() + 3);
}

TEST_F(TextLayoutTest, EmptyAndInvalidText)
{
    TextLayout empty("", body);
    EXPECT_EQ(empty.size(), Size());
    EXPECT_EQ(empty.lineCount(), 0);
    EXPECT_EQ(TextLayout().lineCount(), 0);
    Context context({ 10, 10 }, 1);
    empty.draw(context, Rect { 0, 0, 10, 10 }); // Nothing to draw, nothing breaks.
    // The bytes 0xff and 0xfe cannot occur in valid UTF-8.
    TextLayout invalid(std::string("ok \xff\xfe ok"), body);
    EXPECT_EQ(invalid.lineCount(), 1);
    // Bad bytes must take up space of their own. Had they been dropped, the text would be just as
    // wide as the one with two plain spaces.
    EXPECT_GT(invalid.size().width, TextLayout("ok  ok", body).size().width);
    // The attributed constructor has to mend the bytes in the same way as the plain one, hence the
    // equal sizes.
    TextLayout invalidRuns(AttributedString(std::string("ok \xff\xfe ok"), body));
    EXPECT_EQ(invalidRuns.size(), invalid.size());
}

TEST_F(TextLayoutTest, LayoutsAreCachedAndTheCacheIsBounded)
{
    TextLayout first(sentence, body, {}, 120);
    TextLayout again(sentence, body, {}, 120);
    EXPECT_EQ(TextLayout::layoutsBuiltForTesting(), 1u);
    EXPECT_EQ(again.size(), first.size());
    // A width limit that differs by 1 is a different cache key, even if the lines might come out
    // the same.
    TextLayout other(sentence, body, {}, 121);
    EXPECT_EQ(TextLayout::layoutsBuiltForTesting(), 2u);

    TextLayout::setCacheCapacity(3);
    for (int i = 0; i < 10; ++i)
        TextLayout(std::to_string(i), body);
    // Ten different strings passed through, but no more than the capacity of 3 remain.
    EXPECT_EQ(TextLayout::cacheSizeForTesting(), 3u);
    TextLayout("9", body); // Recent: still cached.
    // Two builds from above plus ten from the loop make 12, so asking for "9" again built nothing.
    EXPECT_EQ(TextLayout::layoutsBuiltForTesting(), 12u);
    TextLayout("0", body); // Evicted long ago.
    EXPECT_EQ(TextLayout::layoutsBuiltForTesting(), 13u);
}

TEST_F(TextLayoutTest, DrawingAlignsWithinTheRect)
{
    // Gives the first and last columns with ink, or -1 for both if the image is blank.
    auto inkRange = [](const Image& image) {
        int first = -1, last = -1;
        for (int x = 0; x < image.pixelWidth(); ++x) {
            for (int y = 0; y < image.pixelHeight(); ++y) {
                if (image.pixelColor(x, y).a > 0.3) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
            }
        }
        return std::pair { first, last };
    };
    auto draw = [&](TextAlignment alignment, double widthLimit) {
        return Image::draw({ 200, 20 }, 1, [&](Context& c) {
            TextLayout("Go", body, { .alignment = alignment }, widthLimit).draw(c, Rect { 0, 0, 200, 20 });
        });
    };
    // Alignment has to work against the rect passed to draw, whether the layout has a limit as
    // wide as that rect or a limit of 0.
    for (double limit : { 0.0, 200.0 }) {
        SCOPED_TRACE(limit);
        auto [leftStart, leftEnd] = inkRange(*draw(TextAlignment::Left, limit));
        auto [centreStart, centreEnd] = inkRange(*draw(TextAlignment::Center, limit));
        auto [rightStart, rightEnd] = inkRange(*draw(TextAlignment::Right, limit));
        EXPECT_LT(leftStart, 3);
        // The middle of the ink is compared with half of 200. The tolerance of 3 covers the blank
        // margins of the glyphs.
        EXPECT_NEAR((centreStart + centreEnd) / 2.0, 100, 3);
        // The last column is 199, so at most two blank columns may follow the ink.
        EXPECT_GT(rightEnd, 196);
    }
}

} // namespace
} // namespace platform
