// The support screen of one past trip: its card under the addresses, the issues of its territory's
// tree, fetched once, and the road on to the forms (about the trip) and lists (not about it); the
// receipt in its popup.

#include "rider/Support/RQSupportTripDetailViewController.h"

#include "rider/Models/Support/RQSupportCategory.h"
#include "rider/Support/RQSupportFormViewController.h"
#include "rider/Support/RQSupportListViewController.h"
#include "rider/Trip/RQTripReceiptPopupViewController.h"
#include "rider/UI/RQLoadingView.h"
#include "rider/UI/RQMiniAddressView.h"
#include "rider/UI/RQTitleBar.h"

#include "SupportScreensSupport.h"

#include "platform/ui/Label.h"

#include <gtest/gtest.h>

namespace {

using namespace tavo::test;
using Answer = LocalHttpServer::Answer;
using rider::RQSupportTripDetailViewController;

// The id in this path has to match the `territory_id` that `trip()` writes; if only one of them
// changes, the screen asks for a path with no scripted answer.
constexpr const char* kTreesPath = "/support/territories/territory-7/trees";

// The trip tree: an issue with a form, and a plain category of further issues.
platform::Json tripTreesJson()
{
    using platform::Json;
    // The children of the root become the rows, not the root itself: row 0 is `prob-fare`, row 1
    // is `cat-driver`. `prob-rude` sits one level deeper, so it is reached only through the list
    // that row 1 opens. The tests below tap by these positions, so the order matters.
    return Json { { "trees",
        Json::array({ supportNodeJson("trip-root", "Help with a trip", "category",
            Json::array({
                supportNodeJson("prob-fare", "I was charged the wrong fare", "form"),
                supportNodeJson("cat-driver", "About the driver", "category",
                    Json::array({ supportNodeJson("prob-rude", "My driver was rude", "issue") })),
            })) }) } };
}

// Tests build a receipt with `trip()`, put the screen up with `open()` and then read or tap it.
// `open()` may be called again within one test: it scripts the trees anew and replaces both
// `opener` and `screen`, which is how the table tests run their rounds.
class RQSupportTripDetailViewControllerTest : public SupportScreensTest {
protected:
    // A past trip of territory 7, changed by `change`.
    std::shared_ptr<rider::RQTripReceipt> trip(const std::function<void(platform::Json&)>& change = {})
    {
        auto json = shortTripJson("trip-9");
        // Set before `change` runs, so that a test can still erase or overwrite it.
        json["territory_id"] = "territory-7";
        if (change)
            change(json);
        return receiptFromJson(json);
    }
    // Opens the trip screen of `receipt` over a screen of the opener, its completion screen.
    void open(std::shared_ptr<rider::RQTripReceipt> receipt, std::optional<Answer> trees = Answer::json(200, tripTreesJson().dump()))
    {
        // With `std::nullopt` nothing is scripted here, for the case in which no request is
        // expected at all.
        if (trees)
            http.script("GET", kTreesPath, *trees);
        // This list is only a place to come back to. It is the root of the navigation and is also
        // handed to the screen as its completion screen, so one pointer serves to check both the
        // back button and what the forms and lists are given.
        opener = rider::RQSupportListViewController::create(nullptr, server, nullptr);
        show(opener);
        screen = RQSupportTripDetailViewController::create(std::move(receipt), server, opener);
        navigation->pushViewController(screen, platform::Animated::No);
        // The overlay goes on a failed answer as well as on a good one, so this wait also ends in
        // the failure cases.
        settle([&] { return !screen->loadingView(); });
    }
    int issues() const { return screen->collectionView()->numberOfItemsInSection(RQSupportTripDetailViewController::kIssuesSection); }

