/*
 * Opens the native and web versions of the surge pricing screen against a local sandbox server and
 * acts on them with taps, as a rider would. A test gives its surge as JSON. The fixture puts that
 * into the shared city as the SUV's surge, creates the screen and presents it from a plain
 * controller. What happened is then read from four places: the screen's visible panel and rate
 * timer, the delegate calls kept by one recorder, and the analytics events and messages that
 * reached the sandbox. Time moves through the test clock, so the city must carry the surge before
 * a screen is created, and pending work must run before a check that depends on it.
 */
#include "rider/Request/RQSurgeBackupWebViewController.h"
#include "rider/Request/RQSurgeNativeViewController.h"
#include "rider/Request/RQSurgeScreenSeam.h"
#include "rider/Request/RQSurgeViewController.h"

#include "rider/Analytics/RQAnalytics.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/Request/RQHTMLCache.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQTitleBar.h"
#include "sandbox/Sandbox.h"
#include "sandbox/SurgePages.h"
#include "support/PlatformTest.h"
#include "support/Snapshots.h"
#include "support/Taps.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Json.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQSurgeViewController;
using SurgePanel = RQSurgeViewController::Panel;

// Used on both sides: the sandbox is seeded with a rider under this token, and the shared rider
// then carries it, so the two must stay equal.
constexpr const char* kSurgeToken = "surge-screen-rider";

// Plays both delegates of the screen and writes into one list, so a test sees the order across
// them and notices an accept and a close that both happened.
class SurgeRecorder : public rider::RQSurgeViewControllerDelegate, public rider::RQModalViewControllerDelegate {
public:
    std::vector<std::string> calls;
    void surgeViewControllerDidPressContinue(RQSurgeViewController&, std::optional<std::int64_t> fareId) override
    {
        // A missing fare id is written as "accept -1", so a test that expects "accept 1201" also
        // checks that the fare came through.
        calls.push_back("accept " + std::to_string(fareId.value_or(-1)));
    }
    void didCloseModalViewController(rider::RQModalViewController&) override { calls.push_back("close"); }
};

