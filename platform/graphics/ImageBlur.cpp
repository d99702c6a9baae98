/*
 * Copies a picture's pixels into a tightly packed buffer and alters that buffer in place, in a
 * fixed order: blur, saturation, then tint. The source image is only read, and a step whose option
 * would change nothing is skipped, so default options yield a plain copy. The pixels are treated
 * as premultiplied throughout, which is why the colour steps bound or scale them by alpha.
 */
#include "platform/graphics/ImageBlur.h"

#include "platform/graphics/Blur.h"
#include "platform/graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform {

namespace {

std::uint8_t clampByte(double v)
{
    // Rounds to nearest with halves away from zero, so 127.5 becomes 128; limiting before the cast
    // keeps the value from wrapping.
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

} // namespace

std::shared_ptr<Image> blurredImage(const Image& image, const ImageBlurOptions& options)
{
    const int width = image.pixelWidth();
    const int height = image.pixelHeight();
    const int stride = width * 4;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(stride) * std::max(height, 0));
    for (int y = 0; y < height; ++y)
        std::memcpy(out.data() + y * stride, image.pixelData() + y * image.stride(), stride);
    if (width <= 0 || height <= 0)
        return Image::fromPixels(width, height, out.data(), stride, image.scale());

    // The blur works in pixels: a radius of 8 points on an image of scale 2 gives a sigma of 16.
    const double sigma = options.radius * image.scale();
    if (sigma > 0) {
        // Each byte of the premultiplied words is one plane; blur each with its edges extended.
        const int margin = blurMargin(sigma);
        const int pw = width + 2 * margin;
        const int ph = height + 2 * margin;
        std::vector<std::uint8_t> plane(static_cast<std::size_t>(pw) * ph);
        for (int channel = 0; channel < 4; ++channel) {
            for (int y = 0; y < ph; ++y) {
                // With a margin of 3 and a width of 10, plane columns 0 to 3 all read column 0 and
                // columns 12 to 15 read column 9; rows work alike.
                int sy = std::clamp(y - margin, 0, height - 1);
                for (int x = 0; x < pw; ++x) {
                    int sx = std::clamp(x - margin, 0, width - 1);
                    plane[y * pw + x] = out[sy * stride + sx * 4 + channel];
                }
            }
            blurAlpha(plane.data(), pw, ph, pw, sigma);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x)
                    out[y * stride + x * 4 + channel] = plane[(y + margin) * pw + x + margin];
            }
        }
    }

    const bool saturate = options.saturation != 1;
    const double tintAlpha = options.tint ? std::clamp(options.tint->a, 0.0, 1.0) : 0;
    if (saturate || tintAlpha > 0) {
        // Rec. 709 luma weights, as the usual saturation matrix uses.
        const double s = options.saturation;
        const double lr = 0.2126, lg = 0.7152, lb = 0.0722;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                auto* p = out.data() + y * stride + x * 4;
                std::uint32_t word;
                std::memcpy(&word, p, 4);
                double a = (word >> 24) & 0xFF;
                double r = (word >> 16) & 0xFF;
                double g = (word >> 8) & 0xFF;
                double b = word & 0xFF;
                if (saturate) {
                    double luma = lr * r + lg * g + lb * b;
                    // A premultiplied channel may not exceed its alpha. Opaque pure red at
                    // saturation 2 has a luma of about 54, so red computes to 456 and is cut to
                    // 255, and green computes to -54 and is raised to 0.
                    r = std::clamp(luma + s * (r - luma), 0.0, a);
                    g = std::clamp(luma + s * (g - luma), 0.0, a);
                    b = std::clamp(luma + s * (b - luma), 0.0, a);
                }
                if (tintAlpha > 0) {
                    // Source-over with a tint that is not premultiplied yet. White at alpha 0.5
                    // over opaque black gives 127.5, stored as 128, and alpha stays 255.
                    r = options.tint->r * 255 * tintAlpha + r * (1 - tintAlpha);
                    g = options.tint->g * 255 * tintAlpha + g * (1 - tintAlpha);
                    b = options.tint->b * 255 * tintAlpha + b * (1 - tintAlpha);
                    a = 255 * tintAlpha + a * (1 - tintAlpha);
                }
                word = (std::uint32_t(clampByte(a)) << 24) | (std::uint32_t(clampByte(r)) << 16)
                    | (std::uint32_t(clampByte(g)) << 8) | clampByte(b);
                std::memcpy(p, &word, 4);
            }
        }
    }
    return Image::fromPixels(width, height, out.data(), stride, image.scale());
}

} // namespace platform
