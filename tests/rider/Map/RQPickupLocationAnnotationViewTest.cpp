/*
 * Checks the annotation view that marks pickup and drop-off places, from its texts and parts to
 * its position and finished picture. The number stored as the annotation's type decides which
 * parts the view builds: an image, the arrival time spinner with its button and ring, or a fare
 * quote bubble. The fixture counts the notifications sent when a rendered picture changes, which
 * is how the tests tell a real change from an idle update. A last test covers the choice of the
 * grid picture by screen height.
 */
#include "rider/Map/RQAnnotation.h"
#include "rider/Map/RQGridImage.h"
#include "rider/Map/RQPickupLocationAnnotationView.h"
#include "rider/Models/RQLocation.h"
#include "rider/UI/RQEtaSpinnerView.h"
#include "rider/UI/RQFareQuoteView.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

#include "support/PlatformTest.h"
#include "support/Snapshots.h"
#include "support/SourceDir.h"

#include <gtest/gtest.h>

using namespace rider;
using namespace std::chrono_literals;

namespace {

class RQPickupLocationAnnotationViewTest : public tavo::test::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // The texts for times depend on the locale, so it is fixed for each test and released
        // again in TearDown.
        platform::Locale::setCurrentForTesting("en_US");
        // Names no sender, so changes of whichever view a test creates are counted.
        m_observer = platform::NotificationCenter::defaultCenter().addObserver(
            kRQAnnotationViewRenderedImageChangedNotification, nullptr, [this](const platform::Notification&) { ++announcements; });
    }
    void TearDown() override
    {
        // Ends the observation first, because its callback holds a pointer to this fixture.
        m_observer.reset();
        platform::Locale::setCurrentForTesting(std::nullopt);
        PlatformTest::TearDown();
    }

    // Fills in both the arrival time and the fare texts whatever the type, so a difference between
    // two pins comes from the type alone.
    static std::shared_ptr<RQPickupLocationAnnotation> pin(std::int32_t type, std::optional<std::string> eta = "4 min")
    {
        auto annotation = std::make_shared<RQPickupLocationAnnotation>(RQLocation::create({ 37.77, -122.42 }, std::nullopt));
        annotation->setType(type);
        annotation->setEtaString(std::move(eta));
        annotation->setFareQuoteString("$12.50");
        annotation->setFareTagline("Fare quote");
        return annotation;
    }

    // Tests set this to zero after creating a view, so that announcements made during creation do
    // not count.
    int announcements { 0 };

private:
    platform::ObserverToken m_observer;
};

TEST_F(RQPickupLocationAnnotationViewTest, TitlesFollowThePinType)
{
    EXPECT_EQ(pin(3)->title(), "4 min");
    EXPECT_EQ(pin(3)->subtitle(), "");
    EXPECT_EQ(pin(5)->title(), "$12.50");
    EXPECT_EQ(pin(5)->subtitle(), "Fare quote");

    auto noEta = pin(3);
    noEta->setShowingTime(true);
    noEta->setEtaString(std::nullopt);
    // Losing the arrival time also turns the clock time display off, and a placeholder beginning
    // with dashes takes the place of the text.
    EXPECT_FALSE(noEta->isShowingTime());
    EXPECT_EQ(noEta->etaString()->substr(0, 3), "-- ");

    EXPECT_EQ(RQLocationAnnotation().coordinate(), (platform::Coordinate2D { 0, 0 }));
    RQAnnotation plain;
    // The identifier stays the same for one object and differs between two.
    EXPECT_EQ(plain.uniqueIdentifier(), plain.uniqueIdentifier());
    EXPECT_NE(plain.uniqueIdentifier(), RQAnnotation().uniqueIdentifier());
}

