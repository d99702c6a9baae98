#pragma once

// A drawing context over a bitmap of `size` points at `scale` pixels per point (Cairo). User space
// starts as points with the origin at the top-left; transforms, clips, alpha, blend mode and
// shadow are state that save() and restore() bracket. One thread uses a context at a time; text
// is drawn on the main thread only (Pango), everything else on any thread.
//
//   platform::Context context({ 375, 667 }, 2);
//   context.fillRect(context.bounds(), platform::Color::white());
//   context.save();
//   context.setShadow({ { 0, 2 }, 6, platform::Color::black().withAlpha(0.3) });
//   context.fill(platform::Path::roundedRect(card, 8), platform::Color::white());
//   context.restore();
//   context.makeImage()->writePng("screen.png");

#include "platform/graphics/Color.h"
#include "platform/graphics/Forward.h"
#include "platform/graphics/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

struct _cairo_surface; // Cairo's bitmap, kept out of this header.

namespace platform {

// A blurred copy of what is drawn, painted beneath it. The offset and blur are in points of the
// context's base space: they do not turn or grow with the current transform.
struct Shadow {
    Size offset {};
    // The blur radius; the blur is a Gaussian with a standard deviation of half of it.
    double blur { 0 };
    Color color { Color::black().withAlpha(1.0 / 3.0) };

    bool operator==(const Shadow&) const = default;
    bool isVisible() const { return !color.isClear(); }
};

struct Gradient {
    struct Stop {
        double location { 0 }; // 0..1 along the gradient
        Color color {};
        bool operator==(const Stop&) const = default;
    };
    std::vector<Stop> stops {};

    // Colours spread evenly from 0 to 1.
    static Gradient evenlySpaced(const std::vector<Color>&);
    bool operator==(const Gradient&) const = default;
};

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

struct StrokeStyle {
    double width { 1 };
    LineCap cap { LineCap::Butt };
    LineJoin join { LineJoin::Miter };
    double miterLimit { 10 };
    // Lengths of dashes and gaps, alternating; empty for a solid line.
    std::vector<double> dash {};
    double dashPhase { 0 };

    bool operator==(const StrokeStyle&) const = default;
};

enum class BlendMode {
    Normal, // source over destination
    SourceAtop, // paints only where the destination is already opaque
    Copy, // replaces the destination, alpha included
    Clear, // makes the covered pixels transparent
    DestinationOut, // punches the source's shape out of the destination
    Multiply,
};

// What a context's bitmap holds: colour (premultiplied ARGB32, four bytes a pixel); opaque colour
// (two bytes a pixel: 5 bits of red, 6 of green, 5 of blue, no alpha), for a bitmap that is always
// painted whole before anything is drawn on it and is large enough for the halved bytes to count,
// such as the map's frame; or coverage alone (one byte a pixel: the alpha of what is drawn), which
// is all a mask needs.
enum class ContextFormat { Color, OpaqueColor, Coverage };

class Context final {
public:
    // A new transparent bitmap.
    Context(Size size, double scale, ContextFormat = ContextFormat::Color);
    // The pixels across and down of a context of `size` points at `scale`.
    static std::pair<int, int> pixelDimensions(Size size, double scale);
    // Draws into pixels owned by the caller (premultiplied ARGB32, see Image::fromPixels), such as
    // a window's frame buffer. The pixels must outlive the context.
    Context(std::uint8_t* pixels, int pixelWidth, int pixelHeight, int stride, double scale);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    Size size() const;
    Rect bounds() const { return { {}, size() }; }
    double scale() const;
    int pixelWidth() const;
    int pixelHeight() const;

    void save();
    // Restores the state of the matching save(); a restore without a save is ignored.
    void restore();

    void translate(double dx, double dy);
    void scaleBy(double sx, double sy);
    void rotate(double radians);
    void concat(const AffineTransform&);
    // The map from user space to the base space (points, origin at the top-left).
    AffineTransform transform() const;

    // Intersects the clip with the rect or the path's fill (under its fill rule).
    void clip(const Rect&);
    void clip(const Path&);
    // The clip's bounding box in user space.
    Rect clipBounds() const;

