/*
 * Draws small scenes into a Context and reads them back, as an image pixel by pixel or as raw
 * bytes. Colours are compared within a tolerance where edges and rounding matter, and byte for
 * byte where two ways of drawing must agree. Shapes are given in points and pixels read in device
 * pixels, so at scale 2 the coordinates double between the two. The shadow and coverage caches
 * belong to the Context class, not to one context, so masks carry over from context to context,
 * and the tests that count masks rely on the fixture emptying the caches first.
 */
#include "platform/graphics/Context.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "support/PlatformTest.h"

#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

namespace platform {
namespace {

class ContextTest : public tavo::test::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // Both caches outlive the contexts that filled them. Masks left by an earlier test would
        // be reused, and fewer would be built than a test expects.
        Context::clearShadowCache();
        Context::clearCoverageCache();
    }
};

// Compares the four components one by one; the default tolerance is about 5 steps of 255. A
// failure is reported at a line in here, so both colours are printed to help tell which call it
// was.
void expectColor(const Color& actual, const Color& expected, double tolerance = 0.02)
{
    EXPECT_NEAR(actual.r, expected.r, tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.a, expected.a, tolerance) << actual << " vs " << expected;
}

TEST_F(ContextTest, DrawsInPointsAtTheScale)
{
    Context c({ 20, 10 }, 2);
    EXPECT_EQ(c.pixelWidth(), 40);
    EXPECT_EQ(c.pixelHeight(), 20);
    // At scale 2 this covers pixels 10 to 19 across and 0 to 9 down, so the checks below take the
    // outermost pixels inside and their neighbours outside.
    c.fillRect({ 5, 0, 5, 5 }, Color::red());
    auto image = c.makeImage();
    EXPECT_EQ(image->scale(), 2);
    EXPECT_EQ(image->size(), Size(20, 10));
    expectColor(image->pixelColor(10, 0), Color::red());
    expectColor(image->pixelColor(19, 9), Color::red());
    expectColor(image->pixelColor(20, 0), Color::clear());
    expectColor(image->pixelColor(9, 0), Color::clear());
    EXPECT_THROW(Context({ 10, 10 }, 0), std::invalid_argument);
}

// A context drawn into another lands as its image would, scaled and with the current alpha.
TEST_F(ContextTest, DrawsAnotherContextsContentsAsItsImageWouldLand)
{
    Context source({ 10, 10 }, 2);
    source.fillRect({ 0, 0, 5, 10 }, Color::red());
    source.fillRect({ 5, 0, 5, 10 }, Color::blue());
    Context direct({ 20, 20 }, 2);
    Context viaImage({ 20, 20 }, 2);
    // Both targets get the same opaque white ground. The alpha is set after it, so it fades just
    // what is drawn from the source.
    for (Context* target : { &direct, &viaImage }) {
        target->fillRect({ 0, 0, 20, 20 }, Color::white());
        target->setAlpha(0.5);
    }
    // The 10-point source is stretched to 20 points, which puts the seam between red and blue at
    // 10 points, or pixel 20.
    direct.drawContents(source, { 0, 0, 20, 20 });
    viaImage.drawImage(*source.makeImage(), { 0, 0, 20, 20 });
    auto a = direct.makeImage();
    auto b = viaImage.makeImage();
    // Pixels: red half, both sides of the seam, blue half.
    for (auto [x, y] : { std::pair { 4, 20 }, { 19, 6 }, { 21, 6 }, { 36, 36 } })
        expectColor(a->pixelColor(x, y), b->pixelColor(x, y), 0.01);
    // Red at half strength over white keeps red at 1 and leaves half of the green and blue.
    expectColor(a->pixelColor(4, 20), Color::rgb(1, 0.5, 0.5));
    direct.drawContents(direct, { 0, 0, 20, 20 }); // Itself: nothing to do.
    expectColor(direct.makeImage()->pixelColor(4, 20), Color::rgb(1, 0.5, 0.5));
}

TEST_F(ContextTest, TransformsComposeAndSaveRestoreBracketsThem)
{
    Context c({ 100, 100 }, 1);
    c.save();
    c.translate(50, 50);
    c.rotate(std::numbers::pi / 2);
    c.scaleBy(2, 2);
    c.fillRect({ 0, 0, 10, 5 }, Color::blue()); // Now 10 wide (was 5 tall), 20 down.
    auto t = c.transform();
    // The call made last acts first on a point: (10, 0) is scaled to (20, 0), turned to (0, 20)
    // and moved to (50, 70).
    EXPECT_NEAR(t.apply(Point { 10, 0 }).y, 70, 1e-9);
    c.restore();
    EXPECT_TRUE(c.transform().isIdentity());
    c.restore(); // Unbalanced: ignored.
    EXPECT_TRUE(c.transform().isIdentity());
    auto image = c.makeImage();
    // The rect landed on 40 to 50 across and 50 to 70 down. The three pixels lie inside it, to its
    // right and below it.
    expectColor(image->pixelColor(45, 65), Color::blue());
    expectColor(image->pixelColor(55, 65), Color::clear());
    expectColor(image->pixelColor(45, 75), Color::clear());
}

