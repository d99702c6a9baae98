/*
 * Drives RQLocationSearch against the fixture's sandbox server and checks both what it hands out
 * and what it sends. Most tests first wait for the prefetch, because local matches come from the
 * lists it stores; they then put a text through query() and read the outcome that the callback
 * fills. An answer found locally is there when query() returns, while one that needs the
 * autocomplete arrives only as runUntil turns the loop. The requests recorded by the server show
 * which of the two happened. Faults are armed before the call whose request they should hit.
 */
#include "rider/Location/RQLocationSearch.h"

#include "LocationSandboxFixture.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "rider/Location/RQLocationSearchResult.h"
#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQLocationSearch;

constexpr platform::Coordinate2D kCivicCenter { 37.7793, -122.4193 };
constexpr const char* kToken = "search-rider";

// What one query handed out.
struct QueryOutcome {
    // Set by the callback, so a test can tell an answer given at once from one still on its way.
    bool done { false };
    std::vector<std::string> titles;
    bool hadError { false };
};

class RQLocationSearchTest : public LocationSandboxFixture {
protected:
    // Passing true makes the search prefetch on its own, and the wait ends when its lists are
    // ready to match against. A wait that runs out fails the test but still returns the search,
    // since a gtest ASSERT cannot be used in a function that returns a value.
    std::shared_ptr<RQLocationSearch> prefetched(int endpoint = 0)
    {
        auto search = RQLocationSearch::create(kCivicCenter, kToken, true, endpoint);
        EXPECT_TRUE(runUntil([&] { return search->prefetchComplete(); }));
        return search;
    }
    // The callback holds its own share of the outcome, so an answer that comes after the test has
    // stopped waiting still writes to live memory. Titles are appended and not replaced: a query
    // answered twice would show its titles twice.
    std::shared_ptr<QueryOutcome> query(RQLocationSearch& search, const std::string& text, int mode, bool full = false)
    {
        auto outcome = std::make_shared<QueryOutcome>();
        search.locationsWithQuery(text, mode, full, [outcome](const auto& results, const auto& error) {
            outcome->done = true;
            outcome->hadError = error.has_value();
            // A result without a title still adds an empty string, so the list keeps one entry for
            // each result.
            for (const auto& result : results)
                outcome->titles.push_back(result->title().value_or(""));
        });
        return outcome;
    }
    // Counts by the end of the path, which the autocomplete paths of both endpoint families share
    // and their prefetch paths do not.
    std::size_t autocompleteRequests() const
    {
        std::size_t count = 0;
        for (const auto& request : requests())
            count += request.path.ends_with("predictions");
        return count;
    }
};

TEST_F(RQLocationSearchTest, PrefetchStoresBothSidesThePrimaryPickupAndTheTaggedPlaces)
{
    auto search = prefetched();
    ASSERT_TRUE(search->primaryPickupResult());
    EXPECT_EQ(search->primaryPickupResult()->title(), "Home");
    ASSERT_TRUE(search->taggedLocations());
    ASSERT_EQ(search->taggedLocations()->size(), 1u);
    EXPECT_EQ(search->taggedLocations()->front()->title(), "Work");

    // The empty query hands out each side at once, without a request.
    const std::size_t sent = requests().size();
    auto pickups = query(*search, "", 0);
    auto dropoffs = query(*search, "", 2); // Any mode but 0 is the dropoff side.
    ASSERT_TRUE(pickups->done);
    ASSERT_TRUE(dropoffs->done);
    // The primary pickup leads, the tagged place follows, and the other pickups come after them.
    // The dropoff side holds neither Home nor Work, so mixing up the sides would show at the first
    // title.
    EXPECT_EQ(pickups->titles, (std::vector<std::string> { "Home", "Work", "Ferry Building", "Union Square" }));
    EXPECT_EQ(dropoffs->titles, (std::vector<std::string> { "Ferry Building", "Union Square", "Mission Dolores Park" }));
    EXPECT_EQ(requests().size(), sent);
}

