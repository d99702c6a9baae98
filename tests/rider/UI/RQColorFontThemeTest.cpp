/*
 * Pins the rider kit's colours, fonts and logo to values built straight from platform types.
 * Language, region and shared objects live for a whole run, so the tests that switch between
 * languages or regions call newRun() before each choice, then set the language or locale, and only
 * then ask the kit. The font tables therefore store callables, which run inside the loop after
 * that setup, while the expected fonts are computed as the table is built. Expected fonts come
 * from two helpers: one names a brand face, the other takes the main family with a weight and a
 * slant.
 */
#include "support/PlatformTest.h"

#include "platform/foundation/Locale.h"
#include "platform/graphics/Image.h"
#include "platform/location/Location.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQTheme.h"

#include <functional>

using namespace tavo::test;
using namespace rider;

namespace {

// The size is taken as it stands. The scale factor test relies on this: under a factor of 1.5 it
// expects book10() to equal this face at 15, so scaling here as well would break the comparison.
platform::Font brand(std::string_view face, double size) { return RQFont::directFontWithName(face, size); }
// The main family of the brand faces, which also draws the kit's system faces.
platform::Font uiFace(double size, platform::FontWeight weight = platform::FontWeight::Regular, bool italic = false)
{
    // Borrowing the family from h1() keeps the name in one place. It works for Polish too, where
    // h1() changes its weight but is still expected in this family.
    return platform::Font(RQFont::h1().family(), size, weight, italic);
}

} // namespace

class RQColorFontThemeTest : public PlatformTest {
protected:
    // As at the start of another run: the language and the region are decided once per run.
    void newRun()
    {
        // Runs the fixture's own hooks in the middle of a test. The framework still calls
        // TearDown() at the end, so the pairs stay balanced: the extra teardown closes the first
        // setup, and the final one closes this one.
        TearDown();
        SetUp();
    }
    void preferLanguage(const std::string& language)
    {
        // The list holds one language, so no second preference can influence the choice.
        platform::Locale::setPreferredLanguagesForTesting(std::vector<std::string> { language });
    }
};

