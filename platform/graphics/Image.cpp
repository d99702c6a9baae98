#include "platform/graphics/Image.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/graphics/CairoSupport.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/LruCache.h"
#include "platform/graphics/RasterPack.h"
#include "platform/graphics/SvgRendering.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>

namespace platform {

namespace {

// Bytes of pixels of named pictures kept while no view shows them: the icons and bars of every
// screen fit many times over, while a picture as large as the screen (a full-screen grid of a
// few megabytes) is not kept past its last user.
constexpr std::size_t kDefaultNamedCacheBytes = 4 * 1024 * 1024;

std::mutex s_namedMutex; // Guards s_directories, s_named, s_missing and keptNamed().
std::optional<std::vector<std::filesystem::path>> s_directories; // Set explicitly; else the bundle's.
// Every named picture still in use somewhere, so that all its users share one bitmap.
std::map<std::string, std::weak_ptr<Image>, std::less<>> s_named;
std::set<std::string, std::less<>> s_missing; // Names found nowhere.
std::atomic<double> s_preferredScale { 2.0 };

// The named pictures kept alive by the cache itself, least recently asked for dropped first.
LruCache<std::string, std::shared_ptr<Image>>& keptNamed()
{
    static LruCache<std::string, std::shared_ptr<Image>> cache(kDefaultNamedCacheBytes);
    return cache;
}

// Without reading them: a picture whose pixels are made at first use stays so while it is cached.
std::size_t pixelBytes(const Image& image)
{
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, image.pixelWidth());
    return static_cast<std::size_t>(std::max(stride, 0)) * static_cast<std::size_t>(image.pixelHeight());
}

// Keeps `image` among the recently used, unless it alone is over the budget. Under s_namedMutex.
void keepNamed(const std::string& key, const std::shared_ptr<Image>& image)
{
    auto& kept = keptNamed();
    const std::size_t cost = pixelBytes(*image);
    if (cost > kept.capacity())
        return;
    kept.insert(key, image, cost);
}

std::mutex s_packMutex; // Guards s_packs; taken after s_namedMutex where both are.
// The picture pack of each folder looked in so far: null where a folder has none, or a damaged one.
std::map<std::filesystem::path, std::shared_ptr<const RasterPack>> s_packs;

void forgetNamed()
{
    s_named.clear();
    s_missing.clear();
    keptNamed().clear();
    std::lock_guard lock(s_packMutex);
    s_packs.clear();
}

// The pack of pictures pre-rendered from the SVGs of `directory`'s resources, read once.
std::shared_ptr<const RasterPack> packIn(const std::filesystem::path& directory)
{
    std::lock_guard lock(s_packMutex);
    auto [it, added] = s_packs.try_emplace(directory);
    if (added) {
        auto opened = RasterPack::open(directory / RasterPack::kFileName);
        if (opened)
            it->second = std::move(*opened);
        else
            log("Image: " + opened.error().localizedDescription + "; its pictures are drawn from their SVG");
    }
    return it->second;
}

SurfacePtr shareSurface(const Image& image)
{
    return SurfacePtr(cairo_surface_reference(image.impl().drawable()));
}

// The picture `name` as the build rendered it at `scale`, from `directory`'s pack; nullptr when
// there is none at that scale. Its rows are decoded when something first reads or draws the
// picture, not when it is named: a screen being built (the splash screen's logo on the way to the
// first ping) does not wait for pixels nobody has looked at yet. Rows found damaged then (logged by
// the pack) give way to the SVG drawn at that scale, as the build drew it.
std::shared_ptr<Image> prerendered(const std::filesystem::path& directory, const std::string& name, double scale)
{
    if (scale != std::round(scale))
        return nullptr;
    auto pack = packIn(directory);
    const auto* entry = pack ? pack->find(name, static_cast<int>(scale)) : nullptr;
    if (!entry)
        return nullptr;
    return makeDeferredImage(entry->pixelWidth, entry->pixelHeight,
        [pack, name, scale, svg = directory / (name + ".svg")]() -> SurfacePtr {
            auto decoded = pack->image(name, static_cast<int>(scale));
            if (!decoded)
                decoded = renderSvgFile(svg, scale);
            return decoded ? shareSurface(*decoded) : nullptr;
        },
        scale);
}

// Cached pictures and chosen folders go with the shared instances (the bundle, the screen), so
// each test starts from the defaults.
void registerResetHook()
{
    static std::once_flag once;
    std::call_once(once, [] {
        SharedInstances::addResetHook([] {
            std::lock_guard lock(s_namedMutex);
            s_directories.reset();
            forgetNamed();
            keptNamed().setCapacity(kDefaultNamedCacheBytes);
            s_preferredScale = 2.0;
        });
    });
}

std::vector<std::filesystem::path> bundleDirectories()
{
    std::vector<std::filesystem::path> directories;
    for (const auto& root : Bundle::main().searchPaths()) {
        directories.push_back(root / "images");
        directories.push_back(root);
    }
    return directories;
}

struct ReadCursor {
    std::string_view bytes;
    std::size_t offset { 0 };
};

cairo_status_t readPng(void* closure, unsigned char* data, unsigned int length)
{
    auto* cursor = static_cast<ReadCursor*>(closure);
    if (cursor->bytes.size() - cursor->offset < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, cursor->bytes.data() + cursor->offset, length);
    cursor->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t writePngChunk(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// "@2x" for scale 2; empty for scale 1.
std::string scaleSuffix(int scale)
{
    if (scale == 1)
        return {};
    std::string suffix(1, '@');
    suffix.append(std::to_string(scale));
    suffix.push_back('x');
    return suffix;
}

double scaleFromName(const std::filesystem::path& path)
{
    auto stem = path.stem().string();
    for (int s = 2; s <= 4; ++s) {
        auto suffix = scaleSuffix(s);
        if (stem.size() > suffix.size() && stem.ends_with(suffix))
            return s;
    }
    return 1;
}

// Whether bytes read as an SVG document: markup whose start names an <svg> element.
bool looksLikeSvg(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    while (!bytes.empty()
        && (bytes.front() == ' ' || bytes.front() == '\t' || bytes.front() == '\r' || bytes.front() == '\n'))
        bytes.remove_prefix(1);
    return bytes.starts_with('<') && bytes.substr(0, 4096).find("<svg") != std::string_view::npos;
}

// The pixel size a PNG declares in its header, bounded like every picture: false when it is larger.
bool pngSizeIsBounded(std::string_view bytes)
{
    // Signature (8), chunk length (4), "IHDR" (4), width (4), height (4), all big-endian.
    if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR")
        return true; // Not a header Cairo accepts either; it says so.
    auto word = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
        return static_cast<double>(value);
    };
    return word(16) * word(20) <= kMaxImagePixels;
}

} // namespace

Image::Image(std::unique_ptr<Impl> impl, double scale)
    : m_impl(std::move(impl))
    , m_scale(scale > 0 ? scale : 1)
{
}

Image::~Image() = default;

std::shared_ptr<Image> Image::fromFile(const std::filesystem::path& path, double scale)
{
    auto bytes = readFile(path);
    if (!bytes)
        return nullptr;
    return fromPngData(*bytes, scale > 0 ? scale : scaleFromName(path));
}

namespace {

// The surface Cairo decodes PNG bytes into (ARGB32, or RGB24 for a picture without alpha); none
// when they are not a PNG or larger than an image may be.
SurfacePtr decodePngSurface(std::string_view bytes)
{
    static constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
    if (!bytes.starts_with(kSignature) || !pngSizeIsBounded(bytes))
        return nullptr;
    ReadCursor cursor { bytes };
    SurfacePtr surface(cairo_image_surface_create_from_png_stream(readPng, &cursor));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    return surface;
}

// `source`'s pixels at 16 bits a pixel, each channel at its nearest step (Cairo's own conversion
// truncates, a shade lighter or darker than it need be); none when a pixel of an ARGB32 source is
// not wholly opaque. An RGB24 source is opaque throughout.
SurfacePtr compactOpaque(cairo_surface_t* source)
{
    const cairo_format_t format = cairo_image_surface_get_format(source);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
        return nullptr;
    cairo_surface_flush(source);
    const int width = cairo_image_surface_get_width(source);
    const int height = cairo_image_surface_get_height(source);
    const std::uint8_t* pixels = cairo_image_surface_get_data(source);
    const int stride = cairo_image_surface_get_stride(source);
    for (int y = 0; format == CAIRO_FORMAT_ARGB32 && y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(pixels + std::ptrdiff_t(y) * stride);
        for (int x = 0; x < width; ++x) {
            if ((row[x] >> 24) != 0xFF)
                return nullptr;
        }
    }
    auto compact = createSurface(width, height, CAIRO_FORMAT_RGB16_565);
    std::uint8_t* out = cairo_image_surface_get_data(compact.get());
    const int outStride = cairo_image_surface_get_stride(compact.get());
    auto nearest = [](std::uint32_t channel, std::uint32_t steps) { return (channel * steps + 127) / 255; };
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(pixels + std::ptrdiff_t(y) * stride);
        auto* compactRow = reinterpret_cast<std::uint16_t*>(out + std::ptrdiff_t(y) * outStride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t word = row[x];
            compactRow[x] = static_cast<std::uint16_t>((nearest((word >> 16) & 0xFF, 31) << 11)
                | (nearest((word >> 8) & 0xFF, 63) << 5) | nearest(word & 0xFF, 31));
        }
    }
    cairo_surface_mark_dirty(compact.get());
    return compact;
}

} // namespace

