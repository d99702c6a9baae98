/*
 * Checks the shared application object: its state changes and the notifications they post, its
 * background tasks, URL opening and notification permission. An observer in the fixture writes
 * down each notification together with the state seen while it is posted, so one list shows both
 * order and timing. Time comes from a test clock that the tests advance by hand, and the
 * background allowance they measure against is 180 seconds. Work meant for the main queue runs
 * when a test advances the clock or calls runPending.
 */
#include "support/PlatformTest.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <string>
#include <vector>

using namespace tavo::test;
using platform::Application;
using platform::ApplicationState;

namespace {

// There is no default label, so a compiler that warns about unhandled enumerators points here when
// a state is added; "?" is reached for a value outside the enum.
const char* stateName(ApplicationState state)
{
    switch (state) {
    case ApplicationState::Active:
        return "Active";
    case ApplicationState::Inactive:
        return "Inactive";
    case ApplicationState::Background:
        return "Background";
    }
    return "?";
}

} // namespace

class ApplicationTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // Records every lifecycle notification with the state the observer saw at that moment.
        m_observer = platform::NotificationCenter::defaultCenter().addObserver("", nullptr, [this](const platform::Notification& n) {
            EXPECT_EQ(n.sender().get(), &app());
            m_posted.push_back(n.name() + "@" + stateName(app().applicationState()));
        });
    }

    Application& app() { return Application::shared(); }
    // Hands over the recorded list and leaves it empty, so the next comparison covers just what
    // was posted in between.
    std::vector<std::string> takePosted() { return std::exchange(m_posted, {}); }

    std::vector<std::string> m_posted;
    platform::ObserverToken m_observer;
};

TEST_F(ApplicationTest, StartsActiveWithUnlimitedTime)
{
    EXPECT_EQ(app().applicationState(), ApplicationState::Active);
    EXPECT_EQ(app().backgroundTimeRemaining(), platform::kBackgroundTimeUnlimited);
}

enum class Step { Resign, Background, Foreground, Activate };

// The notifications of setup are thrown away; posted and end describe the effect of step alone. An
// empty posted means that the step is ignored in that state.
struct TransitionCase {
    const char* name;
    std::vector<Step> setup; // From the starting active state.
    Step step;
    std::vector<std::string> posted;
    ApplicationState end;
};

