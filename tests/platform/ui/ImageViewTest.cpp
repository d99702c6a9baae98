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

} // namespace tavo::test
