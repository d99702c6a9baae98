/*
 * Checks the application's main window, which lays three things over its root screen: a loading or
 * message panel, a banner for a lost connection, and a prompt for sending logs opened by shaking.
 * The panel and the banner leave on timers, so the tests move a manual clock and then run the
 * queued work, in that order. Root changes also pass through the window, which sets the status
 * bar, dismisses what the old root presented and keeps the banner in front. Uploads go to a local
 * server that records them.
 */
#include "rider/App/RQWindow.h"

#include "support/LocalHttpServer.h"
#include "support/PlatformTest.h"
#include "support/Snapshots.h"
#include "support/Taps.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Json.h"
#include "platform/net/Reachability.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Networking/RQLogs.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/UI/RQErrorView.h"
#include "rider/UI/RQStatusBarController.h"
#include "rider/UI/RQTitleBar.h"
#include "support/SourceDir.h"

#include <gtest/gtest.h>

namespace {

using rider::RQLoadingView;
using rider::RQWindow;
using tavo::test::LocalHttpServer;
using tavo::test::read;
using tavo::test::tap;
using namespace std::chrono_literals;

// Taken from the source directory at build time, so the pictures are found whatever directory the
// tests run in.
const std::filesystem::path kSnapshots = TAVO_SOURCE_DIR "/tests/rider/App/snapshots";

class RQWindowTest : public tavo::test::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        window = RQWindow::create(platform::Rect { 0, 0, 320, 568 });
        window->makeKeyAndVisible();
        // The window is not handed this object, so a change of status has to reach it through the
        // shared notification.
        reachability = platform::Reachability::create("tavo.test");
    }
    void TearDown() override
    {
        // The window goes before the platform beneath it is torn down.
        window.reset();
        PlatformTest::TearDown();
    }

    void loseConnection() { reachability->setStatus(platform::Reachability::Status::NotReachable); }
    void regainConnection() { reachability->setStatus(platform::Reachability::Status::ReachableViaWiFi); }
    // Lets a slide (0.3 s) and the queued work after it finish.
    void settle()
    {
        clock().advance(RQWindow::kNetworkErrorViewSlideDuration);
        runPending();
    }
    bool bannerIsFrontmost() const
    {
        // The last subview is drawn on top. Without a banner the answer is false, so a banner that
        // has gone cannot pass for one in front.
        return window->networkErrorView() && window->subviews().back() == window->networkErrorView();
    }

    std::shared_ptr<RQWindow> window;
    std::shared_ptr<platform::Reachability> reachability;
};

TEST_F(RQWindowTest, IsTheMainAppWindowOnceKey)
{
    // The answer depends on which window is key at the moment: once a window of another type
    // becomes key there is no main window, though this one still exists.
    EXPECT_EQ(RQWindow::mainAppWindow(), window);
    auto other = platform::Window::create();
    other->makeKeyAndVisible();
    EXPECT_EQ(RQWindow::mainAppWindow(), nullptr) << "a plain key window is not the main one";
}

TEST_F(RQWindowTest, LoadingPanelFillsTheWindowOrTheAreaBelowTheTitleBar)
{
    window->showLoadingWithText("Loading");
    ASSERT_TRUE(window->loadingView());
    EXPECT_EQ(window->loadingView()->frame(), (platform::Rect { 0, 0, 320, 568 }));
    EXPECT_EQ(window->loadingView()->superview(), window);

    const double bar = rider::RQTitleBar::height();
    // With the last argument false the panel starts below the title bar and loses that height: for
    // a bar of 64 it would be 504 high, so that its lower edge stays at 568.
    window->showLoadingWithText("Saving", true, false);
    EXPECT_EQ(window->loadingView()->frame(), (platform::Rect { 0, bar, 320, 568 - bar }));
    EXPECT_EQ(window->loadingView()->text(), "Saving");

    window->hideLoading();
    EXPECT_FALSE(window->loadingView());
    window->hideLoading(); // Nothing shown: nothing happens.
}

TEST_F(RQWindowTest, ANewPanelHidesTheOldOneAndRunsItsDismissBlock)
{
    int dismissed = 0;
    // The clock does not move in this test, so the 10 s cannot run out and the block can only have
    // been run by the panel that follows.
    window->flashMessage("Saved", RQLoadingView::kStyleSuccess, 0, 10s, false, [&] { ++dismissed; });
    auto first = window->loadingView();
    window->showLoadingWithText("Next");
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_NE(window->loadingView(), first);
}

