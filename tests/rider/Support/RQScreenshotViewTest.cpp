// The pictures of the application's own screens that the old help shows: their frames with and
// without the phone, the colour and grey renders made once, the grey picture's shape, the cut-out,
// the sample fare scaled for the device's currency and the sample date's local clock.

#include "support/PlatformTest.h"
#include "support/Snapshots.h"

#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQLocation.h"
#include "rider/Support/RQScreenshotView.h"
#include "rider/UI/RQColor.h"

#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Screen.h"

#include <chrono>
#include <cmath>

namespace tavo::test {
namespace {

using rider::RQScreenshotView;

// Makes pictures of the application's sample screens and checks their geometry, their pixels and
// the sample texts in them. A view is created for a screen type, given its values, built by
// setupView() and then asked for its colour or grey picture, and it keeps the first one it makes.
// The fare and date helpers are static and tested without a view. Locale and time zone are
// overrides shared by the whole process, so they are cleared after each test.
class RQScreenshotViewTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        rider::RQInstallRiderApplicationHooks();
        // A fixed locale keeps the sample texts, and the pictures compared with stored ones, from
        // depending on the machine that runs the test.
        platform::Locale::setCurrentForTesting("en_US");
    }
    void TearDown() override
    {
        // An empty value takes the override away. The zone is cleared here too, although one test
        // alone sets it.
        platform::Locale::setCurrentForTesting(std::nullopt);
        platform::TimeZone::setCurrentForTesting(std::nullopt);
        PlatformTest::TearDown();
    }
    static std::shared_ptr<RQScreenshotView> ride(bool phone)
    {
        auto shot = RQScreenshotView::create(RQScreenshotView::kTypeRide, phone);
        // The values go in before setupView() and before a picture is asked for: a change made
        // after the first render is not drawn.
        shot->setVehicleRotation(-225);
        shot->setDriverName(std::string("JOHN"));
        shot->setDriverVehicleMake(std::string("Mercedes"));
        shot->setDriverVehicleModel(std::string("S500"));
        shot->setDriverVehicleLicensePlate(std::string("7TAV042"));
        shot->setupView();
        return shot;
    }
};

TEST_F(RQScreenshotViewTest, ThePhoneFramesTheScreenBelowItsStatusBarStrip)
{
    const auto phone = platform::Image::named("support_phone");
    // The expected size of the second case is read from this picture, so it has to load first.
    ASSERT_TRUE(phone);
    // Without the phone the view is 320 by 548 and the screen inside is 568 high, so its last 20
    // points lie beyond the view's bounds. The cut-out square is centred on the view: (320 - 174)
    // / 2 = 73 across and (548 - 174) / 2 = 187 down.
    const struct {
        bool showPhone;
        platform::Size size;
        double screenTop;
    } cases[] = {
        { false, { 320, 548 }, 0 },
        { true, phone->size(), 128 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.showPhone);
        auto shot = RQScreenshotView::create(RQScreenshotView::kTypeRequest, c.showPhone);
        EXPECT_EQ(shot->bounds().size, c.size);
        EXPECT_EQ(shot->screenView()->frame(), platform::Rect((c.size.width - 320) / 2, c.screenTop, 320, 568));
        EXPECT_EQ(shot->circularCutoutFrame(), platform::Rect((c.size.width - 174) / 2, (c.size.height - 174) / 2, 174, 174));
    }
}

TEST_F(RQScreenshotViewTest, RendersOnceAndKeepsThePictureItMade)
{
    auto shot = ride(true);
    const auto colour = shot->colorImage();
    const auto grey = shot->grayscaleImage();
    ASSERT_TRUE(colour && grey);
    // The bytes are kept as well as the pointer, because drawing again into the same image object
    // would leave the pointer equal.
    const auto before = colour->pngData();
    // One change goes straight to the view and the other through a setter, so neither way may
    // cause a new render.
    shot->screenView()->setBackgroundColor(platform::Color::red());
    shot->setDriverName(std::string("ANNA"));
    EXPECT_EQ(shot->colorImage(), colour);
    EXPECT_EQ(shot->grayscaleImage(), grey);
    EXPECT_EQ(shot->colorImage()->pngData(), before) << "later changes are not drawn";
}