std::shared_ptr<Image> Image::fromPngData(std::string_view bytes, double scale)
{
    auto surface = decodePngSurface(bytes);
    if (!surface)
        return nullptr;
    return makeImage(toArgb(std::move(surface)), scale);
}

std::shared_ptr<const Image> Image::fromPngDataCompactedIfOpaque(std::string_view bytes, double scale)
{
    auto surface = decodePngSurface(bytes);
    if (!surface)
        return nullptr;
    if (auto compact = compactOpaque(surface.get()))
        return makeImage(std::move(compact), scale);
    return makeImage(toArgb(std::move(surface)), scale);
}

std::shared_ptr<Image> Image::fromData(std::string_view bytes, double scale)
{
    if (scale <= 0)
        scale = 1;
    if (!looksLikeSvg(bytes))
        return fromPngData(bytes, scale);
    return renderSvgData(bytes, scale);
}

std::shared_ptr<Image> Image::named(std::string_view name)
{
    std::string key(name);
    if (key.ends_with(".png") || key.ends_with(".svg"))
        key.resize(key.size() - 4);
    registerResetHook();
    std::optional<std::vector<std::filesystem::path>> chosen;
    {
        std::lock_guard lock(s_namedMutex);
        if (s_missing.contains(key))
            return nullptr;
        if (auto* kept = keptNamed().find(key))
            return *kept;
        if (auto it = s_named.find(key); it != s_named.end()) {
            if (auto alive = it->second.lock()) {
                keepNamed(key, alive);
                return alive;
            }
            s_named.erase(it);
        }
        chosen = s_directories;
    }
    auto directories = chosen ? *chosen : bundleDirectories();
    // The preferred scale first, then larger ones (sharper when scaled down), then smaller.
    const int preferred = static_cast<int>(std::lround(preferredScale()));
    std::vector<int> scales { preferred };
    for (int s = 4; s >= 1; --s) {
        if (s != preferred)
            scales.push_back(s);
    }
    std::shared_ptr<Image> found;
    std::string exact = key;
    exact.append(".png");
    bool explicitScale = scaleFromName(exact) > 1;
    for (const auto& directory : directories) {
        if (explicitScale) {
            found = fromFile(directory / exact);
        } else {
            for (int s : scales) {
                std::string file = key;
                file.append(scaleSuffix(s)).append(".png");
                found = fromFile(directory / file);
                if (found)
                    break;
            }
            if (!found)
                found = prerendered(directory, key, preferredScale());
            if (!found)
                found = renderSvgFile(directory / (key + ".svg"), preferredScale());
        }
        if (found)
            break;
    }
    // A name found nowhere is remembered too: the folders do not change while the program runs,
    // and some names are asked for again and again (a vehicle's picture on every ping) where
    // probing every folder at every scale costs a file system lookup each.
    std::lock_guard lock(s_namedMutex);
    if (!found) {
        s_missing.insert(key);
        return nullptr;
    }
    // Another thread may have read it meanwhile: all users share the first.
    auto& entry = s_named[key];
    if (auto first = entry.lock())
        found = std::move(first);
    else
        entry = found;
    keepNamed(key, found);
    return found;
}