TEST_F(ApplicationTest, TransitionsPostTheirNotificationsInOrder)
{
    // The state has already changed when observers hear of it, even for notifications named
    // "will": resigning is seen as Inactive, and entering the foreground is seen as Inactive too,
    // not as Background.
    const std::string resign = std::string(platform::kApplicationWillResignActiveNotification) + "@Inactive";
    const std::string background = std::string(platform::kApplicationDidEnterBackgroundNotification) + "@Background";
    const std::string foreground = std::string(platform::kApplicationWillEnterForegroundNotification) + "@Inactive";
    const std::string active = std::string(platform::kApplicationDidBecomeActiveNotification) + "@Active";
    const TransitionCase cases[] = {
        { "active resigns", {}, Step::Resign, { resign }, ApplicationState::Inactive },
        { "active goes to the background through inactive", {}, Step::Background, { resign, background }, ApplicationState::Background },
        { "active is already active", {}, Step::Activate, {}, ApplicationState::Active },
        { "active is not in the background", {}, Step::Foreground, {}, ApplicationState::Active },
        { "inactive resigns again", { Step::Resign }, Step::Resign, {}, ApplicationState::Inactive },
        { "inactive goes to the background", { Step::Resign }, Step::Background, { background }, ApplicationState::Background },
        { "inactive becomes active", { Step::Resign }, Step::Activate, { active }, ApplicationState::Active },
        { "background enters the foreground", { Step::Background }, Step::Foreground, { foreground }, ApplicationState::Inactive },
        { "background becomes active through the foreground", { Step::Background }, Step::Activate, { foreground, active }, ApplicationState::Active },
        { "background goes to the background again", { Step::Background }, Step::Background, {}, ApplicationState::Background },
        { "background cannot resign", { Step::Background }, Step::Resign, {}, ApplicationState::Background },
    };
    auto run = [&](Step step) {
        switch (step) {
        case Step::Resign:
            return app().resignActive();
        case Step::Background:
            return app().enterBackground();
        case Step::Foreground:
            return app().enterForeground();
        case Step::Activate:
            return app().becomeActive();
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one application, so a row first undoes the one before it; after a row
        // that ended in the background this passes through the foreground to active. takePosted
        // below then discards those notifications along with those of the setup.
        app().becomeActive();
        for (auto step : c.setup)
            run(step);
        takePosted();
        run(c.step);
        EXPECT_EQ(takePosted(), c.posted);
        EXPECT_EQ(app().applicationState(), c.end);
    }
}

TEST_F(ApplicationTest, TerminatePostsOnceAndMemoryWarningsEveryTime)
{
    app().terminate();
    app().terminate();
    app().receiveMemoryWarning();
    app().receiveMemoryWarning();
    // Both kinds are recorded with "@Active": neither terminating nor a memory warning changes the
    // state. Of the two terminate calls one is heard, of the two warnings both.
    const std::string terminate = std::string(platform::kApplicationWillTerminateNotification) + "@Active";
    const std::string warning = std::string(platform::kApplicationDidReceiveMemoryWarningNotification) + "@Active";
    EXPECT_EQ(takePosted(), (std::vector<std::string> { terminate, warning, warning }));
}

TEST_F(ApplicationTest, ObserversCanFilterOnTheApplicationAsSender)
{
    int heard = 0;
    // The observer takes its sender as a platform::Object, hence the conversion. Going to the
    // background also posts the resign notification, which the name filter keeps out of the count.
    auto sender = app().sharedAs<platform::Object>();
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        platform::kApplicationDidEnterBackgroundNotification, sender, [&](const platform::Notification&) { ++heard; });
    app().enterBackground();
    EXPECT_EQ(heard, 1);
}

TEST_F(ApplicationTest, UnfinishedTaskExpiresOnceWhenTheAllowanceRunsOut)
{
    int expired = 0;
    // Declared before the call because the handler captures it by reference: the identifier is
    // filled in when beginBackgroundTask returns, and the handler reads it later, at expiry.
    platform::BackgroundTaskIdentifier task = platform::kInvalidBackgroundTask;
    task = app().beginBackgroundTask([&] {
        ++expired;
        EXPECT_TRUE(platform::isMainThread());
        app().endBackgroundTask(task);
    });
    EXPECT_NE(task, platform::kInvalidBackgroundTask);

    clock().advance(1000s); // In the foreground nothing runs out.
    EXPECT_EQ(expired, 0);

    app().enterBackground();
    clock().advance(30s);
    // The allowance of 180 seconds starts at enterBackground, not at beginBackgroundTask: after 30
    // seconds 150 remain, after 149 more 1 remains, and the next second reaches the deadline.
    EXPECT_DOUBLE_EQ(app().backgroundTimeRemaining(), 150.0);
    clock().advance(149s);
    EXPECT_EQ(expired, 0);
    clock().advance(1s);
    EXPECT_EQ(expired, 1);
    EXPECT_EQ(app().backgroundTimeRemaining(), 0.0);
    EXPECT_EQ(app().backgroundTaskCountForTesting(), 0u);
    clock().advance(1000s);
    EXPECT_EQ(expired, 1);
    EXPECT_TRUE(loggedLines().empty());
}

