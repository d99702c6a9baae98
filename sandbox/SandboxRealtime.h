#pragma once

// The sandbox's realtime publish/subscribe service on 127.0.0.1 (protocol version 7 over
// WebSocket), and the dispatch server's authorization of its private channels:
//
//   - a connection to "/app/<kApplicationKey>?protocol=7" is established with a new socket id and
//     an activity time-out; another key or protocol is closed with 4001 or 4007;
//   - "pusher:subscribe" to a private channel needs "auth" = "<key>:<HMAC-SHA256 of
//     'socket_id:channel' with the service's own secret, in hex>"; a wrong one is answered with a
//     "pusher:error" 4009 and no subscription;
//   - client events ("client-...") of a subscribed connection are relayed to the channel's other
//     subscribers, never back; an unsubscribed sender gets a "pusher:error" instead;
//   - on each "private-trip-..." channel the vehicle's player answers the rider's commands
//     ("client-skipNext", "client-skipPrev", "client-playURI", "client-setPlaying",
//     "client-setShuffle") with "client-changedTrack", "client-changedPlaying" and
//     "client-changedShuffle" to every subscriber, their data as JSON text, as the service sends it;
//   - "pusher:ping" is answered with "pusher:pong".
//
//   GET /qtunes/auth_private_channel?channel_name=C&socket_id=S   with "x-tavo-token" of a known
//       rider: {"auth": "..."}; an unknown or missing token: 401; a channel that is not private or
//       a missing socket id: 400.
//
// Controls for tests and a person at the sandbox: silence (pings unanswered), dropped connections,
// closing with a code, raw frames, a forced authorization answer. Every member is thread-safe.

#include "platform/foundation/Json.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace httplib {
class Server;
}

namespace tavo::sandbox {

inline constexpr const char* kRealtimeAuthorizationPath = "/qtunes/auth_private_channel";

// The vehicle's player on one channel.
struct VehiclePlayerState {
    int trackIndex { 0 };
    bool playing { false };
    bool shuffling { false };
    std::string playedURI; // The last "client-playURI", empty before one.
};

class SandboxRealtime {
public:
    static constexpr const char* kApplicationKey = "5e1f0a9c3b7d2e4f6a8c";

    SandboxRealtime();
    ~SandboxRealtime(); // Stops.
    SandboxRealtime(const SandboxRealtime&) = delete;
    SandboxRealtime& operator=(const SandboxRealtime&) = delete;

    // Listens on 127.0.0.1:`port` (0: an ephemeral one); throws std::runtime_error when taken.
    void start(int port = 0);
    void stop();
    int port() const;
    // "ws://127.0.0.1:PORT": where a client connects, before "/app/<key>".
    std::string serviceURL() const;

    // The authorization endpoint on the dispatch server; `knowsRider` says whether a token is a
    // rider's.
    void install(httplib::Server&, std::function<bool(const std::string& token)> knowsRider);
    // "<key>:<signature>" for that socket and channel.
    std::string authorization(const std::string& socketId, const std::string& channelName) const;

    // The activity time-out the service announces (seconds).
    void setActivityTimeout(int seconds);
    // When false, pings go unanswered, as on a stalled connection.
    void setAnswersPings(bool);
    // An answer the authorization endpoint gives in place of the signed one (status 200); none
    // restores the signature.
    void setAuthorizationOverride(std::optional<platform::Json> answer);
    void setVehiclePlayerEnabled(bool);

    void dropConnections();
    void closeConnections(int code, const std::string& reason);
    void sendTextToAll(const std::string& text);
    void sendBinaryToAll(const std::string& bytes);
    // Sends an event on a channel to its subscribers, its data as given.
    void publish(const std::string& channel, const std::string& event, const platform::Json& data);

    // What the clients sent, every text frame in order.
    std::vector<std::string> receivedFrames() const;
    // Connections established so far, and open now.
    int connectionsEstablished() const;
    int openConnections() const;
    // Subscribers of a channel now.
    int subscriberCount(const std::string& channel) const;
    int authorizationRequests() const;
    std::optional<VehiclePlayerState> vehiclePlayer(const std::string& channel) const;
    void reset();

    struct Impl;

private:
    std::shared_ptr<Impl> m_impl;
};

} // namespace tavo::sandbox
