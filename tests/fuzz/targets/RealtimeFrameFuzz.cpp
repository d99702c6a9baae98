/*
 * Feeds the input line by line to a realtime client that is never connected. Each line that parses
 * as a frame is also written out and parsed again, to show that event, channel and data survive
 * the round trip. Lines that do not parse still reach the client, whose callbacks check the
 * authorization request and the track events.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Json.h"
#include "platform/model/JSONAdapter.h"
#include "platform/realtime/RealtimeChannel.h"
#include "platform/realtime/RealtimeClient.h"
#include "platform/realtime/RealtimeFrame.h"
#include "rider/Accessories/RQMusicTrack.h"

#include <string>

namespace tavo::fuzz {

int fuzzRealtimeFrame(const std::uint8_t* data, std::size_t size)
{
    startInput();
    const std::string_view input = asText(data, size);
    // The client as the music channel uses it: one private channel, subscribed once the service
    // has given a socket id, its track events read into tracks.
    auto client = platform::RealtimeClient::create("ws://127.0.0.1:9", "0123456789abcdef0123");
    // The callback answers the authorization request at once with fixed text, so subscribing needs
    // no server.
    auto channel = client->subscribe("private-trip-F", [](const std::shared_ptr<platform::RealtimeChannel>& channel) {
        const platform::Json parameters = channel->authenticationParameters();
        FUZZ_CHECK(!parameters["socket_id"].get<std::string>().empty(), "an authorization asked for without a socket id");
        channel->subscribeWithAuthentication({ { "auth", "key:signature" } });
    });
    channel->bind("client-changedTrack", [](const platform::Json& data) {
        auto track = platform::JSONAdapter::modelOfClass<rider::RQMusicTrack>(data);
        if (track)
            FUZZ_CHECK((*track)->provider() <= 1, "a track of a provider that has no value");
    });
    // Each line is one frame.
    std::size_t start = 0;
    // With "<=" the text after a final newline is handled too: "a\n" gives the lines "a" and "",
    // and empty input gives one empty line. At the end, start becomes size + 1, which ends the
    // loop.
    while (start <= input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos)
            end = input.size();
        const std::string line(input.substr(start, end - start));
        auto frame = platform::parseRealtimeFrame(line);
        if (frame) {
            FUZZ_CHECK(!frame->event.empty(), "a frame without event name");
            auto again = platform::parseRealtimeFrame(platform::realtimeFrameText(frame->event, frame->channel, frame->data));
            FUZZ_CHECK(again && again->event == frame->event && again->channel == frame->channel
                    && platform::jsonEqual(again->data, frame->data),
                "a frame that does not read back as written");
            (void)platform::realtimeEventData(frame->data);
        }
        client->receiveTextForTesting(line);
        FUZZ_CHECK(!client->socketId() || !client->socketId()->empty(), "an empty socket id");
        start = end + 1;
    }
    // Received frames may have set a socket id by now, yet sending must still be refused, as no
    // connection was opened.
    FUZZ_CHECK(!client->sendText("{}"), "a frame sent without a connection");
    return 0;
}

} // namespace tavo::fuzz
