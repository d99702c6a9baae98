#pragma once

// Image work the screens share: cropping, upright scaling that never enlarges, rotation, square
// thumbnails, solid-colour images and tinting. Our bitmaps are stored upright; a picture taken
// from a camera may come with the orientation it must be turned by to stand upright, which the
// functions that care about it take as an argument (Up for everything loaded from files).
// Main thread only (drawing).

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <string_view>

namespace platform {
class Image;
}

namespace rider {

// How a bitmap must be turned to stand upright.
enum class ImageOrientation { Up, Down, Left, Right, UpMirrored, DownMirrored, LeftMirrored, RightMirrored };

// The part of the bitmap inside `rect` (points; multiplied by the scale when above 1), at the
// image's scale; nullptr when nothing is inside.
std::shared_ptr<platform::Image> imageWithCropRect(const platform::Image&, const platform::Rect& rect);
// Rotated by `degrees` (clockwise) on a canvas of the image's own size in points at scale 1,
// the bitmap stretched over the rotated bounding box so that quarter turns fill the canvas.
std::shared_ptr<platform::Image> imageRotatedByDegrees(const platform::Image&, float degrees);
// Redrawn upright at scale 1, fitted into `size` keeping its proportions and never enlarged.
// Throws std::logic_error ("Invalid image orientation") for an orientation outside the eight.
std::shared_ptr<platform::Image> imageScaledToSize(
    const platform::Image&, platform::Size size, ImageOrientation = ImageOrientation::Up);
// An upright copy: the same bitmap for Up, a rotation for Down, Left and Right; nullptr for the
// mirrored orientations.
std::shared_ptr<platform::Image> imageWithFixedOrientation(const platform::Image&, ImageOrientation);
// The centred square on the shorter side, scaled to `width` by `width`.
std::shared_ptr<platform::Image> squareImageWithWidth(
    const platform::Image&, double width, ImageOrientation = ImageOrientation::Up);
// A 1 x 1 image of the colour.
std::shared_ptr<platform::Image> imageWithColor(const platform::Color&);
// The named image made stretchable with `capInsets`; nullptr when there is no such image, so that a
// missing picture leaves its place empty instead of bringing the screen down.
std::shared_ptr<platform::Image> resizableImageNamed(std::string_view name, const platform::EdgeInsets& capInsets);
// The named image tinted; nullptr when there is no such image.
std::shared_ptr<platform::Image> imageNamedWithTintColor(std::string_view name, const platform::Color&);
// Same size and scale: every visible pixel takes the colour and keeps its transparency.
std::shared_ptr<platform::Image> imageWithTintColor(const platform::Image&, const platform::Color&);

} // namespace rider
