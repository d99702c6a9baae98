/*
 * Drives the driver card and the trip actions panel as a rider would, by tapping buttons and
 * moving a test clock, and checks what reaches the device, the host screen and the service. The
 * fixture installs the views, builds both through the request screen's seam and connects them to a
 * recording host. Trip data comes from a ping fixture that each test can alter before it is
 * applied. Steps with fixed delays are checked by advancing the clock, while answers from the
 * local HTTP server are awaited with runUntil. Contacting the driver, cancelling the trip and
 * sharing the ride each start from the card's button.
 */
#include "rider/App/RQRequestScreenTripViews.h"

#include "rider/Models/RQTripRider.h"
#include "rider/Request/RQRequestScreenSeam.h"
#include "rider/Trip/RQDriverView.h"
#include "rider/Trip/RQPersonStatusSoundEffectController.h"
#include "rider/Trip/RQTripActionsView.h"
#include "rider/Models/RQTripRider.h"
#include "rider/UI/RQModalViewController.h"
#include "rider/Map/RQLocationSearchViewController.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQAlertView.h"
#include "rider/UI/RQButton.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQServiceRider.h"
#include "support/LocalHttpServer.h"
#include "support/PingAnswerModels.h"
#include "rider/Request/PlaceSearchTestSupport.h"
#include "support/PlatformTest.h"

#include "rider/Models/RQLocation.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Control.h"
#include "platform/ui/DeviceCapabilities.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageComposeViewController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/SourceDir.h"
#include "support/Taps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavo::test {
namespace {

// A plus is kept only in front of the first digit: " +1 (555)" keeps it despite the space, "1+2"
// loses it, and a plus without digits gives an empty string. Digits after words are kept too, so
// "ext. 12" ends up joined to the number. Since everything else is dropped, no separator from the
// input can reach the link that is opened.
TEST(RQDialableNumberTest, KeepsOnlyTheDigitsAndALeadingPlus)
{
    struct Case {
        const char* number;
        const char* dialable;
    };
    const Case cases[] = {
        { "+49 30 56832201", "+493056832201" },
        { " +1 (555) 010-0199", "+15550100199" },
        { "030/568 322-01", "03056832201" },
        { "555 0199 ext. 12", "555019912" },
        { "1+2", "12" },
        { "+", "" },
        { "call me", "" },
        { "", "" },
        { "+1;rm -rf /&x=2", "+12" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(rider::RQDialableNumber(c.number), c.dialable);
    }
}

// The request screen as the trip actions' host: what it was asked.
class Host final : public rider::RQRequestScreenTripActionsHost {
public:
    // Counts the request and returns fixed values with no search objects, so a test can tell
    // whether the panel asked for a destination at all.
    ShareDestinationSearch shareYourRideDestinationSearch() override
    {
        ++searches;
        return { nullptr, "token", nullptr, 8, "accepted" };
    }
    void setTripDestination(std::shared_ptr<rider::RQLocation> destination, DestinationCompletion completion) override
    {
        destinations.push_back(destination);
        // The completion is held back and not called, so the test decides when the answer arrives
        // and whether it is a failure.
        pendingCompletion = std::move(completion);
    }
    // Keeps the order of the calls, since hiding and then showing the button is what has to be
    // proved.
    void setMessageMapViewButtonHiddenForScreenshot(bool hidden) override { buttonHidden.push_back(hidden); }
    std::shared_ptr<platform::Object> shareController() override { return nullptr; }
    void tripActionsDidCancelTrip() override { ++tripsCancelled; }

    int searches { 0 };
    int tripsCancelled { 0 };
    std::vector<std::shared_ptr<rider::RQLocation>> destinations;
    DestinationCompletion pendingCompletion;
    std::vector<bool> buttonHidden;
};

class RQRequestScreenTripViewsTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        installRiderPingModels();
        // Must run before the seam is asked for the card and the panel below, because it installs
        // the functions that make them.
        rider::RQInstallRequestScreenTripViews();
        // Counts the calls, so a test can check both when the loading view is hidden and that it
        // happens only once.
        rider::RQRequestScreenSeam::shared().hideLoading = [this] { ++loadingHidden; };
        window = platform::Window::create();
        window->makeKeyAndVisible();
        screen = std::make_shared<platform::ViewController>();
        window->setRootViewController(screen);
        auto& seam = rider::RQRequestScreenSeam::shared();
        card = seam.makeDriverView(platform::Rect(0, 591, 375, 0));
        actions = seam.makeTripActionsView(window->bounds());
        // A fatal check, because the lines below use both objects without testing them again.
        ASSERT_TRUE(card && actions);
        screen->view()->addSubview(card->view());
        screen->view()->addSubview(actions->view());
        // The panel needs the card and the host before any tap, since it is the card's button that
        // opens it and the host that it reports to.
        actions->setDriverView(card);
        actions->setHost(host);
        // The seam returns general types; the tests need the concrete views to reach their buttons
        // and labels.
        panel = std::dynamic_pointer_cast<rider::RQTripActionsView>(actions->view());
        driverCard = std::dynamic_pointer_cast<rider::RQDriverView>(card->view());
        ASSERT_TRUE(panel && driverCard);
    }
    void TearDown() override
    {
        // Lets delayed work and animations finish while the window and the host still exist.
        clock().advance(5s);
        runPending();
        // The list is copied first, so dismissing an alert cannot disturb the loop.
        for (const auto& alert : std::vector(rider::RQAlertController::activeAlertControllers().begin(),
                 rider::RQAlertController::activeAlertControllers().end()))
            alert->dismiss();
        PlatformTest::TearDown();
    }
    static void ride(const std::function<void(platform::Json&)>& change = {})
    {
        // The fixture is read afresh on each call, so a change made for one ride does not carry
        // over to the next.
        auto answer = platform::parseJson(readFixture(TAVO_FIXTURES_DIR, "pings/waiting-accepted.json")).value();
        if (change)
            change(answer);
        applyPingAnswer(answer);
    }
    void openContact()
    {
        ASSERT_TRUE(tap(*driverCard->tripActionsButton()));
        // The second gives the panel time to open before its contact button is tapped; the one
        // after that tap does the same for the detail view.
        clock().advance(1s);
        ASSERT_TRUE(tap(*panel->contactDriverButtonView()->button()));
        clock().advance(1s);
    }

