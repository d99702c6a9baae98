#include "platform/graphics/Image.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/RasterPack.h"
#include "support/PlatformTest.h"

#include <fstream>
#include <memory>
#include <string>

namespace platform {
namespace {

class ImageTest : public tavo::test::PlatformTest {
protected:
    // A 20x10-point picture at scale 2: left half red, right half transparent, with a blue
    // 2-point frame, so crops, caps and tints have something to find.
    std::shared_ptr<Image> sample()
    {
        return Image::draw({ 20, 10 }, 2, [](Context& c) {
            c.fillRect({ 0, 0, 10, 10 }, Color::red());
            c.fillRect({ 0, 0, 20, 2 }, Color::blue());
            c.fillRect({ 0, 8, 20, 2 }, Color::blue());
        });
    }

    // An empty "images" folder, the only one named() searches.
    std::filesystem::path imagesFolder()
    {
        auto images = dataDir() / "images";
        std::filesystem::create_directories(images);
        Image::setResourceDirectories({ images });
        return images;
    }

    void writePicture(const std::filesystem::path& path, Color color, double scale)
    {
        ASSERT_TRUE(Image::withColor(color, { 4, 4 }, scale)->writePng(path));
    }
};

void expectPixelColor(const Color& actual, const Color& expected, double tolerance = 0.02)
{
    EXPECT_NEAR(actual.r, expected.r, tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.a, expected.a, tolerance) << actual << " vs " << expected;
}

TEST_F(ImageTest, SizeIsInPointsAndPixelsFollowTheScale)
{
    auto image = sample();
    EXPECT_EQ(image->size(), Size(20, 10));
    EXPECT_EQ(image->pixelWidth(), 40);
    EXPECT_EQ(image->pixelHeight(), 20);
    expectPixelColor(image->pixelColor(5, 10), Color::red());
    expectPixelColor(image->pixelColor(35, 10), Color::clear());
    expectPixelColor(image->pixelColor(35, 1), Color::blue());
    expectPixelColor(image->pixelColor(-1, 0), Color::clear());
    expectPixelColor(image->pixelColor(40, 0), Color::clear());
    EXPECT_EQ(image->withScale(1)->size(), Size(40, 20));
}

TEST_F(ImageTest, PngRoundTripKeepsPixelsAndScaleComesFromTheName)
{
    auto image = sample();
    auto path = dataDir() / "sample@2x.png";
    ASSERT_TRUE(image->writePng(path));
    auto loaded = Image::fromFile(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->scale(), 2);
    EXPECT_EQ(loaded->size(), image->size());
    for (auto [x, y] : { std::pair { 5, 10 }, { 35, 10 }, { 35, 1 }, { 0, 19 } }) {
        SCOPED_TRACE(x * 100 + y);
        expectPixelColor(loaded->pixelColor(x, y), image->pixelColor(x, y), 0.005);
    }
    EXPECT_EQ(Image::fromFile(path, 1)->size(), Size(40, 20));
    auto translucent = Image::withColor(Color::rgb(0.2, 0.4, 0.6, 0.5));
    expectPixelColor(Image::fromPngData(translucent->pngData())->pixelColor(0, 0), Color::rgb(0.2, 0.4, 0.6, 0.5));
}

// A 12x8-unit drawing with a red left half, for pictures received as bytes.
constexpr std::string_view kSvgForData = R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="8">
<rect width="6" height="8" fill="#ff0000"/></svg>)";

TEST_F(ImageTest, BrokenOrMissingPicturesGiveNothing)
{
    EXPECT_FALSE(Image::fromFile(dataDir() / "missing.png"));
    EXPECT_FALSE(Image::fromPngData("not a png at all"));
    auto png = sample()->pngData();
    EXPECT_FALSE(Image::fromPngData(std::string_view(png).substr(0, png.size() / 2))); // Cut short.
    EXPECT_FALSE(Image::named("no_such_picture"));
    std::ofstream(dataDir() / "plain-file") << "x";
    EXPECT_FALSE(sample()->writePng(dataDir() / "plain-file" / "picture.png")); // A file is no folder.
}

// `png` with the size its header declares changed, its checksum made right again: a picture that
// decodes as far as its size.
std::string withDeclaredSize(std::string png, std::uint32_t width, std::uint32_t height)
{
    auto put = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            png[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
    };
    put(16, width);
    put(20, height);
    std::uint32_t crc = 0xFFFFFFFF; // CRC-32 of the chunk's type and data, as PNG checks it.
    for (std::size_t i = 12; i < 29; ++i) {
        crc ^= static_cast<unsigned char>(png[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put(29, ~crc);
    return png;
}

TEST_F(ImageTest, FromDataTellsPngFromSvgByTheirBytes)
{
    auto png = Image::fromData(Image::withColor(Color::red(), { 3, 2 }, 1)->pngData(), 1);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->size(), Size(3, 2));
    expectPixelColor(png->pixelColor(1, 1), Color::red());

    const std::string withDeclaration = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n" + std::string(kSvgForData);
    const std::string afterSpace = "\n  " + std::string(kSvgForData);
    for (auto [svg, scale] : { std::pair { withDeclaration, 1.0 }, std::pair { afterSpace, 2.0 } }) {
        auto drawn = Image::fromData(svg, scale);
        ASSERT_TRUE(drawn);
        EXPECT_EQ(drawn->size(), Size(12, 8));
        EXPECT_EQ(drawn->pixelWidth(), static_cast<int>(12 * scale));
        expectPixelColor(
            drawn->pixelColor(static_cast<int>(3 * scale), static_cast<int>(5 * scale)), Color::red());
    }

    // A drawing that declares no width is empty, not broken: the caller decides what that means.
    auto empty = Image::fromData(R"(<svg xmlns="http://www.w3.org/2000/svg" width="0" height="4"/>)", 1);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->pixelWidth(), 0);
    EXPECT_EQ(empty->pixelHeight(), 4);
}

TEST_F(ImageTest, FromDataRefusesWhatIsNoPictureOrTooLarge)
{
    const std::string png = Image::withColor(Color::red(), { 3, 2 }, 1)->pngData();
    ASSERT_TRUE(Image::fromData(withDeclaredSize(png, 3, 2))); // The checksum is made right.
    const std::string cases[] = {
        "", "<html><body>Not found</body></html>", "{\"error\":\"no picture\"}",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><rect", // Cut short.
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="100000" height="100000"/>)",
        png.substr(0, png.size() / 2),
        withDeclaredSize(png, 100000, 100000), // 40 GB of pixels are never asked for.
        std::string("\xFF\xD8\xFF\xE0", 4), // A JPEG's start: not a format pictures come in here.
    };
    for (const auto& bytes : cases) {
        SCOPED_TRACE(bytes.substr(0, 40));
        EXPECT_FALSE(Image::fromData(bytes));
    }
    EXPECT_FALSE(Image::fromPngData(withDeclaredSize(png, 100000, 100000)));
}

TEST_F(ImageTest, NamedPrefersThePreferredScaleAndCaches)
{
    auto images = dataDir() / "images";
    std::filesystem::create_directories(images);
    writePicture(images / "pin.png", Color::red(), 1);
    writePicture(images / "pin@2x.png", Color::green(), 2);
    writePicture(images / "pin@3x.png", Color::blue(), 3);
    writePicture(images / "only1x.png", Color::red(), 1);
    Image::setResourceDirectories({ images });

    auto pin = Image::named("pin");
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->scale(), 2);
    EXPECT_EQ(pin->size(), Size(4, 4));
    expectPixelColor(pin->pixelColor(0, 0), Color::green());
    EXPECT_EQ(Image::named("pin.png"), pin); // Same cached image.
    EXPECT_EQ(Image::named("only1x")->scale(), 1);
    EXPECT_EQ(Image::named("pin@3x")->scale(), 3);

    Image::setPreferredScale(3);
    expectPixelColor(Image::named("pin")->pixelColor(0, 0), Color::blue());
}

// A 12x8-unit drawing: red on the left half, blue on the right, with a green 2-unit bar on top.
constexpr std::string_view kSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="8">
<rect width="6" height="8" fill="#ff0000"/><rect x="6" width="6" height="8" fill="#0000ff"/>
<rect width="12" height="2" fill="#00ff00"/></svg>)";

TEST_F(ImageTest, NamedRendersAnSvgAtThePreferredScale)
{
    auto images = imagesFolder();
    std::ofstream(images / "badge.svg") << kSvg;
    // Only a view box: its units are the points.
    std::ofstream(images / "boxed.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 5 3"><rect width="5" height="3" fill="#0000ff"/></svg>)";

    for (double scale : { 1.0, 2.0, 3.0 }) {
        SCOPED_TRACE(scale);
        Image::setPreferredScale(scale);
        for (std::string_view name : { "badge", "badge.svg" }) {
            SCOPED_TRACE(name);
            auto badge = Image::named(name);
            ASSERT_TRUE(badge);
            EXPECT_EQ(badge->scale(), scale);
            EXPECT_EQ(badge->size(), Size(12, 8));
            EXPECT_EQ(badge->pixelWidth(), static_cast<int>(12 * scale));
            EXPECT_EQ(badge->pixelHeight(), static_cast<int>(8 * scale));
            // Sampled in the middle of each drawn area, in points, converted to pixels.
            auto at = [&](double x, double y) {
                return badge->pixelColor(static_cast<int>(x * scale), static_cast<int>(y * scale));
            };
            expectPixelColor(at(3, 5), Color::red());
            expectPixelColor(at(9, 5), Color::blue());
            expectPixelColor(at(6.5, 1), Color::green());
        }
        auto boxed = Image::named("boxed");
        ASSERT_TRUE(boxed);
        EXPECT_EQ(boxed->size(), Size(5, 3));
        expectPixelColor(boxed->pixelColor(boxed->pixelWidth() / 2, boxed->pixelHeight() / 2), Color::blue());
    }
    EXPECT_EQ(Image::named("badge"), Image::named("badge.svg")); // Cached like PNGs.
}

TEST_F(ImageTest, NamedReadsWhatTheBuildRenderedBeforeRenderingTheSvg)
{
    auto images = imagesFolder();
    std::ofstream(images / "badge.svg") << kSvg;
    // Magenta where the SVG has red, so that the test sees which one was read.
    ASSERT_TRUE(writeFileAtomically(images / RasterPack::kFileName,
        RasterPack::encode({ { "badge", Image::withColor(Color::rgb(1, 0, 1), { 12, 8 }, 2) } })));

    auto badge = Image::named("badge");
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->scale(), 2);
    EXPECT_EQ(badge->size(), Size(12, 8));
    expectPixelColor(badge->pixelColor(6, 10), Color::rgb(1, 0, 1));

