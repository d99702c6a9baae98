/*
 * Checks the image helpers by drawing small two-colour bitmaps, running one helper on each and
 * reading back size, scale and single pixels. Solid colour halves make orientation visible: which
 * colour ends up on which side tells how the picture was turned. Sampled pixels lie away from the
 * colour seams, so smoothing during a resize cannot decide a result. Helpers that can give no
 * image are checked for an empty result as well.
 */
#include "rider/UI/ImageAdditions.h"

#include "support/PlatformTest.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

namespace {

using platform::Color;
using platform::Image;
using platform::Size;
using rider::ImageOrientation;

// `size` pixels at scale 1: the top half red, the bottom half blue.
std::shared_ptr<Image> twoTone(Size size, double scale = 1)
{
    // Dividing by the scale keeps the bitmap at the requested pixel size: 40 by 20 at scale 2 is
    // drawn as 20 by 10 points, with the red half 5 points high.
    return Image::draw({ size.width / scale, size.height / scale }, scale, [&](platform::Context& c) {
        c.fillRect({ 0, 0, size.width / scale, size.height / scale / 2 }, Color::red());
        c.fillRect(
            { 0, size.height / scale / 2, size.width / scale, size.height / scale / 2 }, Color::blue());
    });
}

class ImageAdditionsTest : public tavo::test::PlatformTest { };

TEST_F(ImageAdditionsTest, ScalingFitsWithoutEverEnlarging)
{
    struct Case {
        Size bitmap;
        Size requested;
        Size expected;
    };
    // The smaller of the two side ratios wins, capped at 1. For 1000 by 500 into 200 by 200 the
    // ratios are 0.2 and 0.4, giving 200 by 100; into 2000 by 2000 they are 2 and 4, so the size
    // stays as it was.
    const Case cases[] = {
        { { 1000, 500 }, { 200, 200 }, { 200, 100 } },
        { { 1000, 500 }, { 2000, 2000 }, { 1000, 500 } },
        { { 500, 1000 }, { 200, 200 }, { 100, 200 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bitmap) + " into " + testing::PrintToString(c.requested));
        auto scaled = rider::imageScaledToSize(*twoTone(c.bitmap), c.requested);
        ASSERT_TRUE(scaled);
        EXPECT_EQ(scaled->size(), c.expected);
        EXPECT_EQ(scaled->scale(), 1);
    }
}

TEST_F(ImageAdditionsTest, ScalingTurnsSidewaysPicturesUpright)
{
    // A picture that must turn a quarter clockwise: its upright canvas swaps width and height,
    // and what was the bitmap's top (red) ends on the right.
    auto scaled = rider::imageScaledToSize(*twoTone({ 40, 20 }), { 100, 100 }, ImageOrientation::Right);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->size(), Size(20, 40));
    // The seam now runs down the middle at x = 10, so 17 and 2 are well inside the two halves.
    EXPECT_EQ(scaled->pixelColor(17, 20), Color::red());
    EXPECT_EQ(scaled->pixelColor(2, 20), Color::blue());
    // A value outside the enumeration must throw rather than be treated as some default
    // orientation.
    EXPECT_THROW(rider::imageScaledToSize(*twoTone({ 4, 4 }), { 2, 2 }, static_cast<ImageOrientation>(42)),
        std::logic_error);
}

TEST_F(ImageAdditionsTest, SquareThumbnailCropsTheCentre)
{
    // 300 x 400 points at scale 2: the centred square starts 50 points down.
    auto image = Image::draw({ 300, 400 }, 2, [](platform::Context& c) {
        c.fillRect({ 0, 0, 300, 50 }, Color::red());
        c.fillRect({ 0, 50, 300, 300 }, Color::green());
        c.fillRect({ 0, 350, 300, 50 }, Color::red());
    });
    // The square takes the full width of 300, so (400 - 300) / 2 = 50 points are cut from the top
    // and from the bottom, exactly the red bands.
    auto square = rider::squareImageWithWidth(*image, 100);
    ASSERT_TRUE(square);
    EXPECT_EQ(square->size(), Size(100, 100));
    EXPECT_EQ(square->pixelColor(50, 1), Color::green()) << "no red from above the square";
    EXPECT_EQ(square->pixelColor(50, 98), Color::green());

    // The crop rectangle is in points, not pixels: the result measures 300 by 300 points at scale
    // 2.
    auto cropped = rider::imageWithCropRect(*image, { 0, 50, 300, 300 });
    ASSERT_TRUE(cropped);
    EXPECT_EQ(cropped->size(), Size(300, 300));
    EXPECT_EQ(cropped->scale(), 2) << "keeps the scale";
}

TEST_F(ImageAdditionsTest, FixedOrientationRotatesOrGivesUpOnMirrors)
{
    auto image = twoTone({ 20, 10 });
    auto up = rider::imageWithFixedOrientation(*image, ImageOrientation::Up);
    ASSERT_TRUE(up);
    // Even when nothing has to be turned, the caller gets a new image and not the one passed in.
    EXPECT_NE(up.get(), image.get());
    EXPECT_EQ(up->size(), image->size());
    EXPECT_FALSE(rider::imageWithFixedOrientation(*image, ImageOrientation::UpMirrored));
    EXPECT_FALSE(rider::imageWithFixedOrientation(*image, ImageOrientation::LeftMirrored));

    auto down = rider::imageWithFixedOrientation(*image, ImageOrientation::Down);
    ASSERT_TRUE(down);
    // In the 20 by 10 source rows 0 to 4 are red and 5 to 9 blue; a half turn puts blue at row 1
    // and red at row 8.
    EXPECT_EQ(down->pixelColor(10, 1), Color::blue()) << "upside down";
    EXPECT_EQ(down->pixelColor(10, 8), Color::red());
}

TEST_F(ImageAdditionsTest, TintKeepsTransparency)
{
    // Pixels are read at scale 2: the filled 2 points are columns 0 to 3 of 8, so x = 1 is inside
    // the dot and x = 6 in the clear part.
    auto dot = Image::draw({ 4, 4 }, 2, [](platform::Context& c) {
        c.fillRect({ 0, 0, 2, 4 }, Color::black());
    });
    auto tinted = rider::imageWithTintColor(*dot, Color::green());
    ASSERT_TRUE(tinted);
    EXPECT_EQ(tinted->size(), dot->size());
    EXPECT_EQ(tinted->scale(), 2);
    EXPECT_EQ(tinted->pixelColor(1, 1), Color::green());
    EXPECT_TRUE(tinted->pixelColor(6, 1).isClear());

    auto swatch = rider::imageWithColor(Color::red());
    EXPECT_EQ(swatch->size(), Size(1, 1));
    EXPECT_EQ(swatch->pixelColor(0, 0), Color::red());
    // An unknown image name gives an empty result, not an exception.
    EXPECT_FALSE(rider::imageNamedWithTintColor("no_such_image", Color::red()));
}

} // namespace
