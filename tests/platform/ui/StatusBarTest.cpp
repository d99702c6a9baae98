/*
 * Checks who decides the look of the shared status bar. At first the application does, through
 * setHidden and setStyle, and a controller's wishes change nothing. Once view-controller-based
 * appearance is switched on, the bar follows the controllers under the window's root, and the
 * direct setters lose their effect. The tests change a controller's preferences, ask for an update
 * where one is needed, and read the result back from the bar.
 */
#include "UITest.h"

#include "platform/ui/Screen.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace tavo::test {

namespace {

// A controller whose answers are plain fields, so a test can change a preference without telling
// the bar. A null styleChild means the controller answers for its own style.
class Preferring : public ViewController {
public:
    StatusBarStyle style { StatusBarStyle::Default };
    bool hidden { false };
    std::shared_ptr<ViewController> styleChild;
    StatusBarStyle preferredStatusBarStyle() const override { return style; }
    bool prefersStatusBarHidden() const override { return hidden; }
    std::shared_ptr<ViewController> childViewControllerForStatusBarStyle() const override
    {
        return styleChild;
    }
};

} // namespace

class StatusBarTest : public UITest {
protected:
    StatusBar& bar() { return StatusBar::shared(); }
};

TEST_F(StatusBarTest, TheApplicationSetsStyleAndVisibility)
{
    EXPECT_FALSE(bar().isHidden());
    EXPECT_EQ(bar().style(), StatusBarStyle::Default);
    EXPECT_EQ(bar().frame(), Rect(0, 0, 375, StatusBar::kHeight));

    bar().setHidden(true, StatusBarAnimation::Fade);
    EXPECT_TRUE(bar().isHidden());
    EXPECT_EQ(bar().lastAnimation(), StatusBarAnimation::Fade);
    // A hidden bar takes up no room: its frame is empty instead of keeping the 375-point width.
    EXPECT_EQ(bar().frame(), Rect());
    bar().setStyle(StatusBarStyle::LightContent, Animated::Yes);
    EXPECT_EQ(bar().style(), StatusBarStyle::LightContent);

    // A controller's preferences are only asked for while the controllers decide.
    auto controller = std::make_shared<Preferring>();
    window().setRootViewController(controller);
    controller->setNeedsStatusBarAppearanceUpdate();
    EXPECT_TRUE(bar().isHidden());
    EXPECT_EQ(bar().style(), StatusBarStyle::LightContent);
}

TEST_F(StatusBarTest, WhenControllersDecideTheOneOnScreenIsAsked)
{
    auto root = std::make_shared<Preferring>();
    window().setRootViewController(root);
    bar().setViewControllerBasedAppearance(true);

    root->hidden = true;
    root->style = StatusBarStyle::LightContent;
    EXPECT_FALSE(bar().isHidden()); // Not until asked to update.
    root->setNeedsStatusBarAppearanceUpdate();
    EXPECT_TRUE(bar().isHidden());
    EXPECT_EQ(bar().style(), StatusBarStyle::LightContent);

    // A child may speak for its parent, and a presented controller for whatever it covers.
    auto child = std::make_shared<Preferring>();
    root->styleChild = child;
    root->setNeedsStatusBarAppearanceUpdate();
    // The style now comes from the child, still Default, while visibility stays with root, because
    // only the style is handed on.
    EXPECT_EQ(bar().style(), StatusBarStyle::Default);
    EXPECT_TRUE(bar().isHidden());
    auto presented = std::make_shared<Preferring>();
    root->presentViewController(presented, Animated::No);
    // The presented controller does not hide the bar; presenting and dismissing refresh it without
    // a call to setNeedsStatusBarAppearanceUpdate.
    EXPECT_FALSE(bar().isHidden());
    root->dismissViewControllerAnimated(Animated::No);
    EXPECT_TRUE(bar().isHidden());

    // Direct requests are then ignored, and say so.
    bar().setHidden(false);
    EXPECT_TRUE(bar().isHidden());
    EXPECT_NE(loggedLines().back().find("ignored"), std::string::npos);
}

} // namespace tavo::test
