/*
 * Drives the panel container on a 320 by 568 screen through opening, closing, hiding and refused
 * requests, checking frames, flags and callbacks at each stage. The fixture puts a recording
 * request screen into the panel and the panel into a window, and settle() then moves the test
 * clock through the animations. Frames of views take their end values as soon as a movement
 * starts, so progress on screen is read from presentation layers. An opening has to be settled
 * before the panel accepts a close, and a closing before it accepts another menu.
 */
#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQNoAccountViewController.h"
#include "rider/Promotions/RQMessagesDrawerViewController.h"
#include "rider/App/RQNewAccountMenuViewController.h"

#include "rider/Developer/RQEmployeeAppUpdate.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQRider.h"
#include "rider/UI/RQAnalyticsRiderSeam.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQNavigationController.h"
#include "rider/UI/RQStatusBarController.h"
#include "rider/UI/RQTitleBar.h"

#include "support/PlatformTest.h"
#include "support/Snapshots.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "support/SourceDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using platform::Rect;
using rider::RQPanelNavigationViewController;
using rider::RQTitleBar;

// Width and height must match the kSize320x568 screen chosen in SetUp, because the expected frames
// are computed from them. The strip's top follows as 568 - 44 = 524.
constexpr double kWidth = 320;
constexpr double kHeight = 568;
// 44 points of the request screen's title bar stay visible.
constexpr double kStripTop = kHeight - 44;

// Built from a source directory macro set at compile time, so the pictures are found whatever the
// working directory of the test program.
std::filesystem::path snapshotFolder() { return std::filesystem::path(TAVO_SOURCE_DIR) / "tests/rider/App/snapshots"; }

// The request screen to come: records what the container tells it, with the container's state at
// that moment.
class RequestScreen : public rider::RQViewController,
                      public rider::RQPanelNavigationDelegate,
                      public rider::RQPanelEmployeeAppUpdatePresenting {
public:
    // Kept in the order of arrival, since the tests compare the whole vector. A test interested in
    // one phase clears it first, or the entries of the opening would still be in front.
    std::vector<std::string> calls;

    // Gives the title bar a title and a visible left button, so the bar the panel copies while
    // moving has something recognisable to compare.
    void viewDidLoad() override
    {
        RQViewController::viewDidLoad();
        view()->setBackgroundColor(platform::Color::rgb(0.85, 0.9, 0.85));
        titleBar()->setTitle("Request", false);
        titleBar()->setLeftButtonVisible(true);
    }

    void panelNavigationControllerWillShowMenu(RQPanelNavigationViewController& panel) override
    {
        calls.push_back(std::string("willShow") + state(panel));
    }
    void panelNavigationControllerDidShowMenu(RQPanelNavigationViewController& panel) override
    {
        calls.push_back(std::string("didShow") + state(panel));
    }
    void panelNavigationControllerWillCloseMenu(RQPanelNavigationViewController& panel) override
    {
        calls.push_back(std::string("willClose") + state(panel));
    }
    void panelNavigationControllerDidCloseMenu(RQPanelNavigationViewController& panel) override
    {
        calls.push_back(std::string("didClose") + state(panel));
    }

    // The three employee calls write a different first word each, so one string shows both which
    // method was chosen and which values reached it. An absent value is written as "-".
    void showEmployeeRedirectAppModalViewWithRedirectURL(const std::optional<platform::Url>& url) override
    {
        calls.push_back("redirect " + text(url));
    }
    void showEmployeeGetNewAppModalViewWithDownloadURL(const std::optional<platform::Url>& url) override
    {
        calls.push_back("getNewApp " + text(url));
    }
    void showEmployeeUpgradeAppModalViewWithNewVersionNumber(const std::optional<std::string>& version,
        const std::optional<std::string>& notes, const std::optional<platform::Url>& url) override
    {
        calls.push_back("upgrade " + version.value_or("-") + " " + notes.value_or("-") + " " + text(url));
    }

private:
    static std::string text(const std::optional<platform::Url>& url) { return url ? url->absoluteString() : "-"; }
    // Menu shown / moving / whether the menu screen is a child.
    static std::string state(RQPanelNavigationViewController& panel)
    {
        // The child flag needs both conditions: a menu screen must exist, and its parent must be
        // this very panel. It is 0 as well when the panel holds a menu screen that it has not yet
        // adopted or has already let go.
        auto background = panel.backgroundViewController();
        bool child = background && background->parentViewController().get() == &panel;
        return std::string(" menu=") + (panel.isShowingMenu() ? "1" : "0") + " moving=" + (panel.isAnimating() ? "1" : "0")
            + " child=" + (child ? "1" : "0");
    }
};

