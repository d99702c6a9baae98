/*
 * Puts the receipt view alone in a window, without the screen that hosts it, and checks its texts,
 * layout, animations and what it tells its delegate. A trip is built from a few named fields,
 * shown, and then touched through the window as a finger would. Pictures are held back until a
 * test delivers them, and delegate calls are written down for comparison. Animations follow the
 * test clock, so a test has to advance it before it can see their outcome. The last tests render
 * the view at two screen sizes and compare the pictures with stored ones.
 */
#include "rider/Trip/RQReceiptTripView.h"

#include "TripTestSupport.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/RQAddress.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/RQVehicleView.h"
#include "rider/Models/Trip/RQFeedbackType.h"
#include "rider/Trip/RQReceiptStarsView.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQLineBoundedLabel.h"
#include "rider/UI/RQSpinnerView.h"
#include "rider/UI/ViewAdditions.h"
#include "sandbox/MapContent.h"
#include "support/PlatformTest.h"
#include "support/Snapshots.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/TimeZone.h"
#include "platform/graphics/Image.h"
#include "platform/map/MapView.h"
#include "platform/map/TileSource.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using rider::RQReceiptTripView;

// What one tap on SUBMIT handed to the delegate. The defaulted comparison lets a test check all
// three values at once.
struct Submission {
    unsigned stars;
    std::optional<std::int64_t> feedbackId;
    std::optional<std::string> comments;
    bool operator==(const Submission&) const = default;
};

// Keeps the delegate calls in the order they came. Slides share one list, so "up" followed by
// "down" also proves their order. A comment request without a value means that no comment was
// committed.
class ReceiptRecorder : public rider::RQReceiptTripViewDelegate {
public:
    std::vector<std::string> events;
    std::vector<Submission> submissions;
    std::vector<std::optional<std::string>> commentRequests;
    void receiptViewDidSlideUp(RQReceiptTripView&) override { events.push_back("up"); }
    void receiptViewDidSlideDown(RQReceiptTripView&) override { events.push_back("down"); }
    void receiptViewDidTapOptionalCommentsWithText(RQReceiptTripView&, const std::optional<std::string>& text) override
    {
        commentRequests.push_back(text);
    }
    void receiptViewDidTapSubmitButtonWithNumberOfStars(RQReceiptTripView&, unsigned stars,
        std::optional<std::int64_t> feedbackId, const std::optional<std::string>& comments) override
    {
        submissions.push_back({ stars, feedbackId, comments });
    }
};

// Pictures that arrive when the test says, and the sandbox's drawn tiles for the dropoff map.
class ReceiptPictures {
public:
    // The loaders capture this object, so it must live as long as the receipt using them. Each
    // loader only stores the delivery and returns, which leaves the receipt in its loading state
    // until the test calls that delivery with a picture, or with null for a failure.
    rider::RQReceiptTripViewPictureLoaders loaders()
    {
        rider::RQReceiptTripViewPictureLoaders made;
        made.loadVehiclePicture = [this](const rider::RQVehicle&, Delivery delivery) {
            vehicle.push_back(std::move(delivery));
        };
        made.loadProductMonoImage = [this](const rider::RQVehicleView&, Delivery delivery) {
            mono.push_back(std::move(delivery));
        };
        made.loadURL = [this](const std::string& url, Delivery delivery) {
            // The address and its delivery are stored together, so urls[i] belongs to byURL[i]
            // until a test clears one of the lists.
            urls.push_back(url);
            byURL.push_back(std::move(delivery));
        };
        return made;
    }
    using Delivery = rider::RQReceiptTripViewPictureLoaders::Delivery;
    // Deliveries pile up over all receipts a test shows; index 0 belongs to the first receipt.
    std::vector<Delivery> vehicle, mono, byURL;
    std::vector<std::string> urls;
};

// Serves map tiles from the sandbox's own drawings, so the rendered map needs no network and looks
// the same on each run.
class SandboxTiles final : public platform::map::TileSource {
public:
    std::shared_ptr<const platform::Image> tileImage(int zoom, int x, int y) override
    {
        const auto key = std::to_string(zoom) + "/" + std::to_string(x) + "/" + std::to_string(y);
        // The lookup creates an empty entry for a new key such as "14/x/y", which is then filled
        // and reused. If the picture could not be made, the entry stays null and the next request
        // tries again.
        auto& tile = m_tiles[key];
        if (!tile)
            tile = platform::Image::fromPngData(tavo::sandbox::tileResource("/tiles/" + key + ".png").body, 1);
        return tile;
    }

private:
    std::map<std::string, std::shared_ptr<const platform::Image>> m_tiles;
};

// The defaults describe a complete trip, so a test names only what differs. Designated
// initializers must follow the order of declaration, which matters when a field is added.
struct TripFields {
    bool product { true };
    // No value means a trip without a driver; an empty string means a driver whose photo address
    // is empty. The two lead to different circles.
    std::optional<std::string> driverPhoto { "https://pictures.test/ann.png" };
    bool dropoff { true };
    std::optional<std::string> fare { "$14.52" };
    std::optional<std::string> promoTagline {};
    bool enrolledRewardsCard { false };
    std::uint32_t rewardsPreference { 0 };
    std::size_t feedbackTypes { 4 };
};

std::shared_ptr<rider::RQFeedbackType> feedbackType(std::int64_t id, std::string description)
{
    auto type = std::make_shared<rider::RQFeedbackType>();
    type->setIdentifier(id);
    type->setFeedbackDescription(std::move(description));
    return type;
}