    // Multiplies everything drawn from now on; 1 by default.
    void setAlpha(double);
    double alpha() const;
    void setBlendMode(BlendMode);
    BlendMode blendMode() const;
    void setShadow(const Shadow&);
    void clearShadow();
    bool hasShadow() const;
    // Off for hard pixel edges (rendering without antialiasing).
    void setAntialias(bool);

    // Makes the whole bitmap, or a rect of it (ignoring the clip), transparent.
    void clear();
    void clearRect(const Rect&);

    void fillRect(const Rect&, const Color&);
    void fill(const Path&, const Color&);
    // The same, where `inside` (user space) is known to lie wholly within the path: beneath an
    // opaque colour the shadow there would be painted over, so it is not painted at all.
    void fill(const Path&, const Color&, const Rect& inside);
    void stroke(const Path&, const Color&, const StrokeStyle& = {});
    // Scales the image into `rect`; a resizable image keeps its caps and stretches its middle.
    void drawImage(const Image&, const Rect&);
    // Scales what `source` holds into `rect`, straight from its bitmap: a view that keeps its own
    // drawing in a context shows it without copying it into an image each frame.
    void drawContents(const Context& source, const Rect&);
    // Paints the gradient over the whole clip, extended past its ends with the end colours.
    void drawLinearGradient(const Gradient&, Point start, Point end);
    void drawRadialGradient(
        const Gradient&, Point startCenter, double startRadius, Point endCenter, double endRadius);
    // Lays out `text` in `rect`'s width (cached) and draws it from the top of `rect`.
    void drawText(std::string_view text, const Rect&, const TextAttributes&);
    void drawText(std::string_view text, const Rect&, const TextAttributes&, const ParagraphStyle&);

    // Drawing between the two calls goes into a separate transparent layer, which is then
    // composited as one with the alpha, blend mode and shadow that were current at begin; inside
    // the layer those start afresh (alpha 1, no shadow). Pairs nest, and balance save/restore.
    void beginTransparencyLayer();
    void endTransparencyLayer();
    // Same, with the layer's coverage multiplied by `mask`'s alpha drawn into `maskRect` (user
    // space at begin): how a layer's mask layer cuts it.
    void endTransparencyLayer(const Image& mask, const Rect& maskRect);
    // Same, with the mask drawn in a context (a coverage one takes a quarter of the bytes).
    void endTransparencyLayer(const Context& mask, const Rect& maskRect);

    ContextFormat format() const;
    // A copy of the bitmap as an image at the context's scale. Colour contexts only, opaque or not
    // (throws std::logic_error for a coverage one), as are releaseImage() and drawContents().
    std::shared_ptr<Image> makeImage() const;
    // The bitmap itself as an image, without a copy, for a context that is done drawing: it takes
    // the context's place (the context draws nothing more).
    std::shared_ptr<Image> releaseImage() &&;
    // The pixels after pending drawing is flushed (premultiplied ARGB32, two bytes of RGB565 in an
    // opaque colour context, or one alpha byte a pixel in a coverage context) and the bytes per row.
    const std::uint8_t* pixelData() const;
    int stride() const;

    // Blurred shadow masks of filled paths are cached by shape, transform and blur, least recently
    // used dropped first beyond the capacity in bytes (32 MB by default), so a screen of identical
    // cards blurs once and an unchanged screen never blurs again.
    static void setShadowCacheCapacity(std::size_t bytes);
    static void clearShadowCache();
    static std::size_t shadowCacheSizeForTesting();
    // Masks blurred from scratch since the last clearShadowCache().
    static std::size_t shadowMasksBuiltForTesting();
    // Fills of curved and slanted shapes composite their coverage, kept by shape and transform as
    // shadow masks are (4 MB by default): Cairo scan-converts the outline of a card or a border
    // ring once rather than at every frame. A capacity of zero scan-converts every fill.
    static void setCoverageCacheCapacity(std::size_t bytes);
    static void clearCoverageCache();
    // Coverage masks made since the last clearCoverageCache().
    static std::size_t coverageMasksBuiltForTesting();

    // Internal to the graphics library: the Cairo context and the state stack.
    struct Impl;
    Impl& impl() { return *m_impl; }

private:
    // Both endTransparencyLayer() with a mask: the mask's bitmap, ARGB32 or A8.
    void endMaskedLayer(_cairo_surface* mask, const Rect& maskRect);

    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
