// The headless host drives the application a person sees, against the in-process sandbox: its
// script steps tap, type, let the clock run, wait for a view or the rider's status and take
// snapshots, and the headless rider writes the screens and statuses as they come.

#include "HeadlessApplicationFixture.h"

#include "ApplicationLaunch.h"
#include "DrawnMap.h"
#include "HeadlessHost.h"
#include "RideSteps.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/Networking/RQPingControllerRider.h"
#include "rider/Request/RQRequestViewController.h"
#include "sandbox/SandboxModel.h"

#include <algorithm>

namespace tavo::test {
namespace {

using HeadlessHostTest = HeadlessApplicationFixture;

// Whether `expected` appear among `lines` in this order (others may come between).
bool inOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected)
{
    auto at = lines.begin();
    for (const auto& line : expected) {
        at = std::find(at, lines.end(), line);
        if (at == lines.end())
            return false;
        ++at;
    }
    return true;
}

TEST_F(HeadlessHostTest, RunsTheApplicationFromTheSplashToThePanel)
{
    launch();
    ASSERT_EQ(run("wait-status Looking 10s"), std::nullopt);
    EXPECT_TRUE(inOrder(lines(), { "screen RQSplashViewController", "status Looking", "screen RQPanelNavigationViewController" }))
        << ::testing::PrintToString(lines());
    EXPECT_TRUE(rider::RQSharedRootContainerRider()->panelNavigationViewController());
    EXPECT_EQ(sandbox.messages().front().messageType, "PingClient");
}

// The initial ping fails: the rider sees the connection error view and taps its button, by its
// label, which pings again at once, before the 3 seconds after which the view tries by itself.
TEST_F(HeadlessHostTest, TapsAViewByItsLabelAsAPersonWould)
{
    // The service is unavailable for the ping and its three retries.
    sandbox::Fault unavailable;
    unavailable.kind = sandbox::FaultKind::Unavailable;
    unavailable.times = 4;
    sandbox.failNext("PingClient", unavailable);
    launch();
    ASSERT_EQ(run("wait \"TRY AGAIN\" 20s"), std::nullopt);
    const auto shown = clock().now();
    // Once it has come up: a view on its way in takes no touches.
    ASSERT_EQ(run("advance 1s\ntap \"TRY AGAIN\"\nwait-status Looking 10s"), std::nullopt);
    EXPECT_LT(clock().now() - shown, rider::RQPingControllerRider::kRetryPingInterval) << "the tap pinged, not the timer";
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    EXPECT_TRUE(inOrder(lines(), { "screen RQSplashViewController", "presented RQNetworkConnectionErrorDialogView", "status Looking",
                                     "screen RQPanelNavigationViewController", "dismissed RQNetworkConnectionErrorDialogView" }))
        << ::testing::PrintToString(lines());
}

TEST_F(HeadlessHostTest, StepsThatCannotBeDoneFailWithAClearMessageAtTheirLimit)
{
    launch();
    ASSERT_EQ(run("wait-status Looking 10s"), std::nullopt);
    struct Case {
        const char* script;
        const char* error;
        platform::Duration onTheClock; // How far the clock ran.
    };
    const Case cases[] = {
        { "tap \"no such view\"", "line 1: no visible view \"no such view\"", {} },
        { "read \"no such view\"", "line 1: no visible view \"no such view\"", {} },
        { "advance 1s\nwait \"no such view\" 2s", "line 2: \"no such view\" did not appear within 2s", 3s },
        { "wait-tap \"no such view\" 1s", "line 1: no visible view \"no such view\", still after 1s", 1s },
        { "wait-status OnTrip 1.5s",
            "line 1: the rider's status did not become OnTrip within 1.5s (it is Looking)", 1500ms },
        { "type \"350 Mission Street\"", "line 1: nothing takes typed text (no first responder)", {} },
        { "tap-at 5000 5000", "line 1: nothing on screen at that point", {} },
        { "fly away", "line 1: unknown step \"fly\"", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const auto start = clock().now();
        EXPECT_EQ(run(c.script), c.error);
        EXPECT_EQ(clock().now() - start, c.onTheClock);
    }
}

// A finger lands on whatever is on top: a button still sliding in is not tapped, and the script
// says what would have taken the tap rather than tap it; once in place, it takes the tap.
TEST_F(HeadlessHostTest, ATapOnAViewThatCannotTakeItIsReported)
{
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 1s"), std::nullopt);
    const auto refused = run("tap \"set pickup location button\"\ntap \"confirm.request\"");
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->starts_with("line 2: \"confirm.request\" ")) << *refused;
    EXPECT_TRUE(refused->find("covered by") != std::string::npos || refused->find("moving in") != std::string::npos)
        << *refused;
    // Waiting for it to take a tap lets it finish moving in.
    EXPECT_EQ(run("wait-tap \"confirm.request\" 5s\ntap \"confirm.request\"\nwait-status Dispatching 30s"), std::nullopt);
}

TEST_F(HeadlessHostTest, NeedsTheManualClockAndWhereToReadTheStatus)
{
    auto parsed = app::HeadlessScript::parse("wait-status Looking 1s");
    app::HeadlessHost host;
    EXPECT_EQ(host.run(std::get<app::HeadlessScript>(parsed)), "line 1: no rider status to wait for");
    platform::Clock::useRealClock();
    EXPECT_THROW(app::HeadlessHost(), std::logic_error);
}

TEST_F(HeadlessHostTest, SnapshotsAreScreenSizedPngsOfTheApplication)
{
    launch();
    ASSERT_EQ(run("wait-status Looking 10s\nsnapshot \"shots/panel.png\""), std::nullopt);
    auto image = platform::Image::fromFile(dataDir() / "shots/panel.png", 2);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), 750);
    EXPECT_EQ(image->pixelHeight(), 1334);

    ASSERT_EQ(run("screen 320x568\nsnapshot \"small.png\""), std::nullopt);
    EXPECT_EQ(platform::Screen::main().size(), platform::Size(320, 568));
    EXPECT_EQ(platform::Window::keyWindow()->bounds().size, platform::Size(320, 568));
    auto small = platform::Image::fromFile(dataDir() / "small.png", 2);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->pixelWidth(), 640);
    EXPECT_EQ(small->pixelHeight(), 1136);
    EXPECT_EQ(run("snapshot \"/proc/no/such.png\""), "line 1: could not write /proc/no/such.png");
}

