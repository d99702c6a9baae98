/*
 * Checks a status bar controller, a badge view and a banner controller through the frames, flags
 * and pictures they produce. The first fixture fills the settings seam with closures over a map,
 * so a test can see what the controller stores and reads back. The second builds a 320 by 480
 * window with a view for a banner to hide behind. Animated steps finish when a test moves the
 * clock and runs the pending work, while unanimated ones take effect within the call.
 */
#include "rider/UI/RQBadgeView.h"
#include "rider/UI/RQBannerViewController.h"
#include "rider/UI/RQStatusBarController.h"
#include "rider/UI/RQUserDefaultsRiderSeam.h"
#include "rider/UI/ViewAdditions.h"

#include "support/PlatformTest.h"

#include "platform/foundation/SharedInstances.h"
#include "support/Snapshots.h"
#include "KitSnapshots.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

namespace {

using platform::Rect;
using platform::StatusBar;
using platform::StatusBarStyle;
using rider::RQStatusBarController;

const std::filesystem::path kSnapshots = tavo::test::kitSnapshots();

// The seam's closures capture this fixture, so they may be called only while it lives. The tests
// also count on sharedInstance giving them a controller that no earlier test has changed, since
// they check its starting state.
class StatusBarBannerBadgeTest : public tavo::test::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        auto& defaults = rider::RQUserDefaultsRiderSeam::shared();
        // Looks the key up with find, so reading a missing key gives nullopt and leaves no empty
        // entry behind in the map.
        defaults.objectForKey = [this](const std::string& key) -> std::optional<platform::Json> {
            auto found = settings.find(key);
            return found == settings.end() ? std::nullopt : std::optional(found->second);
        };
        defaults.setObjectForKey = [this](const platform::Json& value, const std::string& key) { settings[key] = value; };
        // Counts the flushes, so a test can tell a value that was merely set from one that was
        // also synchronized.
        defaults.synchronize = [this] { ++synchronizations; };
    }

    std::map<std::string, platform::Json> settings;
    int synchronizations { 0 };
};

// Fetching the controller is enough to hide the shared bar: both checks come before any call that
// changes it.
TEST_F(StatusBarBannerBadgeTest, TheFirstUseHidesTheBarUntilAScreenAsksForIt)
{
    auto controller = RQStatusBarController::sharedInstance();
    EXPECT_TRUE(controller->isStatusBarHidden());
    EXPECT_TRUE(StatusBar::shared().isHidden());
    controller->setStatusBarHidden(false, platform::StatusBarAnimation::Fade);
    EXPECT_FALSE(StatusBar::shared().isHidden());
    EXPECT_EQ(StatusBar::shared().lastAnimation(), platform::StatusBarAnimation::Fade);
    EXPECT_EQ(controller->fakeScreenshotWindow(), nullptr) << "no fake bar, nor its pictures, while the switch is off";
    // With the fake bar off, the controller passes on the real bar's frame. With it on, the frame
    // is worked out from the fake window instead.
    EXPECT_EQ(controller->statusBarFrame(), StatusBar::shared().frame());

    controller->setStatusBarHidden(true);
    controller->setStatusBarStyle(StatusBarStyle::LightContent);
    EXPECT_TRUE(StatusBar::shared().isHidden()) << "a change of style keeps the bar hidden";
}

// There is one slot for a temporary style, not a stack: a second one replaces the first, and a
// single removal uncovers the base style.
TEST_F(StatusBarBannerBadgeTest, ATemporaryStyleLiesOverTheBaseStyle)
{
    auto controller = RQStatusBarController::sharedInstance();
    struct Step {
        const char* what;
        std::function<void()> apply;
        StatusBarStyle shown;
    };
    // The steps build on each other, so their order matters. The base set in the third step stays
    // covered until the fifth removes the temporary style. The sixth proves that the removal
    // worked: a light temporary style left in place would still cover the dark base.
    const std::vector<Step> steps {
        { "base light", [&] { controller->setStatusBarStyle(StatusBarStyle::LightContent); }, StatusBarStyle::LightContent },
        { "temporary dark", [&] { controller->setTemporaryStatusBarStyle(StatusBarStyle::Default, true); }, StatusBarStyle::Default },
        { "base set under it", [&] { controller->setStatusBarStyle(StatusBarStyle::LightContent, true); }, StatusBarStyle::Default },
        { "second temporary replaces the first",
            [&] { controller->setTemporaryStatusBarStyle(StatusBarStyle::LightContent, false); }, StatusBarStyle::LightContent },
        { "one removal restores the base", [&] { controller->removeTemporaryStatusBarStyleAnimated(true); },
            StatusBarStyle::LightContent },
        { "base dark", [&] { controller->setStatusBarStyle(StatusBarStyle::Default); }, StatusBarStyle::Default },
    };
    for (const auto& step : steps) {
        step.apply();
        EXPECT_EQ(StatusBar::shared().style(), step.shown) << step.what;
        EXPECT_EQ(controller->effectiveStatusBarStyle(), step.shown) << step.what;
    }
}

