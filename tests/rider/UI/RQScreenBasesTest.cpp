/*
 * Tests the base classes for screens: the single analytics impression, the title bar they carry,
 * and the modal variant with its delegate and close button. The fixture replaces the shared
 * analytics callback with one that records names, and show() puts a screen in a window and lets
 * its appearance finish. Small subclasses supply what a test needs to vary, such as a name that
 * can change or an appearance override that skips the base. Most title bar checks need the view
 * loaded first, since the bar does not exist before that.
 */
#include "rider/UI/RQAnalyticsRiderSeam.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQModalViewController.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include "KitSnapshots.h"
#include "support/PlatformTest.h"
#include "support/Snapshots.h"
#include "support/Taps.h"

#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using rider::RQAnalyticsEventType;

// The impression name can be set or changed by a test at any time; left unset, the screen has
// nothing to register.
class NamedScreen : public rider::RQViewController {
public:
    std::optional<std::string> name;
    std::optional<std::string> analyticsImpressionEventName() const override { return name; }
};

// An override that forgets to call the base.
class ForgetfulScreen : public NamedScreen {
public:
    void viewDidAppear(bool) override { }
};

// A screen that answers its title bar and counts the re-lays of its constraints.
class AnsweringScreen : public NamedScreen, public rider::RQTitleBarDelegate {
public:
    int leftTaps { 0 };
    int constraintUpdates { 0 };
    void leftTitleBarButtonTouchUpInside(rider::RQTitleBar&) override { ++leftTaps; }
    void updateViewConstraints() override
    {
        // The base still does its own part; the override only adds the count.
        NamedScreen::updateViewConstraints();
        ++constraintUpdates;
    }
};

// Holds the window that shows the screens and the impression names in the order they were
// registered.
class ScreenBasesTest : public tavo::test::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // The seam is a shared object, so the callback is set again before each test. This also
        // undoes the null that one of the tests leaves in it.
        rider::RQAnalyticsRiderSeam::shared().registerEvent = [this](RQAnalyticsEventType type, const std::string& name) {
            // Checked inside the callback, so an event of another type fails whichever test sends
            // it.
            EXPECT_EQ(type, RQAnalyticsEventType::Impression);
            impressions.push_back(name);
        };
        window = platform::Window::create();
    }

    // Runs the queued work before returning, so a caller can check the effects of the appearance
    // straight away.
    void show(const std::shared_ptr<platform::ViewController>& screen)
    {
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        runPending();
    }

    std::vector<std::string> impressions;
    std::shared_ptr<platform::Window> window;
};

TEST_F(ScreenBasesTest, AScreenCoveredAndUncoveredRegistersOneImpression)
{
    auto screen = std::make_shared<NamedScreen>();
    screen->name = "receipt";
    show(screen);
    EXPECT_EQ(impressions, std::vector<std::string> { "receipt" });

    // The covering screen has no name and so adds nothing itself. A second entry in the list could
    // then only come from the first screen registering again on its return.
    screen->presentViewController(std::make_shared<NamedScreen>(), platform::Animated::No);
    runPending();
    EXPECT_FALSE(screen->isVisible());
    EXPECT_FALSE(screen->lastPageName()) << "cleared as the screen leaves";
    screen->dismissViewControllerAnimated(platform::Animated::No);
    runPending();
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(impressions, std::vector<std::string> { "receipt" });
}

TEST_F(ScreenBasesTest, ANameThatComesLaterIsRegisteredOnceAndLaterNamesAreNot)
{
    auto screen = std::make_shared<NamedScreen>();
    // The screen appears without a name, which registers nothing and does not use up its one
    // impression.
    show(screen);
    EXPECT_TRUE(impressions.empty());
    EXPECT_FALSE(screen->impressionLogged()) << "a later call may still register";

    screen->name = "looking";
    screen->logImpression();
    // This name comes too late: "looking" has already taken the one impression, and lastPageName()
    // keeps it too.
    screen->name = "confirming";
    screen->logImpression();
    EXPECT_EQ(impressions, std::vector<std::string> { "looking" });
    EXPECT_EQ(screen->lastPageName(), "looking");
}