// The service predicts a primary pickup only near one of the rider's places; each answer of a
// prefetch, with one or without, is heard by the observers of the primary pickup, for as long as
// they keep their token.
TEST_F(RQLocationSearchTest, ThePrimaryPickupsObserversHearEachPrefetchAnswer)
{
    struct Case {
        const char* where;
        platform::Coordinate2D coordinate;
        const char* primary; // nullptr: none.
    };
    const Case cases[] = {
        { "at home", kCivicCenter, "Home" },
        { "by the ferry", { 37.7957, -122.3939 }, "Ferry Building" },
        { "far from every place", { 37.7500, -122.4500 }, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        // With false there is no prefetch on creation. The observer is therefore in place before
        // the only answer of this round, and exactly one entry is expected in heard.
        auto search = RQLocationSearch::create(c.coordinate, kToken, false);
        std::vector<std::string> heard;
        // An answer without a primary pickup is passed as null and written down as "(none)", which
        // keeps it apart from no answer at all. The token has to be kept in a variable, because
        // the observation lasts only as long as it does.
        auto token = search->observePrimaryPickupResult([&](const RQLocationSearch::Result& result) {
            heard.push_back(result ? result->title().value_or("") : "(none)");
        });
        bool answered = false;
        search->fetchPredictedLocations([&](const auto&, const auto&, const auto&) { answered = true; });
        ASSERT_TRUE(runUntil([&] { return answered; }));
        const std::string expected = c.primary ? c.primary : "(none)";
        EXPECT_EQ(heard, std::vector<std::string> { expected });
        EXPECT_EQ(search->primaryPickupResult() ? search->primaryPickupResult()->title().value_or("") : "(none)",
            expected);

        // With the token gone, a direct change of the primary pickup must add nothing to the one
        // entry left by the fetch.
        token.reset();
        search->setPrimaryPickupResult(nullptr);
        EXPECT_EQ(heard.size(), 1u) << "no longer heard once the token is gone";
    }
}

TEST_F(RQLocationSearchTest, RequestsCarryTheTokenWhereTheFamilyWantsIt)
{
    struct Case {
        int endpoint;
        const char* prefetchPath;
        const char* autocompletePath;
    };
    for (const Case& c : { Case { 0, "/locations/cache/v1/search", "/locations/search/v1/predictions" },
             Case { 1, "/rt/locations/search", "/rt/locations/predictions" } }) {
        SCOPED_TRACE(c.endpoint);
        // Starts the round with no recorded requests. Without this the second family would find
        // the first one's two requests before its own, and the indexes below would point at the
        // wrong ones.
        sandbox.reset();
        auto search = prefetched(c.endpoint);
        auto outcome = query(*search, "market", 0, true);
        ASSERT_TRUE(runUntil([&] { return outcome->done; }));
        auto sent = requests();
        // One prefetch and one autocomplete, in the order they were sent.
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].path, c.prefetchPath);
        EXPECT_EQ(sent[1].path, c.autocompletePath);
        // Coordinates travel with six decimals, so 37.7793 is sent as 37.779300.
        EXPECT_EQ(sent[1].parameters.at("latitude"), "37.779300");
        EXPECT_EQ(sent[1].parameters.at("longitude"), "-122.419300");
        EXPECT_EQ(sent[1].parameters.at("query"), "market");
        EXPECT_EQ(sent[1].parameters.at("full-search"), "1");
        EXPECT_TRUE(sent[1].parameters.count("language"));
        for (const auto& request : sent) {
            // Family 0 carries the token as a query parameter and sends no token header; family 1
            // does the reverse. Both halves are checked on both requests, so a token sent twice
            // fails as well.
            EXPECT_EQ(request.parameters.count("token"), c.endpoint == 1 ? 0u : 1u);
            EXPECT_EQ(request.header("x-tavo-token"), c.endpoint == 1 ? std::optional<std::string>(kToken) : std::nullopt);
        }
        EXPECT_FALSE(outcome->titles.empty());
    }
}

TEST_F(RQLocationSearchTest, LocalMatchesAreToppedUpByPredictionsWithoutDuplicates)
{
    auto search = prefetched();
    // "ferry" matches the predicted "Ferry Building" locally; the autocomplete adds "Ferry Plaza
    // Market" (a backfill result, no coordinate) and its own copy of "Ferry Building" is dropped.
    auto outcome = query(*search, "FERRY", 0);
    // A single local match does not fill the list, so it is held back until the predictions are
    // in, and the caller gets both together.
    EXPECT_FALSE(outcome->done);
    ASSERT_TRUE(runUntil([&] { return outcome->done; }));
    EXPECT_EQ(outcome->titles, (std::vector<std::string> { "Ferry Building", "Ferry Plaza Market" }));
    EXPECT_FALSE(outcome->hadError);
}