// One sandbox, window and recorder per test. Tests that loop over cases share them between rows,
// so each row clears or measures what the earlier ones left behind.
class SurgeScreenTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        sandbox.start();
        rider::RQBaseURL::sharedInstance()->setBaseURL(sandbox.baseUrl());
        rider::RQInstallRiderApplicationHooks();
        // Assigned after the hooks are installed, so this sender is the one left in place whatever
        // the install sets.
        rider::RQApplicationHooks::shared().anonymousRequestSenderCreate = [] { return rider::RQAnonymousRequestSender {}; };
        rider::RQAppConfig::setSharedInstanceProvider([] { return rider::RQAppConfigRider::sharedInstance(); });
        server = rider::RQDispatchServer::create();
        server->setDelaySuspendForPingSource([] { return false; });
        rider::RQServiceRider::sharedInstance()->setDispatchServer(server);
        sandbox.seedRider(kSurgeToken);
        rider::RQSharedRider()->setToken(kSurgeToken);

        auto& seam = rider::RQSurgeScreenSeam::shared();
        seam.mainWindowShowsLoading = [] { return false; };
        seam.flashMessage = [this](const std::string& text, int, float, std::optional<platform::Duration>, bool) {
            flashes.push_back(text);
        };
        // Counts how often the screen asks for the walkthrough, so a test can tell that it was
        // built exactly once.
        seam.makePushNotificationAlertReenableView = [this](const platform::Rect& frame) {
            ++walkthroughs;
            auto view = platform::View::create(frame);
            view->setAccessibilityIdentifier("walkthrough");
            return view;
        };

        // The size is set before the window is created. screenSize() is virtual and is called from
        // SetUp rather than a constructor, so the snapshot fixture's override and its test
        // parameter take effect here.
        platform::Screen::main().setSize(screenSize());
        window = platform::Window::create();
        presenter = std::make_shared<platform::ViewController>();
        window->setRootViewController(presenter);
        window->makeKeyAndVisible();
    }
    virtual platform::Size screenSize() const { return platform::Screen::kSize375x667; }
    void TearDown() override
    {
        // Anything still presented goes first and without animation, while the presenter and
        // window still exist.
        if (presenter->presentedViewController())
            presenter->dismissViewControllerAnimated(platform::Animated::No);
        screen.reset();
        presenter.reset();
        window.reset();
        // Runs what the dismissal and the releases above left queued while the sandbox is still
        // up, since it is stopped on the next line.
        runPending();
        sandbox.stop();
        rider::RQBaseURL::destroySharedInstance();
        PlatformTest::TearDown();
    }

    // The city's SUV with `surge` (JSON).
    static void surgeOfSuv(const std::string& surge)
    {
        // The surge is spliced in as text, so it must be one complete JSON value. The three
        // closing braces end the SUV, the vehicleViews and the document. The key "12" is the
        // vehicle view id that open() passes to the screen.
        const auto city = Json::parse(R"({"vehicleViews": {"12": {"id": 12, "description": "SUV",
            "fare": {"minimum": "$25.00", "perMinute": "$0.90", "perDistanceUnit": "$5.00", "distanceUnit": "mile"},
            "surge": )" + surge + "}}}");
        rider::RQSharedCityRider()->updateWithPingResponse(&city);
    }
    static std::shared_ptr<rider::RQLocation> pickup()
    {
        return rider::RQLocation::create(platform::Coordinate2D { 37.7793, -122.4193 }, std::nullopt);
    }
    // Sets the surge, then creates, wires and presents the screen. The vehicle view 12 and fare
    // 1201 are fixed here, which is why the surges in the tests name fare 1201 too. Pending work
    // and a layout pass run before returning, so that views have their frames when a test taps
    // them.
    template <class Screen>
    std::shared_ptr<Screen> open(const std::string& surge)
    {
        surgeOfSuv(surge);
        auto made = Screen::create(12, 1201, *pickup());
        // Both delegates are set before the screen is presented, so nothing it reports while
        // coming into view can be missed.
        made->setSurgeDelegate(recorder);
        made->setModalDelegate(recorder);
        presenter->presentViewController(made, platform::Animated::No);
        runPending();
        platform::Window::layoutVisibleWindows();
        screen = made;
        return made;
    }
    std::shared_ptr<rider::RQSurgeNativeViewController> openNative(const std::string& surge)
    {
        return open<rider::RQSurgeNativeViewController>(surge);
    }
    // Moves the clock one second on, then runs what became due, such as the move between panels.
    // The rate timer runs on the same clock, so each call also uses up a second of the rate: after
    // one, a rate of 120 seconds has 119 left.
    void settle()
    {
        clock().advance(1s);
        runPending();
    }
    // The rider's finger on the link of words `label`, drawn in the page once it has loaded.
    testing::AssertionResult tapLink(rider::RQSurgeBackupWebViewController& web, const std::string& label)
    {
        // The words can only be found and tapped once the page is drawn, so the load is waited for
        // first, and a page that never loads gets its own message instead of a failed tap.
        if (!runUntil([&] { return !web.webView()->isLoading(); }))
            return testing::AssertionFailure() << "the page never loaded";
        return tap(label);
    }
    void pressContinue(rider::RQSurgeNativeViewController& native)
    {
        // A fatal assertion leaves only this helper, not the test that called it, so after a
        // failed tap the caller's own checks still run.
        ASSERT_TRUE(tap(*native.surgePricingView()->continueButton()));
        settle();
    }

    // The names of the first `count` named events, in the order sent.
    std::vector<std::string> events(std::size_t count)
    {
        // Non-fatal, because gtest's fatal assertions need a function that returns void. The names
        // of all events the sandbox holds by then are returned, so an extra one makes the list
        // longer than a test expects.
        EXPECT_TRUE(sandbox.waitForLegacyEvents(count));
        std::vector<std::string> names;
        for (const auto& body : sandbox.legacyEvents())
            names.push_back(rider::RQAnalyticsParameters::parse(body).value("eventName", ""));
        return names;
    }
    // The events so far, made sure of by one more sent after them.
    std::vector<std::string> eventsUntilNow(std::size_t expected)
    {
        // The page view serves as a marker sent behind everything logged so far. With 2 expected,
        // three events are waited for, the marker is taken off the end, and two names are left to
        // compare.
        rider::RQSharedAnalyticsRider()->logConfirmPageView();
        auto names = events(expected + 1);
        names.pop_back();
        return names;
    }
    rider::RQAnalyticsParameters event(std::size_t index)
    {
        // The index counts from zero, so event 0 needs one event to have arrived.
        EXPECT_TRUE(sandbox.waitForLegacyEvents(index + 1));
        return rider::RQAnalyticsParameters::parse(sandbox.legacyEvents().at(index));
    }
    // The parsed bodies of the messages of one type that the sandbox has received so far. It
    // doesn't wait, so a test that expects a message polls this through runUntil.
    std::vector<Json> sent(const std::string& messageType) const
    {
        std::vector<Json> bodies;
        for (const auto& message : sandbox.messages()) {
            if (message.messageType == messageType)
                bodies.push_back(Json::parse(message.body));
        }
        return bodies;
    }

    sandbox::Sandbox sandbox;
    std::shared_ptr<rider::RQDispatchServer> server;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::ViewController> presenter;
    std::shared_ptr<SurgeRecorder> recorder = std::make_shared<SurgeRecorder>();
    // Keeps the screen opened last alive until the next open() or TearDown, also after the test's
    // own pointer is gone.
    std::shared_ptr<RQSurgeViewController> screen;
    std::vector<std::string> flashes;
    int walkthroughs { 0 };
};

// The rate lasts 120 seconds, the number the timing tests count to. The drop notification's 90
// seconds are chosen to be no whole number of minutes.
const std::string kSurgeScreenExpiring = R"({"multiplier": 1.8, "fareId": 1201, "expirationTime": 120, "dropNotification": {"enabled": true, "defaultExpirationTime": 90}})";

