// The free-rides screen and the payment screen's free-rides summary, as a rider sees them: each
// balance's label and detail, the detail red for a balance ending within a year (or with an end
// that cannot be read), the rows' rounded group, the footer note, the back button; the summary's
// count of rides in the singular or plural wording, and its fixed height.

#include "platform/ui/UITest.h"

#include "rider/Models/Promotions/RQTripBalance.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQRider.h"
#include "rider/Payment/RQPromotionListView.h"
#include "rider/Promotions/RQTripBalanceCell.h"
#include "rider/Promotions/RQTripBalanceListView.h"
#include "rider/Promotions/RQTripBalanceViewController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFlatButton.h"
#include "rider/UI/RQNavigationController.h"
#include "rider/UI/RQTitleBar.h"
#include "support/Taps.h"

#include "platform/foundation/TimeZone.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using rider::RQTripBalance;
using rider::RQTripBalanceViewController;

// Builds a balance whose detail repeats its end, so that a test can recognise the row's text:
// "2026-01-11 00:00:00GMT" gives "ends 2026-01-11 00:00:00GMT", and no end gives "ends never
// said". The detail is made before the end is moved into the balance; in the other order it would
// be built from a moved-from string.
std::shared_ptr<RQTripBalance> balance(const std::string& label, std::optional<std::string> endsAt, std::int64_t trips = 1)
{
    auto made = std::make_shared<RQTripBalance>();
    made->setLabel(label);
    made->setDetail("ends " + endsAt.value_or("never said"));
    made->setEndsAt(std::move(endsAt));
    made->setTrips(trips);
    return made;
}

// Time stands still here unless a test advances the clock, so after a push or a tap the tests move
// it one second on to let timed work finish. The balances reach the screen through the shared
// rider and not through create(), while the payment summary is handed its list directly.
class RQTripBalanceViewControllerTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        rider::RQInstallRiderApplicationHooks();
        // The manual clock reads 2026-01-01 00:00 UTC: 01:00 in Paris, where the rider is.
        platform::TimeZone::setCurrentForTesting("Europe/Paris");
    }
    void TearDown() override
    {
        // Timed work still waiting gets two seconds to run while the window and the Paris time
        // zone are in place. The zone is set through a static call and would outlast the test, so
        // it is put back before the base class tears down.
        clock().advance(std::chrono::seconds(2));
        platform::TimeZone::setCurrentForTesting(std::nullopt);
        UITest::TearDown();
    }
    // The payment menu stands in as the screen below; the free-rides screen is pushed over it.
    std::shared_ptr<RQTripBalanceViewController> show(rider::RQRider::TripBalances balances)
    {
        // The balances are set before the screen is made, since create() takes none and the screen
        // finds them with the shared rider. A second call replaces the root, the screen below and
        // the navigation controller, so tests can call this in a loop.
        rider::RQSharedRider()->setTripBalances(std::move(balances));
        below = std::make_shared<rider::RQViewController>();
        navigation = rider::RQNavigationController::create(below, rider::RQNavigationController::kBackgroundNone);
        navigation->setNavigationBarHidden(true);
        window().setRootViewController(navigation);
        auto screen = RQTripBalanceViewController::create();
        navigation->pushViewController(screen, platform::Animated::No);
        window().layoutIfNeeded();
        clock().advance(std::chrono::seconds(1));
        return screen;
    }
    // Gives null both when the table has no cell for the index and when the cell is of another
    // type, so callers assert on the result before using it.
    static std::shared_ptr<rider::RQTripBalanceCell> row(const RQTripBalanceViewController& screen, int index)
    {
        return std::dynamic_pointer_cast<rider::RQTripBalanceCell>(
            screen.listView()->tableView()->cellForRow(platform::IndexPath::forItem(index, 0)));
    }

    std::shared_ptr<rider::RQViewController> below;
    std::shared_ptr<rider::RQNavigationController> navigation;
};

