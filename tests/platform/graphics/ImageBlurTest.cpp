/*
 * Checks blurring, saturation and tinting of an image by sampling single pixels of the result.
 * Most tests start from a two-colour picture whose sharp seam shows any blur, while its flat areas
 * show colour changes alone. Sizes are given in points but pixels are read by pixel index, so the
 * coordinates depend on the scale of the picture.
 */
#include "platform/graphics/ImageBlur.h"

#include "support/PlatformTest.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include <cmath>

namespace platform {
namespace {

class ImageBlurTest : public tavo::test::PlatformTest { };

// 20 x 10 points: the left half red, the right half blue.
std::shared_ptr<Image> halves(double scale)
{
    return Image::draw({ 20, 10 }, scale, [](Context& c) {
        c.fillRect({ 0, 0, 10, 10 }, Color::red());
        c.fillRect({ 10, 0, 10, 10 }, Color::blue());
    });
}

void expectNear(const Color& actual, const Color& expected, double tolerance = 0.02)
{
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

TEST_F(ImageBlurTest, SoftensEdgesButKeepsSizeScaleAndBorders)
{
    auto image = halves(2);
    auto blurred = blurredImage(*image, { .radius = 2 });
    EXPECT_EQ(blurred->size(), image->size());
    EXPECT_EQ(blurred->scale(), 2);
    // Far from the seam nothing changes, corners included: the edges are not faded.
    expectNear(blurred->pixelColor(0, 0), Color::red());
    // At scale 2 the picture is 40 x 20 pixels, so this is the last one.
    expectNear(blurred->pixelColor(39, 19), Color::blue());
    // At the seam the two colours mix.
    auto seam = blurred->pixelColor(19, 10);
    // Column 19 is the last red one before the seam at 20, so red still outweighs the blue that
    // has spread into it.
    EXPECT_GT(seam.b, 0.2);
    EXPECT_GT(seam.r, 0.5);
    EXPECT_NEAR(seam.a, 1, 0.01);
}

TEST_F(ImageBlurTest, NoRadiusNoTintAndUnitSaturationChangeNothing)
{
    auto image = halves(1);
    auto same = blurredImage(*image, { .radius = 0, .tint = Color::white(1, 0), .saturation = 1 });
    // Columns 9 and 10 lie on either side of the seam, where even a slight blur would show; the
    // comparison is exact.
    for (auto [x, y] : { std::pair { 0, 0 }, std::pair { 9, 5 }, std::pair { 10, 5 }, std::pair { 19, 9 } })
        EXPECT_EQ(same->pixelColor(x, y), image->pixelColor(x, y));
}

TEST_F(ImageBlurTest, SaturationAndTint)
{
    auto image = halves(1);
    auto grey = blurredImage(*image, { .saturation = 0 })->pixelColor(2, 2);
    // Equal channels mean grey; how light the grey is stays open.
    EXPECT_NEAR(grey.r, grey.g, 0.01);
    EXPECT_NEAR(grey.g, grey.b, 0.01);
    auto tinted = blurredImage(*image, { .tint = Color::white(1, 0.5) })->pixelColor(2, 2);
    // Half-opaque white over red leaves red at 1 and lifts green and blue from 0 to 0.5.
    expectNear(tinted, Color::rgb(1, 0.5, 0.5));
}

TEST_F(ImageBlurTest, AnEmptyImageStaysEmpty)
{
    auto empty = Image::draw({ 0, 0 }, 1, [](Context&) {});
    ASSERT_NE(empty, nullptr);
    auto blurred = blurredImage(*empty, { .radius = 2 });
    // Empty input gives an empty image, not null, so callers can read the result's size.
    ASSERT_NE(blurred, nullptr);
    EXPECT_EQ(blurred->pixelWidth(), 0);
}

} // namespace
} // namespace platform