TEST_F(SurgeScreenTest, TheScreenShowsTheOfferUnderTheSurgeTitleAndLogsItsDisplay)
{
    auto native = openNative(kSurgeScreenExpiring);
    EXPECT_EQ(native->visiblePanel(), SurgePanel::Root);
    EXPECT_EQ(native->rootView(), native->surgePricingView());
    EXPECT_EQ(native->titleBar()->title(), "SURGE PRICING");
    EXPECT_TRUE(native->titleBar()->rightButtonVisible()) << "close";
    EXPECT_FALSE(native->titleBar()->leftButtonVisible());
    EXPECT_EQ(native->rateExpirationTimeInSeconds(), 120);
    EXPECT_TRUE(native->isRateExpirationTimerRunning());

    // The display is the first event of a fresh screen, logged by coming into view without any
    // tap. It carries the fare, the vehicle view and the multiplier of the offer.
    const auto display = event(0);
    EXPECT_EQ(display["eventName"], "SurgeDisplay");
    EXPECT_EQ(display["parameters"]["fareId"], 1201);
    EXPECT_EQ(display["parameters"]["vehicleViewId"], 12);
    EXPECT_EQ(display["parameters"]["multiplier"], 1.8);

    // Each time it comes into view again, not only the first time.
    native->presentViewController(std::make_shared<platform::ViewController>(), platform::Animated::No);
    runPending();
    // Removing the covering controller brings the surge screen back into view, which must log the
    // second SurgeDisplay.
    native->dismissViewControllerAnimated(platform::Animated::No);
    runPending();
    EXPECT_EQ(eventsUntilNow(2), (std::vector<std::string> { "SurgeDisplay", "SurgeDisplay" }));
}

TEST_F(SurgeScreenTest, TheCloseButtonStopsTheTimerLogsTheCancelAndClosesThroughTheModalDelegate)
{
    auto native = openNative(kSurgeScreenExpiring);
    ASSERT_TRUE(tap(*native->titleBar()->rightButton()));
    EXPECT_FALSE(native->isRateExpirationTimerRunning());
    EXPECT_EQ(recorder->calls, (std::vector<std::string> { "close" }));
    // 200 seconds is well past the rate's 120, so a timer that had survived the close would have
    // added a second "close" here and a SurgeTimeout to the events below.
    clock().advance(200s);
    runPending();
    EXPECT_EQ(recorder->calls, (std::vector<std::string> { "close" })) << "no time-out after leaving";
    EXPECT_EQ(eventsUntilNow(2), (std::vector<std::string> { "SurgeDisplay", "SurgeCancel" }));
}

TEST_F(SurgeScreenTest, TheRateExpiresOnTheClockAndClosesTheScreen)
{
    auto native = openNative(kSurgeScreenExpiring);
    // One second short of the 120 the surge gives: nothing may happen yet. The next second
    // completes it, and the screen closes with SurgeTimeout rather than SurgeCancel.
    clock().advance(119s);
    runPending();
    EXPECT_TRUE(recorder->calls.empty());
    clock().advance(1s);
    runPending();
    EXPECT_EQ(recorder->calls, (std::vector<std::string> { "close" }));
    EXPECT_FALSE(native->isRateExpirationTimerRunning());
    EXPECT_EQ(eventsUntilNow(2), (std::vector<std::string> { "SurgeDisplay", "SurgeTimeout" }));
}

TEST_F(SurgeScreenTest, ASurgeWithoutAnExpiryHoldsUntilTheRiderAnswers)
{
    auto native = openNative(R"({"multiplier": 1.8, "fareId": 1201})");
    // No expirationTime reads as zero, and zero means no timer at all, not a rate that has already
    // run out. An hour on the clock therefore closes nothing.
    EXPECT_EQ(native->rateExpirationTimeInSeconds(), 0);
    EXPECT_FALSE(native->isRateExpirationTimerRunning());
    clock().advance(3600s);
    runPending();
    EXPECT_TRUE(recorder->calls.empty()) << "the screen stayed";
    pressContinue(*native);
    EXPECT_EQ(recorder->calls, (std::vector<std::string> { "accept 1201" }));
    EXPECT_EQ(eventsUntilNow(2), (std::vector<std::string> { "SurgeDisplay", "SurgeAccept" }));
}

