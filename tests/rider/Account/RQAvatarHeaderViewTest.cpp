// The avatar header: its two looks (any style but the light one is dark), its ground that darkens
// while a finger is down and comes back when it lifts, the rings and photo drawn as circles in the
// header's proportions, and the shift below the status bar.

#include "rider/Account/RQAvatarHeaderView.h"

#include "support/PlatformTest.h"
#include "support/Taps.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Finger.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "rider/UI/RQColor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavo::test {
namespace {

using rider::RQAvatarHeaderView;
namespace RQColor = rider::RQColor;

// Each call of shown() builds a new header, screen and window, so a loop over cases starts every
// row from an untouched view.
class AvatarHeaderTest : public PlatformTest {
protected:
    // The header across the top of a window's screen, laid out.
    std::shared_ptr<RQAvatarHeaderView> shown(unsigned style, double height = 215)
    {
        auto header = RQAvatarHeaderView::create(style, { 0, 0, 375, height });
        header->label()->setText("Ann Sandbox");
        auto screen = std::make_shared<platform::ViewController>();
        screen->view()->addSubview(header);
        window = platform::Window::create();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        // Frames and corner radii are read straight after this call, so the layout pass has to be
        // finished before the header is handed back.
        header->layoutIfNeeded();
        return header;
    }

    // Kept in the fixture so that the window outlives shown(): the tests go on tapping and laying
    // out the header after the helper has returned. The next call replaces it.
    std::shared_ptr<platform::Window> window;
};

TEST_F(AvatarHeaderTest, EachStyleHasItsColoursAndAnyOtherStyleLooksDark)
{
    // The style asked for and the style built are separate columns because an unknown style is not
    // kept: 2 and 7 are asked for, and 0 is what the header reports.
    struct Case {
        unsigned style;
        unsigned built;
        platform::Color background, highlighted, outerRing, innerRing, text;
    };
    // Style 1 is the only light row. The rows for 2 and 7 repeat the colours of style 0 in full,
    // so a fallback that changed the style number but not the colours would still fail.
    const Case cases[] = {
        { 0, 0, RQColor::tavoBlack95(), RQColor::tavoBlack90(), RQColor::tavoBlack60(), RQColor::tavoBlack100(), RQColor::tavoGrey20() },
        { 1, 1, RQColor::whiteColor(), RQColor::tavoGrey20(), RQColor::tavoGrey20(), RQColor::tavoGrey80(), RQColor::tavoBlack80() },
        { 2, 0, RQColor::tavoBlack95(), RQColor::tavoBlack90(), RQColor::tavoBlack60(), RQColor::tavoBlack100(), RQColor::tavoGrey20() },
        { 7, 0, RQColor::tavoBlack95(), RQColor::tavoBlack90(), RQColor::tavoBlack60(), RQColor::tavoBlack100(), RQColor::tavoGrey20() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        auto header = shown(c.style);
        EXPECT_EQ(header->style(), c.built);
        EXPECT_EQ(header->backgroundColor(), c.background);
        EXPECT_EQ(header->highlightedBackgroundColor(), c.highlighted);
        EXPECT_EQ(header->outerRingView()->layer()->borderColor(), c.outerRing);
        EXPECT_EQ(header->innerRingView()->layer()->borderColor(), c.innerRing);
        EXPECT_EQ(header->label()->textColor(), c.text);
        EXPECT_EQ(header->imageView()->image(), platform::Image::named("avatar")) << "the photo starts as the avatar";
    }
}

TEST_F(AvatarHeaderTest, TheGroundDarkensWhileTouchedAndTheTouchUpIsSent)
{
    auto header = shown(0);
    int touchUps = 0;
    // The handler counts into a local by reference, which holds because header and counter live in
    // the same test body. Only a touch that ends inside the header is counted.
    header->addTarget(header.get(), [&](RQAvatarHeaderView&, platform::Control&) { ++touchUps; },
        platform::ControlEvent::TouchUpInside);
    std::optional<platform::Color> whileDown;
    // The callback runs while the finger is still down, the only moment when the highlighted
    // ground can be seen. By the time tap() returns the finger is up and the usual ground must be
    // back.
    ASSERT_EQ(platform::Finger::tap(*header, [&] { whileDown = header->backgroundColor(); }), std::nullopt);
    EXPECT_EQ(whileDown, RQColor::tavoBlack90());
    EXPECT_EQ(header->backgroundColor(), RQColor::tavoBlack95());
    EXPECT_EQ(touchUps, 1);

    // A ground set through the header is the one it comes back to; the highlight colour can change.
    header->setBackgroundColor(RQColor::tavoAccentBlue100());
    // Changing the highlight colour with no finger down must leave the visible ground alone, which
    // the next line checks before the second tap.
    header->setHighlightedBackgroundColor(RQColor::tavoBlack60());
    EXPECT_EQ(header->backgroundColor(), RQColor::tavoAccentBlue100());
    ASSERT_EQ(platform::Finger::tap(*header, [&] { whileDown = header->backgroundColor(); }), std::nullopt);
    EXPECT_EQ(whileDown, RQColor::tavoBlack60());
    // The ground to return to is the blue set above, not the black that style 0 began with, so the
    // header must remember the latest colour it was given.
    EXPECT_EQ(header->backgroundColor(), RQColor::tavoAccentBlue100());
}

TEST_F(AvatarHeaderTest, RingsAndPhotoAreCirclesSizedByTheHeaderWithTheCaptionBelow)
{
    // Two heights show that the ring follows the header and is not a fixed size: 215 * 16 / 43 is
    // exactly 80, while 183 * 16 / 43 is about 68.1. The half point of tolerance leaves room for
    // rounding to whole or half points.
    for (const double height : { 215.0, 183.0 }) {
        SCOPED_TRACE(height);
        auto header = shown(0, height);
        const auto outer = header->outerRingView()->frame();
        EXPECT_NEAR(outer.height(), height * 16 / 43, 0.5);
        EXPECT_EQ(outer.width(), outer.height());
        // A square with a corner radius of half its side is a circle, and clipping cuts whatever
        // lies inside to that shape.
        EXPECT_EQ(header->outerRingView()->layer()->cornerRadius(), outer.width() / 2);
        EXPECT_TRUE(header->outerRingView()->clipsToBounds());
        const auto inner = header->innerRingView()->frame();
        // The inner ring is set in 2 points on every side, so its size is 4 less than the outer
        // one: for the 215 header, 80 gives 76. The check uses the measured outer width, so
        // rounding there does not disturb it.
        EXPECT_EQ(inner, platform::Rect(2, 2, outer.width() - 4, outer.height() - 4));
        EXPECT_EQ(header->innerRingView()->layer()->cornerRadius(), inner.width() / 2);
        const auto photo = header->imageView()->frame();
        // The photo sits half a point inside the inner ring on every side: 76 gives 75, with a
        // corner radius of 37.5.
        EXPECT_EQ(photo, platform::Rect(0.5, 0.5, inner.width() - 1, inner.height() - 1));
        EXPECT_EQ(header->imageView()->layer()->cornerRadius(), photo.width() / 2);

        // The caption starts 10 points below the ring and ends the centring view, which is
        // centred in the header.
        const auto label = header->label()->frame();
        // The caption and the outer ring are measured in the centring view's coordinates, so their
        // edges can be compared directly.
        EXPECT_EQ(label.y(), outer.maxY() + 10);
        EXPECT_EQ(label.maxY(), header->centeringView()->bounds().height());
        const auto centring = header->centeringView()->frame();
        // The centring view is measured in the header's coordinates: the middle of the 375 point
        // width is 187.5.
        EXPECT_NEAR(centring.midX(), 375 / 2.0, 0.5);
        EXPECT_NEAR(centring.midY(), height / 2, 0.5);
        EXPECT_NEAR(outer.midX(), centring.width() / 2, 0.5);
        EXPECT_EQ(read(*header->label()), "Ann Sandbox");
    }
}

TEST_F(AvatarHeaderTest, UnderTheStatusBarTheRingsAndCaptionMoveTenPointsDown)
{
    auto header = shown(0);
    // The starting middle is measured rather than written as a number, so the test holds for the
    // shift alone and not for where the header's layout puts the group.
    const double centre = header->centeringView()->frame().midY();
    header->setUnderneathStatusBar(true);
    // The new setting reaches the frames through layout, so a layout pass comes before each
    // reading.
    header->layoutIfNeeded();
    EXPECT_TRUE(header->isUnderneathStatusBar());
    EXPECT_NEAR(header->centeringView()->frame().midY(), centre + 10, 0.5);
    header->setUnderneathStatusBar(false);
    header->layoutIfNeeded();
    // Turning the setting off must bring back the first position; a shift that added up with each
    // change would fail here.
    EXPECT_NEAR(header->centeringView()->frame().midY(), centre, 0.5);
}

} // namespace
} // namespace tavo::test