TEST_F(StatusBarBannerBadgeTest, TheFakeBarStandsInForTheRealOne)
{
    auto controller = RQStatusBarController::sharedInstance();
    EXPECT_FALSE(controller->fakeStatusBarEnabled());
    controller->setFakeStatusBarEnabled(true);
    // The switch is kept as a JSON true in the rider's settings, and setting it flushes them once.
    EXPECT_EQ(settings.at("fake-status-bar"), platform::Json(true));
    EXPECT_EQ(synchronizations, 1);

    controller->setStatusBarHidden(false);
    auto window = controller->fakeScreenshotWindow();
    EXPECT_TRUE(StatusBar::shared().isHidden()) << "never the real bar";
    EXPECT_FALSE(window->isHidden());
    // The fake window has to lie above the status bar level to take the place of the real bar,
    // which stays hidden throughout.
    EXPECT_GT(window->windowLevel(), platform::Window::kLevelStatusBar);
    EXPECT_EQ(controller->statusBarFrame(), Rect(0, 0, window->frame().width(), 20));

    controller->setStatusBarHidden(true);
    EXPECT_TRUE(window->isHidden());
    EXPECT_TRUE(StatusBar::shared().isHidden());

    // The bar has to be showing again, and laid out, before its picture is taken.
    controller->setStatusBarHidden(false);
    window->layoutIfNeeded();
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*window), kSnapshots, "fake_status_bar_dark_content.png");
    controller->setTemporaryStatusBarStyle(StatusBarStyle::LightContent, false);
    // Light content needs a dark ground to show up in the picture.
    window->setBackgroundColor(platform::Color::black());
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*window), kSnapshots, "fake_status_bar_light_content.png");
}

TEST_F(StatusBarBannerBadgeTest, WithoutARiderTheFakeBarIsOff)
{
    // No rider's settings to reach: the seam as nothing has filled it.
    platform::SharedInstances::destroy<rider::RQUserDefaultsRiderSeam>();
    // Destroying the shared seam dropped the closures that SetUp had put in, so all three are
    // named here as unset before the controller reaches for them.
    for (const char* seam : { "RQUserDefaultsRiderSeam.objectForKey", "RQUserDefaultsRiderSeam.setObjectForKey",
             "RQUserDefaultsRiderSeam.synchronize" })
        expectUnsetSeam(seam);
    auto controller = RQStatusBarController::sharedInstance();
    controller->setFakeStatusBarEnabled(true);
    EXPECT_FALSE(controller->fakeStatusBarEnabled());
    // Nothing reads this map any more, as the closures over it went with the old seam. A value
    // under the right key therefore can't turn the fake bar on.
    settings["fake-status-bar"] = "yes";
    EXPECT_FALSE(controller->fakeStatusBarEnabled());
}

TEST_F(StatusBarBannerBadgeTest, TheBadgeFollowsItsText)
{
    auto holder = platform::View::create({ 0, 0, 120, 40 });
    holder->setBackgroundColor(platform::Color::white());
    auto badge = rider::RQBadgeView::create();
    // Without this, constraints made from the badge's empty starting frame would compete with
    // those that give it its size.
    badge->setTranslatesAutoresizingMaskIntoConstraints(false);
    holder->addSubview(badge);
    // Only the left and top edges are pinned, so the width and height checked below come from the
    // badge itself.
    platform::LayoutConstraint::activate({
        platform::LayoutConstraint::create(badge, platform::LayoutAttribute::Left, platform::LayoutRelation::Equal, holder,
            platform::LayoutAttribute::Left, 1, 10),
        platform::LayoutConstraint::create(badge, platform::LayoutAttribute::Top, platform::LayoutRelation::Equal, holder,
            platform::LayoutAttribute::Top, 1, 10),
    });

    badge->textLabel()->setText("12");
    holder->layoutIfNeeded();
    // The label is measured rather than given a fixed number, so the check holds for whatever font
    // the badge uses. The badge adds 5 points on either side, 10 in all.
    const double labelWidth = badge->textLabel()->intrinsicContentSize().width;
    EXPECT_EQ(badge->frame().height(), 17);
    EXPECT_NEAR(badge->frame().width(), labelWidth + 10, 0.5);
    EXPECT_NEAR(badge->textLabel()->frame().x(), 5, 0.5);
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*holder), kSnapshots, "badge_count.png");

    badge->textLabel()->setText("");
    holder->layoutIfNeeded();
    EXPECT_EQ(badge->textLabel()->frame().x(), 0) << "no margin without text";
    EXPECT_EQ(badge->textLabel()->frame().width(), badge->frame().width());
}

