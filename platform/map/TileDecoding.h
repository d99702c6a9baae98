#pragma once

// Decoding the body of a raster tile: PNG or baseline/progressive JPEG, told by its first bytes.
// The picture's size is read from its header first, so that a body claiming a huge picture is
// refused before any pixel is decoded. Any thread.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace platform {
class Image;
}

namespace platform::map {

// The largest edge of a tile picture, in pixels: tiles for screens of scale up to 4.
inline constexpr int kMaxTileEdgePixels = 1024;

// What the bytes of a tile decode to: a picture with pixels, or none and the reason.
struct DecodedTile {
    std::shared_ptr<const Image> image;
    std::string failure; // Empty when `image` is set.
};

// Decodes a tile's body of at most `maxBytes` bytes into a picture at scale 1, of at most
// kMaxTileEdgePixels a side; an opaque one is held in 16 bits a pixel (Image::compactedIfOpaque).
DecodedTile decodeTile(std::string_view bytes, std::size_t maxBytes);
// The same for any picture of at most `maxEdgePixels` a side (a photo the rider picks).
DecodedTile decodePicture(std::string_view bytes, std::size_t maxBytes, int maxEdgePixels);

} // namespace platform::map