TEST_F(RQWindowTest, FlashMessageGoesAfterItsDurationAndVibratesForSuccessOrFailure)
{
    const struct {
        int style;
        std::size_t vibrations;
    } cases[] = {
        { RQLoadingView::kStyleSpinner, 0 },
        { RQLoadingView::kStyleSuccess, 1 },
        { RQLoadingView::kStyleFailure, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        // A new window for each style, so that the vibration count starts from zero.
        auto fresh = RQWindow::create(platform::Rect { 0, 0, 320, 568 });
        fresh->flashMessage("Done", c.style);
        EXPECT_EQ(fresh->vibrationCount(), c.vibrations);
        EXPECT_EQ(fresh->loadingView()->style(), c.style);
        // 999 ms and then 1 ms reach the default duration of one second exactly. The queued work
        // runs in between, so that the fade has begun before the clock moves through its 200 ms.
        clock().advance(999ms);
        runPending();
        EXPECT_TRUE(fresh->loadingView()) << "still shown before a second";
        clock().advance(1ms);
        runPending();
        clock().advance(200ms); // The fade.
        runPending();
        EXPECT_FALSE(fresh->loadingView());
    }
}

TEST_F(RQWindowTest, AnEarlierFlashMessageDoesNotRemoveALaterOne)
{
    window->flashMessage("First", RQLoadingView::kStyleFailure);
    clock().advance(500ms);
    window->flashMessage("Second", RQLoadingView::kStyleSuccess);
    auto second = window->loadingView();
    // Now 1200 ms after the first message but 700 ms after the second. A timer of the first that
    // hid whatever panel is current would take the second away here.
    clock().advance(700ms); // The first one's second is over.
    runPending();
    EXPECT_EQ(window->loadingView(), second);
    // The pointer alone would not show a fade that has already begun, so the alpha is checked too.
    EXPECT_DOUBLE_EQ(second->alpha(), 1);
    // Brings the second message to 1200 ms: its own second and the 200 ms fade.
    clock().advance(500ms);
    runPending();
    EXPECT_FALSE(window->loadingView());
}

TEST_F(RQWindowTest, TapToDismissHidesTheFlashMessageAtOnce)
{
    bool dismissed = false;
    // The 60 s do not pass in this test, so the tap has to be what hides the panel and runs the
    // block.
    window->flashMessage("Tap me", RQLoadingView::kStyleSuccess, 0, 60s, true, [&] { dismissed = true; });
    window->tap({ 160, 284 });
    clock().advance(200ms);
    runPending();
    EXPECT_FALSE(window->loadingView());
    EXPECT_TRUE(dismissed);
}

TEST_F(RQWindowTest, BannerComesDownOnLossAndLeavesFourSecondsLater)
{
    window->setCanHandleReachabilityChanges(true);
    loseConnection();
    auto banner = window->networkErrorView();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->textLabel()->text(), rider::RQSharedLocalizationRider()->localizationForStringKey("network_connection_fail"));
    EXPECT_EQ(rider::RQStatusBarController::sharedInstance()->effectiveStatusBarStyle(), platform::StatusBarStyle::LightContent);
    settle();
    EXPECT_DOUBLE_EQ(banner->frame().minY(), 0);
    EXPECT_TRUE(window->isHideNetworkErrorViewScheduled());

    // settle() has already taken the 0.3 s of the slide in; the 3.9 s here and the 0.1 s below
    // make up the four seconds after it.
    clock().advance(3900ms);
    EXPECT_TRUE(window->networkErrorView()) << "still shown within its 4 seconds";
    clock().advance(100ms); // Four seconds: leaves though the connection is not back.
    settle();
    EXPECT_FALSE(window->networkErrorView());
    EXPECT_EQ(banner->superview(), nullptr);
    EXPECT_EQ(rider::RQStatusBarController::sharedInstance()->effectiveStatusBarStyle(), platform::StatusBarStyle::Default);
}

TEST_F(RQWindowTest, AnotherLossRestartsTheFourSecondsAndAReturnChangesNothing)
{
    window->setCanHandleReachabilityChanges(true);
    loseConnection();
    settle();
    clock().advance(3s);
    regainConnection(); // Coming back does not hide the banner.
    // After this loss come 0.3 s and 3.5 s on top of the 3 s already gone, 6.8 s since the banner
    // first came to rest. It is still there only because the second loss restarted its time.
    loseConnection();
    auto banner = window->networkErrorView();
    settle();
    EXPECT_EQ(window->networkErrorView(), banner) << "the same banner stays";
    clock().advance(3500ms);
    EXPECT_TRUE(window->networkErrorView());
    clock().advance(500ms);
    settle();
    EXPECT_FALSE(window->networkErrorView());
}

