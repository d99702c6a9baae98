/*
 * Runs the receipt popup inside a parent screen, against a support service whose answers the test
 * scripts. A record marked as complete is shown at once; a short one is completed by a request
 * behind a spinner, after which the list appears, or stays hidden if the request failed. The mark
 * must therefore be set before the popup is presented. The receipt object is shared between test
 * and popup, so a test can see on it what the request added.
 */
#include "rider/Trip/RQTripReceiptPopupViewController.h"

#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQSpinnerView.h"
#include "rider/UI/RQViewController.h"

#include "TripHistorySupport.h"
#include "support/Snapshots.h"
#include "support/Taps.h"
#include "support/ViewTexts.h"

#include "platform/graphics/Image.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"

#include <gtest/gtest.h>

namespace {

using namespace tavo::test;
using Answer = LocalHttpServer::Answer;
using rider::RQTripReceiptPopupViewController;

// Answers are scripted and requests counted under this path, so its trip id has to match the
// "trip-1" of the records used here.
constexpr const char* kPopupReceiptPath = "/support/trips/trip-1/receipts";

class RQTripReceiptPopupViewControllerTest : public TripScreensTest {
protected:
    void TearDown() override
    {
        // The loop runs over a copy, so an alert that leaves the active ones when dismissed cannot
        // upset the iteration.
        for (const auto& alert : std::vector(rider::RQAlertController::activeAlertControllers().begin(),
                 rider::RQAlertController::activeAlertControllers().end()))
            alert->dismiss();
        // The popup and its parent are let go before the base class takes down the navigation and
        // the window that showed them.
        popup.reset();
        parent.reset();
        TripScreensTest::TearDown();
    }

    // A support screen adds the popup for `trip` over itself, as the support screens do.
    void present(std::shared_ptr<rider::RQTripReceipt> trip)
    {
        receipt = std::move(trip);
        parent = std::make_shared<rider::RQViewController>();
        // The parent is shown and laid out first, because the popup takes its size from the
        // parent's bounds.
        show(parent);
        popup = RQTripReceiptPopupViewController::create(receipt, server);
        parent->addChildViewController(popup);
        popup->view()->setFrame(parent->view()->bounds());
        parent->view()->addSubview(popup->view());
        popup->didMoveToParentViewController(parent);
        // With a complete record there is no spinner and the wait ends at once; otherwise it lasts
        // until the answer has come. Either way the closing animations have then run.
        settle([&] { return !popup->spinnerView(); });
    }
    int rows(int section) const { return popup->collectionView()->collectionView()->numberOfItemsInSection(section); }
    // Asks the popup itself, in its role of telling the list which header a section gets. In these
    // tests 0 goes with the sections that show no header and 2 with those that have one.
    std::optional<int> headerStyle(int section) const
    {
        return popup->collectionViewStyleForHeaderInSection(*popup->collectionView(), section);
    }

    std::shared_ptr<rider::RQTripReceipt> receipt;
    std::shared_ptr<rider::RQViewController> parent;
    std::shared_ptr<RQTripReceiptPopupViewController> popup;
};

TEST(RQTripReceiptPopupFittingTest, GivesTheListItsContentUpToTheScreensShareLessTheTitleAndButton)
{
    struct Case {
        double content;
        double view;
        double height;
    };
    // The limit is 80 percent of the view's height less 98 points: 356.4 for 568 and 435.6 for
    // 667. For a view of 100 it would be -18, which is raised to 0.
    const Case cases[] = {
        { 1000, 568, 0.8 * 568 - 98 }, // 356.4: a long receipt scrolls
        { 1000, 667, 0.8 * 667 - 98 },
        { 300, 568, 300 },             // A receipt that fits is shown whole.
        { 356.4, 568, 356.4 },
        { 0, 568, 0 },
        { 500, 100, 0 },               // Never below nothing.
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.content) + " in " + std::to_string(c.view));
        EXPECT_NEAR(RQTripReceiptPopupViewController::fittedListHeight(c.content, c.view), c.height, 1e-9);
    }
}

