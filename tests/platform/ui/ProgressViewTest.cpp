/*
 * Drives a progress view through setProgress and reads back its bar, the last subview: a plain
 * change sets the frame at once, an animated one lets the presentation layer catch up as the test
 * clock moves.
 */
#include "UITest.h"

#include "platform/ui/ProgressView.h"

using namespace platform;

namespace tavo::test {

class ProgressViewTest : public UITest { };

TEST_F(ProgressViewTest, TheBarCoversTheShareDone)
{
    auto progress = addView<ProgressView>({ 10, 10, 200, 2 });
    progress->setProgress(0.25);
    window().layoutIfNeeded();
    auto bar = progress->subviews().back();
    EXPECT_EQ(bar->frame(), Rect(0, 0, 50, 2));
    // Above the range: 3 is cut to 1, so the value reads 100%.
    progress->setProgress(3);
    EXPECT_EQ(progress->progress(), 1);
    EXPECT_EQ(progress->accessibilityValue(), "100%");
}

TEST_F(ProgressViewTest, AnAnimatedChangeGrowsTheBarOverTime)
{
    auto progress = addView<ProgressView>({ 10, 10, 200, 2 });
    window().layoutIfNeeded();
    progress->setProgress(0.5, Animated::Yes);
    auto bar = progress->subviews().back();
    EXPECT_EQ(bar->frame().width(), 100) << "the model is final at once";
    EXPECT_LT(bar->layer()->presentationLayer()->frame().width(), 1);
    clock().advance(1s);
    EXPECT_EQ(bar->layer()->presentationLayer()->frame().width(), 100);
}

} // namespace tavo::test
