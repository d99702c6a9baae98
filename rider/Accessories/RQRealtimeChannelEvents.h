#pragma once

// Client events on a realtime channel: what the music control channel adds to the realtime
// client. Main thread only.
//
//   RQTriggerEventNamed(*channel, "skipNext", std::nullopt);   // sends "client-skipNext" with {}

#include "platform/foundation/Json.h"

#include <optional>
#include <string>

namespace platform {
class RealtimeChannel;
class RealtimeClient;
}

namespace rider {

// Prefixes `eventName` with "client-" when it lacks it, then, always on a later turn of the main
// queue (so that sends go out in the order made), sends it through the channel's client.
void RQTriggerEventNamed(platform::RealtimeChannel&, const std::string& eventName, const std::optional<platform::Json>& data);

// One text frame {"event", "channel", "data"} ({} for no data, never null), only while the
// WebSocket is open and the channel subscribed; otherwise nothing. True when it was sent.
bool RQSendEvent(platform::RealtimeClient&, const std::string& eventName, platform::RealtimeChannel&,
    const std::optional<platform::Json>& data);

} // namespace rider
