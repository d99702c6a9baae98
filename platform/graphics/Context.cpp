#include "platform/graphics/Context.h"

#include "platform/graphics/Blur.h"
#include "platform/graphics/CairoSupport.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/LruCache.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace platform {

namespace {

// A shadow mask is keyed by the shape in device pixels (moved so its bounds start in the pixel
// at the origin, so the same card at another place hits), the blur, and antialiasing.
struct ShadowKey {
    Path shape;
    double sigma;
    bool antialias;
    bool operator==(const ShadowKey&) const = default;
};

struct ShadowKeyHash {
    std::size_t operator()(const ShadowKey& k) const
    {
        return k.shape.hash() ^ (std::hash<double>()(k.sigma) << 1) ^ (k.antialias ? 0x5bd1e995 : 0);
    }
};

struct ShadowMask {
    std::shared_ptr<cairo_surface_t> surface; // A8, the blurred coverage of the shape.
};

// Bytes of blurred masks kept: those of the screen shown and of the last few, as a screen of 200
// shadowed views needs about one megabyte. The masks of every screen of a ride, kept, were some
// 8 MB of the program's memory.
constexpr std::size_t kDefaultShadowCacheBytes = 4 * 1024 * 1024;
// Shapes larger than this many device pixels blur without the cache: rare, and costly to keep.
constexpr double kLargestCachedShadowPixels = 2048.0 * 2048.0;

// Contexts without text may draw on any thread (pictures made off the main thread), so the
// cache has a lock.
std::mutex s_shadowMutex; // Guards shadowCache() and s_shadowMasksBuilt.
std::size_t s_shadowMasksBuilt = 0;

LruCache<ShadowKey, ShadowMask, ShadowKeyHash>& shadowCache()
{
    static LruCache<ShadowKey, ShadowMask, ShadowKeyHash> cache(kDefaultShadowCacheBytes);
    return cache;
}

// The shape moved by (-dx, -dy) with its points on a 1/256-pixel grid: the same card drawn at
// another place then gives the same key despite rounding in the arithmetic, and no eye can tell.
Path shadowKeyShape(const Path& device, double dx, double dy)
{
    auto snap = [&](Point p) {
        return Point { std::round((p.x - dx) * 256) / 256, std::round((p.y - dy) * 256) / 256 };
    };
    Path key;
    key.reserve(device.elements().size());
    for (const auto& e : device.elements()) {
        switch (e.type) {
        case Path::ElementType::MoveTo:
            key.moveTo(snap(e.points[0]));
            break;
        case Path::ElementType::LineTo:
            key.lineTo(snap(e.points[0]));
            break;
        case Path::ElementType::CurveTo:
            key.curveTo(snap(e.points[0]), snap(e.points[1]), snap(e.points[2]));
            break;
        case Path::ElementType::Close:
            key.close();
            break;
        }
    }
    key.setEvenOdd(device.evenOdd());
    return key;
}

// A shape in device pixels, moved so that its bounds start in the pixel at the origin: the key of
// its masks, with where it goes back to.
struct PlacedShape {
    Path shape;
    double originX;
    double originY;
};

// `path` under `toDevice`, placed; none when its bounds hold more than `largest` pixels.
std::optional<PlacedShape> placeShape(const Path& path, const AffineTransform& toDevice, double largest)
{
    Path device = path.transformed(toDevice);
    Rect bounds = device.bounds();
    if (!(bounds.width() * bounds.height() <= largest))
        return std::nullopt;
    // A hair of tolerance: curve extrema come back as 199.9999999 where the shape starts at 200,
    // and the same card must give the same key wherever it sits.
    const double originX = std::floor(bounds.x() + 1e-6);
    const double originY = std::floor(bounds.y() + 1e-6);
    return PlacedShape { shadowKeyShape(device, originX, originY), originX, originY };
}

// The coverage of a placed shape in an A8 surface of `width` x `height`, the shape moved on by
// `margin` pixels both ways.
SurfacePtr rasterise(const Path& placed, int width, int height, int margin, bool antialias)
{
    auto mask = createSurface(std::max(width, 1), std::max(height, 1), CAIRO_FORMAT_A8);
    cairo_t* maskCr = cairo_create(mask.get());
    cairo_translate(maskCr, margin, margin);
    cairo_set_antialias(maskCr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    setPath(maskCr, placed);
    cairo_fill(maskCr);
    cairo_destroy(maskCr);
    return mask;
}

// Coverage masks of filled shapes. Cairo scan-converts an outline at every fill, while a screen
// fills the same few outlines (cards, badges, border rings) over and over; compositing a kept
// coverage mask costs a fraction of that. The key is the shape in device pixels, and every fill of
// a shape that qualifies goes through its mask, the first as well, so that a shape gives the same
// pixels whenever it is drawn (a partial redraw matches the frame around it).
struct CoverageKey {
    Path shape;
    bool antialias;
    bool operator==(const CoverageKey&) const = default;
};

struct CoverageKeyHash {
    std::size_t operator()(const CoverageKey& k) const { return k.shape.hash() ^ (k.antialias ? 0x5bd1e995 : 0); }
};

// A few hundred cards' and rings' outlines; larger shapes (sheets, panels) are scan-converted as
// before, since their masks would cost memory for little: they are mostly drawn while they slide
// or grow into place, a new size at every frame, so a kept mask of theirs was never used again
// and pushed out those of the buttons and rows that are.
constexpr std::size_t kDefaultCoverageCacheBytes = 4 * 1024 * 1024;
constexpr double kLargestCachedCoveragePixels = 400.0 * 200.0;

std::mutex s_coverageMutex; // Guards coverageCache() and s_coverageMasksBuilt.
std::size_t s_coverageMasksBuilt = 0;

LruCache<CoverageKey, std::shared_ptr<cairo_surface_t>, CoverageKeyHash>& coverageCache()
{
    static LruCache<CoverageKey, std::shared_ptr<cairo_surface_t>, CoverageKeyHash> cache(kDefaultCoverageCacheBytes);
    return cache;
}

// Whether every edge of `device` runs along a pixel row or column: Cairo fills such a shape as
// boxes, faster than any mask.
bool rectilinear(const Path& device)
{
    Point current;
    Point start;
    for (const auto& e : device.elements()) {
        switch (e.type) {
        case Path::ElementType::MoveTo:
            current = start = e.points[0];
            break;
        case Path::ElementType::LineTo:
            if (e.points[0].x != current.x && e.points[0].y != current.y)
                return false;
            current = e.points[0];
            break;
        case Path::ElementType::CurveTo:
            return false;
        case Path::ElementType::Close:
            if (start.x != current.x && start.y != current.y)
                return false;
            current = start;
            break;
        }
    }
    return true;
}

// The coverage of `key`, kept or made now; none when masks are off (a capacity of zero).
std::shared_ptr<cairo_surface_t> coverageOf(const CoverageKey& key)
{
    {
        std::lock_guard lock(s_coverageMutex);
        if (coverageCache().capacity() == 0)
            return nullptr;
        if (auto* kept = coverageCache().find(key))
            return *kept;
    }
    const Rect bounds = key.shape.bounds();
    const int width = static_cast<int>(std::ceil(bounds.maxX()));
    const int height = static_cast<int>(std::ceil(bounds.maxY()));
    auto mask = rasterise(key.shape, width, height, 0, key.antialias);
    const std::size_t bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(mask.get())) * std::max(height, 1);
    std::shared_ptr<cairo_surface_t> surface(mask.release(), cairo_surface_destroy);
    std::lock_guard lock(s_coverageMutex);
    ++s_coverageMasksBuilt;
    coverageCache().insert(key, surface, bytes);
    return surface;
}

double sigmaFor(const Shadow& shadow, double scale)
{
    return std::max(0.0, shadow.blur) / 2 * scale;
}

void blurSurface(cairo_surface_t* mask, double sigma)
{
    cairo_surface_flush(mask);
    blurAlpha(cairo_image_surface_get_data(mask), cairo_image_surface_get_width(mask),
        cairo_image_surface_get_height(mask), cairo_image_surface_get_stride(mask), sigma);
    cairo_surface_mark_dirty(mask);
}

} // namespace

