/*
 * Runs the trip history against a scripted server and checks its paging, the section that closes
 * the list, the grouping by age, the cards and what a tap opens. The screen asks for ten trips at
 * a time. Once a full page has loaded, a card within four of the end asks for the next one as it
 * comes into view, with the number of trips already loaded as the offset. Since showing a card can
 * send a request, the tests script an answer before they scroll and then wait on
 * requestingMoreTrips(). The last test compares rendered pictures at two screen sizes.
 */
#include "rider/Trip/RQTripHistoryViewController.h"

#include "rider/App/RQPlaceholderViewController.h"
#include "rider/Trip/RQTripDateText.h"
#include "rider/Trip/RQTripDetailsViewController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQButtonCollectionViewCell.h"
#include "rider/UI/RQCardCollectionViewCell.h"
#include "rider/UI/RQLoadingView.h"
#include "rider/UI/RQTitleBar.h"

#include "TripHistorySupport.h"
#include "support/Taps.h"
#include "support/Snapshots.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"

#include <gtest/gtest.h>

namespace {

using namespace tavo::test;
using Answer = LocalHttpServer::Answer;
using rider::RQTripHistoryViewController;
using ListEnd = RQTripHistoryViewController::ListEnd;

class RQTripHistoryViewControllerTest : public TripScreensTest {
protected:
    // Opens the rider's history on a first page of `count` trips.
    void open(int count, int detailType = RQTripHistoryViewController::kDetailTypeTripDetails)
    {
        // Scripted answers are used up one request at a time and in order, so this one is queued
        // before the screen is shown. A test with a page of its own scripts it and calls
        // openScripted() directly.
        http.script("GET", kTripsPath, Answer::json(200, tripsPageJson(0, count)));
        openScripted(detailType);
    }
    void openScripted(int detailType = RQTripHistoryViewController::kDetailTypeTripDetails)
    {
        history = rider::RQTripHistoryViewControllerRider::create(server, detailType);
        show(history);
        settle([&] { return !history->requestingMoreTrips(); });
    }
    // Counts what the list itself holds, so the spinning or failure section after the trips is
    // included: ten trips and a spinner give 11.
    int sections() const { return history->collectionView()->collectionView()->numberOfSections(); }
    // The rider drags the list up a little at a time until the card of `section` comes on screen,
    // and no further: the cards after it stay off screen.
    void scrollUntilShown(int section)
    {
        // The steps are small because each newly shown card may ask for a page: a step of 30
        // points stops at the wanted card, while a long one could bring in a later card and its
        // request. The limit is 100 drags, 3000 points in all.
        auto& list = *history->collectionView()->collectionView();
        for (int drags = 0; drags < 100; ++drags) {
            // Cells exist only for what has been laid out, so a layout has to follow each drag
            // before the cell is looked up.
            window->layoutIfNeeded();
            if (list.cellForItem({ section, 0 }))
                return;
            ASSERT_TRUE(drag(list, { 0, -30 }, clock()));
        }
        FAIL() << "the card of section " << section << " never came on screen";
    }
    std::vector<std::string> offsetsAskedFor() const
    {
        std::vector<std::string> offsets;
        for (const auto& request : http.requests()) {
            if (request.path == kTripsPath)
                offsets.push_back(queryValue(request.query, "offset"));
        }
        return offsets;
    }
    std::shared_ptr<rider::RQCollectionViewCell> cellAt(int section, int item = 0)
    {
        return std::dynamic_pointer_cast<rider::RQCollectionViewCell>(
            history->collectionView()->cellForItemAtIndexPath({ section, item }));
    }

    // The rider drags the list up until the item at `path` shows whole, and gets its cell; none
    // when it never does.
    std::shared_ptr<platform::CollectionViewCell> scrollTo(const platform::IndexPath& path)
    {
        // Made for cells that will be tapped: the loop goes on until touchPoint() yields a point,
        // so a cell that is merely in view is not enough. At 200 points a drag, cards further down
        // may come in too and ask for pages, so this does not suit a test that follows the
        // requests card by card.
        auto& list = *history->collectionView()->collectionView();
        for (int drags = 0; drags < 30; ++drags) {
            window->layoutIfNeeded();
            auto cell = list.cellForItem(path);
            if (cell && std::holds_alternative<platform::Point>(platform::Finger::touchPoint(*cell)))
                return cell;
            // EXPECT and ADD_FAILURE are used here, not ASSERT and FAIL, because those return
            // without a value and this function has to return one.
            EXPECT_TRUE(drag(list, { 0, -200 }, clock()));
        }
        ADD_FAILURE() << "item " << path << " never showed whole";
        return nullptr;
    }

