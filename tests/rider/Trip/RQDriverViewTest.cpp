/*
 * Drives the driver card through updates and checks its texts, layout, picture strip, taps and
 * looks. Picture requests are caught by held loaders, so a test decides when each one is answered
 * or fails, and the test clock decides how far slides and turns have come. The usual path is
 * updateWithDriver(), then answers for the photo and the vehicle picture, then steps of the clock.
 * The strip slides in from the left in 200 ms, waits a second, then turns from the photo to the
 * vehicle in 500 ms if the update asked for it.
 */
#include "rider/Trip/RQDriverView.h"

#include "TripTestSupport.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/UI/RQButton.h"
#include "support/PlatformTest.h"
#include "support/Snapshots.h"
#include "support/Taps.h"

#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using rider::RQDriverView;

// Stands in for the screen that owns the card and counts how often the contact button reports to
// it.
class ContactRecorder : public rider::RQDriverViewDelegate {
public:
    int taps { 0 };
    void driverViewDidClickContactButton(RQDriverView&) override { ++taps; }
};

class RQDriverViewTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        rider::RQInstallRiderApplicationHooks();
        card = makeCard(375);
    }
    std::shared_ptr<RQDriverView> makeCard(double width)
    {
        // A height of 200 is asked for on purpose, as the card is expected to settle on its own
        // height of 76. The loaders are set before any update, so no picture request gets past
        // them.
        auto made = RQDriverView::create({ 0, 0, width, 200 });
        made->setPictureLoaders(held.loaders());
        return made;
    }
    // The flag after the photo address decides whether the partner line shows; the last field is
    // the partner's name.
    static DriverFields ann()
    {
        return { "Ann", platform::Json(4.9), "https://pictures.test/ann.png", false, std::nullopt };
    }
    // Without pictures the card has no vehicle picture to ask for, which leaves the photo as the
    // only outcome to play.
    static VehicleFields prius(bool pictures = true)
    {
        return { "Toyota", "Prius", true, "ab123", pictures, std::nullopt };
    }
    // The card in a visible window, where a rider's taps land.
    void putOnScreen()
    {
        window = platform::Window::create(platform::Rect(0, 0, 375, 667));
        window->makeKeyAndVisible();
        window->addSubview(card);
    }
    // -76 means the strip waits just outside the left edge, a full strip width away; 0 means it is
    // in place.
    double stripX() const { return card->picturesScrollView()->frame().origin.x; }
    bool stripTapsOn() const { return card->picturesScrollButton()->isUserInteractionEnabled(); }
    // A hidden label gives a marker of its own, so a line that is shown but empty can be told from
    // one that is not shown.
    std::string text(const platform::Label& label) const { return label.isHidden() ? "<hidden>" : label.text(); }

    // Declared before the card, so it is destroyed after the card that was given its loaders.
    HeldPictureLoaders held;
    std::shared_ptr<RQDriverView> card;
    std::shared_ptr<platform::Window> window;
};

// The strip is a 76-point window onto wider content: the vehicle side shows at offset 0 and the
// photo at 96, which leaves 20 points between the two views. The text column gets what the two
// 76-point squares at the ends leave, 375 - 152 = 223.
TEST_F(RQDriverViewTest, IsBuiltAtItsFixedHeightWithThePhotoSideShowing)
{
    EXPECT_EQ(card->frame(), (platform::Rect { 0, 0, 375, 76 }));
    EXPECT_EQ(RQDriverView::height(), 76);
    EXPECT_EQ(card->picturesScrollView()->frame(), (platform::Rect { 0, 0, 76, 76 }));
    EXPECT_EQ(card->picturesScrollView()->contentOffset(), (platform::Point { 96, 0 }));
    EXPECT_EQ(card->pictureView()->frame(), (platform::Rect { 96, 0, 76, 76 }));
    EXPECT_EQ(card->textInfoContainerView()->frame(), (platform::Rect { 76, 0, 375 - 152, 76 }));
    EXPECT_EQ(card->tripActionsButton()->frame(), (platform::Rect { 375 - 76, 0, 76, 76 }));
    EXPECT_FALSE(card->isCurrentlyShowingVehiclePictureView());
    EXPECT_FALSE(card->isPhotoAnimationComplete());
    EXPECT_FALSE(stripTapsOn());
    EXPECT_TRUE(card->partnerLabel()->isHidden());
    EXPECT_EQ(card->tripActionsButton()->accessibilityLabel(), "Trip actions");
}

