#pragma once

// A WebSocket (RFC 6455) server on 127.0.0.1, on a thread of its own: the other end of
// WebSocketConnection for the sandbox's services and the tests. Loopback only, without TLS.
//
//   auto server = platform::WebSocketServer::start({
//       .opened = [](platform::WebSocketServer::ConnectionId id) { ... },   // the server's thread
//       .textReceived = [&](auto id, std::string text) { server->sendText(id, text); } });
//   connect to "ws://127.0.0.1:" + std::to_string(server->port()) + "/any/path"
//
// Events run on the server's thread, one at a time; `closed` comes once per opened connection.
// Every member is thread-safe; a connection that has ended ignores what is sent to it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class WebSocketServer {
public:
    using ConnectionId = std::uint64_t;
    struct Events {
        // With the request's target (path and query) as the client asked for it.
        std::function<void(ConnectionId, std::string target)> opened;
        std::function<void(ConnectionId, std::string)> textReceived;
        std::function<void(ConnectionId, int code, std::string reason)> closed;
    };

    // Binds 127.0.0.1:`port` (0: an ephemeral one); throws std::runtime_error when it cannot.
    static std::unique_ptr<WebSocketServer> start(Events, int port = 0, std::size_t maxMessageBytes = 256 * 1024);
    ~WebSocketServer(); // Drops every connection and stops, without calling events.
    WebSocketServer(const WebSocketServer&) = delete;
    WebSocketServer& operator=(const WebSocketServer&) = delete;

    int port() const;

    void sendText(ConnectionId, std::string text);
    void sendBinary(ConnectionId, std::string bytes);
    // The closing handshake with `code`; `closed` follows.
    void close(ConnectionId, int code, std::string reason);
    // Ends the connection without a closing handshake, as a failed network would.
    void drop(ConnectionId);

    struct Impl;

private:
    explicit WebSocketServer(std::unique_ptr<Impl>);
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