    std::shared_ptr<RQTripHistoryViewController> history;
};

TEST_F(RQTripHistoryViewControllerTest, AsksForPagesOfTenAsTheLastCardsComeIntoView)
{
    open(10);
    const auto first = http.requests().front();
    EXPECT_EQ(queryValue(first.query, "limit"), "10");
    EXPECT_EQ(queryValue(first.query, "offset"), "0");
    EXPECT_EQ(queryValue(first.query, "token"), "rider-token");
    // Ten trips and a spinning section after them: more may come.
    EXPECT_EQ(history->tripsArray().size(), 10u);
    EXPECT_EQ(history->listEnd(), ListEnd::LoadingMore);
    EXPECT_EQ(sections(), 11);
    EXPECT_FALSE(history->loadingView());

    scrollUntilShown(5);
    // With ten trips section 5 is still outside the last four (10 - 4 = 6), so only the first
    // request is there. Section 6 is the first to ask, and its answer is scripted just before it
    // shows.
    EXPECT_EQ(offsetsAskedFor(), (std::vector<std::string> { "0" }));
    http.script("GET", kTripsPath, Answer::json(200, tripsPageJson(10, 7)));
    scrollUntilShown(6);
    EXPECT_TRUE(history->requestingMoreTrips());
    scrollUntilShown(7); // One page at a time.
    settle([&] { return !history->requestingMoreTrips(); });
    EXPECT_EQ(offsetsAskedFor(), (std::vector<std::string> { "0", "10" }));
    EXPECT_EQ(history->tripsArray().size(), 17u);
    EXPECT_EQ(history->tripsArray()[10]->tripId(), "trip-10");
    // Seventeen trips: the last page was short, nothing more to wait for.
    EXPECT_EQ(history->listEnd(), ListEnd::None);
    EXPECT_EQ(sections(), 17);

    // Still, a card near the end asks again, for what may have come since.
    http.script("GET", kTripsPath, Answer::json(200, tripsPageJson(17, 0)));
    // With 17 trips the limit moves to 17 - 4 = 13: section 12 sends nothing, section 13 does.
    scrollUntilShown(12);
    EXPECT_FALSE(history->requestingMoreTrips());
    scrollUntilShown(13);
    settle([&] { return !history->requestingMoreTrips(); });
    EXPECT_EQ(offsetsAskedFor(), (std::vector<std::string> { "0", "10", "17" }));
    EXPECT_EQ(sections(), 17);
}

TEST_F(RQTripHistoryViewControllerTest, AFewTripsAskForNothingMore)
{
    open(3);
    EXPECT_EQ(sections(), 3);
    // All three cards are within four of the end, yet a list that did not fill its first page does
    // not ask again.
    for (int section = 0; section < 3; ++section)
        scrollUntilShown(section);
    EXPECT_FALSE(history->requestingMoreTrips());
    EXPECT_EQ(requestsFor(kTripsPath), 1u);
}

TEST_F(RQTripHistoryViewControllerTest, AnEmptyPageAfterAFullOneEndsTheSpinner)
{
    open(10);
    // The service has nothing after the first ten, whenever it is asked.
    http.setDefault(Answer::json(200, tripsPageJson(10, 0)));
    // The first card within four of the end asks for the next page.
    scrollUntilShown(6);
    settle([&] { return !history->requestingMoreTrips(); });
    ASSERT_GE(offsetsAskedFor().size(), 2u);
    EXPECT_EQ(offsetsAskedFor()[1], "10");
    // Ten trips is still a multiple of ten, but the service has said it has no more.
    EXPECT_EQ(history->listEnd(), ListEnd::None);
    EXPECT_EQ(sections(), 10);
}

TEST_F(RQTripHistoryViewControllerTest, ARiderWithoutTripsIsToldSo)
{
    open(0);
    EXPECT_EQ(history->listEnd(), ListEnd::NoTrips);
    ASSERT_EQ(sections(), 1);
    EXPECT_EQ(history->collectionView()->numberOfItemsInSection(0), 1);
    EXPECT_EQ(cellAt(0)->textLabel()->text(), "You have no past trips yet.");
    scrollUntilShown(0);
    EXPECT_EQ(requestsFor(kTripsPath), 1u);
    EXPECT_FALSE(history->loadingView());
}

TEST_F(RQTripHistoryViewControllerTest, AFailedPageSaysSoAndCanBeTriedAgain)
{
    http.script("GET", kTripsPath, Answer::json(500, "{}"));
    openScripted();
    EXPECT_EQ(history->listEnd(), ListEnd::Failed);
    ASSERT_EQ(sections(), 1);
    EXPECT_EQ(cellAt(0)->textLabel()->text(), "Your trips could not be loaded.");
    auto retry = std::dynamic_pointer_cast<rider::RQButtonCollectionViewCell>(cellAt(0, 1));
    ASSERT_TRUE(retry);
    EXPECT_EQ(retry->button()->titleLabel()->text(), "TRY AGAIN");
    // Showing the failure asks for nothing by itself.
    scrollUntilShown(0);
    EXPECT_EQ(requestsFor(kTripsPath), 1u);

    http.script("GET", kTripsPath, Answer::json(200, tripsPageJson(0, 3)));
    ASSERT_TRUE(tap(*retry->button()));
    // There are no trips to keep on screen, so the retry brings back the loading view. When a
    // later page is retried, the list goes back to its spinning section instead.
    EXPECT_TRUE(history->loadingView());
    settle([&] { return !history->requestingMoreTrips(); });
    EXPECT_EQ(history->tripsArray().size(), 3u);
    EXPECT_EQ(history->listEnd(), ListEnd::None);
    EXPECT_EQ(offsetsAskedFor(), (std::vector<std::string> { "0", "0" }));
}

TEST_F(RQTripHistoryViewControllerTest, ALaterPageThatFailsKeepsTheTripsAndOffersToTryAgain)
{
    open(10);
    http.script("GET", kTripsPath, Answer::json(503, "{}"));
    // The rider scrolls down to the last trips, which asks for the next page.
    ASSERT_TRUE(scrollTo({ 9, 0 }));
    settle([&] { return !history->requestingMoreTrips(); });
    EXPECT_EQ(history->tripsArray().size(), 10u);
    EXPECT_EQ(history->listEnd(), ListEnd::Failed);
    // Ten trips take sections 0 to 9. The spinner's section 10 turns into the failure section, so
    // the count of 11 does not change.
    EXPECT_EQ(sections(), 11);

    // Queued before the scroll to the button, which passes cards within four of the end. After a
    // failure those cards do not ask by themselves: the offsets below show 10 twice, once for the
    // failure and once for the tap.
    http.script("GET", kTripsPath, Answer::json(200, tripsPageJson(10, 2)));
    auto retry = std::dynamic_pointer_cast<rider::RQButtonCollectionViewCell>(scrollTo({ 10, 1 }));
    ASSERT_TRUE(retry);
    EXPECT_EQ(read(*retry->button()), "TRY AGAIN");
    ASSERT_TRUE(tap(*retry->button()));
    EXPECT_EQ(history->listEnd(), ListEnd::LoadingMore);
    // The two new cards come into view at the end of the list, and ask for what may have come since.
    http.script("GET", kTripsPath, Answer::json(200, tripsPageJson(12, 0)));
    // The first wait ends with the retried page, at 12 trips. The new cards then send a request at
    // offset 12, and the second wait is for that one.
    settle([&] { return !history->requestingMoreTrips(); });
    settle([&] { return !history->requestingMoreTrips(); });
    EXPECT_EQ(offsetsAskedFor(), (std::vector<std::string> { "0", "10", "10", "12" }));
    EXPECT_EQ(history->tripsArray().size(), 12u);
    EXPECT_EQ(history->listEnd(), ListEnd::None);
}

TEST_F(RQTripHistoryViewControllerTest, GroupsTheTripsOfTheLastSevenDaysApartFromOlderOnes)
{
    // The clock stands at 2026-01-01 00:00 UTC.
    struct Case {
        const char* name;
        std::vector<const char*> dates; // nullptr: no date
        // The first section of each group with its title; the other sections have no entry.
        std::map<int, std::string> titles;
    };
    // Seven days before the clock is 2025-12-25 00:00. In the first case 26 December, one second
    // past midnight, is inside; in the second, 24 December, one second before midnight, is just
    // outside.
    const Case cases[] = {
        { "all recent", { "2025-12-31T18:30:00+00:00", "2025-12-26T00:00:01+00:00" }, { { 0, "Last 7 days" } } },
        { "all older", { "2025-12-24T23:59:59+00:00", "2025-10-02T08:00:00+00:00" }, { { 0, "Older trips" } } },
        { "both", { "2025-12-31T18:30:00+00:00", "2025-12-30T09:00:00+00:00", "2025-11-02T08:00:00+00:00" },
            { { 0, "Last 7 days" }, { 2, "Older trips" } } },
        { "no date counts as older", { "2025-12-31T18:30:00+00:00", nullptr }, { { 0, "Last 7 days" }, { 1, "Older trips" } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto trips = platform::Json::array();
        for (const auto* date : c.dates) {
            auto trip = shortTripJson("t");
            if (date)
                trip["date"] = date;
            else
                trip.erase("date");
            trips.push_back(trip);
        }
        http.script("GET", kTripsPath, Answer::json(200, platform::Json { { "trips", trips } }.dump()));
        openScripted();
        EXPECT_EQ(history->sectionTitleDictionary(), c.titles);
        for (const auto& [section, title] : c.titles)
            EXPECT_EQ(history->collectionViewTitleForHeaderInSection(*history->collectionView(), section), title);
    }
}

TEST_F(RQTripHistoryViewControllerTest, TheSharedScreenHasNoGroupsAndTheSupportTitle)
{
    http.script("GET", kTripsPath, Answer::json(200, tripsPageJson(0, 2, "2025-12-31T18:30:00+00:00")));
    // This is the base class, not the rider's own screen: it starts without groups, and the test
    // turns them on by hand.
    auto plain = RQTripHistoryViewController::create(server, RQTripHistoryViewController::kDetailTypeSupport);
    show(plain);
    settle([&] { return !plain->requestingMoreTrips(); });
    EXPECT_TRUE(plain->sectionTitleDictionary().empty());
    EXPECT_EQ(plain->titleBar()->title(), "SELECT A TRIP");
    // The grouping can change after the trips have loaded; the titles are worked out from the
    // trips at hand, without another page. Both trips are from 31 December, so a single group
    // starting at section 0 is expected.
    plain->setGroupType(RQTripHistoryViewController::kGroupTypeRecentAndOlder);
    EXPECT_EQ(plain->sectionTitleDictionary(), (std::map<int, std::string> { { 0, "Last 7 days" } }));
}

TEST_F(RQTripHistoryViewControllerTest, ACardShowsItsTripAndTheStatusOfThatTripOnly)
{
    auto trips = platform::Json::array();
    // A null status and an unknown one both give an empty text, as a completed trip does, so the
    // card does not show a raw status word it has no text for.
    const std::pair<platform::Json, const char*> statuses[] = {
        { "completed", "" },
        { "canceled", "Canceled" },
        { "fare_split", "Fare split" },
        { "driver_canceled", "Driver canceled" },
        { nullptr, "" },
        { "lost_in_space", "" },
    };
    for (const auto& [status, text] : statuses) {
        auto trip = shortTripJson("t");
        trip["status"] = status;
        trips.push_back(trip);
    }
    http.script("GET", kTripsPath, Answer::json(200, platform::Json { { "trips", trips } }.dump()));
    openScripted();
    ASSERT_EQ(history->tripsArray().size(), std::size(statuses));
    auto list = history->collectionView();
    for (int section = 0; section < static_cast<int>(std::size(statuses)); ++section) {
        SCOPED_TRACE(section);
        // One card dequeued over and over: the previous trip's status never stays.
        auto card = std::static_pointer_cast<rider::RQCardCollectionViewCell>(
            history->collectionViewCellForItemAtIndexPath(*list, { section, 0 }));
        EXPECT_EQ(card->otherLabel()->text(), statuses[section].second);
        EXPECT_EQ(card->detailTextLabel()->text(), "Toyota Prius");
        EXPECT_EQ(card->infoTextLabel()->text(), "$14.20");
        // The expected text comes from the app's own function, so this checks that the right
        // trip's date is on the card, not how a date is written.
        EXPECT_EQ(card->textLabel()->text(), rider::RQTripDateText(history->tripsArray()[section]->date()));
    }
}

TEST_F(RQTripHistoryViewControllerTest, ATripOpensItsDetailsOrItsSupportScreen)
{
    open(2);
    auto card = scrollTo({ 1, 0 });
    ASSERT_TRUE(card);
    ASSERT_TRUE(tap(*card));
    settle([] { return true; });
    auto details = std::dynamic_pointer_cast<rider::RQTripDetailsViewControllerRider>(navigation->topViewController());
    ASSERT_TRUE(details);
    // The very record from the list is handed over, so what the details screen adds to it is there
    // for the history too.
    EXPECT_EQ(details->tripReceipt(), history->tripsArray()[1]);
    EXPECT_EQ(details->supportServer(), server);

    // Set before the tap that needs it. Of the two detail types only the support one reaches this
    // seam, so the first half of the test runs without it.
    expectUnsetSeam("RQTripHistoryScreensSeam.makeSupportTripDetailViewController");
    open(2, RQTripHistoryViewController::kDetailTypeSupport);
    card = scrollTo({ 0, 0 });
    ASSERT_TRUE(card);
    ASSERT_TRUE(tap(*card));
    settle([] { return true; });
    auto support = std::dynamic_pointer_cast<rider::RQPlaceholderViewController>(navigation->topViewController());
    ASSERT_TRUE(support);
    EXPECT_EQ(support->placeholderName(), "RQSupportTripDetailViewController");
}

TEST_F(RQTripHistoryViewControllerTest, LooksLikeAPageOfTrips)
{
    // Pictures drawn here stand in for the service's driver photos and route maps.
    auto photo = platform::Image::draw({ 64, 64 }, 2, [](platform::Context& context) {
        context.fillRect({ 0, 0, 64, 64 }, platform::Color::rgb(0.93, 0.80, 0.62));
        context.fill(platform::Path::circle({ 32, 26 }, 14), platform::Color::rgb(0.55, 0.38, 0.28));
        context.fill(platform::Path::ellipse({ 8, 44, 48, 36 }), platform::Color::rgb(0.20, 0.36, 0.58));
    });
    auto map = platform::Image::draw({ 345, 120 }, 2, [](platform::Context& context) {
        context.fillRect({ 0, 0, 345, 120 }, platform::Color::rgb(0.91, 0.93, 0.90));
        context.fillRect({ 0, 70, 345, 10 }, platform::Color::rgb(1, 1, 1));
        context.fillRect({ 150, 0, 10, 120 }, platform::Color::rgb(1, 1, 1));
        platform::Path route;
        route.moveTo({ 40, 100 });
        route.lineTo({ 155, 75 });
        route.lineTo({ 300, 25 });
        context.stroke(route, platform::Color::rgb(0.13, 0.45, 0.85), { .width = 4 });
    });
    // Cached under the addresses used in the trips before the screen opens, so the cards get their
    // pictures without the network.
    platform::ImageLoader::shared()->cacheImage(photo, "https://pictures.test/driver.png");
    platform::ImageLoader::shared()->cacheImage(map, "https://pictures.test/route.png");
    auto trips = platform::Json::array();
    // With the clock at 1 January the first two dates are within seven days and 2 December is not,
    // so both group titles belong to this list, at sections 0 and 2.
    const std::tuple<const char*, const char*, const char*> rows[] = {
        { "2025-12-31T18:30:00+00:00", "completed", "$14.20" },
        { "2025-12-29T08:05:00+00:00", "canceled", "$5.00" },
        { "2025-12-02T21:40:00+00:00", "fare_split", "$22.75" },
    };
    for (const auto& [date, status, fare] : rows) {
        auto trip = shortTripJson("t", date);
        trip["status"] = status;
        trip["fare_local_string"] = fare;
        trip["driver_picture_url"] = "https://pictures.test/driver.png";
        trip["route_map_url"] = "https://pictures.test/route.png";
        trips.push_back(trip);
    }
    for (const auto& [size, name] : { std::pair { platform::Screen::kSize375x667, "375x667" },
             std::pair { platform::Screen::kSize320x568, "320x568" } }) {
        SCOPED_TRACE(name);
        platform::Screen::main().setSize(size);
        window = platform::Window::create(platform::Screen::main().bounds());
        window->makeKeyAndVisible();
        http.script("GET", kTripsPath, Answer::json(200, platform::Json { { "trips", trips } }.dump()));
        openScripted();
        runPending();
        window->layoutIfNeeded();
        expectLooksLike(*platform::Renderer::renderView(*window), snapshotsBeside(__FILE__), std::string("trip_history_") + name + ".png");
    }
}

} // namespace