    static void withoutDestination(platform::Json& answer)
    {
        // The destination can be given in several places, so trip legs are turned off and all
        // three keys are erased. A test below confirms that the trip then reports no destination.
        answer["appConfig"]["useTripLegs"] = false;
        for (const char* key : { "destination", "dropoffLocation", "legs" })
            answer["trip"].erase(key);
    }
    // The rider taps the dimmed screen above the panel, which closes it.
    void tapBeside()
    {
        window->tap({ window->bounds().midX(), 40 });
        runPending();
    }
    void openShare()
    {
        ASSERT_TRUE(tap(*driverCard->tripActionsButton()));
        clock().advance(1s);
        ASSERT_TRUE(tap(*panel->shareYourRideButtonView()->button()));
        clock().advance(1s);
    }
    std::shared_ptr<platform::MessageComposeViewController> composer() const
    {
        // Null both when nothing is presented and when the presented screen is something other
        // than the composer.
        return std::dynamic_pointer_cast<platform::MessageComposeViewController>(screen->presentedViewController());
    }
    std::string shareError() const
    {
        const auto& label = panel->shareYourRideDetailViewErrorLabel();
        // The label can exist while it is invisible, so its text counts as an error only when its
        // alpha is above 0.
        return label && label->alpha() > 0 ? label->text() : std::string();
    }

    std::shared_ptr<Host> host = std::make_shared<Host>();
    int loadingHidden { 0 };
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::ViewController> screen;
    std::shared_ptr<rider::RQRequestScreenDriverCard> card;
    std::shared_ptr<rider::RQRequestScreenTripActions> actions;
    std::shared_ptr<rider::RQTripActionsView> panel;
    std::shared_ptr<rider::RQDriverView> driverCard;
};

