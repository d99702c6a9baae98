#pragma once

// Pictures drawn from SVG documents by librsvg. The library (and libxml2 and the rest it pulls in)
// is opened at the first SVG to draw rather than linked: the bundled pictures come pre-rendered
// (RasterPack), so most runs never need it. When it cannot be opened, the reason is logged once
// and every SVG gives no picture. Thread-safe.
//
//   auto badge = platform::renderSvgFile(folder / "badge.svg", 2);   // nullptr (logged) on failure

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class Image;

// The SVG file at `scale`: its width and height in its own units are the image's size in points.
// nullptr when the file is missing (silently: callers probe for names), and, logged, when it
// cannot be read, is no SVG, has no usable size or is larger than an image may be.
std::shared_ptr<Image> renderSvgFile(const std::filesystem::path&, double scale);
// SVG bytes at `scale`. A document that declares a zero width or height gives an image zero pixels
// wide or high; nullptr when the bytes cannot be read or are too large.
std::shared_ptr<Image> renderSvgData(std::string_view bytes, double scale);

// Opens `fileName` in place of librsvg at the next SVG (and logs again if it fails); an empty name
// goes back to librsvg.
void useSvgLibraryForTesting(std::string fileName);

} // namespace platform
