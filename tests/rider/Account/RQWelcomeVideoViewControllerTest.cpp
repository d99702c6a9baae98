// The welcome screen, driven as a rider drives it, against the sandbox over loopback: the ride-now
// truth table and the buttons it builds, the intro and the immediate show on the manual clock, the
// choices told to the delegate after the fade, the sign-up redirect (only a web address leaves the
// application) and its ten-minute refresh, the video paused in the background, and the pictures.

#include "rider/Account/RQWelcomeVideoViewController.h"

#include "support/PlatformTest.h"
#include "support/Snapshots.h"
#include "support/Taps.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/media/MoviePlayer.h"
#include "platform/ui/Finger.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Window.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQCloudKitUtilitySeam.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQLogs.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQLogoSpriteImageView.h"
#include "rider/UI/RQLogoSpriteLayer.h"
#include "sandbox/Sandbox.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tavo::test {
namespace {

using rider::RQWelcomeVideoViewController;

// Runs the welcome screen in a window of a given size under a clock moved by hand, so fades, video
// and the age of the kept redirect can be checked at exact instants. Conditions are set before
// `show`, since the screen builds its buttons once and keeps them. The redirect answer lives in
// the user defaults, put there by a test or by the sandbox's reply, and requests for it are
// counted in the log text. Choices end up in the delegate's `calls` in the order told, which
// exposes a missing call as well as a doubled one.
class RecordingDelegate final : public rider::RQWelcomeVideoViewControllerDelegate {
public:
    std::vector<std::string> calls;
    void didSelectLogin(RQWelcomeVideoViewController&) override { calls.push_back("login"); }
    void didSelectRideNow(RQWelcomeVideoViewController&) override { calls.push_back("ride now"); }
    void didSelectSignUp(RQWelcomeVideoViewController&) override { calls.push_back("sign up"); }
};

// The defaults satisfy all four conditions, so a case names only the one it breaks.
struct RideNowConditions {
    bool applePayAvailable { true };
    bool enableApplePay { true };
    bool enableRideNow { true };
    // Ride now is offered at 1 alone; the truth table tries 0, 2 and 3 as refusals.
    std::int64_t cloudAccountStatus { 1 };
};

// Starts the sandbox and the dispatch server for each test and lets `show` replace the window and
// the screen as often as a test likes. The delegate is one object for the whole test, so loops
// clear its calls.
class WelcomeScreenTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        rider::RQInstallRiderApplicationHooks();
        rider::RQAppConfig::setSharedInstanceProvider([] { return rider::RQSharedAppConfigRider(); });
        sandbox.start();
        // The address is asked of the sandbox after it has started, and is set before the dispatch
        // server is made.
        rider::RQBaseURL::sharedInstance()->setBaseURL(sandbox.baseUrl());
        server = rider::RQDispatchServer::create();
        server->setDelaySuspendForPingSource([] { return false; });
        rider::RQServiceRider::sharedInstance()->setDispatchServer(server);
        // One broken condition is enough, so tests get the sign-in and register pair unless they
        // set other conditions.
        setConditions({ .applePayAvailable = false });
    }
    void TearDown() override
    {
        // Five seconds outlast the intro and the fade after a choice, so that delayed work runs
        // while the screen still exists.
        clock().advance(5s);
        runPending();
        // The screen and window go before the server and the sandbox, so nothing on display
        // outlives what it sends requests to.
        screen.reset();
        window.reset();
        rider::RQServiceRider::sharedInstance()->setDispatchServer(nullptr);
        server.reset();
        sandbox.stop();
        PlatformTest::TearDown();
    }

    // Writes all four conditions at each call. They are process-wide, so one left out would keep
    // the value of the case before.
    static void setConditions(const RideNowConditions& c)
    {
        // The check is replaced by one that ignores the networks asked about and gives the
        // captured answer, so the result does not depend on the machine.
        rider::RQApplePayPaymentProfile::paymentSheetAvailability()
            = [available = c.applePayAvailable](const std::vector<std::string>&) { return available; };
        auto config = rider::RQAppConfigRider::sharedInstance();
        config->setEnableApplePay(c.enableApplePay);
        config->setEnableRideNow(c.enableRideNow);
        rider::RQCloudKitUtilitySeam::shared().setAccountStatus(c.cloudAccountStatus);
    }

    // Makes a new window and a new screen each time. On return the pending work has run and the
    // layout is done, so frames can be read at once.
    void show(bool animateLogo, platform::Size size = { 375, 667 })
    {
        window = platform::Window::create(platform::Rect({ 0, 0 }, size));
        screen = std::make_shared<RQWelcomeVideoViewController>();
        screen->setDelegate(delegate);
        // Has to be set before the window becomes visible, because appearing is what starts the
        // intro or the immediate show.
        screen->setAnimateLogo(animateLogo);
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        runPending();
        window->layoutIfNeeded();
    }

    // Counts how often the message type occurs in the log text. Earlier requests stay in the log,
    // so a loop has to compare with a count taken beforehand.
    static int signUpRedirectsSent()
    {
        const auto logs = rider::RQLogs::shortLogs();
        int count = 0;
        for (auto at = logs.find("MessageType: SignUpRedirect"); at != std::string::npos;
             at = logs.find("MessageType: SignUpRedirect", at + 1))
            ++count;
        return count;
    }
    // Backdates the answer: an age of 601 stores a time 601 seconds before the clock's now. Answer
    // and time are written together, as the age check needs both.
    static void keepRedirectAnswer(const platform::Json& answer, double ageSeconds)
    {
        auto& defaults = platform::UserDefaults::standard();
        defaults.setObject(answer, rider::kRQSignUpRedirectResponseKey);
        defaults.setDouble(platform::Clock::current().secondsSince1970() - ageSeconds, rider::kRQSignUpRedirectResponseTimeKey);
    }
    // The presentation layer gives the opacity on display at the clock's present instant; in a
    // running fade the layer itself may already hold the final value.
    double alphaOf(const platform::View& view) const { return view.layer()->presentationLayer()->opacity(); }

    sandbox::Sandbox sandbox;
    std::shared_ptr<rider::RQDispatchServer> server;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<RQWelcomeVideoViewController> screen;
};

