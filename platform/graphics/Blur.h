#pragma once

// A Gaussian blur of an 8-bit alpha bitmap, approximated by three box blurs in each direction
// (within a few per cent of the true curve, at a cost independent of the radius). Shadows use
// it; any thread may call it on its own buffer.

#include <cstdint>

namespace platform {

// Blurs `pixels` (one byte per pixel, rows of `stride` bytes) in place with standard deviation
// `sigma` in pixels. Pixels outside the bitmap count as transparent, so leave a margin of
// blurMargin(sigma) around the shape to keep its soft edge whole.
void blurAlpha(std::uint8_t* pixels, int width, int height, int stride, double sigma);

// How far, in pixels, the blur spreads a shape.
int blurMargin(double sigma);

} // namespace platform
