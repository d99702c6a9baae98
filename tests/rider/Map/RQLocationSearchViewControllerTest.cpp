/*
 * Drives the location search screen from outside, by typing, tapping and moving a test clock, and
 * checks what it shows and what it tells its two delegates. The fixture waits for the search
 * object's prefetched places, then open() puts the screen in a visible window with one Recorder as
 * both delegates. Typed text starts a timer, so a test calls advance() before a request goes out
 * and then waits with runUntil() for the sandbox's answer. A fault queued with failNext() applies
 * to a coming request on that path, so it is queued before the step that sends the request.
 */
#include "rider/Map/RQLocationSearchViewController.h"

#include "rider/Location/LocationSandboxFixture.h"
#include "rider/Location/RQLocationSearch.h"
#include "rider/Location/RQLocationSearchResult.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQTitleBar.h"
#include "support/Snapshots.h"
#include "support/Taps.h"

#include "platform/foundation/Locale.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using rider::RQLocationSearchViewController;

// The point the searches are created around. The "Home" pick is later expected at this same
// latitude.
constexpr platform::Coordinate2D kCivicCenter { 37.7793, -122.4193 };

// One call to the selection delegate. The result type stays optional, so a pick without a type can
// be told from one with an empty type.
struct Pick {
    std::shared_ptr<rider::RQLocation> location;
    std::optional<std::string> resultType;
};

// Keeps picks and closes apart, so a test can show that choosing a place does not itself close the
// screen.
class Recorder : public rider::RQLocationSearchViewControllerDelegate, public rider::RQModalViewControllerDelegate {
public:
    std::vector<Pick> picks;
    int closes { 0 };
    void locationSearchViewControllerDidSelectLocation(RQLocationSearchViewController&,
        const std::shared_ptr<rider::RQLocation>& location, const std::optional<std::string>& resultType) override
    {
        picks.push_back({ location, resultType });
    }
    void didCloseModalViewController(rider::RQModalViewController&) override { ++closes; }
};

std::string localized(const std::string& key)
{
    return rider::RQSharedLocalizationRider()->localizationForStringKey(key);
}

// Walks the view tree depth first and stops at the first label whose whole text equals the one
// sought. Part of a label's text does not count, so callers must pass the text exactly as
// displayed, upper-cased where the screen upper-cases it.
bool showsText(const platform::View& view, const std::string& text)
{
    if (auto label = dynamic_cast<const platform::Label*>(&view); label && label->text() == text)
        return true;
    for (const auto& subview : view.subviews()) {
        if (showsText(*subview, text))
            return true;
    }
    return false;
}

class RQLocationSearchViewControllerTest : public LocationSandboxFixture {
protected:
    void SetUp() override
    {
        LocationSandboxFixture::SetUp();
        rider::RQInstallRiderApplicationHooks();
        // Makes the shared app configuration the rider one, which is the instance the presentation
        // style test changes.
        rider::RQAppConfig::setSharedInstanceProvider([] { return rider::RQAppConfigRider::sharedInstance(); });
        search = rider::RQLocationSearch::create(kCivicCenter, "screen-rider");
        // Without this wait the predicted places could still be on their way when a test opens the
        // screen and checks them at once.
        ASSERT_TRUE(runUntil([&] { return search->prefetchComplete(); }));
    }

    // Mode, cancel button and delegates are set before the window becomes visible, so they are in
    // place when the screen appears. Each call replaces the screen and window of the call before,
    // so references into the old screen must not be kept.
    void open(int mode, bool hideCancel = false, std::optional<std::string> query = std::nullopt)
    {
        screen = RQLocationSearchViewController::create(search, std::nullopt, std::move(query));
        screen->setSearchMode(mode);
        screen->setHideCancelButton(hideCancel);
        screen->setDelegate(recorder);
        screen->setModalDelegate(recorder);
        window = platform::Window::create();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        // Work queued by the appearance runs first, so the layout pass that follows measures the
        // final content.
        runPending();
        platform::Window::layoutVisibleWindows();
    }