TEST_F(ContextTest, ATurnedPictureCoversItsTurnedRectAndNothingBeyond)
{
    // A picture drawn turned, as the map draws a car along its heading: inside its rect turned
    // with it the picture shows at the context's alpha; beyond, even inside the rect's unturned
    // bounds, nothing is drawn.
    auto picture = Image::withColor(Color::red(), { 40, 20 }, 2);
    Context c({ 100, 100 }, 2);
    c.translate(50, 50);
    c.rotate(std::numbers::pi / 6);
    c.setAlpha(0.5);
    // Centred on the origin, so the picture turns about its own middle, which the translation put
    // at (50, 50).
    c.drawImage(*picture, { -20, -10, 40, 20 });
    auto image = c.makeImage();
    // Takes points and reads the pixel there, at the context's scale of 2.
    const auto at = [&](double x, double y) { return image->pixelColor(static_cast<int>(x * 2), static_cast<int>(y * 2)); };
    const Color halfRed = Color::rgb(1, 0, 0, 0.5);
    expectColor(at(50, 50), halfRed);
    // 15 points out along the turned long side, 5 across: inside.
    expectColor(at(50 + 15 * std::cos(std::numbers::pi / 6) - 5 * std::sin(std::numbers::pi / 6),
                    50 + 15 * std::sin(std::numbers::pi / 6) + 5 * std::cos(std::numbers::pi / 6)),
        halfRed);
    // The unturned rect's corners, the turned rect's ends run on, and far away: untouched.
    const double runOn = 23;
    // The unturned rect spans 30 to 70 by 40 to 60, and turning swings its corners away from these
    // points. The picture's end lies 20 points from the middle, so 23 is just past it.
    for (auto [x, y] : { std::pair { 30.0, 40.0 }, { 70.0, 60.0 }, { 31.0, 59.0 },
             { 50 + runOn * std::cos(std::numbers::pi / 6), 50 + runOn * std::sin(std::numbers::pi / 6) }, { 5.0, 95.0 } })
        expectColor(at(x, y), Color::clear());
}

TEST_F(ContextTest, ClipsToRectsAndPaths)
{
    Context c({ 100, 100 }, 1);
    c.save();
    c.clip(Path::circle({ 50, 50 }, 20));
    // The bounds are the box around the circle, not its outline: 50 - 20 = 30, and 40 each way.
    EXPECT_EQ(c.clipBounds(), Rect(30, 30, 40, 40));
    c.fillRect(c.bounds(), Color::red());
    // Lifts the circle, so the next clip starts from the whole context. The corner rect and the
    // circle have no point in common.
    c.restore();
    c.save();
    c.clip(Rect { 0, 90, 10, 10 });
    c.fillRect(c.bounds(), Color::green());
    c.restore();
    auto image = c.makeImage();
    expectColor(image->pixelColor(50, 50), Color::red());
    expectColor(image->pixelColor(32, 32), Color::clear()); // Outside the circle, inside its box.
    expectColor(image->pixelColor(5, 95), Color::green());
    expectColor(image->pixelColor(15, 95), Color::clear());
}

TEST_F(ContextTest, StrokesWithWidthAndDashes)
{
    Context c({ 100, 20 }, 1);
    Path line;
    line.moveTo({ 0, 10 });
    line.lineTo({ 100, 10 });
    // A width of 4 reaches 2 to each side of y = 10, so rows 8 to 11 are inked. The dashes run
    // from 0 to 10, 20 to 30 and so on.
    c.stroke(line, Color::black(), { .width = 4, .dash = { 10, 10 } });
    auto image = c.makeImage();
    expectColor(image->pixelColor(5, 9), Color::black());
    expectColor(image->pixelColor(5, 11), Color::black());
    expectColor(image->pixelColor(5, 13), Color::clear());
    expectColor(image->pixelColor(15, 10), Color::clear()); // In a gap.
    expectColor(image->pixelColor(25, 10), Color::black());
}

TEST_F(ContextTest, AlphaAndBlendModes)
{
    Context c({ 30, 10 }, 1);
    c.fillRect({ 0, 0, 20, 10 }, Color::white());
    c.save();
    c.setAlpha(0.5);
    c.fillRect({ 0, 0, 10, 10 }, Color::black());
    c.restore();
    // The alpha is part of the saved state and is back at its former value after the restore.
    EXPECT_EQ(c.alpha(), 1);
    c.save();
    c.setBlendMode(BlendMode::SourceAtop); // Only where something is already drawn.
    // Spans 10 to 30, but the white ground ends at 20: the first half turns red and the rest stays
    // empty.
    c.fillRect({ 10, 0, 20, 10 }, Color::red());
    // Erases by the alpha of what is drawn; the black itself leaves no colour behind.
    c.setBlendMode(BlendMode::DestinationOut);
    c.fill(Path::rect({ 0, 0, 2, 2 }), Color::black());
    c.restore();
    auto image = c.makeImage();
    // Black at half alpha over white gives an opaque mid grey.
    expectColor(image->pixelColor(5, 5), Color::white(0.5));
    expectColor(image->pixelColor(15, 5), Color::red());
    expectColor(image->pixelColor(25, 5), Color::clear());
    expectColor(image->pixelColor(0, 0), Color::clear());
}

