/*
 * Checks how a navigation controller moves between plain and kit screens, when it puts a picture
 * behind them, and how two transition helpers behave. Most tests build a window through show(),
 * push or pop, then call settle() to move the test clock, so checks placed between those calls see
 * a slide that is still running. A push over a plain screen runs the hand-over slide and ends in
 * the slide-in hook, while a push from one kit screen to another takes the ordinary transition and
 * leaves the hook alone.
 */
#include "rider/UI/RQNavigationController.h"
#include "rider/UI/RQViewController.h"

#include "KitSnapshots.h"
#include "support/PlatformTest.h"
#include "support/Snapshots.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Renderer.h"
#include "rider/UI/RQTitleBar.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using platform::Animated;
using platform::Rect;
using rider::RQNavigationController;

// Plays the kit screen and records the flag of each viewDidSlideIn() call, so an empty list shows
// that the hook has not run and a single entry shows that it ran once.
class SlidingScreen : public rider::RQViewController {
public:
    std::vector<bool> slideIns;
    void viewDidSlideIn(bool animated) override { slideIns.push_back(animated); }
};

class NavigationTest : public tavo::test::PlatformTest {
protected:
    // Makes the controller the root of a 320 by 480 key window and runs pending work, so a test
    // starts from a shown root. The window is kept in the fixture so that it outlives this call.
    // Its width matters later: a screen that has slid out completely rests at x 320.
    std::shared_ptr<RQNavigationController> show(std::shared_ptr<platform::ViewController> root, int schema)
    {
        auto navigation = RQNavigationController::create(std::move(root), schema);
        window = platform::Window::create(Rect(0, 0, 320, 480));
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        runPending();
        return navigation;
    }

    // The clock moves before pending work runs, so that whatever falls due within the duration is
    // already due. Calls add up: two in a row reach the sum of both durations.
    void settle(platform::Duration duration)
    {
        clock().advance(duration);
        runPending();
    }

    std::shared_ptr<platform::Window> window;
};

// The push asks for no animation, yet the profile slides because the screen beneath it is a plain
// one. The flag still reaches the hook, which is why the recorded value is false although a slide
// took place.
TEST_F(NavigationTest, AKitScreenSlidesInOverAPlainScreenWhateverTheFlag)
{
    auto menu = std::make_shared<platform::ViewController>();
    auto navigation = show(menu, RQNavigationController::kBackgroundPicture);
    auto profile = std::make_shared<SlidingScreen>();
    navigation->pushViewController(profile, Animated::No);

    auto view = profile->view();
    EXPECT_EQ(navigation->topViewController(), profile);
    EXPECT_TRUE(menu->view()->superview()) << "the plain screen stays visible underneath";
    EXPECT_FALSE(view->isUserInteractionEnabled()) << "a tap just after the push is ignored";
    EXPECT_FALSE(navigation->backgroundImageView());

    // This step has to be shorter than the hand-over, or the hook would already have run when
    // slideIns is checked below.
    settle(RQNavigationController::kTouchesIgnoredAfterHandOver);
    EXPECT_TRUE(view->isUserInteractionEnabled());
    EXPECT_TRUE(profile->slideIns.empty()) << "still sliding";

    // Added to the step above, this takes the clock past the end of the slide.
    settle(RQNavigationController::kHandOverDuration);
    EXPECT_EQ(profile->slideIns, std::vector<bool> { false });
    EXPECT_EQ(view->frame().x(), 0);
    EXPECT_FALSE(menu->view()->superview()) << "removed once covered";
    ASSERT_TRUE(navigation->backgroundImageView());
    EXPECT_EQ(navigation->view()->subviews().front(), navigation->backgroundImageView());
}

