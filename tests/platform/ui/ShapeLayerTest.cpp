/*
 * Checks how a shape layer trims its stroke, draws the trimmed part and reports the area it
 * covers. The trimming is tested on bare paths first and then through a rendered image.
 */
#include "UITest.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ShapeLayer.h"

using namespace platform;

namespace tavo::test {

class ShapeLayerTest : public PlatformTest { };

TEST_F(ShapeLayerTest, ShapeStrokeCanBeTrimmedToAFraction)
{
    Path line;
    line.moveTo({ 0, 0 });
    line.lineTo({ 100, 0 });
    line.lineTo({ 100, 100 });
    // The path is 200 long, so the fractions cut it at 50 and 150. What remains runs from (50, 0)
    // round the corner to (100, 50).
    auto half = ShapeLayer::trimmedPath(line, 0.25, 0.75);
    EXPECT_EQ(half.bounds(), Rect(50, 0, 50, 50));
    EXPECT_TRUE(ShapeLayer::trimmedPath(line, 0.6, 0.6).isEmpty());
}

TEST_F(ShapeLayerTest, DrawsOnlyTheTrimmedPartOfItsStroke)
{
    auto root = View::create({ 0, 0, 100, 20 });
    auto line = ShapeLayer::create();
    line->setFrame(root->bounds());
    Path path;
    path.moveTo({ 0, 10 });
    path.lineTo({ 100, 10 });
    line->setPath(path);
    line->setFillColor(Color::clear());
    line->setStrokeColor(Color::black());
    line->setLineWidth(4);
    line->setStrokeEnd(0.5);
    root->layer()->addSublayer(line);
    auto image = Renderer::renderView(*root);
    // At two pixels per point these are x 20 and x 80 on the line at y 10. The stroke ends at x
    // 50, so the first is painted and the second is not.
    EXPECT_GT(image->pixelColor(40, 20).a, 0.9);
    EXPECT_LT(image->pixelColor(160, 20).a, 0.1);
}

TEST_F(ShapeLayerTest, ItsExtentCoversAPathBeyondTheBounds)
{
    auto shape = ShapeLayer::create();
    shape->setBounds({ 0, 0, 10, 10 });
    // Reaches from x -20 to 30, past both sides of the bounds. The checks are inequalities, so the
    // extent may be larger than the path.
    shape->setPath(Path::rect({ -20, 0, 50, 10 }));
    Rect extent = shape->renderExtent();
    EXPECT_LE(extent.minX(), -20);
    EXPECT_GE(extent.maxX(), 30);
}

} // namespace tavo::test