TEST_F(RQDriverViewTest, ShowsTheDriversAndVehiclesTexts)
{
    struct Case {
        const char* what;
        DriverFields driver;
        VehicleFields vehicle;
        const char* name;
        const char* rating;
        const char* partner;
        const char* vehicleLine;
        const char* plate;
    };
    // Ratings show one decimal, so 4.86 becomes 4.9; 4.25 lies exactly halfway and becomes 4.2.
    // Make and model that differ only in case are shown once. An empty model still leaves the
    // joining space, as in "TESLA ", while a missing make leaves none. The partner flag, not the
    // name, decides whether that line shows, so a flag without a name gives an empty line.
    const Case cases[] = {
        { "everything", { "Ann Lee", platform::Json(4.86), {}, false, "Fleet" }, { "Toyota", "Prius", true, "ab123" },
            "ANN LEE", "4.9", "<hidden>", "TOYOTA PRIUS", "AB123" },
        { "rating as text", { "Bo", platform::Json("5"), {}, true, "Sunny Cabs" }, { "taxi", "TaXi", true, "x1" },
            "BO", "5.0", "SUNNY CABS", "TAXI", "X1" },
        { "make alone", { "Cy", platform::Json(3), {}, true, std::nullopt }, { "Tesla", "", true, "" },
            "CY", "3.0", "", "TESLA ", "<hidden>" },
        { "model alone", { "Di", platform::Json(4.25), {}, false, {} }, { std::nullopt, "Model 3", true, std::nullopt },
            "DI", "4.2", "<hidden>", "MODEL 3", "<hidden>" },
        { "no type", { "Ed", platform::Json(5.0), {}, false, {} }, { {}, {}, false, "k9" },
            "ED", "5.0", "<hidden>", "<hidden>", "K9" },
    };
    // One card takes all the cases in turn, so each also shows that nothing of the case before is
    // left over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        card->updateWithDriver(makeDriver(c.driver), makeVehicle(c.vehicle), false, false);
        EXPECT_EQ(text(*card->nameLabel()), c.name);
        EXPECT_EQ(text(*card->ratingLabel()), c.rating);
        EXPECT_EQ(text(*card->partnerLabel()), c.partner);
        EXPECT_EQ(text(*card->vehicleTypeLabel()), c.vehicleLine);
        // Each icon must hide and show together with its label.
        EXPECT_EQ(card->vehicleTypeIcon()->isHidden(), card->vehicleTypeLabel()->isHidden());
        EXPECT_EQ(text(*card->licenseLabel()), c.plate);
        EXPECT_EQ(card->licenseIcon()->isHidden(), card->licenseLabel()->isHidden());
    }
}

TEST_F(RQDriverViewTest, TheTextColumnStacksTheShownLinesAndCentresThem)
{
    // Name (line height), vehicle line and plate: the block is centred in the card.
    card->updateWithDriver(makeDriver(ann()), makeVehicle(prius()), false, false);
    // The name's height depends on the font, so the lines below are measured from its bottom edge
    // and not from fixed numbers.
    const double nameBottom = card->nameLabel()->frame().maxY();
    EXPECT_EQ(card->ratingImageView()->frame().origin.y, 2);
    EXPECT_EQ(card->vehicleTypeLabel()->frame().origin.y, nameBottom + 4);
    EXPECT_EQ(card->vehicleTypeIcon()->frame().origin.y, nameBottom + 5);
    EXPECT_EQ(card->licenseLabel()->frame().origin.y, nameBottom + 4 + 12 + 3);
    EXPECT_EQ(card->licenseIcon()->frame().origin.y, nameBottom + 4 + 12 + 5);
    // The last line ends the block, so its height is nameBottom + 31. With a name ending at 20
    // that is 51, and the block starts at round((74 - 51) / 2) + 1 = round(11.5) + 1 = 13.
    const double height = nameBottom + 4 + 12 + 3 + 12;
    EXPECT_EQ(card->textInfoView()->frame().size.height, height);
    EXPECT_EQ(card->textInfoView()->frame().origin.y, std::round((76 - 2 - height) * 0.5) + 1);
    // The rating badge follows the name, never past the column's end.
    EXPECT_LT(card->ratingImageView()->frame().origin.x, 100);
    card->updateWithDriver(makeDriver({ "Maximiliana Bartholomew-Featherstonehaugh", platform::Json(5) }),
        makeVehicle(prius()), false, false);
    // A name this long would push the badge out of the column, so the badge is held 5 points short
    // of the block's right edge.
    const auto block = card->textInfoView()->bounds().size.width;
    EXPECT_EQ(card->ratingImageView()->frame().origin.x, block - card->ratingImageView()->frame().size.width - 5);
    // The partner line goes under the name and pushes the rest down.
    card->updateWithDriver(makeDriver({ "Ann", platform::Json(5), {}, true, "Fleet" }), makeVehicle(prius()), false, false);
    EXPECT_EQ(card->partnerLabel()->frame().origin.y, nameBottom + 1);
    // The sum is nameBottom + 18 where it was nameBottom + 4, so the partner line moves the rest
    // down by 14 points. The first nameBottom still holds because the name is Ann again.
    EXPECT_EQ(card->vehicleTypeLabel()->frame().origin.y, nameBottom + 1 + 10 + 3 + 1 + 3);
}

