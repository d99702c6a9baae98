/*
 * Runs the search screen in a real window against the sandbox and follows it from the first list,
 * through typing and searching, to a picked place. Typing filters the lists already on the screen;
 * the search key or the search-for row asks the dispatch server and the web geocoder, and
 * cancelling returns to the first lists. Tests act through taps and key input, then read the
 * sections, the messages and requests the sandbox received, and the picks the delegate recorded. A
 * screen must be shown before it is tapped, because taps need a window and a layout.
 */
#include "rider/Location/RQSearchViewController.h"
#include "rider/Location/RQDestinationViewController.h"

#include "LocationSandboxFixture.h"
#include "rider/Location/RQGoogleGeocodeService.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQLoadingView.h"
#include "support/Snapshots.h"
#include "support/Taps.h"

#include "platform/foundation/Json.h"
#include "platform/location/Location.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQSearchViewController;

constexpr const char* kSearchToken = "search-screen-rider";

struct Pick {
    std::shared_ptr<rider::RQLocation> location;
    std::string resultType;
};

// Keeps the picks in order, so a test can check that a tap chose nothing as well as what it chose.
class Recorder : public rider::RQSearchViewControllerDelegate {
public:
    std::vector<Pick> picks;
    void searchViewControllerDidSelectLocation(
        RQSearchViewController&, const std::shared_ptr<rider::RQLocation>& location, const std::string& resultType) override
    {
        picks.push_back({ location, resultType });
    }
};

using Sections = std::vector<std::pair<std::string, std::vector<std::string>>>;

class RQSearchViewControllerTest : public LocationSandboxFixture {
protected:
    // Points both services of the screen at the sandbox before any screen is made, since a screen
    // may search as soon as it is shown.
    void SetUp() override
    {
        LocationSandboxFixture::SetUp();
        rider::RQInstallRiderApplicationHooks();
        rider::RQAppConfig::setSharedInstanceProvider([] { return rider::RQAppConfigRider::sharedInstance(); });
        // The web geocoder's scheme and host are static settings. With these its requests go over
        // plain HTTP to the sandbox's local port, where webRequests() can count them.
        rider::RQGoogleGeocodeService::setServiceScheme("http");
        rider::RQGoogleGeocodeService::setServiceHost("127.0.0.1:" + std::to_string(sandbox.port()));
        server = rider::RQDispatchServer::create();
        server->setDelaySuspendForPingSource([] { return false; });
        rider::RQServiceRider::sharedInstance()->setDispatchServer(server);
        sandbox.seedRider(kSearchToken);
        rider::RQSharedRider()->setToken(kSearchToken);
    }
    // The screen and its window go before the base fixture is torn down, so neither outlives the
    // sandbox it talks to. The scheme is static and would otherwise carry over into later tests.
    void TearDown() override
    {
        screen.reset();
        window.reset();
        rider::RQGoogleGeocodeService::setServiceScheme("https");
        LocationSandboxFixture::TearDown();
    }

    // With kickOff the screen searches for recent and nearby places by itself; without it nothing
    // is sent until the test acts. The placeholder is set before the screen is shown.
    void open(bool kickOff, std::optional<std::string> placeholder = std::nullopt)
    {
        screen = RQSearchViewController::create(*here(), 8, Json::array({ "recent", "nearby" }), kickOff);
        screen->setEmptyStatePlaceholderString(placeholder);
        show();
    }
    static std::shared_ptr<rider::RQLocation> here()
    {
        return rider::RQLocation::create(platform::Coordinate2D { 37.7793, -122.4193 }, std::nullopt);
    }
    void show()
    {
        screen->setDelegate(recorder);
        window = platform::Window::create();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        // Before the run loop turns: the sandbox's answer may already be waiting there.
        loadingWhenShown = screen->loadingView() != nullptr;
        // Pending work may change the views, so the layout comes last; taps and frame checks need
        // the final positions.
        runPending();
        platform::Window::layoutVisibleWindows();
    }
    std::shared_ptr<platform::TextField> field() const { return rider::RQSearchBar::textFieldInView(*screen->searchBar()); }
    // The rider taps the search field, unless it already has the keys, and types `text`.
    void type(const std::string& text)
    {
        focusField();
        ASSERT_TRUE(window->insertText(text));
        clock().advance(300ms); // the row's slide, after which the table reloads
        runPending();
    }
    // The keyboard's search key.
    void pressSearch()
    {
        focusField();
        // The search key arrives as a newline typed into the focused field.
        ASSERT_TRUE(window->insertText("\n"));
    }
    void focusField()
    {
        if (!field()->isFirstResponder()) {
            ASSERT_TRUE(tap(*field()));
        }
    }