Gradient Gradient::evenlySpaced(const std::vector<Color>& colors)
{
    Gradient g;
    for (std::size_t i = 0; i < colors.size(); ++i)
        g.stops.push_back(
            { colors.size() > 1 ? static_cast<double>(i) / (colors.size() - 1) : 0.0, colors[i] });
    return g;
}

// MARK: Impl

Context::Impl::Impl(SurfacePtr s, Size sz, double sc)
    : surface(std::move(s))
    , cr(cairo_create(surface.get()))
    , size(sz)
    , scale(sc)
{
    cairo_scale(cr, scale, scale);
}

Context::Impl::~Impl()
{
    cairo_destroy(cr);
}

AffineTransform Context::Impl::deviceTransform() const
{
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    return fromCairo(m);
}

Rect Context::Impl::deviceClipExtents() const
{
    cairo_save(cr);
    cairo_identity_matrix(cr);
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    cairo_restore(cr);
    return { x0, y0, x1 - x0, y1 - y0 };
}

void Context::Impl::perform(const Painter& paint, const std::optional<Rect>& userBounds)
{
    cairo_save(cr);
    cairo_set_operator(cr, toCairo(state.blend));
    cairo_set_antialias(cr, state.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    if (castsShadow())
        castShadow(paint, userBounds);
    paint(cr, state.alpha);
    cairo_restore(cr);
}

void Context::Impl::paintShadowMask(cairo_surface_t* mask, double deviceX, double deviceY, double shapeAlpha,
    const std::optional<Rect>& hidden)
{
    const Shadow& shadow = state.shadow;
    const double x = deviceX + shadow.offset.width * scale;
    const double y = deviceY + shadow.offset.height * scale;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    if (hidden) {
        // Only the bands around the hidden rect. Their edges are whole pixels (the outer ones
        // rounded outwards, past the mask), so the clip stays a set of boxes, which is cheap.
        Rect area = Rect { x, y, double(cairo_image_surface_get_width(mask)),
            double(cairo_image_surface_get_height(mask)) }
                        .integral();
        Rect hole = hidden->intersection(area);
        if (!hole.isEmpty()) {
            cairo_new_path(cr);
            auto band = [&](double x0, double y0, double x1, double y1) {
                if (x1 > x0 && y1 > y0)
                    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
            };
            band(area.minX(), area.minY(), area.maxX(), hole.minY());
            band(area.minX(), hole.maxY(), area.maxX(), area.maxY());
            band(area.minX(), hole.minY(), hole.minX(), hole.maxY());
            band(hole.maxX(), hole.minY(), area.maxX(), hole.maxY());
            cairo_clip(cr);
        }
    }
    cairo_set_source_rgba(
        cr, shadow.color.r, shadow.color.g, shadow.color.b, shadow.color.a * shapeAlpha * state.alpha);
    cairo_mask_surface(cr, mask, x, y);
    cairo_restore(cr);
}

void Context::Impl::castShadow(const Painter& paint, const std::optional<Rect>& userBounds)
{
    const Shadow& shadow = state.shadow;
    const double sigma = sigmaFor(shadow, scale);
    const int margin = blurMargin(sigma);
    // Only the part of the shape whose shadow can land inside the clip matters.
    Rect needed = deviceClipExtents()
                      .offsetBy(-shadow.offset.width * scale, -shadow.offset.height * scale)
                      .insetBy(-margin, -margin);
    Rect shape = userBounds ? deviceTransform().apply(*userBounds).insetBy(-1, -1) : needed;
    Rect region = shape.intersection(needed).integral();
    if (region.isEmpty())
        return;
    region = region.insetBy(-margin, -margin);

    auto mask
        = createSurface(static_cast<int>(region.width()), static_cast<int>(region.height()), CAIRO_FORMAT_A8);
    cairo_t* maskCr = cairo_create(mask.get());
    cairo_translate(maskCr, -region.x(), -region.y());
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_transform(maskCr, &m);
    cairo_set_antialias(maskCr, state.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    paint(maskCr, 1);
    cairo_destroy(maskCr);
    blurSurface(mask.get(), sigma);
    paintShadowMask(mask.get(), region.x(), region.y(), 1);
}

bool Context::Impl::castCachedShadow(const Path& path, double shapeAlpha, const std::optional<Rect>& hidden)
{
    const Shadow& shadow = state.shadow;
    const double sigma = sigmaFor(shadow, scale);
    auto placed = placeShape(path, deviceTransform(), kLargestCachedShadowPixels);
    if (!placed)
        return false;
    const double originX = placed->originX;
    const double originY = placed->originY;
    const int margin = blurMargin(sigma);
    ShadowKey key { std::move(placed->shape), sigma, state.antialias };
    std::shared_ptr<cairo_surface_t> surface;
    {
        std::lock_guard lock(s_shadowMutex);
        if (ShadowMask* entry = shadowCache().find(key))
            surface = entry->surface;
    }
    if (!surface) {
        const Rect bounds = key.shape.bounds();
        int width = static_cast<int>(std::ceil(bounds.maxX())) + 2 * margin;
        int height = static_cast<int>(std::ceil(bounds.maxY())) + 2 * margin;
        auto mask = rasterise(key.shape, width, height, margin, state.antialias);
        blurSurface(mask.get(), sigma);
        std::size_t bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(mask.get())) * height;
        surface = std::shared_ptr<cairo_surface_t>(mask.release(), cairo_surface_destroy);
        std::lock_guard lock(s_shadowMutex);
        ++s_shadowMasksBuilt;
        shadowCache().insert(key, ShadowMask { surface }, bytes);
    }
    paintShadowMask(surface.get(), originX - margin, originY - margin, shapeAlpha, hidden);
    return true;
}

void Context::Impl::fillPath(const Path& path, const Color& color, const std::optional<Rect>& inside)
{
    if (path.isEmpty())
        return;
    cairo_save(cr);
    cairo_set_operator(cr, toCairo(state.blend));
    cairo_set_antialias(cr, state.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    bool shadowed = castsShadow();
    // The whole pixels inside `inside` that an opaque fill replaces: the shadow beneath them
    // would never show. Only for transforms that keep rects upright.
    std::optional<Rect> hidden;
    if (shadowed && inside && color.isOpaque() && state.alpha >= 1 && state.blend == BlendMode::Normal) {
        AffineTransform t = deviceTransform();
        if (t.b == 0 && t.c == 0) {
            Rect r = t.apply(*inside).standardized();
            Rect pixels { std::ceil(r.minX()), std::ceil(r.minY()), 0, 0 };
            pixels.size = { std::floor(r.maxX()) - pixels.x(), std::floor(r.maxY()) - pixels.y() };
            if (!pixels.isEmpty())
                hidden = pixels;
        }
    }
    if (shadowed && !castCachedShadow(path, color.a, hidden)) {
        castShadow(
            [&](cairo_t* c, double alpha) {
                setPath(c, path);
                fillCurrentPath(c, color, alpha);
            },
            path.bounds());
    }
    if (!fillThroughCoverage(path, color)) {
        setPath(cr, path);
        fillCurrentPath(cr, color, state.alpha);
    }
    cairo_restore(cr);
}

bool Context::Impl::fillThroughCoverage(const Path& path, const Color& color)
{
    // A mask stands in for the outline's coverage under the bounded operators only, and a
    // pattern's alpha takes a group.
    if (color.pattern || state.blend != BlendMode::Normal)
        return false;
    auto placed = placeShape(path, deviceTransform(), kLargestCachedCoveragePixels);
    if (!placed || rectilinear(placed->shape))
        return false;
    const double originX = placed->originX;
    const double originY = placed->originY;
    auto coverage = coverageOf({ std::move(placed->shape), state.antialias });
    if (!coverage)
        return false;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    setSource(cr, color, state.alpha);
    cairo_mask_surface(cr, coverage.get(), originX, originY);
    cairo_restore(cr);
    return true;
}

// MARK: Context

Context::Context(Size size, double scale, ContextFormat format)
{
    if (scale <= 0)
        throw std::invalid_argument("Context: the scale must be positive");
    const auto [width, height] = pixelDimensions(size, scale);
    const cairo_format_t pixels = format == ContextFormat::Coverage ? CAIRO_FORMAT_A8
        : format == ContextFormat::OpaqueColor                      ? CAIRO_FORMAT_RGB16_565
                                                                    : CAIRO_FORMAT_ARGB32;
    m_impl = std::make_unique<Impl>(createSurface(width, height, pixels), size, scale);
}

std::pair<int, int> Context::pixelDimensions(Size size, double scale)
{
    return { static_cast<int>(std::ceil(std::max(0.0, size.width) * scale - 1e-9)),
        static_cast<int>(std::ceil(std::max(0.0, size.height) * scale - 1e-9)) };
}

ContextFormat Context::format() const
{
    switch (cairo_image_surface_get_format(m_impl->surface.get())) {
    case CAIRO_FORMAT_A8:
        return ContextFormat::Coverage;
    case CAIRO_FORMAT_RGB16_565:
        return ContextFormat::OpaqueColor;
    default:
        return ContextFormat::Color;
    }
}

Context::Context(std::uint8_t* pixels, int pixelWidth, int pixelHeight, int stride, double scale)
{
    if (scale <= 0 || pixelWidth < 0 || pixelHeight < 0 || stride < pixelWidth * 4 || stride % 4 != 0)
        throw std::invalid_argument("Context: bad pixel buffer geometry");
    SurfacePtr surface(
        cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight, stride));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw std::invalid_argument("Context: Cairo refused the pixel buffer");
    m_impl
        = std::make_unique<Impl>(std::move(surface), Size { pixelWidth / scale, pixelHeight / scale }, scale);
}

Context::~Context() = default;

Size Context::size() const
{
    return m_impl->size;
}
double Context::scale() const
{
    return m_impl->scale;
}
int Context::pixelWidth() const
{
    return cairo_image_surface_get_width(m_impl->surface.get());
}
int Context::pixelHeight() const
{
    return cairo_image_surface_get_height(m_impl->surface.get());
}

void Context::save()
{
    cairo_save(m_impl->cr);
    m_impl->saved.push_back(m_impl->state);
}

void Context::restore()
{
    // A layer's saves belong to it: a restore cannot reach past beginTransparencyLayer().
    std::size_t floor = m_impl->layers.empty() ? 0 : m_impl->layers.back().savedDepth;
    if (m_impl->saved.size() <= floor)
        return;
    cairo_restore(m_impl->cr);
    m_impl->state = m_impl->saved.back();
    m_impl->saved.pop_back();
}

namespace {

// Cairo puts a context that is handed a matrix without an inverse into an error state for good:
// everything drawn afterwards is dropped, frame after frame of a context that is kept. Such a
// transform squeezes all drawing into nothing, so an empty clip stands in for it instead, until
// the next restore.
bool collapseIfSingular(cairo_t* cr, const cairo_matrix_t& m)
{
    const double determinant = m.xx * m.yy - m.xy * m.yx;
    if (determinant != 0 && std::isfinite(determinant) && std::isfinite(m.x0) && std::isfinite(m.y0))
        return false;
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, 0, 0);
    cairo_clip(cr);
    return true;
}

} // namespace