TEST_F(ContextTest, GradientsRunFromStopToStopAndExtendPastTheEnds)
{
    Context c({ 100, 10 }, 1);
    c.save();
    // The two gradients share the context, one in the upper five rows and one in the lower five.
    c.clip(Rect { 0, 0, 100, 5 });
    // Runs from x = 20 to x = 80, so pixel 50 is halfway and pixels 5 and 95 lie past the ends,
    // where the end colours go on.
    c.drawLinearGradient(Gradient::evenlySpaced({ Color::black(), Color::white() }), { 20, 0 }, { 80, 0 });
    c.restore();
    c.save();
    c.clip(Rect { 0, 5, 100, 5 });
    c.drawRadialGradient(
        Gradient::evenlySpaced({ Color::red(), Color::blue() }), { 50, 7 }, 0, { 50, 7 }, 40);
    c.restore();
    auto image = c.makeImage();
    expectColor(image->pixelColor(5, 2), Color::black());
    expectColor(image->pixelColor(50, 2), Color::white(0.5), 0.03);
    expectColor(image->pixelColor(95, 2), Color::white());
    expectColor(image->pixelColor(50, 7), Color::red(), 0.05);
    // 45 from the centre, past the outer radius of 40, so the last stop's colour goes on here.
    expectColor(image->pixelColor(95, 7), Color::blue());
    // 20 from the centre against 10: blue grows outwards.
    EXPECT_GT(image->pixelColor(70, 7).b, image->pixelColor(60, 7).b);
}

TEST_F(ContextTest, APatternColourTilesItsImage)
{
    // One tile is 4 points wide, its left half red and its right half empty.
    auto tile = Image::draw({ 4, 4 }, 1, [](Context& c) { c.fillRect({ 0, 0, 2, 4 }, Color::red()); });
    Context c({ 16, 4 }, 2);
    c.fillRect(c.bounds(), Color::patternImage(tile));
    auto image = c.makeImage();
    // At the context's scale of 2 the tile repeats every 8 pixels: red on 0 to 3, empty on 4 to 7,
    // red again from 8. The tile is thus laid out in points, not in its own pixels.
    expectColor(image->pixelColor(1, 1), Color::red());
    expectColor(image->pixelColor(5, 1), Color::clear());
    expectColor(image->pixelColor(9, 1), Color::red());
    // Without this the half-strength pattern would land on the opaque red and the alpha would read
    // 1.
    c.clear();
    c.fillRect(c.bounds(), Color::patternImage(tile).withAlpha(0.5));
    EXPECT_NEAR(c.makeImage()->pixelColor(1, 1).a, 0.5, 0.02);
}

TEST_F(ContextTest, AShadowHasASoftEdgeBeneathTheShape)
{
    Context c({ 100, 100 }, 1);
    c.setShadow({ .offset = { 0, 10 }, .blur = 10, .color = Color::black() });
    c.fillRect({ 30, 30, 40, 40 }, Color::white());
    auto image = c.makeImage();
    expectColor(image->pixelColor(50, 50), Color::white()); // The shape itself, on top.
    // Below the shape, the shadow fades out with distance.
    double previous = 1.1;
    // The shape ends at row 70, so from there on the shadow alone is seen. The rows run from 70 to
    // 91 in steps of 3, and each must be fainter than the one before; the first is measured
    // against 1.1, above any alpha.
    for (int y = 70; y <= 92; y += 3) {
        SCOPED_TRACE(y);
        double a = image->pixelColor(50, y).a;
        EXPECT_LT(a, previous);
        previous = a;
    }
    EXPECT_GT(image->pixelColor(50, 72).a, 0.6);
    EXPECT_NEAR(image->pixelColor(50, 80).a, 0.5, 0.1); // The shadow's edge, 10 below the shape's.
    EXPECT_LT(image->pixelColor(50, 95).a, 0.05);
    EXPECT_LT(image->pixelColor(50, 24).a, 0.05); // Offset downwards: nothing above.
}

TEST_F(ContextTest, ShadowMasksAreCachedByShape)
{
    Context c({ 300, 100 }, 2);
    c.setShadow({ .offset = { 0, 2 }, .blur = 6 });
    auto card = Path::roundedRect({ 0, 0, 60, 40 }, 8);
    for (int i = 0; i < 3; ++i) {
        c.save();
        c.translate(10 + i * 90, 20);
        c.fill(card, Color::white());
        c.restore();
    }
    // The three cards differ just in their place, 90 points or 180 pixels apart, so one mask
    // serves them.
    EXPECT_EQ(Context::shadowMasksBuiltForTesting(), 1u);
    c.fill(Path::roundedRect({ 10, 70, 60, 20 }, 8), Color::white()); // Another shape.
    EXPECT_EQ(Context::shadowMasksBuiltForTesting(), 2u);
    EXPECT_EQ(Context::shadowCacheSizeForTesting(), 2u);

    // The same cards drawn again at the same places give the same pixels as the first time.
    auto first = c.makeImage();
    // A new context finds the masks the first one built, since the cache is shared; the count
    // below therefore stays at 2.
    Context again({ 300, 100 }, 2);
    again.setShadow({ .offset = { 0, 2 }, .blur = 6 });
    for (int i = 0; i < 3; ++i) {
        again.save();
        again.translate(10 + i * 90, 20);
        again.fill(card, Color::white());
        again.restore();
    }
    again.fill(Path::roundedRect({ 10, 70, 60, 20 }, 8), Color::white());
    EXPECT_EQ(Context::shadowMasksBuiltForTesting(), 2u);
    EXPECT_EQ(again.makeImage()->pngData(), first->pngData());

    Context::setShadowCacheCapacity(1); // Bytes: only the entry just made stays.
    c.fill(Path::circle({ 150, 50 }, 10), Color::white());
    EXPECT_EQ(Context::shadowCacheSizeForTesting(), 1u);
    // The capacity belongs to the class and outlives this test. Left at one byte, it would keep
    // later tests from holding more than the newest mask.
    Context::setShadowCacheCapacity(32 * 1024 * 1024);
}

