/*
 * Checks helpers for views and layers: moving edges, aligning to pixels, animating or skipping
 * animations, rendering, and sizing to fit. The animation tests move the fixture's clock by hand,
 * so they can look at a moment halfway through without waiting. Skipping is a count shared by the
 * animation helpers: it lasts from the first start to the matching last stop, and a test that
 * starts it has to stop it as often. Alignment and rendering depend on the main screen's scale,
 * which is 2 unless a test changes it.
 */
#include "rider/UI/ViewAdditions.h"

#include "rider/UI/LayerAdditions.h"

#include "support/PlatformTest.h"

#include "platform/foundation/Json.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Transaction.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using platform::Rect;
using platform::View;

class ViewAdditionsTest : public tavo::test::PlatformTest { };

TEST_F(ViewAdditionsTest, EdgesReadAndMoveTheFrame)
{
    auto view = View::create({ 10, 20, 100, 50 });
    EXPECT_EQ(rider::right(*view), 110);
    EXPECT_EQ(rider::bottom(*view), 70);
    // Setting an edge moves the frame and keeps its size: bottom 100 less height 50 gives y 50,
    // and below, right 100 less width 100 gives x 0.
    rider::setBottom(*view, 100);
    EXPECT_EQ(view->frame(), Rect(10, 50, 100, 50));
    rider::setRight(*view, 100);
    EXPECT_EQ(view->frame(), Rect(0, 50, 100, 50));
    rider::setWidth(*view, 40);
    rider::setY(*view, 5);
    EXPECT_EQ(view->frame(), Rect(0, 5, 40, 50)) << "sizes keep the origin";

    auto layer = platform::Layer::create();
    layer->setFrame({ 1, 2, 3, 4 });
    rider::setX(*layer, 7);
    rider::setHeight(*layer, 9);
    EXPECT_EQ(layer->frame(), Rect(7, 2, 3, 9));
    EXPECT_EQ(rider::width(*layer), 3);
}

TEST_F(ViewAdditionsTest, AlignFrameRoundsToDevicePixels)
{
    auto view = View::create({ 10.3, 0.26, 99.74, 20 });
    rider::alignFrame(*view);
    // Each value is rounded on its own to the nearest half point: 10.3 is 20.6 pixels, so 21 and
    // 10.5; 0.26 is 0.52 pixels, so 1 and 0.5; 99.74 is 199.48 pixels, so 199 and 99.5.
    EXPECT_EQ(view->frame(), Rect(10.5, 0.5, 99.5, 20)) << "on the 2x screen";

    platform::Screen::main().setScale(3);
    auto layer = platform::Layer::create();
    layer->setFrame({ 0.2, 0, 1, 1 });
    rider::alignFrame(*layer);
    // At scale 3 the x of 0.2 is 0.6 pixels and rounds to 1, a third of a point. That has no exact
    // binary form, hence the tolerance.
    EXPECT_NEAR(layer->frame().x(), 1.0 / 3, 1e-9);
}

TEST_F(ViewAdditionsTest, SkippedAnimationsRunAtOnceUntilEveryStartIsStopped)
{
    auto view = View::create();
    rider::startSkippingAnimations();
    rider::startSkippingAnimations();
    std::optional<bool> finished;
    rider::animate(
        true, std::chrono::seconds(1), [&] { view->setAlpha(0.5); }, [&](bool f) { finished = f; });
    // The clock hasn't moved, so the completion must have run inside the call, and with true, as
    // after an animation that ran to its end.
    EXPECT_EQ(finished, true);
    EXPECT_EQ(view->alpha(), 0.5);

    rider::stopSkippingAnimations();
    EXPECT_TRUE(rider::shouldSkipAnimations()) << "two starts need two stops";
    rider::stopSkippingAnimations();
    EXPECT_FALSE(rider::shouldSkipAnimations());

    finished.reset();
    rider::animate(
        true, std::chrono::seconds(1), [&] { view->setAlpha(1); }, [&](bool f) { finished = f; });
    EXPECT_FALSE(finished) << "animating now";
    clock().advance(std::chrono::seconds(1));
    EXPECT_EQ(finished, true);

    finished.reset();
    // An empty function for the changes is accepted, and the completion is still called.
    rider::animate(false, std::chrono::seconds(1), {}, [&](bool f) { finished = f; });
    EXPECT_EQ(finished, true) << "a false flag never animates";
    EXPECT_EQ(rider::defaultAnimationSpeed(), std::chrono::milliseconds(200));
}