void Context::translate(double dx, double dy)
{
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, dx, dy);
    if (!collapseIfSingular(m_impl->cr, m))
        cairo_translate(m_impl->cr, dx, dy);
}
void Context::scaleBy(double sx, double sy)
{
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, sx, sy);
    if (!collapseIfSingular(m_impl->cr, m))
        cairo_scale(m_impl->cr, sx, sy);
}
void Context::rotate(double radians)
{
    cairo_rotate(m_impl->cr, radians);
}

void Context::concat(const AffineTransform& t)
{
    if (t.isIdentity())
        return;
    cairo_matrix_t m = toCairo(t);
    if (!collapseIfSingular(m_impl->cr, m))
        cairo_transform(m_impl->cr, &m);
}

AffineTransform Context::transform() const
{
    const double s = m_impl->scale;
    return AffineTransform::scale(1 / s, 1 / s).after(m_impl->deviceTransform());
}

void Context::clip(const Rect& rect)
{
    Rect r = rect.standardized();
    cairo_new_path(m_impl->cr);
    cairo_rectangle(m_impl->cr, r.x(), r.y(), r.width(), r.height());
    cairo_clip(m_impl->cr);
}

void Context::clip(const Path& path)
{
    setPath(m_impl->cr, path);
    cairo_clip(m_impl->cr);
}

