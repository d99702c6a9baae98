/*
 * Drives an image view through its setters and checks what it ends up showing. The still-image
 * tests read sizes and layer properties directly; the playback test moves the test clock forward
 * and asks which picture is displayed. One view serves the whole playback table, so a run is
 * stopped before the next one starts.
 */
#include "UITest.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"

using namespace platform;

namespace tavo::test {

class ImageViewTest : public UITest { };

TEST_F(ImageViewTest, SizesToItsImageAndShowsTheHighlightedOne)
{
    auto normal = Image::withColor(Color::red(), { 24, 16 });
    auto highlighted = Image::withColor(Color::blue(), { 24, 16 });
    auto view = ImageView::create(normal);
    EXPECT_EQ(view->frame().size, Size(24, 16));
    EXPECT_EQ(view->intrinsicContentSize(), Size(24, 16));
    EXPECT_EQ(view->layer()->contents(), normal);
    view->setHighlightedImage(highlighted);
    view->setHighlighted(true);
    EXPECT_EQ(view->layer()->contents(), highlighted);
    // The highlighted image is still set, yet the intrinsic size goes: it comes from the normal
    // image alone.
    view->setImage(nullptr);
    EXPECT_EQ(view->intrinsicContentSize(), Size(kNoIntrinsicMetric, kNoIntrinsicMetric));
}

TEST_F(ImageViewTest, ContentModeSetsTheLayersGravity)
{
    auto view = ImageView::create();
    view->setContentMode(ContentMode::ScaleAspectFill);
    EXPECT_EQ(view->layer()->contentsGravity(), ContentsGravity::ResizeAspectFill);
    view->setContentMode(ContentMode::BottomLeft);
    EXPECT_EQ(view->layer()->contentsGravity(), ContentsGravity::BottomLeft);
}

TEST_F(ImageViewTest, PlaysItsPictureSequenceOnTheClockThenRestsOnItsStillImage)
{
    const auto still = Image::withColor(Color::white());
    ImageView::Images frames;
    for (int i = 0; i < 3; ++i)
        frames.push_back(Image::withColor(Color::rgb(0.1 * i, 0, 0)));
    auto view = ImageView::create(still);
    view->setAnimationImages(frames);
    view->setAnimationDuration(300ms); // 100 ms a picture.

    struct Case {
        unsigned repeats;
        Duration at;
        std::shared_ptr<const Image> shown;
        bool animating;
    };
    // The picture index is the elapsed time over 100 ms, modulo 3: 400 ms gives 4, so frames[1]. A
    // counted run is over at exactly repeats times 300 ms, when the still image returns.
    const Case cases[] = {
        { 1, 0ms, frames[0], true },
        { 1, 100ms, frames[1], true },
        { 1, 299ms, frames[2], true },
        { 1, 300ms, still, false },
        { 2, 400ms, frames[1], true },
        { 2, 600ms, still, false },
        { 0, 10'050ms, frames[1], true }, // Picture 100 of an endless run.
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.repeats) + " repeats, at " + std::to_string(c.at.count()) + " ns");
        view->setAnimationRepeatCount(c.repeats);
        view->startAnimating();
        clock().advance(c.at);
        // Compares shared pointers, so the very same image object must be shown, not just one of
        // equal colour.
        EXPECT_EQ(view->displayedImage(), c.shown);
        EXPECT_EQ(view->isAnimating(), c.animating);
        // Stopping puts the still image back even in the middle of a run.
        view->stopAnimating();
        EXPECT_EQ(view->displayedImage(), still);
    }
    // Without pictures there is nothing to play.
    view->setAnimationImages({});
    view->startAnimating();
    EXPECT_FALSE(view->isAnimating());
}

} // namespace tavo::test
