/*
 * Checks how a label measures, draws and describes its text. The measuring tests mostly compare
 * sizes with one another instead of with fixed numbers, so they do not hang on exact font metrics.
 * The drawing test renders the label and searches its pixels for ink, and the layout test watches
 * the flag on the superview.
 */
#include "UITest.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"

#include <array>

using namespace platform;

namespace tavo::test {

class LabelTest : public UITest {
protected:
    // Fixes the font at 15 points, so that labels with different texts or line limits can be
    // compared directly.
    static std::shared_ptr<Label> label(std::string text, int lines = 1)
    {
        auto l = Label::create();
        l->setFont(Font::system(15));
        l->setText(std::move(text));
        l->setNumberOfLines(lines);
        return l;
    }
};

TEST_F(LabelTest, OneLineFitsItsTextWhateverTheWidthOffered)
{
    auto shortLabel = label("Go");
    auto longLabel = label("Your driver is arriving now");
    // Offering a width of 50 does not narrow a one-line label: the long text reports more than 50
    // and stays one line high.
    Size s = shortLabel->sizeThatFits({ 50, 0 });
    Size l = longLabel->sizeThatFits({ 50, 0 });
    EXPECT_GT(l.width, s.width);
    EXPECT_GT(l.width, 50);
    EXPECT_EQ(l.height, s.height);
    EXPECT_EQ(longLabel->intrinsicContentSize(), l);
    EXPECT_EQ(label("")->sizeThatFits({ 100, 100 }), Size());
}

TEST_F(LabelTest, SeveralLinesWrapAtTheWidthAndStopAtTheLimit)
{
    const std::string text = "A long message that will certainly need more than one line at this width";
    auto one = label(text, 1)->sizeThatFits({ 120, 0 });
    // A limit of 0 means as many lines as the text needs.
    auto unlimited = label(text, 0)->sizeThatFits({ 120, 0 });
    auto two = label(text, 2)->sizeThatFits({ 120, 0 });
    EXPECT_LE(unlimited.width, 120);
    EXPECT_GT(unlimited.height, 2 * one.height);
    EXPECT_NEAR(two.height, 2 * one.height, one.height * 0.25);

    auto preferred = label(text, 0);
    // The intrinsic size takes no width argument, so the preferred width stands in for the 120
    // offered above and must give the same wrapped size.
    preferred->setPreferredMaxLayoutWidth(120);
    EXPECT_EQ(preferred->intrinsicContentSize(), unlimited);
}

TEST_F(LabelTest, SizesAreWholePixels)
{
    Size s = label("Pickup at 5th Avenue")->sizeThatFits({});
    // At two pixels a point, a size falls on whole pixels when its double is an integer: 40.5
    // points would pass, 40.3 would not.
    EXPECT_EQ(s.width * 2, std::round(s.width * 2));
    EXPECT_EQ(s.height * 2, std::round(s.height * 2));
}

TEST_F(LabelTest, TextIsCentredVertically)
{
    auto l = label("Centre");
    l->setFrame({ 0, 0, 200, 100 });
    Rect text = l->textRectForBounds(l->bounds(), 1);
    EXPECT_NEAR(text.midY(), 50, 0.5);
    EXPECT_LT(text.height(), 100);
}

TEST_F(LabelTest, ShrinksToFitItsWidthDownToTheMinimumScale)
{
    auto l = label("Estimated fare 12 to 15 dollars");
    Size natural = l->sizeThatFits({});
    // Half the natural width calls for a scale near 0.5. The minimum of 0.3 used below lies under
    // that and does not interfere, while 0.8 lies above it and becomes the answer.
    l->setFrame({ 0, 0, natural.width / 2, natural.height });
    EXPECT_EQ(l->fittingScaleFactor(), 1) << "no shrinking unless asked";

    l->setAdjustsFontSizeToFitWidth(true);
    l->setMinimumScaleFactor(0.3);
    double scale = l->fittingScaleFactor();
    EXPECT_GT(scale, 0.35);
    EXPECT_LT(scale, 0.55);

    l->setMinimumScaleFactor(0.8);
    EXPECT_EQ(l->fittingScaleFactor(), 0.8) << "stops at the minimum";

    // Spare width does not enlarge the text; the scale stops at 1.
    l->setFrame({ 0, 0, natural.width + 10, natural.height });
    EXPECT_EQ(l->fittingScaleFactor(), 1);
}

TEST_F(LabelTest, AttributedTextReplacesThePlainText)
{
    auto l = label("plain");
    AttributedString rich("Bold", { .font = Font::boldSystem(15) });
    rich.append(" move", { .font = Font::system(15) });
    l->setAttributedText(rich);
    EXPECT_EQ(l->text(), "Bold move");
    // The replacement works both ways: plain text set later clears the attributed string.
    l->setText("again");
    EXPECT_FALSE(l->attributedText().has_value());
}

TEST_F(LabelTest, ReadsAsStaticTextWithItsOwnWords)
{
    auto l = label("3 min");
    EXPECT_EQ(l->accessibilityLabel(), "3 min");
    EXPECT_TRUE(l->isAccessibilityElement());
    EXPECT_TRUE(l->accessibilityTraits() & AccessibilityTrait::StaticText);
    l->setAccessibilityLabel("three minutes");
    EXPECT_EQ(l->accessibilityLabel(), "three minutes");
    EXPECT_FALSE(label("")->isAccessibilityElement());
}

TEST_F(LabelTest, ChangingTheTextAsksTheSuperviewForLayout)
{
    auto holder = addView({ 0, 0, 100, 100 });
    auto l = label("a");
    holder->addSubview(l);
    // Settles the layout caused by adding the label, so that the flag seen afterwards comes from
    // setText.
    window().layoutIfNeeded();
    ASSERT_FALSE(holder->needsLayout());
    l->setText("b");
    EXPECT_TRUE(holder->needsLayout());
}

TEST_F(LabelTest, DrawsInItsHighlightedColourAndCastsItsShadow)
{
    auto l = label("WWWW");
    l->setFrame({ 0, 0, 100, 30 });
    l->setTextColor(Color::black());
    l->setHighlightedTextColor(Color::blue());
    l->setShadowColor(Color::red());
    l->setShadowOffset({ 0, 2 });
    // The strongest ink of each colour in the rendered label.
    auto inks = [&] {
        auto image = Renderer::renderView(*l);
        double blue = 0;
        double red = 0;
        double black = 0;
        for (int y = 0; y < image->pixelHeight(); ++y) {
            for (int x = 0; x < image->pixelWidth(); ++x) {
                auto c = image->pixelColor(x, y);
                // Skips the empty background and soft glyph edges. A clear pixel of zeros would
                // otherwise count as 1 - 0 - 0 - 0 = 1, the strongest black.
                if (c.a < 0.9)
                    continue;
                // Each measure is 1 for its own pure colour and at most 0 for the other two: pure
                // red gives blue -1, red 1 and black 0.
                blue = std::max(blue, c.b - c.r);
                red = std::max(red, c.r - c.b);
                black = std::max(black, 1 - c.r - c.g - c.b);
            }
        }
        return std::array<double, 3> { black, blue, red };
    };
    auto normal = inks();
    EXPECT_GT(normal[0], 0.9);
    EXPECT_LT(normal[1], 0.1);
    EXPECT_GT(normal[2], 0.9) << "the shadow shows below the text";
    l->setHighlighted(true);
    auto highlighted = inks();
    EXPECT_GT(highlighted[1], 0.9);
}

} // namespace tavo::test