    Image::setPreferredScale(3); // Not in the pack: drawn from the SVG.
    badge = Image::named("badge");
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->scale(), 3);
    expectPixelColor(badge->pixelColor(9, 15), Color::red());
}

// A picture of the pack is decoded when it is first read or drawn; rows found damaged then give
// way to the SVG, as when the pack cannot be read at all.
TEST_F(ImageTest, NamedDrawsTheSvgInPlaceOfDamagedRowsOfThePack)
{
    auto images = imagesFolder();
    std::ofstream(images / "badge.svg") << kSvg;
    std::string bytes = RasterPack::encode({ { "badge", Image::withColor(Color::rgb(1, 0, 1), { 12, 8 }, 2) } });
    const auto entries = (*RasterPack::fromBytes(bytes))->entries();
    ASSERT_EQ(entries.size(), 1u);
    bytes[entries[0].offset + entries[0].length / 2] ^= 0x5A;
    ASSERT_TRUE(writeFileAtomically(images / RasterPack::kFileName, bytes));

    const auto before = loggedLines().size();
    auto badge = Image::named("badge");
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->size(), Size(12, 8));
    expectPixelColor(badge->pixelColor(6, 10), Color::red());
    const auto lines = loggedLines();
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_NE(lines.back().find("badge"), std::string::npos) << lines.back();
}

