/*
 * Checks what the renderer paints, in two groups of tests. The first renders a view once with
 * Renderer::renderView and probes pixels, or compares the whole picture with one drawn by other
 * means. The second keeps a Renderer over several frames: a test draws a frame, changes something,
 * draws again, then looks at the frame's drawn, full and damage values and compares the kept
 * pixels with a fresh rendering of the screen. Tests give places in points, which are doubled to
 * get pixels, and move time by advancing the test clock.
 */
#include "UITest.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShapeLayer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <vector>

using namespace platform;

namespace tavo::test {

namespace {

// Colour of the pixel under a point (in points) of an image at scale 2.
Color at(const Image& image, double x, double y)
{
    // The casts drop the fraction, so at scale 2 the point (50, 0.5) reads pixel (100, 1).
    return image.pixelColor(static_cast<int>(x * image.scale()), static_cast<int>(y * image.scale()));
}

void expectColor(const Color& actual, const Color& expected, double tolerance = 0.02)
{
    EXPECT_NEAR(actual.r, expected.r, tolerance) << actual;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << actual;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << actual;
    EXPECT_NEAR(actual.a, expected.a, tolerance) << actual;
}

class Cross : public View {
public:
    using View::View;
    // In a view of 20 by 20 drawn whole, the stripe covers x 8..12 and y -50..70, in the view's
    // own coordinates.
    void draw(Context& context, const Rect& rect) override
    {
        // Reaches past the bounds, to show the drawing is clipped.
        context.fillRect({ rect.midX() - 2, -50, 4, rect.height() + 100 }, Color::blue());
    }
};

// Custom drawing that tells the renderer which parts of it changed, as a view keeping a picture
// of its own does.
class Patchwork : public View {
public:
    using View::View;
    // In the view's own points. No value stands for the whole drawing, an empty list for no change
    // at all.
    std::optional<std::vector<Rect>> reported;
    // Tests that check it set it to 0 after the first frame, so that it counts the calls of the
    // frame under test alone.
    int asked { 0 };
    // Runs while the renderer is still collecting the frame's damage, which lets a test change a
    // view or the clock in the middle of a frame.
    std::function<void()> whenAsked;
    std::optional<std::vector<Rect>> layerContentDamage(const Layer&) override
    {
        ++asked;
        if (whenAsked)
            whenAsked();
        return reported;
    }
};

// The union of a frame's damaged rects, in pixels.
Rect damagedArea(const Renderer::Frame& frame)
{
    // Starts empty and must add nothing to the union: one test expects exactly {220, 240, 60, 20},
    // which a union reaching to the origin would widen.
    Rect all;
    for (auto& r : frame.damage)
        all = all.unionWith(r);
    return all;
}

// Adds up the rects one by one, so pixels under two overlapping rects count twice and the sum is
// never less than the area really covered.
double damagedPixels(const Renderer::Frame& frame)
{
    double area = 0;
    for (auto& r : frame.damage)
        area += r.width() * r.height();
    return area;
}

} // namespace

class RendererTest : public UITest { };

TEST_F(RendererTest, DrawsBackgroundsCornersBordersAndSubviews)
{
    auto card = View::create({ 0, 0, 100, 60 });
    card->setBackgroundColor(Color::white());
    card->layer()->setCornerRadius(20);
    card->layer()->setBorderWidth(2);
    card->layer()->setBorderColor(Color::red());
    auto dot = View::create({ 40, 20, 20, 20 });
    dot->setBackgroundColor(Color::green());
    card->addSubview(dot);
    auto hidden = View::create({ 0, 0, 10, 10 });
    hidden->setBackgroundColor(Color::black());
    hidden->setHidden(true);
    card->addSubview(hidden);

    auto image = Renderer::renderView(*card);
    EXPECT_EQ(image->pixelWidth(), 200);
    EXPECT_EQ(image->scale(), 2);
    // The corner's arc has its centre at (20, 20) and radius 20. The point (1, 1) lies about 26.9
    // from that centre, so it is outside the card.
    expectColor(at(*image, 1, 1), Color::clear());
    // Half a point below the top edge, inside the border 2 points wide.
    expectColor(at(*image, 50, 0.5), Color::red());
    expectColor(at(*image, 20, 30), Color::white());
    expectColor(at(*image, 50, 30), Color::green());
    expectColor(at(*image, 5, 30), Color::white()); // The hidden view is not drawn.
}

TEST_F(RendererTest, ClipsSubviewsToRoundedBoundsWhenAsked)
{
    auto card = View::create({ 0, 0, 100, 100 });
    card->layer()->setCornerRadius(30);
    auto fill = View::create({ -10, -10, 120, 120 });
    fill->setBackgroundColor(Color::blue());
    card->addSubview(fill);
    // The fill reaches 10 points past the card on each side. (2, 2) lies about 39.6 from the
    // corner's centre at (30, 30), outside the radius of 30, and still shows blue: a corner radius
    // alone does not cut subviews.
    expectColor(at(*Renderer::renderView(*card), 2, 2), Color::blue());
    card->setClipsToBounds(true);
    expectColor(at(*Renderer::renderView(*card), 2, 2), Color::clear());
    expectColor(at(*Renderer::renderView(*card), 50, 50), Color::blue());
}

TEST_F(RendererTest, AppliesAlphaAndTransforms)
{
    auto root = View::create({ 0, 0, 100, 100 });
    auto faded = View::create({ 0, 0, 50, 50 });
    faded->setBackgroundColor(Color::red());
    faded->setAlpha(0.5);
    root->addSubview(faded);
    auto bar = View::create({ 25, 60, 50, 10 });
    bar->setBackgroundColor(Color::green());
    bar->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
    root->addSubview(bar);

    auto image = Renderer::renderView(*root);
    expectColor(at(*image, 10, 10), Color::red().withAlpha(0.5));
    // The bar turned upright around (50, 65): it covers x 45..55, y 40..90.
    expectColor(at(*image, 50, 45), Color::green());
    // This point lay inside the bar before it was turned, so a bar drawn without its transform
    // would show here.
    expectColor(at(*image, 30, 65), Color::clear());
}

TEST_F(RendererTest, ShadowsAreSoftAndFollowTheShape)
{
    auto root = View::create({ 0, 0, 120, 120 });
    auto card = View::create({ 20, 20, 60, 60 });
    card->setBackgroundColor(Color::white());
    card->layer()->setShadowOpacity(1);
    card->layer()->setShadowRadius(6);
    card->layer()->setShadowOffset({ 0, 10 });
    root->addSubview(card);
    auto image = Renderer::renderView(*root);
    // The card ends at y 80 and its shadow, moved down by 10, at y 90. The probe at 84 is below
    // the card but 6 points inside the shadow's edge; the one at 92 is 2 points past it, where the
    // blur has thinned the shadow.
    double below = at(*image, 50, 84).a;
    double further = at(*image, 50, 92).a;
    EXPECT_GT(below, 0.3);
    EXPECT_LT(further, below) << "fades with distance";
    expectColor(at(*image, 50, 10), Color::clear()); // Nothing above.
    expectColor(at(*image, 50, 50), Color::white()); // The card covers its shadow.

    // The path replaces the card's outline with a square of 10 by 10. It lies more than 40 points
    // from the probe, far beyond the reach of a blur of radius 6.
    card->layer()->setShadowPath(Path::rect({ 0, 0, 10, 10 }));
    image = Renderer::renderView(*root);
    EXPECT_LT(at(*image, 50, 84).a, 0.05) << "the shadow follows the given path instead";
}

struct BorderCase {
    Size size;
    double cornerRadius;
    double width;
};
constexpr BorderCase kBorderCases[] = {
    { { 100, 60 }, 0, 2 }, // square corners
    { { 100, 60 }, 20, 2 }, { { 28, 13 }, 4, 1 }, // a badge
    { { 100, 40 }, 30, 3 }, // a pill: the radius is cut to half the height
    { { 100, 60 }, 2.5, 4 }, // a radius under the width: square inside
    { { 20, 20 }, 4, 12 }, // wider than half the view: it fills the view
};

// The view has a border and nothing else, so comparing alpha is enough to compare the shape of the
// two bands.
TEST_F(RendererTest, BordersCoverTheBandAStrokeAlongTheEdgeWould)
{
    for (const auto& c : kBorderCases) {
        SCOPED_TRACE(testing::Message() << c.size << " radius " << c.cornerRadius << " width " << c.width);
        auto view = View::create({ {}, c.size });
        view->layer()->setCornerRadius(c.cornerRadius);
        view->layer()->setBorderWidth(c.width);
        view->layer()->setBorderColor(Color::red());
        auto image = Renderer::renderView(*view);

        // The border as a stroke: along the bounds inset by half the width, its corners rounded
        // by what is left of the radius.
        auto stroked = Image::draw(c.size, 2, [&](Context& context) {
            // A stroke spreads half its width to either side of its path. For the badge of 28 by
            // 13 and width 1 the path is {0.5, 0.5, 27, 12} with radius 3.5, and the stroke's
            // outer edge falls back on the bounds with radius 4.
            Rect middle = Rect { {}, c.size }.insetBy(c.width / 2, c.width / 2);
            // Half the width can exceed the radius: with radius 4 and width 12 the difference is
            // -2, which is cut to 0 and gives a plain rect.
            double radius = std::max(0.0, c.cornerRadius - c.width / 2);
            StrokeStyle style;
            style.width = c.width;
            context.stroke(
                radius > 0 ? Path::roundedRect(middle, radius) : Path::rect(middle), Color::red(), style);
        });
        // Two measures are needed: the worst pixel catches a small spot that is plainly wrong, and
        // the mean catches a slight difference spread along the whole border.
        double worst = 0;
        double total = 0;
        for (int y = 0; y < image->pixelHeight(); ++y) {
            for (int x = 0; x < image->pixelWidth(); ++x) {
                double d = std::abs(image->pixelColor(x, y).a - stroked->pixelColor(x, y).a);
                worst = std::max(worst, d);
                total += d;
            }
        }
        EXPECT_LT(worst, 0.1) << "only antialiasing may differ";
        EXPECT_LT(total / (image->pixelWidth() * image->pixelHeight()), 0.002);
        // Two blank pictures would also agree with each other, so this makes sure that there is a
        // border. Half a point in from the left edge lies inside even the thinnest one, of width
        // 1.
        expectColor(at(*image, 0.5, c.size.height / 2), Color::red());
    }
}

struct ShadowedCase {
    const char* name;
    Color background;
    // The view's own alpha, apart from the alpha the background colour may have.
    double alpha;
    double cornerRadius;
};
const ShadowedCase kShadowedCases[] = {
    { "opaque", Color::white(), 1, 0 },
    { "opaque, rounded", Color::white(), 1, 12 },
    { "translucent background", Color::white().withAlpha(0.5), 1, 12 },
    { "translucent view", Color::white(), 0.5, 12 },
};

TEST_F(RendererTest, ShadowsNeverShowThroughTheirView)
{
    for (const auto& c : kShadowedCases) {
        SCOPED_TRACE(c.name);
        auto root = View::create({ 0, 0, 120, 120 });
        auto card = View::create({ 20, 20, 60, 60 });
        card->setBackgroundColor(c.background);
        card->setAlpha(c.alpha);
        card->layer()->setCornerRadius(c.cornerRadius);
        root->addSubview(card);
        // The reference comes from the same tree before the shadow is set, so a difference between
        // the two pictures can come from the shadow alone.
        auto plain = Renderer::renderView(*root);
        card->layer()->setShadowOpacity(1);
        card->layer()->setShadowRadius(4);
        card->layer()->setShadowOffset({ 0, 4 });
        auto shadowed = Renderer::renderView(*root);

        // The middle, a spot 1 point inside the left edge, one 2 points above the bottom edge, and
        // one near a corner. With radius 12 the corner's centre is (68, 68), so (74, 74) lies
        // about 8.5 from it and is still inside the card.
        for (Point p : { Point { 50, 50 }, Point { 21, 50 }, Point { 50, 78 }, Point { 74, 74 } })
            expectColor(at(*shadowed, p.x, p.y), at(*plain, p.x, p.y));
        // The shadow's box ends at y 84, so the probe sits on its blurred edge. The bound is low
        // because translucent cases cast a weaker shadow. Without this check a renderer that drew
        // no shadow at all would pass.
        EXPECT_GT(at(*shadowed, 50, 84).a, 0.2) << "the shadow shows below";
    }
}

// A translucent layer over a coloured view: drawn whole at its opacity, as a transparency group
// composites it, whether the renderer folds the opacity into the layer's only paint or groups
// the overlapping paints it has.
struct TranslucentCase {
    const char* name;
    // A function rather than a layer, because the test needs two equal ones: one joins the view
    // tree and gets the opacity, the other stays opaque and is drawn inside the group.
    std::function<std::shared_ptr<Layer>()> make; // Opaque; the case sets the opacity.
    double opacity;
};

std::shared_ptr<Layer> filled(const Rect& frame, double cornerRadius = 0)
{
    auto layer = Layer::create();
    layer->setFrame(frame);
    layer->setBackgroundColor(Color::rgb(0.9, 0.3, 0.1));
    layer->setCornerRadius(cornerRadius);
    return layer;
}

std::shared_ptr<Layer> shaded(const Rect& frame)
{
    auto gradient = GradientLayer::create();
    gradient->setFrame(frame);
    gradient->setColors({ Color::white(), Color::rgb(0.5, 0.5, 0.5) });
    return gradient;
}

std::shared_ptr<Layer> pictured(const Rect& frame)
{
    // Translucent in part, to show that the picture's alpha and the layer's opacity both apply.
    auto picture = Layer::create();
    picture->setFrame(frame);
    picture->setContents(Image::draw({ 6, 4 }, 2, [](Context& context) {
        context.fillRect({ 0, 0, 6, 4 }, Color::rgb(0.1, 0.2, 0.9, 0.8));
        context.fillRect({ 1, 1, 2, 2 }, Color::rgb(0.9, 0.9, 0.1));
    }));
    return picture;
}

// The fill ends 17.3 from the centre and the stroke, 5 wide, covers 14.8 to 19.8. In the ring from
// 14.8 to 17.3 both paints overlap, and applying the opacity to each of them would let the fill
// show through the stroke. With a clear stroke the fill is the only visible paint.
std::shared_ptr<ShapeLayer> disc(const Color& stroke)
{
    auto shape = ShapeLayer::create();
    shape->setFrame({ 8, 8, 44, 44 });
    shape->setPath(Path::circle({ 22, 22 }, 17.3));
    shape->setFillColor(Color::rgb(0.2, 0.7, 0.3));
    shape->setStrokeColor(stroke);
    shape->setLineWidth(5);
    return shape;
}

// The cases up to the shape's fill have one visible paint, and the last three have paints that
// overlap. Frames off the pixel grid add edge pixels that are covered in part, where coverage and
// opacity multiply.
const TranslucentCase kTranslucentCases[] = {
    { "a fill", [] { return filled({ 10, 10, 40, 40 }); }, 0.5 },
    { "a rounded fill off the pixel grid", [] { return filled({ 10.25, 10.5, 35.3, 30.6 }, 9); }, 0.35 },
    { "a gradient", [] { return shaded({ 0, 20, 60, 30 }); }, 0.5 },
    { "a gradient off the pixel grid", [] { return shaded({ 3.3, 10.75, 41.2, 30.1 }); }, 0.3 },
    { "a picture", [] { return pictured({ 5, 5, 30, 20 }); }, 0.6 },
    { "a picture off the pixel grid", [] { return pictured({ 5.4, 7.25, 33.3, 40.6 }); }, 0.7 },
    { "a shape's fill", [] { return std::static_pointer_cast<Layer>(disc(Color::clear())); }, 0.45 },
    { "a shape filled and stroked", [] { return std::static_pointer_cast<Layer>(disc(Color::black())); }, 0.45 },
    { "a fill inside its border",
        [] {
            auto layer = filled({ 10, 10, 40, 40 }, 6);
            layer->setBorderWidth(4);
            layer->setBorderColor(Color::black());
            return layer;
        },
        0.5 },
    { "a fill under a sublayer",
        [] {
            auto layer = filled({ 10, 10, 40, 40 });
            auto inner = Layer::create();
            // Inside the parent, whose frame is {10, 10, 40, 40}, this covers {20, 20, 30, 20} of
            // the root, so every pixel of it overlaps the parent's fill.
            inner->setFrame({ 10, 10, 30, 20 });
            inner->setBackgroundColor(Color::rgb(0.1, 0.2, 0.9));
            layer->addSublayer(inner);
            return layer;
        },
        0.5 },
};

TEST_F(RendererTest, TranslucentLayersDrawAsTheirTransparencyGroup)
{
    const Rect bounds { 0, 0, 60, 60 };
    const Color backdrop = Color::rgb(0.2, 0.6, 0.8);
    for (const auto& c : kTranslucentCases) {
        SCOPED_TRACE(c.name);
        auto root = View::create(bounds);
        root->setBackgroundColor(backdrop);
        auto layer = c.make();
        layer->setOpacity(c.opacity);
        root->layer()->addSublayer(layer);
        auto drawn = Renderer::renderView(*root);

        auto grouped = Image::draw(bounds.size, 2, [&](Context& context) {
            context.fillRect(bounds, backdrop);
            // The alpha has to be set before the group begins, so that it applies to the finished
            // group and not to each paint within it.
            context.setAlpha(c.opacity);
            context.beginTransparencyLayer();
            Renderer::drawLayer(context, *c.make(), clock().now());
            context.endTransparencyLayer();
        });
        // Stops here when the sizes differ, since the loops below read both pictures at the same
        // places.
        ASSERT_EQ(drawn->pixelWidth(), grouped->pixelWidth());
        // Counts pixels that are not exactly equal. There is no tolerance: both ways of drawing
        // must round alike.
        int differing = 0;
        for (int y = 0; y < drawn->pixelHeight(); ++y) {
            for (int x = 0; x < drawn->pixelWidth(); ++x)
                differing += drawn->pixelColor(x, y) != grouped->pixelColor(x, y);
        }
        EXPECT_EQ(differing, 0);
        // The layer shows, blended with what is beneath it.
        EXPECT_NE(at(*drawn, layer->frame().midX(), layer->frame().midY()), backdrop);
    }
}

TEST_F(RendererTest, DrawsContentsShapesGradientsAndMasks)
{
    auto root = View::create({ 0, 0, 100, 100 });
    auto picture = View::create({ 0, 0, 40, 40 });
    picture->layer()->setContents(Image::withColor(Color::red(), { 10, 10 }));
    // Centred and not stretched, the picture of 10 by 10 covers 15..25 of the 40 point view both
    // ways. That is why (20, 20) is red below and (5, 5) stays clear.
    picture->layer()->setContentsGravity(ContentsGravity::Center);
    root->addSubview(picture);

    auto shape = ShapeLayer::create();
    shape->setFrame({ 50, 0, 50, 50 });
    // In the root the circle has its centre at (75, 25) and radius 20, so the probe at (52, 2)
    // falls inside the layer's frame but outside the circle.
    shape->setPath(Path::circle({ 25, 25 }, 20));
    shape->setFillColor(Color::green());
    root->layer()->addSublayer(shape);

    auto gradient = GradientLayer::create();
    gradient->setFrame({ 0, 50, 50, 50 });
    // Runs from black at the top, y 50, to white at the bottom, y 100. The red channel is then
    // about 0.04 at y 52 and 0.96 at y 98.
    gradient->setColors({ Color::black(), Color::white() });
    root->layer()->addSublayer(gradient);

    auto masked = View::create({ 50, 50, 50, 50 });
    masked->setBackgroundColor(Color::blue());
    auto mask = ShapeLayer::create();
    mask->setFrame({ 0, 0, 50, 50 });
    // The mask covers x 50..75 of the root, the left half of the view.
    mask->setPath(Path::rect({ 0, 0, 25, 50 }));
    masked->layer()->setMask(mask);
    root->addSubview(masked);

    auto image = Renderer::renderView(*root);
    expectColor(at(*image, 20, 20), Color::red());
    expectColor(at(*image, 5, 5), Color::clear());
    expectColor(at(*image, 75, 25), Color::green());
    expectColor(at(*image, 52, 2), Color::clear());
    EXPECT_LT(at(*image, 25, 52).r, 0.1);
    EXPECT_GT(at(*image, 25, 98).r, 0.9);
    expectColor(at(*image, 60, 75), Color::blue());
    expectColor(at(*image, 90, 75), Color::clear()); // The mask cuts the right half.
}

TEST_F(RendererTest, CustomDrawingIsClippedToTheBounds)
{
    auto root = View::create({ 0, 0, 60, 60 });
    auto cross = std::make_shared<Cross>(Rect { 20, 20, 20, 20 });
    root->addSubview(cross);
    auto image = Renderer::renderView(*root);
    expectColor(at(*image, 30, 30), Color::blue());
    // Unclipped, the stripe would cover x 28..32 and y -30..90 of the root and paint this point
    // blue.
    expectColor(at(*image, 30, 10), Color::clear());
}

TEST_F(RendererTest, LabelsDrawTheirText)
{
    auto label = Label::create({ 0, 0, 120, 30 });
    label->setText("Hello");
    label->setTextColor(Color::black());
    auto image = Renderer::renderView(*label);
    // Counts pixels more than half covered, which does not tie the test to the exact shapes of the
    // glyphs. The picture has 240 by 60 pixels, and more than 100 of them must carry ink.
    int inked = 0;
    for (int y = 0; y < image->pixelHeight(); ++y) {
        for (int x = 0; x < image->pixelWidth(); ++x)
            inked += image->pixelColor(x, y).a > 0.5;
    }
    EXPECT_GT(inked, 100);
}

TEST_F(RendererTest, AnimationsRenderAtTheirPresentationValues)
{
    auto root = View::create({ 0, 0, 100, 20 });
    auto box = View::create({ 0, 0, 20, 20 });
    box->setBackgroundColor(Color::red());
    root->addSubview(box);
    AnimationOptions linear;
    linear.curve = AnimationCurve::Linear;
    Animation::animate(1s, 0s, linear, [&] { box->setCenter({ 90, 10 }); });
    // Half the time on a linear curve is half the way: the centre is at x 50 and the box covers
    // 40..60. The model already has the centre at 90, and that place must still be clear.
    clock().advance(500ms);
    auto image = Renderer::renderView(*root);
    expectColor(at(*image, 50, 10), Color::red());
    expectColor(at(*image, 90, 10), Color::clear());
}

// Puts one red box on a white window for tests that keep a renderer. The box covers 10..50 points
// both ways, which is 20..100 in pixels.
class RendererFrameTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        window().setBackgroundColor(Color::white());
        m_box = addView({ 10, 10, 40, 40 });
        m_box->setBackgroundColor(Color::red());
    }
    View& box() { return *m_box; }
    // The renderer's frame equals a fresh full rendering of the screen.
    void expectFrameMatchesScreen(const Renderer& renderer)
    {
        // Takes the pixels the renderer has built up over its frames, while renderScreen draws
        // everything anew. Anything stale or left out in the kept pixels shows as a difference.
        auto frame = renderer.snapshot();
        auto full = Renderer::renderScreen();
        int differing = 0;
        // Looks at every third pixel both ways, a ninth of them, to save time. A wrong area at
        // least 3 pixels wide and high is sure to be hit, a thinner one may be missed.
        for (int y = 0; y < full->pixelHeight(); y += 3) {
            for (int x = 0; x < full->pixelWidth(); x += 3) {
                Color a = frame->pixelColor(x, y);
                Color b = full->pixelColor(x, y);
                // The differences of red, green and blue are added before the comparison; alpha is
                // not compared.
                differing += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.05;
            }
        }
        EXPECT_EQ(differing, 0);
    }