TEST_F(SurgeScreenTest, ContinueGoesWhereTheSurgeAsks)
{
    // The expected outcome of pressing continue. An accept means one delegate call and a stopped
    // timer; any other row only moves to a panel and leaves the rate running. The last row fixes
    // the priority: when a surge asks for both, the sobriety test comes before the estimate.
    struct Case {
        const char* name;
        const char* screenType;
        bool forceFareEstimate;
        SurgePanel panel;
        bool accepted;
    };
    const Case cases[] = {
        { "plain", "standard", false, SurgePanel::Root, true },
        { "fare estimate first", "standard", true, SurgePanel::Search, false },
        { "sobriety test", "sobriety", false, SurgePanel::SobrietyTest, false },
        { "the test before the estimate", "sobriety", true, SurgePanel::SobrietyTest, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder serves all rows, so the calls of the previous one must go before the count
        // below means anything.
        recorder->calls.clear();
        auto native = openNative(std::string(R"({"multiplier": 2.1, "fareId": 1201, "expirationTime": 120, "screenType": ")")
            + c.screenType + R"(", "forceFareEstimate": )" + (c.forceFareEstimate ? "true" : "false") + "}");
        pressContinue(*native);
        EXPECT_EQ(native->visiblePanel(), c.panel);
        EXPECT_EQ(recorder->calls.size(), c.accepted ? 1u : 0u);
        // Moving on to another panel isn't an answer, so the rate goes on expiring there. The
        // second spent in pressContinue is far from the 120 the surge gives.
        EXPECT_EQ(native->isRateExpirationTimerRunning(), !c.accepted);
        // The same presenter shows the screen of the next row, so this one has to leave first.
        presenter->dismissViewControllerAnimated(platform::Animated::No);
        runPending();
    }
}

TEST_F(SurgeScreenTest, TheTitleBarFollowsThePanel)
{
    auto native = openNative(R"({"multiplier": 2.1, "fareId": 1201, "forceFareEstimate": true})");
    pressContinue(*native);
    ASSERT_EQ(native->visiblePanel(), SurgePanel::Search);
    EXPECT_EQ(native->titleBar()->title(), "FARE ESTIMATE");
    EXPECT_TRUE(native->titleBar()->leftButtonVisible()) << "back";
    EXPECT_FALSE(native->titleBar()->rightButtonVisible());
    EXPECT_EQ(native->titleBar()->leftButton()->titleForState(platform::ControlState::Normal), "BACK");
    // An origin of zero means that the panel has finished moving and sits in place, which is what
    // the settle in pressContinue allows for.
    EXPECT_EQ(native->searchView()->frame().origin.x, 0);

    // Going back must restore all of the root's title bar, not only its title: the close button
    // returns and the back button goes.
    ASSERT_TRUE(tap(*native->titleBar()->leftButton()));
    settle();
    EXPECT_EQ(native->visiblePanel(), SurgePanel::Root);
    EXPECT_EQ(native->titleBar()->title(), "SURGE PRICING");
    EXPECT_TRUE(native->titleBar()->rightButtonVisible());
    EXPECT_FALSE(native->titleBar()->leftButtonVisible());
    EXPECT_EQ(native->rootView()->frame().origin.x, 0);
}

TEST_F(SurgeScreenTest, AForcedFareEstimateAcceptsFromTheEstimateForTheDestinationChosenLast)
{
    auto native = openNative(R"({"multiplier": 2.1, "fareId": 1201, "expirationTime": 120, "forceFareEstimate": true})");
    pressContinue(*native);
    ASSERT_EQ(native->visiblePanel(), SurgePanel::Search);
    // The rider's recent places, as the search lists them.
    ASSERT_TRUE(runUntil([&] { return native->filteredResults(rider::RQSearchViewController::kRecentResults).size() >= 2; }));
    settle();
    // The path is section and row. Row 0 here and row 1 later are the first two recent places,
    // which is why at least two results were waited for.
    ASSERT_TRUE(tapRow(*native->tableView(), { 0, 0 }));
    settle();
    EXPECT_EQ(native->visiblePanel(), SurgePanel::FareEstimate);
    EXPECT_EQ(native->titleBar()->title(), "FARE ESTIMATE");
    EXPECT_EQ(native->fareEstimateView()->frame().origin.x, 0);

    // Back to the search, and another place.
    ASSERT_TRUE(tap(*native->titleBar()->leftButton()));
    settle();
    EXPECT_EQ(native->visiblePanel(), SurgePanel::Search);
    // Going back takes the estimate view out of the hierarchy altogether, so the second choice has
    // to put it in again.
    EXPECT_EQ(native->fareEstimateView()->superview(), nullptr);
    ASSERT_TRUE(tapRow(*native->tableView(), { 0, 1 }));
    settle();
    EXPECT_EQ(native->visiblePanel(), SurgePanel::FareEstimate);
    ASSERT_TRUE(native->estimateDestination());
    // The latitude stands for the place in the checks below. It is compared exactly, first with
    // the second recent result and then with the destination in the request.
    const double chosen = native->estimateDestination()->locationCoordinate2D().latitude;
    EXPECT_EQ(chosen, native->filteredResults(rider::RQSearchViewController::kRecentResults)[1]->locationCoordinate2D().latitude);
    // The estimate of the place chosen last is asked for, at the surge's fare (the first may have
    // been dropped unsent when the rider went back, or reach the server after it).
    const auto askedForChosen = [&](const Json& estimate) {
        return estimate.value("destination", Json()).value("latitude", 0.0) == chosen;
    };
    ASSERT_TRUE(runUntil([&] { return std::ranges::any_of(sent("SetDestination"), askedForChosen); }))
        << ::testing::PrintToString(sent("SetDestination").size());
    // Kept in a variable because sent() returns a new vector, and std::ranges::find_if over a
    // temporary gives no usable iterator. The wait above has already found a match, so the result
    // can be dereferenced.
    const auto estimates = sent("SetDestination");
    EXPECT_EQ(std::ranges::find_if(estimates, askedForChosen)->value("fareId", Json()), 1201) << "at the surge's fare";
    // Choosing places and receiving estimates accepts nothing; the accept comes only with the
    // button below.
    EXPECT_TRUE(recorder->calls.empty());

    ASSERT_TRUE(tap(*native->fareEstimateView()->acceptSurgeFareButton()));
    EXPECT_EQ(recorder->calls, (std::vector<std::string> { "accept 1201" }));
}