TEST_F(WelcomeScreenTest, RideNowIsOfferedOnlyWhenAllFourConditionsHold)
{
    struct Case {
        const char* name;
        RideNowConditions conditions;
        bool offered;
    };
    const Case cases[] = {
        { "all four", {}, true },
        { "no payment sheet", { .applePayAvailable = false }, false },
        { "payment sheet switched off", { .enableApplePay = false }, false },
        { "ride-now switched off", { .enableRideNow = false }, false },
        { "cloud account not determined", { .cloudAccountStatus = 0 }, false },
        { "cloud account restricted", { .cloudAccountStatus = 2 }, false },
        { "no cloud account", { .cloudAccountStatus = 3 }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before `show`, since the choice of buttons is made when they are built.
        setConditions(c.conditions);
        // The question is static and can be asked before a screen exists; the buttons built below
        // have to agree with it.
        EXPECT_EQ(RQWelcomeVideoViewController::showRideNowButtons(), c.offered);
        show(false);
        // The pairing the analytics consumers read: "welcome_screen" goes with ride-now offered.
        EXPECT_EQ(screen->analyticsImpressionEventName(), c.offered ? "welcome_screen" : "welcome_screen_ride_now");
        const auto& signIn = *screen->signInButton();
        if (c.offered) {
            ASSERT_TRUE(screen->rideNowButton());
            EXPECT_EQ(screen->registerButton(), nullptr);
            EXPECT_EQ(read(signIn), "Sign in"); // As written, not in capitals.
            EXPECT_EQ(read(*screen->rideNowButton()), "RIDE NOW");
            // Ride now stacked above sign in, both the screen's width less 15 points a side.
            EXPECT_EQ(signIn.frame(), (platform::Rect { 15, 667 - 5 - 42, 345, 42 }));
            // The lower button starts at 667 - 5 - 42 = 620 and this one at 573, so it ends at 615
            // and leaves 5 points between them.
            EXPECT_EQ(screen->rideNowButton()->frame(), (platform::Rect { 15, 667 - 5 - 42 - 5 - 42, 345, 42 }));
        } else {
            ASSERT_TRUE(screen->registerButton());
            EXPECT_EQ(screen->rideNowButton(), nullptr);
            EXPECT_EQ(read(signIn), "SIGN IN");
            EXPECT_EQ(read(*screen->registerButton()), "REGISTER");
            // Side by side, 10 points apart around the middle.
            EXPECT_EQ(signIn.frame(), (platform::Rect { 15, 667 - 15 - 42, 167.5, 42 }));
            // The left button ends at 15 + 167.5 = 182.5; 10 points on gives 192.5, and this one
            // ends at 360, again 15 short of the edge.
            EXPECT_EQ(screen->registerButton()->frame(), (platform::Rect { 192.5, 667 - 15 - 42, 167.5, 42 }));
        }
    }
}

TEST_F(WelcomeScreenTest, TheButtonsKeepTheLayoutTheyWereBuiltWith)
{
    show(false);
    ASSERT_TRUE(screen->registerButton());
    // Empty braces mean all four conditions hold, so a screen built now would offer ride now.
    setConditions({});
    EXPECT_TRUE(RQWelcomeVideoViewController::showRideNowButtons()); // Asked afresh...
    platform::Application::shared().enterBackground();
    platform::Application::shared().enterForeground();
    EXPECT_TRUE(screen->registerButton()); // ...but the buttons stay as built.
    EXPECT_EQ(screen->rideNowButton(), nullptr);
    EXPECT_TRUE(screen->loginButtonsSetUp());
}

TEST_F(WelcomeScreenTest, WithoutTheIntroEverythingShowsAtOnceWithTheLogoWholeAndNoRing)
{
    show(false);
    EXPECT_EQ(alphaOf(*screen->signInButton()), 1);
    EXPECT_EQ(alphaOf(*screen->registerButton()), 1);
    EXPECT_EQ(alphaOf(*screen->moviePlayer()->view()), 1);
    EXPECT_EQ(screen->moviePlayer()->playbackState(), platform::MoviePlaybackState::Playing);
    // The video has a frame to show from the start, with no step of the clock.
    EXPECT_NE(screen->moviePlayer()->view()->image(), nullptr);
    EXPECT_EQ(screen->dotExplodeLayer()->opacity(), 0);
    clock().advance(100ms);
    // The logo is a sprite animation, so "whole" means that its frame value rests at
    // `kRestingFrame`. It is read from the presentation layer after a short step of the clock.
    EXPECT_EQ(screen->logoImageView()->animationLayer()->presentationLayer()->valueForKey(rider::RQLogoSpriteLayer::kCurrentFrameKey),
        platform::AnimationValue(static_cast<double>(rider::RQLogoSpriteImageView::kRestingFrame)));
    // The buttons take taps at once, unlike during the intro.
    EXPECT_TRUE(tap(*screen->signInButton()));
}

TEST_F(WelcomeScreenTest, TheIntroBurstsTheRingDrawsTheLogoThenFadesInTheVideoAndTheButtons)
{
    show(true);
    const auto& video = *screen->moviePlayer()->view();
    EXPECT_EQ(screen->signInButton(), nullptr); // Not built before they show.
    EXPECT_EQ(alphaOf(video), 0);
    EXPECT_EQ(screen->moviePlayer()->playbackState(), platform::MoviePlaybackState::Stopped);

    clock().advance(300ms); // The ring bursts over a second.
    const auto& ring = *screen->dotExplodeLayer();
    // Looks ahead at the ring without moving the clock, so the whole burst can be checked from a
    // single stop.
    auto ringAt = [&](const char* key, platform::Duration later) {
        return std::get<double>(*ring.presentationLayerAt(clock().now() + later)->valueForKey(key));
    };
    // A scale of 0 at this instant means that the burst begins 0.3 s after the screen shows. Over
    // the next second the ring grows to full size while its line thins to nothing.
    EXPECT_NEAR(ringAt("transform.scale", 0ms), 0, 1e-6);
    EXPECT_GT(ringAt("transform.scale", 500ms), 0.5);
    EXPECT_NEAR(ringAt("transform.scale", 1s), 1, 1e-6);
    EXPECT_NEAR(ringAt("lineWidth", 1s), 0, 1e-6);
    // The centre is at 375 / 2 = 187.5 across and 333.5 - 30 = 303.5 down, so the ring sits 30
    // points above the middle.
    EXPECT_EQ(ring.position(), (platform::Point { 187.5, 667 / 2.0 - 30 }));
    EXPECT_EQ(ring.bounds().size, (platform::Size { 280, 280 }));

    clock().advance(1500ms); // 1.8 s: the video starts and fades in.
    EXPECT_EQ(screen->moviePlayer()->playbackState(), platform::MoviePlaybackState::Playing);
    // The video leads and the buttons follow: at 1.8 s they do not exist yet.
    EXPECT_EQ(screen->signInButton(), nullptr);
    clock().advance(750ms); // 2.55 s: the buttons are built and fade in.
    ASSERT_TRUE(screen->signInButton());
    EXPECT_FALSE(tap(*screen->signInButton())); // Still coming in.
    // Now at 2.95 s, so the buttons' fade takes no more than 0.4 s from when they are built.
    clock().advance(400ms);
    EXPECT_EQ(alphaOf(video), 1);
    EXPECT_EQ(alphaOf(*screen->signInButton()), 1);
    EXPECT_TRUE(tap(*screen->registerButton()));
}

TEST_F(WelcomeScreenTest, EachChoiceFadesTheScreenThenTellsTheDelegateOnce)
{
    struct Case {
        const char* name;
        bool rideNow;
        // A plain function pointer is enough because the lambdas capture nothing. The button is
        // fetched through it after `show`, as it does not exist earlier.
        std::shared_ptr<rider::RQButton> (*button)(const RQWelcomeVideoViewController&);
        const char* told;
    };
    const Case cases[] = {
        { "sign in", false, [](const RQWelcomeVideoViewController& s) { return s.signInButton(); }, "login" },
        { "register", false, [](const RQWelcomeVideoViewController& s) { return s.registerButton(); }, "sign up" },
        { "ride now", true, [](const RQWelcomeVideoViewController& s) { return s.rideNowButton(); }, "ride now" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->calls.clear();
        // Switching the payment sheet alone decides which pair of buttons is built for the case.
        setConditions({ .applePayAvailable = c.rideNow });
        show(false);
        auto button = c.button(*screen);
        ASSERT_TRUE(tap(*button));
        // Together with the 200 ms below this brackets the moment: nothing is told at 1.3 s, and
        // the choice has been told by 1.5 s.
        clock().advance(1300ms);
        EXPECT_TRUE(delegate->calls.empty()) << "told before the logo faded";
        (void)platform::Finger::tap(*screen->signInButton()); // A second tap while fading changes nothing.
        clock().advance(200ms);
        // Compares the whole list, so a call caused by the second tap would show up as an extra
        // entry.
        EXPECT_EQ(delegate->calls, std::vector<std::string> { c.told });
        EXPECT_EQ(alphaOf(*screen->logoImageView()), 0);
        // The video does not run on behind the next screen.
        EXPECT_EQ(screen->moviePlayer()->playbackState(), platform::MoviePlaybackState::Stopped);
    }
}

TEST_F(WelcomeScreenTest, AKeptRedirectToAWebAddressLeavesForItAndOnlyThat)
{
    struct Case {
        const char* name;
        platform::Json answer;
        // Empty means that nothing may be opened and the choice goes to the delegate as usual.
        std::optional<std::string> opened;
    };
    // An answer that cannot be used is no dead end: the rider goes on to the application's own
    // sign-up. The http and https rows are the ones that leave the application, with the address
    // passed on unchanged.
    const Case cases[] = {
        { "https", { { "redirectUrl", "https://signup.example.com/start?x=1" } }, "https://signup.example.com/start?x=1" },
        { "http", { { "redirectUrl", "http://signup.example.com/" } }, "http://signup.example.com/" },
        { "no address", platform::Json::object(), std::nullopt },
        { "empty", { { "redirectUrl", "" } }, std::nullopt },
        { "not a text", { { "redirectUrl", 42 } }, std::nullopt },
        { "not an address", { { "redirectUrl", "sign up here" } }, std::nullopt },
        { "another program's scheme", { { "redirectUrl", "tavo://launch" } }, std::nullopt },
        { "a file", { { "redirectUrl", "file:///etc/passwd" } }, std::nullopt },
        { "a script", { { "redirectUrl", "javascript:alert(1)" } }, std::nullopt },
    };
    for (bool rideNow : { false, true }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (rideNow ? " (ride now)" : " (register)"));
            delegate->calls.clear();
            // At 60 seconds the answer is well under ten minutes old, so the screen uses it and
            // does not ask for another that could replace it.
            keepRedirectAnswer(c.answer, 60);
            setConditions({ .applePayAvailable = rideNow });
            show(false);
            // The record of opened addresses grows over the 18 passes, so each pass compares with
            // its own starting size.
            const auto openedBefore = platform::Application::shared().openedURLsForTesting().size();
            ASSERT_TRUE(tap(rideNow ? *screen->rideNowButton() : *screen->registerButton()));
            // Later than the 1.5 s a normal choice needs, so an empty call list really means that
            // the delegate was not told.
            clock().advance(2s);
            const auto& opened = platform::Application::shared().openedURLsForTesting();
            if (c.opened) {
                ASSERT_EQ(opened.size(), openedBefore + 1);
                EXPECT_EQ(opened.back(), *c.opened);
                EXPECT_TRUE(delegate->calls.empty());
                EXPECT_EQ(alphaOf(*screen->logoImageView()), 1); // The screen stays as it was.
                // A rider who comes back from the browser still finds working buttons.
                EXPECT_TRUE(tap(*screen->signInButton()));
            } else {
                EXPECT_EQ(opened.size(), openedBefore);
                EXPECT_EQ(delegate->calls, std::vector<std::string> { rideNow ? "ride now" : "sign up" });
            }
        }
    }
}

