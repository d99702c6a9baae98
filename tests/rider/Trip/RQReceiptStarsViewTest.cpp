/*
 * Checks a row of five star layers that swap between an empty and a full picture as the rating
 * changes. A touch or a fillInStars() call sets the count at once, while the pictures follow one
 * by one on the clock, so the tests read the count directly but advance time before judging
 * pictures. A touch that ends with at least one star is reported to the delegate, here a recorder.
 * A cancelled touch goes back to the last committed count unreported.
 */
#include "rider/Trip/RQReceiptStarsView.h"

#include "rider/Models/RQApplicationHooks.h"
#include "support/Taps.h"
#include "support/PlatformTest.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <string>

namespace tavo::test {
namespace {

using rider::RQReceiptStarsView;

// Reads the count from the view inside the callback, so the recorded values also show that the
// count is already final when the delegate is told.
class StarsRecorder : public rider::RQReceiptStarsViewDelegate {
public:
    std::vector<unsigned> selections;
    void starsSelected(RQReceiptStarsView& view) override { selections.push_back(view.currentStarCount()); }
};

class RQReceiptStarsViewTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        rider::RQInstallRiderApplicationHooks();
        window = platform::Window::create();
        window->makeKeyAndVisible();
        // 320 wide: the first star's left edge L is 54.
        stars = RQReceiptStarsView::create({ 0, 100, 320, 54 });
        window->addSubview(stars);
        recorder = std::make_shared<StarsRecorder>();
        stars->setDelegate(recorder);
    }
    void TearDown() override
    {
        window.reset();
        PlatformTest::TearDown();
    }
    // Which stars show the full picture now, as "FFE.." left to right.
    std::string pictures() const
    {
        // Compares image pointers, not pixels, so it relies on the full and the empty picture
        // being two different objects. A layer still waiting for its turn shows its old picture.
        std::string shown;
        for (const auto& layer : stars->starRatingLayers())
            shown += layer->contents() == stars->starFullImage() ? 'F' : 'E';
        return shown;
    }
    // The view starts at x 0, so window and view x are the same, and 127 is its middle height, 100
    // + 27.
    void touch(platform::TouchPhase phase, double x) { window->sendTouch(0, phase, { x, 127 }); }
    void settle() { clock().advance(1s); }

    std::shared_ptr<platform::Window> window;
    std::shared_ptr<RQReceiptStarsView> stars;
    std::shared_ptr<StarsRecorder> recorder;
};

TEST_F(RQReceiptStarsViewTest, PlacesFiveEmptyStarsCentredInTheView)
{
    ASSERT_EQ(stars->starRatingLayers().size(), 5U);
    // A star and its gap take 36 + 8 = 44, and the row of 212 is centred by (320 - 212) / 2 = 54.
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(stars->starRatingLayers()[i]->frame(), (platform::Rect { 54 + 44.0 * i, 10, 36, 36 }));
    EXPECT_EQ(pictures(), "EEEEE");
    EXPECT_EQ(stars->currentStarCount(), 0U);
}

TEST_F(RQReceiptStarsViewTest, ATouchChoosesStarsByItsHorizontalPlace)
{
    struct Case {
        double x;
        unsigned withoutStars;
        unsigned withStars;
    };
    // The count changes halfway through a gap: the first star ends at 90 and the second starts at
    // 98, so 93.9 gives 1 and 94 gives 2. The first star's range reaches 8 left of its edge, to
    // 46. Left of that the result is 0 with no stars shown and 1 once some are.
    const Case cases[] = {
        { 0, 0, 1 },
        { 45, 0, 1 },
        { 46, 1, 1 },
        { 47, 1, 1 },
        { 50, 1, 1 },
        { 93.9, 1, 1 },
        { 94, 2, 2 },
        { 138, 3, 3 },
        { 226, 5, 5 },
        { 300, 5, 5 },
        { 1000, 5, 5 },
    };
    for (const auto& c : cases) {
        // The result depends on the present count, which fillInStars() sets at once, so no
        // settle() is needed. It is a count from 0 to 5, not a zero-based index.
        stars->fillInStars(0);
        EXPECT_EQ(stars->_starIndexForX(c.x), c.withoutStars) << "x " << c.x;
        stars->fillInStars(3);
        EXPECT_EQ(stars->_starIndexForX(c.x), c.withStars) << "x " << c.x << " with stars shown";
    }
}

