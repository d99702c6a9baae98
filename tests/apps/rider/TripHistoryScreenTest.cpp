// The trip history in the application the program runs, against the in-process sandbox as the
// support service: the profile's row, reached through the account menu's avatar header, opens the
// rider's past trips, the list asks for the next page as its last cards come into view, and a trip
// opens its details with the map, the driver's card and the fare breakdown, whose report button
// opens the trip's support screen, as a rider taps through them.

#include "HeadlessApplicationFixture.h"

#include "support/Snapshots.h"

#include "platform/graphics/TextLayout.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Support/RQSupportTripDetailViewController.h"
#include "rider/Models/Trip/RQTripReceipt.h"
#include "rider/Trip/RQTripDetailsCollectionViewCell.h"
#include "rider/Trip/RQTripDetailsViewController.h"
#include "rider/Trip/RQTripHistoryViewController.h"
#include "rider/Trip/RQTripReceiptPopupViewController.h"
#include "rider/UI/RQCardCollectionViewCell.h"
#include "rider/UI/RQCollectionView.h"
#include "rider/UI/RQCollectionViewCell.h"
#include "rider/UI/RQTitleBar.h"
#include "sandbox/SandboxModel.h"

namespace tavo::test {
namespace {

class TripHistoryScreenTest : public HeadlessApplicationFixture {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        // The profile's trip history row belongs to the new support screens.
        ASSERT_EQ(launchWithTheNewSupportScreens(), std::nullopt);
    }

