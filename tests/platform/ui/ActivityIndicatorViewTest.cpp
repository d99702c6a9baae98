/*
 * Checks that a spinner stays hidden until it is started, keeps a layer animation running while it
 * spins, and hides with no animation left once stopped.
 */
#include "UITest.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Layer.h"

using namespace platform;

namespace tavo::test {

class ActivityIndicatorViewTest : public UITest { };

TEST_F(ActivityIndicatorViewTest, SpinsWhileAnimatingAndHidesWhenStopped)
{
    auto spinner = ActivityIndicatorView::create(ActivityIndicatorView::Style::WhiteLarge);
    window().addSubview(spinner);
    EXPECT_EQ(spinner->bounds().size, Size(37, 37));
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    EXPECT_FALSE(Layer::layersWithRunningAnimations().empty());
    // A long wait shows that the spin does not end by itself.
    clock().advance(10s);
    EXPECT_TRUE(spinner->isAnimating());
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_TRUE(Layer::layersWithRunningAnimations().empty());
}

} // namespace tavo::test
