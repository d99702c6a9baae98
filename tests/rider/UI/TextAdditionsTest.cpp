/*
 * Checks three text helpers: bold spans marked by double asterisks, the size a text layer needs,
 * and the narrowing of a label for as long as its line count holds. Bold spans are read back as
 * runs of font and colour, and once more as a rendered picture. Expected heights come from the
 * fonts and from the label's own measuring, so they follow the font metrics instead of fixed
 * numbers. The label tests share a fixture that builds the labels and counts their lines.
 */
#include "rider/UI/TextAdditions.h"

#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "KitSnapshots.h"
#include "support/PlatformTest.h"
#include "support/Snapshots.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

using platform::Color;
using platform::Font;
using rider::RQFont;

class TextAdditionsTest : public tavo::test::PlatformTest { };

// The bold parts of an attributed string, in order.
std::vector<std::string> boldParts(
    const platform::AttributedString& s, const Font& bold, const Color& boldColor)
{
    std::vector<std::string> parts;
    for (const auto& run : s.runs()) {
        // Font and colour must both match. A run with only one of them is left out here and also
        // fails the check that a run is either fully bold or fully regular.
        if (run.attributes.font == bold && run.attributes.color == boldColor)
            parts.push_back(run.text);
    }
    return parts;
}

TEST_F(TextAdditionsTest, DoubleAsteriskSpansTurnBoldAndTheMarkersGo)
{
    struct Case {
        std::string marked;
        std::string text;
        std::vector<std::string> bold;
    };
    // Markers pair up from the left. In "**one** and ** half" the first two enclose "one" and the
    // third has no partner: it is dropped without styling anything, which leaves the two spaces
    // that stood around it. "****" is a pair around nothing, so no text and no bold run remain.
    const std::vector<Case> cases {
        { "Fares are **10** times", "Fares are 10 times", { "10" } },
        { "**Pool** or **Plus**", "Pool or Plus", { "Pool", "Plus" } },
        { "A lone ** marker", "A lone  marker", {} },
        { "**one** and ** half", "one and  half", { "one" } },
        // A span does not cross a line break.
        { "**first\nsecond**", "first\nsecond", {} },
        { "****", "", {} },
        { "no markers", "no markers", {} },
        { "", "", {} },
    };
    const Font bold = RQFont::h4().withWeight(platform::FontWeight::Bold);
    const Color boldColor = rider::RQColor::tavoBlack100();
    const Font regular = RQFont::h4();
    const Color regularColor = rider::RQColor::tavoGrey100();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marked);
        auto s = rider::attributedStringWithBoldFont(c.marked, bold, boldColor, regular, regularColor);
        EXPECT_EQ(s.string(), c.text);
        EXPECT_EQ(boldParts(s, bold, boldColor), c.bold);
        // Together with the comparison of the whole text, this shows that no run carries a mixed
        // or default style.
        for (const auto& run : s.runs()) {
            bool isBold = run.attributes.font == bold && run.attributes.color == boldColor;
            bool isRegular = run.attributes.font == regular && run.attributes.color == regularColor;
            EXPECT_TRUE(isBold || isRegular) << run.text;
        }
    }
}

TEST_F(TextAdditionsTest, TypesetHeightAddsUpWholeLinesAndRoundsUpOnce)
{
    auto layer = platform::TextLayer::create();
    layer->setFont(RQFont::book14());
    layer->setFrame({ 0, 0, 120, 10 });
    layer->setString("Pickup");
    auto one = rider::typesetSize(*layer);
    // The width is the layer's own, not that of the short word. The frame's height of 10 doesn't
    // limit the result, which must hold at least one line.
    EXPECT_EQ(one.width, 120);
    EXPECT_EQ(one.height, std::ceil(one.height));
    EXPECT_GE(one.height, RQFont::book14().lineHeight());

    layer->setString("Pickup\nDrop-off\nStops");
    auto three = rider::typesetSize(*layer);
    EXPECT_EQ(three.height, std::ceil(three.height));
    // The line heights are added before rounding: at 16.4 a line, three lines make 49.2 and give
    // 50. The comparison leaves one point of slack.
    EXPECT_NEAR(three.height, std::ceil(3 * RQFont::book14().lineHeight()), 1);

    // Breaking at the width: the same words need more lines in a narrower layer.
    layer->setString("Your driver will meet you at the pickup point in a few minutes");
    auto wide = rider::typesetSize(*layer);
    layer->setFrame({ 0, 0, 60, 10 });
    auto narrow = rider::typesetSize(*layer);
    EXPECT_EQ(narrow.width, 60);
    EXPECT_GT(narrow.height, wide.height);

    // An attributed text is measured with its own fonts.
    layer->setAttributedString(platform::AttributedString("Pickup", { .font = RQFont::h1() }));
    // The layer's own font is still book14 here, so reaching the line height of h1 shows that the
    // font inside the attributed text was used.
    EXPECT_GE(rider::typesetSize(*layer).height, RQFont::h1().lineHeight());

    // No text still takes one line.
    layer->setAttributedString(std::nullopt);
    // With the attributed text cleared first, the layer's own font counts again, and the empty
    // string is measured as one line of book14.
    layer->setString("");
    EXPECT_EQ(rider::typesetSize(*layer).height, std::ceil(RQFont::book14().lineHeight()));
}