Rect Context::clipBounds() const
{
    double x0, y0, x1, y1;
    cairo_clip_extents(m_impl->cr, &x0, &y0, &x1, &y1);
    return { x0, y0, x1 - x0, y1 - y0 };
}

void Context::setAlpha(double alpha)
{
    m_impl->state.alpha = std::clamp(alpha, 0.0, 1.0);
}
double Context::alpha() const
{
    return m_impl->state.alpha;
}
void Context::setBlendMode(BlendMode mode)
{
    m_impl->state.blend = mode;
}
BlendMode Context::blendMode() const
{
    return m_impl->state.blend;
}
void Context::setShadow(const Shadow& shadow)
{
    m_impl->state.shadow = shadow;
    m_impl->state.shadowed = true;
}
void Context::clearShadow()
{
    m_impl->state.shadowed = false;
}
bool Context::hasShadow() const
{
    return m_impl->castsShadow();
}
void Context::setAntialias(bool on)
{
    m_impl->state.antialias = on;
}

void Context::clear()
{
    cairo_t* cr = m_impl->cr;
    cairo_save(cr);
    cairo_reset_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_restore(cr);
}

void Context::clearRect(const Rect& rect)
{
    cairo_t* cr = m_impl->cr;
    Rect r = rect.standardized();
    cairo_save(cr);
    cairo_reset_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_new_path(cr);
    cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
    cairo_fill(cr);
    cairo_restore(cr);
}

