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

platform::Font brand(std::string_view face, double size) { return RQFont::directFontWithName(face, size); }

} // namespace

class RQColorFontThemeTest : public PlatformTest {
protected:
    // As at the start of another run: the language and the region are decided once per run.
    void newRun()
    {
        TearDown();
        SetUp();
    }
    void preferLanguage(const std::string& language)
    {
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
        EXPECT_EQ(c.colour, platform::Color::rgb(c.red / 255.0, c.green / 255.0, c.blue / 255.0));
    }
    EXPECT_EQ(RQColor::clearColor(), platform::Color::clear());
    EXPECT_EQ(RQColor::tavoEmployeeYellowColor(), platform::Color::rgb(1, 0.753, 0)) << "0.753, not 192/255";
    EXPECT_NE(RQColor::tavoEmployeeYellowColor(), platform::Color::rgb(1, 192 / 255.0, 0));
}

TEST_F(RQColorFontThemeTest, BrandFacesForMostLanguagesSystemFacesForThoseTheBrandLacks)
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
        { "pl", &RQFont::h1, platform::Font::named("HelveticaNeue-Bold", 17) },
        { "pl", &RQFont::navBarText, platform::Font::named("HelveticaNeue-Light", 17) },
        { "pl", &RQFont::h4, brand(kRQFontSecondMedium, 12) },
        { "pl", [] { return RQFont::narrowBookWithFontSize(10); }, brand(kRQFontNarrowBook, 10) },
        { "cs-CZ", &RQFont::h3, platform::Font::named("HelveticaNeue-Medium", 13) },
        { "vi", &RQFont::condensedNews76, platform::Font::named("HelveticaNeue-CondensedBold", 76) },
        { "fr", &RQFont::ultraItalic30, brand(kRQFontUltraItalic, 30) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.expected.description());
        newRun();
        preferLanguage(c.language);
        EXPECT_EQ(c.font(), c.expected);
    }
}

TEST_F(RQColorFontThemeTest, TheScaleFactorAppliesToTheLookupOnly)
{
    preferLanguage("en");
    RQFont::setScaleFactor(1.5);
    EXPECT_EQ(RQFont::book10(), brand(kRQFontBook, 15));
    EXPECT_EQ(RQFont::boldSystemFont12(), platform::Font::boldSystem(12));
    EXPECT_EQ(RQFont::narrowBookWithFontSize(10), brand(kRQFontNarrowBook, 10));
    EXPECT_EQ(RQFont::helveticaNeue8andahalf(), platform::Font::named("HelveticaNeue", 12.75));
}

TEST_F(RQColorFontThemeTest, TheBrandFacesAreInstalled)
{
    EXPECT_TRUE(platform::Font::isFamilyAvailable(RQFont::h1().family())) << RQFont::h1().family();
    EXPECT_TRUE(platform::Font::isFamilyAvailable(RQFont::h4().family())) << RQFont::h4().family();
}

TEST_F(RQColorFontThemeTest, TheLogoFollowsWhereTheRiderIsAndStaysWhileHeld)
{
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
    ASSERT_TRUE(international && mainland && traditional);
    EXPECT_EQ(logoFor(std::nullopt, "zh_HK")->size(), traditional->size());
    EXPECT_EQ(logoFor(std::nullopt, "zh_CN")->size(), mainland->size());
    EXPECT_EQ(logoFor(platform::Coordinate2D { 39.9, 116.4 }, "en_US")->size(), mainland->size());

    auto held = logoFor(std::nullopt, "en_US");
    EXPECT_EQ(held->size(), international->size());
    RQUserLocation::sharedInstance()->setFakeLocation(platform::Location({ 39.9, 116.4 }));
    EXPECT_EQ(RQTheme::sharedInstance()->logoImage(), held) << "kept while someone holds it";
}
