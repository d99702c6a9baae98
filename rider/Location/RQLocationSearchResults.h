#pragma once

// The answer of the dispatch message "LocationSearch": the rider's recent places, the places near
// the search location and the places found for the query, plus the addresses a search screen adds
// from web geocoding. Each list is none when the answer had no such list or an empty one.
//
//   auto results = std::make_shared<RQLocationSearchResults>();
//   results->updateWithPingResponse(&answer);
//   for (const auto& place : results->recentResults().value_or(Places {})) ...
//
// Main thread only.

#include "rider/Models/RQModel.h"

#include <memory>
#include <optional>
#include <vector>

namespace rider {

class RQLocation;

class RQLocationSearchResults final : public platform::ModelBase<RQLocationSearchResults, RQModel> {
public:
    using Places = std::vector<std::shared_ptr<RQLocation>>;

    RQLocationSearchResults();
    ~RQLocationSearchResults() override;

    static const platform::ModelClass& staticModelClass();

    // Replaces the three lists by those of the answer; leaves the addresses alone.
    void updateWithPingResponse(const platform::Json* response) override;

    const std::optional<Places>& recentResults() const { return m_recentResults; }
    void setRecentResults(std::optional<Places>);
    const std::optional<Places>& nearbyResults() const { return m_nearbyResults; }
    void setNearbyResults(std::optional<Places>);
    const std::optional<Places>& places() const { return m_places; }
    void setPlaces(std::optional<Places>);
    const std::optional<Places>& addresses() const { return m_addresses; }
    void setAddresses(std::optional<Places>);

private:
    // The array's objects as places moved into the map's coordinates; none for no or an empty array.
    std::optional<Places> processSearchResults(const platform::Json* results) const;

    std::optional<Places> m_recentResults;
    std::optional<Places> m_nearbyResults;
    std::optional<Places> m_places;
    std::optional<Places> m_addresses;
};

} // namespace rider
