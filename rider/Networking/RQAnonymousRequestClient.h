#pragma once

// Requests to the dispatch server that go without the rider's token (the configuration asked for
// at start, before anyone may be signed in), each client with an HTTP client of its own. The
// models reach it through the application's hook, which install() fills at start-up:
//
//   RQAnonymousRequestClient::install();
//   auto client = RQAnonymousRequestClient::create();
//   client->send("/rt/config/app-config?app=client", [](const platform::Json& answer) { ... });
//
// Main thread only.

#include "platform/foundation/Forward.h"
#include "platform/foundation/Object.h"

#include <functional>
#include <memory>
#include <string>

namespace rider {

class RQHttpClient;

class RQAnonymousRequestClient final : public platform::Object {
public:
    static std::shared_ptr<RQAnonymousRequestClient> create();
    ~RQAnonymousRequestClient() override;

    // A GET of `path`, an absolute path with its query that replaces any path of the dispatch base
    // URL (RQBaseURL), with no parameters and no headers. `success` runs on the main thread with
    // the JSON answer (null when there was none); a failure runs nothing and is not retried.
    void send(const std::string& path, std::function<void(const platform::Json& answer)> success);

    // Sets the application's hook (RQApplicationHooks::anonymousRequestSenderCreate) to senders
    // made of new clients of this class.
    static void install();

private:
    RQAnonymousRequestClient();

    std::shared_ptr<RQHttpClient> m_client;
};

} // namespace rider
