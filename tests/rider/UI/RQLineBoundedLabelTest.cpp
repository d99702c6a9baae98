/*
 * Checks the geometry of a caption that stands centred between two thin horizontal rules,
 * optionally with an icon in front of it. Each test gives the label a text and then reads the
 * frames of the caption, the icon layer and the two line layers, which share one coordinate space.
 * Most expectations are relative to the caption's measured frame, so they don't depend on the
 * exact width of the font. The last test covers the opacity of the rules and compares a rendered
 * picture.
 */
#include "rider/UI/RQLineBoundedLabel.h"

#include "KitWindowTest.h"
#include "support/Snapshots.h"

#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Renderer.h"

#include <gtest/gtest.h>

namespace {

using platform::Rect;
using rider::RQLineBoundedLabel;

// Draws a black diamond that touches the middle of each side, at two pixels per point. The centre
// pixel is therefore filled, which the tint check relies on, while the corners stay transparent.
std::shared_ptr<platform::Image> diamondIcon(platform::Size size)
{
    return platform::Image::draw(size, 2, [size](platform::Context& context) {
        platform::Path diamond;
        diamond.moveTo({ size.width / 2, 0 });
        diamond.lineTo({ size.width, size.height / 2 });
        diamond.lineTo({ size.width / 2, size.height });
        diamond.lineTo({ 0, size.height / 2 });
        diamond.close();
        context.fill(diamond, platform::Color::black());
    });
}

class RQLineBoundedLabelTest : public tavo::test::KitWindowTest { };

TEST_F(RQLineBoundedLabelTest, RulesRunFromTheEdgesToEightPointsShortOfTheCaption)
{
    // The height of 40 asked for here is not kept: the label takes the line height of its font.
    auto label = RQLineBoundedLabel::create({ 0, 0, 300, 40 });
    EXPECT_DOUBLE_EQ(label->frame().height(), rider::RQFont::narrowNewsWithFontSize(10).lineHeight());
    EXPECT_EQ(label->textColor(), rider::RQColor::tavoBlack40());

    label->setText("PAYMENT");
    const Rect caption = label->textLabel()->frame();
    EXPECT_NEAR(caption.midX(), 150, 0.5) << "centred";
    EXPECT_EQ(label->iconLayer(), nullptr);
    const Rect left = label->leftLineLayer()->frame();
    const Rect right = label->rightLineLayer()->frame();
    EXPECT_EQ(left.x(), 0);
    EXPECT_NEAR(left.maxX(), caption.x() - 8, 0.5);
    EXPECT_DOUBLE_EQ(right.x(), caption.maxX() + 8);
    // The right rule has the width of the left one and is not measured to the edge. A caption half
    // a point off centre can so leave its end a full point from 300, hence the wider tolerance
    // below.
    EXPECT_DOUBLE_EQ(right.width(), left.width());
    EXPECT_NEAR(right.maxX(), 300, 1) << "to the right edge";
    EXPECT_EQ(left.y(), 6);
    EXPECT_EQ(left.height(), 1);
}

TEST_F(RQLineBoundedLabelTest, CaptionWiderThanTheViewKeepsShortRulesOutsideItsEnds)
{
    auto label = RQLineBoundedLabel::create({ 0, 0, 40, 0 });
    label->setText("A CAPTION FAR WIDER THAN ITS VIEW");
    const Rect caption = label->textLabel()->frame();
    // Stops here if the caption fits after all, since the checks below only mean something when it
    // starts left of the view.
    ASSERT_LT(caption.x(), 0);
    // The space left for the rule would be negative, so it gets a fixed 14 points and moves out
    // with the caption. With a caption starting at -50, the left rule runs from -72 to -58.
    EXPECT_EQ(label->leftLineLayer()->frame().width(), 14);
    EXPECT_NEAR(label->leftLineLayer()->frame().maxX(), caption.x() - 8, 0.5);
    EXPECT_EQ(label->rightLineLayer()->frame().width(), 14);
    EXPECT_DOUBLE_EQ(label->rightLineLayer()->frame().x(), caption.maxX() + 8);

    label->setText("OK");
    EXPECT_EQ(label->leftLineLayer()->frame().x(), 0) << "a narrow caption brings the rule back to the edge";
}

TEST_F(RQLineBoundedLabelTest, IconIsSizedAndTintedToTheCaption)
{
    struct Case {
        bool sizes;
        bool colors;
    } cases[] = { { true, true }, { false, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sizes);
        auto label = RQLineBoundedLabel::create({ 0, 0, 300, 0 });
        label->setTextColor(rider::RQColor::redColor());
        label->setSizesIconToMatchText(c.sizes);
        label->setColorsIconToMatchText(c.colors);
        // The colour and both switches are set before the icon is handed over, so they already
        // hold when it is first shown.
        label->setText("TRIP", diamondIcon({ 20, 10 }));
        const double h = label->frame().height();
        const Rect icon = label->iconLayer()->frame();
        const Rect caption = label->textLabel()->frame();
        if (c.sizes) {
            EXPECT_NEAR(icon.width(), 2 * h, 0.5) << "20 x 10 drawn at the label's height";
            EXPECT_NEAR(icon.height(), h, 0.5);
        } else {
            EXPECT_EQ(icon.size, (platform::Size { 20, 10 }));
            EXPECT_NEAR(icon.midY(), h / 2, 0.5);
        }
        EXPECT_NEAR(caption.x() - icon.maxX(), 10, 0.5) << "the icon gap";
        EXPECT_NEAR((icon.x() + caption.maxX()) / 2, 150, 0.5) << "icon and caption centred together";
        EXPECT_NEAR(label->leftLineLayer()->frame().maxX(), icon.x() - 8, 0.5);
        // The middle of the picture lies inside the diamond, so it has the fill colour. Alpha is
        // set to 1 on the sample to compare the colour alone.
        const auto& contents = label->iconLayer()->contents();
        const auto middle = contents->pixelColor(contents->pixelWidth() / 2, contents->pixelHeight() / 2);
        EXPECT_EQ(middle.withAlpha(1), c.colors ? rider::RQColor::redColor() : platform::Color::black());
    }
}

TEST_F(RQLineBoundedLabelTest, RuleOpacityAndLooks)
{
    auto label = RQLineBoundedLabel::create({ 0, 0, 240, 0 }, 12);
    label->setBackgroundColor(rider::RQColor::whiteColor());
    // One half is exact both as a float and as a double, so the two can be compared without a
    // tolerance.
    label->setLineAlpha(0.5F);
    EXPECT_EQ(label->lineAlpha(), 0.5F);
    EXPECT_EQ(label->rightLineLayer()->opacity(), 0.5);
    label->setLineAlpha(1);
    label->setText("YOUR TRIP", diamondIcon({ 20, 10 }));
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*label), snapshotFolder(), "line_bounded_label.png");
}

} // namespace
