// The end of a ride in the application the program runs, against the in-process sandbox: the
// receipt rises over the request screen with the fare, the driver and the dropoff, the rider rates
// from it with the stars, and the sandbox records the rating. Review snapshot of the risen receipt.

#include "HeadlessApplicationFixture.h"

#include "support/Snapshots.h"
#include "support/SourceDir.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/TimeZone.h"
#include "platform/ui/Accessibility.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

#include "rider/Trip/RQReceiptStarsView.h"
#include "rider/UI/RQButton.h"
#include "rider/Trip/RQReceiptTripView.h"
#include "sandbox/DispatchService.h"
#include "sandbox/SandboxModel.h"

#include <algorithm>
#include <cstdio>

namespace tavo::test {
namespace {

using sandbox::RideState;

class ReceiptScreenTest : public HeadlessApplicationFixture {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        // The receipt's date, in the picture, the same on any machine.
        platform::TimeZone::setCurrentForTesting("UTC");
        platform::Screen::main().setSize(screenSize());
        launch();
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s"), std::nullopt);
    }

    virtual platform::Size screenSize() const { return platform::Screen::kSize375x667; }

    // A ride from its request to its end, the sandbox moving it on; the receipt has risen.
    void rideToTheReceipt()
    {
        headless->perform("request");
        ASSERT_EQ(run("wait-status Dispatching 30s"), std::nullopt) << ::testing::PrintToString(lines());
        for (auto [state, status] : { std::pair { RideState::Accepted, "WaitingForPickup" },
                 std::pair { RideState::OnTrip, "OnTrip" }, std::pair { RideState::Rating, "Looking" } }) {
            ASSERT_TRUE(sandbox.advanceTo(kToken, state));
            ASSERT_EQ(run(std::string("wait-status ") + status + " 30s"), std::nullopt);
        }
        ASSERT_EQ(run("wait \"receipt.star.5\" 10s\nadvance 1s"), std::nullopt);
        tripId = sandbox.service().riderSummary(kToken).value("tripId", "");
        ASSERT_FALSE(tripId.empty());
    }

    static std::shared_ptr<rider::RQReceiptTripView> receipt()
    {
        auto star = platform::Accessibility::findOnScreen("receipt.star.5");
        for (auto view = star; view; view = view->superview()) {
            if (auto found = std::dynamic_pointer_cast<rider::RQReceiptTripView>(view))
                return found;
        }
        return nullptr;
    }

    platform::Json ratings() { return sandbox.service().ratings(kToken); }
    std::optional<std::string> waitForRatings(std::size_t count)
    {
        return waitFor("the sandbox's ratings", [&] { return ratings().size() >= count; });
    }

    static std::filesystem::path snapshots() { return std::filesystem::path(TAVO_SOURCE_DIR) / "tests/rider/Trip/snapshots"; }

