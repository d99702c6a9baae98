// The support home and its category lists as a rider meets them: the last trip and the help
// topics, asked for together under one loading overlay; whatever fails is simply left out; the
// rider walks the tree by taps, down to the forms, the trip screen and all trips.

#include "rider/Support/RQSupportViewController.h"

#include "rider/Models/Support/RQSupportCategory.h"
#include "rider/Support/RQSupportFormViewController.h"
#include "rider/Support/RQSupportListViewController.h"
#include "rider/Support/RQSupportTripDetailViewController.h"
#include "rider/Trip/RQTripHistoryViewController.h"
#include "rider/UI/RQLoadingView.h"
#include "rider/UI/RQTitleBar.h"

#include "SupportScreensSupport.h"

#include "platform/ui/Label.h"

#include <gtest/gtest.h>

namespace {

using namespace tavo::test;
using Answer = LocalHttpServer::Answer;
using rider::RQSupportViewController;

// Home tests script two answers, one for the trips and one for the help trees, and let the screen
// combine them. `openHome()` covers the usual case, where both are answered at once; tests that
// need a delay or other trips script the two paths themselves.
class RQSupportViewControllerTest : public SupportScreensTest {
protected:
    // Opens the home on `trips` trips (none: the request fails) and the help trees of `trees`
    // (none: the request fails).
    void openHome(std::optional<int> trips, std::optional<platform::Json> trees = supportHomeTreesJson())
    {
        // No value and zero differ here: `std::nullopt` is a request that fails with a 500, while
        // 0 is a good answer with an empty page.
        http.script("GET", kTripsPath,
            trips ? Answer::json(200, tripsPageJson(0, *trips)) : Answer::json(500, R"({"error":"down"})"));
        // The trees fail in another way than the trips: the connection closes without any answer.
        // Between them the two paths cover an error status and a broken transport.
        http.script("GET", kSupportHomePath, trees ? Answer::json(200, trees->dump()) : Answer::closeConnection());
        home = RQSupportViewController::create(server);
        show(home);
        // The overlay stays until both requests have ended, so rows read after this are final.
        settle([&] { return !home->loadingView(); });
    }
    int rows(int section) const { return home->collectionView()->numberOfItemsInSection(section); }
    std::string shownHome() const { return shown(*home->collectionView()); }