    // Runs what is queued but leaves the clock alone, so the search delay started by the key is
    // still pending on return.
    void type(const std::string& text)
    {
        screen->searchField()->insertText(text);
        runPending();
    }
    // Moves the clock and then runs what came due, so a timer's effect can be checked on the very
    // next line.
    void advance(platform::Duration d)
    {
        clock().advance(d);
        runPending();
    }
    // A result without a title becomes an empty string rather than being skipped, so positions
    // here match the rows of the result section.
    std::vector<std::string> titles() const
    {
        std::vector<std::string> out;
        for (const auto& result : screen->searchResults())
            out.push_back(result->title().value_or(""));
        return out;
    }
    // Filters by the end of the path, which leaves out the cache search and the
    // ".../prediction/details" requests that the sandbox records too.
    std::vector<sandbox::PlaceRequest> autocompletes() const
    {
        std::vector<sandbox::PlaceRequest> out;
        for (const auto& request : requests()) {
            if (request.path.ends_with("predictions"))
                out.push_back(request);
        }
        return out;
    }
    int sections() { return screen->numberOfSections(*screen->collectionView()); }
    // An unknown title gives the number of titles, one past the last row. Comparing with
    // titles().size() therefore tells whether the title is present.
    int rowIndex(const std::string& title) const
    {
        const auto t = titles();
        return static_cast<int>(std::find(t.begin(), t.end(), title) - t.begin());
    }

    // Created in SetUp(), but a test may put another search here as long as it does so before
    // open().
    std::shared_ptr<rider::RQLocationSearch> search;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<RQLocationSearchViewController> screen;
    std::shared_ptr<platform::Window> window;
};

TEST_F(RQLocationSearchViewControllerTest, ShowsThePredictedPlacesOfTheModeAtOnce)
{
    open(1);
    EXPECT_EQ(titles(), (std::vector<std::string> { "Ferry Building", "Union Square", "Mission Dolores Park" }));
    EXPECT_EQ(sections(), 1);
    EXPECT_EQ(screen->searchField()->placeholder(), localized("location_search_prompt_dropoff"));
    EXPECT_TRUE(screen->searchField()->isFirstResponder());
}

TEST_F(RQLocationSearchViewControllerTest, TypingSearchesOnceForTheTextThreeTenthsAfterTheLastKey)
{
    open(1);
    // The prefetch has already made requests, so the wait below counts from here instead of from
    // zero.
    const auto before = requests().size();
    for (const char* letter : { "c", "o", "i" }) {
        type(letter);
        advance(100ms);
    }
    // The loop left the clock 100 ms after the last letter. This step reaches 299 ms, where
    // nothing may have been sent, and the next millisecond reaches 300. The first letter is by
    // then 500 ms old, so each key must have restarted the delay.
    advance(199ms);
    EXPECT_TRUE(autocompletes().empty());
    advance(1ms);
    ASSERT_TRUE(waitForRequests(before + 1));
    ASSERT_EQ(autocompletes().size(), 1u);
    EXPECT_EQ(autocompletes().front().parameters.at("query"), "coi");
    ASSERT_TRUE(runUntil([&] { return titles() == std::vector<std::string> { "Coit Tower" }; }));
    // The result, then the full-text row in a section of its own.
    EXPECT_EQ(sections(), 2);
    EXPECT_EQ(screen->numberOfItemsInSection(*screen->collectionView(), 1), 1);
}

TEST_F(RQLocationSearchViewControllerTest, ASlowAnswerBringsTheSearchingNoticeUntilItComes)
{
    open(0);
    // Holds the coming predictions request open, so the test decides when its answer arrives.
    sandbox.failNext("/locations/search/v1/predictions", fault(sandbox::FaultKind::Hold));
    type("coit");
    advance(300ms);
    // The clock moves on only once the request is waiting in the sandbox, so the 1600 ms before
    // the notice are counted with a search truly under way.
    ASSERT_TRUE(sandbox.waitForWaiting("/locations/search/v1/predictions", 1));
    advance(1599ms);
    EXPECT_EQ(screen->noticeView()->alpha(), 0);
    advance(1ms);
    EXPECT_EQ(screen->noticeView()->alpha(), 1);
    EXPECT_EQ(screen->collectionView()->alpha(), 0);
    EXPECT_EQ(screen->noticeTitleLabel()->text(),
        platform::Locale::current().uppercaseString(localized("location_search_searching_title")));
    EXPECT_EQ(screen->progressSpinnerView()->alpha(), 1);

    sandbox.release();
    ASSERT_TRUE(runUntil([&] { return titles() == std::vector<std::string> { "Coit Tower" }; }));
    EXPECT_EQ(screen->noticeView()->alpha(), 0);
    EXPECT_EQ(screen->collectionView()->alpha(), 1);
    EXPECT_EQ(screen->progressSpinnerView()->alpha(), 0);
}