TEST_F(ApplicationTest, TaskThatItsHandlerLeavesRunningIsEndedAndLogged)
{
    int expired = 0;
    auto task = app().beginBackgroundTask([&] { ++expired; });
    app().enterBackground();
    clock().advance(platform::kBackgroundTaskAllowance);
    EXPECT_EQ(expired, 1);
    EXPECT_EQ(app().backgroundTaskCountForTesting(), 0u);
    // A handler that returns without ending its task does not keep it alive: the application ends
    // it and logs a single line that names the identifier.
    ASSERT_EQ(loggedLines().size(), 1u);
    EXPECT_NE(loggedLines()[0].find(std::to_string(task)), std::string::npos);
    app().endBackgroundTask(task); // Already ended: nothing happens.
    EXPECT_EQ(app().backgroundTaskCountForTesting(), 0u);
}

TEST_F(ApplicationTest, EndedAndUnknownTasksNeverExpire)
{
    int expired = 0;
    auto first = app().beginBackgroundTask([&] { ++expired; });
    auto second = app().beginBackgroundTask([&] { ++expired; });
    EXPECT_NE(first, second);
    app().endBackgroundTask(first);
    // Ending a task again, or ending an identifier that this test was not given, has no effect.
    app().endBackgroundTask(first);
    app().endBackgroundTask(12345);
    app().endBackgroundTask(platform::kInvalidBackgroundTask);
    app().enterBackground();
    clock().advance(10s);
    // Ending the last open task 10 seconds into the countdown cancels the timer, as the count of
    // zero shows; running on for the full allowance then confirms that neither handler is called.
    app().endBackgroundTask(second);
    EXPECT_EQ(platform::RunLoop::main().scheduledTimerCountForTesting(), 0u); // No countdown without tasks.
    clock().advance(platform::kBackgroundTaskAllowance);
    EXPECT_EQ(expired, 0);
}

TEST_F(ApplicationTest, ReturningToTheForegroundStopsTheCountdown)
{
    int expired = 0;
    app().beginBackgroundTask([&] { ++expired; });
    app().enterBackground();
    clock().advance(100s);
    app().becomeActive();
    // Coming back discards the 100 seconds already used: 500 more bring no expiry, and the next
    // stay in the background starts from 180, not from the 80 that were left.
    EXPECT_EQ(app().backgroundTimeRemaining(), platform::kBackgroundTimeUnlimited);
    clock().advance(500s);
    EXPECT_EQ(expired, 0);

    app().enterBackground(); // A fresh, full allowance.
    clock().advance(179s);
    EXPECT_EQ(expired, 0);
    clock().advance(1s);
    EXPECT_EQ(expired, 1);
}

TEST_F(ApplicationTest, TasksBegunInTheBackgroundShareItsDeadline)
{
    std::vector<std::string> expired;
    // One deadline, set when the application leaves the foreground, covers both tasks. The first
    // begins at 60 seconds and the second at 120; at 179 neither has expired, and at 180 both do,
    // in the order they began, though the second has had just 60 seconds.
    app().enterBackground();
    clock().advance(60s);
    app().beginBackgroundTask([&] { expired.push_back("first"); });
    clock().advance(60s);
    app().beginBackgroundTask([&] { expired.push_back("second"); });
    clock().advance(59s);
    EXPECT_TRUE(expired.empty());
    clock().advance(1s);
    EXPECT_EQ(expired, (std::vector<std::string> { "first", "second" }));
}

TEST_F(ApplicationTest, TaskBegunAfterTheAllowanceExpiresOnTheNextTurn)
{
    app().enterBackground();
    // 200 seconds is past the 180 allowed, yet a task can still begin and gets a valid identifier.
    clock().advance(200s);
    int expired = 0;
    auto task = app().beginBackgroundTask([&] { ++expired; });
    EXPECT_NE(task, platform::kInvalidBackgroundTask);
    EXPECT_EQ(expired, 0); // Not inside beginBackgroundTask: the caller has no identifier yet.
    runPending();
    EXPECT_EQ(expired, 1);
}