private:
    std::shared_ptr<View> m_box;
};

TEST_F(RendererFrameTest, RedrawsOnlyWhatChanged)
{
    Renderer renderer;
    auto first = renderer.renderFrame();
    EXPECT_TRUE(first.drawn);
    EXPECT_TRUE(first.full);
    EXPECT_FALSE(renderer.needsFrame());
    EXPECT_FALSE(renderer.renderFrame().drawn) << "nothing changed";

    box().setCenter({ 100, 100 });
    EXPECT_TRUE(renderer.needsFrame());
    auto moved = renderer.renderFrame();
    ASSERT_TRUE(moved.drawn);
    EXPECT_FALSE(moved.full);
    Rect damaged;
    for (auto& r : moved.damage)
        damaged = damaged.unionWith(r);
    // In pixels: the old place (20..100) and the new one (160..240), and nothing far beyond.
    EXPECT_LE(damaged.minX(), 20);
    EXPECT_GE(damaged.maxX(), 240);
    // The union of both places is about 220 by 220 pixels, or 48400, well under this quarter of
    // the screen, 250125.
    EXPECT_LT(damaged.width() * damaged.height(), 750.0 * 1334 / 4);
    EXPECT_LT(renderer.layersDrawnInLastFrame(), 3u) << "the window and the box";
    expectFrameMatchesScreen(renderer);
}

