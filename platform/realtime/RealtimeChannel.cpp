/*
 * Carries one channel through its subscription and passes its events to the bound blocks.
 * requestSubscription() subscribes a public channel directly; for a private one it calls the
 * authorization block, and the answer returns through subscribeWithAuthentication(). Both ways end
 * in the client's subscribeChannel(). The client is held weakly, so each step locks it first and
 * sends nothing once it is gone.
 */
#include "platform/realtime/RealtimeChannel.h"

#include "platform/foundation/Log.h"
#include "platform/realtime/RealtimeClient.h"
#include "platform/realtime/RealtimeFrame.h"

namespace platform {

RealtimeChannel::RealtimeChannel(Passkey, std::weak_ptr<RealtimeClient> client, std::string name, AuthorizationBlock authorize)
    : m_client(std::move(client))
    , m_name(std::move(name))
    , m_authorize(std::move(authorize))
{
}

bool RealtimeChannel::isPrivate() const
{
    return m_name.starts_with("private-") || m_name.starts_with("presence-");
}

Json RealtimeChannel::authenticationParameters() const
{
    auto client = m_client.lock();
    std::string socketId = client && client->socketId() ? *client->socketId() : std::string();
    return { { "channel_name", m_name }, { "socket_id", socketId } };
}

void RealtimeChannel::subscribeWithAuthentication(const Json& answer)
{
    const Json* auth = answer.is_object() ? jsonFind(answer, "auth") : nullptr;
    if (!auth || !auth->is_string() || auth->get_ref<const std::string&>().empty()) {
        log("Realtime: no authorization for " + m_name + "; not subscribed");
        return;
    }
    // The answer may arrive long after it was asked for, when the client no longer exists.
    auto client = m_client.lock();
    if (!client)
        return;
    Json data = { { "channel", m_name }, { "auth", *auth } };
    // Passed on as the text it came as, not parsed; a value of another type is left out.
    if (const Json* channelData = jsonFind(answer, "channel_data"); channelData && channelData->is_string())
        data["channel_data"] = *channelData;
    client->subscribeChannel(*this, data);
}

void RealtimeChannel::bind(std::string eventName, EventBlock block)
{
    // An empty block is dropped here, since calling it in dispatch() would throw.
    if (block)
        m_bindings[std::move(eventName)].push_back(std::move(block));
}

void RealtimeChannel::requestSubscription()
{
    auto client = m_client.lock();
    if (!client)
        return;
    if (!isPrivate())
        return client->subscribeChannel(*this, { { "channel", m_name } });
    if (!m_authorize) {
        log("Realtime: " + m_name + " is private and has no authorization; not subscribed");
        return;
    }
    // Passes a shared pointer, so the block can keep the channel alive until its answer arrives.
    m_authorize(std::static_pointer_cast<RealtimeChannel>(shared_from_this()));
}

void RealtimeChannel::dispatch(const std::string& eventName, const Json& data)
{
    auto found = m_bindings.find(eventName);
    if (found == m_bindings.end())
        return;
    // A block may bind more blocks; those hear the next event.
    auto keepAlive = shared_from_this();
    // A copy, because bind() may reallocate the vector and unbindAll() destroy it while blocks
    // run. Blocks unbound during the event therefore still hear it.
    const auto blocks = found->second;
    for (const auto& block : blocks)
        block(data);
}

} // namespace platform
