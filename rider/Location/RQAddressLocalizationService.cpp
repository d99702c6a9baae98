/*
 * Finds the address of a place by trying sources in a fixed order and answering from the first
 * that applies: the place's own address, the location search's details, then a reverse geocode.
 * The location search is made on first need from the stored coordinate, token and endpoint and is
 * then reused, while each web lookup gets a new geocoder that is let go once it answers. Outcomes
 * that need no request reach the completion before the call returns.
 */
#include "rider/Location/RQAddressLocalizationService.h"

#include "platform/foundation/RunLoop.h"
#include "rider/Location/RQGoogleGeocodeService.h"
#include "rider/Location/RQLocationSearch.h"
#include "rider/Location/RQLocationSearchResult.h"
#include "rider/Models/RQAddress.h"
#include "rider/Models/RQAppConfig.h"
#include "rider/Models/RQLocation.h"

#include <algorithm>

namespace rider {

namespace {

platform::Error localizationError(long code)
{
    return { kRQAddressLocalizationErrorDomain, code, {}, {} };
}

} // namespace

std::shared_ptr<RQAddressLocalizationService> RQAddressLocalizationService::create(
    platform::Coordinate2D coordinate, std::optional<std::string> token)
{
    return std::make_shared<RQAddressLocalizationService>(coordinate, std::move(token));
}

RQAddressLocalizationService::RQAddressLocalizationService(
    platform::Coordinate2D coordinate, std::optional<std::string> token)
    : m_coordinate(coordinate)
    , m_token(std::move(token))
{
}

RQAddressLocalizationService::~RQAddressLocalizationService() = default;

// Made without fetching predicted locations, since only place details are wanted from it. It takes
// the endpoint stored at the first call; setLocationSearchService can still change it afterwards.
RQLocationSearch& RQAddressLocalizationService::locationSearch()
{
    if (!m_locationSearch)
        m_locationSearch = RQLocationSearch::create(m_coordinate, m_token, false, m_locationSearchEndpoint);
    return *m_locationSearch;
}

void RQAddressLocalizationService::setLocationSearchService(int endpoint)
{
    m_locationSearchEndpoint = endpoint;
    if (m_locationSearch)
        m_locationSearch->setEndpoint(endpoint);
}

void RQAddressLocalizationService::localizedAddressForLocation(
    const std::shared_ptr<RQLocation>& location, Completion completion)
{
    const bool localizationOff = RQAppConfig::sharedInstance()->disableAddressLocalization();
    // A null place gets neither an address nor an error, so a completion must allow for both being
    // absent.
    if (!location || location->isLocalized()) {
        completion(location ? location->address() : nullptr, std::nullopt);
        return;
    }
    // The configuration switch closes only this way: with localization off, a backfill place still
    // goes on to the web geocoder when that is allowed.
    if (!localizationOff && location->type() == "backfill" && location->reference() && location->referenceType()) {
        locationSearch().locationDetailsForBackfillReference(location->reference(), location->referenceType(),
            [completion](const RQLocationSearch::Result& result, const std::optional<platform::Error>& error) {
                completion(result ? result->locationValue()->address() : nullptr, error);
            });
        return;
    }
    if (m_allowsGoogleReverseGeocode) {
        auto geocoder = RQGoogleGeocodeService::create();
        const platform::Coordinate2D point { location->latitude().value_or(platform::kInvalidCoordinate.latitude),
            location->longitude().value_or(platform::kInvalidCoordinate.longitude) };
        // The blocks hold the client until it answers.
        auto held = std::make_shared<std::shared_ptr<RQGoogleGeocodeService>>(geocoder);
        geocoder->requestAddressWithIncompleteAddress(std::nullopt, RQAddress::pickupFilterOutGoogleTypes(), point,
            [held, completion] {
                // While the request runs, the geocoder and its blocks own each other; emptying the
                // shared holder ends that. The local pointer keeps the client, and so the list
                // read below, alive to the end of the block.
                auto client = std::move(*held);
                const auto& found = client->locations();
                if (!found || found->empty())
                    return completion(nullptr, localizationError(ReverseGeocodeFailed));
                auto street = std::find_if(found->begin(), found->end(), [](const auto& place) {
                    const auto& types = place->address() ? place->address()->googleTypes() : std::nullopt;
                    return types && std::find(types->begin(), types->end(), "street_address") != types->end();
                });
                // Places typed "route" then "street_address" give the second; "route" then
                // "locality" give the first, as no street address is among them.
                completion((street != found->end() ? *street : found->front())->address(), std::nullopt);
            },
            [held, completion] {
                held->reset();
                completion(nullptr, localizationError(ReverseGeocodeFailed));
            });
        return;
    }
    completion(nullptr, localizationError(CannotLocalize));
}

} // namespace rider