TEST_F(RendererFrameTest, AnimationsDrawEveryFrameUntilTheyEnd)
{
    Renderer renderer;
    renderer.renderFrame();
    Animation::animate(1s, [&] { box().setCenter({ 200, 300 }); });
    for (int i = 0; i < 10; ++i) {
        clock().advance(100ms);
        // On the tenth step the clock reaches the end of the animation, and there needsFrame may
        // answer either way. The frame must be drawn even so, to show the box at its final place.
        EXPECT_TRUE(renderer.needsFrame() || i == 9);
        auto frame = renderer.renderFrame();
        EXPECT_TRUE(frame.drawn);
    }
    EXPECT_FALSE(renderer.needsFrame());
    expectFrameMatchesScreen(renderer);
}

TEST_F(RendererFrameTest, NewWindowsAndScreenChangesRedrawEverything)
{
    Renderer renderer;
    renderer.renderFrame();
    auto overlay = Window::create(Rect { 0, 500, 375, 167 });
    overlay->setBackgroundColor(Color::blue());
    overlay->setHidden(false);
    // The overlay covers just the bottom of the screen, yet a change in the set of windows calls
    // for a full frame, both when it appears and when it is hidden.
    EXPECT_TRUE(renderer.renderFrame().full);
    expectFrameMatchesScreen(renderer);
    overlay->setHidden(true);
    EXPECT_TRUE(renderer.renderFrame().full);
    // At scale 2 a screen 320 points wide needs 640 pixels, so the renderer has to change the size
    // of its bitmap as well.
    Screen::main().setSize(Screen::kSize320x480);
    auto resized = renderer.renderFrame();
    EXPECT_TRUE(resized.full);
    EXPECT_EQ(renderer.pixelWidth(), 640);
}