TEST_F(RQReceiptStarsViewTest, StarsFillLeftToRightAndEmptyRightToLeftTwentyFiveMillisecondsApart)
{
    stars->fillInStars(1);
    settle();
    ASSERT_EQ(pictures(), "FEEEE");

    stars->fillInStars(4);
    EXPECT_EQ(stars->currentStarCount(), 4U) << "the count changes at once";
    EXPECT_EQ(pictures(), "FEEEE");
    // Even the first picture waits for the clock: advancing by 0ms runs what is already due, which
    // fills the second star. The third and fourth follow at 25ms and 50ms.
    clock().advance(0ms);
    EXPECT_EQ(pictures(), "FFEEE");
    clock().advance(24ms);
    EXPECT_EQ(pictures(), "FFEEE");
    clock().advance(1ms);
    EXPECT_EQ(pictures(), "FFFEE");
    clock().advance(25ms);
    EXPECT_EQ(pictures(), "FFFFE");

    // Going down from 4 to 1 clears the fourth star first, then the third at 25ms and the second
    // at 50ms.
    stars->fillInStars(1);
    clock().advance(0ms);
    EXPECT_EQ(pictures(), "FFFEE");
    clock().advance(25ms);
    EXPECT_EQ(pictures(), "FFEEE");
    clock().advance(25ms);
    EXPECT_EQ(pictures(), "FEEEE");
}

TEST_F(RQReceiptStarsViewTest, AFastChangeOfMindEndsWithThePicturesOfTheLatestCount)
{
    struct Case {
        const char* what;
        std::vector<unsigned> counts;
        const char* expected;
    };
    const Case cases[] = {
        { "1, 5, 1", { 1, 5, 1 }, "FEEEE" },
        { "0, 3, 4", { 3, 4 }, "FFFFE" },
        { "5, 2, 5", { 5, 2, 5 }, "FFFFF" },
        { "4, 0", { 4, 0 }, "EEEEE" },
    };
    for (const auto& c : cases) {
        stars->fillInStars(0);
        settle();
        for (unsigned count : c.counts) {
            stars->fillInStars(count);
            // 10ms is shorter than the 25ms between stars, so the next count can arrive while
            // earlier changes are still pending. In 1, 5, 1 the leftover fills from the change to
            // 5 must not win over the last count.
            clock().advance(10ms);
        }
        settle();
        EXPECT_EQ(pictures(), c.expected) << c.what;
        EXPECT_EQ(stars->currentStarCount(), c.counts.back()) << c.what;
    }
}

TEST_F(RQReceiptStarsViewTest, AnOutOfRangeCountShowsFiveStars)
{
    stars->fillInStars(9);
    settle();
    EXPECT_EQ(stars->currentStarCount(), 5U);
    EXPECT_EQ(pictures(), "FFFFF");
}

TEST_F(RQReceiptStarsViewTest, TheDelegateHearsWhenATouchEndsEvenOnTheSameCount)
{
    touch(platform::TouchPhase::Began, 60);
    touch(platform::TouchPhase::Moved, 200);
    EXPECT_EQ(stars->currentStarCount(), 4U) << "the stars follow the finger";
    EXPECT_TRUE(recorder->selections.empty());
    // 150 lies in the third star's range, 138 to 182. The second touch begins and ends there too
    // and is still reported, hence two entries of 3.
    touch(platform::TouchPhase::Ended, 150);
    touch(platform::TouchPhase::Began, 150);
    touch(platform::TouchPhase::Ended, 150);
    EXPECT_EQ(recorder->selections, (std::vector<unsigned> { 3, 3 }));
}

TEST_F(RQReceiptStarsViewTest, ATouchEndingLeftOfTheRowWithNoStarsChoosesNothing)
{
    touch(platform::TouchPhase::Began, 10);
    touch(platform::TouchPhase::Ended, 10);
    EXPECT_EQ(stars->currentStarCount(), 0U);
    EXPECT_TRUE(recorder->selections.empty()) << "no rating of 0 stars reaches the receipt";

    // The touch at 100 shows 2 stars, so at x 10 the lowest count is 1 instead of 0, and that is a
    // rating to report.
    touch(platform::TouchPhase::Began, 100);
    touch(platform::TouchPhase::Moved, 10);
    touch(platform::TouchPhase::Ended, 10);
    EXPECT_EQ(recorder->selections, (std::vector<unsigned> { 1 })) << "once stars show, far left keeps one";
}

