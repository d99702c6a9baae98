#pragma once

// Draws view trees. The static functions render once: a view (laid out first) into an image at
// the screen's scale, or the whole screen. A Renderer object keeps a frame of the screen for a
// host and redraws only what changed since its last frame: each changed layer's old and new
// area, or everything when windows come or go. Layers with running animations change every
// frame, drawn at their presentation values. Main thread only.
//
//   auto png = platform::Renderer::renderView(*card)->pngData();
//
//   platform::Renderer renderer;                    // in a host's frame loop
//   auto frame = renderer.renderFrame();
//   if (frame.drawn) upload(renderer.pixels(), frame.damage);

#include "platform/foundation/Clock.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class Context;
class Image;
class Layer;
class View;
class Window;

class Renderer final {
public:
    // The view's bounds, laid out and drawn at `scale` (the screen's by default). The view's own
    // position and transform are left out; its alpha applies.
    static std::shared_ptr<Image> renderView(View&, std::optional<double> scale = std::nullopt);
    // Every visible window over black, the screen's size, at `scale` (the screen's by default).
    static std::shared_ptr<Image> renderScreen(std::optional<double> scale = std::nullopt);
    // Draws `layer` and its sublayers into `context`, whose user space is the layer's superlayer's,
    // as they show at `time`.
    static void drawLayer(Context&, const Layer&, TimePoint time);
    // The moment the drawing in progress shows: a view that animates by itself (the map) draws at
    // it, as layers draw at their presentation values for it, so that everything in one frame
    // shows one moment and a view asked for its changes and then drawn in the same frame finds
    // nothing more to draw. The clock's time when nothing is being drawn.
    static TimePoint frameTime();

    struct Frame {
        // Whether anything was drawn, and whether all of it was.
        bool drawn { false };
        bool full { false };
        // The redrawn parts in pixels (the whole frame when full).
        std::vector<Rect> damage;
    };

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Lays out the visible windows and redraws what changed.
    Frame renderFrame();
    // Whether a frame now would draw anything (a change, or an animation running).
    bool needsFrame() const;
    // Whether a frame now would draw a change other than the next step of a running animation.
    bool hasChangesToDraw() const;
    // The next renderFrame() redraws everything.
    void invalidate() { m_fullRedraw = true; }

    // Draws the frames into the caller's pixels (premultiplied ARGB32, `pixelWidth` x
    // `pixelHeight` at `stride` bytes a row: a window's own) rather than into a bitmap of its own,
    // whenever they have the size the screen draws at; they must keep what was drawn into them
    // from one frame to the next, and stay valid until the next call. Other pixels, or none (a
    // null `pixels`), are drawn whole at the next frame.
    void setTarget(std::uint8_t* pixels, int pixelWidth, int pixelHeight, int stride);
    // Whether the frame is in the target's pixels.
    bool drawsIntoTarget() const { return m_context && m_drawnTarget.pixels; }

    // The frame's pixels (premultiplied ARGB32) and their layout; valid until the next frame.
    const std::uint8_t* pixels() const;
    int stride() const;
    int pixelWidth() const;
    int pixelHeight() const;
    double scale() const { return m_scale; }
    std::shared_ptr<Image> snapshot() const;

    // Counters, for tests and benchmarks.
    std::size_t framesDrawn() const { return m_framesDrawn; }
    std::size_t layersDrawnInLastFrame() const { return m_layersDrawn; }

private:
    struct Damage;
    void ensureContext();
    void collect(Layer&, const AffineTransform& parentToScreen, bool ancestorChanged, bool hidden,
        TimePoint now, Damage&);
    // Draws a layer tree; with `cull`, layers whose last screen extent misses every rect are skipped.
    static void drawTree(
        Context&, const Layer&, TimePoint now, const std::vector<Rect>* cull, std::size_t* count);

    struct Target {
        std::uint8_t* pixels { nullptr };
        int width { 0 };
        int height { 0 };
        int stride { 0 };
        bool operator==(const Target&) const = default;
    };
    std::unique_ptr<Context> m_context;
    Target m_target; // Asked for.
    Target m_drawnTarget; // The one m_context draws into; none for a bitmap of its own.
    Size m_size;
    double m_scale { 0 };
    bool m_fullRedraw { true };
    std::vector<std::weak_ptr<Window>> m_lastWindows;
    std::size_t m_framesDrawn { 0 };
    std::size_t m_layersDrawn { 0 };
};

} // namespace platform