    // Flattens the lists into section keys and names, in the order of the screen, so that one
    // comparison covers order and content. A place goes by its nickname and, failing that, by its
    // title.
    Sections sections() const
    {
        Sections out;
        for (const auto& key : screen->filteredResultsTypes()) {
            std::vector<std::string> names;
            for (const auto& place : screen->filteredResults(key))
                names.push_back(place->nickname().value_or(place->title().value_or("")));
            out.emplace_back(key, names);
        }
        return out;
    }
    // The bodies of the searches sent to the dispatch server, oldest first. Other messages are
    // skipped, so indexes count searches only.
    std::vector<Json> sentSearches() const
    {
        std::vector<Json> out;
        for (const auto& message : sandbox.messages()) {
            if (message.messageType == "LocationSearch")
                out.push_back(*platform::parseJson(message.body));
        }
        return out;
    }
    std::size_t webRequests() const
    {
        std::size_t count = 0;
        for (const auto& request : requests())
            count += request.path == "/maps/api/geocode/json";
        return count;
    }

    // The lists before any text is typed, for this rider and location. Cancelling a search has to
    // bring back exactly these.
    const Sections kNoQuery { { "recentResults", { "Home", "Work" } },
        { "nearbyResults", { "Ferry Building", "Union Square", "Mission Dolores Park" } } };

    std::shared_ptr<rider::RQDispatchServer> server;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<RQSearchViewController> screen;
    std::shared_ptr<platform::Window> window;
    // Noted in show() before the loop turns, because the loading view may be gone by the time a
    // test could look.
    bool loadingWhenShown = false;
};

TEST_F(RQSearchViewControllerTest, ListsRecentAndNearbyPlacesBeforeTheRiderTypes)
{
    open(true);
    EXPECT_TRUE(loadingWhenShown);
    EXPECT_TRUE(screen->hasPerfomedNoQuerySearch());
    ASSERT_TRUE(runUntil([&] { return !screen->filteredResultsTypes().empty(); }));
    EXPECT_EQ(sections(), kNoQuery);
    auto sent = sentSearches();
    // One message asks for both kinds of place.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["searchTypes"], Json::array({ "recent", "nearby" }));
    // The key is absent here, whereas a search with an empty text sends it with an empty string.
    EXPECT_FALSE(sent[0].contains("query"));
    EXPECT_FALSE(screen->loadingView());
    EXPECT_FALSE(screen->tableView()->isHidden());
    // Nearby places end with the attribution row, which cannot be chosen.
    auto& table = *screen->tableView();
    EXPECT_EQ(screen->numberOfRowsInSection(table, 0), 2);
    // Three places and the attribution row, which is therefore row 3.
    EXPECT_EQ(screen->numberOfRowsInSection(table, 1), 4);
    EXPECT_EQ(screen->cellForRow(table, { 1, 3 })->reuseIdentifier(), "powered-by-4sq-cell");
    // The tap itself has to land; only then does the empty list of picks show that the row ignores
    // it.
    ASSERT_TRUE(tapRow(table, { 1, 3 }));
    EXPECT_TRUE(recorder->picks.empty());
}