// The commands of standard input act on the running application, and its lines show what
// follows: the ride asked for, a cancellation, and the sign-out of a rider the service forgot,
// which takes the rider to the welcome screen.
TEST_F(HeadlessHostTest, RideCommandsActOnTheRunningApplication)
{
    launch();
    ASSERT_EQ(run("wait-status Looking 10s"), std::nullopt);
    headless->perform("request");
    ASSERT_EQ(run("wait-status Dispatching 10s"), std::nullopt);
    headless->perform("cancel");
    ASSERT_EQ(run("wait-status Looking 10s"), std::nullopt);
    headless->perform("status");
    headless->perform("take off");
    EXPECT_TRUE(inOrder(lines(),
        { "sent Pickup", "state change from Looking to Dispatching", "answered Pickup: OK", "sent PickupCanceledClient",
            "state change from Dispatching to Looking", "answered PickupCanceledClient: OK", "status Looking",
            "unknown command \"take\" (request, cancel, rate N, tap VIEW, tap-at X Y, read VIEW, type TEXT, key "
            "return|backspace, dismiss, status, sign-out, quit)" }))
        << ::testing::PrintToString(lines());

    sandbox.reset();
    ASSERT_EQ(run("advance 5s"), std::nullopt);
    ASSERT_TRUE(runUntil([&] {
        headless->lookAtScreens();
        return wrote("screen RQWelcomeVideoViewController");
    }));
    EXPECT_TRUE(inOrder(lines(), { "state change from Looking to Unknown", "signed out (pingResponseStatusUnknown)",
                                     "screen RQWelcomeVideoViewController" }))
        << ::testing::PrintToString(lines());
}

