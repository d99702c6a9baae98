#include "support/PlatformTest.h"

#include "DesktopHost.h"
#include "XvfbServer.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/location/Location.h"
#include "platform/location/LocationSource.h"
#include "platform/map/MapView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numbers>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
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

// What the host's window shows at a pixel of it: red, green and blue.
std::array<int, 3> shown(const DesktopHost& host, int x, int y)
{
    SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(host.windowIdForTesting()));
    const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
    Uint32 pixel = 0;
    std::memcpy(&pixel, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
    Uint8 r, g, b;
    SDL_GetRGB(pixel, surface->format, &r, &g, &b);
    return { r, g, b };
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
    auto frame = platform::Image::fromFile(dataDir() / "frame.png");
    ASSERT_NE(frame, nullptr);
    auto expected = platform::Renderer::renderScreen();
    EXPECT_EQ(frame->pixelColor(187, 50), expected->pixelColor(187, 50));
    EXPECT_EQ(frame->pixelColor(50, 500), expected->pixelColor(50, 500));
}

// The window's drawable has a pixel per point here, so everything is drawn at scale 1: the frame
// is the window's size and named pictures are chosen for it.
TEST_F(DesktopHostTest, TheScreenDrawsAtTheWindowsPixelDensity)
{
    ASSERT_EQ(platform::Screen::main().scale(), 2) << "the default of every other host";
    DesktopHost host;
    ASSERT_EQ(host.open(), std::nullopt);
    EXPECT_EQ(platform::Screen::main().scale(), 1);
    EXPECT_EQ(platform::Image::preferredScale(), 1);
    auto window = makeTestWindow();
    ASSERT_TRUE(host.runFrame());
    EXPECT_EQ(host.renderer().pixelWidth(), 375);
    EXPECT_EQ(host.renderer().pixelHeight(), 667);
}

TEST_F(DesktopHostTest, TheScaleIsTheDrawablesPixelsPerPointAndNeverBelowOne)
{
    struct Case {
        int windowWidth;
        int drawableWidth;
        double scale;
    } cases[] = { { 375, 375, 1 }, { 375, 750, 2 }, { 375, 1125, 3 }, { 320, 480, 1.5 }, { 375, 300, 1 }, { 0, 0, 1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.windowWidth << " points, " << c.drawableWidth << " pixels");
        EXPECT_EQ(DesktopHost::scaleForDrawable(c.windowWidth, c.drawableWidth), c.scale);
    }
}

// Screens made before the window opened read the scale they were made at: they keep it, and the
// window shows their frame scaled to its pixels.
TEST_F(DesktopHostTest, AWindowOpenedOverShownScreensKeepsTheirScale)
{
    auto window = makeTestWindow();
    DesktopHost host;
    ASSERT_EQ(host.open(), std::nullopt);
    EXPECT_EQ(platform::Screen::main().scale(), 2);
    const auto logged = loggedLines();
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string& line) {
        return line.find("draws at scale 2, not its own 1") != std::string::npos;
    })) << testing::PrintToString(logged);
    ASSERT_TRUE(host.runFrame());
    EXPECT_EQ(host.renderer().pixelWidth(), 750);
    EXPECT_EQ(host.presentedInLastTurnForTesting(), (std::vector<platform::Rect> { { 0, 0, 375, 667 } }));
}

TEST_F(DesktopHostTest, PutsOnlyWhatChangedOnTheWindow)
{
    DesktopHost host;
    ASSERT_EQ(host.open(), std::nullopt);
    auto window = makeTestWindow();
    ASSERT_TRUE(host.runFrame());
    EXPECT_EQ(host.presentedInLastTurnForTesting(), (std::vector<platform::Rect> { { 0, 0, 375, 667 } }));
    ASSERT_TRUE(host.runFrame());
    EXPECT_TRUE(host.presentedInLastTurnForTesting().empty()) << "nothing changed";

    // Painted over, the window keeps the paint wherever the next turn does not write.
    SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(host.windowIdForTesting()));
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 0, 255));
    auto status = std::dynamic_pointer_cast<platform::Label>(
        platform::Accessibility::findByIdentifier(*window, "test.status"));
    status->setText("Requested");
    ASSERT_TRUE(host.runFrame());
    const platform::Rect label { 16, 452, 343, 20 }; // The window's pixels are the screen's points.
    ASSERT_FALSE(host.presentedInLastTurnForTesting().empty());
    for (const auto& rect : host.presentedInLastTurnForTesting())
        EXPECT_TRUE(label.insetBy(-1, -1).contains(rect)) << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
    const std::array<int, 3> magenta { 255, 0, 255 }, white { 255, 255, 255 };
    EXPECT_EQ(shown(host, 187, 50), magenta) << "the band did not change";
    EXPECT_EQ(shown(host, 350, 462), white) << "the label's end was written";
    int darkest = 255;
    for (int x = 16; x < 100; ++x)
        darkest = std::min(darkest, shown(host, x, 462)[1]);
    EXPECT_LT(darkest, 128) << "the new text shows";
}

