#pragma once

// One client WebSocket (RFC 6455) on a thread of its own: text frames out, text frames and the
// closing in. `wss` verifies the server's certificate against the system's trusted authorities
// and its host name, as every request of the program does; plain `ws` is allowed to loopback only,
// so that nothing the service sends crosses a network unencrypted.
//
//   auto endpoint = platform::webSocketEndpointForURL("wss://realtime.example/app/KEY?protocol=7");
//   auto socket = platform::WebSocketConnection::open(*endpoint, {
//       .opened = [] { ... },                            // the connection's thread
//       .textReceived = [](std::string text) { ... },
//       .closed = [](int code, std::string reason) { ... } });
//   socket->sendText("{...}");                           // any thread
//
// The events run on the connection's thread, one at a time and in order; `closed` comes exactly
// once (unless the object goes first), with the peer's close code, or 1006 and the failure when
// the connection ended without a closing handshake. The destructor stops the thread without
// calling any event.

#include "platform/foundation/Result.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

struct WebSocketEndpoint {
    bool secure { true };
    std::string host;
    std::string port; // Decimal, never empty.
    std::string target; // Path and query, beginning with "/".
};

// The endpoint of a "ws://" or "wss://" URL; an error for another scheme, a URL without host, or
// "ws://" to a host other than 127.0.0.0/8, ::1 or "localhost".
Result<WebSocketEndpoint> webSocketEndpointForURL(std::string_view url);
// Whether `host` names this machine (127.0.0.0/8, ::1, "localhost").
bool isLoopbackHost(std::string_view host);

// The close codes the connection reports of itself.
inline constexpr int kWebSocketCloseNormal = 1000;
inline constexpr int kWebSocketCloseAbnormal = 1006; // No closing handshake: dropped, refused, failed.
inline constexpr int kWebSocketCloseTooBig = 1009;

class WebSocketConnection {
public:
    struct Events {
        std::function<void()> opened;
        std::function<void(std::string)> textReceived;
        // A binary frame, which no text protocol expects: only its size.
        std::function<void(std::size_t)> binaryReceived;
        std::function<void(int code, std::string reason)> closed;
    };
    struct Options {
        // A longer message ends the connection with 1009.
        std::size_t maxMessageBytes { 256 * 1024 };
        // Resolving, connecting and both handshakes, in real time: the network's own time.
        std::chrono::milliseconds handshakeTimeout { 20000 };
    };

    static std::unique_ptr<WebSocketConnection> open(WebSocketEndpoint, Events, Options);
    static std::unique_ptr<WebSocketConnection> open(WebSocketEndpoint endpoint, Events events)
    {
        return open(std::move(endpoint), std::move(events), Options {});
    }
    ~WebSocketConnection();
    WebSocketConnection(const WebSocketConnection&) = delete;
    WebSocketConnection& operator=(const WebSocketConnection&) = delete;

    // Queues one text frame; frames go out in the order queued. Dropped once closing. Any thread.
    void sendText(std::string text);
    // Starts the closing handshake; `closed` follows. Any thread.
    void close(int code, std::string reason);
    // Ends the connection at once without a closing handshake, as a network failure would. Any
    // thread; `closed` follows with 1006.
    void abort();

    struct Impl;

private:
    explicit WebSocketConnection(std::shared_ptr<Impl>);
    std::shared_ptr<Impl> m_impl;
};

} // namespace platform