TEST_F(ApplicationTest, HandlerMayBeginAnotherTaskThatExpiresInItsOwnTurn)
{
    std::vector<std::string> expired;
    // The inner task begins when the allowance is already used up, while the first is expiring,
    // and a single advance of the clock covers both. Neither handler ends its task, yet the count
    // returns to zero.
    app().beginBackgroundTask([&] {
        expired.push_back("first");
        app().beginBackgroundTask([&] { expired.push_back("second"); });
    });
    app().enterBackground();
    clock().advance(platform::kBackgroundTaskAllowance);
    EXPECT_EQ(expired, (std::vector<std::string> { "first", "second" }));
    EXPECT_EQ(app().backgroundTaskCountForTesting(), 0u);
}

TEST_F(ApplicationTest, OpensURLsThroughTheHostsOpenerOnly)
{
    EXPECT_FALSE(app().openURL("https://www.tavo.com/a")); // No opener: nothing opens.
    std::vector<std::string> handed;
    app().setURLOpener([&](const std::string& url) {
        handed.push_back(url);
        return true;
    });
    EXPECT_TRUE(app().openURL("tavo://b"));
    EXPECT_EQ(handed, std::vector<std::string>({ "tavo://b" }));
    // openURL passes on the opener's answer, and gives false without one; the record for tests
    // keeps both URLs, including the one that nothing opened.
    EXPECT_EQ(app().openedURLsForTesting(), std::vector<std::string>({ "https://www.tavo.com/a", "tavo://b" }));
}

// Desktop notifications need no permission: asking grants at once, and the answer comes on the
// main queue; alerts turned off (whoever says so) never count, asked for or not.
TEST_F(ApplicationTest, NotificationPermissionIsGrantedAtOnceButAlertsTurnedOffStayOff)
{
    using platform::RemoteNotificationTypes, platform::kRemoteNotificationTypeNone, platform::kRemoteNotificationTypeBadge,
        platform::kRemoteNotificationTypeSound, platform::kRemoteNotificationTypeAlert;
    // enabled is before joined with asked, minus alerts when alertsOff is set: badge before and
    // alert asked gives badge and alert, while all three asked with alerts off gives badge and
    // sound. The last row asks for nothing and still loses the alert it had.
    struct Case {
        RemoteNotificationTypes before;
        RemoteNotificationTypes asked;
        bool alertsOff;
        RemoteNotificationTypes enabled;
    };
    constexpr auto badge = kRemoteNotificationTypeBadge, sound = kRemoteNotificationTypeSound,
                   alert = kRemoteNotificationTypeAlert;
    const Case cases[] = {
        { kRemoteNotificationTypeNone, badge | sound | alert, false, badge | sound | alert },
        { kRemoteNotificationTypeNone, badge | sound | alert, true, badge | sound },
        { badge, alert, false, badge | alert },
        { badge | sound | alert, kRemoteNotificationTypeNone, true, badge | sound },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.before << " + " << c.asked << (c.alertsOff ? " alerts off" : ""));
        app().setEnabledRemoteNotificationTypes(c.before);
        app().setAlertNotificationsTurnedOff([off = c.alertsOff] { return off; });
        std::vector<RemoteNotificationTypes> heard;
        app().setUserNotificationSettingsHandler([&](RemoteNotificationTypes enabled) { heard.push_back(enabled); });
        app().registerUserNotificationSettings(c.asked);
        EXPECT_EQ(app().enabledRemoteNotificationTypes(), c.enabled);
        EXPECT_TRUE(heard.empty()) << "the answer comes on the main queue";
        runPending();
        EXPECT_EQ(heard, std::vector { c.enabled });
    }
    EXPECT_EQ(app().userNotificationSettingsRegistrationsForTesting().size(), std::size(cases));
    app().setAlertNotificationsTurnedOff(nullptr);
    EXPECT_FALSE(app().alertNotificationsTurnedOff()) << "nobody says so: never";
}
