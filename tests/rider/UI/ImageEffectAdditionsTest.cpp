/*
 * Checks two image effects: a noise overlay added as a subview of an image view, and a blur that
 * returns a new image. The overlay is tested through its frame, its pattern background and a
 * rendered snapshot. The blur is tested by comparing pixels far from and right at a colour seam.
 */
#include "rider/UI/ImageEffectAdditions.h"

#include "rider/UI/RQColor.h"

#include "KitSnapshots.h"
#include "support/PlatformTest.h"
#include "support/Snapshots.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Renderer.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using platform::Color;
using platform::Image;

class ImageEffectAdditionsTest : public tavo::test::PlatformTest { };

TEST_F(ImageEffectAdditionsTest, NoiseCoversTheImageViewAndFollowsItsSize)
{
    auto imageView
        = platform::ImageView::create(Image::withColor(rider::RQColor::tavoAccentBlue100(), { 120, 80 }, 2));
    imageView->setFrame({ 0, 0, 120, 80 });
    auto noise = rider::addNoisePattern(*imageView);
    ASSERT_EQ(noise->superview().get(), imageView.get());
    EXPECT_EQ(noise->frame(), imageView->bounds());
    ASSERT_NE(noise->backgroundColor().pattern, nullptr);
    // The pattern must let the picture show through, since the overlay covers the whole image
    // view.
    EXPECT_FALSE(noise->backgroundColor().isOpaque());

    tavo::test::expectLooksLike(
        *platform::Renderer::renderView(*imageView), tavo::test::kitSnapshots(), "noise_pattern.png");

    imageView->setFrame({ 0, 0, 200, 150 });
    // The overlay is expected to follow the new size once layout has run, so layout is forced
    // before the frames are compared.
    imageView->layoutIfNeeded();
    EXPECT_EQ(noise->frame(), imageView->bounds());
}

TEST_F(ImageEffectAdditionsTest, StandardBlurKeepsSizeScaleAndColours)
{
    const Color pink = Color::rgb(0.9, 0.2, 0.5);
    auto image = Image::draw({ 30, 20 }, 2, [&](platform::Context& c) {
        c.fillRect({ 0, 0, 15, 20 }, pink);
        c.fillRect({ 15, 0, 15, 20 }, rider::RQColor::tavoBlack100());
    });
    auto blurred = rider::applyTavoBlurEffect(*image);
    EXPECT_EQ(blurred->size(), image->size());
    EXPECT_EQ(blurred->scale(), image->scale());
    // Away from the seam: neither tinted nor desaturated.
    auto far = blurred->pixelColor(2, 20);
    // The seam is at pixel column 30 of 60, so column 2 should keep its colour; the small
    // tolerance allows for rounding.
    EXPECT_NEAR(far.r, pink.r, 0.02);
    EXPECT_NEAR(far.g, pink.g, 0.02);
    EXPECT_NEAR(far.b, pink.b, 0.02);
    EXPECT_NEAR(far.a, 1, 0.01);
    // At the seam, softened.
    EXPECT_NE(blurred->pixelColor(29, 20), image->pixelColor(29, 20));
}

} // namespace
