/*
 * Makes new pictures from given ones by cropping, turning, scaling, squaring or tinting, and
 * leaves the source as it was. The drawing functions paint the source on a fresh canvas through a
 * context whose transform is set up first. squareImageWithWidth chains the crop and the scaling,
 * and the functions that load by name add one step to the loaded picture. Several results can be
 * null, so callers have to check.
 */
#include "rider/UI/ImageAdditions.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace rider {

namespace {

// A quarter turn, mirrored or not, swaps the width and height of the upright canvas.
bool isSideways(ImageOrientation orientation)
{
    switch (orientation) {
    case ImageOrientation::Left:
    case ImageOrientation::Right:
    case ImageOrientation::LeftMirrored:
    case ImageOrientation::RightMirrored:
        return true;
    default:
        return false;
    }
}

// Maps the bitmap (w x h pixels) onto its upright canvas, in top-left coordinates.
platform::AffineTransform uprightTransform(ImageOrientation orientation, double w, double h)
{
    // Each matrix { a, b, c, d, tx, ty } maps (x, y) to (ax + cy + tx, bx + dy + ty). The offsets
    // bring the turned bitmap back to coordinates from 0 up: with Down and 4 x 2 pixels, (0, 0)
    // goes to (4, 2) and (4, 2) to (0, 0).
    switch (orientation) {
    case ImageOrientation::Up:
        return platform::AffineTransform::identity();
    case ImageOrientation::Down:
        return { -1, 0, 0, -1, w, h };
    case ImageOrientation::Left: // Turned a quarter counter-clockwise: (x, y) -> (y, w - x).
        return { 0, -1, 1, 0, 0, w };
    case ImageOrientation::Right: // A quarter clockwise: (x, y) -> (h - y, x).
        return { 0, 1, -1, 0, h, 0 };
    case ImageOrientation::UpMirrored:
        return { -1, 0, 0, 1, w, 0 };
    case ImageOrientation::DownMirrored:
        return { 1, 0, 0, -1, 0, h };
    case ImageOrientation::LeftMirrored:
        return { 0, -1, -1, 0, h, w };
    case ImageOrientation::RightMirrored:
        return { 0, 1, 1, 0, 0, 0 };
    }
    throw std::logic_error("Invalid image orientation");
}

} // namespace

std::shared_ptr<platform::Image> imageWithCropRect(const platform::Image& image, const platform::Rect& rect)
{
    if (image.scale() > 1)
        return image.cropped(rect);
    // At scale 1 or below the rectangle is taken as pixels.
    double s = image.scale() > 0 ? image.scale() : 1;
    // At scale 0.5 a width of 10 pixels becomes 20; a scale of 0 or less counts as 1, which avoids
    // dividing by zero.
    return image.cropped({ rect.x() / s, rect.y() / s, rect.width() / s, rect.height() / s });
}

std::shared_ptr<platform::Image> imageRotatedByDegrees(const platform::Image& image, float degrees)
{
    double radians = double(degrees) * std::numbers::pi / 180.0;
    platform::Size size = image.size();
    platform::Rect box = platform::Rect({}, size).applying(platform::AffineTransform::rotation(radians));
    platform::Size rotated { box.width(), box.height() };
    return platform::Image::draw(size, 1, [&](platform::Context& context) {
        // The origin moves to the middle before the turn, so that the picture turns about its
        // centre and not its corner.
        context.translate(size.width / 2, size.height / 2);
        context.rotate(radians);
        context.drawImage(image, { -rotated.width / 2, -rotated.height / 2, rotated.width, rotated.height });
    });
}

