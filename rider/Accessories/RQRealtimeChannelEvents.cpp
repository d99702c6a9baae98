/*
 * Sends client events in two steps: RQTriggerEventNamed settles the name and defers, then
 * RQSendEvent checks the connection and writes the frame. The check therefore sees the state at
 * the time of sending, not at the time of the call.
 */
#include "rider/Accessories/RQRealtimeChannelEvents.h"

#include "platform/foundation/RunLoop.h"
#include "platform/realtime/RealtimeChannel.h"
#include "platform/realtime/RealtimeClient.h"
#include "platform/realtime/RealtimeFrame.h"

namespace rider {

void RQTriggerEventNamed(platform::RealtimeChannel& channel, const std::string& eventName, const std::optional<platform::Json>& data)
{
    std::string name = eventName.starts_with(platform::kRealtimeClientEventPrefix)
        ? eventName
        : platform::kRealtimeClientEventPrefix + eventName;
    std::weak_ptr<platform::RealtimeChannel> weakChannel = std::static_pointer_cast<platform::RealtimeChannel>(channel.shared_from_this());
    // The name and data are copied in and the channel is held weakly: if it or its client is gone
    // by the time this runs, the event is dropped.
    platform::dispatchAsyncMain([weakChannel, name = std::move(name), data] {
        auto channel = weakChannel.lock();
        auto client = channel ? channel->client() : nullptr;
        if (client)
            RQSendEvent(*client, name, *channel, data);
    });
}

bool RQSendEvent(platform::RealtimeClient& client, const std::string& eventName, platform::RealtimeChannel& channel,
    const std::optional<platform::Json>& data)
{
    // The service takes client events only from a subscribed connection.
    if (client.readyState() != platform::RealtimeClient::ReadyState::Open || !channel.isSubscribed())
        return false;
    // Only missing data or a JSON null becomes {}; false, 0 or an empty array goes out as given.
    const platform::Json payload = data && !data->is_null() ? *data : platform::Json::object();
    return client.sendText(platform::realtimeFrameText(eventName, channel.name(), payload));
}

} // namespace rider