TEST_F(RQRequestScreenTripViewsTest, TheCardsButtonOpensThePanelCallingOpensTheNumberAndMessagingTheComposer)
{
    // A desktop that takes call and text links.
    platform::Application::shared().setURLOpener([](const std::string&) { return true; });
    ride();
    openContact();
    EXPECT_FALSE(panel->isHidden());
    ASSERT_TRUE(tap(*panel->contactDriverDetailViewCallButton()));
    clock().advance(1s);
    EXPECT_TRUE(panel->isHidden()) << "the panel closes after handing the rider over";
    // The whole list is compared, so a second opened link would fail the test as well.
    EXPECT_EQ(platform::Application::shared().openedURLsForTesting(), (std::vector<std::string> { "tel:+493056832201" }));

    openContact();
    ASSERT_TRUE(tap(*panel->contactDriverDetailViewMessageButton()));
    auto shown = composer();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->recipients(), (std::vector<std::string> { "+493056832201" }));
    // Once the composer's screen is up the window's loading view goes, 0.2 s later.
    const int hiddenBefore = loadingHidden;
    // Advances in 10 ms steps, for at most 2 s, and stops as soon as the composer has appeared.
    // The 0.2 s delay is measured from that moment, so one large step would blur the checks that
    // follow.
    for (int step = 0; step < 200 && shown->appearanceState() != platform::ViewController::AppearanceState::Appeared; ++step) {
        clock().advance(10ms);
        runPending();
    }
    ASSERT_EQ(shown->appearanceState(), platform::ViewController::AppearanceState::Appeared);
    // 150 ms is still short of the 200 ms delay; the next 100 ms bring the total to 250 ms and
    // pass it.
    clock().advance(150ms);
    runPending();
    EXPECT_EQ(loadingHidden, hiddenBefore);
    clock().advance(100ms);
    runPending();
    EXPECT_EQ(loadingHidden, hiddenBefore + 1);
    // A further second shows that the loading view is hidden once and not repeatedly.
    clock().advance(1s);
    runPending();
    EXPECT_EQ(loadingHidden, hiddenBefore + 1);
    EXPECT_TRUE(panel->isHidden());

    // Sending (or cancelling) dismisses it.
    ASSERT_TRUE(tap(platform::MessageComposeViewController::kSendIdentifier));
    clock().advance(1s);
    runPending();
    EXPECT_FALSE(screen->presentedViewController());
    // Sending opens an sms link through the application, after the tel link left by the call
    // above, which is why only the last entry is compared.
    EXPECT_EQ(platform::Application::shared().openedURLsForTesting().back(), "sms:+493056832201");
}