TEST_F(RQReceiptStarsViewTest, ACancelledTouchRestoresTheLastCommittedCountWithoutTellingTheDelegate)
{
    touch(platform::TouchPhase::Began, 300);
    touch(platform::TouchPhase::Cancelled, 300);
    EXPECT_EQ(stars->currentStarCount(), 0U);

    // 140 commits 3 stars. The next touch previews 5, and its cancel must return to 3 with no
    // second entry in the recorder.
    touch(platform::TouchPhase::Began, 140);
    touch(platform::TouchPhase::Ended, 140);
    touch(platform::TouchPhase::Began, 300);
    EXPECT_EQ(stars->currentStarCount(), 5U);
    touch(platform::TouchPhase::Cancelled, 300);
    settle();
    EXPECT_EQ(stars->currentStarCount(), 3U);
    EXPECT_EQ(pictures(), "FFFEE");
    EXPECT_EQ(recorder->selections, (std::vector<unsigned> { 3 }));
}

TEST_F(RQReceiptStarsViewTest, EachStarIsAnAccessibleButtonAndTheChosenOneIsSelected)
{
    EXPECT_FALSE(stars->isAccessibilityElement());
    ASSERT_EQ(stars->accessibilityElementCount(), 5U);
    const char* labels[] = { "1 star", "2 stars", "3 stars", "4 stars", "5 stars" };
    stars->fillInStars(2);
    for (std::size_t i = 0; i < 5; ++i) {
        const auto element = stars->accessibilityElementAtIndex(i);
        ASSERT_TRUE(element);
        EXPECT_TRUE(element->isAccessibilityElement());
        EXPECT_EQ(element->accessibilityLabel(), labels[i]);
        EXPECT_EQ(stars->indexOfAccessibilityElement(*element), static_cast<std::ptrdiff_t>(i));
        const auto selected = i == 1 ? platform::AccessibilityTrait::Selected : 0;
        EXPECT_EQ(element->accessibilityTraits(), platform::AccessibilityTrait::Button | selected) << labels[i];
        // This frame is in window coordinates: the view's y of 100 plus the star's 10 gives 110.
        EXPECT_EQ(stars->accessibilityFrameOfElement(i), (platform::Rect { 54 + 44.0 * i, 110, 36, 36 }));
    }
    // The view itself is not among its own elements, so the lookup gives -1.
    EXPECT_EQ(stars->indexOfAccessibilityElement(*stars), -1);
}

TEST_F(RQReceiptStarsViewTest, TappingAStarFoundByItsLabelChoosesIt)
{
    const auto element = platform::Accessibility::findByLabel(*window, "4 stars");
    ASSERT_TRUE(element);
    // The fourth star spans 186 to 222, inside the 182 to 226 that counts as 4, and a tap must
    // reach the delegate as a finished touch does.
    ASSERT_TRUE(tavo::test::tap(*element));
    EXPECT_EQ(recorder->selections, (std::vector<unsigned> { 4 }));
}

TEST_F(RQReceiptStarsViewTest, DrawsItsOwnStarsWhenThePicturesAreMissing)
{
    const auto directories = platform::Image::resourceDirectories();
    platform::Image::setResourceDirectories({});
    const auto drawn = RQReceiptStarsView::create({ 0, 0, 320, 54 });
    // Restored before the assertions, because a failed ASSERT returns at once and would leave the
    // directories empty.
    platform::Image::setResourceDirectories(directories);
    ASSERT_TRUE(drawn->starEmptyImage());
    ASSERT_TRUE(drawn->starFullImage());
    EXPECT_EQ(drawn->starEmptyImage()->size(), (platform::Size { 72, 72 }));
    EXPECT_NE(drawn->starEmptyImage(), drawn->starFullImage());
    // stars was created in SetUp() with the directories in place, so a size other than the drawn
    // 72 by 72 shows that it did not fall back to drawing.
    EXPECT_NE(stars->starEmptyImage()->size(), (platform::Size { 72, 72 })) << "the application's pictures are found";
}

} // namespace
} // namespace tavo::test