TEST_F(RQLocationSearchViewControllerTest, TheSearchKeyOvertakesThePendingSearchWithAFullTextOne)
{
    open(1);
    type("telegraph");
    // With 200 of the 300 ms gone, the typed search is still pending when the search key arrives.
    // The two sections are the predicted places and the full-text row.
    advance(200ms);
    EXPECT_EQ(sections(), 2);
    screen->searchField()->insertText("\n");
    EXPECT_EQ(screen->latestSearchIndex(), 1u);
    EXPECT_EQ(screen->progressSpinnerView()->alpha(), 1);
    EXPECT_EQ(sections(), 1); // the predicted places still, and no full-text row any more
    // Goes well past the moment the typed search was due. The single request and the unchanged
    // index below show that it was dropped and not merely sent later.
    advance(300ms);
    ASSERT_TRUE(runUntil([&] { return titles() == std::vector<std::string> { "Coit Tower" }; }));
    ASSERT_EQ(autocompletes().size(), 1u);
    EXPECT_EQ(autocompletes().front().parameters.at("full-search"), "1");
    EXPECT_EQ(screen->latestSearchIndex(), 1u);
    EXPECT_EQ(sections(), 1);
}

TEST_F(RQLocationSearchViewControllerTest, EmptyAnswersShowNoResultsOnlyForFullText)
{
    open(1);
    type("zzzz");
    advance(300ms);
    // The predicted places stay listed until the answer comes, so an empty list means that the
    // empty answer has been handled.
    ASSERT_TRUE(runUntil([&] { return titles().empty(); }));
    EXPECT_EQ(sections(), 1); // the full-text row alone
    EXPECT_EQ(screen->noticeView()->alpha(), 0);

    // With no results there is no result section, so the full-text row is item 0 of section 0.
    // Tapping it starts the full-text search.
    ASSERT_TRUE(tapItem(*screen->collectionView(), { 0, 0 }));
    ASSERT_TRUE(runUntil([&] { return screen->noticeView()->alpha() == 1; }));
    EXPECT_EQ(screen->noticeTitleLabel()->text(),
        platform::Locale::current().uppercaseString(localized("location_search_no_results")));
    EXPECT_EQ(screen->noticeSubtitleLabel()->text(), "");
}

TEST_F(RQLocationSearchViewControllerTest, PickingAResultHandsItsPlaceToTheDelegate)
{
    open(0);
    const int row = rowIndex("Home");
    ASSERT_TRUE(tapItem(*screen->collectionView(), { 0, row }));
    ASSERT_EQ(recorder->picks.size(), 1u);
    EXPECT_EQ(recorder->picks[0].resultType, "cache");
    EXPECT_DOUBLE_EQ(recorder->picks[0].location->locationCoordinate2D().latitude, 37.7793);
    EXPECT_EQ(recorder->closes, 0); // the delegate closes the screen
}

TEST_F(RQLocationSearchViewControllerTest, ABackfillResultIsResolvedThroughItsDetailsFirst)
{
    open(1);
    type("coit");
    advance(300ms);
    ASSERT_TRUE(runUntil([&] { return titles() == std::vector<std::string> { "Coit Tower" }; }));
    // The typed result carries no usable position. That is why the tap below cannot report a pick
    // at once and has to fetch the details first.
    ASSERT_FALSE(platform::isValidCoordinate(screen->searchResults()[0]->coordinate()));

    ASSERT_TRUE(tapItem(*screen->collectionView(), { 0, 0 }));
    EXPECT_TRUE(recorder->picks.empty());
    ASSERT_TRUE(runUntil([&] { return !recorder->picks.empty(); }));
    EXPECT_EQ(recorder->picks[0].location->title(), "Coit Tower");
    EXPECT_TRUE(platform::isValidCoordinate(recorder->picks[0].location->locationCoordinate2D()));
}

