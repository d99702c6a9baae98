/*
 * Sends token-free GET requests to the dispatch server and hands the JSON answer to a callback.
 * The application's hook makes a sender around a new client, and each call of that sender goes
 * through send(), which resolves the path against the current base URL and passes it to the HTTP
 * client.
 */
#include "rider/Networking/RQAnonymousRequestClient.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQHttpClient.h"

#include <utility>

namespace rider {

std::shared_ptr<RQAnonymousRequestClient> RQAnonymousRequestClient::create()
{
    return std::shared_ptr<RQAnonymousRequestClient>(new RQAnonymousRequestClient());
}

RQAnonymousRequestClient::RQAnonymousRequestClient()
    : m_client(RQHttpClient::create())
{
}

RQAnonymousRequestClient::~RQAnonymousRequestClient() = default;

void RQAnonymousRequestClient::send(const std::string& path, std::function<void(const platform::Json&)> success)
{
    platform::assertMainThread();
    // Read on every send, so a base URL changed by a redirection or a test server applies from the
    // next request on.
    const std::string base = RQBaseURL::sharedInstance()->baseURL();
    auto baseURL = platform::Url::parse(base);
    auto url = baseURL ? baseURL->resolve(path) : std::nullopt;
    // A base that does not parse or a path that does not resolve ends here with a log line only;
    // `success` is not called.
    if (!url) {
        platform::log("RQAnonymousRequestClient: cannot send " + path + " to " + base);
        return;
    }
    m_client->send("GET", url->absoluteString(), nullptr, {}, nullptr,
        [success = std::move(success)](const RQHttpClientResponse& response) {
            if (success)
                success(response.json ? *response.json : platform::Json());
        },
        nullptr);
}

void RQAnonymousRequestClient::install()
{
    RQApplicationHooks::shared().anonymousRequestSenderCreate = [] {
        // The capture keeps the client alive as long as the sender, and copies of one sender share
        // that client.
        return [client = create()](const std::string& path, std::function<void(const platform::Json&)> success) {
            client->send(path, std::move(success));
        };
    };
}

} // namespace rider
