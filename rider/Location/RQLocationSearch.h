#pragma once

// The client of the service's location endpoints for one point and one rider token. At creation
// it may prefetch the places the rider is likely to want there (predicted pickups with an optional
// primary one, predicted dropoffs, tagged places); a query filters the predicted places of one
// side by the typed text and tops the list up with the server's autocomplete predictions; details
// turn a result known only by its reference (or a cached place's identifier) into a whole one.
//
//   auto search = RQLocationSearch::create(here, token);          // prefetches, family 0
//   auto watch = search->observePrefetchComplete([&] { search->locationsWithQuery("", 0, false, show); });
//   search->locationsWithQuery("ferry", 0, false, [](const auto& results, const auto&) { ... });
//
// Two endpoint families exist: 1 under "/rt/locations" (the token in the "x-tavo-token" header),
// any other value under "/locations/" (the token as the "token" parameter); each request reads
// `endpoint` when it is built. Every failure becomes an error of domain "com.tavo.locationSearch"
// whose code is the HTTP status (0 without an answer). A query never reports one: a failed
// autocomplete leaves it with the local matches. Requests in flight hold the instance. Main
// thread only; every completion runs on the main thread.

#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Object.h"
#include "platform/location/Location.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

class RQHttpClient;
class RQJSONRequestOperation;
class RQLocationSearchResult;

inline constexpr const char* kRQLocationSearchErrorDomain = "com.tavo.locationSearch";

class RQLocationSearch final : public platform::Object {
public:
    using Result = std::shared_ptr<RQLocationSearchResult>;
    using Results = std::vector<Result>;
    using QueryCompletion = std::function<void(const Results&, const std::optional<platform::Error>&)>;
    using DetailsCompletion = std::function<void(const Result&, const std::optional<platform::Error>&)>;
    using PrefetchCompletion = std::function<void(
        const std::optional<Results>& pickups, const std::optional<Results>& dropoffs, const std::optional<platform::Error>&)>;
    // The query it was asked for, the answer's "predictions" (none after a failure) and the error.
    using AutoCompleteCompletion = std::function<void(
        const std::string& query, const platform::Json* predictions, const std::optional<platform::Error>&)>;

    static constexpr std::size_t kDefaultMaxResults = 5;

    // A search around `coordinate` for `token`; prefetches at once when asked.
    static std::shared_ptr<RQLocationSearch> create(platform::Coordinate2D coordinate,
        std::optional<std::string> token, bool fetchPredictedLocations = true, int endpoint = 0);

    RQLocationSearch(platform::Coordinate2D coordinate, std::optional<std::string> token, int endpoint);
    ~RQLocationSearch() override;

    // Search mode 0 is pickup, any other dropoff. The completion always gets a list and no error;
    // at once when the predicted places answer the query, later when the autocomplete tops it up,
    // never when that autocomplete is cancelled by the next one.
    void locationsWithQuery(const std::string& query, int searchMode, bool fullTextSearch, QueryCompletion completion);
    void locationDetailsForAutoCompleteResult(const RQLocationSearchResult& result, DetailsCompletion completion);
    void locationDetailsForBackfillReference(const std::optional<std::string>& reference,
        const std::optional<std::string>& referenceType, DetailsCompletion completion);
    void locationDetailsForCacheIdentifier(const std::string& identifier, DetailsCompletion completion);

    // Called on the main thread once the prefetch has ended, successfully or not; at once when it
    // already has. Keep the token: dropping it stops the calls.
    std::shared_ptr<void> observePrefetchComplete(std::function<void()> observer);
    // Called on the main thread each time the primary pickup result is replaced (by a prefetch
    // answer or the setter), with the new one, which may be none. Keep the token: dropping it
    // stops the calls.
    std::shared_ptr<void> observePrimaryPickupResult(std::function<void(const Result&)> observer);

    bool prefetchComplete() const { return m_prefetchComplete; }
    void setPrefetchComplete(bool);
    std::size_t maxResults() const { return m_maxResults; }
    void setMaxResults(std::size_t v) { m_maxResults = v; }
    platform::Coordinate2D coordinate() const { return m_coordinate; }
    const Result& primaryPickupResult() const { return m_primaryPickupResult; }
    void setPrimaryPickupResult(Result);
    const std::optional<Results>& taggedLocations() const { return m_taggedLocations; }
    void setTaggedLocations(std::optional<Results> v) { m_taggedLocations = std::move(v); }
    int endpoint() const { return m_endpoint; }
    void setEndpoint(int v) { m_endpoint = v; }

    // The prefetch request; the completion gets both lists, or none and the error.
    void fetchPredictedLocations(PrefetchCompletion completion);
    // The autocomplete request; cancels the one before it.
    void autoCompleteLocationsWithQuery(const std::string& query, bool fullTextSearch, AutoCompleteCompletion completion);
    // The array's result objects as results, in order, without those that yield none.
    static Results parsePrefetchResults(const platform::Json* array);

    // What a prefetch answer holds: each side's primary result (when it has one) followed by its
    // secondary ones, the primary pickup when it yields a result, and the tagged places when the
    // answer holds a list of them.
    struct PrefetchAnswer {
        Results pickups;
        Results dropoffs;
        Result primaryPickup;
        std::optional<Results> tagged;
    };
    static PrefetchAnswer parsePrefetchAnswer(const platform::Json* answer);

private:
    struct PrefetchObservers;
    struct PrimaryPickupObservers;

    // The URL of the endpoint `path` at the dispatch base URL's scheme, host and port; none when
    // the base URL is no URL.
    std::optional<std::string> urlForPath(const std::string& path) const;
    // Adds the token where the current family wants it; gives the headers to send.
    std::vector<std::pair<std::string, std::string>> addToken(platform::Json& parameters) const;
    void fetchDetails(const std::string& path, platform::Json parameters, DetailsCompletion completion);

    platform::Coordinate2D m_coordinate;
    std::optional<std::string> m_token;
    std::size_t m_maxResults { kDefaultMaxResults };
    int m_endpoint { 0 };
    bool m_prefetchComplete { false };
    Result m_primaryPickupResult;
    std::optional<Results> m_taggedLocations;
    std::shared_ptr<RQHttpClient> m_client;
    Results m_prefetchedPickups;
    Results m_prefetchedDropoffs;
    std::weak_ptr<RQJSONRequestOperation> m_lastAutoCompleteRequest;
    std::shared_ptr<PrefetchObservers> m_prefetchObservers;
    std::shared_ptr<PrimaryPickupObservers> m_primaryPickupObservers;
};

} // namespace rider
