#pragma once

// The trip's private channel to the vehicle's music player on the realtime publish/subscribe
// service: "private-trip-<trip id>", authorized by the dispatch server with the rider's token.
// Creating it connects and subscribes; releasing it disconnects. The connection follows the
// network (a reachability notifier of the service's host) and every send first asks to connect.
// Events are numbers that a subclass's transformers name; without them nothing is sent or heard.
// Main thread only.
//
//   auto channel = RQMusicControlChannelRider::create(tripID, token);   // the subclass names events
//   channel->sendEventName("client-skipNext", std::nullopt);           // sent as {} data
//
// A send goes out only while the WebSocket is open and the channel subscribed; otherwise it is
// dropped: there is no queue and no retry.

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/model/ModelBase.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Reachability;
class RealtimeChannel;
class RealtimeClient;
class RealtimeClientDelegate;
}

namespace rider {

// Events the rider's application sends.
enum RQMusicRiderEvent : std::uint64_t {
    RQMusicRiderEventSkipNext = 0,
    RQMusicRiderEventSkipPrevious = 1,
    RQMusicRiderEventPlayURI = 2,
    RQMusicRiderEventSetPlaying = 3,
    RQMusicRiderEventSetShuffle = 4,
};

// Events the vehicle's player sends.
enum RQMusicDriverEvent : std::uint64_t {
    RQMusicDriverEventChangedTrack = 0,
    RQMusicDriverEventChangedPlaying = 1,
    RQMusicDriverEventChangedShuffle = 2,
};

class RQMusicControlChannel : public platform::ModelBase<RQMusicControlChannel, platform::Model> {
public:
    // An event number to the name that goes on the wire; none for a number without one.
    using EventTransformer = std::function<std::optional<std::string>(std::uint64_t)>;
    using EventBlock = std::function<void(const platform::Json& data)>;

    // The realtime service: its WebSocket URL ("wss://host") and the application key (20 lowercase
    // hexadecimal characters). The service's own by default; a test or the sandbox sets another.
    static constexpr const char* kDefaultRealtimeServiceURL = "wss://realtime.tavo.com";
    static constexpr const char* kDefaultRealtimeApplicationKey = "9d4b7e2a0c6f1b8e3a5d";
    static void setRealtimeService(std::string serviceURL, std::string applicationKey);
    static std::string realtimeServiceURL();
    static std::string realtimeApplicationKey();

    static std::shared_ptr<RQMusicControlChannel> create(const std::string& tripID, const std::string& authToken);
    ~RQMusicControlChannel() override;
    static const platform::ModelClass& staticModelClass();

    const std::string& tripID() const { return m_tripID; }
    const std::shared_ptr<platform::RealtimeClient>& client() const { return m_client; }
    const std::shared_ptr<platform::RealtimeChannel>& channel() const { return m_channel; }
    const std::shared_ptr<platform::Reachability>& reachability() const { return m_reachability; }
    const EventTransformer& sendEventTransformer() const { return m_sendEventTransformer; }
    void setSendEventTransformer(EventTransformer transformer) { m_sendEventTransformer = std::move(transformer); }
    const EventTransformer& bindEventTransformer() const { return m_bindEventTransformer; }
    void setBindEventTransformer(EventTransformer transformer) { m_bindEventTransformer = std::move(transformer); }

    // Asks to connect, then triggers the event on the channel (RQRealtimeChannelEvents.h).
    void sendEventName(const std::string& eventName, const std::optional<platform::Json>& data);
    void sendEvent(std::uint64_t riderEvent, const std::optional<platform::Json>& data);
    void bindToEvent(std::uint64_t driverEvent, EventBlock block);

    static std::optional<std::string> eventNameForRiderEvent(std::uint64_t);
    static std::optional<std::string> eventNameForDriverEvent(std::uint64_t);

protected:
    RQMusicControlChannel();
    // The initializer's steps: the client, connecting, the subscription and the reachability.
    void initWithTripID(const std::string& tripID, const std::string& authToken);

private:
    void authorize(const std::shared_ptr<platform::RealtimeChannel>&);
    void _reachabilityChanged();

    std::string m_tripID;
    std::string m_authToken;
    std::shared_ptr<platform::RealtimeClientDelegate> m_clientDelegate;
    std::shared_ptr<platform::RealtimeClient> m_client;
    std::shared_ptr<platform::RealtimeChannel> m_channel;
    std::shared_ptr<platform::Reachability> m_reachability;
    EventTransformer m_sendEventTransformer;
    EventTransformer m_bindEventTransformer;
    platform::ObserverToken m_reachabilityObserver;
};

} // namespace rider