    std::shared_ptr<rider::RQSupportListViewController> opener;
    std::shared_ptr<RQSupportTripDetailViewController> screen;
};

TEST_F(RQSupportTripDetailViewControllerTest, ShowsTheTripUnderItsAddressesAndTheIssuesOfItsTerritory)
{
    open(trip());
    EXPECT_EQ(screen->titleBar()->title(), "SELECT AN ISSUE");
    // Asserted rather than expected, since `back()` on the next line needs at least one recorded
    // request.
    ASSERT_EQ(http.requestCount(kTreesPath), 1u);
    const auto request = http.requests().back();
    EXPECT_EQ(queryValue(request.query, "root_type"), "trip");
    EXPECT_EQ(queryValue(request.query, "user_type"), "client");

    // Two and not three: `prob-rude` is a grandchild of the root and is not counted.
    EXPECT_EQ(issues(), 2);
    const auto text = shown(*screen->collectionView());
    EXPECT_NE(text.find("TRIP ISSUES"), std::string::npos) << text;
    EXPECT_NE(text.find("I was charged the wrong fare, About the driver"), std::string::npos) << text;
    auto card = screen->collectionView()->cellForItemAtIndexPath({ RQSupportTripDetailViewController::kTripSection, 0 });
    ASSERT_TRUE(card);
    const auto cardText = shown(*card);
    EXPECT_NE(cardText.find("$14.20"), std::string::npos) << cardText;
    EXPECT_NE(cardText.find("Toyota Prius"), std::string::npos) << cardText;
    EXPECT_EQ(card->frame().size.width, screen->collectionView()->bounds().width()) << "the card spans the list";

    // The addresses sit right under the title bar, the list right under them.
    EXPECT_EQ(read(*screen->addressView()), "1 MARKET ST, 500 CASTRO ST");
    // The strip is 25 points high and as wide as the 375-point window, and the list below starts
    // at the title bar's height plus the same 25. A change to the strip's height has to be made in
    // both expectations.
    EXPECT_EQ(screen->addressView()->frame(), platform::Rect(0, rider::RQTitleBar::height(), 375, 25));
    EXPECT_EQ(screen->collectionView()->frame().origin.y, rider::RQTitleBar::height() + 25);

    // The card is no button; the back button returns to the opener.
    ASSERT_TRUE(tapItem(*screen->collectionView()->collectionView(), { 0, 0 }));
    // Any push the tap might have started must be over before the top screen is read, or a wrongly
    // opened screen could go unnoticed.
    settleMoves();
    EXPECT_EQ(top(), screen);
    ASSERT_TRUE(tap("supportTrip.back"));
    settleMoves();
    EXPECT_EQ(top(), opener);
}

TEST_F(RQSupportTripDetailViewControllerTest, TheCardSaysHowTheTripEnded)
{
    // Status as the service sends it, then the words on the card. A completed trip is the plain
    // case and says nothing.
    const std::pair<const char*, const char*> cases[] = {
        { "completed", "" },
        { "canceled", "Canceled" },
        { "fare_split", "Fare split" },
        { "driver_canceled", "Driver canceled" },
    };
    for (const auto& [status, said] : cases) {
        SCOPED_TRACE(status);
        open(trip([&](platform::Json& json) { json["status"] = status; }));
        // The cast gives access to the one label that tells the ending; the text of the whole card
        // would mix it with fare and car.
        auto card = std::dynamic_pointer_cast<rider::RQCardCollectionViewCell>(
            screen->collectionView()->cellForItemAtIndexPath({ RQSupportTripDetailViewController::kTripSection, 0 }));
        ASSERT_TRUE(card);
        EXPECT_EQ(shown(*card->otherLabel()), said);
    }
}

TEST_F(RQSupportTripDetailViewControllerTest, WithoutAnIssueToOfferTheCardStandsAlone)
{
    // An empty `trees` means that nothing is scripted, and an empty `change` leaves the trip as
    // `trip()` builds it.
    struct Case {
        const char* name;
        std::optional<Answer> trees;
        std::function<void(platform::Json&)> change;
    };
    const Case cases[] = {
        { "the request failed", Answer::json(503, "{}"), {} },
        { "no tree in the answer", Answer::json(200, R"({"trees":[]})"), {} },
        { "a first tree that does not read", Answer::json(200, R"({"trees":[{"id":"x","type":"nonsense"}]})"), {} },
        { "a root without children",
            Answer::json(200, platform::Json { { "trees", { supportNodeJson("trip-root", "Help", "category", platform::Json::array()) } } }.dump()),
            {} },
        { "a trip without a territory", std::nullopt, [](platform::Json& json) { json.erase("territory_id"); } },
    };
    // Each round opens a fresh screen; the trip's own section must keep its single row whatever
    // became of the trees.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(trip(c.change), c.trees);
        EXPECT_FALSE(screen->loadingView());
        EXPECT_EQ(issues(), 0);
        EXPECT_EQ(screen->collectionView()->numberOfItemsInSection(RQSupportTripDetailViewController::kTripSection), 1);
        const auto text = shown(*screen->collectionView());
        EXPECT_EQ(text.find("TRIP ISSUES"), std::string::npos) << text;
    }
    // An empty id between the slashes would give this double slash. The count covers all rounds
    // above, so it is checked once at the end.
    EXPECT_EQ(http.requestCount("/support/territories//trees"), 0u) << "no tree is asked for without a territory";
}

