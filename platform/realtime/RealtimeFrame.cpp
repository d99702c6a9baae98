#include "platform/realtime/RealtimeFrame.h"

#include <algorithm>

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

namespace {

// `text` as a JSON string. Names and most payloads are plain printable ASCII, which goes in as
// it is; anything else takes the general serialiser's escapes.
void appendJsonString(std::string& out, std::string_view text)
{
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
    });
    if (!plain) {
        out += jsonCompact(Json(std::string(text)));
        return;
    }
    out += '"';
    out += text;
    out += '"';
}

} // namespace

std::string realtimeFrameText(std::string_view event, const std::optional<std::string>& channel, const Json& data)
{
    // Written directly, without building a JSON object to serialise: every command and every
    // relayed event goes through here. The keys keep the serialiser's (sorted) order.
    std::string text;
    text.reserve(32 + event.size() + (channel ? channel->size() : 0) + (data.is_string() ? data.get_ref<const std::string&>().size() : 16));
    text += '{';
    if (channel) {
        text += "\"channel\":";
        appendJsonString(text, *channel);
        text += ',';
    }
    text += "\"data\":";
    if (data.is_string())
        appendJsonString(text, data.get_ref<const std::string&>());
    else
        text += jsonCompact(data);
    text += ",\"event\":";
    appendJsonString(text, event);
    text += '}';
    return text;
}

Json realtimeEventData(const Json& data)
{
    if (!data.is_string())
        return data;
    auto decoded = parseJson(data.get_ref<const std::string&>(), false);
    return decoded ? *decoded : data;
}

} // namespace platform
