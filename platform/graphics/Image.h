#pragma once

// An immutable bitmap with a size in points and a scale (pixels per point), optionally with cap
// insets that make it stretch like a nine-slice picture. Images are made and transformed on any
// thread (decoding off the main thread is fine); every transform returns a new image.
//
//   auto pin = platform::Image::named("map_pin");          // map_pin@2x.png, or map_pin.svg at scale 2
//   auto bubble = pin->resizableImage({ 10, 12, 10, 12 });
//   auto tinted = pin->withTint(platform::Color::fromHex(0x1FBAD6));
//   tinted->writePng(dir / "pin.png");

#include "platform/foundation/Object.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Context;

class Image final : public Object {
public:
    // Decodes a PNG file; nullptr when it is missing or not a PNG. With scale 0 the scale comes
    // from the name: "x@2x.png" is scale 2, "x@3x.png" scale 3, anything else 1.
    static std::shared_ptr<Image> fromFile(const std::filesystem::path&, double scale = 0);
    // Decodes PNG bytes; nullptr when they are not a PNG, or when it is larger than an image may
    // be (2^26 pixels).
    static std::shared_ptr<Image> fromPngData(std::string_view bytes, double scale = 1);
    // Decodes a picture received as bytes, PNG or SVG (told by their contents), at `scale`: an SVG's
    // width and height in its own units are the size in points. nullptr when the bytes are neither
    // or cannot be read. An SVG that declares a zero width or height gives an image zero pixels
    // wide or high, which the caller judges; other sizes are bounded as for PNG.
    static std::shared_ptr<Image> fromData(std::string_view bytes, double scale = 1);
    // A picture from the resource folders by name, with or without ".png" or ".svg": in each
    // folder the PNG for the preferred scale ("name@2x.png") first, then the other PNGs, best
    // first, then the picture the build rendered from "name.svg" at the preferred scale (the
    // folder's RasterPack), then "name.svg" rendered at the preferred scale (its width and height,
    // in its own units, are the image's size in points). nullptr when none is found or the SVG cannot be
    // read (logged). Results are cached by name (the folders and images do not change while the
    // program runs): a miss for good; a picture while anything holds it, so that its users share
    // it, and beyond that among the most recently asked for up to the cache's capacity.
    static std::shared_ptr<Image> named(std::string_view name);
    // The bytes of pixels of named pictures the cache keeps for later (4 MB by default); a
    // picture larger than that alone is kept only while in use.
    static void setNamedCacheCapacity(std::size_t bytes);
    // A `size` image filled with `color` (1x1 point by default), for backgrounds of stretchable
    // buttons and the like.
    static std::shared_ptr<Image> withColor(const Color&, Size size = { 1, 1 }, double scale = 1);
    // A transparent image `size` points large whose pixels `draw` paints through a Context.
    static std::shared_ptr<Image> draw(Size size, double scale, const std::function<void(Context&)>& draw);
    // Premultiplied ARGB (native-endian 32-bit words, the Cairo and SDL ARGB8888 layout), rows of
    // `stride` bytes. The bytes are copied.
    static std::shared_ptr<Image> fromPixels(
        int pixelWidth, int pixelHeight, const std::uint8_t* data, int stride, double scale);

    // The same picture held in 16 bits a pixel (5 of red, 6 of green, 5 of blue) when every pixel
    // is opaque, in half the memory; `image` itself otherwise. For pictures many of which are held
    // at once and whose colours lose nothing one would see at that depth: map tiles. Drawing reads
    // the compact pixels; reading pixels (pixelData, pixelColor, pngData) sees ARGB32 as for any
    // image, made at the first read and kept.
    static std::shared_ptr<const Image> compactedIfOpaque(std::shared_ptr<const Image>);
    // PNG bytes decoded as fromPngData does and compacted as compactedIfOpaque does, without the
    // 32-bit copy in between: a map decoding a screenful of tiles at once holds half as much.
    static std::shared_ptr<const Image> fromPngDataCompactedIfOpaque(std::string_view bytes, double scale = 1);

    // Where named() looks, in order. By default the "images" folder and the top of each of the
    // bundle's resource folders. Setting them clears the name cache; resetting the shared
    // instances goes back to the default (and to scale 2).
    static void setResourceDirectories(std::vector<std::filesystem::path>);
    static std::vector<std::filesystem::path> resourceDirectories();
    // The scale named() prefers; the screen sets it (2 by default).
    static void setPreferredScale(double);
    static double preferredScale();

    ~Image() override;

    Size size() const;
    double scale() const { return m_scale; }
    int pixelWidth() const;
    int pixelHeight() const;
    // Empty unless made by resizableImage(): the parts of the image, in points, that keep their
    // size while the middle stretches.
    const EdgeInsets& capInsets() const { return m_capInsets; }
    bool isResizable() const { return m_resizable; }

    // The same pixels with cap insets; drawing it into a rect stretches only the middle.
    std::shared_ptr<Image> resizableImage(const EdgeInsets& capInsets) const;
    // The image's shape (its alpha) filled with `color`: how template pictures take a tint.
    std::shared_ptr<Image> withTint(const Color&) const;
    // The part inside `rect` (in points, clipped to the image); nullptr when nothing is left.
    std::shared_ptr<Image> cropped(const Rect& rect) const;
    // Redrawn at `size` points (same scale), smoothly filtered.
    std::shared_ptr<Image> scaled(Size size) const;
    // The same pixels at another scale (so another size in points).
    std::shared_ptr<Image> withScale(double scale) const;

    // The colour of one pixel (not premultiplied); clear outside the image.
    Color pixelColor(int x, int y) const;
    // The bytes the image's pixels take.
    std::size_t pixelBytes() const;
    // Premultiplied ARGB32 pixels (see fromPixels) and the bytes per row.
    const std::uint8_t* pixelData() const;
    int stride() const;

    // PNG encoding; empty on failure.
    std::string pngData() const;
    // Writes the PNG atomically; false (logged) on failure.
    [[nodiscard]] bool writePng(const std::filesystem::path&) const;

    // Internal to the graphics library: the Cairo surface, owned by the image.
    struct Impl;
    const Impl& impl() const { return *m_impl; }
    // Internal: takes an Impl made by the graphics library.
    Image(std::unique_ptr<Impl>, double scale);

private:
    std::unique_ptr<Impl> m_impl;
    double m_scale { 1 };
    EdgeInsets m_capInsets;
    bool m_resizable { false };
};

} // namespace platform