TEST_F(SurgeScreenTest, TheSobrietyTestAcceptsTheSurgeOnceTheDigitsMatch)
{
    auto native = openNative(R"({"multiplier": 2.1, "fareId": 1201, "expirationTime": 120, "screenType": "sobriety"})");
    pressContinue(*native);
    ASSERT_EQ(native->visiblePanel(), SurgePanel::SobrietyTest);
    // No way back from the test: only the close button.
    EXPECT_TRUE(native->titleBar()->rightButtonVisible());
    EXPECT_FALSE(native->titleBar()->leftButtonVisible());
    const auto field = native->sobrietyTestView()->hiddenTextField();
    EXPECT_TRUE(field->isFirstResponder()) << "the number pad is up";
    // The digits to type are those of the multiplier, so 2.1 is passed with "2" and then "1". The
    // accept follows the last digit directly, with no button and no wait.
    field->insertText("2");
    field->insertText("1");
    EXPECT_EQ(recorder->calls, (std::vector<std::string> { "accept 1201" }));
    EXPECT_FALSE(native->isRateExpirationTimerRunning());
}

TEST_F(SurgeScreenTest, ASurgeWithoutDigitsIsAcceptedInsteadOfATestThatCannotBePassed)
{
    // This surge has no multiplier, so there are no digits to ask for. The test view is never
    // made, and continue accepts at once although the screen type asks for the test.
    auto native = openNative(R"({"fareId": 1201, "screenType": "sobriety"})");
    pressContinue(*native);
    EXPECT_EQ(native->sobrietyTestView(), nullptr);
    EXPECT_EQ(recorder->calls, (std::vector<std::string> { "accept 1201" }));
}

TEST_F(SurgeScreenTest, OptingInClosesTheScreenSendsTheRequestAndLogsOnlyTheOptInEvents)
{
    // With alerts enabled the notify button leads to a confirmation; the test with alerts off
    // covers the other branch.
    platform::Application::shared().setEnabledRemoteNotificationTypes(platform::kRemoteNotificationTypeAlert);
    auto native = openNative(kSurgeScreenExpiring);
    ASSERT_TRUE(tap(*native->surgePricingView()->pushNotificationsButton()));
    settle();
    // 90 seconds are one and a half minutes, and the half is dropped.
    EXPECT_EQ(native->dropNotificationMinutesText(), "1") << "90 seconds";
    ASSERT_EQ(rider::RQAlertController::activeAlertControllers().size(), 1u);
    // Copied out of the active set, so the alert can still be dismissed at the end of the test
    // after its button was tapped.
    const auto alert = *rider::RQAlertController::activeAlertControllers().begin();
    ASSERT_TRUE(tap(rider::localized("ok")));
    settle();
    // Opting in closes the screen through the same delegate call as the close button, but the
    // events below must show no SurgeCancel for it.
    EXPECT_EQ(recorder->calls, (std::vector<std::string> { "close" }));
    EXPECT_FALSE(native->isRateExpirationTimerRunning());

    ASSERT_TRUE(runUntil([&] { return !sent("OptInNotification").empty(); }));
    const auto optIn = sent("OptInNotification")[0];
    EXPECT_EQ(optIn.value("fareId", Json()), 1201);
    EXPECT_EQ(optIn.value("vehicleViewId", Json()), 12);
    EXPECT_EQ(optIn.value("notificationName", ""), "SurgeDrop");
    // The success is logged once the client has the answer, which may come after the sandbox has
    // the request: wait for it before the marker event goes out behind it.
    ASSERT_TRUE(runUntil([&] { return sandbox.legacyEvents().size() >= 4; }));
    EXPECT_EQ(eventsUntilNow(4),
        (std::vector<std::string> { "SurgeDisplay", "SurgeNotifyAttempt", "SurgeNotifyConfirm", "SurgeNotifySuccess" }));
    // The set of active alerts is shared by the whole process, so this one mustn't be left for a
    // later test that expects it to be empty.
    alert->dismiss();
}

TEST_F(SurgeScreenTest, TheDropNotificationMinutesAreWholeMinutes)
{
    // The time is JSON text rather than a number, so that null can be a case too. Minutes are
    // rounded down: 59 gives 0, 90 gives 1 and 600 gives 10, while null counts as 0.
    struct Case {
        const char* time;
        const char* minutes;
    };
    for (const auto& c : { Case { "90", "1" }, Case { "59", "0" }, Case { "null", "0" }, Case { "600", "10" } }) {
        SCOPED_TRACE(c.time);
        auto native = openNative(std::string(R"({"multiplier": 1.8, "fareId": 1201, "dropNotification": {"enabled": true, "defaultExpirationTime": )")
            + c.time + "}}");
        EXPECT_EQ(native->dropNotificationMinutesText(), c.minutes);
        presenter->dismissViewControllerAnimated(platform::Animated::No);
        runPending();
    }
}