// With kit screens on both sides the ordinary transition runs and isInTransition() reports it. The
// background is looked for after a further delay, once that transition has ended.
TEST_F(NavigationTest, KitScreensSlideOverEachOtherWithoutTheHook)
{
    auto first = std::make_shared<SlidingScreen>();
    auto navigation = show(first, RQNavigationController::kBackgroundPicture);
    auto second = std::make_shared<SlidingScreen>();
    navigation->pushViewController(second, Animated::Yes);
    EXPECT_TRUE(navigation->isInTransition());
    settle(rider::RQNavigationControllerSlideTransition::kDuration);
    EXPECT_FALSE(navigation->isInTransition());
    EXPECT_EQ(second->view()->frame().x(), 0);
    settle(RQNavigationController::kBackgroundDelayAfterPush);
    EXPECT_TRUE(navigation->backgroundImageView()) << "installed after the ordinary push";
    EXPECT_TRUE(first->slideIns.empty());
    EXPECT_TRUE(second->slideIns.empty());

    // Keeping the pointer lets the check after the pop tell the same picture view from a new one
    // that looks alike.
    auto background = navigation->backgroundImageView();
    navigation->popViewControllerAnimated(Animated::Yes);
    settle(rider::RQNavigationControllerSlideTransition::kDuration);
    EXPECT_EQ(navigation->backgroundImageView(), background) << "kept between kit screens";
    // The pop above already left the root on top, so here the call itself drops the background,
    // without a change of screen.
    navigation->popToRootViewControllerAnimated(Animated::No);
    EXPECT_FALSE(navigation->backgroundImageView());
}

TEST_F(NavigationTest, PoppingBackToAPlainScreenSlidesOutAndDropsTheBackground)
{
    auto menu = std::make_shared<platform::ViewController>();
    auto navigation = show(menu, RQNavigationController::kBackgroundPicture);
    auto profile = std::make_shared<SlidingScreen>();
    navigation->pushViewController(profile, Animated::Yes);
    settle(RQNavigationController::kHandOverDuration);
    EXPECT_EQ(profile->slideIns, std::vector<bool> { true });
    ASSERT_TRUE(navigation->backgroundImageView());

    // The stack changes at once and the view follows later: the menu is the top controller before
    // the clock moves, while the profile's view stays in place until its slide ends.
    EXPECT_EQ(navigation->popViewControllerAnimated(Animated::Yes), profile);
    EXPECT_FALSE(navigation->backgroundImageView());
    EXPECT_EQ(navigation->topViewController(), menu);
    EXPECT_EQ(profile->view()->superview(), navigation->view()) << "on top while it slides out";
    settle(RQNavigationController::kHandOverDuration);
    EXPECT_FALSE(profile->view()->superview());
    EXPECT_EQ(profile->view()->frame().x(), 320);
}

