/*
 * Checks a layer that draws an arrow over a background, with an outline around the whole. The
 * arrow may be narrower than the layer, either by a fixed inset or by a share of the width, and
 * its paths are rebuilt in layout when the size changes. Highlighting swaps the colours of all
 * three parts at once. Layout is called by hand throughout, so frames and paths can be read
 * straight afterwards.
 */
#include "rider/UI/RQArrowLayer.h"

#include "rider/UI/RQColor.h"

#include "KitSnapshots.h"
#include "support/PlatformTest.h"
#include "support/Snapshots.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using platform::Color;
using platform::Rect;
using rider::RQArrowLayer;
namespace RQColor = rider::RQColor;

// The layers are tested without a window, so the plain platform fixture is enough.
class RQArrowLayerTest : public tavo::test::PlatformTest { };

// For a layer 200 wide, an inset of 30 leaves 170 and a scale of 0.5 gives 100. A scale of 1.5 is
// cut to 1, so the arrow never gets wider than its layer, and 0.333 gives 66.6, which becomes 67.
// The outline keeps the full width in every case.
TEST_F(RQArrowLayerTest, ArrowWidthByInsetOrCappedScale)
{
    struct Case {
        const char* name;
        std::shared_ptr<RQArrowLayer> layer;
        Rect arrowFrame;
    };
    const Case cases[] {
        { "plain", RQArrowLayer::create(), { 0, 0, 200, 40 } },
        { "inset", RQArrowLayer::createWithArrowWidthInset(30), { 0, 0, 170, 40 } },
        { "half", RQArrowLayer::createWithArrowWidthScale(0.5F), { 0, 0, 100, 40 } },
        { "capped", RQArrowLayer::createWithArrowWidthScale(1.5F), { 0, 0, 200, 40 } },
        // Rounded outward to whole points.
        { "fraction", RQArrowLayer::createWithArrowWidthScale(0.333F), { 0, 0, 67, 40 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.layer->setFrame({ 0, 0, 200, 40 });
        c.layer->layoutSublayers();
        EXPECT_EQ(c.layer->arrowLayer()->frame(), c.arrowFrame);
        EXPECT_EQ(c.layer->outlineLayer()->frame(), (Rect { 0, 0, 200, 40 }));
        // The path is in the arrow layer's own coordinates, so it starts at zero and fills that
        // layer exactly.
        EXPECT_EQ(c.layer->arrowLayer()->path().bounds(), (Rect { 0, 0, c.arrowFrame.width(), 40 }));
    }
    EXPECT_EQ(RQArrowLayer::createWithArrowWidthScale(1.5F)->arrowWidthScale(), 1.0F);
    // A plain arrow counts as one made by inset, and the "plain" case shows that it takes the full
    // width.
    EXPECT_EQ(RQArrowLayer::create()->widthCreateOption(), RQArrowLayer::ByInset);
}

// Layout can run often, so the paths are rebuilt only for a new size. Changing just the width from
// 120 to 150 is enough, and the arrow then measures 150 - 20 = 130.
TEST_F(RQArrowLayerTest, LayingOutTheSameSizeAgainKeepsThePaths)
{
    auto layer = RQArrowLayer::createWithArrowWidthInset(20);
    layer->setFrame({ 0, 0, 120, 30 });
    layer->layoutSublayers();
    // A marker path: a second layout at the same size must not replace it.
    const auto marker = platform::Path::rect({ 1, 2, 3, 4 });
    layer->arrowLayer()->setPath(marker);
    layer->layoutSublayers();
    EXPECT_EQ(layer->arrowLayer()->path(), marker);

    layer->setFrame({ 0, 0, 150, 30 });
    layer->layoutSublayers();
    EXPECT_NE(layer->arrowLayer()->path(), marker);
    EXPECT_EQ(layer->arrowLayer()->frame(), (Rect { 0, 0, 130, 30 }));
}

// Each colour setter takes the normal colour first and the highlighted one second. The outline has
// its own pair, which the test does not set.
TEST_F(RQArrowLayerTest, HighlightSwapsColoursAtOnce)
{
    auto host = platform::Layer::create();
    auto layer = RQArrowLayer::create();
    host->addSublayer(layer);
    layer->setBackgroundLayerColor(RQColor::tavoGrey20(), RQColor::tavoGrey40());
    layer->setArrowLayerColor(RQColor::whiteColor(), RQColor::tavoAccentBlue20());

    struct State {
        bool highlighted;
        Color background, arrow, outline;
    };
    // True comes before false, so the second pass also proves that the normal colours return.
    for (const State& s :
        { State { true, RQColor::tavoGrey40(), RQColor::tavoAccentBlue20(), RQColor::tavoGrey100() },
            State { false, RQColor::tavoGrey20(), RQColor::whiteColor(), RQColor::tavoGrey80() } }) {
        SCOPED_TRACE(s.highlighted);
        layer->setHighlighted(s.highlighted);
        EXPECT_EQ(layer->isHighlighted(), s.highlighted);
        EXPECT_EQ(layer->backgroundColor(), s.background);
        EXPECT_EQ(layer->arrowLayer()->fillColor(), s.arrow);
        EXPECT_EQ(layer->outlineLayer()->strokeColor(), s.outline);
        EXPECT_EQ(layer->outlineLayer()->lineWidth(), 0.5); // One pixel at scale 2.
        // Colour changes do not fade in.
        EXPECT_FALSE(layer->hasAnimations());
        // Background, arrow and outline are separate layers and each could animate by itself, so
        // all three are checked.
        EXPECT_FALSE(layer->arrowLayer()->hasAnimations());
        EXPECT_FALSE(layer->outlineLayer()->hasAnimations());
    }
}

// Draws the arrow 160 - 40 = 120 points wide, which leaves 40 points of the background colour
// showing beside it.
TEST_F(RQArrowLayerTest, LooksLikeAnArrowInBothStates)
{
    for (bool highlighted : { false, true }) {
        auto view = platform::View::create({ 0, 0, 160, 40 });
        view->setBackgroundColor(RQColor::whiteColor());
        auto arrow = RQArrowLayer::createWithArrowWidthInset(40);
        arrow->setBackgroundLayerColor(RQColor::tavoGrey20(), RQColor::tavoGrey40());
        arrow->setArrowLayerColor(RQColor::tavoAccentBlue100(), RQColor::tavoAccentBlue120());
        arrow->setHighlighted(highlighted);
        // A height of 30 placed 5 points down leaves a white strip of 5 above and below, so the
        // outline's edges are visible in the picture.
        arrow->setFrame({ 0, 5, 160, 30 });
        arrow->layoutSublayers();
        view->layer()->addSublayer(arrow);
        // Gives anything that started moving when the layer was added time to end, so the picture
        // does not catch it halfway.
        clock().advance(std::chrono::seconds(1));
        tavo::test::expectLooksLike(*platform::Renderer::renderView(*view), tavo::test::kitSnapshots(),
            highlighted ? "arrow_layer_highlighted.png" : "arrow_layer.png");
    }
}

} // namespace
