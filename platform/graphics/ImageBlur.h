#pragma once

// A soft-focus copy of a picture, as behind frosted panels: a Gaussian-like blur of a radius in
// points, then an optional change of saturation and an optional tint laid over everything. Any
// thread (each call works on its own buffers).
//
//   auto frosted = platform::blurredImage(*snapshot, { .radius = 8, .tint = platform::Color::white(1, 0.3)
//   });

#include "platform/graphics/Color.h"

#include <memory>
#include <optional>

namespace platform {

class Image;

struct ImageBlurOptions {
    // Points; 0 leaves the pixels sharp.
    double radius { 0 };
    // Laid over the blurred picture with its own alpha; none (or an alpha of 0) adds nothing.
    std::optional<Color> tint {};
    // 1 keeps the colours, 0 makes them grey, above 1 strengthens them.
    double saturation { 1 };
};

// A new image of the same size and scale. The edge pixels are taken to continue past the border,
// so the blur does not darken or fade the picture's edges.
std::shared_ptr<Image> blurredImage(const Image&, const ImageBlurOptions&);

} // namespace platform
