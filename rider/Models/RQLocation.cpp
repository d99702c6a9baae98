/*
 * Holds one place, with its coordinate, names and address, and translates it between the service's
 * dictionaries, the local archive and what the screens show. The coordinate is kept in the map's
 * system: it may be shifted when an answer is read and is shifted back when the place is sent.
 * Answers and reverse geocodes write through the setters, which all end in setProperty, while
 * create() fills the fields of a new object directly. The service dictionary is flat, so the
 * address shares one level with the place's own keys. Identity rests on the coordinate alone,
 * whatever the names say.
 */
#include "rider/Models/RQLocation.h"

#include "platform/foundation/Json.h"
#include "platform/location/Location.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/Location/RQCoordinateSystems.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/RQAddress.h"
#include "rider/Models/RQAppConfig.h"
#include "rider/Models/RQLocalization.h"
#include "rider/Models/RQReverseGeocode.h"

#include <algorithm>
#include <array>
#include <functional>

namespace rider {

namespace {

// Both archiving directions walk this list, and each name must match a property registered in
// staticModelClass(). Fields left out, such as title, reference and language, do not survive
// archiving.
constexpr std::array kArchiveKeys { "type", "nickname", "identifier", "latitude", "longitude", "address" };

// Geocoder result types of places that are no precise spot: a street, a city, a region, a postal
// code, a country.
constexpr std::array kImpreciseGoogleTypes { "route", "locality", "sublocality", "postal_code",
    "administrative_area_level_1", "administrative_area_level_2", "country" };

// Treats a missing text and an empty one alike.
bool isNonEmpty(const RQLocation::Text& text)
{
    return text && !text->empty();
}

} // namespace

RQLocation::RQLocation() = default;
RQLocation::~RQLocation() = default;

const platform::ModelClass& RQLocation::staticModelClass()
{
    // These names are the property keys that the archive uses; they differ in places from the
    // service's, where the identifier is "id". The dependent key ties displayName to the fields it
    // is worked out from.
    static const auto cls
        = classBuilder("RQLocation")
              .property("identifier", &RQLocation::m_identifier)
              .property("type", &RQLocation::m_type)
              .property("nickname", &RQLocation::m_nickname)
              .property("latitude", &RQLocation::m_latitude)
              .property("longitude", &RQLocation::m_longitude)
              .property("address", &RQLocation::m_address)
              .property("relevance", &RQLocation::m_relevance)
              .property("reference", &RQLocation::m_reference)
              .property("referenceType", &RQLocation::m_referenceType)
              .property("title", &RQLocation::m_title)
              .property("subtitle", &RQLocation::m_subtitle)
              .property("language", &RQLocation::m_language)
              .property("isMyLocation", &RQLocation::m_isMyLocation)
              .dependentKey("displayName", keyPathsForValuesAffectingDisplayName(), &RQLocation::displayName)
              .build();
    return *cls;
}

std::shared_ptr<RQLocation> RQLocation::create(platform::Coordinate2D coordinate, Text type)
{
    return create(coordinate, std::move(type), nullptr);
}

std::shared_ptr<RQLocation> RQLocation::create(
    platform::Coordinate2D coordinate, Text type, std::shared_ptr<RQAddress> address)
{
    // The coordinate is stored as given, without a shift, so callers pass one in the map's system.
    auto location = std::make_shared<RQLocation>();
    location->m_latitude = coordinate.latitude;
    location->m_longitude = coordinate.longitude;
    location->m_type = std::move(type);
    location->m_address = std::move(address);
    return location;
}

platform::Json RQLocation::pingFormattedLocation() const
{
    platform::Json place = platform::Json::object();
    // Leaves out the keys of unset fields instead of sending null; an empty text counts as set and
    // is sent.
    const auto writeIfSet = [&](const char* key, const Text& value) {
        if (value)
            place[key] = *value;
    };
    writeIfSet("id", m_identifier);
    writeIfSet("type", m_type);
    writeIfSet("nickname", m_nickname);
    writeIfSet("relevance", m_relevance);
    writeIfSet("reference", m_reference);
    writeIfSet("referenceType", m_referenceType);
    // Both halves or neither: a lone latitude is not sent.
    if (m_latitude && m_longitude) {
        // The held coordinate is the map's; the service speaks WGS-84.
        const auto coordinate = RQUnshiftCoordinateIfNeeded({ *m_latitude, *m_longitude });
        place["latitude"] = coordinate.latitude;
        place["longitude"] = coordinate.longitude;
    }
    if (m_address) {
        auto address = m_address->pingFormattedAddress();
        // Address keys are merged into the place itself and replace any of the same name written
        // above. Title and subtitle come after this loop, so the place's own values win over the
        // address's. Moving the values out is fine, as the dictionary is a local one.
        for (auto& [key, value] : address.items())
            place[key] = std::move(value);
    }
    writeIfSet("title", m_title);
    writeIfSet("subtitle", m_subtitle);
    return place;
}

void RQLocation::makeAppropriateForDispatch()
{
    // An unset type also differs from "google" and returns here. Since the type becomes "manual"
    // below, a second call changes nothing.
    if (m_type != "google" || !m_address || !m_address->googleTypes())
        return;
    const auto& types = *m_address->googleTypes();
    // One imprecise type is enough, even beside precise ones: { "street_address" } keeps its
    // address, while { "street_address", "route" } loses it.
    const bool imprecise
        = std::any_of(kImpreciseGoogleTypes.begin(), kImpreciseGoogleTypes.end(), [&](const char* imprecise) {
              return std::find(types.begin(), types.end(), imprecise) != types.end();
          });
    if (!imprecise)
        return;
    // The service then takes the coordinate as a pin instead of trusting a vague address.
    setAddress(nullptr);
    setType("manual");
}

void RQLocation::updateWithReverseGeocode(const RQReverseGeocode& reverseGeocode)
{
    // These four are replaced outright, so a value the geocode lacks also clears the old one.
    // Title, subtitle, reference and language keep what they had.
    setType(reverseGeocode.type());
    setIdentifier(reverseGeocode.identifier());
    setAddress(reverseGeocode.address());
    setNickname(reverseGeocode.nickname());
    // Without snapping, the place keeps its exact coordinate and only its description changes.
    if (reverseGeocode.snapToLocation()) {
        setLatitude(reverseGeocode.latitude());
        setLongitude(reverseGeocode.longitude());
    }
}

bool RQLocation::isLocalized() const
{
    // With address localization turned off the language plays no part; having a non-empty
    // formatted address is what counts.
    if (RQAppConfig::sharedInstance()->disableAddressLocalization())
        return m_address && isNonEmpty(m_address->formatted());
    // The codes must match exactly, so a place in "en" is not localized for an application running
    // in "en_GB". A place that names no language passes.
    if (m_language)
        return *m_language == RQPreferredLanguageCode();
    return true;
}

platform::Coordinate2D RQLocation::locationCoordinate2D() const
{
    // A missing half reads as 0, so a place without a coordinate cannot be told from one at (0, 0)
    // by this value. Code that must know the difference checks the optionals, as
    // pingFormattedLocation() does.
    return { m_latitude.value_or(0), m_longitude.value_or(0) };
}

platform::Location RQLocation::location() const
{
    return platform::Location(locationCoordinate2D());
}

RQLocation::Text RQLocation::displayName() const
{
    // The first non-empty text wins: nickname, then short address, then full address. An empty
    // nickname with the short address "1 Main St" gives "1 Main St".
    if (isNonEmpty(m_nickname))
        return m_nickname;
    if (m_address) {
        if (auto text = m_address->shortFormatted(); isNonEmpty(text))
            return text;
        if (auto text = m_address->formatted(); isNonEmpty(text))
            return text;
    }
    // Only an unset or empty nickname gets this far, so the result is none or "".
    return m_nickname;
}

std::vector<std::string> RQLocation::keyPathsForValuesAffectingDisplayName()
{
    // Has to name each field that displayName() reads; one left out would change the name without
    // displayName counting as changed.
    return { "nickname", "address" };
}

void RQLocation::updateWithPingResponse(const platform::Json* response)
{
    // Takes the answer's coordinate unshifted; callers that need it in the map's system use the
    // other overload with true.
    updateWithPingResponse(response, false);
}

void RQLocation::updateWithPingResponse(const platform::Json* response, bool convertToMapKit)
{
    RQModel::updateWithPingResponse(response);
    // The texts are assigned unconditionally, with none passed as the fallback, unlike the
    // coordinate below, which is replaced only as a pair. Relevance and isMyLocation are not
    // touched.
    setType(validatedString(response, "type", className(), std::nullopt));
    setNickname(validatedString(response, "nickname", className(), std::nullopt));
    setIdentifier(validatedString(response, "id", className(), std::nullopt));

    const auto latitude = validatedDouble(response, "latitude", className(), std::nullopt);
    const auto longitude = validatedDouble(response, "longitude", className(), std::nullopt);
    // Half a coordinate is none: the place stays where it was.
    if (latitude && longitude) {
        platform::Coordinate2D coordinate { *latitude, *longitude };
        // The counterpart of the unshift in pingFormattedLocation().
        if (convertToMapKit)
            coordinate = RQShiftCoordinateIfNeeded(coordinate);
        setLatitude(coordinate.latitude);
        setLongitude(coordinate.longitude);
    }

    // The address reads its fields from the same flat answer. A new object is made each time, so
    // other holders of the previous address see no change, and the place has an address object
    // afterwards even if the answer held no address fields.
    auto address = std::make_shared<RQAddress>();
    address->updateWithPingResponse(response, false);
    setAddress(std::move(address));

    setTitle(validatedString(response, "title", className(), std::nullopt));
    setSubtitle(validatedString(response, "subtitle", className(), std::nullopt));
    setReference(validatedString(response, "reference", className(), std::nullopt));
    setReferenceType(validatedString(response, "referenceType", className(), std::nullopt));
    setLanguage(validatedString(response, "language", className(), std::nullopt));
}

bool RQLocation::isEqual(const platform::Model& other) const
{
    if (this == &other)
        return true;
    // The static_cast below relies on this check.
    if (!other.modelClass().isSubclassOf(modelClass()))
        return false;
    // Names and addresses are not compared: another place at the same spot is no change.
    return locationCoordinate2D() == static_cast<const RQLocation&>(other).locationCoordinate2D();
}

std::size_t RQLocation::hash() const
{
    // Equal places hash alike: by the coordinate alone, with -0 and 0 as one.
    const auto coordinate = locationCoordinate2D();
    // The hash follows the coordinate, so a place must not be moved while it is a key in a hashed
    // container.
    return platform::detail::hashCombine(
        std::hash<double>()(coordinate.latitude + 0.0), std::hash<double>()(coordinate.longitude + 0.0));
}

void RQLocation::encodeWithArchive(platform::Json& archive) const
{
    for (const char* key : kArchiveKeys)
        encodePropertyForKey(archive, key);
}

bool RQLocation::decodeFromArchive(const platform::Json& archive)
{
    // Stops at the first key that fails and returns false; properties decoded before it keep their
    // new values, so a failed object should be discarded.
    return std::all_of(kArchiveKeys.begin(), kArchiveKeys.end(),
        [&](const char* key) { return decodePropertyForKey(archive, key); });
}

void RQLocation::setIdentifier(Text v)
{
    setProperty(m_identifier, std::move(v));
}

void RQLocation::setType(Text v)
{
    setProperty(m_type, std::move(v));
}

void RQLocation::setNickname(Text v)
{
    setProperty(m_nickname, std::move(v));
}

// Latitude and longitude are set one after the other, so between the two calls the place pairs a
// new latitude with the old longitude.
void RQLocation::setLatitude(std::optional<double> v)
{
    setProperty(m_latitude, v);
}

void RQLocation::setLongitude(std::optional<double> v)
{
    setProperty(m_longitude, v);
}

// Null is allowed and drops the address; displayName() then has only the nickname to go by.
void RQLocation::setAddress(std::shared_ptr<RQAddress> v)
{
    setProperty(m_address, std::move(v));
}

void RQLocation::setReference(Text v)
{
    setProperty(m_reference, std::move(v));
}

void RQLocation::setReferenceType(Text v)
{
    setProperty(m_referenceType, std::move(v));
}

void RQLocation::setTitle(Text v)
{
    setProperty(m_title, std::move(v));
}

// Relevance is sent to the service but is neither read from its answers nor archived, so it has to
// be set here.
void RQLocation::setRelevance(Text v)
{
    setProperty(m_relevance, std::move(v));
}

void RQLocation::setSubtitle(Text v)
{
    setProperty(m_subtitle, std::move(v));
}

// Used by isLocalized(); it is read from answers but not sent back.
void RQLocation::setLanguage(Text v)
{
    setProperty(m_language, std::move(v));
}

// Neither sent nor archived, so the mark has to be set again on a restored place.
void RQLocation::setIsMyLocation(bool v)
{
    setProperty(m_isMyLocation, v);
}

} // namespace rider
