#pragma once

// One channel of a RealtimeClient, made by RealtimeClient::subscribe. A private channel (named
// "private-...") is subscribed through its authorization block: whenever the connection has a new
// socket id the client calls the block, which asks the application's server to sign
// authenticationParameters() and hands the answer to subscribeWithAuthentication(). Events of the
// channel reach the blocks bound to their names, with their data decoded from JSON text. Main
// thread only.
//
//   auto channel = client->subscribe("private-trip-42", [](const auto& channel) {
//       askServer(channel->authenticationParameters(), [channel](const platform::Json& answer) {
//           channel->subscribeWithAuthentication(answer);
//       });
//   });
//   channel->bind("client-changed", [](const platform::Json& data) { ... });

#include "platform/foundation/Json.h"
#include "platform/foundation/Object.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class RealtimeClient;

class RealtimeChannel final : public Object {
public:
    using AuthorizationBlock = std::function<void(const std::shared_ptr<RealtimeChannel>&)>;
    using EventBlock = std::function<void(const Json& data)>;

    struct Passkey {
    private:
        friend class RealtimeClient;
        Passkey() = default;
    };
    RealtimeChannel(Passkey, std::weak_ptr<RealtimeClient>, std::string name, AuthorizationBlock);

    const std::string& name() const { return m_name; }
    bool isPrivate() const;
    // Whether the service confirmed the subscription on the current connection.
    bool isSubscribed() const { return m_subscribed; }
    std::shared_ptr<RealtimeClient> client() const { return m_client.lock(); }

    // {"channel_name": name, "socket_id": the connection's socket id} (empty text without one).
    Json authenticationParameters() const;
    // Sends the subscription with the answer's "auth" (and "channel_data", when it has one). An
    // answer without a non-empty "auth" text subscribes nothing and says so in the log.
    void subscribeWithAuthentication(const Json& answer);

    // `block` hears every event named `eventName` on this channel, after the blocks bound before it.
    void bind(std::string eventName, EventBlock block);
    void unbindAll() { m_bindings.clear(); }

private:
    friend class RealtimeClient;
    // A new connection: not subscribed until the service says so again.
    void connectionChanged() { m_subscribed = false; }
    void requestSubscription();
    void subscriptionSucceeded() { m_subscribed = true; }
    void dispatch(const std::string& eventName, const Json& data);

    std::weak_ptr<RealtimeClient> m_client;
    std::string m_name;
    AuthorizationBlock m_authorize;
    std::map<std::string, std::vector<EventBlock>> m_bindings;
    bool m_subscribed { false };
};

} // namespace platform
