/*
 * Turns incoming URLs into actions in the rider program. A URL is first offered to the social
 * login and the music sign-in; after that, a tavo link is kept as the pending link, and a
 * directions request is rewritten as a tavo link so that both take one path. Handling the pending
 * link parses its query into parameters, picks the action, and builds locations from the pickup
 * and dropoff keys. A link that cannot be acted on yet stays pending, so the attempt can be
 * repeated once the rider is signed in and the panel is the root screen.
 */
#include "rider/App/RQDeepLinks.h"

#include "platform/foundation/AsciiCase.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "rider/Models/Location/RQCoordinateSystems.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQAddress.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQRider.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace rider {

namespace {

constexpr const char* kTavoScheme = "tavo";
constexpr const char* kDirectionsScheme = "directions";
constexpr const char* kExternalLocationType = "external";
constexpr const char* kMyLocation = "my_location";

// The scheme of a URL's text, lower-cased; empty when it has none.
std::string schemeOf(std::string_view url)
{
    auto colon = url.find(':');
    // A colon in first place leaves no scheme text, so ":x" has none; "/a:b" fails the character
    // check below because of its slash.
    if (colon == std::string_view::npos || colon == 0)
        return {};
    for (char c : url.substr(0, colon)) {
        bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+'
            || c == '-' || c == '.';
        if (!allowed)
            return {};
    }
    return platform::asciiLowercase(url.substr(0, colon));
}

// The query text: after the first "?", up to the fragment.
std::string_view queryOf(std::string_view url)
{
    auto question = url.find('?');
    if (question == std::string_view::npos)
        return {};
    auto query = url.substr(question + 1);
    // Without a fragment, find gives npos and substr keeps the whole rest.
    return query.substr(0, query.find('#'));
}

const std::string* find(const RQDeepLinkParameters& parameters, const std::string& key)
{
    auto it = parameters.find(key);
    return it == parameters.end() ? nullptr : &it->second;
}

// The first non-empty value among the keys.
std::optional<std::string> firstNonEmpty(const RQDeepLinkParameters& parameters, std::initializer_list<std::string> keys)
{
    for (const auto& key : keys) {
        // An empty value counts as absent here, so an empty "pickup[nickname]" lets
        // "pickupNickname" or "pn" supply the name.
        if (const auto* value = find(parameters, key); value && !value->empty())
            return *value;
    }
    return std::nullopt;
}

// The value of `key`, else of `fallback`, when either is present.
std::optional<std::string> valueOrFallback(
    const RQDeepLinkParameters& parameters, const std::string& key, const std::string& fallback)
{
    // Presence alone decides, unlike in firstNonEmpty: with "action=&a=ap" the empty "action" wins
    // and "a" is not looked at.
    if (const auto* value = find(parameters, key))
        return *value;
    if (const auto* value = find(parameters, fallback))
        return *value;
    return std::nullopt;
}

// Degrees from decimal text; none for text that is not wholly a finite number.
std::optional<double> degrees(const std::string& text, double limit)
{
    double value = 0;
    const char* end = text.data() + text.size();
    auto [rest, error] = std::from_chars(text.data(), end, value);
    // The rest pointer must reach the end, so "37.7abc" and "1,2" are refused, as is empty text.
    // The finite check is needed because from_chars also accepts "inf" and "nan". The limit itself
    // is allowed: 90 passes as a latitude, 90.1 does not.
    if (error != std::errc() || rest != end || !std::isfinite(value) || std::fabs(value) > limit)
        return std::nullopt;
    return value;
}

// These names sit under the same prefix as the address components but hold the position, the
// nickname and the whole address, so they must not become components of their own.
bool isReservedComponentName(std::string_view name)
{
    return name == "latitude" || name == "longitude" || name == "nickname" || name == "formatted_address";
}

std::vector<std::string> split(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Empty parts are kept, and the result has at least one part: "a,,b" gives "a", "" and "b",
    // and empty text gives one empty part.
    while (true) {
        auto end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// The address components under `prefix`, by component name: "prefix[name]" sets both names,
// "prefix[name][field]" one field.
platform::Json addressComponents(const RQDeepLinkParameters& parameters, std::string_view prefix)
{
    std::map<std::string, platform::Json> components;
    for (const auto& [key, value] : parameters) {
        std::string_view rest(key);
        // The size test comes first so that the index after the prefix is in range. The bracket
        // test keeps out keys such as "pickupLatitude", which share the prefix but name no
        // component.
        if (rest.size() <= prefix.size() || rest.substr(0, prefix.size()) != prefix || rest[prefix.size()] != '[')
            continue;
        rest.remove_prefix(prefix.size() + 1);
        auto close = rest.find(']');
        if (close == std::string_view::npos)
            continue;
        auto name = rest.substr(0, close);
        if (name.empty() || isReservedComponentName(name))
            continue;
        rest.remove_prefix(close + 1);
        // Keys that name the same component meet in one object, so "pickup[locality][long_name]"
        // and "pickup[locality][short_name]" each fill in a field of it.
        auto& component = components[std::string(name)];
        if (component.is_null())
            component = platform::Json::object();
        // What follows the name must be exactly one non-empty bracketed field, as in
        // "[short_name]". An empty remainder, "[]" or "[a][b]" goes to the other branch and sets
        // both names.
        if (rest.size() > 2 && rest.front() == '[' && rest.back() == ']'
            && rest.substr(1, rest.size() - 2).find_first_of("[]") == std::string_view::npos) {
            component[std::string(rest.substr(1, rest.size() - 2))] = value;
        } else {
            component["long_name"] = value;
            component["short_name"] = value;
        }
    }
    platform::Json array = platform::Json::array();
    for (auto& [name, component] : components) {
        // The component name doubles as its type list: "locality,political" gives the types
        // "locality" and "political". This is set last, so it replaces a "types" field taken from
        // the link.
        component["types"] = split(name, ',');
        array.push_back(std::move(component));
    }
    return array;
}

// Rounds to four decimals, about 11 metres of latitude: 37.774929 becomes "37.7749".
std::string formattedCoordinate(double degrees)
{
    std::array<char, 64> buffer {};
    std::snprintf(buffer.data(), buffer.size(), "%1.4f", degrees);
    return buffer.data();
}

// Writes the spellings that RQDeepLinkLocation reads back, so the two have to change together. The
// name is percent-encoded down to letters and digits, since a raw "&" or "=" in it would split the
// query in the wrong place.
void appendEndpoint(std::string& url, const RQDirectionsRequest::Endpoint& endpoint, const std::string& prefix)
{
    if (endpoint.isCurrentLocation) {
        url += "&" + prefix + "=" + kMyLocation;
        return;
    }
    url += "&" + prefix + "[latitude]=" + formattedCoordinate(endpoint.latitude.value_or(0));
    url += "&" + prefix + "[longitude]=" + formattedCoordinate(endpoint.longitude.value_or(0));
    url += "&" + prefix + "[nickname]=" + platform::percentEncode(endpoint.name, platform::UrlCharacterSet::alphanumerics());
}

// Reads "current" or "latitude,longitude", for example "37.7749,-122.4194". A space after the
// comma or a third number makes the longitude unreadable, and the endpoint is then refused as a
// whole. An endpoint that is not the current location therefore leaves here with both coordinates
// set.
std::optional<RQDirectionsRequest::Endpoint> endpointFrom(
    const RQDeepLinkParameters& parameters, const std::string& key, const std::string& nameKey)
{
    const auto* value = find(parameters, key);
    if (!value)
        return std::nullopt;
    RQDirectionsRequest::Endpoint endpoint;
    if (const auto* name = find(parameters, nameKey))
        endpoint.name = *name;
    if (*value == "current") {
        endpoint.isCurrentLocation = true;
        return endpoint;
    }
    auto comma = value->find(',');
    if (comma == std::string::npos)
        return std::nullopt;
    endpoint.latitude = degrees(value->substr(0, comma), 90);
    endpoint.longitude = degrees(value->substr(comma + 1), 180);
    if (!endpoint.latitude || !endpoint.longitude)
        return std::nullopt;
    return endpoint;
}

} // namespace

RQDeepLinkParameters RQDeepLinkQueryDictionary(std::string_view url)
{
    RQDeepLinkParameters parameters;
    auto query = queryOf(url);
    if (query.empty())
        return parameters;
    // Pieces are split before they are decoded, so an encoded "%26" or "%3D" inside a value stays
    // part of it. Only the first "=" separates key from value, a piece that cannot be decoded is
    // skipped without losing the others, and the last of several equal keys wins.
    for (const auto& piece : split(query, '&')) {
        auto equals = piece.find('=');
        if (equals == std::string::npos)
            continue;
        auto key = platform::percentDecode(std::string_view(piece).substr(0, equals));
        auto value = platform::percentDecode(std::string_view(piece).substr(equals + 1));
        if (!key || !value)
            continue;
        parameters[*key] = *value;
    }
    return parameters;
}

std::shared_ptr<RQLocation> RQDeepLinkLocation(
    const RQDeepLinkParameters& parameters, std::string_view prefixView, std::string_view shortPrefixView)
{
    const std::string prefix(prefixView);
    const std::string shortPrefix(shortPrefixView);

    if (const auto* bare = find(parameters, prefix); bare && *bare == kMyLocation) {
        // Without a fix there is no position to set: the link waits rather than sending the rider
        // to (0, 0).
        auto current = RQUserLocation::sharedInstance()->location();
        if (!current)
            return nullptr;
        // The shift is applied to the device's own fix only; coordinates written in a link are
        // used as they stand.
        auto place = RQLocation::create(RQShiftCoordinateIfNeeded(current->coordinate()), kExternalLocationType);
        place->setIsMyLocation(true);
        return place;
    }

    // Three spellings are tried in order; for the pickup they are "pickup[latitude]",
    // "pickupLatitude" and "plt". The first non-empty one is final: if its text is not a valid
    // latitude, the location fails and the later spellings are not tried.
    auto latitudeText = firstNonEmpty(parameters, { prefix + "[latitude]", prefix + "Latitude", shortPrefix + "lt" });
    auto longitudeText
        = firstNonEmpty(parameters, { prefix + "[longitude]", prefix + "Longitude", shortPrefix + "ln" });
    if (!latitudeText || !longitudeText)
        return nullptr;
    auto latitude = degrees(*latitudeText, 90);
    auto longitude = degrees(*longitudeText, 180);
    if (!latitude || !longitude)
        return nullptr;
    auto place = RQLocation::create({ *latitude, *longitude }, kExternalLocationType);

    if (auto nickname = firstNonEmpty(parameters, { prefix + "[nickname]", prefix + "Nickname", shortPrefix + "n" }))
        place->setNickname(*nickname);

    auto components = addressComponents(parameters, prefix);
    auto formattedAddress = firstNonEmpty(parameters,
        { prefix + "[formatted_address][long_name]", prefix + "[formatted_address]",
            prefix + "[formatted_address][short_name]" });
    // An address is attached only when the link carries some part of one, so a link with bare
    // coordinates leaves the location's address unset here.
    if (!components.empty() || formattedAddress) {
        platform::Json dictionary = platform::Json::object();
        if (!components.empty())
            dictionary["address_components"] = std::move(components);
        if (formattedAddress)
            dictionary["formatted_address"] = *formattedAddress;
        auto address = std::make_shared<RQAddress>();
        address->updateWithPingResponse(&dictionary);
        address->setUseAmericanFormatting(true);
        place->setAddress(std::move(address));
    }
    return place;
}

std::shared_ptr<RQLocation> RQDeepLinkPickupLocation(const RQDeepLinkParameters& parameters)
{
    return RQDeepLinkLocation(parameters, "pickup", "p");
}

std::shared_ptr<RQLocation> RQDeepLinkDropoffLocation(const RQDeepLinkParameters& parameters)
{
    return RQDeepLinkLocation(parameters, "dropoff", "d");
}

bool RQDirectionsRequest::isDirectionsRequestURL(std::string_view url)
{
    return fromURL(url).has_value();
}

std::optional<RQDirectionsRequest> RQDirectionsRequest::fromURL(std::string_view url)
{
    if (schemeOf(url) != kDirectionsScheme)
        return std::nullopt;
    auto parameters = RQDeepLinkQueryDictionary(url);
    auto source = endpointFrom(parameters, "from", "from_name");
    auto destination = endpointFrom(parameters, "to", "to_name");
    // Both ends are required; a request with one unreadable endpoint is not treated as a
    // directions request at all.
    if (!source || !destination)
        return std::nullopt;
    return RQDirectionsRequest { std::move(*source), std::move(*destination) };
}

std::string RQDeepLinkURLForDirectionsRequest(const RQDirectionsRequest& request)
{
    std::string url = "tavo://?action=setpickup";
    appendEndpoint(url, request.source, "pickup");
    appendEndpoint(url, request.destination, "dropoff");
    return url;
}

RQDeepLinkHandler::RQDeepLinkHandler(RQDeepLinkSeams seams)
    : m_seams(std::move(seams))
{
}

bool RQDeepLinkHandler::handleDeepLinkWithURL(
    const std::string& url, const std::optional<std::string>& sourceApplication)
{
    if (m_seams.logHandleURL)
        m_seams.logHandleURL(url, sourceApplication);
    // A URL claimed by one of the two sign-ins ends here, before the pending link is touched.
    if (m_seams.socialLoginHandleOpenURL && m_seams.socialLoginHandleOpenURL(url, sourceApplication))
        return true;
    if (m_seams.musicSignInHandleOpenURL && m_seams.musicSignInHandleOpenURL(url, sourceApplication))
        return true;
    if (schemeOf(url) == kTavoScheme) {
        setLaunchTavoURL(url);
        attemptToHandleTavoURL();
    } else if (auto request = RQDirectionsRequest::fromURL(url)) {
        setLaunchTavoURL(RQDeepLinkURLForDirectionsRequest(*request));
        attemptToHandleTavoURL();
    }
    return true;
}

bool RQDeepLinkHandler::riderReady() const
{
    bool hasToken = false;
    // An installed token seam replaces the shared rider's token altogether. Without the root
    // screen seam the rider does not count as ready, so links that need a rider stay pending.
    if (m_seams.riderHasToken) {
        hasToken = m_seams.riderHasToken();
    } else if (auto rider = RQSharedRider()) {
        hasToken = rider->token() && !rider->token()->empty();
    }
    return hasToken && m_seams.isPanelRootScreen && m_seams.isPanelRootScreen();
}

// Safe to call repeatedly: without a pending link it does nothing, and the early returns below
// leave the link in place for a later call. The link is cleared only once its action has been
// carried out or queued.
void RQDeepLinkHandler::attemptToHandleTavoURL()
{
    if (!m_launchTavoURL)
        return;
    auto parameters = RQDeepLinkQueryDictionary(*m_launchTavoURL);
    auto action = platform::asciiLowercase(valueOrFallback(parameters, "action", "a").value_or(""));

    if (action == "applypromo" || action == "ap") {
        if (!riderReady())
            return;
        auto code = valueOrFallback(parameters, "promo", "p");
        if (!code || code->empty() || !m_seams.presentModalPromoCodeViewController)
            return;
        m_seams.presentModalPromoCodeViewController(*code);
        m_launchTavoURL.reset();
    } else if (action == "setpickup" || action == "sp") {
        if (!riderReady())
            return;
        auto pickup = RQDeepLinkPickupLocation(parameters);
        auto dropoff = RQDeepLinkDropoffLocation(parameters);
        // One readable end is enough; the other is then left as the screen has it.
        if (!pickup && !dropoff)
            return;
        auto screen = m_seams.requestViewController ? m_seams.requestViewController() : nullptr;
        if (!screen)
            return;
        std::optional<std::string> productID;
        if (const auto* value = find(parameters, "product_id"))
            productID = *value;
        std::optional<std::string> surge;
        if (const auto* value = find(parameters, "surge"))
            surge = *value;
        // Cleared before the block is queued, so another attempt made before the block runs does
        // not queue the same request twice.
        m_launchTavoURL.reset();
        platform::dispatchAsyncMain([screen, pickup, dropoff, productID, surge] {
            if (pickup)
                screen->setPickupLocationAndUpdateMapWithLocation(pickup);
            if (dropoff)
                screen->setDestination(dropoff);
            // The confirm screen comes after both locations are set and needs a pickup from this
            // link; a product with only a dropoff is ignored. The surge text is passed on
            // unparsed, or as none when the link lacks it.
            if (pickup && productID)
                screen->goToConfirmScreenWithVehicleViewWithUUID(*productID, surge);
        });
    }
    // "launch" needs nothing more: the program is open. It and unknown actions stay pending.
}

} // namespace rider