void Context::fillRect(const Rect& rect, const Color& color)
{
    if (color.isClear() && m_impl->state.blend == BlendMode::Normal)
        return;
    m_impl->fillPath(Path::rect(rect), color, rect);
}

void Context::fill(const Path& path, const Color& color)
{
    if (color.isClear() && m_impl->state.blend == BlendMode::Normal)
        return;
    m_impl->fillPath(path, color);
}

void Context::fill(const Path& path, const Color& color, const Rect& inside)
{
    if (color.isClear() && m_impl->state.blend == BlendMode::Normal)
        return;
    m_impl->fillPath(path, color, inside);
}

void Context::stroke(const Path& path, const Color& color, const StrokeStyle& style)
{
    if (path.isEmpty() || style.width <= 0)
        return;
    auto paint = [&](cairo_t* cr, double alpha) {
        setPath(cr, path);
        cairo_set_line_width(cr, style.width);
        cairo_set_line_cap(cr,
            style.cap == LineCap::Round        ? CAIRO_LINE_CAP_ROUND
                : style.cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                               : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr,
            style.join == LineJoin::Round       ? CAIRO_LINE_JOIN_ROUND
                : style.join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                : CAIRO_LINE_JOIN_MITER);
        cairo_set_miter_limit(cr, style.miterLimit);
        cairo_set_dash(cr, style.dash.data(), static_cast<int>(style.dash.size()), style.dashPhase);
        strokeCurrentPath(cr, color, alpha);
    };
    m_impl->perform(
        paint, path.bounds().insetBy(-style.width * style.miterLimit, -style.width * style.miterLimit));
}