TEST_F(RQDriverViewTest, TheTextColumnReadsAsOneSummaryToAScreenReader)
{
    card->updateWithDriver(makeDriver(ann()), makeVehicle(prius()), false, false);
    const auto& column = *card->textInfoContainerView();
    EXPECT_TRUE(column.isAccessibilityElement());
    EXPECT_EQ(column.accessibilityLabel(), "Driver");
    // Name and plate are read out as they were given, while the vehicle is read as the card shows
    // it, in capitals.
    EXPECT_EQ(column.accessibilityValue(), "Name: Ann, Rating: 4.9, Vehicle: TOYOTA PRIUS, License plate: ab123");
    // Empty parts are left out.
    card->updateWithDriver(makeDriver({ "", std::nullopt }), makeVehicle({ {}, {}, false, "" }), false, false);
    EXPECT_EQ(column.accessibilityValue(), "");
}

TEST_F(RQDriverViewTest, ANextDriverWithoutNameRatingOrPhotoShowsNothingOfThePreviousOne)
{
    card->updateWithDriver(makeDriver(ann()), makeVehicle(prius()), false, false);
    HeldPictureLoaders::answer(held.photos, drawnFace());
    HeldPictureLoaders::answer(held.vehiclePictures, drawnCar());
    // These two checks make sure there is something to clear; without them the expectations below
    // could pass on a card that never showed Ann.
    ASSERT_EQ(card->nameLabel()->text(), "ANN");
    ASSERT_TRUE(card->pictureView()->image());

    card->updateWithDriver(makeDriver({}), makeVehicle({ {}, {}, false }), false, false);
    EXPECT_EQ(card->nameLabel()->text(), "");
    EXPECT_EQ(card->ratingLabel()->text(), "");
    EXPECT_EQ(card->pictureView()->image(), nullptr);
    EXPECT_EQ(card->vehiclePictureView()->image(), nullptr);
    EXPECT_EQ(card->textInfoContainerView()->accessibilityValue(), "");
}

TEST_F(RQDriverViewTest, APhotoOfAnEarlierUpdateNeverLandsOnTheCard)
{
    // Two updates leave two photo requests waiting, and the held loaders answer the oldest first.
    // Neither vehicle has pictures, so only the photo can move the strip.
    card->updateWithDriver(makeDriver(ann()), makeVehicle(prius(false)), false, true);
    card->updateWithDriver(makeDriver({ "Bo", platform::Json(5), "https://pictures.test/bo.png" }),
        makeVehicle(prius(false)), false, true);
    const auto annsPhoto = drawnFace();
    HeldPictureLoaders::answer(held.photos, annsPhoto); // Ann's, late.
    EXPECT_EQ(card->pictureView()->image(), nullptr);
    // The late photo must not start the slide either: the strip still waits outside for Bo's.
    EXPECT_EQ(stripX(), -76);
    const auto bosPhoto = drawnFace();
    HeldPictureLoaders::answer(held.photos, bosPhoto);
    EXPECT_EQ(card->pictureView()->image(), bosPhoto);
    clock().advance(200ms);
    EXPECT_EQ(stripX(), 0);
    EXPECT_TRUE(card->isPhotoAnimationComplete());
}

