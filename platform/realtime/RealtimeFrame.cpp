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
    // The parsed object is this call's own: its values are moved out, not copied.
    Json& object = *json;
    const auto event = object.find("event");
    if (event == object.end() || !event->is_string() || event->get_ref<const std::string&>().empty())
        return platformError(kPlatformErrorMalformed, "frame has no event name");
    RealtimeFrame frame;
    frame.event = std::move(event->get_ref<std::string&>());
    if (const auto channel = object.find("channel"); channel != object.end() && !channel->is_null()) {
        if (!channel->is_string())
            return platformError(kPlatformErrorMalformed, "frame of " + frame.event + " names no channel text");
        frame.channel = std::move(channel->get_ref<std::string&>());
    }
    if (const auto data = object.find("data"); data != object.end())
        frame.data = std::move(*data);
    return frame;
}

namespace {

// `text` as a JSON string, escaped as the general serialiser escapes it. Names and payloads are
// ASCII (a payload is itself JSON text, full of quotes), escaped here run by run; text with
// other bytes takes the serialiser, which also mends invalid UTF-8.
void appendJsonString(std::string& out, std::string_view text)
{
    if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        out += jsonCompact(Json(std::string(text)));
        return;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    std::size_t plainFrom = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(text, plainFrom, i - plainFrom);
        plainFrom = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
            const char escaped[] = { '\\', 'u', '0', '0', kHex[(c >> 4) & 0xF], kHex[c & 0xF] };
            out.append(escaped, sizeof escaped);
        }
        }
    }
    out.append(text, plainFrom);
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