std::shared_ptr<Image> Image::withColor(const Color& color, Size size, double scale)
{
    return draw(size, scale, [&](Context& context) { context.fillRect(context.bounds(), color); });
}

std::shared_ptr<Image> Image::draw(Size size, double scale, const std::function<void(Context&)>& paint)
{
    Context context(size, scale);
    if (paint)
        paint(context);
    return std::move(context).releaseImage();
}

std::shared_ptr<Image> Image::fromPixels(
    int pixelWidth, int pixelHeight, const std::uint8_t* data, int stride, double scale)
{
    auto surface = createSurface(pixelWidth, pixelHeight);
    cairo_surface_flush(surface.get());
    unsigned char* target = cairo_image_surface_get_data(surface.get());
    int targetStride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < pixelHeight; ++y)
        std::memcpy(target + y * targetStride, data + y * stride, static_cast<std::size_t>(pixelWidth) * 4);
    cairo_surface_mark_dirty(surface.get());
    return makeImage(std::move(surface), scale);
}

void Image::setNamedCacheCapacity(std::size_t bytes)
{
    registerResetHook();
    std::lock_guard lock(s_namedMutex);
    keptNamed().setCapacity(bytes);
}

void Image::setResourceDirectories(std::vector<std::filesystem::path> directories)
{
    registerResetHook();
    std::lock_guard lock(s_namedMutex);
    s_directories = std::move(directories);
    forgetNamed();
}