TEST_F(ImageTest, NamedDrawsTheSvgWhenThePackIsDamagedAndSaysSoOnce)
{
    auto images = imagesFolder();
    std::ofstream(images / "badge.svg") << kSvg;
    std::ofstream(images / "bar.svg") << kSvg;
    std::ofstream(images / RasterPack::kFileName) << "TAVORAST and then nothing a pack holds";

    const auto before = loggedLines().size();
    for (const char* name : { "badge", "bar" }) {
        auto picture = Image::named(name);
        ASSERT_TRUE(picture) << name;
        expectPixelColor(picture->pixelColor(6, 10), Color::red());
    }
    const auto lines = loggedLines();
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_NE(lines.back().find(RasterPack::kFileName), std::string::npos) << lines.back();
}

TEST_F(ImageTest, NamedPrefersAPngOverAnSvgOfTheSameName)
{
    auto images = imagesFolder();
    std::ofstream(images / "pin.svg") << kSvg;
    writePicture(images / "pin.png", Color::green(), 1);

    auto pin = Image::named("pin");
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->scale(), 1);
    EXPECT_EQ(pin->size(), Size(4, 4));
    expectPixelColor(pin->pixelColor(2, 2), Color::green());
}

TEST_F(ImageTest, BrokenSvgGivesNoImageAndSaysWhy)
{
    struct Case {
        const char* name;
        std::string_view text;
    };
    const Case cases[] = {
        { "not_xml", "this is not a drawing" },
        { "cut_short", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect)" },
        { "no_size", R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="4" height="4"/></svg>)" },
        { "zero_size", R"(<svg xmlns="http://www.w3.org/2000/svg" width="0" height="4"/>)" },
        { "huge", R"(<svg xmlns="http://www.w3.org/2000/svg" width="100000" height="100000"/>)" },
    };
    auto images = imagesFolder();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(images / (std::string(c.name) + ".svg")) << c.text;
        auto before = loggedLines().size();
        EXPECT_FALSE(Image::named(c.name));
        auto lines = loggedLines();
        ASSERT_EQ(lines.size(), before + 1);
        EXPECT_NE(lines.back().find(std::string(c.name) + ".svg"), std::string::npos) << lines.back();
    }
    auto before = loggedLines().size();
    EXPECT_FALSE(Image::named("absent")); // Nothing to render is no fault worth a line.
    EXPECT_EQ(loggedLines().size(), before);
}

TEST_F(ImageTest, NamedRemembersANameFoundNowhereUntilTheFoldersChange)
{
    auto images = imagesFolder();
    EXPECT_FALSE(Image::named("late"));
    writePicture(images / "late.png", Color::green(), 1);
    EXPECT_FALSE(Image::named("late")) << "the folders are not looked through again";
    Image::setResourceDirectories({ images });
    ASSERT_TRUE(Image::named("late"));
    expectColor(Image::named("late")->pixelColor(0, 0), Color::green());
}

TEST_F(ImageTest, NamedKeepsTheMostRecentPicturesWithinItsCapacity)
{
    auto images = imagesFolder();
    for (const char* name : { "a", "b", "c" })
        writePicture(images / (std::string(name) + ".png"), Color::green(), 1);
    // A 4x4 picture is 64 bytes of pixels: room for two.
    Image::setNamedCacheCapacity(2 * 64);
    std::weak_ptr<Image> a = Image::named("a");
    std::weak_ptr<Image> b = Image::named("b");
    std::weak_ptr<Image> c = Image::named("c");
    EXPECT_TRUE(a.expired()) << "the least recently asked for goes first";
    ASSERT_FALSE(b.expired());
    ASSERT_FALSE(c.expired());
    EXPECT_EQ(Image::named("b"), b.lock()) << "a kept picture is the same bitmap";
    // b is now the more recent: reading a again pushes c out.
    EXPECT_TRUE(Image::named("a"));
    EXPECT_TRUE(c.expired());
    EXPECT_FALSE(b.expired());
}

TEST_F(ImageTest, NamedSharesAPictureOverItsCapacityOnlyWhileItIsInUse)
{
    auto images = imagesFolder();
    writePicture(images / "grid.png", Color::blue(), 1);
    Image::setNamedCacheCapacity(32);
    auto shown = Image::named("grid");
    ASSERT_TRUE(shown);
    EXPECT_EQ(Image::named("grid"), shown) << "a second view shows the same bitmap";
    std::weak_ptr<Image> released = shown;
    shown.reset();
    EXPECT_TRUE(released.expired()) << "the screen that showed it is gone, and so are its pixels";
    ASSERT_TRUE(Image::named("grid")) << "read again when asked for again";
}

TEST_F(ImageTest, NamedLooksInTheBundleAndForgetsItWithTheSharedInstances)
{
    std::filesystem::create_directories(dataDir() / "images");
    writePicture(dataDir() / "images" / "flag@2x.png", Color::red(), 2);
    writePicture(dataDir() / "logo.png", Color::blue(), 1);
    Bundle::main().addSearchPathForTesting(dataDir());
    ASSERT_TRUE(Image::named("flag"));
    EXPECT_EQ(Image::named("flag")->scale(), 2);
    ASSERT_TRUE(Image::named("logo"));

    SharedInstances::resetAll(); // A fresh bundle without the test folder.
    EXPECT_FALSE(Image::named("flag"));
}

TEST_F(ImageTest, CroppingIsInPointsAndClippedToTheImage)
{
    auto image = sample();
    auto left = image->cropped({ 0, 0, 10, 10 });
    ASSERT_TRUE(left);
    EXPECT_EQ(left->size(), Size(10, 10));
    expectPixelColor(left->pixelColor(19, 10), Color::red());
    auto corner = image->cropped({ 15, 5, 100, 100 });
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->size(), Size(5, 5));
    expectPixelColor(corner->pixelColor(0, 9), Color::blue());
    EXPECT_FALSE(image->cropped({ 30, 0, 5, 5 }));
}