class EqualizeTest : public TextAdditionsTest {
protected:
    std::shared_ptr<platform::Label> label(const std::string& text, double width)
    {
        auto l = platform::Label::create({ 7, 9, width, 40 });
        l->setFont(RQFont::book10());
        // Zero lifts the limit on lines, so the text wraps as often as the width demands and
        // linesAt can count beyond one.
        l->setNumberOfLines(0);
        l->setText(text);
        return l;
    }
    static long linesAt(const platform::Label& l, double width)
    {
        // The height is left unbounded so that only the width decides where lines break. Rounding
        // the quotient absorbs a height that isn't an exact multiple: 25 points at 12.1 a line
        // give 2.07, counted as 2.
        auto fits = l.sizeThatFits({ width, std::numeric_limits<double>::max() });
        return std::lround(fits.height / l.font().lineHeight());
    }
};

TEST_F(EqualizeTest, NarrowsToTheLastWidthThatKeepsTheLineCount)
{
    auto l = label("Tap to pay", 200);
    ASSERT_EQ(linesAt(*l, 200), 1);
    rider::equalizeMaxNumberOfLines(*l, 2, 10);
    // The last fitting width is 200 - 10k: one line there, two lines 10 points narrower.
    double fittingWidth = 200;
    // Finds the expected width independently of the helper, in the same steps of 10. If the text
    // needed 43 points, the loop would stop at 50, because 40 already takes two lines.
    while (linesAt(*l, fittingWidth - 10) == 1)
        fittingWidth -= 10;
    auto expected = l->sizeThatFits({ fittingWidth, std::numeric_limits<double>::max() });
    // The label ends up with the size that fits the last good width, which can be narrower than
    // that width itself. The origin must not move.
    EXPECT_EQ(l->frame().size, expected);
    EXPECT_EQ(l->frame().origin, (platform::Point { 7, 9 }));
    EXPECT_LT(l->frame().width(), 200);
}

TEST_F(EqualizeTest, BalancesTwoLinesOfAText)
{
    const std::string text = "You're using an outdated version of the app. Time to get that new one!";
    auto l = label(text, 190);
    long before = linesAt(*l, 190);
    ASSERT_GE(before, 2);
    rider::equalizeMaxNumberOfLines(*l, 3, 10);
    EXPECT_EQ(linesAt(*l, l->frame().width()), before);
    EXPECT_LT(l->frame().width(), 190);
    // One more step below the final width has to cost a line; otherwise the narrowing stopped too
    // early.
    EXPECT_GT(linesAt(*l, l->frame().width() - 10), before);
}

TEST_F(EqualizeTest, TooManyLinesAtFullWidthTakesTheFittingSize)
{
    const std::string text = "One two three four five six seven eight nine ten eleven twelve";
    auto l = label(text, 60);
    // The text must start above the limit of 2 passed below, or the test would take the narrowing
    // path instead.
    ASSERT_GT(linesAt(*l, 60), 2);
    rider::equalizeMaxNumberOfLines(*l, 2, 10);
    EXPECT_EQ(l->frame().size, l->sizeThatFits({ 60, std::numeric_limits<double>::max() }));
    EXPECT_EQ(l->frame().origin, (platform::Point { 7, 9 }));
}

TEST_F(EqualizeTest, LeavesTheFrameWhenNothingStopsIt)
{
    struct Case {
        std::string text;
        double width;
        float step;
    };
    // No width to narrow; a text that never needs a line (empty); a step that would never end.
    for (const Case& c : { Case { "Tap", 0, 10 }, Case { "", 100, 10 }, Case { "Tap", 100, 0 } }) {
        SCOPED_TRACE(c.text + " " + std::to_string(c.width) + " " + std::to_string(c.step));
        auto l = label(c.text, c.width);
        // The whole frame is compared, so the height of 40 has to survive too: these cases don't
        // fall back to the fitting size either.
        auto before = l->frame();
        rider::equalizeMaxNumberOfLines(*l, 2, c.step);
        EXPECT_EQ(l->frame(), before);
    }
}

TEST_F(TextAdditionsTest, BoldSpansLookBold)
{
    auto l = platform::Label::create({ 0, 0, 220, 30 });
    l->setBackgroundColor(Color::white());
    l->setAttributedText(rider::attributedStringWithBoldFont("Fares are **1.5x** higher than usual",
        RQFont::book14().withWeight(platform::FontWeight::Bold), rider::RQColor::tavoBlack100(),
        RQFont::book14(), rider::RQColor::tavoBlack60()));
    // Compares the drawn label with a stored picture, which covers what the runs can't show: that
    // the label really draws them in two weights and colours.
    tavo::test::expectLooksLike(
        *platform::Renderer::renderView(*l), tavo::test::kitSnapshots(), "bold_spans.png");
}

} // namespace