std::shared_ptr<platform::Image> imageScaledToSize(
    const platform::Image& image, platform::Size requested, ImageOrientation orientation)
{
    double w = image.pixelWidth();
    double h = image.pixelHeight();
    auto transform = uprightTransform(orientation, w, h);
    platform::Size fitted { w, h };
    // A request at least as large as the bitmap both ways leaves its pixel size alone. Otherwise
    // the longer side takes its requested length and the other follows from the ratio: 400 x 200
    // asked for 100 x 100 becomes 100 x 50, with f = 0.25.
    if (!(requested.width >= w && requested.height >= h)) {
        double ratio = w / h;
        fitted = ratio > 1 ? platform::Size { requested.width, requested.width / ratio }
                           : platform::Size { requested.height * ratio, requested.height };
    }
    double f = fitted.width / w;
    platform::Size canvas = isSideways(orientation) ? platform::Size { fitted.height, fitted.width } : fitted;
    return platform::Image::draw(canvas, 1, [&](platform::Context& context) {
        // The transform's offsets are in full bitmap pixels, so the scale is set first and shrinks
        // what the transform yields. With Right and 400 x 200 at f = 0.25, (0, 0) goes to (200, 0)
        // and then to (50, 0), the top right corner of the 50 x 100 canvas.
        context.scaleBy(f, f);
        context.concat(transform);
        context.drawImage(image, { 0, 0, w, h });
    });
}

std::shared_ptr<platform::Image> imageWithFixedOrientation(
    const platform::Image& image, ImageOrientation orientation)
{
    switch (orientation) {
    case ImageOrientation::Up:
        return image.withScale(image.scale());
    case ImageOrientation::Right:
        return imageRotatedByDegrees(image, 90);
    case ImageOrientation::Down:
        return imageRotatedByDegrees(image, 180);
    case ImageOrientation::Left:
        return imageRotatedByDegrees(image, -90);
    default:
        // Mirrored orientations are not handled here and give null.
        return nullptr;
    }
}

std::shared_ptr<platform::Image> squareImageWithWidth(
    const platform::Image& image, double width, ImageOrientation orientation)
{
    platform::Size size = image.size();
    bool upright = orientation == ImageOrientation::Up || orientation == ImageOrientation::Down;
    platform::Rect crop;
    // The longer side loses equal parts at both ends, in whole numbers: an upright 100 x 151 gives
    // side 100 and offset 25, trimmed from 25.5.
    if (size.height > size.width) {
        double side = std::trunc(size.width);
        double offset = std::trunc((size.height - side) * 0.5);
        crop = upright ? platform::Rect { 0, offset, side, side } : platform::Rect { offset, 0, side, side };
    } else {
        double side = std::trunc(size.height);
        double offset = std::trunc((size.width - side) * 0.5);
        crop = upright ? platform::Rect { offset, 0, side, side } : platform::Rect { 0, offset, side, side };
    }
    auto square = imageWithCropRect(image, crop);
    // A crop with fewer pixels than `width` keeps its size, since imageScaledToSize does not
    // enlarge it.
    return square ? imageScaledToSize(*square, { width, width }, orientation) : nullptr;
}

std::shared_ptr<platform::Image> imageWithColor(const platform::Color& color)
{
    return platform::Image::withColor(color);
}

std::shared_ptr<platform::Image> resizableImageNamed(std::string_view name, const platform::EdgeInsets& capInsets)
{
    auto image = platform::Image::named(name);
    return image ? image->resizableImage(capInsets) : nullptr;
}

std::shared_ptr<platform::Image> imageNamedWithTintColor(std::string_view name, const platform::Color& color)
{
    auto image = platform::Image::named(name);
    return image ? imageWithTintColor(*image, color) : nullptr;
}

std::shared_ptr<platform::Image> imageWithTintColor(
    const platform::Image& image, const platform::Color& color)
{
    platform::Size size = image.size();
    return platform::Image::draw(size, image.scale(), [&](platform::Context& context) {
        context.drawImage(image, { {}, size });
        // SourceAtop paints only where something is already drawn and keeps its alpha, so the
        // picture must come first; the colour then takes on its shape, and clear areas stay clear.
        context.setBlendMode(platform::BlendMode::SourceAtop);
        context.fillRect({ {}, size }, color);
    });
}

} // namespace rider
