/*
 * Holds the place lists of a search answer as model properties and rebuilds three of them from
 * each answer. updateWithPingResponse() first lets the base model read the answer, then sends each
 * named array through processSearchResults() and hands the outcome to that list's setter. The
 * addresses are registered as a property too, but are filled only through their setter.
 */
#include "rider/Location/RQLocationSearchResults.h"

#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/RQLocation.h"

namespace rider {

RQLocationSearchResults::RQLocationSearchResults() = default;
RQLocationSearchResults::~RQLocationSearchResults() = default;

const platform::ModelClass& RQLocationSearchResults::staticModelClass()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const auto cls = classBuilder("RQLocationSearchResults")
                                .property("recentResults", &RQLocationSearchResults::m_recentResults)
                                .property("nearbyResults", &RQLocationSearchResults::m_nearbyResults)
                                .property("places", &RQLocationSearchResults::m_places)
                                .property("addresses", &RQLocationSearchResults::m_addresses)
                                .build();
    return *cls;
}

void RQLocationSearchResults::updateWithPingResponse(const platform::Json* response)
{
    RQModel::updateWithPingResponse(response);
    // A list that comes out as none is stored as well, so places from an earlier answer don't
    // linger.
    setRecentResults(processSearchResults(validatedArray(response, "recent", className())));
    setNearbyResults(processSearchResults(validatedArray(response, "nearby", className())));
    setPlaces(processSearchResults(validatedArray(response, "places", className())));
}

std::optional<RQLocationSearchResults::Places> RQLocationSearchResults::processSearchResults(
    const platform::Json* results) const
{
    if (!results || !results->is_array() || results->empty())
        return std::nullopt;
    Places places;
    for (const auto& element : *results) {
        // Elements that are no objects are skipped without ending the loop. An array such as [1,
        // 2] therefore gives an empty list, not none.
        if (!element.is_object())
            continue;
        auto place = std::make_shared<RQLocation>();
        place->updateWithPingResponse(&element, /*convertToMapKit=*/true);
        places.push_back(std::move(place));
    }
    return places;
}

void RQLocationSearchResults::setRecentResults(std::optional<Places> v)
{
    setProperty(m_recentResults, std::move(v));
}

void RQLocationSearchResults::setNearbyResults(std::optional<Places> v)
{
    setProperty(m_nearbyResults, std::move(v));
}

void RQLocationSearchResults::setPlaces(std::optional<Places> v)
{
    setProperty(m_places, std::move(v));
}

void RQLocationSearchResults::setAddresses(std::optional<Places> v)
{
    setProperty(m_addresses, std::move(v));
}

} // namespace rider