TEST_F(RQPickupLocationAnnotationViewTest, TheLookFollowsThePinType)
{
    struct Case {
        std::int32_t type;
        bool hasImage;
        bool etaParts; // spinner, button and ring
        bool fareQuote;
    };
    // Types 3 and 4 carry the arrival time parts, and type 5 swaps the image for the fare bubble.
    // The unknown type 42 leaves the view without parts and is no error.
    const Case cases[] = {
        { 1, true, false, false },
        { 2, true, false, false },
        { 3, true, true, false },
        { 4, true, true, false },
        { 5, false, false, true },
        { 6, true, false, false },
        { 7, true, false, false },
        { 42, false, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto view = RQPickupLocationAnnotationView::create(pin(c.type), "id");
        announcements = 0;
        // Updates with a second annotation of the same type, which still counts as a rebuild and
        // is announced.
        view->updateViewWithAnnotation(pin(c.type));
        EXPECT_EQ(view->type(), c.type);
        EXPECT_EQ(view->image() != nullptr, c.hasImage);
        EXPECT_EQ(view->etaSpinnerView() != nullptr, c.etaParts);
        EXPECT_EQ(view->button() != nullptr, c.etaParts);
        EXPECT_EQ(view->circleLayer() != nullptr, c.etaParts);
        EXPECT_EQ(view->fareQuoteView() != nullptr, c.fareQuote);
        EXPECT_GE(announcements, 1); // every rebuild is announced
    }
}

TEST_F(RQPickupLocationAnnotationViewTest, PlacesThePinTipOnTheCoordinate)
{
    auto plain = RQPickupLocationAnnotationView::create(pin(1), "id");
    ASSERT_TRUE(plain->image());
    EXPECT_EQ(plain->frame().size, plain->image()->size());
    // The offset lifts the centre by half the height less 3 points, so the bottom edge lies 3
    // points below the coordinate. An image 40 points high would get 3 - 20 = -17 and reach from
    // 37 above to 3 below.
    EXPECT_EQ(plain->centerOffset(), (platform::Point { 0, 3 - plain->image()->size().height / 2 }));

    auto eta = RQPickupLocationAnnotationView::create(pin(3), "id");
    // A pin with an arrival time uses a fixed offset instead of one worked out from its height.
    EXPECT_EQ(eta->centerOffset(), (platform::Point { 16, -32 }));
    EXPECT_EQ(eta->etaSpinnerView()->frame(), (platform::Rect { 6, 6, 30.5, 30.5 })); // on whole device pixels
    EXPECT_EQ(eta->etaSpinnerView()->eta(), "4 min");

    auto fare = RQPickupLocationAnnotationView::create(pin(5), "id");
    fare->updateFareQuoteWithAnnotation(pin(5));
    EXPECT_EQ(fare->frame().size, fare->fareQuoteView()->frame().size);
    // The bubble with its tagline band stands 88 points high, its pin's tip on the coordinate.
    EXPECT_EQ(fare->fareQuoteView()->height(), RQFareQuoteView::kHeight + RQFareQuoteView::kTaglineHeight);
    // With a height of 88 this is 3 - 44 = -41.
    EXPECT_EQ(fare->centerOffset(), (platform::Point { 0, 3 - fare->fareQuoteView()->height() / 2 }));
}

TEST_F(RQPickupLocationAnnotationViewTest, ChangingToAPlainPinDropsTheEtaParts)
{
    auto view = RQPickupLocationAnnotationView::create(pin(3), "id");
    ASSERT_TRUE(view->etaSpinnerView());
    // Holds on to the spinner after the view lets go of it, to check that it was taken out of the
    // view tree and not merely forgotten.
    const auto spinner = view->etaSpinnerView();
    view->updateViewWithAnnotation(pin(1));
    EXPECT_FALSE(view->etaSpinnerView());
    EXPECT_FALSE(view->button());
    EXPECT_FALSE(view->circleLayer());
    EXPECT_FALSE(spinner->superview());
}

TEST_F(RQPickupLocationAnnotationViewTest, EtaUpdatesInPlaceAndAnnouncesOnlyChanges)
{
    auto view = RQPickupLocationAnnotationView::create(pin(3), "id");
    announcements = 0;
    // The same text again must stay silent, as an announcement makes listeners fetch a picture
    // that has not changed.
    view->updateEtaWithAnnotation(pin(3, "4 min"));
    EXPECT_EQ(announcements, 0);
    view->updateEtaWithAnnotation(pin(3, "6 min"));
    EXPECT_EQ(view->etaSpinnerView()->eta(), "6 min");
    EXPECT_EQ(announcements, 1);
}

TEST_F(RQPickupLocationAnnotationViewTest, EtaTextAsAClockTime)
{
    clock().setSecondsSince1970(1767261600); // 10:00 UTC
    const auto noEta = "-- min";
    struct Case {
        std::optional<std::string> eta;
        bool showingTime;
        std::optional<std::string> expected;
    };
    // Worked out while the clock stands at 10:00 UTC. It is compared at the end, apart from the
    // table, because its text depends on the time zone of the device.
    const std::string twelveAhead = *RQPickupLocationAnnotationView::etaString("12 min", true);
    // Texts that come back as they went in: clock time not asked for, no number to add, no text at
    // all, and a number too large for 64 bits.
    const Case cases[] = {
        { "12 min", false, "12 min" },
        { noEta, true, noEta }, // no number: unchanged
        { std::nullopt, true, std::nullopt },
        { "99999999999999999999 min", true, "99999999999999999999 min" }, // no sensible number of minutes
    };
    for (const auto& c : cases)
        EXPECT_EQ(RQPickupLocationAnnotationView::etaString(c.eta, c.showingTime), c.expected) << c.eta.value_or("(none)");
    // The short time style of en_US, in the device's time zone.
    EXPECT_EQ(twelveAhead, platform::DateFormatter::string(1767261600 + 12 * 60, "h:mm\u202fa", "en_US"));
}

TEST_F(RQPickupLocationAnnotationViewTest, ClearingTheImageNeitherResizesNorAnnounces)
{
    // Uses the base view, where setting an image is what gives the view its size.
    auto view = std::make_shared<RQAnnotationView>(pin(1), "id");
    view->setImage(platform::Image::withColor(platform::Color::white(), { 10, 20 }));
    EXPECT_EQ(view->frame().size, (platform::Size { 10, 20 }));
    EXPECT_EQ(view->imageView()->frame().size, (platform::Size { 10, 20 }));
    EXPECT_EQ(announcements, 1);
    // Without an image the last size stays, so the view does not collapse, and the count remains
    // at the one announcement from before.
    view->setImage(nullptr);
    EXPECT_EQ(view->frame().size, (platform::Size { 10, 20 }));
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(view->renderedImage(), nullptr);
}

} // namespace