TEST_F(ScreenBasesTest, NothingIsRegisteredOffScreenOrWithoutTheBaseAppearance)
{
    auto hidden = std::make_shared<NamedScreen>();
    hidden->name = "splash";
    // The screen has a name but was never put in a window, so even a direct call is refused and
    // the flag stays false.
    hidden->logImpression();
    EXPECT_FALSE(hidden->impressionLogged());

    auto forgetful = std::make_shared<ForgetfulScreen>();
    forgetful->name = "sign_in";
    // This screen has a name and is on screen, so the skipped base viewDidAppear is what keeps the
    // impression away.
    show(forgetful);
    EXPECT_TRUE(impressions.empty());

    // An empty callback must not break the appearance. The screen marks its impression as logged
    // whether or not someone receives it.
    rider::RQAnalyticsRiderSeam::shared().registerEvent = nullptr;
    auto unheard = std::make_shared<NamedScreen>();
    unheard->name = "select_country";
    show(unheard);
    EXPECT_TRUE(unheard->impressionLogged()) << "without analytics the screen still counts its one impression";
}

TEST_F(ScreenBasesTest, TheTitleBarSpansTheTopAndFollowsItsHiddenState)
{
    auto screen = std::make_shared<NamedScreen>();
    EXPECT_FALSE(screen->titleBar()) << "none before the view loads";
    show(screen);
    auto bar = screen->titleBar();
    ASSERT_TRUE(bar);
    // Constraints become frames in a layout pass, so one is forced before the frame is read.
    window->layoutIfNeeded();
    EXPECT_EQ(bar->frame(), platform::Rect(0, 0, window->bounds().width(), rider::RQTitleBar::height()));

    screen->setTitleBarHidden(true);
    EXPECT_TRUE(bar->isHidden());
    // Read with no layout call in between: hiding the bar must collapse its height at once.
    EXPECT_EQ(bar->frame().height(), 0);
    // The new view lands in front of the bar. The appearance call is then made by hand to see the
    // bar moved to the front again.
    screen->view()->addSubview(platform::View::create());
    screen->viewWillAppear(false);
    EXPECT_EQ(screen->view()->subviews().back(), bar) << "brought to the front on appearance";
}

TEST_F(ScreenBasesTest, TheBarIsLaidOutForTheWidthOfTheScreensView)
{
    for (platform::Size size : { platform::Screen::kSize320x568, platform::Screen::kSize414x736 }) {
        SCOPED_TRACE(size.width);
        // Set before the window is created, so that the window and the screen's view start at this
        // size.
        platform::Screen::main().setSize(size);
        window = platform::Window::create();
        auto screen = std::make_shared<NamedScreen>();
        show(screen);
        window->layoutIfNeeded();
        auto bar = screen->titleBar();
        EXPECT_EQ(bar->frame().width(), size.width);
        EXPECT_EQ(bar->rightButton()->frame().maxX(), size.width) << "the right button at the right edge";
        // The title label leaves 128 points of the width free: 320 - 128 = 192 and 414 - 128 =
        // 286.
        EXPECT_EQ(bar->titleLabel()->frame().width(), size.width - 128);
    }

    // The screen changes size under a loaded screen: the window and the view follow, and so do
    // the bar's parts.
    platform::Screen::main().setSize(platform::Screen::kSize375x667);
    window->setFrame(platform::Screen::main().bounds());
    window->layoutIfNeeded();
    // The root is still the screen from the last pass of the loop, so a bar laid out for 414
    // points has to shrink to 375.
    auto bar = std::dynamic_pointer_cast<NamedScreen>(window->rootViewController())->titleBar();
    EXPECT_EQ(bar->frame().width(), 375);
    EXPECT_EQ(bar->rightButton()->frame().maxX(), 375);
    EXPECT_EQ(bar->titleLabel()->frame().width(), 375 - 128);
    // The logo is found by its position among the subviews, so a change in the order they are
    // added breaks this check.
    EXPECT_NEAR(bar->subviews()[1]->frame().midX(), 375 / 2.0, 0.5) << "the logo in the middle";
}

TEST_F(ScreenBasesTest, APushedKitScreenContinuesTheBarOfTheKitScreenBelow)
{
    auto below = std::make_shared<NamedScreen>();
    auto navigation = platform::NavigationController::create(below);
    show(navigation);
    // Set before the second screen loads its view, so that its bar can take the schema over. Above
    // a plain root a bar has the picture schema, as a later test shows, so white must come from
    // here.
    below->titleBar()->setBackgroundSchema(rider::RQTitleBar::kBackgroundSchemaWhite);

    auto pushed = std::make_shared<NamedScreen>();
    navigation->pushViewController(pushed, platform::Animated::No);
    // The title bar exists only once the view is loaded.
    pushed->loadViewIfNeeded();
    EXPECT_EQ(pushed->titleBar()->backgroundSchema(), rider::RQTitleBar::kBackgroundSchemaWhite);
}

