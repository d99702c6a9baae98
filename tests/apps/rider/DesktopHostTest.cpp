#include "support/PlatformTest.h"

#include "DesktopHost.h"
#include "XvfbServer.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/location/Location.h"
#include "platform/location/LocationSource.h"
#include "platform/map/MapView.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace tavo::app;

namespace tavo::test {

namespace {

// A visible key window the size of the screen with a coloured band, a status label, a text
// field and a button that says "Requested" in the label when tapped.
std::shared_ptr<platform::Window> makeTestWindow()
{
    auto window = platform::Window::create();
    window->setBackgroundColor(platform::Color::white());
    const double width = window->bounds().width();
    auto band = platform::View::create({ 0, 0, width, 160 });
    band->setBackgroundColor(platform::Color::fromHex(0x276EF1));
    window->addSubview(band);
    auto status = platform::Label::create();
    status->setFrame({ 16, 452, width - 32, 20 });
    status->setText("Ready");
    status->setAccessibilityIdentifier("test.status");
    window->addSubview(status);
    auto field = platform::TextField::create();
    field->setFrame({ 16, 400, width - 32, 40 });
    field->setAccessibilityIdentifier("test.field");
    window->addSubview(field);
    auto request = platform::Button::create({ 16, 484, width - 32, 48 });
    request->setAccessibilityIdentifier("test.request");
    request->setTitle("Request");
    request->setBackgroundColor(platform::Color::fromHex(0x1F2937));
    std::weak_ptr<platform::Label> weakStatus = status;
    request->addTarget(
        nullptr,
        [weakStatus](platform::Control&) {
            if (auto label = weakStatus.lock())
                label->setText("Requested");
        },
        platform::ControlEvent::TouchUpInside);
    window->addSubview(request);
    window->makeKeyAndVisible();
    return window;
}

} // namespace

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
    auto window = makeTestWindow();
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
    auto window = makeTestWindow();
    auto button = platform::Accessibility::findByIdentifier(*window, "test.request");
    auto centre = button->convertPoint(button->bounds().center(), nullptr);
    ASSERT_TRUE(host.runFrame());
    push(SDL_MOUSEBUTTONDOWN, int(centre.x), int(centre.y));
    push(SDL_MOUSEMOTION, int(centre.x) + 2, int(centre.y));
    push(SDL_MOUSEBUTTONUP, int(centre.x) + 2, int(centre.y));
    ASSERT_TRUE(host.runFrame());
    auto status = std::dynamic_pointer_cast<platform::Label>(
        platform::Accessibility::findByIdentifier(*window, "test.status"));
    EXPECT_EQ(status->text(), "Requested");
    EXPECT_EQ(host.renderer().framesDrawn(), 2u);
}

TEST_F(DesktopHostTest, AClickWithAltOrCtrlOnTheMapPutsTheDeviceThere)
{
    DesktopHost host;
    ASSERT_EQ(host.open(), std::nullopt);
    auto window = platform::Window::create();
    auto map = platform::map::MapView::create({ 0, 100, window->bounds().width(), 400 });
    map->camera().moveTo({ { 52.52, 13.405 }, 15 });
    window->addSubview(map);
    window->makeKeyAndVisible();
    auto& source = platform::LocationSource::shared();
    const platform::Coordinate2D start { 48.8566, 2.3522 };
    const platform::Point click { 200, 300 }; // 200 points below the map's top
    const auto underPointer = map->projection().coordinateForPoint({ 200, 200 });
    struct Case {
        SDL_Keymod modifiers;
        bool moves;
    } cases[] = { { KMOD_NONE, false }, { KMOD_LALT, true }, { KMOD_LCTRL, true }, { KMOD_SHIFT, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.modifiers));
        source.pushLocation(platform::Location(start));
        SDL_SetModState(c.modifiers);
        push(SDL_MOUSEBUTTONDOWN, int(click.x), int(click.y));
        push(SDL_MOUSEBUTTONUP, int(click.x), int(click.y));
        ASSERT_TRUE(host.runFrame());
        const auto now = source.currentLocation()->coordinate();
        const auto expected = c.moves ? underPointer : start;
        EXPECT_NEAR(now.latitude, expected.latitude, 1e-9);
        EXPECT_NEAR(now.longitude, expected.longitude, 1e-9);
    }
    SDL_SetModState(KMOD_NONE);
    // Off the map nothing changes.
    source.pushLocation(platform::Location(start));
    EXPECT_FALSE(DesktopHost::placeDeviceAt({ 200, 50 }));
    EXPECT_EQ(source.currentLocation()->coordinate().latitude, start.latitude);
}