TEST_F(RQColorFontThemeTest, ColoursAreTheirComponentsOverTwoHundredFiftyFive)
{
    struct Case {
        const char* name;
        platform::Color colour;
        int red, green, blue;
    };
    const Case cases[] = {
        { "tavoBlack100", RQColor::tavoBlack100(), 9, 9, 26 },
        { "tavoGrey20", RQColor::tavoGrey20(), 242, 242, 244 },
        { "tavoAccentBlue100", RQColor::tavoAccentBlue100(), 31, 186, 214 },
        { "greenColor", RQColor::greenColor(), 47, 168, 32 },
        { "redColor", RQColor::redColor(), 243, 47, 0 },
        { "alipayBlueColor", RQColor::alipayBlueColor(), 0, 51, 153 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Dividing by 255.0 keeps the arithmetic in floating point; with two integers, 47 / 255
        // would be 0.
        EXPECT_EQ(c.colour, platform::Color::rgb(c.red / 255.0, c.green / 255.0, c.blue / 255.0));
    }
    EXPECT_EQ(RQColor::clearColor(), platform::Color::clear());
    EXPECT_EQ(RQColor::tavoEmployeeYellowColor(), platform::Color::rgb(1, 0.753, 0)) << "0.753, not 192/255";
    // 192 / 255 is about 0.75294, only some 0.00006 away from 0.753. Colour equality therefore has
    // to be finer than one step of an 8-bit component for this check to hold.
    EXPECT_NE(RQColor::tavoEmployeeYellowColor(), platform::Color::rgb(1, 192 / 255.0, 0));
}

// The replacement is decided face by face, not for the language as a whole. In Polish, h1 and
// navBarText move to the main family at the same size, as bold and light, while h4 and the narrow
// book face stay as they are. The cs-CZ row shows that a tag with a region is matched too.
TEST_F(RQColorFontThemeTest, BrandFacesForMostLanguagesPlainerFacesOfTheFamilyForThoseTheBrandLacks)
{
    struct Case {
        const char* language;
        std::function<platform::Font()> font;
        platform::Font expected;
    };
    const Case cases[] = {
        { "en", &RQFont::h1, brand(kRQFontNarrowMedium, 17) },
        { "en", &RQFont::navBarText, brand(kRQFontBook, 17) },
        { "en", &RQFont::h4, brand(kRQFontSecondMedium, 12) },
        { "pl", &RQFont::h1, uiFace(17, platform::FontWeight::Bold) },
        { "pl", &RQFont::navBarText, uiFace(17, platform::FontWeight::Light) },
        { "pl", &RQFont::h4, brand(kRQFontSecondMedium, 12) },
        { "pl", [] { return RQFont::narrowBookWithFontSize(10); }, brand(kRQFontNarrowBook, 10) },
        { "cs-CZ", &RQFont::h3, uiFace(13, platform::FontWeight::Medium) },
        { "vi", &RQFont::condensedNews76, uiFace(76, platform::FontWeight::Bold) },
        { "fr", &RQFont::ultraItalic30, brand(kRQFontUltraItalic, 30) },
    };
    for (const auto& c : cases) {
        // Adding the expected font's description tells apart the rows that share a language.
        SCOPED_TRACE(std::string(c.language) + " " + c.expected.description());
        // The previous row has already fixed the language for its run, and building the table
        // called h1() as well, so a new run has to begin before the next preference can count.
        newRun();
        preferLanguage(c.language);
        EXPECT_EQ(c.font(), c.expected);
    }
}

// Named brand sizes and the half-point face are multiplied: 10 * 1.5 = 15 and 8.5 * 1.5 = 12.75.
// The bold system face stays at 12, and a size passed in by the caller stays at 10.
TEST_F(RQColorFontThemeTest, TheScaleFactorAppliesToTheLookupOnly)
{
    preferLanguage("en");
    RQFont::setScaleFactor(1.5);
    EXPECT_EQ(RQFont::book10(), brand(kRQFontBook, 15));
    EXPECT_EQ(RQFont::boldSystemFont12(), uiFace(12, platform::FontWeight::Bold));
    EXPECT_EQ(RQFont::narrowBookWithFontSize(10), brand(kRQFontNarrowBook, 10));
    EXPECT_EQ(RQFont::helveticaNeue8andahalf(), uiFace(12.75));
}

TEST_F(RQColorFontThemeTest, SystemFacesAreDrawnInTheBrandsMainFamily)
{
    using W = platform::FontWeight;
    struct Case {
        const char* name;
        std::function<platform::Font()> font;
        platform::Font expected;
    };
    // The last row goes through the lookup by name: the part after the dash supplies both the
    // light weight and the italic slant, and the family becomes the main one.
    const Case cases[] = {
        { "systemFont10", &RQFont::systemFont10, uiFace(10) },
        { "systemFont12", &RQFont::systemFont12, uiFace(12) },
        { "boldSystemFont12", &RQFont::boldSystemFont12, uiFace(12, W::Bold) },
        { "boldSystemFont15", &RQFont::boldSystemFont15, uiFace(15, W::Bold) },
        { "boldSystemFont16", &RQFont::boldSystemFont16, uiFace(16, W::Bold) },
        { "boldSystemFont18", &RQFont::boldSystemFont18, uiFace(18, W::Bold) },
        { "boldSystemFont21", &RQFont::boldSystemFont21, uiFace(21, W::Bold) },
        { "boldSystemFont72", &RQFont::boldSystemFont72, uiFace(72, W::Bold) },
        { "helveticaNeue7", &RQFont::helveticaNeue7, uiFace(7) },
        { "helveticaNeue8", &RQFont::helveticaNeue8, uiFace(8) },
        { "helveticaNeue8andahalf", &RQFont::helveticaNeue8andahalf, uiFace(8.5) },
        { "helveticaNeue9", &RQFont::helveticaNeue9, uiFace(9) },
        { "helveticaNeue10", &RQFont::helveticaNeue10, uiFace(10) },
        { "helveticaNeue11", &RQFont::helveticaNeue11, uiFace(11) },
        { "helveticaNeue13", &RQFont::helveticaNeue13, uiFace(13) },
        { "helveticaNeue16", &RQFont::helveticaNeue16, uiFace(16) },
        { "helveticaNeueBold9", &RQFont::helveticaNeueBold9, uiFace(9, W::Bold) },
        { "helveticaNeueBold12", &RQFont::helveticaNeueBold12, uiFace(12, W::Bold) },
        { "helveticaNeueBold18", &RQFont::helveticaNeueBold18, uiFace(18, W::Bold) },
        { "helveticaNeueMedium9", &RQFont::helveticaNeueMedium9, uiFace(9, W::Medium) },
        { "helveticaNeueMedium10", &RQFont::helveticaNeueMedium10, uiFace(10, W::Medium) },
        { "the spaced family name", [] { return RQFont::directFontWithName("Helvetica Neue-LightItalic", 14); },
            uiFace(14, W::Light, true) },
    };
    preferLanguage("en");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.font(), c.expected);
    }
    // The table takes its expected family from the kit itself, so both sides would change
    // together. This literal is what pins the actual name.
    EXPECT_EQ(uiFace(12).family(), "Inter");
    EXPECT_TRUE(platform::Font::isFamilyAvailable("Inter")) << "drawn as named, not substituted";
    // A face the table does not name keeps its own family.
    EXPECT_EQ(RQFont::directFontWithName("Courier-Bold", 12).family(), "Courier");
}