// A window's own pixels as the target: frames are drawn there, changes only where they are, a
// new target is drawn whole, and pixels of another size leave the renderer its own bitmap.
TEST_F(RendererFrameTest, DrawsIntoTheWindowsOwnPixelsWhenTheyFit)
{
    Renderer renderer;
    constexpr int kWidth = 750, kHeight = 1334; // The screen's pixels at scale 2.
    // Filled with a colour that neither the window nor the box has, so a pixel the first frame
    // fails to draw stands out.
    std::vector<std::uint32_t> windowPixels(std::size_t(kWidth) * kHeight, 0xFFFF00FFu);
    // Each cast drops the fraction before the row is multiplied by the width. The point (20, 20)
    // is row 40, column 40, at index 30040.
    auto pixel = [&](double x, double y) { return windowPixels[std::size_t(y * 2) * kWidth + std::size_t(x * 2)]; };
    // The last argument is the length of a row in bytes, four for each pixel. The renderer writes
    // through this pointer, so the vector must not be resized or destroyed while it is the target.
    renderer.setTarget(reinterpret_cast<std::uint8_t*>(windowPixels.data()), kWidth, kHeight, kWidth * 4);
    EXPECT_TRUE(renderer.renderFrame().full);
    EXPECT_TRUE(renderer.drawsIntoTarget());
    EXPECT_EQ(renderer.pixels(), reinterpret_cast<std::uint8_t*>(windowPixels.data()));
    EXPECT_EQ(pixel(20, 20), 0xFFFF0000u) << "the box";
    EXPECT_EQ(pixel(200, 300), 0xFFFFFFFFu) << "the window";
    expectFrameMatchesScreen(renderer);

    // Painted over, the pixels keep the paint wherever a change does not reach.
    std::fill(windowPixels.begin(), windowPixels.end(), 0xFF00FF00u);
    box().setCenter({ 200, 300 });
    EXPECT_FALSE(renderer.renderFrame().full);
    EXPECT_EQ(pixel(200, 300), 0xFFFF0000u) << "the box at its new place";
    EXPECT_EQ(pixel(20, 20), 0xFFFFFFFFu) << "the window where the box was";
    EXPECT_EQ(pixel(350, 600), 0xFF00FF00u) << "nothing else drawn";

    std::vector<std::uint32_t> other(std::size_t(kWidth) * kHeight, 0);
    renderer.setTarget(reinterpret_cast<std::uint8_t*>(other.data()), kWidth, kHeight, kWidth * 4);
    EXPECT_TRUE(renderer.renderFrame().full) << "another window's pixels";
    // Row 600, column 400 is the point (200, 300), the centre of the box. The new pixels hold
    // nothing of the earlier frames, so redrawing changes alone would have left this one 0.
    EXPECT_EQ(other[std::size_t(600) * kWidth + 400], 0xFFFF0000u);

    std::vector<std::uint32_t> small(100 * 100, 0);
    renderer.setTarget(reinterpret_cast<std::uint8_t*>(small.data()), 100, 100, 400);
    // Back on its own bitmap, the renderer cannot build on the frames that went into the targets,
    // so it draws everything.
    EXPECT_TRUE(renderer.renderFrame().full);
    EXPECT_FALSE(renderer.drawsIntoTarget());
    EXPECT_EQ(renderer.pixelWidth(), kWidth);
    EXPECT_TRUE(std::all_of(small.begin(), small.end(), [](auto p) { return p == 0; })) << "left alone";
    expectFrameMatchesScreen(renderer);
}