// A window resized since it opened no longer has the frame's size: each of its pixels shows the
// mean of the frame's pixels it covers, so a line of one pixel shows fainter, never dropped or
// thickened, in a smaller window, and twice as wide in a larger one.
TEST_F(DesktopHostTest, AResizedWindowShowsEachPixelAsTheMeanOfTheFramePixelsItCovers)
{
    platform::Screen::main().setSize(platform::Screen::kSize320x568);
    DesktopHost host;
    ASSERT_EQ(host.open(), std::nullopt);
    auto window = platform::Window::create();
    window->setBackgroundColor(platform::Color::white());
    auto line = platform::View::create({ 100, 0, 1, 568 });
    line->setBackgroundColor(platform::Color::black());
    window->addSubview(line);
    window->makeKeyAndVisible();
    ASSERT_TRUE(host.runFrame());
    const std::array<int, 3> black { 0, 0, 0 }, grey { 128, 128, 128 }, white { 255, 255, 255 };
    struct Case {
        int width;
        int height;
        std::vector<std::pair<int, std::array<int, 3>>> columns;
    } cases[] = {
        { 160, 284, { { 49, white }, { 50, grey }, { 51, white } } },
        { 640, 1136, { { 199, white }, { 200, black }, { 201, black }, { 202, white } } },
    };
    SDL_Window* sdlWindow = SDL_GetWindowFromID(host.windowIdForTesting());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        SDL_SetWindowSize(sdlWindow, c.width, c.height);
        ASSERT_TRUE(host.runFrame());
        EXPECT_EQ(host.renderer().pixelWidth(), 320) << "the frame keeps its size";
        EXPECT_EQ(host.presentedInLastTurnForTesting(),
            (std::vector<platform::Rect> { { 0, 0, double(c.width), double(c.height) } }));
        for (const auto& [x, colour] : c.columns)
            EXPECT_EQ(shown(host, x, c.height / 2), colour) << "at column " << x;
    }
}

// Each frame costs the same however little moves: a slow turn is drawn every few refreshes, a turn
// that finds nothing due draws nothing, and the host sleeps until the next frame or timer.
TEST_F(DesktopHostTest, DrawsASlowTurnOnlyAsOftenAsItMovesAndSleepsUntilThen)
{
    using namespace std::chrono_literals;
    DesktopHost host;
    ASSERT_EQ(host.open(), std::nullopt);
    auto window = platform::Window::create();
    window->makeKeyAndVisible();
    EXPECT_EQ(host.waitBeforeNextTurn(), 0ms) << "the first frame is due";
    // A square of 28 points turning once in six seconds: its corners move a third of a point a
    // refresh, so every fourth refresh moves them less than two.
    auto ring = platform::View::create({ 100, 200, 28, 28 });
    ring->setBackgroundColor(platform::Color::black());
    window->addSubview(ring);
    auto turn = platform::BasicAnimation::create("transform.rotation.z", 0.0, 2 * std::numbers::pi);
    turn->setTimingFunction(platform::TimingFunction::linear());
    turn->setDuration(6s);
    turn->setRepeatCount(platform::LayerAnimation::kRepeatForever);
    ring->layer()->addAnimation(turn, "turn");
    ASSERT_TRUE(host.runFrame());
    const auto drawn = host.renderer().framesDrawn();
    EXPECT_EQ(host.waitBeforeNextTurn(), 67ms);
    clock().advance(30ms);
    ASSERT_TRUE(host.runFrame());
    EXPECT_EQ(host.renderer().framesDrawn(), drawn) << "not due yet";
    EXPECT_EQ(host.waitBeforeNextTurn(), 37ms);
    clock().advance(37ms);
    ASSERT_TRUE(host.runFrame());
    EXPECT_EQ(host.renderer().framesDrawn(), drawn + 1);

    // Nothing moving: until the next timer, rounded up so that it is due on waking, or a
    // backstop of a second (work other threads queue ends the wait itself).
    ring->layer()->removeAllAnimations();
    ASSERT_TRUE(host.runFrame());
    EXPECT_EQ(host.waitBeforeNextTurn(), 1000ms);
    auto timer = platform::Timer::scheduled(10300us, platform::Timer::Repeats::No, [](platform::Timer&) { });
    EXPECT_EQ(host.waitBeforeNextTurn(), 11ms);
    timer->invalidate();
}