// The sign-out step and command sign the rider out as the account screens' log out does: the
// token goes, the welcome screen comes, and the sign-out's reason is the rider's own. A host told
// nothing of signing out says so rather than doing nothing.
TEST_F(HeadlessHostTest, SignOutTakesTheRiderToTheWelcomeScreenWithoutAToken)
{
    launch();
    ASSERT_EQ(run("wait-status Looking 10s"), std::nullopt);
    headless->perform("sign-out");
    ASSERT_EQ(run("advance 1s\nwait-tap \"welcome.signIn\" 5s"), std::nullopt);
    headless->lookAtScreens();
    EXPECT_TRUE(inOrder(lines(), { "status Looking", "signed out (userInitiated)", "screen RQWelcomeVideoViewController" }))
        << ::testing::PrintToString(lines());
    EXPECT_FALSE(rider::RQSharedRider()->token());

    app::HeadlessHost bare(app::riderStatusText);
    EXPECT_EQ(bare.run(std::get<app::HeadlessScript>(app::HeadlessScript::parse("sign-out"))),
        "line 1: this host cannot sign the rider out");
}

// The service refused the cancel, and its alert over the trip takes every touch: the next
// "cancel" taps through to a confirmation that sends nothing. It says so, and takes no later
// answer (the next ping's) for a cancel's.
TEST_F(HeadlessHostTest, ACancelWhoseTapsSendNothingSaysSoAndClaimsNoAnswer)
{
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s"), std::nullopt);
    ASSERT_TRUE(sandbox.advanceTo(kToken, sandbox::RideState::Dispatching));
    ASSERT_EQ(run("wait-status Dispatching 30s"), std::nullopt);
    ASSERT_TRUE(sandbox.advanceTo(kToken, sandbox::RideState::Accepted));
    ASSERT_EQ(run("wait-status WaitingForPickup 30s\nadvance 5s"), std::nullopt);
    sandbox::Fault refusal;
    refusal.kind = sandbox::FaultKind::Error;
    refusal.text = "Your driver is almost there";
    sandbox.failNext("PickupCanceledClient", refusal);
    headless->perform("cancel");
    const std::string refused = "answered PickupCanceledClient: Error Your driver is almost there";
    ASSERT_EQ(waitFor("the refusal", [&] { return wrote(refused); }), std::nullopt) << ::testing::PrintToString(lines());
    ASSERT_EQ(run("advance 2s"), std::nullopt);

    const auto before = lines().size();
    headless->perform("cancel");
    ASSERT_EQ(run("advance 3s"), std::nullopt);
    // Pings come and go meanwhile: none of their answers is the cancel's.
    ASSERT_EQ(run("advance 10s"), std::nullopt);
    const auto all = lines();
    const std::vector<std::string> after(all.begin() + std::ptrdiff_t(before), all.end());
    const auto notDone = [](const std::string& line) { return line.starts_with("not done ("); };
    EXPECT_EQ(std::ranges::count_if(after, notDone), 1) << ::testing::PrintToString(after);
    const auto aboutACancel = [&](const std::string& line) {
        return !notDone(line) && line.find("PickupCanceledClient") != std::string::npos;
    };
    EXPECT_FALSE(std::ranges::any_of(after, aboutACancel)) << ::testing::PrintToString(after);
    const auto messages = sandbox.messages();
    EXPECT_EQ(std::ranges::count(messages, std::string("PickupCanceledClient"), &sandbox::LoggedMessage::messageType), 1);
    EXPECT_EQ(sandbox.rideState(kToken), sandbox::RideState::Accepted);
}