struct FullRedrawCase {
    const char* name;
    Color background;
    Rect frame;
};
// Only the first window hides every old pixel. The next two let what is beneath them show through,
// and the last leaves y 0..100 and 600..667 of the screen uncovered.
const FullRedrawCase kFullRedrawCases[] = {
    { "opaque window over the screen", Color::white(), { 0, 0, 375, 667 } },
    { "translucent window", Color::white().withAlpha(0.5), { 0, 0, 375, 667 } },
    { "clear window", Color::clear(), { 0, 0, 375, 667 } },
    { "opaque window over part of the screen", Color::white(), { 0, 100, 375, 500 } },
};

TEST_F(RendererFrameTest, FullRedrawsLeaveNothingOfTheLastFrame)
{
    for (const auto& c : kFullRedrawCases) {
        SCOPED_TRACE(c.name);
        // Undoes what the case before left behind. Each case then starts with a frame of a blue
        // window with a red box, and neither may show through in the full redraw.
        window().setFrame(Screen::main().bounds());
        window().setBackgroundColor(Color::blue());
        box().setHidden(false);
        Renderer renderer;
        renderer.renderFrame();
        box().setHidden(true);
        window().setBackgroundColor(c.background);
        window().setFrame(c.frame);
        renderer.invalidate();
        EXPECT_TRUE(renderer.renderFrame().full);
        expectFrameMatchesScreen(renderer);
    }
}

