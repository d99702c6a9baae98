#include "DesktopHost.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/location/Location.h"
#include "platform/location/LocationSource.h"
#include "platform/map/MapView.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/FramePacing.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

#include "DesktopServices.h"
#include "SdlLibrary.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace tavo::app {

using namespace platform;

namespace {

constexpr int kMouseTouch = 0;
// How far one step of the mouse wheel moves a list, in points.
constexpr double kWheelScrollPerStep = 40;
// Work that other threads hand to the main queue ends the wait for window events (see Wake), and
// so does every timer; this bound is a backstop only, for an SDL that cannot be woken from
// another thread.
constexpr std::chrono::milliseconds kIdleWaitLimit { 1000 };

// The pixels [first, last) of a row or column of `from` pixels that pixel `index` of `to` covers
// when one is scaled onto the other: at least one, so that an enlarged frame still shows.
std::pair<int, int> coveredSpan(int index, int from, int to)
{
    const int first = std::min(index * from / to, from - 1);
    const int last = std::clamp((index + 1) * from / to, first + 1, from);
    return { first, last };
}

// The window rect whose pixels cover any of `area` (frame pixels), clamped to the window.
SDL_Rect coveringRect(const Rect& area, int frameWidth, int frameHeight, int width, int height)
{
    const auto down = [](double v, int to, int from) { return static_cast<int>(std::floor(v * to / from)); };
    const auto up = [](double v, int to, int from) { return static_cast<int>(std::ceil(v * to / from)); };
    const int x0 = std::clamp(down(area.minX(), width, frameWidth), 0, width);
    const int y0 = std::clamp(down(area.minY(), height, frameHeight), 0, height);
    const int x1 = std::clamp(up(area.maxX(), width, frameWidth), 0, width);
    const int y1 = std::clamp(up(area.maxY(), height, frameHeight), 0, height);
    return { x0, y0, x1 - x0, y1 - y0 };
}

// Writes `rect` of a window `width` x `height` into `out` (ARGB8888, rect.w pixels a row), each
// pixel the mean of the frame's pixels it covers: a hairline of the frame shows as a fainter
// line, where picking one pixel of each block would drop it or thicken it. Premultiplied pixels
// average as they are.
void scaleInto(std::vector<std::uint32_t>& out, const SDL_Rect& rect, int width, int height,
    const Renderer& frame)
{
    const int frameWidth = frame.pixelWidth();
    const int frameHeight = frame.pixelHeight();
    out.resize(static_cast<std::size_t>(rect.w) * static_cast<std::size_t>(rect.h));
    std::uint32_t* to = out.data();
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        const auto [top, bottom] = coveredSpan(y, frameHeight, height);
        for (int x = rect.x; x < rect.x + rect.w; ++x) {
            const auto [left, right] = coveredSpan(x, frameWidth, width);
            std::uint32_t sums[4] = {};
            for (int row = top; row < bottom; ++row) {
                const auto* pixels = reinterpret_cast<const std::uint32_t*>(frame.pixels() + row * frame.stride());
                for (int column = left; column < right; ++column) {
                    const std::uint32_t pixel = pixels[column];
                    for (int channel = 0; channel < 4; ++channel)
                        sums[channel] += (pixel >> (8 * channel)) & 0xFF;
                }
            }
            const auto count = static_cast<std::uint32_t>((bottom - top) * (right - left));
            std::uint32_t mean = 0;
            for (int channel = 0; channel < 4; ++channel)
                mean |= ((sums[channel] + count / 2) / count) << (8 * channel);
            *to++ = mean;
        }
    }
}

// Puts the pixels at `from` (rows of `fromPitch` bytes) into `rect` of the window: the frame's own
// pixels when it has the window's size, else the frame scaled to it. Cairo's ARGB32 is SDL's
// ARGB8888 (native-endian words); a window of another format takes it converted. False, with
// SDL's reason, when SDL cannot.
bool copyInto(const SdlLibrary& api, SDL_Surface& surface, const SDL_Rect& rect, const std::uint8_t* from, int fromPitch)
{
    auto* to = static_cast<std::uint8_t*>(surface.pixels) + rect.y * surface.pitch + rect.x * surface.format->BytesPerPixel;
    return api.ConvertPixels(
               rect.w, rect.h, SDL_PIXELFORMAT_ARGB8888, from, fromPitch, surface.format->format, to, surface.pitch)
        == 0;
}