// Owns the window, the panel and the request screen for one test. Tests start with the menu closed
// and layout done, and move time only through settle().
class PanelTest : public tavo::test::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // The size is set before the window is created, so that the window and the layout below it
        // start from 320 by 568.
        platform::Screen::main().setSize(platform::Screen::kSize320x568);
        rider::RQInstallRiderApplicationHooks();
        // Replaces the analytics call with a recorder, so dismissals can be counted in the
        // fixture.
        rider::RQAnalyticsRiderSeam::shared().logMessageDrawerDismissWithDismissMethod
            = [this](const std::string& method) { dismissals.push_back(method); };
        request = std::make_shared<RequestScreen>();
        panel = RQPanelNavigationViewController::create();
        panel->setRequestViewController(request);
        window = platform::Window::create();
        window->setRootViewController(panel);
        window->makeKeyAndVisible();
        // Queued work runs first and layout second, so the frames a test reads at its start are
        // final.
        runPending();
        window->layoutIfNeeded();
    }
    void TearDown() override
    {
        // The window goes before the platform is torn down, so it is not left holding the panel
        // while the base class cleans up.
        window.reset();
        PlatformTest::TearDown();
    }

    // Advancing the clock alone is not enough: the completions that become due are handled when
    // the pending work runs, so both steps belong together in this order.
    void settle(platform::Duration duration)
    {
        clock().advance(duration);
        runPending();
    }
    // Leaves the menu fully open and at rest. A failed assertion in here returns from this helper
    // only, and the calling test carries on.
    void open()
    {
        ASSERT_TRUE(panel->showAccountMenu());
        settle(RQPanelNavigationViewController::kOpenDuration);
    }
    // Reads the view's own frame, which holds the target of a running movement. During an opening
    // it is already 524 while the screen is still drawn higher up.
    double requestTop() { return request->view()->frame().y(); }
    // Sends the touches to the window rather than to a button, so the test also proves that the
    // right view lies under the point and accepts touches.
    void tap(platform::Point p)
    {
        window->sendTouch(0, platform::TouchPhase::Began, p);
        window->sendTouch(0, platform::TouchPhase::Ended, p);
    }

    std::vector<std::string> dismissals;
    std::shared_ptr<RequestScreen> request;
    std::shared_ptr<RQPanelNavigationViewController> panel;
    std::shared_ptr<platform::Window> window;
};