TEST_F(RendererFrameTest, RemovedViewsLeaveNoTrace)
{
    Renderer renderer;
    renderer.renderFrame();
    box().removeFromSuperview();
    // The box is no longer in the tree when this frame is collected, yet the place it had must be
    // damaged and painted over.
    EXPECT_TRUE(renderer.renderFrame().drawn);
    expectFrameMatchesScreen(renderer);
}

TEST_F(RendererFrameTest, APartOfAMaskedLayerRedrawsAsTheWholeWould)
{
    // A full-screen view cut by a circle, with a small view moving inside it: each frame redraws
    // a corner of the masked view, and the corner must come out as a whole redraw would.
    auto masked = View::create(Screen::main().bounds());
    masked->setBackgroundColor(Color::black().withAlpha(0.7));
    auto hole = ShapeLayer::create();
    hole->setFrame(masked->bounds());
    // The circle is centred on the screen, and its radius is not a whole number, so its edge has
    // many pixels covered in part. Blending such pixels twice would show.
    hole->setPath(Path::circle({ 187.5, 333.5 }, 150.3));
    masked->layer()->setMask(hole);
    auto dot = View::create({ 150, 300, 20, 20 });
    dot->setBackgroundColor(Color::red());
    masked->addSubview(dot);
    window().addSubview(masked);

    Renderer renderer;
    renderer.renderFrame();
    // The dot stays inside the circle each time. At (290, 420) its far corner is about 148.2 from
    // the centre, just within the radius of 150.3. At (60.25, 333.5) its left edge falls on pixel
    // 100.5, between two pixels.
    for (const Point centre : { Point { 200, 330 }, Point { 290, 420 }, Point { 60.25, 333.5 } }) {
        dot->setCenter(centre);
        auto frame = renderer.renderFrame();
        ASSERT_TRUE(frame.drawn);
        EXPECT_FALSE(frame.full);
        expectFrameMatchesScreen(renderer);
    }
}

struct ContentDamageCase {
    const char* name;
    std::optional<std::vector<Rect>> reported;
    bool hidden;
    // The damage expected, in pixels at scale 2; none: no frame at all.
    std::optional<Rect> damage;
};
// The view sits at (100, 100). A report of {10, 20, 30, 10} becomes {110, 120, 30, 10} on the
// screen and {220, 240, 60, 20} in pixels. The report at 180 is cut at the bounds of 200, which
// leaves 20 by 20 points, or 40 by 40 pixels.
const ContentDamageCase kContentDamageCases[] = {
    { "a part of the drawing", std::vector<Rect> { { 10, 20, 30, 10 } }, false, Rect { 220, 240, 60, 20 } },
    { "a part reaching past the bounds", std::vector<Rect> { { 180, 180, 100, 100 } }, false,
        Rect { 560, 560, 40, 40 } },
    { "all of the drawing", std::nullopt, false, Rect { 200, 200, 400, 400 } },
    { "nothing changed", std::vector<Rect> {}, false, std::nullopt },
    { "a hidden view", std::nullopt, true, std::nullopt },
};