// The host sleeps in SDL's wait for window events; work that another thread hands to the main
// queue (an answer from the server) ends that wait with one event, however many blocks it queues
// before the main thread gets to them, so the host never has to wake now and then to look.
TEST_F(DesktopHostTest, WorkQueuedFromAnotherThreadEndsTheWaitForWindowEvents)
{
    DesktopHost host;
    ASSERT_EQ(host.open(), std::nullopt);
    ASSERT_TRUE(host.runFrame());
    auto wakes = [] {
        int count = 0;
        SDL_Event event;
        while (SDL_PollEvent(&event))
            count += event.type == SDL_USEREVENT;
        return count;
    };
    EXPECT_EQ(wakes(), 0);

    int ran = 0;
    auto queueTwo = [&ran] {
        std::thread([&ran] {
            platform::dispatchAsyncMain([&ran] { ++ran; });
            platform::dispatchAsyncMain([&ran] { ++ran; });
        }).join();
    };
    queueTwo();
    EXPECT_EQ(wakes(), 1);
    ASSERT_TRUE(host.runFrame());
    EXPECT_EQ(ran, 2);
    queueTwo();
    EXPECT_EQ(wakes(), 1) << "each turn wakes afresh";
    ASSERT_TRUE(host.runFrame());
    EXPECT_EQ(ran, 4);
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

// The mouse wheel over a list scrolls it, a line of points per step and never past its ends, and
// over the map zooms it about the pointer; away from the rider scrolls up and zooms in.
TEST_F(DesktopHostTest, TheMouseWheelScrollsAListAndZoomsTheMap)
{
    DesktopHost host;
    ASSERT_EQ(host.open(), std::nullopt);
    auto window = platform::Window::create();
    const double width = window->bounds().width();
    auto list = platform::ScrollView::create({ 0, 0, width, 200 });
    list->setContentSize({ width, 1000 });
    auto row = platform::View::create({ 0, 0, width, 50 });
    list->addSubview(row);
    window->addSubview(list);
    auto map = platform::map::MapView::create({ 0, 300, width, 300 });
    map->camera().moveTo({ { 52.52, 13.405 }, 15 });
    window->addSubview(map);
    window->makeKeyAndVisible();
    ASSERT_TRUE(host.runFrame());
    auto wheel = [&](int x, int y, float stepsAway) {
        SDL_Event event {};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = static_cast<Sint32>(stepsAway);
        event.wheel.preciseY = stepsAway;
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        event.wheel.mouseX = x;
        event.wheel.mouseY = y;
        SDL_PushEvent(&event);
        ASSERT_TRUE(host.runFrame());
    };

    // Over a row of the list: towards the rider brings the content below into view.
    wheel(100, 20, -3);
    const double scrolled = list->contentOffset().y;
    EXPECT_GT(scrolled, 0);
    wheel(100, 20, 1);
    EXPECT_LT(list->contentOffset().y, scrolled);
    EXPECT_GT(list->contentOffset().y, 0);
    wheel(100, 100, 100);
    EXPECT_EQ(list->contentOffset().y, 0) << "not past the top";
    wheel(100, 100, -1000);
    EXPECT_EQ(list->contentOffset().y, list->maximumContentOffset().y) << "not past the end";

    // Over the map: away zooms in, towards zooms out; the list stays as it was.
    const double listAt = list->contentOffset().y;
    const double zoom = map->camera().position().zoom;
    wheel(200, 450, 2);
    EXPECT_GT(map->camera().position().zoom, zoom);
    const double zoomedIn = map->camera().position().zoom;
    wheel(200, 450, -4);
    EXPECT_LT(map->camera().position().zoom, zoomedIn);
    EXPECT_EQ(list->contentOffset().y, listAt);
    // Over neither, nothing moves.
    EXPECT_FALSE(DesktopHost::wheelAt({ 200, 250 }, 0, 3));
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

TEST_F(DesktopHostX11Test, ShowsTheFrameThroughTheWindowsSurfaceWithoutGl)
{
    DesktopHost host;
    ASSERT_EQ(host.open(), std::nullopt);
    auto window = makeTestWindow();
    ASSERT_TRUE(host.runFrame());
    EXPECT_FALSE(glLoaded()) << "a GL driver was loaded";

    // The window is the screen's size in points and a plain X display has a pixel per point: the
    // screen draws at scale 1, and the window's own surface shows the frame as it is.
    SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(host.windowIdForTesting()));
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->w, 375);
    ASSERT_EQ(surface->h, 667);
    EXPECT_EQ(platform::Screen::main().scale(), 1);
    EXPECT_EQ(host.renderer().pixelWidth(), 375);
    auto expected = platform::Renderer::renderScreen();
    for (auto [x, y] : { std::pair { 187, 50 }, std::pair { 50, 500 }, std::pair { 300, 640 } }) {
        SCOPED_TRACE(testing::Message() << "at " << x << "," << y);
        const auto [r, g, b] = shown(host, x, y);
        platform::Color want = expected->pixelColor(x, y);
        EXPECT_NEAR(r / 255.0, want.r, 0.01);
        EXPECT_NEAR(g / 255.0, want.g, 0.01);
        EXPECT_NEAR(b / 255.0, want.b, 0.01);
    }
}

} // namespace tavo::test