TEST_F(PanelTest, OpeningDropsTheRequestScreenToItsTitleStripWhileTheCopiedBarLeavesUpward)
{
    EXPECT_EQ(request->parentViewController(), panel);
    EXPECT_EQ(requestTop(), 0);
    auto shadow = panel->shadowLayer();
    ASSERT_TRUE(shadow);
    // The shadow sits directly above the request screen: from y -7 with height 7 it ends at 0, the
    // screen's top edge, and so travels with it.
    EXPECT_EQ(shadow->frame(), Rect(0, -7, kWidth, 7));

    ASSERT_TRUE(panel->showAccountMenu());
    auto menu = panel->backgroundViewController();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(panel->isShowingMenu());
    EXPECT_TRUE(panel->isAnimating());
    // Touches are switched off for the length of the movement, and the test checks below that they
    // come back at its end.
    EXPECT_FALSE(panel->view()->isUserInteractionEnabled());
    EXPECT_EQ(panel->view()->subviews().front(), menu->view()) << "the menu lies behind everything";
    auto bar = panel->imitatingTitleBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->superview(), panel->view());
    EXPECT_EQ(panel->view()->subviews().back(), bar);
    EXPECT_EQ(bar->title(), "Request");
    EXPECT_TRUE(bar->leftButtonVisible());
    // This is the end position of the copied bar, read while it is still moving. The bar's start
    // is not visible in this frame.
    EXPECT_EQ(bar->frame().y(), -RQTitleBar::height()) << "moving up by its own height";
    EXPECT_EQ(requestTop(), kStripTop);
    // The button over the strip does not exist until the opening has ended.
    EXPECT_FALSE(panel->closeMenuButton());
    EXPECT_EQ(rider::RQStatusBarController::sharedInstance()->statusBarStyle(), platform::StatusBarStyle::LightContent);

    // Fetches the presentation layer anew on each call, because what it reports depends on the
    // moment it is asked for.
    auto onScreenTop = [&] { return request->view()->layer()->presentationLayer()->frame().y(); };
    EXPECT_EQ(onScreenTop(), 0) << "the drop starts from the top";
    settle(RQPanelNavigationViewController::kOpenDuration / 2);
    EXPECT_GT(onScreenTop(), 0);
    EXPECT_LT(onScreenTop(), kStripTop);
    // Half the duration has passed already. Stopping one millisecond before the end and then
    // adding it pins the length from both sides: still moving at 449 ms, at rest at 450 ms.
    settle(RQPanelNavigationViewController::kOpenDuration / 2 - std::chrono::milliseconds(1));
    EXPECT_TRUE(panel->isAnimating()) << "0.45 s";
    settle(std::chrono::milliseconds(1));
    EXPECT_FALSE(panel->isAnimating());
    EXPECT_FALSE(panel->imitatingTitleBar());
    // The local pointer keeps the bar alive after the panel has dropped it, which makes it
    // possible to check that it also left the view tree.
    EXPECT_FALSE(bar->superview());
    EXPECT_TRUE(panel->view()->isUserInteractionEnabled());
    // The screen keeps its full height and is moved, not shrunk: it runs from 524 to 1092, and the
    // window shows its first 44 points.
    EXPECT_EQ(request->view()->frame(), Rect(0, kStripTop, kWidth, kHeight));
    // A top inset of 524 with a bottom inset of -524 shifts the view down without changing its
    // height.
    EXPECT_EQ(panel->requestViewInsets(), (platform::EdgeInsets { kStripTop, 0, -kStripTop, 0 }));
    EXPECT_EQ(menu->view()->frame(), Rect(0, 0, kWidth, kHeight));
    auto button = panel->closeMenuButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->frame(), Rect(0, kStripTop, kWidth, 44));
    EXPECT_EQ(button->style(), 8u);
    EXPECT_TRUE(button->accessibilityElementsHidden());
    EXPECT_EQ(panel->view()->subviews().back(), button);
    // The first call arrives once the menu screen is a child but before either flag has changed.
    // The second arrives after the moving flag has been cleared, so a delegate may treat the panel
    // as settled.
    EXPECT_EQ(request->calls,
        (std::vector<std::string> { "willShow menu=0 moving=0 child=1", "didShow menu=1 moving=0 child=1" }));
}

