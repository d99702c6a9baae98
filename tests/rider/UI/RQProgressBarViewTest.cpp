/*
 * Tests a progress bar in which a blue and a white fill take turns sweeping over one track. Sizes
 * are checked against the screen scale; the animation is checked by moving the fixture's clock and
 * reading the subview order and the presentation layer. The clock steps add up, so a check depends
 * on the time advanced before it.
 */
#include "rider/UI/RQProgressBarView.h"

#include "KitWindowTest.h"

#include "platform/ui/Screen.h"

#include <gtest/gtest.h>

namespace {

using rider::RQProgressBarView;

class RQProgressBarViewTest : public tavo::test::KitWindowTest {
protected:
    // The fill drawn in front, and the width of each fill as shown now.
    static bool blueInFront(const RQProgressBarView& bar) { return bar.trackView()->subviews().back() == bar.blueProgressView(); }
    // The presentation layer carries the width at this moment of the animation, which the view's
    // own frame does not give.
    static double shownWidth(const platform::View& fill)
    {
        return fill.layer()->presentationLayer()->bounds().width();
    }
};

TEST_F(RQProgressBarViewTest, IsThreePixelsHighWithAOnePixelBorder)
{
    for (double scale : { 2.0, 3.0 }) {
        platform::Screen::main().setScale(scale);
        auto bar = RQProgressBarView::create({ 0, 50, 200, 40 });
        // The 40 points asked for do not count: at scale 2 the bar is 1.5 points high, its track
        // 0.5 high and 199 wide.
        EXPECT_DOUBLE_EQ(bar->frame().height(), 3 / scale);
        const auto track = bar->trackView()->frame();
        EXPECT_NEAR(track.x(), 1 / scale, 1e-9);
        EXPECT_NEAR(track.y(), 1 / scale, 1e-9);
        EXPECT_NEAR(track.width(), 200 - 2 / scale, 1e-9);
        EXPECT_NEAR(track.height(), 1 / scale, 1e-9);
        EXPECT_EQ(bar->blueProgressView()->frame().width(), 0);
    }
}

TEST_F(RQProgressBarViewTest, SweepsBlueThenWhiteUntilStoppedAndFinishesTheCycle)
{
    auto bar = RQProgressBarView::create({ 0, 50, 200, 0 });
    window().addSubview(bar);
    const double track = bar->trackView()->frame().width();
    bar->startAnimating();
    EXPECT_TRUE(blueInFront(*bar));
    // Half of a 10-second sweep, so a linear fill covers half the track.
    clock().advance(std::chrono::seconds(5));
    EXPECT_NEAR(shownWidth(*bar->blueProgressView()), track / 2, 0.01) << "linear";

    clock().advance(std::chrono::seconds(5));
    EXPECT_FALSE(blueInFront(*bar)) << "the white sweep follows";
    EXPECT_NEAR(shownWidth(*bar->whiteProgressView()), 0, 0.01);
    clock().advance(std::chrono::seconds(10));
    EXPECT_TRUE(blueInFront(*bar)) << "and the cycle starts again";

    clock().advance(std::chrono::seconds(3));
    // Stops 3 seconds into a blue sweep; the 7 that follow complete its 10.
    bar->stopAnimating();
    clock().advance(std::chrono::seconds(7));
    EXPECT_FALSE(blueInFront(*bar)) << "a blue sweep under way is still followed by the white one";
    clock().advance(std::chrono::seconds(10));
    EXPECT_EQ(bar->whiteProgressView()->frame().width(), track);
    clock().advance(std::chrono::seconds(30));
    EXPECT_FALSE(blueInFront(*bar)) << "stopped: the bar stays white";
    EXPECT_EQ(shownWidth(*bar->whiteProgressView()), track);
}

} // namespace