void Context::drawImage(const Image& image, const Rect& rect)
{
    if (rect.isEmpty())
        return;
    m_impl->perform([&](cairo_t* cr, double alpha) { paintImage(cr, image, rect, alpha); }, rect);
}

void Context::drawContents(const Context& source, const Rect& rect)
{
    if (rect.isEmpty() || &source == this)
        return;
    if (source.format() == ContextFormat::Coverage)
        throw std::logic_error("Context: a coverage context is no picture to draw");
    cairo_surface_t* surface = source.m_impl->surface.get();
    cairo_surface_flush(surface);
    m_impl->perform(
        [&](cairo_t* cr, double alpha) { paintSurface(cr, surface, source.pixelWidth(), source.pixelHeight(), rect, alpha); },
        rect);
}

namespace {

void addStops(cairo_pattern_t* pattern, const Gradient& gradient)
{
    for (const auto& stop : gradient.stops) {
        cairo_pattern_add_color_stop_rgba(pattern, std::clamp(stop.location, 0.0, 1.0), stop.color.r,
            stop.color.g, stop.color.b, stop.color.a);
    }
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
}

} // namespace

void Context::drawLinearGradient(const Gradient& gradient, Point start, Point end)
{
    if (gradient.stops.empty())
        return;
    PatternPtr pattern(cairo_pattern_create_linear(start.x, start.y, end.x, end.y));
    addStops(pattern.get(), gradient);
    m_impl->perform(
        [&](cairo_t* cr, double alpha) {
            cairo_set_source(cr, pattern.get());
            cairo_paint_with_alpha(cr, alpha);
        },
        std::nullopt);
}

