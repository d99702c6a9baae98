/*
 * Checks a layer's geometry, its tree, its access by key and its implicit animations. The geometry
 * tests work out frames and points by hand from position, anchor, bounds and transform. The
 * animation tests change a property of a layer that has a parent, then move the test clock to see
 * the animation run and end; transactions opened around a change alter or suppress that animation.
 * A transaction must be committed once for each begin, since the stack of open ones is shared
 * through static calls.
 */
#include "UITest.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Transaction.h"

#include <numbers>

using namespace platform;

namespace tavo::test {

class LayerTest : public PlatformTest { };

TEST_F(LayerTest, FrameFollowsPositionAnchorAndBounds)
{
    auto layer = Layer::create();
    // The anchor starts in the centre, so the position is the origin plus half the size: 10 + 50 =
    // 60 and 20 + 20 = 40.
    layer->setFrame({ 10, 20, 100, 40 });
    EXPECT_EQ(layer->bounds(), Rect(0, 0, 100, 40));
    EXPECT_EQ(layer->position(), Point(60, 40));

    layer->setAnchorPoint({ 0, 0 });
    EXPECT_EQ(layer->frame(), Rect(60, 40, 100, 40)) << "the position stays; the frame moves with the anchor";

    layer->setAnchorPoint({ 0.5, 0.5 });
    // Doubling 100 by 40 about the position (60, 40) gives 200 by 80, with its origin at 60 - 100
    // = -40 and 40 - 40 = 0. The bounds themselves are not changed by this.
    layer->setTransform(AffineTransform::scale(2, 2));
    EXPECT_EQ(layer->frame(), Rect(-40, 0, 200, 80)) << "scaled around the centre";
}

TEST_F(LayerTest, TransformMapsIntoTheSuperlayer)
{
    auto layer = Layer::create();
    layer->setBounds({ 5, 5, 20, 10 });
    layer->setPosition({ 100, 100 });
    layer->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
    Point corner = layer->transformToSuperlayer().apply(Point { 5, 5 });
    // The top-left of the bounds is 10 left and 5 up of the anchor; turned a quarter clockwise.
    EXPECT_NEAR(corner.x, 105, 1e-9);
    // The quarter turn takes the offset (-10, -5) to (5, -10), and adding the position (100, 100)
    // gives (105, 90).
    EXPECT_NEAR(corner.y, 90, 1e-9);
}

TEST_F(LayerTest, SublayersKeepTheirOrderAndMoveBetweenParents)
{
    auto parent = Layer::create();
    auto a = Layer::create();
    auto b = Layer::create();
    auto c = Layer::create();
    parent->addSublayer(a);
    parent->addSublayer(c);
    parent->insertSublayerBelow(b, *c);
    EXPECT_EQ(parent->sublayers(), (std::vector<std::shared_ptr<Layer>> { a, b, c }));

    // The index is counted with the layer still in its old place: 3 is the end of a, b, c, and
    // means last even though only two layers remain once a is taken out.
    parent->insertSublayer(a, 3);
    EXPECT_EQ(parent->sublayers(), (std::vector<std::shared_ptr<Layer>> { b, c, a }));

    auto other = Layer::create();
    // A layer has one parent at a time, so adding it elsewhere also takes it out of the old
    // parent.
    other->addSublayer(b);
    EXPECT_EQ(parent->sublayers(), (std::vector<std::shared_ptr<Layer>> { c, a }));
    EXPECT_EQ(b->superlayer(), other);

    // Either call would close a loop in the tree: other is already the parent of b, and a layer
    // cannot hold itself.
    EXPECT_THROW(b->addSublayer(other), std::logic_error);
    EXPECT_THROW(b->addSublayer(b), std::logic_error);
}

TEST_F(LayerTest, KeyPathsReadAndWriteProperties)
{
    struct Case {
        const char* key;
        AnimationValue value;
        AnimationValue expected;
    };
    // The rows read back what was written, except for opacity 2.0, which is clamped to 1.0. The
    // last row shows that a custom key is kept as well.
    const Case cases[] = {
        { "position", Point { 3, 4 }, Point { 3, 4 } },
        { "position.x", 7.0, 7.0 },
        { "bounds.size", Size { 30, 40 }, Size { 30, 40 } },
        { "opacity", 0.25, 0.25 },
        { "opacity", 2.0, 1.0 },
        { "cornerRadius", 6.0, 6.0 },
        { "backgroundColor", Color::red(), Color::red() },
        { "transform.scale", 2.0, 2.0 },
        { "transform.rotation.z", 0.5, 0.5 },
        { "myCustomKey", 42.0, 42.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // A fresh layer for each row keeps one transform part from affecting the next.
        auto layer = Layer::create();
        layer->setValueForKey(c.key, c.value);
        auto value = layer->valueForKey(c.key);
        ASSERT_TRUE(value.has_value());
        // Numbers get a small tolerance for rounding, as in a scale or angle read back from a
        // transform; other types must match exactly.
        if (auto d = std::get_if<double>(&*value))
            EXPECT_NEAR(*d, std::get<double>(c.expected), 1e-9);
        else
            EXPECT_EQ(*value, c.expected);
    }
}

TEST_F(LayerTest, TransformPartsCombine)
{
    auto layer = Layer::create();
    layer->setValueForKey("transform.scale", 2.0);
    // Writing the rotation must keep the scale already there: (1, 0) becomes (2, 0), then (0, 2).
    layer->setValueForKey("transform.rotation.z", std::numbers::pi / 2);
    Point p = layer->transform().apply(Point { 1, 0 });
    EXPECT_NEAR(p.x, 0, 1e-9);
    EXPECT_NEAR(p.y, 2, 1e-9) << "scaled by two, then turned a quarter";
}

TEST_F(LayerTest, AValueOfTheWrongKindIsRejected)
{
    // A value of another type throws instead of being converted or ignored, and the same holds for
    // the shape layer's path.
    auto layer = Layer::create();
    EXPECT_THROW(layer->setValueForKey("opacity", Point { 1, 1 }), std::invalid_argument);
    EXPECT_THROW(layer->setValueForKey("position", 1.0), std::invalid_argument);
    auto shape = ShapeLayer::create();
    EXPECT_THROW(shape->setValueForKey("path", 1.0), std::invalid_argument);
}

TEST_F(LayerTest, ContentsGravityPlacesTheImage)
{
    struct Case {
        ContentsGravity gravity;
        Rect expected;
    };
    const Rect bounds { 0, 0, 100, 50 };
    const Size image { 20, 10 };
    // The image has the same 2:1 shape as the bounds, so ResizeAspect covers them exactly. Center
    // leaves (100 - 20) / 2 = 40 at the side and (50 - 10) / 2 = 20 above.
    const Case cases[] = {
        { ContentsGravity::Resize, bounds },
        { ContentsGravity::ResizeAspect, { 0, 0, 100, 50 } },
        { ContentsGravity::Center, { 40, 20, 20, 10 } },
        { ContentsGravity::TopLeft, { 0, 0, 20, 10 } },
        { ContentsGravity::BottomRight, { 80, 40, 20, 10 } },
        { ContentsGravity::Top, { 40, 0, 20, 10 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.gravity));
        EXPECT_EQ(Layer::contentsRect(c.gravity, bounds, image), c.expected);
    }
    // A square image tells the two aspect modes apart. Fitting uses the smaller ratio, 50 / 10 =
    // 5, and leaves 25 on either side; filling uses the larger, 100 / 10 = 10, and overhangs by 25
    // above and below.
    EXPECT_EQ(Layer::contentsRect(ContentsGravity::ResizeAspect, bounds, { 10, 10 }), Rect(25, 0, 50, 50));
    EXPECT_EQ(
        Layer::contentsRect(ContentsGravity::ResizeAspectFill, bounds, { 10, 10 }), Rect(0, -25, 100, 100));
}

TEST_F(LayerTest, StandaloneLayersAnimateImplicitlyUnlessActionsAreDisabled)
{
    auto parent = Layer::create();
    auto layer = Layer::create();
    // Needed before the change: as the end of this test shows, a layer without a parent does not
    // animate.
    parent->addSublayer(layer);

    layer->setOpacity(0);
    EXPECT_EQ(layer->opacity(), 0) << "the model value changes at once";
    ASSERT_NE(layer->animationForKey("opacity"), nullptr);
    EXPECT_EQ(layer->animationForKey("opacity")->duration(), std::chrono::milliseconds(250));
    clock().advance(125ms);
    double shown = std::get<double>(*layer->presentationValueForKey("opacity"));
    // The wide limits show that the value is on its way without fixing the timing curve.
    EXPECT_GT(shown, 0.1);
    EXPECT_LT(shown, 0.9);
    clock().advance(125ms);
    EXPECT_FALSE(layer->hasAnimations());

    Transaction::begin();
    Transaction::setDisableActions(true);
    layer->setOpacity(1);
    Transaction::commit();
    EXPECT_FALSE(layer->hasAnimations());

    auto loose = Layer::create();
    loose->setOpacity(0.5);
    EXPECT_FALSE(loose->hasAnimations()) << "a layer in no tree does not animate";
}

TEST_F(LayerTest, TransactionDurationAndCompletionApplyToItsAnimations)
{
    auto parent = Layer::create();
    auto layer = ShapeLayer::create();
    parent->addSublayer(layer);
    bool done = false;
    Transaction::begin();
    Transaction::setAnimationDuration(1s);
    Transaction::setCompletionBlock([&] { done = true; });
    // Changed while the transaction is open, so the animation lasts one second instead of the
    // usual 250 ms and the completion block waits for its end.
    layer->setStrokeEnd(0.5);
    Transaction::commit();
    EXPECT_EQ(Transaction::depthForTesting(), 0);
    EXPECT_EQ(layer->animationForKey("strokeEnd")->duration(), 1s);
    clock().advance(999ms);
    EXPECT_FALSE(done);
    clock().advance(1ms);
    EXPECT_TRUE(done);
}

TEST_F(LayerTest, ATransactionWithoutAnimationsCompletesOnTheNextTurn)
{
    bool done = false;
    Transaction::begin();
    Transaction::setCompletionBlock([&] { done = true; });
    Transaction::commit();
    // Commit does not call the block itself, even with nothing to wait for; it runs with the
    // pending work.
    EXPECT_FALSE(done);
    runPending();
    EXPECT_TRUE(done);
    // The commit above closed the only open transaction, so a second one has no begin to match and
    // throws.
    EXPECT_THROW(Transaction::commit(), std::logic_error);
}

} // namespace tavo::test
