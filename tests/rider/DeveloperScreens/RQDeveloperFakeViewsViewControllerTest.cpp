// The employee's fake views as an employee uses them: the list of twelve demos on a navigation
// stack inside the panel, each row's tap presenting its screen with sample data (and sliding the
// request screen out of sight for the rows that need the whole window), closing a demo bringing
// the request screen's strip back, the requesting animation with its hold-to-cancel, and the
// receipt's sample trip. Review pictures of the list at both phone sizes.

#include "rider/DeveloperScreens/RQDeveloperFakeViewsSeam.h"
#include "rider/DeveloperScreens/RQDeveloperFakeViewsViewController.h"
#include "rider/DeveloperScreens/RQFakeGiveFreeRidesBannerViewController.h"

#include "rider/Account/RQVerifyMobileViewController.h"
#include "rider/Models/RQAppConfig.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/RQDriver.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/RQVehicle.h"
#include "rider/Models/Trip/RQFeedbackType.h"
#include "rider/Payment/RQAddMoneyPromptViewController.h"
#include "rider/Payment/RQAddMoneyViewController.h"
#include "rider/Payment/RQArrearsViewController.h"
#include "rider/Payment/RQOTPVerificationViewController.h"
#include "rider/Request/RQDispatchProgressView.h"
#include "rider/Request/RQRequestScreenSeam.h"
#include "rider/Trip/RQReceiptStarsView.h"
#include "rider/Trip/RQReceiptTripView.h"
#include "rider/Trip/RQReceiptViewController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQModalViewController.h"
#include "rider/UI/RQNavigationController.h"
#include "rider/UI/RQPanelNavigation.h"
#include "rider/UI/RQTitleBar.h"

#include "support/PlatformTest.h"
#include "support/Snapshots.h"
#include "support/Taps.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using rider::RQDeveloperFakeViewsViewController;

// The panel the screen lives in, as the employee reaches it: it records when the request screen
// slides out of sight and back.
class RecordingPanel final : public platform::ViewController, public rider::RQPanelNavigation {
public:
    // The menu always counts as open here, and the menu calls below refuse without recording
    // anything, so events holds nothing but the hiding and showing of the request screen.
    bool isShowingMenu() const override { return true; }
    bool showAccountMenu() override { return false; }
    bool showMessagesMenu() override { return false; }
    bool closeMenu() override { return false; }
    void hideForegroundViewControllerCompletely(bool) override { events.push_back("hide"); }
    void showForegroundViewControllerPartially(bool) override { events.push_back("show partially"); }
    // Grows in call order until a test clears it; a new panel starts with an empty list.
    std::vector<std::string> events;
};

// A stand-in of the shell's screens the list opens through its seams; one that can be closed has
// the close button of the title bar, as the real ones do.
class StandInModal final : public rider::RQModalViewController {
public:
    StandInModal(std::string name, bool closable)
        : name(std::move(name))
        , closable(closable)
    {
    }
    void viewDidLoad() override
    {
        // The base class goes first, because the title bar it provides is configured right after.
        rider::RQModalViewController::viewDidLoad();
        setShowCloseButton(closable);
        titleBar()->rightButton()->setAccessibilityIdentifier("standIn.close");
    }
    void rightTitleBarButtonTouchUpInside(rider::RQTitleBar&) override { closeModalViewController(); }
    std::string name;
    bool closable;
};