// Turns the fields into a trip. The vehicle is set in any case, while the product, driver, dropoff
// and payment depend on the fields.
std::shared_ptr<rider::RQTripRider> makeTrip(const TripFields& fields)
{
    auto trip = std::make_shared<rider::RQTripRider>();
    trip->setTripId("trip-1");
    // Noon in UTC.
    trip->setDate(std::chrono::system_clock::time_point(std::chrono::seconds(1781092800)));
    trip->setFareBilledToCardString(fields.fare);
    trip->setFareSummaryPromoTagline(fields.promoTagline);
    if (fields.product) {
        auto product = std::make_shared<rider::RQVehicleView>();
        product->setIdentifier(platform::Json(8));
        product->setShortDescription("tavoX");
        trip->setVehicleView(product);
    }
    trip->setVehicle(makeVehicle({ "Toyota", "Prius", true, "ab123", true, 8 }));
    // Tests whether there is a value, not whether the text is empty, so "" still makes a driver.
    if (fields.driverPhoto)
        trip->setDriver(makeDriver({ "Ann", platform::Json(4.9), fields.driverPhoto, false, std::nullopt }));
    if (fields.dropoff) {
        auto address = std::make_shared<rider::RQAddress>();
        address->setShortFormattedString("1455 Market St");
        trip->setDropoffLocation(rider::RQLocation::create({ 37.7749, -122.4194 }, "google", address));
    }
    // Asking for a rewards preference alone still gives the trip a payment, then with a card that
    // has no reward information. That is how a test gets a preference without an enrolled card.
    if (fields.enrolledRewardsCard || fields.rewardsPreference) {
        auto info = std::make_shared<rider::RQPaymentInfo>();
        info->setPaymentProfile(rider::RQPaymentProfile::paymentProfileFromJSONDictionary(platform::Json::parse(
            fields.enrolledRewardsCard
                ? R"({"uuid": "A", "cardType": "American Express", "rewardInfo": {"eligibleFor": "BE", "enrolled": true, "enabled": true}})"
                : R"({"uuid": "V", "cardType": "Visa"})")));
        info->setRewardsPreference(fields.rewardsPreference);
        trip->setPaymentInfo(info);
    }
    const char* descriptions[] = { "Driving", "Route", "Car", "Attitude", "Pickup", "Music", "Temperature", "Other" };
    rider::RQTrip::FeedbackTypes types;
    // Ids count up from 100, so the choice at index 1 is sent as 101. The descriptions start again
    // after the eighth.
    for (std::size_t i = 0; i < fields.feedbackTypes; ++i)
        types.push_back(feedbackType(static_cast<std::int64_t>(100 + i), descriptions[i % 8]));
    trip->setFeedbackTypes(types);
    return trip;
}

// Owns the window and the one receipt in it. Taps go through the window, so hidden or covered
// controls are treated as they would be for a rider.
class RQReceiptTripViewTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        rider::RQInstallRiderApplicationHooks();
        // Dates are written in the current time zone, so it is fixed to keep the texts independent
        // of the machine. It is set for each test because one test changes it.
        platform::TimeZone::setCurrentForTesting("UTC");
        // Card rewards are offered in the United States.
        rider::RQSharedCityRider()->setCountryISO2("US");
        window = platform::Window::create();
        window->makeKeyAndVisible();
        recorder = std::make_shared<ReceiptRecorder>();
    }
    void TearDown() override
    {
        // A test that never called show has no receipt. Otherwise the view leaves the window
        // before the window and the platform set-up go away.
        if (receipt)
            receipt->removeFromSuperview();
        window.reset();
        PlatformTest::TearDown();
    }
    // A receipt below a 64-point title bar on a 375 x 667 screen.
    std::shared_ptr<RQReceiptTripView> show(const TripFields& fields = {})
    {
        return show(makeTrip(fields));
    }
    std::shared_ptr<RQReceiptTripView> show(std::shared_ptr<rider::RQTripRider> trip)
    {
        // The previous receipt is taken off first, so it cannot lie in the window and take taps
        // meant for the new one.
        if (receipt)
            receipt->removeFromSuperview();
        // The trip may be null; the receipt then shows only its rating part. The delegate is
        // attached after creation, so nothing said during construction is recorded.
        receipt = RQReceiptTripView::create(receiptFrame, std::move(trip), pictures.loaders());
        receipt->setDelegate(recorder);
        window->addSubview(receipt);
        return receipt;
    }
    // A finger on the nth star (0: left of the row), lifted at once.
    void chooseStars(unsigned n)
    {
        const auto& stars = receipt->starsView();
        // Five stars 36 wide and 44 apart make a row of 212, centred in the frame. For n = 3 at a
        // width of 375 this gives 81.5 + 88 + 18 = 187.5, the middle of the view.
        const double x = n == 0 ? 2 : (receiptFrame.size.width - 212) / 2.0 + 44 * (n - 1) + 18;
        window->tap(stars->convertPoint({ x, 28 }, nullptr));
        // Lets the slide and the fades finish, so callers see the arrangement at rest. Tests of
        // the animations themselves tap directly instead.
        clock().advance(1s);
    }
    // The touch goes to whatever lies at that point, which need not be the given view. Tests rely
    // on this to show that a control not yet offered does nothing.
    void tapView(platform::View& view) { window->tap(view.convertPoint(view.bounds().center(), nullptr)); }
    // The place the sheet is set to, which during a slide is already its destination.
    double sheetY() const { return receipt->receiptDetailsView()->frame().origin.y; }

    // Where the receipt stands: below a 64-point title bar on a 375 x 667 screen, unless a test
    // takes another screen.
    platform::Rect receiptFrame { 0, 64, 375, 603 };
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<ReceiptRecorder> recorder;
    // Declared before the receipt and therefore destroyed after it, as the loaders the receipt was
    // given point back here.
    ReceiptPictures pictures;
    std::shared_ptr<RQReceiptTripView> receipt;
};