TEST_F(RendererFrameTest, ARedrawOfAViewsOwnDrawingDamagesWhatItReports)
{
    for (const auto& c : kContentDamageCases) {
        SCOPED_TRACE(c.name);
        auto patchwork = addView<Patchwork>({ 100, 100, 200, 200 });
        patchwork->setBackgroundColor(Color::green());
        // A translucent view over the whole patchwork. A partial redraw must paint the patchwork
        // afresh beneath it, because blending it again over the old pixels would change the
        // colour.
        auto inside = View::create({ 0, 0, 200, 200 });
        inside->setBackgroundColor(Color::blue().withAlpha(0.5));
        patchwork->addSubview(inside);
        patchwork->setHidden(c.hidden);
        Renderer renderer;
        renderer.renderFrame();
        patchwork->asked = 0;

        patchwork->reported = c.reported;
        patchwork->setNeedsDisplay();
        // True even when nothing changed or the view is hidden, because the renderer finds that
        // out only while it collects the frame. Then renderFrame reports that it drew nothing.
        EXPECT_TRUE(renderer.needsFrame());
        auto frame = renderer.renderFrame();
        EXPECT_EQ(frame.drawn, c.damage.has_value());
        if (c.damage) {
            EXPECT_FALSE(frame.full);
            EXPECT_EQ(damagedArea(frame), *c.damage);
        }
        EXPECT_EQ(patchwork->asked, 1) << "asked once, for this frame";
        expectFrameMatchesScreen(renderer);
        // The next case puts its own patchwork at the same place, and this one must not remain
        // beneath it.
        patchwork->removeFromSuperview();
        renderer.renderFrame();
    }
}

TEST_F(RendererFrameTest, AViewThatMovesWhileItsDrawingChangesIsRedrawnWhole)
{
    auto patchwork = addView<Patchwork>({ 100, 100, 200, 200 });
    patchwork->setBackgroundColor(Color::green());
    Renderer renderer;
    renderer.renderFrame();
    patchwork->asked = 0;
    // Covers just a corner of 10 by 10, far less than the move needs redrawn.
    patchwork->reported = std::vector<Rect> { { 0, 0, 10, 10 } };
    patchwork->setNeedsDisplay();
    // Moves the view by 20 points: from 200..600 to 240..640 in pixels, so both places together
    // span 200..640.
    patchwork->setCenter({ 220, 220 });
    auto frame = renderer.renderFrame();
    // The old place and the new, not only the part the drawing reported.
    EXPECT_TRUE(damagedArea(frame).contains(Rect { 200, 200, 440, 440 }));
    EXPECT_EQ(patchwork->asked, 1) << "what it reported is used up, not kept for a later frame";
    expectFrameMatchesScreen(renderer);
}

TEST_F(RendererFrameTest, AChangeMadeWhileAFrameIsCollectedIsDrawnByTheNext)
{
    // The box comes before the patchwork in the tree, so the frame has passed it when the
    // patchwork's answer changes it.
    auto patchwork = addView<Patchwork>({ 100, 100, 200, 200 });
    patchwork->setBackgroundColor(Color::green());
    Renderer renderer;
    renderer.renderFrame();
    patchwork->whenAsked = [&] { box().setBackgroundColor(Color::blue()); };
    patchwork->setNeedsDisplay();
    renderer.renderFrame();
    patchwork->whenAsked = nullptr;
    // The mark the box got while the frame was being collected must outlive the end of that frame.
    // Were it cleared with the marks already handled, the box would stay red in the kept pixels.
    EXPECT_TRUE(renderer.needsFrame());
    auto next = renderer.renderFrame();
    EXPECT_TRUE(next.drawn);
    expectFrameMatchesScreen(renderer);
    // And later changes under the window still reach it.
    box().setBackgroundColor(Color::red());
    EXPECT_TRUE(renderer.renderFrame().drawn);
    expectFrameMatchesScreen(renderer);
}

// Draws nothing; notes the moment its drawing shows.
class MomentRecorder : public View {
public:
    using View::View;
    // One entry for each call of draw, in the order of the calls, so drawings within one frame can
    // be told apart.
    std::vector<TimePoint> drawnAt;
    void draw(Context&, const Rect&) override { drawnAt.push_back(Renderer::frameTime()); }
};

// Drawing takes time on the real clock: a view that animates by itself (the map) draws the moment
// the frame shows, as layers do, whenever its turn comes; outside a frame the moment is now.
TEST_F(RendererFrameTest, EverythingInAFrameShowsTheMomentItBegan)
{
    auto patchwork = addView<Patchwork>({ 100, 100, 200, 200 });
    auto recorder = addView<MomentRecorder>({ 10, 320, 50, 50 });
    Renderer renderer;
    renderer.renderFrame();
    recorder->drawnAt.clear();

    const TimePoint start = clock().now();
    // Moves the clock while damage is collected, before the recorder draws. A view reading the
    // clock itself would then see start + 5ms and not the moment the frame began.
    patchwork->whenAsked = [&] { clock().advance(5ms); };
    patchwork->setNeedsDisplay();
    recorder->setNeedsDisplay();
    renderer.renderFrame();
    EXPECT_EQ(recorder->drawnAt, std::vector { start });
    EXPECT_EQ(Renderer::frameTime(), start + 5ms);

    // A picture of a view made in the middle of a frame shows its own moment, and gives the frame
    // its moment back.
    recorder->drawnAt.clear();
    patchwork->whenAsked = [&] {
        clock().advance(5ms);
        Renderer::renderView(*recorder);
    };
    patchwork->setNeedsDisplay();
    recorder->setNeedsDisplay();
    renderer.renderFrame();
    // The second frame begins at start + 5ms. Asking the patchwork moves the clock to start +
    // 10ms, and the picture made there draws the recorder first, with that time. The recorder's
    // own turn in the frame comes later and must again get start + 5ms.
    EXPECT_EQ(recorder->drawnAt, (std::vector { start + 10ms, start + 5ms }));
}