// Keeps the list in the surroundings it needs: window, recording panel, navigation stack, then the
// list itself. Tests tap through tapDemo(), look at what the list presents, and read the panel's
// events to see whether the request screen was hidden or brought back. Time moves only when a test
// advances the clock, mostly through settle().
class RQDeveloperFakeViewsViewControllerTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        rider::RQInstallRiderApplicationHooks();
        rider::RQAppConfig::setSharedInstanceProvider([] { return rider::RQSharedAppConfigRider(); });
        rider::RQDeveloperFakeViewsSeam::shared().makeForceUpgradeViewController
            = [] { return std::static_pointer_cast<platform::ViewController>(std::make_shared<StandInModal>("force upgrade", false)); };
        rider::RQRequestScreenSeam::shared().makePushNotificationModalViewController
            = [] { return std::static_pointer_cast<rider::RQModalViewController>(std::make_shared<StandInModal>("push", true)); };
        showList(platform::Screen::kSize375x667);
    }
    void TearDown() override
    {
        // Released from the innermost screen outwards, and before the base class takes the
        // platform down, so no view outlives what it runs on.
        screen.reset();
        navigation.reset();
        panel.reset();
        window.reset();
        PlatformTest::TearDown();
    }

    // The list pushed onto a navigation stack in the panel, in a window of the phone's size.
    void showList(platform::Size size)
    {
        // The size has to be set first: the window takes its frame from the screen's bounds.
        // Calling this again replaces the window, panel, stack and list together, so a test can
        // start afresh in the middle.
        platform::Screen::main().setSize(size);
        window = platform::Window::create(platform::Screen::main().bounds());
        window->makeKeyAndVisible();
        panel = std::make_shared<RecordingPanel>();
        window->setRootViewController(panel);
        // A plain screen lies under the list, so the back button has something to return to.
        auto root = std::make_shared<platform::ViewController>();
        navigation = rider::RQNavigationController::create(root, rider::RQNavigationController::kBackgroundNone);
        navigation->setNavigationBarHidden(true);
        // The stack is made a child of the panel in the usual containment order: add the child,
        // place its view, then tell it that it has moved. This puts the list inside the panel
        // whose calls are recorded.
        panel->addChildViewController(navigation);
        navigation->view()->setFrame(panel->view()->bounds());
        panel->view()->addSubview(navigation->view());
        navigation->didMoveToParentViewController(panel);
        screen = std::make_shared<RQDeveloperFakeViewsViewController>();
        navigation->pushViewController(screen, platform::Animated::No);
        settle();
    }
    // Advances the clock first so that timers and animations come due, then runs the queued work
    // they leave, and lays out last so that taps meet final positions.
    void settle(platform::Duration duration = std::chrono::seconds(1))
    {
        clock().advance(duration);
        runPending();
        platform::Window::layoutVisibleWindows();
    }
    // The employee scrolls to the lower rows first, as the list does not show them all.
    testing::AssertionResult tapDemo(int row)
    {
        auto& table = *screen->tableView();
        // Rows 8 to 11 count as the lower part, reached by scrolling; rows 0 to 7 are tapped with
        // the list at its top.
        const bool lower = row >= 8;
        // Drags only when the list stands at the wrong end. Row 9 from the top: true against
        // false, so it drags up by 300. Row 10 after that: true against true, no drag. Row 6 next:
        // false against true, so it drags back down.
        if (lower != (table.contentOffset().y > 0)) {
            auto scrolled = drag(table, platform::Point { 0, lower ? -300.0 : 300.0 }, clock());
            if (!scrolled)
                return scrolled;
            // The scrolling must come to rest before the tap, or the row would move from under it.
            settle();
        }
        // The result is kept while the screen settles, so on return the presentation has finished
        // and the caller can look at the presented screen.
        auto result = tapRow(table, platform::IndexPath::forRow(row, 0));
        settle();
        return result;
    }

    std::shared_ptr<platform::Window> window;
    std::shared_ptr<RecordingPanel> panel;
    std::shared_ptr<rider::RQNavigationController> navigation;
    std::shared_ptr<RQDeveloperFakeViewsViewController> screen;
};