TEST_F(RQReceiptTripViewTest, ShowsTheReceiptsTexts)
{
    show({ .promoTagline = "You saved $3" });
    EXPECT_EQ(receipt->fareLabel()->text(), "$14.52");
    // The space before PM is U+202F, a narrow no-break space, so an ordinary space would not
    // match.
    EXPECT_EQ(receipt->dateLabel()->textLabel()->text(), "JUNE 10, 2026 AT 12:00\u202FPM");
    EXPECT_EQ(receipt->tripSummaryLabel()->textLabel()->text(), "TRIP SUMMARY");
    EXPECT_EQ(receipt->rateYourRideLabel()->textLabel()->text(), "RATE YOUR RIDE");
    EXPECT_EQ(receipt->whatDidntWorkLabel()->textLabel()->text(), "WHAT DIDN’T WORK?");
    EXPECT_EQ(receipt->submitButton()->titleForState(0), "SUBMIT");
    EXPECT_EQ(receipt->leaveACommentButton()->titleForState(0), "LEAVE A COMMENT");
    EXPECT_EQ(receipt->promoHeader()->text(), "tavoX");
    EXPECT_EQ(receipt->promoTagline()->text(), "You saved $3");
    EXPECT_EQ(receipt->promoTagline()->center().y, 111) << "6 below the header's 10-point line";
    EXPECT_EQ(receipt->detailsLabel()->text(), "");
    // The place without a rewards note; with one, the fare moves up to 21.
    EXPECT_EQ(receipt->fareLabel()->frame().origin.y, 29);
    EXPECT_EQ(receipt->commentsTextView()->text(), "Optional comments");
    EXPECT_FALSE(receipt->amexRewardsLogo());

    // In the rider's own zone.
    platform::TimeZone::setCurrentForTesting("America/New_York");
    // A new receipt is made after the zone has changed. In June New York is four hours behind UTC,
    // so noon becomes 8:00 AM.
    show();
    EXPECT_EQ(receipt->dateLabel()->textLabel()->text(), "JUNE 10, 2026 AT 8:00\u202FAM");
}

TEST_F(RQReceiptTripViewTest, SummaryCirclesRunVehicleDriverDropoffEachWhenPresent)
{
    struct Case {
        const char* what;
        TripFields fields;
        std::vector<std::string> labels;
        double firstX;
    };
    // Circles are 60 wide with 14 between them and centred as a group. Three take 180 + 28 = 208,
    // which leaves (375 - 208) / 2 = 83.5 on the left. The vehicle circle depends on the product:
    // without one it is missing although the trip still has a vehicle.
    const Case cases[] = {
        { "all three", {}, { "Vehicle", "Driver", "Destination" }, (375 - 180 - 28) / 2.0 },
        { "no dropoff", { .dropoff = false }, { "Vehicle", "Driver" }, (375 - 120 - 14) / 2.0 },
        { "no product", { .product = false }, { "Driver", "Destination" }, (375 - 120 - 14) / 2.0 },
        { "driver without a photo", { .driverPhoto = std::nullopt, .dropoff = false }, { "Vehicle" }, (375 - 60) / 2.0 },
        { "none", { .product = false, .driverPhoto = std::nullopt, .dropoff = false }, {}, 0 },
    };
    for (const auto& c : cases) {
        show(c.fields);
        const auto& containers = receipt->summaryContainers();
        ASSERT_EQ(containers.size(), c.labels.size()) << c.what;
        for (std::size_t i = 0; i < containers.size(); ++i) {
            // The step of 74 is one circle and one gap, so three circles start at 83.5, 157.5 and
            // 231.5.
            EXPECT_EQ(containers[i]->frame(), (platform::Rect { c.firstX + 74.0 * i, 147, 60, 60 })) << c.what;
            // The label and the trait belong to the view inside the round container, not to the
            // container.
            const auto& item = containers[i]->subviews().front();
            EXPECT_EQ(item->accessibilityLabel(), c.labels[i]) << c.what;
            EXPECT_EQ(item->accessibilityTraits(), platform::AccessibilityTrait::Image) << c.what;
        }
    }
}

TEST_F(RQReceiptTripViewTest, TheSummaryCirclesSayWhatTheyShow)
{
    show();
    EXPECT_EQ(receipt->summaryContainers()[0]->subviews().front()->accessibilityValue(), "Toyota Prius");
    EXPECT_EQ(receipt->driverSummaryView()->accessibilityValue(), "Ann");
    EXPECT_EQ(receipt->dropoffLocationSummaryView()->accessibilityValue(), "1455 Market St");
    const auto& subviews = receipt->dropoffLocationSummaryView()->subviews();
    ASSERT_EQ(subviews.size(), 1U);
    // The destination circle is a live map and not a picture, so its gestures are switched off to
    // keep it still under a finger.
    const auto map = std::dynamic_pointer_cast<platform::map::MapView>(subviews.front());
    ASSERT_TRUE(map);
    EXPECT_EQ(map->camera().position().zoom, 14);
    EXPECT_FALSE(map->scrollGesturesEnabled());
    EXPECT_FALSE(map->zoomGesturesEnabled());
}

