/*
 * Spreads alpha by running a sliding box average along the rows and then down the columns, once
 * for each of three radii derived from sigma. Both directions share one routine, which differs
 * only in its step between samples, and one scratch buffer, which is resized for each line. The
 * margin sums the same radii, so it follows the blur's real reach.
 */
#include "platform/graphics/Blur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace platform {

namespace {

constexpr int kPasses = 3;

// Box widths whose three passes have the variance of a Gaussian of `sigma`.
std::array<int, kPasses> boxRadii(double sigma)
{
    // With sigma 2, ideal is about 4.12, so the odd widths are 3 and 5; m is 1.5, rounded to 2,
    // giving radii 1, 1, 2.
    double ideal = std::sqrt(12 * sigma * sigma / kPasses + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    int upper = lower + 2;
    double m = (12 * sigma * sigma - kPasses * lower * lower - 4 * kPasses * lower - 3 * kPasses)
        / (-4.0 * lower - 4);
    int lowerCount = static_cast<int>(std::lround(m));
    std::array<int, kPasses> radii {};
    for (int i = 0; i < kPasses; ++i)
        radii[i] = ((i < lowerCount ? lower : upper) - 1) / 2;
    return radii;
}

// One box pass over `count` samples `step` bytes apart, through `scratch`.
void boxPass(std::uint8_t* line, int count, int step, int radius, std::vector<std::uint8_t>& scratch)
{
    if (radius <= 0)
        return;
    // Results overwrite the line while later windows still need the old samples, so they are read
    // from a copy.
    scratch.resize(count);
    for (int i = 0; i < count; ++i)
        scratch[i] = line[i * step];
    const int window = 2 * radius + 1;
    int sum = 0;
    for (int i = 0; i < std::min(radius, count); ++i)
        sum += scratch[i];
    for (int i = 0; i < count; ++i) {
        int enter = i + radius;
        int leave = i - radius - 1;
        if (enter < count)
            sum += scratch[enter];
        if (leave >= 0)
            sum -= scratch[leave];
        // The divisor stays the full window even near the ends, so missing samples count as zero;
        // adding half of it rounds to nearest.
        line[i * step] = static_cast<std::uint8_t>((sum + window / 2) / window);
    }
}

} // namespace

int blurMargin(double sigma)
{
    if (sigma <= 0)
        return 0;
    int margin = 0;
    for (int r : boxRadii(sigma))
        margin += r;
    return margin + 1;
}

void blurAlpha(std::uint8_t* pixels, int width, int height, int stride, double sigma)
{
    if (sigma <= 0 || width <= 0 || height <= 0)
        return;
    std::vector<std::uint8_t> scratch;
    for (int radius : boxRadii(sigma)) {
        for (int y = 0; y < height; ++y)
            boxPass(pixels + y * stride, width, 1, radius, scratch);
        for (int x = 0; x < width; ++x)
            boxPass(pixels + x, height, stride, radius, scratch);
    }
}

} // namespace platform