TEST_F(RQDeveloperFakeViewsViewControllerTest, TheListShowsTheTwelveDemosUnderItsTitleAndBackLeaves)
{
    EXPECT_EQ(read(*screen->titleBar()->titleLabel()), "FAKE VIEWS");
    // Row numbers index kRowTitles directly, so the order of the titles is the order of the rows,
    // and the row numbers used in the other tests depend on it.
    for (int row = 0; row < 12; ++row) {
        auto cell = screen->tableView()->cellForRow(platform::IndexPath::forRow(row, 0));
        ASSERT_TRUE(cell) << "row " << row << " on screen";
        EXPECT_EQ(read(*cell->textLabel()), RQDeveloperFakeViewsViewController::kRowTitles[static_cast<std::size_t>(row)]);
    }
    ASSERT_TRUE(tap(*screen->titleBar()->leftButton()));
    settle();
    // The fixture still holds the list, so this compares against a live object and shows that the
    // stack has moved off it.
    EXPECT_NE(navigation->topViewController(), screen);
}

TEST_F(RQDeveloperFakeViewsViewControllerTest, EachRowPresentsItsScreenAndHidesTheRequestScreenWhereItNeedsTheWindow)
{
    // How the employee leaves each demo: its own close control, or rating the sample trip.
    using Close = std::function<testing::AssertionResult()>;
    // The identifier is captured by value, since the returned closure runs long after this call,
    // inside the loop.
    const auto closeWith = [](std::string identifier) -> Close { return [identifier] { return tap(identifier); }; };
    // The star comes first and is given time to take effect before submit is looked for. If the
    // star's tap fails, that failure is returned instead of a misleading one about submit.
    const Close rateTheTrip = [this] {
        auto star = tap(std::string(rider::RQReceiptStarsView::kStarIdentifierPrefix) + "4");
        settle();
        return star ? tap(rider::RQReceiptTripView::kSubmitIdentifier) : star;
    };
    // The banner is reached through the presented demo; a demo of another type is reported as a
    // failure rather than dereferenced as null.
    const Close tapTheBanner = [this] {
        auto demo = std::dynamic_pointer_cast<rider::RQFakeGiveFreeRidesBannerViewController>(screen->presentedViewController());
        return demo ? tap(*demo->banner()->control()) : testing::AssertionFailure() << "no banner demo";
    };
    struct Case {
        int row;
        std::function<bool(const std::shared_ptr<platform::ViewController>&)> isExpected;
        bool hidesPanel;
        Close close; // None: the demo has no way out, as in the field.
    };
    // The argument serves for its type alone: a null pointer to the wanted class is passed and
    // never read, and the returned predicate casts the presented screen to that class.
    const auto is = [](auto* typed) {
        return [](const std::shared_ptr<platform::ViewController>& shown) {
            return std::dynamic_pointer_cast<std::remove_pointer_t<decltype(typed)>>(shown) != nullptr;
        };
    };
    const auto standIn = [](const char* name) {
        return [name](const std::shared_ptr<platform::ViewController>& shown) {
            auto modal = std::dynamic_pointer_cast<StandInModal>(shown);
            return modal && modal->name == name;
        };
    };
    // Row 0 is absent because it presents no screen; it lays a progress view over the list and has
    // its own test. Rows 3 and 4 expect the same class, as do 6 and 7, so this table cannot tell
    // those pairs apart; the next test checks their variants.
    const Case cases[] = {
        { 1, is(static_cast<rider::RQReceiptViewController*>(nullptr)), false, rateTheTrip },
        { 2, standIn("force upgrade"), false, {} },
        { 3, is(static_cast<rider::RQVerifyMobileViewController*>(nullptr)), true, closeWith("verifyMobile.close") },
        { 4, is(static_cast<rider::RQVerifyMobileViewController*>(nullptr)), true, closeWith("verifyMobile.close") },
        { 5, standIn("push"), true, closeWith("standIn.close") },
        { 6, is(static_cast<rider::RQArrearsViewController*>(nullptr)), true,
            closeWith(rider::RQArrearsViewController::kCloseAccessibilityIdentifier) },
        { 7, is(static_cast<rider::RQArrearsViewController*>(nullptr)), true,
            closeWith(rider::RQArrearsViewController::kCloseAccessibilityIdentifier) },
        { 8, is(static_cast<rider::RQNavigationController*>(nullptr)), false, closeWith("addMoneyPrompt.close") },
        { 9, is(static_cast<rider::RQAddMoneyViewController*>(nullptr)), true, closeWith("addMoney.done") },
        { 10, is(static_cast<rider::RQOTPVerificationViewController*>(nullptr)), true, closeWith("otp.cancel") },
        { 11, is(static_cast<rider::RQFakeGiveFreeRidesBannerViewController*>(nullptr)), true, tapTheBanner },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(RQDeveloperFakeViewsViewController::kRowTitles[static_cast<std::size_t>(c.row)]);
        // The previous demo's closing has left its events here, and the comparisons below expect
        // those of one row.
        panel->events.clear();
        ASSERT_TRUE(tapDemo(c.row));
        const auto shown = screen->presentedViewController();
        ASSERT_TRUE(shown);
        EXPECT_TRUE(c.isExpected(shown));
        // Checked before closing, so that a missing or extra "hide" is not confused with what
        // closing adds.
        EXPECT_EQ(panel->events, c.hidesPanel ? std::vector<std::string> { "hide" } : std::vector<std::string> {});
        if (!c.close) {
            // Nothing closes it: the employee starts over from the settings.
            window->setHidden(true);
            // The new panel comes with empty events and the new list stands at its top, so the
            // next row starts as the first did.
            showList(platform::Screen::kSize375x667);
            continue;
        }
        ASSERT_TRUE(c.close());
        settle();
        EXPECT_FALSE(screen->presentedViewController()) << "closed";
        // The strip is asked back even by rows that never hid it: row 1 ends with "show partially"
        // alone, row 3 with "hide" and then "show partially".
        auto expected = c.hidesPanel ? std::vector<std::string> { "hide" } : std::vector<std::string> {};
        expected.push_back("show partially");
        EXPECT_EQ(panel->events, expected) << "the request screen's strip comes back";
    }
}

