#pragma once

// The sandbox's place directory: the location search endpoints (predicted places, autocomplete
// predictions, details) and the web geocoding endpoint, answered from a small fixed table of
// places in San Francisco, without any network. Stateless and thread-safe.
//
//   PlaceService places;
//   PlaceAnswer a = places.answer("/rt/locations/predictions", { { "query", "ferry" } }, "TOKEN");
//
// Both endpoint families are served ("/rt/locations/..." with the token in the "x-tavo-token"
// header, "/locations/..." with the token as the "token" parameter); a request without a token
// is refused with 401, an unknown place with 404.

#include "platform/foundation/Json.h"

#include <map>
#include <optional>
#include <string>

namespace tavo::sandbox {

struct PlaceAnswer {
    int status { 404 };
    platform::Json body;
};

class PlaceService {
public:
    // With `streetsEverywhere`, a point that no place of the directory is near still has an
    // address: a house on a street of the sandbox's own town, the same for the same spot (streets
    // run east and west about every 110 m; the numbers rise eastwards, about every 11 m). Without
    // it, such a point has none.
    explicit PlaceService(bool streetsEverywhere = false)
        : m_streetsEverywhere(streetsEverywhere)
    {
    }

    // Whether `path` is one of the place endpoints.
    static bool handles(const std::string& path);
    // The answer to a GET of `path` with the query's `parameters` and the "x-tavo-token" header's
    // value, when it had one.
    PlaceAnswer answer(const std::string& path, const std::map<std::string, std::string>& parameters,
        const std::optional<std::string>& headerToken) const;
    // The entries of the dispatch message "LocationSearch": "recent" (the nicknamed places),
    // "nearby" and "places" (those whose title or address holds the query, ignoring case), each
    // only when `searchTypes` names it, as places in the ping's form.
    platform::Json dispatchLocationSearch(const std::optional<std::string>& query, const platform::Json& searchTypes) const;
    // The primary pickup a location search prefetch answers for the point: the nearest place of
    // the directory within 300 m (where the rider is likely to be picked up there), else null.
    static platform::Json primaryPickup(double latitude, double longitude);
    // The "reverseGeocode" a ping answer carries for a ping at that point: the nearest place of
    // the directory within 300 m, else the street address when there are streets everywhere, in
    // the ping's form with the service's own "short" and "long" address texts; none otherwise.
    std::optional<platform::Json> reverseGeocode(double latitude, double longitude) const;

private:
    bool m_streetsEverywhere;
};

} // namespace tavo::sandbox
