#pragma once

// Shows the application in a desktop window the size of the phone's screen (SDL2): each turn runs
// the main run loop, redraws what changed and puts only those pixels on the window; mouse presses
// become touches and keys become text for the first responder. The screen draws at the window's
// own pixel density (its drawable's pixels per point, set when the window opens), so the frame's
// changed rects are copied into the window's own surface as they are; a window resized since
// shows the frame scaled, each window pixel the mean of the frame's pixels it covers. Only the
// changed rects are sent to the display: no GL library is loaded and an unchanged screen costs
// nothing. Between turns it sleeps until the next timer, input, or the next frame of a running
// animation. With SDL's offscreen video driver (SDL_VIDEODRIVER=offscreen) it runs without a
// display. The window's focus, minimising and closing drive the application's lifecycle;
// Ctrl+Shift+S shakes the device, and a click with Alt or Ctrl held on a map puts the device
// there. Main thread only; the real clock drives it.
//
//   tavo::app::DesktopHost host;
//   if (auto error = host.open()) { ...no display... }
//   host.run({});

#include "platform/ui/Renderer.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

    // Opens the window and sets the screen's scale to the window's pixels per point; the error
    // says why it could not (no display, say). Called before the application builds its screens,
    // which read the scale as they are made.
    std::optional<std::string> open();
    // Runs frames until the window closes or the options say to stop; the error says what failed.
    std::optional<std::string> run(const Options&);
    // One turn: input, run loop, drawing. False once the window was closed.
    bool runFrame();

    int framesRun() const { return m_frames; }
    // How long run() sleeps after a turn unless input comes: until the next timer is due, or the
    // next frame while an animation runs, and never long enough to miss either.
    std::chrono::milliseconds waitBeforeNextTurn() const;
    // Applies a window event (SDL_WINDOWEVENT_*) to the application's lifecycle.
    static void applyWindowEvent(std::uint8_t windowEvent);
    // Puts the device's position (the location source's) at the coordinate of the map under the
    // screen point, as a click with Alt or Ctrl held does. False, changing nothing, off a map.
    static bool placeDeviceAt(platform::Point screenLocation);
    // Turns the mouse wheel over the screen point by steps to the right and away from the rider:
    // the list under it scrolls, or the map zooms (in when turned away). False when nothing
    // under the pointer takes it.
    static bool wheelAt(platform::Point screenLocation, double stepsRight, double stepsAway);
    // The scale of a window `windowWidth` points wide whose drawable is `drawableWidth` pixels
    // wide: its pixels per point, never below 1.
    static double scaleForDrawable(int windowWidth, int drawableWidth);
    // SDL's id of the open window (0 before open()), for tests that read what it shows.
    std::uint32_t windowIdForTesting() const;
    const platform::Renderer& renderer() const { return m_renderer; }
    // The rects of the window (in its pixels) that the last turn sent to the display; none when
    // nothing changed.
    const std::vector<platform::Rect>& presentedInLastTurnForTesting() const { return m_presented; }

private:
    struct Sdl; // The window and its surface.
    // Makes `scale` the screen's unless screens already show (logged).
    static void adoptWindowScale(double scale);
    // Puts the frame's pixels under `damage` (frame pixels; all of them when the window's surface
    // is new or was uncovered) on the window.
    void targetWindowSurface();
    void present(const std::vector<platform::Rect>& damage);

    std::unique_ptr<Sdl> m_sdl;
    platform::Renderer m_renderer;
    std::vector<platform::Rect> m_presented;
    // When the next step of the animations that show is due, if any shows.
    std::optional<platform::TimePoint> nextAnimationFrame() const;

    // When the last frame was drawn, on the clock: the next one follows it by the refreshes the
    // animations on screen need.
    platform::TimePoint m_lastFrame {};
    // The refreshes between two frames that the animations showing in the last turn need (none
    // when none shows); unknown before the first turn.
    std::optional<std::optional<int>> m_animationRefreshes;
    int m_frames { 0 };
    bool m_mouseDown { false };
};

} // namespace tavo::app
