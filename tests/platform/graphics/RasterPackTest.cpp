/*
 * Exercises the pack of prerendered pictures in both directions: encode turns named images into
 * bytes, and fromBytes or open turns bytes back into an index whose pictures are fetched by name
 * and whole-number scale. The tests damage or rearrange the encoded bytes to pin down which faults
 * are caught when the pack is opened and which when a picture is fetched. The last test compares
 * the pack made by the build with fresh renderings of the SVG sources, so it needs both the built
 * bundle and the source tree.
 */
#include "platform/graphics/RasterPack.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/SvgRendering.h"
#include "support/PlatformTest.h"
#include "support/SourceDir.h"

#include <cstring>
#include <set>
#include <vector>
#include <zlib.h>

namespace platform {
namespace {

class RasterPackTest : public tavo::test::PlatformTest {
protected:
    // Translucent edges and a half-transparent fill: premultiplied words a PNG round trip would
    // change.
    static std::shared_ptr<Image> translucent(double scale)
    {
        return Image::draw({ 7, 5 }, scale, [](Context& c) {
            c.fill(Path::ellipse({ 0.5, 0.5, 6, 4 }), Color::rgb(0.9, 0.3, 0.1, 0.37));
            c.fillRect({ 2, 1, 3, 2 }, Color::rgb(0.1, 0.6, 0.8, 0.81));
        });
    }

    // The pictures are handed over out of order on purpose: "pin" at 2 comes before "pin" at 1,
    // and "badge" last, so a sorted index shows that the pack did the sorting.
    static std::string pack()
    {
        return RasterPack::encode({ { "pin", translucent(2) }, { "pin", translucent(1) },
            { "badge", Image::withColor(Color::green(), { 3, 2 }, 2) } });
    }
};

// Compares row by row because a stride may be wider than the pixels, and bytes past the row's end
// carry no picture. A row 7 pixels wide is compared over 28 bytes, 4 for each pixel.
bool samePixels(const Image& a, const Image& b)
{
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight() || a.scale() != b.scale())
        return false;
    for (int y = 0; y < a.pixelHeight(); ++y) {
        if (std::memcmp(a.pixelData() + y * a.stride(), b.pixelData() + y * b.stride(),
                static_cast<std::size_t>(a.pixelWidth()) * 4)
            != 0)
            return false;
    }
    return true;
}

TEST_F(RasterPackTest, KeepsEveryPremultipliedPixelExactly)
{
    auto read = RasterPack::fromBytes(pack());
    ASSERT_TRUE(read) << read.error().localizedDescription;
    const auto& entries = (*read)->entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "badge");
    EXPECT_EQ(entries[1].scale, 1) << "ordered by name, then scale";
    for (double scale : { 1.0, 2.0 }) {
        SCOPED_TRACE(scale);
        auto image = (*read)->image("pin", static_cast<int>(scale));
        ASSERT_TRUE(image);
        EXPECT_TRUE(samePixels(*image, *translucent(scale)));
    }
    // A lookup needs the exact name and scale: no nearby scale is substituted ("badge" exists at 2
    // alone), and "pi" must not match as a prefix of "pin".
    EXPECT_FALSE((*read)->image("pin", 3));
    EXPECT_FALSE((*read)->image("pi", 1));
    EXPECT_FALSE((*read)->image("badge", 1));
}

// A pack from another writer may list its pictures in any order: they are found all the same.
TEST_F(RasterPackTest, FindsThePicturesOfAnIndexInAnyOrder)
{
    // The header (28 bytes: count at 16, index length at 20, the index's CRC at 24), then the
    // index: per picture 24 fixed bytes, the name's length first, then the name.
    std::string bytes = pack();
    // Copied with memcpy because the bytes in a string need not be aligned for a 32-bit read.
    std::uint32_t indexLength = 0;
    std::memcpy(&indexLength, bytes.data() + 20, 4);
    std::vector<std::string> records;
    // Records vary in length, so the walk has to read each name length to find the next one: 29
    // bytes for "badge" and 27 for each "pin", 83 in all.
    for (std::size_t at = 28; at < 28 + indexLength;) {
        std::uint16_t nameLength = 0;
        std::memcpy(&nameLength, bytes.data() + at, 2);
        records.push_back(bytes.substr(at, 24 + nameLength));
        at += records.back().size();
    }
    ASSERT_EQ(records.size(), 3u);
    std::string reversed;
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        reversed += *it;
    // The reversed index has the same length, so the rows after it stay where the records' offsets
    // say.
    bytes.replace(28, indexLength, reversed);
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(reversed.data()), static_cast<uInt>(reversed.size())));
    // Without the new checksum the pack would be refused as damaged before its order mattered.
    std::memcpy(bytes.data() + 24, &crc, 4);

    auto read = RasterPack::fromBytes(bytes);
    ASSERT_TRUE(read) << read.error().localizedDescription;
    EXPECT_EQ((*read)->entries()[0].name, "badge");
    for (int scale : { 1, 2 }) {
        auto image = (*read)->image("pin", scale);
        ASSERT_TRUE(image) << scale;
        EXPECT_TRUE(samePixels(*image, *translucent(scale)));
    }
    EXPECT_TRUE((*read)->image("badge", 2));
}