void Context::drawRadialGradient(
    const Gradient& gradient, Point startCenter, double startRadius, Point endCenter, double endRadius)
{
    if (gradient.stops.empty())
        return;
    PatternPtr pattern(cairo_pattern_create_radial(startCenter.x, startCenter.y, std::max(0.0, startRadius),
        endCenter.x, endCenter.y, std::max(0.0, endRadius)));
    addStops(pattern.get(), gradient);
    m_impl->perform(
        [&](cairo_t* cr, double alpha) {
            cairo_set_source(cr, pattern.get());
            cairo_paint_with_alpha(cr, alpha);
        },
        std::nullopt);
}

void Context::drawText(std::string_view text, const Rect& rect, const TextAttributes& attributes)
{
    drawText(text, rect, attributes, ParagraphStyle {});
}

void Context::drawText(
    std::string_view text, const Rect& rect, const TextAttributes& attributes, const ParagraphStyle& style)
{
    TextLayout(text, attributes, style, rect.width(), rect.height()).draw(*this, rect);
}

void Context::beginTransparencyLayer()
{
    m_impl->layers.push_back({ m_impl->state, m_impl->saved.size() });
    cairo_push_group(m_impl->cr);
    m_impl->state.alpha = 1;
    m_impl->state.shadowed = false;
    m_impl->state.blend = BlendMode::Normal;
}

void Context::endTransparencyLayer()
{
    if (m_impl->layers.empty())
        return;
    Impl::Layer layer = m_impl->layers.back();
    while (m_impl->saved.size() > layer.savedDepth)
        restore();
    m_impl->layers.pop_back();
    PatternPtr group(cairo_pop_group(m_impl->cr));
    m_impl->state = layer.outer;
    m_impl->perform(
        [&](cairo_t* cr, double alpha) {
            cairo_set_source(cr, group.get());
            cairo_paint_with_alpha(cr, alpha);
        },
        std::nullopt);
}

void Context::endTransparencyLayer(const Image& mask, const Rect& maskRect)
{
    endMaskedLayer(mask.impl().surface(), maskRect);
}

void Context::endTransparencyLayer(const Context& mask, const Rect& maskRect)
{
    cairo_surface_flush(mask.m_impl->surface.get());
    endMaskedLayer(mask.m_impl->surface.get(), maskRect);
}