TEST_F(ImageTest, ScalingRedrawsAtTheNewSize)
{
    auto image = sample();
    auto big = image->scaled({ 40, 20 });
    EXPECT_EQ(big->size(), Size(40, 20));
    EXPECT_EQ(big->pixelWidth(), 80);
    expectPixelColor(big->pixelColor(20, 20), Color::red());
    expectPixelColor(big->pixelColor(70, 20), Color::clear());
    expectPixelColor(big->pixelColor(70, 2), Color::blue());
    EXPECT_FALSE(image->scaled({ 0, 10 }));
}

TEST_F(ImageTest, TintFillsTheShapeAndKeepsItsAlpha)
{
    auto tinted = sample()->withTint(Color::green());
    expectPixelColor(tinted->pixelColor(5, 10), Color::green());
    expectPixelColor(tinted->pixelColor(35, 1), Color::green());
    expectPixelColor(tinted->pixelColor(35, 10), Color::clear());
    auto soft = Image::withColor(Color::black().withAlpha(0.5))->withTint(Color::white());
    expectPixelColor(soft->pixelColor(0, 0), Color::white().withAlpha(0.5));
}

TEST_F(ImageTest, ResizableImagesKeepTheirCaps)
{
    // 20x10 points: 2-point blue caps top and bottom stay 2 points tall at any height; the left
    // red half (10 points) stays 10 points wide when only the middle column stretches.
    auto stretchy = sample()->resizableImage({ 2, 10, 2, 2 });
    EXPECT_TRUE(stretchy->isResizable());
    auto drawn = Image::draw({ 100, 40 }, 1, [&](Context& c) { c.drawImage(*stretchy, { 0, 0, 100, 40 }); });
    expectPixelColor(drawn->pixelColor(50, 0), Color::blue());
    expectPixelColor(drawn->pixelColor(50, 1), Color::blue());
    expectPixelColor(drawn->pixelColor(50, 3), Color::clear());
    expectPixelColor(drawn->pixelColor(50, 38), Color::blue());
    expectPixelColor(drawn->pixelColor(5, 20), Color::red());
    expectPixelColor(drawn->pixelColor(9, 20), Color::red());
    expectPixelColor(drawn->pixelColor(12, 20), Color::clear());

    // Plain drawing scales everything, caps included.
    auto plain = Image::draw({ 100, 40 }, 1, [&](Context& c) { c.drawImage(*sample(), { 0, 0, 100, 40 }); });
    expectPixelColor(plain->pixelColor(50, 5), Color::blue());
    expectPixelColor(plain->pixelColor(40, 20), Color::red());
}

