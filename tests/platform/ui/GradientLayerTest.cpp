/*
 * Checks that a gradient's colours, locations and end points can be set and read back, by setter
 * or by key, and that the rendered pixels follow them.
 */
#include "UITest.h"

#include "platform/graphics/Image.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Renderer.h"

using namespace platform;

namespace tavo::test {

class GradientLayerTest : public PlatformTest { };

TEST_F(GradientLayerTest, GradientLayerExposesItsKeys)
{
    auto gradient = GradientLayer::create();
    gradient->setColors({ Color::red(), Color::blue() });
    EXPECT_EQ(std::get<std::vector<Color>>(*gradient->valueForKey("colors")).size(), 2u);
    gradient->setValueForKey("endPoint", Point { 1, 0 });
    EXPECT_EQ(gradient->endPoint(), Point(1, 0));
    EXPECT_TRUE(gradient->isAnimatableKey("locations"));
}

TEST_F(GradientLayerTest, RunsAlongItsAxisAtTheGivenLocations)
{
    auto root = View::create({ 0, 0, 100, 10 });
    auto gradient = GradientLayer::create();
    gradient->setFrame(root->bounds());
    // Black to white fills the first half and white the rest, as the locations are 0, 0.5 and 1.
    // The image has two pixels a point, so pixel 50 lies at 25 points, halfway up the ramp, and
    // pixel 150 lies in the white half.
    gradient->setColors({ Color::black(), Color::white(), Color::white() });
    gradient->setLocations({ 0, 0.5, 1 });
    gradient->setStartPoint({ 0, 0.5 });
    gradient->setEndPoint({ 1, 0.5 });
    root->layer()->addSublayer(gradient);
    auto image = Renderer::renderView(*root);
    EXPECT_NEAR(image->pixelColor(50, 10).r, 0.5, 0.05) << "halfway to white a quarter of the way";
    EXPECT_NEAR(image->pixelColor(150, 10).r, 1, 0.02);
}

} // namespace tavo::test