TEST_F(RQReceiptTripViewTest, PicturesArriveInTheirCirclesAndStopTheirSpinners)
{
    // Counts direct subviews only, which is where the circles keep their spinners.
    const auto spinners = [](const platform::View& item) {
        return std::count_if(item.subviews().begin(), item.subviews().end(),
            [](const auto& view) { return std::dynamic_pointer_cast<rider::RQSpinnerView>(view) != nullptr; });
    };
    show();
    // The item is held across the deliveries, since the same view must lose its spinner at the
    // end.
    const auto vehicleItem = receipt->summaryContainers()[0]->subviews().front();
    EXPECT_EQ(spinners(*vehicleItem), 1);
    EXPECT_EQ(spinners(*receipt->driverSummaryView()), 1);
    // Only the driver's photo is asked for by address; the feedback types of this trip have no
    // icons to load.
    ASSERT_EQ(pictures.urls, (std::vector<std::string> { "https://pictures.test/ann.png" }));
    pictures.byURL[0](drawnFace());
    EXPECT_TRUE(receipt->driverSummaryView()->image());
    EXPECT_EQ(spinners(*receipt->driverSummaryView()), 0);

    // The vehicle's own picture fails: the product's one-colour picture stands in, inset.
    ASSERT_EQ(pictures.vehicle.size(), 1U);
    // Null reports a failed load. It leads to the second request, and the spinner must keep
    // turning until that one is answered too.
    pictures.vehicle[0](nullptr);
    ASSERT_EQ(pictures.mono.size(), 1U);
    EXPECT_EQ(spinners(*vehicleItem), 1);
    pictures.mono[0](drawnCar());
    EXPECT_TRUE(receipt->vehicleSummaryView()->image());
    EXPECT_EQ(receipt->vehicleSummaryView()->frame(), (platform::Rect { 13, 13, 32, 32 }));
    EXPECT_EQ(spinners(*vehicleItem), 0);

    // A driver whose photo URL is empty gets a circle with no spinner and no request.
    pictures.urls.clear();
    show({ .driverPhoto = "" });
    EXPECT_EQ(spinners(*receipt->driverSummaryView()), 0);
    EXPECT_TRUE(pictures.urls.empty());
}

TEST_F(RQReceiptTripViewTest, AnEnrolledRewardsCardWithAPositiveUSFareShowsTheRewardsNote)
{
    struct Case {
        const char* fare;
        bool enrolled;
        std::uint32_t preference;
        std::optional<double> amount;
        const char* note; // nullptr: no rewards layout
    };
    // The note needs an enrolled card and an amount above zero. "$0.00" is read as 0 and shows no
    // note; the euro, unmarked and wrongly grouped texts give no amount at all; and without
    // enrolment a readable amount is not enough. Preference 2 brings EARN and 1 brings USE.
    const Case cases[] = {
        { "$14.52", true, 2, 14.52, "EARN" },
        { "$1,234.56", true, 1, 1234.56, "USE" },
        { "$0.00", true, 2, 0, nullptr },
        { "€14,52", true, 2, std::nullopt, nullptr },
        { "14.52", true, 2, std::nullopt, nullptr },
        { "$1,23", true, 2, std::nullopt, nullptr },
        { "$14.52", false, 2, 14.52, nullptr },
    };
    for (const auto& c : cases) {
        show({ .fare = c.fare, .enrolledRewardsCard = c.enrolled, .rewardsPreference = c.preference });
        // The amount is checked apart from the note, which tells an unreadable fare from one that
        // is read but does not qualify.
        EXPECT_EQ(receipt->_fareBilledToCard(), c.amount) << c.fare;
        EXPECT_EQ(receipt->_isAmexMembershipRewardsTrip(), c.note != nullptr) << c.fare;
        EXPECT_EQ(receipt->amexRewardsLogo() != nullptr, c.note != nullptr) << c.fare;
        if (c.note) {
            EXPECT_NE(receipt->detailsLabel()->text().find(c.note), std::string::npos)
                << c.fare << ": " << receipt->detailsLabel()->text();
            // The fare stands 8 points higher than the usual 29 when the note appears.
            EXPECT_EQ(receipt->fareLabel()->frame().origin.y, 21) << c.fare;
        } else {
            EXPECT_EQ(receipt->detailsLabel()->text(), "") << c.fare;
        }
    }
}

