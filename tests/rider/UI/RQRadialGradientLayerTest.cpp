/*
 * Tests a layer that paints a radial gradient from an origin, a radius, colours and locations. The
 * drawing tests set these values with actions disabled, render the host view and read pixels or
 * compare a stored picture. The animation test leaves actions enabled and follows the radius
 * through the presentation values as the clock moves.
 */
#include "rider/UI/RQRadialGradientLayer.h"

#include "KitWindowTest.h"
#include "support/Snapshots.h"

#include "rider/UI/RQColor.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Transaction.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace std::chrono_literals;
using rider::RQRadialGradientLayer;

class RQRadialGradientLayerTest : public tavo::test::KitWindowTest {
protected:
    // A 100-point square view holding a layer filling it.
    std::shared_ptr<RQRadialGradientLayer> addLayer()
    {
        // Kept in the fixture because render() draws this host view, with the layer inside it.
        m_host = platform::View::create({ 0, 0, 100, 100 });
        window().addSubview(m_host);
        auto layer = RQRadialGradientLayer::create();
        layer->setFrame({ 0, 0, 100, 100 });
        m_host->layer()->addSublayer(layer);
        return layer;
    }
    // Scale 1 makes one pixel one point, so layer coordinates can be used as pixel coordinates.
    std::shared_ptr<platform::Image> render() { return platform::Renderer::renderView(*m_host, 1); }

    std::shared_ptr<platform::View> m_host;
};

TEST_F(RQRadialGradientLayerTest, RedrawsForItsGradientKeysOnly)
{
    auto layer = RQRadialGradientLayer::create();
    struct Case {
        const char* key;
        bool redraws;
    };
    // The last two rows check the other side: a key outside the gradient must not ask for a
    // redraw.
    const Case cases[] = {
        { "gradientOrigin", true },
        { "gradientRadius", true },
        { "colors", true },
        { "locations", true },
        { "opacity", false },
        { "startPoint", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(layer->needsDisplayForKey(c.key), c.redraws) << c.key;
}

TEST_F(RQRadialGradientLayerTest, SpreadsTwoColoursEvenlyFromTheOrigin)
{
    platform::Transaction::begin();
    // Keeps the setters from starting implicit animations, so the new values are in place once the
    // transaction commits.
    platform::Transaction::setDisableActions(true);
    auto layer = addLayer();
    layer->setColors({ platform::Color::black(), platform::Color::white() });
    layer->setGradientOrigin({ 20, 50 });
    layer->setGradientRadius(40);
    platform::Transaction::commit();

    auto image = render();
    struct Case {
        int x;
        double grey; // of the red channel
    };
    // Grey is the distance from x = 20 over the radius of 40, held at 1: x = 40 gives 20 / 40 =
    // 0.5, and x = 90 gives 70 / 40, so 1.
    const Case cases[] = {
        { 20, 0 }, // the origin: the first colour
        { 40, 0.5 }, // half the radius: half way
        { 60, 1 }, // the end circle
        { 90, 1 }, // beyond it: the last colour extends
    };
    for (const auto& c : cases)
        EXPECT_NEAR(image->pixelColor(c.x, 50).r, c.grey, 0.05) << c.x;
}

TEST_F(RQRadialGradientLayerTest, NothingDrawnWithoutColours)
{
    auto layer = addLayer();
    // The radius is set but no colours are, and the corner pixel must stay fully transparent.
    layer->setGradientRadius(40);
    EXPECT_EQ(render()->pixelColor(0, 0).a, 0);
}

TEST_F(RQRadialGradientLayerTest, RadiusChangeAnimatesFromWhatIsOnScreen)
{
    auto layer = addLayer();
    platform::Transaction::begin();
    // Puts 10 in place without an animation, which gives the next change a known starting point.
    platform::Transaction::setDisableActions(true);
    layer->setGradientRadius(10);
    platform::Transaction::commit();
    const auto duration = platform::Transaction::animationDuration();

    layer->setGradientRadius(50);
    EXPECT_EQ(layer->gradientRadius(), 50) << "the model takes the value at once";
    EXPECT_TRUE(layer->animationForKey("gradientRadius"));
    clock().advance(duration / 2);
    // Only the range is checked, so the test does not depend on the exact shape of the timing
    // curve.
    const double halfway = std::get<double>(*layer->presentationValueForKey("gradientRadius"));
    EXPECT_GT(halfway, 10);
    EXPECT_LT(halfway, 50);

    // Changed again mid-way: starts from the radius on screen, not from 10 or 50.
    layer->setGradientRadius(20);
    // No time has passed since the second change, so the shown radius must still be the halfway
    // one.
    const double restart = std::get<double>(*layer->presentationValueForKey("gradientRadius"));
    EXPECT_NEAR(restart, halfway, 1e-6);
    clock().advance(duration);
    EXPECT_DOUBLE_EQ(std::get<double>(*layer->presentationValueForKey("gradientRadius")), 20);

    layer->setGradientOrigin({ 30, 30 });
    EXPECT_TRUE(layer->animationForKey("gradientOrigin"));
    // The key holds a number, so a Point is refused with an exception.
    EXPECT_THROW(layer->setValueForKey("gradientRadius", platform::Point { 1, 1 }), std::invalid_argument);
}

TEST_F(RQRadialGradientLayerTest, Looks)
{
    platform::Transaction::begin();
    platform::Transaction::setDisableActions(true);
    auto layer = addLayer();
    layer->setColors({ rider::RQColor::tavoAccentBlue100(), platform::Color::white() });
    layer->setLocations({ 0, 1 });
    layer->setGradientOrigin({ 50, 50 });
    layer->setGradientRadius(45);
    platform::Transaction::commit();
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*m_host), snapshotFolder(), "radial_gradient_layer.png");
}

} // namespace