TEST_F(RQColorFontThemeTest, TheBrandFacesAreInstalled)
{
    EXPECT_TRUE(platform::Font::isFamilyAvailable(RQFont::h1().family())) << RQFont::h1().family();
    EXPECT_TRUE(platform::Font::isFamilyAvailable(RQFont::h4().family())) << RQFont::h4().family();
}

TEST_F(RQColorFontThemeTest, TheLogoFollowsWhereTheRiderIsAndStaysWhileHeld)
{
    // The order matters: a new run, then the locale, then the optional location, and the theme
    // last, because the logo is chosen from what is set at that moment. Without a location the
    // locale alone decides.
    auto logoFor = [&](std::optional<platform::Coordinate2D> where, const std::string& locale) {
        newRun();
        platform::Locale::setCurrentForTesting(locale);
        if (where)
            RQUserLocation::sharedInstance()->setFakeLocation(platform::Location(*where));
        return RQTheme::sharedInstance()->logoImage();
    };
    const auto international = platform::Image::named("titlebar_tavo");
    const auto mainland = platform::Image::named("titlebar_tavo_zh_CN");
    const auto traditional = platform::Image::named("titlebar_tavo_zh_TW");
    // The checks below dereference these images, so a missing one has to stop the test here.
    ASSERT_TRUE(international && mainland && traditional);
    // Logos are compared by size, so the three pictures need different sizes for these checks to
    // tell them apart.
    EXPECT_EQ(logoFor(std::nullopt, "zh_HK")->size(), traditional->size());
    EXPECT_EQ(logoFor(std::nullopt, "zh_CN")->size(), mainland->size());
    // The coordinates lie in Beijing, and the position outweighs the en_US locale.
    EXPECT_EQ(logoFor(platform::Coordinate2D { 39.9, 116.4 }, "en_US")->size(), mainland->size());

    auto held = logoFor(std::nullopt, "en_US");
    EXPECT_EQ(held->size(), international->size());
    // The same coordinates selected the mainland logo above. This time no new run begins and the
    // earlier image is still held, so the theme has to return that very object.
    RQUserLocation::sharedInstance()->setFakeLocation(platform::Location({ 39.9, 116.4 }));
    EXPECT_EQ(RQTheme::sharedInstance()->logoImage(), held) << "kept while someone holds it";
}