TEST_F(ViewAdditionsTest, ACrossDissolveTransitionFadesUnlessSkipped)
{
    platform::AnimationOptions dissolve;
    dissolve.transition = platform::ViewTransition::CrossDissolve;
    auto view = View::create({ 0, 0, 40, 20 });
    auto pictureOver = [&] {
        // The last sublayer is drawn on top, so a snapshot found there covers the view's new look.
        // The list is read afresh on each call because the transition adds and removes that layer.
        auto& sublayers = view->layer()->sublayers();
        return !sublayers.empty() && sublayers.back()->name() == "transition snapshot";
    };
    int completions = 0;
    rider::animateTransition(
        true, *view, std::chrono::milliseconds(250), dissolve, [&] { view->setAlpha(0.5); },
        [&](bool finished) {
            EXPECT_TRUE(finished);
            ++completions;
        });
    // The change itself is applied at once; only the picture of the old look on top takes the 250
    // milliseconds to go.
    EXPECT_EQ(view->alpha(), 0.5);
    clock().advance(std::chrono::milliseconds(125));
    EXPECT_TRUE(pictureOver()) << "the old look is still fading";
    EXPECT_EQ(completions, 0);
    clock().advance(std::chrono::milliseconds(125));
    EXPECT_FALSE(pictureOver());
    EXPECT_EQ(completions, 1);

    rider::startSkippingAnimations();
    rider::animateTransition(
        true, *view, std::chrono::milliseconds(250), dissolve, [&] { view->setAlpha(1); },
        [&](bool) { ++completions; });
    rider::stopSkippingAnimations();
    EXPECT_EQ(completions, 2) << "skipped: at once";
    EXPECT_FALSE(pictureOver());
}

TEST_F(ViewAdditionsTest, ShakeAndPulseAddTheirAnimations)
{
    auto view = View::create({ 0, 0, 10, 10 });
    bool shaken = false;
    rider::shake(*view, [&] { shaken = true; });
    auto shake = view->layer()->animationForKey("shake");
    ASSERT_TRUE(shake);
    EXPECT_EQ(shake->keyPath(), "transform.translation.x");
    EXPECT_EQ(shake->duration(), std::chrono::milliseconds(300));
    // The completion belongs to the end of the shake: still false at 0, true once the clock has
    // advanced the full 300 milliseconds.
    EXPECT_FALSE(shaken);
    clock().advance(std::chrono::milliseconds(300));
    EXPECT_TRUE(shaken);

    rider::pulse(*view);
    auto pulse = view->layer()->animationForKey("pulse");
    ASSERT_TRUE(pulse);
    EXPECT_EQ(pulse->activeDuration(), std::chrono::milliseconds(100)) << "there and back";

    // A new view is needed here, since the clock hasn't advanced past the pulse just added to the
    // first one and its layer may still hold it.
    auto still = View::create();
    rider::startSkippingAnimations();
    bool done = false;
    rider::shake(*still, [&] { done = true; });
    rider::pulse(*still);
    EXPECT_TRUE(done);
    // Skipping adds no animation at all, rather than one of zero length, yet the shake's
    // completion above still runs.
    EXPECT_TRUE(still->layer()->animationKeys().empty());
    rider::stopSkippingAnimations();
}