TEST_F(NavigationTest, TheBackgroundIsTheProfilePictureUnderTheKitsNoise)
{
    auto menu = std::make_shared<platform::ViewController>();
    auto navigation = show(menu, RQNavigationController::kBackgroundPicture);
    // As every kit screen shows it: the title bar in place of the platform's bar.
    navigation->setNavigationBarHidden(true);
    auto profile = std::make_shared<SlidingScreen>();
    navigation->pushViewController(profile, Animated::No);

    // Used for the temporary and the lasting background, which must look the same. A failed
    // ASSERT_EQ leaves just this lambda: it keeps front() from being called on an empty list, but
    // the test goes on.
    auto expectNoisyPicture = [](const platform::ImageView& background) {
        EXPECT_EQ(background.image(), platform::Image::named("bg_profile"));
        ASSERT_EQ(background.subviews().size(), 1U) << "the noise";
        const auto& noise = *background.subviews().front();
        EXPECT_EQ(noise.frame(), background.bounds());
        EXPECT_EQ(noise.backgroundColor().pattern, platform::Image::named("pattern_noise"));
        EXPECT_EQ(noise.autoresizingMask(),
            platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    };
    // While it slides in, the pushed screen carries a background of its own.
    auto temporary = std::dynamic_pointer_cast<platform::ImageView>(profile->view()->subviews().front());
    // The cast gives null if the first subview is not an image view, so the test stops here before
    // dereferencing it.
    ASSERT_TRUE(temporary);
    expectNoisyPicture(*temporary);

    settle(RQNavigationController::kHandOverDuration);
    ASSERT_TRUE(navigation->backgroundImageView());
    expectNoisyPicture(*navigation->backgroundImageView());
    profile->titleBar()->setTitle("Profile", false);
    // The title was set after the last settle(), so layout is brought up to date before the window
    // is rendered.
    window->layoutIfNeeded();
    tavo::test::expectLooksLike(
        *platform::Renderer::renderView(*window), tavo::test::kitSnapshots(), "navigation_background.png");
}

// The first push covers a plain screen and the second a kit screen, so both situations in which
// the other tests find a picture are tried with the schema that has none.
TEST_F(NavigationTest, WithoutBackgroundSchemaNoPictureIsInstalled)
{
    auto menu = std::make_shared<platform::ViewController>();
    auto navigation = show(menu, RQNavigationController::kBackgroundNone);
    navigation->pushViewController(std::make_shared<SlidingScreen>(), Animated::No);
    navigation->pushViewController(std::make_shared<SlidingScreen>(), Animated::No);
    settle(std::chrono::seconds(1));
    EXPECT_FALSE(navigation->backgroundImageView());
}

// Asks the controller directly for an animator, without a window or a root. Both screens are
// passed as null, so the operation alone decides the answer.
TEST_F(NavigationTest, OnlyPushesAndPopsGetTheSlide)
{
    auto navigation = RQNavigationController::create(nullptr, RQNavigationController::kBackgroundPicture);
    using Op = platform::NavigationOperation;
    for (auto [operation, slides] : std::vector<std::pair<Op, bool>> { { Op::Push, true }, { Op::Pop, true }, { Op::None, false } }) {
        auto animator = navigation->navigationControllerAnimationControllerForOperation(*navigation, operation, nullptr, nullptr);
        EXPECT_EQ(animator != nullptr, slides) << static_cast<int>(operation);
        // For Op::None the animator is null, the cast stays null and this block is skipped.
        if (auto slide = std::dynamic_pointer_cast<rider::RQNavigationControllerSlideTransition>(animator)) {
            EXPECT_EQ(slide->operation(), operation);
        }
    }
}

TEST_F(NavigationTest, AFramePreservingDismissalPutsThePresentingViewBack)
{
    auto presenting = std::make_shared<platform::ViewController>();
    window = platform::Window::create(Rect(0, 0, 320, 480));
    window->setRootViewController(presenting);
    window->makeKeyAndVisible();
    auto transitions = std::make_shared<rider::RQFramePreservingModalTransitioningDelegate>();

    struct Case {
        // Without a value the presenting view returns to the full window; with one it ends at
        // exactly that frame, here 260 points to the right.
        std::optional<Rect> frame;
        Rect expected;
    };
    for (const auto& c : { Case { std::nullopt, Rect(0, 0, 320, 480) }, Case { Rect(260, 0, 320, 480), Rect(260, 0, 320, 480) } }) {
        // The delegate and the presenting controller are reused by both rounds, so the frame is
        // set anew each time, even when it is nullopt.
        transitions->setFrameToPreserve(c.frame);
        auto presented = std::make_shared<platform::ViewController>();
        presented->setTransitioningDelegate(transitions);
        bool shown = false;
        presenting->presentViewController(presented, Animated::Yes, [&] { shown = true; });
        // Completes the presentation before the dismissal starts, and runs the completion while
        // the local it captures by reference still exists.
        settle(rider::RQFramePreservingModalAnimationController::kDuration);
        EXPECT_TRUE(shown);
        EXPECT_EQ(presented->view()->frame(), Rect(0, 0, 320, 480));

        presenting->dismissViewControllerAnimated(Animated::Yes);
        settle(rider::RQFramePreservingModalAnimationController::kDuration);
        EXPECT_FALSE(presenting->presentedViewController());
        EXPECT_EQ(presenting->view()->frame(), c.expected);
    }
}

} // namespace
