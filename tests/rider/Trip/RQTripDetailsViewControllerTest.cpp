/*
 * Opens the details of one trip over the history and checks the request that completes the record,
 * the sections built from it, and what taps and drags do to the list lying over the map. The tests
 * script the server's answer first, then call open(), which pushes the screen and waits until its
 * loading view is gone. The record is shared between fixture and screen and is filled in place, so
 * a test can watch it through its own pointer. The last test compares rendered pictures at two
 * screen sizes.
 */
#include "rider/Trip/RQTripDetailsViewController.h"

#include "rider/App/RQPlaceholderViewController.h"
#include "rider/Trip/RQTripDetailsCollectionViewCell.h"
#include "rider/Trip/RQTripHistoryViewController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQLoadingView.h"
#include "rider/UI/RQMiniAddressView.h"
#include "rider/UI/RQTitleBar.h"

#include "TripHistorySupport.h"
#include "support/Snapshots.h"
#include "support/Taps.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace {

using namespace tavo::test;
using Answer = LocalHttpServer::Answer;
using rider::RQTripDetailsViewController;

// The trip's id is part of the path, so the records in these tests are all made with the id
// trip-1; the scripted answers and the request counts are tied to this path.
constexpr const char* kReceiptPath = "/support/trips/trip-1/receipts";

class RQTripDetailsViewControllerTest : public TripScreensTest {
protected:
    // Shows the details of `trip`, with the history under them.
    void open(std::shared_ptr<rider::RQTripReceipt> trip)
    {
        receipt = std::move(trip);
        details = rider::RQTripDetailsViewControllerRider::create(receipt, server);
        show(rider::RQTripHistoryViewControllerRider::create(server, 0));
        // The history under the details needs a page of its own; an empty one keeps it from asking
        // for more.
        http.script("GET", kTripsPath, Answer::json(200, tripsPageJson(0, 0)));
        navigation->pushViewController(details, platform::Animated::No);
        settle([&] { return !details->loadingView(); });
    }
    int items(int section) const { return details->collectionView()->collectionView()->numberOfItemsInSection(section); }
    std::optional<int> headerStyle(int section) const
    {
        return details->collectionViewStyleForHeaderInSection(*details->collectionView(), section);
    }

    std::shared_ptr<rider::RQTripReceipt> receipt;
    std::shared_ptr<RQTripDetailsViewController> details;
};

TEST_F(RQTripDetailsViewControllerTest, CompletesAShortRecordOnceAndListsItsBreakdown)
{
    http.script("GET", kReceiptPath, Answer::json(200, receiptDetailsJson(true).dump()));
    open(receiptFromJson(shortTripJson("trip-1")));
    ASSERT_EQ(http.requestCount(kReceiptPath), 1u);
    const auto request = http.requests().back();
    // The map is asked for at the size it shows: the screen less the card, its overlap and the
    // addresses.
    EXPECT_EQ(queryValue(request.query, "width"), "375");
    // The result is 452, the height at which the snapshot test below draws its map.
    EXPECT_EQ(queryValue(request.query, "height"), std::to_string(667 - (160 + 30 + 25)));
    EXPECT_TRUE(receipt->fullReceiptDataAdded());
    EXPECT_EQ(details->tripReceipt(), receipt);

    EXPECT_EQ(items(RQTripDetailsViewController::kSpacerSection), 1);
    EXPECT_EQ(items(RQTripDetailsViewController::kCardSection), 1);
    EXPECT_EQ(items(RQTripDetailsViewController::kPrimaryChargesSection), 3);
    EXPECT_EQ(items(RQTripDetailsViewController::kSurgeSection), 2);
    EXPECT_EQ(items(RQTripDetailsViewController::kSubtotalSection), 2);
    EXPECT_EQ(items(RQTripDetailsViewController::kSplitDeductionsSection), 0);
    EXPECT_EQ(items(RQTripDetailsViewController::kChargedSection), 2);
    EXPECT_EQ(details->collectionViewTitleForHeaderInSection(*details->collectionView(), 2), "STANDARD RECEIPT");
    // The style goes with the section's contents: the primary charges have 1, the filled sections
    // after them 2, and the split section, which has no items here, 0.
    EXPECT_EQ(headerStyle(RQTripDetailsViewController::kPrimaryChargesSection), 1);
    EXPECT_EQ(headerStyle(RQTripDetailsViewController::kSurgeSection), 2);
    EXPECT_EQ(headerStyle(RQTripDetailsViewController::kSubtotalSection), 2);
    EXPECT_EQ(headerStyle(RQTripDetailsViewController::kSplitDeductionsSection), 0);
    EXPECT_EQ(headerStyle(RQTripDetailsViewController::kChargedSection), 2);

    // Shown again, the complete record asks for nothing.
    navigation->popViewControllerAnimated(platform::Animated::No);
    // No receipt answer is scripted for this second opening. The count staying at 1 shows that
    // being complete belongs to the record and outlives the screen that completed it.
    open(receipt);
    EXPECT_EQ(http.requestCount(kReceiptPath), 1u);
    EXPECT_FALSE(details->loadingView());
}

