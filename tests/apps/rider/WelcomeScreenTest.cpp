// The welcome screen in the application the program runs, for a rider without a token: the video
// made by the build plays under the logo's intro and loops, pauses while the application is in the
// background, the service is asked for its sign-up redirect, and the choices lead on to the log-in
// and account screens, tapped as the headless host taps them.

#include "HeadlessApplicationFixture.h"

#include "DesktopServices.h"

#include "platform/audio/AudioSession.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/media/MoviePlayer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Renderer.h"
#include "rider/Account/RQWelcomeVideoViewController.h"
#include "rider/Models/RQRider.h"

#include <algorithm>

namespace tavo::test {
namespace {

using rider::RQWelcomeVideoViewController;

class WelcomeScreenTest : public HeadlessApplicationFixture {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        rider::RQSharedRider()->setToken(std::nullopt); // A rider who never signed in.
    }
    std::shared_ptr<RQWelcomeVideoViewController> welcome() const
    {
        return screenShowing<RQWelcomeVideoViewController>("welcome.logo");
    }
    bool sandboxHeard(const std::string& messageType) const
    {
        const auto messages = sandbox.messages();
        return std::ranges::any_of(messages, [&](const auto& m) { return m.messageType == messageType; });
    }
};

TEST_F(WelcomeScreenTest, ARiderWithoutATokenSeesTheLoopingVideoUnderTheLogoAndTheChoices)
{
    launch();
    EXPECT_TRUE(wrote("screen RQWelcomeVideoViewController"));
    auto screen = welcome();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->animateLogo());
    const auto& player = *screen->moviePlayer();
    // The video's sound mixes with other programs' and goes quiet with the silent switch.
    EXPECT_EQ(platform::AudioSession::shared().category(), platform::AudioSessionCategory::Ambient);

    EXPECT_EQ(run("wait-tap \"welcome.register\" 4s\nread \"welcome.signIn\"\nread \"welcome.register\""), std::nullopt);
    EXPECT_TRUE(wrote("read \"welcome.signIn\": SIGN IN"));
    EXPECT_TRUE(wrote("read \"welcome.register\": REGISTER"));
    EXPECT_EQ(player.playbackState(), platform::MoviePlaybackState::Playing);
    EXPECT_EQ(player.error(), std::nullopt);

    // The frame drawn on the screen is the video's, not the dark background.
    auto drawn = platform::Renderer::renderView(*screen->view());
    double light = 0;
    for (int x = 0; x < drawn->pixelWidth(); x += 4)
        light += drawn->pixelColor(x, 40).b;
    EXPECT_GT(light / (drawn->pixelWidth() / 4), 0.15);

    // Four seconds of video at 0.9: it has gone round by nine seconds.
    EXPECT_EQ(run("advance 6s"), std::nullopt);
    EXPECT_GE(player.loopCount(), 1U);
    EXPECT_EQ(player.playbackState(), platform::MoviePlaybackState::Playing);
    EXPECT_TRUE(waitFor("the sign-up redirect asked", [&] { return sandboxHeard("SignUpRedirect"); }) == std::nullopt);
}

TEST_F(WelcomeScreenTest, TheVideoRestsInTheBackgroundAndPlaysOnReturning)
{
    launch();
    ASSERT_EQ(run("wait-tap \"welcome.signIn\" 4s"), std::nullopt);
    auto screen = welcome();
    ASSERT_TRUE(screen);
    const auto& player = *screen->moviePlayer();
    platform::Application::shared().enterBackground();
    EXPECT_EQ(player.playbackState(), platform::MoviePlaybackState::Paused);
    const auto frame = player.displayedFrameTime();
    ASSERT_EQ(run("advance 3s"), std::nullopt);
    EXPECT_EQ(player.displayedFrameTime(), frame);
    platform::Application::shared().becomeActive();
    EXPECT_EQ(player.playbackState(), platform::MoviePlaybackState::Playing);
    EXPECT_EQ(run("tap \"welcome.signIn\""), std::nullopt);
}