TEST_F(RQSearchViewControllerTest, TypingFiltersTheListInPlace)
{
    open(true);
    ASSERT_TRUE(runUntil([&] { return !screen->filteredResultsTypes().empty(); }));
    struct Case {
        const char* text;
        Sections expected;
    };
    // Matching ignores case and may use more than the name shown: "Post" finds Union Square. A
    // section left without matches disappears, key included.
    const Case cases[] = {
        { "wo", { { "recentResults", { "Work" } } } },
        { "hOmE", { { "recentResults", { "Home" } } } },
        { "Post", { { "nearbyResults", { "Union Square" } } } },
        { "zzz", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Typing adds to what is in the field, so the text of the previous case has to go first.
        field()->setText({});
        type(c.text);
        EXPECT_EQ(sections(), c.expected);
        EXPECT_TRUE(screen->showSearchForQueryButton());
        EXPECT_EQ(screen->tableView()->isHidden(), c.expected.empty());
    }
    // Nothing left: the empty state without the no-results label, and nothing sent.
    EXPECT_EQ(screen->searchNoResultsFoundView()->alpha(), 1);
    EXPECT_EQ(screen->searchNoResultsFoundView()->noResultsLabel()->alpha(), 0);
    // The one search is the opening one, so the typed texts were filtered without the server.
    EXPECT_EQ(sentSearches().size(), 1u);
}

TEST_F(RQSearchViewControllerTest, SearchingAsksTheServerAndTheWebGeocoderAndShowsAddressesFirst)
{
    open(true);
    ASSERT_TRUE(runUntil([&] { return !screen->filteredResultsTypes().empty(); }));
    type("market");
    pressSearch();
    EXPECT_EQ(screen->searchMode(), 1);
    EXPECT_FALSE(screen->showSearchForQueryButton());
    EXPECT_TRUE(screen->loadingView());
    // Two sections alone could still be filling up, so the wait also asks that the screen is no
    // longer busy with either service.
    ASSERT_TRUE(runUntil([&] { return screen->filteredResultsTypes().size() == 2 && !screen->isBusy(); }));
    auto sent = sentSearches();
    // The first is the opening search, so the typed one is at index 1.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1]["query"], "market");
    EXPECT_EQ(sent[1]["searchTypes"], Json::array({ "places" }));
    EXPECT_EQ(webRequests(), 1u);
    ASSERT_EQ(screen->filteredResultsTypes(), (std::vector<std::string> { "addresses", "places" }));
    EXPECT_FALSE(screen->filteredResults("addresses").empty());
    const auto places = sections()[1].second;
    EXPECT_NE(std::find(places.begin(), places.end(), "Market Street Cafe"), places.end());

    // Section 1 holds the places, after the addresses. The delegate gets the section's key as the
    // result type along with the place.
    ASSERT_TRUE(tapRow(*screen->tableView(), { 1, 0 }));
    ASSERT_EQ(recorder->picks.size(), 1u);
    EXPECT_EQ(recorder->picks[0].resultType, "places");
    EXPECT_EQ(recorder->picks[0].location->title(), screen->filteredResults("places")[0]->title());
}

TEST_F(RQSearchViewControllerTest, TappingTheSearchForRowSearches)
{
    open(true);
    ASSERT_TRUE(runUntil([&] { return !screen->filteredResultsTypes().empty(); }));
    type("ferry");
    const auto& row = *screen->searchForQueryButton();
    EXPECT_EQ(row.queryLabel()->text(),
        rider::RQSharedLocalizationRider()->localizationForStringKey("search_for") + " \u201Cferry\u201D");
    EXPECT_EQ(row.frame().minY(), screen->searchBar()->frame().maxY());
    // Touches are sent in window coordinates, so the middle of the row is converted first.
    const auto centre = row.convertPoint({ row.bounds().width() / 2, row.bounds().height() / 2 }, window.get());
    // The touch is sent in two halves so that the row's active state can be seen while the finger
    // is down; the search starts when it lifts.
    window->sendTouch(1, platform::TouchPhase::Began, centre);
    EXPECT_TRUE(row.isActive());
    window->sendTouch(1, platform::TouchPhase::Ended, centre);
    EXPECT_FALSE(row.isActive());
    EXPECT_EQ(screen->searchMode(), 1);
    ASSERT_TRUE(runUntil([&] { return sentSearches().size() == 2; }));
    EXPECT_EQ(sentSearches()[1]["query"], "ferry");
}

TEST_F(RQSearchViewControllerTest, AnEmptySearchStillAsksBothAndShowsNoResults)
{
    // Without the opening search, the one message found below can only be the empty search.
    open(false);
    pressSearch();
    // The web request is waited for by count as well, so the test does not go on before it was
    // sent.
    ASSERT_TRUE(runUntil([&] { return !screen->isBusy() && webRequests() == 1; }));
    auto sent = sentSearches();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["query"], "");
    // The web request reverse-geocodes the search location instead.
    const auto web = requests().back();
    EXPECT_TRUE(web.parameters.contains("latlng"));
}

