#pragma once

// Signs a petition of the service's public campaign for the rider: posts the signature (name,
// e-mail and position, each only when known) straight to the campaign site's signature service,
// "/api/signatures/" below campaignBaseURL(). The only request to that site; it does not go
// through the dispatch server. Main thread only.
//
//   RQHttpServiceClient::sharedInstance()->signTavoChangePetitionWithID(
//       12, rider->firstName(), rider->lastName(), rider->email(), token, location, {}, {}, {});

#include "platform/foundation/Json.h"
#include "platform/foundation/Object.h"
#include "platform/location/Location.h"
#include "rider/Models/RQSingleton.h"
#include "rider/Networking/RQHttpClient.h"

#include <cstdint>
#include <optional>
#include <string>

namespace rider {

inline constexpr const char* kRQHttpServiceClientDefaultCampaignBaseURL = "https://campaign.tavo.com";
inline constexpr const char* kRQHttpServiceClientSignaturePath = "/api/signatures/";

class RQHttpServiceClient final : public platform::Object, public RQSingleton<RQHttpServiceClient> {
public:
    RQHttpServiceClient();
    ~RQHttpServiceClient() override;

    // The campaign site (scheme and host); kRQHttpServiceClientDefaultCampaignBaseURL unless the
    // program sets its own at start.
    static void setCampaignBaseURL(std::string url);
    static std::string campaignBaseURL();

    // The signature's JSON body: "petition_id", "first_name", "last_name", "email", "latitude"
    // and "longitude", each only when given.
    static platform::Json signatureParameters(std::optional<std::int64_t> petitionID,
        const std::optional<std::string>& firstName, const std::optional<std::string>& lastName,
        const std::optional<std::string>& email, const std::optional<platform::Location>& location);

    // Posts the signature, with "X-Auth-Params-Token" when a token is given. The blocks go to
    // the HTTP client unchanged (any may be empty).
    void signTavoChangePetitionWithID(std::optional<std::int64_t> petitionID, const std::optional<std::string>& firstName,
        const std::optional<std::string>& lastName, const std::optional<std::string>& email,
        const std::optional<std::string>& token, const std::optional<platform::Location>& location,
        RQHttpClient::Block cleanup, RQHttpClient::Block success, RQHttpClient::Block failure);

private:
    std::shared_ptr<RQHttpClient> m_client;
};

} // namespace rider
