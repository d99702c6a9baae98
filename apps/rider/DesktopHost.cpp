#include "DesktopHost.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/location/Location.h"
#include "platform/location/LocationSource.h"
#include "platform/map/MapView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include "DesktopServices.h"
#include "SdlLibrary.h"

#include <algorithm>
#include <chrono>
#include <string_view>

namespace tavo::app {

using namespace platform;

namespace {

constexpr int kMouseTouch = 0;
// About sixty frames a second while something moves; idle waits for input or a timer.
constexpr auto kFrameInterval = std::chrono::milliseconds(16);
constexpr auto kIdleWaitLimit = std::chrono::milliseconds(100);

// Ctrl+Shift+S stands for shaking the device.
bool isShakeKey(const SDL_Keysym& key)
{
    return key.sym == SDLK_s && (key.mod & KMOD_CTRL) && (key.mod & KMOD_SHIFT);
}

} // namespace

bool DesktopHost::placeDeviceAt(Point screenLocation)
{
    auto window = Window::windowAtScreenPoint(screenLocation);
    if (!window)
        return false;
    const Point local = window->layer()->transformToSuperlayer().inverted().apply(screenLocation);
    // The view under the pointer may be one standing on the map (a pin, a bubble): the map is
    // then one of its superviews.
    for (auto view = window->hitTest(local, nullptr); view; view = view->superview()) {
        if (auto map = std::dynamic_pointer_cast<map::MapView>(view)) {
            const auto coordinate = map->projection().coordinateForPoint(map->convertPointFrom(local, window.get()));
            if (!isValidCoordinate(coordinate))
                return false;
            LocationSource::shared().pushLocation(Location(coordinate));
            return true;
        }
    }
    return false;
}

// The window's state is the application's: focus makes it active, losing focus inactive,
// minimising sends it to the background and restoring brings it back.
void DesktopHost::applyWindowEvent(std::uint8_t windowEvent)
{
    auto& application = Application::shared();
    switch (windowEvent) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (application.applicationState() != ApplicationState::Background)
            application.becomeActive();
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        application.resignActive();
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        application.enterBackground();
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
        if (application.applicationState() == ApplicationState::Background)
            application.becomeActive();
        break;
    default:
        break;
    }
}

struct DesktopHost::Sdl {
    const SdlLibrary& api;
    SDL_Window* window { nullptr };
    SDL_Renderer* renderer { nullptr };
    SDL_Texture* texture { nullptr };
    int textureWidth { 0 };
    int textureHeight { 0 };
    bool initialised { false };
    std::shared_ptr<DesktopSoundOutput> sounds;

    ~Sdl()
    {
        if (sounds) {
            platform::SystemSounds::shared().setOutput(nullptr);
            sounds->close();
        }
        if (texture)
            api.DestroyTexture(texture);
        if (renderer)
            api.DestroyRenderer(renderer);
        if (window)
            api.DestroyWindow(window);
        if (initialised)
            api.Quit();
    }
};

DesktopHost::DesktopHost() = default;
DesktopHost::~DesktopHost() = default;

std::optional<std::string> DesktopHost::open()
{
    assertMainThread();
    std::string error;
    const SdlLibrary* api = SdlLibrary::load(&error);
    if (!api)
        return "cannot start the display: " + error;
    auto sdl = std::make_unique<Sdl>(*api);
    // The frame is already a bitmap, so SDL only has to copy it to the screen: its software
    // renderer does that without GL. A GPU renderer (or a GL-backed window surface) on a machine
    // without a GPU loads Mesa's software GL, which keeps about 90 MB more resident and doubles
    // the time to the first frame. SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION in the
    // environment still choose otherwise: SDL lets them override hints set here.
    sdl->api.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    sdl->api.SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (sdl->api.Init(SDL_INIT_VIDEO) != 0)
        return std::string("cannot start the display: ") + sdl->api.GetError();
    sdl->initialised = true;
    // SDL falls back to drawing nowhere when there is no display; only take that when asked for
    // by name (SDL_VIDEODRIVER=offscreen), as tests do, so that a plain run ends at once.
    std::string_view driver = sdl->api.GetCurrentVideoDriver() ? sdl->api.GetCurrentVideoDriver() : "";
    const char* requested = sdl->api.getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(requested && driver == requested))
        return std::string("no display found");
    Size size = Screen::main().size();
    sdl->window = sdl->api.CreateWindow("tavo-rider", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
        static_cast<int>(size.width), static_cast<int>(size.height), SDL_WINDOW_ALLOW_HIGHDPI);
    if (!sdl->window)
        return std::string("cannot open a window: ") + sdl->api.GetError();
    sdl->renderer = sdl->api.CreateRenderer(sdl->window, -1, 0);
    if (!sdl->renderer)
        sdl->renderer = sdl->api.CreateRenderer(sdl->window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl->renderer)
        return std::string("cannot draw into the window: ") + sdl->api.GetError();
    sdl->api.StartTextInput();
    // Links the application opens go to the desktop; its sounds are heard.
    installDesktopURLOpener();
    if ((sdl->sounds = DesktopSoundOutput::create(sdl->api)))
        platform::SystemSounds::shared().setOutput(sdl->sounds);
    m_sdl = std::move(sdl);
    return std::nullopt;
}

