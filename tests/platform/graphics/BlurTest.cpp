#include "platform/graphics/Blur.h"

#include "support/PlatformTest.h"

#include <cmath>
#include <numeric>
#include <vector>

namespace platform {
namespace {

class BlurTest : public tavo::test::PlatformTest { };

TEST_F(BlurTest, SpreadsAPointSymmetricallyAndKeepsItsWeight)
{
    const int size = 61;
    std::vector<std::uint8_t> pixels(size * size, 0);
    for (int y = 28; y <= 32; ++y)
        for (int x = 28; x <= 32; ++x)
            pixels[y * size + x] = 255;
    const int before = std::accumulate(pixels.begin(), pixels.end(), 0);
    blurAlpha(pixels.data(), size, size, size, 4);
    auto at = [&](int x, int y) { return static_cast<int>(pixels[y * size + x]); };
    EXPECT_EQ(at(30 - 6, 30), at(30 + 6, 30));
    EXPECT_EQ(at(30, 30 - 6), at(30, 30 + 6));
    EXPECT_EQ(at(30 - 6, 30), at(30, 30 - 6));
    EXPECT_LT(at(30, 30), 255);
    EXPECT_GT(at(30, 30), at(34, 30));
    EXPECT_GT(at(34, 30), at(38, 30));
    EXPECT_EQ(at(30 + blurMargin(4) + 3, 30), 0);
    const int after = std::accumulate(pixels.begin(), pixels.end(), 0);
    EXPECT_NEAR(after, before, before * 0.03);
}

TEST_F(BlurTest, AStraightEdgeBlursToAGaussianRamp)
{
    // Left half covered: the 50 % level stays at the edge and the ramp follows the Gaussian's
    // integral. Rows far from the top and bottom see no vertical change.
    const int width = 100;
    const int height = 61;
    const double sigma = 5;
    std::vector<std::uint8_t> pixels(width * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 50; ++x)
            pixels[y * width + x] = 255;
    blurAlpha(pixels.data(), width, height, width, sigma);
    auto value = [&](int x) { return pixels[30 * width + x] / 255.0; };
    EXPECT_NEAR(value(49), 0.5, 0.1);
    EXPECT_NEAR(value(50 - 10), 0.98, 0.03);
    EXPECT_NEAR(value(50 + 10), 0.02, 0.03);
    // std::erfc gives the true curve: within a few per cent one sigma out.
    EXPECT_NEAR(value(50 + 5), 0.5 * std::erfc((5.5) / (sigma * std::sqrt(2.0))), 0.04);
}

TEST_F(BlurTest, NoBlurLeavesThePixels)
{
    std::vector<std::uint8_t> pixels { 0, 255, 0, 128 };
    blurAlpha(pixels.data(), 4, 1, 4, 0);
    EXPECT_EQ(pixels, (std::vector<std::uint8_t> { 0, 255, 0, 128 }));
    EXPECT_EQ(blurMargin(0), 0);
    EXPECT_GE(blurMargin(4), 8);
}

} // namespace
} // namespace platform
