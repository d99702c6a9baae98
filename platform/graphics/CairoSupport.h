#pragma once

// Internal to platform/graphics: the Cairo and Pango side of the public types (the bodies of
// Image::Impl and Context::Impl, conversions, the shared Pango context). Public headers never
// include it, so Cairo and Pango stay out of the rest of the program.

#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

class Font;
class Path;

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

struct PatternDeleter {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using PatternPtr = std::unique_ptr<cairo_pattern_t, PatternDeleter>;

struct FontDescriptionDeleter {
    void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, FontDescriptionDeleter>;

// The most pixels an image may have: a size read from a picture's data is bounded before it
// becomes an allocation.
inline constexpr double kMaxImagePixels = 1 << 26;

// A cleared image surface; throws std::bad_alloc when Cairo cannot make it.
SurfacePtr createSurface(int pixelWidth, int pixelHeight, cairo_format_t = CAIRO_FORMAT_ARGB32);

struct Image::Impl {
    explicit Impl(SurfacePtr surface);
    // Pixels that `produce` makes at their first use, `pixelWidth` x `pixelHeight` ARGB32 (cleared
    // pixels when it gives none of that size).
    Impl(int pixelWidth, int pixelHeight, std::function<SurfacePtr()> produce);

    // ARGB32, never drawn into once the image exists: what reading pixels sees. Thread-safe.
    cairo_surface_t* surface() const;
    // What drawing reads: the ARGB32 surface, or the 16-bit one of a compacted opaque image
    // (Image::compactedIfOpaque), whose ARGB32 surface is made only if its pixels are read.
    // Thread-safe.
    cairo_surface_t* drawable() const;
    int pixelWidth() const { return m_pixelWidth; }
    int pixelHeight() const { return m_pixelHeight; }

private:
    int m_pixelWidth { 0 };
    int m_pixelHeight { 0 };
    mutable std::once_flag m_made;
    mutable std::function<SurfacePtr()> m_produce; // Dropped once it has run.
    mutable SurfacePtr m_surface;
    mutable std::once_flag m_argbMade;
    mutable SurfacePtr m_argb; // Of a compacted image whose pixels were read.
};

// `surface` itself when it is ARGB32, else its pixels drawn into a new ARGB32 surface. Every image
// reads as ARGB32 (a compacted opaque image draws from its 16-bit pixels but reads through this),
// so pixel access needs only one layout.
SurfacePtr toArgb(SurfacePtr surface);
// An image owning `surface` (ARGB32, or RGB16_565 for a compacted opaque image).
std::shared_ptr<Image> makeImage(SurfacePtr surface, double scale);
// An image whose pixels `produce` makes when something first reads or draws them (see Impl).
std::shared_ptr<Image> makeDeferredImage(int pixelWidth, int pixelHeight, std::function<SurfacePtr()> produce, double scale);

cairo_matrix_t toCairo(const AffineTransform&);
AffineTransform fromCairo(const cairo_matrix_t&);
cairo_operator_t toCairo(BlendMode);
// Replaces the current path with `path`, and sets its fill rule.
void setPath(cairo_t*, const Path&);
// Sets the colour (or its pattern) as the source. A pattern's alpha cannot ride on the source,
// so fill/stroke below apply alpha through a group then.
void setSource(cairo_t*, const Color&, double alpha);
// Fill or stroke the current path (consumed) with `color` at `alpha`.
void fillCurrentPath(cairo_t*, const Color&, double alpha);
void strokeCurrentPath(cairo_t*, const Color&, double alpha);
// Paints `image` scaled into `rect` of user space; resizable images stretch only their middle.
void paintImage(cairo_t*, const Image&, const Rect&, double alpha);
// Paints the whole of `source` (its pixels, `pixelWidth` x `pixelHeight`) scaled into `rect`.
void paintSurface(cairo_t*, cairo_surface_t* source, double pixelWidth, double pixelHeight, const Rect&, double alpha);

// The Pango context every layout and font metric uses: hinting off and fractional glyph
// positions, so text measures the same at every scale and on every machine. Main thread only.
PangoContext* sharedPangoContext();
// The calling thread's context, set up as the shared one (which it is on the main thread), held
// for as long as this lives. Pango's font maps are not thread-safe, and text measured with either
// gives the same sizes. The workers share one context, one worker at a time: a context of each
// worker's own loads every font again (each font file mapped and read once more per worker), and
// workers come and go. Keep one only for the measuring; let no Pango object outlive it.
class ThreadPangoContext {
public:
    ThreadPangoContext();
    PangoContext* get() const { return m_context; }

private:
    std::unique_lock<std::mutex> m_lock; // Held on a worker only.
    PangoContext* m_context;
};
FontDescriptionPtr fontDescription(const Font&);

struct Context::Impl {
    struct State {
        double alpha { 1 };
        BlendMode blend { BlendMode::Normal };
        Shadow shadow;
        bool shadowed { false }; // Whether `shadow` applies.
        bool antialias { true };
    };
    struct Layer {
        State outer;
        std::size_t savedDepth;
    };
    // Paints into `cr` (user space as the context's) at `alpha`; called once for the shadow's
    // mask (alpha 1) and once for the drawing itself.
    using Painter = std::function<void(cairo_t* cr, double alpha)>;

    Impl(SurfacePtr, Size, double scale);
    ~Impl();

    // Draws through `paint` with the current state: blend mode, antialias, and the shadow first
    // when one is set. `userBounds` (when known) bounds what `paint` covers, to keep the shadow's
    // scratch bitmap small.
    void perform(const Painter& paint, const std::optional<Rect>& userBounds);
    bool castsShadow() const { return state.shadowed && state.shadow.isVisible(); }
    // A fill of `path`: the shadow comes from the mask cache. `inside` (user space), when given,
    // lies wholly within the path.
    void fillPath(const Path&, const Color&, const std::optional<Rect>& inside = std::nullopt);

    void castShadow(const Painter& paint, const std::optional<Rect>& userBounds);
    // `hidden` (device pixels) is where the shape is about to be painted opaquely: the shadow
    // there would be covered, so it is left out.
    bool castCachedShadow(const Path&, double shapeAlpha, const std::optional<Rect>& hidden);
    // Fills `path` by compositing its coverage mask, kept or made now; false when the fill is to
    // be scan-converted (patterns, other blend modes, large or rectilinear shapes).
    bool fillThroughCoverage(const Path&, const Color&);
    void paintShadowMask(cairo_surface_t* mask, double deviceX, double deviceY, double shapeAlpha,
        const std::optional<Rect>& hidden = std::nullopt);
    // The clip's extents in device pixels.
    Rect deviceClipExtents() const;
    AffineTransform deviceTransform() const;

    SurfacePtr surface;
    cairo_t* cr { nullptr };
    Size size;
    double scale { 1 };
    State state;
    std::vector<State> saved;
    std::vector<Layer> layers;
};

} // namespace platform