TEST_F(RQDeveloperFakeViewsViewControllerTest, TheSmsOptInRowAndTheCorporateArrearsRowCarryTheirVariant)
{
    ASSERT_TRUE(tapDemo(4));
    auto verify = std::dynamic_pointer_cast<rider::RQVerifyMobileViewController>(screen->presentedViewController());
    ASSERT_TRUE(verify);
    EXPECT_TRUE(verify->hasToOptInSmsNotifications());
    // The demo covers the list, so it has to be gone before the next row can be tapped.
    ASSERT_TRUE(tap("verifyMobile.close"));
    settle();

    ASSERT_TRUE(tapDemo(7));
    auto arrears = std::dynamic_pointer_cast<rider::RQArrearsViewController>(screen->presentedViewController());
    ASSERT_TRUE(arrears);
    // The arrears type is what sets row 7 apart from row 6, which presents the same class.
    EXPECT_EQ(arrears->arrearsType(), 1u);
    EXPECT_TRUE(arrears->unavailablePaymentProfiles().empty()) << "a rider without profiles: that part stays empty";
}

TEST_F(RQDeveloperFakeViewsViewControllerTest, TheAddMoneyPromptOpensWithASampleWalletWhenTheRiderHasNone)
{
    ASSERT_TRUE(tapDemo(8));
    auto shown = std::dynamic_pointer_cast<rider::RQNavigationController>(screen->presentedViewController());
    ASSERT_TRUE(shown);
    // Asserted before front() is called, which is undefined on an empty vector.
    ASSERT_FALSE(shown->viewControllers().empty());
    auto prompt = std::dynamic_pointer_cast<rider::RQAddMoneyPromptViewController>(shown->viewControllers().front());
    ASSERT_TRUE(prompt);
    ASSERT_TRUE(prompt->paymentProfile());
    EXPECT_EQ(prompt->paymentProfile()->typeRemoteIdentifier(), "Paytm");
    // The prompt arrives as the first screen of its own navigation stack, and that stack's bar
    // must stay hidden.
    EXPECT_TRUE(shown->isNavigationBarHidden());
}