// The concealing view spans y 100 to 150 of the container. A banner 40 points high fits behind it,
// which gives the frames in the tests their numbers.
class BannerTest : public tavo::test::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        window = platform::Window::create(Rect(0, 0, 320, 480));
        window->setRootViewController(parent);
        window->makeKeyAndVisible();
        container = parent->view();
        concealing = platform::View::create({ 0, 100, 320, 50 });
        container->addSubview(concealing);
        content = platform::View::create();
        content->setBackgroundColor(platform::Color::black());
        // The content is created without a frame, so this constraint is what makes the banner 40
        // points high.
        content->addConstraint(platform::LayoutConstraint::create(
            content, platform::LayoutAttribute::Height, platform::LayoutRelation::Equal, 40));
    }

    std::shared_ptr<platform::ViewController> parent = std::make_shared<platform::ViewController>();
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::View> container;
    std::shared_ptr<platform::View> concealing;
    std::shared_ptr<platform::View> content;
};

TEST_F(BannerTest, AnAboveBannerComesOutFromBehindItsConcealingView)
{
    // The concealing view's top is at 100. Showing, the banner ends there and starts at 100 - 40 =
    // 60; hidden, it starts at 100 and lies behind the concealing view.
    auto banner = rider::RQBannerViewController::create(content, rider::RQBannerViewController::kPresentAbove, "surge");
    std::optional<bool> presented;
    banner->presentInViewController(parent, container, concealing, true, std::chrono::milliseconds(0),
        [&](bool finished) { presented = finished; });
    auto view = banner->view();
    EXPECT_EQ(banner->parentViewController(), parent);
    auto& subviews = container->subviews();
    EXPECT_EQ(std::find(subviews.begin(), subviews.end(), view) + 1, std::find(subviews.begin(), subviews.end(), concealing))
        << "just below the concealing view";
    // Checks that the optional is still empty: the completion has not run, whatever value it would
    // bring. Even with no delay, the animation needs the clock to move.
    EXPECT_FALSE(presented);

    clock().advance(rider::defaultAnimationSpeed());
    runPending();
    EXPECT_EQ(presented, true);
    EXPECT_TRUE(banner->isShowing());
    EXPECT_EQ(view->frame(), Rect(0, 60, 320, 40)) << "showing: bottom on the concealing view's top";
    EXPECT_EQ(content->frame(), Rect(0, 0, 320, 40));
    EXPECT_EQ(banner->analyticsPageName(), "surge");
    EXPECT_TRUE(banner->titleBarHidden());

    // An unanimated hide moves the frame before the call returns, so no clock step is needed. An
    // empty completion is accepted.
    banner->hide(false, std::chrono::milliseconds(0), {});
    EXPECT_EQ(view->frame(), Rect(0, 100, 320, 40)) << "hidden: top on the concealing view's top";
}

TEST_F(BannerTest, ABelowBannerWithoutConcealingViewUsesTheContainerEdge)
{
    auto banner = rider::RQBannerViewController::create(content, rider::RQBannerViewController::kPresentBelow, "notice");
    // With no concealing view the container's bottom edge at 480 is the reference, and the banner
    // goes on top of the other subviews. Showing puts its top at 480; hiding puts it at 480 - 40 =
    // 440.
    banner->presentInViewController(parent, container, nullptr, false, std::chrono::milliseconds(0), {});
    EXPECT_TRUE(banner->isShowing()) << "without animation at once";
    EXPECT_EQ(banner->view()->frame(), Rect(0, 480, 320, 40)) << "top on the container's bottom";
    EXPECT_EQ(container->subviews().back(), banner->view());
    banner->hide(false, std::chrono::milliseconds(0), {});
    EXPECT_EQ(banner->view()->frame(), Rect(0, 440, 320, 40)) << "bottom on the container's bottom";
}

TEST_F(BannerTest, RemovingRunsTheCompletionOnceTheBannerHasLeft)
{
    auto banner = rider::RQBannerViewController::create(content, rider::RQBannerViewController::kPresentAbove, "surge");
    banner->presentInViewController(parent, container, concealing, false, std::chrono::milliseconds(0), {});
    auto view = banner->view();
    bool removed = false;
    // The checks inside the completion pin the order: view, parent and container are already let
    // go when it runs. The flag shows that it ran at all, without which these checks would pass
    // unseen.
    banner->removeFromParentViewController(true, std::chrono::milliseconds(100), [&](bool finished) {
        removed = true;
        EXPECT_TRUE(finished);
        EXPECT_FALSE(view->superview());
        EXPECT_FALSE(banner->parentViewController());
        EXPECT_FALSE(banner->containerView());
    });
    // The delay and the hide run one after the other, so the clock moves in two steps. The first
    // uses up the 100 ms delay, the second the animation.
    clock().advance(std::chrono::milliseconds(100));
    EXPECT_FALSE(removed) << "still hiding after the delay";
    clock().advance(rider::defaultAnimationSpeed());
    runPending();
    EXPECT_TRUE(removed);
    EXPECT_FALSE(banner->isShowing());
    EXPECT_TRUE(parent->childViewControllers().empty());
}

} // namespace