TEST_F(ScreenBasesTest, OnlyAScreenThatAnswersTheBarBecomesItsDelegate)
{
    auto answering = std::make_shared<AnsweringScreen>();
    show(answering);
    // The bar holds its delegate weakly, so it is locked before the comparison.
    EXPECT_EQ(answering->titleBar()->delegate().lock().get(), answering.get());
    answering->titleBar()->setLeftButtonVisible(true); // as a screen with a back button has it
    ASSERT_TRUE(tavo::test::tap(*answering->titleBar()->leftButton()));
    EXPECT_EQ(answering->leftTaps, 1);

    auto silent = std::make_shared<NamedScreen>();
    show(silent);
    // NamedScreen does not implement the bar's delegate interface, so the weak reference stays
    // empty.
    EXPECT_TRUE(silent->titleBar()->delegate().expired());
    silent->titleBar()->setLeftButtonVisible(true);
    ASSERT_TRUE(tavo::test::tap(*silent->titleBar()->leftButton())); // goes nowhere
}

TEST_F(ScreenBasesTest, AHiddenBarSetBeforeTheViewLoadsTakesEffectAtTheFirstLayout)
{
    auto screen = std::make_shared<AnsweringScreen>();
    // There is no bar yet, so the hidden state has to be remembered and applied once show() loads
    // the view.
    screen->setTitleBarHidden(true);
    EXPECT_EQ(screen->constraintUpdates, 0) << "nothing to re-lay without a view";
    show(screen);
    window->layoutIfNeeded();
    auto bar = screen->titleBar();
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(bar->frame().height(), 0);

    // Taken as a baseline, because showing and laying out the screen may already have raised the
    // count.
    const int updates = screen->constraintUpdates;
    screen->setTitleBarHidden(false);
    EXPECT_FALSE(bar->isHidden());
    // Again read without a layout call: showing the bar restores its height at once.
    EXPECT_EQ(bar->frame().height(), rider::RQTitleBar::height());
    EXPECT_GT(screen->constraintUpdates, updates) << "screens re-lay what hangs on the bar";
}

TEST_F(ScreenBasesTest, APlainRootLeavesThePushedBarWithThePictureBackground)
{
    // The root is a plain platform controller with no title bar whose look could be continued.
    auto navigation = platform::NavigationController::create(std::make_shared<platform::ViewController>());
    show(navigation);
    auto pushed = std::make_shared<NamedScreen>();
    navigation->pushViewController(pushed, platform::Animated::No);
    pushed->loadViewIfNeeded();
    EXPECT_EQ(pushed->titleBar()->backgroundSchema(), rider::RQTitleBar::kBackgroundSchemaPicture);
}

TEST_F(ScreenBasesTest, LeavingClearsTheLeftButtonsHighlight)
{
    auto screen = std::make_shared<NamedScreen>();
    show(screen);
    auto left = screen->titleBar()->leftButton();
    // Set by hand, as if a touch were still down when the next screen comes up.
    left->setHighlighted(true);
    screen->presentViewController(std::make_shared<NamedScreen>(), platform::Animated::No);
    runPending();
    EXPECT_FALSE(left->isHighlighted());
}

TEST_F(ScreenBasesTest, AScreenLooksLikeItsBarOverItsContent)
{
    auto screen = std::make_shared<NamedScreen>();
    show(screen);
    screen->view()->setBackgroundColor(rider::RQColor::tavoGrey20());
    auto content = platform::Label::create();
    content->setText("Where to?");
    content->setFont(rider::RQFont::h1());
    content->setFrame({ 16, rider::RQTitleBar::height() + 16, 200, 24 });
    screen->view()->addSubview(content);
    auto bar = screen->titleBar();
    bar->setShowTavoLogo(true, false);
    bar->leftButton()->setTitle("MENU", platform::ControlState::Normal);
    bar->setLeftButtonVisible(true);
    // The content was added after the bar; this call brings the bar back to the front before the
    // picture is taken.
    screen->viewWillAppear(false);
    window->layoutIfNeeded();
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*screen->view()), tavo::test::kitSnapshots(), "titlebar_screen.png");
}

