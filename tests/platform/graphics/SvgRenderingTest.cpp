/*
 * Renders a tiny SVG from memory and from a file, with the usual library and with one that cannot
 * be loaded. The library choice is shared by the whole process, so the fixture restores the
 * default after each test, even one that stops at a failed assertion.
 */
#include "platform/graphics/SvgRendering.h"

#include "platform/graphics/Image.h"
#include "support/PlatformTest.h"

#include <fstream>

namespace platform {
namespace {

constexpr std::string_view kPictureSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="6" height="4">
<rect width="3" height="4" fill="#ff0000"/></svg>)";

class SvgRenderingTest : public tavo::test::PlatformTest {
protected:
    ~SvgRenderingTest() override { useSvgLibraryForTesting({}); }
};

TEST_F(SvgRenderingTest, OpensTheLibraryAtTheFirstPicture)
{
    auto image = renderSvgData(kPictureSvg, 2);
    ASSERT_TRUE(image);
    // 6 by 4 units at scale 2 give 12 by 8 pixels, and pixel (1, 1) lies in the red left half.
    EXPECT_EQ(image->pixelWidth(), 12);
    EXPECT_EQ(image->pixelHeight(), 8);
    EXPECT_EQ(image->pixelColor(1, 1), Color::rgb(1, 0, 0));
}

TEST_F(SvgRenderingTest, WithoutTheLibraryEveryPictureIsMissingAndTheCauseIsLoggedOnce)
{
    useSvgLibraryForTesting("libtavo-no-such-svg-library.so.2");
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is read.
    std::ofstream(dataDir() / "badge.svg") << kPictureSvg;
    const auto before = loggedLines().size();
    EXPECT_FALSE(renderSvgData(kPictureSvg, 1));
    EXPECT_FALSE(renderSvgFile(dataDir() / "badge.svg", 2));
    EXPECT_FALSE(Image::fromData(kPictureSvg, 1));
    const auto lines = loggedLines();
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_NE(lines.back().find("cannot load libtavo-no-such-svg-library.so.2: "), std::string::npos) << lines.back();

    useSvgLibraryForTesting({});
    EXPECT_TRUE(renderSvgFile(dataDir() / "badge.svg", 2)) << "back to the library";
}

} // namespace
} // namespace platform
