#pragma once

// The music service's client: the partner providers of the rider's city, one provider, one
// playlist and a search of tracks, with the service's usual clean-up, success and failure blocks.
// The service's music endpoints are not yet defined, so no request is sent: each call answers at
// once on the main queue through its failure block (an error "not implemented"), then its clean-up
// block, so that no caller waits for an answer that never comes. Main thread only.
//
//   RQServiceTunes::sharedInstance()->getProvidersWithCityName("San Francisco", here, token, cleanup,
//       [](const RQDispatchResponse& answer) { ... }, [](const RQDispatchResponse& failed) { ... });

#include "rider/Models/RQSingleton.h"
#include "rider/Networking/RQDispatchResponse.h"

#include "platform/foundation/Object.h"
#include "platform/location/Location.h"

#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQHttpClient;

// The domain and code of the error every music request fails with.
inline constexpr const char* kRQServiceTunesErrorDomain = "com.tavo.ServiceTunes";
inline constexpr long kRQServiceTunesNotImplemented = 1;

class RQServiceTunes final : public platform::Object, public RQSingleton<RQServiceTunes> {
public:
    using Location = std::optional<platform::Location>;
    using Token = std::optional<std::string>;

    RQServiceTunes();
    ~RQServiceTunes() override;

    const std::shared_ptr<RQHttpClient>& httpClient() const { return m_httpClient; }

    void getProvidersWithCityName(const std::string& cityName, Location, Token, RQDispatchBlock cleanup,
        RQDispatchBlock success, RQDispatchBlock failure);
    void getProviderWithId(const std::string& providerId, const std::string& cityName, Location, Token,
        RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure);
    void getPlaylistWithId(const std::string& playlistId, const std::string& providerId, const std::string& cityName,
        Location, Token, RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure);
    void searchTracksWithQuery(const std::string& query, const std::string& providerId, const std::string& cityName,
        Location, Token, RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure);

private:
    // Tells the caller, later on the main queue, that the request is not available.
    static void answerNotImplemented(RQDispatchBlock cleanup, RQDispatchBlock failure);

    std::shared_ptr<RQHttpClient> m_httpClient;
};

} // namespace rider