TEST_F(DesktopHostTest, KeysGoToTheFirstResponder)
{
    DesktopHost host;
    ASSERT_EQ(host.open(), std::nullopt);
    auto window = makeTestWindow();
    auto field = platform::Accessibility::findByIdentifier(*window, "test.field");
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

// What the window does is what the application does: each event of a sequence leaves the state
// in the row.
TEST_F(DesktopHostTest, WindowEventsDriveTheApplicationsLifecycle)
{
    DesktopHost host;
    ASSERT_EQ(host.open(), std::nullopt);
    auto window = makeTestWindow();
    using platform::ApplicationState;
    struct Step {
        Uint8 event;
        ApplicationState state;
    };
    const Step steps[] = {
        { SDL_WINDOWEVENT_FOCUS_LOST, ApplicationState::Inactive },
        { SDL_WINDOWEVENT_FOCUS_GAINED, ApplicationState::Active },
        { SDL_WINDOWEVENT_MINIMIZED, ApplicationState::Background },
        // Focus while minimised does not bring it back; restoring does.
        { SDL_WINDOWEVENT_FOCUS_GAINED, ApplicationState::Background },
        { SDL_WINDOWEVENT_RESTORED, ApplicationState::Active },
        { SDL_WINDOWEVENT_HIDDEN, ApplicationState::Background },
        { SDL_WINDOWEVENT_SHOWN, ApplicationState::Active },
        // Restoring a window that never left the foreground changes nothing.
        { SDL_WINDOWEVENT_RESTORED, ApplicationState::Active },
    };
    for (const auto& step : steps) {
        SDL_Event event {};
        event.type = SDL_WINDOWEVENT;
        event.window.event = step.event;
        event.window.windowID = host.windowIdForTesting();
        SDL_PushEvent(&event);
        ASSERT_TRUE(host.runFrame());
        EXPECT_EQ(platform::Application::shared().applicationState(), step.state) << int(step.event);
    }
}

// A window that counts the shakes it is told of.
class ShakeCountingWindow : public platform::Window {
public:
    using platform::Window::Window;
    void motionEnded(platform::Motion motion) override
    {
        if (motion == platform::Motion::Shake)
            ++shakes;
    }
    int shakes { 0 };
};

TEST_F(DesktopHostTest, CtrlShiftSIsAShakeAndClosingTerminates)
{
    DesktopHost host;
    ASSERT_EQ(host.open(), std::nullopt);
    auto window = std::make_shared<ShakeCountingWindow>(platform::Screen::main().bounds());
    window->makeKeyAndVisible();
    auto key = [&](SDL_Keycode sym, Uint16 mod) {
        SDL_Event event {};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = sym;
        event.key.keysym.mod = mod;
        SDL_PushEvent(&event);
        EXPECT_TRUE(host.runFrame());
    };
    key(SDLK_s, KMOD_LCTRL | KMOD_LSHIFT);
    key(SDLK_s, KMOD_LCTRL);
    key(SDLK_s, KMOD_LSHIFT);
    EXPECT_EQ(window->shakes, 1);

    int terminations = 0;
    auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        platform::kApplicationWillTerminateNotification, nullptr, [&](const platform::Notification&) { ++terminations; });
    SDL_Event quit {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(host.runFrame());
    EXPECT_EQ(terminations, 1);
}

TEST_F(DesktopHostTest, ClosingTheWindowEndsTheRun)
{
    DesktopHost host;
    ASSERT_EQ(host.open(), std::nullopt);
    auto window = makeTestWindow();
    SDL_Event quit {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(host.run({}), std::nullopt);
    EXPECT_EQ(host.framesRun(), 0);
}

namespace {

// Whether any GL or Mesa driver library is mapped into this process.
bool glLoaded()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        for (const char* library : { "libGLX", "libGL.so", "libEGL", "_dri.so", "libgallium", "libGLESv2" }) {
            if (line.find(library) != std::string::npos)
                return true;
        }
    }
    return false;
}

} // namespace

// The desktop host in a real X window, on a private Xvfb server.
class DesktopHostX11Test : public PlatformTest {
protected:
    static void SetUpTestSuite() { s_server = XvfbServer::start().release(); }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override
    {
        PlatformTest::SetUp();
        if (!s_server)
            GTEST_SKIP() << "Xvfb is not installed";
        if (const char* display = std::getenv("DISPLAY"))
            m_oldDisplay = display;
        ::setenv("DISPLAY", s_server->display().c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    void TearDown() override
    {
        ::unsetenv("SDL_VIDEODRIVER");
        if (m_oldDisplay)
            ::setenv("DISPLAY", m_oldDisplay->c_str(), 1);
        else
            ::unsetenv("DISPLAY");
        PlatformTest::TearDown();
    }

private:
    static inline XvfbServer* s_server = nullptr;
    std::optional<std::string> m_oldDisplay;
};

TEST_F(DesktopHostX11Test, ShowsTheFrameThroughSoftwareRenderingWithoutGl)
{
    DesktopHost host;
    ASSERT_EQ(host.open(), std::nullopt);
    auto window = makeTestWindow();
    ASSERT_TRUE(host.runFrame());
    SDL_Renderer* renderer = SDL_GetRenderer(SDL_GetWindowFromID(host.windowIdForTesting()));
    ASSERT_NE(renderer, nullptr);
    SDL_RendererInfo info {};
    ASSERT_EQ(SDL_GetRendererInfo(renderer, &info), 0);
    EXPECT_STREQ(info.name, "software");
    EXPECT_FALSE(glLoaded()) << "a GL driver was loaded";

    // The window is the screen's size in points; it shows the frame scaled down from pixels.
    int width = 0;
    int height = 0;
    ASSERT_EQ(SDL_GetRendererOutputSize(renderer, &width, &height), 0);
    ASSERT_EQ(width, 375);
    ASSERT_EQ(height, 667);
    std::vector<Uint32> shown(static_cast<std::size_t>(width * height));
    ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shown.data(), width * 4), 0);
    auto expected = platform::Renderer::renderScreen();
    for (auto [x, y] : { std::pair { 187, 50 }, std::pair { 50, 500 }, std::pair { 300, 640 } }) {
        SCOPED_TRACE(testing::Message() << "at " << x << "," << y);
        Uint32 pixel = shown[static_cast<std::size_t>(y * width + x)];
        platform::Color want = expected->pixelColor(2 * x, 2 * y);
        EXPECT_NEAR(((pixel >> 16) & 0xFF) / 255.0, want.r, 0.02);
        EXPECT_NEAR(((pixel >> 8) & 0xFF) / 255.0, want.g, 0.02);
        EXPECT_NEAR((pixel & 0xFF) / 255.0, want.b, 0.02);
    }
}

} // namespace tavo::test
