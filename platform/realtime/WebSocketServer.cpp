/*
 * Accepts WebSocket clients on loopback and runs each as a session whose state changes on the one
 * thread running the io_context, so nothing here takes a lock. A session reads the HTTP request,
 * completes the upgrade, then keeps a read pending while its outbox drains one frame at a time.
 * Calls on a connection are posted to that thread and find the session by id. Failures, closings
 * and drops meet in ended(), which takes the session out of the table and reports it.
 */
#include "platform/realtime/WebSocketServer.h"

#include "platform/realtime/WebSocketConnection.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>
#include <map>
#include <stdexcept>
#include <thread>

namespace platform {

namespace beast = boost::beast;
namespace asio = boost::asio;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// One accepted connection; its handlers hold it, the server's table finds it by id.
class WebSocketServerSession : public std::enable_shared_from_this<WebSocketServerSession> {
public:
    WebSocketServerSession(WebSocketServer::Impl& server, WebSocketServer::ConnectionId id, tcp::socket socket)
        : m_server(server)
        , m_id(id)
        , m_ws(std::move(socket))
    {
    }

    void start(std::size_t maxMessageBytes);
    void send(std::string bytes, bool text);
    void close(int code, std::string reason);
    void drop();

private:
    void read();
    void write();
    void ended(int code, std::string reason);

    WebSocketServer::Impl& m_server;
    WebSocketServer::ConnectionId m_id;
    websocket::stream<beast::tcp_stream> m_ws;
    beast::flat_buffer m_readBuffer;
    beast::flat_buffer m_requestBuffer;
    beast::http::request<beast::http::string_body> m_request;
    // Bytes with their text flag. The front entry is the frame being written; a deque keeps it in
    // place while others are appended.
    std::deque<std::pair<std::string, bool>> m_outbox;
    bool m_writing { false };
    bool m_open { false };
    // Set by close(); from then on send() drops and write() starts nothing, so frames still
    // waiting in the outbox are not sent.
    bool m_closing { false };
    bool m_ended { false };
};

} // namespace

struct WebSocketServer::Impl {
    asio::io_context ioc;
    tcp::acceptor acceptor { ioc };
    Events events;
    std::size_t maxMessageBytes { 0 };
    ConnectionId nextId { 1 };
    std::map<ConnectionId, std::shared_ptr<WebSocketServerSession>> sessions; // The server's thread only.
    std::thread thread;
    int port { 0 };

    void accept()
    {
        acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
            if (ec)
                return; // Stopped.
            socket.set_option(tcp::no_delay(true));
            const ConnectionId id = nextId++;
            auto session = std::make_shared<WebSocketServerSession>(*this, id, std::move(socket));
            sessions.emplace(id, session);
            session->start(maxMessageBytes);
            accept();
        });
    }

    // The id is looked up when the posted work runs, so a connection that ended in between is
    // skipped. The lambda is mutable because `f` may move its captured string out.
    template <class F> void onSession(ConnectionId id, F&& f)
    {
        asio::post(ioc, [this, id, f = std::forward<F>(f)]() mutable {
            auto found = sessions.find(id);
            if (found != sessions.end())
                f(*found->second);
        });
    }
};

void WebSocketServerSession::start(std::size_t maxMessageBytes)
{
    m_ws.read_message_max(maxMessageBytes);
    m_ws.auto_fragment(false);
    // The request first, to hand its target to the service.
    beast::http::async_read(m_ws.next_layer(), m_requestBuffer, m_request,
        [self = shared_from_this()](beast::error_code ec, std::size_t) {
            // m_open is still false on both failure paths here, so ended() removes the session
            // without a `closed` event.
            if (ec)
                return self->ended(kWebSocketCloseAbnormal, ec.message());
            self->m_ws.async_accept(self->m_request, [self](beast::error_code ec) {
                if (ec)
                    return self->ended(kWebSocketCloseAbnormal, ec.message());
                // Set before the event so that a sendText from `opened` starts its write at once.
                // The write() below sends what was queued before the upgrade finished, and returns
                // if a write is already running.
                self->m_open = true;
                if (self->m_server.events.opened)
                    self->m_server.events.opened(self->m_id, std::string(self->m_request.target()));
                self->read();
                self->write();
            });
        });
}

void WebSocketServerSession::read()
{
    m_ws.async_read(m_readBuffer, [self = shared_from_this()](beast::error_code ec, std::size_t) {
        if (ec == websocket::error::closed) {
            const auto& reason = self->m_ws.reason();
            // A close frame without a code is reported as 1000; a peer closing with 4001 is
            // reported as 4001.
            return self->ended(reason.code == websocket::close_code::none ? kWebSocketCloseNormal : static_cast<int>(reason.code),
                std::string(reason.reason.c_str()));
        }
        if (ec)
            return self->ended(ec == websocket::error::message_too_big ? kWebSocketCloseTooBig : kWebSocketCloseAbnormal, ec.message());
        if (self->m_ws.got_text() && self->m_server.events.textReceived)
            self->m_server.events.textReceived(self->m_id, beast::buffers_to_string(self->m_readBuffer.data()));
        // The event got its own copy. Left in the buffer, the bytes would precede the next
        // message: "ab" then "c" would arrive as "abc".
        self->m_readBuffer.consume(self->m_readBuffer.size());
        self->read();
    });
}

void WebSocketServerSession::send(std::string bytes, bool text)
{
    if (m_ended || m_closing)
        return;
    m_outbox.emplace_back(std::move(bytes), text);
    write();
}