TEST_F(RQTripDetailsViewControllerTest, AFailedRequestLeavesTheShortRecordOnShow)
{
    http.script("GET", kReceiptPath, Answer::json(500, "{}"));
    auto json = shortTripJson("trip-1");
    // With both addresses gone the address view has nothing to show, which is why the layout check
    // at the end can expect a height of 0.
    json.erase("pickup_address");
    json.erase("dropoff_address");
    open(receiptFromJson(json));
    EXPECT_FALSE(receipt->fullReceiptDataAdded());
    EXPECT_FALSE(details->loadingView());
    // The map's address comes with the full receipt, so without that answer there is no picture to
    // load.
    EXPECT_FALSE(details->tripRouteImageView()->image());
    EXPECT_EQ(items(RQTripDetailsViewController::kPrimaryChargesSection), 0);
    EXPECT_EQ(items(RQTripDetailsViewController::kSurgeSection), 0);
    EXPECT_EQ(headerStyle(RQTripDetailsViewController::kSurgeSection), 0);
    EXPECT_EQ(items(RQTripDetailsViewController::kSubtotalSection), 1);
    EXPECT_EQ(items(RQTripDetailsViewController::kChargedSection), 2);
    // Without addresses the map starts right under the title bar.
    EXPECT_DOUBLE_EQ(details->addressView()->frame().height(), 0);
    EXPECT_DOUBLE_EQ(details->tripRouteImageView()->frame().y(), rider::RQTitleBar::height());
}

TEST_F(RQTripDetailsViewControllerTest, TapsOnTheMapAreaScrollTheMapAndTheCardIntoView)
{
    http.script("GET", kReceiptPath, Answer::json(200, receiptDetailsJson().dump()));
    open(receiptFromJson(shortTripJson("trip-1")));
    auto& list = *details->collectionView();
    EXPECT_TRUE(list.isScrollEnabled());
    const auto mapArea = [&] { return list.cellForItemAtIndexPath({ 0, 0 }); };
    ASSERT_TRUE(mapArea());
    ASSERT_TRUE(tap(*mapArea()));
    // No loading flag tells when a tap's scroll is over, so settle gets a condition that already
    // holds; the checks after it need the scroll done.
    settle([] { return true; });
    EXPECT_TRUE(details->showingMap());
    EXPECT_DOUBLE_EQ(list.contentOffset().y, 0);
    // A tap on the card itself moves nothing.
    ASSERT_TRUE(tap(*list.cellForItemAtIndexPath({ 1, 0 })));
    settle([] { return true; });
    EXPECT_TRUE(details->showingMap());
    ASSERT_TRUE(tap(*mapArea()));
    settle([] { return true; });
    EXPECT_FALSE(details->showingMap());
    // The card rises towards the top of the list, as far as the breakdown under it lets it.
    const double spacer = 667 - 160 - rider::RQTitleBar::height();
    // At an offset equal to the spacer the card's top would touch the top of the list. A short
    // breakdown can stop the list earlier, so only a range is checked.
    EXPECT_GT(list.contentOffset().y, spacer / 2);
    EXPECT_LE(list.contentOffset().y, spacer);

    // The list cannot be pulled down past its top, not even while the finger holds it there.
    double lowest = list.contentOffset().y;
    // The finger goes down 600 points in 8 steps while the offset is below 507 (667 - 160, less
    // the title bar), so it goes on pulling after the top is reached. The clock moves 16 ms a step
    // so that timed work runs during the drag.
    const auto refusal = platform::Finger::drag(list, { 0, 600 }, 8, [&] {
        clock().advance(std::chrono::milliseconds(16));
        runPending();
        lowest = std::min(lowest, list.contentOffset().y);
    });
    ASSERT_FALSE(refusal) << *refusal;
    EXPECT_DOUBLE_EQ(lowest, 0);
    EXPECT_DOUBLE_EQ(list.contentOffset().y, 0);
}

TEST_F(RQTripDetailsViewControllerTest, ACanceledTripNeitherScrollsNorOpensTheMap)
{
    for (const char* status : { "canceled", "driver_canceled" }) {
        SCOPED_TRACE(status);
        http.script("GET", kReceiptPath, Answer::json(200, receiptDetailsJson().dump()));
        auto json = shortTripJson("trip-1");
        json["status"] = status;
        open(receiptFromJson(json));
        // Each round opens a new screen and replaces the fixture's members, so the list is fetched
        // again after open().
        auto& list = *details->collectionView();
        EXPECT_FALSE(list.isScrollEnabled());
        // The offset is compared with itself and not with 0: the point is that the tap moves
        // nothing, wherever the canceled trip's list starts.
        const double offset = list.contentOffset().y;
        ASSERT_TRUE(tap(*list.cellForItemAtIndexPath({ 0, 0 })));
        settle([] { return true; });
        EXPECT_FALSE(details->showingMap());
        EXPECT_DOUBLE_EQ(list.contentOffset().y, offset);
    }
}