std::uint32_t DesktopHost::windowIdForTesting() const
{
    return m_sdl ? m_sdl->api.GetWindowID(m_sdl->window) : 0;
}

bool DesktopHost::runFrame()
{
    if (!m_sdl)
        return false;
    int windowWidth = 1;
    int windowHeight = 1;
    m_sdl->api.GetWindowSize(m_sdl->window, &windowWidth, &windowHeight);
    Size screen = Screen::main().size();
    // Mouse positions are in window units; the screen is in points.
    auto toScreen = [&](int x, int y) {
        return Point { x * screen.width / std::max(windowWidth, 1),
            y * screen.height / std::max(windowHeight, 1) };
    };
    SDL_Event event;
    while (m_sdl->api.PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            // Closing the window ends the application; the caller saves what must outlive it.
            Application::shared().terminate();
            return false;
        case SDL_WINDOWEVENT:
            applyWindowEvent(event.window.event);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT && (m_sdl->api.GetModState() & (KMOD_ALT | KMOD_CTRL))
                && placeDeviceAt(toScreen(event.button.x, event.button.y)))
                break;
            if (event.button.button == SDL_BUTTON_LEFT) {
                m_mouseDown = true;
                Window::sendScreenTouch(
                    kMouseTouch, TouchPhase::Began, toScreen(event.button.x, event.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (m_mouseDown)
                Window::sendScreenTouch(
                    kMouseTouch, TouchPhase::Moved, toScreen(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && m_mouseDown) {
                m_mouseDown = false;
                Window::sendScreenTouch(
                    kMouseTouch, TouchPhase::Ended, toScreen(event.button.x, event.button.y));
            }
            break;
        case SDL_TEXTINPUT:
            if (auto key = Window::keyWindow())
                key->insertText(event.text.text);
            break;
        case SDL_KEYDOWN:
            if (isShakeKey(event.key.keysym)) {
                if (auto key = Window::keyWindow())
                    key->motionEnded(Motion::Shake);
                break;
            }
            if (auto key = Window::keyWindow()) {
                if (event.key.keysym.sym == SDLK_BACKSPACE)
                    key->deleteBackward();
                else if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER)
                    key->insertText("\n");
            }
            break;
        default:
            break;
        }
    }
    RunLoop::main().runPending();

    auto frame = m_renderer.renderFrame();
    ++m_frames;
    if (frame.drawn) {
        int width = m_renderer.pixelWidth();
        int height = m_renderer.pixelHeight();
        if (!m_sdl->texture || m_sdl->textureWidth != width || m_sdl->textureHeight != height) {
            if (m_sdl->texture)
                m_sdl->api.DestroyTexture(m_sdl->texture);
            // Cairo's ARGB32 is SDL's ARGB8888: native-endian 32-bit words.
            m_sdl->texture = m_sdl->api.CreateTexture(
                m_sdl->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
            m_sdl->textureWidth = width;
            m_sdl->textureHeight = height;
            frame.damage = { { 0, 0, double(width), double(height) } };
        }
        for (const auto& damage : frame.damage) {
            SDL_Rect rect { static_cast<int>(damage.x()), static_cast<int>(damage.y()),
                static_cast<int>(damage.width()), static_cast<int>(damage.height()) };
            rect.w = std::min(rect.w, width - rect.x);
            rect.h = std::min(rect.h, height - rect.y);
            if (rect.w <= 0 || rect.h <= 0)
                continue;
            const std::uint8_t* start = m_renderer.pixels() + rect.y * m_renderer.stride() + rect.x * 4;
            m_sdl->api.UpdateTexture(m_sdl->texture, &rect, start, m_renderer.stride());
        }
        // The texture covers the whole window: no clearing first, which cost a full-window fill
        // at every animated frame.
        m_sdl->api.RenderCopy(m_sdl->renderer, m_sdl->texture, nullptr, nullptr);
        m_sdl->api.RenderPresent(m_sdl->renderer);
    }
    return true;
}

std::optional<std::string> DesktopHost::run(const Options& options)
{
    if (!m_sdl) {
        if (auto error = open())
            return error;
    }
    while (runFrame()) {
        if (options.snapshotWhen) {
            if (auto path = options.snapshotWhen()) {
                auto image = m_renderer.snapshot();
                if (!image || !image->writePng(*path))
                    return "could not write " + path->string();
            }
        }
        if (options.maxFrames > 0 && m_frames >= options.maxFrames)
            break;
        if (options.shouldStop && options.shouldStop()) {
            Application::shared().terminate();
            break;
        }
        // Sleep until the next frame is due: soon while drawing, else until input or a timer.
        auto wait = kFrameInterval;
        if (!m_renderer.needsFrame()) {
            wait = kIdleWaitLimit;
            if (auto next = RunLoop::main().nextFireDate()) {
                auto untilTimer
                    = std::chrono::duration_cast<std::chrono::milliseconds>(*next - Clock::current().now());
                wait = std::clamp(untilTimer, std::chrono::milliseconds(1), kIdleWaitLimit);
            }
        }
        m_sdl->api.WaitEventTimeout(nullptr, static_cast<int>(wait.count()));
    }
    if (options.snapshotAtExit) {
        auto image = m_renderer.snapshot();
        if (!image || !image->writePng(*options.snapshotAtExit))
            return "could not write " + options.snapshotAtExit->string();
    }
    return std::nullopt;
}

} // namespace tavo::app