// Records the close and cancel calls in one list, so that their order can be checked as well.
class Presenter : public rider::RQModalViewControllerDelegate {
public:
    std::vector<std::string> calls;
    void didCloseModalViewController(rider::RQModalViewController&) override { calls.push_back("close"); }
    void didCancelModalViewController(rider::RQModalViewController&) override { calls.push_back("cancel"); }
};

// Overrides the close call alone, which shows that the cancel call is optional for a delegate.
class CloseOnlyPresenter : public rider::RQModalViewControllerDelegate {
public:
    int closes { 0 };
    void didCloseModalViewController(rider::RQModalViewController&) override { ++closes; }
};

TEST_F(ScreenBasesTest, AModalScreenTellsItsDelegateWhileItLives)
{
    auto modal = std::make_shared<rider::RQModalViewController>();
    modal->closeModalViewController(); // no delegate: nothing happens
    auto presenter = std::make_shared<Presenter>();
    modal->setModalDelegate(presenter);
    modal->closeModalViewController();
    modal->cancelModalViewController();
    EXPECT_EQ(presenter->calls, (std::vector<std::string> { "close", "cancel" }));

    auto closeOnly = std::make_shared<CloseOnlyPresenter>();
    modal->setModalDelegate(closeOnly);
    // The new delegate has no answer to a cancel, and the modal must not report it as a close
    // instead.
    modal->cancelModalViewController();
    EXPECT_EQ(closeOnly->closes, 0);

    // The test held the last owning references, so both presenters are gone now; the modal's own
    // reference is weak and expires.
    presenter = nullptr;
    closeOnly.reset();
    modal->closeModalViewController(); // released: nothing happens
    EXPECT_TRUE(modal->modalDelegate().expired());
}

TEST_F(ScreenBasesTest, AModalScreenShowsItsTitleOnAWhiteBar)
{
    auto modal = std::make_shared<rider::RQModalViewController>();
    // No title bar exists yet, so the title has to be kept and handed to the bar when the view
    // loads.
    modal->setTitle("Payment");
    modal->loadViewIfNeeded();
    EXPECT_EQ(modal->titleBar()->title(), "Payment") << "a title set before the view loads";
    EXPECT_EQ(modal->titleBar()->backgroundSchema(), rider::RQTitleBar::kBackgroundSchemaWhite);
    EXPECT_EQ(modal->view()->backgroundColor(), platform::Color::white());
    // The modal screen answers its own bar, which is how a tap on a bar button can reach it.
    EXPECT_EQ(modal->titleBar()->delegate().lock().get(), modal.get());
    modal->setTitle("Receipt");
    EXPECT_EQ(modal->titleBar()->title(), "Receipt");
}

TEST_F(ScreenBasesTest, TheCloseButtonComesAndGoesWithItsPictures)
{
    auto modal = std::make_shared<rider::RQModalViewController>();
    modal->loadViewIfNeeded();
    auto button = modal->titleBar()->rightButton();

    modal->setShowCloseButton(true);
    EXPECT_EQ(button->alpha(), 1);
    EXPECT_TRUE(button->imageForState(platform::ControlState::Normal));
    EXPECT_TRUE(button->imageForState(platform::ControlState::Highlighted));
    EXPECT_NE(button->imageForState(platform::ControlState::Normal), button->imageForState(platform::ControlState::Highlighted));
    // While the close picture is shown the highlighted background is gone; hiding the button below
    // brings it back.
    EXPECT_FALSE(button->backgroundImageForState(platform::ControlState::Highlighted));

    modal->setShowCloseButton(false);
    EXPECT_EQ(button->alpha(), 0);
    EXPECT_FALSE(button->imageForState(platform::ControlState::Normal));
    EXPECT_TRUE(button->backgroundImageForState(platform::ControlState::Highlighted));
}

TEST_F(ScreenBasesTest, AModalScreenStaysInPortrait)
{
    // No view or window is needed here, because the answer depends on the orientation passed in.
    rider::RQModalViewController modal;
    using O = platform::InterfaceOrientation;
    for (auto [orientation, allowed] : std::vector<std::pair<O, bool>> {
             { O::Portrait, true }, { O::PortraitUpsideDown, false }, { O::LandscapeLeft, false }, { O::LandscapeRight, false } })
        EXPECT_EQ(modal.shouldAutorotateToInterfaceOrientation(orientation), allowed) << static_cast<int>(orientation);
}

} // namespace