TEST_F(RQScreenshotViewTest, TheGreyPictureHasTheColourPicturesSizeScaleAndShape)
{
    auto shot = ride(true);
    const auto colour = shot->colorImage();
    const auto grey = shot->grayscaleImage();
    ASSERT_TRUE(colour && grey);
    EXPECT_EQ(grey->size(), colour->size());
    EXPECT_EQ(grey->scale(), colour->scale());
    EXPECT_EQ(colour->scale(), platform::Screen::main().scale());
    const auto ground = rider::RQColor::tavoGrey40();
    // The usual luma weights add up to 1, so this is the brightness of the ground colour on the
    // same 0 to 1 scale as the pixels.
    const double groundGrey = 0.299 * ground.r + 0.587 * ground.g + 0.114 * ground.b;
    int transparent = 0;
    // Steps of 17 rows and 13 columns sample the picture across its whole area without comparing
    // each pixel.
    for (int y = 0; y < colour->pixelHeight(); y += 17) {
        for (int x = 0; x < colour->pixelWidth(); x += 13) {
            const auto c = colour->pixelColor(x, y);
            const auto g = grey->pixelColor(x, y);
            ASSERT_NEAR(g.a, c.a, 1.0 / 255) << x << "," << y << ": shaped like the colour picture";
            // A transparent pixel has no colour worth comparing, so its alpha is the one thing
            // checked.
            if (c.a < 0.01) {
                ++transparent;
                continue;
            }
            ASSERT_NEAR(g.r, g.g, 2.0 / 255) << x << "," << y;
            ASSERT_NEAR(g.g, g.b, 2.0 / 255) << x << "," << y;
            // Mostly the pale ground: the picture shows through at three tenths.
            if (c.a > 0.99) {
                // A white pixel comes out at 0.7 of the ground's grey plus 0.3 and a black one at
                // 0.7 of it, so the picture keeps three tenths of its contrast. Half-transparent
                // edge pixels are left out.
                const double expected = 0.7 * groundGrey + 0.3 * (0.299 * c.r + 0.587 * c.g + 0.114 * c.b);
                ASSERT_NEAR(g.r, expected, 3.0 / 255) << x << "," << y;
            }
        }
    }
    // Shows that the transparent branch above was really taken; a fully opaque pair of pictures
    // would fail here.
    EXPECT_GT(transparent, 0) << "the phone's rounded corners stay transparent";
}

TEST_F(RQScreenshotViewTest, TheCutOutShowsTheCentreOfThePictureInItsSquare)
{
    // Two views are needed, because each keeps its first picture and could not give both the whole
    // and the cut-out one.
    auto whole = ride(false);
    auto cut = ride(false);
    cut->setCircularCutout(true);
    ASSERT_TRUE(cut->isCircularCutout());
    const auto image = cut->colorImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), platform::Size(174, 174));
    const auto full = whole->colorImage();
    const double scale = full->scale();
    const auto frame = cut->circularCutoutFrame();
    // The middle of the square is the middle of the picture, and the corners are cut away.
    const auto centre = image->pixelColor(image->pixelWidth() / 2, image->pixelHeight() / 2);
    // The square starts at (73, 187) and its middle is 87 points further on, at (160, 274); at
    // scale 2 that is pixel (320, 548) of the whole picture.
    const auto sameSpot = full->pixelColor(static_cast<int>((frame.x() + 87) * scale), static_cast<int>((frame.y() + 87) * scale));
    EXPECT_NEAR(centre.r, sameSpot.r, 0.05);
    EXPECT_NEAR(centre.g, sameSpot.g, 0.05);
    EXPECT_NEAR(centre.b, sameSpot.b, 0.05);
    // A pixel this near the corner of the square lies well outside the circle drawn in it.
    EXPECT_LT(image->pixelColor(1, 1).a, 0.1);

    cut->setCircularCutout(false);
    EXPECT_FALSE(cut->circularCutoutView());
    EXPECT_EQ(cut->containerView()->frame(), cut->bounds());
}