// Ctrl+Shift+S stands for shaking the device.
bool isShakeKey(const SDL_Keysym& key)
{
    return key.sym == SDLK_s && (key.mod & KMOD_CTRL) && (key.mod & KMOD_SHIFT);
}

// Ends the host's wait for window events when another thread queues work for the main thread:
// one event, however many blocks come before the main thread gets to them. Shared with the run
// loop's wake handler, which other threads call.
struct Wake {
    explicit Wake(const SdlLibrary& library)
        : api(library)
    {
    }

    const SdlLibrary& api;
    std::atomic<bool> pending { false };

    void operator()()
    {
        if (pending.exchange(true))
            return;
        SDL_Event event {};
        event.type = SDL_USEREVENT;
        api.PushEvent(&event);
    }
};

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

bool DesktopHost::wheelAt(Point screenLocation, double stepsRight, double stepsAway)
{
    auto window = Window::windowAtScreenPoint(screenLocation);
    if (!window || (stepsRight == 0 && stepsAway == 0))
        return false;
    const Point local = window->layer()->transformToSuperlayer().inverted().apply(screenLocation);
    // The wheel goes to the innermost map or list under the pointer that can take it: a list at
    // its end along the wheel's axis leaves it to the one around it.
    for (auto view = window->hitTest(local, nullptr); view; view = view->superview()) {
        if (auto map = std::dynamic_pointer_cast<map::MapView>(view)) {
            if (stepsAway == 0 || !map->zoomGesturesEnabled())
                continue;
            // Away from the rider zooms in, as on every map with a wheel.
            map->wheel(stepsAway, map->convertPointFrom(local, window.get()));
            return true;
        }
        auto scroll = std::dynamic_pointer_cast<ScrollView>(view);
        if (!scroll || !scroll->isScrollEnabled() || scroll->isHidden())
            continue;
        const Point from = scroll->contentOffset();
        const Point lowest = scroll->minimumContentOffset();
        const Point highest = scroll->maximumContentOffset();
        // Turned away from the rider, the wheel brings the content above into view.
        const Point to { std::clamp(from.x + stepsRight * kWheelScrollPerStep, lowest.x, std::max(lowest.x, highest.x)),
            std::clamp(from.y - stepsAway * kWheelScrollPerStep, lowest.y, std::max(lowest.y, highest.y)) };
        if (to.x == from.x && to.y == from.y)
            continue;
        scroll->setContentOffset(to);
        return true;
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
    explicit Sdl(const SdlLibrary& library)
        : api(library)
    {
    }

    const SdlLibrary& api;
    std::shared_ptr<Wake> wake;
    SDL_Window* window { nullptr };
    // The window's pixels (SDL's; a resize replaces them) and whether they must all be drawn
    // again: new, or uncovered on a display that keeps nothing of a hidden window.
    SDL_Surface* surface { nullptr };
    bool surfaceStale { true };
    // The frame scaled to a window of another size (resized); empty while the two match.
    std::vector<std::uint32_t> scaled;
    bool initialised { false };
    std::shared_ptr<DesktopSoundOutput> sounds;

    ~Sdl()
    {
        // Before SDL goes: no other thread may post to it after this.
        if (wake)
            RunLoop::main().setWakeHandler(nullptr);
        platform::Pasteboard::general().setClipboard(std::nullopt);
        if (sounds) {
            platform::SystemSounds::shared().setOutput(nullptr);
            sounds->close();
        }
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
    // The frame is already a bitmap, so SDL only has to copy its changed parts to the screen: the
    // window's own surface does that without GL (shared memory on X11). A GL-backed window surface
    // on a machine without a GPU loads Mesa's software GL, which keeps about 90 MB more resident
    // and doubles the time to the first frame. SDL_FRAMEBUFFER_ACCELERATION in the environment
    // still chooses otherwise: SDL lets it override hints set here.
    sdl->api.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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
    const SDL_Surface* surface = sdl->api.GetWindowSurface(sdl->window);
    if (!surface)
        return std::string("cannot draw into the window: ") + sdl->api.GetError();
    int windowWidth = 0;
    int windowHeight = 0;
    sdl->api.GetWindowSize(sdl->window, &windowWidth, &windowHeight);
    adoptWindowScale(scaleForDrawable(windowWidth, surface->w));
    sdl->api.StartTextInput();
    sdl->wake = std::make_shared<Wake>(sdl->api);
    RunLoop::main().setWakeHandler([wake = sdl->wake] { (*wake)(); });
    // Links the application opens go to the desktop; its sounds are heard.
    installDesktopURLOpener();
    // What the rider copies reaches the desktop's clipboard, and other programs.
    platform::Pasteboard::general().setClipboard(platform::Pasteboard::Clipboard {
        .write = [api = &sdl->api](const std::string& text) { return api->SetClipboardText(text.c_str()) == 0; },
        .read = [api = &sdl->api]() -> std::optional<std::string> {
            if (!api->HasClipboardText())
                return std::nullopt;
            char* text = api->GetClipboardText();
            if (!text)
                return std::nullopt;
            std::string copied(text);
            api->free(text);
            return copied;
        },
    });
    if ((sdl->sounds = DesktopSoundOutput::create(sdl->api)))
        platform::SystemSounds::shared().setOutput(sdl->sounds);
    m_sdl = std::move(sdl);
    return std::nullopt;
}

double DesktopHost::scaleForDrawable(int windowWidth, int drawableWidth)
{
    if (windowWidth <= 0 || drawableWidth <= windowWidth)
        return 1;
    return static_cast<double>(drawableWidth) / windowWidth;
}

// Views read the scale as they are made (a hairline is one pixel thick) and named pictures are
// chosen for it, so it changes only while nothing shows yet: the program opens its window before
// it builds the application. A window that opens over screens already made keeps their scale and
// shows the frame scaled to its own pixels.
void DesktopHost::adoptWindowScale(double scale)
{
    auto& screen = Screen::main();
    if (scale == screen.scale())
        return;
    if (!Window::visibleWindows().empty()) {
        char message[160];
        std::snprintf(message, sizeof message,
            "tavo-rider: the window draws at scale %g, not its own %g: screens were shown before it opened",
            screen.scale(), scale);
        platform::logDiagnostic(message);
        return;
    }
    screen.setScale(scale);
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
    // Cleared before the queue runs: work queued from here on posts a new event.
    m_sdl->wake->pending.store(false);
    // One look at the display's connection a turn: each look is a read from its socket, and the
    // wait that ended this turn has just made one.
    m_sdl->api.PumpEvents();
    SDL_Event event;
    while (m_sdl->api.PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        switch (event.type) {
        case SDL_QUIT:
            // Closing the window ends the application; the caller saves what must outlive it.
            Application::shared().terminate();
            return false;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                m_sdl->surfaceStale = true;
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
        case SDL_MOUSEWHEEL: {
            const double flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
            wheelAt(toScreen(event.wheel.mouseX, event.wheel.mouseY), flip * event.wheel.preciseX,
                flip * event.wheel.preciseY);
            break;
        }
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
    // Laid out every turn, drawn or not: the ride commands find views where the layout put them.
    Window::layoutVisibleWindows();

    // A turn that changed nothing (a timer with nothing to show) draws nothing, not even the next
    // step of an animation that is not yet due one: each frame costs the same however little moves.
    targetWindowSurface();
    Renderer::Frame frame;
    const TimePoint now = Clock::current().now();
    // How often the animations that show need a frame takes a look at each of them at several
    // moments: asked once a turn, for the frame and for the wait after it.
    m_animationRefreshes = frameIntervalForAnimations(now);
    const auto animationFrame = nextAnimationFrame();
    if (m_renderer.hasChangesToDraw() || (animationFrame && *animationFrame <= now)) {
        frame = m_renderer.renderFrame();
        m_lastFrame = now;
    }
    ++m_frames;
    present(frame.drawn ? frame.damage : std::vector<Rect> {});
    return true;
}

// The frame is drawn straight into the window's own pixels when they are 32-bit and of its size
// (X11's shared-memory surface): a second screenful of its own, copied over at every frame, would
// cost a megabyte and the copy.
void DesktopHost::targetWindowSurface()
{
    SDL_Surface* surface = m_sdl->api.GetWindowSurface(m_sdl->window);
    const bool drawable = surface && !SDL_MUSTLOCK(surface)
        && (surface->format->format == SDL_PIXELFORMAT_RGB888 || surface->format->format == SDL_PIXELFORMAT_ARGB8888);
    if (drawable)
        m_renderer.setTarget(static_cast<std::uint8_t*>(surface->pixels), surface->w, surface->h, surface->pitch);
    else
        m_renderer.setTarget(nullptr, 0, 0, 0);
}

void DesktopHost::present(const std::vector<Rect>& damage)
{
    m_presented.clear();
    SDL_Surface* surface = m_sdl->api.GetWindowSurface(m_sdl->window);
    if (!surface || !m_renderer.pixels())
        return;
    if (surface != m_sdl->surface) {
        m_sdl->surface = surface;
        m_sdl->surfaceStale = true;
    }
    const int frameWidth = m_renderer.pixelWidth();
    const int frameHeight = m_renderer.pixelHeight();
    std::vector<Rect> areas = damage;
    if (std::exchange(m_sdl->surfaceStale, false))
        areas = { { 0, 0, double(frameWidth), double(frameHeight) } };
    // The window normally has the frame's size (it draws at the window's own scale); one resized
    // since takes the frame scaled to it.
    const bool sameSize = surface->w == frameWidth && surface->h == frameHeight;
    if (sameSize)
        std::vector<std::uint32_t>().swap(m_sdl->scaled); // Frees the buffer of an earlier size.
    std::vector<SDL_Rect> rects;
    for (const Rect& area : areas) {
        const SDL_Rect rect = coveringRect(area, frameWidth, frameHeight, surface->w, surface->h);
        if (rect.w <= 0 || rect.h <= 0)
            continue;
        bool copied = false;
        if (m_renderer.drawsIntoTarget()) {
            copied = true; // Drawn there.
        } else if (sameSize) {
            copied = copyInto(m_sdl->api, *surface, rect,
                m_renderer.pixels() + rect.y * m_renderer.stride() + rect.x * 4, m_renderer.stride());
        } else {
            scaleInto(m_sdl->scaled, rect, surface->w, surface->h, m_renderer);
            copied = copyInto(m_sdl->api, *surface, rect, reinterpret_cast<const std::uint8_t*>(m_sdl->scaled.data()),
                rect.w * 4);
        }
        if (!copied) {
            static bool told = false;
            if (!std::exchange(told, true))
                platform::log(std::string("tavo-rider: cannot show the frame in the window: ") + m_sdl->api.GetError());
            continue;
        }
        rects.push_back(rect);
        m_presented.push_back({ double(rect.x), double(rect.y), double(rect.w), double(rect.h) });
    }
    if (!rects.empty())
        m_sdl->api.UpdateWindowSurfaceRects(m_sdl->window, rects.data(), static_cast<int>(rects.size()));
}

std::optional<TimePoint> DesktopHost::nextAnimationFrame() const
{
    const auto refreshes = m_animationRefreshes ? *m_animationRefreshes : frameIntervalForAnimations(Clock::current().now());
    if (refreshes)
        return m_lastFrame + DisplayLink::refreshInterval() * *refreshes;
    return std::nullopt;
}

std::chrono::milliseconds DesktopHost::waitBeforeNextTurn() const
{
    std::optional<TimePoint> wake = RunLoop::main().nextFireDate();
    // A change left for the next frame shows at the next refresh; the animations that show take
    // their next step as soon as their motion needs.
    std::optional<TimePoint> frame = nextAnimationFrame();
    if (m_renderer.hasChangesToDraw())
        frame = m_lastFrame + DisplayLink::refreshInterval();
    if (frame)
        wake = wake ? std::min(*wake, *frame) : *frame;
    if (!wake)
        return kIdleWaitLimit;
    // Rounded up: waking a little early would find nothing due and cost a turn of its own.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*wake - Clock::current().now());
    return std::clamp(wait, std::chrono::milliseconds(0), kIdleWaitLimit);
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
        if (const auto wait = waitBeforeNextTurn(); wait.count() > 0)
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
