#include "platform/graphics/CairoSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Path.h"

#include <algorithm>
#include <cmath>
#include <new>

// Fontconfig keeps its parsed configuration and font lists for the life of the process and frees
// them only in FcFini(), which cannot run safely while any font may still be in use. Likewise
// libdbus, which SDL's X11 driver opens (input methods, the screen saver), keeps its bus data
// until dbus_shutdown(), which SDL does not call. GIO keeps the object manager that the address
// book's client library (evolution-data-server) makes on a thread of its own for the life of the
// process; the library's module is named as well as the function, for a report no symbolizer has
// named. The crypto library (OpenSSL, set up with its clean-up at exit by the HTTP server library
// as it loads) frees each thread's error queue when the thread ends, but only until that clean-up
// has run: a worker of the shared queues, never joined, that ends in the last moments of the exit
// leaves its queue behind. The crypto library's frames carry no frame pointers, so no leak in it
// can be traced past its allocator anyway. GLib, likewise without frame pointers, keeps the
// record of each thread it started (the bus connections' workers of the notifications, the
// keychain and the photo portal) for as long as the thread runs, and such a thread still runs at
// exit; so does the C library's list of a running thread's thread-local destructors. The leak
// checker of sanitizer builds is told to expect that memory, and nothing else.
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:e_dbus_object_manager_client_new_for_bus_sync\n"
           "leak:libedataserver-1.2.so\n"
           "leak:libcrypto.so\n"
           "leak:libglib-2.0.so\n"
           "leak:__cxa_thread_atexit_impl\n";
}