TEST_F(SurgeScreenTest, WithAlertsOffTheNotifyButtonShowsTheWalkthroughAndSendsNothing)
{
    // Without alerts a drop notification couldn't be shown, so the tap must lead to the
    // walkthrough panel and not to the confirmation.
    platform::Application::shared().setEnabledRemoteNotificationTypes(platform::kRemoteNotificationTypeNone);
    auto native = openNative(kSurgeScreenExpiring);
    ASSERT_TRUE(tap(*native->surgePricingView()->pushNotificationsButton()));
    settle();
    EXPECT_EQ(walkthroughs, 1);
    EXPECT_EQ(native->visiblePanel(), SurgePanel::Walkthrough);
    EXPECT_TRUE(rider::RQAlertController::activeAlertControllers().empty());
    EXPECT_TRUE(native->titleBar()->leftButtonVisible());
    ASSERT_TRUE(tap(*native->titleBar()->leftButton()));
    settle();
    EXPECT_EQ(native->visiblePanel(), SurgePanel::Root);
    // The attempt is logged even though the opt-in can't go ahead. Going back from the walkthrough
    // adds no event.
    EXPECT_EQ(eventsUntilNow(3),
        (std::vector<std::string> { "SurgeDisplay", "SurgeNotifyAttempt", "SurgeNotifyPushTutorialDisplayed" }));
    EXPECT_TRUE(sent("OptInNotification").empty());
}

TEST_F(SurgeScreenTest, AcceptingAfterTheDelegateIsGoneStillStopsTheTimerAndLogs)
{
    auto native = openNative(kSurgeScreenExpiring);
    // Lets go of the fixture's recorder while the screen is still up. Stopping the timer and
    // logging the accept must not depend on anyone being there to receive the call.
    recorder.reset();
    pressContinue(*native);
    EXPECT_FALSE(native->isRateExpirationTimerRunning());
    EXPECT_EQ(eventsUntilNow(2), (std::vector<std::string> { "SurgeDisplay", "SurgeAccept" }));
    recorder = std::make_shared<SurgeRecorder>();
}

// --- The service's page.

std::string surgeWithPage(const std::string& page)
{
    // The page is spliced in as text and must be a complete JSON object. The rate of 120 seconds
    // is what the page tests have in mind when they advance the clock past it.
    return R"({"multiplier": 1.8, "fareId": 1201, "expirationTime": 120, "webView": )" + page + "}";
}

std::string surgePageWithHtml()
{
    sandbox::SurgePageValues values { .multiplier = "1.8", .fareId = "1201", .expiresInSeconds = 120 };
    // Building the object with Json and dumping it escapes the quotes and line breaks of the HTML,
    // which would otherwise break the surge text it is put into.
    return Json { { "id", "surge-1201" }, { "html", sandbox::surgePageHtml(values) } }.dump();
}

// A page of the service with one link, of the words "Go", to `url`.
std::string surgePageWithLink(const std::string& url)
{
    // The address goes into the attribute as it is, so it mustn't contain a double quote. The
    // block style with a height of 60 gives the finger a large target.
    const std::string html = "<html><body><a href=\"" + url + "\" style=\"display:block;height:60px\">Go</a></body></html>";
    return Json { { "id", "surge-1201" }, { "html", html } }.dump();
}

