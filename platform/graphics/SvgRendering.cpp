#include "platform/graphics/SvgRendering.h"

#include "platform/foundation/DynamicLibrary.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/CairoSupport.h"

#include <librsvg/rsvg.h>

#include <cmath>
#include <mutex>

namespace platform {

namespace {

// librsvg's binary interface, the same name for every 2.x release.
constexpr const char* kRsvgLibraryName = "librsvg-2.so.2";

#define TAVO_RSVG_FUNCTIONS(X)                                                                              \
    X(rsvg_handle_new_from_file)                                                                            \
    X(rsvg_handle_new_from_data)                                                                            \
    X(rsvg_handle_set_dpi)                                                                                  \
    X(rsvg_handle_get_intrinsic_size_in_pixels)                                                             \
    X(rsvg_handle_get_intrinsic_dimensions)                                                                 \
    X(rsvg_handle_render_document)

struct Rsvg {
#define TAVO_RSVG_MEMBER(name) decltype(&::name) name { nullptr };
    TAVO_RSVG_FUNCTIONS(TAVO_RSVG_MEMBER)
#undef TAVO_RSVG_MEMBER
    bool ok { false };
};

std::mutex s_rsvgMutex; // Guards s_rsvgName and s_rsvg.
std::string s_rsvgName = kRsvgLibraryName;
std::shared_ptr<const Rsvg> s_rsvg; // Null until the first SVG.

// The library's functions, opened at the first call; null when it cannot be opened, which the
// first call logs with its reason.
std::shared_ptr<const Rsvg> rsvg()
{
    std::lock_guard lock(s_rsvgMutex);
    if (!s_rsvg) {
        auto loaded = std::make_shared<Rsvg>();
        DynamicLibrary library(s_rsvgName);
#define TAVO_RSVG_LOOKUP(name) library.bind(loaded->name, #name);
        TAVO_RSVG_FUNCTIONS(TAVO_RSVG_LOOKUP)
#undef TAVO_RSVG_LOOKUP
        loaded->ok = library.ok();
        if (!loaded->ok)
            log("Image: SVG pictures cannot be drawn: " + library.error());
        s_rsvg = std::move(loaded);
    }
    return s_rsvg->ok ? s_rsvg : nullptr;
}

struct HandleDeleter {
    void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};
using HandlePtr = std::unique_ptr<RsvgHandle, HandleDeleter>;

// The reason in a GError, which it frees.
std::string takeMessage(GError* error)
{
    std::string message = error && error->message ? error->message : "unknown error";
    g_clear_error(&error);
    return message;
}

// Whether an SVG with zero width or height becomes an empty image or a failure.
enum class ZeroSize { Refused, Empty };

// Renders a loaded SVG at `scale`: its intrinsic size in its own units becomes the size in points.
// The image, or nullptr with the reason in `failure`.
std::shared_ptr<Image> renderDocument(
    const Rsvg& rsvg, RsvgHandle* handle, double scale, ZeroSize zeroSize, std::string& failure)
{
    // One user unit is one point: at 96 "dots per inch" librsvg maps a unit to one pixel, and
    // the scale is applied below.
    rsvg.rsvg_handle_set_dpi(handle, 96);
    double width = 0;
    double height = 0;
    bool sized = rsvg.rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height);
    if (!sized) {
        gboolean hasViewBox = FALSE;
        RsvgRectangle viewBox {};
        rsvg.rsvg_handle_get_intrinsic_dimensions(
            handle, nullptr, nullptr, nullptr, nullptr, &hasViewBox, &viewBox);
        if (hasViewBox) {
            sized = true;
            width = viewBox.width;
            height = viewBox.height;
        }
    }
    const bool empty = sized && width >= 0 && height >= 0 && (width == 0 || height == 0);
    if (empty && zeroSize == ZeroSize::Empty && width * scale <= kMaxImagePixels
        && height * scale <= kMaxImagePixels) {
        const int pixelWidth = static_cast<int>(std::ceil(width * scale - 1e-9));
        const int pixelHeight = static_cast<int>(std::ceil(height * scale - 1e-9));
        return makeImage(createSurface(pixelWidth, pixelHeight), scale);
    }
    if (!(width > 0 && height > 0) || width * scale * height * scale > kMaxImagePixels) {
        failure = "it has no usable size";
        return nullptr;
    }
    const int pixelWidth = static_cast<int>(std::ceil(width * scale - 1e-9));
    const int pixelHeight = static_cast<int>(std::ceil(height * scale - 1e-9));
    auto surface = createSurface(pixelWidth, pixelHeight);
    cairo_t* cr = cairo_create(surface.get());
    RsvgRectangle viewport { 0, 0, width * scale, height * scale };
    GError* error = nullptr;
    gboolean rendered = rsvg.rsvg_handle_render_document(handle, cr, &viewport, &error);
    cairo_destroy(cr);
    if (!rendered) {
        failure = takeMessage(error);
        return nullptr;
    }
    cairo_surface_flush(surface.get());
    return makeImage(std::move(surface), scale);
}

} // namespace

std::shared_ptr<Image> renderSvgFile(const std::filesystem::path& path, double scale)
{
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored))
        return nullptr;
    const auto library = rsvg();
    if (!library)
        return nullptr; // Said once, when it failed to open.
    auto fail = [&](std::string_view reason) -> std::shared_ptr<Image> {
        std::string message = "Image: cannot render ";
        message.append(path.string()).append(": ").append(reason);
        log(message);
        return nullptr;
    };
    GError* error = nullptr;
    HandlePtr handle(library->rsvg_handle_new_from_file(path.c_str(), &error));
    if (!handle)
        return fail(takeMessage(error));
    std::string failure;
    auto image = renderDocument(*library, handle.get(), scale, ZeroSize::Refused, failure);
    return image ? image : fail(failure);
}

std::shared_ptr<Image> renderSvgData(std::string_view bytes, double scale)
{
    const auto library = rsvg();
    if (!library)
        return nullptr;
    GError* error = nullptr;
    HandlePtr handle(library->rsvg_handle_new_from_data(
        reinterpret_cast<const guint8*>(bytes.data()), bytes.size(), &error));
    if (!handle) {
        g_clear_error(&error);
        return nullptr;
    }
    std::string failure;
    return renderDocument(*library, handle.get(), scale, ZeroSize::Empty, failure);
}

void useSvgLibraryForTesting(std::string fileName)
{
    std::lock_guard lock(s_rsvgMutex);
    s_rsvgName = fileName.empty() ? std::string(kRsvgLibraryName) : std::move(fileName);
    s_rsvg.reset();
}

} // namespace platform
