#pragma once

// The address of a place in the application's language. A place that is already localized answers
// with its own address; a backfill search result asks the location search for its details; else,
// when allowed, the place is reverse-geocoded on the web (a street address preferred). Nothing is
// cached: the caller keeps the answer.
//
//   auto service = RQAddressLocalizationService::create(here, token);
//   service->setAllowsGoogleReverseGeocode(true);
//   service->localizedAddressForLocation(place, [](auto address, auto error) { ... });
//
// Errors of its own are of domain "com.tavo.addresslocalization": code 0 when the place cannot be
// localized, 1 when the web lookup failed or found nothing; the location search's are passed on
// as they are. The completion runs exactly once, on the main thread. Main thread only.

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/location/Location.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQAddress;
class RQLocation;
class RQLocationSearch;

inline constexpr const char* kRQAddressLocalizationErrorDomain = "com.tavo.addresslocalization";

class RQAddressLocalizationService final : public platform::Object {
public:
    using Completion = std::function<void(std::shared_ptr<RQAddress>, std::optional<platform::Error>)>;

    enum ErrorCode : long { CannotLocalize = 0, ReverseGeocodeFailed = 1 };

    static std::shared_ptr<RQAddressLocalizationService> create(
        platform::Coordinate2D coordinate, std::optional<std::string> token);
    RQAddressLocalizationService(platform::Coordinate2D coordinate, std::optional<std::string> token);
    ~RQAddressLocalizationService() override;

    // Sets the endpoint family and passes it to the location search when that exists already.
    void setLocationSearchService(int endpoint);
    void localizedAddressForLocation(const std::shared_ptr<RQLocation>& location, Completion completion);

    bool allowsGoogleReverseGeocode() const { return m_allowsGoogleReverseGeocode; }
    void setAllowsGoogleReverseGeocode(bool v) { m_allowsGoogleReverseGeocode = v; }
    int locationSearchEndpoint() const { return m_locationSearchEndpoint; }
    // Stores the value only: a location search made later takes it.
    void setLocationSearchEndpoint(int v) { m_locationSearchEndpoint = v; }
    platform::Coordinate2D coordinate() const { return m_coordinate; }
    const std::optional<std::string>& token() const { return m_token; }

private:
    RQLocationSearch& locationSearch();

    platform::Coordinate2D m_coordinate;
    std::optional<std::string> m_token;
    std::shared_ptr<RQLocationSearch> m_locationSearch;
    bool m_allowsGoogleReverseGeocode { false };
    int m_locationSearchEndpoint { 0 };
};

} // namespace rider