TEST_F(PanelTest, ATapOnTheStripClosesTheMenuAndTheCopiedBarComesBackFromAbove)
{
    open();
    auto menu = panel->backgroundViewController();
    request->calls.clear();

    // The point is (160, 544), inside the strip from 524 to 568 and therefore on the close button.
    tap({ kWidth / 2, kStripTop + 20 });
    EXPECT_FALSE(panel->isShowingMenu());
    EXPECT_TRUE(panel->isAnimating());
    EXPECT_FALSE(panel->view()->isUserInteractionEnabled());
    // The button goes at the start of the closing, so a second tap has nothing to hit.
    EXPECT_FALSE(panel->closeMenuButton());
    EXPECT_EQ(rider::RQStatusBarController::sharedInstance()->statusBarStyle(), platform::StatusBarStyle::Default);
    auto bar = panel->imitatingTitleBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->frame().y(), 0);
    // The frame holds the end position 0 and the presentation layer the starting one, which is the
    // opening's movement run backwards.
    EXPECT_EQ(bar->layer()->presentationLayer()->frame().y(), -RQTitleBar::height()) << "it starts just above the screen";
    EXPECT_EQ(requestTop(), 0);
    EXPECT_EQ(request->view()->layer()->presentationLayer()->frame().y(), kStripTop) << "it rises from the strip";
    EXPECT_EQ(panel->backgroundViewController(), menu) << "kept until the closing ends";

    settle(RQPanelNavigationViewController::kCloseDuration - std::chrono::milliseconds(1));
    EXPECT_TRUE(panel->isAnimating()) << "0.4 s";
    settle(std::chrono::milliseconds(1));
    EXPECT_FALSE(panel->isAnimating());
    EXPECT_FALSE(panel->imitatingTitleBar());
    EXPECT_FALSE(panel->backgroundViewController());
    EXPECT_FALSE(menu->parentViewController());
    EXPECT_FALSE(menu->view()->superview());
    EXPECT_TRUE(panel->view()->isUserInteractionEnabled());
    EXPECT_EQ(panel->requestViewInsets(), platform::EdgeInsets {});
    // The last entry still has child=1: the delegate is told before the menu screen is detached.
    // By the time the test looks again, parent and superview are gone.
    EXPECT_EQ(request->calls,
        (std::vector<std::string> { "willClose menu=1 moving=0 child=1", "didClose menu=0 moving=0 child=1" }));
}

TEST_F(PanelTest, TheCopiedBarStartsInPlaceWhenTheAccountMenuHasPushedASecondScreen)
{
    open();
    // The cast both proves that the account menu sits in a navigation controller and gives access
    // to its stack.
    auto navigation = std::dynamic_pointer_cast<rider::RQNavigationController>(panel->backgroundViewController());
    ASSERT_TRUE(navigation);
    navigation->pushViewController(std::make_shared<rider::RQViewController>(), platform::Animated::No);
    // Lets any work queued by the push finish before the close reads the stack.
    settle(std::chrono::seconds(1));

    ASSERT_TRUE(panel->closeMenu());
    auto bar = panel->imitatingTitleBar();
    ASSERT_TRUE(bar);
    // Both ends of the movement are y 0: the bar does not move at all.
    EXPECT_EQ(bar->layer()->presentationLayer()->frame().y(), 0);
}

// Walks one panel through closed, opening and open. Refused menu requests return false, and
// refused hiding leaves hidingForeground() unset and the screen where it was.
TEST_F(PanelTest, RequestsThatDoNotFitTheStateAreRefused)
{
    // Closed.
    EXPECT_FALSE(panel->closeMenu());
    panel->hideForegroundViewControllerCompletely(false);
    EXPECT_FALSE(panel->hidingForeground());
    EXPECT_EQ(requestTop(), 0);

    // Opening.
    ASSERT_TRUE(panel->showMessagesMenu());
    // Remembered so that the later refusals can be shown to leave the same menu screen in place,
    // not an equal new one.
    auto menu = panel->backgroundViewController();
    EXPECT_FALSE(panel->closeMenu());
    EXPECT_FALSE(panel->showAccountMenu());
    EXPECT_FALSE(panel->showMessagesMenu());
    // Hiding needs an open menu at rest. During the opening it would fight the running movement
    // over the same frame, so it is ignored here too.
    panel->hideForegroundViewControllerCompletely(false);
    EXPECT_FALSE(panel->hidingForeground());
    EXPECT_EQ(panel->backgroundViewController(), menu);

    // Open.
    settle(RQPanelNavigationViewController::kOpenDuration);
    EXPECT_FALSE(panel->showAccountMenu());
    EXPECT_FALSE(panel->showMessagesMenu());
    EXPECT_EQ(panel->backgroundViewController(), menu);
    EXPECT_EQ(menu->parentViewController(), panel);
}