void WebSocketServerSession::write()
{
    // Beast allows one write at a time, so a frame waits for m_writing to clear; the handler below
    // calls write() again until the outbox is empty.
    if (!m_open || m_writing || m_closing || m_outbox.empty())
        return;
    m_writing = true;
    m_ws.text(m_outbox.front().second);
    m_ws.async_write(asio::buffer(m_outbox.front().first), [self = shared_from_this()](beast::error_code ec, std::size_t) {
        self->m_writing = false;
        // The frame in flight stays queued until here: its buffer is the write's.
        if (ec || self->m_ended) {
            self->m_outbox.clear();
            return;
        }
        self->m_outbox.pop_front();
        self->write();
    });
}

void WebSocketServerSession::close(int code, std::string reason)
{
    if (m_ended || m_closing)
        return;
    // Before the upgrade completes there is no WebSocket to send a close frame on.
    if (!m_open)
        return drop();
    m_closing = true;
    websocket::close_reason why(static_cast<websocket::close_code>(code));
    // A close frame has room for 123 bytes of reason, so a 200-byte one is cut to its first 123.
    why.reason.assign(reason.substr(0, why.reason.max_size()).c_str());
    m_ws.async_close(why, [self = shared_from_this()](beast::error_code ec) {
        // Success is not reported here: the pending read ends with error::closed when the peer
        // answers, and calls ended() with the peer's code.
        if (ec)
            self->ended(kWebSocketCloseAbnormal, ec.message());
    });
}

void WebSocketServerSession::drop()
{
    beast::error_code ignored;
    beast::get_lowest_layer(m_ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(m_ws).socket().close(ignored);
    // Runs before the handlers that closing the socket cancels, so their later calls to ended() do
    // nothing.
    ended(kWebSocketCloseAbnormal, "dropped");
}

void WebSocketServerSession::ended(int code, std::string reason)
{
    if (m_ended)
        return;
    m_ended = true;
    const bool wasOpen = m_open;
    m_open = false;
    // A write in flight still points into the front string, so its handler clears the outbox
    // instead.
    if (!m_writing)
        m_outbox.clear();
    // Erasing the table entry may release the last reference, since onSession() hands out a plain
    // one; this keeps the object alive for the event below.
    auto keep = shared_from_this();
    m_server.sessions.erase(m_id);
    if (wasOpen && m_server.events.closed)
        m_server.events.closed(m_id, code, std::move(reason));
}

WebSocketServer::WebSocketServer(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

std::unique_ptr<WebSocketServer> WebSocketServer::start(Events events, int port, std::size_t maxMessageBytes)
{
    auto impl = std::make_unique<Impl>();
    impl->events = std::move(events);
    impl->maxMessageBytes = maxMessageBytes;
    beast::error_code ec;
    const tcp::endpoint where(asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port));
    impl->acceptor.open(where.protocol(), ec);
    if (!ec)
        impl->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec)
        impl->acceptor.bind(where, ec);
    if (!ec)
        impl->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        throw std::runtime_error("WebSocket server: cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + ec.message());
    impl->port = impl->acceptor.local_endpoint().port();
    Impl* raw = impl.get();
    // The accept is queued before the thread starts, as run() returns at once when it has no work.
    // The raw pointer stays valid because only the unique_ptr moves, not the Impl.
    raw->accept();
    raw->thread = std::thread([raw] { raw->ioc.run(); });
    return std::unique_ptr<WebSocketServer>(new WebSocketServer(std::move(impl)));
}

WebSocketServer::~WebSocketServer()
{
    // Posted so that the table is touched on its own thread. join() then waits for that thread, so
    // the server must be destroyed from another one.
    asio::post(m_impl->ioc, [impl = m_impl.get()] {
        beast::error_code ignored;
        impl->acceptor.close(ignored);
        impl->events = {};
        // ended() erases from impl->sessions, which would invalidate the iterator of a loop over
        // it; the loop walks a moved-out map instead.
        auto sessions = std::move(impl->sessions);
        for (auto& [id, session] : sessions)
            session->drop();
        // The dropped sessions' handlers still queued go with the io_context.
        impl->ioc.stop();
    });
    if (m_impl->thread.joinable())
        m_impl->thread.join();
}

int WebSocketServer::port() const
{
    return m_impl->port;
}

void WebSocketServer::sendText(ConnectionId id, std::string text)
{
    auto send = [text = std::move(text)](WebSocketServerSession& session) mutable { session.send(std::move(text), true); };
    // An answer written from one of the server's own events starts its write at once: a turn of
    // the event loop saved on every frame the service answers.
    if (m_impl->ioc.get_executor().running_in_this_thread()) {
        if (auto found = m_impl->sessions.find(id); found != m_impl->sessions.end())
            send(*found->second);
        return;
    }
    m_impl->onSession(id, std::move(send));
}

void WebSocketServer::sendBinary(ConnectionId id, std::string bytes)
{
    m_impl->onSession(id, [bytes = std::move(bytes)](WebSocketServerSession& session) mutable { session.send(std::move(bytes), false); });
}

void WebSocketServer::close(ConnectionId id, int code, std::string reason)
{
    // Being posted, a close requested inside `opened` runs after start() has its read pending,
    // which close() relies on to learn the peer's answer.
    m_impl->onSession(id, [code, reason = std::move(reason)](WebSocketServerSession& session) mutable {
        session.close(code, std::move(reason));
    });
}

void WebSocketServer::drop(ConnectionId id)
{
    m_impl->onSession(id, [](WebSocketServerSession& session) { session.drop(); });
}

} // namespace platform