// How a whole update plays out, by what the pictures do: where the strip ends, which side it
// shows and whether it has settled and takes taps.
TEST_F(RQDriverViewTest, EveryOrderOfPictureOutcomesSettlesTheStrip)
{
    enum class Photo { Loads, Fails, None };
    enum class Vehicle { None, Loads, Fails };
    struct Case {
        const char* what;
        Photo photo;
        Vehicle vehicle;
        bool move;
        bool animated;
        bool showsVehicle;
    };
    // The two flags are the last arguments of updateWithDriver(): whether to turn to the vehicle
    // and whether to animate. The vehicle side is expected only where its picture loads and a turn
    // was asked for, whatever became of the photo.
    const Case cases[] = {
        { "photo only", Photo::Loads, Vehicle::None, true, true, false },
        { "photo, then car", Photo::Loads, Vehicle::Loads, true, true, true },
        { "photo, car, no turn asked", Photo::Loads, Vehicle::Loads, false, true, false },
        { "photo, car fails", Photo::Loads, Vehicle::Fails, true, true, false },
        { "photo fails, car", Photo::Fails, Vehicle::Loads, true, true, true },
        { "photo fails alone", Photo::Fails, Vehicle::None, true, true, false },
        { "no photo, car", Photo::None, Vehicle::Loads, true, true, true },
        { "no photo, nothing", Photo::None, Vehicle::None, true, true, false },
        { "photo, car, at once", Photo::Loads, Vehicle::Loads, true, false, true },
        { "photo fails, at once", Photo::Fails, Vehicle::None, false, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a new card, because a strip that has turned once keeps taking taps
        // through later updates.
        card = makeCard(375);
        auto driver = ann();
        if (c.photo == Photo::None)
            driver.pictureURL.reset();
        card->updateWithDriver(makeDriver(driver), makeVehicle(prius(c.vehicle != Vehicle::None)), c.move, c.animated);
        // While an animated update waits for its photo the strip stays outside. Without a photo
        // address there is nothing to wait for, so that case is left out here.
        if (c.animated && c.photo != Photo::None) {
            EXPECT_EQ(stripX(), -76);
        }
        if (c.photo == Photo::Loads)
            HeldPictureLoaders::answer(held.photos, drawnFace());
        else if (c.photo == Photo::Fails)
            HeldPictureLoaders::fail(held.photos);
        if (c.vehicle == Vehicle::Loads)
            HeldPictureLoaders::answer(held.vehiclePictures, drawnCar());
        else if (c.vehicle == Vehicle::Fails)
            HeldPictureLoaders::fail(held.vehiclePictures);
        // All the cases share the held loaders, so a request left over would be answered in the
        // next one. For a vehicle without pictures this also shows that none was asked for.
        EXPECT_TRUE(held.vehiclePictures.empty());
        clock().advance(200ms); // The slide.
        EXPECT_EQ(stripX(), 0);
        EXPECT_EQ(card->textInfoContainerView()->frame().origin.x, 76);
        EXPECT_EQ(card->textInfoContainerView()->frame().size.width, 375 - 152);
        EXPECT_TRUE(card->isPhotoAnimationComplete());
        clock().advance(1s + 500ms); // The turn's wait and the turn.
        EXPECT_EQ(card->isCurrentlyShowingVehiclePictureView(), c.showsVehicle);
        EXPECT_EQ(card->picturesScrollView()->contentOffset(), (platform::Point { c.showsVehicle ? 0.0 : 96.0, 0 }));
        // Taps come on with the first turn, so a strip that stays on its photo doesn't take them.
        EXPECT_EQ(stripTapsOn(), c.showsVehicle);
    }
}

// The strip is already at 0 and has nowhere to slide, so completion can't hang on a movement. The
// flag still drops with the update and comes back as soon as the photo arrives, with no step of
// the clock.
TEST_F(RQDriverViewTest, AnUpdateAtOnceOnASettledStripStillCompletes)
{
    ASSERT_EQ(stripX(), 0);
    card->updateWithDriver(makeDriver(ann()), makeVehicle(prius(false)), false, false);
    EXPECT_FALSE(card->isPhotoAnimationComplete());
    HeldPictureLoaders::answer(held.photos, drawnFace());
    EXPECT_TRUE(card->isPhotoAnimationComplete());
}

TEST_F(RQDriverViewTest, TheStripTurnsASecondAfterSettlingAndThenTogglesOnTaps)
{
    putOnScreen();
    card->updateWithDriver(makeDriver(ann()), makeVehicle(prius()), true, true);
    HeldPictureLoaders::answer(held.photos, drawnFace());
    HeldPictureLoaders::answer(held.vehiclePictures, drawnCar());
    clock().advance(200ms);
    // The wait counts from the end of the slide, so this stops one millisecond before the turn is
    // due.
    clock().advance(999ms);
    EXPECT_FALSE(stripTapsOn());
    EXPECT_EQ(card->picturesScrollView()->contentOffset(), (platform::Point { 96, 0 }));
    // Before the turn a touch on the photo turns nothing.
    ASSERT_TRUE(tap(*card->picturesScrollButton()));
    EXPECT_EQ(card->picturesScrollView()->contentOffset(), (platform::Point { 96, 0 }));
    clock().advance(1ms);
    EXPECT_TRUE(stripTapsOn());
    // The offset reads as its end value as soon as the turn starts, though the animation runs for
    // another 500 ms.
    EXPECT_EQ(card->picturesScrollView()->contentOffset(), (platform::Point { 0, 0 }));
    // The flag follows when the turn's animation has ended.
    EXPECT_FALSE(card->isCurrentlyShowingVehiclePictureView());
    clock().advance(500ms);
    EXPECT_TRUE(card->isCurrentlyShowingVehiclePictureView());

    // The automatic turn has left the vehicle showing, so the first tap goes back to the photo,
    // the second to the vehicle and the third to the photo again.
    const bool expected[] = { false, true, false };
    for (bool showsVehicle : expected) {
        ASSERT_TRUE(tap(*card->picturesScrollButton()));
        clock().advance(499ms);
        // One millisecond before the end the flag still names the side being left.
        EXPECT_EQ(card->isCurrentlyShowingVehiclePictureView(), !showsVehicle);
        clock().advance(1ms);
        EXPECT_EQ(card->isCurrentlyShowingVehiclePictureView(), showsVehicle);
    }
    // Taps stay on through later updates.
    card->updateWithDriver(makeDriver(ann()), makeVehicle(prius(false)), false, false);
    // This holds even though the new vehicle has no pictures of its own.
    EXPECT_TRUE(stripTapsOn());
}

TEST_F(RQDriverViewTest, TheTripActionsButtonTellsTheDelegate)
{
    auto recorder = std::make_shared<ContactRecorder>();
    card->setDelegate(recorder);
    // A tap needs a visible window to land in, so the card is put in one first.
    putOnScreen();
    ASSERT_TRUE(tap(*card->tripActionsButton()));
    EXPECT_EQ(recorder->taps, 1);
    // With the test's recorder let go there is no count left to read; the last check asks only
    // that a tap on the button still lands.
    recorder.reset();
    ASSERT_TRUE(tap(*card->tripActionsButton()));
}

TEST_F(RQDriverViewTest, TheProductIconIsTintedAndAFailureKeepsTheOldOne)
{
    auto vehicle = prius(false);
    // The id makes each update ask for a product icon, which waits among the held icons.
    vehicle.vehicleViewID = 8;
    card->updateWithDriver(makeDriver(ann()), makeVehicle(vehicle), false, false);
    HeldPictureLoaders::answer(held.icons, drawnCar());
    // The image is read back from the card, so the check after the failed load compares what was
    // really shown before with what is shown now.
    const auto icon = card->vehicleTypeIcon()->image();
    ASSERT_TRUE(icon);
    card->updateWithDriver(makeDriver(ann()), makeVehicle(vehicle), false, false);
    HeldPictureLoaders::fail(held.icons);
    EXPECT_EQ(card->vehicleTypeIcon()->image(), icon);
}

TEST_F(RQDriverViewTest, LooksLikeItsReviewPictures)
{
    // The vehicle flag is passed on as the request to turn; the vehicle itself has pictures in all
    // three cases.
    struct Case {
        const char* name;
        DriverFields driver;
        bool vehicle;
    };
    const Case cases[] = {
        { "accepted", { "Ann", platform::Json(4.9), "https://pictures.test/ann.png", false, {} }, false },
        { "arrived", { "Ann", platform::Json(4.9), "https://pictures.test/ann.png", true, "Sunny Cabs" }, false },
        { "on_trip", { "Ann", platform::Json(4.9), "https://pictures.test/ann.png", false, {} }, true },
    };
    for (double width : { 375.0, 320.0 }) {
        for (const auto& c : cases) {
            // The width is cut to a whole number because std::to_string writes a double with six
            // decimals. The names come out like driver_card_accepted_375.png, six pictures for
            // three cases at two widths.
            const auto name = std::string("driver_card_") + c.name + "_" + std::to_string(static_cast<int>(width)) + ".png";
            SCOPED_TRACE(name);
            card = makeCard(width);
            auto vehicle = prius();
            vehicle.vehicleViewID = 8;
            card->updateWithDriver(makeDriver(c.driver), makeVehicle(vehicle), c.vehicle, false);
            HeldPictureLoaders::answer(held.icons, drawnCar());
            HeldPictureLoaders::answer(held.photos, drawnFace());
            HeldPictureLoaders::answer(held.vehiclePictures, drawnCar());
            // The second covers the wait before a turn, so on_trip is pictured once its turn is
            // due, while the other two stay on the photo.
            clock().advance(1s);
            expectLooksLike(*platform::Renderer::renderView(*card), snapshotsBeside(__FILE__), name);
        }
    }
}

} // namespace
} // namespace tavo::test
