#include "support/PlatformTest.h"

#include "DesktopHost.h"
#include "SampleTree.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"

#include <SDL.h>

#include <cstdlib>

using namespace tavo::app;

namespace tavo::test {

// The desktop host on SDL's offscreen video driver: a real window, drawn nowhere.
class DesktopHostTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    void TearDown() override
    {
        ::unsetenv("SDL_VIDEODRIVER");
        PlatformTest::TearDown();
    }
    static void push(Uint32 type, int x, int y)
    {
        SDL_Event event {};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = x;
            event.motion.y = y;
            event.motion.state = SDL_BUTTON_LMASK;
        } else {
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = x;
            event.button.y = y;
        }
        SDL_PushEvent(&event);
    }
};

TEST_F(DesktopHostTest, DrawsTheScreenIntoItsWindow)
{
    DesktopHost host;
    ASSERT_EQ(host.open(), std::nullopt);
    auto window = SampleTree::makeWindow();
    ASSERT_EQ(host.run({ .maxFrames = 3, .snapshotAtExit = dataDir() / "frame.png" }), std::nullopt);
    EXPECT_EQ(host.framesRun(), 3);
    EXPECT_EQ(host.renderer().framesDrawn(), 1u) << "nothing changed after the first frame";
    auto frame = platform::Image::fromFile(dataDir() / "frame.png", 2);
    ASSERT_NE(frame, nullptr);
    auto expected = platform::Renderer::renderScreen();
    EXPECT_EQ(frame->pixelColor(375, 100), expected->pixelColor(375, 100));
    EXPECT_EQ(frame->pixelColor(100, 1000), expected->pixelColor(100, 1000));
}

TEST_F(DesktopHostTest, MouseClicksBecomeTouches)
{
    DesktopHost host;
    ASSERT_EQ(host.open(), std::nullopt);
    auto window = SampleTree::makeWindow();
    auto button = platform::Accessibility::findByIdentifier(*window, "sample.request");
    auto centre = button->convertPoint(button->bounds().center(), nullptr);
    ASSERT_TRUE(host.runFrame());
    push(SDL_MOUSEBUTTONDOWN, int(centre.x), int(centre.y));
    push(SDL_MOUSEMOTION, int(centre.x) + 2, int(centre.y));
    push(SDL_MOUSEBUTTONUP, int(centre.x) + 2, int(centre.y));
    ASSERT_TRUE(host.runFrame());
    auto status = std::dynamic_pointer_cast<platform::Label>(
        platform::Accessibility::findByIdentifier(*window, "sample.status"));
    EXPECT_EQ(status->text(), "Requested");
    EXPECT_EQ(host.renderer().framesDrawn(), 2u);
}

TEST_F(DesktopHostTest, KeysGoToTheFirstResponder)
{
    DesktopHost host;
    ASSERT_EQ(host.open(), std::nullopt);
    auto window = SampleTree::makeWindow();
    auto field = platform::Accessibility::findByIdentifier(*window, "sample.field");
    ASSERT_TRUE(field->becomeFirstResponder());
    SDL_Event text {};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "ok!");
    SDL_PushEvent(&text);
    SDL_Event backspace {};
    backspace.type = SDL_KEYDOWN;
    backspace.key.keysym.sym = SDLK_BACKSPACE;
    SDL_PushEvent(&backspace);
    ASSERT_TRUE(host.runFrame());
    EXPECT_EQ(field->accessibilityValue(), "ok");
}

TEST_F(DesktopHostTest, ClosingTheWindowEndsTheRun)
{
    DesktopHost host;
    ASSERT_EQ(host.open(), std::nullopt);
    auto window = SampleTree::makeWindow();
    SDL_Event quit {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(host.run({}), std::nullopt);
    EXPECT_EQ(host.framesRun(), 0);
}

} // namespace tavo::test
