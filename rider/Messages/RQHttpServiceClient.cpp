/*
 * Builds a campaign signature and posts it through the HTTP client. The base URL is one value
 * shared by the whole process and guarded by a mutex, while an instance holds just its client, so
 * a changed URL applies to the next signature whichever instance sends it. Signing builds the body
 * with signatureParameters, reads a copy of the URL, appends the signature path and hands
 * everything to the client.
 */
#include "rider/Messages/RQHttpServiceClient.h"

#include "platform/foundation/SharedInstances.h"
#include "platform/net/HttpRequest.h"

#include <mutex>

namespace rider {

namespace {

struct RQHttpServiceClientCampaignSite {
    std::mutex mutex;
    std::string url { kRQHttpServiceClientDefaultCampaignBaseURL };
};

// The static is built on first use, so the URL can be set even during another file's static
// initialisation.
RQHttpServiceClientCampaignSite& campaignSite()
{
    static RQHttpServiceClientCampaignSite site;
    return site;
}

} // namespace

RQHttpServiceClient::RQHttpServiceClient()
    : m_client(RQHttpClient::create())
{
}

RQHttpServiceClient::~RQHttpServiceClient() = default;

void RQHttpServiceClient::setCampaignBaseURL(std::string url)
{
    // The signature path begins with a slash, so trailing ones are dropped: "host//" becomes
    // "host" and later "host/api/signatures/". Input made of slashes alone ends up empty and
    // selects the default below.
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    auto& site = campaignSite();
    std::lock_guard lock(site.mutex);
    site.url = url.empty() ? std::string(kRQHttpServiceClientDefaultCampaignBaseURL) : std::move(url);
}

std::string RQHttpServiceClient::campaignBaseURL()
{
    auto& site = campaignSite();
    std::lock_guard lock(site.mutex);
    // The returned copy is made before the lock is released, so a concurrent set cannot change it
    // midway.
    return site.url;
}

platform::Json RQHttpServiceClient::signatureParameters(std::optional<std::int64_t> petitionID,
    const std::optional<std::string>& firstName, const std::optional<std::string>& lastName,
    const std::optional<std::string>& email, const std::optional<platform::Location>& location)
{
    platform::Json parameters = platform::Json::object();
    // Presence decides, not content: a petition ID of 0 or an empty name is still written.
    if (petitionID)
        parameters["petition_id"] = *petitionID;
    if (firstName)
        parameters["first_name"] = *firstName;
    if (lastName)
        parameters["last_name"] = *lastName;
    if (email)
        parameters["email"] = *email;
    if (location) {
        parameters["latitude"] = static_cast<double>(location->coordinate().latitude);
        parameters["longitude"] = static_cast<double>(location->coordinate().longitude);
    }
    return parameters;
}

void RQHttpServiceClient::signTavoChangePetitionWithID(std::optional<std::int64_t> petitionID,
    const std::optional<std::string>& firstName, const std::optional<std::string>& lastName,
    const std::optional<std::string>& email, const std::optional<std::string>& token,
    const std::optional<platform::Location>& location, RQHttpClient::Block cleanup, RQHttpClient::Block success,
    RQHttpClient::Block failure)
{
    // The body is passed by address and dies when this method returns, so send must not keep the
    // pointer.
    const auto parameters = signatureParameters(petitionID, firstName, lastName, email, location);
    platform::HttpHeaders headers;
    if (token)
        headers.emplace_back("X-Auth-Params-Token", *token);
    m_client->send("POST", campaignBaseURL() + kRQHttpServiceClientSignaturePath, &parameters, std::move(headers),
        std::move(cleanup), std::move(success), std::move(failure));
}

} // namespace rider