    // The offsets of the trips pages the sandbox was asked for, in order.
    std::vector<std::string> historyPageOffsets() const
    {
        std::vector<std::string> offsets;
        for (const auto& request : sandbox.supportRequests()) {
            if (request.path.ends_with("/trips"))
                offsets.push_back(request.parameters.value("offset", ""));
        }
        return offsets;
    }
};

TEST_F(TripHistoryScreenTest, TheAccountMenuOpensPastTripsPageByPageAndATripOpensItsDetails)
{
    ASSERT_EQ(run("tap \"title bar account button\"\nwait \"accountMenu.profile\" 10s\nadvance 1s\n"
                  "tap \"accountMenu.profile\"\nwait \"profile.tripHistory\" 10s\nadvance 1s\n"
                  "tap \"profile.tripHistory\"\nwait \"tripHistory.trip.0\" 30s\nadvance 1s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    auto history = screenShowing<rider::RQTripHistoryViewControllerRider>("tripHistory.list");
    ASSERT_TRUE(history);
    EXPECT_EQ(history->titleBar()->title(), "TRIP HISTORY");
    // The sandbox's earlier trips, newest first, every kind of receipt among them.
    ASSERT_EQ(history->tripsArray().size(), 8u);
    EXPECT_EQ(history->tripsArray().front()->tripId(), "past-surge");
    EXPECT_EQ(history->tripsArray().back()->tripId(), "past-refunded");
    EXPECT_EQ(history->tripsArray().back()->status(), rider::RQTripReceiptStatus::None);
    EXPECT_EQ(historyPageOffsets(), (std::vector<std::string> { "0" }));

    // Scrolled to its end, the list asks for what follows its eight trips.
    auto list = history->collectionView();
    list->setContentOffset({ 0, std::max(0.0, list->contentSize().height - list->bounds().height()) });
    ASSERT_EQ(waitFor("the next page", [&] { return historyPageOffsets().size() >= 2; }), std::nullopt);
    EXPECT_EQ(historyPageOffsets().back(), "8");
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    EXPECT_EQ(history->listEnd(), rider::RQTripHistoryViewController::ListEnd::None);
    list->setContentOffset({ 0, 0 });

    // The newest trip opens with its receipt completed from the service.
    ASSERT_EQ(run("advance 1s\ntap \"tripHistory.trip.0\"\nwait \"tripDetails.reportIssue\" 30s\nadvance 2s"), std::nullopt)
        << ::testing::PrintToString(lines());
    auto details = screenShowing<rider::RQTripDetailsViewControllerRider>("tripDetails.list");
    ASSERT_TRUE(details);
    ASSERT_EQ(waitFor("the receipt's details", [&] { return details->tripReceipt()->fullReceiptDataAdded(); }), std::nullopt);
    EXPECT_EQ(details->tripReceipt(), history->tripsArray().front());
    auto& breakdown = *details->collectionView();
    EXPECT_EQ(breakdown.numberOfItemsInSection(rider::RQTripDetailsViewController::kPrimaryChargesSection), 3);
    EXPECT_EQ(breakdown.numberOfItemsInSection(rider::RQTripDetailsViewController::kSurgeSection), 2);
    auto card = std::dynamic_pointer_cast<rider::RQTripDetailsCollectionViewCell>(
        breakdown.cellForItemAtIndexPath({ rider::RQTripDetailsViewController::kCardSection, 0 }));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->infoTextLabel()->text(), "$23.86");
    EXPECT_EQ(card->ratingTitleLabel()->text(), "YOUR RATING");
    // The route map arrives from the service's picture at the size asked for.
    ASSERT_EQ(waitFor("the route map", [&] { return details->tripRouteImageView()->image() != nullptr; }), std::nullopt);

    // Reporting an issue opens the trip's support screen, which returns here after a ticket and
    // shows the trip's receipt in its popup until the rider closes it.
    ASSERT_EQ(run("tap \"tripDetails.reportIssue\"\nwait \"supportTrip.receipt\" 10s\nadvance 1s\n"
                  "tap \"supportTrip.receipt\"\nwait \"tripReceipt.list\" 10s\nadvance 1s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    auto support = screenShowing<rider::RQSupportTripDetailViewController>("supportTrip.list");
    ASSERT_TRUE(support);
    EXPECT_EQ(support->tripReceipt(), details->tripReceipt());
    EXPECT_EQ(support->completionViewController(), details);
    ASSERT_EQ(support->childViewControllers().size(), 1u);
    auto popup = std::dynamic_pointer_cast<rider::RQTripReceiptPopupViewController>(support->childViewControllers().front());
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->tripReceipt(), details->tripReceipt());
    EXPECT_FALSE(popup->spinnerView());
    EXPECT_EQ(popup->collectionView()->numberOfItemsInSection(0), 3);
    ASSERT_EQ(run("tap \"CLOSE\"\nadvance 1s\ntap \"supportTrip.back\"\nwait \"tripDetails.back\" 10s\nadvance 1s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_FALSE(popup->parentViewController());

    // Back in the history, the trip keeps its details and the back button returns to the profile.
    ASSERT_EQ(run("tap \"tripDetails.back\"\nwait \"tripHistory.trip.1\" 10s\nadvance 1s\n"
                  "tap \"tripHistory.back\"\nwait \"profile.tripHistory\" 10s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_TRUE(history->tripsArray().front()->fullReceiptDataAdded());
}

// A rider drags the list up to the older trips: every card shows its route map and its driver's
// picture beside the date, the layout holds without a broken constraint, and an older card opens
// that trip.
TEST_F(TripHistoryScreenTest, DraggedToTheOlderTripsEveryCardShowsItsPicturesAndOpensItsTrip)
{
    ASSERT_EQ(run("tap \"title bar account button\"\nwait \"accountMenu.profile\" 10s\nadvance 1s\n"
                  "tap \"accountMenu.profile\"\nwait \"profile.tripHistory\" 10s\nadvance 1s\n"
                  "tap \"profile.tripHistory\"\nwait \"tripHistory.trip.0\" 30s\nadvance 2s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    auto history = screenShowing<rider::RQTripHistoryViewControllerRider>("tripHistory.list");
    ASSERT_TRUE(history);
    ASSERT_EQ(history->tripsArray().size(), 8u);
    const auto before = loggedLines().size();
    ASSERT_EQ(run("drag 187 600 187 200\nadvance 1s\ndrag 187 600 187 200\nadvance 2s"), std::nullopt)
        << ::testing::PrintToString(lines());
    auto logged = loggedLines();
    logged.erase(logged.begin(), logged.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(constraintConflicts(logged), std::vector<std::string> {});
    auto list = history->collectionView();
    ASSERT_GT(list->contentOffset().y, 300) << "the drags moved the list";

    // Every card on screen shows both pictures, and the driver's picture stands clear of the date.
    auto window = platform::Window::keyWindow();
    int cardsSeen = 0;
    for (int section = 0; section < 8; ++section) {
        auto card = std::dynamic_pointer_cast<rider::RQCardCollectionViewCell>(
            list->cellForItemAtIndexPath({ section, 0 }));
        if (!card || !platform::Accessibility::isVisibleOnScreen(*card))
            continue;
        SCOPED_TRACE("card " + std::to_string(section));
        ++cardsSeen;
        ASSERT_EQ(waitFor("the card's pictures", [&] { return card->imageView()->image() && card->cardImageView()->image(); }),
            std::nullopt);
        ASSERT_EQ(run("advance 1s"), std::nullopt);
        const auto photo = card->imageView()->convertRect(card->imageView()->bounds(), nullptr);
        const auto date = card->textLabel()->convertRect(card->textLabel()->bounds(), nullptr);
        EXPECT_GT(photo.width(), 0);
        EXPECT_GT(date.width(), 0);
        EXPECT_LE(photo.maxX(), date.minX()) << "the picture covers the date";
    }
    EXPECT_GE(cardsSeen, 2);
    logged = loggedLines();
    logged.erase(logged.begin(), logged.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(constraintConflicts(logged), std::vector<std::string> {});

    // An older trip, far down the list, opens its own details.
    ASSERT_EQ(run("tap \"tripHistory.trip.6\"\nwait \"tripDetails.reportIssue\" 30s\nadvance 2s\nread \"$15.15\""),
        std::nullopt)
        << ::testing::PrintToString(lines());
    auto details = screenShowing<rider::RQTripDetailsViewControllerRider>("tripDetails.list");
    ASSERT_TRUE(details);
    EXPECT_EQ(details->tripReceipt()->tripId(), "past-older");
    EXPECT_TRUE(wrote("read \"$15.15\": $15.15")) << ::testing::PrintToString(lines());
}

// A ride driven to its end in the sandbox is the newest trip of the history, and opens with its
// receipt. (Where the receipt screen rises after the ride, the rider rates it first.)
// A whole ride through the real screens: at its end the receipt rises, the rider gives four stars,
// and the history then lists that ride first, with the stars it was given and its charges.
TEST_F(TripHistoryScreenTest, TheRideJustRatedOpensFirstInTheHistoryWithItsStars)
{
    using sandbox::RideState;
    for (const auto& [state, status] : { std::pair { RideState::Dispatching, "Dispatching" },
             std::pair { RideState::Accepted, "WaitingForPickup" }, std::pair { RideState::OnTrip, "OnTrip" } }) {
        ASSERT_TRUE(sandbox.advanceTo(kToken, state));
        ASSERT_EQ(run(std::string("wait-status ") + status + " 30s\nadvance 5s"), std::nullopt);
    }
    ASSERT_TRUE(sandbox.advanceTo(kToken, RideState::Rating));
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"receipt.star.4\" 30s\nadvance 1s\nread \"receipt.fare\"\nrate 4"), std::nullopt)
        << ::testing::PrintToString(lines());
    ASSERT_EQ(waitFor("the rating taken", [&] { return sandbox.rideState(kToken) == RideState::Looking; }), std::nullopt);
    ASSERT_EQ(run("advance 5s"), std::nullopt);

    ASSERT_EQ(run("tap \"title bar account button\"\nwait \"accountMenu.profile\" 10s\nadvance 1s\n"
                  "tap \"accountMenu.profile\"\nwait \"profile.tripHistory\" 10s\nadvance 1s\n"
                  "tap \"profile.tripHistory\"\nwait \"tripHistory.trip.0\" 30s\nadvance 1s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    auto history = screenShowing<rider::RQTripHistoryViewControllerRider>("tripHistory.list");
    ASSERT_TRUE(history);
    ASSERT_EQ(history->tripsArray().size(), 9u);
    const auto ride = history->tripsArray().front();
    EXPECT_FALSE(ride->tripId().value_or("").starts_with("past-")) << ride->tripId().value_or("");
    EXPECT_EQ(ride->status(), rider::RQTripReceiptStatus::Completed);
    EXPECT_EQ(ride->fareTotal(), "$9.70");
    EXPECT_TRUE(wrote("read \"receipt.fare\": " + ride->fareTotal().value_or("(none)"))) << "the receipt gave the same fare";
    EXPECT_EQ(ride->ratingStars(), 4);

    ASSERT_EQ(run("tap \"tripHistory.trip.0\"\nwait \"tripDetails.reportIssue\" 30s\nadvance 2s"), std::nullopt)
        << ::testing::PrintToString(lines());
    auto details = screenShowing<rider::RQTripDetailsViewControllerRider>("tripDetails.list");
    ASSERT_TRUE(details);
    ASSERT_EQ(waitFor("the ride's receipt", [&] { return ride->fullReceiptDataAdded(); }), std::nullopt);
    EXPECT_EQ(details->collectionView()->numberOfItemsInSection(rider::RQTripDetailsViewController::kPrimaryChargesSection), 3);
    EXPECT_EQ(details->collectionView()->numberOfItemsInSection(rider::RQTripDetailsViewController::kSurgeSection), 0);
}

// Review snapshots of the history dragged down to its older trips, at both screen sizes: the
// cards with their route maps, the drivers' pictures beside the dates, the fares and the older
// trips' heading.
class TripHistorySnapshotTest : public HeadlessApplicationFixture {
protected:
    void snapshot(platform::Size size, const std::string& name)
    {
        platform::Screen::main().setSize(size);
        ASSERT_TRUE(sandbox.setEmployee(kToken, true));
        rider::RQSharedDeveloperRider()->setEnableNewSupportScreen(true);
        launch();
        ASSERT_EQ(run("wait-status Looking 30s\ntap \"title bar account button\"\nwait \"accountMenu.profile\" 10s\n"
                      "advance 1s\ntap \"accountMenu.profile\"\nwait \"profile.tripHistory\" 10s\nadvance 1s\n"
                      "tap \"profile.tripHistory\"\nwait \"tripHistory.trip.0\" 30s\nadvance 2s\n"
                      "drag 160 450 160 150\nadvance 2s"),
            std::nullopt)
            << ::testing::PrintToString(lines());
        auto history = screenShowing<rider::RQTripHistoryViewControllerRider>("tripHistory.list");
        ASSERT_TRUE(history);
        const auto shownWithPictures = [&] {
            for (const auto& cell : history->collectionView()->collectionView()->visibleCells()) {
                auto card = std::dynamic_pointer_cast<rider::RQCardCollectionViewCell>(cell);
                if (card && (!card->imageView()->image() || !card->cardImageView()->image()))
                    return false;
            }
            return true;
        };
        ASSERT_EQ(waitFor("the cards' pictures", shownWithPictures), std::nullopt);
        ASSERT_EQ(run("advance 1s"), std::nullopt);
        EXPECT_EQ(constraintConflicts(loggedLines()), std::vector<std::string> {});
        // Each card's date and fare show whole, shrunk if need be, never cut.
        for (const auto& cell : history->collectionView()->collectionView()->visibleCells()) {
            auto card = std::dynamic_pointer_cast<rider::RQCardCollectionViewCell>(cell);
            if (!card)
                continue;
            for (const auto& label : { card->textLabel(), card->infoTextLabel() }) {
                const double drawn = platform::TextLayout::measure(label->text(), label->font()).width * label->fittingScaleFactor();
                EXPECT_LE(drawn, label->bounds().width() + 0.5) << label->text();
            }
        }
        expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), "trip-history-dragged-" + name + ".png");
    }
};

TEST_F(TripHistorySnapshotTest, At375x667)
{
    snapshot(platform::Screen::kSize375x667, "375x667");
}

TEST_F(TripHistorySnapshotTest, At320x568)
{
    snapshot(platform::Screen::kSize320x568, "320x568");
}

} // namespace
} // namespace tavo::test