void Context::endMaskedLayer(cairo_surface_t* mask, const Rect& maskRect)
{
    const int maskPixelWidth = cairo_image_surface_get_width(mask);
    const int maskPixelHeight = cairo_image_surface_get_height(mask);
    if (m_impl->layers.empty())
        return;
    Impl::Layer layer = m_impl->layers.back();
    while (m_impl->saved.size() > layer.savedDepth)
        restore();
    m_impl->layers.pop_back();
    PatternPtr group(cairo_pop_group(m_impl->cr));
    m_impl->state = layer.outer;
    if (maskRect.isEmpty())
        return; // An empty mask hides everything.
    PatternPtr maskPattern(cairo_pattern_create_for_surface(mask));
    cairo_pattern_set_filter(maskPattern.get(), CAIRO_FILTER_GOOD);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, maskPixelWidth / maskRect.width(), maskPixelHeight / maskRect.height());
    cairo_matrix_translate(&m, -maskRect.x(), -maskRect.y());
    cairo_pattern_set_matrix(maskPattern.get(), &m);
    // Opaque and blended normally, the masked group goes straight onto the target: the same
    // pixels (the group's colours times the mask's coverage, then over what is there) without a
    // second bitmap of the group's size. An alpha or another blend mode needs the masked group
    // whole first, since applying them to it pixel by pixel through the mask would round or
    // combine otherwise.
    const bool direct = m_impl->state.alpha >= 1 && m_impl->state.blend == BlendMode::Normal;
    m_impl->perform(
        [&](cairo_t* cr, double alpha) {
            if (direct) {
                cairo_set_source(cr, group.get());
                cairo_mask(cr, maskPattern.get());
                return;
            }
            cairo_push_group(cr);
            cairo_set_source(cr, group.get());
            cairo_mask(cr, maskPattern.get());
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, alpha);
        },
        std::nullopt);
}

std::shared_ptr<Image> Context::makeImage() const
{
    switch (format()) {
    case ContextFormat::Coverage:
        throw std::logic_error("Context: a coverage context makes no image");
    case ContextFormat::OpaqueColor: {
        // An image holds 16-bit pixels as they are and shows them as ARGB32 to whoever reads them.
        // Same format and width, so the same stride: one copy of every row at once.
        auto copy = createSurface(pixelWidth(), pixelHeight(), CAIRO_FORMAT_RGB16_565);
        cairo_surface_flush(copy.get());
        std::memcpy(cairo_image_surface_get_data(copy.get()), pixelData(),
            static_cast<std::size_t>(stride()) * static_cast<std::size_t>(pixelHeight()));
        cairo_surface_mark_dirty(copy.get());
        return platform::makeImage(std::move(copy), m_impl->scale);
    }
    case ContextFormat::Color:
        break;
    }
    cairo_surface_flush(m_impl->surface.get());
    return Image::fromPixels(pixelWidth(), pixelHeight(), pixelData(), stride(), m_impl->scale);
}

std::shared_ptr<Image> Context::releaseImage() &&
{
    if (format() == ContextFormat::Coverage)
        throw std::logic_error("Context: a coverage context makes no image");
    cairo_surface_flush(m_impl->surface.get());
    auto image = platform::makeImage(std::move(m_impl->surface), m_impl->scale);
    m_impl.reset();
    return image;
}

const std::uint8_t* Context::pixelData() const
{
    cairo_surface_flush(m_impl->surface.get());
    return cairo_image_surface_get_data(m_impl->surface.get());
}

int Context::stride() const
{
    return cairo_image_surface_get_stride(m_impl->surface.get());
}

void Context::setShadowCacheCapacity(std::size_t bytes)
{
    std::lock_guard lock(s_shadowMutex);
    shadowCache().setCapacity(bytes);
}

void Context::clearShadowCache()
{
    std::lock_guard lock(s_shadowMutex);
    shadowCache().clear();
    s_shadowMasksBuilt = 0;
}

void Context::setCoverageCacheCapacity(std::size_t bytes)
{
    std::lock_guard lock(s_coverageMutex);
    coverageCache().setCapacity(bytes);
    if (bytes == 0)
        coverageCache().clear();
}

void Context::clearCoverageCache()
{
    std::lock_guard lock(s_coverageMutex);
    coverageCache().clear();
    s_coverageMasksBuilt = 0;
}

std::size_t Context::coverageMasksBuiltForTesting()
{
    std::lock_guard lock(s_coverageMutex);
    return s_coverageMasksBuilt;
}

std::size_t Context::shadowCacheSizeForTesting()
{
    std::lock_guard lock(s_shadowMutex);
    return shadowCache().size();
}

std::size_t Context::shadowMasksBuiltForTesting()
{
    std::lock_guard lock(s_shadowMutex);
    return s_shadowMasksBuilt;
}

} // namespace platform