// A curved or slanted shape fills by compositing its coverage mask instead of scan-converting its
// outline: the pixels are those of the outline scan-converted, wherever the shape lands between
// pixels, whatever its transform, colour, alpha and clip, and the same at every fill.
struct KeptCoverageCase {
    // Becomes the test's name once its spaces are underscores, so it may hold nothing but letters,
    // digits and spaces and must differ from case to case.
    const char* name;
    Path shape;
    AffineTransform transform;
    Color color;
    // The context's alpha, which applies on top of any alpha in the colour.
    double alpha;
    bool clipped;
};

// A band one point wide. Under the even-odd rule the area inside both outlines is left empty, and
// the inner radius of 5 is the outer 6 less the inset of 1, which keeps the band even round the
// corners.
Path borderRingShape()
{
    auto ring = Path::roundedRect({ 0, 0, 60, 30 }, 6);
    ring.addRoundedRect({ 1, 1, 58, 28 }, CornerRadii::all(5));
    ring.setEvenOdd(true);
    return ring;
}

// Two slanted sides, whose edges cover pixels partly even before the shape is turned.
Path triangleShape()
{
    Path p;
    p.moveTo({ 0, 30 });
    p.lineTo({ 25, 0 });
    p.lineTo({ 50, 30 });
    p.close();
    return p;
}

// The contexts have scale 2, so a translation of 5 lands on whole pixels while 5.3 and 4.55 become
// 10.6 and 9.1. The cases vary place, transform, colour alpha, context alpha and clip.
const KeptCoverageCase kKeptCoverageCases[] = {
    { "card on whole pixels", Path::roundedRect({ 0, 0, 60, 30 }, 6), AffineTransform::translation(5, 5), Color::white(), 1, false },
    { "card between pixels", Path::roundedRect({ 0, 0, 60, 30 }, 6), AffineTransform::translation(5.3, 4.55), Color::white(), 1, false },
    { "border ring", borderRingShape(), AffineTransform::translation(5.25, 5), Color::fromHex(0xD8DBE0), 1, false },
    { "translucent circle", Path::circle({ 20, 20 }, 10.5), AffineTransform::translation(3, 7.5), Color::red().withAlpha(0.5), 1, false },
    { "at an alpha", Path::roundedRect({ 0, 0, 40, 20 }, 4), AffineTransform::translation(10, 10), Color::blue(), 0.4, false },
    { "turned and scaled", triangleShape(), AffineTransform::translation(20, 1).after(AffineTransform::rotation(0.4)).after(AffineTransform::scale(1.1, 0.9)), Color::black(), 1, false },
    { "clipped", Path::roundedRect({ 0, 0, 60, 30 }, 6), AffineTransform::translation(5, 5), Color::white(), 1, true },
};

class KeptCoverageTest : public ContextTest, public ::testing::WithParamInterface<KeptCoverageCase> {
protected:
    // The test switches the cache off for a while. Setting the capacity here puts it back even
    // when an assertion ends the test early, before it would do so itself.
    void TearDown() override
    {
        Context::setCoverageCacheCapacity(4 * 1024 * 1024);
        ContextTest::TearDown();
    }

    // The case's shape filled on grey at its place.
    static std::vector<std::uint8_t> fill()
    {
        const auto& c = GetParam();
        Context context({ 80, 50 }, 2);
        context.fillRect({ 0, 0, 80, 50 }, Color::fromHex(0x808080));
        if (c.clipped)
            context.clip(Path::circle({ 30, 20 }, 18));
        // Comes after the clip, so the clip circle stays in plain points and does not move with
        // the shape.
        context.concat(c.transform);
        context.setAlpha(c.alpha);
        context.fill(c.shape, c.color);
        const auto* pixels = context.pixelData();
        // Copies the rows, because the pixels belong to the context, which goes away on return.
        return { pixels, pixels + static_cast<std::ptrdiff_t>(context.stride()) * context.pixelHeight() };
    }
};