    std::shared_ptr<RQSupportViewController> home;
};

TEST_F(RQSupportViewControllerTest, ShowsTheLastTripAllTripsAndTheTopicsAsTheServiceAnswers)
{
    // `card`, `allTrips` and `topics` are the expected row counts of the three sections; the two
    // flags tell whether a section's header is shown.
    struct Case {
        const char* name;
        std::optional<int> trips;
        bool treesAnswer;
        int card, allTrips, topics;
        bool tripHeader, topicsHeader;
    };
    // Two trips are what it takes for the all-trips row: with one, the card already shows
    // everything there is. A failed request leaves its sections without rows or header, just as an
    // empty answer does, and does not touch the other's.
    const Case cases[] = {
        { "no trips", 0, true, 0, 0, 3, false, true },
        { "one trip: no all-trips row", 1, true, 1, 0, 3, true, true },
        { "two trips: the card shows the first", 2, true, 1, 1, 3, true, true },
        { "trips failed", std::nullopt, true, 0, 0, 3, false, true },
        { "topics failed", 2, false, 1, 1, 0, true, false },
        { "both failed: an empty screen", std::nullopt, false, 0, 0, 0, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openHome(c.trips, c.treesAnswer ? std::optional(supportHomeTreesJson()) : std::nullopt);
        EXPECT_FALSE(home->loadingView()) << "the overlay goes once both have answered";
        EXPECT_EQ(rows(RQSupportViewController::kLastTripSection), c.card);
        EXPECT_EQ(rows(RQSupportViewController::kAllTripsSection), c.allTrips);
        EXPECT_EQ(rows(RQSupportViewController::kCategoriesSection), c.topics);
        const auto text = shownHome();
        // Comparing the search result with the flag checks both ways, so a header that stays above
        // an empty section fails as well as a missing one.
        EXPECT_EQ(text.find("An issue about your trip") != std::string::npos, c.tripHeader) << text;
        EXPECT_EQ(text.find("Other issues and questions") != std::string::npos, c.topicsHeader) << text;
        EXPECT_EQ(text.find("View all trips") != std::string::npos, c.allTrips == 1) << text;
        if (c.topics) {
            EXPECT_NE(text.find("Trips and fares"), std::string::npos) << text;
        }
        // Without a trip there is no card, and the pointer read below would be null or belong to
        // another row.
        if (c.card) {
            EXPECT_NE(shown(*home->collectionView()->cellForItemAtIndexPath({ 0, 0 })).find("$14.20"), std::string::npos);
        }
        EXPECT_EQ(home->titleBar()->title(), "SUPPORT");
    }
}

TEST_F(RQSupportViewControllerTest, AsksForTwoTripsAndTheTreesTogetherAndShowsThemOnlyOnceBothHaveAnswered)
{
    // The trips are held until released: the trees must be asked for while the trips are still
    // unanswered, and the trees' answer alone changes nothing on screen.
    http.script("GET", kTripsPath, Answer::json(200, tripsPageJson(0, 2)).after(60s));
    http.script("GET", kSupportHomePath, Answer::json(200, supportHomeTreesJson().dump()));
    home = RQSupportViewController::create(server);
    show(home);
    // `supportCategories()` holds a value only after the trees have been taken in, so at this
    // point the home has the topics while the trips request has arrived and is still held.
    ASSERT_TRUE(runUntil([&] { return home->supportCategories().has_value() && http.requestCount(kTripsPath) == 1; }))
        << "the trees are asked for before the trips have answered";
    // Runs whatever the trees' answer has queued, so that the unchanged screen below is a result
    // and not just a matter of looking too early.
    runPending();
    EXPECT_TRUE(home->loadingView());
    // The topics are already in the model; the list must not show them yet.
    EXPECT_EQ(rows(RQSupportViewController::kCategoriesSection), 0);
    http.releaseDelayedAnswers();
    settle([&] { return !home->loadingView(); });
    EXPECT_EQ(rows(RQSupportViewController::kLastTripSection), 1);
    EXPECT_EQ(rows(RQSupportViewController::kCategoriesSection), 3);

    // The two requests may arrive in either order, so the trips request is picked by its path.
    // Looking only at the first and last works because exactly two have been made so far.
    const auto trips = http.requests().front().path == kTripsPath ? http.requests().front() : http.requests().back();
    // Two are enough to fill the card and to know whether there are more trips than that one.
    EXPECT_EQ(queryValue(trips.query, "limit"), "2");
    EXPECT_EQ(queryValue(trips.query, "offset"), "0");
    // Coming back to the home from a deeper screen asks for nothing again.
    tapAndSettle(*home->collectionView(), { RQSupportViewController::kCategoriesSection, 0 });
    ASSERT_TRUE(tap("supportList.back"));
    settleMoves();
    EXPECT_EQ(top(), home);
    // The counts are still those of the first showing, so loading is not tied to the home's
    // appearing.
    EXPECT_EQ(http.requestCount(kSupportHomePath), 1u);
    EXPECT_EQ(http.requestCount(kTripsPath), 1u);
}

TEST_F(RQSupportViewControllerTest, AHomeLeftBeforeTheAnswersCameIgnoresThem)
{
    http.script("GET", kTripsPath, Answer::json(200, tripsPageJson(0, 2)).after(100ms));
    http.script("GET", kSupportHomePath, Answer::json(200, supportHomeTreesJson().dump()).after(100ms));
    // Only a weak pointer outlives the block. The fixture's `home` is left unset on purpose, since
    // it would keep the screen alive and defeat the check.
    std::weak_ptr<RQSupportViewController> left;
    {
        auto screen = RQSupportViewController::create(server);
        left = screen;
        show(screen);
        // The window and the fixture's navigation both hold the screen, so both have to let go
        // before the block ends.
        window->setRootViewController(nullptr);
        navigation.reset();
    }
    // Both requests must have reached the server before time moves on; otherwise there would be no
    // answer on its way to a screen that is gone.
    ASSERT_TRUE(runUntil([&] { return http.requestCount(kSupportHomePath) == 1 && http.requestCount(kTripsPath) == 1; }));
    // One second is well past the 100 ms delay, so both answers come due, and the next line lets
    // them be handled with no screen left.
    clock().advance(1s);
    runPending();
    EXPECT_TRUE(left.expired()) << "the requests in flight do not keep the screen";
}

TEST_F(RQSupportViewControllerTest, TheRiderWalksTheTreeDownToTheFormsWithTheHomeAsWhereTheyReturn)
{
    // Two forms are reached below, one at the bottom of the tree and one directly from the home.
    scriptProblems({ "prob-fare", "prob-card" });
    openHome(2);
    // A plain category opens the list of its children, titled with its name.
    tapAndSettle(*home->collectionView(), { RQSupportViewController::kCategoriesSection, 0 });
    auto trips = topAs<rider::RQSupportListViewController>();
    ASSERT_TRUE(trips);
    EXPECT_EQ(trips->titleBar()->title(), "TRIPS AND FARES");
    EXPECT_EQ(shown(*trips->collectionView()), "Fares, I lost an item");
    // The completion screen is handed on unchanged at each step down, so even the form two lists
    // deep returns to the home and not to the list that opened it.
    EXPECT_EQ(trips->completionViewController(), home);

    // Down a further list to a form, which is not about a trip and returns to the home.
    tapAndSettle(*trips->collectionView(), { 0, 0 });
    auto fares = topAs<rider::RQSupportListViewController>();
    ASSERT_TRUE(fares);
    EXPECT_EQ(fares->titleBar()->title(), "FARES");
    tapAndSettle(*fares->collectionView(), { 0, 0 });
    auto form = topAs<rider::RQSupportFormViewController>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->supportCategory()->categoryId(), "prob-fare");
    EXPECT_FALSE(form->tripReceipt());
    EXPECT_EQ(form->supportServer(), server);
    EXPECT_EQ(form->completionViewController(), home);

    // Back up to the home, where a question answered on its own opens its form too.
    back("supportForm.back");
    EXPECT_EQ(top(), fares);
    back("supportList.back");
    // Two steps, as the way down went through two lists: from "Fares" to "Trips and fares", then
    // to the home.
    back("supportList.back");
    EXPECT_EQ(top(), home);
    tapAndSettle(*home->collectionView(), { RQSupportViewController::kCategoriesSection, 1 });
    form = topAs<rider::RQSupportFormViewController>();
    ASSERT_TRUE(form);
    // A question is a topic that opens a form with no list in between; the row's type decides
    // which screen follows.
    EXPECT_EQ(form->supportCategory()->type(), rider::RQSupportCategoryType::FAQ);
    EXPECT_EQ(form->completionViewController(), home);

    // A plain category without children opens an empty list.
    back("supportForm.back");
    tapAndSettle(*home->collectionView(), { RQSupportViewController::kCategoriesSection, 2 });
    auto empty = topAs<rider::RQSupportListViewController>();
    ASSERT_TRUE(empty);
    // Zero rows is a valid list: the tap still has to lead somewhere, and the title still tells
    // where.
    EXPECT_EQ(empty->collectionView()->numberOfItemsInSection(0), 0);
    EXPECT_EQ(empty->titleBar()->title(), "NOTHING HERE YET");
}

TEST_F(RQSupportViewControllerTest, TheTripCardOpensTheTripScreenAndAllTripsTheHistoryToChooseFrom)
{
    openHome(2);
    tapAndSettle(*home->collectionView(), { RQSupportViewController::kLastTripSection, 0 });
    auto trip = topAs<rider::RQSupportTripDetailViewController>();
    ASSERT_TRUE(trip);
    // The same object is passed on, and it is the first of the two loaded trips, the one the card
    // shows.
    EXPECT_EQ(trip->tripReceipt(), home->tripsArray()->front());
    EXPECT_EQ(trip->tripReceipt()->tripId(), "trip-0");
    EXPECT_EQ(trip->completionViewController(), home);
    EXPECT_EQ(trip->supportServer(), server);

    ASSERT_TRUE(tap("supportTrip.back"));
    settleMoves();
    // Three trips now answer on the path that gave the home its two. This has to be in place
    // before the row is tapped and the history opens.
    http.script("GET", kTripsPath, Answer::json(200, tripsPageJson(0, 3)));
    tapAndSettle(*home->collectionView(), { RQSupportViewController::kAllTripsSection, 0 });
    auto history = topAs<rider::RQTripHistoryViewController>();
    ASSERT_TRUE(history);
    // The history serves more than one purpose; this value makes it a chooser for support, which
    // also shows in its title.
    EXPECT_EQ(history->detailType(), rider::RQTripHistoryViewController::kDetailTypeSupport);
    EXPECT_EQ(history->titleBar()->title(), "SELECT A TRIP");
    EXPECT_EQ(history->supportServer(), server);
}

TEST_F(RQSupportViewControllerTest, ATitleBarHiddenByTheOpenerStaysHiddenDownTheTree)
{
    openHome(0);
    // Set on the home alone. The list must take it over when it is opened, and its rows then start
    // at 0 instead of below a title bar.
    home->setTitleBarHidden(true);
    window->layoutIfNeeded();
    tapAndSettle(*home->collectionView(), { RQSupportViewController::kCategoriesSection, 0 });
    auto list = topAs<rider::RQSupportListViewController>();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->titleBarHidden());
    EXPECT_EQ(list->collectionView()->frame().origin.y, 0);
}