TEST_F(RQDeveloperFakeViewsViewControllerTest, ClosingADemoDismissesItAndBringsTheRequestScreenBack)
{
    // The give-free-rides demo closes when its banner is tapped.
    ASSERT_TRUE(tapDemo(11));
    auto demo = std::dynamic_pointer_cast<rider::RQFakeGiveFreeRidesBannerViewController>(screen->presentedViewController());
    ASSERT_TRUE(demo);
    EXPECT_EQ(read(*demo->titleBar()->titleLabel()), "FAKE GIVE FREE RIDES BANNER");
    // The banner starts exactly where the title bar ends.
    EXPECT_DOUBLE_EQ(demo->banner()->frame().origin.y, rider::RQTitleBar::height());
    ASSERT_TRUE(tap(*demo->banner()->control()));
    settle();
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_EQ(panel->events, (std::vector<std::string> { "hide", "show partially" }));

    // The arrears demo through its close button.
    panel->events.clear();
    // The list still stands scrolled down from row 11, so tapDemo() drags it back to the top
    // first.
    ASSERT_TRUE(tapDemo(6));
    auto close = platform::Accessibility::findOnScreen(rider::RQArrearsViewController::kCloseAccessibilityIdentifier);
    ASSERT_TRUE(close);
    ASSERT_TRUE(tap(*close));
    settle();
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_EQ(panel->events, (std::vector<std::string> { "hide", "show partially" }));
}

TEST_F(RQDeveloperFakeViewsViewControllerTest, TheRequestingDemoFadesInAndAfterACancelFadesOutTwoSecondsLater)
{
    // Tapped directly instead of through tapDemo(), whose one-second settle would run past the
    // fade-in that is examined here.
    ASSERT_TRUE(tapRow(*screen->tableView(), platform::IndexPath::forRow(0, 0)));
    runPending();
    auto progress = screen->dispatchProgressView();
    ASSERT_TRUE(progress);
    EXPECT_EQ(panel->events, (std::vector<std::string> { "hide" }));
    // The progress view is a subview of the list's own view and covers it whole; nothing is
    // presented.
    EXPECT_EQ(progress->superview().get(), screen->view().get());
    EXPECT_EQ(progress->frame(), screen->view()->bounds());
    settle(std::chrono::milliseconds(300));
    EXPECT_DOUBLE_EQ(progress->alpha(), 1);

    // The employee holds the cancel button until the hole covers the view.
    const auto at = progress->cancelButton()->convertPoint(progress->cancelButton()->bounds().center(), nullptr);
    // The touch stays down at one spot in screen coordinates until the matching Ended with the
    // same finger number. The clock has to advance in between for the hold to make progress.
    platform::Window::sendScreenTouch(1, platform::TouchPhase::Began, at);
    // Short steps let the loop stop close to the moment the state changes. The limit of 300 steps
    // of 10 ms, 3 s in all, ends the loop if that never happens, and the state check after it then
    // fails.
    for (int step = 0; step < 300 && progress->state() != rider::RQDispatchProgressView::kStateCanceling; ++step) {
        clock().advance(std::chrono::milliseconds(10));
        runPending();
    }
    platform::Window::sendScreenTouch(1, platform::TouchPhase::Ended, at);
    runPending();
    // Lifting the finger must not undo the cancel once the hold has completed.
    EXPECT_EQ(progress->state(), rider::RQDispatchProgressView::kStateCanceling);
    EXPECT_TRUE(progress->superview());

    // Stops 50 ms short of the wait. That margin is wider than the loop's 10 ms step, so a state
    // change somewhere within the last step does not upset the check.
    clock().advance(RQDeveloperFakeViewsViewController::kCancelingShownFor - std::chrono::milliseconds(50));
    runPending();
    EXPECT_DOUBLE_EQ(progress->alpha(), 1) << "still showing the canceling state";
    clock().advance(std::chrono::milliseconds(50));
    runPending();
    // The alpha already reads 0 when the fade has just begun, as it holds the value being animated
    // to. The end of the fade is therefore read from the superview, not from the alpha.
    EXPECT_DOUBLE_EQ(progress->alpha(), 0) << "fading out";
    EXPECT_TRUE(progress->superview()) << "until the fade ends";
    clock().advance(RQDeveloperFakeViewsViewController::kFadeDuration);
    runPending();
    EXPECT_FALSE(progress->superview());
    // The local pointer keeps the view alive for the check above; the screen itself must have let
    // go of it.
    EXPECT_FALSE(screen->dispatchProgressView());
    EXPECT_EQ(panel->events, (std::vector<std::string> { "hide", "show partially" }));
}