namespace {

TEST_F(RQPickupLocationAnnotationViewTest, RendersTheEtaAndFareQuotePins)
{
    auto eta = RQPickupLocationAnnotationView::create(pin(kRQPickupLocationAnnotationTypePickupEta, "4 min"), "id");
    auto fare = RQPickupLocationAnnotationView::create(pin(kRQPickupLocationAnnotationTypeDropoffFareQuote), "id");
    fare->updateFareQuoteWithAnnotation(pin(kRQPickupLocationAnnotationTypeDropoffFareQuote));
    const auto etaImage = eta->renderedImage();
    const auto fareImage = fare->renderedImage();
    // Both pictures are dereferenced from here on, so the test must stop if either is missing.
    ASSERT_TRUE(etaImage && fareImage);
    // Room for a margin of 10 points around and between the pictures: three times 10 in width,
    // twice 10 in height. The second picture therefore starts at 20 plus the width of the first.
    const platform::Size size { etaImage->size().width + fareImage->size().width + 30, std::max(etaImage->size().height, fareImage->size().height) + 20 };
    const auto sheet = platform::Image::draw(size, 2, [&](platform::Context& context) {
        context.fillRect(context.bounds(), platform::Color::white());
        context.drawImage(*etaImage, { { 10, 10 }, etaImage->size() });
        context.drawImage(*fareImage, { { 20 + etaImage->size().width, 10 }, fareImage->size() });
    });
    // Both pins share one stored picture, so a change to the look of either one concerns the same
    // file.
    tavo::test::expectLooksLike(*sheet, TAVO_SOURCE_DIR "/tests/rider/Map/snapshots", "pins.png");
}

} // namespace

namespace {

TEST(RQGridImageTest, ThePictureFollowsTheScreenHeight)
{
    // Only the exact heights 568, 667 and 736 have a picture of their own. Both 480 and the taller
    // 812 get the plain one, so the nearest size is not looked for.
    const std::pair<double, const char*> cases[] = {
        { 568, "DefaultGrid-568h" }, { 667, "DefaultGrid-667h" }, { 736, "DefaultGrid-736h" }, { 480, "DefaultGrid" }, { 812, "DefaultGrid" },
    };
    for (const auto& [height, name] : cases) {
        EXPECT_EQ(rq_gridImageName(height), name) << height;
        // The name alone is not enough: a picture must also be found under it.
        EXPECT_TRUE(platform::Image::named(name)) << name;
    }
}

} // namespace