TEST_F(ViewAdditionsTest, FadesAnimateTheAlpha)
{
    auto view = View::create();
    rider::fadeOut(*view);
    // No time has passed, yet the alpha already reads 0: the property holds the target value while
    // the fade is only shown.
    EXPECT_EQ(view->alpha(), 0);
    rider::fadeIn(*view);
    EXPECT_EQ(view->alpha(), 1);
}

TEST_F(ViewAdditionsTest, ContainsSubviewSearchesTheWholeTree)
{
    auto root = View::create();
    auto child = View::create();
    auto grandchild = View::create();
    root->addSubview(child);
    child->addSubview(grandchild);
    // A view counts as contained in itself. The search only goes downwards, so the child doesn't
    // find its parent, and a null pointer is never found.
    EXPECT_TRUE(rider::containsSubview(*root, root.get()));
    EXPECT_TRUE(rider::containsSubview(*root, grandchild.get()));
    EXPECT_FALSE(rider::containsSubview(*child, root.get()));
    EXPECT_FALSE(rider::containsSubview(*root, nullptr));
}

TEST_F(ViewAdditionsTest, RenderedImageHasTheAskedSize)
{
    auto view = View::create({ 30, 40, 100, 50 });
    view->setBackgroundColor(platform::Color::red());
    auto image = rider::renderToImage(*view, { 50, 25 }, false);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), platform::Size(50, 25));
    // 50 points at scale 2 make 100 pixels. The pixel at 50, 25 is then in the middle, and its red
    // shows that the view's origin of 30, 40 doesn't shift the drawing.
    EXPECT_EQ(image->pixelWidth(), 100);
    EXPECT_EQ(image->pixelColor(50, 25), platform::Color::red());
}

TEST_F(ViewAdditionsTest, KeyboardCurveBecomesAnimationOptionBits)
{
    platform::Notification notification(platform::kKeyboardWillShowNotification, nullptr,
        platform::Json { { platform::kKeyboardAnimationCurveUserInfoKey, 7 } });
    // The curve number is kept whole, even one without a public name, and moved to the bits where
    // animation options hold their curve: 7 << 16 is 458752.
    EXPECT_EQ(rider::privateKeyboardAnimationCurveOption(notification), 7u << 16);
}

TEST_F(ViewAdditionsTest, SizingToFitKeepsTheOtherDimension)
{
    auto label = platform::Label::create({ 5, 5, 300, 60 });
    label->setText("Fare");
    rider::sizeWidthToFit(*label);
    EXPECT_LT(label->frame().width(), 300);
    EXPECT_EQ(label->frame().height(), 60);

    // The first call has narrowed the label, so the full width is restored before the height is
    // fitted to it.
    label->setFrame({ 5, 5, 300, 60 });
    rider::sizeHeightToFit(*label);
    EXPECT_EQ(label->frame().width(), 300);
    EXPECT_LT(label->frame().height(), 60);
}

TEST_F(ViewAdditionsTest, ChangesWithoutImplicitAnimationTakeEffectAtOnce)
{
    auto parent = platform::Layer::create();
    auto layer = platform::Layer::create();
    parent->addSublayer(layer);
    rider::withoutImplicitAnimation([&] { layer->setOpacity(0.25); });
    EXPECT_EQ(layer->opacity(), 0.25);
    // The opacity would read 0.25 with an implicit animation as well; the absence of animations is
    // what tells the two apart.
    EXPECT_FALSE(layer->hasAnimations());

    // A change that throws still closes its transaction: later changes animate again.
    EXPECT_THROW(rider::withoutImplicitAnimation([&] {
        layer->setOpacity(0.5);
        throw std::runtime_error("interrupted");
    }),
        std::runtime_error);
    // A transaction left open by the exception would show here as a depth above 0.
    EXPECT_EQ(platform::Transaction::depthForTesting(), 0);
    layer->setOpacity(1);
    EXPECT_TRUE(layer->animationForKey("opacity")) << "implicit animations are back";
}

} // namespace