TEST_P(KeptCoverageTest, GivesThePixelsOfTheOutlineScanConverted)
{
    // With no room in the cache the outline is scan-converted, which gives the reference pixels;
    // the count of 0 below confirms that no mask was made.
    Context::setCoverageCacheCapacity(0);
    const auto scanConverted = fill();
    EXPECT_EQ(Context::coverageMasksBuiltForTesting(), 0u);
    Context::setCoverageCacheCapacity(4 * 1024 * 1024);
    const auto first = fill();
    EXPECT_EQ(Context::coverageMasksBuiltForTesting(), 1u);
    // The first fill built the mask and this one reuses it, so the bytes must be equal and the
    // count must stay at 1.
    EXPECT_EQ(fill(), first) << "filled again from the kept mask";
    EXPECT_EQ(Context::coverageMasksBuiltForTesting(), 1u);

    // The loop indexes both buffers by the size of the first.
    ASSERT_EQ(first.size(), scanConverted.size());
    std::size_t differing = 0;
    int largest = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        const int d = std::abs(int(first[i]) - int(scanConverted[i]));
        // Counts channels, not pixels: each byte that differs adds one.
        differing += d > 0;
        largest = std::max(largest, d);
    }
    // Compositing a mask may round a channel of an edge pixel otherwise than the spans of a fill.
    EXPECT_LE(largest, 1);
    // At 4 bytes a pixel, 160 by 100 pixels make 64000 bytes, so fewer than 640 may differ.
    EXPECT_LT(differing, first.size() / 100);
}

INSTANTIATE_TEST_SUITE_P(Shapes, KeptCoverageTest, ::testing::ValuesIn(kKeptCoverageCases), [](const auto& info) {
    std::string name = info.param.name;
    // GoogleTest takes letters, digits and underscores in a parameter's name, so the spaces have
    // to go.
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
});

TEST_F(ContextTest, KeptCoverageIsSharedByTheSameShapeWhereverItLandsOnWholePixels)
{
    Context c({ 300, 100 }, 2);
    auto card = Path::roundedRect({ 0, 0, 60, 40 }, 8);
    auto fillAt = [&](double x, double y) {
        c.save();
        c.translate(x, y);
        c.fill(card, Color::white());
        c.restore();
    };
    for (int i = 0; i < 3; ++i)
        fillAt(10 + i * 90, 20);
    // 10, 100 and 190 points are whole pixels at scale 2, so the three fills share one mask.
    EXPECT_EQ(Context::coverageMasksBuiltForTesting(), 1u);
    // A quarter of a pixel on, the same outline covers other pixels.
    fillAt(10.25, 20);
    // 10.25 and 100.25 points are 20.5 and 200.5 pixels. Both have the same fraction of a pixel,
    // so the second fill reuses the mask of the first and one mask is added in total.
    fillAt(100.25, 20);
    EXPECT_EQ(Context::coverageMasksBuiltForTesting(), 2u);
    // Upright rects are boxes to Cairo; other blend modes than the normal one scan-convert.
    c.fillRect({ 5.5, 5, 40, 10 }, Color::red());
    c.setBlendMode(BlendMode::Multiply);
    fillAt(30, 20);
    EXPECT_EQ(Context::coverageMasksBuiltForTesting(), 2u);
}

// A sheet or panel is mostly drawn while it slides or grows into place, a new size at every frame:
// its outline is scan-converted each time rather than kept, where it would push out the outlines
// of the rows and buttons drawn again and again.
TEST_F(ContextTest, OutlinesOfSheetsAreScanConvertedRatherThanKept)
{
    Context c({ 400, 400 }, 1);
    const auto row = Path::roundedRect({ 0, 0, 355, 51 }, 8);
    c.fill(row, Color::white());
    c.fill(row, Color::white());
    EXPECT_EQ(Context::coverageMasksBuiltForTesting(), 1u);
    // The smallest of these sheets is 355 by 289, or 102595 pixels, and is not kept, while the row
    // at scale 2 below is 710 by 102, or 72420 pixels, and is.
    for (double height : { 301.0, 295.0, 289.0 })
        c.fill(Path::roundedRect({ 0, 0, 355, height }, 8), Color::white());
    EXPECT_EQ(Context::coverageMasksBuiltForTesting(), 1u);
    // The same row at twice the scale still fits.
    Context sharp({ 400, 100 }, 2);
    sharp.fill(row, Color::white());
    // The row at scale 2 covers other pixels than at scale 1, so it needs a mask of its own.
    EXPECT_EQ(Context::coverageMasksBuiltForTesting(), 2u);
}

TEST_F(ContextTest, ShadowsFollowTheShapesAlphaAndStayInTheBaseSpace)
{
    Context c({ 100, 100 }, 1);
    c.scaleBy(2, 2); // The offset does not grow with the transform.
    c.setShadow({ .offset = { 10, 0 }, .blur = 0, .color = Color::black() });
    // Lands on device pixels 10 to 30, with its shadow on 20 to 40. Without blur the shadow has
    // hard edges, so pixel 35 shows it alone, at the half alpha of the fill.
    c.fillRect({ 5, 5, 10, 10 }, Color::white().withAlpha(0.5));
    auto image = c.makeImage();
    EXPECT_NEAR(image->pixelColor(35, 20).a, 0.5, 0.02); // Shadow only: offset 10 device points.
    EXPECT_NEAR(image->pixelColor(9, 20).a, 0, 0.02);
}

