#pragma once

// The frames of the realtime publish/subscribe protocol (version 7): every WebSocket text frame is
// one JSON object {"event": name, "channel": name (optional), "data": value}. The service often
// sends "data" as JSON text inside the text; realtimeEventData decodes it.
//
//   auto frame = platform::parseRealtimeFrame(text);
//   if (!frame)
//       return platform::log("Realtime: malformed frame dropped: " + frame.error().localizedDescription);
//   auto data = platform::realtimeEventData(frame->data);

#include "platform/foundation/Json.h"
#include "platform/foundation/Result.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr const char* kRealtimeProtocolVersion = "7";

inline constexpr const char* kRealtimeConnectionEstablished = "pusher:connection_established";
inline constexpr const char* kRealtimeError = "pusher:error";
inline constexpr const char* kRealtimePing = "pusher:ping";
inline constexpr const char* kRealtimePong = "pusher:pong";
inline constexpr const char* kRealtimeSubscribe = "pusher:subscribe";
inline constexpr const char* kRealtimeUnsubscribe = "pusher:unsubscribe";
inline constexpr const char* kRealtimeSubscriptionSucceeded = "pusher_internal:subscription_succeeded";
inline constexpr const char* kRealtimeSubscriptionError = "pusher:subscription_error";
// Events that clients send each other on a private channel begin with it.
inline constexpr const char* kRealtimeClientEventPrefix = "client-";
// The longest text frame either end reads.
inline constexpr std::size_t kRealtimeMaxFrameBytes = 64 * 1024;

struct RealtimeFrame {
    std::string event;
    std::optional<std::string> channel;
    Json data; // As sent: JSON null when absent.
};

// One frame read from `text`; an error saying why for text that is no JSON object within the
// bounds (size, depth), has no text "event", or a "channel" that is not text.
Result<RealtimeFrame> parseRealtimeFrame(std::string_view text);
// The compact JSON text of a frame; no "channel" when none is given.
std::string realtimeFrameText(std::string_view event, const std::optional<std::string>& channel, const Json& data);
// The data of an event: JSON text decoded to its value; any other value, or text that does not
// hold JSON, as it is.
Json realtimeEventData(const Json& data);

} // namespace platform
