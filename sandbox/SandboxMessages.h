#pragma once

// The sandbox's in-app messages beyond the ones a test publishes: the messages a ping carries
// (a message whose entity tag the rider reported in "cachedMessages" goes as a bare reference,
// {"id": ...}), a stock set of messages to publish (a card over the request screen with a header,
// three pages with their dots and a footer of native links, its "{{client.firstName}}" token
// filled by the rider's client), the pages those messages link to, and the campaign site's
// signature service, which records every signature.
//
//   POST /sandbox/in-app-messages/stock      publishes the stock messages
//   GET  /messages/pages/{name}              a page a message links to (offer, details)
//   POST /api/signatures/                    a petition signature (JSON), recorded
//   GET  /sandbox/petition-signatures        {"signatures": [body, ...]} with their tokens

#include "platform/foundation/Json.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace httplib {
class Server;
}

namespace tavo::sandbox {

class DispatchService;

// The messages of a ping answer: `published` as they are, but those whose "eTag" equals the one
// the client's message reported for their "id" under "cachedMessages" "eTags", which go by id.
platform::Json sandboxMessagesForPing(const platform::Json& published, const platform::Json& clientMessage);

// The stock messages, their links into `baseUrl` (the sandbox's "http://127.0.0.1:PORT").
std::vector<platform::Json> sandboxStockMessages(const std::string& baseUrl);

class SandboxMessages {
public:
    // Adds the endpoints above to `server`; `baseUrl` answers the sandbox's address once bound.
    void install(httplib::Server& server, DispatchService& service, std::function<std::string()> baseUrl);

    // The signatures received, in order: the request's JSON body with "token" (the
    // "X-Auth-Params-Token" header) added when one came.
    std::vector<platform::Json> signatures() const;
    void reset();

private:
    mutable std::mutex m_mutex;
    std::vector<platform::Json> m_signatures;
};

} // namespace tavo::sandbox