struct SqueezeCase {
    const char* name;
    AffineTransform transform;
};
// None of these transforms can be inverted. With NaN, comparisons such as less than are false, so
// a test for an empty rect may not catch the last one.
const SqueezeCase kSqueezeCases[] = {
    { "scaled to nothing", AffineTransform::scale(0, 0) },
    { "flattened to a line", AffineTransform::scale(1, 0) },
    { "scaled by no number", AffineTransform::scale(std::nan(""), 1) },
};

// A layer squeezed to nothing (a ring that grows from a point) draws nothing, and whatever is
// drawn after it, in that frame and the next ones of the kept renderer, shows as a fresh drawing
// of the screen does.
TEST_F(RendererFrameTest, ALayerSqueezedToNothingLeavesTheKeptFrameSound)
{
    for (const auto& c : kSqueezeCases) {
        SCOPED_TRACE(c.name);
        Renderer renderer;
        renderer.renderFrame();
        auto dot = addView({ 100, 100, 80, 80 });
        dot->setBackgroundColor(Color::blue());
        dot->setTransform(c.transform);
        // Added after the squeezed view and so drawn after it, where any drawing state spoilt by
        // that view would show.
        auto above = addView({ 200, 300, 50, 50 });
        above->setBackgroundColor(Color::green());
        renderer.renderFrame();
        expectFrameMatchesScreen(renderer);

        dot->removeFromSuperview();
        box().setBackgroundColor(Color::black());
        renderer.renderFrame();
        expectFrameMatchesScreen(renderer);
        // Pixel (60, 60) is the centre of the box. It is checked against a fixed colour because
        // the comparison above would pass if both renderings went wrong in the same way.
        expectColor(renderer.snapshot()->pixelColor(60, 60), Color::black());
        above->removeFromSuperview();
        box().setBackgroundColor(Color::red());
    }
}

TEST_F(RendererFrameTest, AScreenHandedOverWithADissolveShowsInTheKeptFrame)
{
    auto container = addView(window().bounds());
    // The first screen: a pulsing ring behind a logo.
    auto first = View::create(container->bounds());
    first->setBackgroundColor(Color::black());
    auto ring = ShapeLayer::create();
    ring->setPath(Path::ellipse({ 0, 0, 80, 80 }));
    ring->setFillColor(Color::blue());
    ring->setFrame({ 147, 290, 80, 80 });
    // The layer itself stays at scale 0 and is made visible by the animation alone, so each pulse
    // starts from a squeezed layer.
    ring->setTransform(AffineTransform::scale(0, 0));
    auto pulse = BasicAnimation::create("transform.scale", 0.0, 1.0);
    pulse->setDuration(1200ms);
    pulse->setRepeatCount(LayerAnimation::kRepeatForever);
    ring->addAnimation(pulse, "pulse");
    first->layer()->addSublayer(ring);
    auto logo = View::create({ 150, 320, 75, 20 });
    logo->setBackgroundColor(Color::white());
    first->addSubview(logo);
    container->addSubview(first);
    // The next one, built while the first shows.
    auto next = View::create(container->bounds());
    next->setBackgroundColor(Color::white());
    auto panel = View::create({ 0, 400, 375, 267 });
    panel->setBackgroundColor(Color::red());
    next->addSubview(panel);

    Renderer renderer;
    // Each frame comes 50ms after the one before, so five of them cover 250ms of the pulse and
    // three are half of the 300ms dissolve.
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            clock().advance(50ms);
            renderer.renderFrame();
        }
    };
    frames(5);
    AnimationOptions dissolve;
    dissolve.transition = ViewTransition::CrossDissolve;
    Animation::transition(*container, 300ms, dissolve, [&] {
        container->addSubview(next);
        first->removeFromSuperview();
    });
    frames(3);
    // Compared halfway through the dissolve, while both screens are blended.
    expectFrameMatchesScreen(renderer);
    // Another 500ms, well past the end of the dissolve. The pulse repeats forever, so it would
    // still ask for frames if the first screen were kept anywhere in the drawn tree.
    frames(10);
    EXPECT_FALSE(renderer.needsFrame()) << "the pulse went with the first screen";
    expectFrameMatchesScreen(renderer);
    // A change inside the new screen must still reach the renderer after the hand-over.
    panel->setBackgroundColor(Color::green());
    EXPECT_TRUE(renderer.renderFrame().drawn);
    expectFrameMatchesScreen(renderer);
}

TEST_F(RendererFrameTest, ScatteredSmallChangesStaySmall)
{
    // Dots in the corners and along the edges of the screen, as cars scattered on a map.
    std::vector<std::shared_ptr<View>> dots;
    for (int i = 0; i < 12; ++i) {
        // Three columns at x 5, 175 and 345, and four rows at y 5, 205, 405 and 605; i / 3 is a
        // whole-number division and picks the row.
        auto dot = addView({ (i % 3) * 170.0 + 5, (i / 3) * 200.0 + 5, 10, 10 });
        dot->setBackgroundColor(Color::black());
        dots.push_back(dot);
    }
    Renderer renderer;
    renderer.renderFrame();
    for (auto& dot : dots)
        dot->setCenter(dot->center() + Point { 3, 3 });
    auto frame = renderer.renderFrame();
    ASSERT_TRUE(frame.drawn);
    EXPECT_FALSE(frame.full);
    // Twelve dots change but at most 8 rects may come out, so some have to be merged.
    EXPECT_LE(frame.damage.size(), 8u);
    // Each dot's old and new place is 13 by 13 points; the merged rects may cover some more.
    EXPECT_LT(damagedPixels(frame), 0.1 * renderer.pixelWidth() * renderer.pixelHeight());
    expectFrameMatchesScreen(renderer);
}

} // namespace tavo::test
