/*
 * Runs one client WebSocket, plain or over TLS, on an io_context with a thread of its own, and
 * turns URLs into endpoints for it. The public methods only post work to that thread, so the
 * connection state needs no lock. A connection passes through name lookup, TCP connect, an
 * optional TLS handshake and the WebSocket handshake, each step started by the handler of the one
 * before; then a read loop and a queue of outgoing texts run side by side. Failures and closes end
 * in fail, which reports the closed event once. Events are called on the socket thread.
 */
#include "platform/realtime/WebSocketConnection.h"

#include "platform/foundation/AsciiCase.h"
#include "platform/foundation/Url.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <arpa/inet.h>

#include <atomic>
#include <deque>
#include <optional>
#include <thread>

namespace platform {

namespace beast = boost::beast;
namespace asio = boost::asio;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

// Judges the text alone, with no name lookup: "localhost" in any case, an IPv4 address whose first
// byte is 127, or the IPv6 address ::1, with or without brackets. Another name that happens to
// resolve to this machine does not count.
bool isLoopbackHost(std::string_view host)
{
    if (equalIgnoringAsciiCase(host, "localhost"))
        return true;
    std::string bare(host);
    if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']')
        bare = bare.substr(1, bare.size() - 2);
    in_addr v4 {};
    // s_addr is in network byte order; after ntohl the first byte is the highest, so 0x7F000001 >>
    // 24 gives 127.
    if (::inet_pton(AF_INET, bare.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6 {};
    return ::inet_pton(AF_INET6, bare.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

Result<WebSocketEndpoint> webSocketEndpointForURL(std::string_view text)
{
    auto url = Url::parse(text);
    if (!url || url->host().empty())
        return platformError(kPlatformErrorMalformed, "not a WebSocket URL: " + std::string(text));
    WebSocketEndpoint endpoint;
    if (url->scheme() == "wss")
        endpoint.secure = true;
    else if (url->scheme() == "ws")
        endpoint.secure = false;
    else
        return platformError(kPlatformErrorMalformed, "not a WebSocket scheme: " + url->scheme());
    endpoint.host = url->host();
    // Brackets belong to the URL syntax; the resolver takes the bare IPv6 address, so "[::1]"
    // becomes "::1".
    if (endpoint.host.size() > 2 && endpoint.host.front() == '[')
        endpoint.host = endpoint.host.substr(1, endpoint.host.size() - 2);
    // Plain text is accepted only when it does not leave this machine, so "ws" to any other host
    // is an error here, before a socket is made.
    if (!endpoint.secure && !isLoopbackHost(endpoint.host))
        return platformError(kPlatformErrorUnavailable,
            "unencrypted WebSocket refused to a host off this machine: " + url->host() + "; use wss");
    // Kept as text because the resolver takes the port as a service string. Without one in the URL
    // it is 443 for wss and 80 for ws.
    endpoint.port = std::to_string(url->port().value_or(endpoint.secure ? 443 : 80));
    endpoint.target = url->path().empty() ? "/" : url->path();
    if (url->query())
        endpoint.target += "?" + *url->query();
    return endpoint;
}

// Once the thread runs, its handlers alone use this state until the destructor has joined it.
// Members are destroyed in reverse order, so the TLS context outlives the stream built on it.
struct WebSocketConnection::Impl {
    using PlainStream = websocket::stream<beast::tcp_stream>;
    using SecureStream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

    // Declared first: destroyed last, after every object that uses it.
    asio::io_context ioc;
    WebSocketEndpoint endpoint;
    Events events;
    Options options;
    ssl::context tls { ssl::context::tls_client };
    tcp::resolver resolver { ioc };
    // At most one of the two streams exists, chosen by endpoint.secure once the name is resolved;
    // until then both are null.
    std::unique_ptr<PlainStream> plain;
    std::unique_ptr<SecureStream> secure;
    beast::flat_buffer buffer;
    // While writing is true, the front text is the one being sent and must stay where it is.
    std::deque<std::string> outbox;
    bool writing { false };
    bool isOpen { false };
    bool closing { false };
    // Set once and never cleared. Handlers that were already queued when the connection ended test
    // it and do nothing.
    bool finished { false };
    std::thread thread;

    Impl(WebSocketEndpoint e, Events ev, Options o)
        : endpoint(std::move(e))
        , events(std::move(ev))
        , options(o)
    {
        // The same trust as the program's HTTPS requests: the system's authorities, the peer's
        // certificate and name always checked, nothing older than TLS 1.2.
        tls.set_default_verify_paths();
        tls.set_verify_mode(ssl::verify_peer);
        tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3
            | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
    }

    // The block must compile for both stream types, hence the generic lambdas at its callers.
    // Before a stream exists it is not called.
    template <class F> void withStream(F&& f)
    {
        if (secure)
            f(*secure);
        else if (plain)
            f(*plain);
    }

    // The TCP layer under whichever stream is in use, for time limits and for closing the socket;
    // null until the name is resolved.
    beast::tcp_stream* lowest()
    {
        if (secure)
            return &beast::get_lowest_layer(*secure);
        if (plain)
            return &beast::get_lowest_layer(*plain);
        return nullptr;
    }

    // Handlers capture a plain this: the destructor stops the loop and joins the thread before the
    // Impl goes, so none of them runs after it.
    void start()
    {
        resolver.async_resolve(endpoint.host, endpoint.port,
            [this](beast::error_code ec, const tcp::resolver::results_type& results) { onResolve(ec, results); });
    }

    void onResolve(beast::error_code ec, const tcp::resolver::results_type& results)
    {
        // An abort can come while a finished lookup waits in the queue with a success; without
        // this test the connection would go on after its end was reported.
        if (finished)
            return;
        if (ec)
            return fail(kWebSocketCloseAbnormal, "could not resolve " + endpoint.host + ": " + ec.message());
        if (endpoint.secure)
            secure = std::make_unique<SecureStream>(ioc, tls);
        else
            plain = std::make_unique<PlainStream>(ioc);
        // One deadline for all that follows: TCP connect, TLS and WebSocket handshake share it
        // until expires_never() lifts it.
        lowest()->expires_after(options.handshakeTimeout);
        lowest()->async_connect(results,
            [this](beast::error_code ec, const tcp::endpoint&) { onConnect(ec); });
    }

    void onConnect(beast::error_code ec)
    {
        if (finished)
            return;
        if (ec)
            return fail(kWebSocketCloseAbnormal, "could not connect to " + endpoint.host + ": " + ec.message());
        // Frames here are small; without this the system may hold one back to join it with the
        // next.
        lowest()->socket().set_option(tcp::no_delay(true));
        if (!secure)
            return startWebSocketHandshake();
        auto& stream = secure->next_layer();
        // Sent in the TLS greeting so that a server with several names can choose its certificate.
        // Like the name check below, it must be set before the handshake starts.
        if (!::SSL_set_tlsext_host_name(stream.native_handle(), endpoint.host.c_str()))
            return fail(kWebSocketCloseAbnormal, "could not name the TLS server " + endpoint.host);
        stream.set_verify_callback(ssl::host_name_verification(endpoint.host));
        stream.async_handshake(ssl::stream_base::client, [this](beast::error_code ec) {
            if (finished)
                return;
            if (ec)
                return fail(kWebSocketCloseAbnormal, "TLS handshake with " + endpoint.host + " failed: " + ec.message());
            startWebSocketHandshake();
        });
    }

    void startWebSocketHandshake()
    {
        withStream([this](auto& ws) {
            // A longer incoming message fails the read with message_too_big, which ended() turns
            // into its own close code.
            ws.read_message_max(options.maxMessageBytes);
            ws.auto_fragment(false);
            ws.set_option(websocket::stream_base::decorator([](websocket::request_type& request) {
                request.set(beast::http::field::user_agent, "tavo-realtime");
            }));
            ws.async_handshake(endpoint.host, endpoint.target, [this](beast::error_code ec) {
                if (finished)
                    return;
                if (ec)
                    return fail(kWebSocketCloseAbnormal, "WebSocket handshake with " + endpoint.host + " failed: " + ec.message());
                // From here on the protocol's own pings judge the connection.
                lowest()->expires_never();
                isOpen = true;
                if (events.opened)
                    events.opened();
                // The read loop starts first; write() then sends the texts that were queued before
                // the connection opened.
                read();
                write();
            });
        });
    }

    // One read is in progress at a time, and its handler starts the next. It must keep running
    // even when nobody expects data, since it also handles the peer's control frames and notices
    // the end of the connection.
    void read()
    {
        withStream([this](auto& ws) {
            ws.async_read(buffer, [this, &ws](beast::error_code ec, std::size_t) {
                if (ec)
                    return ended(ws, ec);
                if (ws.got_text()) {
                    if (events.textReceived)
                        events.textReceived(beast::buffers_to_string(buffer.data()));
                } else if (events.binaryReceived) {
                    events.binaryReceived(buffer.size());
                }
                // The next read appends to the buffer: without this, a message of 5 bytes after
                // one of 10 would be delivered as 15.
                buffer.consume(buffer.size());
                read();
            });
        });
    }

    // A stream allows one write at a time, so this returns while one is running and the handler
    // calls it again for the next text. Texts therefore go out in the order they were queued.
    void write()
    {
        if (!isOpen || writing || closing || outbox.empty())
            return;
        writing = true;
        withStream([this](auto& ws) {
            ws.text(true);
            // The write uses the string in place. Adding to the back of a deque leaves references
            // to its elements valid, so sendText may queue more meanwhile.
            ws.async_write(asio::buffer(outbox.front()), [this](beast::error_code ec, std::size_t) {
                writing = false;
                // The frame in flight stays queued until here: its buffer is the write's.
                if (ec || finished || closing) {
                    outbox.clear();
                    return; // The read in progress reports the end.
                }
                outbox.pop_front();
                write();
            });
        });
    }

    // Translates the end of the read loop. A close frame gives the peer's code and reason, and one
    // without a code counts as a normal close. A failure other than an oversized message is
    // reported as abnormal.
    template <class Stream> void ended(Stream& ws, beast::error_code ec)
    {
        if (ec == websocket::error::closed) {
            const auto& reason = ws.reason();
            return fail(reason.code == websocket::close_code::none ? kWebSocketCloseNormal : static_cast<int>(reason.code),
                std::string(reason.reason.c_str()));
        }
        if (ec == websocket::error::message_too_big)
            return fail(kWebSocketCloseTooBig, "message too big");
        fail(kWebSocketCloseAbnormal, ec.message());
    }

    void fail(int code, std::string reason)
    {
        if (finished)
            return;
        // Set before the socket is closed: closing it cancels the operations in progress, and
        // their handlers must already find the connection finished.
        finished = true;
        isOpen = false;
        // A write in progress still reads from the front text; its own handler clears the queue.
        if (!writing)
            outbox.clear();
        if (auto* tcpStream = lowest()) {
            beast::error_code ignored;
            tcpStream->socket().close(ignored);
        }
        if (events.closed)
            events.closed(code, std::move(reason));
    }

    void closeGracefully(int code, std::string reason)
    {
        if (finished || closing)
            return;
        // Before the WebSocket handshake is done there is no peer to send a close frame to, so the
        // attempt is simply abandoned.
        if (!isOpen)
            return abortNow("closed before it opened");
        // From here on write() starts nothing new and sendText drops its text, so no text follows
        // the close frame.
        closing = true;
        if (!writing)
            outbox.clear();
        withStream([this, code, &reason](auto& ws) {
            websocket::close_reason why(static_cast<websocket::close_code>(code));
    // A close frame has room for 123 bytes of reason, so one of 200 characters is cut to its first
    // 123. An uncut one would not fit the fixed-size string.
    why.reason.assign(reason.substr(0, why.reason.max_size()).c_str());
            ws.async_close(why, [this](beast::error_code ec) {
                // The read in progress reports the peer's answer; a failed close ends it here.
                if (ec)
                    fail(kWebSocketCloseAbnormal, ec.message());
            });
        });
    }

    void abortNow(const std::string& why)
    {
        if (finished)
            return;
        // During the name lookup there is no socket for fail() to close, so the lookup is
        // cancelled separately.
        resolver.cancel();
        fail(kWebSocketCloseAbnormal, why);
    }
};

WebSocketConnection::WebSocketConnection(std::shared_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

// Returns at once; success and failure both arrive through the events.
std::unique_ptr<WebSocketConnection> WebSocketConnection::open(WebSocketEndpoint endpoint, Events events, Options options)
{
    auto impl = std::make_shared<Impl>(std::move(endpoint), std::move(events), options);
    Impl* raw = impl.get();
    // Posted before the thread starts, because run() returns as soon as it has no work.
    asio::post(raw->ioc, [raw] { raw->start(); });
    raw->thread = std::thread([raw] { raw->ioc.run(); });
    return std::unique_ptr<WebSocketConnection>(new WebSocketConnection(std::move(impl)));
}

// Ends the loop at once without a close handshake, and raises no closed event for it. It must not
// run on the socket thread, which cannot join itself, so an event handler has to pass to another
// thread before it lets the connection go.
WebSocketConnection::~WebSocketConnection()
{
    m_impl->ioc.stop();
    if (m_impl->thread.joinable())
        m_impl->thread.join();
    // The streams go before the io_context, whose end drops the handlers still queued uncalled.
    m_impl->secure.reset();
    m_impl->plain.reset();
}

// Reports nothing back: a text that reaches the socket thread after a close or failure is dropped
// there, and one that comes before the opening waits in the queue.
void WebSocketConnection::sendText(std::string text)
{
    Impl* impl = m_impl.get();
    asio::post(impl->ioc, [impl, text = std::move(text)]() mutable {
        if (impl->finished || impl->closing)
            return;
        impl->outbox.push_back(std::move(text));
        impl->write();
    });
}

void WebSocketConnection::close(int code, std::string reason)
{
    Impl* impl = m_impl.get();
    asio::post(impl->ioc, [impl, code, reason = std::move(reason)]() mutable { impl->closeGracefully(code, std::move(reason)); });
}

// Skips the close handshake, but unlike destruction it still leads to a closed event, unless the
// end was already reported.
void WebSocketConnection::abort()
{
    Impl* impl = m_impl.get();
    asio::post(impl->ioc, [impl] { impl->abortNow("aborted"); });
}

} // namespace platform