// Besides the screens, what a person reads as the ride goes: the title bar's words as they
// change, the driver's arrival (the rider's status stays WaitingForPickup), and an alert's texts
// and buttons as drawn (the service refusing a cancel).
TEST_F(HeadlessHostTest, WritesTheTitlesTheArrivalAndWhatAnAlertSays)
{
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 1s\n"
                  "tap \"set pickup location button\"\nadvance 1s"),
        std::nullopt);
    ASSERT_TRUE(sandbox.advanceTo(kToken, sandbox::RideState::Accepted));
    ASSERT_EQ(run("wait-status WaitingForPickup 30s\nadvance 5s"), std::nullopt);

    sandbox::Fault refusal;
    refusal.kind = sandbox::FaultKind::Error;
    refusal.text = "Your driver is almost there";
    sandbox.failNext("PickupCanceledClient", refusal);
    headless->perform("cancel");
    const std::string alert = "alert \"YOUR DRIVER IS ALMOST THERE\" buttons \"OK\"";
    ASSERT_EQ(waitFor("the refusal", [&] { return wrote(alert); }), std::nullopt) << ::testing::PrintToString(lines());
    headless->perform("dismiss");

    ASSERT_TRUE(sandbox.advanceTo(kToken, sandbox::RideState::Arrived));
    ASSERT_EQ(waitFor("the arrival", [&] { return wrote("driver arrived"); }), std::nullopt)
        << ::testing::PrintToString(lines());
    ASSERT_EQ(run("advance 10s"), std::nullopt);
    EXPECT_EQ(std::ranges::count(lines(), std::string("driver arrived")), 1) << "once, not at every ping that repeats it";
    EXPECT_TRUE(inOrder(lines(),
        { "title \"CONFIRMATION\"", "state change from Looking to WaitingForPickup", "title \"YOUR DRIVER IS ON THE WAY\"",
            "sent PickupCanceledClient", "answered PickupCanceledClient: Error Your driver is almost there",
            "presented RQAlertController", alert, "dismissed 1 alert", "driver arrived",
            "title \"YOUR DRIVER IS ARRIVING\"" }))
        << ::testing::PrintToString(lines());
}

// A flash message's text is written while it shows, once: the service keeps the credits on when
// the rider turns them off on the trip.
TEST_F(HeadlessHostTest, WritesWhatAFlashMessageSays)
{
    ASSERT_TRUE(sandbox.setCredits(kToken, 1250));
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s"), std::nullopt);
    ASSERT_TRUE(sandbox.advanceTo(kToken, sandbox::RideState::Accepted));
    ASSERT_EQ(run("wait-status WaitingForPickup 30s\nadvance 5s"), std::nullopt);
    sandbox::Fault refusal;
    refusal.kind = sandbox::FaultKind::Error;
    refusal.text = "Credits stay on for this trip";
    sandbox.failNext("SetUseCredits", refusal);
    ASSERT_EQ(run("tap \"driverCard.tripActions\"\nwait \"tripActions.changePayment\" 5s\nadvance 1s\n"
                  "tap \"tripActions.changePayment\"\nwait \"tripPayment.creditsSwitch\" 10s\nadvance 1s\n"
                  "tap \"tripPayment.creditsSwitch\""),
        std::nullopt)
        << ::testing::PrintToString(lines());
    const std::string flash = "flash \"CREDITS STAY ON FOR THIS TRIP\"";
    ASSERT_EQ(waitFor("the flash", [&] { return wrote(flash); }), std::nullopt) << ::testing::PrintToString(lines());
    ASSERT_EQ(run("advance 5s"), std::nullopt);
    EXPECT_EQ(std::ranges::count(lines(), flash), 1) << ::testing::PrintToString(lines());
    EXPECT_FALSE(std::ranges::any_of(lines(), [](const std::string& line) { return line.starts_with("flash \"LOADING"); }))
        << "a wait is no message";
}