    std::string tripId;
};

// The receipt's screens at both screen sizes.
class ReceiptSizesTest : public ReceiptScreenTest, public ::testing::WithParamInterface<platform::Size> {
protected:
    platform::Size screenSize() const override { return GetParam(); }
    std::string sized(const char* name) const { return sizedSnapshotName(name, GetParam()); }
};

TEST_P(ReceiptSizesTest, AtTheEndOfTheRideTheReceiptRisesAndFiveStarsSendTheRatingAndClose)
{
    rideToTheReceipt();
    auto shown = receipt();
    ASSERT_TRUE(shown);
    // The fare the sandbox charged for this ride, the one its trip history and itemised receipt give.
    ASSERT_EQ(run("read \"receipt.fare\""), std::nullopt);
    EXPECT_TRUE(wrote("read \"receipt.fare\": $9.70")) << ::testing::PrintToString(lines());
    EXPECT_EQ(shown->summaryContainers().size(), 3u) << "the vehicle, the driver and the dropoff";
    ASSERT_EQ(waitFor("the driver's photo", [&] { return shown->driverSummaryView()->image() != nullptr; }), std::nullopt);
    ASSERT_EQ(run("advance 2s"), std::nullopt);
    expectLooksLike(*platform::Renderer::renderScreen(), snapshots(), sized("receipt_risen"));

    ASSERT_EQ(run("rate 5"), std::nullopt);
    ASSERT_EQ(waitForRatings(1), std::nullopt);
    const auto all = ratings();
    EXPECT_EQ(all[0]["tripId"], tripId);
    EXPECT_EQ(all[0]["rating"], 5);
    EXPECT_EQ(all[0]["favorite"], false);
    EXPECT_TRUE(all[0]["feedbackId"].is_null());
    EXPECT_TRUE(all[0]["feedback"].is_null());
    EXPECT_TRUE(all[0]["pickupLocation"].is_object());
    ASSERT_EQ(waitFor("the rating taken", [&] { return sandbox.rideState(kToken) == RideState::Looking; }), std::nullopt);
    ASSERT_EQ(run("advance 5s"), std::nullopt);
    EXPECT_FALSE(platform::Accessibility::findOnScreen("receipt.star.5")) << "the receipt has closed";
    EXPECT_EQ(ratings().size(), 1u) << "one rating, and the receipt does not come back";
}

TEST_F(ReceiptScreenTest, TwoStarsOfferWhatWentWrongAndAComment)
{
    rideToTheReceipt();
    ASSERT_EQ(run("tap \"receipt.star.2\"\nadvance 1s\ntap \"receipt.feedback.2\"\nadvance 1s\n"
                  "tap \"receipt.comments\"\nadvance 1s\ntype \"  Too fast on the bridge \"\nkey return\nadvance 1s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    auto shown = receipt();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->optionalComments(), "Too fast on the bridge");
    ASSERT_EQ(run("tap \"receipt.submit\""), std::nullopt);
    ASSERT_EQ(waitForRatings(1), std::nullopt);
    const auto all = ratings();
    EXPECT_EQ(all[0]["rating"], 2);
    EXPECT_EQ(all[0]["feedbackId"], 2);
    EXPECT_EQ(all[0]["feedback"], "Too fast on the bridge");
}

// The ride command: the star, then SUBMIT, and the service's answer.
TEST_F(ReceiptScreenTest, TheRateCommandTapsTheStarAndSubmits)
{
    headless->perform("rate 3");
    EXPECT_TRUE(wrote("nothing to rate (no receipt on the screen)")) << ::testing::PrintToString(lines());
    rideToTheReceipt();
    headless->perform("rate 3");
    ASSERT_EQ(waitFor("the answer", [&] { return wrote("answered RatingDriver: OK"); }), std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_TRUE(wrote("sent RatingDriver"));
    EXPECT_EQ(ratings()[0]["rating"], 3);
}

// A comment left on a good rating: DONE puts it into a box under the receipt, which stays in
// place; neither the editor nor the box covers the fare.
TEST_P(ReceiptSizesTest, DoneOnAGoodRatingsCommentLeavesTheReceiptInPlace)
{
    rideToTheReceipt();
    ASSERT_EQ(run("tap \"receipt.star.5\"\nadvance 1s\ntap \"receipt.leaveAComment\"\nadvance 1s\n"
                  "wait-tap \"receipt.commentEditor\" 5s\ntype \"Smooth and on time\"\ntap \"DONE\"\nadvance 1s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_FALSE(platform::Accessibility::findOnScreen("receipt.commentEditor")) << "the editor is gone";
    ASSERT_EQ(run("read \"receipt.fare\"\nread \"receipt.comments\""), std::nullopt) << ::testing::PrintToString(lines());
    EXPECT_TRUE(wrote("read \"receipt.fare\": $9.70")) << ::testing::PrintToString(lines());
    EXPECT_TRUE(std::ranges::any_of(lines(), [](const auto& line) {
        return line.starts_with("read \"receipt.comments\": ") && line.find("Smooth and on time") != std::string::npos;
    })) << ::testing::PrintToString(lines());
    auto shown = receipt();
    ASSERT_TRUE(shown);
    const auto fare = shown->fareLabel()->convertRect(shown->fareLabel()->bounds(), nullptr);
    const auto box = shown->commentsTextView()->convertRect(shown->commentsTextView()->bounds(), nullptr);
    EXPECT_FALSE(fare.intersects(box)) << "the comment box covers the fare";
    EXPECT_GT(box.height(), 0);
    expectLooksLike(*platform::Renderer::renderScreen(), snapshots(), sized("receipt_comment_done"));

    ASSERT_EQ(run("tap \"receipt.submit\""), std::nullopt) << ::testing::PrintToString(lines());
    ASSERT_EQ(waitForRatings(1), std::nullopt);
    EXPECT_EQ(ratings()[0]["rating"], 5);
    EXPECT_EQ(ratings()[0]["feedback"], "Smooth and on time");
}

// Few stars ask what went wrong, with a tile for each of the trip's kinds of feedback, each with
// its picture.
TEST_P(ReceiptSizesTest, TheTilesOfWhatWentWrongShowTheirPictures)
{
    rideToTheReceipt();
    ASSERT_EQ(run("tap \"receipt.star.2\"\nadvance 1s\nread \"receipt.feedback.1\"\nread \"receipt.feedback.2\""), std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_TRUE(wrote("read \"receipt.feedback.1\": ROUTE")) << ::testing::PrintToString(lines());
    EXPECT_TRUE(wrote("read \"receipt.feedback.2\": DRIVING")) << ::testing::PrintToString(lines());
    auto shown = receipt();
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->whatWentWrongButtons().size(), 2u);
    for (const auto& tile : shown->whatWentWrongButtons()) {
        SCOPED_TRACE(tile->accessibilityIdentifier());
        std::shared_ptr<const platform::Image> picture;
        // The picture's place: across the top of the tile, above the title.
        for (const auto& part : tile->subviews()) {
            if (auto icon = std::dynamic_pointer_cast<platform::ImageView>(part);
                icon && icon->frame().y() == 9 && icon->frame().height() == 20)
                picture = icon->image();
        }
        ASSERT_TRUE(picture) << "the tile has no picture";
        EXPECT_GT(picture->size().width, 0);
        EXPECT_GT(picture->size().height, 0);
    }
    expectLooksLike(*platform::Renderer::renderScreen(), snapshots(), sized("receipt_low_stars"));
}

INSTANTIATE_TEST_SUITE_P(Screens, ReceiptSizesTest,
    ::testing::Values(platform::Screen::kSize375x667, platform::Screen::kSize320x568),
    [](const auto& info) { return info.param.width == 320 ? std::string("Small") : std::string("Standard"); });

} // namespace
} // namespace tavo::test