TEST_F(ImageTest, PixelsRoundTripThroughRawBuffers)
{
    auto image = sample();
    auto copy = Image::fromPixels(
        image->pixelWidth(), image->pixelHeight(), image->pixelData(), image->stride(), 2);
    EXPECT_EQ(copy->pngData(), image->pngData());
}

// Map tiles are held in 16 bits a pixel: drawing and reading them give the colours of the decoded
// picture to the nearest step of that depth, in half the memory; a picture with any see-through
// pixel keeps its 32 bits, and its alpha.
TEST_F(ImageTest, OpaquePicturesCompactToHalfTheMemoryAndKeepTheirColours)
{
    // A map's land and water, a road, and black and white at the ends of every channel.
    const Color colours[] = { Color::fromHex(0xF2EFE9), Color::fromHex(0xAAD3DF), Color::fromHex(0xFCD6A4),
        Color::black(), Color::white() };
    const double width = std::size(colours) * 4;
    auto opaque = Image::draw({ width, 4 }, 1, [&](Context& c) {
        for (std::size_t i = 0; i < std::size(colours); ++i)
            c.fillRect({ i * 4.0, 0, 4, 4 }, colours[i]);
    });
    auto compact = Image::compactedIfOpaque(opaque);
    ASSERT_NE(compact, opaque);
    EXPECT_EQ(compact->pixelBytes() * 2, opaque->pixelBytes());
    EXPECT_EQ(compact->size(), opaque->size());

    auto drawn = Image::draw({ width, 4 }, 1, [&](Context& c) { c.drawImage(*compact, { 0, 0, width, 4 }); });
    for (std::size_t i = 0; i < std::size(colours); ++i) {
        SCOPED_TRACE(i);
        // Five bits of red and blue are steps of 1/31; the nearest is at most half of one away.
        expectPixelColor(compact->pixelColor(int(i) * 4 + 1, 1), colours[i], 0.5 / 31 + 1e-3);
        expectPixelColor(drawn->pixelColor(int(i) * 4 + 1, 1), colours[i], 0.5 / 31 + 1e-3);
    }
    EXPECT_EQ(compact->pixelBytes() * 2, opaque->pixelBytes()) << "reading pixels leaves what drawing reads compact";

    auto seeThrough = sample();
    EXPECT_EQ(Image::compactedIfOpaque(seeThrough), seeThrough);
    auto nearlyOpaque = Image::withColor(Color::red().withAlpha(0.99), { 4, 4 });
    EXPECT_EQ(Image::compactedIfOpaque(nearlyOpaque), nearlyOpaque);
    EXPECT_EQ(Image::compactedIfOpaque(nullptr), nullptr);
}