// Each way contacting the driver cannot go: the alert, nothing opened, the panel left open.
TEST_F(RQRequestScreenTripViewsTest, ContactingTheDriverThatTheDeviceCannotReachShowsTheAlert)
{
    struct Case {
        const char* name;
        bool call;
        bool placesCalls;
        bool sendsText;
        bool hasNumber;
    };
    // Each row has exactly one obstacle: either the device lacks the ability that the button
    // needs, or the driver has no number. The other conditions are met, so the alert can only come
    // from that obstacle.
    const Case cases[] = {
        { "call from a device without calls", true, false, true, true },
        { "call a driver without a number", true, true, true, false },
        { "message from a device without texts", false, true, false, true },
        { "message a driver without a number", false, true, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::DeviceCapabilities::setCanPlacePhoneCalls(c.placesCalls);
        platform::DeviceCapabilities::setCanSendText(c.sendsText);
        ride([&](platform::Json& answer) {
            if (!c.hasNumber) {
                // Both fields go, so the number cannot be taken from the other one.
                answer["trip"]["driver"].erase("mobile");
                answer["trip"]["driver"].erase("mobileDigits");
            }
        });
        openContact();
        const auto& button = c.call ? panel->contactDriverDetailViewCallButton() : panel->contactDriverDetailViewMessageButton();
        ASSERT_TRUE(tap(*button));
        clock().advance(1s);
        // The list is not cleared between the rows, so it must stay empty through all four.
        EXPECT_TRUE(platform::Application::shared().openedURLsForTesting().empty());
        EXPECT_FALSE(screen->presentedViewController());
        ASSERT_EQ(rider::RQAlertController::activeAlertControllers().size(), 1U);
        ASSERT_TRUE(tap("OK"));
        clock().advance(1s);
        EXPECT_FALSE(panel->isHidden());
        // Closes the panel that the alert left open, so that the next row starts from the card
        // again.
        tapBeside();
        clock().advance(1s);
    }
}

TEST_F(RQRequestScreenTripViewsTest, TheSnapshotForTheBlurLeavesOutTheMessageButton)
{
    ride();
    ASSERT_TRUE(tap(*driverCard->tripActionsButton()));
    // The button is hidden and shown again during the tap itself, as the clock is not advanced, so
    // it does not stay hidden after the snapshot.
    EXPECT_EQ(host->buttonHidden, (std::vector<bool> { true, false }));
}

TEST_F(RQRequestScreenTripViewsTest, ACancelledTripClosesThePanelAndTellsTheScreen)
{
    LocalHttpServer http;
    http.setDefault(LocalHttpServer::Answer::json(200, R"({"messageType":"OK"})"));
    rider::RQBaseURL::sharedInstance()->setBaseURL(http.baseUrl());
    auto server = rider::RQDispatchServer::create();
    server->setDelaySuspendForPingSource([] { return false; });
    // The service is a shared object, so the server set here has to be taken out again at the end
    // of the test.
    rider::RQServiceRider::sharedInstance()->setDispatchServer(server);

    ride();
    ASSERT_TRUE(tap(*driverCard->tripActionsButton()));
    clock().advance(1s);
    ASSERT_TRUE(tap(*panel->cancelTripButtonView()->button()));
    clock().advance(1s);
    ASSERT_TRUE(tap(*panel->cancelTripDetailViewYesButton()));
    EXPECT_EQ(host->tripsCancelled, 0) << "not before the service answers";
    // The answer comes over a real local connection, so the test waits for its effect and not for
    // a fixed time on the clock.
    ASSERT_TRUE(runUntil([&] { return host->tripsCancelled > 0; }));
    clock().advance(1s);
    runPending();
    // Checked again after another second, so a repeated report to the host would be noticed.
    EXPECT_EQ(host->tripsCancelled, 1);
    EXPECT_TRUE(panel->isHidden());
    // Detaches the dispatch server before the local HTTP server it talks to goes out of scope.
    rider::RQServiceRider::sharedInstance()->setDispatchServer(nullptr);
}

TEST_F(RQRequestScreenTripViewsTest, SharingFromADeviceWithoutTextsShowsTheErrorInThePanel)
{
    platform::DeviceCapabilities::setCanSendText(false);
    ride();
    openShare();
    // Sharing reports its error inside the panel, unlike contacting the driver, which raises an
    // alert.
    EXPECT_EQ(shareError(), "Text messages are not available on this device.");
    EXPECT_EQ(host->searches, 0);
    EXPECT_FALSE(screen->presentedViewController());
}

// Without a destination the rider is asked for one first; the destination sent, or skipped,
// leads on to the text 0.6 s later; a destination the server did not take ends in an error.
TEST_F(RQRequestScreenTripViewsTest, SharingWithoutADestinationAsksForOneFirst)
{
    // No function is set for making this screen, and the test declares that as expected before
    // sharing reaches it.
    expectUnsetSeam("RQTripActionsScreensSeam.makeShareYourRideDestinationFlowViewController");
    ride([](platform::Json& answer) {
        withoutDestination(answer);
        // With a link already in the trip, the text can be composed without asking the service for
        // one.
        answer["trip"]["shareUrl"] = "https://share.example/r/1";
    });
    // Guards the premise of the test: with a destination still set, sharing would not ask for one.
    ASSERT_FALSE(rider::RQTripRider::sharedInstance()->destinationLocation());
    openShare();
    EXPECT_EQ(host->searches, 1);
    auto flow = std::dynamic_pointer_cast<rider::RQModalViewController>(screen->presentedViewController());
    ASSERT_TRUE(flow) << "the destination step's stand-in";
    EXPECT_FALSE(panel->isHidden()) << "the panel stays open";

    // Skipped: the flow goes, and 0.6 s later the text comes up with the trip's link.
    auto skip = platform::Accessibility::findByIdentifier(*flow->view(), rider::kShareDestinationSkipIdentifier);
    ASSERT_TRUE(skip);
    ASSERT_TRUE(tap(*skip));
    // At 500 ms the 0.6 s delay has not passed; the next 200 ms bring the total to 700 ms, and the
    // second after that lets the composer come up.
    clock().advance(500ms);
    runPending();
    EXPECT_FALSE(composer());
    clock().advance(200ms);
    runPending();
    clock().advance(1s);
    runPending();
    auto shown = composer();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->body(), "Follow my ride: https://share.example/r/1");
    // The rider chooses whom to tell, so the text is filled in but no recipient is.
    EXPECT_TRUE(shown->recipients().empty());
    // Once the composer is up the panel closes a second later.
    clock().advance(1100ms);
    EXPECT_TRUE(panel->isHidden());
    ASSERT_TRUE(tap(platform::MessageComposeViewController::kCancelIdentifier));
    clock().advance(1s);
    runPending();
    EXPECT_FALSE(screen->presentedViewController());
}

