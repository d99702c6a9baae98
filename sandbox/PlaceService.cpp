/*
 * Answers place searches, place details and geocoding from two fixed tables and, when street
 * addresses are switched on, from a made-up grid of streets. A request path goes through
 * PlaceService::handles to answer, which sends geocoder calls to geocode and matches the other
 * paths one after another, from the fixed names to the bare identifier. reverseGeocode and
 * dispatchLocationSearch serve the dispatch messages from the same directory, but in another JSON
 * form. Nothing here changes state: m_streetsEverywhere is only read, and it decides whether a
 * point with no entry nearby still gets an address.
 */
#include "sandbox/PlaceService.h"

#include "platform/location/Location.h"

#include <algorithm>
#include <functional>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <vector>

namespace tavo::sandbox {

namespace {

using platform::Json;

// One place of the directory. A place with a reference is handed out by the autocomplete as a
// backfill result without its coordinate; its details give the whole place.
struct Place {
    // Written as a number by placeJson and as text by pingPlaceJson; the "hash" is built from it
    // too, so 101 gives "h-101".
    int id;
    const char* title;
    const char* subtitle;
    double latitude;
    double longitude;
    const char* shortAddress;
    const char* longAddress;
    // Also decides the "service_type": "backfill" with a reference, "cache" without one.
    const char* reference; // nullptr: the place is handed out with its coordinate.
    // A place with a nickname counts as "recent" in dispatchLocationSearch.
    const char* nickname; // nullptr: none.
};

// The order matters: answer picks its fixed suggestions by index, kPlaces[1] to kPlaces[4], so a
// row inserted near the top changes which places are offered. Predictions also come out in this
// order.
constexpr Place kPlaces[] = {
    { 101, "Home", "Civic Center", 37.7793, -122.4193, "1 Carlton Pl", "1 Carlton Pl, San Francisco, CA", nullptr,
        "Home" },
    { 102, "Work", "Financial District", 37.7946, -122.3999, "101 Market St", "101 Market St, San Francisco, CA",
        nullptr, "Work" },
    { 103, "Ferry Building", "Embarcadero", 37.7955, -122.3937, "1 Ferry Building",
        "1 Ferry Building, San Francisco, CA", nullptr, nullptr },
    { 104, "Union Square", "Downtown", 37.7880, -122.4075, "333 Post St", "333 Post St, San Francisco, CA", nullptr,
        nullptr },
    { 105, "Mission Dolores Park", "Mission", 37.7596, -122.4269, "19th & Dolores St",
        "19th & Dolores St, San Francisco, CA", nullptr, nullptr },
    { 201, "Ferry Plaza Market", "Embarcadero", 37.7952, -122.3935, "2 Ferry Plaza", "2 Ferry Plaza, San Francisco, CA",
        "ref-ferry-plaza", nullptr },
    { 202, "Market Street Cafe", "SoMa", 37.7840, -122.4070, "800 Market St", "800 Market St, San Francisco, CA",
        "ref-market-cafe", nullptr },
    { 203, "Golden Gate Park", "Richmond", 37.7694, -122.4862, "Golden Gate Park", "Golden Gate Park, San Francisco, CA",
        "ref-golden-gate", nullptr },
    { 204, "Coit Tower", "Telegraph Hill", 37.8024, -122.4058, "1 Telegraph Hill Blvd",
        "1 Telegraph Hill Blvd, San Francisco, CA", "ref-coit", nullptr },
    { 205, "Marina Green", "Marina", 37.8060, -122.4420, "Marina Blvd", "Marina Blvd, San Francisco, CA",
        "ref-marina", nullptr },
    { 206, "Market Hall", "Oakland", 37.8440, -122.2510, "5655 College Ave", "5655 College Ave, Oakland, CA",
        "ref-market-hall", nullptr },
};

// One answer of the web geocoder. A result of no type comes without "types".
struct GeocodeEntry {
    const char* formattedAddress;
    double latitude;
    double longitude;
    std::vector<const char*> types;
    // For route and streetNumber, nullptr leaves that address component out of the result.
    const char* route;
    const char* streetNumber;
};

// The table holds vectors, so it is a function-local static, built on the first call and kept
// until the program ends. The returned reference therefore stays valid for callers.
const std::vector<GeocodeEntry>& geocodeEntries()
{
    static const std::vector<GeocodeEntry> entries = {
        { "Market St, San Francisco, CA, USA", 37.7749, -122.4194, { "route" }, "Market St", nullptr },
        { "Civic Center, San Francisco, CA, USA", 37.7751, -122.4190, { "neighborhood", "political" }, nullptr,
            nullptr },
        { "1455 Market St, San Francisco, CA 94103, USA", 37.7750, -122.4195, { "street_address" }, "Market St",
            "1455" },
        { "The Embarcadero, San Francisco, CA, USA", 37.7990, -122.3970, { "route" }, "The Embarcadero", nullptr },
        { "Mission District, San Francisco, CA, USA", 37.7599, -122.4148, { "neighborhood", "political" }, nullptr,
            nullptr },
        { "Bernal Heights, San Francisco, CA, USA", 37.7410, -122.4160, {}, nullptr, nullptr },
        { "California, USA", 36.7783, -119.4179, { "administrative_area_level_1", "political" }, nullptr, nullptr },
    };
    return entries;
}

// A reverse geocode answers the entries within this distance of the point, in table order.
constexpr double kReverseRadiusMetres = 300;

// Works byte by byte. The lambda takes unsigned char because std::tolower is undefined for
// negative values other than EOF, which a plain char above 127 may give.
std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// An empty needle is found in every haystack, so a caller that wants no match for empty text has
// to test for it first.
bool containsIgnoringCase(std::string_view haystack, std::string_view needle)
{
    return lower(haystack).find(lower(needle)) != std::string::npos;
}

// Keeps a missing parameter (nullopt) apart from one that is present but empty.
std::optional<std::string> parameter(const std::map<std::string, std::string>& parameters, const char* name)
{
    auto it = parameters.find(name);
    if (it == parameters.end())
        return std::nullopt;
    return it->second;
}

// The whole place, as the predicted places and the details give it.
Json placeJson(const Place& place)
{
    Json json = { { "id", place.id }, { "title", place.title }, { "subtitle", place.subtitle },
        { "latitude", place.latitude }, { "longitude", place.longitude }, { "short_address", place.shortAddress },
        { "long_address", place.longAddress }, { "hash", "h-" + std::to_string(place.id) } };
    // The reference alone tells the two kinds apart, and "reference" and "type" are added together
    // below, because a details request must carry both.
    json["service_type"] = place.reference ? "backfill" : "cache";
    if (place.nickname)
        json["nickname"] = place.nickname;
    if (place.reference) {
        json["reference"] = place.reference;
        json["type"] = "sandbox";
    }
    return json;
}

// A prediction: a backfill place without its coordinate, or a known place whole.
Json predictionJson(const Place& place)
{
    // Without a reference there would be nothing to ask the details with, so such a place has to
    // carry its coordinate at once.
    if (!place.reference)
        return placeJson(place);
    return { { "title", place.title }, { "subtitle", place.subtitle }, { "service_type", "backfill" },
        { "reference", place.reference }, { "type", "sandbox" }, { "hash", "h-" + std::to_string(place.id) },
        { "short_address", place.shortAddress }, { "long_address", place.longAddress } };
}

// Turns a table row into the geocoder's nested form. Components run from the narrowest to the
// widest: street number, route, locality.
Json geocodeResultJson(const GeocodeEntry& entry)
{
    Json components = Json::array();
    if (entry.streetNumber)
        components.push_back({ { "long_name", entry.streetNumber }, { "short_name", entry.streetNumber },
            { "types", { "street_number" } } });
    if (entry.route)
        components.push_back({ { "long_name", entry.route }, { "short_name", entry.route }, { "types", { "route" } } });
    components.push_back({ { "long_name", "San Francisco" }, { "short_name", "SF" }, { "types", { "locality" } } });
    Json result = { { "formatted_address", entry.formattedAddress },
        { "geometry", { { "location", { { "lat", entry.latitude }, { "lng", entry.longitude } } } } },
        { "address_components", components } };
    if (!entry.types.empty()) {
        Json types = Json::array();
        for (const char* type : entry.types)
            types.push_back(type);
        result["types"] = types;
    }
    return result;
}

// Reads "lat,lng" and gives nullopt unless both halves are numbers through to their end.
// "37.77,-122.41" is accepted, and so is a space after the comma, since strtod skips leading
// blanks; "37.77" and "37.77,-122.41,5" are refused.
std::optional<std::pair<double, double>> latLng(const std::string& text)
{
    const auto comma = text.find(',');
    if (comma == std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    const std::string first = text.substr(0, comma);
    const std::string second = text.substr(comma + 1);
    const double lat = std::strtod(first.c_str(), &end);
    // An end still at the start means no number was read, as with an empty half; a character left
    // at the end means text follows the number.
    if (end == first.c_str() || *end)
        return std::nullopt;
    const double lng = std::strtod(second.c_str(), &end);
    if (end == second.c_str() || *end)
        return std::nullopt;
    return std::make_pair(lat, lng);
}

// A house of the sandbox's own town: its street by the row of the point, its number by the column.
struct StreetAddress {
    std::string street;
    // Odd, from 1 to 999.
    int number;
    std::string shortAddress() const { return std::to_string(number) + " " + street; }
    std::string longAddress() const { return shortAddress() + ", Sandbox"; }
    // Names the grid cell itself, so it differs between cells that share a street and number.
    std::string identifier;
};

// Derives an address from the point alone, so the same point always gives the same house. A row is
// 0.001 degrees of latitude and a column 0.0001 degrees of longitude. For 37.7745, -122.41945 the
// row is 37774, which leaves 10 modulo 12: "Meadow Lane". The column is -1224195, which wraps to
// 305 modulo 500, so the number is 1 + 2 * 305 = 611.
StreetAddress streetAddressAt(double latitude, double longitude)
{
    static constexpr const char* kStreets[] = { "Linden Street", "Harbor Street", "Mill Road", "Orchard Lane",
        "Station Street", "Garden Row", "Bridge Street", "Chapel Lane", "Willow Road", "Quarry Street",
        "Meadow Lane", "Foundry Road" };
    constexpr long kStreetCount = static_cast<long>(std::size(kStreets));
    // floor rather than a plain cast, which rounds towards zero and would make the cells on either
    // side of zero run together.
    const long row = static_cast<long>(std::floor(latitude * 1000));
    const long column = static_cast<long>(std::floor(longitude * 10000));
    StreetAddress address;
    // In C++ the remainder takes the sign of the dividend, so a southern latitude would give a
    // negative index. Adding the count and taking the remainder again brings it into 0 to 11; the
    // column below is wrapped the same way.
    address.street = kStreets[((row % kStreetCount) + kStreetCount) % kStreetCount];
    address.number = 1 + 2 * static_cast<int>(((column % 500) + 500) % 500);
    // Uses the row and column before wrapping. Streets repeat every 12 rows and numbers every 500
    // columns, so the address text alone would not be unique.
    address.identifier = "street-" + std::to_string(row) + "-" + std::to_string(column);
    return address;
}

// Has the same form as geocodeResultJson, but the location is the point asked about, not the
// middle of a cell.
Json streetGeocodeResultJson(double latitude, double longitude)
{
    const auto address = streetAddressAt(latitude, longitude);
    const std::string number = std::to_string(address.number);
    Json components = Json::array({
        { { "long_name", number }, { "short_name", number }, { "types", { "street_number" } } },
        { { "long_name", address.street }, { "short_name", address.street }, { "types", { "route" } } },
        { { "long_name", "Sandbox" }, { "short_name", "Sandbox" }, { "types", { "locality" } } },
    });
    return { { "formatted_address", address.longAddress() },
        { "geometry", { { "location", { { "lat", latitude }, { "lng", longitude } } } } },
        { "address_components", components }, { "types", { "street_address" } } };
}

// Searches by text when "address" is present, otherwise by the point in "latlng"; with both given,
// the address wins. An address of "market" finds the two Market St entries, while an empty one
// matches the whole table.
PlaceAnswer geocode(const std::map<std::string, std::string>& parameters, bool streetsEverywhere)
{
    Json results = Json::array();
    if (auto address = parameter(parameters, "address")) {
        for (const auto& entry : geocodeEntries()) {
            if (containsIgnoringCase(entry.formattedAddress, *address))
                results.push_back(geocodeResultJson(entry));
        }
    } else if (auto point = latLng(parameter(parameters, "latlng").value_or(""))) {
        for (const auto& entry : geocodeEntries()) {
            // All entries in range are given, not just the nearest: 37.7749, -122.4194 yields
            // Market St, Civic Center and 1455 Market St.
            if (platform::greatCircleDistance({ point->first, point->second }, { entry.latitude, entry.longitude }) <= kReverseRadiusMetres)
                results.push_back(geocodeResultJson(entry));
        }
        // The made-up street only fills a gap, so a table entry in range takes precedence. Address
        // searches do not get one.
        if (results.empty() && streetsEverywhere)
            results.push_back(streetGeocodeResultJson(point->first, point->second));
    } else {
        // The failure is told in "status" while the HTTP status stays 200, unlike the place
        // endpoints, which answer through error.
        return { 200, { { "results", Json::array() }, { "status", "INVALID_REQUEST" } } };
    }
    return { 200, { { "results", results }, { "status", results.empty() ? "ZERO_RESULTS" : "OK" } } };
}

PlaceAnswer error(int status, const std::string& text)
{
    return { status, { { "error", text } } };
}

// The place of the directory nearest to the point within 300 m, if any.
const Place* nearestPlace(double latitude, double longitude)
{
    const Place* nearest = nullptr;
    // Starts at the limit and shrinks with each closer place, so one comparison serves for both
    // the radius and the minimum. At equal distance the later row wins.
    double nearestMetres = 300;
    for (const auto& place : kPlaces) {
        // Metres on a small patch of the sphere: enough for a neighbourhood.
        constexpr double kMetresPerDegree = 111320;
        const double dy = (place.latitude - latitude) * kMetresPerDegree;
        // Degrees of longitude narrow with the cosine of the latitude: near 37.8 one is about 88
        // km, against 111 km for latitude. From 37.7950, -122.3937 Ferry Plaza Market is about 28
        // m away and the Ferry Building about 56 m, so the market is chosen.
        const double dx
            = (place.longitude - longitude) * kMetresPerDegree * std::cos(latitude * 3.14159265358979 / 180);
        const double metres = std::hypot(dx, dy);
        if (metres <= nearestMetres) {
            nearest = &place;
            nearestMetres = metres;
        }
    }
    return nearest;
}

// Gives the first match in table order, or nullptr. The pointer leads into the constant table, so
// it does not expire and nobody has to free it.
const Place* placeWhere(const std::function<bool(const Place&)>& matches)
{
    for (const auto& place : kPlaces) {
        if (matches(place))
            return &place;
    }
    return nullptr;
}

} // namespace

// JSON null, rather than an empty object, when no place lies within 300 m.
Json PlaceService::primaryPickup(double latitude, double longitude)
{
    const Place* place = nearestPlace(latitude, longitude);
    return place ? placeJson(*place) : Json(nullptr);
}

// Has to be true for a path before it is given to answer, which cuts off a prefix without checking
// that it is there.
bool PlaceService::handles(const std::string& path)
{
    return path.starts_with("/rt/locations/") || path.starts_with("/locations/") || path == "/maps/api/geocode/json";
}

// Serves two families of paths with the same content: "/rt/locations/" with the token in a header,
// and "/locations/" with longer endpoint names and the token as a parameter. The branches run from
// exact names to the identifier lookup, and that order must be kept.
PlaceAnswer PlaceService::answer(const std::string& path, const std::map<std::string, std::string>& parameters,
    const std::optional<std::string>& headerToken) const
{
    // Comes before the token check, so the geocoder answers without a rider token.
    if (path == "/maps/api/geocode/json")
        return geocode(parameters, m_streetsEverywhere);

    const bool rt = path.starts_with("/rt/locations/");
    // A path without "/rt/locations/" is taken to start with "/locations/"; substr throws if the
    // path is shorter than the prefix.
    const std::string rest = path.substr(rt ? std::string_view("/rt/locations/").size() : std::string_view("/locations/").size());
    const auto token = rt ? headerToken : parameter(parameters, "token");
    // Checked before the endpoint is looked at, so an unknown path without a token gives 401, not
    // 404.
    if (!token || token->empty())
        return error(401, "a rider token is required");

    if (rest == (rt ? "search" : "cache/v1/search")) {
        if (!parameter(parameters, "latitude") || !parameter(parameters, "longitude"))
            return error(400, "latitude and longitude are required");
        // The check above only makes sure the parameters exist. Text that is no number reads as 0,
        // which is far from every place, so "primary_result" becomes null.
        const double latitude = std::strtod(parameter(parameters, "latitude")->c_str(), nullptr);
        const double longitude = std::strtod(parameter(parameters, "longitude")->c_str(), nullptr);
        // Only the primary result depends on the point. The secondary ones are fixed rows, so near
        // Work the same place appears in both.
        Json pickups = { { "primary_result", primaryPickup(latitude, longitude) },
            { "secondary_results",
                { placeJson(kPlaces[1]), placeJson(kPlaces[2]), placeJson(kPlaces[3]) } } };
        Json dropoffs = { { "primaryResult", nullptr },
            { "secondaryResults", { placeJson(kPlaces[2]), placeJson(kPlaces[3]), placeJson(kPlaces[4]) } } };
        return { 200, { { "pickups", pickups }, { "dropoffs", dropoffs }, { "tagged", { placeJson(kPlaces[1]) } } } };
    }
    if (rest == (rt ? "predictions" : "search/v1/predictions")) {
        const std::string query = parameter(parameters, "query").value_or("");
        // A missing parameter compares unequal to "1", so the plain search is the default.
        const bool fullSearch = parameter(parameters, "full-search") == "1";
        Json predictions = Json::array();
        for (const auto& place : kPlaces) {
            // A full-text search also looks in the subtitles.
            if (!query.empty()
                && (containsIgnoringCase(place.title, query) || containsIgnoringCase(place.longAddress, query)
                    || (fullSearch && containsIgnoringCase(place.subtitle, query))))
                predictions.push_back(predictionJson(place));
        }
        return { 200, { { "predictions", predictions } } };
    }
    if (rest == (rt ? "prediction/details" : "search/v1/prediction/details")) {
        const auto reference = parameter(parameters, "reference");
        // "type" must be present, but its value is not compared.
        if (!reference || !parameter(parameters, "type"))
            return error(400, "reference and type are required");
        // The null test has to come first: comparing a std::string with a null pointer is
        // undefined.
        const Place* place = placeWhere([&](const Place& p) { return p.reference && *reference == p.reference; });
        if (!place)
            return error(404, "no place with that reference");
        return { 200, placeJson(*place) };
    }
    // Under "/rt/locations/" the prefix is empty, so whatever is left counts as an identifier.
    // This branch must therefore stay after the named endpoints, or it would swallow "search" and
    // "predictions".
    const std::string cachedPrefix = rt ? "" : "search/v1/locations/";
    if (rest.starts_with(cachedPrefix) && rest.size() > cachedPrefix.size()) {
        const std::string identifier = rest.substr(cachedPrefix.size());
        // Compared as text, so "101" finds Home while "0101" or a word simply finds nothing and
        // needs no parsing.
        const Place* place = placeWhere([&](const Place& p) { return std::to_string(p.id) == identifier; });
        if (!place)
            return error(404, "no place with that identifier");
        return { 200, placeJson(*place) };
    }
    return error(404, "no such endpoint");
}

namespace {

// A place as the dispatch server's messages carry it.
Json pingPlaceJson(const Place& place)
{
    // Differs from placeJson in the id, which is text here, and in the address keys; it carries no
    // "service_type", "hash" or "reference", even for a backfill place.
    Json json = { { "id", std::to_string(place.id) }, { "title", place.title }, { "subtitle", place.subtitle },
        { "latitude", place.latitude }, { "longitude", place.longitude }, { "address", place.shortAddress },
        { "formattedAddress", place.longAddress }, { "formatted_address", place.longAddress } };
    if (place.nickname)
        json["nickname"] = place.nickname;
    return json;
}

// False for anything but an array, null included. The is_string test comes before get, so elements
// of other types are passed over instead of being converted.
bool names(const Json& types, std::string_view type)
{
    return types.is_array() && std::any_of(types.begin(), types.end(), [&](const Json& t) { return t.is_string() && t.get<std::string>() == type; });
}

} // namespace

// A place within 300 m wins and is given with its own coordinate. Failing that, a street address
// carries the coordinate asked about, and with streets switched off the result is nullopt.
std::optional<Json> PlaceService::reverseGeocode(double latitude, double longitude) const
{
    const Place* nearest = nearestPlace(latitude, longitude);
    // The service writes the address out itself, as "short" and "long", beside the place's own.
    if (nearest) {
        Json json = pingPlaceJson(*nearest);
        json["short"] = nearest->shortAddress;
        json["long"] = nearest->longAddress;
        return json;
    }
    if (!m_streetsEverywhere)
        return std::nullopt;
    const auto address = streetAddressAt(latitude, longitude);
    // Sets the same keys as the place answer above, so a reader need not tell the two apart; only
    // "nickname" is missing.
    return Json { { "id", address.identifier }, { "title", address.shortAddress() }, { "subtitle", "Sandbox" },
        { "latitude", latitude }, { "longitude", longitude }, { "address", address.shortAddress() },
        { "formattedAddress", address.longAddress() }, { "formatted_address", address.longAddress() },
        { "short", address.shortAddress() }, { "long", address.longAddress() } };
}

// Sorts the directory into three lists and returns those named in searchTypes. A named list is
// present even when empty, as "places" is without a query; an unnamed one has no key at all.
Json PlaceService::dispatchLocationSearch(const std::optional<std::string>& query, const Json& searchTypes) const
{
    Json entries = Json::object();
    Json recent = Json::array();
    Json nearby = Json::array();
    Json places = Json::array();
    for (const auto& place : kPlaces) {
        // Home and Work go to "recent", the other places without a reference to "nearby". Backfill
        // places are in neither and can be found only through "places". No point is passed in, so
        // "nearby" does not depend on distance.
        if (place.nickname)
            recent.push_back(pingPlaceJson(place));
        else if (!place.reference)
            nearby.push_back(pingPlaceJson(place));
        // Independent of the sorting above, so a place can be in two lists: the query "work" puts
        // Work in "places" as well as in "recent".
        if (query && !query->empty() && (containsIgnoringCase(place.title, *query) || containsIgnoringCase(place.longAddress, *query)))
            places.push_back(pingPlaceJson(place));
    }
    if (names(searchTypes, "recent"))
        entries["recent"] = recent;
    if (names(searchTypes, "nearby"))
        entries["nearby"] = nearby;
    if (names(searchTypes, "places"))
        entries["places"] = places;
    return entries;
}

} // namespace tavo::sandbox