// A map decodes its tiles from PNG bytes straight to the compact pixels, the same ones as the
// decoded picture compacted, without a 32-bit copy in between; see-through tiles keep 32 bits.
TEST_F(ImageTest, PngBytesDecodeStraightToTheCompactPixels)
{
    auto opaque = Image::draw({ 12, 4 }, 1, [&](Context& c) {
        c.fillRect({ 0, 0, 4, 4 }, Color::fromHex(0xF2EFE9));
        c.fillRect({ 4, 0, 4, 4 }, Color::fromHex(0xAAD3DF));
        c.fillRect({ 8, 0, 4, 4 }, Color::black());
    });
    auto decoded = Image::fromPngDataCompactedIfOpaque(opaque->pngData());
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->pixelBytes() * 2, opaque->pixelBytes());
    EXPECT_EQ(decoded->pngData(), Image::compactedIfOpaque(opaque)->pngData());

    auto seeThrough = sample();
    auto kept = Image::fromPngDataCompactedIfOpaque(seeThrough->pngData(), seeThrough->scale());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->pixelBytes(), seeThrough->pixelBytes());
    EXPECT_EQ(kept->pngData(), seeThrough->pngData());

    EXPECT_EQ(Image::fromPngDataCompactedIfOpaque("not a picture"), nullptr);
}

} // namespace
} // namespace platform