// The limit is an instant and includes its own second: 00:00:00 UTC on 1 January 2027 is red and
// one second later is not. The end written as 01:00:00GMT+01:00 is that same instant and is red
// too. Balances with no end or an unreadable one count as ending soon.
TEST_F(RQTripBalanceViewControllerTest, TheDetailIsRedForABalanceEndingWithinTheNextYear)
{
    // One year from now is 2027-01-01 01:00 in Paris, 00:00 UTC.
    const std::pair<std::optional<std::string>, bool> cases[] = {
        { "2026-01-20 00:00:00GMT", true },
        { "2025-12-24 00:00:00GMT", true }, // already ended
        { "2027-01-01 00:00:00GMT", true }, // the very moment a year on
        { "2027-01-01 01:00:00GMT+01:00", true },
        { "2027-01-01 00:00:01GMT", false },
        { "2027-06-30 12:00:00GMT+02:00", false },
        { "2031-01-01 00:00:00GMT", false },
        { std::nullopt, true },
        { "next spring", true },
    };
    // The nine cases go into one list, so case i is row i. They share the label "Rides", and the
    // trace names the end to tell them apart.
    rider::RQRider::TripBalances balances;
    for (const auto& [endsAt, red] : cases)
        balances.push_back(balance("Rides", endsAt));
    auto screen = show(balances);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].first.value_or("none"));
        auto cell = row(*screen, static_cast<int>(i));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->detailTextLabel()->textColor(), cases[i].second ? rider::RQColor::redColor() : rider::RQColor::tavoBlack80());
        // The label keeps its colour whatever the end is; the red belongs to the detail alone.
        EXPECT_EQ(cell->textLabel()->textColor(), rider::RQColor::tavoBlack80());
    }
}

TEST_F(RQTripBalanceViewControllerTest, RowsRoundTheCornersOfTheirGroup)
{
    using namespace rider::RQRectCorner;
    // The length of an inner list is the number of rows shown. A single row is first and last at
    // once and rounds four corners, two rows split them, and a row in the middle rounds none,
    // which is 0.
    const std::vector<std::vector<unsigned>> cases {
        { AllCorners },
        { TopLeft | TopRight, BottomLeft | BottomRight },
        { TopLeft | TopRight, 0, BottomLeft | BottomRight },
    };
    for (const auto& corners : cases) {
        SCOPED_TRACE(corners.size());
        rider::RQRider::TripBalances balances;
        for (std::size_t i = 0; i < corners.size(); ++i)
            balances.push_back(balance("Rides " + std::to_string(i), "2030-01-01 00:00:00GMT"));
        auto screen = show(balances);
        for (std::size_t i = 0; i < corners.size(); ++i) {
            auto cell = row(*screen, static_cast<int>(i));
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->cornersToRound(), corners[i]) << i;
            // The row stands 10 points off both sides of the list.
            const auto inside = cell->contentView()->convertRect(cell->contentView()->bounds(), nullptr);
            // The rectangle is in window coordinates, so the right edge can be measured against
            // the window's width: on a window 375 points wide the row runs from 10 to 365.
            EXPECT_DOUBLE_EQ(inside.x(), 10);
            EXPECT_DOUBLE_EQ(inside.maxX(), window().bounds().width() - 10);
        }
    }
}

TEST_F(RQTripBalanceViewControllerTest, TheScreenListsTheBalancesAboveTheNoteAndGoesBack)
{
    auto screen = show({ balance("Welcome rides", "2026-01-11 00:00:00GMT", 2), balance("Referral ride", "2028-01-01 00:00:00GMT") });
    EXPECT_EQ(screen->titleBar()->title(), "FREE RIDES");
    auto first = row(*screen, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->textLabel()->text(), "Welcome rides");
    EXPECT_EQ(first->detailTextLabel()->text(), "ends 2026-01-11 00:00:00GMT");
    EXPECT_EQ(first->contentView()->accessibilityLabel(), "Welcome rides");
    // The first row starts under the title bar and the list's 20-point inset.
    EXPECT_DOUBLE_EQ(first->convertRect(first->bounds(), nullptr).y(), rider::RQTitleBar::height() + 20);
    const auto& note = *screen->footerLabel();
    EXPECT_EQ(note.text(), "Promotions are applied to your next ride.");
    // The last row's bottom edge is compared with the top of the note, both in window coordinates,
    // as the two views have different parents.
    EXPECT_GT(note.convertRect(note.bounds(), nullptr).y(), row(*screen, 1)->convertRect(row(*screen, 1)->bounds(), nullptr).maxY());

    // A tap on a row leaves it unselected and the rider on the screen.
    ASSERT_TRUE(tapRow(*screen->listView()->tableView(), platform::IndexPath::forItem(1, 0)));
    clock().advance(std::chrono::seconds(1));
    // The row may be marked as selected during the tap, but the mark has to be gone a second
    // later, and no further screen may have been pushed.
    EXPECT_FALSE(screen->listView()->tableView()->indexPathForSelectedRow());
    EXPECT_EQ(navigation->topViewController(), screen);

    ASSERT_TRUE(tap(*screen->titleBar()->leftButton()));
    clock().advance(std::chrono::seconds(1));
    // This compares controllers by identity, which is why show() keeps the lower screen in a
    // member.
    EXPECT_EQ(navigation->topViewController(), below);
}