// The kept address is a good one that register would leave for; sign-in ignores it and tells the
// delegate.
TEST_F(WelcomeScreenTest, SignInNeverRedirects)
{
    keepRedirectAnswer({ { "redirectUrl", "https://signup.example.com/" } }, 60);
    show(false);
    ASSERT_TRUE(tap(*screen->signInButton()));
    clock().advance(2s);
    EXPECT_TRUE(platform::Application::shared().openedURLsForTesting().empty());
    EXPECT_EQ(delegate->calls, std::vector<std::string> { "login" });
}

TEST_F(WelcomeScreenTest, TheRedirectIsAskedWhenNoneIsKeptOrTheKeptOneIsOverTenMinutesOld)
{
    struct Case {
        const char* name;
        std::optional<double> ageSeconds; // None: nothing kept.
        bool asks;
    };
    // The limit is exclusive: 600 seconds still counts as fresh and 601 does not. The exact edge
    // can be tested because the clock moves only by hand.
    const Case cases[] = {
        { "none kept", std::nullopt, true },
        { "a minute old", 60, false },
        { "exactly ten minutes old", 600, false },
        { "just over ten minutes old", 601, true },
        { "a day old", 86400, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A case that asked leaves an answer stamped with the present time, and the next one would
        // find it fresh. Both keys are cleared for that reason.
        platform::UserDefaults::standard().removeObjectForKey(rider::kRQSignUpRedirectResponseKey);
        platform::UserDefaults::standard().removeObjectForKey(rider::kRQSignUpRedirectResponseTimeKey);
        if (c.ageSeconds)
            keepRedirectAnswer({ { "redirectUrl", "https://kept.example.com/" } }, *c.ageSeconds);
        const int before = signUpRedirectsSent();
        show(false);
        EXPECT_EQ(signUpRedirectsSent() - before, c.asks ? 1 : 0);
        if (!c.asks)
            continue;
        // The answer is kept whole, with the time it came.
        ASSERT_TRUE(runUntil([] {
            // Exact equality works because the clock stands still while waiting. In the aged cases
            // the old stamp lies at least 601 seconds back, so a match can only come from the new
            // answer.
            return platform::UserDefaults::standard().doubleForKey(rider::kRQSignUpRedirectResponseTimeKey)
                == platform::Clock::current().secondsSince1970();
        }));
        const auto kept = platform::UserDefaults::standard().dictionaryForKey(rider::kRQSignUpRedirectResponseKey);
        ASSERT_TRUE(kept);
        // A field other than the address is checked, to show that the answer was stored whole.
        EXPECT_EQ(kept->value("messageType", ""), "OK");
    }
}

TEST_F(WelcomeScreenTest, EachAppearanceAsksAgainOnceTheKeptAnswerHasAged)
{
    show(false);
    ASSERT_EQ(signUpRedirectsSent(), 1);
    ASSERT_TRUE(runUntil([] {
        // The age counts from this stamp, so it has to be stored before the clock is moved.
        return platform::UserDefaults::standard().objectForKey(rider::kRQSignUpRedirectResponseTimeKey).has_value();
    }));
    // An empty screen takes the window for a moment, so the same welcome screen disappears and
    // appears again without being rebuilt.
    auto elsewhere = std::make_shared<platform::ViewController>();
    auto appear = [&] {
        window->setRootViewController(elsewhere);
        runPending();
        window->setRootViewController(screen);
        runPending();
    };
    // Ten minutes away from the application, the video paused meanwhile.
    platform::Application::shared().enterBackground();
    // Ten minutes bring the age to exactly 600 seconds, which is still fresh, so the first return
    // asks nothing. Two more seconds make 602, and the second return asks.
    clock().advance(std::chrono::minutes(10));
    platform::Application::shared().becomeActive();
    appear();
    EXPECT_EQ(signUpRedirectsSent(), 1);
    clock().advance(2s);
    appear();
    EXPECT_EQ(signUpRedirectsSent(), 2);
}

TEST_F(WelcomeScreenTest, AFailedOrErrorAnswerLeavesTheKeptAnswerAsItWas)
{
    // An hour old, so the screen is bound to ask and the failure is really met.
    keepRedirectAnswer({ { "redirectUrl", "https://kept.example.com/" } }, 3600);
    const auto keptTime = platform::UserDefaults::standard().doubleForKey(rider::kRQSignUpRedirectResponseTimeKey);
    sandbox.failNext("SignUpRedirect", { .kind = sandbox::FaultKind::Error, .text = "down for maintenance" });
    show(false);
    ASSERT_TRUE(sandbox.waitForMessages(1));
    clock().advance(1s);
    // The checks below expect no change, which would prove nothing before the error had arrived.
    // So the response must be in the log and the pending work done first.
    ASSERT_TRUE(runUntil([&] { return rider::RQLogs::shortLogs().find("RESPONSE") != std::string::npos; }));
    runPending();
    EXPECT_EQ(platform::UserDefaults::standard().doubleForKey(rider::kRQSignUpRedirectResponseTimeKey), keptTime);
    EXPECT_EQ(platform::UserDefaults::standard().dictionaryForKey(rider::kRQSignUpRedirectResponseKey),
        (platform::Json { { "redirectUrl", "https://kept.example.com/" } }));
}

TEST_F(WelcomeScreenTest, TheVideoPausesInTheBackgroundAndTheForegroundShowsEverythingAtOnce)
{
    show(true);
    // Between 1.8 s, when the video starts, and 2.55 s, when the buttons are built.
    clock().advance(2s); // Mid-intro: the video playing, no buttons yet.
    const auto& player = *screen->moviePlayer();
    ASSERT_EQ(player.playbackState(), platform::MoviePlaybackState::Playing);
    platform::Application::shared().enterBackground();
    EXPECT_EQ(player.playbackState(), platform::MoviePlaybackState::Paused);
    const auto frame = player.displayedFrameTime();
    clock().advance(5s);
    // Five seconds pass on the clock, yet the frame stays: the pause holds the picture and does
    // not merely change the state.
    EXPECT_EQ(player.displayedFrameTime(), frame);

    platform::Application::shared().becomeActive();
    EXPECT_EQ(player.playbackState(), platform::MoviePlaybackState::Playing);
    // No time has passed since the return, so the rest of the intro is skipped and not resumed.
    EXPECT_EQ(alphaOf(*screen->signInButton()), 1);
    EXPECT_EQ(alphaOf(*player.view()), 1);
    EXPECT_TRUE(tap(*screen->registerButton()));
}

TEST_F(WelcomeScreenTest, WithoutItsVideoTheScreenStillWorks)
{
    // This folder is searched before the application's own, so the damaged file hides the real
    // video of the same name.
    platform::Bundle::main().addSearchPathForTesting(dataDir()); // A damaged file found first.
    std::ofstream(dataDir() / "welcome_video.mp4") << "not a video";
    show(true);
    // Past the 2.55 s at which the buttons appear: the intro does not wait for a video that cannot
    // play.
    clock().advance(4s);
    EXPECT_EQ(screen->moviePlayer()->view()->image(), nullptr);
    EXPECT_TRUE(screen->moviePlayer()->error());
    ASSERT_TRUE(tap(*screen->signInButton()));
    clock().advance(2s);
    EXPECT_EQ(delegate->calls, std::vector<std::string> { "login" });
    // Counts the matching lines and does not stop at the first, so a message repeated on each
    // attempt to play would fail the test.
    int logged = 0;
    for (const auto& line : loggedLines())
        logged += line.find("MoviePlayer: cannot play welcome_video.mp4") != std::string::npos;
    EXPECT_EQ(logged, 1);
}

TEST_F(WelcomeScreenTest, LooksLikeTheCityAtNightUnderTheLogoMidIntroAndSettled)
{
    // Two screen sizes, each with its own pair of pictures, so a layout that suits only one of
    // them is noticed.
    const std::pair<platform::Size, const char*> sizes[] = { { { 375, 667 }, "375x667" }, { { 320, 568 }, "320x568" } };
    for (const auto& [size, name] : sizes) {
        SCOPED_TRACE(name);
        show(true, size);
        // Also between 1.8 s and 2.55 s, so this picture has the video partly faded in and no
        // buttons.
        clock().advance(2300ms); // The logo drawing itself, the video fading in.
        window->layoutIfNeeded();
        auto midIntro = platform::Renderer::renderView(*screen->view());
        expectLooksLike(*midIntro, snapshotsBeside(__FILE__), std::string("welcome_intro_") + name + ".png");
        // Brings the total to 4.3 s, well after the last fade has ended.
        clock().advance(2s);
        window->layoutIfNeeded();
        auto settled = platform::Renderer::renderView(*screen->view());
        expectLooksLike(*settled, snapshotsBeside(__FILE__), std::string("welcome_settled_") + name + ".png");
        // The video's frame is drawn, not a black screen: the streets show across the top.
        double light = 0;
        // Samples every fourth pixel along row 40 and averages the three channels' sum. A black
        // row gives 0, so the limit of 0.2 tells a drawn frame from an empty one even if the
        // reference picture were replaced by a black one.
        for (int x = 0; x < settled->pixelWidth(); x += 4) {
            const auto c = settled->pixelColor(x, 40);
            light += c.r + c.g + c.b;
        }
        EXPECT_GT(light / (settled->pixelWidth() / 4), 0.2);
    }
}

TEST_F(WelcomeScreenTest, LooksLikeRideNowStackedAboveSignIn)
{
    // Replaces the fixture's default, so the stacked pair is built in place of sign-in and
    // register.
    setConditions({});
    show(false);
    clock().advance(1s);
    window->layoutIfNeeded();
    expectLooksLike(*platform::Renderer::renderView(*screen->view()), snapshotsBeside(__FILE__), "welcome_ride_now_375x667.png");
}

} // namespace
} // namespace tavo::test