TEST_F(RQWindowTest, ALossWhileTheBannerSlidesOutBringsItBack)
{
    window->setCanHandleReachabilityChanges(true);
    loseConnection();
    settle();
    clock().advance(RQWindow::kNetworkErrorViewVisibleDuration);
    // 100 ms into a slide of 300 ms: the banner is on its way out but has not been removed yet.
    clock().advance(100ms); // Sliding out.
    auto banner = window->networkErrorView();
    ASSERT_TRUE(banner);
    // Goes through reachable first, so that the second loss is a change of status again.
    regainConnection();
    loseConnection();
    // Gives time for two slides, so that if the interrupted slide out still ran its ending, the
    // banner would be gone by the checks below.
    settle();
    settle();
    EXPECT_EQ(window->networkErrorView(), banner);
    EXPECT_EQ(banner->superview(), window);
    EXPECT_DOUBLE_EQ(banner->frame().minY(), 0);
    EXPECT_TRUE(window->isHideNetworkErrorViewScheduled());
}

// A window closed while its banner slides out frees the banner and itself: the slide that is cut
// short holds neither.
TEST_F(RQWindowTest, AWindowClosedWhileTheBannerSlidesOutLeavesNothingBehind)
{
    window->setCanHandleReachabilityChanges(true);
    loseConnection();
    settle();
    clock().advance(RQWindow::kNetworkErrorViewVisibleDuration);
    clock().advance(100ms); // Sliding out.
    // Weak pointers, since a strong one held by the test would itself keep the banner or the
    // window alive.
    std::weak_ptr<rider::RQErrorView> banner = window->networkErrorView();
    std::weak_ptr<RQWindow> closed = window;
    ASSERT_FALSE(banner.expired());
    window.reset();
    // Lets work that was queued before the window closed run and drop what it holds.
    runPending();
    EXPECT_TRUE(banner.expired());
    EXPECT_TRUE(closed.expired());
}

TEST_F(RQWindowTest, NoBannerOverTheSplashOrFromANotifierThatIsNotOne)
{
    window->setCanHandleReachabilityChanges(false);
    loseConnection();
    EXPECT_FALSE(window->networkErrorView());

    // The connection is already lost at this point. Allowing the banner now does not bring it up
    // for a loss that has passed.
    window->setCanHandleReachabilityChanges(true);
    // Posted by name alone, without a sender, so the window has no status to read and must leave
    // things as they are.
    platform::NotificationCenter::defaultCenter().post(platform::kReachabilityChangedNotification);
    EXPECT_FALSE(window->networkErrorView()) << "no notifier to ask";
}

TEST_F(RQWindowTest, BannerStaysInFrontOfLaterViewsAndRootChanges)
{
    window->setCanHandleReachabilityChanges(true);
    loseConnection();
    settle();
    // Each step below adds something that would land on top of the banner: a panel, a plain view
    // and a new root. The banner has to be brought forward again after each of them.
    window->showLoadingWithText("Loading");
    EXPECT_TRUE(bannerIsFrontmost());
    window->addSubview(std::make_shared<platform::View>(platform::Rect { 0, 0, 320, 568 }));
    EXPECT_TRUE(bannerIsFrontmost());
    auto root = std::make_shared<platform::ViewController>();
    window->setRootViewController(root);
    // Called by hand because this test has no root container to report the change.
    window->rootContainerDidChangeRootViewController(root);
    EXPECT_TRUE(bannerIsFrontmost());
}

TEST_F(RQWindowTest, BannerAndLoadingPanelLookRight)
{
    window->setCanHandleReachabilityChanges(true);
    window->showLoadingWithText("Loading");
    loseConnection();
    // Lets the banner reach its resting place, so that the picture does not catch it part of the
    // way down.
    settle();
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*window), kSnapshots, "window_banner_loading.png");
}

// A screen that opts in to deciding on the status bar by also deriving from RQStatusBar; its
// answer is fixed when it is made.
class StatusBarScreen : public platform::ViewController, public rider::RQStatusBar {
public:
    explicit StatusBarScreen(bool hidden)
        : m_hidden(hidden)
    {
    }
    bool prefersStatusBarHidden() const override { return m_hidden; }

private:
    bool m_hidden;
};

// Asks for a hidden bar but does not derive from RQStatusBar, so its answer must be ignored and
// the bar shown.
class HiddenBarScreenWithoutOptIn : public platform::ViewController {
public:
    bool prefersStatusBarHidden() const override { return true; }
};

