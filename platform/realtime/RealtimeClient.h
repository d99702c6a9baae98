#pragma once

// A client of the realtime publish/subscribe service (protocol version 7) over one WebSocket:
// connects to "<service URL>/app/<application key>?protocol=7&...", learns its socket id, keeps
// its channels subscribed across reconnections (each new connection authorizes private channels
// again), answers and sends pings, and reconnects as the service's close code says. The WebSocket
// runs on a thread of its own; every event, callback and block comes on the main run loop. Main
// thread only.
//
//   auto client = platform::RealtimeClient::create("wss://realtime.example", "0123456789abcdef0123", delegate);
//   client->connect();
//   auto channel = client->subscribe("private-trip-42", authorize);    // RealtimeChannel.h
//
// Connection policy:
//   - after activityTimeout() without a frame from the service the client sends a ping; without any
//     frame kPongTimeout later it drops the connection and connects again at once;
//   - close codes 4000-4099 end the connection for good (the service refuses the client as it is);
//     4100-4199 reconnect after a back-off (1 s, doubling to 32 s); 4200-4299 reconnect at once;
//     any other end (a dropped network, a normal close by the service) reconnects after the back-off;
//   - disconnect() ends the connection and reconnects no more, until connect().
// Time-outs and back-offs run on the platform clock.

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class RealtimeChannel;
class RealtimeClient;
class Timer;
class WebSocketConnection;

// What a client tells its delegate; every operation is optional.
class RealtimeClientDelegate {
public:
    virtual ~RealtimeClientDelegate() = default;
    virtual void realtimeClientDidConnect(RealtimeClient&, const std::string& socketId) { (void)socketId; }
    virtual void realtimeClientDidDisconnect(RealtimeClient&, int code, const std::string& reason)
    {
        (void)code;
        (void)reason;
    }
    // A "pusher:error" or "pusher:subscription_error" of the service.
    virtual void realtimeClientDidReceiveError(RealtimeClient&, const std::string& message, std::optional<int> code)
    {
        (void)message;
        (void)code;
    }
};

class RealtimeClient final : public Object {
public:
    enum class ReadyState { Connecting = 0, Open = 1, Closing = 2, Closed = 3 };

    static constexpr Duration kDefaultActivityTimeout = std::chrono::seconds(120);
    static constexpr Duration kPongTimeout = std::chrono::seconds(30);
    static constexpr Duration kFirstBackOff = std::chrono::seconds(1);
    static constexpr Duration kLongestBackOff = std::chrono::seconds(32);

    // `serviceURL`: "wss://host[:port]" (or "ws://" on loopback); the delegate is held weakly.
    static std::shared_ptr<RealtimeClient> create(
        std::string serviceURL, std::string applicationKey, std::weak_ptr<RealtimeClientDelegate> delegate = {});
    struct Passkey {
    private:
        friend class RealtimeClient;
        Passkey() = default;
    };
    RealtimeClient(Passkey, std::string serviceURL, std::string applicationKey, std::weak_ptr<RealtimeClientDelegate>);
    ~RealtimeClient() override;

    const std::string& applicationKey() const { return m_applicationKey; }
    // The WebSocket URL the client connects to.
    std::string connectionURL() const;

    // Whether the client disconnects by itself when the application goes to the background (and
    // connects again when it comes back); on at first.
    void setDisconnectsInBackground(bool);
    bool disconnectsInBackground() const { return m_disconnectsInBackground; }

    // Nothing while connecting or connected.
    void connect();
    void disconnect();

    // The channel of that name, made and subscribed when it is new; `authorize` is called for a
    // private channel on every new connection (an existing channel keeps its block).
    std::shared_ptr<RealtimeChannel> subscribe(const std::string& channelName, std::function<void(const std::shared_ptr<RealtimeChannel>&)> authorize = {});
    void unsubscribe(const std::string& channelName);
    std::shared_ptr<RealtimeChannel> channelNamed(const std::string& channelName) const;

    ReadyState readyState() const { return m_readyState; }
    // The socket id of the current connection, once the service gave it.
    const std::optional<std::string>& socketId() const { return m_socketId; }
    Duration activityTimeout() const { return m_activityTimeout; }
    // How many times the service established a connection with this client.
    int connectionCount() const { return m_connectionCount; }

    // Sends one text frame when the WebSocket is open; false (nothing sent) otherwise.
    bool sendText(std::string text);

    // Handles `text` as a frame of the current connection, as if the service had sent it (the
    // fuzz target's way in, without a socket).
    void receiveTextForTesting(const std::string& text);

private:
    friend class RealtimeChannel;
    void sendFrame(std::string_view event, const std::optional<std::string>& channel, const Json& data);
    void subscribeChannel(RealtimeChannel&, const Json& data);

    void openConnection();
    void connectionOpened(std::uint64_t generation);
    void textReceived(std::uint64_t generation, const std::string& text);
    void binaryReceived(std::uint64_t generation, std::size_t size);
    void connectionClosed(std::uint64_t generation, int code, const std::string& reason);
    void handleFrame(const std::string& event, const std::optional<std::string>& channel, const Json& data);
    void connectionEstablished(const Json& data);
    void reportError(const Json& data);
    void noteActivity();
    void activityTimerFired();
    void pongTimedOut();
    void scheduleReconnection(Duration delay);
    void cancelTimers();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

    std::string m_serviceURL;
    std::string m_applicationKey;
    std::weak_ptr<RealtimeClientDelegate> m_delegate;
    std::map<std::string, std::shared_ptr<RealtimeChannel>> m_channels;
    std::unique_ptr<WebSocketConnection> m_connection;
    std::uint64_t m_generation { 0 }; // Events of older connections are ignored.
    ReadyState m_readyState { ReadyState::Closed };
    std::optional<std::string> m_socketId;
    bool m_wantsConnection { false };
    bool m_disconnectsInBackground { true };
    bool m_backgroundDisconnected { false };
    int m_connectionCount { 0 };
    int m_failedAttempts { 0 };
    Duration m_activityTimeout { kDefaultActivityTimeout };
    TimePoint m_lastActivity {};
    std::shared_ptr<Timer> m_activityTimer;
    std::shared_ptr<Timer> m_pongTimer;
    std::shared_ptr<Timer> m_reconnectTimer;
    ObserverToken m_backgroundObserver;
    ObserverToken m_foregroundObserver;
};

} // namespace platform
