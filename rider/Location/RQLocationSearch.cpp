/*
 * Answers place searches from two sources: lists predicted for a coordinate, matched locally, and
 * the server's predictions for a typed query. A search starts with the predicted lists and asks
 * the server only when they leave room; a chosen prediction is then resolved to a full place by a
 * details request. The endpoint number decides, at each request, both the paths used and where the
 * token travels. Observers can wait for the predicted lists or follow the primary pickup. Requests
 * whose address cannot be built fail later on the main loop, never inside the call.
 */
#include "rider/Location/RQLocationSearch.h"

#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "rider/Location/RQLocationSearchResult.h"
#include "rider/Models/RQLocalization.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQHttpClient.h"
#include "rider/Networking/RQJSONRequestOperation.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace rider {

namespace {

using platform::Json;

// The paths of one endpoint family. They are kept together so that a request cannot mix the two
// families.
struct FamilyPaths {
    const char* prefetch;
    const char* autocomplete;
    const char* details;
    const char* cachedPlacePrefix; // The identifier follows as one path segment.
};

constexpr FamilyPaths kRealTimePaths { "/rt/locations/search", "/rt/locations/predictions",
    "/rt/locations/prediction/details", "/rt/locations/" };
constexpr FamilyPaths kCachePaths { "/locations/cache/v1/search", "/locations/search/v1/predictions",
    "/locations/search/v1/prediction/details", "/locations/search/v1/locations/" };

// Only 1 selects the real-time paths; 0 and other values get the cache paths.
const FamilyPaths& pathsFor(int endpoint)
{
    return endpoint == 1 ? kRealTimePaths : kCachePaths;
}

// Rounds to six digits after the point: 37.1234567 becomes "37.123457".
std::string sixDecimals(double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%1.6f", value);
    return text;
}

// The HTTP status becomes the error code. The response's own error is not carried over; where a
// description is wanted, the log gets it.
platform::Error searchError(const RQHttpClientResponse& response)
{
    return { kRQLocationSearchErrorDomain, response.statusCode, {}, {} };
}

// Prefers the error's own text, then its domain and code, and falls back to the HTTP status when
// the response holds no error.
std::string describe(const RQHttpClientResponse& response)
{
    if (response.error)
        return response.error->localizedDescription.empty() ? response.error->domain + " "
                + std::to_string(response.error->code)
                                                            : response.error->localizedDescription;
    return "status " + std::to_string(response.statusCode);
}

// Tells a request that was replaced by a newer one from a real failure, so that autocompletion can
// stay silent about it.
bool wasCancelled(const RQHttpClientResponse& response)
{
    return response.error && response.error->is(platform::kURLErrorDomain, platform::kURLErrorCancelled);
}

// Whether a place's text holds the query, both lower-cased by the rider's language.
bool containsIgnoringCase(const platform::Locale& locale, const std::optional<std::string>& haystack,
    const std::string& loweredNeedle)
{
    return haystack && locale.lowercaseString(*haystack).find(loweredNeedle) != std::string::npos;
}

// Also true for empty text. The parameter is an unsigned char because std::isspace is undefined
// for negative values, which the bytes of non-ASCII text can have where char is signed.
bool onlyWhiteSpace(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

// The first list of a prefetch answer's side: its primary result first, then its secondary ones.
Json sideElements(const Json* side, bool& hasPrimary)
{
    Json elements = Json::array();
    hasPrimary = false;
    if (!side || !side->is_object())
        return elements;
    // The camel-case key is tried only when the snake-case one is absent. A "primary_result" that
    // is present but null therefore means no primary, even if "primaryResult" has a value.
    auto primary = side->find("primary_result");
    if (primary == side->end())
        primary = side->find("primaryResult");
    if (primary != side->end() && !primary->is_null()) {
        elements.push_back(*primary);
        hasPrimary = true;
    }
    auto secondary = side->find("secondary_results");
    if (secondary == side->end())
        secondary = side->find("secondaryResults");
    if (secondary != side->end() && secondary->is_array()) {
        for (const auto& element : *secondary)
            elements.push_back(element);
    }
    return elements;
}

// Accepts a null object and passes the null on, so lookups can be chained without a check at each
// level.
const Json* member(const Json* object, const char* key)
{
    if (!object || !object->is_object())
        return nullptr;
    auto it = object->find(key);
    return it == object->end() ? nullptr : &*it;
}

} // namespace

// Holds the observers weakly: the handle given to the observer's owner is what keeps the function
// alive, and letting go of it ends the observation.
struct RQLocationSearch::PrefetchObservers {
    std::vector<std::weak_ptr<std::function<void()>>> observers;
};

struct RQLocationSearch::PrimaryPickupObservers {
    std::vector<std::weak_ptr<std::function<void(const Result&)>>> observers;
};

std::shared_ptr<RQLocationSearch> RQLocationSearch::create(
    platform::Coordinate2D coordinate, std::optional<std::string> token, bool fetchPredictedLocations, int endpoint)
{
    auto search = std::make_shared<RQLocationSearch>(coordinate, std::move(token), endpoint);
    if (fetchPredictedLocations) {
        // The block holds the search, which therefore lives at least until the prediction request
        // is answered, even if the caller drops it.
        search->fetchPredictedLocations([search](const std::optional<Results>& pickups,
                                            const std::optional<Results>& dropoffs, const std::optional<platform::Error>&) {
            // A missing list leaves the stored one as it is. Both lists are in place before the
            // flag is set, because observers run inside that call and may read them.
            if (pickups)
                search->m_prefetchedPickups = *pickups;
            if (dropoffs)
                search->m_prefetchedDropoffs = *dropoffs;
            // Set after a failure too, so that observers waiting for the prefetch are not left
            // hanging; they then find the lists unchanged.
            search->setPrefetchComplete(true);
        });
    }
    return search;
}

RQLocationSearch::RQLocationSearch(platform::Coordinate2D coordinate, std::optional<std::string> token, int endpoint)
    : m_coordinate(coordinate)
    , m_token(std::move(token))
    , m_endpoint(endpoint)
    , m_client(RQHttpClient::create())
    , m_prefetchObservers(std::make_shared<PrefetchObservers>())
    , m_primaryPickupObservers(std::make_shared<PrimaryPickupObservers>())
{
}

RQLocationSearch::~RQLocationSearch() = default;

void RQLocationSearch::setPrefetchComplete(bool complete)
{
    // Observers hear of changes only; setting the same value again is silent.
    if (m_prefetchComplete == complete)
        return;
    m_prefetchComplete = complete;
    // A copy, because an observer may add another one and so reallocate the list during the loop.
    auto observers = m_prefetchObservers->observers;
    for (const auto& weak : observers) {
        if (auto observer = weak.lock())
            (*observer)();
    }
}

// The caller must keep the returned handle, or the observer is gone. One that arrives after the
// prefetch has completed is called at once, before the handle is returned, so it cannot miss the
// event.
std::shared_ptr<void> RQLocationSearch::observePrefetchComplete(std::function<void()> observer)
{
    auto held = std::make_shared<std::function<void()>>(std::move(observer));
    auto& list = m_prefetchObservers->observers;
    // Entries of dropped handles are removed here, when the list is about to grow, and not when
    // the handle goes.
    std::erase_if(list, [](const auto& weak) { return weak.expired(); });
    list.push_back(held);
    if (m_prefetchComplete)
        (*held)();
    return held;
}

// Observers are called at each set, also when the result is the same as before or none.
void RQLocationSearch::setPrimaryPickupResult(Result result)
{
    m_primaryPickupResult = std::move(result);
    // A copy of the list and of the result: an observer may add observers or set another result.
    auto observers = m_primaryPickupObservers->observers;
    const Result current = m_primaryPickupResult;
    for (const auto& weak : observers) {
        if (auto observer = weak.lock())
            (*observer)(current);
    }
}

// Unlike the prefetch observer, this one is not called with the present value; it hears of the
// next set. The returned handle has to be kept here too.
std::shared_ptr<void> RQLocationSearch::observePrimaryPickupResult(
    std::function<void(const Result&)> observer)
{
    auto held = std::make_shared<std::function<void(const Result&)>>(std::move(observer));
    auto& list = m_primaryPickupObservers->observers;
    std::erase_if(list, [](const auto& weak) { return weak.expired(); });
    list.push_back(held);
    return held;
}

// Keeps the base address's scheme and host but replaces its path and drops its query and fragment.
// Gives none when the base does not parse or the path is refused, which callers turn into a failed
// request.
std::optional<std::string> RQLocationSearch::urlForPath(const std::string& path) const
{
    auto url = platform::Url::parse(RQBaseURL::sharedInstance()->baseURL());
    if (!url || !url->setPath(path))
        return std::nullopt;
    url->setQuery(std::nullopt);
    url->setFragment(std::nullopt);
    return url->absoluteString();
}

// Endpoint 1 gets the token as a header; the others get it written into the parameters. It changes
// its argument, so it has to run before the parameters are sent. Without a token neither is added.
std::vector<std::pair<std::string, std::string>> RQLocationSearch::addToken(Json& parameters) const
{
    if (m_endpoint == 1) {
        if (m_token)
            return { { "x-tavo-token", *m_token } };
        return {};
    }
    if (m_token)
        parameters["token"] = *m_token;
    return {};
}

// Elements that yield no result are skipped and the rest keep their order; anything but an array
// gives an empty list.
RQLocationSearch::Results RQLocationSearch::parsePrefetchResults(const Json* array)
{
    Results results;
    if (!array || !array->is_array())
        return results;
    for (const auto& element : *array) {
        if (auto result = RQLocationSearchResult::create(element))
            results.push_back(std::move(result));
    }
    return results;
}

RQLocationSearch::PrefetchAnswer RQLocationSearch::parsePrefetchAnswer(const Json* answer)
{
    PrefetchAnswer parsed;
    bool hasPrimaryPickup = false;
    bool hasPrimaryDropoff = false;
    Json pickupElements = sideElements(member(answer, "pickups"), hasPrimaryPickup);
    Json dropoffElements = sideElements(member(answer, "dropoffs"), hasPrimaryDropoff);
    // Stays none when the answer has no such array, which differs from an empty list: an empty one
    // replaces the tagged places already held, none leaves them alone.
    if (const Json* tagged = member(answer, "tagged"); tagged && tagged->is_array())
        parsed.tagged = parsePrefetchResults(tagged);
    // The primary pickup is the first element, and only when it yields a result.
    for (std::size_t i = 0; i < pickupElements.size(); ++i) {
        if (auto result = RQLocationSearchResult::create(pickupElements[i])) {
            // The flag is needed because without a primary the first element is a secondary
            // result. With only secondaries A and B, both become pickups and the primary stays
            // none.
            if (i == 0 && hasPrimaryPickup)
                parsed.primaryPickup = result;
            parsed.pickups.push_back(std::move(result));
        }
    }
    parsed.dropoffs = parsePrefetchResults(&dropoffElements);
    return parsed;
}

void RQLocationSearch::fetchPredictedLocations(PrefetchCompletion completion)
{
    Json parameters = { { "latitude", m_coordinate.latitude }, { "longitude", m_coordinate.longitude } };
    auto headers = addToken(parameters);
    auto url = urlForPath(pathsFor(m_endpoint).prefetch);
    // Both blocks hold the search, so it is still there to receive the tagged places and the
    // primary pickup.
    auto self = sharedAs<RQLocationSearch>();
    auto fail = [self, completion](const RQHttpClientResponse& response) {
        platform::logDiagnostic("Predicted locations failed: " + describe(response));
        if (completion)
            completion(std::nullopt, std::nullopt, searchError(response));
    };
    if (!url) {
        // Posted, so that a completion sees the same order as with a real request: the call
        // returns first, the failure comes after.
        platform::dispatchAsyncMain([fail] { fail({}); });
        return;
    }
    m_client->send("GET", *url, &parameters, std::move(headers), {},
        [self, completion](const RQHttpClientResponse& response) {
            PrefetchAnswer answer = parsePrefetchAnswer(response.json.get());
            if (answer.tagged)
                self->setTaggedLocations(std::move(answer.tagged));
            // Done before the completion, so observers of the primary pickup run first. An answer
            // without a primary clears the earlier one.
            self->setPrimaryPickupResult(answer.primaryPickup);
            if (completion)
                completion(answer.pickups, answer.dropoffs, std::nullopt);
        },
        fail);
}

// Hands the query back with the answer, so that the caller can tell which text it belongs to. Only
// the latest request counts: starting one cancels the one before, whose completion then does not
// run.
void RQLocationSearch::autoCompleteLocationsWithQuery(
    const std::string& query, bool fullTextSearch, AutoCompleteCompletion completion)
{
    Json parameters = { { "latitude", sixDecimals(m_coordinate.latitude) },
        { "longitude", sixDecimals(m_coordinate.longitude) }, { "query", query },
        { "language", RQPreferredLanguageCode() } };
    if (fullTextSearch)
        parameters["full-search"] = 1;
    auto headers = addToken(parameters);
    // The earlier request is held weakly, so one that is already gone needs no cancelling.
    if (auto last = m_lastAutoCompleteRequest.lock())
        last->cancel();
    auto url = urlForPath(pathsFor(m_endpoint).autocomplete);
    auto self = sharedAs<RQLocationSearch>();
    auto fail = [self, query, completion](const RQHttpClientResponse& response) {
        if (wasCancelled(response))
            return;
        platform::logDiagnostic("Auto complete failed: " + describe(response) + " (" + std::to_string(response.statusCode) + ")");
        if (completion)
            completion(query, nullptr, searchError(response));
    };
    if (!url) {
        platform::dispatchAsyncMain([fail] { fail({}); });
        return;
    }
    m_lastAutoCompleteRequest = m_client->send("GET", *url, &parameters, std::move(headers), {},
        [self, query, completion](const RQHttpClientResponse& response) {
            // The predictions point into the response, or are null when it has none. They have to
            // be used inside the completion and not kept.
            if (completion)
                completion(query, member(response.json.get(), "predictions"), std::nullopt);
        },
        fail);
}

void RQLocationSearch::locationsWithQuery(
    const std::string& query, int searchMode, bool fullTextSearch, QueryCompletion completion)
{
    // Mode 0 searches the pickups, any other mode the dropoffs.
    const Results& candidates = searchMode == 0 ? m_prefetchedPickups : m_prefetchedDropoffs;
    Results list;
    if (query.empty()) {
        list = candidates;
    } else {
        const auto locale = platform::Locale::current();
        const std::string needle = locale.lowercaseString(query);
        for (const auto& candidate : candidates) {
            // A match in either the long address or the nickname is enough, anywhere in the text;
            // a place with neither is never matched.
            if (containsIgnoringCase(locale, candidate->longAddress(), needle)
                || containsIgnoringCase(locale, candidate->nickname(), needle))
                list.push_back(candidate);
        }
    }
    if (list.size() > m_maxResults)
        list.resize(m_maxResults);

    // Answers before returning when the list is full or there is no text to ask the server about.
    // A query of blanks is still matched locally but never sent.
    if (list.size() >= m_maxResults || query.empty() || onlyWhiteSpace(query)) {
        if (completion)
            completion(list, std::nullopt);
        return;
    }
    // The block gets its own copy of the limit, so it needs no access to the search and a later
    // change does not affect a query under way.
    const std::size_t maxResults = m_maxResults;
    autoCompleteLocationsWithQuery(query, fullTextSearch,
        [list, maxResults, completion](const std::string&, const Json* predictions,
            const std::optional<platform::Error>&) mutable {
            // A failed request is not passed on: the completion still gets the local matches and
            // no error. With a limit of 5 and 2 local matches, up to 3 predictions are added
            // behind them.
            if (predictions && predictions->is_array()) {
                for (const auto& prediction : *predictions) {
                    if (list.size() >= maxResults)
                        break;
                    auto result = RQLocationSearchResult::create(prediction);
                    if (!result)
                        continue;
                    // The same place is recognised by an equal reference or an equal hash; a value
                    // missing on either side never counts as equal. Predictions already added are
                    // in the list too, so repeats within the answer are dropped as well.
                    const bool duplicate = std::any_of(list.begin(), list.end(), [&](const Result& listed) {
                        if (result->reference() && listed->reference() && *result->reference() == *listed->reference())
                            return true;
                        return result->hash() && listed->hash() && *result->hash() == *listed->hash();
                    });
                    if (!duplicate)
                        list.push_back(std::move(result));
                }
            }
            if (completion)
                completion(list, std::nullopt);
        });
}

void RQLocationSearch::locationDetailsForAutoCompleteResult(
    const RQLocationSearchResult& result, DetailsCompletion completion)
{
    locationDetailsForBackfillReference(result.reference(), result.referenceType(), std::move(completion));
}

// An absent reference or type is left out of the parameters, and the request is sent all the same.
void RQLocationSearch::locationDetailsForBackfillReference(const std::optional<std::string>& reference,
    const std::optional<std::string>& referenceType, DetailsCompletion completion)
{
    Json parameters = { { "language", RQPreferredLanguageCode() } };
    if (reference)
        parameters["reference"] = *reference;
    if (referenceType)
        parameters["type"] = *referenceType;
    fetchDetails(pathsFor(m_endpoint).details, std::move(parameters), std::move(completion));
}

void RQLocationSearch::locationDetailsForCacheIdentifier(const std::string& identifier, DetailsCompletion completion)
{
    // The identifier is one path segment: escaped (dots too), so that "/", "?", "#" or ".." cannot
    // reshape the request.
    static const auto segment = platform::UrlCharacterSet(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_~");
    // With endpoint 1 the identifier "a/b" gives "/rt/locations/a%2Fb", so the slash stays inside
    // the segment.
    std::string path = pathsFor(m_endpoint).cachedPlacePrefix + platform::percentEncode(identifier, segment);
    fetchDetails(path, { { "language", RQPreferredLanguageCode() } }, std::move(completion));
}

// The common end of the details requests. Its blocks hold only the completion, since the answer
// changes nothing in the search.
void RQLocationSearch::fetchDetails(const std::string& path, Json parameters, DetailsCompletion completion)
{
    auto headers = addToken(parameters);
    auto url = urlForPath(path);
    auto fail = [completion](const RQHttpClientResponse& response) {
        platform::logDiagnostic("Location details failed =(");
        if (completion)
            completion(nullptr, searchError(response));
    };
    if (!url) {
        platform::dispatchAsyncMain([fail] { fail({}); });
        return;
    }
    m_client->send("GET", *url, &parameters, std::move(headers), {},
        [completion](const RQHttpClientResponse& response) {
            if (!completion)
                return;
            // An answer without JSON, or one that makes no result, gives null and no error, so
            // callers have to check the result itself.
            completion(response.json ? RQLocationSearchResult::create(*response.json) : nullptr, std::nullopt);
        },
        fail);
}

} // namespace rider