TEST_F(SurgeScreenTest, ThePagesNativeLinksAreTheScreensActionsAndNeverLoad)
{
    // What the screen must do for each native link. The mixed-case row shows that letter case
    // doesn't matter, and the last one that an unknown action is ignored: no panel change, no
    // call, and the rate goes on.
    struct Case {
        const char* url;
        SurgePanel panel;
        std::vector<std::string> calls;
        bool timerRunning;
    };
    const Case cases[] = {
        { "native://accept_surge", SurgePanel::Root, { "accept 1201" }, false },
        { "native://cancel_button_tap", SurgePanel::Root, { "close" }, false },
        { "NATIVE://Show_Fare_Estimate", SurgePanel::Search, {}, true },
        { "native://show_sobriety_test", SurgePanel::SobrietyTest, {}, true },
        { "native://open_the_pod_bay_doors", SurgePanel::Root, {}, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        recorder->calls.clear();
        auto web = open<rider::RQSurgeBackupWebViewController>(surgeWithPage(surgePageWithLink(c.url)));
        ASSERT_TRUE(web->webView());
        EXPECT_EQ(web->rootView(), web->webView());
        ASSERT_TRUE(tapLink(*web, "Go"));
        settle();
        EXPECT_EQ(web->visiblePanel(), c.panel);
        EXPECT_EQ(recorder->calls, c.calls);
        EXPECT_EQ(web->isRateExpirationTimerRunning(), c.timerRunning);
        // The web view may have no request at all, which is fine here; if it has one, it must not
        // be for the native address.
        const auto& shown = web->webView()->request();
        EXPECT_TRUE(!shown || !shown->url.starts_with("native:")) << "a native link never loads";
        presenter->dismissViewControllerAnimated(platform::Animated::No);
        runPending();
    }
    // Native links aren't handed to the platform to open either; after all rows the list is still
    // empty.
    EXPECT_TRUE(platform::Application::shared().openedURLsForTesting().empty());
}

TEST_F(SurgeScreenTest, ThePagesCancelLinkLeavesWithoutACancelEventOrALaterTimeout)
{
    auto web = open<rider::RQSurgeBackupWebViewController>(surgeWithPage(surgePageWithHtml()));
    ASSERT_TRUE(tapLink(*web, "Not now"));
    // Beyond the 120 seconds of the rate, so a timer still running would show as a second "close"
    // and a SurgeTimeout. Unlike the title bar's close button, the page's link logs no
    // SurgeCancel.
    clock().advance(200s);
    runPending();
    EXPECT_EQ(recorder->calls, (std::vector<std::string> { "close" }));
    EXPECT_EQ(eventsUntilNow(1), (std::vector<std::string> { "SurgeDisplay" }));
}

TEST_F(SurgeScreenTest, OnlyWebAndMailLinksLeaveThePageAndNothingElseLoadsInIt)
{
    struct Case {
        const char* url;
        bool openedOutside;
    };
    const Case links[] = {
        { "https://www.tavo.com/surge", true },
        { "http://www.tavo.com/surge", true },
        { "mailto:help@tavo.com", true },
        { "javascript:alert(1)", false },
        { "file:///etc/passwd", false },
        { "tel:+14155550100", false },
    };
    for (const auto& c : links) {
        SCOPED_TRACE(c.url);
        auto web = open<rider::RQSurgeBackupWebViewController>(surgeWithPage(surgePageWithLink(c.url)));
        // The list of opened addresses grows across the rows, so each row compares with the size
        // it started from.
        const auto before = platform::Application::shared().openedURLsForTesting().size();
        ASSERT_TRUE(tapLink(*web, "Go"));
        settle();
        const auto& opened = platform::Application::shared().openedURLsForTesting();
        EXPECT_EQ(opened.size(), before + (c.openedOutside ? 1 : 0));
        if (c.openedOutside) {
            EXPECT_EQ(opened.back(), c.url);
        }
        EXPECT_TRUE(recorder->calls.empty()) << "the surge screen stays";
        EXPECT_EQ(web->visiblePanel(), SurgePanel::Root);
        // Finding the link again proves that the page wasn't replaced. This second tap can open
        // the address once more, another reason to take the count anew in each row.
        ASSERT_TRUE(tap("Go")) << "the page is still there";
        presenter->dismissViewControllerAnimated(platform::Animated::No);
        runPending();
    }

    // A form of the page, sent by the rider's tap on its button, loads nothing either: only the
    // screen's own actions are taken from it.
    struct Form {
        const char* action;
        std::vector<std::string> calls;
    };
    // The same kind of https address that is opened outside as a link must do nothing as the
    // target of a form, while a native action works from a form just as from a link.
    const Form forms[] = {
        { "https://www.tavo.com/form", {} },
        { "native://accept_surge", { "accept 1201" } },
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.action);
        recorder->calls.clear();
        // Without a margin, the button of 200 by 60 starts in the page's corner, so the point
        // (100, 30) tapped below is its centre.
        const std::string html = std::string(R"(<html><body style="margin:0"><form method="post" action=")") + f.action
            + R"("><input type="hidden" name="fare" value="1201">)"
              R"(<button type="submit" style="display:block;width:200px;height:60px">Send</button></form></body></html>)";
        auto web = open<rider::RQSurgeBackupWebViewController>(surgeWithPage(Json { { "id", "surge-1201" }, { "html", html } }.dump()));
        ASSERT_TRUE(runUntil([&] { return !web->webView()->isLoading(); }));
        const auto before = platform::Application::shared().openedURLsForTesting().size();
        // The button is drawn at the top left of the page.
        ASSERT_TRUE(tapAt(web->webView()->convertPoint({ 100, 30 }, nullptr), web->webView().get()));
        settle();
        EXPECT_EQ(platform::Application::shared().openedURLsForTesting().size(), before);
        EXPECT_EQ(recorder->calls, f.calls);
        const auto& shown = web->webView()->request();
        EXPECT_TRUE(!shown || shown->url.find(f.action) == std::string::npos) << "the form never loads";
        EXPECT_FALSE(web->webView()->isLoading());
        presenter->dismissViewControllerAnimated(platform::Animated::No);
        runPending();
    }
}