TEST_F(RQSearchViewControllerTest, AWebAnswerAfterCancelIsIgnored)
{
    open(true);
    ASSERT_TRUE(runUntil([&] { return !screen->filteredResultsTypes().empty(); }));
    // Holds the web answer back, so that the cancel surely comes before it.
    sandbox.failNext("/maps/api/geocode/json", fault(sandbox::FaultKind::Hold));
    type("market");
    pressSearch();
    // The request must already be at the server; otherwise the cancel could come before anything
    // was sent.
    ASSERT_TRUE(sandbox.waitForWaiting("/maps/api/geocode/json", 1));
    // The cancel slides in beside the field once the rider starts typing.
    clock().advance(1s);
    runPending();
    ASSERT_TRUE(tap(*screen->searchBar()->cancelButton()));
    EXPECT_EQ(screen->searchMode(), 0);
    EXPECT_EQ(field()->text(), "");
    EXPECT_FALSE(screen->isBusy());
    EXPECT_EQ(sections(), kNoQuery);
    sandbox.release();
    // First the held answer has to leave the server, then the loop runs once more, so a late
    // answer gets its chance to change the lists before they are compared again.
    ASSERT_TRUE(runUntil([&] { return sandbox.waitingCount() == 0; }));
    runPending();
    EXPECT_EQ(sections(), kNoQuery);
}

TEST_F(RQSearchViewControllerTest, WithoutTheSearchTheEmptyStateShowsThePlaceholder)
{
    open(false, "Where to?");
    EXPECT_FALSE(screen->hasPerfomedNoQuerySearch());
    EXPECT_TRUE(screen->tableView()->isHidden());
    const auto& empty = *screen->searchNoResultsFoundView();
    EXPECT_EQ(empty.alpha(), 1);
    EXPECT_EQ(empty.noResultsLabel()->alpha(), 0);
    EXPECT_EQ(empty.emptyStatePlaceholderLabel()->alpha(), 1);
    EXPECT_EQ(empty.emptyStatePlaceholderLabel()->text(), "Where to?");
    // Showing the screen without the opening search sends nothing.
    EXPECT_TRUE(sentSearches().empty());
}

TEST_F(RQSearchViewControllerTest, TheDestinationSearchAsksForRecentPlacesAtOnce)
{
    screen = rider::RQDestinationViewController::create(*here(), 8);
    // The destination screen is made by its own create(), so it is shown directly instead of
    // through open(), and it starts its search without being told to.
    show();
    ASSERT_TRUE(runUntil([&] { return !screen->filteredResultsTypes().empty(); }));
    EXPECT_EQ(sections(), (Sections { { "recentResults", { "Home", "Work" } } }));
    auto sent = sentSearches();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["searchTypes"], Json::array({ "recent" }));
    EXPECT_EQ(screen->filterMode(), 1);
    EXPECT_EQ(screen->searchBar()->placeholder(),
        rider::RQSharedLocalizationRider()->localizationForStringKey("enter_dropoff_placeholder"));
}

TEST_F(RQSearchViewControllerTest, LooksRightWithRecentAndNearbyPlaces)
{
    open(true);
    ASSERT_TRUE(runUntil([&] { return !screen->filteredResultsTypes().empty(); }));
    // Lets animations run out before the picture is taken, so it does not depend on how far they
    // had come.
    clock().advance(1s);
    runPending();
    platform::Window::layoutVisibleWindows();
    expectLooksLike(*platform::Renderer::renderView(*screen->view()), snapshotsBeside(__FILE__), "search_no_query.png");
}

} // namespace
} // namespace tavo::test