TEST_F(RQRequestScreenTripViewsTest, CancellingTheDestinationStepClosesItAndThePanel)
{
    expectUnsetSeam("RQTripActionsScreensSeam.makeShareYourRideDestinationFlowViewController");
    ride(withoutDestination);
    openShare();
    auto flow = std::dynamic_pointer_cast<rider::RQLocationSearchViewController>(screen->presentedViewController());
    ASSERT_TRUE(flow);
    // The right button of the title bar cancels the step. Unlike skipping, it ends the whole
    // share: no destination is sent and no text follows.
    ASSERT_TRUE(tap(*flow->titleBar()->rightButton()));
    clock().advance(1s);
    runPending();
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(host->destinations.empty());
    EXPECT_FALSE(composer());
}

TEST_F(RQRequestScreenTripViewsTest, APickedDestinationIsSentAndItsFailureShownInThePanel)
{
    struct Case {
        const char* name;
        bool fails;
    };
    expectUnsetSeam("RQTripActionsScreensSeam.makeShareYourRideDestinationFlowViewController");
    // The service that answers the rider's search for the place.
    LocalHttpServer http;
    // One fixed answer serves until the search helper, which is given this server, looks up the
    // place.
    http.setDefault(LocalHttpServer::Answer::json(200, R"({"ok":true})"));
    rider::RQBaseURL::sharedInstance()->setBaseURL(http.baseUrl());
    // Both rounds share one host, whose list of destinations keeps growing, so each round looks at
    // the last entry.
    for (const auto& c : { Case { "taken", false }, Case { "refused", true } }) {
        SCOPED_TRACE(c.name);
        ride([](platform::Json& answer) {
            withoutDestination(answer);
            answer["trip"]["shareUrl"] = "https://share.example/r/1";
        });
        openShare();
        auto flow = std::dynamic_pointer_cast<rider::RQLocationSearchViewController>(screen->presentedViewController());
        ASSERT_TRUE(flow);
        const SearchedPlace place { "Ferry Building", { 37.7955, -122.3937 }, std::nullopt };
        // The helper is a free function, so it gets the clock and a way to wait from the fixture.
        ASSERT_TRUE(searchAndTapPlace(http, *flow, place, clock(), [this](const std::function<bool()>& done) { return runUntil(done); }));
        ASSERT_FALSE(host->destinations.empty());
        EXPECT_TRUE(isSearchedPlace(host->destinations.back(), place));
        clock().advance(1s);
        runPending();
        // The step closes before the completion is called, so it does not wait for the server's
        // verdict.
        EXPECT_FALSE(screen->presentedViewController()) << "the destination step goes";
        // No error means the destination was taken. The refusal passes an error without any
        // details, so the text checked below is the panel's own.
        host->pendingCompletion(c.fails ? std::optional<platform::Error>(platform::Error {}) : std::nullopt);
        clock().advance(1s);
        runPending();
        if (c.fails) {
            EXPECT_EQ(shareError(), "Network error. Please try again.");
            EXPECT_FALSE(composer());
        } else {
            ASSERT_TRUE(composer());
            ASSERT_TRUE(tap(platform::MessageComposeViewController::kCancelIdentifier));
        }
        // Covers the composer's dismissal and the delayed closing of the panel.
        clock().advance(2s);
        runPending();
        // After a refusal the panel is still open, and this tap closes it.
        tapBeside();
        clock().advance(1s);
    }
}