TEST_F(RQTripReceiptPopupViewControllerTest, ACompleteRecordIsShownAtOnceWithoutARequest)
{
    auto trip = receiptFromJson(receiptDetailsJson(true));
    // This mark, not the presence of the details, is what keeps the popup from asking the service.
    trip->setFullReceiptDataAdded(true);
    present(trip);
    EXPECT_EQ(http.requestCount(kPopupReceiptPath), 0u);
    EXPECT_FALSE(popup->spinnerView());
    EXPECT_FALSE(popup->collectionView()->isHidden());
    // The surge rows follow the primary charges with no header between them.
    EXPECT_EQ(rows(0), 3);
    EXPECT_EQ(rows(1), 2);
    EXPECT_EQ(headerStyle(1), 0);
    EXPECT_EQ(rows(2), 2);
    EXPECT_EQ(headerStyle(2), 2);
    // The section for split deductions stays in place with no rows and no header, so the charged
    // rows keep the section number 4.
    EXPECT_EQ(rows(3), 0);
    EXPECT_EQ(headerStyle(3), 0);
    EXPECT_EQ(rows(4), 2);
    EXPECT_EQ(headerStyle(4), 2);
    // Fitted to its rows: the receipt fits on the screen whole.
    const auto& list = *popup->collectionView();
    // The list's frame is 20 points taller than its rows.
    EXPECT_NEAR(list.frame().height(), list.contentSize().height + 20, 0.5);
    // Strictly below the limit of 435.6, which shows that the height came from the content and was
    // not cut.
    EXPECT_LT(list.frame().height(), 0.8 * 667 - 98);
    // The hairline under the title is one pixel high.
    EXPECT_EQ(popup->topBorderLayer()->frame(), platform::Rect(0, 53.5, 375 - 2 * 15, 0.5));
}

TEST_F(RQTripReceiptPopupViewControllerTest, AShortRecordIsCompletedBehindASpinner)
{
    // The answer is held back for 200 ms so that the spinner can be observed. The steps of
    // present() are written out below because present() itself waits until the spinner is gone.
    http.script("GET", kPopupReceiptPath, Answer::json(200, receiptDetailsJson().dump()).after(std::chrono::milliseconds(200)));
    receipt = receiptFromJson(shortTripJson("trip-1"));
    parent = std::make_shared<rider::RQViewController>();
    show(parent);
    popup = RQTripReceiptPopupViewController::create(receipt, server);
    parent->addChildViewController(popup);
    parent->view()->addSubview(popup->view());
    ASSERT_TRUE(popup->spinnerView());
    EXPECT_TRUE(popup->collectionView()->isHidden());
    settle([&] { return !popup->spinnerView(); });
    // The popup fills in the very object it was given, so the test's own receipt is now complete.
    EXPECT_TRUE(receipt->fullReceiptDataAdded());
    EXPECT_FALSE(popup->collectionView()->isHidden());
    EXPECT_EQ(rows(0), 3);
    const auto request = http.requests().back();
    // The width is sent as a plain 0; had it been left out, queryValue would return an empty text.
    EXPECT_EQ(queryValue(request.query, "width"), "0");
}

TEST_F(RQTripReceiptPopupViewControllerTest, AFailedRequestLeavesTheTitleAndTheCloseButton)
{
    http.script("GET", kPopupReceiptPath, Answer::json(500, "{}"));
    present(receiptFromJson(shortTripJson("trip-1")));
    EXPECT_FALSE(receipt->fullReceiptDataAdded());
    // The spinner's end does not by itself reveal the list; the short record stays hidden.
    EXPECT_TRUE(popup->collectionView()->isHidden());
    EXPECT_FALSE(popup->spinnerView());
    EXPECT_EQ(labelTexts(*popup->containerView()).front(), "TRIP RECEIPT");
    // Stops the test if the count is wrong, because front() on an empty list is undefined.
    ASSERT_EQ(popup->alertController()->actions().size(), 1u);
    EXPECT_EQ(popup->alertController()->actions().front()->title(), "CLOSE");
}

TEST_F(RQTripReceiptPopupViewControllerTest, CloseTakesThePopupAwayFromItsScreen)
{
    auto trip = receiptFromJson(receiptDetailsJson());
    trip->setFullReceiptDataAdded(true);
    present(trip);
    // Makes sure the popup is attached first, or its missing parent after the tap would prove
    // nothing.
    ASSERT_EQ(popup->parentViewController(), parent);
    ASSERT_TRUE(tap("CLOSE"));
    EXPECT_FALSE(popup->parentViewController());
    EXPECT_FALSE(popup->view()->superview());
    EXPECT_TRUE(parent->childViewControllers().empty());
}

TEST_F(RQTripReceiptPopupViewControllerTest, LooksLikeATripsReceipt)
{
    for (const auto& [size, name] : { std::pair { platform::Screen::kSize375x667, std::string("375x667") },
             std::pair { platform::Screen::kSize320x568, std::string("320x568") } }) {
        SCOPED_TRACE(name);
        // The screen's size is set before the window is made, because the window takes its bounds
        // from the screen. The window from SetUp is replaced.
        platform::Screen::main().setSize(size);
        window = platform::Window::create(platform::Screen::main().bounds());
        window->makeKeyAndVisible();
        auto trip = receiptFromJson(receiptDetailsJson(true));
        trip->setFullReceiptDataAdded(true);
        present(trip);
        window->layoutIfNeeded();
        // Work queued by the first layout may change the views again, so a second layout follows
        // before the picture is taken.
        runPending();
        window->layoutIfNeeded();
        expectLooksLike(*platform::Renderer::renderView(*window), snapshotsBeside(__FILE__), "trip_receipt_popup_" + name + ".png");
    }
}

} // namespace