// Asking for the account menu while the menu closes would replace the closing menu screen in the
// middle of its movement and lose the new one at the end; it is refused instead, and the menu
// opens normally once closed.
TEST_F(PanelTest, AskingForAMenuWhileClosingIsRefusedAndTheClosingMenuStays)
{
    open();
    // Holding the old screen also keeps its address in use, so the later comparison with the
    // reopened one cannot match by reuse of memory.
    auto closing = panel->backgroundViewController();
    ASSERT_TRUE(panel->closeMenu());

    EXPECT_FALSE(panel->showAccountMenu());
    EXPECT_FALSE(panel->showMessagesMenu());
    EXPECT_EQ(panel->backgroundViewController(), closing);
    EXPECT_EQ(closing->view()->superview(), panel->view()) << "still behind the rising screen";

    // After this the panel is closed and at rest, the state in which the next request for a menu
    // must be accepted.
    settle(RQPanelNavigationViewController::kCloseDuration);
    EXPECT_FALSE(panel->backgroundViewController());
    EXPECT_EQ(request->calls.back(), "didClose menu=0 moving=0 child=1");

    ASSERT_TRUE(panel->showAccountMenu());
    settle(RQPanelNavigationViewController::kOpenDuration);
    auto reopened = panel->backgroundViewController();
    ASSERT_TRUE(reopened);
    EXPECT_NE(reopened, closing) << "a new menu screen for every opening";
    EXPECT_EQ(reopened->parentViewController(), panel);
    EXPECT_EQ(requestTop(), kStripTop);
}

// A tap on the map side dismisses the messages drawer; closing the account menu is no drawer
// dismissal.
TEST_F(PanelTest, ClosingRecordsADrawerDismissalOnlyForTheMessagesDrawer)
{
    struct Case {
        const char* name;
        bool messages;
        std::vector<std::string> recorded;
    };
    for (const Case& c : { Case { "account menu", false, {} }, Case { "messages drawer", true, { "map" } } }) {
        SCOPED_TRACE(c.name);
        // Both rows share the fixture's vector and panel, so the record is emptied first and each
        // row ends with the menu closed.
        dismissals.clear();
        ASSERT_TRUE(c.messages ? panel->showMessagesMenu() : panel->showAccountMenu());
        settle(RQPanelNavigationViewController::kOpenDuration);
        // Opening alone must record nothing. Without this check an entry made too early would pass
        // as the one expected from closing.
        EXPECT_TRUE(dismissals.empty());
        ASSERT_TRUE(panel->closeMenu());
        settle(RQPanelNavigationViewController::kCloseDuration);
        EXPECT_EQ(dismissals, c.recorded);
    }
}

TEST_F(PanelTest, TheMessagesDrawerIsLinkedToTheRequestScreen)
{
    ASSERT_TRUE(panel->showMessagesMenu());
    auto drawer = std::dynamic_pointer_cast<rider::RQMessagesDrawerViewController>(panel->backgroundViewController());
    // The cast fails for a different kind of screen, so this also checks that the messages request
    // does not build the account menu.
    ASSERT_TRUE(drawer);
    EXPECT_EQ(drawer->requestViewController(), request);
}

