/*
 * Checks a logo that is animated by swapping numbered pictures. The image view turns positions and
 * commands such as start and end into frame numbers, and its layer turns a frame number into a
 * picture. The tests compare the frame that the layer has been set to with the picture it really
 * holds, and while it plays they sample the presented frame at each refresh of a hand-driven
 * clock. Two rendered pictures cover the looks.
 */
#include "rider/UI/RQLogoSpriteImageView.h"
#include "rider/UI/RQLogoSpriteLayer.h"

#include "rider/UI/RQColor.h"

#include "KitSnapshots.h"
#include "support/PlatformTest.h"
#include "support/Snapshots.h"

#include "platform/graphics/Image.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

using rider::RQLogoSpriteImageView;
using rider::RQLogoSpriteLayer;

class RQLogoSpriteTest : public tavo::test::PlatformTest {
protected:
    // Compares the image objects themselves, which relies on the same name giving the same object
    // each time. The first condition matters when a picture is missing: null contents would
    // otherwise equal a null image and pass.
    static bool shows(const RQLogoSpriteLayer& layer, unsigned long frame)
    {
        return layer.contents()
            && layer.contents() == platform::Image::named(RQLogoSpriteLayer::frameImageName(frame));
    }
};

TEST_F(RQLogoSpriteTest, EveryFrameHasAPicture)
{
    EXPECT_EQ(RQLogoSpriteLayer::frameImageName(7), "logo-007");
    for (unsigned long frame = 0; frame <= RQLogoSpriteImageView::kLastFrame; ++frame) {
        auto image = platform::Image::named(RQLogoSpriteLayer::frameImageName(frame));
        ASSERT_NE(image, nullptr) << frame;
        EXPECT_EQ(image->size(), (platform::Size { 277, 277 }));
    }
}

TEST_F(RQLogoSpriteTest, PositionPicksARoundedClampedFrame)
{
    RQLogoSpriteImageView view({ 0, 0, 277, 277 });
    EXPECT_EQ(view.animationLayer()->currentFrame(), 1U);
    struct Case {
        double position;
        unsigned long frame;
    };
    // The position is clamped to 0..1, multiplied by 68 and rounded: 0.99 gives 67.32 and so frame
    // 67, and 1.2 counts as 1 and gives 68. Not-a-number ends at frame 0.
    for (const Case& c : { Case { 0.5, 34 }, Case { 1.2, 68 }, Case { -0.1, 0 }, Case { 0, 0 },
             Case { 0.99, 67 }, Case { std::numeric_limits<double>::quiet_NaN(), 0 } }) {
        SCOPED_TRACE(c.position);
        view.setPosition(c.position);
        EXPECT_EQ(view.animationLayer()->currentFrame(), c.frame);
        EXPECT_TRUE(shows(*view.animationLayer(), c.frame));
        EXPECT_FALSE(view.animationLayer()->hasAnimations()); // The picture changes at once.
        // Reading divides by 67, so a position does not come back exactly as it was set: 0.5
        // becomes 34 / 67, about 0.507.
        EXPECT_DOUBLE_EQ(view.position(), c.frame / 67.0);
    }
    // The start is frame 1, unlike position 0, which gives frame 0.
    view.goToStart();
    EXPECT_TRUE(shows(*view.animationLayer(), 1));
    EXPECT_EQ(view.intrinsicContentSize(), (platform::Size { 277, 277 }));
}

TEST_F(RQLogoSpriteTest, PlaysEveryFrameOnceAndRestsOnTheEnd)
{
    auto view = std::make_shared<RQLogoSpriteImageView>(platform::Rect { 0, 0, 277, 277 });
    auto layer = view->animationLayer();
    view->startAnimating();
    // The current frame is the target from the outset, while the picture still begins at frame 0.
    EXPECT_EQ(layer->currentFrame(), 67U);
    EXPECT_TRUE(shows(*layer, 0));

    std::vector<unsigned long> frames;
    for (int i = 0; i < 150; ++i) {
        clock().advance(platform::DisplayLink::refreshInterval());
        frames.push_back(layer->presentedFrame());
    }
    EXPECT_TRUE(std::is_sorted(frames.begin(), frames.end() - 10));
    // Only 66 frames lie strictly between the ends, so more than 100 such samples mean that frames
    // stay up for more than one refresh on average.
    EXPECT_GT(std::count_if(frames.begin(), frames.end(), [](auto f) { return f > 0 && f < 67; }), 100);
    EXPECT_FALSE(layer->hasAnimations());
    EXPECT_TRUE(shows(*layer, 67));
}

TEST_F(RQLogoSpriteTest, JumpsToTheEndAndRestsThereInAWindow)
{
    auto view = std::make_shared<RQLogoSpriteImageView>(platform::Rect { 0, 0, 277, 277 });
    view->goToEnd();
    // The jump shows frame 68 first and settles on 67 within the next 20 milliseconds.
    EXPECT_TRUE(shows(*view->animationLayer(), 68));
    clock().advance(std::chrono::milliseconds(20));
    EXPECT_TRUE(shows(*view->animationLayer(), 67));

    // Back to frame 1 first, so that the frame 67 seen below must come from entering the window.
    view->goToStart();
    auto window = platform::Window::create();
    window->addSubview(view);
    EXPECT_TRUE(shows(*view->animationLayer(), 67));
}

TEST_F(RQLogoSpriteTest, AFreshLogoShowsItsFirstFrameOnceLaidOut)
{
    auto view = std::make_shared<RQLogoSpriteImageView>(platform::Rect { 0, 0, 277, 277 });
    EXPECT_EQ(view->animationLayer()->currentFrame(), 1U);
    view->setNeedsLayout();
    view->layoutIfNeeded();
    EXPECT_TRUE(shows(*view->animationLayer(), 1));
}

TEST_F(RQLogoSpriteTest, LooksLikeTheLogo)
{
    auto view = std::make_shared<RQLogoSpriteImageView>(platform::Rect { 0, 0, 277, 277 });
    view->setBackgroundColor(rider::RQColor::whiteColor());
    view->setPosition(0.4);
    tavo::test::expectLooksLike(
        *platform::Renderer::renderView(*view), tavo::test::kitSnapshots(), "logo_sprite_drawing_in.png");
    // 67 / 68 times 68 is 67, the frame on which the animation comes to rest.
    view->setPosition(67.0 / 68);
    tavo::test::expectLooksLike(
        *platform::Renderer::renderView(*view), tavo::test::kitSnapshots(), "logo_sprite_resting.png");
}

} // namespace