struct HiddenShadowCase {
    const char* name;
    Color color;
    // Applied after the clip, so the clip rect stays upright in each case.
    AffineTransform transform;
    // The shadow's offset; fractions of a point make its edge fall between pixels.
    Size offset;
};
// The first three have an opaque colour and stay upright, so the fill can hide its shadow. Through
// the translucent fill the shadow must still be seen, and the turned one has no upright rect
// inside to go by.
const HiddenShadowCase kHiddenShadowCases[] = {
    { "opaque", Color::white(), AffineTransform::identity(), { 0, 3 } },
    { "between pixels", Color::white(), AffineTransform::translation(0.3, 0.7), { 0.25, 1.5 } },
    { "scaled", Color::red(), AffineTransform::scale(1.5, 0.75), { -2, 2 } },
    { "translucent: the shadow shows through", Color::white().withAlpha(0.5), AffineTransform::identity(),
        { 0, 3 } },
    { "turned: no upright rect", Color::white(), AffineTransform::rotation(0.3), { 0, 3 } },
};

// Beneath an opaque fill, a shadow is left out where the fill is known to cover; what shows is
// the same to the last pixel.
TEST_F(ContextTest, AShadowBeneathAnOpaqueFillLooksTheSameWhenLeftOutInside)
{
    const Rect card { 20, 20, 60, 40 };
    const Path shape = Path::roundedRect(card, 8);
    for (const auto& c : kHiddenShadowCases) {
        SCOPED_TRACE(c.name);
        // Draws the scene with or without telling the context which part the fill is sure to
        // cover; the rest is the same in both.
        auto draw = [&](bool hint) {
            Context context({ 100, 90 }, 2);
            context.fillRect(context.bounds(), Color::fromHex(0x336699));
            context.clip(Rect { 10, 10, 85, 75 });
            context.concat(c.transform);
            context.setShadow({ c.offset, 6, Color::black().withAlpha(0.6) });
            const Rect bar { 30, 65, 40, 10 };
            if (hint) {
                // The third argument is a rect the shape fills completely. Taking the corner
                // radius of 8 off the left and right leaves 28 to 72 across at full height, clear
                // of the rounded corners.
                context.fill(shape, c.color, card.insetBy(8, 0));
                context.fillRect(bar, c.color); // A rect is its own inside.
            } else {
                context.fill(shape, c.color);
                context.fill(Path::rect(bar), c.color);
            }
            return context.makeImage();
        };
        auto expected = draw(false);
        auto hinted = draw(true);
        int differing = 0;
        for (int y = 0; y < expected->pixelHeight(); ++y) {
            // Compared exactly, without the tolerance used elsewhere.
            for (int x = 0; x < expected->pixelWidth(); ++x)
                differing += !(expected->pixelColor(x, y) == hinted->pixelColor(x, y));
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(ContextTest, ImagesAndStrokesCastShadowsToo)
{
    Context c({ 100, 100 }, 1);
    c.setShadow({ .offset = { 0, 20 }, .blur = 2, .color = Color::black() });
    // Covers rows 10 to 30, so its shadow falls on rows 30 to 50, and row 40 shows the shadow with
    // no picture over it.
    c.drawImage(*Image::withColor(Color::red(), { 10, 10 }), { 10, 10, 20, 20 });
    Path line;
    line.moveTo({ 60, 10 });
    line.lineTo({ 60, 30 });
    // Four wide about x = 60, from row 10 to 30; its shadow too is centred on row 40.
    c.stroke(line, Color::red(), { .width = 4 });
    auto image = c.makeImage();
    EXPECT_GT(image->pixelColor(20, 40).a, 0.9);
    EXPECT_GT(image->pixelColor(60, 40).a, 0.9);
    // The shadow takes its own colour, not the picture's red.
    expectColor(image->pixelColor(20, 40), Color::black(), 0.1);
}

TEST_F(ContextTest, ATransparencyLayerCompositesAsOne)
{
    Context c({ 40, 10 }, 1);
    c.setAlpha(0.5);
    c.beginTransparencyLayer();
    // Inside the layer drawing is at full strength. The alpha of 0.5 is held back and applied
    // once, when the layer ends.
    EXPECT_EQ(c.alpha(), 1);
    c.fillRect({ 0, 0, 20, 10 }, Color::black());
    c.fillRect({ 10, 0, 20, 10 }, Color::black()); // Overlap: still one coat of half black.
    c.endTransparencyLayer();
    EXPECT_EQ(c.alpha(), 0.5);
    c.setAlpha(1);
    auto image = c.makeImage();
    EXPECT_NEAR(image->pixelColor(5, 5).a, 0.5, 0.02);
    // Drawn one by one at half alpha, the overlap would reach 1 - 0.5 * 0.5 = 0.75.
    EXPECT_NEAR(image->pixelColor(15, 5).a, 0.5, 0.02);
    EXPECT_NEAR(image->pixelColor(35, 5).a, 0, 0.02);
}

TEST_F(ContextTest, ALayerTakesItsShadowAtTheEndAndRestoresItsOwnSaves)
{
    Context c({ 60, 60 }, 1);
    c.setShadow({ .offset = { 20, 20 }, .blur = 0, .color = Color::black() });
    c.beginTransparencyLayer();
    // The layer holds the shadow back as well, so the shapes in it cast none and the finished
    // layer casts one.
    EXPECT_FALSE(c.hasShadow());
    c.save();
    c.translate(5, 5); // Left unbalanced on purpose: the layer's end restores it.
    c.fillRect({ 0, 0, 10, 10 }, Color::red());
    c.endTransparencyLayer();
    EXPECT_TRUE(c.transform().isIdentity());
    // The end of the layer brings back the state from before it, shadow included.
    EXPECT_TRUE(c.hasShadow());
    auto image = c.makeImage();
    expectColor(image->pixelColor(10, 10), Color::red());
    // The square covers 5 to 15 each way, so its shadow, 20 further on, covers 25 to 35.
    expectColor(image->pixelColor(30, 30), Color::black());
}

TEST_F(ContextTest, AMaskedLayerShowsOnlyWhereTheMaskIsOpaque)
{
    // The mask counts by its alpha: black shows the layer as any opaque colour would, and the
    // empty right half hides it.
    auto mask = Image::draw({ 10, 10 }, 1, [](Context& m) { m.fillRect({ 0, 0, 5, 10 }, Color::black()); });
    Context c({ 40, 20 }, 1);
    c.beginTransparencyLayer();
    c.fillRect(c.bounds(), Color::blue());
    // The 10-point mask is stretched over the whole context, so its opaque half reaches from 0 to
    // 20 across.
    c.endTransparencyLayer(*mask, { 0, 0, 40, 20 });
    auto image = c.makeImage();
    expectColor(image->pixelColor(5, 10), Color::blue());
    expectColor(image->pixelColor(30, 10), Color::clear());
}

// A blue-to-red stripe pattern over a grey background, masked by a soft-edged circle of a
// half-transparent colour: antialiased edges and partial coverage, where rounding would show.
void drawMaskedScene(Context& c, double alpha, const std::function<void(Context&)>& endMasked)
{
    c.fillRect(c.bounds(), Color::gray());
    // Set after the background, which stays opaque, and before the layer, which takes it on when
    // it ends.
    c.setAlpha(alpha);
    c.beginTransparencyLayer();
    for (int i = 0; i < 8; ++i)
        c.fillRect({ i * 5.0, 0, 5, 20 }, Color::rgb(i / 7.0, 0.2, 1 - i / 7.0, 0.9));
    // The callback has to end the layer begun above, with the mask under test.
    endMasked(c);
}

void drawCircleMask(Context& m)
{
    // The fractional bounds put the edge between pixels, and the alpha of 0.7 keeps even the
    // middle from being fully opaque.
    m.fill(Path::ellipse({ 3.3, 1.7, 31, 15.5 }), Color::rgb(0, 0, 0, 0.7));
}

// Copies whole rows by the stride, so two results can be compared when size, scale and format are
// the same.
std::vector<std::uint8_t> pixelsOf(const Context& c)
{
    const std::uint8_t* data = c.pixelData();
    return { data, data + static_cast<std::size_t>(c.stride()) * static_cast<std::size_t>(c.pixelHeight()) };
}

TEST_F(ContextTest, AMaskDrawnAsCoverageMasksAsAColourPictureDoes)
{
    const Rect maskRect { 0, 0, 40, 20 };
    // Made at the contexts' scale of 2, so that the mask meets their pixels one to one.
    auto colourMask = Image::draw(maskRect.size, 2, drawCircleMask);
    for (double alpha : { 1.0, 0.5 }) {
        SCOPED_TRACE(alpha);
        Context byPicture(maskRect.size, 2);
        drawMaskedScene(byPicture, alpha, [&](Context& c) { c.endTransparencyLayer(*colourMask, maskRect); });
        Context byCoverage(maskRect.size, 2);
        drawMaskedScene(byCoverage, alpha, [&](Context& c) {
            // Lives no longer than the callback, so the layer is ended while it still exists.
            Context coverage(maskRect.size, 2, ContextFormat::Coverage);
            drawCircleMask(coverage);
            c.endTransparencyLayer(coverage, maskRect);
        });
        // Equal to the byte: a mask held as bare alpha must round as the one held in colour does.
        EXPECT_EQ(pixelsOf(byCoverage), pixelsOf(byPicture));
    }
}

TEST_F(ContextTest, AnOpaqueMaskedLayerGivesThePixelsOfItsMaskedGroupPaintedWhole)
{
    const Rect maskRect { 0, 0, 40, 20 };
    auto mask = Image::draw(maskRect.size, 2, drawCircleMask);
    Context direct(maskRect.size, 2);
    drawMaskedScene(direct, 1, [&](Context& c) { c.endTransparencyLayer(*mask, maskRect); });
    // The masked group made whole in a group of its own first, then painted.
    Context whole(maskRect.size, 2);
    whole.fillRect(whole.bounds(), Color::gray());
    whole.beginTransparencyLayer();
    // The inner layer takes the mask when it ends; the outer one gathers that result and then
    // paints it onto the grey.
    whole.beginTransparencyLayer();
    for (int i = 0; i < 8; ++i)
        whole.fillRect({ i * 5.0, 0, 5, 20 }, Color::rgb(i / 7.0, 0.2, 1 - i / 7.0, 0.9));
    whole.endTransparencyLayer(*mask, maskRect);
    whole.endTransparencyLayer();
    EXPECT_EQ(pixelsOf(direct), pixelsOf(whole));
}

TEST_F(ContextTest, ACoverageContextHoldsOneByteOfAlphaAPixelAndMakesNoPicture)
{
    Context coverage({ 10, 4 }, 2, ContextFormat::Coverage);
    EXPECT_EQ(coverage.format(), ContextFormat::Coverage);
    coverage.fillRect({ 0, 0, 5, 4 }, Color::rgb(1, 0, 0, 0.5));
    // 20 pixels would take 80 bytes in colour. The stride is checked against that rather than for
    // 20, because rows may be padded.
    EXPECT_LT(coverage.stride(), coverage.pixelWidth() * 4);
    // Half alpha is 127.5 of 255; the red of the fill is not kept.
    EXPECT_NEAR(coverage.pixelData()[0], 128, 1);
    // At one byte a pixel, the index is the pixel's place in the first row.
    EXPECT_EQ(coverage.pixelData()[coverage.pixelWidth() - 1], 0);
    EXPECT_THROW((void)coverage.makeImage(), std::logic_error);
    Context colour({ 10, 4 }, 2);
    // Coverage has no colours to give, so drawing it into a colour context is refused.
    EXPECT_THROW(colour.drawContents(coverage, colour.bounds()), std::logic_error);
}

TEST_F(ContextTest, AnOpaqueContextHoldsTwoBytesAPixelAndShowsWhatWasDrawnOnIt)
{
    Context opaque({ 10, 4 }, 2, ContextFormat::OpaqueColor);
    EXPECT_EQ(opaque.format(), ContextFormat::OpaqueColor);
    EXPECT_LT(opaque.stride(), opaque.pixelWidth() * 4);
    const Color route = Color::rgb(0.2, 0.45, 0.9);
    opaque.fillRect(opaque.bounds(), Color::white());
    opaque.fillRect({ 0, 0, 5, 4 }, route);
    opaque.fillRect({ 5, 0, 5, 4 }, Color::rgb(0, 0, 0, 0.5)); // Blended onto the white below.

    // Read as an image and drawn into a colour context, within what 5 and 6 bits hold.
    auto image = opaque.makeImage();
    Context colour({ 10, 4 }, 2);
    colour.drawContents(opaque, colour.bounds());
    auto drawn = colour.makeImage();
    for (const auto& picture : { image, drawn }) {
        // Pixel 1 lies in the left half, which ends at pixel 10, and pixel 15 in the right. A
        // 5-bit channel has steps of 1/31, so the tolerance is about one step.
        expectColor(picture->pixelColor(1, 1), route, 1.0 / 32);
        expectColor(picture->pixelColor(15, 1), Color::rgb(0.5, 0.5, 0.5), 1.0 / 32);
    }
    // Releasing takes the image out of a context that is moved from, so it comes last, after the
    // other reads.
    EXPECT_EQ(std::move(opaque).releaseImage()->pixelColor(1, 1), image->pixelColor(1, 1));
}

TEST_F(ContextTest, DrawsTextInsideTheRect)
{
    Context c({ 200, 40 }, 2);
    c.drawText("Pickup", { 10, 10, 180, 20 }, { .font = Font::boldSystem(15), .color = Color::red() });
    auto image = c.makeImage();
    int inked = 0;
    bool outside = false;
    for (int y = 0; y < image->pixelHeight(); ++y) {
        for (int x = 0; x < image->pixelWidth(); ++x) {
            auto pixel = image->pixelColor(x, y);
            // Skips empty pixels and the faint edges of the letters, whose colour is less exact.
            if (pixel.a < 0.5)
                continue;
            ++inked;
            EXPECT_NEAR(pixel.r, 1, 0.05);
            // At scale 2 the rect starts at pixel 20 both ways and ends at row 60.
            outside = outside || x < 20 || y < 20 || y >= 60;
        }
    }
    // Guards against a pass with nothing drawn, when no pixel could lie outside.
    EXPECT_GT(inked, 200);
    EXPECT_FALSE(outside);
}

TEST_F(ContextTest, DrawsIntoACallersPixels)
{
    // 8 by 4 pixels of 4 bytes each, hence the stride of 32 below; at scale 2 that makes 4 by 2
    // points.
    std::vector<std::uint8_t> pixels(8 * 4 * 4, 0);
    {
        Context c(pixels.data(), 8, 4, 32, 2);
        EXPECT_EQ(c.size(), Size(4, 2));
        c.fillRect({ 0, 0, 1, 2 }, Color::white());
    }
    // One point is two pixels wide. Opaque white has all four bytes at FF, so the order of the
    // channels does not matter here.
    EXPECT_EQ(pixels[0], 0xFF);
    EXPECT_EQ(pixels[3], 0xFF);
    EXPECT_EQ(pixels[8 + 3], 0x00); // x = 2 px: past the 1-point fill.
    std::uint8_t one[4] {};
    EXPECT_THROW(Context(one, 4, 1, 4, 1), std::invalid_argument); // Stride too short.
}

} // namespace
} // namespace platform