TEST_F(RQTripDetailsViewControllerTest, TheReportButtonOpensTheSupportScreenOfTheTrip)
{
    // This must come before the tap. No factory is set for the support screen, so the app puts up
    // a placeholder that carries the name of the screen, and that name is checked below.
    expectUnsetSeam("RQTripHistoryScreensSeam.makeSupportTripDetailViewController");
    http.script("GET", kReceiptPath, Answer::json(200, receiptDetailsJson().dump()));
    open(receiptFromJson(shortTripJson("trip-1")));
    auto card = std::dynamic_pointer_cast<rider::RQTripDetailsCollectionViewCell>(
        details->collectionView()->cellForItemAtIndexPath({ RQTripDetailsViewController::kCardSection, 0 }));
    ASSERT_TRUE(card);
    ASSERT_TRUE(tap(*card->button()));
    settle([] { return true; });
    auto support = std::dynamic_pointer_cast<rider::RQPlaceholderViewController>(navigation->topViewController());
    ASSERT_TRUE(support);
    EXPECT_EQ(support->placeholderName(), "RQSupportTripDetailViewController");
}

TEST_F(RQTripDetailsViewControllerTest, LooksLikeAPastTrip)
{
    auto photo = platform::Image::draw({ 75, 75 }, 2, [](platform::Context& context) {
        context.fillRect({ 0, 0, 75, 75 }, platform::Color::rgb(0.93, 0.80, 0.62));
        context.fill(platform::Path::circle({ 37.5, 30 }, 16), platform::Color::rgb(0.55, 0.38, 0.28));
        context.fill(platform::Path::ellipse({ 10, 52, 55, 40 }), platform::Color::rgb(0.20, 0.36, 0.58));
    });
    auto map = platform::Image::draw({ 375, 452 }, 2, [](platform::Context& context) {
        context.fillRect({ 0, 0, 375, 452 }, platform::Color::rgb(0.91, 0.93, 0.90));
        for (double x : { 60.0, 190.0, 310.0 })
            context.fillRect({ x, 0, 12, 452 }, platform::Color::rgb(1, 1, 1));
        for (double y : { 80.0, 230.0, 360.0 })
            context.fillRect({ 0, y, 375, 12 }, platform::Color::rgb(1, 1, 1));
        platform::Path route;
        // The route runs along the middle of the roads: a road starting at 60 and 12 wide has its
        // center at 66, and likewise 190 gives 196 and 230 gives 236.
        route.moveTo({ 66, 380 });
        route.lineTo({ 66, 236 });
        route.lineTo({ 196, 236 });
        route.lineTo({ 196, 86 });
        route.lineTo({ 316, 86 });
        context.stroke(route, platform::Color::rgb(0.13, 0.45, 0.85), { .width = 5 });
    });
    platform::ImageLoader::shared()->cacheImage(photo, "https://pictures.test/driver.png");
    platform::ImageLoader::shared()->cacheImage(map, "https://pictures.test/map.png");
    auto answer = receiptDetailsJson(true);
    answer["map_url"] = "https://pictures.test/map.png";
    auto json = shortTripJson("trip-1");
    json["driver_picture_url"] = "https://pictures.test/driver.png";
    json["driver_name"] = "Ana";
    for (const auto& [size, name] : { std::pair { platform::Screen::kSize375x667, std::string("375x667") },
             std::pair { platform::Screen::kSize320x568, std::string("320x568") } }) {
        SCOPED_TRACE(name);
        platform::Screen::main().setSize(size);
        // A window takes its bounds when it is made, so the screen size is set first and each size
        // gets a new window for open() to fill.
        window = platform::Window::create(platform::Screen::main().bounds());
        window->makeKeyAndVisible();
        http.script("GET", kReceiptPath, Answer::json(200, answer.dump()));
        // A new record is made from the same JSON: the one completed in the round before would not
        // ask for its receipt, and the scripted answer would stay unused.
        open(receiptFromJson(json));
        runPending();
        window->layoutIfNeeded();
        // The addresses over the map leave the screen's layout as wide as the screen.
        EXPECT_EQ(details->collectionView()->bounds().width(), size.width);
        expectLooksLike(*platform::Renderer::renderView(*window), snapshotsBeside(__FILE__), "trip_details_" + name + ".png");
        // Scrolled up, the whole breakdown shows over the map.
        details->collectionView()->setContentOffset({ 0, 300 });
        // The first layout brings in the cells for the new offset, runPending() runs what they
        // queued, and the second layout takes up the result before rendering.
        window->layoutIfNeeded();
        runPending();
        window->layoutIfNeeded();
        expectLooksLike(*platform::Renderer::renderView(*window), snapshotsBeside(__FILE__), "trip_details_breakdown_" + name + ".png");
    }
}

} // namespace