std::vector<std::filesystem::path> Image::resourceDirectories()
{
    {
        std::lock_guard lock(s_namedMutex);
        if (s_directories)
            return *s_directories;
    }
    return bundleDirectories();
}

void Image::setPreferredScale(double scale)
{
    registerResetHook();
    if (scale <= 0 || scale == s_preferredScale.load())
        return;
    s_preferredScale = scale;
    std::lock_guard lock(s_namedMutex);
    forgetNamed(); // Cached pictures were chosen for the old scale.
}

double Image::preferredScale()
{
    return s_preferredScale.load();
}

Size Image::size() const
{
    return { pixelWidth() / m_scale, pixelHeight() / m_scale };
}

int Image::pixelWidth() const
{
    return m_impl->pixelWidth();
}

int Image::pixelHeight() const
{
    return m_impl->pixelHeight();
}

std::shared_ptr<Image> Image::resizableImage(const EdgeInsets& capInsets) const
{
    auto image = makeImage(shareSurface(*this), m_scale);
    image->m_capInsets = capInsets;
    image->m_resizable = true;
    return image;
}

std::shared_ptr<Image> Image::withTint(const Color& color) const
{
    auto surface = createSurface(pixelWidth(), pixelHeight());
    cairo_t* cr = cairo_create(surface.get());
    cairo_scale(cr, m_scale, m_scale); // Patterns of a pattern colour are laid out in points.
    setSource(cr, color, 1);
    cairo_identity_matrix(cr);
    cairo_mask_surface(cr, m_impl->surface(), 0, 0);
    cairo_destroy(cr);
    auto image = makeImage(std::move(surface), m_scale);
    image->m_capInsets = m_capInsets;
    image->m_resizable = m_resizable;
    return image;
}