TEST_F(PanelTest, TheAccountMenuDependsOnTheRegistrationStatus)
{
    struct Case {
        std::uint32_t status;
        bool noAccount;
        bool partiallyRegistered;
    };
    // Two of the four statuses lead to the no-account screen, and just the Apple Pay one marks it
    // as partially registered. None and Registered both lead to the normal account menu.
    for (const Case& c : { Case { rider::kRQRegistrationStatusNone, false, false },
             Case { rider::kRQRegistrationStatusRideNow, true, false },
             Case { rider::kRQRegistrationStatusApplePayAuthenticated, true, true },
             Case { rider::kRQRegistrationStatusRegistered, false, false } }) {
        SCOPED_TRACE(c.status);
        // Set before each opening on the same panel, so the rows show that the status is read at
        // opening time and not once when the panel is created.
        rider::RQSharedRider()->setRegistrationStatus(c.status);
        ASSERT_TRUE(panel->showAccountMenu());
        auto navigation = std::dynamic_pointer_cast<rider::RQNavigationController>(panel->backgroundViewController());
        ASSERT_TRUE(navigation);
        EXPECT_EQ(navigation->backgroundSchema(), rider::RQNavigationController::kBackgroundPicture);
        EXPECT_TRUE(navigation->isNavigationBarHidden());
        EXPECT_TRUE(navigation->dontAdjustForStatusBar());
        ASSERT_EQ(navigation->viewControllers().size(), 1u);
        auto root = navigation->viewControllers().front();
        auto noAccount = std::dynamic_pointer_cast<rider::RQNoAccountViewController>(root);
        EXPECT_EQ(bool(noAccount), c.noAccount);
        // Together with the line before, this makes the two root types exclude each other: a row
        // expecting no account must not give the normal menu, and the reverse.
        EXPECT_EQ(!c.noAccount, bool(std::dynamic_pointer_cast<rider::RQNewAccountMenuViewController>(root)));
        settle(RQPanelNavigationViewController::kOpenDuration);
        EXPECT_EQ(rider::rq_panelViewController(*root), panel) << "reached through the navigation controller";

        if (noAccount) {
            EXPECT_EQ(noAccount->style(), 0);
            EXPECT_EQ(noAccount->partiallyRegistered(), c.partiallyRegistered);
            EXPECT_EQ(noAccount->delegate().lock(), panel) << "a finished prompt closes the menu";
        }
        // Closing through the strip shows that the button works for either root screen, and
        // returns the panel to the closed state the next row needs.
        tap({ kWidth / 2, kStripTop + 20 });
        EXPECT_TRUE(panel->isAnimating());
        settle(RQPanelNavigationViewController::kCloseDuration);
        EXPECT_FALSE(panel->isShowingMenu());
    }
}

TEST_F(PanelTest, MenuScreensHideTheStripCompletelyAndBringItBack)
{
    open();
    auto button = panel->closeMenuButton();

    // The argument asks for an animated movement. The strip then slides from 524 to 568, just past
    // the lower edge, while the menu itself stays open.
    panel->hideForegroundViewControllerCompletely(true);
    EXPECT_TRUE(panel->hidingForeground());
    EXPECT_TRUE(panel->isAnimating());
    EXPECT_TRUE(button->isHidden());
    EXPECT_EQ(requestTop(), kHeight);
    EXPECT_EQ(request->view()->layer()->presentationLayer()->frame().y(), kStripTop) << "it slides down from the strip";
    EXPECT_FALSE(panel->closeMenu()) << "refused while moving";
    settle(RQPanelNavigationViewController::kForegroundDuration - std::chrono::milliseconds(1));
    EXPECT_TRUE(panel->isAnimating()) << "0.2 s";
    settle(std::chrono::milliseconds(1));
    EXPECT_FALSE(panel->isAnimating());

    // Without animation the button, flag and position are restored inside the call, so no settling
    // is needed before they are read.
    panel->showForegroundViewControllerPartially(false);
    EXPECT_FALSE(panel->isAnimating()) << "at once";
    EXPECT_FALSE(panel->hidingForeground());
    EXPECT_FALSE(button->isHidden());
    EXPECT_EQ(requestTop(), kStripTop);

    // Closing from the hidden state brings the screen all the way back and forgets the hiding.
    panel->hideForegroundViewControllerCompletely(false);
    // Accepted straight away because the hiding before it was not animated and left nothing
    // moving.
    ASSERT_TRUE(panel->closeMenu());
    settle(RQPanelNavigationViewController::kCloseDuration);
    EXPECT_FALSE(panel->hidingForeground());
    EXPECT_EQ(requestTop(), 0);
}

