// The music channel's round trip: a rider's command (client-setPlaying) from the rider's channel
// object, through the realtime client's WebSocket thread, to the sandbox's realtime service on
// loopback, whose vehicle player answers (client-changedPlaying), back through the client's thread
// to the main run loop, the channel's binding and the observable state. The anchor is a bare
// Beast WebSocket client that writes a frame of the same size to a bare Beast echo server on
// loopback and reads it back, synchronously: the transport with nothing of ours on it.

#include "BenchSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/realtime/RealtimeChannel.h"
#include "rider/Accessories/RQMusicControlChannelRider.h"
#include "rider/Networking/RQBaseURL.h"
#include "sandbox/Sandbox.h"
#include "sandbox/SandboxRealtime.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <thread>

namespace {

namespace beast = boost::beast;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// A bare Beast echo server on 127.0.0.1, one connection, on a thread of its own.
class BareEchoServer {
public:
    BareEchoServer()
        : m_acceptor(m_ioc, tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0))
    {
        m_thread = std::thread([this] {
            try {
                tcp::socket socket = m_acceptor.accept();
                socket.set_option(tcp::no_delay(true));
                beast::websocket::stream<tcp::socket> ws(std::move(socket));
                ws.accept();
                beast::flat_buffer buffer;
                for (;;) {
                    ws.read(buffer);
                    ws.text(ws.got_text());
                    ws.write(buffer.data());
                    buffer.consume(buffer.size());
                }
            } catch (const std::exception&) {
                // The client went away: the end of the run.
            }
        });
    }
    ~BareEchoServer() { m_thread.join(); }
    unsigned short port() const { return m_acceptor.local_endpoint().port(); }

private:
    asio::io_context m_ioc;
    tcp::acceptor m_acceptor;
    std::thread m_thread;
};

void BM_RealtimeRoundTrip(benchmark::State& state)
{
    tavo::bench::TemporaryDataDirectory dataDirectory;
    tavo::sandbox::Sandbox sandbox;
    sandbox.start();
    sandbox.seedRider("BENCH-TOKEN");
    rider::RQBaseURL::sharedInstance()->setBaseURL(sandbox.baseUrl());
    rider::RQMusicControlChannel::setRealtimeService(sandbox.realtime().serviceURL(), tavo::sandbox::SandboxRealtime::kApplicationKey);
    auto music = rider::RQMusicControlChannelRider::create("BENCH", "BENCH-TOKEN");
    auto& loop = platform::RunLoop::main();
    if (!loop.runUntil([&] { return music->channel()->isSubscribed(); }, std::chrono::seconds(10)))
        throw std::runtime_error("the music channel did not subscribe");
    auto ours = [&] {
        const bool wanted = !music->isPlaying();
        music->setPlaying(wanted);
        if (!loop.runUntil([&] { return music->isPlaying() == wanted; }, std::chrono::seconds(10)))
            throw std::runtime_error("the vehicle did not answer");
    };

    BareEchoServer echo;
    asio::io_context ioc;
    tcp::socket socket(ioc);
    socket.connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), echo.port()));
    socket.set_option(tcp::no_delay(true));
    beast::websocket::stream<tcp::socket> ws(std::move(socket));
    ws.handshake("127.0.0.1", "/");
    ws.text(true);
    const std::string frame = R"({"channel":"private-trip-BENCH","data":{"value":true},"event":"client-setPlaying"})";
    beast::flat_buffer buffer;
    auto anchor = [&] {
        ws.write(asio::buffer(frame));
        ws.read(buffer);
        benchmark::DoNotOptimize(buffer.size());
        buffer.consume(buffer.size());
    };

    for (int i = 0; i < 20; ++i) { // Warm both sides.
        ours();
        anchor();
    }
    for (auto _ : state)
        ours();
    tavo::bench::countInstructionsWhenAsked(ours, anchor, 200);
    tavo::bench::reportRatio(state, ours, anchor, 200, tavo::bench::Target::ratioAtMost(1.2));

    ws.close(beast::websocket::close_code::normal);
    music.reset();
    loop.runUntil([] { return false; }, std::chrono::milliseconds(50));
    sandbox.stop();
}
BENCHMARK(BM_RealtimeRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace
