/*
 * Checks a star rating control made of an empty row and a full row, where a mask decides how much
 * of the full row shows. Touches go in through the window, the control turns them into a star
 * count and a mask width, and a ValueChanged handler counts the commits. During a drag the mask
 * follows the finger, and on release it moves to the right edge of the chosen star. That move
 * takes time, so the tests advance the clock before they read the settled width.
 */
#include "rider/Trip/RQReceiptStarsControl.h"

#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQPalette.h"
#include "rider/Trip/RQReceiptStarsContainerView.h"
#include "support/PlatformTest.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace tavo::test {
namespace {

using rider::RQReceiptStarsContainerView;
using rider::RQReceiptStarsControl;

// The colour of the first nearly opaque pixel, row by row: a drawn glyph's own colour.
std::optional<platform::Color> inkOf(const platform::Image& image)
{
    // The 0.95 limit skips the partly transparent pixels at a glyph's smoothed edge. An image with
    // no nearly opaque pixel gives nullopt, which callers must check before they dereference.
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x)
            if (const auto color = image.pixelColor(x, y); color.a > 0.95)
                return color;
    return std::nullopt;
}

bool near(const platform::Color& color, const rider::RQPalette::Shade& shade)
{
    // Alpha is left out, as inkOf() already asks for nearly opaque pixels. The 0.02 tolerance is
    // about 5 steps of 255, which leaves room for rounding to 8-bit channels.
    const auto expected = shade.color();
    return std::abs(color.r - expected.r) < 0.02 && std::abs(color.g - expected.g) < 0.02
        && std::abs(color.b - expected.b) < 0.02;
}

class RQReceiptStarsControlTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        rider::RQInstallRiderApplicationHooks();
        window = platform::Window::create();
        window->makeKeyAndVisible();
        // Five stars of 36 with gaps of 10: left edges at 0, 46, 92, 138 and 184.
        control = RQReceiptStarsControl::create({ 20, 100, 220, 36 });
        window->addSubview(control);
        // The handler raises changes, which lets the tests tell a committed rating from one that
        // is merely previewed during a drag.
        control->addTarget(control.get(), [this](RQReceiptStarsControl&, platform::Control&) { ++changes; },
            platform::ControlEvent::ValueChanged);
        window->layoutIfNeeded();
    }
    void TearDown() override
    {
        // Undoes SetUp() in reverse: the window goes first, then the base class's own state.
        window.reset();
        PlatformTest::TearDown();
    }
    // A touch at x in the control's coordinates.
    void touch(platform::TouchPhase phase, double x) { window->sendTouch(0, phase, { 20 + x, 118 }); }
    // Runs pending layout first, so that the width read is the current one.
    double maskWidth()
    {
        window->layoutIfNeeded();
        return control->maskView()->frame().size.width;
    }
    // One second has to outlast the snap to a star's edge; a slower animation would need a longer
    // wait here.
    void settle() { clock().advance(1s); }

    std::shared_ptr<platform::Window> window;
    std::shared_ptr<RQReceiptStarsControl> control;
    int changes { 0 };
};

TEST_F(RQReceiptStarsControlTest, SpacesFiveStarsEvenlyAcrossItsRows)
{
    // A star and its gap take 36 + 10 = 46, so the fifth star starts at 184 and ends at 220, the
    // control's full width.
    for (const auto& row : { control->emptyStarsContainerView(), control->fullStarsContainerView() }) {
        ASSERT_EQ(row->starRatingViews().size(), 5U);
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_EQ(row->starRatingViews()[i]->frame(), (platform::Rect { 46.0 * i, 0, 36, 36 })) << i;
    }
    EXPECT_FALSE(control->emptyStarsContainerView()->isFull());
    EXPECT_TRUE(control->fullStarsContainerView()->isFull());
    EXPECT_EQ(maskWidth(), 0);
}

TEST_F(RQReceiptStarsControlTest, ThePointChoosesTheNearestStarAndTiesKeepTheLowerOne)
{
    struct Case {
        platform::Point point;
        unsigned index;
    };
    // Star centres lie at 18, 64, 110, 156 and 202. x 41 is 23 from both of the first two, so the
    // lower index 0 wins, while 42 is 24 from one and 22 from the other and gives 1. Points beyond
    // either end go to the star at that end.
    const Case cases[] = {
        { { -50, 18 }, 0 }, { { 40, 18 }, 0 }, { { 41, 18 }, 0 }, { { 42, 18 }, 1 },
        { { 110, 60 }, 2 }, { { 201, 0 }, 4 }, { { 1000, 18 }, 4 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(control->emptyStarsContainerView()->starIndexForPoint(c.point), c.index) << c.point.x;
    EXPECT_EQ(RQReceiptStarsContainerView::_distanceBetweenPoint({ 0, 0 }, { 3, 4 }), 5);
}

TEST_F(RQReceiptStarsControlTest, TheMaskFollowsADragAndSnapsToAStarsEdgeWhenReleased)
{
    touch(platform::TouchPhase::Began, 1);
    EXPECT_EQ(control->currentStarCount(), 1U) << "a touch anywhere chooses a star";
    settle();
    EXPECT_EQ(maskWidth(), 36);

    // 120 is nearest the centre at 110, which makes 3 stars, yet the mask is 120 wide and not cut
    // to that star's edge at 128. No settle() comes between, so the width must change at once.
    touch(platform::TouchPhase::Moved, 120);
    EXPECT_EQ(control->currentStarCount(), 3U);
    EXPECT_EQ(maskWidth(), 120) << "the mask follows the finger";
    touch(platform::TouchPhase::Moved, 260);
    EXPECT_EQ(control->currentStarCount(), 5U);
    EXPECT_EQ(maskWidth(), 260) << "past the fifth star the full row shows to the finger";
    EXPECT_EQ(changes, 0);

    touch(platform::TouchPhase::Ended, 260);
    settle();
    EXPECT_EQ(maskWidth(), 220) << "released, it snaps to the fifth star's right edge";
    EXPECT_EQ(changes, 1);
}

TEST_F(RQReceiptStarsControlTest, EndingOnTheCountItBeganWithSendsNoEvent)
{
    touch(platform::TouchPhase::Began, 100);
    touch(platform::TouchPhase::Ended, 100);
    settle();
    ASSERT_EQ(changes, 1);
    // The drag passes through 5 stars at x 200 but ends at 105, back on 3, so changes stays at the
    // 1 from the first touch.
    touch(platform::TouchPhase::Began, 110);
    touch(platform::TouchPhase::Moved, 200);
    touch(platform::TouchPhase::Ended, 105);
    settle();
    EXPECT_EQ(control->currentStarCount(), 3U);
    EXPECT_EQ(changes, 1);
}

TEST_F(RQReceiptStarsControlTest, ACancelledTouchRestoresTheCountItBeganWith)
{
    touch(platform::TouchPhase::Began, 200);
    touch(platform::TouchPhase::Cancelled, 200);
    settle();
    EXPECT_EQ(control->currentStarCount(), 0U);
    EXPECT_EQ(maskWidth(), 0);

    // The first touch commits 3 stars. The second shows 5 until it is cancelled and must fall back
    // to 3, whose right edge is 92 + 36 = 128.
    touch(platform::TouchPhase::Began, 100);
    touch(platform::TouchPhase::Ended, 100);
    touch(platform::TouchPhase::Began, 200);
    touch(platform::TouchPhase::Cancelled, 200);
    settle();
    EXPECT_EQ(control->currentStarCount(), 3U);
    EXPECT_EQ(maskWidth(), 128);
    EXPECT_EQ(changes, 1);
}

TEST_F(RQReceiptStarsControlTest, EachStarIsAnAccessibleButtonAndTheChosenOneIsSelected)
{
    // 150 is nearest the centre at 156, so the fourth star, index 3, is the selected one below.
    touch(platform::TouchPhase::Began, 150);
    touch(platform::TouchPhase::Ended, 150);
    settle();
    ASSERT_EQ(control->accessibilityElementCount(), 5U);
    EXPECT_FALSE(control->isAccessibilityElement());
    for (std::size_t i = 0; i < 5; ++i) {
        const auto element = control->accessibilityElementAtIndex(i);
        EXPECT_EQ(element->accessibilityLabel(), std::to_string(i + 1) + (i == 0 ? " star" : " stars"));
        const auto selected = i == 3 ? platform::AccessibilityTrait::Selected : 0;
        EXPECT_EQ(element->accessibilityTraits(), platform::AccessibilityTrait::Button | selected) << i;
        // Converting to nullptr gives window coordinates, hence the control's origin of 20, 100
        // added to the star's place.
        EXPECT_EQ(element->convertRect(element->bounds(), nullptr), (platform::Rect { 20 + 46.0 * i, 100, 36, 36 }));
        EXPECT_EQ(control->indexOfAccessibilityElement(*element), static_cast<std::ptrdiff_t>(i));
    }
    // reset() must clear the selected trait and the mask along with the count, here without a
    // settle().
    control->reset();
    EXPECT_EQ(control->currentStarCount(), 0U);
    EXPECT_EQ(control->accessibilityElementAtIndex(3)->accessibilityTraits(), platform::AccessibilityTrait::Button);
    EXPECT_EQ(maskWidth(), 0);
}

TEST_F(RQReceiptStarsControlTest, DrawsItsOwnStarsInTheTwoColoursWhenThePicturesAreMissing)
{
    const auto full = RQReceiptStarsContainerView::_starImageWithColor(rider::RQPalette::kTavoAccentBlue100.color());
    const auto empty = RQReceiptStarsContainerView::_starImageWithColor(rider::RQPalette::kTavoBlack40.color());
    EXPECT_EQ(full->size(), (platform::Size { 36, 36 }));
    const auto fullInk = inkOf(*full);
    const auto emptyInk = inkOf(*empty);
    ASSERT_TRUE(fullInk && emptyInk) << "the glyph is drawn";
    EXPECT_TRUE(near(*fullInk, rider::RQPalette::kTavoAccentBlue100)) << *fullInk;
    EXPECT_TRUE(near(*emptyInk, rider::RQPalette::kTavoBlack40)) << *emptyInk;

    // With no resource directories the row has to draw its own glyphs. The setting is shared, so
    // it is put back right after the row is made, before a failed assertion can leave the test
    // early.
    const auto directories = platform::Image::resourceDirectories();
    platform::Image::setResourceDirectories({});
    const auto drawnRow = RQReceiptStarsContainerView::create({ 0, 0, 220, 36 }, true);
    platform::Image::setResourceDirectories(directories);
    const auto ink = inkOf(*drawnRow->starRatingViews().front()->image());
    ASSERT_TRUE(ink);
    EXPECT_TRUE(near(*ink, rider::RQPalette::kTavoAccentBlue100)) << *ink;
}

} // namespace
} // namespace tavo::test