TEST_F(WelcomeScreenTest, TheChoicesLeadToTheLogInAndAccountScreens)
{
    struct Case {
        const char* button;
        const char* next;
        const char* cancel; // of the next screen
    };
    const Case cases[] = {
        { "welcome.signIn", "screen RQLoginViewController", "login.cancel" },
        { "welcome.register", "screen RQCreateAccountViewController", "signUp1.cancel" },
    };
    launch();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_EQ(run(std::string("wait-tap \"") + c.button + "\" 3s\ntap \"" + c.button + "\"\nadvance 2s"),
            std::nullopt);
        EXPECT_TRUE(wrote(c.next));
        EXPECT_FALSE(welcome());
        // Cancelled, the screen gives way to the welcome screen again.
        ASSERT_EQ(run(std::string("wait-tap \"") + c.cancel + "\" 5s\ntap \"" + c.cancel + "\"\nadvance 2s\nwait-tap \"" + c.button
                      + "\" 5s"),
            std::nullopt)
            << testing::PrintToString(lines());
        EXPECT_TRUE(welcome());
    }
}

// The service's sign-up redirect, as the sandbox answers it: a web page leaves through the
// desktop's opener and the welcome screen stays; an address of any other scheme, or none, is
// ignored and the account screen follows. Signing in never redirects.
TEST_F(WelcomeScreenTest, RegisterFollowsTheServicesWebRedirectOnly)
{
    std::vector<std::string> opened;
    platform::Application::shared().setURLOpener([&opened](const std::string& url) {
        if (!app::desktopMayOpen(url))
            return false;
        opened.push_back(url);
        return true;
    });
    struct Case {
        const char* redirectUrl;
        bool leaves;
    };
    const Case cases[] = {
        { "https://join.example.org/new?ref=app", true },
        { "http://join.example.org/", true },
        { "file:///etc/passwd", false },
        { "tavo://?action=launch", false },
        { "javascript:alert(1)", false },
        { "", false },
    };
    // The screen the last case ended on, left with its cancel for the welcome screen.
    std::string back;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.redirectUrl);
        opened.clear();
        sandbox.setSignUpRedirect(c.redirectUrl);
        if (back.empty()) {
            launch();
        } else {
            // Once the kept answer is over ten minutes old, the welcome screen asks again as it
            // appears.
            clock().advance(std::chrono::minutes(11));
            ASSERT_EQ(run("wait-tap \"" + back + "\" 5s\ntap \"" + back + "\"\nadvance 2s"), std::nullopt)
                << testing::PrintToString(lines());
        }
        ASSERT_EQ(waitFor("the answer kept",
                      [&] {
                          const auto kept = platform::UserDefaults::standard().dictionaryForKey(rider::kRQSignUpRedirectResponseKey);
                          return kept && kept->value("redirectUrl", "<none>") == c.redirectUrl;
                      }),
            std::nullopt);
        const auto before = lines().size();
        ASSERT_EQ(run("wait-tap \"welcome.register\" 3s\ntap \"welcome.register\"\nadvance 2s"), std::nullopt);
        const auto after = lines();
        const bool accountShown = std::find(after.begin() + static_cast<std::ptrdiff_t>(before), after.end(),
                                      "screen RQCreateAccountViewController")
            != after.end();
        EXPECT_EQ(accountShown, !c.leaves);
        EXPECT_EQ(opened, c.leaves ? std::vector<std::string> { c.redirectUrl } : std::vector<std::string> {});
        if (c.leaves) {
            EXPECT_TRUE(welcome()) << "the welcome screen stays";
            // Signing in stays in the application whatever the service answered.
            ASSERT_EQ(run("wait-tap \"welcome.signIn\" 3s\ntap \"welcome.signIn\"\nadvance 2s"), std::nullopt);
            EXPECT_TRUE(wrote("screen RQLoginViewController"));
            EXPECT_EQ(opened.size(), 1u);
        }
        back = c.leaves ? "login.cancel" : "signUp1.cancel";
    }
    platform::Application::shared().setURLOpener(nullptr);
}

} // namespace
} // namespace tavo::test