TEST_F(RQTripBalanceViewControllerTest, WithoutBalancesOnlyTheNoteShows)
{
    // A rider whose balances are not set and a rider with an empty list are different states, and
    // both must give zero rows. The helper show() takes a plain list and cannot express the first,
    // so the screen is made the root here without it.
    for (const auto& balances : { std::optional<rider::RQRider::TripBalances>(), std::optional(rider::RQRider::TripBalances {}) }) {
        rider::RQSharedRider()->setTripBalances(balances);
        auto screen = RQTripBalanceViewController::create();
        navigation = rider::RQNavigationController::create(screen, rider::RQNavigationController::kBackgroundNone);
        window().setRootViewController(navigation);
        window().layoutIfNeeded();
        EXPECT_EQ(screen->listView()->tableView()->numberOfRowsInSection(0), 0);
        const auto& note = *screen->footerLabel();
        EXPECT_EQ(read(note), "Promotions are applied to your next ride.");
        // The text alone could be read from a label that was not shown; having a window proves
        // that the note is part of the view tree even when the table is empty.
        EXPECT_TRUE(note.window()) << "on screen";
    }
}

// Counts the calls, so a selection reported twice for one tap would be seen.
class RecordsSelection final : public rider::RQPromotionListViewDelegate {
public:
    void promotionListViewDidSelect(rider::RQPromotionListView&) override { ++selections; }
    int selections { 0 };
};

TEST_F(RQTripBalanceViewControllerTest, TheSummaryCountsEveryRideInOneRow)
{
    struct Case {
        std::vector<std::int64_t> trips;
        std::string text;
    };
    // The summary adds up the trips of the balances: 1 and 2 make "3 free rides", and two balances
    // of 0 still make one row with "0 free rides". The singular belongs to a sum of exactly 1.
    const Case cases[] = {
        { { 1 }, "1 free ride" },
        { { 1, 2 }, "3 free rides" },
        { { 0 }, "0 free rides" },
        { { 0, 0 }, "0 free rides" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        rider::RQPromotionListView::TripBalances balances;
        for (auto trips : c.trips)
            balances.push_back(balance("Rides", "2030-01-01 00:00:00GMT", trips));
        // Made with no height, as the payment screen makes it: 64 points all the same.
        auto summary = rider::RQPromotionListView::create({ 10, 100, 355, 0 }, balances);
        window().addSubview(summary);
        // A fresh delegate for each case starts from 0, so the expected count is 1 every time
        // round.
        auto delegate = std::make_shared<RecordsSelection>();
        summary->setDelegate(delegate);
        window().layoutIfNeeded();
        EXPECT_EQ(summary->frame(), platform::Rect(10, 100, 355, 64));
        auto cell = summary->tableView()->cellForRow(platform::IndexPath::forItem(0, 0));
        ASSERT_TRUE(cell);
        EXPECT_EQ(read(*cell), c.text);
        EXPECT_EQ(summary->tableView()->numberOfRowsInSection(0), 1);
        // The row starts 20 points down, which leaves 44 of the summary's 64 points from there to
        // its bottom edge.
        EXPECT_DOUBLE_EQ(cell->convertRect(cell->bounds(), summary.get()).y(), 20);

        ASSERT_TRUE(tap(*cell));
        clock().advance(std::chrono::seconds(1));
        EXPECT_EQ(delegate->selections, 1);
        EXPECT_FALSE(summary->tableView()->indexPathForSelectedRow());
        // The next summary is added to the same window at the same frame, so this one is taken
        // away first and cannot be in the way of its tap.
        summary->removeFromSuperview();
    }
}

} // namespace
} // namespace tavo::test
