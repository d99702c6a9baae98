#include "platform/realtime/RealtimeFrame.h"

namespace platform {

Result<RealtimeFrame> parseRealtimeFrame(std::string_view text)
{
    if (text.size() > kRealtimeMaxFrameBytes)
        return platformError(kPlatformErrorMalformed, "frame of " + std::to_string(text.size()) + " bytes is too long");
    auto json = parseJson(text);
    if (!json)
        return json.error();
    if (!json->is_object())
        return platformError(kPlatformErrorMalformed, std::string("frame is ") + jsonClassName(*json) + ", not an object");
    const Json* event = jsonFind(*json, "event");
    if (!event || !event->is_string() || event->get_ref<const std::string&>().empty())
        return platformError(kPlatformErrorMalformed, "frame has no event name");
    RealtimeFrame frame;
    frame.event = event->get<std::string>();
    if (const Json* channel = jsonFind(*json, "channel"); channel && !channel->is_null()) {
        if (!channel->is_string())
            return platformError(kPlatformErrorMalformed, "frame of " + frame.event + " names no channel text");
        frame.channel = channel->get<std::string>();
    }
    if (const Json* data = jsonFind(*json, "data"))
        frame.data = *data;
    return frame;
}

std::string realtimeFrameText(std::string_view event, const std::optional<std::string>& channel, const Json& data)
{
    Json frame = { { "event", std::string(event) } };
    if (channel)
        frame["channel"] = *channel;
    frame["data"] = data;
    return jsonCompact(frame);
}

Json realtimeEventData(const Json& data)
{
    if (!data.is_string())
        return data;
    auto decoded = parseJson(data.get_ref<const std::string&>(), false);
    return decoded ? *decoded : data;
}

} // namespace platform