// Plays the two status bar notifications by hand. Between them a layout pass must not pull the
// screen back to the top, and the second one restores the exact strip position.
TEST_F(PanelTest, AStatusBarFrameChangeKeepsTheDroppedScreenAtItsOffsetThenPinsItAgain)
{
    open();
    auto& center = platform::NotificationCenter::defaultCenter();
    center.post(platform::Notification(rider::kRQApplicationWillChangeStatusBarFrameNotification));
    EXPECT_EQ(request->view()->autoresizingMask(), platform::AutoresizingMask::FlexibleTopMargin);
    panel->view()->setNeedsLayout();
    panel->view()->layoutIfNeeded();
    EXPECT_EQ(requestTop(), kStripTop);

    // Moves the screen to 500 on purpose. Were it still at 524, the check after the second
    // notification would pass even if nothing had been pinned.
    request->view()->setFrame(Rect(0, 500, kWidth, kHeight));
    center.post(platform::Notification(rider::kRQApplicationDidChangeStatusBarFrameNotification));
    EXPECT_EQ(requestTop(), kStripTop) << "pinned again";
}

TEST_F(PanelTest, AnEmployeeUpdateReachesTheRequestScreenByItsType)
{
    // An empty type means a notification posted without an update object, as distinct from type 3,
    // which carries one that matches none of the three calls.
    struct Case {
        std::optional<std::uint32_t> type;
        std::vector<std::string> shown;
    };
    for (const Case& c : { Case { 0, { "redirect https://apps.example/open" } },
             Case { 1, { "getNewApp https://apps.example/open" } },
             Case { 2, { "upgrade 3.41.2 <p>Fixes</p> https://apps.example/open" } }, Case { 3, {} },
             Case { std::nullopt, {} } }) {
        // The 99 merely labels the row without a type in failure messages. It is not posted.
        SCOPED_TRACE(c.type.value_or(99));
        request->calls.clear();
        platform::Notification notification(rider::kRQEmployeeAppUpdateNotification);
        // Each update carries all of its values whatever its type, so the recorded text shows
        // which of them are passed on: types 0 and 1 hand over the address alone.
        if (c.type) {
            auto update = rider::RQEmployeeAppUpdate::create();
            update->setType(static_cast<rider::RQEmployeeAppUpdateType>(*c.type));
            update->setUpdatedVersionNumber("3.41.2");
            update->setReleaseNotesHTML("<p>Fixes</p>");
            update->setURL(platform::Url::parse("https://apps.example/open"));
            notification.withUserObject(rider::kRQEmployeeAppUpdateNotificationKey, update);
        }
        platform::NotificationCenter::defaultCenter().post(notification);
        EXPECT_EQ(request->calls, c.shown);
    }
}

TEST_F(PanelTest, ScreensFindTheirPanelThroughTheirParents)
{
    EXPECT_EQ(rider::rq_panelViewController(*request), panel);
    // The panel has no parent here, so a search that began with the screen itself would wrongly
    // return the panel.
    EXPECT_FALSE(rider::rq_panelViewController(*panel)) << "the search starts at the parent";
    EXPECT_FALSE(rider::rq_panelViewController(rider::RQViewController()));
}

TEST_F(PanelTest, Snapshots)
{
    // Taken before opening, as both pictures come from the same window and the second needs the
    // menu at rest.
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*window), snapshotFolder(), "panel_closed.png");
    open();
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*window), snapshotFolder(), "panel_account_menu_open.png");
}

} // namespace