namespace platform {

SurfacePtr createSurface(int pixelWidth, int pixelHeight, cairo_format_t format)
{
    SurfacePtr surface(cairo_image_surface_create(format, std::max(pixelWidth, 0), std::max(pixelHeight, 0)));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw std::bad_alloc();
    return surface; // Cairo clears new image surfaces.
}

Image::Impl::Impl(SurfacePtr surface)
    : m_pixelWidth(cairo_image_surface_get_width(surface.get()))
    , m_pixelHeight(cairo_image_surface_get_height(surface.get()))
    , m_surface(std::move(surface))
{
}

Image::Impl::Impl(int pixelWidth, int pixelHeight, std::function<SurfacePtr()> produce)
    : m_pixelWidth(pixelWidth)
    , m_pixelHeight(pixelHeight)
    , m_produce(std::move(produce))
{
}

cairo_surface_t* Image::Impl::surface() const
{
    cairo_surface_t* held = drawable();
    if (cairo_image_surface_get_format(held) == CAIRO_FORMAT_ARGB32)
        return held;
    std::call_once(m_argbMade, [this, held] { m_argb = toArgb(SurfacePtr(cairo_surface_reference(held))); });
    return m_argb.get();
}

SurfacePtr toArgb(SurfacePtr surface)
{
    if (cairo_image_surface_get_format(surface.get()) == CAIRO_FORMAT_ARGB32)
        return surface;
    auto argb = createSurface(
        cairo_image_surface_get_width(surface.get()), cairo_image_surface_get_height(surface.get()));
    cairo_t* cr = cairo_create(argb.get());
    cairo_set_source_surface(cr, surface.get(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(argb.get());
    return argb;
}

cairo_surface_t* Image::Impl::drawable() const
{
    std::call_once(m_made, [this] {
        if (!m_produce)
            return;
        auto made = std::exchange(m_produce, nullptr)();
        const bool fits = made && cairo_image_surface_get_format(made.get()) == CAIRO_FORMAT_ARGB32
            && cairo_image_surface_get_width(made.get()) == m_pixelWidth
            && cairo_image_surface_get_height(made.get()) == m_pixelHeight;
        m_surface = fits ? std::move(made) : createSurface(m_pixelWidth, m_pixelHeight);
    });
    return m_surface.get();
}

std::shared_ptr<Image> makeImage(SurfacePtr surface, double scale)
{
    return std::make_shared<Image>(std::make_unique<Image::Impl>(std::move(surface)), scale);
}

std::shared_ptr<Image> makeDeferredImage(int pixelWidth, int pixelHeight, std::function<SurfacePtr()> produce, double scale)
{
    return std::make_shared<Image>(
        std::make_unique<Image::Impl>(pixelWidth, pixelHeight, std::move(produce)), scale);
}

cairo_matrix_t toCairo(const AffineTransform& t)
{
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

AffineTransform fromCairo(const cairo_matrix_t& m)
{
    return { m.xx, m.yx, m.xy, m.yy, m.x0, m.y0 };
}

cairo_operator_t toCairo(BlendMode mode)
{
    switch (mode) {
    case BlendMode::Normal:
        return CAIRO_OPERATOR_OVER;
    case BlendMode::SourceAtop:
        return CAIRO_OPERATOR_ATOP;
    case BlendMode::Copy:
        return CAIRO_OPERATOR_SOURCE;
    case BlendMode::Clear:
        return CAIRO_OPERATOR_CLEAR;
    case BlendMode::DestinationOut:
        return CAIRO_OPERATOR_DEST_OUT;
    case BlendMode::Multiply:
        return CAIRO_OPERATOR_MULTIPLY;
    }
    return CAIRO_OPERATOR_OVER;
}

void setPath(cairo_t* cr, const Path& path)
{
    cairo_new_path(cr);
    for (const auto& e : path.elements()) {
        switch (e.type) {
        case Path::ElementType::MoveTo:
            cairo_move_to(cr, e.points[0].x, e.points[0].y);
            break;
        case Path::ElementType::LineTo:
            cairo_line_to(cr, e.points[0].x, e.points[0].y);
            break;
        case Path::ElementType::CurveTo:
            cairo_curve_to(
                cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y);
            break;
        case Path::ElementType::Close:
            cairo_close_path(cr);
            break;
        }
    }
    cairo_set_fill_rule(cr, path.evenOdd() ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
}

void setSource(cairo_t* cr, const Color& color, double alpha)
{
    if (color.pattern) {
        const auto& image = *color.pattern;
        PatternPtr pattern(cairo_pattern_create_for_surface(image.impl().drawable()));
        cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REPEAT);
        cairo_matrix_t m;
        cairo_matrix_init_scale(&m, image.scale(), image.scale()); // points -> pattern pixels
        cairo_pattern_set_matrix(pattern.get(), &m);
        cairo_set_source(cr, pattern.get());
        return;
    }
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a * alpha);
}

namespace {

void withPatternAlpha(cairo_t* cr, const Color& color, double alpha, void (*draw)(cairo_t*))
{
    double a = color.a * alpha;
    if (a >= 1) {
        setSource(cr, color, 1);
        draw(cr);
        return;
    }
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_new_path(cr);
    cairo_push_group(cr);
    cairo_append_path(cr, path);
    cairo_path_destroy(path);
    setSource(cr, color, 1);
    draw(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, a);
}

} // namespace

void fillCurrentPath(cairo_t* cr, const Color& color, double alpha)
{
    if (color.pattern) {
        withPatternAlpha(cr, color, alpha, cairo_fill);
        return;
    }
    setSource(cr, color, alpha);
    cairo_fill(cr);
}

void strokeCurrentPath(cairo_t* cr, const Color& color, double alpha)
{
    if (color.pattern) {
        withPatternAlpha(cr, color, alpha, cairo_stroke);
        return;
    }
    setSource(cr, color, alpha);
    cairo_stroke(cr);
}

namespace {

// Whether the device pixels map onto the source's whole pixels, unscaled and unturned: then every
// filter samples the same values, and the nearest one lets the compositor copy rows.
bool mapsPixelsOneToOne(cairo_t* cr, const cairo_matrix_t& userToSource)
{
    cairo_matrix_t deviceToUser;
    cairo_get_matrix(cr, &deviceToUser);
    if (cairo_matrix_invert(&deviceToUser) != CAIRO_STATUS_SUCCESS)
        return false;
    cairo_matrix_t deviceToSource;
    cairo_matrix_multiply(&deviceToSource, &deviceToUser, &userToSource);
    constexpr double kEpsilon = 1e-9;
    auto near = [](double a, double b) { return std::abs(a - b) < kEpsilon; };
    auto whole = [&](double v) { return near(v, std::round(v)); };
    return near(deviceToSource.xx, 1) && near(deviceToSource.yy, 1) && near(deviceToSource.xy, 0)
        && near(deviceToSource.yx, 0) && whole(deviceToSource.x0) && whole(deviceToSource.y0);
}

void paintSlice(cairo_t* cr, cairo_surface_t* source, double sx, double sy, double sw, double sh,
    const Rect& dest, double alpha)
{
    if (sw <= 0 || sh <= 0 || dest.width() <= 0 || dest.height() <= 0)
        return;
    // A redraw of part of the screen clips most slices of a stretched picture away: setting up
    // their sampling would cost as much as painting a small one.
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    if (dest.maxX() <= x0 || dest.minX() >= x1 || dest.maxY() <= y0 || dest.minY() >= y1)
        return;
    // A sub-surface with padded edges keeps each slice from bleeding its neighbour's pixels into
    // its stretched edges. The whole picture has no neighbour: painted as it is, Cairo samples it
    // in place, where a sub-surface it must scale is first copied whole (a map tile for every
    // redrawn car on it).
    const bool whole = sx == 0 && sy == 0 && sw == cairo_image_surface_get_width(source)
        && sh == cairo_image_surface_get_height(source);
    SurfacePtr slice(whole ? cairo_surface_reference(source) : cairo_surface_create_for_rectangle(source, sx, sy, sw, sh));
    PatternPtr pattern(cairo_pattern_create_for_surface(slice.get()));
    // A turned picture clipped to its turned rect would be composited row by row under the
    // clip's coverage, each row a composite of its own; painted with nothing beyond its edges, it
    // is one composite over its bounds, its edges smoothed by the sampling as the clip smoothed
    // them. Unturned, the rect's clip is a rectangle, and the padded edges stay crisp.
    cairo_matrix_t userToDevice;
    cairo_get_matrix(cr, &userToDevice);
    const bool turned = whole && (userToDevice.xy != 0 || userToDevice.yx != 0);
    cairo_pattern_set_extend(pattern.get(), turned ? CAIRO_EXTEND_NONE : CAIRO_EXTEND_PAD);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, sw / dest.width(), sh / dest.height());
    cairo_matrix_translate(&m, -dest.x(), -dest.y());
    cairo_pattern_set_matrix(pattern.get(), &m);
    cairo_pattern_set_filter(pattern.get(), mapsPixelsOneToOne(cr, m) ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_save(cr);
    if (!turned) {
        cairo_new_path(cr);
        cairo_rectangle(cr, dest.x(), dest.y(), dest.width(), dest.height());
        cairo_clip(cr);
    }
    cairo_set_source(cr, pattern.get());
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

} // namespace

void paintSurface(cairo_t* cr, cairo_surface_t* source, double pixelWidth, double pixelHeight, const Rect& rect,
    double alpha)
{
    paintSlice(cr, source, 0, 0, pixelWidth, pixelHeight, rect.standardized(), alpha);
}

void paintImage(cairo_t* cr, const Image& image, const Rect& rect, double alpha)
{
    cairo_surface_t* source = image.impl().drawable();
    const double pw = image.pixelWidth();
    const double ph = image.pixelHeight();
    const Rect r = rect.standardized();
    if (!image.isResizable() || image.capInsets() == EdgeInsets::zero()) {
        paintSlice(cr, source, 0, 0, pw, ph, r, alpha);
        return;
    }
    // Caps keep their size in points; when the rect is too small for both caps of an axis, both
    // shrink in proportion.
    const EdgeInsets caps = image.capInsets();
    auto fit = [](double a, double b, double space) {
        double sum = a + b;
        double k = sum > space && sum > 0 ? space / sum : 1.0;
        return std::pair { a * k, b * k };
    };
    auto [left, right] = fit(caps.left, caps.right, r.width());
    auto [top, bottom] = fit(caps.top, caps.bottom, r.height());
    const double s = image.scale();
    const double srcX[] = { 0, caps.left * s, pw - caps.right * s, pw };
    const double srcY[] = { 0, caps.top * s, ph - caps.bottom * s, ph };
    const double dstX[] = { r.minX(), r.minX() + left, r.maxX() - right, r.maxX() };
    const double dstY[] = { r.minY(), r.minY() + top, r.maxY() - bottom, r.maxY() };
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            Rect dest { dstX[col], dstY[row], dstX[col + 1] - dstX[col], dstY[row + 1] - dstY[row] };
            paintSlice(cr, source, srcX[col], srcY[row], srcX[col + 1] - srcX[col], srcY[row + 1] - srcY[row],
                dest, alpha);
        }
    }
}

namespace {

PangoContext* newPangoContext()
{
    // Our own font map, not the per-thread default, with hinting off: glyph advances then scale
    // linearly, so a layout measured in points draws identically at scale 1, 2 or 3.
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoContext* c = pango_font_map_create_context(map);
    g_object_unref(map); // The context keeps it.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(c, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(c, FALSE);
    pango_context_set_language(c, pango_language_from_string("en"));
    return c;
}

// Never destroyed, as the context it guards.
std::mutex& workerPangoMutex()
{
    static auto* const mutex = new std::mutex;
    return *mutex;
}

} // namespace

PangoContext* sharedPangoContext()
{
    assertMainThread();
    static PangoContext* context = newPangoContext();
    return context;
}

ThreadPangoContext::ThreadPangoContext()
{
    if (isMainThread()) {
        m_context = sharedPangoContext();
        return;
    }
    m_lock = std::unique_lock(workerPangoMutex());
    // Never destroyed: a worker may still measure text while the program's statics are torn down.
    static PangoContext* const workers = newPangoContext();
    m_context = workers;
}

FontDescriptionPtr fontDescription(const Font& font)
{
    FontDescriptionPtr d(pango_font_description_new());
    // A family that is not installed would fall back through fontconfig's rules, which differ
    // between machines; the system family keeps text the same everywhere.
    const std::string& family = Font::isFamilyAvailable(font.family()) ? font.family() : Font::systemFamily();
    pango_font_description_set_family(d.get(), family.c_str());
    // Absolute size: one unit is one point of user space whatever the resolution.
    pango_font_description_set_absolute_size(d.get(), font.size() * PANGO_SCALE);
    PangoWeight weight = PANGO_WEIGHT_NORMAL;
    switch (font.weight()) {
    case FontWeight::UltraLight:
        weight = PANGO_WEIGHT_ULTRALIGHT;
        break;
    case FontWeight::Thin:
        weight = PANGO_WEIGHT_THIN;
        break;
    case FontWeight::Light:
        weight = PANGO_WEIGHT_LIGHT;
        break;
    case FontWeight::Regular:
        weight = PANGO_WEIGHT_NORMAL;
        break;
    case FontWeight::Medium:
        weight = PANGO_WEIGHT_MEDIUM;
        break;
    case FontWeight::Semibold:
        weight = PANGO_WEIGHT_SEMIBOLD;
        break;
    case FontWeight::Bold:
        weight = PANGO_WEIGHT_BOLD;
        break;
    case FontWeight::Heavy:
        weight = PANGO_WEIGHT_ULTRABOLD;
        break;
    case FontWeight::Black:
        weight = PANGO_WEIGHT_HEAVY;
        break;
    }
    pango_font_description_set_weight(d.get(), weight);
    pango_font_description_set_style(d.get(), font.italic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return d;
}

} // namespace platform