// The two addresses are missing in different ways, one key absent and one string empty, and both
// must count as no address. The strip then shrinks from 25 points to 0 and the list moves up by as
// much.
TEST_F(RQSupportTripDetailViewControllerTest, ATripWithoutAddressesHasTheListRightBelowTheTitleBar)
{
    open(trip([](platform::Json& json) {
        json.erase("pickup_address");
        json["dropoff_address"] = "";
    }));
    EXPECT_EQ(screen->addressView()->frame().size.height, 0);
    EXPECT_EQ(screen->collectionView()->frame().origin.y, rider::RQTitleBar::height());
}

TEST_F(RQSupportTripDetailViewControllerTest, AnIssueOpensItsFormAboutTheTripAndAListOpensFormsWithoutIt)
{
    // Both forms are opened below, one straight from the trip screen and one through the list, so
    // both ids are scripted before the first tap.
    scriptProblems({ "prob-fare", "prob-rude" });
    open(trip());
    tapAndSettle(*screen->collectionView(), { RQSupportTripDetailViewController::kIssuesSection, 0 });
    auto form = topAs<rider::RQSupportFormViewController>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->supportCategory()->categoryId(), "prob-fare");
    // The pointers are compared: the form gets the very receipt the screen holds, not an equal
    // one.
    EXPECT_EQ(form->tripReceipt(), screen->tripReceipt());
    EXPECT_EQ(form->completionViewController(), opener) << "a ticket returns to where the road began";

    back("supportForm.back");
    EXPECT_EQ(top(), screen);
    tapAndSettle(*screen->collectionView(), { RQSupportTripDetailViewController::kIssuesSection, 1 });
    auto list = topAs<rider::RQSupportListViewController>();
    ASSERT_TRUE(list);
    // The title is the category's name, "About the driver", in capitals.
    EXPECT_EQ(list->titleBar()->title(), "ABOUT THE DRIVER");
    EXPECT_EQ(list->completionViewController(), opener);
    // The list's only row is `prob-rude`. Its type is "issue" where `prob-fare` is "form", yet
    // both end in the same kind of screen.
    tapAndSettle(*list->collectionView(), { 0, 0 });
    form = topAs<rider::RQSupportFormViewController>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->supportCategory()->categoryId(), "prob-rude");
    EXPECT_FALSE(form->tripReceipt()) << "a list opens its forms without the trip";
    EXPECT_EQ(form->completionViewController(), opener);
}

TEST_F(RQSupportTripDetailViewControllerTest, TheReceiptButtonShowsTheTripsReceiptOverTheScreen)
{
    open(trip());
    // Scripted before the tap, because the popup loads the receipt once it is shown. The id in the
    // path is the one `trip()` gives.
    http.script("GET", "/support/trips/trip-9/receipts", Answer::json(200, receiptDetailsJson().dump()));
    ASSERT_TRUE(tap("supportTrip.receipt"));
    settleMoves();
    // The popup is a child of the screen and is not pushed, so `top()` would not find it. The size
    // is asserted first because `front()` on an empty list is undefined.
    ASSERT_EQ(screen->childViewControllers().size(), 1u);
    auto popup = std::dynamic_pointer_cast<rider::RQTripReceiptPopupViewController>(screen->childViewControllers().front());
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->tripReceipt(), screen->tripReceipt());
    EXPECT_EQ(popup->supportServer(), server);
    EXPECT_EQ(popup->view()->frame(), screen->view()->bounds());
    // The spinner must be gone first, so that CLOSE is tapped on a popup that has its details.
    ASSERT_TRUE(runUntil([&] { return !popup->spinnerView(); }));
    settleMoves();
    ASSERT_TRUE(tap("CLOSE"));
    settleMoves();
    EXPECT_TRUE(screen->childViewControllers().empty());
}

TEST_F(RQSupportTripDetailViewControllerTest, LooksRightOnBothPhoneSizes)
{
    cacheTripPictures();
    forEachPhoneSize([&](const std::string& name) {
        open(trip([](platform::Json& json) {
            // A canceled trip puts the extra word on the card, so the picture covers that label
            // too.
            json["status"] = "canceled";
            withTripPictures(json);
        }));
        // The snapshot has to wait for the pictures, or it would depend on how far their loading
        // had come.
        picturesArrive();
        snapshot("support_trip_" + name);
    });
}

} // namespace