TEST_F(RQRequestScreenTripViewsTest, ADriverWithoutANumberGetsTheNotSupportedAlert)
{
    ride([](platform::Json& answer) {
        answer["trip"]["driver"].erase("mobile");
        answer["trip"]["driver"].erase("mobileDigits");
    });
    openContact();
    ASSERT_TRUE(tap(*panel->contactDriverDetailViewCallButton()));
    // Checked straight after the tap, without advancing the clock: the alert has to be up at once,
    // with the panel still open behind it.
    EXPECT_TRUE(platform::Application::shared().openedURLsForTesting().empty());
    EXPECT_EQ(rider::RQAlertController::activeAlertControllers().size(), 1U);
    EXPECT_FALSE(panel->isHidden());
}

TEST_F(RQRequestScreenTripViewsTest, AStillCopyOfTheCardShowsTheTripsDriverWhereTheCardIsAndTakesNoTouches)
{
    ride();
    // Fills the card first, since the copy is compared with what the card shows.
    card->updateWithDriver(rider::RQTripRider::sharedInstance()->driver(), rider::RQTripRider::sharedInstance()->vehicle(), false, false);
    auto copy = std::dynamic_pointer_cast<rider::RQDriverView>(card->makeStillCopy());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, driverCard);
    EXPECT_EQ(copy->frame(), driverCard->frame());
    EXPECT_EQ(copy->nameLabel()->text(), driverCard->nameLabel()->text());
    // Two blank labels would also compare equal, so the name must not be empty.
    EXPECT_FALSE(copy->nameLabel()->text().empty());
    EXPECT_FALSE(copy->isUserInteractionEnabled());
    // The general card type has to return the very button that the concrete view holds, because
    // other code reaches the button through that type.
    EXPECT_EQ(card->tripActionsButton(), driverCard->tripActionsButton());
}

TEST_F(RQRequestScreenTripViewsTest, TheScreensSoundSeamsStartAndStopTheStatusSound)
{
    // Both functions act on the one shared sound controller, so its tracking flag shows whether
    // each call got through.
    auto& seam = rider::RQRequestScreenSeam::shared();
    seam.startPersonStatusSoundEffects();
    EXPECT_TRUE(rider::RQPersonStatusSoundEffectController::sharedInstance()->isTracking());
    seam.stopPersonStatusSoundEffects();
    EXPECT_FALSE(rider::RQPersonStatusSoundEffectController::sharedInstance()->isTracking());
}

// The share link asked of the service: a request that a newer message replaced hears neither
// answer, and the rider is told all the same instead of watching the spinner turn.
TEST_F(RQRequestScreenTripViewsTest, AShareRequestReplacedByAnotherMessageEndsInTheNetworkError)
{
    LocalHttpServer http;
    // The 2 s delay keeps the first request unanswered while the second message is sent.
    http.setDefault(LocalHttpServer::Answer::json(200, R"({"messageType":"OK"})").after(2000ms));
    rider::RQBaseURL::sharedInstance()->setBaseURL(http.baseUrl());
    auto server = rider::RQDispatchServer::create();
    server->setDelaySuspendForPingSource([] { return false; });
    rider::RQServiceRider::sharedInstance()->setDispatchServer(server);

    // Without a link in the trip, sharing has to ask the service for one, and that is the request
    // to be replaced.
    ride([](platform::Json& answer) { answer["trip"].erase("shareUrl"); });
    // A destination must be present, or the panel would ask for it and send no share request yet.
    ASSERT_TRUE(rider::RQTripRider::sharedInstance()->destinationLocation());
    openShare();
    // Waits until the request has reached the server, so that it is truly under way when the next
    // message replaces it.
    ASSERT_TRUE(runUntil([&] { return !http.requests().empty(); }));
    // Another reliable message goes out while the share waits for its answer.
    rider::RQServiceRider::sharedInstance()->shareYourRideWithToken(std::nullopt, std::nullopt, {}, {}, {});
    EXPECT_TRUE(runUntil([&] { return !shareError().empty(); }));
    EXPECT_EQ(shareError(), "Network error. Please try again.");
    EXPECT_FALSE(composer());

    // Lets the held answers go before the servers are taken down.
    http.releaseDelayedAnswers();
    rider::RQServiceRider::sharedInstance()->setDispatchServer(nullptr);
}

} // namespace
} // namespace tavo::test