// "tap", "type" and "key" act on any screen as a finger and a keyboard would, and say when there
// is nothing to take them.
TEST_F(HeadlessHostTest, TapAndTypeCommandsActOnTheScreenByName)
{
    launch();
    ASSERT_EQ(run("wait-status Looking 10s\nwait \"set pickup location button\" 10s\nadvance 1s"), std::nullopt);
    headless->perform("type Ferry");
    headless->perform("key return");
    headless->perform("tap-at 187");
    headless->perform("tap-at 900 900");
    headless->perform("tap no such view");
    headless->perform("tap set pickup location button");
    ASSERT_EQ(run("advance 1s\nwait \"confirm.request\" 5s\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());
    headless->perform("tap fare estimate button");
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    headless->perform("type Ferryy");
    headless->perform("key backspace");
    headless->perform("key escape");
    ASSERT_EQ(run("wait \"Ferry Building\" 10s"), std::nullopt) << ::testing::PrintToString(lines());
    EXPECT_TRUE(inOrder(lines(),
        { "not done (nothing takes typed text)", "not done (nothing takes the key)",
            "not done (tap-at takes two numbers, X and Y)", "not done (nothing on screen at that point)",
            "not done (no \"no such view\" on the screen)", "tapped \"set pickup location button\"",
            "tapped \"fare estimate button\"", "typed \"Ferryy\"", "pressed backspace",
            "not done (no key \"escape\": return or backspace)" }))
        << ::testing::PrintToString(lines());
}

// Commands given together, as a tester pastes them: the text typed as the place search opens
// waits for its field, which lists the place, and a tap given meanwhile comes after the typing.
TEST_F(HeadlessHostTest, TextTypedAsThePlaceSearchOpensWaitsForItsField)
{
    launch();
    ASSERT_EQ(run("wait-status Looking 10s\nwait \"address overlay pickup\" 10s\nadvance 2s"), std::nullopt);
    headless->perform("tap address overlay pickup");
    headless->perform("type Coit");
    headless->perform("status");
    ASSERT_EQ(run("wait-tap \"Coit Tower\" 10s"), std::nullopt) << ::testing::PrintToString(lines());
    EXPECT_TRUE(inOrder(lines(), { "tapped \"address overlay pickup\"", "typed \"Coit\"", "status Looking" }))
        << ::testing::PrintToString(lines());
    headless->perform("tap Coit Tower");
    ASSERT_EQ(run("advance 2s"), std::nullopt);
    EXPECT_TRUE(inOrder(lines(), { "tapped \"Coit Tower\"", "dismissed RQLocationSearchViewController" }))
        << ::testing::PrintToString(lines());
    EXPECT_NEAR(requestScreen()->pickupLocation()->locationCoordinate2D().latitude, 37.8024, 1e-3);
}

// The whole ride's script as far as the new destination on the trip, the sandbox moving the ride
// on by itself: from the service's next answers on, the route leads to the new place.
TEST_F(HeadlessHostTest, AfterTheScriptsNewDestinationTheRouteLeadsThere)
{
    platform::Screen::main().setSize(platform::Screen::kSize375x667);
    ASSERT_TRUE(sandbox.addOrganisationProfile(kToken, kRideOrganisation));
    sandbox.setAutoAdvance(kRideAutoAdvancePings);
    launch();
    for (const auto& step : kRideSteps) {
        ASSERT_EQ(run(step.script), std::nullopt) << step.name << ::testing::PrintToString(lines());
        if (std::string_view(step.name) == "new destination")
            break;
    }
    const auto screen = requestScreen();
    const auto destination = screen->tripRequestInfo()->destinationLocation()->locationCoordinate2D();
    EXPECT_NEAR(destination.latitude, 37.7880, 1e-3) << "Union Square";
    for (int second = 1; second <= 8; ++second) {
        ASSERT_EQ(run("advance 1s"), std::nullopt);
        const DrawnMap map(*screen);
        ASSERT_TRUE(map.routeEnd()) << "at " << second << " s: " << map.describe();
        EXPECT_TRUE(DrawnMap::near(*map.routeEnd(), destination)) << "at " << second << " s: " << map.describe();
    }
}

} // namespace
} // namespace tavo::test