TEST_F(RQDeveloperFakeViewsViewControllerTest, TheReceiptsSampleTripIsFilledAsTheDemoNeeds)
{
    // The trip comes from a static function, so its contents are checked without tapping row 1.
    const auto trip = RQDeveloperFakeViewsViewController::sampleTrip();
    EXPECT_EQ(trip->fareString(), "$12");
    EXPECT_EQ(trip->fareBilledToCardString(), "$8");
    // 16:29 on 21 October 2015 on the device's clock: the instant 1445444940 shifted by the offset.
    std::time_t now = std::time(nullptr);
    // tm_gmtoff is the device's offset in seconds east of UTC. At UTC+2 it is 7200, so the
    // expected instant is 1445444940 - 7200 = 1445437740, which is 14:29 in UTC and 16:29 on that
    // device's clock.
    std::tm local {};
    localtime_r(&now, &local);
    ASSERT_TRUE(trip->date());
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(trip->date()->time_since_epoch()).count(),
        1445444940 - local.tm_gmtoff);
    ASSERT_TRUE(trip->vehicle());
    EXPECT_EQ(trip->vehicle()->make(), "Lincoln");
    EXPECT_EQ(trip->vehicle()->model(), "Town Car");
    ASSERT_TRUE(trip->vehicle()->pictureImages());
    EXPECT_EQ(trip->vehicle()->pictureImages()->size(), 1u);
    EXPECT_FALSE(trip->vehicleView()) << "a city without product 1";
    ASSERT_TRUE(trip->driver());
    EXPECT_TRUE(trip->driver()->pictureURL());
    ASSERT_TRUE(trip->dropoffLocation());
    // A missing coordinate turns into 0 and fails the comparison instead of throwing.
    EXPECT_DOUBLE_EQ(trip->dropoffLocation()->latitude().value_or(0), 37.786269);
    EXPECT_DOUBLE_EQ(trip->dropoffLocation()->longitude().value_or(0), -122.402533);
    ASSERT_TRUE(trip->feedbackTypes());
    std::vector<std::string> descriptions;
    for (const auto& type : *trip->feedbackTypes()) {
        // The number of descriptions gathered so far is the index of the current type, so
        // identifiers must run 0, 1, 2 up to 5 in list order. The push at the end of the loop
        // keeps the two in step.
        EXPECT_EQ(type->identifier(), static_cast<std::int64_t>(descriptions.size()));
        ASSERT_TRUE(type->images());
        EXPECT_EQ(type->images()->size(), 1u);
        descriptions.push_back(type->feedbackDescription());
    }
    EXPECT_EQ(descriptions,
        (std::vector<std::string> { "Arrival Time", "Professionalism", "Driving", "Trip Route", "Car Quality", "Other" }));
}

TEST_F(RQDeveloperFakeViewsViewControllerTest, ReviewPicturesOfTheListAtBothSizes)
{
    const std::pair<platform::Size, const char*> sizes[] = {
        { platform::Screen::kSize375x667, "fake_views_375x667.png" },
        { platform::Screen::kSize320x568, "fake_views_320x568.png" },
    };
    for (const auto& [size, name] : sizes) {
        SCOPED_TRACE(name);
        // Builds everything anew for the size, replacing the list that SetUp made, so the layout
        // starts from that size rather than being resized to it.
        showList(size);
        // The whole window is drawn, and the picture's place is derived from this source file's
        // own path.
        expectLooksLike(*platform::Renderer::renderView(*window), snapshotsBeside(__FILE__), name);
    }
}

} // namespace
} // namespace tavo::test