TEST_F(RasterPackTest, RefusesWhatIsNoPackOrADamagedOne)
{
    const std::string good = pack();
    // The first picture's rows start right after the index.
    const auto entries = (*RasterPack::fromBytes(good))->entries();
    std::uint64_t rowsStart = good.size();
    for (const auto& entry : entries)
        rowsStart = std::min(rowsStart, entry.offset);
    // Works on a fresh copy, so each case carries a single fault. XOR with 0x40 changes one bit,
    // which guarantees a different byte.
    auto flipped = [&](std::size_t at) {
        std::string bytes = good;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x40);
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    // On a little-endian machine, the flip at 16 turns the count of 3 into 67, and the one at 23
    // hits the top byte of the index length, adding 2^30. Offset 40 lies inside the first record,
    // so the index no longer fits its checksum. The PNG text is longer than 28 bytes, so it cannot
    // be refused merely for its length.
    const Case cases[] = {
        { "nothing", "" },
        { "a PNG", "\x89PNG\r\n\x1a\n and more bytes than a header" },
        { "a header cut short", good.substr(0, 20) },
        { "another version", flipped(8) },
        { "another byte order", flipped(12) },
        { "more entries than the index holds", flipped(16) },
        { "an index longer than the file", flipped(23) },
        { "a damaged index", flipped(40) },
        { "an index cut short", good.substr(0, rowsStart - 3) },
        { "rows cut short", good.substr(0, good.size() - 1) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto read = RasterPack::fromBytes(c.bytes);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().code, kPlatformErrorDamaged);
    }
}

TEST_F(RasterPackTest, DamagedRowsGiveNoPictureAndSayWhich)
{
    std::string bytes = pack();
    const auto entries = (*RasterPack::fromBytes(bytes))->entries();
    const auto& badge = entries[0];
    // The index checksum does not cover the rows, so this damage goes unnoticed by fromBytes and
    // shows when the picture is fetched.
    bytes[badge.offset + badge.length / 2] ^= 0x5A;
    auto read = RasterPack::fromBytes(bytes);
    ASSERT_TRUE(read) << "the index is intact";
    const auto before = loggedLines().size();
    EXPECT_FALSE((*read)->image("badge", 2));
    // Counted against the earlier total, so lines logged before the fetch do not matter.
    ASSERT_EQ(loggedLines().size(), before + 1);
    EXPECT_NE(loggedLines().back().find("badge"), std::string::npos) << loggedLines().back();
    EXPECT_TRUE((*read)->image("pin", 2)) << "the other pictures still read";
}

TEST_F(RasterPackTest, OpensAFileAndTakesAMissingOneForNoPack)
{
    auto path = dataDir() / RasterPack::kFileName;
    ASSERT_TRUE(writeFileAtomically(path, pack()));
    auto opened = RasterPack::open(path);
    // Two checks, because open has three outcomes: an error, success without a pack when the file
    // is missing, and success with one.
    ASSERT_TRUE(opened && *opened);
    auto pin = (*opened)->image("pin", 2);
    ASSERT_TRUE(pin);
    EXPECT_TRUE(samePixels(*pin, *translucent(2)));

    auto missing = RasterPack::open(dataDir() / "none" / RasterPack::kFileName);
    ASSERT_TRUE(missing);
    EXPECT_FALSE(*missing);
    EXPECT_FALSE(RasterPack::open(dataDir())) << "a folder is no pack";
}

// Unlike reading, which returns an error, encode throws for a picture it cannot index: an empty or
// 256-character name, a fractional scale, a scale of 5, or no image at all.
TEST_F(RasterPackTest, HoldsOnlyPicturesItCanName)
{
    auto picture = Image::withColor(Color::red(), { 2, 2 }, 1);
    const RasterPack::Picture refused[] = {
        { "", picture },
        { std::string(256, 'x'), picture },
        { "half", Image::withColor(Color::red(), { 2, 2 }, 1.5) },
        { "five", Image::withColor(Color::red(), { 2, 2 }, 5) },
        { "none", nullptr },
    };
    for (const auto& p : refused) {
        // Shortened so that the 256-character name does not flood the message.
        SCOPED_TRACE(p.name.substr(0, 8));
        EXPECT_THROW(RasterPack::encode({ p }), std::invalid_argument);
    }
}

// The build's pack is the program's own rendering of every bundled SVG, pixel for pixel, at the
// scales the program draws at.
TEST_F(RasterPackTest, TheBuildsPackHoldsEveryBundledPictureAsRendered)
{
    auto path = Bundle::main().pathForResource("pictures", "rasters", "images");
    ASSERT_TRUE(path) << "the build renders the pack (tools/)";
    auto opened = RasterPack::open(*path);
    ASSERT_TRUE(opened && *opened);
    const auto& pack = **opened;
    std::set<std::pair<std::string, int>> held;
    for (const auto& entry : pack.entries())
        held.emplace(entry.name, entry.scale);
    const auto sources = std::filesystem::path(TAVO_SOURCE_DIR) / "resources" / "images";
    std::size_t pictures = 0;
    for (const auto& file : std::filesystem::directory_iterator(sources)) {
        if (file.path().extension() != ".svg")
            continue;
        ++pictures;
        const auto name = file.path().stem().string();
        for (int scale : { 1, 2 }) {
            SCOPED_TRACE(name + " at " + std::to_string(scale));
            // Asserted ahead of the fetch, so an entry absent from the index is told apart from
            // one whose rows fail to read.
            ASSERT_TRUE(held.contains({ name, scale }));
            auto prerendered = pack.image(name, scale);
            auto rendered = renderSvgFile(file.path(), scale);
            ASSERT_TRUE(prerendered && rendered);
            EXPECT_TRUE(samePixels(*prerendered, *rendered));
        }
    }
    // The loop proves that each SVG has its two entries. An equal total then rules out extras,
    // such as a picture whose SVG was deleted.
    EXPECT_EQ(pack.entries().size(), 2 * pictures) << "no picture without its SVG";
}

} // namespace
} // namespace platform