TEST_F(RQWindowTest, StatusBarFollowsTheNewRoot)
{
    const struct {
        const char* name;
        std::shared_ptr<platform::ViewController> root;
        bool hidden;
    } cases[] = {
        { "opts in, hidden", std::make_shared<StatusBarScreen>(true), true },
        { "opts in, shown", std::make_shared<StatusBarScreen>(false), false },
        { "does not opt in", std::make_shared<HiddenBarScreenWithoutOptIn>(), false },
    };
    auto controller = rider::RQStatusBarController::sharedInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the opposite of the expected state, so that a window that did nothing would
        // fail in each row.
        controller->setStatusBarHidden(!c.hidden);
        window->rootContainerWillChangeRootViewController(nullptr, c.root);
        EXPECT_EQ(controller->isStatusBarHidden(), c.hidden);
    }
}

TEST_F(RQWindowTest, ARootChangeDismissesWhatTheOldRootPresented)
{
    auto oldRoot = std::make_shared<platform::ViewController>();
    window->setRootViewController(oldRoot);
    // Presented without animation, so that running the queued work is enough to complete it and
    // the check below has something to lose.
    oldRoot->presentViewController(std::make_shared<platform::ViewController>(), platform::Animated::No);
    runPending();
    ASSERT_TRUE(oldRoot->presentedViewController());
    // The new root is not installed here: the announcement of the change alone must dismiss what
    // the old one presented.
    window->rootContainerWillChangeRootViewController(oldRoot, std::make_shared<platform::ViewController>());
    runPending();
    EXPECT_FALSE(oldRoot->presentedViewController());
}

class RQWindowShakeTest : public RQWindowTest {
protected:
    void SetUp() override
    {
        RQWindowTest::SetUp();
        rider::RQInstallRiderApplicationHooks();
        // Shakes by other riders are ignored, so without this the prompt would not open in the
        // tests below.
        rider::RQSharedRider()->setAdmin(true);
    }
    void shake() { window->motionEnded(platform::Motion::Shake); }
    // The rider shakes three times in a row to bring up the send-logs prompt.
    std::shared_ptr<platform::AlertView> openSendLogs()
    {
        for (int i = 0; i < 3; ++i) {
            // The third shake comes 1 s after the first, well within the four seconds. Earlier
            // shakes on the same window count too, so a caller that repeats this must first let
            // them grow old.
            clock().advance(500ms);
            shake();
        }
        clock().advance(1s); // The prompt has come in.
        runPending();
        return window->sendLogsAlert();
    }
};

TEST_F(RQWindowShakeTest, ThreeShakesWithinFourSecondsOpenTheSendLogsAlert)
{
    // The latest shake is measured against the one two before it. In the last row the shakes fall
    // at 0, 3, 5 and 6 s: the third is 5 s after the first and opens nothing, the fourth is 3 s
    // after the second and does. Exactly 4 s is already too long.
    const struct {
        const char* name;
        std::vector<platform::Duration> gaps; // Before each shake after the first.
        bool opens;
    } cases[] = {
        { "within 3.9 s", { 1s, 2900ms }, true },
        { "spread over exactly 4 s", { 2s, 2s }, false },
        { "two shakes", { 1s }, false },
        { "the 4th within 4 s of the 2nd", { 3s, 2s, 1s }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new window, since shakes are remembered by the window and those of the
        // last row would count.
        window = RQWindow::create(platform::Rect { 0, 0, 320, 568 });
        shake();
        for (auto gap : c.gaps) {
            clock().advance(gap);
            shake();
        }
        EXPECT_EQ(window->sendLogsAlert() != nullptr, c.opens);
    }
    // This is the window of the last row, which is why that row has to be one that opens the
    // prompt.
    auto alert = window->sendLogsAlert();
    EXPECT_EQ(alert->title(), "Send Logs");
    EXPECT_EQ(alert->message(), "Enter the time and description of the bug");
    EXPECT_EQ(alert->alertViewStyle(), platform::AlertViewStyle::PlainTextInput);
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "Send");
    EXPECT_EQ(alert->textFieldAtIndex(0)->placeholder(), "time and description");
}

TEST_F(RQWindowShakeTest, ShakesByARiderWhoIsNotAnEmployeeAreNotEvenLogged)
{
    rider::RQSharedRider()->setAdmin(false);
    // The whole log text is kept and compared, so any line written for these shakes would show.
    const auto before = rider::RQLogs::logs();
    for (int i = 0; i < 3; ++i)
        window->motionEnded(platform::Motion::Shake);
    EXPECT_EQ(rider::RQLogs::logs(), before);
    EXPECT_FALSE(window->sendLogsAlert());

    // The counterpart: one shake by an employee is logged, which shows that the check above looks
    // in the right place.
    rider::RQSharedRider()->setAdmin(true);
    window->motionEnded(platform::Motion::Shake);
    EXPECT_NE(rider::RQLogs::logs().find("shake event at "), std::string::npos);
}