TEST_F(SurgeScreenTest, APageKnownOnlyByItsIdComesFromTheCache)
{
    sandbox::SurgePageValues values { .multiplier = "1.8", .fareId = "1201", .expiresInSeconds = std::nullopt };
    // The order matters: the city first carries the page with its HTML, the cache update takes it
    // from there, and only then does open() replace the surge with one that names just the id.
    // Without the update there would be nothing to find under "surge-1201".
    surgeOfSuv(surgeWithPage(Json { { "id", "surge-1201" }, { "html", sandbox::surgePageHtml(values) } }.dump()));
    rider::RQHTMLCache::sharedInstance()->updateSurgeHTMLCache();
    auto web = open<rider::RQSurgeBackupWebViewController>(surgeWithPage(R"({"id": "surge-1201"})"));
    EXPECT_TRUE(web->webView());
    EXPECT_EQ(web->fallbackPricingView(), nullptr);
}

TEST_F(SurgeScreenTest, WithoutAnyPageTheWebScreenOffersTheSurgeNatively)
{
    // This id comes without HTML and was never cached, so the screen has no page to show from the
    // start and makes the native offer its root view.
    auto web = open<rider::RQSurgeBackupWebViewController>(surgeWithPage(R"({"id": "surge-never-sent"})"));
    EXPECT_EQ(web->webView(), nullptr);
    ASSERT_TRUE(web->fallbackPricingView());
    EXPECT_EQ(web->rootView(), web->fallbackPricingView());
    ASSERT_TRUE(tap(*web->fallbackPricingView()->continueButton()));
    EXPECT_EQ(recorder->calls, (std::vector<std::string> { "accept 1201" }));
}

TEST_F(SurgeScreenTest, APageTheWebViewCannotShowGivesTheNativeOfferInstead)
{
    // Nested past what any page may be: the web view refuses it before building it.
    std::string deep;
    // The tags are never closed, so each one lies inside the one before, 2000 levels deep.
    for (int i = 0; i < 2000; ++i)
        deep += "<div>";
    const auto page = Json { { "id", "surge-deep" }, { "html", deep + "Surge" } }.dump();
    auto web = open<rider::RQSurgeBackupWebViewController>(surgeWithPage(page));
    // The screen starts with a web view and learns of the refusal later, so the switch has to be
    // waited for. By then the web view is gone and the native offer has become the root, with a
    // working continue button.
    ASSERT_TRUE(runUntil([&] { return web->webView() == nullptr; })) << "the refusal comes back from the page's worker";
    ASSERT_TRUE(web->fallbackPricingView());
    EXPECT_EQ(web->rootView(), web->fallbackPricingView());
    ASSERT_TRUE(tap(*web->fallbackPricingView()->continueButton()));
    EXPECT_EQ(recorder->calls, (std::vector<std::string> { "accept 1201" }));
}

// Review pictures at each phone width: "NAME_375.png", "NAME_320.png".
class SurgeScreenSnapshotTest : public SurgeScreenTest, public testing::WithParamInterface<platform::Size> {
protected:
    platform::Size screenSize() const override { return GetParam(); }
    // The width is cast to an integer first, because std::to_string of a floating-point value
    // would put decimals into the file name.
    std::string named(const std::string& name) const { return name + "_" + std::to_string(static_cast<int>(GetParam().width)) + ".png"; }
};

TEST_P(SurgeScreenSnapshotTest, SnapshotsOfTheNativeAndWebSurgeScreens)
{
    // The fares are the city's multiplied by 1.8, so the picture shows consistent numbers: $25.00
    // becomes $45.00, $0.90 becomes $1.62 and $5.00 becomes $9.00.
    auto native = openNative(R"({"multiplier": 1.8, "fareId": 1201, "expirationTime": 120, "minimum": "$45.00", "perMinute": "$1.62", "perDistanceUnit": "$9.00", "distanceUnit": "mile", "dropNotification": {"enabled": true}})");
    // The whole window is drawn, so the title bar is part of the comparison.
    expectLooksLike(*platform::Renderer::renderView(*window), snapshotsBeside(__FILE__), named("surge_native_screen"));
    presenter->dismissViewControllerAnimated(platform::Animated::No);
    runPending();

    auto web = open<rider::RQSurgeBackupWebViewController>(surgeWithPage(surgePageWithHtml()));
    ASSERT_TRUE(web->webView());
    // A picture taken before the load ends would miss the page; the layout pass that follows
    // places what the load has changed.
    ASSERT_TRUE(runUntil([&] { return !web->webView()->isLoading(); }));
    platform::Window::layoutVisibleWindows();
    expectLooksLike(*platform::Renderer::renderView(*window), snapshotsBeside(__FILE__), named("surge_web_screen"));
}

// Runs the snapshot test once per phone size. The tests of the base fixture aren't repeated, as
// they belong to their own suite. The names, "At375" and "At320", must be unique and hold only
// letters, digits or underscores, so another size of the same width would need a different naming.
INSTANTIATE_TEST_SUITE_P(Sizes, SurgeScreenSnapshotTest,
    testing::Values(platform::Screen::kSize375x667, platform::Screen::kSize320x568),
    [](const testing::TestParamInfo<platform::Size>& info) { return "At" + std::to_string(static_cast<int>(info.param.width)); });

} // namespace
} // namespace tavo::test