TEST_F(RQLocationSearchTest, QueriesThatNeedNoServerAnswerAtOnce)
{
    auto search = prefetched();
    struct Case {
        const char* name;
        const char* text;
        std::size_t maxResults;
        std::vector<std::string> titles;
    };
    // Three blanks give nothing even with room for five, unlike the empty text, which hands out
    // the whole side. With room for two, "san francisco" is filled by Home and Work, and with room
    // for one, "work" is filled by Work, so neither has a gap for the autocomplete to top up.
    const Case cases[] = {
        { "blank text matches nothing and asks nothing", "   ", 5, {} },
        { "local matches fill the list", "san francisco", 2, { "Home", "Work" } },
        { "nickname matches", "work", 1, { "Work" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        search->setMaxResults(c.maxResults);
        auto outcome = query(*search, c.text, 0);
        ASSERT_TRUE(outcome->done);
        EXPECT_EQ(outcome->titles, c.titles);
    }
    // Lets work that is still queued run first, so an autocomplete that was merely postponed would
    // be counted too.
    runPending();
    EXPECT_EQ(autocompleteRequests(), 0u);
}

TEST_F(RQLocationSearchTest, LocalMatchesIgnoreTheCaseOfEveryLetterByTheRidersLanguage)
{
    // Predicted places whose names are not in ASCII, from a server of the test's own.
    LocalHttpServer places;
    // Builds one place as the server would send it. The nickname key is left out when there is
    // none, rather than sent as null.
    auto place = [](int id, const char* title, const char* nickname, const char* longAddress) {
        Json json = { { "id", id }, { "title", title }, { "latitude", 37.78 }, { "longitude", -122.41 },
            { "long_address", longAddress }, { "service_type", "cache" } };
        if (nickname)
            json["nickname"] = nickname;
        return json;
    };
    // The same three places serve as pickups and dropoffs, with no primary result, so a match can
    // come only from the secondary ones.
    const Json side = { { "primary_result", nullptr },
        { "secondary_results",
            { place(1, "Müllerstraße 5", nullptr, "Müllerstraße 5, Zürich"),
                place(2, "Calle Mayor 1", "Casa de José", "Calle Mayor 1, Madrid"),
                place(3, "Kordon 12", "İzmir Ofis", "Kordon 12, Alsancak") } } };
    places.script("GET", "/locations/cache/v1/search",
        LocalHttpServer::Answer::json(200, Json { { "pickups", side }, { "dropoffs", side } }.dump()));
    // Has to come before the search is created, because the prefetch starts with it and would
    // otherwise go to the sandbox.
    rider::RQBaseURL::sharedInstance()->setBaseURL(places.baseUrl());
    auto search = prefetched();
    search->setMaxResults(1); // One local match answers at once, without the autocomplete.

    struct Case {
        const char* locale;
        const char* text;
        const char* title;
    };
    // The first text matches through the long address and the others through the nickname, yet the
    // outcome always holds the title. "de josé" shows that a part of the nickname is enough.
    const Case cases[] = {
        { "de_CH", "ZÜRICH", "Müllerstraße 5" },
        { "es_ES", "CASA DE JOSÉ", "Calle Mayor 1" },
        { "es_ES", "de josé", "Calle Mayor 1" },
        // In Turkish the capital dotted I is the small dotted i.
        { "tr_TR", "izmir", "Kordon 12" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.text);
        // The locale changes after the one prefetch, so letters have to be compared by the
        // language in force at the query. Outside Turkish rules İ becomes an i with a combining
        // dot, and "izmir" would not be found in "İzmir Ofis".
        platform::Locale::setCurrentForTesting(c.locale);
        auto outcome = query(*search, c.text, 0);
        ASSERT_TRUE(outcome->done);
        EXPECT_EQ(outcome->titles, (std::vector<std::string> { c.title }));
    }
}

TEST_F(RQLocationSearchTest, TheNextAutocompleteCancelsThePreviousQuery)
{
    auto search = prefetched();
    // Keeps the first autocomplete waiting at the server, so it is surely unanswered when the
    // second query comes.
    sandbox.failNext("/locations/search/v1/predictions", fault(sandbox::FaultKind::Hold));
    auto first = query(*search, "coit", 1);
    // The first request must have reached the server before the second query is made; otherwise
    // the hold could catch the second one instead.
    ASSERT_TRUE(sandbox.waitForWaiting("/locations/search/v1/predictions", 1));
    auto second = query(*search, "marina", 1);
    ASSERT_TRUE(runUntil([&] { return second->done; }));
    sandbox.release();
    // The condition never holds, so this only turns the loop for 200 ms. That gives the released
    // answer time to reach the first callback, had the query not been cancelled.
    runUntil([] { return false; }, 200ms);
    EXPECT_FALSE(first->done);
    EXPECT_EQ(second->titles, (std::vector<std::string> { "Marina Green" }));
}

TEST_F(RQLocationSearchTest, AFailedAutocompleteLeavesTheLocalMatchesAndIsLogged)
{
    auto search = prefetched();
    sandbox.failNext("/locations/search/v1/predictions", fault(sandbox::FaultKind::Unavailable));
    auto outcome = query(*search, "post st", 0);
    ASSERT_TRUE(runUntil([&] { return outcome->done; }));
    // The title holds no "post st", so the place was matched by another of its texts.
    EXPECT_EQ(outcome->titles, (std::vector<std::string> { "Union Square" }));
    // The caller sees an ordinary, shorter answer. The failure and its status appear only in the
    // log.
    EXPECT_FALSE(outcome->hadError);
    auto lines = loggedLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
        [](const std::string& line) { return line.starts_with("Auto complete failed: ") && line.ends_with("(503)"); }));
}