std::shared_ptr<Image> Image::cropped(const Rect& rect) const
{
    Rect pixels
        = Rect { rect.x() * m_scale, rect.y() * m_scale, rect.width() * m_scale, rect.height() * m_scale }
              .integral()
              .intersection(
                  Rect { 0, 0, static_cast<double>(pixelWidth()), static_cast<double>(pixelHeight()) });
    if (pixels.isEmpty())
        return nullptr;
    auto surface = createSurface(static_cast<int>(pixels.width()), static_cast<int>(pixels.height()));
    cairo_t* cr = cairo_create(surface.get());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, m_impl->surface(), -pixels.x(), -pixels.y());
    cairo_paint(cr);
    cairo_destroy(cr);
    return makeImage(std::move(surface), m_scale);
}

std::shared_ptr<Image> Image::scaled(Size size) const
{
    if (size.isEmpty())
        return nullptr;
    int width = static_cast<int>(std::ceil(size.width * m_scale - 1e-9));
    int height = static_cast<int>(std::ceil(size.height * m_scale - 1e-9));
    auto surface = createSurface(width, height);
    cairo_t* cr = cairo_create(surface.get());
    paintImage(cr, *makeImage(shareSurface(*this), m_scale),
        { 0, 0, static_cast<double>(width), static_cast<double>(height) }, 1);
    cairo_destroy(cr);
    return makeImage(std::move(surface), m_scale);
}

std::shared_ptr<Image> Image::withScale(double scale) const
{
    auto image = makeImage(shareSurface(*this), scale);
    image->m_capInsets = m_capInsets;
    image->m_resizable = m_resizable;
    return image;
}

Color Image::pixelColor(int x, int y) const
{
    if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight())
        return Color::clear();
    std::uint32_t word;
    std::memcpy(&word, pixelData() + y * stride() + x * 4, 4);
    double a = ((word >> 24) & 0xFF) / 255.0;
    if (a == 0)
        return Color::clear();
    auto channel = [&](int shift) { return ((word >> shift) & 0xFF) / 255.0 / a; };
    return Color::rgb(channel(16), channel(8), channel(0), a);
}

std::shared_ptr<const Image> Image::compactedIfOpaque(std::shared_ptr<const Image> image)
{
    if (!image)
        return image;
    cairo_surface_t* source = image->impl().drawable();
    if (cairo_image_surface_get_format(source) != CAIRO_FORMAT_ARGB32)
        return image;
    auto compact = compactOpaque(source);
    if (!compact)
        return image;
    auto result = makeImage(std::move(compact), image->scale());
    if (image->isResizable())
        return result->resizableImage(image->capInsets());
    return result;
}

std::size_t Image::pixelBytes() const
{
    cairo_surface_t* held = m_impl->drawable();
    return static_cast<std::size_t>(cairo_image_surface_get_stride(held))
        * static_cast<std::size_t>(cairo_image_surface_get_height(held));
}

const std::uint8_t* Image::pixelData() const
{
    return cairo_image_surface_get_data(m_impl->surface());
}

int Image::stride() const
{
    return cairo_image_surface_get_stride(m_impl->surface());
}

std::string Image::pngData() const
{
    std::string bytes;
    if (cairo_surface_write_to_png_stream(m_impl->surface(), writePngChunk, &bytes)
        != CAIRO_STATUS_SUCCESS)
        return {};
    return bytes;
}

bool Image::writePng(const std::filesystem::path& path) const
{
    auto bytes = pngData();
    if (bytes.empty()) {
        log("Image: could not encode a PNG for " + path.string());
        return false;
    }
    return static_cast<bool>(writeFileAtomically(path, bytes));
}

} // namespace platform
