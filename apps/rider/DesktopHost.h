#pragma once

// Shows the application in a desktop window the size of the phone's screen (SDL2): each frame
// runs the main run loop, redraws what changed and presents it; mouse presses become touches and
// keys become text for the first responder. SDL's software renderer copies the frames to the
// window, on every video driver, so no GL library is loaded. With SDL's offscreen video driver
// (SDL_VIDEODRIVER=offscreen) it runs without a display. The window's focus, minimising and
// closing drive the application's lifecycle; Ctrl+Shift+S shakes the device, and a click with Alt
// or Ctrl held on a map puts the device there. Main thread only;
// the real clock drives it.
//
//   tavo::app::DesktopHost host;
//   if (auto error = host.open()) { ...no display... }
//   host.run({});

#include "platform/ui/Renderer.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tavo::app {

class DesktopHost final {
public:
    struct Options {
        // Stop after this many frames (0: when the window is closed).
        int maxFrames { 0 };
        // Write the last frame here when stopping.
        std::optional<std::filesystem::path> snapshotAtExit;
        // Asked after each frame: true stops the run (a termination signal, say).
        std::function<bool()> shouldStop {};
        // Asked after each frame: where to write this frame, when it should be kept.
        std::function<std::optional<std::filesystem::path>()> snapshotWhen {};
    };

    DesktopHost();
    ~DesktopHost(); // Closes the window and SDL.
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // Opens the window; the error says why it could not (no display, say).
    std::optional<std::string> open();
    // Runs frames until the window closes or the options say to stop; the error says what failed.
    std::optional<std::string> run(const Options&);
    // One turn: input, run loop, drawing. False once the window was closed.
    bool runFrame();

    int framesRun() const { return m_frames; }
    // Applies a window event (SDL_WINDOWEVENT_*) to the application's lifecycle.
    static void applyWindowEvent(std::uint8_t windowEvent);
    // Puts the device's position (the location source's) at the coordinate of the map under the
    // screen point, as a click with Alt or Ctrl held does. False, changing nothing, off a map.
    static bool placeDeviceAt(platform::Point screenLocation);
    // SDL's id of the open window (0 before open()), for tests that read what it shows.
    std::uint32_t windowIdForTesting() const;
    const platform::Renderer& renderer() const { return m_renderer; }

private:
    struct Sdl; // The window, its renderer and texture.
    std::unique_ptr<Sdl> m_sdl;
    platform::Renderer m_renderer;
    int m_frames { 0 };
    bool m_mouseDown { false };
};

} // namespace tavo::app