TEST_F(RQLocationSearchTest, AFailedPrefetchCompletesWithItsStatusAndLeavesTheListsEmpty)
{
    // Armed before the search exists, because creating it already sends the prefetch.
    sandbox.failNext("/locations/cache/v1/search", fault(sandbox::FaultKind::Unavailable));
    auto search = RQLocationSearch::create(kCivicCenter, kToken);
    int completions = 0;
    // Added after creation and still expected to hear the completion, which is counted to show
    // that a failure is reported once and not skipped.
    auto watch = search->observePrefetchComplete([&] { ++completions; });
    ASSERT_TRUE(runUntil([&] { return search->prefetchComplete(); }));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(search->primaryPickupResult());
    // The outcome can be read straight away because the empty text is answered from the stored
    // lists, which are empty here.
    EXPECT_TRUE(query(*search, "", 0)->titles.empty());

    // The fault is armed before the request leaves: the request goes out on a worker thread at once.
    sandbox.failNext("/locations/cache/v1/search", fault(sandbox::FaultKind::Unavailable));
    std::optional<platform::Error> error;
    bool done = false;
    search->fetchPredictedLocations([&](const auto& pickups, const auto&, const auto& e) {
        done = true;
        // A failure passes a null list, which differs from a list without places.
        EXPECT_FALSE(pickups);
        error = e;
    });
    ASSERT_TRUE(runUntil([&] { return done; }));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, rider::kRQLocationSearchErrorDomain);
    // The code of the error is the HTTP status of the answer.
    EXPECT_EQ(error->code, 503);
}

TEST_F(RQLocationSearchTest, DetailsTurnAReferenceOrAnIdentifierIntoAWholePlace)
{
    // No prefetch is started, so the details calls work without any stored lists. Family 1 gives
    // the /rt path checked at the end.
    auto search = RQLocationSearch::create(kCivicCenter, kToken, false, 1);
    struct Outcome {
        bool done { false };
        std::shared_ptr<rider::RQLocationSearchResult> result;
        std::optional<platform::Error> error;
    };
    // Both details calls go through here: ask receives the callback and starts the request, and
    // the wait follows. The outcome is shared with the callback for the same reason as in query().
    auto details = [&](auto ask) {
        auto outcome = std::make_shared<Outcome>();
        ask([outcome](const auto& result, const auto& error) {
            outcome->done = true;
            outcome->result = result;
            outcome->error = error;
        });
        EXPECT_TRUE(runUntil([&] { return outcome->done; }));
        return outcome;
    };
    auto byReference = details([&](auto done) { search->locationDetailsForBackfillReference("ref-coit", "sandbox", done); });
    ASSERT_TRUE(byReference->result);
    EXPECT_EQ(byReference->result->title(), "Coit Tower");
    // A backfill result from the autocomplete has no coordinate; its details are what supply one.
    EXPECT_TRUE(platform::isValidCoordinate(byReference->result->coordinate()));

    auto byIdentifier = details([&](auto done) { search->locationDetailsForCacheIdentifier("103", done); });
    ASSERT_TRUE(byIdentifier->result);
    EXPECT_EQ(byIdentifier->result->title(), "Ferry Building");

    auto unknown = details([&](auto done) { search->locationDetailsForBackfillReference("ref-none", "sandbox", done); });
    EXPECT_FALSE(unknown->result);
    ASSERT_TRUE(unknown->error);
    EXPECT_EQ(unknown->error->code, 404);

    // An identifier cannot reach another path: it travels as one segment, dots escaped too.
    auto reshaped = details([&](auto done) { search->locationDetailsForCacheIdentifier("../search?x=1", done); });
    EXPECT_FALSE(reshaped->result);
    // The last recorded request is the one just made. Its raw target is compared up to the query
    // string, since a decoded path would hide the escapes: "." is sent as %2E, "/" as %2F, "?" as
    // %3F and "=" as %3D.
    EXPECT_EQ(requests().back().target.substr(0, requests().back().target.find('?')), "/rt/locations/%2E%2E%2Fsearch%3Fx%3D1");
}

TEST_F(RQLocationSearchTest, ParsingLeavesOutElementsWithoutAResult)
{
    // Of the five elements only the two with a title survive; the object without one, the number
    // and the null are dropped. The order is kept and no gaps are left, so "B" moves from index 4
    // to index 1.
    Json array = *platform::parseJson(R"([{"title":"A"},{"subtitle":"no title"},3,null,{"title":"B"}])");
    auto results = RQLocationSearch::parsePrefetchResults(&array);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1]->title(), "B");
    // An object in place of the array counts as no results and not as an error.
    Json notArray = Json::object();
    EXPECT_TRUE(RQLocationSearch::parsePrefetchResults(&notArray).empty());
}

} // namespace
} // namespace tavo::test