TEST_F(RQReceiptTripViewTest, ReadsAFareOnlyInUSCurrencyForm)
{
    struct Case {
        const char* text;
        std::optional<double> amount;
    };
    // A minus may stand before the dollar sign, but nothing else may. Commas must split the digits
    // into threes: "$1,234.56" is read, "$1234,567" and "$1,234,56" are not. Twelve digits before
    // the point are accepted and thirteen refused. A point needs a digit after it, and decimals
    // past the second are cut, not rounded, so "$1.999" gives 1.99.
    const Case cases[] = {
        { "$12", 12 },
        { "$1,234.56", 1234.56 },
        { "-$3.50", -3.5 },
        { "$1.999", 1.99 },
        { "$0.5", 0.5 },
        { "$123456789012", 123456789012.0 },
        { "$1234567890123", std::nullopt },
        { "$1,23", std::nullopt },
        { "$,123", std::nullopt },
        { "$1234,567", std::nullopt },
        { "$1,234,56", std::nullopt },
        { "$", std::nullopt },
        { "$12.", std::nullopt },
        { "$12.5x", std::nullopt },
        { "$ 12", std::nullopt },
        { "12 $", std::nullopt },
        { "US$12", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(rider::RQReceiptFareAmountFromUSCurrencyText(c.text), c.amount) << c.text;
}

TEST_F(RQReceiptTripViewTest, ARewardsTripWithAPromotionSplitsIntoTwoColumns)
{
    show({ .promoTagline = "You saved $3", .enrolledRewardsCard = true, .rewardsPreference = 2 });
    ASSERT_TRUE(receipt->amexRewardsLogo());
    // With both parts present each gets half the width: the promotion is centred at 93.75 and the
    // rewards at 281.25. Without a promotion the rewards return to the middle, 187.5.
    EXPECT_DOUBLE_EQ(receipt->amexRewardsLogo()->center().x, 375 * 3 / 4.0);
    EXPECT_DOUBLE_EQ(receipt->detailsLabel()->center().x, 375 * 3 / 4.0);
    EXPECT_DOUBLE_EQ(receipt->promoHeader()->center().x, 375 / 4.0);
    EXPECT_DOUBLE_EQ(receipt->promoTagline()->center().x, 375 / 4.0);
    show({ .enrolledRewardsCard = true, .rewardsPreference = 2 });
    EXPECT_DOUBLE_EQ(receipt->amexRewardsLogo()->center().x, 375 / 2.0);
}

TEST_F(RQReceiptTripViewTest, OnThe568PointScreenTheSheetIsShorterAndItsContentLower)
{
    struct Case {
        platform::Size screen;
        double sheetHeight;
        double summaryTop;
        double whatDidntWorkTop;
    };
    // Only the 568-point screen differs: its sheet is 431 high instead of 443, and its circles
    // start at 196 instead of 166. The 480-point screen is just as narrow but keeps the ordinary
    // numbers, so width is not what decides.
    const Case cases[] = {
        { platform::Screen::kSize375x667, 603 - 160, 19 + 147, 10 },
        { platform::Screen::kSize320x480, 603 - 160, 19 + 147, 10 },
        { platform::Screen::kSize320x568, 603 - 172, 29 + 167, 20 },
    };
    for (const auto& c : cases) {
        // The size is set before the receipt is made. The receipt's own frame stays at 375 x 603
        // throughout, so any difference comes from the screen alone.
        platform::Screen::main().setSize(c.screen);
        show();
        EXPECT_EQ(receipt->receiptDetailsView()->frame().size.height, c.sheetHeight) << c.screen.height;
        const auto& first = receipt->summaryContainers().front();
        // Converted to the receipt's coordinates, because the circles' frames are relative to a
        // view inside the sheet.
        EXPECT_EQ(first->convertPoint({ 0, 0 }, receipt.get()).y, c.summaryTop) << c.screen.height;
        EXPECT_EQ(receipt->whatDidntWorkLabel()->frame().origin.y, c.whatDidntWorkTop) << c.screen.height;
    }
    // The main screen is shared, so the usual size is put back.
    platform::Screen::main().setSize(platform::Screen::kSize375x667);
}

// What the rating half shows, in the words of its state table.
struct RatingLayout {
    bool slidDown;
    bool rateLabelShown;
    bool submitShown;
    bool gridShown;
    double commentAlpha;
    std::optional<double> commentTop; // when shown
    double leaveACommentAlpha;
    bool operator==(const RatingLayout&) const = default;
};

// Lets googletest print both layouts in words when they differ. A missing comment top is written
// as -1.
std::ostream& operator<<(std::ostream& out, const RatingLayout& l)
{
    return out << "{sheet " << (l.slidDown ? "in place" : "slid up") << ", rate label " << l.rateLabelShown
               << ", submit " << l.submitShown << ", grid " << l.gridShown << ", comment alpha " << l.commentAlpha
               << " top " << l.commentTop.value_or(-1) << ", leave-a-comment alpha " << l.leaveACommentAlpha << "}";
}

TEST_F(RQReceiptTripViewTest, TheRatingHalfIsLaidOutForEachStarCountWithAndWithoutAComment)
{
    // Reads the state off the live views. SUBMIT counts as shown only when it is opaque and lies
    // within the receipt's 603 points. The grid is judged by its first button and its heading, so
    // the trip needs at least one feedback type.
    const auto layout = [&] {
        const auto& comment = receipt->commentsTextView();
        const bool submitShown = receipt->submitButton()->frame().maxY() <= 603 && receipt->submitButton()->alpha() == 1;
        return RatingLayout { receipt->isSlidDown(), receipt->rateYourRideLabel()->alpha() == 1, submitShown,
            !receipt->whatWentWrongButtons().front()->isHidden() && !receipt->whatDidntWorkLabel()->isHidden(),
            comment->alpha(), comment->alpha() > 0 ? std::optional<double>(comment->frame().origin.y) : std::nullopt,
            receipt->leaveACommentButton()->alpha() };
    };
    // The heading starts at 10, the first row 21 below it at 31 and the second 61 further at 92.
    // Adding the height of 53 and a gap of 10 gives 155.
    const double belowGrid = 10 + 21 + 61 + 53 + 10; // two rows of the grid
    // A good rating's comment sits under the sheet, which stays in place: 10 below its height.
    const double underSheet = -1;
    struct Case {
        unsigned stars;
        std::optional<std::string> comment;
        RatingLayout expected;
    };
    // One to three stars slide the sheet up and show the choices, with the comment box below them.
    // Four or five keep the sheet in place and show the box only if there is a comment. A comment
    // without stars also slides the sheet up, but SUBMIT stays away and the rate label remains.
    const Case cases[] = {
        { 0, std::nullopt, { true, true, false, false, 0, std::nullopt, 1 } },
        { 1, std::nullopt, { false, false, true, true, 1, belowGrid, 0 } },
        { 2, std::nullopt, { false, false, true, true, 1, belowGrid, 0 } },
        { 3, std::nullopt, { false, false, true, true, 1, belowGrid, 0 } },
        { 4, std::nullopt, { true, false, true, false, 0, std::nullopt, 1 } },
        { 5, std::nullopt, { true, false, true, false, 0, std::nullopt, 1 } },
        { 0, "Lovely", { false, true, false, false, 1, 20, 0 } },
        { 2, "Lovely", { false, false, true, true, 1, belowGrid, 0 } },
        { 4, "Lovely", { true, false, true, false, 1, underSheet, 0 } },
        { 5, "Lovely", { true, false, true, false, 1, underSheet, 0 } },
    };
    for (const auto& c : cases) {
        show();
        // The comment is set before the stars, so the choice has to arrange a receipt that already
        // holds one.
        if (c.comment) {
            receipt->setOptionalCommentsText(c.comment);
            clock().advance(1s);
        }
        chooseStars(c.stars);
        EXPECT_EQ(receipt->starsView()->currentStarCount(), c.stars);
        auto expected = c.expected;
        // The sheet's height is known only once the receipt exists, so -1 marks the cases where it
        // is filled in: 443 + 10 = 453 here. A case without a comment top has no value, which
        // never equals the marker.
        if (expected.commentTop == underSheet)
            expected.commentTop = receipt->receiptDetailsView()->frame().height() + 10;
        EXPECT_EQ(layout(), expected) << c.stars << " stars " << (c.comment ? "with" : "without") << " a comment";
    }
}

TEST_F(RQReceiptTripViewTest, TheFirstChoiceAnimatesOnlySubmitTheRateLabelAndTheSheet)
{
    show();
    chooseStars(0);
    EXPECT_TRUE(recorder->events.empty()) << "a touch left of the row chose nothing";
    EXPECT_EQ(receipt->starsView()->currentStarCount(), 0U);

    const auto& stars = receipt->starsView();
    // Tapped directly, because chooseStars would advance the clock past the animation under test.
    window->tap(stars->convertPoint({ 375 / 2.0, 28 }, nullptr)); // three stars
    // At once: the sheet's model place, the grid, the comment box; SUBMIT fades in over 0.2 s.
    EXPECT_EQ(sheetY(), -rider::height(*receipt->receiptDetailsView()));
    EXPECT_FALSE(receipt->whatWentWrongButtons().front()->isHidden());
    EXPECT_EQ(receipt->commentsTextView()->alpha(), 1);
    EXPECT_TRUE(receipt->submitButton()->layer()->animationForKey("opacity"));
    // The box appears at its new place and does not travel there from the old one.
    EXPECT_FALSE(receipt->commentsTextView()->layer()->animationForKey("position"));
    EXPECT_TRUE(recorder->events.empty());
    // The slide takes 250 ms, and the delegate hears of it only at its end: one millisecond
    // earlier there is no event yet.
    clock().advance(249ms);
    EXPECT_TRUE(recorder->events.empty());
    clock().advance(1ms);
    EXPECT_EQ(recorder->events, (std::vector<std::string> { "up" }));

    // Then five: the sheet comes back and the comment box fades out over 0.2 s.
    window->tap(stars->convertPoint({ 370, 28 }, nullptr));
    EXPECT_TRUE(receipt->commentsTextView()->layer()->animationForKey("opacity"));
    clock().advance(250ms);
    EXPECT_EQ(recorder->events, (std::vector<std::string> { "up", "down" }));
    EXPECT_TRUE(receipt->whatWentWrongButtons().front()->isHidden());
}

TEST_F(RQReceiptTripViewTest, AtMostSixChoicesShowInRowsOfTwo)
{
    struct Case {
        std::size_t types;
        std::vector<platform::Point> origins;
    };
    // Two columns with 20 at the sides and 8 between them leave 163.5 for each, so the right one
    // starts at 191.5 and ends at 355.
    const double w = (375 - 48) / 2.0;
    // Rows are 61 apart, the button height of 53 plus 8. Of eight types the first six are kept;
    // with five the last stands alone on the left.
    const Case cases[] = {
        { 8, { { 20, 31 }, { 28 + w, 31 }, { 20, 92 }, { 28 + w, 92 }, { 20, 153 }, { 28 + w, 153 } } },
        { 5, { { 20, 31 }, { 28 + w, 31 }, { 20, 92 }, { 28 + w, 92 }, { 20, 153 } } },
        { 0, {} },
    };
    for (const auto& c : cases) {
        show({ .feedbackTypes = c.types });
        const auto& buttons = receipt->whatWentWrongButtons();
        ASSERT_EQ(buttons.size(), c.origins.size()) << c.types << " types";
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(buttons[i]->frame(), (platform::Rect { c.origins[i], { w, 53 } })) << c.types << " types, " << i;
            // The tag carries the type's id and not its position, which is how a tapped button is
            // matched to the feedback it stands for.
            EXPECT_EQ(buttons[i]->tag(), static_cast<int>(100 + i));
        }
    }
    // Works on the receipt from the last case, which has no choices. The heading is shown even
    // then.
    chooseStars(2);
    EXPECT_EQ(receipt->commentsTextView()->frame().origin.y, 10) << "with no choices the comment box starts at 10";
    EXPECT_FALSE(receipt->whatDidntWorkLabel()->isHidden());
}

TEST_F(RQReceiptTripViewTest, OnlyAChoiceMadeForThreeStarsOrFewerIsSent)
{
    show();
    // Submitting leaves the receipt as it is, so one receipt can be submitted again after each
    // change.
    const auto submit = [&] {
        tapView(*receipt->submitButton());
        return recorder->submissions.back().feedbackId;
    };
    chooseStars(2);
    tapView(*receipt->whatWentWrongButtons()[1]);
    EXPECT_TRUE(receipt->whatWentWrongButtons()[1]->isSelected());
    EXPECT_EQ(submit(), 101);

    tapView(*receipt->whatWentWrongButtons()[3]);
    EXPECT_FALSE(receipt->whatWentWrongButtons()[1]->isSelected()) << "one choice at a time";
    EXPECT_EQ(submit(), 103);

    // Five stars hide the grid but do not clear the selection. The choice is held back from the
    // rating and goes out again when the stars drop to two.
    chooseStars(5);
    EXPECT_EQ(submit(), std::nullopt) << "five stars send no choice";
    chooseStars(2);
    EXPECT_EQ(submit(), 103) << "the choice stayed";

    // Without this second tap a rider who had chosen something could only swap it for another
    // choice.
    tapView(*receipt->whatWentWrongButtons()[3]);
    EXPECT_EQ(submit(), std::nullopt) << "tapping the choice again takes it back";
    EXPECT_EQ(recorder->submissions.back(), (Submission { 2, std::nullopt, std::nullopt }));
}

TEST_F(RQReceiptTripViewTest, SubmitSendsTheStarsAndTheCommittedComment)
{
    show();
    // Before a star the tap at the button's place must not reach the delegate at all, not even
    // with zero stars.
    tapView(*receipt->submitButton());
    EXPECT_TRUE(recorder->submissions.empty()) << "no stars, no rating";

    // Committed before any star is chosen; it must survive the rearranging and go out with the
    // rating.
    receipt->setOptionalCommentsText("Great music");
    chooseStars(4);
    tapView(*receipt->submitButton());
    EXPECT_EQ(recorder->submissions, (std::vector<Submission> { { 4, std::nullopt, "Great music" } }));
}

TEST_F(RQReceiptTripViewTest, AskingForTheEditorHandsOverTheCommittedComment)
{
    show();
    chooseStars(5);
    tapView(*receipt->leaveACommentButton());
    // Stands in for the screen, which hands a finished comment back through this setter.
    receipt->setOptionalCommentsText("Smooth");
    // The button gives way to the comment box with an animation, so the box can be tapped only
    // after it.
    clock().advance(1s);
    EXPECT_EQ(receipt->commentsTextView()->text(), "Smooth");
    tapView(*receipt->commentsTextView());
    // The first request came from the button with nothing committed and the second from the box
    // with its text, so the editor can start from the right content.
    EXPECT_EQ(recorder->commentRequests, (std::vector<std::optional<std::string>> { std::nullopt, "Smooth" }));
}

TEST_F(RQReceiptTripViewTest, AGoodRatingsCommentSitsUnderTheSheetAndClearingItBringsTheButtonBack)
{
    show();
    chooseStars(4);
    receipt->setOptionalCommentsText("Smooth");
    clock().advance(1s);
    EXPECT_TRUE(receipt->isSlidDown());
    EXPECT_EQ(receipt->leaveACommentButton()->alpha(), 0);
    const auto& box = *receipt->commentsTextView();
    EXPECT_EQ(box.alpha(), 1);
    EXPECT_GE(box.frame().minY(), receipt->receiptDetailsView()->frame().maxY());
    // The box has to fit between the sheet above and the stars below. The top of the stars is
    // converted to the background's coordinates to be comparable with the box's frame.
    EXPECT_LE(box.frame().maxY(), receipt->starsView()->convertPoint({ 0, 0 }, receipt->tiledBackgroundView().get()).y);
    // An empty text counts as no comment: the button returns and the box shows its placeholder
    // again.
    receipt->setOptionalCommentsText("");
    clock().advance(1s);
    EXPECT_TRUE(receipt->isSlidDown());
    EXPECT_EQ(receipt->leaveACommentButton()->alpha(), 1);
    EXPECT_EQ(receipt->commentsTextView()->text(), "Optional comments");
}

TEST_F(RQReceiptTripViewTest, AVeryLongCommentIsCutWithoutBreakingACharacter)
{
    show();
    std::string longComment;
    // The letter takes two bytes in UTF-8, so a limit applied to bytes would keep half as many
    // characters. Fifty more than the limit makes sure that something is cut.
    for (std::size_t i = 0; i < RQReceiptTripView::kOptionalCommentsMaxLength + 50; ++i)
        longComment += "é";
    receipt->setOptionalCommentsText(longComment);
    ASSERT_TRUE(receipt->optionalComments());
    // The limit counts characters, hence twice as many bytes. The even size also shows that no
    // letter was split.
    EXPECT_EQ(receipt->optionalComments()->size(), 2 * RQReceiptTripView::kOptionalCommentsMaxLength);
    receipt->setOptionalCommentsText("short");
    EXPECT_EQ(receipt->optionalComments(), "short");
}

TEST_F(RQReceiptTripViewTest, AFeedbackIconTheApplicationCarriesShowsWithoutLoading)
{
    // Starts without feedback types, since the test puts in its own three: an icon the application
    // carries, one it does not, and no icon.
    auto trip = makeTrip({ .feedbackTypes = 0 });
    auto bundled = feedbackType(1, "Car");
    auto icon = std::make_shared<rider::RQImage>();
    icon->setURL("https://cdn.test/icons/rating_star_full.png");
    bundled->setImages(rider::RQFeedbackType::Images { icon });
    auto remote = feedbackType(2, "Route");
    auto remoteIcon = std::make_shared<rider::RQImage>();
    remoteIcon->setURL("https://cdn.test/icons/route-42.png");
    remote->setImages(rider::RQFeedbackType::Images { remoteIcon });
    trip->setFeedbackTypes(rider::RQTrip::FeedbackTypes { bundled, remote, feedbackType(3, "Other") });
    show(trip);
    EXPECT_TRUE(RQReceiptTripView::_imageForFeedbackType(*bundled));
    EXPECT_FALSE(RQReceiptTripView::_imageForFeedbackType(*remote));
    // Counts are used because the list also holds the request for the driver's photo. The icon the
    // application lacks is asked for once, the other never.
    EXPECT_EQ(std::count(pictures.urls.begin(), pictures.urls.end(), "https://cdn.test/icons/route-42.png"), 1);
    EXPECT_EQ(std::count(pictures.urls.begin(), pictures.urls.end(), "https://cdn.test/icons/rating_star_full.png"), 0);
}

TEST_F(RQReceiptTripViewTest, WithNoTripItShowsTheRatingAlone)
{
    // The type is spelled out to select the overload that takes a trip and hand it a null one.
    show(std::shared_ptr<rider::RQTripRider>());
    EXPECT_EQ(receipt->fareLabel()->text(), "");
    EXPECT_EQ(receipt->dateLabel()->textLabel()->text(), "");
    EXPECT_TRUE(receipt->summaryContainers().empty());
    EXPECT_TRUE(receipt->whatWentWrongButtons().empty());
    // Called directly with the star count, to show that arranging the rating part needs neither a
    // trip nor any feedback buttons.
    receipt->showFeedbackOptionsForStarCount(5);
    EXPECT_EQ(receipt->leaveACommentButton()->alpha(), 1);
}

// Review pictures of the receipt as a rider sees it, below the title bar of each phone size:
// "NAME_375.png", "NAME_320.png".
class RQReceiptTripViewSnapshotTest : public RQReceiptTripViewTest, public testing::WithParamInterface<platform::Size> {
protected:
    void SetUp() override
    {
        RQReceiptTripViewTest::SetUp();
        // The screen takes its size first, and then a new window replaces the one the base class
        // made for the earlier size. The frame follows: on the smaller phone it is 320 wide and
        // 504 high.
        platform::Screen::main().setSize(GetParam());
        window = platform::Window::create();
        window->makeKeyAndVisible();
        receiptFrame = { 0, 64, GetParam().width, GetParam().height - 64 };
    }
    void snapshot(const std::string& name) { snapshot(name, *receipt); }
    // Brings the receipt to a finished state before drawing it: both pictures are delivered, the
    // map gets local tiles and the animations end. It expects a receipt with a vehicle, a photo
    // and a dropoff to be showing already.
    void snapshot(const std::string& name, platform::View& shown)
    {
        // The first deliveries are used, which belong to the receipt on show because these tests
        // call show once.
        pictures.vehicle.front()(drawnCar());
        pictures.byURL.front()(drawnFace());
        for (const auto& view : receipt->dropoffLocationSummaryView()->subviews())
            if (auto map = std::dynamic_pointer_cast<platform::map::MapView>(view))
                map->setTileSource(std::make_shared<SandboxTiles>());
        clock().advance(1s);
        window->layoutIfNeeded();
        // The width becomes part of the file name, as in receipt_no_stars_375.png, so the two
        // sizes do not share a stored picture.
        expectLooksLike(*platform::Renderer::renderView(shown), snapshotsBeside(__FILE__),
            name + "_" + std::to_string(static_cast<int>(GetParam().width)) + ".png");
    }
};

TEST_P(RQReceiptTripViewSnapshotTest, NoStars)
{
    show({ .promoTagline = "You saved $3" });
    snapshot("receipt_no_stars");
}

TEST_P(RQReceiptTripViewSnapshotTest, TwoStarsWithFeedbackChoices)
{
    // Six types fill all three rows, the tallest form of the grid, and one of them is drawn as
    // selected.
    show({ .feedbackTypes = 6 });
    chooseStars(2);
    tapView(*receipt->whatWentWrongButtons()[2]);
    snapshot("receipt_two_stars");
}

TEST_P(RQReceiptTripViewSnapshotTest, FiveStarsWithTheRewardsNote)
{
    // Combines the rewards note in the sheet with the arrangement for a good rating, where the
    // sheet stays in place.
    show({ .enrolledRewardsCard = true, .rewardsPreference = 2 });
    chooseStars(5);
    snapshot("receipt_five_stars");
}

// The favourite question the receipt screen asks over five stars, in the rider's language.
TEST_P(RQReceiptTripViewSnapshotTest, FiveStarsWithTheFavouriteQuestion)
{
    show();
    chooseStars(5);
    // The receipt view does not ask this question itself, so the alert is put together here. The
    // answers have no handlers, since only the look is tested.
    auto question = rider::RQAlertController::alertControllerWithTitle(
        rider::localized("favorite_driver_title"), rider::localized("favorite_driver_message"), 0);
    question->addAction(rider::RQAlertAction::actionWithTitle(rider::localized("no"), 3, nullptr));
    question->addAction(rider::RQAlertAction::actionWithTitle(rider::localized("yes"), 2, nullptr));
    question->show();
    // The whole window is drawn, because the alert is not part of the receipt view.
    snapshot("receipt_five_stars_favourite", *window);
    EXPECT_TRUE(platform::Accessibility::findByLabel(*window, "Would you ride with this driver again?"));
}

// Runs each snapshot test once per size, with names ending in At375 and At320. The width is turned
// into an integer because test names may not contain the decimal point that a double would bring.
INSTANTIATE_TEST_SUITE_P(Sizes, RQReceiptTripViewSnapshotTest,
    testing::Values(platform::Screen::kSize375x667, platform::Screen::kSize320x568),
    [](const testing::TestParamInfo<platform::Size>& info) { return "At" + std::to_string(static_cast<int>(info.param.width)); });

} // namespace
} // namespace tavo::test
