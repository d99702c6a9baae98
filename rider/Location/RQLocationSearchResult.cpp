/*
 * Reads one place object of the location endpoints into a result, and turns a result into the
 * place record the rider picks. create() insists on an object with a title, then copies the other
 * fields through small typed readers, so a field of the wrong JSON type becomes none instead of
 * rejecting the whole place. locationValue() carries the fields into a new RQLocation with its own
 * RQAddress, taking the type text from resultTypeString(), which reverses the mapping made in
 * create().
 */
#include "rider/Location/RQLocationSearchResult.h"

#include "rider/Models/RQAddress.h"
#include "rider/Models/RQLocation.h"

#include <initializer_list>

namespace rider {

namespace {

using platform::Json;

// The value of the first of `keys` that is present (null counts as present).
const Json* firstPresent(const Json& object, std::initializer_list<const char*> keys)
{
    // The order of the keys decides, not the usefulness of the values: for {"service_type": null,
    // "serviceType": "cache"} the null is returned, textOf() makes none of it and the type stays
    // Other.
    for (const char* key : keys) {
        auto it = object.find(key);
        if (it != object.end())
            return &*it;
    }
    return nullptr;
}

// A text value; anything else (null, numbers, objects) gives none.
std::optional<std::string> textOf(const Json* value)
{
    if (value && value->is_string())
        return value->get<std::string>();
    return std::nullopt;
}

std::optional<double> numberOf(const Json* value)
{
    if (value && value->is_number())
        return value->get<double>();
    return std::nullopt;
}

} // namespace

RQLocationSearchResult::RQLocationSearchResult() = default;
RQLocationSearchResult::~RQLocationSearchResult() = default;

std::shared_ptr<RQLocationSearchResult> RQLocationSearchResult::create(const Json& dictionary)
{
    if (!dictionary.is_object())
        return nullptr;
    auto title = textOf(firstPresent(dictionary, { "title" }));
    // An empty title still passes; only a missing or non-text one rejects the object.
    if (!title)
        return nullptr;

    auto result = std::make_shared<RQLocationSearchResult>();
    result->m_title = std::move(title);
    auto serviceType = textOf(firstPresent(dictionary, { "service_type", "serviceType" }));
    // A missing type compares unequal to both texts, so it stays Other, as does an unknown one.
    if (serviceType == "cache")
        result->m_resultType = Cache;
    else if (serviceType == "backfill")
        result->m_resultType = Backfill;

    // Identifiers come as numbers; a text identifier is kept as it is.
    if (const Json* id = firstPresent(dictionary, { "id" })) {
        // The number's JSON text becomes the identifier, so 42 is kept as "42".
        if (id->is_number())
            result->m_identifier = id->dump();
        else if (id->is_string())
            result->m_identifier = id->get<std::string>();
    }
    result->m_subtitle = textOf(firstPresent(dictionary, { "subtitle" }));
    auto latitude = numberOf(firstPresent(dictionary, { "latitude" }));
    auto longitude = numberOf(firstPresent(dictionary, { "longitude" }));
    // Both numbers or neither: a lone latitude leaves the coordinate invalid, which tells callers
    // to fetch the details first.
    if (latitude && longitude)
        result->m_coordinate = { *latitude, *longitude };
    // A null hash is stored as none, so it can't pass for a value that two places share.
    if (const Json* hash = firstPresent(dictionary, { "hash" }); hash && !hash->is_null())
        result->m_hash = *hash;
    result->m_reference = textOf(firstPresent(dictionary, { "reference" }));
    result->m_referenceType = textOf(firstPresent(dictionary, { "type" }));
    result->m_label = textOf(firstPresent(dictionary, { "label" }));
    result->m_nickname = textOf(firstPresent(dictionary, { "nickname" }));
    result->m_shortAddress = textOf(firstPresent(dictionary, { "short_address", "shortAddress" }));
    result->m_longAddress = textOf(
        firstPresent(dictionary, { "long_address", "longAddress", "formatted_address", "formattedAddress" }));
    result->m_relevance = textOf(firstPresent(dictionary, { "relevance" }));
    return result;
}

RQLocationSearchResult::Text RQLocationSearchResult::resultTypeString() const
{
    switch (m_resultType) {
    case Cache:
        return "cache";
    case Backfill:
        return "backfill";
    default:
        return std::nullopt;
    }
}

std::shared_ptr<RQLocation> RQLocationSearchResult::locationValue() const
{
    // The address object is made even when both texts are none.
    auto address = std::make_shared<RQAddress>();
    address->setShortFormattedString(m_shortAddress);
    address->setFormattedCode(m_longAddress);
    auto location = RQLocation::create(m_coordinate, resultTypeString(), std::move(address));
    // Each setter from here on runs only for a value that is there, so a missing one leaves the
    // new place's own default untouched.
    if (m_nickname)
        location->setNickname(m_nickname);
    if (m_identifier)
        location->setIdentifier(m_identifier);
    if (m_reference)
        location->setReference(m_reference);
    if (m_referenceType)
        location->setReferenceType(m_referenceType);
    if (m_relevance)
        location->setRelevance(m_relevance);
    if (m_title)
        location->setTitle(m_title);
    if (m_subtitle)
        location->setSubtitle(m_subtitle);
    return location;
}

} // namespace rider