// A kilobyte is 1000 bytes here and halves go up: 1499 gives 1KB, 1500 gives 2KB. The message is
// built by a static function, so no window is needed.
TEST(RQWindowLogsMessage, RoundsKilobytesToTheNearest)
{
    const struct {
        std::size_t bytes;
        const char* text;
    } cases[] = {
        { 0, "Your logs (0KB) were uploaded successfully" },
        { 1499, "Your logs (1KB) were uploaded successfully" },
        { 1500, "Your logs (2KB) were uploaded successfully" },
        { 2'000'000, "Your logs (2000KB) were uploaded successfully" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(RQWindow::uploadedLogsMessage(c.bytes), c.text);
}

TEST_F(RQWindowShakeTest, SendUploadsTheLogsWithTheDescriptionAndShowsTheOutcome)
{
    LocalHttpServer logs;
    rider::RQServiceRider::sharedInstance()->setMobileLogsBaseURLForTesting(logs.baseUrl());
    rider::RQSharedRider()->setUuid("rider-uuid");
    rider::RQSharedRider()->setToken("t0k");

    const struct {
        int status;
        std::string expectedTitlePrefix;
    } cases[] = {
        { 200, "Your logs (" },
        { 500, "Log uploading failed with status code 500: " },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        logs.setDefault(LocalHttpServer::Answer::json(c.status, "{}"));
        // The server is shared by the rows and keeps its requests, so the new upload is counted
        // from here.
        const auto sent = logs.requests().size();
        clock().advance(5s); // Apart from the shakes that opened the prompt before.
        auto prompt = openSendLogs();
        ASSERT_TRUE(prompt);
        // The prompt's field has the keyboard; the rider types the description and taps Send.
        for (char key : std::string("10:42 map froze"))
            ASSERT_TRUE(platform::Window::keyWindow()->insertText(std::string(1, key)));
        ASSERT_TRUE(tap("Send"));
        clock().advance(platform::AlertView::kDismissDuration); // The upload starts once it has gone.
        runPending();
        // The upload goes through a real local connection, which the manual clock does not drive,
        // so the loop runs until the answer is in. The same accessor returns first the prompt and
        // then the outcome, and the change of pointer tells them apart.
        ASSERT_TRUE(runUntil([&] { return window->sendLogsAlert() != prompt; }));
        clock().advance(1s); // The outcome has come in.
        runPending();
        const auto outcome = window->sendLogsAlert();
        const auto shown = read(*outcome);
        // Compares only the start, since the rest varies with the run, such as the size of the
        // logs.
        EXPECT_EQ(shown.rfind(c.expectedTitlePrefix, 0), 0u) << shown;
        // The outcome is also written to the logs, under the same words as its title.
        EXPECT_NE(rider::RQLogs::logs().find(outcome->title()), std::string::npos);
        const auto requests = logs.requests();
        ASSERT_EQ(requests.size(), sent + 1);
        const auto body = platform::Json::parse(requests.back().body);
        EXPECT_EQ(body["description"], "10:42 map froze");
        EXPECT_EQ(body["clientID"], "rider-uuid");
        EXPECT_EQ(body["token"], "t0k");

        // Closes the outcome before the next row, whose prompt and Send button must be the ones on
        // screen.
        ASSERT_TRUE(tap("OK"));
        clock().advance(1s);
        runPending();
        EXPECT_FALSE(outcome->window());
    }
}

TEST_F(RQWindowShakeTest, CancelUploadsNothing)
{
    LocalHttpServer logs;
    // Points uploads at the local server, so that one sent in spite of Cancel would be recorded
    // there.
    rider::RQServiceRider::sharedInstance()->setMobileLogsBaseURLForTesting(logs.baseUrl());
    auto prompt = openSendLogs();
    ASSERT_TRUE(prompt);
    ASSERT_TRUE(tap("Cancel"));
    clock().advance(1s);
    runPending();
    // The accessor goes on returning the cancelled prompt, so a value here does not mean that an
    // alert is on screen. An unchanged pointer shows that no outcome has replaced it.
    EXPECT_EQ(window->sendLogsAlert(), prompt);
    EXPECT_TRUE(logs.requests().empty());
}

} // namespace