TEST_F(RQSupportViewControllerTest, LooksRightOnBothPhoneSizes)
{
    cacheTripPictures();
    // The page is built by hand, not with `tripsPageJson`, because each trip needs its pictures
    // added. For the same reason the loop below cannot use `openHome()`.
    auto trips = platform::Json::array();
    for (int i = 0; i < 2; ++i) {
        auto trip = shortTripJson("trip-" + std::to_string(i));
        withTripPictures(trip);
        trips.push_back(trip);
    }
    forEachPhoneSize([&](const std::string& name) {
        // Each phone size gets a new home that loads again, so both answers are scripted in every
        // round.
        http.script("GET", kTripsPath, Answer::json(200, platform::Json { { "trips", trips } }.dump()));
        http.script("GET", kSupportHomePath, Answer::json(200, supportHomeTreesJson().dump()));
        home = RQSupportViewController::create(server);
        show(home);
        settle([&] { return !home->loadingView(); });
        picturesArrive();
        snapshot("support_home_" + name);

        tapAndSettle(*home->collectionView(), { RQSupportViewController::kCategoriesSection, 0 });
        // Inside the lambda a failed assertion leaves only this round, so the list's snapshot is
        // skipped when the tap did not open a list.
        ASSERT_TRUE(topAs<rider::RQSupportListViewController>());
        snapshot("support_list_" + name);
    });
}

} // namespace