TEST_F(RQLocationSearchViewControllerTest, FailedDetailsShowTheAddressErrorAndTellTheDelegateNothing)
{
    open(1);
    type("coit");
    advance(300ms);
    ASSERT_TRUE(runUntil([&] { return titles() == std::vector<std::string> { "Coit Tower" }; }));
    sandbox.failNext("/locations/search/v1/prediction/details", fault(sandbox::FaultKind::Unavailable));
    ASSERT_TRUE(tapItem(*screen->collectionView(), { 0, 0 }));
    const auto title = platform::Locale::current().uppercaseString(localized("location_search_address_error_title"));
    // Looks through the visible windows instead of the test's own, so it does not matter which
    // window carries the error.
    ASSERT_TRUE(runUntil([&] {
        for (const auto& w : platform::Window::visibleWindows()) {
            if (showsText(*w, title))
                return true;
        }
        return false;
    }));
    EXPECT_TRUE(recorder->picks.empty());
    EXPECT_EQ(screen->searchField()->text(), "coit");
}

TEST_F(RQLocationSearchViewControllerTest, LatePredictedPlacesLeaveTheTypedResults)
{
    // Creating a search starts its prefetch, so the hold has to be queued first. The search from
    // SetUp() has already finished its own and cannot be used here.
    sandbox.failNext("/locations/cache/v1/search", fault(sandbox::FaultKind::Hold));
    search = rider::RQLocationSearch::create(kCivicCenter, "screen-rider");
    ASSERT_TRUE(sandbox.waitForWaiting("/locations/cache/v1/search", 1));
    open(1);
    EXPECT_TRUE(titles().empty());
    type("coit");
    advance(300ms);
    ASSERT_TRUE(runUntil([&] { return titles() == std::vector<std::string> { "Coit Tower" }; }));
    sandbox.release();
    ASSERT_TRUE(runUntil([&] { return search->prefetchComplete(); }));
    // Gives the screen a chance to react to the late places. Checking straight away could pass
    // merely because the news had not reached it.
    runPending();
    EXPECT_EQ(titles(), std::vector<std::string> { "Coit Tower" });
}

TEST_F(RQLocationSearchViewControllerTest, TheInitialQueryShowsByThePresentationStyle)
{
    struct Case {
        int style;
        const char* text;
        bool selectedAtOnce;
        bool selectedAfterADelay;
    };
    // Style 0 ignores the query, while styles 1 and 2 show it and differ in when it becomes
    // selected. A selection counts when it is 5 long, the length of "Ferry".
    const Case cases[] = {
        { 0, "", false, false },
        { 1, "Ferry", false, true },  // selected a moment after the view appears
        { 2, "Ferry", true, true },   // selected once the view has appeared
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        // Set before open(), so the screen is created and shown under this style.
        rider::RQAppConfigRider::sharedInstance()->setLocationSearchPresentationStyle(c.style);
        open(1, false, "Ferry");
        const auto& field = *screen->searchField();
        EXPECT_EQ(field.text(), c.text);
        EXPECT_EQ(field.selectedTextRange().length == 5, c.selectedAtOnce);
        advance(10ms);
        EXPECT_EQ(field.selectedTextRange().length == 5, c.selectedAfterADelay);
        EXPECT_EQ(screen->latestSearchIndex(), 0u); // showing the query searches nothing
    }
}

TEST_F(RQLocationSearchViewControllerTest, CancelClosesThroughTheModalDelegate)
{
    open(1);
    ASSERT_TRUE(tap(*screen->titleBar()->rightButton()));
    EXPECT_EQ(recorder->closes, 1);
}

TEST_F(RQLocationSearchViewControllerTest, HiddenCancelButtonLetsTheFieldReachTheEdge)
{
    open(0, true);
    // The rule beside the cancel button leaves the view tree altogether, and the field then ends 4
    // points before the bar's right edge.
    EXPECT_EQ(screen->verticalRule()->superview(), nullptr);
    const auto bar = screen->titleBar()->frame();
    EXPECT_DOUBLE_EQ(screen->searchField()->frame().maxX(), bar.width() - 4);
    EXPECT_EQ(bar.height(), 80);
}

TEST_F(RQLocationSearchViewControllerTest, LooksRightWithResults)
{
    open(1);
    type("market");
    advance(300ms);
    // Waits until the title is found, since rowIndex() equals the size while it is missing.
    ASSERT_TRUE(runUntil([&] { return rowIndex("Market Street Cafe") < static_cast<int>(titles().size()); }));
    // The results arrived after the layout done in open(), so the rows need another pass before
    // the picture is taken.
    platform::Window::layoutVisibleWindows();
    expectLooksLike(*platform::Renderer::renderView(*screen->view()), snapshotsBeside(__FILE__),
        "location_search_results.png");
}

} // namespace
} // namespace tavo::test