TEST_F(RQScreenshotViewTest, ATypeWithoutAScreenStaysWhite)
{
    // Numbers that stand for no sample screen, one of them negative, must leave the view empty and
    // still give a picture.
    for (int type : { 5, 9, -1 }) {
        SCOPED_TRACE(type);
        auto shot = RQScreenshotView::create(type, false);
        shot->setupView();
        EXPECT_TRUE(shot->screenView()->subviews().empty());
        const auto image = shot->colorImage();
        EXPECT_EQ(image->pixelColor(image->pixelWidth() / 2, image->pixelHeight() / 2), platform::Color::white());
    }
}

TEST_F(RQScreenshotViewTest, TheTripFareIsScaledForTheDevicesCurrencyWithoutFractionDigits)
{
    // The device's locale decides the amount and the currency locale, if given, how it is written:
    // Sweden's 24 * 7 = 168 becomes "$168" when written the American way. The space before or
    // after the sign is a no-break space where the locale uses one.
    const struct {
        const char* device;
        std::optional<std::string> currencyLocale;
        const char* text;
    } cases[] = {
        { "en_US", std::nullopt, "$24" },
        { "sv_SE", std::nullopt, "168\u00a0kr" },
        // A device currency the prices were not written for: the sample locale's dollars.
        { "ja_JP", std::nullopt, "$24" },
        { "sv_SE", std::string("en_US"), "$168" },
        { "en_US", std::string("de_DE"), "24\u00a0\u20ac" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        platform::Locale::setCurrentForTesting(c.device);
        EXPECT_EQ(RQScreenshotView::tripDetailsPriceText(c.currencyLocale), c.text);
    }
}

TEST_F(RQScreenshotViewTest, TheTripDateReadsTheSameOnTheLocalClockAsOnUTCs)
{
    for (const char* zone : { "UTC", "America/New_York", "Asia/Kolkata", "Pacific/Auckland" }) {
        SCOPED_TRACE(zone);
        // The zone is set before the date is asked for, because the date is worked out from the
        // current zone.
        platform::TimeZone::setCurrentForTesting(zone);
        const auto date = std::chrono::time_point_cast<std::chrono::seconds>(RQScreenshotView::tripDetailsDate());
        // The offset is taken at the sample date itself, so summer time counts as it stood that
        // day. New York was four hours behind, so the date must lie 14400 seconds later than on
        // UTC to read 16:29 there.
        const auto local = date + platform::TimeZone::current().secondsFromGMT(date);
        EXPECT_EQ(local.time_since_epoch(), std::chrono::seconds(1445444940)) << "21 October 2015, 16:29 on the clock";
    }
}

TEST_F(RQScreenshotViewTest, LooksLikeThePicturesInColourAndGrey)
{
    auto shot = ride(true);
    expectLooksLike(*shot->colorImage(), snapshotsBeside(__FILE__), "screenshot_ride_colour.png");
    expectLooksLike(*shot->grayscaleImage(), snapshotsBeside(__FILE__), "screenshot_ride_grey.png");
    const struct {
        int type;
        const char* name;
    } others[] = {
        { RQScreenshotView::kTypeRequest, "screenshot_request_colour.png" },
        { RQScreenshotView::kTypeConfirm, "screenshot_confirm_colour.png" },
        { RQScreenshotView::kTypeTripDetails, "screenshot_trip_details_colour.png" },
        { RQScreenshotView::kTypeRate, "screenshot_rate_colour.png" },
    };
    for (const auto& other : others) {
        SCOPED_TRACE(other.name);
        auto picture = RQScreenshotView::create(other.type, false);
        // The same sample values are given to each of the four types, and the pictures are made
        // without the phone around them.
        picture->setVehicleX(236);
        picture->setVehicleY(245);
        picture->setVehicleRotation(47);
        picture->setDriverVehicleMake(std::string("Lincoln"));
        picture->setDriverVehicleModel(std::string("Town Car L"));
        picture->setupView();
        expectLooksLike(*picture->colorImage(), snapshotsBeside(__FILE__), other.name);
    }
}

} // namespace
} // namespace tavo::test
